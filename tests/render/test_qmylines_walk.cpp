// The walk of QMyLines::Draw over the points: drawing calls per category for short and
// long polylines, and the painter state it leaves behind.

#include "render/qmylines.h"
#include "test_qmylines_recorder.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace test_qmylines_walk_cases {

using namespace qmylinestest;

namespace {

QVector<QPointF> Polyline(int n) {
    QVector<QPointF> points;
    for (int i = 0; i < n; ++i) points.push_back(QPointF(10 + 40 * i, 50 + (i % 2) * 30));
    return points;
}

// Every segment: code 371 draws one axis line per call plus a bar for the start call
// (flag 1) and for the end calls (flag 2); a polyline of n points makes n - 1 walk
// calls, one start call, and one more end call when n is 2.
TEST(QMyLinesWalk, EverySegmentCallCounts) {
    struct Case {
        int n;
        int intLines;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 6}, {3, 5}, {6, 8}, {20, 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        QMyLines lines;
        auto device = Record(lines, {Polyline(c.n), 371});
        EXPECT_EQ(device->Count(PaintCall::IntLine), c.intLines);
        EXPECT_EQ(static_cast<int>(device->Calls().size()), c.intLines);
    }
}

// Two points: the only segment is drawn with flags 1, 2 and 2, so the bar at the start
// appears once and the bar at the end twice.
TEST(QMyLinesWalk, TwoPointLineGetsStartAndTwoEndCalls) {
    QMyLines lines;
    auto device = Record(lines, {{{10, 50}, {110, 50}}, 371, Qt::blue, 0, 1, 1});
    int barsAtStart = 0, barsAtEnd = 0, axes = 0;
    for (const PaintCall& call : device->OfKind(PaintCall::IntLine)) {
        const QLineF line = call.ScreenLine();
        if (std::fabs(line.dx()) < 1e-9) {  // bars cross the horizontal line
            if (std::fabs(line.x1() - 10) < 1e-9) ++barsAtStart;
            if (std::fabs(line.x1() - 110) < 1e-9) ++barsAtEnd;
            EXPECT_NEAR(std::fabs(line.dy()), 10, 1e-9);  // 5a each way, a = size x scale
        } else {
            ++axes;
        }
    }
    EXPECT_EQ(barsAtStart, 1);
    EXPECT_EQ(barsAtEnd, 2);
    EXPECT_EQ(axes, 3);
}

TEST(QMyLinesWalk, OnePointLineSetsLastAngleAndDrawsNothing) {
    QMyLines lines;
    auto device = Record(lines, {{{10, 10}}, 361});
    EXPECT_TRUE(device->Calls().empty());
    EXPECT_EQ(lines.lastAngle, 90);
}

// First segment only: five points draw between the first two.
TEST(QMyLinesWalk, FirstSegmentCodesIgnoreFurtherPoints) {
    for (int n : {2, 5}) {
        SCOPED_TRACE(n);
        QMyLines lines;
        auto device = Record(lines, {Polyline(n), 330});
        ASSERT_EQ(device->Count(PaintCall::IntLine), 2);
        for (const PaintCall& call : device->OfKind(PaintCall::IntLine)) {
            const QLineF line = call.ScreenLine();
            EXPECT_GE(std::min(line.x1(), line.x2()), 10 - 4);
            EXPECT_LE(std::max(line.x1(), line.x2()), 50 + 4);
        }
    }
    // One point: the shape runs once with the point as both ends.
    QMyLines lines;
    auto device = Record(lines, {{{30, 30}}, 330});
    EXPECT_EQ(device->Count(PaintCall::IntLine), 2);
    EXPECT_EQ(lines.lastAngle, 90);
}

// Figures: two points draw the two-point part; a third adds the three-point part;
// further points are ignored. Code 674 draws one gap line per part.
TEST(QMyLinesWalk, FigureUsesAtMostThreePoints) {
    struct Case {
        int n;
        int intLines;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{7, 2}}) {
        SCOPED_TRACE(c.n);
        QMyLines lines;
        auto device = Record(lines, {Polyline(c.n), 674});
        EXPECT_EQ(device->Count(PaintCall::IntLine), c.intLines);
    }
}

// Point chains: one symbol and one side line per segment, none at the last point.
TEST(QMyLinesWalk, ChainDrawsOneSymbolPerSegment) {
    for (int n : {0, 1, 2, 3, 12}) {
        SCOPED_TRACE(n);
        QMyLines lines;
        auto device = Record(lines, {Polyline(n), 780});
        const int segments = n > 1 ? n - 1 : 0;
        EXPECT_EQ(device->Count(PaintCall::Ellipse), segments);
        EXPECT_EQ(device->Count(PaintCall::IntLine), segments);
    }
}

// Band lines: band, left and right strokes each make one call per segment, all band
// segments first, then the left line, then the right line.
TEST(QMyLinesWalk, BandLineStrokesInOrder) {
    for (int n : {2, 4, 9}) {
        SCOPED_TRACE(n);
        QMyLines lines;
        auto device = Record(lines, {Polyline(n), 270, Qt::blue, 2});
        const auto& calls = device->Calls();
        ASSERT_EQ(static_cast<int>(calls.size()), 3 * (n - 1));
        for (int i = 0; i < n - 1; ++i) {
            EXPECT_EQ(calls[i].kind, PaintCall::FloatLine);
            EXPECT_EQ(calls[i].pen.color(), QMyLines::ShadeColor(2));
            EXPECT_EQ(calls[n - 1 + i].kind, PaintCall::IntLine);
            EXPECT_EQ(calls[2 * (n - 1) + i].kind, PaintCall::IntLine);
        }
    }
}

// Shapes are drawn on top of the transform the painter has when Draw is called, and
// Draw leaves pen, brush, font and transform as it found them.
TEST(QMyLinesWalk, DrawHonoursAndRestoresThePainterState) {
    EnsureGuiApp();
    const QVector<QPointF> points = {{20, 60}, {100, 60}, {110, 90}, {140, 40}};
    QTransform start;
    start.translate(7, 3);
    start.rotate(10);
    for (int code = 270; code <= 860; ++code) {
        QMyLines lines;
        if (!lines.SetLineType(code)) continue;
        SCOPED_TRACE(code);
        QImage image(64, 64, QImage::Format_ARGB32);
        QPainter painter(&image);
        painter.setWorldTransform(start);
        const QPen pen(QColor(1, 2, 3), 7, Qt::DotLine);
        const QBrush brush(QColor(4, 5, 6), Qt::Dense3Pattern);
        QFont font = painter.font();
        font.setPointSize(23);
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.setFont(font);
        lines.Draw(&painter, points, code, Qt::red, 3, 2, 1.5);
        EXPECT_EQ(painter.worldTransform(), start);
        EXPECT_EQ(painter.pen(), pen);
        EXPECT_EQ(painter.brush(), brush);
        EXPECT_EQ(painter.font().pointSize(), 23);
    }
}

TEST(QMyLinesWalk, ShapesFollowThePainterTransform) {
    EnsureGuiApp();
    RecordingDevice device;
    QPainter painter(&device);
    painter.translate(100, 200);
    QMyLines lines;
    lines.Draw(&painter, {{0, 0}, {50, 0}}, 410, Qt::blue, 0, 1, 1);
    painter.end();
    ASSERT_FALSE(device.Calls().empty());
    for (const PaintCall& call : device.OfKind(PaintCall::IntLine)) {
        const QLineF line = call.ScreenLine();
        EXPECT_NEAR(line.y1(), 200, 1e-9);
        EXPECT_NEAR(std::min(line.x1(), line.x2()), 100, 1e-9);
        EXPECT_NEAR(std::max(line.x1(), line.x2()), 150, 1e-9);
    }
}

}  // namespace

}  // namespace test_qmylines_walk_cases
