// The 3D views a map window opens on a dragged fragment and at a clicked point: their
// messages, the matrix window they show, the user map's signs, sizes and titles, and
// the end of the window's task when a view closes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <cmath>
#include <set>

#include "../mapwindow/mapwindowtest.h"
#include "fixtures/renderfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/mapmodes.h"
#include "mapwindow/qadminmaps.h"
#include "model/tviewtransform.h"
#include "render/drawmap.h"
#include "support/scriptedprompter.h"
#include "terraintest.h"
#include "view3dtest.h"

namespace test_openers_cases {

using namespace view3dtest;
using terraintest::MapWindow;
using terraintest::PlaneMatrix;
using terraintest::WriteMatrix;

namespace {

// Compared with the prompter's text character for character, so the missing space after the comma
// is part of the expected string.
const QString kNoMatrices = "Задача не выполнена,отсутствуют матрицы рельефа";
const QString kNoMatrixThere = "Задача не выполнена,отсутствует матрица рельефа";
const QString kNoMatrixForArea = "Задача не выполнена,отсутствует матрица рельефа на указанный район";
const QString kTooLarge = "Задача не выполнена,слишком большой фрагмент";

// Rows count southward from here, so a y gives row (kTop - y) / 100: 6098000 is row 20.
constexpr double kTop = 6100000;  // northern edge of the test matrices

// A matrix of rows x columns cells of 100 m from (x1, kTop); heights x / 100.
QString Matrix(const std::string& name, int rows, int columns, double x1, bool noData = false) {
    // With x1 = 0 the height of a cell equals its column index (x 3000 gives 30), and it does not
    // depend on the row. The sign test relies on this when it checks heights.
    return WriteMatrix(PlaneMatrix(rows, columns, 100, x1, kTop,
                                   [&](double x, double) { return noData ? -32768.0 : x / 100.0; }),
                       name);
}

// close() only schedules the deletion of a view, and no event loop runs here to carry it out.
// Sending the DeferredDelete events by hand destroys the views before the function returns, so
// OpenViews() can be checked right after it.
void CloseViews() {
    for (q3DView* v : OpenViews()) v->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A map window whose messages go to a scripted prompter. The destructor body runs before the
// prompter member and the base window are destroyed, so views left open by a failed assertion are
// closed while both still exist.
struct Window : MapWindow {
    Window() { v().prompter = &prompter; }
    ~Window() { CloseViews(); }
    // Takes map coordinates with y growing northward, (x1, y1) being the south-west corner. The
    // scene rectangle needs its top left first, hence the crossed pairs (x1, y2) and (x2, y1). The
    // rectangle and the mode are set before the call, as a finished drag would leave them.
    void Fragment(double x1, double y1, double x2, double y2) {
        const QPointF a = Scene(x1, y2), b = Scene(x2, y1);
        v().taskRect = QRectF(a, b);
        v().modeFunTask = ModeFunTask::Frag3DView;
        v().Show3DFragment();
    }
    // The mode is set first so that a test can tell a task that was ended (0) from one left
    // running.
    void Point(double x, double y) {
        v().modeFunTask = ModeFunTask::Map3DView;
        v().Show3DAtPoint(Scene(x, y));
    }
    // Returns the texts in the order shown and also checks the title and icon of each, so a test
    // that calls it covers those too.
    QStringList Messages() const {
        QStringList m;
        for (const auto& s : prompter.shown) {
            EXPECT_EQ(s.title, "3DКарты");
            EXPECT_EQ(s.icon, TUserPrompter::Icon::Information);
            m << s.text;
        }
        return m;
    }
    TScriptedPrompter prompter;
};

}  // namespace

TEST(View3DOpeners, EveryRefusalIsToldAndEndsTheTaskAsItShould) {
    struct Case {
        const char* what;
        QStringList matrices;  // written beforehand by name
        bool fragment;
        // Point cases leave x2 and y2 at 0; the loop does not read them.
        double x1, y1, x2, y2;  // fragment, or the point in x1, y1
        QString message;
        // False only for a point without matrices: there the message is shown but the mode stays
        // on.
        bool taskEnded;
    };
    // The two matrices share the edge x = 4000. A fragment from 3000 to 5000 has one side in each,
    // so neither holds it whole and it is refused although the ground is covered.
    const QString a = Matrix("left.mvr", 41, 41, 0);      // x 0 .. 4000
    const QString b = Matrix("right.mvr", 41, 51, 4000);  // x 4000 .. 9000
    const QString empty = Matrix("empty.mvr", 41, 41, 0, true);
    const Case cases[] = {
        {"fragment without matrices", {}, true, 1000, 6097000, 2000, 6098000, kNoMatrices, true},
        {"fragment over two matrices but in neither",
         {a, b},
         true,
         3000,
         6097000,
         5000,
         6098000,
         kNoMatrixForArea,
         true},
        {"fragment beyond every matrix", {a}, true, 12000, 6097000, 13000, 6098000, kNoMatrixForArea, true},
        {"fragment under one row of cells", {a}, true, 1000, 6097000, 2000, 6097030, kNoMatrixForArea, true},
        {"point without matrices", {}, false, 1000, 6097000, 0, 0, kNoMatrices, false},
        {"point where no matrix has data", {empty}, false, 1000, 6097000, 0, 0, kNoMatrixThere, true},
        {"point beyond every matrix", {a}, false, 15000, 6097000, 0, 0, kNoMatrixThere, true},
    };
    // A fresh window for each case keeps messages, matrices and the mode from carrying over to the
    // next.
    for (const Case& c : cases) {
        Window w;
        // The 1 is a success result and not a count of matrices, since the case with two files
        // expects it as well. With an empty list Open is not called at all.
        if (!c.matrices.isEmpty()) ASSERT_EQ(w.Open(c.matrices), 1) << c.what;
        if (c.fragment)
            w.Fragment(c.x1, c.y1, c.x2, c.y2);
        else
            w.Point(c.x1, c.y1);
        EXPECT_EQ(w.Messages(), QStringList{c.message}) << c.what;
        // 36 and 37 are the values of the modes that Fragment and Point set, so an unended task
        // must still hold its own mode.
        EXPECT_EQ(int(w.v().modeFunTask), c.taskEnded ? 0 : (c.fragment ? 36 : 37)) << c.what;
        EXPECT_TRUE(OpenViews().isEmpty()) << c.what;
    }
}

TEST(View3DOpeners, WithoutAMainMapNothingRendersTheTexture) {
    mwtest::Window w;
    TScriptedPrompter prompter;
    w.view->prompter = &prompter;
    ASSERT_EQ(mwtest::Show(*w.view, mwtest::MakeMap(0, 6090000, 20000, 6110000, 25000, true).release()), 1);
    ASSERT_EQ(w.view->LoadMatrices({Matrix("nomain.mvr", 41, 41, 0)}), 1);
    // Scene points through the user map's own view parameters (there is no main map).
    double sx = 0, sy = 0, tx = 0, ty = 0;
    // The transform reads the parameters the user map has after Show, so it has to be built after
    // that call.
    const TViewTransform t(*QAdminMaps::GetParamMap(w.view->adminMaps->GetUserMap()));
    t.MapToScreenScrolled(1000, 6098000, &sx, &sy);
    t.MapToScreenScrolled(2000, 6097000, &tx, &ty);
    w.view->taskRect = QRectF(QPointF(sx, sy), QPointF(tx, ty));
    w.view->Show3DFragment();
    w.view->Show3DAtPoint(QPointF(sx, sy));
    // Stops the test before the indexing below if a message is missing. The fragment's message
    // comes first, then the point's.
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[0].text, kTooLarge);
    EXPECT_EQ(prompter.shown[1].text, kTooLarge);
    EXPECT_TRUE(OpenViews().isEmpty());
}

TEST(View3DOpeners, FragmentViewShowsItsWindowWithTheUserMapsSigns) {
    Window w;
    ASSERT_EQ(w.Open({Matrix("frag.mvr", 41, 91, 0)}), 1);  // x 0 .. 9000, y 6096000 .. kTop

    // The user map: two-point signs of each rule, drawn with the tactical library.
    auto store = fixtures::MakeRenderStore();
    fixtures::MemoryMap user(store.get(), true);
    TPlane* plane = user.AddPlane("90000000");
    plane->SetPalette(&user.Map());
    TPlane* hiddenPlane = user.AddPlane("91000000");
    hiddenPlane->Visible = 0;
    struct Sign {
        const char* what;
        char kind;
        int aux;
        std::vector<double> points;
        // Whether the object is expected as a billboard on the surface instead of being left to
        // the texture.
        bool becomesSign;
        float angle;
        // Null puts the object in the ordinary visible plane.
        TPlane* plane = nullptr;
    };
    // The angle runs from the first point to the second, counterclockwise from east: east 0, north
    // 90, west 180. Three rows expect 0 regardless: the westward sign starting at x 0, the sign
    // with a single point, and code 9, though its points run north-east. Only the first point
    // decides whether a sign is inside: 8500 is beyond the fragment's edge at 8000, so that object
    // is no sign even though its second point, 7500, is inside.
    std::vector<Sign> signs = {
        {"code 10 to the east", 'U', 10, {3000, 6098000, 3500, 6098000}, true, 0},
        {"code 10 to the west", 'U', 10, {7000, 6098000, 6500, 6098000}, true, 180},
        {"code 10 to the west from x 0", 'U', 10, {0, 6098500, -500, 6098500}, true, 0},
        {"code 1 to the north", 'U', 1, {5000, 6098000, 5000, 6098500}, true, 90},
        {"code 1 with one point", 'U', 1, {5500, 6098000}, true, 0},
        {"code 9", 'U', 9, {6000, 6097500, 6100, 6097600}, true, 0},
        {"first point outside", 'U', 10, {8500, 6098000, 7500, 6098000}, false, 0},
        {"code 5", 'U', 5, {4000, 6098000, 4500, 6098000}, false, 0},
        {"a point sign", '2', 1, {4000, 6098200}, false, 0},
        {"in a hidden plane", 'U', 10, {4000, 6098400, 4500, 6098400}, false, 0, hiddenPlane},
    };
    // Kept parallel to signs: objects[i] is built from signs[i], and the checks below depend on
    // that order.
    std::vector<TVObj*> objects;
    for (Sign& s : signs) {
        fixtures::ObjectSpec spec;
        spec.kind = s.kind;
        spec.libraryKind = 11;
        spec.sign = 1;
        spec.aux = int16_t(s.aux);
        spec.tactical = true;
        spec.points = s.points;
        objects.push_back(user.Add(s.plane ? s.plane : plane, spec));
    }
    // Seen as the main map is seen.
    *user.Map().Param = *w.map->Param;
    ASSERT_EQ(mwtest::Show(w.v(), user.Release()), 1);

    // What the texture draws of the user map while it renders.
    struct Observer : TDrawObserver {
        std::set<const TVObj*> drawn;
        void ObjectDrawn(const TVObj* o) override { drawn.insert(o); }
    } observer;
    {
        // The observer is installed for this block only, so it records what is drawn while the
        // fragment view is being opened and no later repaint of the window.
        TScopedDrawObserver scoped(&observer);
        w.Fragment(0, 6097000, 8000, 6099000);
    }
    EXPECT_TRUE(w.Messages().isEmpty()) << w.Messages().join("; ").toStdString();
    const QList<q3DView*> views = OpenViews();
    ASSERT_EQ(views.size(), 1);
    q3DView* view = views.front();
    EXPECT_EQ(view->windowTitle(), "3D изображение фрагмента");
    EXPECT_TRUE(view->testAttribute(Qt::WA_DeleteOnClose));
    // The expected size is the dragged rectangle in window pixels. It is taken as right minus left
    // because QRect::width() would be one larger for a rectangle made from two corners.
    const QRect px(w.v().mapFromScene(w.v().taskRect.topLeft()),
                   w.v().mapFromScene(w.v().taskRect.bottomRight()));
    EXPECT_EQ(view->size(), QSize(px.right() - px.left(), px.bottom() - px.top()));
    EXPECT_FALSE(view->TextureImage().isNull());

    // The cell window of the corners: rows 10 .. 29, columns 0 .. 79.
    const TSurfaceGrid& g = view->Grid();
    // The upper bounds are exclusive. The north edge 6099000 gives row 10 and the south edge
    // 6097000 gives row 30, which is row1 itself.
    EXPECT_EQ(g.row0, 10);
    EXPECT_EQ(g.row1, 30);
    EXPECT_EQ(g.col0, 0);
    EXPECT_EQ(g.col1, 80);

    // Signs in object order, with their angle, code, size and place on the surface.
    int k = 0;
    // k advances only for objects expected as signs, so it walks the view's list while i walks the
    // table. Comparing k with the list's size after the loop catches surplus signs.
    for (size_t i = 0; i < signs.size(); ++i) {
        const Sign& s = signs[i];
        // Checked for the objects that stay in the texture too. The object in the hidden plane
        // also has 1, as hiding was set on the plane and not on the object.
        EXPECT_EQ(objects[i]->Visible, 1) << s.what << " is visible again";
        if (!s.becomesSign) {
            continue;
        }
        EXPECT_EQ(observer.drawn.count(objects[i]), 0u) << s.what << " is not in the texture";
        // Guards the indexing on the next line when the view has fewer signs than expected.
        ASSERT_LT(k, view->Signs().size()) << s.what;
        const TBillboard* b = view->Signs()[k++];
        EXPECT_EQ(b->auxCode, s.aux) << s.what;
        EXPECT_NEAR(b->angle, s.angle, 1e-3) << s.what;
        EXPECT_FLOAT_EQ(b->width, 10) << s.what;  // the library frame 60 x 72, a sixth
        EXPECT_FLOAT_EQ(b->height, 12) << s.what;
        EXPECT_FLOAT_EQ(b->scale, 0.5f) << s.what;
        EXPECT_EQ(b->image.size(), QSize(60, 72)) << s.what;
        // The first sign at (3000, 6098000) is column 30, row 20. With col0 = 0 and row0 = 10 it
        // must stand at x = 30 + x0 and z = 10 + z0.
        const int column = int(std::lround(s.points[0] / 100)),
                  row = int(std::lround((kTop - s.points[1]) / 100));
        EXPECT_FLOAT_EQ(b->x, float(column - g.col0 + g.x0)) << s.what;
        EXPECT_FLOAT_EQ(b->z, float(row - g.row0 + g.z0)) << s.what;
        // Matrix heights equal the column index here, so the column can be passed as the height to
        // convert.
        EXPECT_NEAR(b->y, g.Height(float(column)), 1e-4) << s.what;
    }
    EXPECT_EQ(k, view->Signs().size());
    // The other user-map objects in the fragment are in the texture.
    EXPECT_EQ(observer.drawn.count(objects[7]), 1u);

    // Closing the view ends the window's task, once.
    QSignalSpy closed(view, &q3DView::changeM);
    ShowAndGrab(*view, view->width(), view->height());
    EXPECT_EQ(view->PaintError(), 0u);
    view->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(int(w.v().modeFunTask), 0);
    EXPECT_TRUE(OpenViews().isEmpty());
}

TEST(View3DOpeners, PointViewShowsTheFirstMatrixWithDataWhole) {
    Window w;
    // The first matrix has no data at the point, the second of 30 rows and 40 columns has.
    ASSERT_EQ(w.Open({Matrix("nodata.mvr", 41, 41, 0, true), Matrix("data.mvr", 30, 40, 0)}), 1);
    w.Point(1000, 6098000);
    EXPECT_TRUE(w.Messages().isEmpty());
    const QList<q3DView*> views = OpenViews();
    ASSERT_EQ(views.size(), 1);
    q3DView* view = views.front();
    EXPECT_EQ(view->windowTitle(), "3D изображение");
    EXPECT_EQ(view->Grid().rows, 30);
    EXPECT_EQ(view->Grid().columns, 40);
    EXPECT_TRUE(view->Signs().isEmpty());
    EXPECT_TRUE(w.v().taskRect.isNull());
    // One cell is the window's height divided by the 40 columns. The view's width comes from the
    // rows and its height from the columns: a window 400 high gives u = 10 and a view of 300 x
    // 400.
    const double u = double(w.v().height()) / 40.0;
    EXPECT_EQ(view->size(), QSize(int(30 * u), int(40 * u)));
    EXPECT_FALSE(view->TextureImage().isNull());
    QSignalSpy closed(view, &q3DView::changeM);
    view->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(int(w.v().modeFunTask), 0);
}

TEST(View3DOpeners, ViewsOutliveTheMatricesTheyWereOpenedOn) {
    Window w;
    const QString m = Matrix("cycle.mvr", 41, 91, 0);
    // The second round opens the same file again after its matrix and the views were closed, so
    // leftovers of the first round would show in the view count.
    for (int cycle = 0; cycle < 2; ++cycle) {
        ASSERT_EQ(w.Open({m}), 1);
        w.Fragment(1000, 6097000, 5000, 6099000);
        w.Point(2000, 6098000);
        ASSERT_EQ(OpenViews().size(), 2) << cycle;
        // The matrices go while both views are open; the views draw from their copies.
        w.v().CloseAllMatrices();
        for (q3DView* v : OpenViews()) {
            ShowAndGrab(*v, 200, 200);
            EXPECT_EQ(v->InitError(), 0u);
            EXPECT_EQ(v->PaintError(), 0u);
        }
        CloseViews();
        EXPECT_TRUE(OpenViews().isEmpty());
    }
    EXPECT_TRUE(w.Messages().isEmpty());
}

TEST(View3DOpeners, PointOutsideEverySheetOfTheRegion) {
    mwtest::Window w;
    TScriptedPrompter prompter;
    w.view->prompter = &prompter;
    ASSERT_EQ(mwtest::Show(*w.view, mwtest::MakeRegion({TRectD(0, 6090000, 10000, 6110000)}).release()), 1);
    // The matrix reaches twice as far east as the sheet, which ends at x = 10000. At x = 15000
    // there are heights but no sheet, so the refusal must name the map and not the matrix.
    ASSERT_EQ(w.view->LoadMatrices({Matrix("region.mvr", 41, 201, 0)}), 1);  // x 0 .. 20000
    double sx = 0, sy = 0;
    w.view->MapToScene(15000, 6098000, &sx, &sy);
    w.view->modeFunTask = ModeFunTask::Map3DView;
    w.view->Show3DAtPoint(QPointF(sx, sy));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Задача не выполнена,отсутствует карта в указанной точке");
    EXPECT_EQ(int(w.view->modeFunTask), 0);
    EXPECT_TRUE(OpenViews().isEmpty());
    // Inside the sheet the view opens.
    w.view->MapToScene(5000, 6098000, &sx, &sy);
    // The mode is 0 by now and is not set again; the call opens the view all the same.
    w.view->Show3DAtPoint(QPointF(sx, sy));
    // Still the one message from the refused point: the second call adds none.
    EXPECT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(OpenViews().size(), 1);
    CloseViews();
}

}  // namespace test_openers_cases
