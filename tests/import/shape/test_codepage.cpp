// The code page of a layer's dBASE text, as ogr2ogr writes it: the layer's code page
// file (".cpg"), else its language driver byte, else Windows-1251. Whatever the layer's
// code page, the semantics file gets Windows-1251; what that code page lacks is stored
// as '?' and counted once per record.

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "convertharness.h"
#include "model/cp1251.h"
#include "shapetestsupport.h"

namespace test_codepage_cases {

using shapetest::OgrLayer;
using shapetest::ReadFile;
using shapetest::WriteFile;

namespace {

// Gauss-Kruger coordinates of zone 7 with the zone number in front.
constexpr double kFE = 7500000.0;

QString P(double x, double y) {
    return "[" + QString::number(kFE + x, 'f', 3) + "," + QString::number(y, 'f', 3) + "]";
}

// A road of two parts and a forest edge, their names in a field of a Cyrillic name.
QString Layer(const QString& road, const QString& forest) {
    return R"({"type":"FeatureCollection","features":[)"
           R"({"type":"Feature","properties":{"ИМЯ":")" +
           road + R"("},"geometry":{"type":"MultiLineString","coordinates":[[)" + P(0, 0) + "," + P(10, 10) +
           "],[" + P(20, 20) + "," + P(30, 30) +
           R"(]]}},)"
           R"({"type":"Feature","properties":{"ИМЯ":")" +
           forest + R"("},"geometry":{"type":"LineString","coordinates":[)" + P(40, 40) + "," + P(50, 50) +
           "]}}]}";
}

// The layer written by ogr2ogr in an encoding, then its code page file and language
// driver byte changed as a row says: `cpg` null keeps the file ogr2ogr wrote (or its
// absence), empty removes it, else replaces its text; `ldid` -1 keeps the byte.
QString WriteLayer(const QString& folder, const char* encoding, const char* cpg, int ldid,
                   const QString& road = QString::fromUtf8("Дорога"),
                   const QString& forest = QString::fromUtf8("Лес №5")) {
    const QString shp =
        OgrLayer(folder, "layer", Layer(road, forest), {"-lco", QString("ENCODING=") + encoding});
    const QString stem = folder + "/layer.";
    if (cpg != nullptr) {
        QFile::remove(stem + "cpg");
        if (*cpg != 0) WriteFile(stem + "cpg", cpg);
    }
    if (ldid >= 0) {
        QByteArray dbf = ReadFile(stem + "dbf");
        dbf[29] = char(ldid);
        WriteFile(stem + "dbf", dbf);
    }
    return shp;
}

// Converts the layer (the name field as item 9); the semantics of its objects as
// Windows-1251 bytes without their padding.
std::vector<std::string> Convert(ConvertHarness& h, const QString& shp) {
    h.OpenLayer(shp, 1, 1, kFE);
    if (h.conv->dbfFieldCount >= 1) h.conv->dbfFields[0].code = 9;
    h.conv->objCode = "31120000";
    h.conv->xarLoc[0] = '2';
    int progress = 0;
    EXPECT_EQ(h.conv->ReadShapes({}, progress, 0), 0);
    std::vector<std::string> sems;
    for (const TF20SObjRec& r : h.Records()) {
        std::string s = h.Sem(r);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        sems.push_back(s);
    }
    return sems;
}

}  // namespace

TEST(ShapeCodePage, ValuesAreStoredInWindows1251WhateverTheLayersCodePage) {
    struct Case {
        const char* name;
        const char* encoding;  // ogr2ogr's
        const char* cpg;
        int ldid;
    };
    const Case cases[] = {
        {"UTF-8 code page file as ogr2ogr writes it", "UTF-8", nullptr, -1},
        {"utf8", "UTF-8", "utf8", -1},
        {"65001, with a line end", "UTF-8", "65001\r\n", -1},
        {"CP1251 code page file as ogr2ogr writes it", "CP1251", nullptr, -1},
        {"ANSI 1251", "CP1251", "ANSI 1251", -1},
        {"windows-1251", "CP1251", "windows-1251", -1},
        {"CP866 code page file as ogr2ogr writes it", "CP866", nullptr, -1},
        {"OEM 866", "CP866", "OEM 866", -1},
        {"866 with a byte-order mark", "CP866",
         "\xEF\xBB\xBF"
         "866\n",
         -1},
        {"language driver 0xC9, no code page file", "LDID/201", nullptr, -1},
        {"language driver 0x65", "LDID/101", nullptr, -1},
        {"language driver 0x26", "LDID/38", nullptr, -1},
        {"the code page file before the language driver", "CP866", nullptr, 0xC9},
        {"a code page file naming none: the language driver", "LDID/101", "cp-unknown", -1},
        {"neither: Windows-1251 as before", "CP1251", "", 0},
        {"language driver 0x57 (ANSI): Windows-1251 as before", "CP1251", "", 0x57},
    };
    const std::string road = Cp1251("9:Дорога/"), forest = Cp1251("9:Лес №5/");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertHarness h;
        const QString shp = WriteLayer(h.dir.path(), c.encoding, c.cpg, c.ldid);
        EXPECT_EQ(Convert(h, shp), (std::vector<std::string>{road, road, forest}));
        EXPECT_EQ(h.conv->dbfFieldNames, QStringList{QString::fromUtf8("ИМЯ")});
        EXPECT_EQ(h.conv->replacedChars, 0);
        EXPECT_EQ(h.conv->ReplacedCharsLine(), QString());
    }
}

// Characters Windows-1251 lacks become '?' and are counted once per record: the road's
// two parts are two objects of one record.
TEST(ShapeCodePage, CharactersWithoutAWindows1251FormAreReplacedAndCounted) {
    struct Case {
        const char* name;
        const char* encoding;
        const char* road;  // UTF-8
        const char* stored;
        int replaced;
    };
    const Case cases[] = {
        {"UTF-8: a sum sign and a character beyond the basic plane", "UTF-8", "Дорога ∑ \xF0\x9F\x8C\xB2",
         "9:Дорога ? ?/", 2},
        {"CP866: a box-drawing character", "CP866", "Дорога ╬", "9:Дорога ?/", 1},
        {"CP1251: nothing to replace", "CP1251", "Дорога", "9:Дорога/", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertHarness h;
        const QString shp = WriteLayer(h.dir.path(), c.encoding, nullptr, -1, QString::fromUtf8(c.road));
        const std::string road = Cp1251(c.stored);
        EXPECT_EQ(Convert(h, shp), (std::vector<std::string>{road, road, Cp1251("9:Лес №5/")}));
        EXPECT_EQ(h.conv->replacedChars, c.replaced);
        EXPECT_EQ(h.conv->ReplacedCharsLine(),
                  c.replaced == 0
                      ? QString()
                      : QString::fromUtf8(" Слой %1: знаков, которых нет в кодировке Windows-1251, "
                                          "заменено на \"?\": %2")
                            .arg(shp)
                            .arg(c.replaced));
    }
}

TEST(ShapeCodePage, CodePageNames) {
    struct Case {
        const char* text;
        shp_f20s::DbfCodePage page;
    };
    using S = shp_f20s;
    const Case cases[] = {
        {"UTF-8", S::kCodePageUtf8},        {"utf-8", S::kCodePageUtf8},
        {"UTF8", S::kCodePageUtf8},         {" 65001 \n", S::kCodePageUtf8},
        {"CP65001", S::kCodePageUtf8},      {"1251", S::kCodePage1251},
        {"CP1251", S::kCodePage1251},       {"cp1251", S::kCodePage1251},
        {"Windows-1251", S::kCodePage1251}, {"ANSI 1251", S::kCodePage1251},
        {"ANSI", S::kCodePage1251},         {"866", S::kCodePage866},
        {"CP866", S::kCodePage866},         {"IBM866", S::kCodePage866},
        {"OEM 866", S::kCodePage866},       {"OEM", S::kCodePage866},
        {"1252", S::kCodePageUnstated},     {"ISO-8859-5", S::kCodePageUnstated},
        {"", S::kCodePageUnstated},         {"CP", S::kCodePageUnstated},
        {"12 51", S::kCodePageUnstated},    {"UTF-8X", S::kCodePageUnstated},
        {"x1251", S::kCodePageUnstated},    {"\n1251", S::kCodePageUnstated},
    };
    for (const Case& c : cases) EXPECT_EQ(S::CodePageFromCpg(c.text), c.page) << c.text;
    EXPECT_EQ(S::CodePageFromLdid(0xC9), S::kCodePage1251);
    EXPECT_EQ(S::CodePageFromLdid(0x65), S::kCodePage866);
    EXPECT_EQ(S::CodePageFromLdid(0x26), S::kCodePage866);
    for (const int other : {0x00, 0x57, 0x03, 0x1C, 0xFF})
        EXPECT_EQ(S::CodePageFromLdid(uchar(other)), S::kCodePageUnstated);
}

// A settings file written when the layer's UTF-8 field names were read as Windows-1251
// still gives the field its characteristic; one written now names it rightly.
TEST(ShapeCodePage, SettingsOfAFieldNamedBeforeTheCodePageWasRead) {
    const QString name = QString::fromUtf8("ИМЯ");
    const QByteArray utf8 = name.toUtf8();
    const QString misread = FromCp1251(utf8.constData(), int(utf8.size()));
    for (const QString& stored : {name, misread}) {
        SCOPED_TRACE(stored.toStdString());
        ConvertHarness h;
        const QString shp = WriteLayer(h.dir.path(), "UTF-8", nullptr, -1);
        const QString ini = h.dir.path() + "/layers.ini";
        {
            QSettings s(ini, QSettings::IniFormat);
            s.beginWriteArray("MySettings");
            s.setArrayIndex(0);
            s.setValue("name_Shapefile", shp + "=31120000");
            s.setValue("attr_Shapefile_" + stored, stored + "=9");
            s.endArray();
        }
        h.OpenLayer(shp, 1, 1, kFE);
        QSettings settings(ini, QSettings::IniFormat);
        ASSERT_EQ(h.conv->SettleLayer(0, &settings), 0);
        EXPECT_EQ(h.conv->dbfFields[0].code, 9);
    }
}

}  // namespace test_codepage_cases
