// One object of the SXF converter: main-contour metric with its reshaping and sheet
// frame contact, parameter objects, label links by characteristic 218, and the
// characteristics through the table.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>

#include "import/sxf/qkonvsxf_f20m.h"
#include "model/bytecodec.h"
#include "support/sxfwriter.h"
#include "sxftestfiles.h"

namespace test_sxfobject_cases {

namespace {

using sxfw::Point;

// Gives a converter real output files in a temporary folder. The converter owns the files and this
// struct keeps only a plain pointer to it, so the converter has to be declared first and outlive
// the struct.
struct Files {
    QTemporaryDir dir;
    QKonvSXF_F20M* conv;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    explicit Files(QKonvSXF_F20M& k) : conv(&k) {
        for (auto [f, c] : {std::pair{&k.fileS, "o.s06"}, {&k.fileM, "o.m06"}, {&k.fileH, "o.h06"}}) {
            *f = std::make_unique<QFile>(Path(c));
            EXPECT_TRUE((*f)->open(QIODevice::ReadWrite));
        }
        k.fileProtocol = std::make_unique<QFile>(Path("p.txt"));
        EXPECT_TRUE(k.fileProtocol->open(QIODevice::WriteOnly | QIODevice::Text));
        // The stream only borrows the file owned by fileProtocol; replacing that file would need
        // setDevice again.
        k.protocol.setDevice(k.fileProtocol.get());
    }
    QString Protocol() const {
        // The protocol is read through a second handle, which sees only what has left the
        // converter's buffers.
        sxftest::Flush(*conv);
        QFile f(Path("p.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// A converter on a device-coordinate sheet whose normalised units are output metres:
// the frame outline SW (0, 0), NW (0, 1000), NE (1000, 1000), SE (1000, 0) as x, y,
// tolerance 10 units.
void DeviceSheet(QKonvSXF_F20M& k) {
    // Scale and resolution are equal, so scale / resolution is 1 and a device unit is one metre.
    // With the origin at 0, expected coordinates can be written as they stand in the input.
    k.pasport.Flags = 0x03;
    k.pasport.DeviceResolution = 20000;
    k.scale = 20000;
    k.metricFactor = 1.0;
    k.deviceOriginX = 0;
    k.deviceOriginY = 0;
    k.boundsSxf[0] = k.boundsSxf[1] = 0.0;
    k.boundsSxf[2] = k.boundsSxf[3] = 1000.0;
    k.framePoints.clear();
    for (double v : {0.0, 0.0, 0.0, 1000.0, 1000.0, 1000.0, 1000.0, 0.0, 0.0, 0.0})
        k.framePoints.push_back(v);
    k.nFramePoints = 4;
    // The edges are derived from framePoints and nFramePoints, so they are built last and must be
    // built again whenever the outline changes.
    k.BuildFrameEdges();
}

// The record's main contour loaded as the conversion pass reads it; points are given as
// output x (east), y (north).
void Load(QKonvSXF_F20M& k, std::vector<std::pair<double, double>> xy, char kind) {
    sxfw::Record r;
    r.element = 'd';
    // The record stores north first, so each x, y pair is turned round here and the conversion
    // turns it back.
    for (auto [x, y] : xy) r.points.push_back({y, x});
    const std::string bytes = sxfw::EncodeRecord(r);
    k.recHead.FromBytes(reinterpret_cast<const unsigned char*>(bytes.data()));
    const TSxfMetricElement e = k.recHead.Element();
    k.metricType = e.type;
    k.metricElemSize = e.size;
    k.nPoints = k.recHead.PointCount;
    k.metricRaw.assign(bytes.begin() + 32, bytes.begin() + 32 + k.recHead.MetricLength);
    // NormalizeMetric is not called: two-dimensional absolute doubles already have the plain form,
    // so the length as stored is also the plain length.
    k.lenMetricPlain = k.recHead.MetricLength;
    // There is room for one more point than the record has, because closing a contour appends its
    // first point.
    k.points.assign(size_t(2 * k.nPoints + 2), 0.0);
    k.kindF20S = kind;
    // Clears the closed mark in [1] and the frame contact bits in [2], so that nothing from an
    // earlier object is left when a test loads a second one.
    k.recOut.Pad13 = {'0', 0, 0};
}

}  // namespace

TEST(SxfObjectMetric, SpecialKinds) {
    // Each special kind reshapes the three source points: 0 keeps them, 1 appends the first point
    // to close the contour, 2 makes a two-point line of the first point alone, 3 keeps the second
    // point, 4 keeps the first, and 5 keeps the first and writes the last twice. The closed mark
    // follows the result: it is 1 where the written line ends on its starting point, as in 1 and
    // 2, but not for single points.
    const struct {
        int special;
        char kind;
        std::vector<double> expected;
        char closed;
    } rows[] = {
        {0, '2', {10, 20, 30, 40, 50, 60}, 0},
        {1, '3', {10, 20, 30, 40, 50, 60, 10, 20}, 1},
        {2, '2', {10, 20, 10, 20}, 1},
        {3, '1', {30, 40}, 0},
        {4, '1', {10, 20}, 0},
        {5, '2', {10, 20, 50, 60, 50, 60}, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.special);
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        DeviceSheet(k);
        Load(k, {{10, 20}, {30, 40}, {50, 60}}, r.kind);
        k.specialKind = int16_t(r.special);
        // The return value is in bytes, 8 for each coordinate: kind 1 gives 4 points, 64 bytes.
        EXPECT_EQ(k.ConvertObjectMetric(), int(r.expected.size()) * 8);
        EXPECT_EQ(std::vector<double>(k.points.begin(), k.points.begin() + long(r.expected.size())),
                  r.expected);
        EXPECT_EQ(k.recOut.FirstPoint[0], r.expected[0]);
        EXPECT_EQ(k.recOut.LastPoint[0], r.kind == '1' ? r.expected[0] : r.expected[r.expected.size() - 2]);
        EXPECT_EQ(k.recOut.Pad13[1], r.closed);
        // The bounds are taken before the reshaping. Kind 4 writes only the point 10, 20, and its
        // greatest x is still 50.
        EXPECT_EQ(k.recOut.Bounds[2], 50.0);  // the extent of the source points
        EXPECT_EQ(k.objOutsideSheet, 0);
    }
}

TEST(SxfObjectMetric, FrameContactTable) {
    using P = std::vector<std::pair<double, double>>;
    // The points at i = 1, 3, 5 and 7 lie on the south side, while the first and last are at y =
    // 500 in the middle of the sheet. Testing every vertex would wrongly set 0x08.
    P line10;
    for (int i = 0; i < 10; ++i)
        line10.push_back({100.0 + 50 * i, (i % 2 && i < 9) ? 0.0 : 500.0});  // middle ones on the south side
    // The bits are 0x01 west, 0x02 north, 0x04 east and 0x08 south. A line needs only one end on a
    // side, but an area needs two of its points on the same side, so a single touch of a corner
    // gives 0. The area that covers the whole west side, both corners included, gets 0x30 in
    // addition to 0x01; the areas that run along part of a side get the side's bit alone.
    const struct {
        const char* name;
        char kind;
        P points;
        int bits;
    } rows[] = {
        {"line of 10 points: only the ends count", '2', line10, 0},
        {"line ending on the west side", '2', {{0, 500}, {500, 500}}, 0x01},
        {"conditional line from the north side", 'U', {{500, 1000}, {500, 500}}, 0x02},
        {"point objects are not tested", '1', {{0, 0}}, 0},
        {"area touching the north-east corner once", '3', {{1000, 1000}, {500, 500}, {400, 600}}, 0},
        {"area along the whole west side", '3', {{0, 0}, {0, 500}, {0, 1000}, {500, 500}}, 0x31},
        {"area along the south side", '3', {{300, 0}, {700, 0}, {500, 500}}, 0x08},
        {"area along the east side", '3', {{1000, 300}, {1000, 700}, {500, 500}}, 0x04},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        DeviceSheet(k);
        Load(k, r.points, r.kind);
        ASSERT_GT(k.ConvertObjectMetric(), 0);
        // Pad13 is an array of char, so the cast keeps the printed and compared value free of a
        // sign.
        EXPECT_EQ(uint8_t(k.recOut.Pad13[2]), r.bits);
    }
}

TEST(SxfObjectMetric, LastFrameEdgeClosesTheOutline) {
    // An outline from a frame record: four points and nothing after them but a zero entry.
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    DeviceSheet(k);
    k.framePoints.clear();
    // The fourth edge must run from 1100, 100 back to the first point. Were the zero entry taken
    // as its end, the edge at x = 600 would pass at y of about 55, some 45 units from the contour
    // and far beyond the tolerance of 10, and the south bit would be lost.
    for (double v : {100.0, 100.0, 100.0, 1100.0, 1100.0, 1100.0, 1100.0, 100.0, 0.0, 0.0})
        k.framePoints.push_back(v);
    k.boundsSxf[2] = k.boundsSxf[3] = 1100.0;
    // DeviceSheet has already built edges for its own outline; they have to be replaced by those
    // of the new points.
    k.BuildFrameEdges();
    Load(k, {{600, 100}, {700, 100}, {650, 500}}, '3');
    ASSERT_GT(k.ConvertObjectMetric(), 0);
    EXPECT_EQ(uint8_t(k.recOut.Pad13[2]), 0x08);
}

TEST(SxfObjectMetric, ClosedLineOnTheFrameAndObjectsOutsideAreReported) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    Files f(k);
    DeviceSheet(k);
    // The first and last points coincide on the west side, so the line is closed and touches the
    // frame. That is reported, but the object is not counted as outside the sheet.
    Load(k, {{0, 500}, {500, 500}, {0, 500}}, '2');
    ASSERT_GT(k.ConvertObjectMetric(), 0);
    EXPECT_TRUE(f.Protocol().contains(QStringLiteral("линейный замкнутый объект выходит на рамку")));
    EXPECT_EQ(k.objOutsideSheet, 0);

    // Both points lie beyond the east border at 1000, yet the counter rises by 1, since it counts
    // objects and not points.
    Load(k, {{1500, 500}, {1600, 500}}, '2');
    ASSERT_GT(k.ConvertObjectMetric(), 0);
    EXPECT_EQ(k.objOutsideSheet, 1);
    EXPECT_TRUE(f.Protocol().contains(QStringLiteral("метрика исходного объекта выходит за пределы листа")));
}

TEST(SxfObjectMetric, RealEastingsLoseTheirZone) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    k.pasport.Flags = 0x1B;
    k.pasport.Projection = 1;
    // Meridian 21 is the axis of zone 4, so 4512345.6 - 4500000 = 12345.6. The second easting has
    // no zone number and must come through unchanged, so both points end on the same x.
    k.axialMeridian = 21.0 / 57.29577951308238;
    Load(k, {{4512345.6, 6100000.0}, {12345.6, 6100100.0}}, '2');
    EXPECT_EQ(k.ConvertObjectMetric(), 32);
    EXPECT_NEAR(k.points[0], 12345.6, 1e-6);
    EXPECT_EQ(k.points[1], 6100000.0);
    EXPECT_NEAR(k.points[2], 12345.6, 1e-6);  // already local: kept
    // Real coordinates without a frame outline leave the contact bits at 0.
    EXPECT_EQ(k.recOut.Pad13[2], 0);
}

TEST(SxfObjectMetric, ParameterObjects) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    Files f(k);
    // The number of the last written object. Each parameter object takes the next one, so the
    // three become 5, 6 and 7.
    k.recOut.Number = 4;
    const struct {
        const char* code;
        double value;
    } params[] = {{"15100000", -0.5}, {"15200000", 0.25}, {"15300000", 1.0}};
    // The values are angles in radians and are written as degrees, minutes and seconds in item 19.
    for (const auto& p : params) ASSERT_EQ(k.WriteParameterObject(QString::fromLatin1(p.code), p.value), 0);
    k.fileS->flush();
    k.fileH->flush();
    QFile s(f.Path("o.s06")), h(f.Path("o.h06"));
    ASSERT_TRUE(s.open(QIODevice::ReadOnly) && h.open(QIODevice::ReadOnly));
    const QByteArray records = s.readAll(), sem = h.readAll();
    // A record lies at its number times 120 bytes. Writing 5, 6 and 7 makes the file 8 slots long,
    // although slots 0 to 4 were not written by this test.
    ASSERT_EQ(records.size(), 8 * 120);
    for (int i = 0; i < 3; ++i) {
        TF20SObjRec r;
        r.FromBytes(reinterpret_cast<const unsigned char*>(records.data()) + (5 + i) * 120);
        EXPECT_EQ(r.Number, 5 + i);
        EXPECT_EQ(r.Code, QString::fromLatin1(params[i].code).toUInt());
        EXPECT_EQ(r.Kind, '2');
        // A parameter object is a line by its kind but has no metric; its value is held in the
        // semantics alone.
        EXPECT_EQ(r.MetricLength, 0u);
        std::string dms;
        // The expected text comes from the converter's own function, so this loop checks offsets,
        // lengths and blank padding to 4 bytes; the literal comparison below checks the notation
        // itself.
        QKonvSXF_F20M::AngleToDmsText(k, params[i].value, dms);
        std::string item = "19:" + dms + "/";
        while (item.size() % 4) item += ' ';
        EXPECT_EQ(sem.mid(int(r.SemOffset), int(r.SemLength)).toStdString(), item);
    }
    // The literal is split after each sign because a hexadecimal escape in C++ takes in all the
    // hex digits that follow it: \xC3 directly before 38 would be read as one number.
    EXPECT_EQ(sem.left(17), QByteArray("19:-28\xC3"
                                       "38\xCC"
                                       "52\xD1"
                                       "402/"));
}

namespace {

// A working copy: object 5 naming labels 7, 9, a missing 99 and the line 20; label 7
// names 5, label 9 names 6; label 12 names "12,15" in a text.
struct LinkFile {
    QTemporaryDir dir;
    std::vector<qint64> positions;
    explicit LinkFile(QKonvSXF_F20M& k) {
        sxfw::File f;
        f.passport = sxfw::DeviceSheet100k();
        auto record = [](int own, int loc, const std::string& sem) {
            sxfw::Record r;
            r.code = loc == 3 ? 91110000 : 31120000;
            r.ownNumber = own;
            r.localisation = loc;
            r.element = 's';
            r.points = {{10, 10}, {20, 20}};
            r.semantics = sem;
            return r;
        };
        // The back links are stored in different forms: integers of 2 and 4 bytes, a text with a
        // list, and a double. Record 31 has no semantics at all.
        f.records = {record(5, 0, sxfw::SemBlock().Int(218, 4, 7).Int(218, 4, 9).Bytes()),
                     record(7, 3, sxfw::SemBlock().Int(218, 2, 5).Bytes()),
                     record(9, 3, sxfw::SemBlock().Int(218, 4, 6).Bytes()),
                     record(20, 0, sxfw::SemBlock().Int(218, 4, 5).Bytes()),
                     record(12, 3, sxfw::SemBlock().TextRaw(218, 126, std::string("12,15\0", 6)).Bytes()),
                     record(30, 5, sxfw::SemBlock().Double(218, 5.0).Bytes()),
                     record(31, 3, std::string())};
        // The first record follows the 400-byte passport and the 52-byte descriptor. Adding up the
        // encoded sizes gives the byte offsets expected in labelPos.
        qint64 pos = 400 + 52;
        for (const auto& r : f.records) {
            positions.push_back(pos);
            pos += qint64(sxfw::EncodeRecord(r).size());
        }
        const QString path = dir.filePath(QStringLiteral("WorkCopy.sxf"));
        EXPECT_TRUE(sxfw::Save(path.toStdString(), f));
        k.fileSxf = std::make_unique<QFile>(path);
        EXPECT_TRUE(k.fileSxf->open(QIODevice::ReadWrite));
        k.lenPasport = 400;
        k.lenDescriptor = 52;
        // The converter is given the layout directly instead of opening the file itself, so the
        // record count, the lengths and the file size must agree with what was saved.
        k.descriptor.RecordCount = int32_t(f.records.size());
        k.sizeSxf = k.fileSxf->size();
    }
};

}  // namespace

TEST(SxfLabelLinks, OnlyLabelsLinkingBackAreKept) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    Files out(k);
    LinkFile file(k);
    k.recHead.OwnNumber = 5;
    k.recOut.Number = 3;
    k.keySxf = QStringLiteral("31120000*0");
    // Six candidates for object 5: 7 and 30 name it, 9 names 6, 99 does not exist, 20 names it but
    // is no label, and 31 names nothing.
    for (uint32_t r : {7u, 9u, 99u, 20u, 30u, 31u}) k.labelRefs.push_back(r);
    k.nLabelRefs = 6;
    k.CheckLabelLinks();
    // Refused numbers are removed in place and the rest move up: 30 goes from index 4 to index 1,
    // and labelPos stays parallel to labelRefs.
    ASSERT_EQ(k.nLabelRefs, 2);
    EXPECT_EQ(k.labelRefs[0], 7u);
    EXPECT_EQ(k.labelPos[0], uint32_t(file.positions[1]));
    EXPECT_EQ(k.labelRefs[1], 30u);  // a double value is truncated
    EXPECT_EQ(k.labelPos[1], uint32_t(file.positions[5]));
    const QString p = out.Protocol();
    const QString prefix = QStringLiteral("Объект SXF 5 (31120000*0) -> Объект F20S 3 --- ");
    EXPECT_TRUE(p.contains(prefix + QStringLiteral("обратная 218 ссылка с подписи на объект неверна № 9")));
    EXPECT_TRUE(p.contains(prefix + QStringLiteral("218 ссылка на несуществующий объект  № 99")));
    EXPECT_TRUE(p.contains(prefix + QStringLiteral("218 ссылка на объект 'не подпись' № 20")));
    EXPECT_TRUE(p.contains(prefix + QStringLiteral("обратная 218 ссылка с подписи на объект неверна № 31")));

    // The object 15 of label 12: the last number of "12,15" counts.
    k.recHead.OwnNumber = 15;
    k.labelRefs.clear();
    k.labelRefs.push_back(12);
    k.nLabelRefs = 1;
    k.CheckLabelLinks();
    ASSERT_EQ(k.nLabelRefs, 1);
    EXPECT_EQ(k.labelPos[0], uint32_t(file.positions[4]));
}

TEST(SxfLabelLinks, CollectRefusesMoreThanItsCapacity) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    Files out(k);
    // Items 218 may be repeated and may hold lists; the numbers 7, 9 and 11 are gathered in the
    // order of the text and the other items are passed over.
    k.semSxf = "7:1/218:7/9:x/218:9,11/";
    k.lenSemSxf = int(k.semSxf.size());
    EXPECT_EQ(k.CollectLabelRefs(), 3);
    EXPECT_EQ(k.nLabelRefs, 3);
    EXPECT_EQ(k.labelRefs[2], 11u);

    k.labelRefs.clear();
    k.semSxf.clear();
    // Five references more than the capacity. The first 1000 are kept in order, the rest are
    // dropped, and the protocol gets one message, not five.
    for (int i = 0; i < 1005; ++i) k.semSxf += "218:" + std::to_string(i + 1) + "/";
    k.lenSemSxf = int(k.semSxf.size());
    EXPECT_EQ(k.CollectLabelRefs(), QKonvSXF_F20M::kMaxLabelRefs);
    EXPECT_EQ(k.nLabelRefs, QKonvSXF_F20M::kMaxLabelRefs);
    EXPECT_EQ(k.labelRefs[999], 1000u);
    EXPECT_EQ(out.Protocol().count(QStringLiteral("более 1000 ссылок 218")), 1);
}

namespace {

// A line with @ maps an SXF characteristic to an output one: with @31=19 the item 31:45.5/ becomes
// 19:45.5/. Code 77 has no line here, and for 20 the value 7 finds no entry, which gives two of
// the protocol cases below.
const QStringList kKhar = {
    QStringLiteral("@9=9"),   QStringLiteral("@218=18"), QStringLiteral("@31=19"), QStringLiteral("@94=94"),
    QStringLiteral("@7=7"),   QStringLiteral("@14=140"), QStringLiteral("*=*"),    QStringLiteral("@5=5"),
    QStringLiteral("@20=20"), QStringLiteral("1=2"),
};

// Sets only the table and the input. semOut is left as it is, because a label in link mode may
// take its object's items from there.
void Characteristics(QKonvSXF_F20M& k, const std::string& sem) {
    k.linesKtiKhar.assign(kKhar.begin(), kKhar.end());
    k.semSxf = sem;
    k.lenSemSxf = int(sem.size());
}

}  // namespace

TEST(SxfCharacteristics, LabelInLinkModeTakesItsObjectsItems) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    Files out(k);
    // The object, number 1, written with items 9, 19 and 18 that its label must not keep.
    k.recOut.Number = 1;
    k.semOut = "9:obj/19:x/7:5/18:2/";
    k.lenSemOut = int(k.semOut.size());
    ASSERT_EQ(k.WriteObject(), 0);
    // The key of the object the label belongs to, as code and kind. It comes back in the label's
    // semantics as X99:31120000 and X101:2.
    std::memcpy(k.refKey.data(), "31120000*2", 10);
    k.refObjNumber = 1;
    k.linkMode = 1;
    k.locSxf = '3';
    k.codeSxf = QStringLiteral("91111000");
    Characteristics(k, "9:lab/218:1/");

    // After the two items from the key comes 7:5, the only object item left once 9, 19 and 18 are
    // dropped. The label's own 9 and its 218, renamed to 18, follow, and the colour and font items
    // derived from code 91111000 close the list.
    const std::string expected = "X99:31120000/X101:2/7:5/9:lab/18:1/94:201/134:11/";
    k.recOut.Number = 2;  // right after the object: its semantics are still in semOut
    ASSERT_EQ(k.ConvertCharacteristics(), 0);
    EXPECT_EQ(k.semOut, expected);
    EXPECT_EQ(k.lenSemOut, int(expected.size()));
    EXPECT_EQ(k.recOut.ColourIndex, 5);
    EXPECT_EQ(k.labelText, "lab");
    EXPECT_EQ(k.lenLabelText, 3);

    k.recOut.Number = 3;  // further on: read back from the output files
    // The number is no longer the one right after the object, so the memory copy cannot be used;
    // the same result despite this text shows that the items came from the files.
    k.semOut = "garbage/";
    ASSERT_EQ(k.ConvertCharacteristics(), 0);
    EXPECT_EQ(k.semOut, expected);
}

TEST(SxfCharacteristics, ObjectWithSubobjectsNamesItsLabels) {
    QKonvSXF_F20M k({}, {}, nullptr, nullptr);
    Files out(k);
    k.linkMode = 1;
    k.locSxf = '1';
    k.refObjNumber = 10;
    k.recOut.Number = 10;
    // The object takes number 10 and its two subobjects 11 and 12, so its three labels will be
    // numbered 13, 14 and 15. They are written as one item 18 in the place of the first 218, and
    // the second 218 disappears. The old SXF numbers 20 and 21 are not carried over.
    k.recHead.SubObjectCount = 2;
    k.nLabelRefs = 3;
    k.codeF20S = QStringLiteral("71100000");
    k.kindF20S = '3';
    Characteristics(k, "218:20/7:1/218:21/");
    ASSERT_EQ(k.ConvertCharacteristics(), 0);
    EXPECT_EQ(k.semOut, "18:13,14,15/7:1/");
    // Converting the object also stores its code and kind in refKey, which is what its labels read
    // afterwards.
    EXPECT_STREQ(k.refKey.data(), "71100000*3");

    k.linkMode = 0;  // outside link mode the item goes
    ASSERT_EQ(k.ConvertCharacteristics(), 0);
    EXPECT_EQ(k.semOut, "7:1/");
}

TEST(SxfCharacteristics, ValuesAndProtocolTable) {
    // Angles get their own sign bytes and two-digit minutes and seconds; a missing part becomes
    // 00, and the digit after the seconds is the tail, or 0 without one. An angle without signs is
    // copied. An item already in semTable is not written from the record. Of several items 5 only
    // the first is deleted. Items the table cannot map keep their code and value and are reported
    // in the protocol.
    const struct {
        const char* name;
        std::string sem;
        std::string semTable;
        std::string expected;
        int colour;
        const char* protocol;
    } rows[] = {
        {"angle with signs",
         "31:45\xB0"
         "7'3\"/",
         "",
         "19:45\xC3"
         "07\xCC"
         "03\xD1"
         "0/",
         0, nullptr},
        {"angle without seconds",
         "31:45\xB0"
         "17'/",
         "",
         "19:45\xC3"
         "17\xCC"
         "00\xD1"
         "0/",
         0, nullptr},
        {"angle of degrees only", "31:5\xB0/", "",
         "19:5\xC3"
         "00\xCC"
         "00\xD1"
         "0/",
         0, nullptr},
        {"angle with a tail",
         "31:45\xB0"
         "7'3\"5/",
         "",
         "19:45\xC3"
         "07\xCC"
         "03\xD1"
         "5/",
         0, nullptr},
        {"plain angle", "31:45.5/", "", "19:45.5/", 0, nullptr},
        {"colour", "94:201/", "", "94:201/", 5, nullptr},
        {"colour 711", "94:711/", "", "94:711/", 13, nullptr},
        {"fixed item wins", "7:2/", "7:1/", "", 0, nullptr},
        {"first item 5 deleted", "5:a/7:1/5:b/", "", "7:1/5:b/", 0, nullptr},
        {"-1", "77:v/", "", "77:v/", 0, "не найдена запись для кода хар-ки 77"},
        {"-2 keeps the SXF code", "14:x/1:5/", "", "140:x/1:5/", 0, "нет соответствия для кода хар-ки 1"},
        {"-3", "20:7/", "", "20:7/", 0, "не найдена запись для хар-ки 20:7"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        Files out(k);
        k.locSxf = '0';
        k.keySxf = QStringLiteral("31120000*0");
        k.semTable = r.semTable;
        Characteristics(k, r.sem);
        ASSERT_EQ(k.ConvertCharacteristics(), 0);
        EXPECT_EQ(k.semOut, r.expected);
        EXPECT_EQ(k.recOut.ColourIndex, r.colour);
        // Rows without a protocol text make no claim about the protocol.
        if (r.protocol) {
            EXPECT_TRUE(out.Protocol().contains(QString::fromUtf8(r.protocol)))
                << out.Protocol().toStdString();
        }
    }
}

TEST(SxfCharacteristics, LabelColourAndFontFromTheCode) {
    // With no characteristics in the record, colour and font come from the digits of the label
    // code, and ColourIndex follows the colour: 201 gives 5, 101 gives 0, 501 gives 6 and 711
    // gives 13. In the last row semTable already has 94 and 134, so neither is added, yet the
    // index is still the 5 of the code and not the 0 that 101 would give.
    const struct {
        const char* code;
        const char* semTable;
        std::string expected;
        int colour;
    } rows[] = {
        {"91111000", "", "94:201/134:11/", 5}, {"91300000", "", "94:101/134:17/", 0},
        {"91253000", "", "94:501/134:25/", 6}, {"91005000", "", "94:711/134:17/", 13},
        {"91111000", "94:101/134:3/", "", 5},
    };
    for (const auto& r : rows) {
        QKonvSXF_F20M k({}, {}, nullptr, nullptr);
        Files out(k);
        k.locSxf = '3';
        k.codeSxf = QString::fromLatin1(r.code);
        k.semTable = r.semTable;
        Characteristics(k, "");
        ASSERT_EQ(k.ConvertCharacteristics(), 0);
        EXPECT_EQ(k.semOut, r.expected) << r.code;
        EXPECT_EQ(k.recOut.ColourIndex, r.colour) << r.code;
    }
}

}  // namespace test_sxfobject_cases
