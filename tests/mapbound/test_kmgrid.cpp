// The kilometre grid's lines and labels over maps and regions built in memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <cmath>
#include <set>
#include <string>

#include "mapbound/degreegrid.h"
#include "mapbound/kmgrid.h"
#include "gridtestmaps.h"

namespace test_kmgrid_cases {

using gridtest::Rad;

namespace {

// Kilometre numbers read back from the texts at the ends of the lines: eastings (lead
// part left of the north end, two digits right of it, 20 pixels below), northings
// (ending one pixel left of the east end, 2 pixels above).
struct KmLabels {
    std::vector<long> Eastings;
    std::vector<long> Northings;
    int Texts = 0;
};

KmLabels ReadLabels(const TGridPicture& pic) {
    KmLabels out;
    out.Texts = static_cast<int>(pic.Texts.size());
    const auto& t = pic.Texts;
    for (size_t i = 0; i < t.size(); ++i) {
        // An easting: its lead part, then two digits 10 pixels a character further on.
        if (i + 1 < t.size() && t[i + 1].Y == t[i].Y && t[i + 1].Text.size() == 2 &&
            t[i + 1].X == t[i].X + 10.0 * t[i].Text.size() + 2) {
            out.Eastings.push_back(std::stol(t[i].Text) * 100 + std::stol(t[i + 1].Text));
            ++i;
        } else {
            out.Northings.push_back(std::stol(t[i].Text));
        }
    }
    return out;
}

struct SheetSize {
    int scale;
    double height, width;  // degrees
    double step;           // metres
};

const SheetSize kSheets[] = {
    {10000, 2.5 / 60, 3.75 / 60, 1000},  {25000, 5.0 / 60, 7.5 / 60, 1000}, {50000, 10.0 / 60, 15.0 / 60, 1000},
    {100000, 20.0 / 60, 0.5, 2000},      {200000, 40.0 / 60, 1.0, 4000},    {500000, 2.0, 3.0, 10000},
    {1000000, 4.0, 6.0, 20000},
};

}  // namespace

// Every standard sheet of zone 7 (36 to 42 degrees east): drawn, every easting and
// northing label a multiple of the scale's step inside the frame, consecutive lines one
// step apart, and both kinds of label present.
TEST(KmGrid, StandardSheets) {
    for (const SheetSize& s : kSheets) {
        SCOPED_TRACE(s.scale);
        auto map = gridtest::SheetMap(52.0, 36.0, 52.0 + s.height, 36.0 + s.width, 39.0, s.scale);
        TGridPicture pic;
        ASSERT_EQ(PlanKmGrid(map.get(), s.scale, pic), 1);
        const KmLabels labels = ReadLabels(pic);
        ASSERT_GE(labels.Eastings.size(), 2u);
        ASSERT_GE(labels.Northings.size(), 2u);
        std::set<long> eastings;
        for (long v : labels.Eastings) {
            const long e = v * 1000 - 7500000;
            EXPECT_EQ(e % static_cast<long>(s.step), 0) << v;
            eastings.insert(e);
        }
        EXPECT_EQ(*std::next(eastings.begin()) - *eastings.begin(), static_cast<long>(s.step));
        for (long n : labels.Northings) EXPECT_EQ(n * 1000 % static_cast<long>(s.step), 0) << n;
        // A northing label ends one pixel left of its line's east end, 2 pixels above it.
        for (const TGridText& t : pic.Texts) {
            if (t.Text.size() != 4) continue;
            const bool placed = std::any_of(pic.Lines.begin(), pic.Lines.end(), [&](const TGridLine& l) {
                return t.X == l.X2 - 41 && t.Y == l.Y2 - 2 && l.X2 > l.X1;
            });
            EXPECT_TRUE(placed) << t.Text;
        }
        // West of the axial meridian the eastings stay positive kilometre numbers of zone 7.
        EXPECT_GE(*eastings.begin() + 7500000, 7000000);
        double h = 0, d = 0;
        EXPECT_TRUE(KmGridSteps(s.scale, h, d));
        EXPECT_EQ(d, s.step);
    }
}

// The labels of the example: zone 5, easting 23000 m gives 55 left and 23 right of the
// north end; -23000 m gives 54 and 77.
TEST(KmGrid, EastingLabelsBothSidesOfTheAxialMeridian) {
    struct Case {
        double west;
        const char *lead, *tail;
    };
    const Case cases[] = {{27.25, "55", "23"}, {26.5, "54", "77"}};
    for (const Case& c : cases) {
        auto map = gridtest::SheetMap(54.0, c.west, 54.0 + 10.0 / 60, c.west + 0.25, 27.0, 50000);
        TGridPicture pic;
        ASSERT_EQ(PlanKmGrid(map.get(), 50000, pic), 1);
        bool found = false;
        for (const TGridLine& l : pic.Lines) {
            int matched = 0;
            for (const TGridText& t : pic.Texts) {
                if (t.Y != l.Y2 + 20) continue;
                if (t.Text == c.lead && t.X == l.X2 - 21) ++matched;
                if (t.Text == c.tail && t.X == l.X2 + 1) ++matched;
            }
            found = found || matched == 2;
        }
        EXPECT_TRUE(found) << c.lead << c.tail;
    }
}

// Maps that get no grid: not Gauss-Kruger, a scale without a step, a frame scrolled out
// of view, nodes that are not maps.
TEST(KmGrid, NoGrid) {
    struct Case {
        const char* name;
        int projection, scale;
        double scrollKm;
        int result;
    };
    const Case cases[] = {
        {"UTM", kProjectionUtm, 50000, 0, -1},
        {"projection 3", 3, 50000, 0, -1},
        {"scale 300000", 1, 300000, 0, -23},
        {"scale 0", 1, 0, 0, -23},
        {"scrolled away", 1, 50000, 200, -21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = gridtest::SheetMap(54.0, 36.0, 54.0 + 10.0 / 60, 36.25, 39.0, 50000, c.projection);
        map->Param->VisibleRect.Translate(c.scrollKm * 1000.0, 0.0);
        TGridPicture pic;
        EXPECT_EQ(PlanKmGrid(map.get(), c.scale, pic), c.result);
        EXPECT_TRUE(pic.Lines.empty());
        EXPECT_TRUE(pic.Texts.empty());
    }
    TGridPicture pic;
    EXPECT_EQ(PlanKmGrid(nullptr, 50000, pic), 0);
    TReg bare;  // a region without its record
    EXPECT_EQ(PlanKmGrid(&bare, 50000, pic), 0);
}

// A region across the border of zones 7 and 8 (42 degrees east): each zone's lines are
// drawn in its own plane and stop at the border; the eastings carry their own zone's
// number; only the eastern piece labels northings.
TEST(KmGrid, RegionAcrossTwoZones) {
    auto reg = gridtest::Region(54.0, 41.0, 55.0, 43.5, 42.0, 200000);
    TGridPicture pic;
    ASSERT_EQ(PlanKmGrid(reg.get(), 200000, pic), 1);
    // The border in pixels: the map's own axial meridian is the border itself.
    const TParamMap& p = reg->Param;
    const double borderX = (0.0 - p.VisibleRect.x1) * p.PixelsPerUnit;
    const KmLabels labels = ReadLabels(pic);
    std::set<long> zones;
    for (long v : labels.Eastings) zones.insert(v / 1000);
    EXPECT_EQ(zones, std::set<long>({7, 8}));
    ASSERT_FALSE(labels.Northings.empty());
    for (const TGridText& t : pic.Texts)
        if (t.Text.size() == 4) { EXPECT_GT(t.X, borderX) << t.Text; }  // northings: east piece only
    for (const TGridLine& l : pic.Lines) {
        if (l.Y1 != l.Y2 && std::abs(l.Y1 - l.Y2) < std::abs(l.X1 - l.X2) / 4) {
            // a northing line: wholly on one side of the border (within a pixel)
            EXPECT_TRUE(std::max(l.X1, l.X2) <= borderX + 1 || std::min(l.X1, l.X2) >= borderX - 1);
        }
    }
}

// A region 30 degrees wide at 1:10000: its frame polygon needs far more than 750
// points, and all five zones are gridded.
TEST(KmGrid, WideRegionAtLargeScale) {
    auto reg = gridtest::Region(50.0, 36.0, 50.25, 66.0, 51.0, 10000);
    double h = 0, d = 0;
    ASSERT_TRUE(KmGridSteps(10000, h, d));
    double corners[8];
    ASSERT_TRUE(GridFrameCorners(reg.get(), corners));
    const std::vector<double> frame = KmGridFramePolygon(corners, h);
    EXPECT_EQ(frame.size(), 2u * (2 * 481 + 1));
    TGridPicture pic;
    ASSERT_EQ(PlanKmGrid(reg.get(), 10000, pic), 1);
    std::set<long> zones;
    for (long v : ReadLabels(pic).Eastings) zones.insert(v / 1000);
    EXPECT_EQ(zones, std::set<long>({7, 8, 9, 10, 11}));
}

// The frame polygon: the south-west corner, k points along the north edge and k back
// along the south edge, ending on the south-west corner for a whole number of steps.
TEST(KmGrid, FramePolygon) {
    const double c[8] = {Rad(54), Rad(36), Rad(54.5), Rad(36), Rad(54.5), Rad(37), Rad(54), Rad(37)};
    const std::vector<double> poly = KmGridFramePolygon(c, Rad(0.25));
    ASSERT_EQ(poly.size(), 2u * 11);  // k = 5
    EXPECT_DOUBLE_EQ(poly[2], Rad(54.5));
    EXPECT_NEAR(poly[11], Rad(37), 1e-12);  // last north point
    EXPECT_NEAR(poly[20], Rad(54), 1e-15);
    EXPECT_NEAR(poly[21], Rad(36), 1e-12);
    const double flat[8] = {Rad(54), Rad(36), Rad(54.5), Rad(36), Rad(54.5), Rad(36), Rad(54), Rad(36)};
    EXPECT_TRUE(KmGridFramePolygon(flat, Rad(0.25)).empty());
}

// A grid line that only touches a corner of the polygon is not drawn; lines through
// vertices inside the range are (a diamond whose vertices lie on the grid, 2 km step
// apart around the axial meridian).
TEST(KmGrid, LineTouchingACornerIsNotDrawn) {
    TParamMap param;
    param.AxialMeridian = Rad(39.0);
    param.VisibleRect = TRectD(-5000.0, 5990000.0, 5000.0, 6010000.0);
    param.PixelsPerUnit = 0.1;
    const double L0 = Rad(39.0);
    // Plane points a few millimetres off the grid come back from the projection's
    // centimetre truncation exactly on it.
    const double plane[10] = {-2000.004, 6000000.004, 0.0,         6002000.004, 2000.004,
                              6000000.004, 0.0,       5998000.004, -2000.004,   6000000.004};
    std::vector<double> polygon;
    for (int i = 0; i < 10; i += 2) {
        double B = 0, L = 0, x = 0, y = 0;
        GaussToGeoKras(plane[i], plane[i + 1], B, L, L0);
        GeoToGaussKras(B, L, L0, x, y);
        ASSERT_EQ(x, std::round(plane[i]));
        ASSERT_EQ(y, std::round(plane[i + 1]));
        polygon.insert(polygon.end(), {B, L});
    }
    const TRectD& v = param.VisibleRect;
    const double visible[10] = {v.x1, v.y1, v.x1, v.y2, v.x2, v.y2, v.x2, v.y1, v.x1, v.y1};
    TGridPicture pic;
    EXPECT_EQ(PlanKmZoneGrid(param, visible, polygon, L0, 1000.0, 7, 0, pic), 0);
    // Eastings -1000, 0 and 1000 (not -2000, where the line touches the west corner);
    // northings 5999000, 6000000 (through the west and east corners) and 6001000.
    int vertical = 0, horizontal = 0;
    for (const TGridLine& l : pic.Lines) (l.X1 == l.X2 ? vertical : horizontal)++;
    EXPECT_EQ(vertical, 3);
    EXPECT_EQ(horizontal, 3);
    // Without the northing label flag only eastings are labelled.
    for (const TGridText& t : pic.Texts) EXPECT_EQ(t.Text.size(), 2u) << t.Text;
}

// Damaged frame corners (not numbers, beyond the poles, absurd longitudes) give no grid
// and no endless work, for both grids.
TEST(KmGrid, DamagedCorners) {
    struct Case {
        const char* name;
        int index;
        double value;
    };
    const Case cases[] = {
        {"latitude not a number", 0, std::nan("")},
        {"latitude beyond the pole", 4, 2.0},
        {"longitude infinite", 5, HUGE_VAL},
        {"longitude of a billion turns", 3, 1e10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = gridtest::SheetMap(54.0, 36.0, 54.0 + 10.0 / 60, 36.25, 39.0, 50000);
        map->Corners[c.index] = c.value;
        double corners[8];
        EXPECT_FALSE(GridFrameCorners(map.get(), corners));
        TGridPicture pic;
        EXPECT_EQ(PlanKmGrid(map.get(), 50000, pic), 0);
        EXPECT_EQ(PlanDegreeGrid(map.get(), TDegreeLabelMetrics{}, pic), 0);
        EXPECT_TRUE(pic.Lines.empty());
    }
}

// Labels as a painter with 10 pixels a character, 11 above the baseline and 3 below
// draws them: one box per label, over all its texts.
std::vector<std::pair<int, std::array<double, 4>>> LabelBoxes(const TGridPicture& pic) {
    std::map<int, std::array<double, 4>> boxes;
    for (const TGridText& t : pic.Texts) {
        const std::array<double, 4> b = {t.X, t.Y - 11, t.X + 10.0 * double(t.Text.size()), t.Y + 3};
        auto [it, fresh] = boxes.emplace(t.Label, b);
        if (fresh) continue;
        std::array<double, 4>& u = it->second;
        u = {std::min(u[0], b[0]), std::min(u[1], b[1]), std::max(u[2], b[2]), std::max(u[3], b[3])};
    }
    return {boxes.begin(), boxes.end()};
}

// Where the lines stand closer than their labels are wide, labels are left out until
// none overlaps another or stands closer to it than a digit's width: those of every second, fifth, tenth ... line, so the values
// written stay round. Every line stays, and where the labels stand apart all of them
// stay.
TEST(KmGrid, LabelsThinnedWhereTheyWouldOverlap) {
    TGridTextMetrics metrics;
    metrics.Ascent = 11;
    metrics.Descent = 3;
    metrics.Width = [](const std::string& text) { return 10 * int(text.size()); };
    struct Case {
        const char* name;
        double south, west, height, width, L0;
        int scale;
        bool thinned;
    };
    const Case cases[] = {
        {"1:100 000 sheet", 52.0, 36.0, 20.0 / 60, 0.5, 39.0, 100000, false},
        {"four 1:100 000 sheets", 52.0, 36.0, 40.0 / 60, 1.0, 39.0, 100000, true},
        {"eight 1:100 000 sheets across two zones", 52.0, 41.0, 40.0 / 60, 2.0, 39.0, 100000, true},
        {"1:50 000 sheet", 52.0, 36.0, 10.0 / 60, 0.25, 39.0, 50000, false},
        {"1:1 000 000 sheet, labels closer than a digit", 52.0, 36.0, 4.0, 6.0, 39.0, 1000000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = gridtest::SheetMap(c.south, c.west, c.south + c.height, c.west + c.width, c.L0, c.scale);
        TGridPicture pic;
        ASSERT_EQ(PlanKmGrid(map.get(), c.scale, pic), 1);
        const TGridPicture all = pic;
        ThinKmGridLabels(pic, metrics);
        EXPECT_EQ(pic.Lines.size(), all.Lines.size());
        // Labels meet when they overlap or stand less than a digit's width apart.
        auto overlap = [](const std::array<double, 4>& a, const std::array<double, 4>& b) {
            return a[0] < b[2] + 10 && b[0] < a[2] + 10 && a[1] < b[3] && b[1] < a[3];
        };
        const auto boxes = LabelBoxes(pic);
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(overlap(boxes[i].second, boxes[j].second))
                    << "labels " << boxes[i].first << " and " << boxes[j].first << " overlap";
        if (!c.thinned) {
            // Lines far enough apart: a label goes only where it met another (the easting
            // and the northing at the north-east corner), and then one of the two stays.
            const auto before = LabelBoxes(all);
            std::set<int> kept;
            for (const auto& b : boxes) kept.insert(b.first);
            int met = 0;
            for (size_t i = 0; i < before.size(); ++i) {
                size_t others = 0;
                for (size_t j = 0; j < before.size(); ++j) others += i != j && overlap(before[i].second, before[j].second);
                met += others > 0;
                if (others == 0) EXPECT_TRUE(kept.count(before[i].first)) << "label " << before[i].first;
            }
            EXPECT_LE(met, 2);
            EXPECT_GE(boxes.size() + size_t(met / 2), before.size());
            continue;
        }
        EXPECT_LT(pic.Texts.size(), all.Texts.size());
        // The eastings left are at round multiples of the step, and some are left.
        int eastings = 0;
        long long every = 0;
        for (const auto& [label, box] : boxes) {
            const TGridLabel& l = pic.Labels[size_t(label)];
            if (l.Kind != 'e') continue;
            ++eastings;
            every = std::gcd(every, l.Line);
        }
        EXPECT_GE(eastings, 3);
        EXPECT_TRUE(every % 2 == 0 || every % 5 == 0) << every;
    }
    // A picture without labels, or a painter that measures nothing, is left as it is.
    TGridPicture none;
    none.Lines.push_back({0, 0, 10, 10});
    ThinKmGridLabels(none, metrics);
    EXPECT_EQ(none.Lines.size(), 1u);
    auto map = gridtest::SheetMap(52.0, 36.0, 52.0 + 40.0 / 60, 37.0, 39.0, 100000);
    TGridPicture pic;
    ASSERT_EQ(PlanKmGrid(map.get(), 100000, pic), 1);
    const size_t texts = pic.Texts.size();
    ThinKmGridLabels(pic, TGridTextMetrics{});
    EXPECT_EQ(pic.Texts.size(), texts);
}

}  // namespace test_kmgrid_cases
