// The drawing driver and the object painters on maps built in memory: size factors,
// drawing order, detail levels, regions, user maps, highlights, the plane's point
// buffer, damaged libraries, and a file-backed sheet.

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "fixtures/renderfixture.h"
#include "model/tparammap.h"
#include "render/drawmap.h"
#include "render/drawobject.h"
#include "test_render_support.h"

namespace test_render_driver_cases {

using fixtures::MemoryMap;
using fixtures::ObjectSpec;
using namespace rendertest;

namespace {

QColor PaletteColour(int i) {
    const auto c = fixtures::MapPaletteColours()[size_t(i)];
    return QColor(c.r, c.g, c.b);
}

// A map showing (0, 0)-(100, 100) metres on 100 x 100 pixels, one metre a pixel, at
// 1:25000 on a 1:25000 map.
struct TestMap {
    std::unique_ptr<TResFStore> store;
    MemoryMap map;
    TPlane* plane;
    explicit TestMap(bool user = false, fixtures::RenderLibraries libs = {})
        : store(fixtures::MakeRenderStore(libs)), map(store.get(), user), plane(map.AddPlane("60000000")) {
        map.SetView(0, 0, 100, 100, 100, 100, 25000);
    }
    QImage Draw(DrawFlags flags = kDrawNormal) {
        QImage image = White(100, 100);
        QPainter p(&image);
        DrawMap(&p, &map.Map(), flags, nullptr, 1.0);
        return image;
    }
};

ObjectSpec Line(std::vector<double> pts, int number, int colour, uint8_t order = 1) {
    ObjectSpec s;
    s.kind = '2';
    s.libraryKind = 2;
    s.sign = int16_t(number);
    s.colour = uint8_t(colour);
    s.order = order;
    s.points = std::move(pts);
    return s;
}

ObjectSpec Area(std::vector<double> pts, int pattern, int colour, int aux) {
    ObjectSpec s = Line(std::move(pts), pattern, colour);
    s.kind = '3';
    s.code = "71100000";
    s.libraryKind = 3;
    s.aux = int16_t(aux);
    return s;
}

ObjectSpec Point(double x, double y, int sign, int colour = 255) {
    ObjectSpec s;
    s.kind = '1';
    s.code = "41200000";
    s.libraryKind = 1;
    s.sign = int16_t(sign);
    s.colour = uint8_t(colour);
    s.points = {x, y};
    return s;
}

ObjectSpec Text(std::vector<double> pts, const std::string& sem, int size) {
    ObjectSpec s;
    s.kind = '4';
    s.code = "91100000";
    s.libraryKind = 0;
    s.sign = 50;
    s.penWidth = int16_t(size);
    s.points = std::move(pts);
    s.sem = sem;
    return s;
}

// The inked pixels of a drawing whose centre a hit test does not answer 1 for.
int UncoveredInk(const QImage& drawn, const std::function<int(QPointF)>& hit) {
    int uncovered = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (Ink(drawn.pixel(x, y)) && hit(QPointF(x + 0.5, y + 0.5)) != 1) ++uncovered;
    return uncovered;
}

class RecordingProgress : public TDrawProgress {
public:
    void SetRange(int a, int b) override {
        min = a;
        max = b;
    }
    void SetValue(int v) override {
        if (v >= min && v <= max) value = v;
        ++calls;
    }
    int Value() const override { return value; }
    int min = 0, max = 0, value = 0, calls = 0;
};

}  // namespace

TEST(RenderDriver, SignSizeFactorByScale) {
    const struct Case {
        double currentScale, factor, expected;
    } cases[] = {{250, 1.0, 1.4}, {249, 1.0, 1.65}, {250, 2.0, 1.0}, {99, 1.0, 3.0},    {1999, 1.0, 1.0},
                 {2000, 1.0, 0.6}, {5000, 1.0, 0.3}, {0, 1.0, 1.0},  {1e-13, 1.0, 1.0}, {250, 0.2, 3.0}};
    TestMap t;
    for (const Case& c : cases) {
        t.map.Map().Param->CurrentScale = c.currentScale;
        EXPECT_DOUBLE_EQ(GetSignSizeFactor(t.map.Map(), c.factor), c.expected) << c.currentScale << " x " << c.factor;
    }
}

TEST(RenderDriver, NominalScaleFactorOfUserMaps) {
    TestMap parent;
    TestMap user(true);
    user.map.Map().Parent = &parent.map.Map();  // shown over a 1:25000 sheet
    user.map.Map().Scale = 100000;
    TParamMap& p = *user.map.Map().Param;
    const struct Case {
        double currentScale, base, expected;
    } cases[] = {{250, -1, 1.25}, {500, -1, 0.625}, {500, 2.0, 1.0}, {250, 2.0, 2.0}, {0, -1, 1.0}};
    for (const Case& c : cases) {
        p.CurrentScale = c.currentScale;
        EXPECT_DOUBLE_EQ(GetNominalScaleFactor(user.map.Map(), c.base), c.expected) << c.currentScale;
    }
    user.map.Map().Parent = nullptr;
}

TEST(RenderDriver, OrderPassesThenInsertionOrder) {
    EnsureGui();
    TestMap t;
    // Three thick lines over the same pixels: order 0 is drawn last, and of two of
    // equal order the later one lies on top.
    t.map.Add(t.plane, Line({10, 50, 90, 50}, 5, fixtures::kColourBlue, 0));
    t.map.Add(t.plane, Line({10, 50, 90, 50}, 5, fixtures::kColourRed, 3));
    t.map.Add(t.plane, Line({10, 50, 90, 50}, 5, fixtures::kColourGreen, 3));
    EXPECT_TRUE(Is(PaletteColour(fixtures::kColourBlue))(t.Draw().pixel(50, 50)));
    t.plane->At(0)->Order = 2;
    t.plane->At(1)->Order = 2;
    t.plane->At(2)->Order = 2;
    EXPECT_TRUE(Is(PaletteColour(fixtures::kColourGreen))(t.Draw().pixel(50, 50)));
    t.plane->At(2)->Order = 4;  // no pass draws order 4
    EXPECT_TRUE(Is(PaletteColour(fixtures::kColourRed))(t.Draw().pixel(50, 50)));
}

TEST(RenderDriver, SkipsHiddenDeletedOutOfViewAndTooDetailed) {
    EnsureGui();
    TestMap t;
    TVObj* line = t.map.Add(t.plane, Line({10, 50, 90, 50}, 3, fixtures::kColourRed));
    line->Style.MinDetail = 3;
    const struct Case {
        const char* name;
        double displayScale;
        int visible, deleted;
        bool drawn;
    } cases[] = {
        {"1:25000, level 4", 25000, 1, 0, true},     {"1:100000, level 3", 100000, 1, 0, true},
        {"1:150000, level 2", 150000, 1, 0, false},  {"hidden", 25000, 0, 0, false},
        {"deleted", 25000, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.map.Map().Param->CurrentScale = c.displayScale / 100;
        line->Visible = uint8_t(c.visible);
        line->Deleted = c.deleted;
        const QImage image = t.Draw();
        EXPECT_EQ(Count(image, Ink) > 0, c.drawn);  // from ratio 2 at half alpha
        EXPECT_EQ(t.plane->Style.DetailLevel(), t.map.Map().Param->GetDetailLevel());
    }
    // Out of view: a line wholly beyond the right edge.
    line->Visible = 1;
    line->Deleted = 0;
    t.map.Map().Param->CurrentScale = 250;
    TVObj* far = t.map.Add(t.plane, Line({150, 50, 190, 50}, 3, fixtures::kColourBlue));
    (void)far;
    EXPECT_EQ(Count(t.Draw(), Is(PaletteColour(fixtures::kColourBlue))), 0);
}

TEST(RenderDriver, PlaneAntialiasingIsOffAgainAfterThePlane) {
    EnsureGui();
    TestMap t;
    t.map.Add(t.plane, Line({10, 10, 90, 60}, 2, fixtures::kColourRed));
    t.plane->Style.PlaneFlags() = kDrawAntialias;
    QImage image = White(100, 100);
    QPainter p(&image);
    DrawPlane(&p, t.plane, kDrawNormal, 1.0);
    EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
    p.end();
    // Antialiased: blended pixels along the slanted line.
    const auto red = PaletteColour(fixtures::kColourRed);
    EXPECT_GT(Count(image, [&](QRgb c) { return Ink(c) && !Is(red)(c); }), 20);
}

TEST(RenderDriver, ProgressStepsPerPlaneAndClip) {
    EnsureGui();
    TestMap t;
    t.map.AddPlane("70000000");
    t.map.AddPlane("80000000")->Visible = 0;
    t.map.Add(t.plane, Line({-50, 50, 150, 50}, 3, fixtures::kColourRed));
    t.map.Map().Param->ScreenRect = TRectD(0.0, 0.0, 60.0, 100.0);
    RecordingProgress progress;
    QImage image = White(100, 100);
    QPainter p(&image);
    EXPECT_TRUE(DrawMap(&p, &t.map.Map(), kDrawNormal, &progress, 1.0));
    p.end();
    EXPECT_EQ(progress.max, 3);
    EXPECT_EQ(progress.value, 3);  // 1, then one step per plane; the last one beyond the range
    EXPECT_EQ(progress.calls, 4);
    EXPECT_EQ(Box(image, Ink).right(), 59);  // clipped to the screen rectangle
}

TEST(RenderDriver, RegionSheetBySheetSkippingSheetsOutOfView) {
    EnsureGui();
    auto store = fixtures::MakeRenderStore();
    std::vector<std::unique_ptr<TF20Map>> sheets;
    for (int i = 0; i < 2; ++i) {
        MemoryMap m(store.get());
        TPlane* plane = m.AddPlane("60000000");
        const double x0 = i * 1000.0;
        m.Add(plane, Line({x0 + 10, 50, x0 + 90, 50}, 3, fixtures::kColourRed));
        m.Map().Bounds = TRectD(x0, 0.0, x0 + 100.0, 100.0);
        sheets.emplace_back(m.Release());
    }
    auto reg = fixtures::MakeRegion(std::move(sheets), store.get());
    fixtures::SetView(reg->Param, 0, 0, 100, 100, 100, 100, 25000, 25000);
    auto* first = dynamic_cast<TF20Map*>(reg->At(0));
    auto* second = dynamic_cast<TF20Map*>(reg->At(1));
    auto* secondPlane = dynamic_cast<TPlane*>(second->At(0));
    secondPlane->Style.DetailLevel() = 9;
    QImage image = White(100, 100);
    QPainter p(&image);
    EXPECT_FALSE(DrawMap(&p, reg.get(), kDrawNormal, nullptr, 1.0));
    p.end();
    EXPECT_GT(Count(image, Is(PaletteColour(fixtures::kColourRed))), 100);
    EXPECT_EQ(dynamic_cast<TPlane*>(first->At(0))->Style.DetailLevel(), 4);
    EXPECT_EQ(secondPlane->Style.DetailLevel(), 9);  // not touched
}

TEST(RenderDriver, OutlineHighlightOfAnArea) {
    EnsureGui();
    TestMap t;
    TVObj* area = t.map.Add(t.plane, Area({20, 20, 80, 20, 80, 80, 20, 80, 20, 20}, fixtures::kBrushCross,
                                          fixtures::kColourGreen, 0));
    const QImage filled = t.Draw();
    EXPECT_GT(Count(filled, Is(PaletteColour(fixtures::kColourGreen))), 100);
    for (DrawFlags flags : {DrawFlags(0x20), DrawFlags(0xE0)}) {
        SCOPED_TRACE(int(flags));
        QImage image = White(100, 100);
        QPainter p(&image);
        EXPECT_TRUE(DrawObjectList(&p, {nullptr, area}, flags, 0, 0) == false);  // the first entry is null
        EXPECT_TRUE(DrawObjectList(&p, {area, nullptr}, flags, 0, 0));
        p.end();
        const auto outline = Near(PaletteColour(fixtures::kColourMagenta), 100);
        EXPECT_EQ(Count(image, Is(PaletteColour(fixtures::kColourGreen))), 0);
        EXPECT_TRUE(Is(Qt::white)(image.pixel(50, 50)));
        EXPECT_TRUE(outline(image.pixel(50, 80)));
        EXPECT_LE(VerticalRun(image, 50, 80, Ink), 3);  // width 2, antialiased
    }
}

TEST(RenderDriver, MapSignTextOnlyInHighlights) {
    EnsureGui();
    TestMap t;
    ObjectSpec spot = Point(30, 50, fixtures::kSignSpotHeight);
    spot.sem = "4:1234/";
    TVObj* o = t.map.Add(t.plane, spot);
    const QRect plane = Box(t.Draw(), Ink);
    QImage image = White(100, 100);
    QPainter p(&image);
    EXPECT_TRUE(DrawObject(&p, o, kDrawNormal, 1.4, 1.0, 0, 0));
    p.end();
    EXPECT_GT(Box(image, Ink).right(), plane.right() + 10);
}

TEST(RenderDriver, PointCountsDuringPlaneDrawingAndAlone) {
    EnsureGui();
    TestMap t;
    TVObj* single = t.map.Add(t.plane, Line({50, 50}, 3, fixtures::kColourRed));
    TVObj* three = t.map.Add(t.plane, Area({20, 20, 80, 20, 80, 80}, fixtures::kBrushWater, fixtures::kColourGreen, 2));
    EXPECT_EQ(Count(t.Draw(), Ink), 0);
    QImage image = White(100, 100);
    QPainter p(&image);
    DrawObject(&p, single, kDrawNormal, 1.0, 1.0, 0, 0);
    DrawObject(&p, three, kDrawNormal, 1.0, 1.0, 0, 0);
    p.end();
    EXPECT_GT(Count(image, Is(PaletteColour(fixtures::kColourGreen))), 10);
}

// The plane's point buffer starts at the plane's largest metric; an object that grew
// after that figure was taken is still drawn whole, with no write past the buffer.
TEST(RenderDriver, ObjectLargerThanThePlaneMaximumIsDrawnWhole) {
    EnsureGui();
    TestMap t;
    std::vector<double> pts;
    for (int i = 0; i <= 60; ++i) {
        pts.push_back(10 + i * 1.3);
        pts.push_back(i % 2 ? 40 : 60);
    }
    t.map.Add(t.plane, Line(pts, 1, fixtures::kColourRed));
    t.plane->MaxMetric = 2 * 16;  // as if an edit had grown the object since
    const QRect box = Box(t.Draw(), Ink);
    EXPECT_NEAR(box.right(), 88, 1);
    t.plane->MaxMetric = 0;  // no figure at all: the map's largest, then the object's own
    EXPECT_NEAR(Box(t.Draw(), Ink).right(), 88, 1);
}

TEST(RenderDriver, SimplifiedDrawingWithoutLibrariesOrAtLargeRatios) {
    EnsureGui();
    TestMap t;
    TVObj* line = t.map.Add(t.plane, Line({10, 50.5, 90, 50.5}, 5, fixtures::kColourRed));
    EXPECT_EQ(VerticalRun(t.Draw(), 50, 50, Ink), 7);  // width 5 x 1.4
    line->Style.StyleFlags = 0;  // the caller's flags without 0x08 either
    EXPECT_LE(VerticalRun(t.Draw(0), 50, 50, Ink), 2);
    line->Style.StyleFlags = 12;
    t.map.Map().Param->CurrentScale = 1250;  // scale ratio 5
    EXPECT_LE(VerticalRun(t.Draw(), 50, 50, Ink), 2);
    EXPECT_EQ(line->Style.ScaleRatio, 5);
}

TEST(RenderDriver, TextSizesAndHiddenOwnerPlanes) {
    EnsureGui();
    TestMap t;
    TPlane* hydro = t.map.AddPlane("30000000");
    TVObj* text = t.map.Add(t.plane, Text({10, 50, 60, 50}, "9:Name/", 40));
    // Text size 25000 x 1 / 40000 = 0.625: 25 pixels.
    EXPECT_FALSE(Box(t.Draw(), Ink).isNull());
    // Size 4 at 0.4: 1.6 pixels, not drawn.
    text->Style.PenWidth = 4;
    t.map.Map().Param->PixelsPerUnit = 0.64;
    EXPECT_TRUE(Box(t.Draw(), Ink).isNull());
    t.map.Map().Param->PixelsPerUnit = 1.0;
    text->Style.PenWidth = 40;
    // A map of scale 0: text size 0, nothing; scale ratio 1 for its other objects.
    TVObj* line = t.map.Add(t.plane, Line({10, 90, 90, 90}, 1, fixtures::kColourRed));
    t.map.Map().Scale = 0;
    const QRect drawn = Box(t.Draw(), Ink);
    EXPECT_LE(drawn.bottom(), 12);  // the line at row 10 only
    EXPECT_GE(drawn.top(), 8);
    EXPECT_EQ(line->Style.ScaleRatio, 1);
    line->Visible = 0;
    t.map.Map().Scale = 25000;
    // Tied by X99 to the hydrography plane: gone while that plane is hidden.
    text->SemText = "9:Name/X99:3/";
    text->SemLength = uint32_t(text->SemText.size());
    EXPECT_FALSE(Box(t.Draw(), Ink).isNull());
    hydro->Visible = 0;
    EXPECT_TRUE(Box(t.Draw(), Ink).isNull());
    QImage image = White(100, 100);
    QPainter p(&image);
    EXPECT_TRUE(DrawTextObject(&p, text, kDrawNormal, 0.625));
}

// A click on a text is tested against the text the drawing of its map writes: every
// inked pixel of the drawn map is on it (1), a pixel well away is not (0), and where the
// drawing writes no text (too small, a hidden owner plane, the outline mode, a line) the
// answer is -1, for the caller to look at the metric.
TEST(RenderDriver, ClicksOnTheDrawnText) {
    EnsureGui();
    TestMap t;
    TPlane* hydro = t.map.AddPlane("30000000");
    // A base line of two points at row 50: the text stands above it.
    TVObj* text = t.map.Add(t.plane, Text({10, 50, 60, 50}, "9:Name/", 40));
    const QImage drawn = t.Draw();
    const QRect ink = Box(drawn, Ink);
    ASSERT_FALSE(ink.isNull());
    EXPECT_EQ(UncoveredInk(drawn,
                           [&](QPointF p) { return TextObjectHit(*text, p, kDrawNormal, 1.0, &drawn, 0.0); }),
              0);
    EXPECT_EQ(TextObjectHit(*text, QPointF(ink.center().x(), ink.bottom() + 15), kDrawNormal, 1.0, &drawn, 2.0), 0);
    EXPECT_EQ(TextObjectHit(*text, QPointF(95, 95), kDrawNormal, 1.0, &drawn, 2.0), 0);
    const QPointF onText(ink.center());
    EXPECT_EQ(TextObjectHit(*text, onText, kDrawNormal | kDrawOutline, 1.0, &drawn, 2.0), -1) << "outline mode";
    text->Style.PenWidth = 2;  // 1.25 pixels: not written
    EXPECT_EQ(TextObjectHit(*text, onText, kDrawNormal, 1.0, &drawn, 2.0), -1) << "too small";
    text->Style.PenWidth = 40;
    text->SemText = "9:Name/X99:3/";
    text->SemLength = uint32_t(text->SemText.size());
    hydro->Visible = 0;
    EXPECT_EQ(TextObjectHit(*text, onText, kDrawNormal, 1.0, &drawn, 2.0), -1) << "owner plane hidden";
    hydro->Visible = 1;
    EXPECT_EQ(TextObjectHit(*text, onText, kDrawNormal, 1.0, &drawn, 2.0), 1);
    TVObj* line = t.map.Add(t.plane, Line({10, 50, 90, 50}, 1, fixtures::kColourRed));
    EXPECT_EQ(TextObjectHit(*line, QPointF(50, 50), kDrawNormal, 1.0, &drawn, 2.0), -1) << "no caption";
}

// A click on a sign is tested against the sign the drawing of its map draws, at the size
// the map's scale gives it: at every scale every inked pixel of the drawn sign is on it
// (1) and a pixel beyond its margin is not (0); at a large scale ratio, where a point
// stands for the sign, only the point and its margin are. A sign the drawing leaves out
// (hidden, too detailed, out of view) is not hit; what is no sign of the point-sign
// library is left to the caller (-1).
TEST(RenderDriver, ClicksOnTheDrawnSign) {
    EnsureGui();
    const struct Case {
        const char* name;
        bool user;
        char kind;
        int sign;
        std::vector<double> points;
        double currentScale;  // the map's nominal scale is 1:25000
        uint8_t sizeStep;
    } cases[] = {
        {"settlement, factor 3", false, '1', fixtures::kSignSettlement, {50, 50}, 50, 1},
        {"settlement, factor 1.65", false, '1', fixtures::kSignSettlement, {50, 50}, 200, 1},
        {"church, factor 1.4", false, '1', fixtures::kSignChurch, {50, 50}, 400, 1},
        {"tree, factor 1", false, '1', fixtures::kSignTree, {50, 50}, 1000, 1},
        {"settlement, a point at ratio 5", false, '1', fixtures::kSignSettlement, {50, 50}, 1250, 1},
        {"bridge between two points", false, 'U', fixtures::kSignBridge, {30, 50, 70, 50}, 250, 1},
        {"user map, nominal scale", true, '1', fixtures::kSignChurch, {50, 50}, 250, 1},
        {"user map, size step 3", true, '1', fixtures::kSignChurch, {50, 50}, 250, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMap t(c.user);
        t.map.Map().Param->CurrentScale = c.currentScale;
        ObjectSpec spec = Point(c.points[0], c.points[1], c.sign);
        spec.kind = c.kind;
        spec.points = c.points;
        spec.sizeStep = c.sizeStep;
        spec.tactical = c.user;
        TVObj* sign = t.map.Add(t.plane, spec);
        const QImage drawn = t.Draw();
        const QRect ink = Box(drawn, Ink);
        ASSERT_FALSE(ink.isNull());
        EXPECT_EQ(
            UncoveredInk(drawn, [&](QPointF p) { return SignObjectHit(*sign, p, kDrawNormal, 1.0, 0.0); }),
            0);
        for (const QPointF beyond :
             {QPointF(ink.right() + 4, ink.center().y()), QPointF(ink.left() - 3, ink.top() - 3),
              QPointF(ink.center().x(), ink.bottom() + 4)})
            EXPECT_EQ(SignObjectHit(*sign, beyond, kDrawNormal, 1.0, 2.0), 0)
                << beyond.x() << ", " << beyond.y();
    }

    TestMap t;
    TVObj* sign = t.map.Add(t.plane, Point(50, 50, fixtures::kSignSettlement));
    const QPointF centre(50.5, 50.5);
    t.Draw();
    EXPECT_EQ(SignObjectHit(*sign, centre, kDrawNormal, 1.0, 2.0), 1);
    sign->Style.MinDetail = 5;
    t.Draw();
    EXPECT_EQ(SignObjectHit(*sign, centre, kDrawNormal, 1.0, 2.0), 0) << "too detailed";
    sign->Style.MinDetail = 0;
    sign->Visible = 0;
    EXPECT_EQ(SignObjectHit(*sign, centre, kDrawNormal, 1.0, 2.0), 0) << "hidden";
    sign->Visible = 1;
    TVObj* far = t.map.Add(t.plane, Point(150, 50, fixtures::kSignSettlement));
    EXPECT_EQ(SignObjectHit(*far, QPointF(99.5, 50.5), kDrawNormal, 1.0, 2.0), 0) << "out of view";
    TVObj* line = t.map.Add(t.plane, Line({10, 50, 90, 50}, 1, fixtures::kColourRed));
    EXPECT_EQ(SignObjectHit(*line, QPointF(50, 50), kDrawNormal, 1.0, 2.0), -1) << "no sign";
    t.map.Map().Store = nullptr;
    EXPECT_EQ(SignObjectHit(*sign, centre, kDrawNormal, 1.0, 2.0), -1) << "no library";
}

TEST(RenderUserMap, FixedSignSizeAndSizeSteps) {
    EnsureGui();
    TestMap t(true);
    ObjectSpec post = Point(50, 50, 3);  // the star of the tactical set
    post.libraryKind = 11;
    post.tactical = true;
    TVObj* o = t.map.Add(t.plane, post);
    auto width = [&](DrawFlags flags) { return Box(t.Draw(flags), Ink).width(); };
    t.map.Map().Param->CurrentScale = 500;  // twice the nominal denominator: factor 0.625
    const int small = width(kDrawNormal);
    const int fixed = width(kDrawFixedSize);  // 1.25 whatever the scale
    EXPECT_NEAR(fixed, 2 * small, 2);
    o->Style.SizeStep = 3;
    EXPECT_NEAR(width(kDrawNormal), 2 * small, 2);
    dynamic_cast<TOtoMap&>(t.map.Map()).Attr1 = 0;
    EXPECT_EQ(width(kDrawNormal), 0);
}

TEST(RenderUserMap, OutlineAndSpecialLines) {
    EnsureGui();
    TestMap t(true);
    ObjectSpec arrow = Line({10, 50, 50, 50, 90, 50}, 270, fixtures::kColourRed);
    arrow.libraryKind = 12;
    arrow.kind = 'C';
    arrow.tactical = true;
    TVObj* o = t.map.Add(t.plane, arrow);
    const QImage special = t.Draw();
    EXPECT_GT(Count(special, Ink), 40);
    QImage image = White(100, 100);
    QPainter p(&image);
    EXPECT_TRUE(DrawObjectList(&p, {o}, 0x20, 0, 0));
    p.end();
    EXPECT_GT(Count(image, Near(PaletteColour(fixtures::kColourCyan), 60)), 40);
}

// Damaged libraries in the store: the whole map draws without a read outside them.
TEST(RenderDriver, DamagedLibrariesNeverCrash) {
    EnsureGui();
    const auto good = fixtures::RenderLibraries();
    std::vector<fixtures::RenderLibraries> sets;
    auto cut = [](std::string s, size_t n) { return s.substr(0, std::min(n, s.size())); };
    for (size_t n : {size_t(0), size_t(3), size_t(9), size_t(40), size_t(100)}) {
        fixtures::RenderLibraries l = good;
        l.sign = cut(l.sign, n);
        l.line = cut(l.line, n);
        l.brush = cut(l.brush, n);
        l.tacticalSign = cut(l.tacticalSign, n);
        l.palette = cut(l.palette, n);
        sets.push_back(l);
    }
    {
        fixtures::RenderLibraries l = good;
        fixtures::LineLibraryWriter lw;
        lw.AddRaw(1 << 30, 8, 1, 0);
        lw.AddRaw(0, 2000, 30, 0);
        lw.AddRaw(-8, 8, 1, 0);
        l.line = lw.Bytes();
        fixtures::BrushLibraryWriter bw;
        bw.AddRaw(1 << 30, 8, 8);
        bw.AddRaw(0, 300, 100);
        bw.AddRaw(0, -4, 8);
        l.brush = bw.Bytes();
        sets.push_back(l);
    }
    for (size_t i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(i);
        TestMap t(false, sets[i]);
        for (int sign = 0; sign <= 10; ++sign) t.map.Add(t.plane, Point(10 + sign * 8, 20, sign));
        ObjectSpec bridge = Point(20, 30, fixtures::kSignBridge);
        bridge.kind = 'U';
        bridge.aux = 11;
        bridge.points = {20, 30, 60, 35};
        t.map.Add(t.plane, bridge);
        for (int number = 0; number <= 25; ++number)
            t.map.Add(t.plane, Line({5, 40 + number * 2.0, 95, 41 + number * 2.0}, number, number % 40, 1));
        for (int pattern = -1; pattern <= 6; ++pattern)
            t.map.Add(t.plane, Area({10, 90, 30, 90, 30, 99, 10, 99, 10, 90}, pattern, 200, pattern & 15));
        t.Draw();
        t.Draw(0xE0);
    }

    // What a damaged record draws (the last set: every line and pattern record claims
    // more than its library holds): a line record that does not fit draws as the plain
    // line 1, an area whose pattern record does not fit gets its outline only.
    const fixtures::RenderLibraries& damaged = sets.back();
    TestMap plain(false, damaged);
    plain.map.Add(plain.plane, Line({5, 50, 95, 52}, 1, fixtures::kColourBlue));
    const QImage line1 = plain.Draw();
    ASSERT_GT(Count(line1, Ink), 50);
    for (int number : {15, 16, 17}) {
        TestMap t(false, damaged);
        t.map.Add(t.plane, Line({5, 50, 95, 52}, number, fixtures::kColourBlue));
        EXPECT_EQ(t.Draw(), line1) << "line " << number;
    }
    for (int pattern : {1, 2, 3}) {
        TestMap t(false, damaged);
        t.map.Add(t.plane, Area({20, 20, 80, 20, 80, 80, 20, 80, 20, 20}, pattern, fixtures::kColourForest, 2));
        const QImage image = t.Draw();
        EXPECT_EQ(Count(image.copy(25, 25, 50, 50), Ink), 0) << "pattern " << pattern << ": filled";
        EXPECT_GT(Count(image, Ink), 150) << "pattern " << pattern << ": no outline";
    }
}

TEST(RenderSheet, FileBackedSheetDrawsFromItsFiles) {
    EnsureGui();
    fixtures::ScratchDir dir("render_sheet");
    auto store = fixtures::MakeRenderStore();
    const auto spec = fixtures::GeneratedSheet(dir.Path(), "R0001", 0, 0, 200, 7);
    const auto files = fixtures::WriteF20SSheet(spec);
    auto map = fixtures::LoadSheetForDrawing(files, store.get());
    ASSERT_NE(map, nullptr);
    fixtures::SetView(*map->Param, 0, 0, 10000, 10000, 400, 400, 100000, 25000);
    QImage image = White(400, 400);
    QPainter p(&image);
    EXPECT_TRUE(DrawMap(&p, map.get(), kDrawNormal, nullptr, 1.0));
    p.end();
    EXPECT_GT(Count(image, Ink), 2000);
    // Every kind reached the image: sign colours, line colours and captions.
    EXPECT_GT(Count(image, Is(PaletteColour(fixtures::kColourYellow))), 0);  // settlement discs
}

TEST(RenderUserMap, SignsLinesFillsAndCaptionsOfTheTacticalSet) {
    EnsureGui();
    TestMap t(true);
    auto tactical = [](ObjectSpec s, uint8_t library) {
        s.libraryKind = library;
        s.tactical = true;
        return s;
    };
    t.map.Add(t.plane, tactical(Point(20, 80, 1, 255), 11));                                       // flag post
    t.map.Add(t.plane, tactical(Line({5, 50, 95, 50}, 15, fixtures::kColourBlue), 12));            // defence line
    t.map.Add(t.plane, tactical(Area({55, 95, 95, 95, 95, 65, 55, 65, 55, 95}, 2, fixtures::kColourGreen, 5), 13));
    ObjectSpec caption = tactical(Text({10, 20, 60, 20}, "9:Post/", 40), 0);
    caption.kind = '5';
    t.map.Add(t.plane, caption);
    ObjectSpec other = caption;
    other.code = "10410000";  // not a caption painter's code: nothing
    other.points = {10, 10, 60, 10};
    t.map.Add(t.plane, other);
    const QImage image = t.Draw();
    auto inkIn = [&](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += Ink(image.pixel(x, y));
        return n;
    };
    EXPECT_GT(Count(image, Is(PaletteColour(fixtures::kColourRed))), 10);  // the flag
    EXPECT_GT(inkIn(QRect(40, 48, 10, 5)), 5);                               // the line
    EXPECT_GT(Count(image, Is(PaletteColour(fixtures::kColourGreen))), 30);  // the pattern
    EXPECT_GT(inkIn(QRect(8, 60, 50, 22)), 20);                              // the caption
    EXPECT_EQ(inkIn(QRect(0, 83, 50, 17)), 0);                               // the other code
}

TEST(RenderDriver, DrawingTimeLogBesideTheMap) {
    EnsureGui();
    fixtures::ScratchDir dir("render_log");
    TestMap t;
    t.map.Add(t.plane, Line({10, 50, 90, 50}, 3, fixtures::kColourRed));
    t.map.Map().FileName = dir.Path() + "/N3701.p06";
    t.map.Map().SheetName = "\xCB\xE8\xF1\xF2";  // "Лист" in Windows-1251
    QImage image = White(100, 100);
    QPainter p(&image);
    EXPECT_TRUE(DrawVectorMap(&p, &t.map.Map(), kDrawNormal, nullptr, true, 1.0));
    EXPECT_TRUE(DrawVectorMap(&p, &t.map.Map(), kDrawNormal, nullptr, false, 1.0));
    p.end();
    QFile f(QString::fromStdString(dir.Path() + "/report_load.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QString(40, '*'));
    EXPECT_EQ(lines[1], QStringLiteral("Карта Лист"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Время рисования ")));
    EXPECT_EQ(lines[3], QStringLiteral("  "));
    EXPECT_EQ(lines.size(), 5);  // one drawing logged, the unlogged one not
}

}  // namespace test_render_driver_cases
