// The technological ini reader and the option reader: plain substring search, values
// untrimmed, defaults on every miss, CR LF read as one newline.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "model/iniread.h"
#include "model/tresfstore.h"

namespace test_inireader_cases {

namespace {

std::string WriteFile(const QTemporaryDir& dir, const std::string& name, const std::string& bytes) {
    std::string path = dir.path().toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct IniCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* expected;
};

const IniCase kIniCases[] = {
    {"plain value", "[TABLIB]\nSign TextFile=sign.txt\n", "TABLIB", "Sign TextFile", "sign.txt"},
    {"blanks kept on both sides", "[TABLIB]\nSign TextFile = sign.txt \n", "TABLIB", "Sign TextFile",
     " sign.txt "},
    {"crlf line end dropped", "[TABLIB]\r\nSign TextFile=sign.txt\r\nLine TextFile=line.txt\r\n", "TABLIB",
     "Sign TextFile", "sign.txt"},
    {"lone cr stays", "[TABLIB]\nSign TextFile=sign.txt\r", "TABLIB", "Sign TextFile", "sign.txt\r"},
    {"last line without newline", "[TABLIB]\nSign TextFile=sign.txt", "TABLIB", "Sign TextFile", "sign.txt"},
    {"empty value", "[TABLIB]\nSign TextFile=\nx=1\n", "TABLIB", "Sign TextFile", ""},
    {"equals on a later line", "[TABLIB]\nSign TextFile\nLine TextFile=line.txt\n", "TABLIB", "Sign TextFile",
     "line.txt"},
    {"key without any equals", "[TABLIB]\nSign TextFile\n", "TABLIB", "Sign TextFile", "NoFound"},
    {"missing section", "[LIB]\nSign LibFile=s.lib\n", "PALITRA", "LogPal", "NoFound"},
    {"missing key", "[LIB]\nSign LibFile=s.lib\n", "LIB", "Line LibFile", "NoFound"},
    {"key searched on into later sections", "[LIB]\n[OTHER]\nLine LibFile=l.lib\n", "LIB", "Line LibFile",
     "l.lib"},
    {"key before its section is not seen", "Line LibFile=early.lib\n[LIB]\nLine LibFile=late.lib\n", "LIB",
     "Line LibFile", "late.lib"},
    {"section word inside a longer word", "[TABLIB]\nSign TextFile=t.txt\n[LIB]\nSign LibFile=s.lib\n", "LIB",
     "Sign LibFile", "s.lib"},
    {"key found from the first section word on",
     "[TABLIB]\nPlane TextFile=tab.txt\n[LIB]\nPlane TextFile=lib.txt\n", "LIB", "Plane TextFile", "tab.txt"},
    {"rest of line after first equals", "[SXF]\nImpExpSXF=a=b\n", "SXF", "ImpExpSXF", "a=b"},
};

class IniReadTest : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniReadTest, ReadIniValue) {
    QTemporaryDir dir;
    const IniCase& c = GetParam();
    std::string path = WriteFile(dir, "tervan.ini", c.text);
    EXPECT_EQ(TResFStore::ReadIniValue(c.section, c.key, "NoFound", path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, ::testing::ValuesIn(kIniCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(IniRead, MissingFileOrFolderGivesDefault) {
    QTemporaryDir dir;
    EXPECT_EQ(TResFStore::ReadIniValue("LIB", "Sign LibFile", "dflt", dir.path().toStdString() + "/none.ini"),
              "dflt");
    // A folder opens on Linux but is not a file.
    EXPECT_EQ(TResFStore::ReadIniValue("LIB", "Sign LibFile", "dflt", dir.path().toStdString()), "dflt");
    EXPECT_EQ(TResFStore::ReadIniValue("LIB", "Sign LibFile", "dflt", ""), "dflt");
}

TEST(IniRead, ReadOnlyFileIsRead) {
    QTemporaryDir dir;
    std::string path = WriteFile(dir, "tervan.ini", "[UTILITE]\nFormMtr=/opt/mtr\n");
    QFile::setPermissions(QString::fromStdString(path), QFileDevice::ReadOwner);
    EXPECT_EQ(TResFStore::ReadIniValue("UTILITE", "FormMtr", "NoFound", path), "/opt/mtr");
}

TEST(IniRead, EachCallReadsTheFileAnew) {
    QTemporaryDir dir;
    std::string path = WriteFile(dir, "tervan.ini", "[SHABLON]\nDirShablon=a\n");
    EXPECT_EQ(TResFStore::ReadIniValue("SHABLON", "DirShablon", "NoFound", path), "a");
    WriteFile(dir, "tervan.ini", "[SHABLON]\nDirShablon=b\n");
    EXPECT_EQ(TResFStore::ReadIniValue("SHABLON", "DirShablon", "NoFound", path), "b");
}

struct OptionCase {
    const char* name;
    const char* text;
    const char* key;
    float expected;  // with default -1
};

const OptionCase kOptionCases[] = {
    {"digit right after equals", "[OPTIONS]\nCountPunct=5\n", "CountPunct", 5.0f},
    {"blank before equals", "[OPTIONS]\nSaveTimer =15\n", "SaveTimer", 15.0f},
    {"blank after equals is empty", "[OPTIONS]\nCountPunct= 5\n", "CountPunct", -1.0f},
    {"letters read as zero", "[OPTIONS]\nCountPunct=abc\n", "CountPunct", 0.0f},
    {"key only with a further letter", "[OPTIONS]\nCountPunctX=5\n", "CountPunct", -1.0f},
    {"longer key first is passed over", "[OPTIONS]\nFontHeightMax=96\nFontHeight=48\n", "FontHeight", 48.0f},
    {"shorter key first", "[OPTIONS]\nFontHeight=48\nFontHeightMax=96\n", "FontHeightMax", 96.0f},
    {"key at the very end", "[OPTIONS]\nSaveTimer", "SaveTimer", -1.0f},
    {"no equals after key", "[OPTIONS]\nSaveTimer \n", "SaveTimer", -1.0f},
    {"decimal point", "[OPTIONS]\nFilteringCenz=0.5\n", "FilteringCenz", 0.5f},
    {"crlf", "[OPTIONS]\r\nCenzFind=4\r\n", "CenzFind", 4.0f},
    {"value ends at backslash", "[OPTIONS]\nRadius1=8\\9\n", "Radius1", 8.0f},
    {"value ends at tab", "[OPTIONS]\nRadius1=8\t9\n", "Radius1", 8.0f},
    {"leading number part", "[OPTIONS]\nArrowWidth=7.5mm\n", "ArrowWidth", 7.5f},
    {"sign and exponent", "[OPTIONS]\nArrowWidth=-2.5e1\n", "ArrowWidth", -25.0f},
    {"comma is not a decimal point", "[OPTIONS]\nArrowWidth=2,5\n", "ArrowWidth", 2.0f},
    {"no section", "SaveTimer=15\n", "SaveTimer", -1.0f},
    {"key before section is not seen", "SaveTimer=1\n[OPTIONS]\nSaveTimer=15\n", "SaveTimer", 15.0f},
    {"never taken from TEXT", "[OPTIONS]\n[TEXT]\nSaveTimer=2-interval\n", "SaveTimer", -1.0f},
    {"never taken from TEXT before OPTIONS", "[TEXT]\nSaveTimer=2-x\n[OPTIONS]\nCenzFind=4\n", "SaveTimer", -1.0f},
    {"section ends at the next header", "[OPTIONS]\nCenzFind=4\n[TEXT]\nSaveTimer=2-x\n", "SaveTimer", -1.0f},
    {"key inside a value is not a key", "[OPTIONS]\nA=SaveTimer=3\nSaveTimer=15\n", "SaveTimer", 15.0f},
    {"indented key", "[OPTIONS]\n  SaveTimer=15\n", "SaveTimer", 15.0f},
    {"huge value held at float range", "[OPTIONS]\nSaveTimer=1e300\n", "SaveTimer", 3.4028234663852886e38f},
};

class OptionReadTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionReadTest, ReadOption) {
    QTemporaryDir dir;
    const OptionCase& c = GetParam();
    TResFStore store("", WriteFile(dir, "tervan_options.ini", c.text));
    EXPECT_FLOAT_EQ(store.ReadOption(c.key, -1.0f), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionReadTest, ::testing::ValuesIn(kOptionCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(OptionRead, NoPathOrNoFileGivesDefault) {
    QTemporaryDir dir;
    EXPECT_FLOAT_EQ(TResFStore("", "").ReadOption("SaveTimer", 15.0f), 15.0f);
    EXPECT_FLOAT_EQ(TResFStore("", dir.path().toStdString() + "/missing.ini").ReadOption("SaveTimer", 15.0f), 15.0f);
}

TEST(OptionRead, IndependentOfTheProcessLocale) {
    // A Russian locale writes decimals with a comma; the file always has a point.
    const char* old = setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (!setlocale(LC_NUMERIC, "ru_RU.UTF-8")) GTEST_SKIP() << "locale ru_RU.UTF-8 not installed";
    EXPECT_DOUBLE_EQ(iniread::LeadingDecimal("0.5"), 0.5);
    setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace

}  // namespace test_inireader_cases
