// SXF label templates: words of the contour texts and of item 9, the raised box, the
// characteristics read back from the words and the caption item 179.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "import/sxf/qkonvsxf_f20m.h"
#include "model/cp1251.h"
#include "support/sxfwriter.h"
#include "sxftestfiles.h"

namespace test_sxftemplate_cases {

namespace {

using sxftest::Protocol;

// The converter keeps label texts in single-byte Windows-1251, so Cyrillic literals from this
// UTF-8 source must be converted before they are passed in or compared.
std::string W(const char* utf8) {
    return Cp1251(utf8);
}

// The list and its count are separate fields and have to agree, so tests set both through this
// helper.
void Words(QKonvSXF_F20M& k, std::vector<std::string> words) {
    k.labelWords = std::move(words);
    k.nLabelWords = int(k.labelWords.size());
}

}  // namespace

TEST(SxfTemplate, RecoverCharacteristicsTable) {
    // The template number decides which word goes to which item. Template 1 turns 3, 12 and 2,5
    // into 4:3/31:12-2,5/, but with only two words just 4:3/ is written. Words can also become
    // codes: К in template 5 gives 34:2, while an unknown B adds nothing there. In template 7
    // neither the empty word nor the one after it produces an item.
    const struct {
        int t;
        std::vector<std::string> words;
        std::string expected;
    } rows[] = {
        {1, {"3", "12", "2,5"}, "4:3/31:12-2,5/"},
        {1, {"3", "12"}, "4:3/"},
        {5, {"12", "0,8", W("К")}, "11:12/7:0,8/34:2/"},
        {5, {"12", "0,8", "B"}, "11:12/7:0,8/"},
        {9, {"x", "12", "3", "B", "0,8"}, "7:12/2:3/34:1/28:0,8/"},
        {14, {W("Кам"), "1", "2", "3", "4"}, "10:4/2:1/11:2/83:3/76:4/"},
        {14, {W("ЖБ"), "1"}, "10:2/2:1/"},
        {14, {W("Жел"), "1", "2"}, "2:1/11:2/"},
        {7, {"x", "a", "b", "", "d"}, "77:a/78:b/"},
        {22, {W("Бет"), "12", "3", "x", "40"}, "10:1/2:12/46:3/12:40/"},
        {30, {W("сос"), W("бер"), "20", "0,25", "6"}, "62:102,201/1:20/60:0,25/61:6/"},
        {30, {"20", W("сос"), "a", "b"}, "62:102/1:" + W("сос") + "/60:a/61:b/"},
        {33, {}, "62:100/"},
        {38, {W("ель"), "20", "x"}, "62:101/1:20/"},
        {45, {W("дуб"), "20"}, "62:204/1:20/"},
    };
    for (const auto& r : rows) {
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        Protocol p(k);
        // value220 is both input and output: it carries the template number in, and template 45
        // leaves it changed to 30.
        k.value220 = r.t;
        Words(k, r.words);
        k.RecoverCharacteristics();
        EXPECT_EQ(k.semOut, r.expected) << r.t;
        EXPECT_EQ(k.lenSemOut, int(r.expected.size()));
        EXPECT_TRUE(p.Text().contains(QStringLiteral("возможно некорректно воостановлена подпись-шаблон")));
        if (r.t == 45) {
            EXPECT_EQ(k.value220, 30);
        }
    }
}

TEST(SxfTemplate, BuildLabelTemplateTable) {
    // The caption is built from the words when their number suits the template, otherwise from the
    // items. Template 1 turns the words 5 and 12 into >5<12; given three words it takes 5 from
    // item 69 and 12 from item 4. On success item 9 is removed and item 179 is appended at the
    // end, with the other items kept in place.
    const struct {
        const char* name;
        int t;
        std::vector<std::string> words;
        std::string sem;
        std::string expected;  // empty: nothing appended, item 9 kept
        bool protocol;
    } rows[] = {
        {"1 from words", 1, {"5", "12"}, "9:5 12/", "179:>5<12/", false},
        {"1 from items", 1, {"5", "12", "7"}, "69:5/4:12/9:x/", "69:5/4:12/179:>5<12/", false},
        {"1 without 69", 1, {"5", "12", "7"}, "4:12/9:x/", "", true},
        {"9 of four words", 9, {"12", "3", W("К"), "0,8"}, "9:x/", W("179:=бр.>12-3<К-0,8/"), false},
        {"9 of five words", 9, {"h", "12", "3", W("К"), "0,8"}, "9:x/", W("179:=h>12-3<К-0,8/"), false},
        {"2 of three words", 2, {"4", "12", "5"}, "9:x/", "179:>4<(12-5)/", false},
        {"22", 22, {W("Бет"), "12", "3", W("св."), "40"}, "9:x/", W("179:=Бет>12-3<св.40/"), false},
        {"30 from items",
         30,
         {},
         "62:102,201/1:20/60:0,25/61:6/9:x/",
         W("62:102,201/1:20/60:0,25/61:6/179:=сос!?>20<0,25=6/"),
         false},
        {"38 without 1", 38, {}, "9:x/", "179:=?/", false},
        {"26 without 2", 26, {}, "1:5/9:x/", "", true},
        {"18 with 10 and 1", 18, {}, "10:1/1:12/9:x/", W("10:1/1:12/179:=Бет 12>/"), false},
        {"6", 6, {"a", "b"}, "9:x/", "", false},
        {"35 with words", 35, {"a", "b"}, "9:x/", "", false},
        {"0 without words", 0, {}, "9:x/", "", true},
        {"7 longer than 255", 7, std::vector<std::string>(5, std::string(63, 'w')), "9:x/", "", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        Protocol p(k);
        k.value220 = r.t;
        Words(k, r.words);
        k.semOut = r.sem;
        k.lenSemOut = int(r.sem.size());
        k.BuildLabelTemplate();
        EXPECT_EQ(k.semOut, r.expected.empty() ? r.sem : r.expected);
        EXPECT_EQ(k.lenSemOut, int(k.semOut.size()));
        // The log is checked both ways. Templates 6 and 35 add nothing and stay silent, while a
        // caption that could not be built must leave a message.
        EXPECT_EQ(p.Text().contains(QStringLiteral("подписи-шаблона")), r.protocol) << p.Text().toStdString();
    }
}

TEST(SxfTemplate, WordSplitting) {
    // Blank, '-' and backslash separate words in metric texts, and '|' does so only in item 9.
    // From template 27 on, '&' starts a part that is skipped up to the next '|', so a&b|c gives a
    // and c. From template 29 in format 4 the first blank stops the scan, so a-b c loses its last
    // word.
    const struct {
        const char* name;
        std::string text;
        bool item9;
        int t, format;
        std::vector<std::string> words;
    } rows[] = {
        {"metric separators", "10-12 \\x", false, 1, 4, {"10", "12", "x"}},
        {"runs give no empty words", "--a  b-", false, 1, 4, {"a", "b"}},
        {"'|' only in item 9", "a|b", false, 1, 4, {"a|b"}},
        {"item 9 bar", "a|b", true, 1, 4, {"a", "b"}},
        {"'&' kept below 27", "a&b|c", true, 26, 4, {"a&b", "c"}},
        {"'&' to '|' dropped from 27", "a&b|c", true, 27, 4, {"a", "c"}},
        {"first blank ends the scan from 29 in 4.0", "a-b c", true, 29, 4, {"a", "b"}},
        {"but not in 3.0", "a-b c", true, 29, 3, {"a", "b", "c"}},
    };
    for (const auto& r : rows) {
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        k.value220 = r.t;
        k.SplitLabelWords(r.text, r.item9, r.format);
        EXPECT_EQ(k.labelWords, r.words) << r.name;
    }
}

TEST(SxfTemplate, WordListBounds) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    Protocol p(k);
    std::string text = std::string(70, 'L');
    // The text holds 71 words: the long one and w0 to w69. Only 64 are kept, so index 63 is w62
    // and seven are dropped, with a single message for all of them. The first word is cut from 70
    // to 63 characters.
    for (int i = 0; i < 70; ++i) text += " w" + std::to_string(i);
    k.SplitLabelWords(text, false, 4);
    ASSERT_EQ(k.nLabelWords, 64);
    EXPECT_EQ(k.labelWords[0], std::string(63, 'L'));
    EXPECT_EQ(k.labelWords[63], "w62");
    EXPECT_EQ(p.Text().count(QStringLiteral("слов подписи больше 64")), 1);
}

namespace {

// The flag chooses between the passport with real coordinates and the one in device units; the
// record is stored alone so that it is the one converted.
sxfw::File OneRecordFile(const sxfw::Record& r, bool real) {
    sxfw::File f;
    f.passport = real ? sxfw::RealSheet100k() : sxfw::DeviceSheet100k();
    f.records = {r};
    return f;
}

struct TemplateFile {
    sxftest::WorkCopy copy;
    // The work copy is made first and the template state is set on the converter afterwards. Tests
    // assign value220, semOut or scale only after this constructor, so that their values are the
    // last ones written.
    TemplateFile(QKonvSXF_F20M& k, const sxfw::Record& r, bool real) : copy(k, OneRecordFile(r, real)) {
        sxftest::TemplateState(k, real);
    }
    QString Protocol() const { return copy.Protocol(); }
};

// Points are doubles by default, which suits the real sheet; the device tests pass 's' for 16-bit
// integers.
sxfw::Record Template(std::vector<sxfw::Point> points, const std::string& text, char element = 'd') {
    return sxftest::LabelRecord(5, std::move(points), text, element);
}

}  // namespace

TEST(SxfTemplateLabel, WordsOfTwoContoursAndTheRealBox) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    sxfw::Record r = Template({{100, 200}, {110, 230}}, "10-12");
    r.subobjects = {{{{120, 210}}, W("Бет")}};
    TemplateFile f(k, r, true);
    k.value220 = 16;  // words 10, 12, Бет: template 16 of three words
    k.semOut = "9:x/";
    ASSERT_EQ(k.ConvertTemplateLabel(4), 64);
    EXPECT_EQ(k.labelWords, (std::vector<std::string>{"10", "12", W("Бет")}));
    // The box spans both contours: the first coordinate runs from 100 to 120, where 120 comes only
    // from the subobject, and the second from 200 to 230. The upper side is then raised by 67 to
    // 297. Four corners are stored and the first is not repeated.
    EXPECT_EQ(std::vector<double>(k.points.begin(), k.points.begin() + 8),
              (std::vector<double>{100, 200, 120, 200, 120, 230 + 67, 100, 230 + 67}));
    EXPECT_EQ(k.recOut.LastPoint[1], 297.0);
    EXPECT_EQ(k.nPoints, 4);
    // The recovered characteristics come before the caption, and the old item 9 is gone.
    EXPECT_EQ(k.semOut, W("11:12/1:Бет/179:>10-12<Бет/"));
}

TEST(SxfTemplateLabel, OneCharacterTextsAndDeviceBoxes) {
    const struct {
        const char* name;
        std::string mainText;
        std::vector<sxfw::Point> main;
        double raise;
        double x2;
    } rows[] = {
        {"a full stop drops the main contour", ".", {{0, 0}, {0, 500}, {10, 10}}, 54, 300},
        {"a digit keeps it", "5", {{0, 0}, {0, 500}, {10, 10}}, 54, 500},
        {"a Cyrillic letter keeps it", W("А"), {{0, 0}, {0, 500}, {10, 10}}, 54, 500},
        {"four points: no raise", "ab", {{0, 0}, {0, 500}, {10, 10}, {20, 20}}, 0, 500},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        sxfw::Record rec = Template(r.main, r.mainText, 's');
        // The third contour holds only a comma and is dropped in every row, so its 900 never
        // reaches the bounds. The second always counts and supplies the 100 in Bounds[3], as well
        // as the 300 in Bounds[2] when the main contour is dropped.
        rec.subobjects = {{{{100, 300}}, "ab"}, {{{100, 900}}, ","}};
        TemplateFile f(k, rec, false);
        k.scale = 40000;  // device units are metres
        ASSERT_EQ(k.ConvertTemplateLabel(4), 64);
        // The second point coordinate goes to Bounds[2] and the first to Bounds[3]. For the full
        // stop row that is 300 and 100 + 54 = 154; the raise stays although the main contour was
        // dropped.
        EXPECT_EQ(k.recOut.Bounds[2], r.x2);
        EXPECT_EQ(k.recOut.Bounds[3], 100.0 + r.raise);
    }
}

TEST(SxfTemplateLabel, OutsideTheSheet) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    TemplateFile f(k, Template({{5000, 5000}, {5100, 5000}}, "ab", 's'), false);
    ASSERT_EQ(k.ConvertTemplateLabel(4), 64);
    EXPECT_EQ(k.objOutsideSheet, 1);
    EXPECT_TRUE(f.Protocol().contains(QStringLiteral("метрика исходного объекта выходит за пределы листа")));

    // Here one of the two points lies inside. The message is still written, but objOutsideSheet
    // stays 0, since it is set only when the whole label is outside. A new converter keeps the
    // first result from carrying over.
    QKonvSXF_F20M k2({}, {}, nullptr, nullptr);
    TemplateFile f2(k2, Template({{500, 500}, {5100, 500}}, "ab", 's'), false);
    ASSERT_EQ(k2.ConvertTemplateLabel(4), 64);
    EXPECT_EQ(k2.objOutsideSheet, 0);
    EXPECT_TRUE(f2.Protocol().contains(QStringLiteral("метрика исходного объекта выходит за пределы листа")));
}

TEST(SxfTemplateLabel, WordsFromItem9WithoutMetricTexts) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    sxfw::Record r = Template({{100, 200}}, "");
    r.textInMetric = false;
    TemplateFile f(k, r, true);
    k.value220 = 1;
    k.linkMode = 1;
    // With no text in the metric, the words come from item 9, where '|' separates 5 from 12.
    k.semOut = "9:5|12/";
    ASSERT_EQ(k.ConvertTemplateLabel(4), 64);
    EXPECT_EQ(k.labelWords, (std::vector<std::string>{"5", "12"}));
    // Only the caption is left: no 4:5/ is recovered from the words here, though
    // RecoverCharacteristics would produce it for template 1.
    EXPECT_EQ(k.semOut, "179:>5<12/");
    EXPECT_EQ(k.objOutsideSheet, 0);
}

}  // namespace test_sxftemplate_cases
