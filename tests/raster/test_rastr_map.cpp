// The raster-map transformation on generated sheets whose ground-to-pixel map is a known
// affine, so that every output sample has an analytic value; its refusals; the triangle
// correction; and a cross-check with gdalwarp on the same points.

#include <gdal.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "geodesy/projections.h"
#include "model/geometry.h"
#include "raster/imimage.h"
#include "raster/qblock_pr.h"
#include "raster/qcoor_pr.h"
#include "raster/qrastr_map.h"
#include "raster/trepointblock.h"
#include "reffixtures.h"

namespace test_rastr_map_cases {

namespace {

// Degrees. 27 is the own meridian of zone 5 (6 * 5 - 3), so the world file checks below expect
// eastings to start from 5500000.
constexpr double kMeridian = 27.0;

// Takes degrees, longitude first, and hands the projection radians, latitude first. The easting is
// reckoned from kMeridian without a zone number or false easting, so a point on 27 E has an
// easting of about 0.
void Project(double lon, double lat, double& e, double& n) {
    GeoToGaussKras(lat / kRefDegPerRad, lon / kRefDegPerRad, kMeridian / kRefDegPerRad, e, n);
}

// pixel = (x0, y0) + R(theta) (e - e0, n0 - n) / scale: north up in the image turned by theta.
struct Affine {
    // The ground point (e0, n0) falls on the pixel (x0, y0); scale is ground units per pixel and
    // theta is in radians. Pixel y grows downwards while northing grows upwards, hence n0 - n in
    // ToPixel.
    double e0, n0, x0, y0, scale, theta;
    void ToPixel(double e, double n, double& x, double& y) const {
        const double a = (e - e0) / scale, b = (n0 - n) / scale;
        x = x0 + std::cos(theta) * a - std::sin(theta) * b;
        y = y0 + std::sin(theta) * a + std::cos(theta) * b;
    }
    // Exact inverse of ToPixel: the rotation is transposed and the scale multiplied back. With
    // theta 0, scale 200 and (x0, y0) = (12, 9), the pixel (13, 10) gives (e0 + 200, n0 - 200).
    void ToGround(double x, double y, double& e, double& n) const {
        const double a = x - x0, b = y - y0;
        e = e0 + (std::cos(theta) * a + std::sin(theta) * b) * scale;
        n = n0 - (-std::sin(theta) * a + std::cos(theta) * b) * scale;
    }
};

struct LonLat {
    double lon, lat;
};

// A sheet: frame points round the frame, control points, the image's map and size.
struct Sheet {
    // Printed with failures, and also compared as text in the first test to pick the sheet whose
    // edge samples are counted, so renaming a sheet can switch those checks off.
    const char* name;
    std::vector<LonLat> frame;
    std::vector<LonLat> control;
    Affine affine;
    int width, height;
    int32_t colorSpace;
    char outerField;
    // Indices into frame. They also index the result of PointsOf, because that puts the frame
    // points first.
    int corners[4];  // frame corners the transformation must find
};

// Sample of plane p at column x and row `up` counted from the bottom: linear, so that the
// bilinear interpolation gives its value at any position.
double SampleValue(int p, double x, double up) {
    switch (p) {
    case 0: return x + up;
    case 1: return 2.0 * x;
    default: return 250.0 - up;
    }
}

// Rows are stored from the bottom of the image, so the row index r goes straight in as `up`. A
// pixel y counted from the top has to be turned with height - y before it is compared with these
// samples.
std::shared_ptr<ImImage> MakeSource(const Sheet& s) {
    auto im = ImImageCreate(s.width, s.height, s.colorSpace);
    for (int p = 0; p < im->ColorPlanes(); ++p)
        for (int r = 0; r < s.height; ++r)
            for (int c = 0; c < s.width; ++c)
                im->Plane(p)[static_cast<size_t>(r) * s.width + c] = static_cast<uint8_t>(SampleValue(p, c, r));
    return im;
}

struct Point {
    double x, y, lon, lat, e, n;
};

// Projects each point to the ground and through the sheet's affine to its pixel. The order matters
// to the callers: frame points come first, then control points, so index i below frame.size() is
// frame point i.
std::vector<Point> PointsOf(const Sheet& s) {
    std::vector<Point> out;
    auto add = [&](const LonLat& g) {
        Point p{0, 0, g.lon, g.lat, 0, 0};
        Project(g.lon, g.lat, p.e, p.n);
        s.affine.ToPixel(p.e, p.n, p.x, p.y);
        out.push_back(p);
    };
    for (const LonLat& g : s.frame) add(g);
    for (const LonLat& g : s.control) add(g);
    return out;
}

// The block the binding dialog computes for the sheet, fitted and written at itc.
void WriteSheetReference(const Sheet& s, const QString& itc, const std::vector<Point>& pts) {
    std::vector<RefPoint> ref;
    for (const Point& p : pts) ref.push_back({p.x, p.y, p.lon, p.lat});
    auto block = std::make_unique<TRepPointBlock>(
        MakeBlock('R', '1', 1, ref, static_cast<int16_t>(s.frame.size())));
    // Has to be set before Fit, which writes the block to the file.
    block->OuterField = s.outerField;
    QBlock_Pr fit(itc);
    fit.block = block.get();
    ASSERT_EQ(fit.Fit(), 1);
}

// Frame of a sheet from 27.0 to 27.25 E and 54.0 to 54.1667 N, clockwise from the
// south-west corner up the west side, as the triangulation and the corner search want it.
std::vector<LonLat> FourCorners() {
    return {{27.0, 54.0}, {27.0, 54.1666667}, {27.25, 54.1666667}, {27.25, 54.0}};
}

// The same sheet as FourCorners with a point added in the middle of each side. The true corners
// are therefore at the even indices 0, 2, 4 and 6, which is what the sheet's `corners` must say.
std::vector<LonLat> EightFramePoints() {
    return {{27.0, 54.0},         {27.0, 54.0833333},  {27.0, 54.1666667}, {27.125, 54.1666667},
            {27.25, 54.1666667}, {27.25, 54.0833333}, {27.25, 54.0},      {27.125, 54.0}};
}

// All lie strictly inside the frame shared by FourCorners and EightFramePoints, so they add inner
// vertices without touching its sides.
std::vector<LonLat> Controls() {
    return {{27.05, 54.12}, {27.2, 54.03}, {27.11, 54.09}, {27.17, 54.14}, {27.03, 54.02}};
}

// Puts the north-west corner of the sheet at pixel (12, 9). At 200 ground units per pixel the
// sheet takes about 82 by 93 pixels, which leaves a margin inside a 110 by 115 image for the small
// turns used here.
Affine SheetAffine(double theta) {
    double e0 = 0, n0 = 0;
    Project(27.0, 54.1666667, e0, n0);
    return {e0, n0, 12.0, 9.0, 200.0, theta};
}

// A whole image as the frame, turned: source positions reach the right column and the
// top row.
Sheet WholeImageSheet() {
    Sheet s{"whole image, turned", {}, {{27.1, 54.08}}, {}, 110, 95, kImGray, '1', {0, 1, 2, 3}};
    double e0 = 0, n0 = 0;
    Project(27.0, 54.1, e0, n0);
    s.affine = {e0, n0, 0.0, 0.0, 120.0, 0.03};
    // Outer corners of the image, not centres of its last pixels: bottom left, top left, top
    // right, bottom right, the same order as FourCorners. Since the last column has index 109 and
    // the frame reaches 110, some output samples fall beyond the last sample and use it as its own
    // neighbour.
    const double corners[4][2] = {{0, 95}, {0, 0}, {110, 0}, {110, 95}};
    for (const auto& c : corners) {
        double e = 0, n = 0, B = 0, L = 0;
        s.affine.ToGround(c[0], c[1], e, n);
        GaussToGeoKras(e, n, B, L, kMeridian / kRefDegPerRad);
        // The inverse projection gives latitude B and longitude L in radians, while LonLat wants
        // longitude first and degrees.
        s.frame.push_back({L * kRefDegPerRad, B * kRefDegPerRad});
    }
    return s;
}

// Other tests take element 0, and the gdalwarp comparison reads its alpha as plane 1, so the first
// sheet has to stay a grey one.
std::vector<Sheet> Sheets() {
    return {
        {"grey, four frame points, turned", FourCorners(), Controls(), SheetAffine(0.04), 110, 115, kImGray, '1',
         {0, 1, 2, 3}},
        {"RGB, eight frame points, outer field 0", EightFramePoints(), Controls(), SheetAffine(-0.02), 110, 115,
         kImRGB, '0', {0, 2, 4, 6}},
        WholeImageSheet(),
        // Along the north side first: the corner search would find no corner 1, the four
        // points are the corners as they stand.
        {"four frame points from the north side", {{27.0, 54.1666667}, {27.25, 54.1666667}, {27.25, 54.0}, {27.0, 54.0}},
         Controls(), SheetAffine(0.01), 110, 115, kImGray, '1', {0, 1, 2, 3}},
    };
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // t is the foot of the perpendicular as a fraction of the segment, held to 0..1 so that points
    // past an end are measured to that end. For (13, 4) and the segment (0, 0) to (10, 0), t = 1.3
    // becomes 1 and the distance is hypot(3, 4) = 5. A segment of zero length gives the distance
    // to its point.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

struct FrameShape {
    // Flat list of easting and northing pairs with the first pair repeated at the end: four frame
    // points make ten numbers.
    std::vector<double> polygon;  // closed
    double Distance(double e, double n) const {
        double best = 1e300;
        // Steps by pairs and needs four numbers for a segment; with ten numbers i takes 0, 2, 4
        // and 6, one for each side.
        for (size_t i = 0; i + 3 < polygon.size(); i += 2)
            best = std::min(best, SegmentDistance(e, n, polygon[i], polygon[i + 1], polygon[i + 2], polygon[i + 3]));
        return best;
    }
    bool Inside(double e, double n) const {
        // The count handed to PointInPolygon is of numbers, not of points, and a result of -1
        // means outside.
        const int count = static_cast<int>(polygon.size());
        return PointInPolygon(polygon.data(), &count, e, n) != -1;
    }
};

// The extremes start reversed, so the first frame point replaces them all. P is the output pixel
// size, W and H the output size in pixels.
struct Expected {
    double minE = 1e300, minN = 1e300, maxE = -1e300, maxN = -1e300, P = 0;
    int W = 0, H = 0;
    FrameShape frame;
};

// Works out the output grid independently of the transformation. Only the frame points count
// towards the extent; the control points that follow them in pts are left out.
Expected ExpectedOf(const Sheet& s, const std::vector<Point>& pts) {
    Expected x;
    long long pxMin = LLONG_MAX, pxMax = LLONG_MIN, pyMin = LLONG_MAX, pyMax = LLONG_MIN;
    for (size_t i = 0; i < s.frame.size(); ++i) {
        x.minE = std::min(x.minE, pts[i].e), x.maxE = std::max(x.maxE, pts[i].e);
        x.minN = std::min(x.minN, pts[i].n), x.maxN = std::max(x.maxN, pts[i].n);
        // Pixel spans are taken between rounded positions, so the pixel size depends on whole
        // pixels and not on the exact ones.
        pxMin = std::min(pxMin, std::llround(pts[i].x)), pxMax = std::max(pxMax, std::llround(pts[i].x));
        pyMin = std::min(pyMin, std::llround(pts[i].y)), pyMax = std::max(pyMax, std::llround(pts[i].y));
        x.frame.polygon.push_back(pts[i].e);
        x.frame.polygon.push_back(pts[i].n);
    }
    x.frame.polygon.push_back(pts[0].e);
    x.frame.polygon.push_back(pts[0].n);
    // Ground width plus height over pixel width plus height, cut down to five decimals. Spans of
    // 16000 and 18500 over 80 and 93 pixels give 34500 / 173 = 199.421965..., kept as 199.42196.
    // The test compares this for exact equality, so even reordering the arithmetic can break it.
    x.P = std::floor((x.maxE - x.minE + x.maxN - x.minN) / double(pxMax - pxMin + pyMax - pyMin) * 100000.0) /
          100000.0;
    // Rounded up so that the grid covers the whole frame: 16000 / 199.42196 = 80.23 gives 81
    // columns. The top edge is therefore minN + H * P, which may lie above maxN.
    x.W = static_cast<int>(std::ceil((x.maxE - x.minE) / x.P));
    x.H = static_cast<int>(std::ceil((x.maxN - x.minN) / x.P));
    return x;
}

TRepPointBlock ReadBlock(const QString& path) {
    const std::vector<unsigned char> bytes = ReadBytes(path);
    TRepPointBlock b{};
    // A file shorter than a block leaves the block zeroed; the caller's checks, such as 8 points
    // expected, then fail instead of the decoder reading past the bytes.
    if (bytes.size() >= static_cast<size_t>(kRefBlockSize)) DecodeRepPointBlock(bytes.data(), b);
    return b;
}

// Each test gets its own fixture object and so its own temporary folder, removed with the fixture.
// Within a test, file names are reused and overwritten.
class RastrMapTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
};

}  // namespace

// For each sheet, writes a fitted reference, transforms a synthetic image and compares size,
// alpha, samples and transform file with values worked out from the affine. Because the samples
// are linear in position, the expected value needs no interpolation code of its own.
TEST_F(RastrMapTest, AffineSheetsGiveTheAnalyticSamplesInsideTheFrameAndTransparencyOutside) {
    for (const Sheet& s : Sheets()) {
        SCOPED_TRACE(s.name);
        const std::vector<Point> pts = PointsOf(s);
        const QString itc = Path("sheet.itc"), out = Path("Tsheet.tif");
        WriteSheetReference(s, itc, pts);
        const auto source = MakeSource(s);
        std::shared_ptr<ImImage> result;
        QRastr_Map transform(itc);
        ASSERT_EQ(transform.Transform(*source, result, out), 1);
        ASSERT_TRUE(result);
        const Expected x = ExpectedOf(s, pts);
        EXPECT_EQ(transform.PixelSize(), x.P);
        ASSERT_EQ(result->width, x.W);
        ASSERT_EQ(result->height, x.H);
        EXPECT_EQ(result->color_space, s.colorSpace);
        ASSERT_EQ(result->has_alpha, 1);

        const int planes = result->ColorPlanes();
        // Alpha follows the colour planes, so its index equals their count.
        const uint8_t* alpha = result->Plane(planes);
        int inside = 0, rightColumn = 0, topRow = 0;
        for (int l = 0; l < x.H; ++l) {
            for (int m = 0; m < x.W; ++m) {
                const size_t at = static_cast<size_t>(l) * x.W + m;
                // A sample stands for the lower left corner of its cell, and row 0 is the southern
                // edge of the output.
                const double e = x.minE + m * x.P, n = x.minN + l * x.P;
                // Near the frame either answer is fine; farther the frame decides.
                if (x.frame.Distance(e, n) >= 1.5 * x.P) {
                    const bool in = x.frame.Inside(e, n);
                    ASSERT_EQ(alpha[at], in ? 255 : 0) << l << "," << m;
                    inside += in ? 1 : 0;
                }
                if (alpha[at] == 0) {
                    // Transparent samples must also be zero in the colour planes, including those
                    // near the frame where either alpha is accepted.
                    for (int p = 0; p < planes; ++p) EXPECT_EQ(result->Plane(p)[at], 0);
                    continue;
                }
                // Every sample written is the interpolation at its source position, with
                // the right column and the top row as their own neighbours.
                double px = 0, py = 0;
                s.affine.ToPixel(e, n, px, py);
                // Turns the pixel y from the top into the source's count from the bottom: in an
                // image 115 high, y = 9 becomes 106.
                const double up = s.height - py;
                // Beyond the last sample there is nothing to interpolate with, so the position is
                // held at it: column 109.4 of a 110 wide image counts as 109.
                const double cx = std::min(px, s.width - 1.0), cy = std::min(up, s.height - 1.0);
                if (px > s.width - 1.0) ++rightColumn;
                if (up > s.height - 1.0) ++topRow;
                for (int p = 0; p < planes; ++p) {
                    const double v = SampleValue(p, cx, cy);
                    const int got = result->Plane(p)[at];
                    // Interpolated values are cut down, not rounded: 57.4 must give 57. The small
                    // tolerance covers values on a whole number, where an error in the last digits
                    // makes either 56 or 57 right.
                    EXPECT_TRUE(got >= std::floor(v - 1e-6) && got <= std::floor(v + 1e-6))
                        << "plane " << p << " at " << l << "," << m << ": " << got << " for " << v;
                }
            }
        }
        // Keeps the checks above from passing on an empty result: at least a good third of the
        // samples must have been tested as inside.
        EXPECT_GT(inside, x.W * x.H / 3);
        if (std::string(s.name) == "whole image, turned") {
            EXPECT_GT(rightColumn, 0);
            EXPECT_GT(topRow, 0);
        }

        // The transform file: the world values, the outer field, the eight points.
        const TRepPointBlock itt = ReadBlock(Path("Tsheet.itt"));
        EXPECT_TRUE(QFile::exists(Path("Tsheet.tfw")));
        // The output has outer field '1' even for the sheet whose reference says '0'.
        EXPECT_EQ(itt.OuterField, '1');
        EXPECT_EQ(itt.PointCount, 8);
        EXPECT_EQ(itt.Resolution, x.P);
        EXPECT_EQ(itt.CoefLin[0], x.P);
        EXPECT_EQ(itt.CoefLin[1], 0.0);
        // 5500000 is zone 5 in front of the false easting of 500000, added to an easting reckoned
        // from the meridian.
        EXPECT_DOUBLE_EQ(itt.CoefLin[2], 5500000.0 + x.minE);
        EXPECT_EQ(itt.CoefLin[3], 0.0);
        // Negative because the world file counts rows from the top while northing grows upwards;
        // the matching origin two lines below is the top edge.
        EXPECT_EQ(itt.CoefLin[4], -x.P);
        EXPECT_DOUBLE_EQ(itt.CoefLin[5], x.minN + x.H * x.P);
        EXPECT_EQ(itt.Degree, 0);
        EXPECT_EQ(itt.TriangleCount, 0);
        EXPECT_EQ(itt.BandCount, 0);
        // Each row holds pixel x, pixel y from the top, easting and northing, from the south-west
        // corner clockwise.
        const double imageCorners[4][4] = {{0, double(x.H), x.minE, x.minN},
                                           {0, 0, x.minE, x.minN + x.H * x.P},
                                           {double(x.W), 0, x.minE + x.W * x.P, x.minN + x.H * x.P},
                                           {double(x.W), double(x.H), x.minE + x.W * x.P, x.minN}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(itt.SrcX[k], imageCorners[k][0]);
            EXPECT_EQ(itt.SrcY[k], imageCorners[k][1]);
            double e = 0, n = 0;
            // The first four target points are longitude and latitude in degrees, so they are
            // projected before comparing, with a tolerance for the way there and back. The last
            // four, checked below, are eastings and northings in the same arrays.
            Project(itt.DstX[k], itt.DstY[k], e, n);
            EXPECT_NEAR(e, imageCorners[k][2], 0.05) << k;
            EXPECT_NEAR(n, imageCorners[k][3], 0.05) << k;
        }
        for (int k = 0; k < 4; ++k) {
            const Point& c = pts[s.corners[k]];
            // The frame corner is moved to the grid corner below it, unless it lies within 0.05 of
            // the next one: 81.97 gives 82, 81.90 gives 81.
            const double col = std::floor((c.e - x.minE) / x.P + 0.05);
            const double row = std::floor((c.n - x.minN) / x.P + 0.05);
            EXPECT_EQ(itt.SrcX[4 + k], col) << k;
            // `row` counts from the bottom and the stored y from the top, so a corner on the
            // southern edge, row 0, has y = H.
            EXPECT_EQ(itt.SrcY[4 + k], x.H - row) << k;
            EXPECT_DOUBLE_EQ(itt.DstX[4 + k], x.minE + col * x.P) << k;
            EXPECT_DOUBLE_EQ(itt.DstY[4 + k], x.minN + row * x.P) << k;
        }
        for (int k = 0; k < 4; ++k) EXPECT_EQ(transform.FrameCorners()[k], s.corners[k]);
    }
}

// The reference is fitted on 27 degrees and only its stored meridian is changed afterwards. The
// test therefore looks at the easting origin alone, not at the samples.
TEST_F(RastrMapTest, ZoneOfTheWorldFileFollowsTheMeridian) {
    Sheet s = Sheets()[0];
    const std::vector<Point> pts = PointsOf(s);
    WriteSheetReference(s, Path("m.itc"), pts);
    // The same points on 33 degrees: zone 6.
    std::vector<unsigned char> bytes = ReadBytes(Path("m.itc"));
    TRepPointBlock b{};
    DecodeRepPointBlock(bytes.data(), b);
    b.AxialMeridian = 33.0 / kRefDegPerRad;
    // Overwrites the block at the head of the bytes; what follows it stays as fitted.
    EncodeRepPointBlock(b, bytes.data());
    WriteBytes(Path("m.itc"), bytes);
    std::shared_ptr<ImImage> result;
    QRastr_Map transform(Path("m.itc"));
    ASSERT_EQ(transform.Transform(*MakeSource(s), result, Path("m.tif")), 1);
    double minE = 1e300;
    for (const LonLat& g : s.frame) {
        double e = 0, n = 0;
        // Reckoned from 33 degrees the frame lies about six degrees west, so minE is strongly
        // negative; the world file origin is still 6500000 plus that value.
        GeoToGaussKras(g.lat / kRefDegPerRad, g.lon / kRefDegPerRad, 33.0 / kRefDegPerRad, e, n);
        minE = std::min(minE, e);
    }
    EXPECT_DOUBLE_EQ(ReadBlock(Path("m.itt")).CoefLin[2], 6500000.0 + minE);
}

// The zone a world file's false easting names for an axial meridian, and whether the
// meridian is that zone's own, so that eastings reckoned from it lie where the ground is;
// a western meridian is the eastern one a full turn on.
TEST(AxialMeridianZone, ZoneOwnMeridiansOnly) {
    // The zone is the whole part of (degrees + 3) / 6 after a western meridian is brought round,
    // and 0 where no zone from 1 to 60 results. 30 gives 5.5, so zone 5, but it is not that zone's
    // own meridian of 27; -27 becomes 333 and gives 56. Differences of 1e-9 degrees are forgiven,
    // 1e-4 are not.
    const struct {
        double degrees;
        int64_t zone;
        bool own;
    } cases[] = {
        {27.0, 5, true},         {33.0, 6, true},   {3.0, 1, true},         {357.0, 60, true},
        {30.0, 5, false},        {33.5, 6, false},  {24.0, 4, false},       {0.0, 0, false},
        {363.0, 0, false},       {33.0 + 1e-9, 6, true}, {33.0 - 1e-9, 6, true},
        {33.0 + 1e-4, 6, false},
        // West of Greenwich: the same meridians counted the other way (zone 60's 357 as -3).
        {-3.0, 60, true},        {-27.0, 56, true}, {-30.0, 55, false},     {-357.0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(ZoneOfAxialMeridian(c.degrees / kRefDegPerRad), c.zone);
        EXPECT_EQ(IsZoneAxialMeridian(c.degrees / kRefDegPerRad), c.own);
    }
    // Such values have no whole number to convert to, which C++ leaves undefined for a cast, so
    // they must be answered with 0.
    for (double odd : {double(NAN), double(INFINITY), -7.6e153}) {
        EXPECT_EQ(ZoneOfAxialMeridian(odd), 0);
        EXPECT_FALSE(IsZoneAxialMeridian(odd));
    }
}

TEST_F(RastrMapTest, UnsoundReferencesAreRefusedAndNothingIsWritten) {
    // A hand-made file of four frame points and a control point, without triangles.
    auto parts = [](std::vector<RefPoint> pts, int16_t frame) {
        ItcParts p;
        p.block = MakeBlock('R', '1', 1, pts, frame);
        // Two zeros for each point, so that the section has the length the point count calls for.
        p.fitPoints.assign(2 * pts.size(), 0.0);
        return p;
    };
    const std::vector<RefPoint> good = {{10, 90, 27.0, 54.0}, {10, 10, 27.0, 54.1}, {110, 10, 27.2, 54.1},
                                        {110, 90, 27.2, 54.0}, {60, 50, 27.1, 54.05}};
    struct Case {
        const char* name;
        std::function<std::vector<unsigned char>()> bytes;
        // 1 is success, -9 a file that reads but whose contents cannot be used, -1 a file that
        // cannot be read as a reference at all.
        int expected;
    };
    const std::vector<Case> cases = {
        {"no triangles: accepted", [&] { return BuildItc(parts(good, 4)); }, 1},
        {"frame points at one place",
         [&] {
             return BuildItc(parts({{10, 10, 27.0, 54.1}, {10, 10, 27.0, 54.1}, {10, 10, 27.0, 54.1},
                                    {10, 10, 27.0, 54.1}, {60, 50, 27.1, 54.05}},
                                   4));
         },
         -9},
        {"frame at one pixel",
         [&] {
             // The ground positions differ but all pixels coincide, so the pixel spans that divide
             // the pixel size are zero.
             return BuildItc(parts({{10, 10, 27.0, 54.1}, {10, 10, 27.0, 54.0}, {10, 10, 27.2, 54.0},
                                    {10, 10, 27.2, 54.1}, {60, 50, 27.1, 54.05}},
                                   4));
         },
         -9},
        {"frame corners not found",
         [&] {
             // All five points are declared as frame points on purpose: exactly four would be
             // taken as the corners as they stand, without a search that could fail.
             return BuildItc(parts({{10, 10, 27.0, 54.1}, {10, 90, 27.01, 54.0}, {110, 90, 27.2, 54.01},
                                    {110, 10, 27.21, 54.1}, {60, 5, 27.1, 54.11}},
                                   5));
         },
         -9},
        {"three frame points", [&] { return BuildItc(parts(good, 3)); }, -9},
        {"more frame points than points", [&] { return BuildItc(parts(good, 6)); }, -9},
        {"axial meridian beyond a turn",
         [&] {
             ItcParts p = parts(good, 4);
             p.block.AxialMeridian = -7.6e153;
             return BuildItc(p);
         },
         -9},
        {"axial meridian between two zones",
         [&] {
             ItcParts p = parts(good, 4);
             // Halfway between 27 and 33, the own meridians of zones 5 and 6, so no zone's false
             // easting would fit.
             p.block.AxialMeridian = 30.0 / kRefDegPerRad;
             return BuildItc(p);
         },
         -9},
        {"251 points",
         [&] {
             ItcParts p = parts(good, 4);
             p.block.PointCount = 251;
             return BuildItc(p);
         },
         -9},
        {"triangle index out of range",
         [&] {
             ItcParts p = parts(good, 4);
             p.block.TriangleCount = 1;
             // Only points 0 to 4 exist.
             p.triangles = {0, 1, 7};
             return BuildItc(p);
         },
         -9},
        {"band entry out of range",
         [&] {
             ItcParts p = parts(good, 4);
             p.block.TriangleCount = 1;
             p.block.BandCount = 1;
             p.triangles = {0, 1, 2};
             p.bands = {TRefBand{0, 1, 1}};
             // With a single triangle the only valid entry is 0.
             p.lists = {{3}};
             return BuildItc(p);
         },
         -9},
        {"short block", [&] { return std::vector<unsigned char>(100, 0); }, -1},
        {"cut trailer",
         [&] {
             std::vector<unsigned char> b = BuildItc(parts(good, 4));
             b.resize(b.size() + 40, 0);
             return b;
         },
         -1},
    };
    ImImage source = *ImImageCreate(120, 100, kImGray);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString itc = Path("r.itc"), out = Path("Tr.tif");
        // The first case is accepted and leaves its output behind; without removing it, the later
        // checks that nothing was written would fail.
        QFile::remove(out);
        QFile::remove(Path("Tr.itt"));
        WriteBytes(itc, c.bytes());
        std::shared_ptr<ImImage> result;
        QRastr_Map transform(itc);
        EXPECT_EQ(transform.Transform(source, result, out), c.expected);
        EXPECT_EQ(QFile::exists(out), c.expected == 1);
        EXPECT_EQ(QFile::exists(Path("Tr.itt")), c.expected == 1);
        if (c.expected != 1) {
            EXPECT_FALSE(result);
        }
    }
    std::shared_ptr<ImImage> result;
    QRastr_Map missing(Path("none.itc"));
    EXPECT_EQ(missing.Transform(source, result, Path("Tn.tif")), -1);
    // The converter still wants triangles.
    WriteBytes(Path("r.itc"), BuildItc(parts(good, 4)));
    // The same bytes that QRastr_Map accepted in the first case are refused here with -9.
    QCoor_Pr converter(Path("r.itc"));
    EXPECT_EQ(converter.ReadRefFile(), -9);
}

TEST_F(RastrMapTest, CorrectionReproducesReferencePointsAndKeepsTheFitElsewhere) {
    // Pixels a few pixels off the affine: the fit no longer passes through them.
    Sheet s = Sheets()[0];
    std::vector<Point> pts = PointsOf(s);
    for (size_t i = 0; i < pts.size(); ++i) {
        // Shifts x by -1, 0.5 or 2 and y by -0.5 or 1.5 in cycles of three and two, a pattern the
        // fit cannot absorb. Point 4 moves by (0.5, -0.5).
        pts[i].x += (i % 3) * 1.5 - 1.0;
        pts[i].y += (i % 2) * 2.0 - 0.5;
    }
    WriteSheetReference(s, Path("c.itc"), pts);
    QRastr_Map transform(Path("c.itc"));
    const auto source = MakeSource(s);
    // Prepare comes before Predict and CorrectByTriangle, which are called here directly without a
    // full Transform.
    ASSERT_EQ(transform.Prepare(*source), 1);
    for (size_t i = 0; i < pts.size(); ++i) {
        double x = 0, y = 0;
        transform.Predict(pts[i].e, pts[i].n, x, y);
        // Shows that the fit alone misses the point, so the agreement below is the work of the
        // correction. CorrectByTriangle changes x and y in place, starting from what Predict left
        // there.
        EXPECT_GT(std::hypot(x - pts[i].x, y - pts[i].y), 0.1) << i;
        EXPECT_TRUE(transform.CorrectByTriangle(pts[i].e, pts[i].n, x, y)) << i;
        EXPECT_NEAR(x, pts[i].x, 1e-6) << i;
        EXPECT_NEAR(y, pts[i].y, 1e-6) << i;
    }
    // Outside every triangle (outside the frame) the fit stands.
    double x = 0, y = 0;
    transform.Predict(pts[0].e - 5000, pts[0].n + 5000, x, y);
    double cx = x, cy = y;
    EXPECT_FALSE(transform.CorrectByTriangle(pts[0].e - 5000, pts[0].n + 5000, cx, cy));
    EXPECT_EQ(cx, x);
    EXPECT_EQ(cy, y);

    // A degenerate triangle searched first keeps the fitted position at its corner.
    std::vector<unsigned char> bytes = ReadBytes(Path("c.itc"));
    QCoor_Pr read(Path("c.itc"));
    ASSERT_EQ(read.ReadRefFile(), 1);
    ItcParts parts;
    parts.block = *read.Block();
    parts.triangles = read.Triangles();
    // Corner 0 appears twice, so the triangle has no area and cannot give interpolation weights.
    // The triangle count, the band's count and its list below all have to grow with it, or the
    // file would contradict itself.
    parts.triangles.insert(parts.triangles.end(), {0, 0, 2});
    parts.block.TriangleCount += 1;
    parts.fitPoints = read.FitPoints();
    parts.bands = read.Bands();
    parts.lists = read.BandLists();
    parts.bands.back().count += 1;
    // The count has already been raised, so count - 1 is the index of the new triangle. If a sound
    // triangle were met before it at point 0, the position would move and the exact comparison
    // below would fail.
    parts.lists.back().push_back(parts.block.TriangleCount - 1);
    // The cubic part is optional: Cubic() gives null when the reference has none.
    if (read.Cubic()) parts.cubic.assign(read.Cubic(), read.Cubic() + kRefCubicCount);
    WriteBytes(Path("d.itc"), BuildItc(parts));
    QRastr_Map degenerate(Path("d.itc"));
    ASSERT_EQ(degenerate.Prepare(*source), 1);
    degenerate.Predict(pts[0].e, pts[0].n, x, y);
    cx = x, cy = y;
    // True although the position is unchanged: the result tells that a triangle was found, not
    // that it moved anything.
    EXPECT_TRUE(degenerate.CorrectByTriangle(pts[0].e, pts[0].n, cx, cy));
    EXPECT_EQ(cx, x);
    EXPECT_EQ(cy, y);
    std::shared_ptr<ImImage> result;
    EXPECT_EQ(degenerate.Transform(*source, result, Path("Td.tif")), 1);
}

namespace {

// Arguments go to the program as a list, without a shell, so paths with spaces need no quoting. A
// program that is not installed gives false at the start.
bool RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) return false;
    p.waitForFinished(120000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

// Gives GDAL the same points and the same output grid, then compares sample by sample. The test is
// skipped when gdal_translate fails, but once that has run, a failing gdalwarp is a failure.
TEST_F(RastrMapTest, AgreesWithGdalwarpOnTheSamePoints) {
    const Sheet s = Sheets()[0];
    const std::vector<Point> pts = PointsOf(s);
    WriteSheetReference(s, Path("g.itc"), pts);
    const auto source = MakeSource(s);
    std::shared_ptr<ImImage> ours;
    QRastr_Map transform(Path("g.itc"));
    ASSERT_EQ(transform.Transform(*source, ours, Path("Tg.tif")), 1);
    const Expected x = ExpectedOf(s, pts);

    ASSERT_EQ(ImFileSave(Path("src.tif"), "TIFF", *source), 1);
    QStringList translate = {"-q"};
    for (const Point& p : pts)
        translate << "-gcp" << QString::number(p.x, 'f', 6) << QString::number(p.y, 'f', 6)
                  << QString::number(p.e, 'f', 4) << QString::number(p.n, 'f', 4);
    translate << Path("src.tif") << Path("gcp.tif");
    if (!RunTool("gdal_translate", translate)) GTEST_SKIP() << "gdal_translate does not run";
    // Five decimals lose nothing, as the pixel size was cut to five.
    const QString P = QString::number(x.P, 'f', 5);
    // Order 1 matches the affine sheet. Fixing both pixel size and extent makes gdalwarp produce
    // the same W by H grid, which the size checks below rely on, and -dstalpha adds the alpha read
    // as band 2.
    ASSERT_TRUE(RunTool("gdalwarp", {"-q", "-order", "1", "-r", "bilinear", "-dstalpha", "-tr", P, P, "-te",
                                     QString::number(x.minE, 'f', 6), QString::number(x.minN, 'f', 6),
                                     QString::number(x.minE + x.W * x.P, 'f', 6),
                                     QString::number(x.minN + x.H * x.P, 'f', 6), Path("gcp.tif"),
                                     Path("warped.tif")}));
    GDALAllRegister();
    GDALDatasetH ds = GDALOpen(QFile::encodeName(Path("warped.tif")).constData(), GA_ReadOnly);
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(GDALGetRasterXSize(ds), x.W);
    ASSERT_EQ(GDALGetRasterYSize(ds), x.H);
    std::vector<uint8_t> value(static_cast<size_t>(x.W) * x.H), alpha(value.size());
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, x.W, x.H, value.data(), x.W, x.H, GDT_Byte, 0,
                           0),
              CE_None);
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 2), GF_Read, 0, 0, x.W, x.H, alpha.data(), x.W, x.H, GDT_Byte, 0,
                           0),
              CE_None);
    GDALClose(ds);

    // Ours samples at pixel corners, gdalwarp at pixel centres: every sample of ours away
    // from the frame has one of gdalwarp's within one pixel and one level.
    int compared = 0, unmatched = 0;
    const uint8_t* ourAlpha = ours->Plane(1);
    // The outermost rows and columns are left out so that the neighbours one step away stay inside
    // the arrays.
    for (int l = 1; l + 1 < x.H; ++l) {
        for (int m = 1; m + 1 < x.W; ++m) {
            const double e = x.minE + m * x.P, n = x.minN + l * x.P;
            if (x.frame.Distance(e, n) < 3 * x.P || !x.frame.Inside(e, n)) continue;
            const int v = ours->Plane(0)[static_cast<size_t>(l) * x.W + m];
            ASSERT_EQ(ourAlpha[static_cast<size_t>(l) * x.W + m], 255);
            bool match = false;
            // With H = 93, row 1 from the bottom is row 91 from the top.
            const int row = x.H - 1 - l;  // gdal's rows from the top
            for (int dr = -1; dr <= 1 && !match; ++dr)
                for (int dm = -1; dm <= 1 && !match; ++dm) {
                    const size_t at = static_cast<size_t>(row + dr) * x.W + (m + dm);
                    // Half a pixel in both directions changes x + up by about one level, so a
                    // neighbour within one level counts, provided gdalwarp filled it.
                    match = alpha[at] > 0 && std::abs(int(value[at]) - v) <= 1;
                }
            ++compared;
            if (!match) ++unmatched;
        }
    }
    // Without this, a frame test that rejected everything would leave unmatched at 0 and pass.
    EXPECT_GT(compared, x.W * x.H / 3);
    EXPECT_EQ(unmatched, 0);
}

}  // namespace test_rastr_map_cases
