// The mouse input of tactical signs: event scripts per input kind against a recording
// builder and a recording network link, the right-press question, the geometry types
// of the replies to the exchange server and the rectangle from a side and a width.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "editengine/tmapeditor.h"
#include "support/recordingbuilder.h"
#include "support/recordingnetworklink.h"
#include "tactical/myswichspec.h"
#include "tasktest.h"
#include "terrain/signinput.h"

namespace test_signinput_cases {

using namespace tasktest;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Cuts towards zero, so -3.7 becomes -3. The measuring line and the points of kind 4 are kept in
// such whole scene units, while the special signs of kinds 8 to 10 keep the fraction.
QPointF Whole(QPointF p) { return QPointF(int(p.x()), int(p.y())); }

// A task window armed for one kind of sign, with the builder and the network link replaced by
// recorders. Each test sends mouse events and then reads what was created, asked or sent as a
// reply.
struct SignWindow : TaskWindow {
    explicit SignWindow(int kind, bool builder = true) {
        drawer = new MyswichSpec(nullptr);
        v().specSign = drawer;
        if (builder) v().otoBuilder = &recorder;
        v().SetNetworkLink(&link);
        v().specInputKind = ModeSpecInput(kind);
    }
    // The recorders are members and are destroyed before the base class with its window, so the
    // window has to let go of them here. The drawer stays set because the window owns it.
    ~SignWindow() {
        v().otoBuilder = nullptr;
        v().SetNetworkLink(nullptr);
    }
    // Uses the window's own conversion, so the expected points follow the same scene-to-map path
    // as the entered ones.
    QPointF MapOf(QPointF scene) {
        double x = 0.0, y = 0.0;
        v().SceneToMap(scene.x(), scene.y(), &x, &y);
        return QPointF(x, y);
    }
    QVector<QPointF> MapOf(const QVector<QPointF>& scene) {
        QVector<QPointF> out;
        for (const QPointF& s : scene) out.append(MapOf(s));
        return out;
    }
    // A click where the cursor has moved to first, as a user makes it.
    void ClickAt(QPoint px, Qt::KeyboardModifiers m = Qt::NoModifier) {
        // The move comes first because several kinds draw from the cursor position before the
        // button goes down.
        Move(px, m);
        Click(px, Qt::LeftButton, m);
    }
    void Right(QPoint px, Qt::KeyboardModifiers m = Qt::NoModifier) { Click(px, Qt::RightButton, m); }

    MyswichSpec* drawer = nullptr;  // owned by the window
    TRecordingBuilder recorder;
    TRecordingNetworkLink link;
};

void ExpectPoints(const QVector<QPointF>& actual, const QVector<QPointF>& expected) {
    // The assertion leaves this helper on a size mismatch, which keeps the loop below inside both
    // vectors. The calling test itself goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x(), expected[i].x(), 1e-6) << "point " << i;
        EXPECT_NEAR(actual[i].y(), expected[i].y(), 1e-6) << "point " << i;
    }
}

// D is kept for right presses and lies apart from the others, so a right press that wrongly added
// its own point would show up in the result.
const QPoint A(100, 100), B(200, 120), C(160, 200), D(90, 180);

}  // namespace

TEST(SignInput, OnePointIsCreatedAtTheClick) {
    SignWindow w(1);
    // A point left over from earlier drawing must neither reach the created sign nor survive it.
    w.drawer->points = {QPointF(1, 1)};
    w.ClickAt(A);
    ASSERT_EQ(w.recorder.created.size(), 1u);
    ExpectPoints(w.recorder.created[0], {w.MapOf(w.At(A))});
    EXPECT_TRUE(w.drawer->points.isEmpty());
    EXPECT_EQ(w.v().specInputKind, ModeSpecInput::OnePoint);  // the next object follows
}

TEST(SignInput, TwoPointSignStartsWithTheFirstClickAndEndsWithTheSecond) {
    SignWindow w(2);
    w.v().imageMode = 3;  // a binding pick waits: the first click must not take it
    w.ClickAt(A);
    EXPECT_TRUE(w.recorder.created.empty());
    EXPECT_TRUE(w.v().measureLineShown);
    // The line starts with zero length at the first click, with both ends cut to whole units.
    EXPECT_EQ(w.v().measureLine, QLine(Whole(w.At(A)).toPoint(), Whole(w.At(A)).toPoint()));
    EXPECT_EQ(w.drawer->points.size(), 1);
    EXPECT_EQ(w.v().imageMode, 3);

    w.Move(QPoint(150, 110));
    EXPECT_EQ(w.drawer->points.size(), 2);  // the rubber-band point follows the cursor
    EXPECT_EQ(w.drawer->points.last(), w.At(QPoint(150, 110)));

    // The moves have put a rubber-band point into the drawing; the created sign must still hold
    // two points, not three.
    w.ClickAt(B);
    ASSERT_EQ(w.recorder.created.size(), 1u);
    ExpectPoints(w.recorder.created[0], {w.MapOf(w.At(A)), w.MapOf(w.At(B))});
    EXPECT_TRUE(w.v().inputPoints.isEmpty());
    EXPECT_TRUE(w.drawer->points.isEmpty());
    EXPECT_FALSE(w.v().measureLineShown);
    EXPECT_TRUE(w.v().measureLine.isNull());
}

// The same two-click path as kind 2, but nothing is put into the sign drawing on the way.
TEST(SignInput, LabelPointsAreTwoClicks) {
    SignWindow w(3);
    w.ClickAt(A);
    EXPECT_TRUE(w.recorder.created.empty());
    EXPECT_TRUE(w.drawer->points.isEmpty());  // labels have no sign drawing
    w.ClickAt(B);
    ASSERT_EQ(w.recorder.created.size(), 1u);
    ExpectPoints(w.recorder.created[0], {w.MapOf(w.At(A)), w.MapOf(w.At(B))});
}

TEST(SignInput, LinePointsEndWithTheRightButtonOrADoubleClick) {
    const QString title = U("Создание объекта ОТО"), text = U("Сохранить объект?");
    // The expected map points of the line A, B, C, cut to whole scene units before the conversion.
    auto line = [](SignWindow& w) { return w.MapOf(QVector<QPointF>{Whole(w.At(A)), Whole(w.At(B)), Whole(w.At(C))}); };
    {
        SCOPED_TRACE("right press, Yes");
        SignWindow w(4);
        for (QPoint p : {A, B, C}) w.ClickAt(p);
        EXPECT_EQ(w.v().inputPoints.size(), 3);
        // The right press ends the line without adding D: three points are entered and three are
        // created.
        w.Right(D);
        ASSERT_EQ(w.recorder.questions.size(), 1u);
        EXPECT_EQ(w.recorder.questions[0].title, title);
        EXPECT_EQ(w.recorder.questions[0].text, text);
        ASSERT_EQ(w.recorder.created.size(), 1u);
        ExpectPoints(w.recorder.created[0], line(w));
        EXPECT_TRUE(w.v().inputPoints.isEmpty());
        EXPECT_FALSE(w.v().measureLineShown);
        // A saved sign leaves input armed for the next sign of the same type.
        EXPECT_EQ(w.v().specInputKind, ModeSpecInput::LinePoints);
    }
    {
        SCOPED_TRACE("Shift closes");
        SignWindow w(4);
        for (QPoint p : {A, B, C}) w.ClickAt(p);
        // Shift at the closing press repeats the first point at the end, so A, B, C becomes A, B,
        // C, A.
        w.Right(D, Qt::ShiftModifier);
        ASSERT_EQ(w.recorder.created.size(), 1u);
        QVector<QPointF> closed = line(w);
        closed.append(closed.first());
        ExpectPoints(w.recorder.created[0], closed);
    }
    {
        SCOPED_TRACE("right press, No");
        SignWindow w(4);
        // Queues No as the answer to the next question. Refusing ends the input, whereas Yes
        // leaves it armed.
        w.recorder.answers = {false};
        for (QPoint p : {A, B, C}) w.ClickAt(p);
        w.Right(D);
        EXPECT_EQ(w.recorder.questions.size(), 1u);
        EXPECT_TRUE(w.recorder.created.empty());
        EXPECT_EQ(w.v().specInputKind, ModeSpecInput::None);
        EXPECT_EQ(w.v().inputPoints.size(), 3);  // kept until the next input starts
    }
    {
        SCOPED_TRACE("one point, no question");
        SignWindow w(4);
        w.ClickAt(A);
        // A single point goes to the builder without the question that the three-point line brings
        // up.
        w.Right(D);
        EXPECT_TRUE(w.recorder.questions.empty());
        ASSERT_EQ(w.recorder.created.size(), 1u);
        ExpectPoints(w.recorder.created[0], {w.MapOf(Whole(w.At(A)))});
    }
    {
        SCOPED_TRACE("nothing entered");
        SignWindow w(4);
        // A right press with no points just switches the input off, with no question and no empty
        // sign.
        w.Right(D);
        EXPECT_TRUE(w.recorder.questions.empty());
        EXPECT_TRUE(w.recorder.created.empty());
        EXPECT_EQ(w.v().specInputKind, ModeSpecInput::None);
    }
    {
        SCOPED_TRACE("double click during a geometry request goes to the builder");
        SignWindow w(4);
        w.v().netGeomRequest = true;
        w.ClickAt(A);
        w.ClickAt(B);
        // The cursor is only moved to C, because the double click's own press enters that point. A
        // click here would enter C twice.
        w.Move(C);
        w.DoubleClick(C);
        EXPECT_TRUE(w.recorder.questions.empty());
        ASSERT_EQ(w.recorder.created.size(), 1u);
        ExpectPoints(w.recorder.created[0], line(w));
        EXPECT_TRUE(w.link.replies.empty());
        // The request stays open because the double click sent no reply; a right press on the same
        // line would have answered it.
        EXPECT_TRUE(w.v().netGeomRequest);
        EXPECT_EQ(w.v().specInputKind, ModeSpecInput::LinePoints);  // the next object follows
    }
}

// The first click sets the centre and the horizontal distance of the second sets the half side,
// keeping its sign. The pair handed over runs from centre minus half side to centre plus half
// side.
TEST(SignInput, SquaresHandOverTheirCornersInTheOrderDrawn) {
    for (int kind : {5, 6}) {
        SCOPED_TRACE(kind);
        const QPoint centre(150, 150);
        {
            SignWindow w(kind);
            w.ClickAt(centre);
            EXPECT_TRUE(w.v().inputRectDragging);
            w.ClickAt(QPoint(170, 190));  // half side 20: the horizontal distance
            ASSERT_EQ(w.recorder.created.size(), 1u);
            const QPointF c = w.At(centre);
            ExpectPoints(w.recorder.created[0], {w.MapOf(c - QPointF(20, 20)), w.MapOf(c + QPointF(20, 20))});
            EXPECT_EQ(w.v().specInputKind, ModeSpecInput::None);
            EXPECT_FALSE(w.v().inputRectDragging);
            EXPECT_EQ(w.v().inputRect, QRectF(0, 0, 0, 0));
        }
        {
            SCOPED_TRACE("drawn leftwards");
            SignWindow w(kind);
            w.ClickAt(centre);
            // 20 to the left makes the half side -20, so the first corner is centre plus 20 and
            // the second centre minus 20. The vertical distance of 30 plays no part.
            w.ClickAt(QPoint(130, 120));
            ASSERT_EQ(w.recorder.created.size(), 1u);
            const QPointF c = w.At(centre);
            ExpectPoints(w.recorder.created[0], {w.MapOf(c + QPointF(20, 20)), w.MapOf(c - QPointF(20, 20))});
        }
        {
            SCOPED_TRACE("leftwards square at a right press is not entered");
            SignWindow w(kind);
            w.ClickAt(centre);
            w.Move(QPoint(130, 120));
            // A right press treats a negative half side as nothing entered, although two clicks at
            // the same places do create the square.
            w.Right(QPoint(130, 120));
            EXPECT_TRUE(w.recorder.questions.empty());
            EXPECT_TRUE(w.recorder.created.empty());
            EXPECT_EQ(w.v().specInputKind, ModeSpecInput::None);
        }
        {
            SCOPED_TRACE("rightwards square at a right press: never sent");
            SignWindow w(kind);
            w.v().netGeomRequest = true;
            w.ClickAt(centre);
            w.Move(QPoint(170, 120));
            // The cursor is 20 to the right and 30 up; the horizontal sign alone decides, so this
            // square counts as entered. It goes to the builder even with a request open, whereas
            // the second click would send a reply.
            w.Right(QPoint(170, 120));
            EXPECT_EQ(w.recorder.questions.size(), 1u);
            ASSERT_EQ(w.recorder.created.size(), 1u);
            EXPECT_TRUE(w.link.replies.empty());
            EXPECT_FALSE(w.v().inputRectDragging);
        }
    }
}

// The first two clicks fix one side and the cursor then sets the width at right angles to it. The
// five points run around the rectangle and end where they began.
TEST(SignInput, RectangleWidthFollowsTheCursorInWholeUnits) {
    SignWindow w(7);
    const QPoint p0(100, 100), p1(200, 150);
    w.ClickAt(p0);
    EXPECT_EQ(w.v().inputPoints.size(), 1);
    w.ClickAt(p1);
    const QPointF s0 = w.At(p0), s1 = w.At(p1);
    ASSERT_EQ(w.v().inputPoints.size(), 5);
    EXPECT_EQ(w.v().inputPoints, (QVector<QPointF>{s0, s1, s1, s0, s0}));  // width 0
    EXPECT_FALSE(w.v().measureLineShown);

    const QPointF side = s1 - s0;
    // For the side (100, 50) this is about (-0.447, 0.894). With scene y pointing down, a positive
    // offset lies below the side as seen on screen.
    const QPointF normal = QPointF(-side.y(), side.x()) / std::hypot(side.x(), side.y());
    struct Case {
        const char* name;
        QPoint cursor;
    };
    // The offsets are about 40.25 and -40.25, giving widths 40 and -40. The negative row tells
    // cutting towards zero from rounding down, which would give -41.
    const Case cases[] = {{"turned side (scene y down)", QPoint(130, 160)}, {"other side", QPoint(190, 100)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.Move(c.cursor);
        const double exact = TSignInput::SignedOffset(s0, s1, w.At(c.cursor));
        const double width = std::trunc(exact);
        EXPECT_NE(width, exact);  // the rows are chosen so that the fraction is dropped
        const QVector<QPointF>& pts = w.v().inputPoints;
        const QPointF d2 = pts[2] - s1, d3 = pts[3] - s0;
        EXPECT_NEAR(d2.x(), normal.x() * width, 1e-9);
        EXPECT_NEAR(d2.y(), normal.y() * width, 1e-9);
        EXPECT_NEAR(d3.x(), normal.x() * width, 1e-9);
        EXPECT_NEAR(d3.y(), normal.y() * width, 1e-9);
    }
    EXPECT_LT(TSignInput::SignedOffset(s0, s1, w.At(QPoint(190, 100))), 0);
    EXPECT_GT(TSignInput::SignedOffset(s0, s1, w.At(QPoint(130, 160))), 0);

    // Copied before the click because the click clears the points. It lands on the last cursor
    // position, so the width stays the same.
    const QVector<QPointF> entered = w.v().inputPoints;
    w.Click(QPoint(190, 100));
    ASSERT_EQ(w.recorder.created.size(), 1u);
    ExpectPoints(w.recorder.created[0], w.MapOf(entered));
    EXPECT_EQ(w.v().specInputKind, ModeSpecInput::None);
    EXPECT_TRUE(w.v().inputPoints.isEmpty());
}

// Both ends of the side coincide, so its direction has length zero and dividing by that would give
// coordinates that are not numbers. The points must stay on A wherever the cursor goes.
TEST(SignInput, RectangleOnAZeroBaseStaysDefined) {
    SignWindow w(7);
    w.ClickAt(A);
    w.ClickAt(A);
    w.Move(C);
    for (const QPointF& p : w.v().inputPoints) EXPECT_EQ(p, w.At(A));
    w.Click(C);
    ASSERT_EQ(w.recorder.created.size(), 1u);
    // The sign is still handed over with its five points, and this check also keeps the loop below
    // from passing on an empty list.
    ASSERT_EQ(w.recorder.created[0].size(), 5);
    for (const QPointF& p : w.recorder.created[0]) {
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
        EXPECT_EQ(p, w.MapOf(w.At(A)));
    }
}

TEST(SignInput, SpecialSignsEndByTheirPointCount) {
    struct Case {
        int kind;
        int clicks;        // clicks before the sign is created by the clicks alone
        bool byClicks;     // 9 and 10 end with their count; 8 needs the right button
    };
    // Kinds 9 and 10 finish on their second and third click. Kind 8 takes any number of points, so
    // its three clicks create nothing until the right press.
    const Case cases[] = {{8, 3, false}, {9, 2, true}, {10, 3, true}};
    const QPoint clicks[] = {A, B, C};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SignWindow w(c.kind);
        w.v().netGeomRequest = true;  // these are never replies
        QVector<QPointF> scene;
        for (int i = 0; i < c.clicks; ++i) {
            // Checked before each click, so a sign created one point too early fails here.
            EXPECT_TRUE(w.recorder.created.empty());
            w.ClickAt(clicks[i]);
            scene.append(w.At(clicks[i]));
        }
        if (!c.byClicks) {
            EXPECT_TRUE(w.recorder.created.empty());
            w.Right(D);
            EXPECT_EQ(w.recorder.questions.size(), 1u);
        }
        ASSERT_EQ(w.recorder.created.size(), 1u);
        ExpectPoints(w.recorder.created[0], w.MapOf(scene));
        EXPECT_TRUE(w.drawer->points.isEmpty());
        EXPECT_TRUE(w.link.replies.empty());
    }
    {
        SCOPED_TRACE("line sign by a double click, Shift closes");
        SignWindow w(8);
        w.ClickAt(A);
        w.ClickAt(B);
        w.Move(C, Qt::ShiftModifier);
        // The events are sent one by one so that each carries Shift. The press enters C, and the
        // double click then closes the sign with A.
        w.Press(C, Qt::LeftButton, Qt::ShiftModifier);
        w.Release(C, Qt::LeftButton, Qt::ShiftModifier);
        w.Mouse(QEvent::MouseButtonDblClick, C, Qt::LeftButton, Qt::ShiftModifier);
        ASSERT_EQ(w.recorder.created.size(), 1u);
        ExpectPoints(w.recorder.created[0],
                     w.MapOf(QVector<QPointF>{w.At(A), w.At(B), w.At(C), w.At(A)}));
        EXPECT_TRUE(w.recorder.questions.empty());
    }
}

// From the fifth point on, the curve is kept in inputPoints2 beside the entered points, and the
// curve is what the builder receives.
TEST(SignInput, SplineOnlyWithMoreThanFourPoints) {
    const QPoint pts[] = {QPoint(100, 100), QPoint(140, 130), QPoint(180, 110), QPoint(220, 150), QPoint(260, 120)};
    {
        SCOPED_TRACE("four points give no spline");
        SignWindow w(11);
        for (int i = 0; i < 4; ++i) w.ClickAt(pts[i]);
        EXPECT_TRUE(w.v().inputPoints2.isEmpty());
        // The question still comes up for four points, but even Yes creates nothing because there
        // is no curve to hand over.
        w.Right(D);
        EXPECT_EQ(w.recorder.questions.size(), 1u);
        EXPECT_TRUE(w.recorder.created.empty());
    }
    {
        SCOPED_TRACE("five points, right press");
        SignWindow w(11);
        w.v().editEngine->SmoothingCenz = 5.7;  // whole steps: 5
        for (QPoint p : pts) w.ClickAt(p);
        // Five points with five steps give (5 - 1) * 5 + 3 = 23. Rounding 5.7 up to 6 steps would
        // give 27.
        ASSERT_EQ(w.v().inputPoints2.size(), (5 - 1) * 5 + 3);
        EXPECT_EQ(w.v().inputPoints2.first(), w.At(pts[0]));
        EXPECT_EQ(w.v().inputPoints2.last(), w.At(pts[4]));
        // Copied first, since the right press empties inputPoints2.
        const QVector<QPointF> spline = w.v().inputPoints2;
        w.v().netGeomRequest = true;  // a spline is never a reply
        w.Right(D);
        ASSERT_EQ(w.recorder.created.size(), 1u);
        ExpectPoints(w.recorder.created[0], w.MapOf(spline));
        EXPECT_TRUE(w.link.replies.empty());
        EXPECT_TRUE(w.v().inputPoints2.isEmpty());
    }
    {
        SCOPED_TRACE("one step leaves the points as entered; double click");
        SignWindow w(11);
        w.v().editEngine->SmoothingCenz = 1;
        for (QPoint p : pts) w.ClickAt(p);
        w.DoubleClick(pts[4]);
        ASSERT_EQ(w.recorder.created.size(), 1u);
        QVector<QPointF> scene;
        for (QPoint p : pts) scene.append(w.At(p));
        scene.append(w.At(pts[4]));  // the double click's own press adds its point
        ExpectPoints(w.recorder.created[0], w.MapOf(scene));
        EXPECT_TRUE(w.v().inputPoints.isEmpty());
    }
}

// While a geometry request is open, the finished points go to the network link with a type number
// instead of to the builder. The script plays the clicks each kind needs to finish.
TEST(SignInput, RepliesCarryTheirGeometryType) {
    struct Case {
        const char* name;
        int kind;
        std::function<void(SignWindow&)> script;
        int type;
        int count;
    };
    // The type follows the shape reached, not just the kind: a rectangle stopped after one click
    // is sent as type 3 with its single point, a finished one as type 4 with five. Kinds 5 and 6
    // share type 5.
    const Case cases[] = {
        {"point", 1, [](SignWindow& w) { w.ClickAt(A); }, 1, 1},
        {"two points", 2, [](SignWindow& w) { w.ClickAt(A), w.ClickAt(B); }, 2, 2},
        {"label points", 3, [](SignWindow& w) { w.ClickAt(A), w.ClickAt(B); }, 2, 2},
        {"polyline", 4, [](SignWindow& w) { w.ClickAt(A), w.ClickAt(B), w.ClickAt(C), w.Right(D); }, 3, 3},
        {"short rectangle", 7, [](SignWindow& w) { w.ClickAt(A), w.Right(D); }, 3, 1},
        {"rectangle", 7, [](SignWindow& w) { w.ClickAt(A), w.ClickAt(B), w.ClickAt(C); }, 4, 5},
        {"circle", 5, [](SignWindow& w) { w.ClickAt(A), w.ClickAt(B); }, 5, 2},
        {"square", 6, [](SignWindow& w) { w.ClickAt(A), w.ClickAt(B); }, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignWindow w(c.kind);
        w.v().netGeomRequest = true;
        c.script(w);
        EXPECT_TRUE(w.recorder.created.empty());
        ASSERT_EQ(w.link.replies.size(), 1u);
        EXPECT_EQ(w.link.replies[0].geometryType, c.type);
        EXPECT_EQ(w.link.replies[0].points.size(), c.count);
        // One reply uses up the request, so the next sign goes to the builder again.
        EXPECT_FALSE(w.v().netGeomRequest);
    }
}

// Finishing a sign clears the entered points even when nobody takes them, so they can't leak into
// the next sign.
TEST(SignInput, WithoutABuilderThePointsAreDropped) {
    {
        SignWindow w(4, false);
        for (QPoint p : {A, B, C}) w.ClickAt(p);
        w.Right(D);
        EXPECT_TRUE(w.v().inputPoints.isEmpty());
        EXPECT_TRUE(w.link.replies.empty());
    }
    {
        SignWindow w(9, false);
        w.ClickAt(A);
        w.ClickAt(B);
        EXPECT_TRUE(w.drawer->points.isEmpty());
    }
    {
        SCOPED_TRACE("the reply needs no builder");
        SignWindow w(1, false);
        w.v().netGeomRequest = true;
        w.ClickAt(A);
        EXPECT_EQ(w.link.replies.size(), 1u);
    }
}

}  // namespace test_signinput_cases
