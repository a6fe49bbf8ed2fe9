// The F20S file set the Shapefile converter writes: header, object records, the frame
// object, the passport, naming and emptying of the files, write failures, and the set
// read back by the sheet loader.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "convertharness.h"
#include "fixtures/classifierfixture.h"
#include "geodesy/nomenclature.h"
#include "geodesy/projections.h"
#include "import/shape/shp_f20s.h"
#include "model/bytecodec.h"
#include "model/cobjcontainer.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tparammap.h"
#include "model/tresfstore.h"
#include "shapetestsupport.h"
#include "support/scriptedprompter.h"

namespace test_output_cases {

using shapetest::ReadFile;

namespace {

// Checks the four files the converter writes for a sheet (records, metric, semantics and passport)
// byte by byte against expected records built here. OutputRun opens a set in a temporary folder
// and plays the driver: Open creates the files and writes the header, AddObject appends line
// objects, and then WriteRamka adds the frame and completes the header, WritePasport writes the
// passport and CommitOutFiles gives the files their final names. The record number and the file
// positions live in the converter and pass from call to call, so this order matters. Later tests
// cover naming, failed writes, loading the finished set, and the converter's messages and tables.
constexpr double kDeg = 3.14159265358979323846 / 180.0;
// The letters "SA" after the zone select a frame drawn around the objects written, instead of the
// outline of a nomenclature sheet. The name is 16 characters long and so fills the whole sheet
// field.
const char kExtentSheet[] = "0N37SA1230100000";

// Golden bytes are spelled out field by field from the record layouts.
struct Golden {
    QByteArray b;
    // Bytes that no call sets keep the fill value, so a comparison also proves that the converter
    // leaves the gaps between fields zero.
    explicit Golden(int n, char fill = '\0') : b(n, fill) {}
    // Copies the characters without the closing null, so neighbouring fields are not touched. The
    // text has to fit between the offset and the end of the record.
    Golden& Text(int at, const char* text) {
        std::memcpy(b.data() + at, text, std::strlen(text));
        return *this;
    }
    // Used where a field holds null bytes or small numbers, which Text cannot write because it
    // stops at the first null.
    Golden& Raw(int at, std::initializer_list<int> bytes) {
        for (int v : bytes) b[at++] = char(v);
        return *this;
    }
    Golden& I16(int at, int16_t v) {
        bytecodec::PutI16(U(at), v);
        return *this;
    }
    Golden& I32(int at, int32_t v) {
        bytecodec::PutI32(U(at), v);
        return *this;
    }
    Golden& F64(int at, double v) {
        bytecodec::PutF64(U(at), v);
        return *this;
    }
    unsigned char* U(int at) { return reinterpret_cast<unsigned char*>(b.data()) + at; }
};

// A converter with its output set open in a scratch folder, as the driver leaves it
// after the header: counters reset, frame the identity.
struct OutputRun {
    // Members are destroyed in reverse order: the converter goes first, then the prompter it
    // points to, and the folder with the files last. Keep this order when adding members.
    QTemporaryDir dir;
    TScriptedPrompter prompter;
    std::unique_ptr<shp_f20s> conv = std::make_unique<shp_f20s>(&prompter);
    QString records;

    explicit OutputRun(const char* sheet, int scale, int outEllipsoid = 1, double meridianDeg = 39.0) {
        records = dir.path() + "/out.s16";
        // At most 16 bytes are copied and no closing null is added, since the name is a field of
        // fixed width.
        std::memcpy(conv->sheetName, sheet, std::min<std::size_t>(16, std::strlen(sheet)));
        conv->mapScale = scale;
        conv->outEllipsoid = outEllipsoid;
        // The converter takes the meridian in radians, and the same value appears in the header at
        // offset 80.
        conv->axialMeridian = meridianDeg * kDeg;
        // The date is written into both the header and the passport, so it is fixed here to keep
        // the expected bytes constant.
        conv->runDate = QDate(2016, 5, 3);
    }
    void Open() {
        // The prompter's answer differs from the proposed name, so the files are found under
        // records only if the converter takes the user's choice.
        prompter.names.push_back(records);
        QString name = dir.path() + "/proposed.s16";
        ASSERT_EQ(conv->CreateOutFiles(name), 0);
        ASSERT_EQ(conv->WriteHeader(), 0);
        // The header takes the place of record 0, so object n starts at byte n * 120 and the first
        // object is number 1 at 120.
        conv->objNumber = 1;
        conv->recPos = 120;
        conv->metricPos = conv->semPos = conv->metricLen = conv->semLen = 0;
    }
    // One line object with the given points and semantics text.
    void AddObject(const std::vector<double>& xy, const std::string& sem = {}) {
        // The coordinates are a flat list of x, y pairs, eight bytes each: two points make 32
        // bytes. At least one point is needed, because the bounds and end points below read the
        // first pair.
        std::vector<unsigned char> m(xy.size() * 8);
        for (std::size_t i = 0; i < xy.size(); ++i) bytecodec::PutF64(m.data() + 8 * i, xy[i]);
        ASSERT_TRUE(shp_f20s::WriteOut(conv->metricFile, conv->metricPos, m.data(), m.size()));
        // The lengths must be set before WriteObjRecord, which stores them in the record together
        // with the present positions and then moves the positions on by them. The data therefore
        // has to be written at those positions first.
        conv->metricLen = int32_t(m.size());
        conv->semLen = int32_t(sem.size());
        if (!sem.empty()) {
            ASSERT_TRUE(shp_f20s::WriteOut(conv->semFile, conv->semPos, sem.data(), sem.size()));
        }
        // The box runs x min, y min, x max, y max, the order in which the record stores it. For
        // the points 1000,5000 and 1010,5005 it is 1000, 5000, 1010, 5005.
        double b[4] = {xy[0], xy[1], xy[0], xy[1]};
        for (std::size_t i = 0; i < xy.size(); i += 2) {
            b[0] = std::min(b[0], xy[i]);
            b[1] = std::min(b[1], xy[i + 1]);
            b[2] = std::max(b[2], xy[i]);
            b[3] = std::max(b[3], xy[i + 1]);
        }
        std::memcpy(conv->objBounds, b, sizeof b);
        conv->firstPoint[0] = xy[0], conv->firstPoint[1] = xy[1];
        conv->lastPoint[0] = xy[xy.size() - 2], conv->lastPoint[1] = xy.back();
        conv->objCode = "31120000";
        conv->xarLoc[0] = '2';
        ASSERT_EQ(conv->WriteObjRecord(), 0);
    }
    QByteArray Bytes(char letter) const { return ReadFile(WrittenFile(*conv, records, letter)); }
};

// The header as WriteHeader lays it out for an SK-42 set of 3 May 2016.
Golden HeaderGolden(const char* sheet, int scale, double meridian, bool wgs = false) {
    Golden g(120);
    g.Text(0, sheet).Text(16, "06").Text(18, "F20S").Text(22, "2016 5 3").Text(30, "06").I32(32, scale);
    // The output system shows in two places: byte 53 is '7' for WGS-84 and '6' for SK-42, and the
    // text at 70 is "0906" or "0101". The "211" at 57 is the mark of a header not yet completed.
    // WriteRamka changes it to "201" and fills in the counts and sizes, which are zero here.
    g.Raw(52, {3, wgs ? '7' : '6', 0, 0, 0}).Text(57, "211").Text(68, "00").Text(70, wgs ? "0906" : "0101");
    g.Text(74, "0").Raw(75, {0}).Text(76, "0000").F64(80, meridian);
    return g;
}

}  // namespace

TEST(ShapeOutput, HeaderAsWrittenForBothOutputSystems) {
    // Only the ellipsoid differs between the two passes, so the sheet, scale and meridian fields
    // must come out the same.
    for (const bool wgs : {false, true}) {
        SCOPED_TRACE(wgs);
        OutputRun run(kExtentSheet, 25000, wgs ? 9 : 1);
        run.Open();
        EXPECT_EQ(run.Bytes('s'), HeaderGolden(kExtentSheet, 25000, 39.0 * kDeg, wgs).b);
        EXPECT_EQ(run.conv->recPos, 120u);
    }
}

TEST(ShapeOutput, ObjectRecordAndCounters) {
    OutputRun run(kExtentSheet, 25000);
    run.Open();
    shp_f20s& c = *run.conv;
    // The number and position are moved to object 7 by hand, and the metric and semantics
    // positions are given nonzero values, so that a field written from the wrong counter shows up.
    c.objNumber = 7;
    c.recPos = 7 * 120;
    c.metricPos = 96;
    c.semPos = 20;
    c.metricLen = 48;
    c.semLen = 12;
    c.objCode = "92000000";
    c.xarLoc[0] = 'W';
    c.areaFlag = '1';
    c.holesFlag = '0';
    c.contourType = 16;
    c.linkNumber = 6;
    c.linkAux = 0;
    const double bounds[4] = {1.5, -2.5, 400.25, 80.0};
    std::memcpy(c.objBounds, bounds, sizeof bounds);
    c.firstPoint[0] = 1.5, c.firstPoint[1] = -2.5, c.lastPoint[0] = 400.25, c.lastPoint[1] = 80.0;
    ASSERT_EQ(c.WriteObjRecord(), 0);

    Golden g(120);
    // The code is stored as a number, not as text, while the kind, area and holes flags are
    // characters. The contour type 16 is a plain byte at 21, right after the holes flag.
    g.I32(0, 7)
        .I32(4, 92000000)
        .I32(8, 0)
        .Raw(12, {'W', 0, '1', 0, 0})
        .Text(17, "020")
        .Raw(20, {'0', 16, 0, 0});
    g.I32(24, 6).I16(28, 0).F64(32, 1.5).F64(40, -2.5).F64(48, 400.25).F64(56, 80.0);
    // Position and length of the metric come first, then those of the semantics, and after them
    // the first and last points. The positions are the ones before the call: 96 here, although
    // metricPos is 144 afterwards.
    g.I32(64, 96)
        .I32(68, 48)
        .I32(72, 20)
        .I32(76, 12)
        .F64(80, 1.5)
        .F64(88, -2.5)
        .F64(96, 400.25)
        .F64(104, 80.0);
    g.I16(112, 1);
    EXPECT_EQ(run.Bytes('s').mid(7 * 120, 120), g.b);
    EXPECT_EQ(c.objNumber, 8);
    EXPECT_EQ(c.recPos, 8u * 120);
    EXPECT_EQ(c.metricPos, 96 + 48);
    EXPECT_EQ(c.semPos, 20 + 12);

    // A code that is not a number is written as 0.
    c.objCode = "3112A000";
    ASSERT_EQ(c.WriteObjRecord(), 0);
    const QByteArray records = run.Bytes('s');
    EXPECT_EQ(bytecodec::GetU32(reinterpret_cast<const unsigned char*>(records.constData()) + 8 * 120 + 4),
              0u);
}

TEST(ShapeOutput, NomenclatureFrameOfAHundredThousandSheet) {
    // N-37-4 at 1:100 000: 55°40'-56° north, 37°30'-38° east.
    char code[kSheetCodeSize] = {};
    // Any point inside the sheet gives its name; this one lies clear of the edges, so rounding
    // cannot move it to a neighbouring sheet.
    ASSERT_EQ(NomenclatureFromGeo(55.9 * kDeg, 37.6 * kDeg, 100000, code), 0);
    ASSERT_STREQ(code, "0N37004001000000");
    OutputRun run(code, 100000);
    run.Open();
    ASSERT_EQ(run.conv->WriteRamka(), 0);

    // The outline of a sheet of this band has a middle point on each parallel; closed by
    // its first corner and run the other way: SW, NW, N, NE, SE, S, SW.
    const double S = 55 + 40 / 60.0;
    // Latitude and longitude alternate, in degrees. The 37.75 entries are the middle points,
    // halfway between 37.5 and 38, and the last pair repeats the first.
    const double geo[] = {S, 37.5, 56, 37.5, 56, 37.75, 56, 38, S, 38, S, 37.75, S, 37.5};
    std::vector<double> xy;
    for (int i = 0; i < 7; ++i) {
        double x = 0, y = 0;
        // The expected points come from the same projection routine the library offers, so this
        // test covers the choice and order of the points and their storage, not the projection
        // itself.
        ASSERT_EQ(GeoToMapFrame(geo[2 * i] * kDeg, geo[2 * i + 1] * kDeg, 39 * kDeg, 1, 1, 0, 0, 0, 1, x, y),
                  0);
        xy.push_back(x);
        xy.push_back(y);
    }
    const std::string sem =
        "19:55g40m0c0 37g30m0c0,56g0m0c0 37g30m0c0,56g0m0c0 37g45m0c0,56g0m0c0 38g0m0c0,"
        "55g40m0c0 38g0m0c0,55g40m0c0 37g45m0c0,55g40m0c0 37g30m0c0/  ";
    // The text without its two closing blanks has 138 characters, and the blanks bring it to the
    // next multiple of 4.
    ASSERT_EQ(sem.size(), 140u);
    EXPECT_EQ(run.Bytes('h'), QByteArray(sem.data(), int(sem.size())));
    const QByteArray metric = run.Bytes('m');
    ASSERT_EQ(metric.size(), 7 * 16);
    for (int i = 0; i < 14; ++i)
        EXPECT_NEAR(bytecodec::GetF64(reinterpret_cast<const unsigned char*>(metric.constData()) + 8 * i),
                    xy[i], 1e-6);

    // The box is taken over all seven points and not from two opposite corners, because in the
    // projection the sheet's edges do not run along the axes.
    double x1 = xy[0], y1 = xy[1], x2 = xy[0], y2 = xy[1];
    for (std::size_t i = 0; i < xy.size(); i += 2) {
        x1 = std::min(x1, xy[i]), x2 = std::max(x2, xy[i]);
        y1 = std::min(y1, xy[i + 1]), y2 = std::max(y2, xy[i + 1]);
    }
    Golden g(120);
    g.I32(0, 1)
        .I32(4, 14000000)
        .I32(8, 0)
        .Raw(12, {'2', '2', '1', 0})
        .Raw(16, {15, ' ', '2', '0', '0', 0, '0', '0'});
    g.F64(32, x1).F64(40, y1).F64(48, x2).F64(56, y2);
    // This sheet has no other objects, so both positions are 0. The metric is 7 points of 16
    // bytes, 112 in all.
    g.I32(64, 0).I32(68, 112).I32(72, 0).I32(76, 140);
    // The outline is closed, so the first and the last point of the record are the same corner.
    g.F64(80, xy[0]).F64(88, xy[1]).F64(96, xy[0]).F64(104, xy[1]).Text(118, "00");
    const QByteArray records = run.Bytes('s');
    ASSERT_EQ(records.size(), 240);
    QByteArray frame = records.mid(120, 120);
    // The outline's points come from the projection; compare them within a micrometre
    // and every other byte exactly.
    for (int at : {32, 40, 48, 56, 80, 88, 96, 104}) {
        EXPECT_NEAR(bytecodec::GetF64(reinterpret_cast<const unsigned char*>(frame.constData()) + at),
                    bytecodec::GetF64(g.U(at)), 1e-6)
            << at;
        // Once a number has passed within the tolerance, the expected bytes are copied over it, so
        // the comparison of the whole record below cannot fail on its last digits.
        std::memcpy(frame.data() + at, g.b.constData() + at, 8);
    }
    EXPECT_EQ(frame, g.b);

    // The completed header: one object (the frame), sizes of the three files, "201".
    Golden h = HeaderGolden(code, 100000, 39 * kDeg);
    // Two records of 120 bytes make 240, and the metric and semantics sizes equal the frame's own
    // lengths because nothing else was written.
    h.I32(36, 1).I32(64, 1).I32(40, 240).I32(44, 112).I32(48, 140).Text(57, "201");
    EXPECT_EQ(records.left(120), h.b);
}

TEST(ShapeOutput, ExtentFrameCoversTheObjectsWritten) {
    OutputRun run(kExtentSheet, 25000);
    run.Open();
    // The objects spread in both directions as i grows, so the extremes come from different ones:
    // object 0 gives the lowest x, object 56 the lowest y and both highest values. Each object
    // takes 32 bytes of metric and 4 of semantics.
    for (int i = 0; i < 57; ++i) run.AddObject({1000.0 + i, 5000.0 - i, 1010.0 + 2 * i, 5005.0 + i}, "9:x/");
    ASSERT_EQ(run.conv->objNumber, 58);
    ASSERT_EQ(run.conv->WriteRamka(), 0);
    // The frame is written as object 58, but the counter does not move past it. It then holds the
    // highest number in use, as the header does.
    EXPECT_EQ(run.conv->objNumber, 58);

    const QByteArray records = run.Bytes('s');
    const auto* p = reinterpret_cast<const unsigned char*>(records.constData());
    ASSERT_EQ(records.size(), 59 * 120);
    EXPECT_EQ(bytecodec::GetI32(p + 36), 58);
    EXPECT_EQ(bytecodec::GetI32(p + 64), 58);
    EXPECT_EQ(std::memcmp(p + 57, "201", 3), 0);
    EXPECT_EQ(bytecodec::GetI32(p + 40), 59 * 120);
    EXPECT_EQ(bytecodec::GetI32(p + 44), 57 * 32 + 80);
    const auto* frame = p + 58 * 120;
    EXPECT_EQ(bytecodec::GetI32(frame), 58);
    EXPECT_EQ(bytecodec::GetU32(frame + 4), 14000000u);
    // With i = 56 this gives 1000, 4944, 1122, 5061. The frame has no margin around the objects.
    const double rect[4] = {1000.0, 5000.0 - 56, 1010.0 + 2 * 56, 5005.0 + 56};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bytecodec::GetF64(frame + 32 + 8 * i), rect[i]) << i;
    EXPECT_EQ(bytecodec::GetI32(frame + 64), 57 * 32);
    EXPECT_EQ(bytecodec::GetI32(frame + 68), 80);
    EXPECT_EQ(bytecodec::GetI32(frame + 72), 57 * 4);

    const QByteArray metric = run.Bytes('m').mid(57 * 32);
    // Four corners and the first one again: ten numbers of 8 bytes, the 80 bytes expected as the
    // metric length above.
    const double ring[10] = {rect[0], rect[1], rect[0], rect[3], rect[2],
                             rect[3], rect[2], rect[1], rect[0], rect[1]};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bytecodec::GetF64(reinterpret_cast<const unsigned char*>(metric.constData()) + 8 * i),
                  ring[i]);

    // Semantics: "19:" and five B L pairs, a multiple of 4 long, "/" and 0 to 3 blanks.
    const QByteArray sem = run.Bytes('h').mid(57 * 4);
    // The length in the record includes the padding blanks, so it must equal everything left in
    // the file after the 57 objects.
    const int semLength = bytecodec::GetI32(frame + 76);
    EXPECT_EQ(sem.size(), semLength);
    EXPECT_EQ(semLength % 4, 0);
    EXPECT_TRUE(sem.startsWith("19:"));
    const QByteArray trimmed = sem.trimmed();
    EXPECT_TRUE(trimmed.endsWith('/'));
    EXPECT_LE(sem.size() - trimmed.size(), 3);
    EXPECT_EQ(trimmed.count(','), 4);
    double B = 0, L = 0;
    // The first corner is taken back to latitude and longitude and written with the converter's
    // own AngleToText, so the check covers which corner opens the list and the order of latitude
    // before longitude.
    ASSERT_EQ(MapFrameToGeo(rect[0], rect[1], 39 * kDeg, 1, 1, 0, 0, 0, 1, B, L), 0);
    char b[48], l[48];
    shp_f20s::AngleToText(B, b);
    shp_f20s::AngleToText(L, l);
    EXPECT_TRUE(trimmed.startsWith(QByteArray("19:") + b + " " + l + ",")) << trimmed.toStdString();
}

TEST(ShapeOutput, NoObjectsStillGetHeaderFrameAndPassport) {
    struct Case {
        const char* sheet;
        int scale;
        int last;  // highest object number in the completed header
    };
    // The two rows for "0N37SB1230100000" differ only in scale: at 25000 the sheet gets no frame,
    // at 2000000 it does. The last name has the form of a nomenclature sheet but no outline, and
    // still ends with a frame.
    const Case cases[] = {
        {kExtentSheet, 25000, 1},        // extent frame of nothing: the zero rectangle
        {"0N37SB1230100000", 25000, 0},  // 'S' without 'A' at that scale: no frame
        {"0N37SB1230100000", 2000000, 1},
        {"0N37999001000000", 100000, 1},  // not a sheet the nomenclature can outline
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        OutputRun run(c.sheet, c.scale);
        run.Open();
        // The result is 0 even when no frame is written, and the header is completed all the same:
        // its highest object number is then 0 and the file is 120 bytes long.
        ASSERT_EQ(run.conv->WriteRamka(), 0);
        ASSERT_EQ(run.conv->WritePasport(), 0);
        const QByteArray records = run.Bytes('s');
        EXPECT_EQ(bytecodec::GetI32(reinterpret_cast<const unsigned char*>(records.constData()) + 36),
                  c.last);
        EXPECT_EQ(records.size(), 120 * (1 + c.last));
        EXPECT_EQ(run.Bytes('p').size(), 288);
        if (c.last == 1 && c.scale == 25000) {
            // Offset 152 is the header's 120 bytes plus 32, where the frame record keeps its
            // bounds. Without objects they must be zeros and not the starting values of a search
            // for extremes.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(bytecodec::GetF64(reinterpret_cast<const unsigned char*>(records.constData()) +
                                            152 + 8 * i),
                          0.0);
        }
    }
}

TEST(ShapeOutput, AngleToText) {
    struct Case {
        int d, m;
        double s;
        const char* text;
    };
    // The part after "c" is thousandths of a second with leading zeros: 20.007 gives c007 and
    // 20.05 gives c050. A zero fraction is written as the single digit c0.
    const Case cases[] = {
        {55, 45, 20.125, "55g45m20c125"}, {55, 45, 20.007, "55g45m20c007"},
        {55, 45, 20.0, "55g45m20c0"},     {55, 45, 20.05, "55g45m20c050"},
        {0, 0, 0.0, "0g0m0c0"},           {179, 59, 59.999, "179g59m59c999"},
        {37, 30, 0.0, "37g30m0c0"},
    };
    for (const Case& c : cases) {
        // The angle passes through radians, so a whole minute can arrive slightly too small. The
        // rows with zero seconds check that 37°30' comes out as 37g30m0c0 and not as 37g29m59c999.
        const double angle = (c.d + c.m / 60.0 + c.s / 3600.0) * kDeg;
        char text[48];
        const int n = shp_f20s::AngleToText(angle, text);
        EXPECT_EQ(std::string(text, std::size_t(n)), c.text);
    }
}

TEST(ShapeOutput, PassportRecords) {
    struct Case {
        int outEllipsoid;
        int scale;
        const char* digits;
    };
    // The scale is padded with zeros to eight digits, so 25000 is stored as "00025000". The three
    // rows cover five, seven and again five digits, with both output systems.
    const Case cases[] = {{1, 25000, "00025000"}, {9, 1000000, "01000000"}, {1, 10000, "00010000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const bool wgs = c.outEllipsoid == 9;
        OutputRun run(kExtentSheet, c.scale, c.outEllipsoid);
        run.Open();
        ASSERT_EQ(run.conv->WritePasport(), 0);
        // WritePasport leaves the record position at 0, so object records cannot be continued
        // after it; the frame has to be written first.
        EXPECT_EQ(run.conv->recPos, 0u);
        Golden one(144);
        one.Text(0, "0000000000").Text(10, kExtentSheet).Text(26, c.digits).Text(34, "01").I16(36, 0);
        // The pair of codes changes with the output system: "09" and "15" for WGS-84 with UTM,
        // "01" and "01" for SK-42 with Gauss-Kruger, the same numbers that the layers use.
        one.Text(38, wgs ? "09" : "01").Text(40, "01").Text(42, wgs ? "15" : "01").Text(44, "01").I16(46, 1);
        one.Text(48, "0204000001110000").I32(64, 2).Text(68, "000006010000");
        one.Text(80, std::string(40, ' ').c_str()).F64(120, 0).F64(128, 0).Text(136, "00000000");
        Golden two(144);
        // The second record repeats the sheet name and scale at other offsets, the name at 8
        // instead of 10. Its date has a two-digit year and takes six bytes, followed by two nulls.
        two.Text(0, "16 5 3")
            .Raw(6, {0, 0})
            .Text(8, kExtentSheet)
            .Text(24, c.digits)
            .Text(32, "01")
            .I16(34, 0);
        two.Text(36, wgs ? "090000" : "010101")
            .I16(42, 1)
            .Text(44, "01")
            .Text(46, "02")
            .I16(48, 0)
            .I16(50, 0);
        two.Raw(52, {0, wgs ? '7' : '6'}).Text(54, "2001110000").Text(64, "F20M").Text(68, "0601");
        two.Text(72, c.digits).Text(80, std::string(64, '0').c_str());
        EXPECT_EQ(run.Bytes('p'), one.b + two.b);
    }
}

TEST(ShapeOutput, DateDigitsWithBlanks) {
    struct Case {
        QDate date;
        const char* header;
        const char* passport;
    };
    // The month and day are padded with a blank, the year with a zero: 3 May 2016 is "2016 5 3" in
    // the header, while 2009 keeps its "09" in the passport.
    const Case cases[] = {{QDate(2016, 5, 3), "2016 5 3", "16 5 3"},
                          {QDate(2009, 12, 31), "20091231", "091231"},
                          {QDate(2021, 10, 7), "202110 7", "2110 7"}};
    for (const Case& c : cases) {
        OutputRun run(kExtentSheet, 25000);
        // The date has to be changed before Open, since Open already writes the header.
        run.conv->runDate = c.date;
        run.Open();
        ASSERT_EQ(run.conv->WritePasport(), 0);
        EXPECT_EQ(run.Bytes('s').mid(22, 8), QByteArray(c.header));
        // Byte 144 is the start of the second passport record, where the date stands.
        EXPECT_EQ(run.Bytes('p').mid(144, 6), QByteArray(c.passport));
    }
}

TEST(ShapeOutput, OutputNames) {
    struct Case {
        const char* chosen;
        const char* records;
        const char* passport;
    };
    // A one-letter extension of the set with digits keeps its digits and the case of its letter,
    // and only the letter changes: ".S06" pairs with ".P06". A bare ".s" or a lone dot is replaced
    // by the default ".s16". An unknown extension such as ".x" stays part of the name, and a dot
    // in a folder name is not taken for one.
    const Case cases[] = {
        {"/d/N3701.s16", "/d/N3701.s16", "/d/N3701.p16"},
        {"/d/N3701.S06", "/d/N3701.S06", "/d/N3701.P06"},
        {"/d/N3701.p06", "/d/N3701.s06", "/d/N3701.p06"},
        {"/d/N3701.h16", "/d/N3701.s16", "/d/N3701.p16"},
        {"/d/N3701.s", "/d/N3701.s16", "/d/N3701.p16"},
        {"/d/N3701", "/d/N3701.s16", "/d/N3701.p16"},
        {"/d.v2/N3701", "/d.v2/N3701.s16", "/d.v2/N3701.p16"},
        {"/d/N3701.", "/d/N3701.s16", "/d/N3701.p16"},
        {"/d/a.b.x", "/d/a.b.x.s16", "/d/a.b.x.p16"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shp_f20s::OutputName(c.chosen), c.records) << c.chosen;
        EXPECT_EQ(shp_f20s::OutputCompanion(c.chosen, 'p'), c.passport) << c.chosen;
    }
}

TEST(ShapeOutput, CreatingTheSet) {
    // Cancelled: nothing created, nothing shown.
    {
        // No answer is queued in the prompter, which stands for a cancelled dialog. The one entry
        // in shown is the save dialog itself.
        OutputRun run(kExtentSheet, 25000);
        QString name = run.dir.path() + "/x.s16";
        EXPECT_EQ(run.conv->CreateOutFiles(name), -1);
        ASSERT_EQ(run.prompter.shown.size(), 1u);
        EXPECT_EQ(run.prompter.shown[0].title, QString::fromUtf8("Сохранить файл справки ЦМ как"));
        EXPECT_EQ(run.prompter.lastProposed, run.dir.path() + "/x.s16");
        EXPECT_TRUE(QDir(run.dir.path()).entryList(QDir::Files).isEmpty());
    }
    // A name without extension: ".s16" and its companions, and the protocol lines.
    {
        OutputRun run(kExtentSheet, 25000);
        ASSERT_TRUE(run.conv->OpenProtocol(run.dir.path() + "/protocol.txt"));
        run.prompter.names.push_back(run.dir.path() + "/sheet");
        QString name;
        ASSERT_EQ(run.conv->CreateOutFiles(name), 0);
        // The name is passed by reference and comes back completed, so the caller learns the
        // extension that was added.
        EXPECT_EQ(name, run.dir.path() + "/sheet.s16");
        EXPECT_EQ(run.conv->pasportFileName, run.dir.path() + "/sheet.p16");
        // Until the set is put in place, its files have only their temporary names.
        EXPECT_EQ(QDir(run.dir.path()).entryList(QDir::Files), QStringList{"protocol.txt"});
        // Five entries are the protocol and the four temporary files, which are hidden and so
        // appear only with the Hidden filter.
        EXPECT_EQ(QDir(run.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
        // Committing is what gives the files their final names. After it the listing with hidden
        // files shows no temporary ones left.
        ASSERT_EQ(run.conv->CommitOutFiles(), 0);
        run.conv->CloseProtocol();
        QStringList files = QDir(run.dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(files, (QStringList{"protocol.txt", "sheet.h16", "sheet.m16", "sheet.p16", "sheet.s16"}));
        EXPECT_EQ(QString::fromUtf8(ReadFile(run.dir.path() + "/protocol.txt")),
                  QString::fromUtf8("\r\n   Выходная цифровая модель в формате F20S:  \n") + name + "\n");
    }
    // A companion that cannot be created is named with the reason, for the run to end
    // with; the others are closed and nothing is left behind.
    {
        OutputRun run(kExtentSheet, 25000);
        // A folder with the companion's name makes its creation fail with EISDIR, while the
        // records file alone could have been created.
        ASSERT_TRUE(QDir(run.dir.path()).mkdir("sheet.h16"));
        run.prompter.names.push_back(run.dir.path() + "/sheet.s16");
        QString name;
        // The code -2 tells a failure from the user's cancelling, which gives -1. The text is kept
        // in outputRefusal and no box is shown at this point.
        EXPECT_EQ(run.conv->CreateOutFiles(name), -2);
        EXPECT_EQ(run.conv->outputRefusal, QString::fromUtf8(" Файл ") + run.dir.path() + "/sheet.h16: " +
                                               QString::fromLocal8Bit(std::strerror(EISDIR)));
        EXPECT_EQ(run.prompter.Texts(TUserPrompter::Icon::Critical), QStringList());
        EXPECT_EQ(run.conv->recFile, nullptr);
        EXPECT_EQ(run.conv->metricFile, nullptr);
        // The listing asks for files only, so the blocking folder does not appear in it and an
        // empty list means that the temporary files are gone.
        EXPECT_EQ(QDir(run.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST(ShapeOutput, ExistingLongerSetIsReplacedWhole) {
    OutputRun run(kExtentSheet, 25000);
    // Each old file is longer than its new one, so bytes left over from writing in place would
    // show as a wrong size or as the letter Z.
    for (char letter : {'s', 'm', 'h', 'p'})
        shapetest::WriteFile(shp_f20s::OutputCompanion(run.records, letter), QByteArray(10000, 'Z'));
    run.Open();
    run.AddObject({1, 2, 3, 4}, "9:ab");
    ASSERT_EQ(run.conv->WriteRamka(), 0);
    ASSERT_EQ(run.conv->WritePasport(), 0);
    ASSERT_EQ(run.conv->CommitOutFiles(), 0);
    // The three records are the header, the one object and the frame. The metric is likewise 32
    // bytes for the object's two points and 80 for the frame's five.
    EXPECT_EQ(run.Bytes('s').size(), 3 * 120);
    EXPECT_EQ(run.Bytes('m').size(), 32 + 80);
    EXPECT_EQ(run.Bytes('p').size(), 288);
    const QByteArray records = run.Bytes('s');
    const auto* p = reinterpret_cast<const unsigned char*>(records.constData());
    EXPECT_EQ(bytecodec::GetI32(p + 40), 3 * 120);
    EXPECT_EQ(bytecodec::GetI32(p + 44), 32 + 80);
    EXPECT_EQ(bytecodec::GetI32(p + 48), run.Bytes('h').size());
    EXPECT_FALSE(run.Bytes('h').contains('Z'));
}

TEST(ShapeOutput, FailedWritesAreReportedAndChangeNoCounter) {
    OutputRun run(kExtentSheet, 25000);
    run.Open();
    // A disk that takes no more bytes.
    run.conv->writeLimit = FailAfterBytes(0);
    // A nonzero length makes the check of metricPos meaningful: had the failed call moved the
    // position, it would be 16 and not 0.
    run.conv->metricLen = 16;
    EXPECT_EQ(run.conv->WriteObjRecord(), -1);
    EXPECT_EQ(run.conv->objNumber, 1);
    EXPECT_EQ(run.conv->recPos, 120u);
    EXPECT_EQ(run.conv->metricPos, 0);
    EXPECT_EQ(run.conv->WriteHeader(), -1);
    EXPECT_EQ(run.conv->WritePasport(), -1);
    // The limit is lifted so that the second half meets a refusal by the device and not by the
    // test's own limit.
    run.conv->writeLimit = nullptr;
    const QString write = QString::fromUtf8(" Ошибка записи файла ");
    EXPECT_EQ(run.prompter.Texts(TUserPrompter::Icon::Critical),
              (QStringList{write + run.records, write + run.records, write + run.conv->pasportFileName}));

    // A device that refuses what was gathered for it: the failure shows when the writes
    // are written out, named by their file.
    run.prompter.shown.clear();
    // On Linux /dev/full refuses data with "no space left", but stdio first gathers it in a
    // buffer. AddObject therefore still succeeds, and the error appears in WriteRamka.
    FILE* full = std::fopen("/dev/full", "r+b");
    ASSERT_NE(full, nullptr);
    // The swap keeps the converter's real file in the local variable. The swap back returns it, so
    // the converter closes its own file and the test closes the device.
    std::swap(run.conv->recFile, full);
    run.AddObject({1, 2, 3, 4});
    EXPECT_EQ(run.conv->WriteRamka(), -1);
    std::swap(run.conv->recFile, full);
    std::fclose(full);
    EXPECT_EQ(run.prompter.Texts(TUserPrompter::Icon::Critical), QStringList{write + run.records});
}

TEST(ShapeOutput, WrittenSetOpensInTheSheetLoader) {
    QTemporaryDir classifier;
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(classifier.path().toStdString());
    // The loader needs a classifier for the object codes, so a small one is written to a folder of
    // its own and loaded before the sheet.
    TResFStore store(set.iniPath, set.optionsPath);
    ASSERT_EQ(store.LoadMain(), 0);

    OutputRun run(kExtentSheet, 25000);
    run.Open();
    for (int i = 0; i < 5; ++i) run.AddObject({100.0 * i, 200.0, 100.0 * i + 50, 260.0}, "9:name/");
    ASSERT_EQ(run.conv->WriteRamka(), 0);
    ASSERT_EQ(run.conv->WritePasport(), 0);
    // The loader opens the files by their final names, which exist only after this call.
    ASSERT_EQ(run.conv->CommitOutFiles(), 0);

    TLoadHost host;
    int result = 0;
    // The sheet is opened through its passport, so the path given is that of the 'p' file and not
    // of the records.
    const std::string passport = QFile::encodeName(shp_f20s::OutputCompanion(run.records, 'p')).toStdString();
    std::unique_ptr<TF20Map> map(LoadSheet(host, passport, &store, result));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(result, 1);
    // Five line objects and the frame make 6, both as the last number and as the count of objects
    // loaded.
    EXPECT_EQ(map->LastNumber, 6);
    EXPECT_EQ(map->Param->NominalScale, 25000);
    int objects = 0;
    // Elements of the map that are not object containers are passed over by the cast, so only
    // objects are counted.
    for (int i = 0; i < map->Size(); ++i)
        if (auto* plane = dynamic_cast<CObjContainer*>(map->At(i))) objects += plane->Size();
    EXPECT_EQ(objects, 6);
}

TEST(ShapeReports, ErrorMessageGoesToBoxAndProtocol) {
    QTemporaryDir dir;
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    // This message comes before the protocol is open, so it must reach the box but be missing from
    // the file, which starts with the second text. The closing notice of ShowFinished is not
    // written there either.
    conv.ErrorMessage(shp_f20s::kReadError, "/a/b.dbf");
    ASSERT_TRUE(conv.OpenProtocol(dir.path() + "/p.txt"));
    conv.ErrorMessage(shp_f20s::kOpenError, "/a/b.shx");
    conv.ErrorMessage(shp_f20s::kWriteError, "/a/b.s16");
    conv.ShowFinished();
    conv.CloseProtocol();
    const QStringList texts = {QString::fromUtf8(" Ошибка чтения файла /a/b.dbf"),
                               QString::fromUtf8(" Ошибка открытия файла /a/b.shx"),
                               QString::fromUtf8(" Ошибка записи файла /a/b.s16")};
    EXPECT_EQ(prompter.Texts(TUserPrompter::Icon::Critical), texts);
    EXPECT_EQ(prompter.Texts(TUserPrompter::Icon::Information),
              QStringList{QString::fromUtf8("\n Преобразование завершено")});
    EXPECT_EQ(prompter.shown.back().title, "shp_f20s");
    EXPECT_EQ(QString::fromUtf8(ReadFile(dir.path() + "/p.txt")), texts[1] + "\n" + texts[2] + "\n");
}

TEST(ShapeReports, TechnologicalTables) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QString& text) {
        shapetest::WriteFile(dir.path() + "/" + name, text.toUtf8());
    };
    // The code table is split at '#' into points, lines and areas in this order, and what follows
    // the third '#' is not used.
    write("KL_KODI.TXT", QString::fromUtf8("51130000 Столб#31120000 Дорога#71111000 Озеро#rest"));
    write("ATRIBUTI_F20S.TXT", "9 name");
    write("SHP_F20S(height).TXT", "31120000*2 4:5#");
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    // NAME_SLOI.TXT is still missing here. Loading stops with -1 and a single warning that names
    // the file.
    EXPECT_EQ(conv.LoadTables(dir.path()), -1);
    EXPECT_EQ(prompter.Texts(TUserPrompter::Icon::Warning),
              QStringList{QString::fromUtf8("Не открывается технологический файл ") + dir.path() +
                          "/NAME_SLOI.TXT"});

    write("NAME_SLOI.TXT", "roads 31120000 2");
    ASSERT_EQ(conv.LoadTables(dir.path()), 0);
    EXPECT_EQ(conv.pointCodes, QString::fromUtf8("51130000 Столб"));
    EXPECT_EQ(conv.lineCodes, QString::fromUtf8("31120000 Дорога"));
    EXPECT_EQ(conv.areaCodes, QString::fromUtf8("71111000 Озеро"));
    EXPECT_EQ(conv.heightTable, "31120000*2 4:5#");
    EXPECT_EQ(conv.layerTable, "roads 31120000 2");

    // Without any '#' there is nothing to split at, and the line and area lists both receive the
    // whole text.
    write("KL_KODI.TXT", "51130000");
    ASSERT_EQ(conv.LoadTables(dir.path()), 0);
    EXPECT_EQ(conv.lineCodes, "51130000");
    EXPECT_EQ(conv.areaCodes, "51130000");

    // The tables' folder as the technological ini file names it: a relative name is
    // found in the store's resource folder (the program's own), as the classifier's are.
    struct Folder {
        const char* name;
        QString value;  // null: the ini has no key
        QString resourceFolder;
        QString expected;
    };
    const QString bin = dir.path() + "/bin";
    const Folder folders[] = {
        {"absolute", dir.path(), bin, dir.path()},
        {"relative, beside the program", "../SHP", bin, dir.path() + "/SHP"},
        {"Windows separators, blanks and a slash", " ..\\SHP\\ ", bin, dir.path() + "/SHP"},
        {"relative, no resource folder", "SHP", QString(), QDir::current().absoluteFilePath("SHP")},
        {"no key", QString(), bin, bin + "/NoFound"},
    };
    const QString ini = dir.path() + "/tervan.ini";
    for (const Folder& f : folders) {
        SCOPED_TRACE(f.name);
        // The same ini file is rewritten for each row, so the store is created anew inside the
        // loop to read the current text.
        write("tervan.ini",
              f.value.isNull() ? QString("[MAIN]\nA=1\n") : "[KTI_SHP_F20S]\nSHP_PRIZN_XA=" + f.value + "\n");
        TResFStore store(QFile::encodeName(ini).toStdString(), std::string());
        store.SetResourceFolder(QFile::encodeName(f.resourceFolder).toStdString());
        EXPECT_EQ(shp_f20s::TablesFolder(store), f.expected);
    }
}

}  // namespace test_output_cases
