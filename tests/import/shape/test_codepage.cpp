// The code page of a layer's dBASE text, as ogr2ogr writes it: the layer's code page
// file (".cpg"), else its language driver byte, else Windows-1251. Whatever the layer's
// code page, the semantics file gets Windows-1251; what that code page lacks is stored
// as '?' and counted once per record. A code page file that names no code page read,
// and text that is not in the code page named, are told.

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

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

// A road of two parts and a forest edge, their names in a field of a Cyrillic name
// (or another).
QString Layer(const QString& road, const QString& forest, const QString& field = QString::fromUtf8("ИМЯ")) {
    return R"({"type":"FeatureCollection","features":[)"
           R"({"type":"Feature","properties":{")" +
           field + R"(":")" + road + R"("},"geometry":{"type":"MultiLineString","coordinates":[[)" + P(0, 0) +
           "," + P(10, 10) + "],[" + P(20, 20) + "," + P(30, 30) +
           R"(]]}},)"
           R"({"type":"Feature","properties":{")" +
           field + R"(":")" + forest + R"("},"geometry":{"type":"LineString","coordinates":[)" + P(40, 40) +
           "," + P(50, 50) + "]}}]}";
}

// The layer written by ogr2ogr in an encoding, then its code page file and language
// driver byte changed as a row says: `cpg` null keeps the file ogr2ogr wrote (or its
// absence), empty removes it, else replaces its text; `ldid` -1 keeps the byte.
QString WriteLayer(const QString& folder, const char* encoding, const char* cpg, int ldid,
                   const QString& road = QString::fromUtf8("Дорога"),
                   const QString& forest = QString::fromUtf8("Лес №5"),
                   const QString& field = QString::fromUtf8("ИМЯ")) {
    const QString shp =
        OgrLayer(folder, "layer", Layer(road, forest, field), {"-lco", QString("ENCODING=") + encoding});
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

// Code pages other than UTF-8, 1251 and 866, as ogr2ogr writes them and in the other
// spellings of their code page files: the text is read in them, so that what
// Windows-1251 has is stored as itself and only what it lacks is replaced.
TEST(ShapeCodePage, EveryCodePageTheCodecsKnowIsRead) {
    struct Case {
        const char* name;
        const char* encoding;  // ogr2ogr's
        const char* cpg;       // null: as ogr2ogr wrote it
        const char* road;      // UTF-8
        const char* stored;
        int replaced;
    };
    const Case cases[] = {
        {"KOI8-R as ogr2ogr names it", "KOI8-R", nullptr, "Дорога", "9:Дорога/", 0},
        {"koi8-r", "KOI8-R", "koi8-r", "Дорога", "9:Дорога/", 0},
        {"20866, the Windows number of KOI8-R", "KOI8-R", "20866", "Дорога", "9:Дорога/", 0},
        {"ISO-8859-5 as ogr2ogr names it", "ISO-8859-5", nullptr, "Дорога №5", "9:Дорога №5/", 0},
        {"88595, as ArcGIS names it", "ISO-8859-5", "88595", "Дорога №5", "9:Дорога №5/", 0},
        {"ISO 8859-5", "ISO-8859-5", "ISO 8859-5", "Дорога №5", "9:Дорога №5/", 0},
        {"28595", "ISO-8859-5", "28595\r\n", "Дорога №5", "9:Дорога №5/", 0},
        {"MacCyrillic as ogr2ogr names it", "MACCYRILLIC", nullptr, "Дорога", "9:Дорога/", 0},
        {"CP1252 as ogr2ogr names it", "CP1252", nullptr, "Café «Nord» – 5 km", "9:Caf? «Nord» – 5 km/", 1},
        {"1252", "CP1252", "1252", "Café «Nord» – 5 km", "9:Caf? «Nord» – 5 km/", 1},
        {"ISO 88591", "ISO-8859-1", "ISO 88591", "Café «Nord»", "9:Caf? «Nord»/", 1},
        {"Big5 as ogr2ogr names it: a character of two bytes", "BIG5", nullptr, "路 5", "9:? 5/", 1},
        {"950, the Windows number of Big5", "BIG5", "950", "路 5", "9:? 5/", 1},
        {"Shift_JIS", "SHIFT_JIS", "Shift_JIS", "道 5", "9:? 5/", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertHarness h;
        const QString road = QString::fromUtf8(c.road);
        const QString shp = WriteLayer(h.dir.path(), c.encoding, c.cpg, -1, road, QString::fromUtf8("Nord"),
                                       QStringLiteral("NAME"));
        const std::string stored = Cp1251(c.stored);
        EXPECT_EQ(Convert(h, shp), (std::vector<std::string>{stored, stored, "9:Nord/"}));
        EXPECT_EQ(h.conv->dbfFieldNames, QStringList{"NAME"});
        EXPECT_EQ(h.conv->replacedChars, c.replaced);
        EXPECT_EQ(h.conv->unreadChars, 0);
        EXPECT_EQ(h.conv->UnknownCodePageLine(), QString());
        EXPECT_EQ(h.conv->UnreadCharsLine(), QString());
    }
}

// A code page file that names no code page read (a name misspelt, empty, or a code page
// whose ASCII is not ASCII): the text is read as before, in the code page of the
// language driver byte or else in Windows-1251, and the layer's line tells it, naming
// the code page file.
TEST(ShapeCodePage, ACodePageFileNamingNoneIsTold) {
    struct Case {
        const char* name;
        const char* encoding;  // ogr2ogr's
        QByteArray cpg;
        int ldid;
        const char* shown;   // the name as the line shows it
        std::string stored;  // the road's value in the semantics file
        const char* readIn;
    };
    const std::string utf8Road = QString::fromUtf8("9:Дорога/").toUtf8().toStdString();
    const Case cases[] = {
        {"UTF", "CP1251", "UTF", 0, "UTF", Cp1251("9:Дорога/"), "Windows-1251"},
        {"UTF-9 over UTF-8 text, stored garbled", "UTF-8", "UTF-9\n", 0, "UTF-9", utf8Road, "Windows-1251"},
        {"empty", "CP1251", "", 0, "", Cp1251("9:Дорога/"), "Windows-1251"},
        {"blank lines", "CP1251", "\r\n\r\n", 0, "", Cp1251("9:Дорога/"), "Windows-1251"},
        {"unknown, the language driver 0x65", "CP866", "cp-unknown", 0x65, "cp-unknown", Cp1251("9:Дорога/"),
         "IBM866"},
        {"UTF-16", "CP1251", "UTF-16", 0, "UTF-16", Cp1251("9:Дорога/"), "Windows-1251"},
        {"a control character", "CP1251", "UTF\x01", 0, "UTF?", Cp1251("9:Дорога/"), "Windows-1251"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertHarness h;
        const QString shp = WriteLayer(h.dir.path(), c.encoding, "", c.ldid);
        const QString cpg = h.dir.path() + "/layer.cpg";
        WriteFile(cpg, c.cpg);
        const std::vector<std::string> sems = Convert(h, shp);
        ASSERT_EQ(sems.size(), 3u);
        EXPECT_EQ(sems[0], c.stored);
        EXPECT_EQ(
            h.conv->UnknownCodePageLine(),
            QString::fromUtf8(" Слой %1: кодировка \"%2\" файла %3 неизвестна; текст прочитан в кодировке %4")
                .arg(shp, QString::fromUtf8(c.shown), cpg, QString::fromLatin1(c.readIn)));
        EXPECT_EQ(h.conv->UnreadCharsLine(), QString());
    }
    // A code page file named and known, or none: nothing to tell.
    for (const char* cpg : std::initializer_list<const char*>{"1251", nullptr}) {
        ConvertHarness h;
        const QString shp = WriteLayer(h.dir.path(), "CP1251", cpg == nullptr ? "" : cpg, -1);
        Convert(h, shp);
        EXPECT_EQ(h.conv->UnknownCodePageLine(), QString()) << (cpg ? cpg : "none");
    }
}

// Text that is not in the code page its code page file names (Windows-1251 names under
// "UTF-8", a value ending inside a character of several bytes): what was not read is
// stored as '?' and counted apart from what Windows-1251 lacks, once per record; the
// layer's line names the code page and the file that named it.
TEST(ShapeCodePage, TextNotInTheCodePageNamedIsCountedApart) {
    struct Case {
        const char* name;
        const char* encoding;  // ogr2ogr's
        const char* cpg;
        const char* road;  // UTF-8
        // Bytes of the road's value changed in the table: from, to (same length).
        QByteArray from, to;
        const char* stored;
        const char* page;
        int unread, replaced;
    };
    const Case cases[] = {
        {"Windows-1251 under UTF-8", "CP1251", "UTF-8", "Дорога", {}, {}, "9:\?\?\?\?\?\?/", "UTF-8", 6, 0},
        {"Windows-1251 under 65001", "CP1251", "65001", "Дорога", {}, {}, "9:\?\?\?\?\?\?/", "UTF-8", 6, 0},
        {"UTF-8 ending inside a character", "UTF-8", "UTF-8", "Дорога", QString::fromUtf8("га").toUtf8(),
         QByteArray("\xD0\xB3\xD0 ", 4), "9:Дорог?/", "UTF-8", 1, 0},
        {"Shift_JIS ending behind the first byte of a character", "SHIFT_JIS", "Shift_JIS", "Rd Q#", "Q#",
         "Q\x82", "9:Rd Q?/", "Shift_JIS", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertHarness h;
        const QString shp = WriteLayer(h.dir.path(), c.encoding, c.cpg, -1, QString::fromUtf8(c.road),
                                       QString::fromUtf8("Nord"), QStringLiteral("NAME"));
        if (!c.from.isEmpty()) {
            const QString dbf = h.dir.path() + "/layer.dbf";
            QByteArray table = ReadFile(dbf);
            ASSERT_EQ(table.count(c.from), 1);
            WriteFile(dbf, table.replace(c.from, c.to));
        }
        const std::string road = Cp1251(c.stored);
        EXPECT_EQ(Convert(h, shp), (std::vector<std::string>{road, road, "9:Nord/"}));
        EXPECT_EQ(h.conv->unreadChars, c.unread);
        EXPECT_EQ(h.conv->replacedChars, c.replaced);
        EXPECT_EQ(h.conv->UnreadCharsLine(),
                  QString::fromUtf8(" Слой %1: текст не в кодировке %2 файла %3; знаков, которые в ней не "
                                    "читаются, заменено на \"?\": %4")
                      .arg(shp, QString::fromLatin1(c.page), h.dir.path() + "/layer.cpg")
                      .arg(c.unread));
        EXPECT_EQ(h.conv->UnknownCodePageLine(), QString());
    }
}

TEST(ShapeCodePage, CodePageNames) {
    struct Case {
        const char* text;
        const char* page;  // the codec's name; null: none
    };
    using S = shp_f20s;
    const Case cases[] = {
        {"UTF-8", "UTF-8"},
        {"utf-8", "UTF-8"},
        {"UTF8", "UTF-8"},
        {" 65001 \n", "UTF-8"},
        {"CP65001", "UTF-8"},
        {"1251", "windows-1251"},
        {"CP1251", "windows-1251"},
        {"cp1251", "windows-1251"},
        {"Windows-1251", "windows-1251"},
        {"ANSI 1251", "windows-1251"},
        {"ANSI", "windows-1251"},
        {"866", "IBM866"},
        {"CP866", "IBM866"},
        {"IBM866", "IBM866"},
        {"OEM 866", "IBM866"},
        {"OEM", "IBM866"},
        {"KOI8-R", "KOI8-R"},
        {"koi8-r", "KOI8-R"},
        {"20866", "KOI8-R"},
        {"CP20866", "KOI8-R"},
        {"KOI8-U", "KOI8-U"},
        {"ISO-8859-5", "ISO-8859-5"},
        {"88595", "ISO-8859-5"},
        {"ISO 8859-5", "ISO-8859-5"},
        {"ISO8859_5", "ISO-8859-5"},
        {"28595", "ISO-8859-5"},
        {"ISO 88591", "ISO-8859-1"},
        {"885915", "ISO-8859-15"},
        {"1252", "windows-1252"},
        {"CP1252", "windows-1252"},
        {"ANSI 1250", "windows-1250"},
        {"437", "IBM437"},
        {"MacCyrillic", "x-mac-cyrillic"},
        {"10007", "x-mac-cyrillic"},
        {"Big5", "Big5"},
        {"950", "Big5"},
        {"932", "Shift_JIS"},
        {"GB18030", "GB18030"},
        // No code page, or none that reads ASCII as ASCII.
        {"UTF", nullptr},
        {"UTF-9", nullptr},
        {"UTF-8X", nullptr},
        {"", nullptr},
        {"CP", nullptr},
        {"12 51", nullptr},
        {"x1251", nullptr},
        {"\n1251", nullptr},
        {"cp-unknown", nullptr},
        {"1", nullptr},
        {"UTF-16", nullptr},
        {"UTF-7", nullptr},
        {"CP037", nullptr},
    };
    const auto name = [](QTextCodec* codec) { return codec == nullptr ? QByteArray() : codec->name(); };
    for (const Case& c : cases)
        EXPECT_EQ(name(S::CodePageFromCpg(c.text)), name(c.page ? QTextCodec::codecForName(c.page) : nullptr))
            << c.text;
    EXPECT_EQ(name(S::CodePageFromLdid(0xC9)), "windows-1251");
    EXPECT_EQ(name(S::CodePageFromLdid(0x65)), "IBM866");
    EXPECT_EQ(name(S::CodePageFromLdid(0x26)), "IBM866");
    for (const int other : {0x00, 0x57, 0x03, 0x1C, 0xFF})
        EXPECT_EQ(S::CodePageFromLdid(uchar(other)), nullptr);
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
