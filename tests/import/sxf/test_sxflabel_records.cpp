// Labels and label templates from SXF records to F20S records: every case is a record
// written by the test SXF writer, read back from its working copy as the converter reads
// it, converted, and written by the output record writer; the F20S record, its metric
// and its semantics bytes are compared with the expected ones.

#include <gtest/gtest.h>

#include <functional>

#include "import/sxf/qkonvsxf_f20m.h"
#include "model/bytecodec.h"
#include "model/cp1251.h"
#include "support/sxfwriter.h"
#include "sxftestfiles.h"

namespace test_sxflabel_records_cases {

namespace {

constexpr double kDeg = 57.29577951308238;

using sxftest::LabelRecord;
using sxftest::TemplateState;

// A label of the 1:50 000 sheet in real Gauss-Kruger coordinates, zone 7 (text factor 1.3:
// h 67, w 50).
void LabelState(QKonvSXF_F20M& k) {
    k.pasport.Flags = 0x1B;
    k.pasport.Projection = 1;
    k.pasport.TextEncoding = 1;
    k.axialMeridian = 39.0 / kDeg;
    k.scale = 50000;
    k.textScale = 1.3;
    k.kindF20S = '4';
    k.locSxf = '3';
    k.keySxf = QStringLiteral("91000000*3");
}

std::string Padded(std::string s) {
    while (s.size() % 4 != 0) s += ' ';
    return s;
}

struct Case {
    const char* name;
    sxfw::Record record;
    bool isTemplate;
    const char* code;
    std::string semIn;  // output characteristics before the label conversion
    int value220;
    // Expected F20S record.
    char kind;
    std::vector<double> points;
    double bounds[4];
    std::string sem;  // semantics file bytes as written (blank-padded to 4)
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back({"one point at 1:50 000: h 67, w 50, box 250",
                     LabelRecord(3, {{6100000, 7512345}}, "ABCDE"),
                     false,
                     "91000000",
                     "",
                     0,
                     '4',
                     {12345, 6100000, 12345, 6100250, 12412, 6100250, 12412, 6100000},
                     {12345, 6100000, 12412, 6100250},
                     ""});
    sxfw::Record three = LabelRecord(3, {{6100000, 7512345}}, "AB");
    three.subobjects = {{{{6101000, 7512345}}, "CD"}, {{{6102000, 7512345}, {6102000, 7513345}}, "EF"}};
    const std::vector<double> threeBoxes = {
        12345, 6100000, 12345, 6100100, 12412, 6100100, 12412, 6100000,  // "AB": 2 x 50 long
        12345, 6101000, 12345, 6101100, 12412, 6101100, 12412, 6101000,  // "CD"
        12345, 6102000, 13345, 6102000, 13345, 6101933, 12345, 6101933,  // two anchors, h 67 aside
    };
    for (const char* code : {"92000000", "93000000", "91000000"}) {
        const bool caption = std::string(code) != "91000000";
        cases.push_back(
            {caption ? "three parts: 12 points, kind 6, item 179" : "three parts: no item 179 for 91000000",
             three,
             false,
             code,
             "7:1/",
             0,
             '6',
             threeBoxes,
             {12345, 6100000, 13345, 6102000},
             Padded(caption ? "7:1/179:ABCDEF/" : "7:1/")});
    }
    sxfw::Record tmpl = LabelRecord(5, {{100, 200}, {110, 230}}, "10-12");
    tmpl.subobjects = {{{{120, 210}}, Cp1251("Бет")}};
    cases.push_back({"template of words 10, 12, Бет (template 16)",
                     tmpl,
                     true,
                     "91000000",
                     "9:x/",
                     16,
                     '7',
                     {100, 200, 120, 200, 120, 297, 100, 297},
                     {100, 200, 120, 297},
                     Padded(Cp1251("11:12/1:Бет/179:>10-12<Бет/"))});
    return cases;
}

}  // namespace

TEST(SxfLabelRecords, WrittenReadConvertedAndWritten) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        sxftest::OutputSet out(k);
        sxfw::File file;
        file.passport = sxfw::RealSheet100k();
        file.records = {c.record};
        sxftest::WorkCopy copy(k, file);
        if (c.isTemplate)
            TemplateState(k);
        else
            LabelState(k);
        k.codeF20S = QString::fromLatin1(c.code);
        k.semOut = c.semIn;
        k.lenSemOut = int(c.semIn.size());
        k.value220 = c.value220;

        const int metricBytes = c.isTemplate ? k.ConvertTemplateLabel(4) : k.ConvertLabelMetric(4);
        ASSERT_EQ(metricBytes, int(c.points.size()) * 8);

        // What the conversion pass does with a converted object: its code, kind and
        // metric length into the output record, then the record written.
        k.recOut.Number = 1;
        k.recOut.Code = uint32_t(k.codeF20S.toUInt());
        k.recOut.Kind = k.kindF20S;
        k.lenMOut = metricBytes;
        ASSERT_EQ(k.WriteObject(), 0);

        const TF20SObjRec r = sxftest::RecordAt(out.Bytes('s'), 1);
        EXPECT_EQ(r.Number, 1);
        EXPECT_EQ(r.Code, uint32_t(QString::fromLatin1(c.code).toUInt()));
        EXPECT_EQ(r.Kind, c.kind);
        EXPECT_EQ(r.AuxCode, c.kind == '7' ? '7' : 'A');
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r.Bounds[i], c.bounds[i]) << i;
        EXPECT_EQ(r.FirstPoint[0], c.points[0]);
        EXPECT_EQ(r.FirstPoint[1], c.points[1]);
        EXPECT_EQ(r.LastPoint[0], c.points[c.points.size() - 2]);
        EXPECT_EQ(r.LastPoint[1], c.points.back());
        EXPECT_EQ(r.MetricOffset, 0u);
        EXPECT_EQ(r.MetricLength, uint32_t(c.points.size() * 8));
        const QByteArray m = out.Bytes('m');
        ASSERT_EQ(m.size(), qsizetype(c.points.size() * 8));
        std::vector<double> written(c.points.size());
        for (size_t i = 0; i < written.size(); ++i)
            written[i] = bytecodec::GetF64(reinterpret_cast<const unsigned char*>(m.data()) + 8 * i);
        EXPECT_EQ(written, c.points);
        EXPECT_EQ(r.SemOffset, 0u);
        EXPECT_EQ(r.SemLength, uint32_t(c.sem.size()));
        EXPECT_EQ(out.Bytes('h').toStdString(), c.sem);
        EXPECT_FALSE(copy.Protocol().contains(QStringLiteral("выходит за пределы листа")));
    }
}

}  // namespace test_sxflabel_records_cases
