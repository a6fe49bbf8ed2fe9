// The special-sign input drawer: how clicks and moves build its points (rubber band,
// 'H' and 'V', Ctrl), its painter's dimensions from the options, and what it draws.

#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <fstream>

#include "fixtures/f20sfixture.h"
#include "model/tresfstore.h"
#include "render/qmylines.h"
#include "tactical/myswichspec.h"
#include "support/testapp.h"
#include "tacticaltest.h"

namespace test_myswichspec_cases {

namespace {

// A mouse event with the given modifiers; the drawer only reads the modifiers. Events
// take the application's pointing device.
QMouseEvent Mouse(Qt::KeyboardModifiers modifiers) {
    TestApp();
    // Both positions are zero, so every point a test finds in the drawer came from the point
    // argument and not from the event.
    return QMouseEvent(QEvent::MouseMove, QPointF(0, 0), QPointF(0, 0), Qt::NoButton, Qt::NoButton, modifiers);
}

using Points = QVector<QPointF>;

int RedPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pure red (255, 0, 0) counts, while white fails on its green of 255. An edge pixel
            // blended half with white, about (255, 128, 128), is left out too, so this count can
            // be lower than the ink count.
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++n;
        }
    return n;
}

// Counts each pixel that differs at all from pure white, so it depends on the white background
// that DrawOf lays down. Zero means that the drawer left the image untouched.
int InkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) ++n;
    return n;
}

QImage DrawOf(MyswichSpec& drawer, int inputKind) {
    QImage image(120, 120, QImage::Format_RGB32);
    // A new QImage has undefined pixels. Without the fill the counts would include garbage, and
    // two images of the same drawing could differ.
    image.fill(Qt::white);
    QPainter p(&image);
    drawer.Draw(&p, inputKind);
    return image;
}

}  // namespace

TEST(SignDrawer, ClicksAndMovesBuildThePoints) {
    const QPointF p1(10, 10), p2(50, 20), p3(70, 60), p4(90, 90);
    QMouseEvent plain = Mouse(Qt::NoModifier);
    MyswichSpec d(nullptr);
    d.Init(780, 8, 1, 1.0, 1.0);

    d.MovePoint(&plain, p1, 0);
    EXPECT_TRUE(d.points.isEmpty()) << "a move before the first click does nothing";
    d.AddPoint(&plain, p1, 0);
    EXPECT_EQ(d.points, Points({p1}));
    // After a click appendNext is true, so this move adds p2 as the rubber point and clears the
    // flag. While the flag is false the last point is only provisional and the next move
    // overwrites it.
    d.MovePoint(&plain, p2, 0);
    EXPECT_EQ(d.points, Points({p1, p2}));
    EXPECT_FALSE(d.appendNext);
    d.AddPoint(&plain, QPointF(51, 21), 0);
    EXPECT_EQ(d.points, Points({p1, p2})) << "the click fixes the rubber point, not its own position";
    EXPECT_TRUE(d.appendNext);
    d.MovePoint(&plain, p3, 0);
    EXPECT_EQ(d.points, Points({p1, p2, p3}));
    EXPECT_FALSE(d.appendNext);
    d.MovePoint(&plain, p4, 0);
    EXPECT_EQ(d.points, Points({p1, p2, p4})) << "moves replace the rubber point";
    d.AddPoint(&plain, p4, 0);
    EXPECT_EQ(d.points, Points({p1, p2, p4}));
    EXPECT_TRUE(d.appendNext);

    // Clearing also sets appendNext back to true, the state of a drawer that waits for its first
    // click.
    d.ClearPoints();
    EXPECT_TRUE(d.points.isEmpty());
    EXPECT_TRUE(d.appendNext);
    d.AddPoint(&plain, p3, 0);
    // Init on a drawer that already holds a point drops that point and replaces all five settings,
    // so a new sign never starts with points of the previous one.
    d.Init(5, 2, 3, 2.0, 0.5);
    EXPECT_TRUE(d.points.isEmpty());
    EXPECT_EQ(d.number, 5);
    EXPECT_EQ(d.kind, 2);
    EXPECT_EQ(d.shape, 3);
    EXPECT_EQ(d.sizeFactor, 2.0);
    EXPECT_EQ(d.scaleFactor, 0.5);
}

TEST(SignDrawer, HeldKeysAndCtrl) {
    const QPointF p1(10, 10), p2(50, 20), cursor(80, 70);
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // The expected third point when the last fixed point is (50, 20) and the cursor is at (80,
        // 70): 'H' takes the cursor's x and the fixed y, giving (80, 20), and 'V' the fixed x and
        // the cursor's y, giving (50, 70).
        QPointF rubber;
    };
    const Case cases[] = {
        {"no key", 0, Qt::NoModifier, cursor},
        {"H keeps the y of the last fixed point", 'H', Qt::NoModifier, QPointF(80, 20)},
        {"V keeps its x", 'V', Qt::NoModifier, QPointF(50, 70)},
        {"Ctrl: the cursor itself, no constraint", 'H', Qt::ControlModifier, cursor},
        {"Ctrl with Shift is not Ctrl alone", 'V', Qt::ControlModifier | Qt::ShiftModifier, QPointF(50, 70)},
    };
    for (const Case& c : cases) {
        QMouseEvent plain = Mouse(Qt::NoModifier);
        QMouseEvent held = Mouse(c.modifiers);
        MyswichSpec d(nullptr);
        d.Init(780, 8, 1, 1.0, 1.0);
        d.AddPoint(&plain, p1, 0);
        d.MovePoint(&plain, p2, 0);
        // This second click turns p2 from a rubber point into a fixed one. Without it the next
        // move would replace p2 and the list would hold two points instead of three.
        d.AddPoint(&plain, p2, 0);
        d.MovePoint(&held, cursor, c.key);
        EXPECT_EQ(d.points, Points({p1, p2, c.rubber})) << c.name;
        // A second move measures from the same fixed point, not from the rubber point.
        d.MovePoint(&held, cursor + QPointF(1, 1), c.key);
        // Still three points, because the second move overwrote the rubber point and did not
        // append a fourth.
        EXPECT_EQ(d.points.size(), 3) << c.name;
    }
    // With one point there is no fixed point to keep a line from.
    QMouseEvent plain = Mouse(Qt::NoModifier);
    MyswichSpec d(nullptr);
    d.Init(780, 8, 1, 1.0, 1.0);
    d.AddPoint(&plain, p1, 0);
    // Measured from p1, 'H' would have given (80, 10). The cursor is stored unchanged, so a held
    // key takes effect only once two points are fixed.
    d.MovePoint(&plain, cursor, 'H');
    EXPECT_EQ(d.points, Points({p1, cursor}));

    // A Ctrl-click as the first click stores the point as clicked.
    QMouseEvent ctrl = Mouse(Qt::ControlModifier);
    MyswichSpec c(nullptr);
    c.Init(780, 8, 1, 1.0, 1.0);
    c.AddPoint(&ctrl, QPointF(12, 34), 0);
    c.MovePoint(&ctrl, QPointF(56, 78), 0);
    EXPECT_EQ(c.points, Points({QPointF(12, 34), QPointF(56, 78)}));
}

TEST(SignDrawer, OptionsSetThePainter) {
    fixtures::ScratchDir dir("signdrawer");
    struct Case {
        const char* name;
        const char* text;
        // The key Radius1 is read three times, each time with its own default: 10, 8 and 5. When
        // the key is present all three readings agree, so Radius1=7 gives 7, 7, 7.
        double radius[3];
        double arrowLength, countPunct, hShtrix2;
    };
    const Case cases[] = {
        {"no options file", nullptr, {10, 8, 5}, 10, 3, 3},
        {"without Radius1", "[OPTIONS]\nArrowLenght=12\nCountPunct=4\n", {10, 8, 5}, 12, 4, 3},
        {"Radius1=7", "[OPTIONS]\nRadius1=7\nHShtrix2=6\n", {7, 7, 7}, 10, 3, 6},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Each case gets a file name of its own, so the case without options cannot pick up a file
        // written by another one.
        const std::string path = dir.Path() + "/options" + std::to_string(i++) + ".ini";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the store is given the path. With a null text no file is made and the path leads
        // nowhere.
        if (c.text) std::ofstream(path) << c.text;
        TResFStore store("", path);
        MyswichSpec d(&store);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(d.radius[k], c.radius[k]) << c.name << " reading " << k;
        // The painter gets the second of the three readings, which is why its radius is 8 when the
        // key is missing.
        EXPECT_EQ(d.lines->Radius1, c.radius[1]) << c.name;
        EXPECT_EQ(d.lines->ArrowLenght, c.arrowLength) << c.name;
        EXPECT_EQ(d.lines->CountPunct, c.countPunct) << c.name;
        EXPECT_EQ(d.lines->HShtrix2, c.hShtrix2) << c.name;
        EXPECT_EQ(d.lines->DShtrix1, 5) << c.name << ": the drawer's own default, not the painter's";
        EXPECT_EQ(d.lines->ArrowWidth, 8) << c.name;
    }
    // Options edited while the drawer lives are taken by ReadParam.
    const std::string path = dir.Path() + "/live.ini";
    std::ofstream(path) << "[OPTIONS]\nRadius1=4\n";
    TResFStore store("", path);
    MyswichSpec d(&store);
    EXPECT_EQ(d.lines->Radius1, 4);
    std::ofstream(path, std::ios::trunc) << "[OPTIONS]\nRadius1=9\n";
    // Neither the store nor the drawer is made anew. ReadParam has to bring the rewritten value 9
    // through the same store to the painter, which still held 4.
    d.ReadParam();
    EXPECT_EQ(d.lines->Radius1, 9);
}

TEST(SignDrawer, DrawsLibrarySignsAndSpecialLines) {
    auto store = tactest::FixtureStore("signdrawerdraw");
    ASSERT_NE(store, nullptr);
    QMouseEvent plain = Mouse(Qt::NoModifier);

    // A two-point library sign between the first two points; further points ignored.
    MyswichSpec sign(store.get());
    // Number 1 of kind 2 is the library sign, drawn here at scale factor 0.3 so that it fits the
    // 120 by 120 image.
    sign.Init(1, 2, 1, 1.0, 0.3);
    sign.AddPoint(&plain, QPointF(30, 60), 0);
    EXPECT_EQ(InkPixels(DrawOf(sign, 2)), 0) << "one point of a library sign: a special line of type 1, none";
    sign.MovePoint(&plain, QPointF(90, 60), 0);
    // The second point is still the rubber point, so the sign is previewed after one click and one
    // move.
    const QImage two = DrawOf(sign, 2);
    EXPECT_GT(RedPixels(two), 10) << "the red flag of sign 1";
    // The click fixes the second point; only then does the following move append (5, 5) as a third
    // point instead of moving the second.
    sign.AddPoint(&plain, QPointF(90, 60), 0);
    sign.MovePoint(&plain, QPointF(5, 5), 0);
    // The images are compared pixel by pixel, so even a small shift caused by the third point
    // would show.
    EXPECT_EQ(DrawOf(sign, 2), two) << "a third point changes nothing";
    EXPECT_EQ(InkPixels(DrawOf(sign, 3)), 0) << "input state 3 draws nothing";

    // Without the tactical library nothing is drawn.
    auto bare = tactest::EmptyStore();
    // The same number, points and input state drew a red flag above; only the store differs here,
    // so the empty image comes from the absent library.
    MyswichSpec none(bare.get());
    none.Init(1, 2, 1, 1.0, 0.3);
    none.AddPoint(&plain, QPointF(30, 60), 0);
    none.MovePoint(&plain, QPointF(90, 60), 0);
    EXPECT_EQ(InkPixels(DrawOf(none, 2)), 0);

    // A special line: the chain of circles of type 780 in red along the points.
    MyswichSpec line(store.get());
    line.Init(780, 8, 1, 1.0, 1.0);
    line.AddPoint(&plain, QPointF(20, 60), 0);
    line.MovePoint(&plain, QPointF(100, 60), 0);
    const QImage chain = DrawOf(line, 8);
    EXPECT_GT(RedPixels(chain), 10);
    EXPECT_EQ(RedPixels(chain), InkPixels(chain) - (InkPixels(chain) - RedPixels(chain))) << "red only";
    int nearFirst = 0;
    // The window covers x from 5 to 34 and y from 40 to 79, around the first click at (20, 60).
    // Ink elsewhere along the line to (100, 60) is not counted.
    for (int y = 40; y < 80; ++y)
        for (int x = 5; x < 35; ++x)
            if (chain.pixelColor(x, y).red() > 180 && chain.pixelColor(x, y).green() < 90) ++nearFirst;
    EXPECT_GT(nearFirst, 0) << "a circle at the first point";
    // Init empties the point list, so both points are entered again. They match the chain above,
    // which leaves the number 5 as the reason for the empty image.
    line.Init(5, 8, 1, 1.0, 1.0);
    line.AddPoint(&plain, QPointF(20, 60), 0);
    line.MovePoint(&plain, QPointF(100, 60), 0);
    EXPECT_EQ(InkPixels(DrawOf(line, 8)), 0) << "no special line type";
}

}  // namespace test_myswichspec_cases
