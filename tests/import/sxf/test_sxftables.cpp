// The object code table and the characteristic table of the SXF converter, and the
// keys whose metric is reshaped.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "import/sxf/qkonvsxf_f20m.h"
#include "sxftestfiles.h"

namespace test_sxftables_cases {

namespace {

// Each argument becomes one table line, decoded as UTF-8, in the order given; that order matters
// because the first fitting rule wins.
QStringList Lines(std::initializer_list<const char*> lines) {
    QStringList out;
    for (const char* l : lines) out << QString::fromUtf8(l);
    return out;
}

using sxftest::Protocol;

}  // namespace

TEST(SxfFindObjectCode, Table) {
    // A rule reads key, optional conditions, '=', code*kind and optional fixed items. For
    // 31120000*2 with 5:x/7:2/9:t/, the third row finds both conditions, removes them to leave
    // 5:x/, and returns code 33333333, kind 3 and the fixed items 94:201/134:5/. The failures are
    // -1 for no matching rule, -2 for a line without '=' and -3 for a left side without '*'. A -2
    // ends the search even when a usable rule follows.
    struct Row {
        const char* name;
        QStringList lines;
        const char* key;
        std::string sem;
        int result;
        const char* code;
        char kind;
        std::string semTable;
        std::string semAfter;
    };
    std::string many;
    // The items run from 300:1/ to 369:1/, 70 in all. The same text serves as rule and as input,
    // so every condition is met and nothing remains.
    for (int i = 0; i < 70; ++i) many += std::to_string(300 + i) + ":1/";
    const QString manyRule = QStringLiteral("31120000*2 ") + QString::fromStdString(many) + "=44444444*2";
    const std::string longItem = "9:" + std::string(300, 'a') + "/";
    const Row rows[] = {
        {"conditions not met, then plain", Lines({"31120000*2 7:1/=11111111*1", "31120000*2=22222222*2"}),
         "31120000*2", "7:2/", 0, "22222222", '2', "", "7:2/"},
        {"plain rule first always decides", Lines({"31120000*2=22222222*2", "31120000*2 7:2/=11111111*1"}),
         "31120000*2", "7:2/", 0, "22222222", '2', "", "7:2/"},
        {"conditions met, removed, fixed items", Lines({"31120000*2 7:2/9:t/=33333333*3 94:201/134:5/"}),
         "31120000*2", "5:x/7:2/9:t/", 0, "33333333", '3', "94:201/134:5/", "5:x/"},
        {"conditional rule skipped without characteristics",
         Lines({"31120000*2 7:2/=11111111*1", "31120000*2=22222222*2"}), "31120000*2", "", 0, "22222222", '2',
         "", ""},
        {"last condition without '/'", Lines({"31120000*2 7:2=55555555*1"}), "31120000*2", "7:2", 0,
         "55555555", '1', "", ""},
        {"more than 64 conditions", QStringList{manyRule}, "31120000*2", many, 0, "44444444", '2', "", ""},
        {"item longer than 255",
         QStringList{QStringLiteral("31120000*2 ") + QString::fromStdString(longItem) + "=66666666*2"},
         "31120000*2", longItem, 0, "66666666", '2', "", ""},
        {"no rule", Lines({"31120001*2=1*1"}), "31120000*2", "", -1, "", 0, "", ""},
        {"other localisation", Lines({"31120000*3=11111111*1"}), "31120000*2", "", -1, "", 0, "", ""},
        {"no '='", Lines({"31120000*2 11111111*1", "31120000*2=22222222*2"}), "31120000*2", "", -2, "", 0, "",
         ""},
        {"no '*' on the left side", Lines({"31120000 a=11111111*1"}), "31120000", "", -3, "", 0, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row needs a new converter because a successful look-up rewrites semSxf and the
        // result fields.
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        k.linesKtiObj.assign(r.lines.begin(), r.lines.end());
        k.keySxf = QString::fromLatin1(r.key);
        k.semSxf = r.sem;
        // The length is kept beside the string and must be set with it.
        k.lenSemSxf = int(r.sem.size());
        // The leftover value proves that a rule without fixed items empties semTable instead of
        // keeping the previous object's items.
        k.semTable = "old/";
        EXPECT_EQ(k.FindObjectCode(), r.result);
        // After a failure the output fields are not compared, so callers should look at the result
        // first.
        if (r.result != 0) continue;
        EXPECT_EQ(k.codeF20S, QString::fromLatin1(r.code));
        EXPECT_EQ(k.kindF20S, r.kind);
        EXPECT_EQ(k.semTable, r.semTable);
        EXPECT_EQ(k.semSxf, r.semAfter);
        EXPECT_EQ(k.lenSemSxf, int(r.semAfter.size()));
    }
}

TEST(SxfFindObjectCode, FixedItemsLongerThanTheBufferRefuseTheLine) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    Protocol p(k);
    // The items are exactly kSemTableSize characters long, which is already too many. The line is
    // reported by its number, counted from 1, and the search goes on to the next rule.
    const QString big = QStringLiteral("31120000*2=11111111*1 ") + QString(QKonvSXF_F20M::kSemTableSize, 'x');
    k.linesKtiObj = {big, QStringLiteral("31120000*2=22222222*2 7:1/")};
    k.keySxf = QStringLiteral("31120000*2");
    EXPECT_EQ(k.FindObjectCode(), 0);
    EXPECT_EQ(k.codeF20S, QStringLiteral("22222222"));
    EXPECT_EQ(k.semTable, "7:1/");
    EXPECT_TRUE(p.Text().contains(QStringLiteral("строка таблицы кодов объектов 1 не принята")));
}

TEST(SxfFindObjectCode, TablesChangedAfterALookUpAreIndexedAgain) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    k.linesKtiObj = {QStringLiteral("31120000*2=11111111*1")};
    k.keySxf = QStringLiteral("31120000*2");
    ASSERT_EQ(k.FindObjectCode(), 0);
    // The table is replaced without telling the converter. The wanted rule now stands second
    // behind another key, so a look-up that reused the old position would pick the wrong line.
    k.linesKtiObj = {QStringLiteral("71000000*2=71000000*1"), QStringLiteral("31120000*2=22222222*2")};
    ASSERT_EQ(k.FindObjectCode(), 0);
    EXPECT_EQ(k.codeF20S, QStringLiteral("22222222"));
}

TEST(SxfFindCharacteristic, Table) {
    const QStringList table = Lines({
        "@14=140",  // searched for 1 first: the -2 trap
        "*=*",
        "@9=9",  // directly followed by a header: any value unchanged
        "@10=10", "5=7", "6", "@1=100", "1=2", "@20=20", "1=1", "2=K:3",
        "@40=41",  // a header on the table's last line
    });
    struct Row {
        const char* name;
        const char* code;
        const char* value;
        int result;
        const char* outCode;
        const char* outValue;
    };
    // Code 1 returns -2 although @1=100 exists, because @14=140 stands earlier and also begins
    // with @1. Value 6 has a line but no translation and gives -4, while a value without a line
    // gives -3.
    const Row rows[] = {
        {"header then header", "9", "abc", 0, "9", "abc"},
        {"value translated", "10", "5", 0, "10", "7"},
        {"bare value", "10", "6", -4, "10", "6"},
        {"value missing", "10", "8", -3, "10", "8"},
        {"-2 trap keeps the SXF code", "1", "1", -2, "1", "1"},
        {"*=*", "14", "any", 0, "140", "any"},
        {"code changed by the value line", "20", "2", 0, "K", "3"},
        {"last block, value missing", "20", "9", -3, "20", "9"},
        {"header on the last line", "40", "v", 0, "41", "v"},
        {"no header", "99", "v", -1, "99", "v"},
    };
    // One converter serves all rows, since the look-up takes code and value as arguments and
    // leaves the table usable for the next call.
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    k.linesKtiKhar.assign(table.begin(), table.end());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The old text must be overwritten even on failure: code 99 has no header, yet the outputs
        // become the unchanged input.
        std::string outCode = "previous", outValue;
        EXPECT_EQ(k.FindCharacteristic(r.code, r.value, outCode, outValue), r.result);
        EXPECT_EQ(outCode, r.outCode);
        EXPECT_EQ(outValue, r.outValue);
    }
}

TEST(SxfSpecialCodeKind, Table) {
    // The whole key decides, localisation included: 62371000*0 is kind 5, while *2 and *00 give 0,
    // so a prefix comparison would not do.
    const struct {
        const char* key;
        int kind;
    } rows[] = {
        {"31135100*0", 1}, {"22241000*2", 2}, {"53230000*4", 3},  {"61920000*4", 4},
        {"62371000*0", 5}, {"62371000*2", 0}, {"62371000*00", 0}, {"", 0},
    };
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    for (const auto& r : rows) {
        k.keySxf = QString::fromLatin1(r.key);
        EXPECT_EQ(k.SpecialCodeKind(), r.kind) << r.key;
    }
}

}  // namespace test_sxftables_cases
