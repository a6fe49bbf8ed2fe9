// The kilometre and degree grid painters over maps built in memory and over a sheet
// read from a generated file set.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <memory>
#include <vector>

#include "mapbound/gridtestmaps.h"
#include "geodesy/projections.h"
#include "test_qmylines_recorder.h"
#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "mapbound/degreegrid.h"
#include "mapbound/kmgrid.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tresfstore.h"
#include "render/qsetkakm.h"
#include "render/setkabl.h"
#include "test_render_support.h"

namespace test_grids_cases {

using rendertest::Count;
using rendertest::EnsureGui;
using rendertest::Is;
using rendertest::White;

namespace {

const QColor kGridColour(Qt::darkMagenta);

// The painted image of a map's kilometre grid (or degree grid) on a 1000-pixel view.
QImage PaintKm(TObj* map, int scale, int* result = nullptr) {
    QImage image = White(1000, 1000);
    QPainter p(&image);
    QSetkaKM grid(map, &p, scale);
    if (result) *result = grid.DrawGrid(map, &p, scale);
    p.end();
    return image;
}

QImage PaintDegrees(TObj* map, int* result) {
    QImage image = White(1000, 1000);
    QPainter p(&image);
    *result = DrawSetkaBL(map, &p);
    p.end();
    return image;
}

}  // namespace

// The kilometre grid paints dark magenta lines over a sheet of each scale with a grid;
// maps without one leave the image white and the painter as it was.
TEST(Grids, KilometreGridPaints) {
    EnsureGui();
    struct Case {
        const char* name;
        int scale, projection, result;
    };
    const Case cases[] = {
        {"1:50000", 50000, 1, 1},    {"1:1000000", 1000000, 1, 1}, {"UTM", 50000, kProjectionUtm, -1},
        {"1:300000", 300000, 1, -23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double w = c.scale == 1000000 ? 6.0 : 0.25, h = c.scale == 1000000 ? 4.0 : 10.0 / 60;
        auto map = gridtest::SheetMap(52.0, 36.0, 52.0 + h, 36.0 + w, 39.0, c.scale, c.projection);
        int result = 0;
        const QImage image = PaintKm(map.get(), c.scale, &result);
        EXPECT_EQ(result, c.result);
        const int ink = Count(image, Is(kGridColour));
        if (c.result == 1)
            EXPECT_GT(ink, 1000);
        else
            EXPECT_EQ(Count(image, rendertest::Ink), 0);
    }
    // The constructor takes a parent and leaves nothing behind.
    QObject parent;
    auto map = gridtest::SheetMap(52.0, 36.0, 52.0 + 10.0 / 60, 36.25, 39.0, 50000);
    QImage image = White(200, 200);
    QPainter p(&image);
    {
        QSetkaKM grid(map.get(), &p, 50000, &parent);
        EXPECT_EQ(grid.parent(), &parent);
        EXPECT_EQ(grid.mapParam.NominalScale, 50000);
    }
    EXPECT_TRUE(parent.children().isEmpty());
}

// The degree grid paints in any projection; a frame without a step leaves the image
// white.
TEST(Grids, DegreeGridPaints) {
    EnsureGui();
    struct Case {
        const char* name;
        double height;
        int projection, result;
    };
    const Case cases[] = {
        {"1:50000", 10.0 / 60, 1, 1},
        {"UTM", 10.0 / 60, kProjectionUtm, 1},
        {"7 seconds high", 7.0 / 3600, 1, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = gridtest::SheetMap(52.0, 36.0, 52.0 + c.height, 36.25, 39.0, 50000, c.projection);
        int result = 0;
        const QImage image = PaintDegrees(map.get(), &result);
        EXPECT_EQ(result, c.result);
        if (c.result == 1)
            EXPECT_GT(Count(image, Is(kGridColour)), 1000);
        else
            EXPECT_EQ(Count(image, rendertest::Ink), 0);
    }
    int result = 0;
    PaintDegrees(nullptr, &result);
    EXPECT_EQ(result, 0);
}

// A label drawn by itself: the resume point moves past the text, and the label's ink
// lies between the start and the resume point.
TEST(Grids, DegreeLabelInk) {
    EnsureGui();
    QImage image = White(300, 100);
    QPainter p(&image);
    QFont font("Times", 10, QFont::Bold);
    font.setPointSize(14);
    p.setFont(font);
    p.setPen(QPen(kGridColour, 2));
    const QFontMetrics fm(font, &image);
    QPointF other(290, 50);
    DrawDegreeLabel(&p, fm, gridtest::Rad(54.0 + 2.0 / 60 + 30.0 / 3600), 's', QPointF(20, 50), other);
    p.end();
    EXPECT_EQ(other.y(), 50);
    EXPECT_GT(other.x(), 20 + fm.horizontalAdvance("54") + fm.horizontalAdvance("2") + fm.horizontalAdvance("30"));
    const QRect box = rendertest::Box(image, rendertest::Ink);
    EXPECT_GE(box.left(), 20);
    EXPECT_LE(box.right(), other.x());
}

// A sheet written as an F20S file set and read back: its frame corners come from the
// frame object, and both grids draw over it.
TEST(Grids, GeneratedSheetFromFiles) {
    EnsureGui();
    fixtures::ScratchDir dir("grids_sheet");
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path());
    auto store = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
    ASSERT_EQ(store->LoadMain(), 0);
    const auto files = fixtures::WriteF20SSheet(fixtures::SampleSheet(dir.Path(), "N3701", 0, 0, 55.0, 37.0));
    int loaded = 0;
    std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost{}, files.Passport, store.get(), loaded));
    ASSERT_NE(map, nullptr) << loaded;
    ASSERT_GT(map->Corners[2 * 3], 0.0);
    // Show the sheet's frame in the Gauss-Kruger plane of its own zone.
    gridtest::ShowFrame(*map->Param, 55.0, 37.0, 55.0 + 5.0 / 60, 37.125, 39.0);
    int result = 0;
    const QImage km = PaintKm(map.get(), 25000, &result);
    EXPECT_EQ(result, 1);
    EXPECT_GT(Count(km, Is(kGridColour)), 500);
    const QImage degrees = PaintDegrees(map.get(), &result);
    EXPECT_EQ(result, 1);
    EXPECT_GT(Count(degrees, Is(kGridColour)), 500);
}

// The kilometre grid over a region of the demo region's frame (four 1:100 000 sheets,
// 54°40' to 55°20' north and 32° to 33° east, zone 6, 2 km between lines) on a
// 1000-pixel view at its north-west corner, as the painter draws it: at 1:200 000 the
// lines stand 38 pixels apart, closer than an easting's label is wide, and labels are
// left out until no two texts drawn overlap; at 1:25 000 every label of the grid is
// drawn. The lines are all drawn at both scales.
TEST(Grids, KilometreLabelsOfTheDemoRegionStandApart) {
    EnsureGui();
    auto region = gridtest::Region(54.0 + 40.0 / 60, 32.0, 55.0 + 20.0 / 60, 33.0, 33.0, 100000);
    TParamMap& p = region->Param;
    ASSERT_EQ(p.NominalScale, 100000);
    // The frame's north-west corner in the region's plane.
    double west = 1e300, north = -1e300;
    for (int i = 0; i < 4; ++i) {
        double x = 0, y = 0;
        GeoToGaussKras(region->Passport->Corners[2 * i], region->Passport->Corners[2 * i + 1], p.AxialMeridian, x, y);
        west = std::min(west, x), north = std::max(north, y);
    }

    struct Case {
        int scale;
        bool thinned;
    };
    for (const Case c : {Case{200000, true}, Case{25000, false}}) {
        SCOPED_TRACE(c.scale);
        // 96 dots an inch: pixels a metre of the map at the display scale.
        p.PixelsPerUnit = 96.0 / 0.0254 / c.scale;
        const double margin = 20.0 / p.PixelsPerUnit, side = 1000.0 / p.PixelsPerUnit;
        p.VisibleRect = TRectD(west - margin, north + margin - side, west - margin + side, north + margin);
        p.ScreenRect = TRectD(0.0, 0.0, 1000.0, 1000.0);
        p.OffsetRect = TRectD(0.0, 0.0, 0.0, 0.0);
        TGridPicture all;
        ASSERT_EQ(PlanKmGrid(region.get(), p.NominalScale, all), 1);

        qmylinestest::RecordingDevice device;
        {
            QPainter painter(&device);
            QSetkaKM grid(region.get(), &painter, p.NominalScale);
        }
        std::vector<QRectF> boxes;
        for (const qmylinestest::PaintCall& call : device.OfKind(qmylinestest::PaintCall::Text)) {
            const QFontMetricsF fm(call.font, &device);
            const QPointF at = call.transform.map(call.points.value(0));
            boxes.emplace_back(at.x(), at.y() - fm.ascent(), fm.horizontalAdvance(call.text), fm.ascent() + fm.descent());
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j])) << "texts " << i << " and " << j << " overlap";
        EXPECT_EQ(device.Count(qmylinestest::PaintCall::IntLine) + device.Count(qmylinestest::PaintCall::FloatLine),
                  int(all.Lines.size()));
        if (c.thinned) {
            EXPECT_LT(boxes.size(), all.Texts.size());
            EXPECT_GE(boxes.size(), 6u);
        } else {
            EXPECT_EQ(boxes.size(), all.Texts.size());
        }
    }
}

}  // namespace test_grids_cases
