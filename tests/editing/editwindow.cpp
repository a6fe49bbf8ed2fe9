/*
 * Puts a map window over a freshly written sheet and drives it with synthetic mouse events, so
 * that tests act as a user would and then read back the outcome. The constructor writes the sheet,
 * loads it, hands the map to the window and keeps a raw pointer for lookups. Offsets from the
 * sheet origin become scene points, which Send rounds to viewport pixels and delivers to the view.
 * Results are read from the live objects, the signal spies, the prompter's record or a second load
 * of the same files.
 */
#include "editing/editwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsScene>

#include "editing/editmodesetup.h"
#include "mapwindow/qadminmaps.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace edtest {

void ScriptedEditInput::ContextMenuPoint(MapChild* window, QPoint) {
    if (pointMenuStep >= 0) window->editStep = pointMenuStep;
}

void ScriptedEditInput::QuickEditMenu(MapChild*, QPoint) {
    ++quickMenuCalls;
}

// The first match in list order wins. The cast skips entries that are null or not a TVObj, and
// chosen keeps its old value when nothing matches.
bool NumberChooser::ChooseObject(MapChild*, const QVector<TObj*>& objects, TObj** chosen) {
    for (TObj* obj : objects) {
        const auto* v = dynamic_cast<const TVObj*>(obj);
        if (v && v->Number == wanted) {
            *chosen = obj;
            return true;
        }
    }
    return false;
}

namespace {

using edittest::kX0;
using edittest::kY0;

void AddObjects(fixtures::F20SSheetSpec& s) {
    auto add = [&s](int32_t number, char kind, std::vector<double> rel) {
        fixtures::F20SObjectSpec o;
        o.Number = number;
        o.Code = kind == '3' ? "71111000" : "31120000";
        o.Kind = kind;
        o.LibraryKind = kind == '3' ? 3 : 2;
        for (size_t i = 0; i + 1 < rel.size(); i += 2) {
            o.Points.push_back(kX0 + rel[i]);
            o.Points.push_back(kY0 + rel[i + 1]);
        }
        o.Sem = "9:E" + std::to_string(number) + "/";
        s.Objects.push_back(o);
    };
    // The fifth point repeats the first, which closes the outline: square(6600, 4000, 800) runs
    // through (7400, 4000), (7400, 4800) and (6600, 4800) back to (6600, 4000).
    auto square = [](double x, double y, double d) {
        return std::vector<double>{x, y, x + d, y, x + d, y + d, x, y + d, x, y};
    };
    add(20, '2', {1000, 5000, 2000, 5000});
    add(21, '2', {2000, 5000, 3000, 5200});
    add(22, '2', {4000, 5000, 5000, 5000});
    add(23, '2', square(6600, 4000, 800));
    // Shares only the corner x 7200 to 7400, y 4600 to 4800 with 23, so the outlines cross and
    // neither lies inside the other.
    add(24, '2', square(7200, 4600, 800));
    add(25, '3', square(6600, 6000, 800));
    add(26, '3', square(7200, 6600, 800));
    add(27, '3', square(8500, 6000, 700));
    add(28, '2', {1000, 5600, 3000, 5600, 5000, 5600});
}

}  // namespace

EditWindow::EditWindow() {
    dir = std::make_unique<fixtures::ScratchDir>("editing");
    fixtures::F20SSheetSpec spec = edittest::FixtureSheet(dir->Path());
    AddObjects(spec);
    files = fixtures::WriteF20SSheet(spec);
    std::unique_ptr<TF20Map> loaded = edittest::LoadFixtureMap(files.Passport);
    map = loaded.get();
    status = std::make_unique<QSignalSpy>(w.view.get(), &MapChild::SendStatusBar);
    editModes = std::make_unique<QSignalSpy>(w.view.get(), &MapChild::changeEditMode);
    // Show takes the map over from the unique_ptr. On failure the raw pointer is cleared, so
    // lookups by number find nothing instead of following it.
    if (mwtest::Show(*w.view, loaded.release(), QString::fromStdString(files.Passport)) != 1) map = nullptr;
    MapChild* view = w.view.get();
    view->SetEditInput(&input);
    view->SetObjectChooser(&chooser);
    view->SetEditModeSetup([view](int mode) { return SetupEditMode(view, mode); });
    view->prompter = &prompter;
    view->resize(1700, 1600);
    view->show();
    // Handles the pending show and resize events, so the viewport has its size before a test
    // converts points to pixels.
    QApplication::processEvents();
}

// prompter is declared after w and so is destroyed before it; clearing the view's pointer keeps
// the view from reaching a dead prompter while it closes.
EditWindow::~EditWindow() {
    if (w.view) w.view->prompter = nullptr;
}

QPointF EditWindow::At(double dx, double dy) {
    double x = 0, y = 0;
    v().MapToScene(kX0 + dx, kY0 + dy, &x, &y);
    return QPointF(x, y);
}

// mapFromScene yields whole pixels, so the trip there and back loses the same fraction that Send
// loses.
QPointF EditWindow::Snapped(QPointF scene) {
    return v().mapToScene(v().mapFromScene(scene));
}

TPnt EditWindow::MapPoint(QPointF scene) {
    double x = 0, y = 0;
    v().SceneToMap(scene.x(), scene.y(), &x, &y);
    return TPnt(x, y);
}

QPointF EditWindow::Vertex(int number, int k) {
    const std::vector<double> p = Points(number);
    // A two-point line has 4 values: k = 1 needs index 3 and passes, k = 2 needs index 5 and gives
    // the point (0, 0). A negative k turns into a huge size_t and ends here too.
    if (size_t(2 * k + 1) >= p.size()) return QPointF();
    double x = 0, y = 0;
    v().MapToScene(p[2 * k], p[2 * k + 1], &x, &y);
    return QPointF(x, y);
}

namespace {

void Send(MapChild& view, QEvent::Type type, QPointF scene, Qt::MouseButton button,
          Qt::KeyboardModifiers mods) {
    const QPoint at = view.mapFromScene(scene);
    // buttons holds the state after the event, so a release reports none. Moves report none as
    // well, which makes them hovering moves, not drags.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                         ? Qt::NoButton
                                         : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), QPointF(view.viewport()->mapToGlobal(at)), button, buttons, mods);
    QApplication::sendEvent(view.viewport(), &e);
}

}  // namespace

void EditWindow::Press(QPointF scene, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    Send(v(), QEvent::MouseButtonPress, scene, button, mods);
}
void EditWindow::Move(QPointF scene) {
    Send(v(), QEvent::MouseMove, scene, Qt::NoButton, Qt::NoModifier);
}
void EditWindow::Release(QPointF scene, Qt::MouseButton button) {
    Send(v(), QEvent::MouseButtonRelease, scene, button, Qt::NoModifier);
}
void EditWindow::Click(QPointF scene, Qt::KeyboardModifiers mods) {
    Press(scene, Qt::LeftButton, mods);
    Release(scene);
}
void EditWindow::DoubleClick(QPointF scene) {
    Click(scene);
    Send(v(), QEvent::MouseButtonDblClick, scene, Qt::LeftButton, Qt::NoModifier);
    Release(scene);
}
void EditWindow::RightPress(QPointF scene) {
    Press(scene, Qt::RightButton);
    Release(scene, Qt::RightButton);
}
void EditWindow::Pick(int number, int k, Qt::KeyboardModifiers mods) {
    chooser.wanted = number;
    // An area is hit inside; a vertex rounded to whole pixels may fall outside it.
    const std::vector<double> p = Points(number);
    const auto* obj = map ? map->FindObjectByNumber(number) : nullptr;
    if (obj && obj->Kind == kKindArea && p.size() >= 6) {
        // The middle of a square's diagonal: area 25 is clicked at (7000, 6400), clear of 26,
        // which starts at x 7200. k plays no part for areas.
        Click((Vertex(number, 0) + Vertex(number, 2)) / 2, mods);
        return;
    }
    Click(Vertex(number, k), mods);
}

// Goes through the planes in order and passes over objects flagged Deleted, which can still sit in
// their plane. Without a map the result is null.
TVObj* EditWindow::LiveObj(int number) {
    for (int i = 0; map && i < map->Count; ++i)
        if (auto* plane = dynamic_cast<TPlane*>(map->At(i)))
            for (int k = 0; k < plane->Count; ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && o->Number == number && !o->Deleted)
                    return o;
    return nullptr;
}

void EditWindow::SetCurrent(int number) {
    TVObj* live = LiveObj(number);
    // A failed ASSERT leaves only this function, so the calling test goes on with currentObj
    // unchanged.
    ASSERT_NE(live, nullptr) << number;
    std::shared_ptr<TObj> hit(live->Clone());
    v().adminMaps->hits.push_back(hit);
    v().currentObj = hit;
    // Picked as "Идентификация" picks: the tool on, its hit drawn.
    v().modeFun = ModeFun::PickObjects;
}

std::vector<double> EditWindow::Points(int number) {
    const TVObj* o = LiveObj(number);
    return o ? ReadAllMetric(*o) : std::vector<double>();
}

bool EditWindow::Live(int number) {
    return !Points(number).empty();
}

QStringList EditWindow::Prompts() const {
    QStringList out;
    for (const QList<QVariant>& args : *status)
        if (args.at(1).toInt() == 0) out << args.at(0).toString();
    return out;
}

QStringList EditWindow::Boxes() const {
    QStringList out;
    for (const auto& shown : prompter.shown) out << shown.text;
    return out;
}

::testing::AssertionResult EditWindow::FilesMatchMemory(bool withPlanes) {
    std::unique_ptr<TF20Map> again = edittest::LoadFixtureMap(files.Passport);
    if (!again) return ::testing::AssertionFailure() << "the sheet does not load again";
    const edittest::MapState mem = edittest::StateOf(*map, withPlanes),
                             disk = edittest::StateOf(*again, withPlanes);
    if (mem == disk) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "memory:\n"
                                         << edittest::Describe(mem) << "files:\n"
                                         << edittest::Describe(disk);
}

QList<int> Ints(const QSignalSpy& spy) {
    QList<int> out;
    for (const QList<QVariant>& args : spy) out << args.at(0).toInt();
    return out;
}

}  // namespace edtest
