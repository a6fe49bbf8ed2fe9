// Reading the class names of the classifier's class file and of the user-map object file.

#include <gtest/gtest.h>

#include "inspect/layerclasses.h"
#include "inspect/layerfixture.h"
#include "model/totomap.h"

namespace test_layerclasses_cases {

// Codes and names are matched by position, so a line that has no name must still take a place
// among the names. With 31110000 nameless between two named lines, 31120000 must still show Canal,
// and 31110000 shows a single blank, the same as a code that is not listed.
TEST(LayerClasses, ClassFile) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* code;
        const char* shown;
    } cases[] = {
        {"plain line", "00000000:Title/\n31120000:Canal/\n", "31120000", "Canal"},
        {"CRLF line", "00000000:Title/\r\n31120000:Canal/\r\n", "31120000", "Canal"},
        {"first code has no name", "00000000:Title/\n31120000:Canal/\n", "00000000", " "},
        {"code not listed", "00000000:Title/\n31120000:Canal/\n", "31130000", " "},
        {"a line without a name keeps the rows parallel", "00000000:Title/\n31110000\n31120000:Canal/\n",
         "31120000", "Canal"},
        {"the line without a name shows a blank", "00000000:Title/\n31110000\n31120000:Canal/\n", "31110000", " "},
        {"name without slash", "00000000:Title/\n31120000:Canal\n", "31120000", "Canal"},
        {"UTF-8 name", "00000000:T/\n31120000:Канал/\n", "31120000", "Канал"},
    };
    for (const Case& c : cases) {
        TLayerClassNames classes;
        classes.ParseClassFile(c.bytes);
        EXPECT_EQ(classes.codes.size(), classes.names.size()) << c.name;
        // The first row shows a blank even where the file names it: 00000000 has Title and is
        // still shown as a blank.
        EXPECT_EQ(classes.DisplayName(QString::fromUtf8(c.code)), QString::fromUtf8(c.shown)) << c.name;
    }
}

// The result matches the number of non-empty tab-separated fields in the line between $ and @: 12
// for a full row, 3 for the short one, which is skipped, and 0 where no such line is found. In a
// full row the code is the second field and the name the twelfth. In the CRLF row the empty field
// after 101 is not counted, so 10120000 is still the second.
TEST(LayerClasses, UserMapObjectFile) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int result;
        QStringList codes;
        QStringList names;
    } cases[] = {
        {"rows between $ and @", "head\n$\n101\t10110000\t1\t9:\t9\t11\t0\t1\t2\t0\t10\tCommand post\n@\ntail\n", 12,
         {"10110000"}, {"Command post"}},
        {"CRLF and empty fields", "$\r\n101\t\t10120000\t2\t9:\t9\t12\t0\t15\t2\t0\t6\tLine\r\n@", 12, {"10120000"},
         {"Line"}},
        {"short line skipped", "$\n101\t10110000\t1\n@", 3, {}, {}},
        {"no dollar", "101\t10110000\t1\t9:\t9\t11\t0\t1\t2\t0\t10\tX\n@", 0, {}, {}},
        {"no at after dollar", "@\n$\n101\t10110000\t1\t9:\t9\t11\t0\t1\t2\t0\t10\tX\n", 0, {}, {}},
        {"nothing between", "$@", 0, {}, {}},
    };
    for (const Case& c : cases) {
        TLayerClassNames classes;
        EXPECT_EQ(classes.ParseUserClassFile(c.bytes), c.result) << c.name;
        EXPECT_EQ(classes.codes, c.codes) << c.name;
        EXPECT_EQ(classes.names, c.names) << c.name;
    }
}

TEST(LayerClasses, LoadFromTheMapsClassifier) {
    auto vector = layertest::MemoryMap();
    TLayerClassNames classes;
    EXPECT_TRUE(classes.Load(vector.get()));
    EXPECT_GT(classes.codes.size(), 1);
    EXPECT_EQ(classes.codes.size(), classes.names.size());
    EXPECT_EQ(classes.DisplayName(classes.codes.at(0)), " ");

    TOtoMap user;
    user.Store = &layertest::Store();
    EXPECT_TRUE(classes.Load(&user));
    EXPECT_EQ(classes.DisplayName(QStringLiteral("10120000")), QString::fromUtf8("Рубеж обороны"));
    EXPECT_EQ(classes.DisplayName(QStringLiteral("10110000")), " ") << "the first row of the list";

    TOtoMap bare;
    // Presetting one code makes it visible that a failed load leaves the codes as they were
    // instead of clearing them first.
    classes.codes = QStringList{"1"};
    EXPECT_FALSE(classes.Load(&bare)) << "no store";
    EXPECT_EQ(classes.codes, QStringList{"1"});
}

}  // namespace test_layerclasses_cases
