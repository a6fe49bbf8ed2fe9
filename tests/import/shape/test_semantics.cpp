// Attribute and code mapping: the characteristics text each object gets from its
// dBASE record, the special fields, the height item, the links and the padding.

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "convertharness.h"
#include "model/cp1251.h"
#include "shapetestsupport.h"

namespace test_semantics_cases {

namespace {

// One point per record; fields name (code 9), h (4), KK_F20S, XAR_LOC, note (900), c17 (17).
// An empty KK_F20S keeps the code in force; an empty XAR_LOC gives the kind byte 0.
const char* const kRows[] = {
    R"("name":"Лесная","h":"12.5","XAR_LOC":"2")",
    R"("name":"Лесная","h":null,"XAR_LOC":"2")",
    R"("name":"Лесная","XAR_LOC":"2")",
    R"("name":"Ока","KK_F20S":"A1000000","XAR_LOC":"2")",
    R"("name":"Ока","KK_F20S":"xA2000000","XAR_LOC":"2")",
    R"("name":"a","XAR_LOC":"3")",
    R"("name":"a","XAR_LOC":null)",
    R"("note":"txt","XAR_LOC":"2")",
    R"("c17":"x","XAR_LOC":"2")",
};

struct SemanticsFixture : ::testing::Test {
    ConvertHarness h;

    void SetUp() override {
        QStringList features;
        const char* keys[] = {"name", "h", "KK_F20S", "XAR_LOC", "note", "c17"};
        for (const char* props : kRows) {
            QString p = QString::fromUtf8(props);
            // The first record fixes the field order: KK_F20S before the name.
            if (features.isEmpty()) p = "\"KK_F20S\":null," + p;
            for (const char* key : keys)
                if (!p.contains(QString("\"%1\"").arg(key))) p += QString(",\"%1\":null").arg(key);
            features << R"({"type":"Feature","properties":{)" + p +
                            R"(},"geometry":{"type":"Point","coordinates":[1,2]}})";
        }
        const QString shp = shapetest::OgrLayer(
            h.dir.path(), "attrs", R"({"type":"FeatureCollection","features":[)" + features.join(",") + "]}");
        h.OpenLayer(shp, 1, 1, 0);
        for (int i = 0; i < h.conv->dbfFieldCount; ++i) {
            TDbfField& f = h.conv->dbfFields[std::size_t(i)];
            const std::string name = f.name;
            f.code = name == "name" ? 9 : name == "h" ? 4 : name == "note" ? 900 : name == "c17" ? 17 : 0;
        }
        h.conv->objCode = "31120000";
        h.conv->xarLoc[0] = '2';
    }

    // The semantics of record `row` as MakeSemantics writes it at offset 0.
    std::string Make(int row, const QString& extra = {}, int mode = 0, int* result = nullptr) {
        shp_f20s& c = *h.conv;
        c.dbfPos = c.dbfDataStart + 1 + uint32_t(row * c.DbfRecordLength());
        c.semPos = 0;
        const int r = c.MakeSemantics(extra, mode);
        if (result) *result = r;
        std::fflush(c.semFile);
        return shapetest::ReadFile(WrittenFile(c, h.records, 'h')).left(c.semLen).toStdString();
    }
};

std::string W(const char* utf8) {
    return Cp1251(utf8);
}

}  // namespace

TEST_F(SemanticsFixture, ItemsAndHeight) {
    struct Case {
        const char* name;
        int row;
        const char* maxHeight;
        const char* heightTable;
        std::string expected;
        const char* objCodeAfter;
        char kindAfter;
    };
    const Case cases[] = {
        {"height_field_present", 0, "30", "", W("9:Лесная/4:12.5/"), "31120000", '2'},
        {"max_height", 1, "30", "", W("9:Лесная/6:30/  "), "31120000", '2'},
        {"height_table", 2, "", "51130000*14:9#31120000*24:150#", W("9:Лесная/4:150/ "), "31120000", '2'},
        {"no_table_entry", 2, "", "51130000*14:9#", W("9:Лесная/   "), "31120000", '2'},
        {"caption_code_A1", 3, "30", "", W("9:Ока/  "), "91000000", '2'},
        {"caption_code_A2", 4, "30", "", W("9:Ока/179:Ока/6:30/ "), "92000000", '2'},
        {"kind_from_field", 5, "", "", "9:a/", "31120000", '3'},
        {"empty_kind", 6, "", "", "9:a/", "31120000", '\0'},
        {"code_17_counts_as_height", 8, "30", "", "17:x/   ", "31120000", '2'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.conv->objCode = "31120000";
        h.conv->xarLoc[0] = '2';
        h.conv->maxHeight = c.maxHeight;
        h.conv->heightTable = c.heightTable;
        int result = 1;
        EXPECT_EQ(Make(c.row, {}, 0, &result), c.expected);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(h.conv->objCode, c.objCodeAfter);
        EXPECT_EQ(h.conv->xarLoc[0], c.kindAfter);
        // The read position is the first field of the next record.
        EXPECT_EQ(h.conv->dbfPos,
                  h.conv->dbfDataStart + 1 + uint32_t((c.row + 1) * h.conv->DbfRecordLength()));
    }
}

TEST_F(SemanticsFixture, FieldCode900CarriesTheFieldDescription) {
    h.conv->maxHeight.clear();
    h.conv->heightTable.clear();
    int length = 0;
    for (int i = 0; i < h.conv->dbfFieldCount; ++i)
        if (std::string(h.conv->dbfFields[std::size_t(i)].name) == "note")
            length = h.conv->dbfFields[std::size_t(i)].length;
    std::string expected = "900:txt/note#C#" + std::to_string(length) + "#txt/";
    expected.resize((expected.size() + 3) / 4 * 4, ' ');
    EXPECT_EQ(Make(7), expected);
}

TEST_F(SemanticsFixture, ModesLinksAndPadding) {
    h.conv->maxHeight = "30";
    // An inner contour never reads the dBASE record.
    const uint32_t before = h.conv->dbfDataStart + 1;
    EXPECT_EQ(Make(0, "91:10/", 2), "91:10/  ");
    EXPECT_EQ(h.conv->dbfPos, before);
    // An outer contour gets its items, then the links.
    EXPECT_EQ(Make(1, "91:11,12/", 1), W("9:Лесная/6:30/91:11,12/ "));

    h.conv->importXar = 0;
    EXPECT_EQ(Make(0), "");
    EXPECT_EQ(h.conv->semLen, 0);
    EXPECT_EQ(h.conv->dbfPos, before);
    const std::pair<const char*, const char*> padding[] = {
        {"a", "a   "}, {"abcde", "abcde   "}, {"abcdefgh", "abcdefgh"}, {"abcdefghi", "abcdefghi   "}};
    for (const auto& [extra, expected] : padding) EXPECT_EQ(Make(0, extra, 0), expected);
}

TEST_F(SemanticsFixture, FailuresEndTheObject) {
    // A record past the end of the table.
    int result = 0;
    Make(100, {}, 0, &result);
    EXPECT_EQ(result, -1);
    // A semantics file that refuses the write (a full disk).
    h.conv->writeLimit = FailAfterBytes(0);
    h.conv->dbfPos = h.conv->dbfDataStart + 1;
    EXPECT_EQ(h.conv->MakeSemantics({}, 0), -1);
    h.conv->writeLimit = nullptr;
    EXPECT_EQ(h.prompter.Texts(TUserPrompter::Icon::Critical),
              (QStringList{QString::fromUtf8(" Ошибка чтения файла ") + h.conv->dbfName,
                           QString::fromUtf8(" Ошибка записи файла ") + h.conv->semFileName}));
}

// A Visual FoxPro table as python3-dbf writes it, with nulls, settled from a settings
// file an older run wrote, which gave the system field "_NULLFLAGS" a characteristic:
// the objects get no item for a null (a null integer was "34:0") and none for the
// system field (it was "50:" and its raw byte), and a settings entry written again
// names the system field no more.
TEST(Semantics, NullsAndTheSystemFieldAreNoCharacteristics) {
    ConvertHarness h;
    const QString shp = shapetest::OgrLayer(
        h.dir.path(), "fox",
        R"({"type":"FeatureCollection","features":[)"
        R"({"type":"Feature","properties":{"F_9":"x"},"geometry":{"type":"Point","coordinates":[1,2]}},)"
        R"({"type":"Feature","properties":{"F_9":"y"},"geometry":{"type":"Point","coordinates":[3,4]}}]})");
    QFile::remove(h.dir.path() + "/fox.dbf");
    QFile::remove(h.dir.path() + "/fox.cpg");
    shapetest::PythonDbfTable(h.dir.path() + "/fox.dbf", "vfp", "F_9 C(20) NULL; F_34 I NULL",
                              {"('a', Null)", "(Null, 5)"});
    h.OpenLayer(shp, 1, 1, 0);
    const QString ini = h.dir.path() + "/layers.ini";
    {
        QSettings old(ini, QSettings::IniFormat);
        old.beginWriteArray("MySettings");
        old.setArrayIndex(0);
        old.setValue("name_Shapefile", shp + "=21100000");
        old.setValue("xar_loc", "1");
        old.setValue("elipsoid", 1);
        old.setValue("tip_proj", 1);
        old.setValue("attr_Shapefile_F_9", "F_9=9");
        old.setValue("attr_Shapefile_F_34", "F_34=34");
        old.setValue("attr_Shapefile__NULLFLAGS", "_NULLFLAGS=50");
        old.setValue("attr_Shapefile_Max_h", "Max_h=");
        old.endArray();
    }
    QSettings settings(ini, QSettings::IniFormat);
    shp_f20s& c = *h.conv;
    ASSERT_EQ(c.SettleLayer(0, &settings), 0);
    ASSERT_EQ(c.dbfFieldCount, 3);
    const auto make = [&](int row) {
        c.dbfPos = c.dbfDataStart + 1 + uint32_t(row * c.DbfRecordLength());
        c.semPos = 0;
        EXPECT_EQ(c.MakeSemantics({}, 0), 0);
        return shapetest::ReadFile(WrittenFile(c, h.records, 'h')).left(c.semLen).toStdString();
    };
    EXPECT_EQ(make(0), "9:a/");
    EXPECT_EQ(make(1), "34:5/   ");

    const QString again = h.dir.path() + "/again.ini";
    {
        QSettings written(again, QSettings::IniFormat);
        written.beginWriteArray("MySettings");
        c.WriteSettingsEntry(written, 0, 0);
        written.endArray();
    }
    const QByteArray text = shapetest::ReadFile(again);
    EXPECT_TRUE(text.contains("attr_Shapefile_F_34=\"F_34=34\"")) << text.toStdString();
    EXPECT_FALSE(text.contains("NULLFLAGS")) << text.toStdString();
}

TEST(Semantics, CarriesHeight) {
    // A text test: "7:", "4:", "6:" anywhere, or a "1:" not behind a '9' (or a second one).
    const std::pair<const char*, bool> cases[] = {
        {"4:1/", true},     {"9:a/6:3/", true},   {"x/7:1/", true},    {"1:5/", true},
        {"17:x/", true},    {"91:1/", false},     {"91:1/1:2/", true}, {"21:3/", true},
        {"9:7:/", true},    {"", false},          {"9:a/14:2/", true}, {"7:", true},
        {"9:a 4:1/", true}, {"9:a/91:5/", false}, {"9:a/3:b/", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(shp_f20s::CarriesHeight(text), expected) << text;
}

}  // namespace test_semantics_cases
