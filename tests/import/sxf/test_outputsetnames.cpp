// The names of the set both converters write, from what a save dialog returned.

#include <gtest/gtest.h>

#include "import/toutputset.h"

namespace test_outputsetnames_cases {

// Tables the names derived from one path a save dialog returned: whichever member of the set was
// chosen, the records, passport and protocol share its base name.
TEST(OutputSetNames, AnySuffixOfTheSetOrNone) {
    struct Row {
        const char* chosen;
        const char* records;
        const char* passport;
        const char* protocol;
    };
    // The case of the chosen letter carries over to the other members, so .H16 gives .S16 and
    // .P16, while the protocol is .txt in lower case in every row.
    const Row rows[] = {
        {"/d/N3701.p06", "/d/N3701.s06", "/d/N3701.p06", "/d/N3701.txt"},
        {"/d/N3701.m06", "/d/N3701.s06", "/d/N3701.p06", "/d/N3701.txt"},
        {"/d/N3701.H16", "/d/N3701.S16", "/d/N3701.P16", "/d/N3701.txt"},
        {"/d/N3701.ppc", "/d/N3701.spc", "/d/N3701.ppc", "/d/N3701.txt"},
        {"/d/N3701", "/d/N3701.s06", "/d/N3701.p06", "/d/N3701.txt"},
        {"/d/N3701.", "/d/N3701.s06", "/d/N3701.p06", "/d/N3701.txt"},
        {"/d/N3701.p", "/d/N3701.s06", "/d/N3701.p06", "/d/N3701.txt"},
        {"/d.v2/N3701", "/d.v2/N3701.s06", "/d.v2/N3701.p06", "/d.v2/N3701.txt"},
        {"/d/N3701.map", "/d/N3701.map.s06", "/d/N3701.map.p06", "/d/N3701.map.txt"},
        {"/d/roads.shp", "/d/roads.shp.s06", "/d/roads.shp.p06", "/d/roads.shp.txt"},
        {"/d/user.PVC", "/d/user.SVC", "/d/user.PVC", "/d/user.txt"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.chosen);
        // The second argument is the tail for names that bring none: N3701 and N3701.p get 06,
        // N3701.H16 keeps 16.
        const TF20SSetNames names = F20SSetNames(QString::fromLatin1(r.chosen), QStringLiteral("06"));
        EXPECT_EQ(names.Records(), QString::fromLatin1(r.records));
        EXPECT_EQ(names.Passport(), QString::fromLatin1(r.passport));
        EXPECT_EQ(names.Protocol(), QString::fromLatin1(r.protocol));
    }
}

}  // namespace test_outputsetnames_cases
