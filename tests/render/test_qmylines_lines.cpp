// Band lines and segment shapes of the special line painter: dash and tick phases on
// worked examples, placement of heads, bars and rings, and pixel probes.

#include "render/qmylines.h"
#include "test_qmylines_recorder.h"

#include <QGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace test_qmylines_lines_cases {

using namespace qmylinestest;

namespace {

// Screen x of the ticks across a horizontal polyline (the vertical integer lines).
std::multiset<int> TickXs(const RecordingDevice& device) {
    std::multiset<int> xs;
    for (const PaintCall& call : device.OfKind(PaintCall::IntLine)) {
        const QLineF line = call.ScreenLine();
        if (std::fabs(line.dx()) < 1e-9 && std::fabs(line.dy()) > 0)
            xs.insert(static_cast<int>(std::lround(line.x1())));
    }
    return xs;
}

std::set<int> Distinct(const std::multiset<int>& xs) { return std::set<int>(xs.begin(), xs.end()); }

QColor FirstGradientStop(const QPen& pen) {
    const QGradient* gradient = pen.brush().gradient();
    return gradient != nullptr ? gradient->stops().first().second : QColor();
}

// ---------------------------------------------------------------------------------
// Band lines

// Without shading a band line draws only its two edge lines, d/2 wide at +-d/2.
TEST(QMyLinesBand, UnshadedBandDrawsOnlyTheEdges) {
    QMyLines lines;
    const DrawArgs args{{{10, 50}, {110, 50}}, 270, Qt::blue, 0, 1, 1};  // w 2, d 10
    auto device = Record(lines, args);
    const auto calls = device->OfKind(PaintCall::IntLine);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(device->Calls().size(), 2u);
    EXPECT_EQ(calls[0].pen.widthF(), 5);
    EXPECT_EQ(calls[1].pen.widthF(), 5);
    EXPECT_EQ(calls[0].pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(calls[0].ScreenLine(), QLineF(10, 45, 110, 45));  // left of travel
    EXPECT_EQ(calls[1].ScreenLine(), QLineF(10, 55, 110, 55));

    const QImage image = Render(lines, args, 120, 100);
    EXPECT_TRUE(Inked(image, 60, 45));
    EXPECT_TRUE(Inked(image, 60, 55));
    EXPECT_FALSE(Inked(image, 60, 50));
    EXPECT_FALSE(Inked(image, 60, 39));
    EXPECT_FALSE(Inked(image, 60, 61));
}

TEST(QMyLinesBand, ShadedBandFillsBetweenTheEdges) {
    QMyLines lines;
    const QImage image = Render(lines, {{{10, 50}, {110, 50}}, 270, Qt::blue, 2, 1, 1}, 120, 100);
    EXPECT_EQ(image.pixel(60, 50), qRgb(0, 200, 0));
    EXPECT_EQ(image.pixel(60, 45), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(60, 55), qRgb(0, 0, 255));
    // The edges, 5 wide around y 45 and 55, bound the band.
    EXPECT_NEAR(InkBounds(image).top(), 42.5, 1);
    EXPECT_NEAR(InkBounds(image).bottom(), 57.5, 1);
}

// The right line of 290 is dashed [DShtrix1, HShtrix1] = [3, 5] at width d/4 = 2.5,
// a period of 20 pixels. After a 30-pixel segment the phase is 10 / 2.5 = 4; after the
// next it wraps to 0, and a phase of 1 or less keeps the offset the pen had.
TEST(QMyLinesBand, DashRhythmRunsOnAcrossVertices) {
    QMyLines lines;
    auto device = Record(lines, {{{0, 50}, {30, 50}, {60, 50}, {90, 50}}, 290, Qt::blue, 0, 1, 1});
    const auto calls = device->OfKind(PaintCall::IntLine);
    ASSERT_EQ(calls.size(), 6u);  // left line, then right line
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].pen.style(), Qt::SolidLine);
        EXPECT_EQ(calls[i].pen.widthF(), 5);
    }
    const double offsets[3] = {0, 4, 4};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QPen& pen = calls[3 + i].pen;
        EXPECT_EQ(pen.style(), Qt::CustomDashLine);
        EXPECT_EQ(pen.dashPattern(), (QVector<qreal>{3, 5}));
        EXPECT_EQ(pen.widthF(), 2.5);
        EXPECT_DOUBLE_EQ(pen.dashOffset(), offsets[i]);
        EXPECT_EQ(calls[3 + i].ScreenLine().y1(), 55);
    }
}

TEST(QMyLinesBand, SubtypesWithoutAShapeDrawNothing) {
    for (int code : {271, 281, 291, 301, 311}) {
        SCOPED_TRACE(code);
        QMyLines lines;
        EXPECT_TRUE(Record(lines, {{{0, 0}, {50, 0}, {50, 50}}, code, Qt::blue, 3})->Calls().empty());
    }
}

// ---------------------------------------------------------------------------------
// Ticks and their phase

// 361 on three segments of 25 pixels: ticks at 0, 5, 10, 15 and 20 pixels from the
// start of each segment, none at the last point; the first segment is drawn twice.
TEST(QMyLinesTicks, HatchedBandTicksOnWholeSegments) {
    QMyLines lines;
    auto device = Record(lines, {{{0, 50}, {25, 50}, {50, 50}, {75, 50}}, 361, Qt::blue, 0, 1, 1});
    const auto xs = TickXs(*device);
    EXPECT_EQ(Distinct(xs), (std::set<int>{0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70}));
    EXPECT_EQ(xs.count(0), 2u);
    EXPECT_EQ(xs.count(25), 1u);
    EXPECT_EQ(xs.size(), 20u);
    EXPECT_EQ(lines.lastAngle, 0);
}

// On 22-pixel segments the second segment's ticks start 3 pixels after its start.
TEST(QMyLinesTicks, HatchedBandPhaseRunsOnAcrossTheVertex) {
    QMyLines lines;
    auto device = Record(lines, {{{0, 50}, {22, 50}, {44, 50}}, 361, Qt::blue, 0, 1, 1});
    EXPECT_EQ(Distinct(TickXs(*device)), (std::set<int>{0, 5, 10, 15, 20, 25, 30, 35, 40}));
    // Ticks: from 0.5g = 1.25 to 0.8 x HShtrix2 = 6.4 right of the line, truncated.
    for (const PaintCall& call : device->OfKind(PaintCall::IntLine)) {
        const QLineF line = call.ScreenLine();
        if (std::fabs(line.dx()) < 1e-9) {
            EXPECT_EQ(std::min(line.y1(), line.y2()), 51);
            EXPECT_EQ(std::max(line.y1(), line.y2()), 56);
        }
    }
    QMyLines upward;
    Record(upward, {{{0, 50}, {22, 50}, {22, 20}}, 362});
    EXPECT_EQ(upward.lastAngle, 90);
}

// The ticked axis returns the phase of its next tick: 0 or negative, measured from the
// segment's end towards its start. Its tick length and spacing are not scaled.
TEST(QMyLinesTicks, TickedAxisReturnsThePhase) {
    struct Case {
        double length, phase, size, expected;
    };
    const Case cases[] = {
        {22, 0, 1, -3}, {22, -3, 1, -1}, {25, 0, 1, 0}, {25, 0, 3, 0},
        {22, -30, 1, -8},  // shorter than the phase: no tick, the phase runs on
    };
    QImage image(80, 80, QImage::Format_ARGB32);
    QPainter painter(&image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        QMyLines lines;
        EXPECT_DOUBLE_EQ(lines.DrawSegmentShape(&painter, {0, 40}, {c.length, 40}, c.phase, 8,
                                                Qt::blue, 0, c.size, 0, 1),
                         c.expected);
    }
}

TEST(QMyLinesTicks, TickedAxisTicksAreUnscaled) {
    QMyLines lines;
    auto device = Record(lines, {{{0, 50}, {25, 50}}, 360, QColor(200, 0, 0), 0, 3, 2});
    EXPECT_EQ(Distinct(TickXs(*device)), (std::set<int>{0, 5, 10, 15, 20}));
    bool sawAxis = false;
    for (const PaintCall& call : device->OfKind(PaintCall::IntLine)) {
        const QLineF line = call.ScreenLine();
        if (std::fabs(line.dx()) < 1e-9) {
            EXPECT_EQ(std::min(line.y1(), line.y2()), 53);  // from k = size
            EXPECT_EQ(std::max(line.y1(), line.y2()), 58);  // to HShtrix2
            EXPECT_EQ(call.pen.widthF(), 3);
        } else {
            sawAxis = true;
            EXPECT_EQ(call.pen.color(), QColor(200, 0, 0).lighter(80));
            EXPECT_EQ(call.pen.widthF(), 9);
        }
    }
    EXPECT_TRUE(sawAxis);
}

// ---------------------------------------------------------------------------------
// Heads and bars

TEST(QMyLinesHeads, HeadSitsOnTheLastPoint) {
    QMyLines lines;
    auto device = Record(lines, {{{10, 50}, {110, 50}}, 391, Qt::blue, 0, 1, 1});
    const auto heads = device->OfKind(PaintCall::Polygon);
    ASSERT_EQ(heads.size(), 2u);  // the end call and the last-segment call
    for (const PaintCall& head : heads) {
        const QVector<QPointF> p = head.ScreenPoints();
        ASSERT_EQ(p.size(), 4);
        EXPECT_NEAR(p[1].x(), 120, 1e-9);  // tip 10 pixels beyond the last point
        EXPECT_NEAR(p[1].y(), 50, 1e-9);
        EXPECT_NEAR(p[0].x(), 110, 1e-9);  // base on the last point
        EXPECT_NEAR(std::fabs(p[0].y() - p[2].y()), 6, 1e-9);
        EXPECT_NEAR(p[3].x(), 113, 1e-9);
        EXPECT_EQ(head.brush.color(), QColor(Qt::blue));
    }
}

TEST(QMyLinesHeads, Code396HasNeitherBarsNorHead) {
    QMyLines lines;
    auto device = Record(lines, {{{10, 50}, {110, 50}, {110, 90}}, 396});
    EXPECT_EQ(device->Count(PaintCall::Polygon), 0);
    for (const PaintCall& call : device->OfKind(PaintCall::IntLine))
        EXPECT_GT(call.ScreenLine().length(), 30);  // axis lines only
}

// 393 on a 20-pixel segment: u = 20 and t = 4 do not fit, so u = 20/3 and t = 20/6;
// the bar is the integer line at x = -6 from -3 to 3 before the end point.
TEST(QMyLinesHeads, BarsSqueezeIntoAShortLastSegment) {
    struct Case {
        double length;
        double barX;
        double halfLength;
    };
    for (const Case& c : {Case{20, 24, 3}, Case{100, 90, 4}}) {
        SCOPED_TRACE(c.length);
        QMyLines lines;
        auto device = Record(lines, {{{10, 50}, {10 + c.length, 50}}, 393, Qt::blue, 0, 1, 1});
        int bars = 0;
        for (const PaintCall& call : device->OfKind(PaintCall::IntLine)) {
            const QLineF line = call.ScreenLine();
            if (std::fabs(line.dx()) > 1e-9) continue;
            ++bars;
            EXPECT_NEAR(line.x1(), c.barX, 1e-9);
            EXPECT_NEAR(std::fabs(line.dy()), 2 * c.halfLength, 1e-9);
        }
        EXPECT_EQ(bars, 2);
        EXPECT_EQ(device->Count(PaintCall::Polygon), 2);
    }
}

TEST(QMyLinesHeads, MidTickPointsLeftWithAnOuterHead) {
    QMyLines lines;
    auto device = Record(lines, {{{10, 50}, {110, 50}}, 344, Qt::blue, 0, 1, 1});
    const auto ticks = device->OfKind(PaintCall::FloatLine);
    ASSERT_EQ(ticks.size(), 1u);
    // Length L x s / (5e) = 100 / 10 from the midpoint, on the left of travel.
    EXPECT_EQ(ticks[0].ScreenLine(), QLineF(60, 50, 60, 40));
    const auto heads = device->OfKind(PaintCall::Polygon);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_NEAR(heads[0].ScreenPoints()[1].x(), 60, 1e-9);
    EXPECT_NEAR(heads[0].ScreenPoints()[1].y(), 30, 1e-9);  // 10s beyond the tick
}

TEST(QMyLinesHeads, HooksAtTheFirstAndLastPoint) {
    QMyLines lines;
    auto device = Record(lines, {{{10, 50}, {110, 50}, {110, 150}}, 340, Qt::blue, 0, 1, 1});
    const auto hooks = device->OfKind(PaintCall::Path);
    ASSERT_EQ(hooks.size(), 2u);
    // Back beyond the start, turning right of travel (east: right is down).
    const QPointF a0 = hooks[0].ScreenPathPoint(0), a1 = hooks[0].ScreenPathPoint(1);
    EXPECT_NEAR(a0.x(), 10, 1e-6);
    EXPECT_NEAR(a0.y(), 50, 1e-6);
    EXPECT_NEAR(a1.x(), 0, 1e-6);
    EXPECT_NEAR(a1.y(), 60, 1e-6);
    // Ahead of the end, turning right of travel (south: right is west).
    const QPointF b0 = hooks[1].ScreenPathPoint(0), b1 = hooks[1].ScreenPathPoint(1);
    EXPECT_NEAR(b0.x(), 100, 1e-6);
    EXPECT_NEAR(b0.y(), 160, 1e-6);
    EXPECT_NEAR(b1.x(), 110, 1e-6);
    EXPECT_NEAR(b1.y(), 150, 1e-6);
}

// ---------------------------------------------------------------------------------
// Twin, ring, wide and shaded lines

TEST(QMyLinesShapes, TwinLinesAlongTheFirstSegmentOnly) {
    QMyLines lines;
    const QColor color(0, 128, 0);
    auto device = Record(lines, {{{10, 50}, {110, 50}, {110, 100}}, 330, color, 0, 1, 1});
    const auto calls = device->OfKind(PaintCall::IntLine);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].pen.color(), color);
    EXPECT_EQ(calls[0].ScreenLine().y1(), 53);
    EXPECT_EQ(calls[0].ScreenLine().y2(), 53);
    EXPECT_EQ(calls[1].pen.color(), QColor(0, 0, 255));
    EXPECT_EQ(calls[1].ScreenLine().y1(), 47);
    EXPECT_EQ(calls[1].ScreenLine().y2(), 47);
    EXPECT_EQ(calls[0].pen.widthF(), 2);
}

// 402 on a segment of 100: an ellipse 300 wide and 200 high, its left edge 75 pixels
// left of the start point; every walk call rings its own start.
TEST(QMyLinesShapes, RingsAroundTheSegmentStart) {
    struct Case {
        int code;
        QRectF expected;
        Qt::PenStyle style;
    };
    const Case cases[] = {{400, QRectF(0, 0, 200, 200), Qt::SolidLine},
                          {401, QRectF(0, 0, 200, 200), Qt::CustomDashLine},
                          {402, QRectF(25, 0, 300, 200), Qt::SolidLine},
                          {403, QRectF(25, 0, 300, 200), Qt::CustomDashLine}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QMyLines lines;
        auto device = Record(lines, {{{100, 100}, {200, 100}}, c.code, Qt::blue, 0, 1, 1});
        const auto rings = device->OfKind(PaintCall::Ellipse);
        ASSERT_EQ(rings.size(), 3u);
        for (const PaintCall& ring : rings) {
            EXPECT_EQ(ring.transform.mapRect(ring.rect), c.expected);
            EXPECT_EQ(ring.pen.style(), c.style);
        }
    }
    const QImage image =
        Render(*std::make_unique<QMyLines>(), {{{40, 40}, {60, 40}}, 400, Qt::blue, 0, 1, 1}, 80, 80);
    EXPECT_TRUE(Inked(image, 20, 40));
    EXPECT_TRUE(Inked(image, 40, 60));
    EXPECT_FALSE(Inked(image, 40, 40));
    EXPECT_EQ(InkBounds(image), QRect(19, 19, 42, 42));
}

// 390 shades in entry 1 whatever the object's shading index; 370 uses the object's.
TEST(QMyLinesShapes, ShadingColours) {
    struct Case {
        int code;
        QColor expected;
    };
    for (const Case& c : {Case{390, QColor(0, 0, 160, 155)}, Case{370, QColor(128, 0, 128, 155)},
                          Case{391, QColor(128, 0, 128, 155)}, Case{361, QColor(128, 0, 128, 200)}}) {
        SCOPED_TRACE(c.code);
        QMyLines lines;
        auto device = Record(lines, {{{10, 50}, {110, 50}}, c.code, Qt::blue, 5, 1, 1});
        int shaded = 0;
        for (const PaintCall& call : device->OfKind(PaintCall::IntLine)) {
            if (call.pen.brush().gradient() == nullptr) continue;
            ++shaded;
            EXPECT_EQ(FirstGradientStop(call.pen), c.expected);
        }
        EXPECT_GT(shaded, 0);
    }
}

TEST(QMyLinesShapes, WideLinesAndTheirShading) {
    struct Case {
        int code;
        int lineCount;   // per walk call
        double width;
        double shadeY;   // screen y of the shading stroke
    };
    const Case cases[] = {{410, 3, 2, 48}, {411, 3, 2, 48}, {417, 3, 5, 45}, {418, 4, 3, 44}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QMyLines lines;
        auto device = Record(lines, {{{10, 50}, {110, 50}}, c.code, Qt::blue, 3, 1, 1});
        const auto calls = device->OfKind(PaintCall::IntLine);
        ASSERT_EQ(static_cast<int>(calls.size()), 3 * c.lineCount);
        for (const PaintCall& call : calls) {
            EXPECT_EQ(call.pen.widthF(), c.width);
            if (call.pen.color() == QMyLines::ShadeColor(3, 155)) {
                EXPECT_EQ(call.ScreenLine().y1(), c.shadeY);
            }
        }
    }
}

TEST(QMyLinesShapes, GradientBandWidths) {
    struct Case {
        int code;
        double size;
        double width;
    };
    for (const Case& c : {Case{363, 1, 18}, Case{364, 2, 24}, Case{363, 4, 36}, Case{364, 3, 36}}) {
        SCOPED_TRACE(c.code);
        QMyLines lines;
        auto device = Record(lines, {{{10, 50}, {110, 50}}, c.code, QColor(10, 20, 30), 0, c.size, 1});
        for (const PaintCall& call : device->OfKind(PaintCall::IntLine)) {
            EXPECT_EQ(call.pen.widthF(), c.width);
            EXPECT_EQ(FirstGradientStop(call.pen), QColor(10, 20, 30, 155));
        }
    }
}

// Every segment shape draws into an image along a short polyline.
TEST(QMyLinesShapes, EverySegmentCodeInks) {
    const int codes[] = {330, 340, 341, 342, 343, 344, 345, 350, 360, 361, 362, 363, 364, 370,
                         371, 381, 382, 383, 390, 391, 392, 393, 394, 395, 396, 397, 398, 399,
                         400, 401, 402, 403, 410, 411, 412, 413, 414, 415, 416, 417, 418, 419,
                         500, 270, 280, 290, 300, 310, 320};
    for (int code : codes) {
        SCOPED_TRACE(code);
        QMyLines lines;
        const QImage image =
            Render(lines, {{{20, 60}, {100, 60}, {100, 120}}, code, Qt::blue, 4, 1, 1}, 160, 160);
        EXPECT_GT(InkCount(image), 50);
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------
// Band subtypes: widths of the band, left and right lines, and their dashes

TEST(QMyLinesBand, SubtypeWidthsAndDashes) {
    struct Stroke {
        double width;
        double y;  // screen y of a horizontal segment at y 50
        QVector<qreal> dashes;
    };
    struct Case {
        int code;
        double size;
        std::vector<Stroke> strokes;  // band, left, right as drawn
    };
    const double b310 = 7 * 10 / 24.0;
    const Case cases[] = {
        {270, 1, {{10, 50, {}}, {5, 45, {}}, {5, 55, {}}}},
        {270, 3, {{15, 50, {}}, {7.5, 42.5, {}}, {7.5, 57.5, {}}}},
        {280, 1, {{10, 50, {}}, {5, 45, {}}, {2.5, 55, {}}}},
        {290, 1, {{10, 50, {}}, {5, 45, {}}, {2.5, 55, {3, 5}}}},
        {300, 1, {{5, 50, {}}, {2.5, 47.5, {}}}},
        {310, 1, {{b310, 50, {6, 3, 1, 3}}, {b310, 50 - b310, {6, 3, 1, 3}}}},
        {320, 1, {{2.5, 50, {3, 5}}, {2.5, 47.5, {3, 5}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " size " << c.size);
        QMyLines lines;
        auto device = Record(lines, {{{10, 50}, {110, 50}}, c.code, Qt::blue, 1, c.size, 1});
        const auto& calls = device->Calls();
        ASSERT_EQ(calls.size(), c.strokes.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE(i);
            const Stroke& s = c.strokes[i];
            EXPECT_DOUBLE_EQ(calls[i].pen.widthF(), s.width);
            EXPECT_EQ(calls[i].pen.capStyle(), Qt::RoundCap);
            EXPECT_EQ(calls[i].pen.color(), i == 0 ? QMyLines::ShadeColor(1) : QColor(Qt::blue));
            EXPECT_NEAR(calls[i].ScreenLine().y1(), s.y, 1e-9);
            EXPECT_EQ(calls[i].pen.dashPattern(), s.dashes.isEmpty() ? QVector<qreal>() : s.dashes);
            // Undashed band strokes are floating lines; edges and dashed strokes integer lines.
            EXPECT_EQ(calls[i].kind, i == 0 && s.dashes.isEmpty() ? PaintCall::FloatLine
                                                                  : PaintCall::IntLine);
        }
    }
}

// ---------------------------------------------------------------------------------
// Bar lines, mid strokes and the fitted dash pattern

TEST(QMyLinesShapes, BarLineDashesFitTheSegment) {
    QMyLines lines;
    auto device = Record(lines, {{{10, 50}, {110, 50}}, 370, Qt::blue, 0, 1, 2});
    const auto calls = device->OfKind(PaintCall::IntLine);
    ASSERT_FALSE(calls.empty());
    // L = 100: k = 4 and g = 0.5 x 12 + 4 = 10; a = size x scale = 2, so m = 4.
    const QVector<qreal> pattern = calls[0].pen.dashPattern();
    ASSERT_GE(pattern.size(), 5);
    EXPECT_EQ(pattern.mid(0, 5), (QVector<qreal>{12, 10, 12, 10, 12}));
    EXPECT_EQ(calls[0].pen.widthF(), 4);
    for (const PaintCall& call : calls) {
        const QLineF line = call.ScreenLine();
        if (std::fabs(line.dx()) < 1e-9) { EXPECT_EQ(std::fabs(line.dy()), 20); }  // bars of 10a
    }
    QMyLines solid;
    const auto solidDevice = Record(solid, {{{10, 50}, {110, 50}}, 371});
    for (const PaintCall& call : solidDevice->Calls()) EXPECT_EQ(call.pen.style(), Qt::SolidLine);
}

TEST(QMyLinesShapes, MidStrokesBesideTheMiddle) {
    struct Case {
        int code;
        std::set<int> strokeYs;
    };
    for (const Case& c : {Case{381, {36}}, Case{382, {36, 39}}, Case{383, {36, 39, 42}}}) {
        SCOPED_TRACE(c.code);
        QMyLines lines;
        auto device = Record(lines, {{{10, 50}, {110, 50}}, c.code, Qt::blue, 0, 1, 1});
        std::multiset<int> ys;
        for (const PaintCall& call : device->OfKind(PaintCall::IntLine)) {
            const QLineF line = call.ScreenLine();
            if (std::fabs(line.dy()) > 1e-9 || line.length() > 20) continue;
            ys.insert(static_cast<int>(line.y1()));
            EXPECT_EQ(std::min(line.x1(), line.x2()), 55);  // L/2 -+ d/4 around the middle
            EXPECT_EQ(std::max(line.x1(), line.x2()), 65);
        }
        EXPECT_EQ(Distinct(ys), c.strokeYs);
        EXPECT_EQ(ys.size(), 3 * c.strokeYs.size());  // three walk calls on two points
        // Then the mid tick, without a head.
        EXPECT_EQ(device->Count(PaintCall::FloatLine), 3);
        EXPECT_EQ(device->Count(PaintCall::Polygon), 0);
    }
}

TEST(QMyLinesShapes, DashedMidTickFitsTheTick) {
    QMyLines lines;
    // s = 3: e = 3, tick length T = 300 x 3 / 15 = 60: k = 2 and g = 0.5 x 16 + 2 = 10.
    auto device = Record(lines, {{{10, 150}, {310, 150}}, 342, Qt::blue, 0, 3, 1});
    const auto ticks = device->OfKind(PaintCall::FloatLine);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].ScreenLine(), QLineF(160, 150, 160, 90));
    EXPECT_EQ(ticks[0].pen.dashPattern().mid(0, 5), (QVector<qreal>{6, 10, 6, 10, 6}));
    // The hook line of 342 is dashed with unit 1.
    const auto axes = device->OfKind(PaintCall::IntLine);
    ASSERT_EQ(axes.size(), 1u);
    EXPECT_EQ(axes[0].pen.widthF(), 2);
    EXPECT_EQ(axes[0].pen.dashPattern().mid(0, 3), (QVector<qreal>{4, 4, 4}));
}

TEST(QMyLinesShapes, TwinDashedLines) {
    QMyLines lines;
    auto device = Record(lines, {{{10, 50}, {110, 50}}, 350, QColor(9, 9, 9), 0, 1, 1});
    const auto calls = device->OfKind(PaintCall::IntLine);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].ScreenLine().y1(), 55);
    EXPECT_EQ(calls[0].pen.color(), QColor(9, 9, 9));
    EXPECT_EQ(calls[1].ScreenLine().y1(), 45);
    EXPECT_EQ(calls[1].pen.color(), QColor(0, 0, 255));
    EXPECT_EQ(calls[1].pen.style(), Qt::DashLine);
    EXPECT_EQ(calls[1].pen.capStyle(), Qt::RoundCap);
}

TEST(QMyLinesShapes, DoubleBentArrowAxisAndHeads) {
    QMyLines lines;
    auto device = Record(lines, {{{40, 80}, {130, 80}}, 500, Qt::blue, 0, 1, 1});
    // q = 10, d = 14: the axis leaves 14 pixels free at both ends.
    const auto calls = device->OfKind(PaintCall::IntLine);
    ASSERT_EQ(calls.size(), 21u);  // seven lines in each of the three walk calls
    EXPECT_EQ(calls[0].ScreenLine(), QLineF(116, 80, 54, 80));
    EXPECT_EQ(device->Count(PaintCall::Polygon), 6);
}

}  // namespace

}  // namespace test_qmylines_lines_cases
