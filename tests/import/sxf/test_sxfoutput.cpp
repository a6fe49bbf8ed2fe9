// The F20S records the SXF converter writes: fixed bytes, class digits, plane bits, one
// object with its metric and semantics, the header and the passport; the set they make
// opens in the sheet reader.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "fixtures/classifierfixture.h"
#include "import/sxf/qkonvsxf_f20m.h"
#include "model/bytecodec.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tresfstore.h"
#include "sxftestfiles.h"

namespace test_sxfoutput_cases {

namespace {

using sxftest::OutputSet;
using sxftest::RecordAt;

}  // namespace

// Runs of ASCII blanks, tabs and line ends shrink to one blank and vanish at either end, so a
// string of blanks becomes empty. The Windows-1251 letters pass unchanged.
TEST(SxfOutput, NormalizeSemantics) {
    const struct {
        std::string in, out;
    } rows[] = {
        {"  9:a  b/ ", "9:a b/"},
        {"9:\xC4\xEE\xEC   \xF3\xEB/7:123/", "9:\xC4\xEE\xEC \xF3\xEB/7:123/"},  // Cyrillic kept
        {"\t9:a\t\r\nb/", "9:a b/"},
        {"   ", ""},
        {"\xA0x\xA0", "\xA0x\xA0"},  // a Windows-1251 no-break space is not ASCII white space
    };
    for (const auto& r : rows) {
        std::string s = r.in;
        QKonvSXF_F20M::NormalizeSemantics(s);
        EXPECT_EQ(s, r.out);
    }
}

// Two objects are written so that the second shows the offsets left by the first. Semantics are
// normalised before they are padded and measured. The second string, four bytes long, gets no
// filling, so the padding step is smaller than 16.
TEST(SxfOutput, WriteObjectSemanticsMetricAndNumber) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    OutputSet out(k);
    // 17 bytes with a run of three blanks inside a value: 15 bytes, padded to 16.
    k.semOut = "9:\xC4\xEE\xEC   \xF3\xEB/7:123/";
    ASSERT_EQ(k.semOut.size(), 17u);
    k.lenSemOut = 17;
    k.points = {1.5, 2.5, 3.5, 4.5};
    k.lenMOut = 32;
    k.recOut.Number = 1;
    k.recOut.Kind = '5';
    ASSERT_EQ(k.WriteObject(), 0);
    // WriteObject puts the padded length back into lenSemOut and adds the written lengths to the
    // two totals; the next object's offsets follow from these.
    EXPECT_EQ(k.lenSemOut, 16);
    EXPECT_EQ(k.sizeHOut, 16);
    EXPECT_EQ(k.sizeMOut, 32);

    // The next object lies outside the sheet: its slot holds number 0.
    k.objOutsideSheet = 1;
    k.recOut.Number = 2;
    k.recOut.Kind = 'U';
    k.semOut = "7:1/";
    k.lenSemOut = 4;
    k.lenMOut = 0;
    ASSERT_EQ(k.WriteObject(), 0);
    // The converter's own counter stays at 2 although the slot stores 0, so later numbers still
    // match their slots. The flag is cleared and thus covers one object.
    EXPECT_EQ(k.recOut.Number, 2);
    EXPECT_EQ(k.objOutsideSheet, 0);

    EXPECT_EQ(out.Bytes('h'), QByteArray("9:\xC4\xEE\xEC \xF3\xEB/7:123/ 7:1/"));
    const QByteArray m = out.Bytes('m');
    ASSERT_EQ(m.size(), 32);
    EXPECT_EQ(bytecodec::GetF64(reinterpret_cast<const unsigned char*>(m.data()) + 24), 4.5);
    const QByteArray s = out.Bytes('s');
    // Slots are 120 bytes and slot 0 is kept for the header, so object n starts at n * 120 and two
    // objects make 360 bytes even before WriteHeader has run.
    ASSERT_EQ(s.size(), 3 * 120);
    const TF20SObjRec first = RecordAt(s, 1), second = RecordAt(s, 2);
    EXPECT_EQ(first.Number, 1);
    EXPECT_EQ(first.SemOffset, 0u);
    EXPECT_EQ(first.SemLength, 16u);
    EXPECT_EQ(first.MetricOffset, 0u);
    EXPECT_EQ(first.MetricLength, 32u);
    EXPECT_EQ(first.AuxCode, 'A');
    EXPECT_EQ(second.Number, 0);
    EXPECT_EQ(second.SemOffset, 16u);
    EXPECT_EQ(second.SemLength, 4u);
    EXPECT_EQ(second.MetricLength, 0u);
    EXPECT_EQ(second.AuxCode, '1');
}

// Closing the record file beforehand makes its write fail. The reason is read back through a
// second handle, so the message must have reached the disk by the time WriteObject returns.
TEST(SxfOutput, WriteFailureAborts) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    OutputSet out(k);
    k.fileS->close();
    k.recOut.Number = 1;
    EXPECT_EQ(k.WriteObject(), -3);
    QFile p(out.dir.filePath(QStringLiteral("out.txt")));
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(p.readAll()).contains(QStringLiteral("Ошибка записи выходного файла!")));
}

// The rows separate the grounds for the closed flag: the area kind, ends that coincide, bit 0x0100
// of the SXF flags, and a 1 left in Pad13[1]. The frame row, told by a 4 as the second digit of
// the code, also has its kind turned from 3 to 2.
TEST(SxfOutput, RecordDefaultsClosedFlag) {
    struct Row {
        const char* name;
        const char* code;
        char kind;
        uint16_t flags1;
        char byte14;
        double last[2];
        char closed, classDigit, kindOut;
    };
    const Row rows[] = {
        {"area", "71100000", '3', 0, 0, {5, 5}, '1', '1', '3'},
        {"line closed by its ends", "71100000", '2', 0, 0, {0, 0}, '1', '0', '2'},
        {"open line", "71100000", '2', 0, 0, {5, 5}, '0', '0', '2'},
        {"closed SXF record", "71100000", '1', 0x0100, 0, {5, 5}, '1', '0', '1'},
        {"closed by the metric", "71100000", 'U', 0, 1, {5, 5}, '1', '0', 'U'},
        {"frame object", "14000000", '3', 0, 0, {5, 5}, '1', '2', '2'},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        k.codeF20S = QString::fromLatin1(r.code);
        k.recOut.Code = uint32_t(k.codeF20S.toUInt());
        k.recOut.Kind = r.kind;
        k.recHead.Flags1 = r.flags1;
        // The 7 here and the 9 in LinkNumber are junk on purpose: they show that both fields are
        // overwritten, while 0x21 shows whether the contact byte survives.
        k.recOut.Pad13 = {'7', r.byte14, char(0x21)};
        // The first point keeps its default, so a last point of {0, 0} coincides with it and {5,
        // 5} does not.
        k.recOut.LastPoint[0] = r.last[0];
        k.recOut.LastPoint[1] = r.last[1];
        k.recOut.LinkNumber = 9;
        k.SetRecordDefaults();
        k.SetClassDigit();
        EXPECT_EQ(k.recOut.Pad13[1], r.closed);
        EXPECT_EQ(k.recOut.Pad13[0], r.classDigit);
        EXPECT_EQ(k.recOut.Kind, r.kindOut);
        EXPECT_EQ(k.recOut.Pad13[2], r.code[1] == '4' ? 0 : 0x21);  // contact kept, frame 0
        EXPECT_EQ(k.recOut.LinkNumber, 0);
        EXPECT_EQ(k.recOut.Pad17[1], '3');
        EXPECT_EQ(k.recOut.SignNumber, r.code[1] == '4' ? 1 : 0);
    }
}

// The digit hangs on code and kind together: 71100000 gives 1 for kind 3 but 2 for kind W.
// Neighbouring rows pin the edges of the code ranges: 32159999 gives 4 and 32160000 gives 0, while
// 62230000 gives 1 and 62230001 gives 0.
TEST(SxfOutput, ClassDigitTable) {
    const struct {
        uint32_t code;
        char kind, digit;
    } rows[] = {
        {32130000, '2', '4'}, {32159999, '2', '4'}, {32160000, '2', '0'}, {32125000, '2', '0'},
        {32122000, '2', '3'}, {32120000, '2', '3'}, {21400000, '2', '4'}, {22151000, '2', '4'},
        {22110000, '2', '1'}, {14000000, '2', '2'}, {31525000, 'U', '3'}, {51111000, 'U', '2'},
        {62230000, 'U', '1'}, {62230001, 'U', '0'}, {71100000, '3', '1'}, {22241000, '3', '2'},
        {31120000, '3', '2'}, {71100000, 'W', '2'}, {71314000, 'W', '1'}, {32130000, '1', '0'},
    };
    for (const auto& r : rows) {
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        k.recOut.Code = r.code;
        k.recOut.Kind = r.kind;
        k.recOut.Pad13[0] = '0';
        k.SetClassDigit();
        EXPECT_EQ(k.recOut.Pad13[0], r.digit) << r.code << " kind " << r.kind;
    }
}

// The marks add up over the calls: a leading digit d sets bit d - 1 of a 16-bit word. 3 gives 0x04
// and 7 gives 0x40, together 0x44. The leading 9, the empty code and the letter leave no mark.
TEST(SxfOutput, MarkPlaneDigit) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    for (const char* code : {"31120000", "71000000", "91000000", "", "A1"}) {
        k.codeF20S = QString::fromLatin1(code);
        k.MarkPlaneDigit();
    }
    EXPECT_EQ(bytecodec::GetU16(reinterpret_cast<const unsigned char*>(k.headOut.Reserved54.data())), 0x0044);
}

namespace {

// The date carries four surplus characters, so the golden bytes show that only its first eight are
// taken.
void FillPassport(TSxfPassport& p) {
    SetFixed(p.CreationDate, "20240115xxxx", '\0');
    SetFixed(p.Nomenclature, "K-37-007", '\0');
    SetFixed(p.SheetName, "\xCB\xE8\xF1\xF2", '\0');
    SetFixed(p.SurveyDate, "19990101", '\0');
    p.Scale = 25000;
    p.Ellipsoid = 1;
    p.HeightSystem = 2;
    p.Projection = 1;
    p.CoordSystem = 1;
    p.HeightUnit = 0;
    p.FrameKind = 2;
    p.MapKind = 1;
    p.Source252 = 1;
    p.ReliefHeight = 4.6;
}

}  // namespace

// The expected buffers start as zeros, so a byte not filled in below is checked too, as a zero.
// Sizes and object number are set directly, with no object written.
TEST(SxfOutput, GoldenHeaderAndPassport) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    OutputSet out(k);
    FillPassport(k.pasport);
    const char code[] = "K370070000000000";
    std::memcpy(k.sheetCode.data(), code, 16);
    k.recOut.Number = 7;
    k.sizeMOut = 320;
    k.sizeHOut = 64;
    k.axialMeridian = 0.5;
    k.codeF20S = QStringLiteral("31000000");
    k.MarkPlaneDigit();
    ASSERT_EQ(k.WriteHeader(), 0);
    ASSERT_EQ(k.WritePasport(), 0);

    unsigned char h[120] = {};
    std::memcpy(h, code, 16);
    std::memcpy(h + 16, "06F20S20240115", 14);
    std::memcpy(h + 30, "06", 2);
    bytecodec::PutI32(h + 32, 25000);
    bytecodec::PutI32(h + 36, 7);
    // The length of the record file counts the header slot too: (7 + 1) * 120 = 960.
    bytecodec::PutI32(h + 40, 960);
    bytecodec::PutI32(h + 44, 320);
    bytecodec::PutI32(h + 48, 64);
    h[52] = 3;
    h[53] = '3';
    h[54] = 0x04;
    h[56] = 3;
    std::memcpy(h + 57, "311", 3);
    bytecodec::PutF32(h + 60, 1.0f);
    bytecodec::PutI32(h + 64, 7);
    std::memcpy(h + 70, "01011", 5);
    bytecodec::PutF64(h + 80, 0.5);
    EXPECT_EQ(out.Bytes('s'), QByteArray(reinterpret_cast<const char*>(h), 120));

    unsigned char p[288] = {};
    std::memcpy(p, "2024011511", 10);
    std::memcpy(p + 10, code, 16);
    std::memcpy(p + 26, "0002500001", 10);
    bytecodec::PutI16(p + 36, 112);
    std::memcpy(p + 38, "01020102", 8);
    bytecodec::PutI16(p + 46, 1);
    std::memcpy(p + 48, "03021999011", 11);
    std::memcpy(p + 59, "10005", 5);
    bytecodec::PutI32(p + 64, 2);
    std::memcpy(p + 68, "F20S060", 7);
    p[75] = 1;
    std::memcpy(p + 80, "\xCB\xE8\xF1\xF2", 4);
    // The passport is two blocks of 144 bytes that repeat much of the same data. The second lacks
    // the two characters after the date, so its code starts at 8 instead of 10 and the fields up
    // to the map type sit two bytes earlier.
    unsigned char* q = p + 144;
    std::memcpy(q, "20240115", 8);
    std::memcpy(q + 8, code, 16);
    std::memcpy(q + 24, "0002500001", 10);
    bytecodec::PutI16(q + 34, 112);
    std::memcpy(q + 36, "010202", 6);
    bytecodec::PutI16(q + 42, 1);
    std::memcpy(q + 44, "0103", 4);
    q[52] = 3;
    std::memcpy(q + 53, "33101110005F20S060", 18);
    q[71] = 1;
    std::memcpy(q + 72, "00025000", 8);
    std::memcpy(q + 80, "\xCB\xE8\xF1\xF2", 4);
    EXPECT_EQ(out.Bytes('p'), QByteArray(reinterpret_cast<const char*>(p), 288));
}

// Bytes 72 and 73 hold a code looked up from the passport's projection: 17 becomes 15 and 22
// becomes 10. For 5 the result is a single character and a null byte, which is why the comparison
// passes an explicit length.
TEST(SxfOutput, HeaderProjectionAndNameTable) {
    const struct {
        uint8_t projection;
        const char code[2];
    } rows[] = {{17, {'1', '5'}}, {5, {'0', '\0'}}, {255, {'0', '0'}}, {22, {'1', '0'}}, {29, {'0', '8'}}};
    for (const auto& r : rows) {
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        OutputSet out(k);
        k.pasport.Projection = r.projection;
        SetFixed(k.pasport.Nomenclature, "M-36-A", '\0');  // no sheet code: the nomenclature names the set
        ASSERT_EQ(k.WriteHeader(), 0);
        const QByteArray s = out.Bytes('s');
        ASSERT_EQ(s.size(), 120);
        EXPECT_EQ(s.mid(72, 2), QByteArray(r.code, 2)) << int(r.projection);
        EXPECT_EQ(s.left(16), QByteArray("M-36-A\0\0\0\0\0\0\0\0\0\0", 16));
    }
}

// For map kind 2 the nomenclature decides the type: 3-xx gives 05, 8 gives 10 and 9 gives 00. The
// type is stored in both passport blocks, at 40 and at 144 + 38, and the two must agree.
TEST(SxfOutput, PassportMapTypeTable) {
    const struct {
        uint8_t mapKind;
        const char* nomenclature;
        const char* type;
    } rows[] = {{1, "", "02"}, {4, "", "02"}, {5, "", "01"}, {2, "3-xx", "05"}, {2, "8", "10"}, {2, "9", "00"},
                {6, "", "00"}};
    for (const auto& r : rows) {
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        OutputSet out(k);
        k.pasport.MapKind = r.mapKind;
        SetFixed(k.pasport.Nomenclature, r.nomenclature, '\0');
        ASSERT_EQ(k.WritePasport(), 0);
        const QByteArray p = out.Bytes('p');
        ASSERT_EQ(p.size(), 288);
        EXPECT_EQ(p.mid(40, 2), QByteArray(r.type)) << int(r.mapKind) << r.nomenclature;
        EXPECT_EQ(p.mid(144 + 38, 2), QByteArray(r.type));
    }
}

// The classifier store is loaded first because the reader gets a pointer to it; declared before
// the map, it also outlives it.
TEST(SxfOutput, TheSetOpensInTheSheetReader) {
    QTemporaryDir classifier;
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(classifier.path().toStdString());
    ASSERT_TRUE(set.ok);
    TResFStore store(set.iniPath, set.optionsPath);
    ASSERT_EQ(store.LoadMain(), 0);

    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    OutputSet out(k);
    FillPassport(k.pasport);
    k.pasport.Scale = 100000;
    std::memcpy(k.sheetCode.data(), "K370070000000000", 16);
    const struct {
        const char* code;
        char kind;
        std::vector<double> points;
        std::string sem;
    } objects[] = {
        {"31120000", '2', {100, 200, 300, 400}, "7:1/"},
        {"71100000", '3', {0, 0, 0, 50, 50, 50, 0, 0}, ""},
        {"31120000", '1', {10, 20}, "9:\xC4\xEE\xEC/"},
    };
    // One recOut serves all three objects, so each pass sets what varies. The points come before
    // FillExtentAndEnds, which works from them, and the ends must be in place before
    // SetRecordDefaults decides the closed flag. WriteObject comes last, when the record is
    // complete.
    for (const auto& o : objects) {
        k.recOut.Number += 1;
        k.codeF20S = QString::fromLatin1(o.code);
        k.recOut.Code = uint32_t(k.codeF20S.toUInt());
        k.recOut.Kind = o.kind;
        k.kindF20S = o.kind;
        k.points = o.points;
        k.nPoints = int(o.points.size() / 2);
        // A point is two doubles, 16 bytes: the area has eight numbers, so 4 points and 64 bytes.
        k.lenMOut = k.nPoints * 16;
        k.FillExtentAndEnds();
        k.semOut = o.sem;
        k.lenSemOut = int(o.sem.size());
        k.SetRecordDefaults();
        k.MarkPlaneDigit();
        k.SetClassDigit();
        ASSERT_EQ(k.WriteObject(), 0);
    }
    // The header follows the objects because it carries the last number and the final sizes of the
    // metric and semantics files.
    ASSERT_EQ(k.WriteHeader(), 0);
    ASSERT_EQ(k.WritePasport(), 0);
    // Closing flushes what QFile still buffers; LoadSheet opens the set by path and could
    // otherwise find it incomplete.
    for (auto* f : {&k.fileS, &k.fileM, &k.fileH, &k.fileP}) (*f)->close();

    int result = 0;
    TLoadHost host;
    std::unique_ptr<TF20Map> map(LoadSheet(host, out.Path('p').toStdString(), &store, result));
    ASSERT_NE(map, nullptr) << result;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(map->LastNumber, 3);
}

}  // namespace test_sxfoutput_cases
