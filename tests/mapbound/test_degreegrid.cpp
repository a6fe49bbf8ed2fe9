// The degree grid's steps, labels and traced lines over maps built in memory.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mapbound/degreegrid.h"
#include "gridtestmaps.h"

namespace test_degreegrid_cases {

using gridtest::Rad;

namespace {

// Fixed-width digits: 7 pixels a character, ascent 11.
TDegreeLabelMetrics Metrics(int ascent = 11, int perChar = 7) {
    TDegreeLabelMetrics m;
    m.Ascent = ascent;
    m.Width = [perChar](const std::string& t) { return perChar * static_cast<int>(t.size()); };
    return m;
}

// Corners SW, NW, NE, SE of a frame south..north by west..east degrees.
void Corners(double south, double west, double north, double east, double c[8]) {
    const double v[8] = {Rad(south), Rad(west), Rad(north), Rad(west), Rad(north), Rad(east), Rad(south), Rad(east)};
    std::copy(v, v + 8, c);
}

// The texts in the order drawn: each label its degrees, then minutes and seconds when
// shown; the parallels' labels first, then the meridians'.
std::vector<std::string> Labels(const TGridPicture& pic) {
    std::vector<std::string> out;
    for (const TGridText& t : pic.Texts) out.push_back(t.Text);
    return out;
}

bool Contains(const std::vector<std::string>& texts, const std::vector<std::string>& run) {
    for (size_t i = 0; i + run.size() <= texts.size(); ++i)
        if (std::equal(run.begin(), run.end(), texts.begin() + i)) return true;
    return false;
}

}  // namespace

// The steps and label modes of the standard sheets.
TEST(DegreeGrid, StandardSheetSteps) {
    struct Case {
        double height, width;  // minutes
        long long latStep;
        char latMode;
        long long lonStep;
        char lonMode;
    };
    const Case cases[] = {
        {2.5, 3.75, 30, 's', 45, 's'},    {5, 7.5, 60, 'm', 90, 's'},       {10, 15, 120, 'm', 180, 'm'},
        {20, 30, 240, 'm', 300, 'm'},     {40, 60, 480, 'm', 600, 'm'},     {120, 180, 1200, 'm', 1800, 'm'},
        {240, 360, 2400, 'm', 3600, 'g'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        double corners[8], lat[2], lon[2];
        Corners(52.0, 36.0, 52.0 + c.height / 60, 36.0 + c.width / 60, corners);
        ASSERT_EQ(DegreeGridBounds(corners, lat, lon), 1);
        EXPECT_EQ(std::llround((lat[1] - lat[0]) * kDegPerRad * 3600), std::llround(c.height * 60));
        EXPECT_EQ(std::llround((lon[1] - lon[0]) * kDegPerRad * 3600), std::llround(c.width * 60));
        long long step = 0;
        int n = 0;
        ASSERT_TRUE(DegreeGridStep(std::llround(c.height * 60), step, n));
        EXPECT_EQ(step, c.latStep);
        EXPECT_EQ(DegreeLabelMode(step), c.latMode);
        ASSERT_TRUE(DegreeGridStep(std::llround(c.width * 60), step, n));
        EXPECT_EQ(step, c.lonStep);
        EXPECT_EQ(DegreeLabelMode(step), c.lonMode);
    }
    long long step = 0;
    int n = 0;
    ASSERT_TRUE(DegreeGridStep(420, step, n));  // 7': a prime number of minutes
    EXPECT_EQ(step, 60);
    EXPECT_EQ(n, 7);
    EXPECT_FALSE(DegreeGridStep(7, step, n));
    EXPECT_FALSE(DegreeGridStep(0, step, n));
}

// The frame's inner ranges, rounded to whole seconds (corners read from a sheet carry
// milliseconds); an empty range is refused.
TEST(DegreeGrid, Bounds) {
    double c[8], lat[2], lon[2];
    Corners(54.0 + 0.0004 / 3600, 36.0 - 0.0003 / 3600, 54.0 + 10.0 / 60 - 0.0004 / 3600, 36.125, c);
    ASSERT_EQ(DegreeGridBounds(c, lat, lon), 1);
    EXPECT_NEAR(lat[0], Rad(54.0), 1e-12);
    EXPECT_NEAR(lat[1], Rad(54.0 + 10.0 / 60), 1e-12);
    EXPECT_NEAR(lon[0], Rad(36.0), 1e-12);
    EXPECT_NEAR(lon[1], Rad(36.125), 1e-12);
    // A trapezoid: the ranges are those common to both sides.
    const double t[8] = {Rad(54.0), Rad(36.0), Rad(54.2), Rad(36.05), Rad(54.25), Rad(36.3), Rad(54.05), Rad(36.25)};
    ASSERT_EQ(DegreeGridBounds(t, lat, lon), 1);
    EXPECT_NEAR(lat[0], Rad(54.05), 1e-12);
    EXPECT_NEAR(lat[1], Rad(54.2), 1e-12);
    EXPECT_NEAR(lon[0], Rad(36.05), 1e-12);
    EXPECT_NEAR(lon[1], Rad(36.25), 1e-12);
    // A twisted frame whose west side lies wholly south of its east side.
    const double twisted[8] = {Rad(54.0), Rad(36.0), Rad(54.1), Rad(36.0), Rad(54.3), Rad(36.25), Rad(54.2), Rad(36.25)};
    std::copy(twisted, twisted + 8, c);
    EXPECT_EQ(DegreeGridBounds(c, lat, lon), -6);
}

// A 1:50000 sheet: parallels every 2', meridians every 3', none on the frame edges,
// labelled in degrees and minutes; a parallel at a whole degree shows "00".
TEST(DegreeGrid, FiftyThousandSheet) {
    auto map = gridtest::SheetMap(53.0 + 54.0 / 60, 36.0, 54.0 + 4.0 / 60, 36.25, 39.0, 50000);
    TGridPicture pic;
    ASSERT_EQ(PlanDegreeGrid(map.get(), Metrics(), pic), 1);
    // Four parallels and four meridians, each with one label of degrees and minutes.
    EXPECT_EQ(pic.Circles.size(), 8u);
    EXPECT_EQ(pic.Texts.size(), 16u);
    const std::vector<std::string> texts = Labels(pic);
    for (const auto& run : std::vector<std::vector<std::string>>{
             {"53", "56"}, {"53", "58"}, {"54", "00"}, {"54", "2"}, {"36", "3"}, {"36", "6"}, {"36", "9"},
             {"36", "12"}})
        EXPECT_TRUE(Contains(texts, run)) << run[0] << " " << run[1];
    EXPECT_FALSE(Contains(texts, {"54", "4"}));  // the northern edge itself
    EXPECT_FALSE(Contains(texts, {"36", "00"}));
    EXPECT_FALSE(Contains(texts, {"36", "15"}));  // the western edge itself

    // Every traced line stays inside the frame's pixel box.
    const TParamMap& p = *map->Param;
    const double right = (p.VisibleRect.x2 - p.VisibleRect.x1) * p.PixelsPerUnit;
    for (const TGridLine& l : pic.Lines) {
        EXPECT_GE(std::min(l.X1, l.X2), 0.0);
        EXPECT_LE(std::max(l.X1, l.X2), right);
    }
}

// Longitude labels with seconds on a 5' x 7.5' sheet; degrees only on a 4 x 6 degree
// frame.
TEST(DegreeGrid, LabelModes) {
    auto small = gridtest::SheetMap(54.0, 27.0, 54.0 + 5.0 / 60, 27.125, 27.0, 25000);
    TGridPicture pic;
    ASSERT_EQ(PlanDegreeGrid(small.get(), Metrics(), pic), 1);
    EXPECT_TRUE(Contains(Labels(pic), {"27", "1", "30"}));
    EXPECT_TRUE(Contains(Labels(pic), {"54", "1"}));

    auto big = gridtest::SheetMap(52.0, 36.0, 56.0, 42.0, 39.0, 1000000);
    pic.Clear();
    ASSERT_EQ(PlanDegreeGrid(big.get(), Metrics(), pic), 1);
    // Parallels every 40' (degrees and minutes), meridians every degree (degrees only):
    // five labels of two texts, then five of one.
    const std::vector<std::string> texts = Labels(pic);
    ASSERT_EQ(texts.size(), 15u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4),
              std::vector<std::string>({"52", "40", "53", "20"}));
    EXPECT_TRUE(Contains(texts, {"54", "00"}));  // a whole degree shows two zeros
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 10, texts.end()),
              std::vector<std::string>({"37", "38", "39", "40", "41"}));
    EXPECT_EQ(pic.Circles.size(), 10u);
}

// A UTM map is gridded through its own projection; a map without a usable frame or
// ellipsoid gets nothing.
TEST(DegreeGrid, ProjectionsAndFailures) {
    auto utm = gridtest::SheetMap(54.0, 36.0, 54.0 + 10.0 / 60, 36.25, 39.0, 50000, kProjectionUtm);
    TGridPicture pic;
    EXPECT_EQ(PlanDegreeGrid(utm.get(), Metrics(), pic), 1);
    EXPECT_EQ(pic.Circles.size(), 8u);

    auto odd = gridtest::SheetMap(54.0, 36.0, 54.0 + 7.0 / 3600, 36.25, 39.0, 50000);  // 7": no step
    pic.Clear();
    EXPECT_EQ(PlanDegreeGrid(odd.get(), Metrics(), pic), -6);
    EXPECT_TRUE(pic.Lines.empty());

    auto noEllipsoid = gridtest::SheetMap(54.0, 36.0, 54.0 + 10.0 / 60, 36.25, 39.0, 50000);
    noEllipsoid->Param->Ellipsoid = 77;
    EXPECT_EQ(PlanDegreeGrid(noEllipsoid.get(), Metrics(), pic), 0);

    TReg empty;
    empty.Passport = new TPasportReg0;
    EXPECT_EQ(PlanDegreeGrid(&empty, Metrics(), pic), 0);
    EXPECT_EQ(PlanDegreeGrid(nullptr, Metrics(), pic), 0);

    // A region is projected through its first sheet.
    auto reg = gridtest::Region(54.0, 36.0, 54.0 + 10.0 / 60, 36.25, 39.0, 50000);
    pic.Clear();
    EXPECT_EQ(PlanDegreeGrid(reg.get(), Metrics(), pic), 1);
    EXPECT_EQ(pic.Circles.size(), 8u);
}

// A label wider than the whole line: the line starts past the label and one segment is
// drawn back to the far end.
TEST(DegreeGrid, LabelLongerThanTheLine) {
    auto map = gridtest::SheetMap(54.0, 36.0, 54.0 + 10.0 / 60, 36.25, 39.0, 50000);
    TGridPicture pic;
    // 600 pixels a character: every horizontal label reaches far beyond the frame.
    ASSERT_EQ(PlanDegreeGrid(map.get(), Metrics(11, 600), pic), 1);
    int horizontal = 0;
    for (const TGridLine& l : pic.Lines)
        if (std::abs(l.X2 - l.X1) > 100 && std::abs(l.Y2 - l.Y1) < std::abs(l.X2 - l.X1)) ++horizontal;
    EXPECT_EQ(horizontal, 4);  // one segment per parallel
}

// A line that never reaches its label's resume point (the point lies a million pixels
// below a meridian's north end): the search gives up, the label stays, the line is not
// drawn, and the drawing ends.
TEST(DegreeGrid, UnreachableResumePointEnds) {
    auto map = gridtest::SheetMap(54.0, 36.0, 54.0 + 10.0 / 60, 36.25, 39.0, 50000);
    TGridPicture pic;
    ASSERT_EQ(PlanDegreeGrid(map.get(), Metrics(1000000, 7), pic), 1);
    EXPECT_EQ(pic.Circles.size(), 8u);
    for (const TGridLine& l : pic.Lines) {
        const bool labelStroke = std::abs(l.X2 - l.X1) < 1e-9 && std::abs(l.Y2 - l.Y1) <= 4.0 + 1e-6;
        if (!labelStroke) { EXPECT_LT(std::abs(l.Y2 - l.Y1), std::abs(l.X2 - l.X1)) << "a meridian was drawn"; }
    }
}

// Label placement: to the right of a start point with the line going right, above a
// start point with the line going up; the resume point written back.
TEST(DegreeGrid, LabelPlacement) {
    const TDegreeLabelMetrics m = Metrics(10, 7);
    TGridPicture pic;
    double ox = 500, oy = 100;
    PlanDegreeLabel(m, Rad(54.0 + 2.0 / 60), 'm', 100, 100, ox, oy, pic);
    // Minutes without a leading zero: W = 14 + 4 + 7 + 4 = 29, text from 102, resume at
    // 102 + 29 + 2.
    EXPECT_EQ(ox, 133);
    EXPECT_EQ(oy, 100);
    ASSERT_EQ(pic.Texts.size(), 2u);
    EXPECT_EQ(pic.Texts[0].Text, "54");
    EXPECT_EQ(pic.Texts[0].X, 102);
    EXPECT_EQ(pic.Texts[0].Y, 100 - 8 + 10 - 1);
    EXPECT_EQ(pic.Texts[1].Text, "2");
    ASSERT_EQ(pic.Circles.size(), 1u);
    EXPECT_EQ(pic.Circles[0].X, 116);

    pic.Clear();
    ox = 100, oy = 0;
    PlanDegreeLabel(m, Rad(36.0 + 1.5 / 60), 's', 100, 100, ox, oy, pic);
    EXPECT_EQ(ox, 100);
    EXPECT_EQ(oy, 100 - 10 - 4);
    ASSERT_EQ(pic.Texts.size(), 3u);
    EXPECT_EQ(pic.Texts[2].Text, "30");
    EXPECT_EQ(pic.Lines.size(), 3u);  // one minute stroke, two second strokes
}

}  // namespace test_degreegrid_cases
