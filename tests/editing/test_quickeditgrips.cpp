// The grip arithmetic of quick edit on plain point lists.

#include <gtest/gtest.h>

#include <cmath>

#include "editing/quickedit.h"

namespace test_quickeditgrips_cases {

using namespace quickedit;

namespace {

// left 100, right 300, top 200, bottom 260: centre (200, 230).
const QRectF kBox(QPointF(100, 200), QPointF(300, 260));
// Height of the rotation grip above the top edge: with the top at 200 it sits at y = 160, the
// first point expected of the frame.
constexpr double kLift = 40;

// False as soon as one coordinate is infinite or not a number, which is what a division by a zero
// extent would leave behind. Empty lists count as finite.
bool Finite(const PointLists& lists) {
    for (const auto& list : lists)
        for (const QPointF& p : list)
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return false;
    return true;
}

}  // namespace

TEST(QuickEditGrips, FrameLayoutAndHits) {
    // Index 0 is the rotation grip. Grips 1 to 8 run clockwise on the screen from the middle of
    // the top edge to the top left corner, and point 9 repeats grip 1 to close the outline. The
    // other tests rely on these indices.
    const QVector<QPointF> f = GripFrame(kBox, kLift);
    const QVector<QPointF> want = {{200, 160}, {200, 200}, {300, 200}, {300, 230}, {300, 260},
                                   {200, 260}, {100, 260}, {100, 230}, {100, 200}, {200, 200}};
    EXPECT_EQ(f, want);
    struct Case {
        const char* name;
        QPointF at;
        int grip;
    } cases[] = {
        {"rotation grip", {201, 161}, 0},
        {"exactly on grip 1, never the closing point 9", {200, 200}, 1},
        {"near a corner", {303, 203}, 2},
        {"nearest of two in reach", {200, 196}, 1},
        {"radius 5 is already outside", {305, 260}, -1},
        {"inside, off the grips", {150, 230}, -1},
    };
    // The reach is strict: (305, 260) lies exactly 5 to the right of grip 4 and gives -1, while
    // (200, 196) is 4 away from grip 1 and hits it. Points 1 and 9 coincide, so the answer has to
    // be the lower index.
    for (const Case& c : cases) EXPECT_EQ(GripAt(f, c.at), c.grip) << c.name;
    // The outline itself counts as inside: this is the bottom left corner, grip 6.
    EXPECT_TRUE(InsideFrame(f, {100, 260}));
    EXPECT_TRUE(InsideFrame(f, {150, 230}));
    EXPECT_FALSE(InsideFrame(f, {200, 180}));  // between the top edge and the rotation grip
}

// A factor is the pointer's distance from the anchor divided by the grip's distance. Grip 2 with
// anchor (100, 260) and pointer (400, 170) gives (400 - 100) / (300 - 100) = 1.5 across and (170 -
// 260) / (200 - 260) = 1.5 down. An edge grip leaves the other axis at 1, so the 999 of grip 3 has
// no effect.
TEST(QuickEditGrips, EveryGripScalesAboutItsAnchor) {
    struct Case {
        int grip;
        QPointF anchor;  // only the scaled axes count
        QPointF pointer;
        QPointF factors;
        bool x, y;  // the axes the grip scales
    } cases[] = {
        {1, {0, 260}, {250, 180}, {1, 80.0 / 60}, false, true},
        {2, {100, 260}, {400, 170}, {1.5, 1.5}, true, true},
        {3, {100, 0}, {350, 999}, {1.25, 1}, true, false},
        {4, {100, 200}, {200, 230}, {0.5, 0.5}, true, true},
        {5, {0, 200}, {0, 290}, {1, 1.5}, false, true},
        {6, {300, 200}, {0, 320}, {1.5, 2}, true, true},
        {7, {300, 0}, {150, 0}, {0.75, 1}, true, false},
        {8, {300, 260}, {200, 230}, {0.5, 0.5}, true, true},
    };
    for (const Case& c : cases) {
        PointLists lists = {GripFrame(kBox, kLift), {{150, 210}, {250, 250}}};
        const QPointF anchor = GripAnchor(lists[0], c.grip);
        // On an axis with factor 1 the anchor cancels out, so its value there is left open and not
        // checked.
        if (c.x) {
            EXPECT_DOUBLE_EQ(anchor.x(), c.anchor.x()) << c.grip;
        }
        if (c.y) {
            EXPECT_DOUBLE_EQ(anchor.y(), c.anchor.y()) << c.grip;
        }
        const QPointF f = GripFactors(lists[0], c.grip, anchor, c.pointer);
        EXPECT_NEAR(f.x(), c.factors.x(), 1e-12) << c.grip;
        EXPECT_NEAR(f.y(), c.factors.y(), 1e-12) << c.grip;
        // ScaleLists changes the lists in place, so the old frame is copied first to compare the
        // opposite grip with.
        const QVector<QPointF> before = lists[0];
        ScaleLists(lists, anchor, f, kLift);
        // The dragged grip follows the pointer on its axes, the opposite grip stays.
        const int opposite = (c.grip + 3) % 8 + 1;
        if (c.x) {
            EXPECT_NEAR(lists[0][c.grip].x(), c.pointer.x(), 1e-9) << c.grip;
        }
        if (c.y) {
            EXPECT_NEAR(lists[0][c.grip].y(), c.pointer.y(), 1e-9) << c.grip;
        }
        // The opposite number is four further round the ring of eight: grip 1 gives (1 + 3) % 8 +
        // 1 = 5, and grip 6 gives 2.
        EXPECT_NEAR(lists[0][opposite].x(), before[opposite].x(), 1e-9) << c.grip;
        EXPECT_NEAR(lists[0][opposite].y(), before[opposite].y(), 1e-9) << c.grip;
        // The object's points scale per axis; the rotation grip sits above the top edge.
        const QPointF p = lists[1][0];
        EXPECT_NEAR(p.x(), anchor.x() + (150 - anchor.x()) * f.x(), 1e-9) << c.grip;
        EXPECT_NEAR(p.y(), anchor.y() + (210 - anchor.y()) * f.y(), 1e-9) << c.grip;
        // The lift is a fixed distance and does not scale. With grip 2 the top edge goes to 170
        // and the rotation grip to 130; scaling it like the other points would put it at 110.
        EXPECT_EQ(lists[0][0], QPointF(lists[0][1].x(), lists[0][1].y() - kLift)) << c.grip;
    }
}

// A box of zero width or height would make the factor a division by zero, so that axis keeps
// factor 1. The corner of a horizontal line still scales across: (400 - 100) / (300 - 100) = 1.5.
TEST(QuickEditGrips, AnAxisWithoutExtentIsNotScaled) {
    struct Case {
        const char* name;
        QRectF box;
        int grip;
        QPointF pointer;
        QPointF factors;
    } cases[] = {
        {"horizontal line, top grip", QRectF(QPointF(100, 200), QPointF(300, 200)), 1, {200, 150}, {1, 1}},
        {"horizontal line, corner", QRectF(QPointF(100, 200), QPointF(300, 200)), 2, {400, 150}, {1.5, 1}},
        {"vertical line, right grip", QRectF(QPointF(100, 200), QPointF(100, 300)), 3, {150, 250}, {1, 1}},
        {"single point, corner", QRectF(QPointF(100, 200), QPointF(100, 200)), 4, {150, 250}, {1, 1}},
    };
    for (const Case& c : cases) {
        PointLists lists = {GripFrame(c.box, kLift), {c.box.topLeft(), c.box.bottomRight()}};
        const QPointF anchor = GripAnchor(lists[0], c.grip);
        const QPointF f = GripFactors(lists[0], c.grip, anchor, c.pointer);
        EXPECT_EQ(f, c.factors) << c.name;
        ScaleLists(lists, anchor, f, kLift);
        EXPECT_TRUE(Finite(lists)) << c.name;
    }
}

// The flags run parallel to the lists, and only list 1 is marked. Its first point scales from
// (150, 210) to (100 + 50 * 1.5, 260 - 50 * 1.5) = (175, 185), and its second takes the same shift
// of (25, -25). List 2 holds equal points without the flag, so its second point goes to (190,
// 200).
TEST(QuickEditGrips, TwoPointConditionalLineKeepsItsShape) {
    PointLists lists = {GripFrame(kBox, kLift), {{150, 210}, {160, 220}}, {{150, 210}, {160, 220}}};
    const QPointF anchor = GripAnchor(lists[0], 2);  // (100, 260)
    ScaleLists(lists, anchor, QPointF(1.5, 1.5), kLift, {false, true, false});
    EXPECT_EQ(lists[1][0], QPointF(175, 185));
    EXPECT_EQ(lists[1][1], QPointF(185, 195));  // moved with the first point
    EXPECT_EQ(lists[2][1], QPointF(190, 200));  // an ordinary list scales both
}

TEST(QuickEditGrips, ScaleButtonsTurnAndShift) {
    PointLists lists = {GripFrame(kBox, kLift), {{150.25, 210.5}, {250, 250}, {101, 259}}};
    const PointLists start = lists;
    const QPointF centre(200, 230);
    ScaleAll(lists, centre, kScaleStep);
    EXPECT_NEAR(lists[1][1].x(), 200 + 50 * 1.05, 1e-12);
    // The reciprocal factor undoes the step up to rounding, so the points are compared within 1e-9
    // and the turn below starts from the old positions.
    ScaleAll(lists, centre, 1.0 / kScaleStep);
    for (int i = 0; i < lists.size(); ++i)
        for (int k = 0; k < lists[i].size(); ++k) {
            EXPECT_NEAR(lists[i][k].x(), start[i][k].x(), 1e-9);
            EXPECT_NEAR(lists[i][k].y(), start[i][k].y(), 1e-9);
        }
    // A quarter turn takes the offset (50, 20) from the centre to (-20, 50), so (250, 250) lands
    // on (180, 280): clockwise on a screen whose y grows downwards.
    TurnLists(lists, centre, M_PI / 2);
    EXPECT_NEAR(lists[1][1].x(), 180, 1e-9);
    EXPECT_NEAR(lists[1][1].y(), 280, 1e-9);
    ShiftLists(lists, QPointF(5, -5));
    EXPECT_NEAR(lists[1][1].x(), 185, 1e-9);
    EXPECT_NEAR(lists[1][1].y(), 275, 1e-9);
}

TEST(QuickEditGrips, ThinningAndSmoothing) {
    const QVector<QPointF> four = {{0, 0}, {10, 1}, {20, 0}, {30, 1}};
    // Four points are too few to smooth and come back unchanged.
    EXPECT_EQ(SmoothPoints(four, 5), four);
    const QVector<QPointF> five = {{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}};
    EXPECT_EQ(SmoothPoints(five, 1.9), five);               // fewer than 2 steps
    // With five points and five steps the result has 23 points. A step count of 5.7 gives the same
    // number, and 1.9 falls to 1, below the least usable count.
    EXPECT_EQ(SmoothPoints(five, 5).size(), (5 - 1) * 5 + 3);  // steps cut to whole
    EXPECT_EQ(SmoothPoints(five, 5.7).size(), (5 - 1) * 5 + 3);
    EXPECT_EQ(SmoothPoints(five, 1e12), five);              // no room asked beyond reason
    const QVector<QPointF> nearlyStraight = {{0, 0}, {10, 0.2}, {20, 0}, {30, 5}, {40, 0}};
    const QVector<QPointF> thin = ThinPoints(nearlyStraight, 0.5);
    // The point (10, 0.2) lies 0.2 off the line from (0, 0) to (20, 0), within the tolerance of
    // 0.5, and is dropped. The peak at (30, 5) stays.
    EXPECT_EQ(thin, (QVector<QPointF>{{0, 0}, {20, 0}, {30, 5}, {40, 0}}));
    // No point strays as far as 10 from the line between the ends, so two points are left.
    EXPECT_EQ(ThinPoints(nearlyStraight, 10).size(), 2);
}

}  // namespace test_quickeditgrips_cases
