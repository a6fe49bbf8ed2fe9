// SXF metric into plane coordinates: normalisation of the raw values, the device
// constants and transform, the sheet's rotation and origin, real Gauss-Kruger and UTM
// coordinates.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "geodesy/projections.h"
#include "import/sxf/qkonvsxf_f20m.h"
#include "model/bytecodec.h"
#include "support/sxfwriter.h"
#include "sxftestfiles.h"

namespace test_sxfmetric_cases {

namespace {

using sxfw::Point;

// Degrees in a radian: dividing by it turns the degrees written in the cases into the radians the
// projection functions take.
constexpr double kDeg = 57.29577951308238;

// A converter holding one record's main contour as the conversion pass reads it.
void Load(QKonvSXF_F20M& k, const sxfw::Record& r) {
    // The record is encoded and parsed again, so the element type, the element size and the
    // lengths come from the 32-byte record head and not from the test's own description of the
    // record.
    const std::string bytes = sxfw::EncodeRecord(r);
    k.recHead.FromBytes(reinterpret_cast<const unsigned char*>(bytes.data()));
    const TSxfMetricElement e = k.recHead.Element();
    k.metricType = e.type;
    k.metricElemSize = e.size;
    k.nPoints = k.recHead.PointCount;
    // The length of the main contour only. MetricLength also covers the subobjects with their
    // heads, and NormalizeMetric must not take those bytes for points of the contour.
    k.lenMetricRead = k.nPoints * k.recHead.PointBytes();
    // The buffer has 1024 zero bytes beyond the metric. Its size is the limit NormalizeMetric
    // checks lenMetricRead against, which the refusal case below exceeds on purpose.
    k.metricRaw.assign(size_t(k.recHead.MetricLength) + 1024, 0);
    std::memcpy(k.metricRaw.data(), bytes.data() + 32, size_t(k.recHead.MetricLength));
    // Counted in doubles and larger than any case here needs, so TransformMetric finds room for
    // two doubles a point; the case that wants a short output buffer shrinks it afterwards.
    k.points.assign(size_t(k.recHead.MetricLength) * 4 + 64, 0.0);
}

// Decodes the raw buffer as NormalizeMetric leaves it: plain pairs, one element after another with
// no heights between. The count is of coordinates, so three points need 6.
std::vector<double> Values(const QKonvSXF_F20M& k, int count) {
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        const unsigned char* p = k.metricRaw.data() + size_t(i * k.metricElemSize);
        switch (k.metricType) {
            case 's':
                out.push_back(bytecodec::GetI16(p));
                break;
            case 'l':
                out.push_back(bytecodec::GetI32(p));
                break;
            case 'f':
                out.push_back(bytecodec::GetF32(p));
                break;
            default:
                out.push_back(bytecodec::GetF64(p));
                break;
        }
    }
    return out;
}

// A protocol in a temporary folder, read back as text.
using sxftest::Protocol;

}  // namespace

// The points of a row are absolute in both storage modes; with increments set it is the writer
// that stores differences. The expected list is therefore the same points without their third
// number: normalising has to sum the increments and close up the gaps left by the heights. For
// increments, 100, 100 followed by steps of 5, 5 and 5, -5 gives back 105, 105 and 110, 100.
TEST(SxfNormalizeMetric, Table) {
    struct Row {
        const char* name;
        char element;
        bool is3d, increments;
        std::vector<Point> points;
        std::vector<double> expected;
    };
    const std::vector<Point> inc = {{100, 100, 7}, {105, 105, 8}, {110, 100, 9}};
    const std::vector<double> incExpected = {100, 100, 105, 105, 110, 100};
    const std::vector<Point> flat = {{10, 20, 1}, {-30, 40, 2}, {50, -60, 3}};
    const std::vector<double> flatExpected = {10, 20, -30, 40, 50, -60};
    const Row rows[] = {
        {"int16", 's', false, false, flat, flatExpected},
        {"int32", 'l', false, false, flat, flatExpected},
        {"float", 'f', false, false, flat, flatExpected},
        {"double", 'd', false, false, flat, flatExpected},
        {"int16 3D, 8 bytes a point", 's', true, false, flat, flatExpected},
        {"int32 3D", 'l', true, false, flat, flatExpected},
        {"float 3D", 'f', true, false, flat, flatExpected},
        {"double 3D", 'd', true, false, flat, flatExpected},
        {"int16 increments", 's', false, true, inc, incExpected},
        {"int32 increments", 'l', false, true, inc, incExpected},
        {"float increments", 'f', false, true, inc, incExpected},
        {"double increments", 'd', false, true, inc, incExpected},
        {"int16 3D increments", 's', true, true, inc, incExpected},
        {"double 3D increments", 'd', true, true, inc, incExpected},
    };
    for (const Row& r : rows) {
        QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
        sxfw::Record rec;
        rec.element = r.element;
        rec.is3d = r.is3d;
        rec.increments = r.increments;
        rec.points = r.points;
        Load(k, rec);
        // Three points of 8 bytes make 24 bytes read. Once the heights are gone, 6 elements of 2
        // bytes remain, which is the 12 that lenMetricPlain must show below.
        if (std::string(r.name) == "int16 3D, 8 bytes a point") {
            EXPECT_EQ(k.lenMetricRead, 24);
        }
        ASSERT_EQ(k.NormalizeMetric(), 0) << r.name;
        EXPECT_EQ(k.lenMetricPlain, 6 * k.metricElemSize) << r.name;
        EXPECT_EQ(Values(k, 6), r.expected) << r.name;
    }
}

// The subobjects of a record: each is read after its 4-byte head and normalised on its
// own, its first point absolute.
TEST(SxfNormalizeMetric, SubobjectsAfterTheirHeads) {
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    sxfw::Record rec;
    rec.element = 'l';
    rec.increments = true;
    rec.localisation = 1;
    // A closed contour whose last point returns to the start. The subobjects begin at 10, 10 and
    // 50, 50, so a sum carried over from the contour or from the previous subobject would show in
    // their first points.
    rec.points = {{0, 0}, {0, 100}, {100, 100}, {0, 0}};
    rec.subobjects = {sxfw::Subobject{{{10, 10}, {10, 20}, {20, 20}}, ""},
                      sxfw::Subobject{{{50, 50}, {60, 60}}, ""}};
    const std::string bytes = sxfw::EncodeRecord(rec);
    Load(k, rec);
    ASSERT_EQ(k.NormalizeMetric(), 0);
    EXPECT_EQ(Values(k, 8), (std::vector<double>{0, 0, 0, 100, 100, 100, 0, 0}));
    // The first subobject head follows the record head and the main contour: 32 + 4 points x 8
    // bytes = 64. lenMetricRead still holds the length as read, because normalising reports its
    // result in lenMetricPlain.
    size_t pos = 32 + size_t(k.lenMetricRead);
    const std::vector<std::vector<double>> expected = {{10, 10, 10, 20, 20, 20}, {50, 50, 60, 60}};
    for (const auto& want : expected) {
        const auto* head = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
        k.subHead = bytecodec::GetI16(head);
        k.subPoints = bytecodec::GetI16(head + 2);
        // NormalizeMetric works on what lies at the start of metricRaw, so each subobject is
        // copied there without its head and lenMetricRead is set to its own length first.
        // Otherwise the length of the previous part would be used.
        k.lenMetricRead = k.subPoints * k.recHead.PointBytes();
        std::memcpy(k.metricRaw.data(), bytes.data() + pos + 4, size_t(k.lenMetricRead));
        ASSERT_EQ(k.NormalizeMetric(), 0);
        EXPECT_EQ(Values(k, int(want.size())), want);
        // Steps over the head and the points: 64 + 4 + 24 = 92, then 92 + 4 + 16 = 112.
        pos += 4 + size_t(k.lenMetricRead);
    }
    // Both subobjects end exactly where MetricLength says the record's metric ends, so the heads
    // are counted in it.
    EXPECT_EQ(pos, size_t(32 + k.recHead.MetricLength));
}

TEST(SxfNormalizeMetric, RefusesAMetricLargerThanItsBuffer) {
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    Protocol p(k);
    sxfw::Record rec;
    rec.points = {{1, 2}, {3, 4}};
    Load(k, rec);
    // Eight bytes more than the buffer holds. The refusal must leave lenMetricPlain at 0, so that
    // no later step takes stale bytes for points.
    k.lenMetricRead = int(k.metricRaw.size()) + 8;
    EXPECT_EQ(k.NormalizeMetric(), -10);
    EXPECT_EQ(k.lenMetricPlain, 0);
    // The text stream keeps its output in memory; without the flush the message would not be in
    // the file that Text reads.
    k.protocol.flush();
    EXPECT_TRUE(p.Text().contains(QStringLiteral("не помещается в буфер")));
}

// For device coordinates the factor brings the sheet's resolution to 40000 units a metre: 40000 /
// 20000 = 2 and 40000 / 10000 = 4. The two rows with bit 0x08 set in the flags are not rescaled
// and get resolution 1. A resolution of 0 must not be divided by: the factor stays 1 and the 0 is
// kept. The device origin is set in every row, whatever the flags.
TEST(SxfDeviceScale, InitDeviceScale) {
    struct Row {
        uint8_t flags;
        int32_t resolution;
        double factor;
        int deviceResolution;
    };
    const Row rows[] = {
        {0x07, 20000, 2.0, 40000}, {0x07, 40000, 1.0, 40000}, {0x07, 10000, 4.0, 40000},
        {0x1F, 20000, 1.0, 1},     {0x0B, 20000, 1.0, 1},     {0x07, 0, 1.0, 0},
    };
    for (const Row& r : rows) {
        QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
        k.pasport.Flags = r.flags;
        k.pasport.DeviceResolution = r.resolution;
        EXPECT_DOUBLE_EQ(k.InitDeviceScale(), r.factor) << int(r.flags) << " " << r.resolution;
        EXPECT_EQ(k.deviceResolution, r.deviceResolution);
        EXPECT_EQ(k.deviceOriginX, 1024);
        EXPECT_EQ(k.deviceOriginY, 2048);
    }
}

TEST(SxfDeviceScale, FrameOriginFromTwoCorners) {
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    // The axial meridian runs through the first corner, so the second corner lies east of it and
    // the direction between them shows the bend of the parallel.
    const double L0 = 39.0 / kDeg;
    const double B = 43.666 / kDeg, L1 = 39.0 / kDeg, L2 = 39.5 / kDeg;
    double c = 0, s = 0, x0 = 0, y0 = 0;
    QKonvSXF_F20M::FrameOrigin(k, B, L1, B, L2, 100000, c, s, x0, y0, L0);
    double e1, n1, e2, n2;
    GeoToGaussKras(B, L1, L0, e1, n1);
    GeoToGaussKras(B, L2, L0, e2, n2);
    EXPECT_DOUBLE_EQ(x0, e1);
    EXPECT_DOUBLE_EQ(y0, n1);
    // The frame's direction is the unit vector from the first corner to the second. For half a
    // degree of longitude at this latitude the sine is only about 0.003, hence the separate checks
    // on its sign and on the size of the cosine.
    const double d = std::hypot(e2 - e1, n2 - n1);
    EXPECT_DOUBLE_EQ(c, (e2 - e1) / d);
    EXPECT_DOUBLE_EQ(s, (n2 - n1) / d);
    EXPECT_GT(c, 0.999);
    EXPECT_GT(s, 0.0);  // a parallel east of the axial meridian bends north in the plane

    // Two equal corners have no direction and a distance of 0. The result has to be no rotation,
    // not a division by zero.
    QKonvSXF_F20M::FrameOrigin(k, B, L1, B, L1, 100000, c, s, x0, y0, L0);
    EXPECT_EQ(c, 1.0);
    EXPECT_EQ(s, 0.0);

    // Over the corner list: least B with the least and the greatest L.
    k.axialMeridian = L0;
    k.nCorners = 4;
    // Pairs of B and L around the sheet, the first repeated to close the outline. Of the four
    // corners only B, L1 and B, L2 have the least B, and they are the two passed to FrameOrigin
    // for comparison.
    for (double v : {B, L1, B + 0.01, L1, B + 0.01, L2, B, L2, B, L1}) k.frameGeo.push_back(v);
    EXPECT_EQ(k.FrameTransformFromCorners(), 0);
    double c2, s2, xx, yy;
    QKonvSXF_F20M::FrameOrigin(k, B, L1, B, L2, 100000, c2, s2, xx, yy, L0);
    EXPECT_DOUBLE_EQ(k.frameCos, c2);
    EXPECT_DOUBLE_EQ(k.frameSin, s2);
    EXPECT_DOUBLE_EQ(k.frameX0, xx);
    EXPECT_DOUBLE_EQ(k.frameY0, yy);
}

namespace {

// A converter set up for the device sheet K-37-007 as the conversion pass sets it up.
void SetUpDeviceSheet(QKonvSXF_F20M& k, int32_t resolution) {
    // The order counts: the passport comes first because InitDeviceScale reads its flags and
    // resolution, and PrepareTopoSheet precedes FrameTransformFromCorners, which works from the
    // corner list and axial meridian that the previous test fills by hand.
    sxfw::File f;
    f.passport = sxfw::DeviceSheet100k(resolution);
    const std::string bytes = sxfw::Encode(f);
    k.pasport.FromBytes(reinterpret_cast<const unsigned char*>(bytes.data()));
    k.scale = 100000;
    k.mapKind = 1;
    k.metricFactor = k.InitDeviceScale();
    // An ASSERT leaves only the function it stands in and needs that function to return void, so
    // this helper cannot hand back a value.
    ASSERT_EQ(k.PrepareTopoSheet(), 0);
    ASSERT_EQ(k.FrameTransformFromCorners(), 0);
    // The corners are a, b pairs in the order south-west, north-west, north-east, south-east, with
    // a to the north and b to the east. boundsSxf takes the least a, least b, greatest a and
    // greatest b from them, in that order. On a tilted frame this is the enclosing rectangle.
    const int32_t* d = k.pasport.DeviceCorners;
    k.boundsSxf[0] = std::min(d[0], d[6]);
    k.boundsSxf[1] = std::min(d[1], d[3]);
    k.boundsSxf[2] = std::max(d[2], d[4]);
    k.boundsSxf[3] = std::max(d[5], d[7]);
    k.kindF20S = '2';
}

}  // namespace

// The same sheet digitised at 20000 and at 40000 units a metre lands on the same plane
// points; the two rotations cancel, so a device point lies (b, a) x scale / resolution
// from the frame's origin.
TEST(SxfDeviceTransform, ResolutionsGiveTheSamePlanePoints) {
    std::vector<double> planes[2];
    const int32_t resolutions[2] = {20000, 40000};
    for (int i = 0; i < 2; ++i) {
        QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
        SetUpDeviceSheet(k, resolutions[i]);
        EXPECT_DOUBLE_EQ(k.metricFactor, resolutions[i] == 20000 ? 2.0 : 1.0);
        // The corner stays at 1000, 1000 in both files; only the distances from it grow with the
        // resolution. The second point is 2000, 3000 units from the corner at 20000 and 4000, 6000
        // units at 40000.
        const double r = resolutions[i] / 20000.0;
        sxfw::Record rec;
        rec.element = 'l';
        rec.points = {{1000, 1000}, {1000 + 2000 * r, 1000 + 3000 * r}, {1000 + 7407 * r, 1000 + 8066 * r}};
        Load(k, rec);
        ASSERT_EQ(k.NormalizeMetric(), 0);
        ASSERT_EQ(k.TransformMetric(), 3 * 16);
        planes[i].assign(k.points.begin(), k.points.begin() + 6);
        // Metres on the ground in one device unit: 5 at 20000 and 2.5 at 40000. The second point
        // thus lies 3000 x 5 = 6000 x 2.5 = 15000 m east and 10000 m north of the origin in both
        // runs. East comes from b and north from a, so the axes change places.
        const double kk = 100000.0 / resolutions[i];
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(k.points[size_t(2 * j)], k.frameX0 + (rec.points[size_t(j)].b - 1000) * kk, 1e-6);
            EXPECT_NEAR(k.points[size_t(2 * j + 1)], k.frameY0 + (rec.points[size_t(j)].a - 1000) * kk, 1e-6);
        }
        // TransformMetric also fills the output record. The three points grow in both axes, so the
        // least x belongs to the first point and the greatest y to the last.
        EXPECT_DOUBLE_EQ(k.recOut.FirstPoint[0], k.points[0]);
        EXPECT_DOUBLE_EQ(k.recOut.LastPoint[1], k.points[5]);
        EXPECT_DOUBLE_EQ(k.recOut.Bounds[0], k.points[0]);
        EXPECT_DOUBLE_EQ(k.recOut.Bounds[3], k.points[5]);
    }
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(planes[0][size_t(j)], planes[1][size_t(j)], 1e-6) << j;
    // The south-west corner of the device frame is the sheet's plane south-west corner.
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    SetUpDeviceSheet(k, 20000);
    EXPECT_NEAR(planes[0][0], k.frameX0, 1e-6);
    EXPECT_NEAR(planes[0][1], k.frameY0, 1e-6);
    // 7500000 is the zone number 7 in the millions plus the 500 km false easting. frameRect
    // carries both, while the frame origin has neither.
    EXPECT_NEAR(k.frameX0, k.frameRect[1] - 7500000.0, 1e-6);  // easting from the axial meridian
}

TEST(SxfDeviceTransform, PointsOnAndBeyondTheDeviceBorder) {
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    SetUpDeviceSheet(k, 20000);
    // The limits are raw device units, as are the points of the rows, and there is no tolerance: a
    // point on the border is inside, and one unit beyond it is outside.
    const double a0 = k.boundsSxf[0], b0 = k.boundsSxf[1], a1 = k.boundsSxf[2], b1 = k.boundsSxf[3];
    struct Row {
        const char* name;
        std::vector<Point> points;
        int outside;
    };
    // The result counts points, not crossed sides: the point that is both too far north and too
    // far west adds 1.
    const Row rows[] = {
        {"on the border", {{a0, b0}, {a1, b1}, {a0, b1}, {a1, b0}}, 0},
        {"one unit south", {{a0 - 1, b0 + 5}}, 1},
        {"one unit east", {{a0 + 5, b1 + 1}}, 1},
        {"one unit north and west", {{a1 + 1, b0 - 1}, {a0, b0}}, 1},
        {"all outside", {{a0 - 1, b0}, {a1 + 1, b1}}, 2},
    };
    for (const Row& r : rows) {
        sxfw::Record rec;
        rec.element = 'l';
        rec.points = r.points;
        Load(k, rec);
        ASSERT_EQ(k.NormalizeMetric(), 0);
        EXPECT_EQ(k.DeviceToPlane(), r.outside) << r.name;
        // DeviceToPlane only returns its count. The counter of objects outside the sheet stays at
        // 0 through all the rows, although the converter is shared between them.
        EXPECT_EQ(k.objOutsideSheet, 0);
    }
}

TEST(SxfDeviceTransform, UserMapsMoveTheSheetOntoTheDeviceOrigin) {
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    SetUpDeviceSheet(k, 40000);
    // With the rotation removed, the expected values are plain differences of the coordinates.
    k.frameCos = 1.0;
    k.frameSin = 0.0;
    sxfw::Record rec;
    rec.element = 'l';
    rec.points = {{1024 + 10, 2048 + 20}};
    Load(k, rec);
    ASSERT_EQ(k.NormalizeMetric(), 0);
    // On a user map a device unit stays one plane unit, although this sheet's scale and resolution
    // would give 2.5. The a offset, 1034 - 1024 = 10, goes to y and the b offset, 2068 - 2048 =
    // 20, goes to x.
    k.mapKind = 255;
    k.userMapKind = 0;
    k.DeviceToPlane();
    EXPECT_DOUBLE_EQ(k.points[0], 1024 + 20);
    EXPECT_DOUBLE_EQ(k.points[1], 2048 + 10);
    k.userMapKind = 9;  // a tactical user map keeps the passport's corner
    // The raw metric is not loaded again: DeviceToPlane reads it without changing it, so the same
    // point can be transformed twice. Now 1000 is subtracted instead of the device origin, giving
    // x = 1024 + 1068 = 2092 and y = 2048 + 34 = 2082.
    k.DeviceToPlane();
    EXPECT_DOUBLE_EQ(k.points[0], 1024 + (2048 + 20 - 1000));
    EXPECT_DOUBLE_EQ(k.points[1], 2048 + (1024 + 10 - 1000));
}

// A record claiming more points than its metric holds is refused, never read past.
TEST(SxfDeviceTransform, MorePointsThanTheMetricIsRefused) {
    // Device and real coordinates take different ways through TransformMetric, so both must have
    // the check.
    for (bool real : {false, true}) {
        QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
        Protocol p(k);
        SetUpDeviceSheet(k, 20000);
        if (real) k.pasport.Flags = 0x1F;
        sxfw::Record rec;
        rec.element = 'd';
        rec.points = {{1000, 1000}, {2000, 2000}};
        Load(k, rec);
        ASSERT_EQ(k.NormalizeMetric(), 0);
        k.nPoints = 3;
        EXPECT_EQ(k.TransformMetric(), -10) << real;
        // Now the metric suffices but the output does not: two doubles hold one point and nPoints
        // asks for two. The code and the message are the same as before, which is why the protocol
        // must contain the message twice.
        k.points.resize(2);
        k.nPoints = 2;
        EXPECT_EQ(k.TransformMetric(), -10) << "output buffer " << real;
        k.protocol.flush();
        EXPECT_EQ(p.Text().count(QStringLiteral("больше, чем содержит его метрика")), 2)
            << p.Text().toStdString();
    }
}

TEST(SxfRealCoordinates, GaussKrugerWithAndWithoutZoneNumber) {
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    k.pasport.Flags = 0x1F;
    k.pasport.Projection = 1;
    // Meridian 27 is the axis of zone 5, so 5400000 is zone 5 and 400000, less the 500 km false
    // easting: -100000. The second point has no zone number and its 400000 is kept as a local
    // easting. The values are whole and below 2 to the 24th, so the float rows are exact too.
    k.axialMeridian = 27.0 / kDeg;
    k.kindF20S = '2';
    sxfw::Record rec;
    for (char el : {'d', 'f', 'l'}) {
        rec.element = el;
        rec.points = {{6100000, 5400000}, {6100000, 400000}, {6000000, 5000000}};
        Load(k, rec);
        ASSERT_EQ(k.NormalizeMetric(), 0);
        ASSERT_EQ(k.TransformMetric(), 48) << el;
        const double expected[6] = {-100000, 6100000, 400000, 6100000, -500000, 6000000};
        for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(k.points[size_t(i)], expected[i]) << el << i;
        EXPECT_DOUBLE_EQ(k.recOut.Bounds[0], -500000);
        EXPECT_DOUBLE_EQ(k.recOut.Bounds[3], 6100000);
    }
    // Another projection keeps the stored order.
    k.pasport.Projection = 3;
    rec.element = 'd';
    rec.points = {{1.5, 2.5}};
    Load(k, rec);
    ASSERT_EQ(k.NormalizeMetric(), 0);
    ASSERT_EQ(k.TransformMetric(), 16);
    EXPECT_DOUBLE_EQ(k.points[0], 1.5);
    EXPECT_DOUBLE_EQ(k.points[1], 2.5);
    EXPECT_DOUBLE_EQ(k.recOut.LastPoint[0], 1.5);
}

// UTM points go through geodetic coordinates onto the sheet's UTM plane; they never keep
// the previous object's points.
TEST(SxfRealCoordinates, UtmIntoTheSheetsSystem) {
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    Protocol p(k);
    k.pasport.Flags = 0x1F;
    k.pasport.Projection = 17;
    k.pasport.Ellipsoid = 9;
    k.axialMeridian = 39.0 / kDeg;  // UTM zone 37
    k.kindF20S = '1';
    // A point of zone 38 (axial meridian 45) projected to its zone and to the sheet's.
    const double B = 44.0 / kDeg, L = 42.5 / kDeg;
    // The same place in two zones: 2.5 degrees west of the meridian of zone 38 and 3.5 degrees
    // east of that of zone 37. Both eastings are measured from their own meridian, without the 500
    // km.
    double e38, n38, e37, n37;
    ASSERT_EQ(GeoToGauss(B, L, 45.0 / kDeg, e38, n38, 9, 15), 0);
    ASSERT_EQ(GeoToGauss(B, L, 39.0 / kDeg, e37, n37, 9, 15), 0);
    struct Row {
        const char* name;
        Point stored;
        double x, y;
    };
    // The stored easting is the zone number in millions, when there is one, plus 500000 and the
    // offset from the meridian. All rows expect the plane of zone 37, so the third has to go
    // through latitude and longitude and not merely lose its prefix.
    const Row rows[] = {
        {"zone number of the sheet", {n37, 37500000 + e37}, e37, n37},
        {"no zone number", {n37, 500000 + e37}, e37, n37},
        {"another zone", {n38, 38500000 + e38}, e37, n37},
    };
    for (const Row& r : rows) {
        sxfw::Record rec;
        rec.element = 'd';
        rec.points = {r.stored};
        Load(k, rec);
        // If the conversion left the output untouched, these values would fail the comparison
        // below.
        k.points[0] = k.points[1] = 12345.0;  // what a previous object left
        ASSERT_EQ(k.NormalizeMetric(), 0);
        ASSERT_EQ(k.TransformMetric(), 16) << r.name;
        // The way through geodetic coordinates and back is not exact, so 2 cm is allowed.
        EXPECT_NEAR(k.points[0], r.x, 0.02) << r.name;
        EXPECT_NEAR(k.points[1], r.y, 0.02) << r.name;
    }
    // A zone number no UTM zone has refuses the file.
    sxfw::Record rec;
    rec.element = 'd';
    // UTM zones run from 1 to 60, and this easting names zone 99.
    rec.points = {{n37, 99500000.0}};
    Load(k, rec);
    ASSERT_EQ(k.NormalizeMetric(), 0);
    // Unlike the -10 that refuses one object, -11 ends the whole conversion. The protocol file is
    // closed by then, so its text is read below without a flush.
    EXPECT_EQ(k.TransformMetric(), -11);
    EXPECT_FALSE(k.fileProtocol);  // aborted: the work files are closed
    EXPECT_TRUE(p.Text().contains(QStringLiteral("координаты UTM")));
    EXPECT_TRUE(p.Text().contains(QStringLiteral("Выходная ЦКМ (F20S) не сформирована")));
}

}  // namespace test_sxfmetric_cases
