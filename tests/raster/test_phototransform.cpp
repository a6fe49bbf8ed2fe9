// The photo transformation: outline, turn, proposed resolution, size limit and the resampled
// output with its world and transform files, on photos whose pixel-to-ground map is a known
// affine (the triangle correction is then the identity, and every output sample has an
// analytic value).

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include "geodesy/projections.h"
#include "raster/imimage.h"
#include "raster/qblock_pr.h"
#include "raster/qtransfrm.h"
#include "raster/trepointblock.h"
#include "raster/worldfile.h"
#include "reffixtures.h"
#include <cpl_conv.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

namespace test_phototransform_cases {

namespace {

// A photo laid on the ground by e = e0 + s (cos f x + sin f y), n = n0 + s (sin f x - cos f y),
// x the column and y the row from the top, on the axial meridian of 27 degrees.
struct PhotoGround {
    double e0 = 0.0;  // easting from the axial meridian
    double n0 = 6100000.0;
    double s = 1.0;  // metres per pixel
    double f = 0.0;  // turn of the photo, radians

    void Ground(double x, double y, double& e, double& n) const {
        e = e0 + s * (std::cos(f) * x + std::sin(f) * y);
        n = n0 + s * (std::sin(f) * x - std::cos(f) * y);
    }
    void Pixel(double e, double n, double& x, double& y) const {
        const double de = (e - e0) / s, dn = (n - n0) / s;
        x = std::cos(f) * de + std::sin(f) * dn;
        y = std::sin(f) * de - std::cos(f) * dn;
    }
    RefPoint Point(double x, double y) const {
        double e = 0, n = 0, B = 0, L = 0;
        Ground(x, y, e, n);
        GaussToGeoKras(e, n, B, L, 27.0 / kRefDegPerRad);
        return {x, y, L * kRefDegPerRad, B * kRefDegPerRad};
    }
};

// The corners of a w x h photo and a few points inside, as the binding dialog would have them.
std::vector<RefPoint> GridPoints(const PhotoGround& g, int w, int h) {
    std::vector<RefPoint> pts;
    for (double fy : {0.0, 0.37, 0.71, 1.0})
        for (double fx : {0.0, 0.43, 0.81, 1.0}) pts.push_back(g.Point(fx * w, fy * h));
    return pts;
}

// Writes the fitted reference file of the points; its path.
QString WriteReference(const QTemporaryDir& dir, const char* name, const std::vector<RefPoint>& pts) {
    TRepPointBlock block = MakeBlock('S', '1', 1, pts);
    const QString path = dir.filePath(name);
    QBlock_Pr fit(path);
    fit.block = &block;
    EXPECT_EQ(fit.Fit(), 1);
    return path;
}

// A grey photo whose sample at column c, row r from the top is the given function.
template <typename F>
ImImage GreyPhoto(int w, int h, F sample) {
    ImImage im;
    im.width = w;
    im.height = h;
    im.color_space = kImGray;
    im.data.resize(size_t(w) * size_t(h));
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) im.data[size_t(h - 1 - r) * size_t(w) + size_t(c)] = uint8_t(sample(c, r));
    return im;
}

}  // namespace

TEST(PhotoTransform, ControlPointNearACornerStandsForIt) {
    QTemporaryDir dir;
    const PhotoGround g{0.0, 6100000.0, 2.0, 0.3};
    const int w = 400, h = 300;
    struct Case {
        const char* name;
        double x, y;  // the control point by corner (0, 0)
        bool replaces;
    };
    const Case cases[] = {
        {"within reach", 1.4, 1.49, true},
        {"at 1.5 in x", 1.5, 0.0, false},
        {"at 1.5 in y", 0.0, -1.5, false},
        {"on the corner", 0.0, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RefPoint> pts = {g.Point(c.x, c.y), g.Point(120, 40), g.Point(300, 260), g.Point(50, 200),
                                     g.Point(w, h)};
        const QString path = WriteReference(dir, "corner.itc", pts);
        QTransfrm t(path);
        double proposal = 0;
        ASSERT_EQ(t.ProposeResolution(GreyPhoto(w, h, [](int, int) { return 0; }), proposal), 1);
        // Corner (w, h) always has its point; (w, 0) and (0, h) never.
        EXPECT_EQ(t.WorkingCount(), int(pts.size()) + (c.replaces ? 2 : 3));
        const double* px = t.PixelOutline();
        EXPECT_DOUBLE_EQ(px[0], c.replaces ? c.x : 0.0);
        EXPECT_DOUBLE_EQ(px[1], c.replaces ? c.y : 0.0);
        EXPECT_DOUBLE_EQ(px[4], w);
        EXPECT_DOUBLE_EQ(px[5], h);
        EXPECT_DOUBLE_EQ(px[8], px[0]);
        EXPECT_DOUBLE_EQ(px[9], px[1]);
        // An added corner lies where the three-point affine puts it (within the centimetres
        // the projection truncates to).
        double e = 0, n = 0;
        g.Ground(w, 0, e, n);
        EXPECT_NEAR(t.PlaneOutline()[2], e, 0.05);
        EXPECT_NEAR(t.PlaneOutline()[3], n, 0.05);
    }
}

TEST(PhotoTransform, TurnFollowsTheParallelsAwayFromTheAxialMeridian) {
    QTemporaryDir dir;
    const int w = 500, h = 400;
    struct Case {
        const char* name;
        double e0;
        double lowest, highest;  // |turn| in radians
    };
    // At 55 degrees north the meridians converge by about sin 55 = 0.82 of the longitude difference.
    const Case cases[] = {
        {"on the axial meridian", -250.0, 0.0, 2e-5},
        {"100 km east", 100000.0, 0.019, 0.027},
        {"170 km west", -170000.0, 0.033, 0.045},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PhotoGround g{c.e0, 6100000.0, 1.0, 0.0};
        const QString path = WriteReference(dir, "turn.itc", GridPoints(g, w, h));
        QTransfrm t(path);
        double proposal = 0;
        ASSERT_EQ(t.ProposeResolution(GreyPhoto(w, h, [](int, int) { return 0; }), proposal), 1);
        EXPECT_GE(std::fabs(t.Turn()), c.lowest);
        EXPECT_LE(std::fabs(t.Turn()), c.highest);
        // East of the meridian the parallels rise eastwards in the plane, west of it they fall.
        if (c.e0 > 0) { EXPECT_GT(t.Turn(), 0.0); }
        if (c.e0 < -1000) { EXPECT_LT(t.Turn(), 0.0); }
    }
}

TEST(PhotoTransform, ProposalIsTheFinerGroundSamplingDistanceInWholeCentimetres) {
    QTemporaryDir dir;
    struct Case {
        double s;
        int w, h;
        double proposal;
    };
    const Case cases[] = {{0.987, 1000, 800, 0.98}, {2.5, 300, 200, 2.5}, {0.004, 500, 500, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        const PhotoGround g{-0.5 * c.s * c.w, 6100000.0, c.s, 0.0};
        QTransfrm t(WriteReference(dir, "gsd.itc", GridPoints(g, c.w, c.h)));
        double proposal = 0;
        ASSERT_EQ(t.ProposeResolution(GreyPhoto(c.w, c.h, [](int, int) { return 0; }), proposal), 1);
        EXPECT_DOUBLE_EQ(proposal, c.proposal + 1e-13);
    }
}

TEST(PhotoTransform, RefusalsBeforeAnythingIsMade) {
    QTemporaryDir dir;
    const PhotoGround g{0.0, 6100000.0, 1.0, 0.2};
    const ImImage photo = GreyPhoto(100, 80, [](int, int) { return 1; });
    std::shared_ptr<ImImage> slot;

    // Points on one line span no triangle: no affine of the photo can be had.
    ItcParts parts = SmallValidParts();
    parts.block = MakeBlock('S', '1', 1, {g.Point(0, 0), g.Point(10, 10), g.Point(50, 50)});
    parts.block.TriangleCount = 1;
    parts.block.BandCount = 1;
    const QString line = dir.filePath("line.itc");
    WriteBytes(line, BuildItc(parts));
    QTransfrm collinear(line);
    double proposal = -1;
    EXPECT_EQ(collinear.ProposeResolution(photo, proposal), -9);
    EXPECT_EQ(collinear.TryOutputSize(photo, slot, 1.0), -9);
    EXPECT_EQ(collinear.Transform(photo, slot, dir.filePath("T.tif"), 1.0), -9);
    EXPECT_FALSE(slot);
    EXPECT_FALSE(QFile::exists(dir.filePath("T.tif")));

    QTransfrm missing(dir.filePath("none.itc"));
    EXPECT_EQ(missing.ProposeResolution(photo, proposal), -1);
    EXPECT_EQ(missing.ReferenceBlock(), nullptr);

    // The same sound points on the meridian 30, between zones 5 and 6: the world file's
    // false easting would be zone 5's, on eastings reckoned from 30 degrees.
    ItcParts between = SmallValidParts();
    between.block = MakeBlock('S', '1', 1, GridPoints(g, 100, 80));
    between.block.AxialMeridian = 30.0 / kRefDegPerRad;
    QBlock_Pr fit(dir.filePath("between.itc"));
    fit.block = &between.block;
    ASSERT_EQ(fit.Fit(), 1);
    QTransfrm midway(dir.filePath("between.itc"));
    EXPECT_EQ(midway.ProposeResolution(photo, proposal), -9);
    ASSERT_NE(midway.ReferenceBlock(), nullptr);
    EXPECT_DOUBLE_EQ(midway.ReferenceBlock()->AxialMeridian * kRefDegPerRad, 30.0);
    EXPECT_EQ(midway.Transform(photo, slot, dir.filePath("T.tif"), 1.0), -9);
    EXPECT_FALSE(slot);
    EXPECT_FALSE(QFile::exists(dir.filePath("T.tif")));

    // Over the imaging layer's limit the size is refused without allocating.
    QTransfrm t(WriteReference(dir, "ok.itc", GridPoints(g, 100, 80)));
    ASSERT_EQ(t.ProposeResolution(photo, proposal), 1);
    EXPECT_EQ(t.TryOutputSize(photo, slot, proposal), 1);
    EXPECT_EQ(t.TryOutputSize(photo, slot, 1e-4), -4);
    EXPECT_EQ(t.TryOutputSize(photo, slot, 0.0), -4);
    EXPECT_EQ(t.TryOutputSize(photo, slot, -1.0), -4);
    EXPECT_FALSE(slot);
    EXPECT_EQ(t.Transform(photo, slot, dir.filePath("T.tif"), 1e-4), -4);
    EXPECT_FALSE(slot);
}

TEST(PhotoTransform, OutputSamplesWorldFileAndCorners) {
    QTemporaryDir dir;
    const int w = 120, h = 90;
    struct Case {
        const char* name;
        PhotoGround g;
    };
    const Case cases[] = {
        {"north-up on the meridian", {-240.0, 6100000.0, 2.0, 0.0}},
        {"turned photo away from the meridian", {150000.0, 6000000.0, 2.0, 0.35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteReference(dir, "scene.itc", GridPoints(c.g, w, h));
        const ImImage uniform = GreyPhoto(w, h, [](int, int) { return 200; });
        // Exactly linear: bilinear interpolation reproduces it up to the truncation of the result.
        const ImImage ramp = GreyPhoto(w, h, [](int col, int row) { return col + row; });

        // A uniform area of 200 comes out as its negative, 55; outside the outline alpha is 0.
        {
            QTransfrm t(path);
            double proposal = 0;
            ASSERT_EQ(t.ProposeResolution(uniform, proposal), 1);
            std::shared_ptr<ImImage> out;
            ASSERT_EQ(t.Transform(uniform, out, dir.filePath("U.tif"), proposal), 1);
            ASSERT_TRUE(out);
            size_t inside = 0, outside = 0;
            for (size_t i = 0; i < out->PlaneSize(); ++i) {
                if (out->Plane(1)[i] == 255) {
                    ++inside;
                    ASSERT_EQ(out->Plane(0)[i], 55) << i;
                } else {
                    ++outside;
                    ASSERT_EQ(out->Plane(1)[i], 0);
                    ASSERT_EQ(out->Plane(0)[i], 0);
                }
            }
            EXPECT_GT(inside, out->PlaneSize() / 3);
            if (c.g.f != 0.0) { EXPECT_GT(outside, out->PlaneSize() / 10); }
        }

        // Every inner output pixel has the negative of the ramp's value at the photo position of
        // its ground point.
        QTransfrm t(path);
        double proposal = 0;
        ASSERT_EQ(t.ProposeResolution(ramp, proposal), 1);
        const double r = proposal;
        std::shared_ptr<ImImage> out;
        const QString outName = dir.filePath("T.tif");
        ASSERT_EQ(t.Transform(ramp, out, outName, r), 1);
        const TRepPointBlock& ob = t.OutputBlock();
        const double* a = ob.CoefLin;
        // The world file: pixel size along the turned rows, 27 degrees is zone 5.
        EXPECT_NEAR(a[0], r * t.TurnCos(), 1e-12);
        EXPECT_NEAR(a[1], r * t.TurnSin(), 1e-12);
        EXPECT_NEAR(a[3], r * t.TurnSin(), 1e-12);
        EXPECT_NEAR(a[4], -r * t.TurnCos(), 1e-12);
        EXPECT_DOUBLE_EQ(ob.Resolution, r);
        EXPECT_EQ(ob.OuterField, '1');
        EXPECT_EQ(ob.PointCount, 4);
        const double X0 = a[2] - 5500000.0, Y0 = a[5];
        int checked = 0;
        for (int row = 0; row < out->height; ++row)
            for (int col = 0; col < out->width; ++col) {
                const size_t at = size_t(out->height - 1 - row) * size_t(out->width) + size_t(col);
                if (out->Plane(1)[at] != 255) continue;
                // The output pixel's lower-left corner on the ground, then its photo position.
                const double e = a[0] * col + a[1] * (row + 1) + X0;
                const double n = a[3] * col + a[4] * (row + 1) + Y0;
                double x = 0, y = 0;
                c.g.Pixel(e, n, x, y);
                if (x < 1 || y < 2 || x > w - 2 || y > h - 1) continue;  // edges clamp their neighbours
                const double expected = x + (y - 1);
                const int value = 255 - out->Plane(0)[at];
                ASSERT_LE(value, expected + 0.02) << col << " " << row;
                ASSERT_GT(value, expected - 1.02) << col << " " << row;
                ++checked;
            }
        EXPECT_GT(checked, 800);

        // The ".itt" corners in degrees, the ".tfw" and the image on disk.
        const double corners[4][2] = {{0, double(out->height)}, {0, 0}, {double(out->width), 0},
                                      {double(out->width), double(out->height)}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(ob.SrcX[k], corners[k][0]);
            EXPECT_EQ(ob.SrcY[k], corners[k][1]);
            double B = 0, L = 0;
            GaussToGeoKras(a[0] * corners[k][0] + a[1] * corners[k][1] + X0,
                           a[3] * corners[k][0] + a[4] * corners[k][1] + Y0, B, L, 27.0 / kRefDegPerRad);
            EXPECT_NEAR(ob.DstX[k], L * kRefDegPerRad, 1e-12);
            EXPECT_NEAR(ob.DstY[k], B * kRefDegPerRad, 1e-12);
        }
        EXPECT_GT(ob.DstY[1], ob.DstY[0]);  // the top corner is north of the bottom one
        double world[6] = {};
        ASSERT_EQ(ReadWorldFile(dir.filePath("T.tfw"), world, 6, nullptr), 1);
        // The file's lines are A, D, B, E, C, F.
        const int order[6] = {0, 3, 1, 4, 2, 5};
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(world[k], a[order[k]], 1e-6);
        const std::vector<unsigned char> itt = ReadBytes(dir.filePath("T.itt"));
        ASSERT_EQ(itt.size(), size_t(kRefBlockSize));
        TRepPointBlock read{};
        DecodeRepPointBlock(itt.data(), read);
        EXPECT_EQ(read.PointCount, 4);
        EXPECT_DOUBLE_EQ(read.DstY[1], ob.DstY[1]);
        std::shared_ptr<ImImage> back;
        ASSERT_EQ(ImFileRead(outName, back), 1);
        EXPECT_EQ(back->width, out->width);
        EXPECT_EQ(back->data, out->data);
        // One run per object.
        EXPECT_EQ(t.Transform(ramp, out, dir.filePath("again.tif"), r), -9);
    }
}

// gdalwarp on the same pixels and points, at the same resolution and extent: with the turn near
// 0 both grids coincide. GDAL samples pixel centres and we sample pixel corners, so on a ramp of
// one level a pixel the two agree within one pixel's step plus one level of truncation.
TEST(PhotoTransform, AgreesWithGdalwarpForATurnNearZero) {
    QTemporaryDir dir;
    const int w = 160, h = 120;
    const PhotoGround g{-160.0, 6100000.0, 2.0, 0.0};
    const std::vector<RefPoint> pts = GridPoints(g, w, h);
    const QString itc = WriteReference(dir, "cross.itc", pts);
    const ImImage ramp = GreyPhoto(w, h, [](int col, int row) { return col + row / 2; });
    QTransfrm t(itc);
    double r = 0;
    ASSERT_EQ(t.ProposeResolution(ramp, r), 1);
    ASSERT_LT(std::fabs(t.Turn()), 1e-5);
    std::shared_ptr<ImImage> ours;
    ASSERT_EQ(t.Transform(ramp, ours, dir.filePath("T.tif"), r), 1);
    const double* a = t.OutputBlock().CoefLin;
    const double X0 = a[2] - 5500000.0, Y0 = a[5];

    GDALAllRegister();
    GDALDatasetH src = GDALCreate(GDALGetDriverByName("MEM"), "", w, h, 1, GDT_Byte, nullptr);
    std::vector<uint8_t> rows(size_t(w) * size_t(h));
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) rows[size_t(row) * size_t(w) + size_t(col)] = uint8_t(col + row / 2);
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(src, 1), GF_Write, 0, 0, w, h, rows.data(), w, h, GDT_Byte, 0, 0),
              CE_None);
    std::vector<GDAL_GCP> gcps(pts.size());
    GDALInitGCPs(int(gcps.size()), gcps.data());
    for (size_t i = 0; i < pts.size(); ++i) {
        double e = 0, n = 0;
        GeoToGaussKras(pts[i].dy / kRefDegPerRad, pts[i].dx / kRefDegPerRad, 27.0 / kRefDegPerRad, e, n);
        gcps[i].dfGCPPixel = pts[i].sx;
        gcps[i].dfGCPLine = pts[i].sy;
        gcps[i].dfGCPX = e;
        gcps[i].dfGCPY = n;
    }
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromProj4(srs, "+proj=tmerc +lat_0=0 +lon_0=27 +k=1 +x_0=0 +y_0=0 +ellps=krass +units=m +no_defs");
    char* wkt = nullptr;
    OSRExportToWkt(srs, &wkt);
    GDALSetGCPs(src, int(gcps.size()), gcps.data(), wkt);
    const std::string tr = std::to_string(r);
    const std::string te[4] = {std::to_string(X0), std::to_string(Y0 - ours->height * r),
                               std::to_string(X0 + ours->width * r), std::to_string(Y0)};
    const char* args[] = {"-of", "MEM", "-order", "1", "-r", "bilinear", "-tr", tr.c_str(), tr.c_str(),
                          "-te", te[0].c_str(), te[1].c_str(), te[2].c_str(), te[3].c_str(), "-dstalpha", nullptr};
    GDALWarpAppOptions* options = GDALWarpAppOptionsNew(const_cast<char**>(args), nullptr);
    int usage = 0;
    GDALDatasetH warped = GDALWarp("", nullptr, 1, &src, options, &usage);
    ASSERT_TRUE(warped);
    ASSERT_EQ(GDALGetRasterXSize(warped), ours->width);
    ASSERT_EQ(GDALGetRasterYSize(warped), ours->height);
    const int W = ours->width, H = ours->height;
    std::vector<uint8_t> value(size_t(W) * size_t(H)), alpha(size_t(W) * size_t(H));
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(warped, 1), GF_Read, 0, 0, W, H, value.data(), W, H, GDT_Byte, 0, 0),
              CE_None);
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(warped, 2), GF_Read, 0, 0, W, H, alpha.data(), W, H, GDT_Byte, 0, 0),
              CE_None);
    int compared = 0;
    for (int row = 2; row < H - 2; ++row)
        for (int col = 2; col < W - 2; ++col) {
            const size_t at = size_t(H - 1 - row) * size_t(W) + size_t(col);
            const size_t gat = size_t(row) * size_t(W) + size_t(col);
            if (ours->Plane(1)[at] != 255 || alpha[gat] == 0) continue;
            // Ours is the negative of the warped photo.
            ASSERT_LE(std::abs(255 - int(ours->Plane(0)[at]) - int(value[gat])), 2) << col << " " << row;
            ++compared;
        }
    EXPECT_GT(compared, (W - 4) * (H - 4) * 9 / 10);
    GDALClose(warped);
    GDALWarpAppOptionsFree(options);
    CPLFree(wkt);
    OSRDestroySpatialReference(srs);
    GDALDeinitGCPs(int(gcps.size()), gcps.data());
    GDALClose(src);
}

}  // namespace test_phototransform_cases
