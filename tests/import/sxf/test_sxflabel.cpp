// SXF labels into F20S text objects: texts from the metric or item 9, boxes of four
// points a part, the text kind, item 179, code pages and hostile parts.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "import/sxf/qkonvsxf_f20m.h"
#include "support/sxfwriter.h"
#include "sxftestfiles.h"

namespace test_sxflabel_cases {

namespace {

// Degrees in one radian; dividing by it turns degrees into radians.
constexpr double kDeg = 57.29577951308238;

// An empty cut writes the whole file; otherwise the file ends after that many bytes.
sxfw::File OneRecordFile(const sxfw::Record& r, uint8_t encoding, std::optional<size_t> cut) {
    sxfw::File f;
    f.passport = sxfw::RealSheet100k();
    f.passport.textEncoding = encoding;
    f.records = {r};
    f.cutAt = cut;
    return f;
}

// One label record in a working copy, its main part read as the conversion pass reads it.
struct LabelFile {
    sxftest::WorkCopy copy;
    QString Protocol() const { return copy.Protocol(); }
    // The fields are assigned after the working copy is built, so they win over whatever building
    // it left in the converter. Scale and text factor fix the letter size that the expected boxes
    // rest on, and kind '4' is the starting value that a label of several parts changes.
    LabelFile(QKonvSXF_F20M& k, const sxfw::Record& r, uint8_t encoding = 1, std::optional<size_t> cut = {})
        : copy(k, OneRecordFile(r, encoding, cut)) {
        k.pasport.Flags = 0x1B;
        k.pasport.Projection = 1;
        k.pasport.TextEncoding = encoding;
        k.axialMeridian = 39.0 / kDeg;
        k.scale = 50000;
        k.textScale = 1.3;
        k.kindF20S = '4';
        k.locSxf = '3';
        k.keySxf = QStringLiteral("91000000*3");
    }
};

sxfw::Record Label(std::vector<sxfw::Point> points, const std::string& text) {
    sxfw::Record r;
    r.code = 91000000;
    r.ownNumber = 3;
    r.localisation = 3;
    r.element = 'd';
    r.textInMetric = true;
    r.points = std::move(points);
    r.text = text;
    return r;
}

// Each point takes two doubles; what lies in the buffer beyond nPoints is left out.
std::vector<double> Points(const QKonvSXF_F20M& k) {
    return std::vector<double>(k.points.begin(), k.points.begin() + 2 * k.nPoints);
}

}  // namespace

TEST(SxfLabelMetric, OnePointBoxAtFiftyThousand) {
    // h = 67 and w = 50 for 1:50 000 and a text factor 1.3: a box 250 long for five characters,
    // along the first stored (north) axis.
    for (const auto& anchors : {std::vector<sxfw::Point>{{6100000, 7512345}},
                                std::vector<sxfw::Point>{{6100000, 7512345}, {6100000, 7512345}}}) {
        // Two anchors in the same place give no direction, so they must yield the same box as one
        // anchor.
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        LabelFile f(k, Label(anchors, "ABCDE"));
        // The result is a size in bytes: four points of two doubles, 4 * 16 = 64.
        ASSERT_EQ(k.ConvertLabelMetric(4), 64);
        // Output points have east first, while the record has north first. East 7512345 loses the
        // zone number 7 and the 500000 offset, leaving 12345. Five characters of 50 give 6100250,
        // and the height gives 12345 + 67 = 12412.
        EXPECT_EQ(Points(k), (std::vector<double>{12345, 6100000, 12345, 6100250, 12412, 6100250, 12412, 6100000}));
        EXPECT_EQ(k.kindF20S, '4');
        EXPECT_EQ(k.labelText, "ABCDE");
        EXPECT_EQ(k.lenLabelText, 5);
        // The bounds take in the whole box, not just the anchor.
        EXPECT_EQ(k.recOut.Bounds[3], 6100250.0);
        EXPECT_EQ(k.objOutsideSheet, 0);
        EXPECT_EQ(k.semOut, "");
    }
}

TEST(SxfLabelMetric, ThreePartsAndItem179) {
    const struct {
        const char* code;
        bool item179;
    } rows[] = {{"92000000", true}, {"93000000", true}, {"91000000", false}};
    for (const auto& r : rows) {
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        sxfw::Record rec = Label({{6100000, 7512345}}, "AB");
        rec.subobjects = {{{{6101000, 7512345}}, "CD"}, {{{6102000, 7512345}, {6102000, 7513345}}, "EF"}};
        LabelFile f(k, rec);
        // The record's own code stays 91000000 in every row, so it is this field that decides on
        // item 179.
        k.codeF20S = QString::fromLatin1(r.code);
        k.semOut = "7:1/";
        // Three parts of four points each make 12 points of 16 bytes.
        ASSERT_EQ(k.ConvertLabelMetric(4), 12 * 16);
        EXPECT_EQ(k.kindF20S, '6');
        // Item 179 is added after the items already present and joins the part texts in order,
        // with no separator.
        EXPECT_EQ(k.semOut, r.item179 ? "7:1/179:ABCDEF/" : "7:1/");
        EXPECT_EQ(k.lenSemOut, int(k.semOut.size()));
        // The third part's two anchors: the far side of its box lies h from them.
        EXPECT_EQ(k.points[16], 12345.0);
        // Index 16 starts the third part: two parts of four points with two doubles each come
        // before it.
        EXPECT_EQ(k.points[17], 6102000.0);
        EXPECT_EQ(k.points[18], 13345.0);
        EXPECT_EQ(k.points[20], 13345.0 - 0.0);
        EXPECT_EQ(k.points[21], 6102000.0 - 67.0);
    }
}

TEST(SxfLabelMetric, CodePages) {
    const std::string dos = "\x80\xA0";   // "Аа" in code page 866
    const std::string win = "\xC0\xE0";   // the same in Windows-1251
    const struct {
        uint8_t encoding;
        int format;
        std::string expected;
    } rows[] = {{0, 4, win}, {1, 4, dos}, {1, 3, win}};
    // Encoding 1 leaves the bytes alone in format 4, yet format 3 recodes them despite the same
    // flag. Both letters move up by 0x40, from 0x80 to 0xC0 and from 0xA0 to 0xE0.
    for (const auto& r : rows) {
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        LabelFile f(k, Label({{6100000, 7512345}}, dos), r.encoding);
        ASSERT_GT(k.ConvertLabelMetric(r.format), 0);
        EXPECT_EQ(k.labelText, r.expected) << int(r.encoding) << " " << r.format;
    }
}

TEST(SxfLabelMetric, TextFromItem9AfterItem19) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    sxfw::Record rec = Label({{6100000, 7512345}}, "");
    rec.textInMetric = false;
    LabelFile f(k, rec);
    // A plain search for "9:" would hit the tail of "19:" and take "abc", giving a box 150 long
    // instead of 250.
    k.semOut = "19:abc/9:hello/";
    ASSERT_EQ(k.ConvertLabelMetric(4), 64);
    EXPECT_EQ(k.lenLabelText, 5);
    EXPECT_EQ(k.points[2], 12345.0);
    EXPECT_EQ(k.points[3], 6100000.0 + 250.0);

    k.semOut = "7:1/";
    // The first call left four points. Setting the count back to one keeps only the first corner,
    // which is the anchor. A label without text still gets a box, and the protocol notes it.
    k.nPoints = 1;
    ASSERT_EQ(k.ConvertLabelMetric(4), 64);
    EXPECT_TRUE(f.Protocol().contains(QStringLiteral("объект типа 'подпись' не имеет текста")));
}

TEST(SxfLabelMetric, HostileParts) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    sxfw::Record rec = Label({{6100000, 7512345}}, std::string(255, 'a'));
    // With the main part this makes five texts of 255 bytes, 1275 in all, more than the item can
    // hold.
    for (int i = 0; i < 4; ++i) rec.subobjects.push_back({{{6101000.0 + i, 7512345}}, std::string(255, 'b')});
    rec.subobjects.push_back({{}, "x"});  // a part without points
    LabelFile f(k, rec);
    k.codeF20S = QStringLiteral("92000000");
    // Five parts yield boxes; the sixth has no points and adds none.
    ASSERT_EQ(k.ConvertLabelMetric(4), 5 * 4 * 16);
    // The joined text stops at 1021 bytes. The first four parts fill 1020, so the last one gives a
    // single 'b': 766 = 3 * 255 + 1.
    const std::string expected = "179:" + std::string(255, 'a') + std::string(1023 - 2 - 255, 'b') + "/";
    EXPECT_EQ(k.semOut, expected);
    EXPECT_EQ(f.Protocol().count(QStringLiteral("тексты подписи длиннее 1023 байт")), 1);
    EXPECT_TRUE(f.Protocol().contains(QStringLiteral("часть подписи 5 без точек пропущена")));
}

TEST(SxfLabelMetric, ShortReadAborts) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    sxfw::Record rec = Label({{6100000, 7512345}}, "AB");
    rec.subobjects = {{{{6101000, 7512345}}, "CD"}};
    // 452 is the 400-byte passport plus the 52-byte descriptor, so the sum is the full file length
    // and the cut takes the last ten bytes of the record.
    const size_t whole = 452 + sxfw::EncodeRecord(rec).size();
    LabelFile f(k, rec, 1, whole - 10);
    EXPECT_EQ(k.ConvertLabelMetric(4), -2);
    EXPECT_TRUE(f.Protocol().contains(QStringLiteral("Ошибка чтения исходного файла!")));
}

}  // namespace test_sxflabel_cases
