// The classifier's characteristic definitions and object-type lines as the
// characteristics command and the tactical builder read them.

#include <gtest/gtest.h>

#include "editing/tprizn.h"

namespace test_tprizn_cases {

namespace {

// The text stops after one line feed, so the cases can close the last record by appending another
// or leave it open by chopping this one off.
const QString kTwoDefinitions = QStringLiteral(
    "9\tS\tName\n"
    "\n"
    "214\tN\tSize\n"
    "1\tsmall\n"
    "2\tlarge\n");

}  // namespace

// Each text is read whole, then reduced to the codes in reading order and the number of values of
// the last definition. A skipped record shows as a missing code: the four-field header 77 vanishes
// together with its value line, while 98 after it is still read.
TEST(TPriznReader, Definitions) {
    struct Case {
        const char* name;
        QString text;
        QStringList codes;  // codes of the definitions read, in order
        int valuesOfLast;
    } cases[] = {
        {"closed by an empty line", kTwoDefinitions + "\n", {"9", "214"}, 2},
        {"one line feed at the end", kTwoDefinitions, {"9", "214"}, 2},
        {"no line feed at the end drops the open record", kTwoDefinitions.chopped(1), {"9"}, 0},
        {"four-field header skips its values",
         QStringLiteral("9\tS\tName\n\n77\tL\tRoad\textra\n1\tasphalt\n\n98\tN\tGroup\n\n"),
         {"9", "98"},
         0},
        {"'@' ends a record like an empty line",
         QStringLiteral("9\tS\tName@\n214\tN\tSize\n1\tsmall@\n"),
         {"9", "214"},
         1},
        {"carriage returns of Windows line ends",
         QStringLiteral("9\tS\tName\r\n\r\n214\tN\tSize\r\n1\tsmall\r\n\r\n"),
         {"9", "214"},
         1},
        {"header before any record", QStringLiteral("Characteristics\n\n9\tS\tName\n\n"), {"9"}, 0},
        {"empty text", QString(), {}, 0},
    };
    for (const Case& c : cases) {
        const QVector<TPrizn> got = ReadPriznText(c.text);
        QStringList codes;
        for (const TPrizn& p : got) codes << p.code;
        EXPECT_EQ(codes, c.codes) << c.name;
        // back() needs a non-empty vector, so valuesOfLast is not compared for the empty text.
        if (!got.isEmpty()) {
            EXPECT_EQ(got.back().values.size(), c.valuesOfLast) << c.name;
        }
    }
}

// Blanks around a field go and inner runs shrink to one, the type keeps the first character of its
// field, and value codes sort as text, so "10" comes before "2".
TEST(TPriznReader, FieldsAreSimplifiedAndValuesOrdered) {
    const QVector<TPrizn> got = ReadPriznText(
        QStringLiteral(" 214 \t N umeric\t  Text   size \n2\t  large  one\n10\tten\n2\tbig\n\n"));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].code, "214");
    EXPECT_EQ(got[0].valueType, QChar('N'));
    EXPECT_EQ(got[0].name, "Text size");
    // Ascending text order of the value codes; a repeated code keeps its last name.
    EXPECT_EQ(got[0].values.keys(), QStringList({"10", "2"}));
    EXPECT_EQ(got[0].values.value("2"), "big");
}

TEST(ObjTypeLines, PartBetweenDollarAndAt) {
    const QString line1 = "101\t10110000\t1\t9:\t9,98\t11\t0\t1\t2\t0\t10\tCommand post\n";
    const QString line2 = "101\t10120000\t2\t9:\t9\t12\t0\t15\t2\t0\t6\tDefence line\r\n";
    const QString shortLine = "101\t10130000\t3\t9:\t9\t13\t2\t1\t2\t0\tNo name\n";
    bool found = false;
    const QVector<ObjTypeLine> lines = ReadObjTypeLines(
        "Table\n$\n" + line1 + "\n" + shortLine + line2 + "@\n999\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\tx\n",
        &found);
    EXPECT_TRUE(found);
    // The 11-field line, the empty line and the line after "@" are dropped; the two that stay have
    // 12 fields.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].Name(), "Defence line");
    EXPECT_EQ(lines[0].SignNumber(), 1);
    EXPECT_EQ(lines[0].Required(), "9:");
    EXPECT_EQ(lines[0].Possible(), "9,98");

    struct Case {
        QChar kind;
        const char* code;
        int line;  // -1: no match
    } cases[] = {{'1', "10110000", 0},
                 {'2', "10120000", 1},
                 {'2', "10110000", -1},
                 {'1', "10120000", -1},
                 {'3', "10130000", -1}};
    for (const Case& c : cases) {
        // A hit needs kind and code from the same line: 10110000 is listed with kind 1, so asking
        // with kind 2 gives null. Code 10130000 stood in the dropped short line.
        const ObjTypeLine* hit = FindObjTypeLine(lines, c.kind, c.code);
        EXPECT_EQ(hit ? int(hit - lines.data()) : -1, c.line) << c.code << " " << c.kind.toLatin1();
    }

    // Without "$" or without the "@" after it nothing is read.
    EXPECT_TRUE(ReadObjTypeLines("@\n" + line1 + "$\n", &found).isEmpty());
    // found was true after the first call, so this shows that a failed read resets it.
    EXPECT_FALSE(found);
    EXPECT_TRUE(ReadObjTypeLines("$\n" + line1, &found).isEmpty());
    EXPECT_FALSE(found);
}

// Empty fields do not hold a place: 13 fields with one empty leave 12, so the fourth is "9" and
// the twelfth is "extra" instead of "Name".
TEST(ObjTypeLines, EmptyFieldShiftsTheOthers) {
    const QVector<ObjTypeLine> lines =
        ReadObjTypeLines(QStringLiteral("$\n101\t10110000\t1\t\t9\t11\t0\t7\t2\t0\t10\tName\textra\n@"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].Required(), "9");
    EXPECT_EQ(lines[0].Name(), "extra");
}

}  // namespace test_tprizn_cases
