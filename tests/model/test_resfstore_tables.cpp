// The generated classifier tables read by the rules their readers apply: the plane
// lists, class lists, object-type tables, characteristics and style lines must come
// out whole and paired, or the demo data would be drawn and listed wrongly.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "fixtures/classifierfixture.h"
#include "model/tresfstore.h"

namespace test_resfstore_tables_cases {

namespace {

// The text between the first "$" and the first "@" after it.
QString Body(const std::string& utf8) {
    QString t = QString::fromUtf8(utf8.c_str());
    int d = t.indexOf('$');
    int a = d < 0 ? -1 : t.indexOf('@', d);
    return a < 0 ? QString() : t.mid(d + 1, a - d - 1);
}

QStringList Matching(const QStringList& parts, const QString& pattern) {
    QStringList out;
    QRegularExpression re(pattern);
    for (const QString& p : parts)
        if (re.match(p).hasMatch()) out << p;
    return out;
}

TEST(ClassifierTables, PlaneListsPairCodesNamesAndIdentifiers) {
    for (const std::string& table : {fixtures::PlaneTable(), fixtures::PlaneQorTable()}) {
        const QStringList parts = Body(table).split(QRegularExpression(":|\n"));
        const QStringList codes = Matching(parts, "[0-9A-Z]{8}");
        const QStringList names = Matching(parts, QString::fromUtf8("[А-Яа-я]{2}"));
        const QStringList idents = Matching(parts, "[A-Za-z|_]{2}");
        ASSERT_GT(codes.size(), 0);
        EXPECT_LT(codes.size(), 150);
        EXPECT_EQ(names.size(), codes.size());
        EXPECT_EQ(idents.size(), codes.size());
        EXPECT_EQ(idents.indexOf("PLANE_IDENT"), codes.size() - 1);
    }
    // Every object type lands in the plane of its class digit (the first plane code
    // that holds the code's first character).
    const QStringList codes = Matching(Body(fixtures::PlaneTable()).split(QRegularExpression(":|\n")), "[0-9A-Z]{8}");
    for (const auto& t : fixtures::MapObjectTypes()) {
        int plane = -1;
        for (int i = 0; i < codes.size() && plane < 0; ++i)
            if (codes[i].contains(QChar(t.code[0]))) plane = i;
        ASSERT_GE(plane, 0) << t.code;
        EXPECT_EQ(codes[plane].at(0), QChar(t.code[0])) << t.code;
    }
}

TEST(ClassifierTables, ClassListsPairCodesAndNames) {
    for (const std::string& table : {fixtures::ClassTable(), fixtures::ClassQorTable()}) {
        const QStringList parts = QString::fromUtf8(table.c_str()).split(QRegularExpression(":|\n"));
        const QStringList codes = Matching(parts, "[0-9]{7}");
        EXPECT_EQ(Matching(parts, "[:^/]{1}").size(), codes.size());
        EXPECT_EQ(Matching(parts, QString::fromUtf8("[А-Яа-я^/]{3}")).size(), codes.size());
        EXPECT_EQ(codes.value(0), "00000000");  // the list's head, not an object
    }
    const QStringList parts = QString::fromUtf8(fixtures::ClassTable().c_str()).split(QRegularExpression(":|\n"));
    EXPECT_EQ(Matching(parts, "[0-9]{7}").size(), int(fixtures::MapObjectTypes().size()) + 1);
}

TEST(ClassifierTables, ObjectTypeRowsHaveTwelveCells) {
    for (const std::string& table : {fixtures::ObjTable(), fixtures::ObjQorTable()}) {
        const QStringList rows = Body(table).split('\n', Qt::SkipEmptyParts);
        ASSERT_GT(rows.size(), 0);
        for (const QString& row : rows) {
            const QStringList cells = (row + '\t').split('\t', Qt::SkipEmptyParts);
            EXPECT_EQ(cells.size(), 12) << row.toStdString();
            EXPECT_EQ(row.split('\t').size(), 12) << "empty cell in " << row.toStdString();
        }
    }
    // Tactical rows belong to layers of the layer list.
    const QStringList layerParts = Body(fixtures::PlaneSpecUzTable()).split(QRegularExpression(":|\n"));
    const QStringList layers = Matching(layerParts, "[0-9]");
    EXPECT_EQ(Matching(layerParts, QString::fromUtf8("[А-Яа-я]{2}")).size(), layers.size());
    for (const QString& row : Body(fixtures::ObjQorTable()).split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(layers.contains(row.section('\t', 0, 0))) << row.toStdString();
}

TEST(ClassifierTables, CharacteristicRecordsAreClosed) {
    for (const std::string& table : {fixtures::PriznTable(), fixtures::PriznQorTable()}) {
        int records = 0, values = 0;
        bool open = false;
        for (const QString& piece : QString::fromUtf8(table.c_str()).split(QRegularExpression("@|\n"))) {
            const QStringList f = piece.split('\t', Qt::SkipEmptyParts);
            if (piece.isEmpty()) {
                if (open) ++records;
                open = false;
            } else if (!open && f.size() == 3) {
                open = true;
            } else if (open) {
                EXPECT_EQ(f.size(), 2) << piece.toStdString();
                ++values;
            }
        }
        EXPECT_FALSE(open);
        EXPECT_GE(records, 4);
        EXPECT_GT(values, 0);
    }
}

// The style line of a code and kind, read as the object styler reads it: six decimal
// numbers one character apart, then "//" for a line without conditions.
TEST(ClassifierTables, StyleLinesGiveEachTypeItsStyle) {
    for (const auto& t : fixtures::MapObjectTypes()) {
        if (t.kind == '4') continue;  // texts are styled from their characteristics
        const std::string table = t.kind == '2' ? fixtures::LineTable()
                                  : t.kind == '3' ? fixtures::BrushTable()
                                                  : fixtures::SignTable();
        const size_t at = table.find(std::string(t.code) + t.kind);
        ASSERT_NE(at, std::string::npos) << t.code;
        const char* p = table.c_str() + at + 9;
        int v[6];
        for (int i = 0; i < 6; ++i) {
            char* end = nullptr;
            v[i] = int(std::strtol(p, &end, 10));
            p = end + 1;
        }
        EXPECT_EQ(v[0], t.library) << t.code;
        EXPECT_EQ(v[1], t.aux) << t.code;
        EXPECT_EQ(v[2], t.sign) << t.code;
        EXPECT_EQ(v[3], t.colour) << t.code;
        EXPECT_EQ(v[4], t.order) << t.code;
        EXPECT_EQ(v[5], t.detail) << t.code;
        const char* slash = std::strchr(p, '/');
        ASSERT_NE(slash, nullptr);
        EXPECT_EQ(slash[1], '/') << t.code;
    }
    // Captions: the caption code, then per owner an "X99:" prefix of seven digits.
    const std::string texts = fixtures::TextTable();
    const size_t at = texts.find("91100000");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(texts.find("X99:3114000 ", at), std::string::npos);
}

TEST(ClassifierTables, OptionsFileGivesEveryNumber) {
    QTemporaryDir dir;
    auto set = fixtures::WriteClassifierSet(dir.path().toStdString());
    TResFStore store(set.iniPath, set.optionsPath);
    const std::pair<const char*, float> values[] = {
        {"SaveTimer", 15},   {"FilteringCenz", 0.5f}, {"SmoothingCenz", 5}, {"MatchingCenz", 40},
        {"CenzPrim", 0.5f},  {"CenzFind", 4},         {"FontHeight", 48},   {"FontHeightMax", 96},
        {"FontHeightMin", 16}, {"Radius1", 8},        {"ArrowLenght", 10},  {"ArrowWidth", 8},
        {"LineThickn", 1},   {"LineThicknDop", 2},    {"ThicknPodtush", 5}, {"HShtrix1", 5},
        {"DShtrix1", 5},     {"HShtrix2", 3},         {"DShtrix2", 3},      {"CountPunct", 3},
    };
    for (const auto& [key, value] : values) EXPECT_FLOAT_EQ(store.ReadOption(key, -1.0f), value) << key;
    // Each TEXT line: group number, a hyphen, a description without a hyphen.
    const QString text = QString::fromUtf8(fixtures::OptionsText().c_str());
    const QStringList lines = text.mid(text.indexOf("[TEXT]")).split('\n', Qt::SkipEmptyParts).mid(1);
    EXPECT_EQ(lines.size(), 20);
    for (const QString& line : lines)
        EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]+=[12]-[^-,;]+$").match(line).hasMatch()) << line.toStdString();
}

}  // namespace

}  // namespace test_resfstore_tables_cases
