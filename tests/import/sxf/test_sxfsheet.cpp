// Sheet frame corners from sheet codes, the frame object, sheet-code checks by map kind
// and the proposed output name.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geodesy/nomenclature.h"
#include "geodesy/projections.h"
#include "import/sxf/qkonvsxf_f20m.h"
#include "model/cp1251.h"

namespace test_sxfsheet_cases {

namespace {

// Follows a sheet from its nomenclature to its normalised 16-character code, its frame outline and
// its output file name. The code checkers and the outline routine are static and take the code
// directly, while the preparing routines read the passport of a converter and leave code, scale
// and corners in it for later steps such as the frame object. Outlines made from a code are in
// degrees; corners kept in the converter and those of the geodesy module are in radians, and this
// factor links the two. Geodetic pairs are latitude first, plane frame pairs northing first.
constexpr double kDeg = 57.29577951308238;

struct Box {
    double S, W, N, E;
};

// Reads count pairs of latitude and longitude. The first pair seeds all four limits, so at least
// one point must be there.
Box Extent(const double* p, int count) {
    Box b{p[0], p[1], p[0], p[1]};
    for (int i = 1; i < count; ++i) {
        b.S = std::min(b.S, p[2 * i]);
        b.N = std::max(b.N, p[2 * i]);
        b.W = std::min(b.W, p[2 * i + 1]);
        b.E = std::max(b.E, p[2 * i + 1]);
    }
    return b;
}

// The field is padded with zero bytes. A text that fills it completely leaves no terminator, which
// some tests use on purpose.
void SetNomenclature(TSxfPassport& p, const std::string& text) {
    SetFixed(p.Nomenclature, text, '\0');
}

}  // namespace

TEST(SxfFrameCornersFromCode, Table) {
    struct Row {
        const char* name;
        const char* code;
        int scale;
        int corners;  // segments; points are one more
        Box box;      // degrees
        double axial;
        double step;  // longitude step along the edges (0: corners only)
    };
    // North-west corner of sheet N-37: N is the 14th row letter and rows are 4 degrees high, so
    // 56; zone 37 is the seventh east of Greenwich and zones are 6 degrees wide, so 36.
    const double N0 = 56.0, W0 = 36.0;
    // Only the parallels are divided, the two meridian edges stay single segments: 6 degrees in
    // steps of 1 give 6 + 6 + 2 = 14. Sheet 144 is the last of a 12 by 12 grid with cells of 20 by
    // 30 minutes, so it lies 11 cells south and 11 cells east of the corner above. Letter J means
    // quarter 2 and then quarter 3 inside it: 1/8 degree east and 1/24 degree south within the
    // 1:50 000 sheet. Zones west of Greenwich run up to 360 instead of going negative.
    const Row rows[] = {
        {"N-37 at 1:1 000 000, compact", "0N37000001000000", 1000000, 14, {52, 36, 56, 42}, 39, 1},
        {"N-37 at 1:1 000 000, dotted", "0.N-37-000-0-0.A", 1000000, 14, {52, 36, 56, 42}, 39, 1},
        {"sheet 144 at 1:100 000",
         "0.N-37-144-0-0.A",
         100000,
         6,
         {N0 - 11.0 / 3 - 1.0 / 3, W0 + 5.5, N0 - 11.0 / 3, W0 + 6},
         39,
         0.25},
        {"1:200 000 sheet 36, t = 3",
         "0.T-37-236-0-0.C",
         200000,
         14,
         {80 - 10.0 / 3 - 2.0 / 3, W0 + 5, 80 - 10.0 / 3, W0 + 8},
         39,
         0.5},
        {"1:50 000 single sheet",
         "0.N-37-144-4-0.A",
         50000,
         4,
         {N0 - 11.0 / 3 - 1.0 / 6 - 1.0 / 6, W0 + 5.75, N0 - 11.0 / 3 - 1.0 / 6, W0 + 6},
         39,
         0},
        {"1:50 000 compact",
         "0N37144401000000",
         50000,
         4,
         {N0 - 11.0 / 3 - 1.0 / 3, W0 + 5.75, N0 - 11.0 / 3 - 1.0 / 6, W0 + 6},
         39,
         0},
        {"quadruple 1:500 000 reaches its east edge",
         "0.U-37-501-0-0.D",
         500000,
         26,
         {82, 36, 84, 48},
         39,
         1},
        {"double 1:500 000", "0.P-37-502-0-0.B", 500000, 26, {62, 39, 64, 45}, 39, 0.5},
        {"lower-case row",
         "0.n-37-144-0-0.A",
         100000,
         6,
         {N0 - 11.0 / 3 - 1.0 / 3, W0 + 5.5, N0 - 11.0 / 3, W0 + 6},
         39,
         0.25},
        {"lower-case compact row", "0n37000001000000", 1000000, 14, {52, 36, 56, 42}, 39, 1},
        {"1:10 000 letter J (g 2, v 3)",
         "0.N-37-144-1-J.A",
         10000,
         4,
         {N0 - 11.0 / 3 - 2.0 / 24, W0 + 5.5 + 1.0 / 8, N0 - 11.0 / 3 - 1.0 / 24,
          W0 + 5.5 + 1.0 / 8 + 1.0 / 16},
         39,
         0},
        {"southern hemisphere", "1.B-37-000-0-0.A", 1000000, 14, {-8, 36, -4, 42}, 39, 1},
        {"west of Greenwich", "0.N-30-000-0-0.A", 1000000, 14, {52, 354, 56, 360}, 357, 1},
    };
    for (const Row& r : rows) {
        TBoundedArray<double, 512> pts;
        int n = -1;
        double axial = 0;
        ASSERT_EQ(QKonvSXF_F20M::FrameCornersFromCode(r.code, r.scale, axial, pts, n), 0) << r.name;
        EXPECT_EQ(n, r.corners) << r.name;
        // n counts segments and the outline repeats its first point, so there are n + 1 points of
        // two values each.
        ASSERT_EQ(pts.size(), size_t(2 * (n + 1))) << r.name;
        EXPECT_DOUBLE_EQ(axial, r.axial) << r.name;
        const Box b = Extent(pts.data(), n + 1);
        EXPECT_NEAR(b.S, r.box.S, 1e-9) << r.name;
        EXPECT_NEAR(b.W, r.box.W, 1e-9) << r.name;
        EXPECT_NEAR(b.N, r.box.N, 1e-9) << r.name;
        EXPECT_NEAR(b.E, r.box.E, 1e-9) << r.name;
        // The outline starts and ends at the south-west corner and goes north first.
        EXPECT_DOUBLE_EQ(pts[0], b.S);
        EXPECT_DOUBLE_EQ(pts[1], b.W);
        EXPECT_DOUBLE_EQ(pts[2], b.N);
        EXPECT_DOUBLE_EQ(pts[3], b.W);
        EXPECT_DOUBLE_EQ(pts[2 * size_t(n)], b.S);
        EXPECT_DOUBLE_EQ(pts[2 * size_t(n) + 1], b.W);
        if (r.step > 0) {
            // pts[3] and pts[5] are the longitudes of the second and third points, the first step
            // eastward along the north edge.
            EXPECT_NEAR(pts[5] - pts[3], r.step, 1e-12) << r.name;
        }
    }
}

TEST(SxfFrameCornersFromCode, NoOutlineOutsideTheTable) {
    // A code can be well formed and still have no outline: 0.N-37-000-0-0.A is accepted at 1:1 000
    // 000 in the table above but has none at 1:250 000. The last code is cut off before its sheet
    // number.
    for (const auto& [code, scale] : std::vector<std::pair<const char*, int>>{{"0.T-37-144-0-0.C", 100000},
                                                                              {"0.T-37-144-1-0.C", 50000},
                                                                              {"0.U-37-236-0-0.D", 200000},
                                                                              {"0.T-37-000-0-0.C", 1000000},
                                                                              {"0.N-37-000-0-0.A", 250000},
                                                                              {"0.N-37", 1000000}}) {
        TBoundedArray<double, 512> pts;
        // A value no failing call should leave behind, so the check for 0 shows that the count is
        // cleared on failure.
        int n = 7;
        double axial = 0;
        EXPECT_EQ(QKonvSXF_F20M::FrameCornersFromCode(code, scale, axial, pts, n), -1) << code;
        EXPECT_EQ(n, 0);
        EXPECT_TRUE(pts.empty());
    }
}

// The four corners agree with the geodesy's sheet outline for the same codes.
TEST(SxfFrameCornersFromCode, AgreesWithSheetCornersFromNomenclature) {
    // Covers each scale from 1:1 000 000 down to 1:10 000, one compact code, a double sheet and a
    // southern one, so that the two independent calculations are compared over the different ways
    // of dividing a sheet.
    const std::vector<std::pair<const char*, int>> codes = {
        {"0.N-37-000-0-0.A", 1000000}, {"0.N-37-503-0-0.A", 500000}, {"0.N-37-236-0-0.A", 200000},
        {"0.N-37-144-0-0.A", 100000},  {"0.K-37-007-0-0.A", 100000}, {"0.N-37-144-3-0.A", 50000},
        {"0.N-37-144-3-2.A", 25000},   {"0.N-37-144-3-J.A", 10000},  {"0N37007001000000", 100000},
        {"0.P-37-012-0-0.B", 100000},  {"1.C-05-050-0-0.A", 100000},
    };
    for (const auto& [code, scale] : codes) {
        TBoundedArray<double, 512> pts;
        int n = 0;
        double axial = 0;
        ASSERT_EQ(QKonvSXF_F20M::FrameCornersFromCode(code, scale, axial, pts, n), 0) << code;
        const Box ours = Extent(pts.data(), n + 1);
        // This count is in points, unlike n above, which is in segments; hence Extent gets count
        // here and n + 1 there.
        int count = 0;
        double theirs[2 * kMaxSheetCornerPoints];
        double L0 = 0;
        ASSERT_EQ(SheetCornersFromNomenclature(code, scale, count, theirs, L0), 0) << code;
        const Box ref = Extent(theirs, count);
        // The geodesy works in radians. The tolerance of 1e-7 degrees is about a centimetre on the
        // ground.
        EXPECT_NEAR(ours.S, ref.S * kDeg, 1e-7) << code;
        EXPECT_NEAR(ours.N, ref.N * kDeg, 1e-7) << code;
        EXPECT_NEAR(ours.W, ref.W * kDeg, 1e-7) << code;
        EXPECT_NEAR(ours.E, ref.E * kDeg, 1e-7) << code;
    }
}

TEST(SxfMakeFrameObject, FromTheTopographicSheet) {
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    SetNomenclature(k.pasport, "0.K-37-007");
    // The scale is set both in the passport and in the converter, as the sheet preparation is
    // called here without the pass that would read them from a file.
    k.pasport.Scale = k.scale = 100000;
    k.pasport.Projection = 1;
    ASSERT_EQ(k.PrepareTopoSheet(), 0);
    // Set before the call because the frame object must keep the number already assigned while the
    // rest of the record is filled in.
    k.recOut.Number = 12;
    ASSERT_EQ(k.MakeFrameObject(), 0);
    // The sheet is half a degree wide with a step of a quarter: two segments each on the north and
    // south edges plus two meridians.
    EXPECT_EQ(k.nCorners, 6);
    // Seven points, the closing one included, of two 8-byte doubles: 112 bytes.
    EXPECT_EQ(k.lenMOut, 7 * 16);
    EXPECT_EQ(k.recOut.Number, 12);
    EXPECT_EQ(k.recOut.Code, 14000000u);
    EXPECT_EQ(k.recOut.Kind, '2');
    EXPECT_EQ(k.recOut.Pad13[0], '2');
    EXPECT_EQ(k.recOut.Pad13[1], '1');
    EXPECT_EQ(k.recOut.Pad13[2], 0);
    EXPECT_EQ(k.recOut.SignNumber, 1);
    // Points: easting from the axial meridian, northing; closed.
    const double Z = 7500000.0;
    for (int i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(k.points[size_t(2 * i)], k.frameRect[size_t(2 * i + 1)] - Z) << i;
        EXPECT_DOUBLE_EQ(k.points[size_t(2 * i + 1)], k.frameRect[size_t(2 * i)]) << i;
    }
    EXPECT_DOUBLE_EQ(k.points[0], k.points[12]);
    EXPECT_DOUBLE_EQ(k.recOut.FirstPoint[0], k.points[0]);
    EXPECT_DOUBLE_EQ(k.recOut.LastPoint[1], k.points[1]);
    EXPECT_NEAR(k.recOut.Bounds[0], 0.0, 1e-6);  // the west edge is the axial meridian
    // The sheet's north edge is at 44 degrees, about 4873 km from the equator. Its south edge is
    // some 37 km lower and would not pass, so this tells the upper bound from the lower.
    EXPECT_GT(k.recOut.Bounds[3], 4870000.0);
    std::string expected;
    // Twice nCorners, as the formatter expects; the object's semantics must be exactly the text
    // made from the same corners.
    QKonvSXF_F20M::FormatFrameCorners(k, k.frameGeo.data(), k.frameRect.data(), 12, expected);
    EXPECT_EQ(k.semOut, expected);
    EXPECT_EQ(k.lenSemOut, int(expected.size()));
    EXPECT_EQ(k.semOut.rfind("17:", 0), 0u);
    EXPECT_NE(k.semOut.find(Cp1251("/19:43Г40М00С0 39Г00М00С0,44Г00М00С0 39Г00М00С0,")), std::string::npos);

    QKonvSXF_F20M empty({}, QString(), nullptr, nullptr);
    // With no sheet prepared there are no corners, and the call reports failure instead of making
    // an empty object.
    EXPECT_EQ(empty.MakeFrameObject(), -1);
}

TEST(SxfCheckNomenclature, Table) {
    struct Row {
        const char* code;
        int result, scale;
    };
    // The sheet number carries the scale: 000 is the whole 1:1 000 000 sheet, 501 to 504 its
    // quarters, 201 to 236 the 1:200 000 sheets and 001 to 144 the 1:100 000 ones, so 505, 237 and
    // 145 fall outside. The final letter A to D of the dotted form corresponds to 1 to 4 at index
    // 9 of the compact form, which is why E and 5 are both refused. Row letters end at U and may
    // be lower case.
    const Row rows[] = {
        {"0.K-37-000-0-0.A", 2, 1000000},
        {"0.K-37-503-0-0.A", 2, 500000},
        {"0.K-37-505-0-0.A", -1, 0},
        {"0.K-37-236-0-0.A", 2, 200000},
        {"0.K-37-237-0-0.A", -1, 0},  // 37 is no 1:200 000 sheet and 237 no
                                      // 1:100 000 sheet
        {"0.K-37-144-0-0.A", 2, 100000},
        {"0.K-37-145-0-0.A", -1, 0},
        {"0.K-37-007-3-0.A", 2, 50000},
        {"0.K-37-007-3-4.A", 2, 25000},
        {"0.K-37-007-3-P.A", 2, 10000},
        {"0.V-37-007-3-P.A", -1, 0},
        {"0.k-37-007-3-P.A", 2, 10000},
        {"0.K-37-007-0-0.E", -1, 0},
        {"0.K-37-007-0-0", -1, 0},
        {"0K37000001000000", 2, 1000000},
        {"0A37000001000000", 2, 1000000},
        {"0U37000004000000", 2, 1000000},
        {"0V37000001000000", -1, 0},
        {"0u37000004000000", 2, 1000000},
        {"0K37503001000000", 2, 500000},
        {"0K37236001000000", 2, 200000},
        {"0K37007001000000", 2, 100000},
        {"0K37007301000000", 2, 50000},
        {"0K37007501000000", -1, 0},  // a '5' at 7 is no 1:50 000 quarter
        {"0K37007341000000", 2, 25000},
        {"0K37007341002000", 2, 10000},
        {"0K37007005000000", -1, 0},
        {"0K37007001000001", -1, 0},
    };
    for (const Row& r : rows) {
        int scale = 0;
        EXPECT_EQ(QKonvSXF_F20M::CheckNomenclature(r.code, scale), r.result) << r.code;
        // A refused code has to leave the scale at 0, so a caller cannot pick up a scale from a
        // bad code.
        EXPECT_EQ(scale, r.scale) << r.code;
    }
}

TEST(SxfPrepareTopoSheet, Table) {
    struct Row {
        const char* name;
        const char* nomenclature;
        int scale;
        const char* code;
        int resultScale;
    };
    // The passport's scale decides how the last part is read: 5 at 1:200 000 becomes 205, 3 at
    // 1:500 000 becomes 503, and 7 at 1:100 000 is padded to 007. If the text has no multiplicity
    // letter, the row supplies it, as R gives B, T gives C and U gives D. At 1:10 000 the two last
    // quarters merge into one letter, 3-4 into O.
    const Row rows[] = {
        {"1:100 000", "0.K-37-007", 100000, "0.K-37-007-0-0.A", 100000},
        {"1:100 000 of 8 characters, 00d", "0.K-37-7", 100000, "0.K-37-007-0-0.A", 100000},
        {"1:100 000 of 9 characters, 0dd", "0.K-37-77", 100000, "0.K-37-077-0-0.A", 100000},
        {"1:200 000 of 8 characters, 0d", "0.K-37-5", 200000, "0.K-37-205-0-0.A", 200000},
        {"1:200 000", "0.K-37-15", 200000, "0.K-37-215-0-0.A", 200000},
        {"1:500 000", "0.K-37-3", 500000, "0.K-37-503-0-0.A", 500000},
        {"1:1 000 000", "0.K-37", 1000000, "0.K-37-000-0-0.A", 1000000},
        {"1:50 000", "0.K-37-007-2", 50000, "0.K-37-007-2-0.A", 50000},
        {"1:25 000", "0.K-37-007-2-3", 25000, "0.K-37-007-2-3.A", 25000},
        {"1:10 000", "0.K-37-007-2-3-4", 10000, "0.K-37-007-2-O.A", 10000},
        {"row R gives multiplicity B", "0.R-37-007", 100000, "0.R-37-007-0-0.B", 100000},
        {"its own multiplicity letter", "0.K-37-007-B", 100000, "0.K-37-007-0-0.B", 100000},
        {"row T at 1:200 000 gives C", "0.T-37-36", 200000, "0.T-37-236-0-0.C", 200000},
        {"row U gives D", "0.U-37-3", 500000, "0.U-37-503-0-0.D", 500000},
        {"lower-case row", "0.r-37-007", 100000, "0.r-37-007-0-0.B", 100000},
    };
    for (const Row& r : rows) {
        // A new converter for each row, so that corners or a code from the previous sheet cannot
        // make this one pass.
        QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
        SetNomenclature(k.pasport, r.nomenclature);
        k.pasport.Scale = k.scale = r.scale;
        k.pasport.MapKind = 1;
        ASSERT_EQ(k.PrepareTopoSheet(), 0) << r.name;
        EXPECT_STREQ(k.sheetCode.data(), r.code) << r.name;
        EXPECT_EQ(k.scale, r.resultScale) << r.name;
        // Zone 37 is zone 7 counted from Greenwich, and 6 * 7 - 3 gives 39.
        EXPECT_DOUBLE_EQ(k.axialMeridian * kDeg, 39.0) << r.name;
        ASSERT_EQ(k.frameGeo.size(), size_t(2 * (k.nCorners + 1))) << r.name;
        ASSERT_EQ(k.frameRect.size(), k.frameGeo.size()) << r.name;
        // The plane corners: the Krassowsky projection with the zone number in front.
        double e = 0, n = 0;
        // Indices 2 and 3 are the second corner, the north-west one. The projection returns the
        // easting without a zone number, so the offset is added in the comparison.
        GeoToGaussKras(k.frameGeo[2], k.frameGeo[3], k.axialMeridian, e, n);
        EXPECT_DOUBLE_EQ(k.frameRect[2], n) << r.name;
        EXPECT_DOUBLE_EQ(k.frameRect[3], e + 7500000.0) << r.name;
    }
}

TEST(SxfPrepareTopoSheet, UnreadableNomenclatureFallsBackToTheCornersCentre) {
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    SetNomenclature(k.pasport, std::string(32, '#'));  // no zero byte ends it
    k.pasport.Scale = k.scale = 100000;
    // In degrees these corners are 43°40' to 44° north and 39° to 39°30' east. Their centre lies
    // in sheet 7 of K-37 at 1:100 000, and the code found this way is written in the compact form,
    // not the dotted one.
    const double geo[8] = {0.7621271067041906, 0.6806784082777885, 0.767944870877505,  0.6806784082777885,
                           0.767944870877505,  0.6894050545377601, 0.7621271067041906, 0.6894050545377601};
    std::copy(geo, geo + 8, k.pasport.GeoCorners);
    ASSERT_EQ(k.PrepareTopoSheet(), 0);
    EXPECT_STREQ(k.sheetCode.data(), "0K37007001000000");
    EXPECT_EQ(k.nCorners, 6);
    EXPECT_NEAR(k.frameGeo[0], geo[0], 1e-9);
    EXPECT_NEAR(k.frameGeo[1], geo[1], 1e-9);
}

TEST(SxfOverviewCode, CheckOverviewCodeTable) {
    struct Row {
        const char* name;
        const char* code;
        int result, scale;
        const char* after;  // the code after the call
    };
    // A code with a '-' at index 2 or 3 is first rewritten into the normal form and then checked.
    // For 15-01-23-01 the pairs 01 and 23 open the new code and the group digit 5 moves to index
    // 7. The rewriting stays in the buffer even if the check then refuses the code, as the row
    // with 10 and 3 shows.
    const Row rows[] = {
        {"1:10 000 000", "0100600102000000", -1, 0, "0100600102000000"},
        {"1:10 000 000, band 1", "0100600101000000", 0, 10000000, "0100600101000000"},
        {"1:10 000 000, band 2 needs 0 of 1 or 2", "1100600102000000", 0, 10000000, "1100600102000000"},
        {"1:5 000 000", "0211600201000000", 0, 5000000, "0211600201000000"},
        {"1:2 500 000", "0133601300000000", 0, 2500000, "0133601300000000"},
        {"1:1 000 000", "0123601400000000", 0, 1000000, "0123601400000000"},
        {"1:500 000", "0123601520000000", 0, 500000, "0123601520000000"},
        {"1:500 000 without quarter", "0123601500000000", -1, 0, "0123601500000000"},
        {"group 9", "0923601400000000", -1, 0, "0923601400000000"},
        {"group 8 allows 24", "0823624400000000", 0, 1000000, "0823624400000000"},
        {"'-' at 2, group 5, quarter 01", "15-01-23-0100000", 0, 500000, "0123601520000000"},
        {"'-' at 2, group 5, no quarter pair", "15-01-23-2200000", -1, 0, "0123601500000000"},
        {"'-' at 2, group 1", "11-0100000000000", 0, 10000000, "0100601101000000"},
        {"'-' at 3, 10 in group 2", "210-100000000000", 0, 10000000, "0200600103000000"},
        {"'-' at 3, 10 with 3 fails", "210-300000000000", -1, 0, "0200600103000000"},
        {"'-' at 3, 05", "105-01-110000000", 0, 5000000, "0111601203000000"},
        {"position 10 set", "0123601400100000", -1, 0, "0123601400100000"},
    };
    for (const Row& r : rows) {
        ASSERT_EQ(std::strlen(r.code), 16u) << r.name;
        // The routine changes the code in place, so it gets a writable copy. The length check
        // above makes the 17 bytes exactly the text and its zero.
        char code[17];
        std::memcpy(code, r.code, 17);
        int scale = 0;
        EXPECT_EQ(QKonvSXF_F20M::CheckOverviewCode(code, scale), r.result) << r.name;
        EXPECT_EQ(scale, r.scale) << r.name;
        EXPECT_STREQ(code, r.after) << r.name;
    }
}

TEST(SxfOverviewCode, PrepareOverviewSheet) {
    struct Row {
        const char* nomenclature;
        int scale;
        int result;
        const char* code;
    };
    // A refused sheet still leaves its code in the converter. 14-01-23 at 2 500 000 gets a 1 at
    // index 10, and a code with that position set is what the check in the table above turns down.
    const Row rows[] = {
        {"15-01-23-01", 500000, 0, "0123601520000000"}, {"14-01-23", 1000000, 0, "0123601400000000"},
        {"14-01-23", 2500000, -1, "0123601400100000"},   // passport scale above 1 000 000
        {"11-01", 10000000, -1, "0100601100100000"},     // position 9 stays 0
        {"15-01--300", 500000, -1, "0000636101000000"},  // '-' at 2: rebuilt with group 0, rejected
    };
    for (const Row& r : rows) {
        QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
        SetNomenclature(k.pasport, r.nomenclature);
        k.pasport.Scale = r.scale;
        EXPECT_EQ(k.PrepareOverviewSheet(), r.result) << r.nomenclature;
        EXPECT_STREQ(k.sheetCode.data(), r.code) << r.nomenclature;
    }
}

TEST(SxfChartCode, Table) {
    struct Row {
        const char* code;
        int result, scale;
    };
    // The digit at index 7 selects the scale, 1 for 1:2 000 000 and 2 for 1:4 000 000; 3 is
    // refused. The permitted sheet numbers depend on the letter and on the digits after them: W
    // accepts 01 with the ending 02 but not 02. Y is no chart letter, while lower-case w is taken
    // as W.
    const Row rows[] = {
        {"0W05707101000000", 0, 2000000}, {"0w05707101000000", 0, 2000000}, {"0W13707101000000", -1, 0},
        {"0W01707102000000", 0, 2000000}, {"0W02707102000000", -1, 0},      {"0W05721101000000", -1, 0},
        {"0X12700101000000", 0, 2000000}, {"0Z01700101000000", 0, 2000000}, {"0X12701101000000", -1, 0},
        {"0W06710201000000", 0, 4000000}, {"0W07710201000000", -1, 0},      {"0X04700201000000", 0, 4000000},
        {"0z05700201000000", -1, 0},      {"0W05707301000000", -1, 0},      {"1W05707101000000", -1, 0},
        {"0Y05700101000000", -1, 0},      {"0W05707121000000", -1, 0},
    };
    for (const Row& r : rows) {
        int scale = 0;
        EXPECT_EQ(QKonvSXF_F20M::CheckChartCode(r.code, scale), r.result) << r.code;
        EXPECT_EQ(scale, r.scale) << r.code;
    }
    struct Prep {
        const char* nomenclature;
        int result;
        const char* code;
    };
    // The first part picks the letter, 1 for W, 2 for X and 3 for Z, and the second becomes the
    // digit at index 7. Only the W codes here carry a fourth part, written at 5 and 6; the others
    // have 00 there.
    const Prep preps[] = {
        {"1-1-05-07", 0, "0W05707101000000"},
        {"2-2-03", 0, "0X03700201000000"},
        {"3-1-12", 0, "0Z12700101000000"},
        {"1-1-13-07", -1, "0W13707101000000"},
    };
    for (const Prep& p : preps) {
        QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
        SetNomenclature(k.pasport, p.nomenclature);
        // The same for each row, although 2-2-03 yields a code of the 1:4 000 000 kind: that digit
        // follows the nomenclature, not the passport.
        k.pasport.Scale = 2000000;
        EXPECT_EQ(k.PrepareChartSheet(), p.result) << p.nomenclature;
        EXPECT_STREQ(k.sheetCode.data(), p.code) << p.nomenclature;
    }
}

TEST(SxfTownPlanCode, FromTheFirstFrameCorner) {
    struct Row {
        double B, L;  // degrees
        int scale;
        bool second;
        const char* code;
    };
    // 43.67 by 39.01 lies in 1:100 000 sheet 7 of K-37 and 40.01 by 41.9 in sheet 144. To keep
    // these apart from ordinary sheets, the hundreds digit 0 or 1 is replaced by A or B in the
    // first routine, giving A07 and B44, and by 8 or 9 in the second, giving 807 and 944.
    const Row rows[] = {
        {43.67, 39.01, 10000, false, "0K37A07201000000"}, {43.67, 39.01, 25000, false, "0K37A07101000000"},
        {40.01, 41.9, 10000, false, "0K37B44201000000"},  {43.67, 39.01, 5000, true, "0K37807101000000"},
        {40.01, 41.9, 2000, true, "0K37944101000000"},
    };
    for (const Row& r : rows) {
        QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
        // One latitude and longitude pair in radians is enough, as only the first corner is looked
        // at.
        k.frameGeo.push_back(r.B / kDeg);
        k.frameGeo.push_back(r.L / kDeg);
        k.scale = r.scale;
        EXPECT_EQ(r.second ? k.SheetCodeFromPoint2() : k.SheetCodeFromPoint(), 0);
        EXPECT_EQ(std::string(k.sheetCode.data()), std::string(r.code).substr(0, 16)) << r.B << " " << r.L;
    }
}

TEST(SxfMakeOutputName, Table) {
    struct Row {
        const char* name;
        std::string nomenclature;
        int scale;
        const char* expected;
    };
    // A regular name is row letter, zone, three-digit sheet and two places for the finer
    // divisions, so K-37-007 gives K3700700. At 1:10 000 quarters 2-3 merge into J; 5 is no
    // quarter, so 5-3 stays as digits and the name grows by one. Separators, leading dots and
    // control bytes are dropped, and if nothing usable remains the source file's base name is
    // taken. The control-byte literal is split after \x1b because the hex escape would otherwise
    // absorb the digits 3 and 7.
    const Row rows[] = {
        {"1:100 000", "0.K-37-007", 100000, "K3700700.p06"},
        {"1:200 000 adds 2", "0.K-37-05", 200000, "K3720500.p06"},
        {"1:500 000 adds 50", "0.K-37-3", 500000, "K3750300.p06"},
        {"1:1 000 000", "0.K-37", 1000000, "K3700000.p06"},
        {"1:50 000", "0.K-37-007-2", 50000, "K3700720.p06"},
        {"1:10 000 quarter letter", "0.K-37-007-1-2-3", 10000, "K370071J.p06"},
        {"1:10 000 other digits", "0.K-37-007-1-5-3", 10000, "K37007153.p06"},
        {"stops at the first dot", "0.K-37-007-0-0.A", 100000, "K3700700.p06"},
        {"without '-' the nomenclature itself", "K37007", 100000, "K37007.p06"},
        {"NoData gives the base name", "0.K-3?-007", 100000, "Лист 1.p06"},
        {"hostile ../x", "../x", 100000, "x.p06"},
        {"hostile a/b", "a/b", 100000, "ab.p06"},
        {"a name of dots", "....", 100000, "Лист 1.p06"},
        {"a single dot", ".", 100000, "Лист 1.p06"},
        {"dot dot", "..", 100000, "Лист 1.p06"},
        {"control bytes",
         "\x01\x02K\x1b"
         "37\x7f",
         100000, "K37.p06"},
        {"separators after the first parts", "0.K-37-/../..", 100000, "Лист 1.p06"},
        {"backslashes", "..\\..\\x", 100000, "x.p06"},
        {"32 characters without zero", std::string(32, 'Z'), 100000, "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ.p06"},
    };
    const QString folder = QStringLiteral("/data/out");
    for (const Row& r : rows) {
        QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
        SetNomenclature(k.pasport, r.nomenclature);
        k.scale = r.scale;
        k.extOut = QStringLiteral(".p06");
        // Supplies the fallback name: the base name without folder or extension.
        k.pathSxf = QStringLiteral("/data/in/Лист 1.sxf");
        const QString name = k.MakeOutputName();
        EXPECT_EQ(name, QString::fromUtf8(r.expected)) << r.name;
        EXPECT_FALSE(name.contains(QLatin1Char('/'))) << r.name;
        // Resolving the joined path is the stronger check: a name of dots contains no slash and
        // would still lead out of the folder.
        EXPECT_EQ(QFileInfo(QDir(folder).filePath(name)).absolutePath(), folder) << r.name;
    }
}

}  // namespace test_sxfsheet_cases
