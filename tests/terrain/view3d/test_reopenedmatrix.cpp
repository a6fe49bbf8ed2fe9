// A relief matrix opened in a map window after "Закрыть всё" serves every relief task of
// that window as in a freshly started program: heights, the slope indicator and both 3D
// views, and the 3D commands start again after a view has opened. The program runs on the
// demo data; every command is chosen from the menus and the map is worked with the mouse.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <memory>

#include "app/appworld.h"
#include "app/desk.h"
#include "app/brevane.h"
#include "app/menuclicks.h"
#include "demodata.h"
#include "fixtures/f20sfixture.h"
#include "fixtures/matrixfixture.h"
#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"
#include "model/tmtr.h"
#include "support/scriptedprompter.h"
#include "terrain/slope.h"
#include "view3dtest.h"

namespace test_reopenedmatrix_cases {

using apptest::ChooseFromMenu;
using view3dtest::OpenViews;

namespace {

// The program started on fresh demo data, boxes answered by a scripted prompter.
struct DemoProgram {
    fixtures::ScratchDir dir{"reopenedmatrix"};
    DemoData demo;
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* said = nullptr;  // owned by the main window

    DemoProgram() {
        demo = WriteDemoData(dir.Path());
        if (!demo.ok) return;
        auto script = std::make_unique<TScriptedPrompter>();
        said = script.get();
        w = apptest::StartInBase(dir.Path(), std::move(script));
    }
    ~DemoProgram() {
        for (q3DView* v : OpenViews()) v->close();
        if (!w) return;
        for (QMdiSubWindow* sub : w->mdiArea->subWindowList())
            if (auto* child = qobject_cast<MapChild*>(sub->widget())) child->prompter = nullptr;
        w->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
        w.reset();
    }
    MapChild* Child() const { return w->activeMapChild(); }
    bool Menu(const QStringList& path) const { return ChooseFromMenu(w->menuBar(), path); }
    // Opens the region in a new map window, which answers through the scripted prompter.
    MapChild* OpenRegion() {
        if (!apptest::LoadMap(*w, QString::fromStdString(demo.regionPassport))) return nullptr;
        if (MapChild* child = Child()) child->prompter = said;
        QApplication::processEvents();
        return Child();
    }
    // "Карта" → "Открыть  матрицы..." answered with the demo's relief matrix.
    bool OpenMatrix() {
        said->nameLists.push_back({QString::fromStdString(demo.matrix)});
        return Menu({"Карта", "Открыть  матрицы..."});
    }
    QString Field(int pos) const { return desk::StatusField(*w, pos); }
    QStringList Boxes() const {
        QStringList out;
        for (const auto& s : said->shown)
            if (s.icon != TUserPrompter::Icon::Question) out << s.text;
        return out;
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) const {
        QWidget* vp = Child()->viewport();
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                          ? Qt::NoButton
                                          : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), QPointF(vp->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    void Click(QPoint at) const {
        Mouse(QEvent::MouseButtonPress, at);
        Mouse(QEvent::MouseButtonRelease, at);
    }
};

// The highest cell of the matrix and a cell on its slope, as geodetic points.
struct Hill {
    double B = 0, L = 0, slopeB = 0, slopeL = 0;
    int row = 0, column = 0;
};

bool FindHill(const TMtr& m, Hill* hill) {
    int top = -1, left = -1;
    double best = -1e9;
    for (int r = 0; r < m.Rows; ++r)
        for (int c = 0; c < m.Columns; ++c) {
            const double v = m.CellValue(r, c);
            if (!m.IsNoData(v) && v > best) {
                best = v;
                top = r;
                left = c;
            }
        }
    if (top < 0) return false;
    hill->row = top;
    hill->column = left;
    auto geo = [&m](double row, double column, double* B, double* L) {
        double x = 0, y = 0;
        m.CellToMap(row, column, x, y);
        return GaussToGeo(x, y, *B, *L, m.AxialMeridian, m.EllipsoidCode, m.ProjectionCode) == 0;
    };
    if (!geo(top, left, &hill->B, &hill->L) || !geo(top, left + 5, &hill->slopeB, &hill->slopeL)) return false;
    return true;
}

// The viewport point of a geodetic point, the view centred on it first.
QPoint ViewAt(MapChild* child, double B, double L) {
    double x = 0, y = 0;
    child->GeoToScene(B, L, &x, &y);
    child->centerOn(QPointF(x, y));
    QApplication::processEvents();
    return child->mapFromScene(QPointF(x, y));
}

// The demo's relief in a window of cells around the hill, written as a matrix of its
// own: the view around a point shows its whole matrix, and the demo's is large.
bool CutAround(const TMtr& m, const Hill& hill, int half, const std::string& path) {
    const int r0 = std::max(0, hill.row - half), c0 = std::max(0, hill.column - half);
    const int rows = std::min(m.Rows - r0, 2 * half + 1), columns = std::min(m.Columns - c0, 2 * half + 1);
    MatrixFixture cut;
    cut.Ellipsoid = m.EllipsoidCode;
    cut.Projection = m.ProjectionCode;
    cut.AxialMeridian = m.AxialMeridian;
    cut.SetGrid(uint16_t(rows), uint16_t(columns), uint16_t(m.CellSize), m.GridX1 + c0 * m.CellSize,
                m.GridY2 - r0 * m.CellSize);
    cut.Fill([&](int r, int c) { return m.CellValue(r0 + r, c0 + c); });
    return WriteMatrixFile(path, cut);
}

}  // namespace

TEST(ReopenedMatrix, ServesEveryReliefTaskAfterCloseAll) {
    DemoProgram p;
    ASSERT_TRUE(p.w) << "the program did not start on the demo data";
    TMtr matrix;
    ASSERT_EQ(matrix.Open(p.demo.matrix, false), 0);
    Hill hill;
    ASSERT_TRUE(FindHill(matrix, &hill));
    const std::string cut = p.dir.Path() + "/hill.mvr";
    ASSERT_TRUE(CutAround(matrix, hill, 30, cut));
    p.demo.matrix = cut;

    // A first window that got the matrix twice: the memory now holds it as a numbered entry.
    MapChild* first = p.OpenRegion();
    ASSERT_TRUE(first);
    ASSERT_TRUE(p.OpenMatrix());
    ASSERT_TRUE(p.OpenMatrix());
    ASSERT_FALSE(first->reliefMatrices.isEmpty());
    // The 3D view around the hill; the command ends with its view and starts again.
    ASSERT_TRUE(p.Menu({"Задачи", "Трехмерное изображение", "Карта"}));
    EXPECT_TRUE(p.w->ui.Map3DAct->isChecked());
    p.Click(ViewAt(first, hill.B, hill.L));
    EXPECT_EQ(OpenViews().size(), 1);
    EXPECT_FALSE(p.w->ui.Map3DAct->isChecked());
    EXPECT_EQ(p.Field(0).trimmed().toStdString(), "");
    ASSERT_TRUE(p.Menu({"Задачи", "Трехмерное изображение", "Карта"}));
    EXPECT_TRUE(p.w->ui.Map3DAct->isChecked());
    EXPECT_EQ(first->modeFunTask, ModeFunTask::Map3DView);
    EXPECT_EQ(p.Field(0).toStdString(), "Укажите точку интереса");
    // Heights on in that window, left on when it closes.
    ASSERT_TRUE(p.Menu({"Измерения", "Высота"}));
    ASSERT_TRUE(p.Menu({"Окно", "Закрыть всё"}));
    ASSERT_TRUE(p.w->mdiArea->subWindowList().isEmpty());

    MapChild* child = p.OpenRegion();
    ASSERT_TRUE(child);
    // The new window starts as the program does: no task, no heights read-out marked.
    EXPECT_FALSE(p.w->ui.hightAct->isChecked());
    EXPECT_FALSE(p.w->ui.Map3DAct->isChecked());
    ASSERT_TRUE(p.OpenMatrix());
    EXPECT_TRUE(p.w->ui.delMatrAct->isEnabled());

    // The height of the hill's top.
    ASSERT_TRUE(p.Menu({"Измерения", "Высота"}));
    const QPoint top = ViewAt(child, hill.B, hill.L);
    // The matrix's height at the point the click lands on.
    const QPointF clicked = child->mapToScene(top);
    double B = 0, L = 0;
    ASSERT_TRUE(child->SceneToGeo(clicked.x(), clicked.y(), &B, &L));
    p.Click(top);
    ASSERT_EQ(p.Field(4).toStdString(), QString("H= %1 м").arg(matrix.HeightAtGeo(B, L), 0, 'f', 1).toStdString());
    EXPECT_NE(p.Field(0).toStdString(), "Выход за пределы матрицы");
    ASSERT_TRUE(p.Menu({"Измерения", "Высота"}));

    // The slope indicator on the hill's side, while the button is held.
    ASSERT_TRUE(p.Menu({"Измерения", "Угол склона"}));
    const QPoint side = ViewAt(child, hill.slopeB, hill.slopeL);
    p.Mouse(QEvent::MouseButtonPress, side);
    ASSERT_TRUE(child->slopeWidget);
    EXPECT_TRUE(child->slopeWidget->isVisible());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().startsWith("Угол ")) << QToolTip::text().toStdString();
    p.Mouse(QEvent::MouseButtonRelease, side);
    p.Mouse(QEvent::MouseButtonPress, side, Qt::RightButton);
    p.Mouse(QEvent::MouseButtonRelease, side, Qt::RightButton);

    // The 3D view of a fragment dragged over the hill.
    ASSERT_TRUE(p.Menu({"Задачи", "Трехмерное изображение", "Фрагмент"}));
    const QPoint centre = ViewAt(child, hill.B, hill.L);
    p.Mouse(QEvent::MouseButtonPress, centre - QPoint(60, 60));
    p.Mouse(QEvent::MouseMove, centre);
    p.Mouse(QEvent::MouseMove, centre + QPoint(60, 60));
    p.Mouse(QEvent::MouseButtonRelease, centre + QPoint(60, 60));
    ASSERT_EQ(OpenViews().size(), 2);
    EXPECT_FALSE(p.w->ui.Frag3DAct->isChecked());
    EXPECT_TRUE(p.Boxes().isEmpty()) << p.Boxes().join('\n').toStdString();
}

}  // namespace test_reopenedmatrix_cases
