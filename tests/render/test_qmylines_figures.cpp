// Figures of two or three points and point chains of the special line painter.

#include "render/qmylines.h"
#include "test_qmylines_recorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_qmylines_figures_cases {

using namespace qmylinestest;

namespace {

double AngleFrom(QPointF centre, QPointF p) { return QLineF(centre, p).angle(); }

// Angular distance in degrees, 0 to 180.
double AngleGap(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

QPointF Polar(QPointF from, double r, int degrees) {
    switch (((degrees % 360) + 360) % 360) {  // exact points on the axes
    case 0: return from + QPointF(r, 0);
    case 90: return from + QPointF(0, -r);
    case 180: return from + QPointF(-r, 0);
    case 270: return from + QPointF(0, r);
    default: return from + QPointF(r * std::cos(degrees * M_PI / 180), -r * std::sin(degrees * M_PI / 180));
    }
}

// ---------------------------------------------------------------------------------
// Azimuth lines

// The bearing is written horizontally 20u beyond the end of the line.
TEST(QMyLinesFigures, AzimuthLabel) {
    struct Case {
        QPointF p2;
        QString text;
        QPointF at;
    };
    const QPointF p1(200, 200);
    const Case cases[] = {{{300, 200}, QString("90") + QChar(0xB0), {320, 200}},
                          {{200, 100}, QString("0") + QChar(0xB0), {200, 80}},
                          {{200, 300}, QString("180") + QChar(0xB0), {200, 320}},
                          {{100, 200}, QString("270") + QChar(0xB0), {80, 200}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QMyLines lines;
        auto device = Record(lines, {{p1, c.p2}, 670, Qt::blue, 0, 1, 1});
        const auto texts = device->OfKind(PaintCall::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.text);
        const QPointF at = texts[0].transform.map(texts[0].points[0]);
        EXPECT_NEAR(at.x(), c.at.x(), 1e-6);
        EXPECT_NEAR(at.y(), c.at.y(), 1e-6);
        EXPECT_NEAR(texts[0].transform.m12(), 0, 1e-9);  // runs horizontally
        EXPECT_GT(texts[0].transform.m11(), 0);
        EXPECT_EQ(texts[0].font.pointSize(), 8);
        EXPECT_EQ(device->Count(PaintCall::Polyline), 1);  // the open head of 670
    }
    // A third point adds the second azimuth; the label size follows u = size x scale.
    QMyLines lines;
    auto device = Record(lines, {{p1, {300, 200}, {200, 100}}, 671, Qt::blue, 0, 2, 1.5});
    const auto texts = device->OfKind(PaintCall::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].text, QString("0") + QChar(0xB0));
    EXPECT_EQ(texts[1].font.pointSize(), 24);
    EXPECT_EQ(device->Count(PaintCall::Polyline), 0);
}

// ---------------------------------------------------------------------------------
// Sector arcs

// The arc runs from the ray to P3 to the ray to P2 the shorter way round.
TEST(QMyLinesFigures, SectorArcTakesTheShorterWay) {
    struct Case {
        int theta2, theta3;
        double middle;  // direction of the arc's middle
    };
    const Case cases[] = {{0, 90, 45},    {90, 0, 45},    {0, 270, 315},
                          {270, 0, 315},  {180, 90, 135}, {90, 270, 0}};
    const QPointF p1(100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.theta2 << " " << c.theta3);
        QMyLines lines;
        auto device =
            Record(lines, {{p1, Polar(p1, 50, c.theta2), Polar(p1, 70, c.theta3)}, 680, Qt::blue, 0, 1, 1});
        const auto arcs = device->OfKind(PaintCall::Path);
        ASSERT_EQ(arcs.size(), 1u);
        EXPECT_EQ(device->Calls().size(), 1u);  // 680 draws no line
        const QPointF start = arcs[0].ScreenPathPoint(0), end = arcs[0].ScreenPathPoint(1);
        EXPECT_NEAR(QLineF(p1, start).length(), 50, 1e-6);
        EXPECT_NEAR(AngleGap(AngleFrom(p1, start), c.theta3), 0, 1e-6);
        EXPECT_NEAR(AngleGap(AngleFrom(p1, end), c.theta2), 0, 1e-6);
        EXPECT_NEAR(AngleGap(AngleFrom(p1, arcs[0].ScreenPathPoint(0.5)), c.middle), 0, 1);
    }
}

TEST(QMyLinesFigures, RadiusLineOfTheSectorArc) {
    QMyLines lines;
    auto device = Record(lines, {{{100, 100}, {150, 100}, {100, 30}}, 681, Qt::blue, 0, 1, 1});
    const auto radii = device->OfKind(PaintCall::IntLine);
    ASSERT_EQ(radii.size(), 2u);  // the plain line P1-P2, then the radius to P3's ray
    const QLineF radius = radii[1].ScreenLine();
    EXPECT_EQ(radius, QLineF(100, 50, 100, 100));  // from Q at |P1P2| on the ray, to P1
    EXPECT_EQ(device->Count(PaintCall::Path), 1);
}

// Code 640 with three points: three arcs overshooting both rays by 5 degrees, the two
// inner ones red, and a radius ending in an open head at Q.
TEST(QMyLinesFigures, RingedArrowArcs) {
    const QPointF p1(100, 100);
    QMyLines lines;
    const QColor color(0, 120, 0);
    auto device = Record(lines, {{p1, {160, 100}, {100, 20}}, 640, color, 0, 1, 1});
    const auto arcs = device->OfKind(PaintCall::Path);
    ASSERT_EQ(arcs.size(), 3u);
    EXPECT_EQ(arcs[0].pen.color(), color);
    EXPECT_EQ(arcs[1].pen.color(), QColor(255, 0, 0));
    EXPECT_EQ(arcs[2].pen.color(), QColor(255, 0, 0));
    const double radii[3] = {50, 48, 36};  // 5/6, 4/5 and 3/5 of 60, all around P1
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        for (double t : {0.0, 0.3, 0.6, 1.0})
            EXPECT_NEAR(QLineF(p1, arcs[i].ScreenPathPoint(t)).length(), radii[i], 0.05);
        // Arcs are cubic approximations: a few hundredths of a degree.
        EXPECT_NEAR(AngleGap(AngleFrom(p1, arcs[i].ScreenPathPoint(0)), 95), 0, 0.05);
        EXPECT_NEAR(AngleGap(AngleFrom(p1, arcs[i].ScreenPathPoint(1)), -5), 0, 0.05);
        EXPECT_NEAR(AngleGap(AngleFrom(p1, arcs[i].ScreenPathPoint(0.5)), 45), 0, 1);
    }
    // The ring around P1 of the two-point part, and two open heads.
    EXPECT_EQ(device->Count(PaintCall::Ellipse), 1);
    EXPECT_EQ(device->Count(PaintCall::Polyline), 2);
}

// ---------------------------------------------------------------------------------
// Two-point parts and three-point parts

TEST(QMyLinesFigures, TwoPointPartOnlyForExactlyTwoPoints) {
    struct Case {
        int code;
        PaintCall::Kind twoPoints;   // the one call with exactly two points
        PaintCall::Kind threePoints;
        int threePointCalls;
    };
    const Case cases[] = {{690, PaintCall::FloatLine, PaintCall::IntLine, 4},
                          {691, PaintCall::FloatLine, PaintCall::Rect, 1},
                          {692, PaintCall::Path, PaintCall::Path, 1},
                          {720, PaintCall::Path, PaintCall::Path, 1},
                          {721, PaintCall::Path, PaintCall::Path, 1}};
    const QPointF p1(40, 100), p2(140, 100), p3(150, 130);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QMyLines two, three;
        auto twoDevice = Record(two, {{p1, p2}, c.code, Qt::blue, 0, 1, 1});
        ASSERT_EQ(twoDevice->Calls().size(), 1u);
        EXPECT_EQ(twoDevice->Calls()[0].kind, c.twoPoints);
        auto threeDevice = Record(three, {{p1, p2, p3}, c.code, Qt::blue, 0, 1, 1});
        EXPECT_EQ(static_cast<int>(threeDevice->Calls().size()), c.threePointCalls);
        EXPECT_EQ(threeDevice->Count(c.threePoints), c.threePointCalls);
    }
    // With shading the straight line is stroked twice, the shading first and twice as wide.
    QMyLines shaded;
    auto device = Record(shaded, {{p1, p2}, 690, Qt::blue, 6, 3, 1});
    const auto strokes = device->OfKind(PaintCall::FloatLine);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].pen.color(), QMyLines::ShadeColor(6, 155));
    EXPECT_EQ(strokes[0].pen.widthF(), 6);
    EXPECT_EQ(strokes[1].pen.widthF(), 3);
}

TEST(QMyLinesFigures, SemicircleLiesLeftOfTheLine) {
    QMyLines lines;
    auto device = Record(lines, {{{40, 100}, {140, 100}}, 692, Qt::blue, 0, 1, 1});
    const auto arcs = device->OfKind(PaintCall::Path);
    ASSERT_EQ(arcs.size(), 1u);
    const QPointF middle = arcs[0].ScreenPathPoint(0.5);
    EXPECT_NEAR(middle.x(), 90, 0.5);
    EXPECT_NEAR(middle.y(), 50, 0.5);  // left of travel east is up
}

TEST(QMyLinesFigures, RectangleAndEllipseAroundTheLine) {
    const QVector<QPointF> points = {{40, 60}, {140, 60}, {140, 80}};  // width 20
    QMyLines rect, ellipse, filled;
    const QImage r = Render(rect, {points, 691, Qt::blue, 0, 1, 1}, 180, 120);
    EXPECT_NEAR(InkBounds(r).left(), 40, 1);
    EXPECT_NEAR(InkBounds(r).right(), 140, 1);
    EXPECT_NEAR(InkBounds(r).top(), 40, 1);
    EXPECT_NEAR(InkBounds(r).bottom(), 80, 1);
    EXPECT_FALSE(Inked(r, 90, 60));  // not filled
    const QImage f = Render(filled, {points, 695, Qt::blue, 0, 1, 1}, 180, 120);
    EXPECT_TRUE(Inked(f, 90, 60));  // the gradient fill
    const QImage e = Render(ellipse, {points, 692, Qt::blue, 0, 1, 1}, 180, 120);
    EXPECT_NEAR(InkBounds(e).left(), 40, 1);
    EXPECT_NEAR(InkBounds(e).right(), 140, 1);
    EXPECT_NEAR(InkBounds(e).top(), 40, 1);
    EXPECT_NEAR(InkBounds(e).bottom(), 80, 1);
    EXPECT_FALSE(Inked(e, 42, 42));  // corners of the box stay clear
}

// Forks only when the third point lies ahead of the second.
TEST(QMyLinesFigures, ForksNeedTheThirdPointAhead) {
    struct Case {
        int code;
        QPointF p3;
        int intLines;
        int heads;
    };
    const Case cases[] = {{711, {130, 80}, 4, 2}, {711, {90, 80}, 0, 0}, {712, {130, 80}, 8, 4},
                          {712, {90, 80}, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QMyLines lines;
        auto device = Record(lines, {{{20, 60}, {100, 60}, c.p3}, c.code, Qt::blue, 0, 1, 1});
        EXPECT_EQ(device->Count(PaintCall::FloatLine), 1);  // the base line
        EXPECT_EQ(device->Count(PaintCall::IntLine), c.intLines);
        EXPECT_EQ(device->Count(PaintCall::Polygon), c.heads);
    }
    // The fork at P2 ends in heads at P3 and at its mirror image across the line.
    QMyLines lines;
    auto device = Record(lines, {{{20, 60}, {100, 60}, {130, 80}}, 711, Qt::blue, 0, 1, 1});
    const auto heads = device->OfKind(PaintCall::Polygon);
    ASSERT_EQ(heads.size(), 2u);
    // (X, Y) are truncated to whole pixels in the frame of the fork.
    EXPECT_NEAR(heads[0].ScreenPoints()[1].x(), 130, 1);
    EXPECT_NEAR(heads[0].ScreenPoints()[1].y(), 80, 1);
    EXPECT_NEAR(heads[1].ScreenPoints()[1].x(), 130, 1);
    EXPECT_NEAR(heads[1].ScreenPoints()[1].y(), 40, 1);
}

TEST(QMyLinesFigures, SideArrowsNeedTheThirdPointBelow) {
    for (double y : {69.0, 70.0, 90.0}) {
        SCOPED_TRACE(y);
        QMyLines lines;
        auto device = Record(lines, {{{20, 60}, {100, 60}, {100, y}}, 701, Qt::blue, 0, 1, 1});
        const bool drawn = y - 60 >= 10;
        EXPECT_EQ(device->Count(PaintCall::FloatLine), drawn ? 3 : 1);
        EXPECT_EQ(device->Count(PaintCall::Polygon), drawn ? 2 : 0);
    }
}

// ---------------------------------------------------------------------------------
// Point chains

// 780 with Radius1 8 and size 1: circles of radius 8 at every point but the last, lines
// 8 pixels left of each segment, 4 pixels short of both ends.
TEST(QMyLinesChains, CircleChainGeometry) {
    const DrawArgs args{{{20, 50}, {80, 50}, {80, 110}}, 780, Qt::blue, 0, 1, 1};
    QMyLines lines;
    auto device = Record(lines, args);
    const auto circles = device->OfKind(PaintCall::Ellipse);
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].transform.mapRect(circles[0].rect), QRectF(12, 42, 16, 16));
    EXPECT_EQ(circles[1].transform.mapRect(circles[1].rect), QRectF(72, 42, 16, 16));
    const auto sides = device->OfKind(PaintCall::IntLine);
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_EQ(sides[0].ScreenLine(), QLineF(76, 42, 24, 42));
    EXPECT_EQ(sides[1].ScreenLine(), QLineF(88, 106, 88, 54));

    const QImage image = Render(lines, args, 110, 130);
    EXPECT_TRUE(Inked(image, 50, 42));
    EXPECT_FALSE(Inked(image, 50, 50));
    EXPECT_TRUE(Inked(image, 28, 50));
    EXPECT_FALSE(Inked(image, 20, 50));
    EXPECT_FALSE(Inked(image, 80, 110));  // no symbol at the last point
    EXPECT_FALSE(Inked(image, 88, 110));
}

// On a fresh object the first vertex of 770 gets a half circle starting in the
// direction of the first segment; the next vertex an arc joining the two directions.
TEST(QMyLinesChains, ArcChainOnAFreshObject) {
    QMyLines lines;
    auto device = Record(lines, {{{20, 50}, {20, 110}, {80, 110}}, 770, Qt::blue, 0, 1, 1});
    const auto arcs = device->OfKind(PaintCall::Path);
    ASSERT_EQ(arcs.size(), 2u);
    struct Expect {
        QPointF start, end;
    };
    const Expect expected[2] = {{{20, 58}, {20, 42}}, {{28, 110}, {20, 102}}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(QLineF(arcs[i].ScreenPathPoint(0), expected[i].start).length(), 0, 1e-6);
        EXPECT_NEAR(QLineF(arcs[i].ScreenPathPoint(1), expected[i].end).length(), 0, 1e-6);
    }
    const auto links = device->OfKind(PaintCall::IntLine);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].ScreenLine(), QLineF(20, 58, 20, 102));
    EXPECT_EQ(links[1].ScreenLine(), QLineF(28, 110, 72, 110));
    EXPECT_EQ(lines.lastAngle, 0);
}

// Repeated points have no direction: a first repeated point draws nothing, a later one
// a half circle from the last direction, and the chain goes on from that direction.
TEST(QMyLinesChains, ArcChainWithRepeatedPoints) {
    QMyLines first;
    auto device = Record(first, {{{20, 50}, {20, 50}, {20, 110}}, 770, Qt::blue, 0, 1, 1});
    EXPECT_EQ(device->Count(PaintCall::Path), 1);
    EXPECT_EQ(device->Count(PaintCall::IntLine), 1);

    QMyLines later;
    device = Record(later, {{{20, 50}, {20, 110}, {20, 110}, {80, 110}}, 770, Qt::blue, 0, 1, 1});
    const auto arcs = device->OfKind(PaintCall::Path);
    ASSERT_EQ(arcs.size(), 3u);
    EXPECT_EQ(device->Count(PaintCall::IntLine), 2);  // no link for the repeated point
    EXPECT_NEAR(QLineF(arcs[1].ScreenPathPoint(0), QPointF(20, 118)).length(), 0, 1e-6);
    EXPECT_NEAR(QLineF(arcs[1].ScreenPathPoint(1), QPointF(20, 102)).length(), 0, 1e-6);
    // From 270 to 0: the quarter joining the two directions, as without the repeat.
    EXPECT_NEAR(QLineF(arcs[2].ScreenPathPoint(0), QPointF(28, 110)).length(), 0, 1e-6);
    EXPECT_NEAR(QLineF(arcs[2].ScreenPathPoint(1), QPointF(20, 102)).length(), 0, 1e-6);

    QMyLines alone;
    EXPECT_TRUE(Record(alone, {{{20, 50}, {20, 50}}, 770})->Calls().empty());
    EXPECT_EQ(alone.lastAngle, 0);
}

// lastAngle carries over from one Draw to the next on the same object.
TEST(QMyLinesChains, LastAngleCarriesOverBetweenDraws) {
    QMyLines lines;
    Record(lines, {{{20, 50}, {20, 110}}, 770});
    EXPECT_EQ(lines.lastAngle, 270);
    auto device = Record(lines, {{{20, 110}, {80, 110}}, 770, Qt::blue, 0, 1, 1});
    const auto arcs = device->OfKind(PaintCall::Path);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(QLineF(arcs[0].ScreenPathPoint(1), QPointF(20, 102)).length(), 0, 1e-6);
}

// ---------------------------------------------------------------------------------
// Every figure and chain draws into an image

TEST(QMyLinesFigures, EveryFigureAndChainCodeInks) {
    const QVector<QPointF> three = {{40, 80}, {120, 80}, {130, 110}};
    const QVector<QPointF> two = {{40, 80}, {120, 80}};
    struct Case {
        int code;
        bool inksWithTwo;
        bool inksWithThree;
    };
    const Case cases[] = {
        {640, true, true},  {650, true, true},   {660, true, true},   {670, true, true},
        {671, true, true},  {672, true, true},   {673, true, true},   {674, true, true},
        {675, true, true},  {676, false, false}, {680, false, true},  {681, true, true},
        {682, true, true},  {683, false, true},  {684, false, true},  {685, false, true},
        {690, true, true},  {691, true, true},   {692, true, true},   {695, false, true},
        {701, true, true},  {702, true, true},   {703, true, true},   {711, true, true},
        {712, true, true},  {713, true, true},   {720, true, true},   {721, true, true},
        {770, true, true},  {780, true, true},   {781, true, true},   {782, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QMyLines withTwo, withThree;
        EXPECT_EQ(InkCount(Render(withTwo, {two, c.code, Qt::blue, 2, 1, 1}, 180, 160)) > 0,
                  c.inksWithTwo);
        EXPECT_EQ(InkCount(Render(withThree, {three, c.code, Qt::blue, 2, 1, 1}, 180, 160)) > 0,
                  c.inksWithThree);
    }
}

}  // namespace

namespace {

bool HasLine(const RecordingDevice& device, const QLineF& expected) {
    for (const PaintCall& call : device.Calls()) {
        if (call.kind != PaintCall::IntLine && call.kind != PaintCall::FloatLine) continue;
        const QLineF line = call.ScreenLine();
        const bool same = QLineF(line.p1(), expected.p1()).length() < 1e-6 &&
                          QLineF(line.p2(), expected.p2()).length() < 1e-6;
        const bool reversed = QLineF(line.p1(), expected.p2()).length() < 1e-6 &&
                              QLineF(line.p2(), expected.p1()).length() < 1e-6;
        if (same || reversed) return true;
    }
    return false;
}

// The two stubs of 650 turn into the sector, whichever side of P2 the third point is.
TEST(QMyLinesFigures, TurningStubsPointIntoTheSector) {
    struct Case {
        QPointF p3;
        QLineF atQ, atP2;
    };
    const Case cases[] = {{{100, 20}, {100, 40, 120, 40}, {160, 100, 160, 80}},
                          {{100, 180}, {100, 160, 120, 160}, {160, 100, 160, 120}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p3.y());
        QMyLines lines;
        auto device = Record(lines, {{{100, 100}, {160, 100}, c.p3}, 650, Qt::blue, 0, 1, 1});
        EXPECT_TRUE(HasLine(*device, c.atQ));
        EXPECT_TRUE(HasLine(*device, c.atP2));
        EXPECT_EQ(device->Count(PaintCall::Polyline), 3);  // two stub heads and the pictogram's arrow
        const auto arcs = device->OfKind(PaintCall::Path);
        ASSERT_EQ(arcs.size(), 2u);
        EXPECT_EQ(arcs[1].pen.color(), QColor(255, 0, 0));
    }
}

TEST(QMyLinesFigures, BarbedTwinLines) {
    QMyLines lines;
    auto device = Record(lines, {{{40, 80}, {120, 80}, {200, 200}}, 660, Qt::blue, 0, 1, 1});
    EXPECT_TRUE(HasLine(*device, QLineF(120, 85, 40, 85)));
    EXPECT_TRUE(HasLine(*device, QLineF(120, 75, 40, 75)));
    const auto barbs = device->OfKind(PaintCall::Polyline);
    ASSERT_EQ(barbs.size(), 2u);
    EXPECT_EQ(barbs[0].ScreenPoints(), (QVector<QPointF>{{120, 85}, {110, 90}}));
    EXPECT_EQ(barbs[1].ScreenPoints(), (QVector<QPointF>{{110, 70}, {120, 75}}));
    EXPECT_EQ(device->Calls().size(), 4u);  // nothing for the third point
}

TEST(QMyLinesFigures, GapAndAzimuthLines) {
    QMyLines gap;
    auto device = Record(gap, {{{40, 80}, {140, 80}}, 674, Qt::blue, 0, 1, 1});
    ASSERT_EQ(device->Count(PaintCall::IntLine), 1);
    EXPECT_TRUE(HasLine(*device, QLineF(140, 80, 60, 80)));  // stops 20u short of P1
    EXPECT_EQ(device->Calls()[0].pen.widthF(), 2);
    QMyLines dashed;
    device = Record(dashed, {{{40, 80}, {140, 80}}, 673, Qt::blue, 0, 1, 1});
    EXPECT_TRUE(HasLine(*device, QLineF(140, 80, 40, 80)));
    EXPECT_EQ(device->OfKind(PaintCall::IntLine)[0].pen.style(), Qt::DashDotLine);
}

// Curved and zigzag lines bend to the right of the direction P1 -> P2.
TEST(QMyLinesFigures, CurvedAndZigzagLines) {
    const QPointF p1(40, 80), p2(140, 80);
    QMyLines curved;
    auto device = Record(curved, {{p1, p2}, 702, Qt::blue, 0, 1, 1});
    const auto parts = device->OfKind(PaintCall::FloatLine);
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts.front().ScreenLine().p1(), p1);
    EXPECT_EQ(parts.back().ScreenLine().p2(), p2);
    const QPointF c1 = parts[0].ScreenLine().p2();
    EXPECT_NEAR(c1.x(), 40 + 20 * std::cos(40 * M_PI / 180), 1e-9);
    EXPECT_NEAR(c1.y(), 80 + 20 * std::sin(40 * M_PI / 180), 1e-9);
    for (size_t i = 1; i < parts.size(); ++i)
        EXPECT_EQ(parts[i].ScreenLine().p1(), parts[i - 1].ScreenLine().p2());

    QMyLines zigzag;
    device = Record(zigzag, {{p1, p2}, 713, Qt::blue, 0, 1, 1});
    const auto legs = device->OfKind(PaintCall::FloatLine);
    ASSERT_EQ(legs.size(), 3u);
    const QPointF z1 = legs[0].ScreenLine().p2(), z2 = legs[1].ScreenLine().p1();
    EXPECT_NEAR(z1.x(), 40 + 55 * std::cos(10 * M_PI / 180), 1e-9);
    EXPECT_NEAR(z1.y(), 80 + 55 * std::sin(10 * M_PI / 180), 1e-9);
    EXPECT_NEAR(z2.x(), 140 - 55 * std::cos(10 * M_PI / 180), 1e-9);
    EXPECT_NEAR(z2.y(), 80 - 55 * std::sin(10 * M_PI / 180), 1e-9);
    EXPECT_EQ(legs[1].ScreenLine().p2(), z1);
    EXPECT_EQ(legs[2].ScreenLine(), QLineF(p2, z2));
}

// U-turns leave P2 ahead and come back b to the right, and the same from P1 backwards.
TEST(QMyLinesFigures, UTurnsAtBothEnds) {
    QMyLines lines;
    auto device = Record(lines, {{{40, 80}, {120, 80}, {120, 100}}, 703, Qt::blue, 0, 1, 1});
    const auto arcs = device->OfKind(PaintCall::Path);
    ASSERT_EQ(arcs.size(), 2u);
    const QPointF ends[2][3] = {{{120, 120}, {140, 100}, {120, 80}}, {{40, 40}, {20, 60}, {40, 80}}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(QLineF(arcs[i].ScreenPathPoint(0), ends[i][0]).length(), 0, 1e-6);
        EXPECT_NEAR(QLineF(arcs[i].ScreenPathPoint(0.5), ends[i][1]).length(), 0, 0.1);
        EXPECT_NEAR(QLineF(arcs[i].ScreenPathPoint(1), ends[i][2]).length(), 0, 1e-6);
    }
    const auto heads = device->OfKind(PaintCall::Polygon);
    ASSERT_EQ(heads.size(), 2u);
    // Tips 15 pixels from the arcs' free ends.
    EXPECT_NEAR(QLineF(heads[0].ScreenPoints()[1], QPointF(135, 120)).length(), 0, 1e-9);
    EXPECT_NEAR(QLineF(heads[1].ScreenPoints()[1], QPointF(25, 40)).length(), 0, 1e-9);
    // The dotted base line of 703.
    const auto base = device->OfKind(PaintCall::FloatLine);
    ASSERT_EQ(base.size(), 1u);
    EXPECT_EQ(base[0].pen.style(), Qt::CustomDashLine);
    EXPECT_EQ(base[0].pen.widthF(), 2);  // LineThicknDop over u = 1
}

TEST(QMyLinesFigures, HalfEllipseShadingInside) {
    QMyLines lines;
    auto device = Record(lines, {{{40, 80}, {140, 80}, {150, 110}}, 720, Qt::blue, 7, 1, 1});
    const auto arcs = device->OfKind(PaintCall::Path);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[0].pen.color(), QMyLines::ShadeColor(7, 155));
    EXPECT_EQ(arcs[0].pen.widthF(), 4);
    EXPECT_EQ(arcs[1].pen.color(), QColor(Qt::blue));
    // Both run from P2 round the left of the line back to P1; the shading inside.
    EXPECT_LT(QLineF(QPointF(90, 80), arcs[0].ScreenPathPoint(0.5)).length(),
              QLineF(QPointF(90, 80), arcs[1].ScreenPathPoint(0.5)).length());
    EXPECT_LT(arcs[1].ScreenPathPoint(0.5).y(), 80);
}

TEST(QMyLinesFigures, TiltedArcBothWays) {
    for (double x3 : {150.0, 130.0, 300.0, -100.0}) {
        SCOPED_TRACE(x3);
        QMyLines lines;
        auto device = Record(lines, {{{40, 80}, {140, 80}, {x3, 110}}, 721, Qt::blue, 0, 1, 1});
        EXPECT_EQ(device->Count(PaintCall::Path), 1);
        EXPECT_EQ(device->Calls().size(), 1u);
    }
}

TEST(QMyLinesChains, PictogramChains) {
    struct Case {
        int code;
        int intLines;   // per segment: pictogram lines and the side line
        int polylines;  // per segment
    };
    for (const Case& c : {Case{781, 4, 0}, Case{782, 5, 1}}) {
        SCOPED_TRACE(c.code);
        QMyLines lines;
        auto device = Record(lines, {{{20, 50}, {80, 50}, {80, 110}}, c.code, Qt::blue, 0, 1, 1});
        EXPECT_EQ(device->Count(PaintCall::Ellipse), 2);
        EXPECT_EQ(device->Count(PaintCall::IntLine), 2 * c.intLines);
        EXPECT_EQ(device->Count(PaintCall::Polyline), 2 * c.polylines);
        for (const PaintCall& call : device->Calls()) EXPECT_EQ(call.pen.widthF(), 2);
    }
}

}  // namespace

}  // namespace test_qmylines_figures_cases
