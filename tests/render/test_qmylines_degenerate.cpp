// Degenerate input of the special line painter: no points, single and repeated
// points, zero-length segments, non-finite coordinates, zero sizes and dimensions that
// would loop forever.

#include "render/qmylines.h"
#include "test_qmylines_recorder.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace test_qmylines_degenerate_cases {

using namespace qmylinestest;

namespace {

// Every code with a shape of its own.
std::vector<int> ShapedCodes() {
    std::vector<int> codes;
    for (int code = 270; code <= 860; ++code) {
        QMyLines lines;
        if (!lines.SetLineType(code)) continue;
        const bool shaped = lines.polylineSubtype != QMyLines::kNoSubtype ||
                            lines.segmentSubtype != QMyLines::kNoSubtype ||
                            lines.figureSubtype != QMyLines::kNoSubtype ||
                            lines.chainSubtype != QMyLines::kNoSubtype;
        if (shaped) codes.push_back(code);
    }
    return codes;
}

TEST(QMyLinesDegenerate, EveryCodeSurvivesDegeneratePoints) {
    EnsureGuiApp();
    // Qt warns about every non-finite arc; the warnings are expected here.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QPointF p(20, 20);
    const QVector<QVector<QPointF>> pointSets = {
        {},
        {p},
        {p, p},
        {p, p, p},
        {p, p, {40, 20}, {40, 20}},
        {p, {20.3, 20.1}, {20.3, 20.4}},
        {{-1e6, 5}, {1e6, 7}, {3, 1e6}},
        // Points off the number line, as a corrupt metric block may give.
        {p, {std::nan(""), 3}, {4, 5}},
        {p, {INFINITY, 3}, {4, -INFINITY}},
    };
    struct Scale {
        double size, scale;
    };
    const Scale scales[] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    const std::vector<int> codes = ShapedCodes();
    ASSERT_GT(codes.size(), 80u);
    QImage image(48, 48, QImage::Format_ARGB32);
    for (int code : codes) {
        SCOPED_TRACE(code);
        QMyLines lines;
        for (const QVector<QPointF>& points : pointSets) {
            for (const Scale& s : scales) {
                image.fill(Qt::white);
                QPainter painter(&image);
                EXPECT_TRUE(lines.Draw(&painter, points, code, Qt::blue, 9, s.size, s.scale));
                EXPECT_TRUE(painter.worldTransform().isIdentity());
                EXPECT_TRUE(std::isfinite(lines.lastAngle));
            }
        }
    }
    qInstallMessageHandler(previous);
}

// Spacings of zero, whether from the options or a zero size, would never end a row of
// ticks: such rows draw no ticks and start the next segment afresh.
TEST(QMyLinesDegenerate, ZeroTickSpacingDrawsNoTicks) {
    struct Case {
        int code;
        double dShtrix2;
        double size;
        double scale;
    };
    const Case cases[] = {{360, 0, 1, 1}, {360, -5, 1, 1}, {361, 5, 0, 1}, {362, 5, 1, 0},
                          {361, 0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QMyLines lines;
        lines.DShtrix2 = c.dShtrix2;
        auto device = Record(lines, {{{0, 50}, {50, 50}, {100, 50}}, c.code, Qt::blue, 0, c.size, c.scale});
        for (const PaintCall& call : device->OfKind(PaintCall::IntLine))
            EXPECT_GT(std::fabs(call.ScreenLine().dx()), 0);  // axis lines, no ticks
        QImage image(8, 8, QImage::Format_ARGB32);
        QPainter painter(&image);
        EXPECT_EQ(lines.DrawSegmentShape(&painter, {0, 0}, {50, 0}, -2, c.code == 360 ? 8 : 9,
                                         Qt::blue, 0, c.size, 0, c.scale),
                  0);
    }
}

// A spacing so small that a segment would hold millions of ticks is cut off, and the
// phase handed on is still where the next tick falls.
TEST(QMyLinesDegenerate, TinyTickSpacingIsBounded) {
    QMyLines lines;
    lines.DShtrix2 = 1e-4;
    QImage image(8, 8, QImage::Format_ARGB32);
    QPainter painter(&image);
    const double phase =
        lines.DrawSegmentShape(&painter, {0, 0}, {100, 0}, 0, 8, Qt::blue, 0, 1, 0, 1);
    EXPECT_LE(phase, 0);
    EXPECT_GT(phase, -1e-4 - 1e-9);
}

// The mid tick and the mid strokes stand on the middle of a segment; a segment of
// length 0 has none, and only its axis, bars and shading remain.
TEST(QMyLinesDegenerate, ZeroLengthSegmentsDrawNoMidTicksOrStrokes) {
    struct Case {
        int code;
        int intLines;
    };
    const Case cases[] = {{341, 1}, {342, 1}, {344, 1}, {345, 1},
                          {381, 6}, {382, 6}, {383, 6}, {390, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QMyLines lines;
        auto device = Record(lines, {{{30, 30}, {30, 30}}, c.code, Qt::blue, 0, 1, 1});
        EXPECT_EQ(device->Count(PaintCall::FloatLine), 0);
        EXPECT_EQ(device->Count(PaintCall::Polygon), 0);
        EXPECT_EQ(device->Count(PaintCall::IntLine), c.intLines);
    }
}

// Dimensions of zero from an options file: the dotted base line falls back to a solid
// line, band dashes keep no phase, and the label keeps a readable font size.
TEST(QMyLinesDegenerate, ZeroDimensions) {
    QMyLines dotted;
    dotted.CountPunct = 0.5;
    auto device = Record(dotted, {{{10, 10}, {90, 10}}, 703, Qt::blue, 0, 1, 1});
    ASSERT_EQ(device->Count(PaintCall::FloatLine), 1);
    EXPECT_EQ(device->OfKind(PaintCall::FloatLine)[0].pen.style(), Qt::SolidLine);

    QMyLines band;
    band.ThicknPodtush = 0;
    band.DShtrix1 = 0;
    band.HShtrix1 = 0;
    device = Record(band, {{{10, 10}, {50, 10}, {90, 10}}, 310, Qt::blue, 2, 3, 1});
    for (const PaintCall& call : device->Calls()) EXPECT_EQ(call.pen.dashOffset(), 0);

    QMyLines label;
    device = Record(label, {{{10, 10}, {90, 10}}, 670, Qt::blue, 0, 0.05, 1});
    ASSERT_EQ(device->Count(PaintCall::Text), 1);
    EXPECT_EQ(device->OfKind(PaintCall::Text)[0].font.pointSize(), 1);
}

}  // namespace

}  // namespace test_qmylines_degenerate_cases
