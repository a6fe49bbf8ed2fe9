// The map window's object commands on the demo region (four sheets N-36-29, -30, -41 and
// -42) and on the real sheet K-37-007 as the demo converts it, driven as the user drives
// them: the pick tool and real mouse presses on the map window's viewport, the context
// menus' items clicked by their texts, the main window's actions; the sheets reopened
// from their files where the command changes stored data.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QDockWidget>
#include <QScrollBar>
#include <QSettings>
#include <QWheelEvent>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/brevane.h"
#include "app/startup.h"
#include "appworld.h"
#include "demodata.h"
#include "desk.h"
#include "editengine/tmapeditor.h"
#include "editing/qqorharobj.h"
#include "editing/quickedit.h"
#include "editing/teditinput.h"
#include "filedialoganswers.h"
#include "fixtures/f20sfixture.h"
#include "inspect/dialoglayer.h"
#include "inspect/qdialogobjinfo.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "menuclicks.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/geometry.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tf20sobjrec.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"
#include "support/testpaths.h"
#include "sxfdemo.h"

namespace test_editcommands_cases {

namespace {

using desk::ChooseNumber;

// Answers the edit menus (the selection, group and quick-edit menus) as the user does:
// the menu comes up where it was asked for and its item of the given text is clicked
// with the mouse; a disabled item takes no click.
class MenuChoice : public TEditInput {
public:
    QAction* RunMenu(QMenu* menu, QPoint at) override {
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == choose) item = a;
        if (!item) return nullptr;
        QAction* triggered = nullptr;
        QObject::connect(menu, &QMenu::triggered, menu, [&triggered](QAction* a) { triggered = a; });
        menu->popup(at);
        const QPoint centre = menu->actionGeometry(item).center();
        QTest::mouseMove(menu, centre);
        QTest::mouseClick(menu, Qt::LeftButton, {}, centre);
        menu->close();
        return triggered;
    }
    QString choose;
};

// The real sheet K-37-007 beside the checkout (TERVAN_SHARED_DATA names another folder
// of shared data).
std::string RealSheetSxf() {
    const char* shared = std::getenv("TERVAN_SHARED_DATA");
    return (shared && *shared ? std::string(shared) : testpaths::SharedDataDir()) + "/sxf/K37007.SXF";
}

// The real sheet converted once for the whole test program, as the demo installation
// converts it (the conversion takes seconds under the sanitizers); every desk opens a
// copy of the set of its own.
struct ConvertedRealSheet {
    fixtures::ScratchDir dir{"editcommands_realsheet"};
    DemoData demo = WriteDemoData(dir.Path());
    SxfDemoSheet sheet =
        demo.ok ? ConvertSxfDemoSheet(RealSheetSxf(), dir.Path() + "/Demo", demo.classifierIni) : SxfDemoSheet();
};

const ConvertedRealSheet& TheRealSheet() {
    static const std::unique_ptr<ConvertedRealSheet> converted = std::make_unique<ConvertedRealSheet>();
    return *converted;
}

bool RealSheetThere() { return QFile::exists(QString::fromStdString(RealSheetSxf())); }

// Copies the converted set into the folder; the passport of the copy, empty on failure.
QString CopyRealSheet(const std::string& folder) {
    const SxfDemoSheet& sheet = TheRealSheet().sheet;
    if (!sheet.ok) return {};
    const QString from = QString::fromStdString(sheet.passport);
    const QString stem = from.left(from.size() - 3), suffix = from.right(2);
    const QString to = QString::fromStdString(folder) + QLatin1Char('/') + QFileInfo(from).fileName();
    for (char letter : {'p', 's', 'm', 'h'}) {
        const QString target = to.left(to.size() - 3) + QLatin1Char(letter) + suffix;
        QFile::remove(target);
        if (!QFile::copy(stem + QLatin1Char(letter) + suffix, target)) return {};
    }
    return to;
}

enum class Opened { Region, RealSheet };

// The program started on fresh demo data with the region (or the real sheet K-37-007,
// converted as the demo installation converts it) opened in one map window.
struct DemoDesk {
    fixtures::ScratchDir dir{"editcommands"};
    DemoData demo;
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* said = nullptr;  // owned by the main window
    ChooseNumber chooser;
    std::unique_ptr<MenuChoice> menus = std::make_unique<MenuChoice>();
    QString opened;  // the region passport or the sheet's passport

    explicit DemoDesk(Opened what = Opened::Region) {
        TestApp();
        demo = WriteDemoData(dir.Path());
        if (!demo.ok) return;
        opened = what == Opened::RealSheet ? CopyRealSheet(dir.Path() + "/Demo")
                                           : QString::fromStdString(demo.regionPassport);
        if (opened.isEmpty()) return;
        auto script = std::make_unique<TScriptedPrompter>();
        said = script.get();
        w = apptest::StartInBase(dir.Path(), std::move(script));
        if (!w) return;
        OpenMap();
    }
    ~DemoDesk() {
        if (!w) return;
        ReleaseWindows();
        w->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
        w.reset();
    }
    void ReleaseWindows() {
        for (QMdiSubWindow* sub : w->mdiArea->subWindowList())
            if (auto* child = qobject_cast<MapChild*>(sub->widget())) {
                child->prompter = nullptr;
                child->SetObjectChooser(nullptr);
                child->SetEditInput(nullptr);
            }
    }
    bool OpenMap() { return apptest::LoadMap(*w, opened) && WireChild(); }
    // Opens a sheet or a region through "Открыть карту...", its file dialog answered
    // with the file, into a window of its own.
    bool OpenByCommand(const QString& file) {
        const int before = int(w->mdiArea->subWindowList().size());
        {
            apptest::FileDialogAnswers answers({file});
            Act("openMapAct")->trigger();
        }
        return apptest::SpinUntil([&] { return w->loadThread == nullptr && w->mdiArea->subWindowList().size() > before; }) &&
               WireChild();
    }
    // The window just opened answers its boxes, chooser and menus through this desk.
    bool WireChild() {
        MapChild* child = Child();
        if (!child) return false;
        child->prompter = said;
        child->SetObjectChooser(&chooser);
        child->SetEditInput(menus.get());
        QApplication::processEvents();
        return true;
    }
    // "Закрыть всё".
    bool CloseAll() {
        ReleaseWindows();
        if (!apptest::ChooseFromMenu(w->ui.menuBar, w->ui.closeAllAct)) return false;
        QApplication::processEvents();
        return w->mdiArea->subWindowList().isEmpty();
    }
    // Closes the region's window and opens the region again from its files.
    bool Reopen() {
        ReleaseWindows();
        w->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
        return OpenMap();
    }
    MapChild* Child() const { return w->activeMapChild(); }
    QAction* Act(const char* name) const { return w->ui.ActionByName(QLatin1String(name)); }
    TReg* Region() const { return dynamic_cast<TReg*>(Child()->adminMaps->GetMainMap()); }
    // The sheet whose files carry the name, e.g. "N-36-029".
    TMap* Sheet(const char* name) const {
        TReg* reg = Region();
        for (int i = 0; reg && i < reg->Size(); ++i)
            if (auto* m = dynamic_cast<TMap*>(reg->At(i)))
                if (QFileInfo(QString::fromStdString(m->GetFileName())).fileName().contains(QLatin1String(name)))
                    return m;
        return nullptr;
    }
    QPointF At(const TPnt& p) const {
        double sx = 0, sy = 0;
        Child()->MapToScene(p.X, p.Y, &sx, &sy);
        return QPointF(sx, sy);
    }
    void Send(QEvent::Type type, QPointF scene, Qt::MouseButton button,
              Qt::KeyboardModifiers mods = Qt::NoModifier) const {
        MapChild* v = Child();
        const QPoint at = v->mapFromScene(scene);
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), QPointF(v->viewport()->mapToGlobal(at)), button, buttons, mods);
        QApplication::sendEvent(v->viewport(), &e);
    }
    void Click(QPointF scene, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier) const {
        Send(QEvent::MouseButtonPress, scene, button, mods);
        Send(QEvent::MouseButtonRelease, scene, button, mods);
    }
    // Picks the object with the pick tool: a press on its first point (or the given
    // one), the chooser taking it when the press hits several.
    bool Pick(const TVObj* obj, std::optional<TPnt> at = std::nullopt) {
        if (Child()->modeFun != ModeFun::PickObjects) Act("identObjAct")->trigger();
        chooser.sheet = obj->OwnerMap();
        chooser.number = obj->Number;
        Click(At(at.value_or(obj->GetFirstPnt())));
        auto* current = dynamic_cast<TVObj*>(Child()->currentObj.get());
        return current && current->Number == obj->Number;
    }
    // Adds the object to the selection as the pick tool does with Ctrl held: a press on
    // its first point (or the given one); true when it became the current object.
    bool AddToSelection(const TVObj* obj, std::optional<TPnt> at = std::nullopt) {
        if (Child()->modeFun != ModeFun::PickObjects) Act("identObjAct")->trigger();
        chooser.sheet = obj->OwnerMap();
        chooser.number = obj->Number;
        Click(At(at.value_or(obj->GetFirstPnt())), Qt::LeftButton, Qt::ControlModifier);
        auto* current = dynamic_cast<TVObj*>(Child()->currentObj.get());
        return current && current->Number == obj->Number && current->OwnerMap() == obj->OwnerMap();
    }
    // The context menu at the object's first point (or the given one), and its item of
    // that text.
    void Menu(const TVObj* obj, const char* item, std::optional<TPnt> at = std::nullopt) {
        menus->choose = QString::fromUtf8(item);
        Click(At(at.value_or(obj->GetFirstPnt())), Qt::RightButton);
    }
    QStringList Boxes() const {
        QStringList out;
        for (const auto& s : said->shown) out << s.text;
        return out;
    }
    // Ctrl and the wheel over the map point, as the user zooms: each notch doubles (up)
    // or halves (down) the scale about that point. Waits until the window has zoomed
    // (its main map, the sheet or the region, has another scale).
    bool Zoom(const TPnt& p, int notches) {
        for (int i = 0; i < std::abs(notches); ++i) {
            const TParamMap* param = Child()->adminMaps->GetMainParamMap();
            if (!param) return false;
            const double before = param->PixelsPerUnit;
            const QPoint at = Child()->mapFromScene(At(p));
            QWheelEvent e(QPointF(at), QPointF(Child()->viewport()->mapToGlobal(at)), QPoint(),
                          QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
            QApplication::sendEvent(Child()->viewport(), &e);
            if (!apptest::SpinUntil([&] { return param->PixelsPerUnit != before; })) return false;
        }
        return true;
    }
    // Brings the map point into the viewport with clicks on the scroll bars' page areas,
    // as the user scrolls (on their arrows where a page would overshoot the view); false
    // when the bars go no further.
    bool ScrollTo(const TPnt& p) {
        for (int i = 0; i < 100; ++i) {
            const QPoint at = Child()->mapFromScene(At(p));
            const QRect view = Child()->viewport()->rect().adjusted(20, 20, -20, -20);
            if (view.contains(at)) return true;
            const bool across = at.x() < view.left() || at.x() > view.right();
            QScrollBar* bar = across ? Child()->horizontalScrollBar() : Child()->verticalScrollBar();
            const bool forward = across ? at.x() > view.right() : at.y() > view.bottom();
            if (forward ? bar->value() == bar->maximum() : bar->value() == bar->minimum()) return false;
            // How far the point lies beyond the view's far side after a page.
            const int a = across ? at.x() : at.y();
            const int overshoot = forward ? (across ? view.left() : view.top()) - (a - bar->pageStep())
                                          : (a + bar->pageStep()) - (across ? view.right() : view.bottom());
            // The page area just inside the arrow at that end, or the arrow.
            const int end = across ? bar->width() : bar->height(), thick = across ? bar->height() : bar->width();
            const int along = overshoot > 0 ? (forward ? end - thick / 2 : thick / 2)
                                            : (forward ? end - thick - 4 : thick + 4);
            const int before = bar->value();
            QTest::mouseClick(bar, Qt::LeftButton, {}, across ? QPoint(along, thick / 2) : QPoint(thick / 2, along));
            if (!apptest::SpinUntil([&] { return bar->value() != before; })) return false;
        }
        return false;
    }
    // A command of the quick-edit menu as the user runs it: the command chosen from the
    // main menu, a press on the object (the chooser taking it), then each item of the
    // menu chosen in turn with a right press on the object; false when the press did not
    // select the object alone.
    bool QuickEdit(const TVObj* obj, const char* action, const std::vector<const char*>& items) {
        if (!apptest::ChooseFromMenu(w->ui.menuBar, Act(action))) return false;
        chooser.sheet = obj->OwnerMap();
        chooser.number = obj->Number;
        const QPointF at = At(obj->GetFirstPnt());
        Click(at);
        if (Child()->selectedObjs.size() != 1) return false;
        for (const char* item : items) {
            menus->choose = QString::fromUtf8(item);
            Click(at, Qt::RightButton);
        }
        return true;
    }
    // Status field 0, where the commands say what they did.
    QString Status() const { return w->statusField0->text(); }
    // The lone sheet the window shows.
    TMap* MainMap() const { return dynamic_cast<TMap*>(Child()->adminMaps->GetMainMap()); }
};

// A row of the quick-edit tables: the command, the items of its menu chosen in turn and
// what the user is then told (in the status bar or a box).
struct QuickEditRow {
    const char* name;
    const char* action;
    std::vector<const char*> items;
    const char* said;
};

// The live objects of a sheet of the classifier code and kind, in layer order.
std::vector<TVObj*> ObjectsOf(const TMap* sheet, const char* code, char kind) {
    std::vector<TVObj*> out;
    for (int i = 0; sheet && i < sheet->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(sheet->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k));
                    o && !o->Deleted && o->Kind == kind && o->Code.str() == code)
                    out.push_back(o);
    return out;
}

int LiveCount(const TMap* sheet) {
    int n = 0;
    for (int i = 0; sheet && i < sheet->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(sheet->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted) ++n;
    return n;
}

// The first point of the object's line where the window shows the map drawn: within
// the viewport and within the rendered picture of the main map.
std::optional<TPnt> DrawnVertex(DemoDesk& d, const TVObj& o) {
    const QAdminMaps* maps = d.Child()->adminMaps;
    const TImage* image = maps->GetImageOfMap(maps->GetMainMap());
    if (!image || !image->image) return std::nullopt;
    const QRectF drawn(image->rect.topLeft(), QSizeF(image->image->size()));
    const std::vector<double> xy = ReadAllMetric(o);
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        const TPnt p(xy[i], xy[i + 1]);
        const QPointF scene = d.At(p);
        // A few pixels inside, so that the line's width around the point is drawn too.
        if (drawn.adjusted(8, 8, -8, -8).contains(scene) &&
            d.Child()->viewport()->rect().adjusted(8, 8, -8, -8).contains(d.Child()->mapFromScene(scene)))
            return p;
    }
    return std::nullopt;
}

// The first object of the sheet of that code and kind that the pick tool takes at its
// first point (an object out of view is not picked), or null.
TVObj* PickFirst(DemoDesk& d, TMap* sheet, const char* code, char kind) {
    for (TVObj* o : ObjectsOf(sheet, code, kind))
        if (d.Pick(o)) return o;
    return nullptr;
}

// Makes the layer of that code active in every sheet, as the layers dock does for a
// region (its layers are matched by name across the sheets).
// Makes the layer of that code the map's only active one; the active layer then.
TPlane* ActivateLayer(TMap* map, const char* code) {
    for (int k = 0; map && k < map->Size(); ++k)
        if (auto* p = dynamic_cast<TPlane*>(map->At(k))) p->SetActive(p->GetCode() == code);
    return map ? map->GetActivePlane() : nullptr;
}

void ActivateLayerEverywhere(TReg* reg, const char* code) {
    for (int i = 0; reg && i < reg->Size(); ++i) ActivateLayer(dynamic_cast<TMap*>(reg->At(i)), code);
}

QString PassportOf(const TMap* sheet) { return QString::fromStdString(sheet->GetFileName()); }

// The pixels of the map window that an object's drawing inks: those that differ with
// the object shown and hidden, the maps drawn again each time. The window is shot
// without it before and after: when something else changed meanwhile (a status message
// that ends gives the view another size), it is shot again.
std::vector<QPoint> InkOf(DemoDesk& d, TVObj* obj) {
    auto shot = [&](bool shown) {
        obj->Visible = shown ? 1 : 0;
        d.Child()->RefreshMap();
        QApplication::processEvents();
        return d.Child()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QImage without = shot(false);
        const QImage with = shot(true);
        if (shot(false) != without || with.size() != without.size()) continue;
        obj->Visible = 1;
        std::vector<QPoint> ink;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) ink.emplace_back(x, y);
        return ink;
    }
    obj->Visible = 1;
    return {};
}

// The screen rectangle of a caption's box of four corners in the map window.
QRect ScreenBox(DemoDesk& d, const std::vector<double>& box) {
    return QRect(d.Child()->mapFromScene(d.At(TPnt(box[0], box[5]))),
                 d.Child()->mapFromScene(d.At(TPnt(box[4], box[1]))));
}

// Brings a caption's box of four corners into view with the scroll bars and zooms in on
// it (Ctrl and the wheel) until it is a hand's breadth on the screen; false when the
// view does not get there.
bool ZoomOntoBox(DemoDesk& d, const std::vector<double>& box) {
    if (box.size() != 8) return false;
    const TPnt centre((box[0] + box[4]) / 2, (box[1] + box[5]) / 2);
    if (!d.ScrollTo(centre)) return false;
    for (int i = 0; i < 6 && ScreenBox(d, box).width() < 120; ++i)
        if (!d.Zoom(centre, 1)) return false;
    return d.Child()->viewport()->rect().contains(d.Child()->mapFromScene(d.At(centre)));
}

// The box of the inked pixels.
QRect BoxOf(const std::vector<QPoint>& ink) {
    QRect box;
    for (const QPoint& p : ink) box |= QRect(p, QSize(1, 1));
    return box;
}

// Clicks across a drawn text or sign, each on its inked pixel nearest the place: the top
// (the upper line of a text of two), the foot (the lower line), both ends and the middle.

std::vector<std::pair<std::string, QPoint>> ClicksAcross(const std::vector<QPoint>& ink) {
    if (ink.empty()) return {};
    const QRect box = BoxOf(ink);
    auto inkNear = [&](QPoint to) {
        return *std::min_element(ink.begin(), ink.end(), [&](QPoint a, QPoint b) {
            return (a - to).manhattanLength() < (b - to).manhattanLength();
        });
    };
    const int midX = box.center().x(), midY = box.center().y();
    return {{"top", inkNear(QPoint(midX, box.top()))},
            {"foot", inkNear(QPoint(midX, box.bottom()))},
            {"left end", inkNear(QPoint(box.left(), midY))},
            {"middle", inkNear(box.center())},
            {"right end", inkNear(QPoint(box.right(), midY))}};
}

// The map point under a pixel of the map window.
TPnt MapPointAt(DemoDesk& d, QPoint pixel) {
    const QPointF scene = d.Child()->mapToScene(pixel);
    double x = 0, y = 0;
    d.Child()->SceneToMap(scene.x(), scene.y(), &x, &y);
    return TPnt(x, y);
}

// The live numbers of a sheet's objects.
std::set<int> LiveNumbers(const TMap* sheet) {
    std::set<int> out;
    for (int i = 0; sheet && i < sheet->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(sheet->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted) out.insert(o->Number);
    return out;
}

// A click on each of the picks: "Идентификация" takes the object (a caption, a sign)
// there (the chooser takes it when the click hits several objects). Then "Удаление " of
// the context menu at the first pick deletes the object and nothing else; `live` becomes
// the numbers of its sheet's objects that are left, for the sheet to be looked at again
// when reopened.
void PickEverywhereThenDelete(DemoDesk& d, TVObj* object,
                              const std::vector<std::pair<std::string, QPoint>>& picks, std::set<int>* live) {
    ASSERT_FALSE(picks.empty());
    for (const auto& [name, pixel] : picks) {
        SCOPED_TRACE(name);
        const TPnt at = MapPointAt(d, pixel);
        EXPECT_TRUE(d.Pick(object, at));
        if (auto* current = dynamic_cast<TVObj*>(d.Child()->currentObj.get()))
            EXPECT_EQ(current->Number, object->Number) << "picked class " << current->Code.str();
    }
    TMap* sheet = object->OwnerMap();
    *live = LiveNumbers(sheet);
    live->erase(object->Number);
    const TPnt first = MapPointAt(d, picks.front().second);
    ASSERT_TRUE(d.Pick(object, first));
    d.Menu(object, "Удаление ", first);
    EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
    EXPECT_TRUE(object->Deleted);
    EXPECT_EQ(LiveNumbers(sheet), *live) << "only the picked object is deleted";
}

}  // namespace

// "Вставка(тиражирование)" on an object of sheet N-36-029 while the layer "Подписи" is
// active in every sheet: the copy goes into that sheet's active layer on the object's
// own place; the region's first sheet, N-36-041, gets nothing, in memory or in its files.
TEST(EditCommands, ReplicationPutsTheCopyIntoTheSheetOfItsSource) {
    DemoDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Child(), nullptr);
    TMap* north = d.Sheet("N-36-029");
    TMap* first = d.Sheet("N-36-041");
    ASSERT_NE(north, nullptr);
    ASSERT_NE(first, nullptr);
    ActivateLayerEverywhere(d.Region(), "90000000");
    TVObj* forest = PickFirst(d, north, "71100000", '3');
    ASSERT_NE(forest, nullptr);
    const TPnt at = forest->GetFirstPnt();
    TPlane* target = north->GetActivePlane();
    ASSERT_NE(target, nullptr);
    const int northBefore = LiveCount(north), targetBefore = target->Size(), firstBefore = LiveCount(first);
    desk::AgeSet(PassportOf(first));
    const auto firstFiles = desk::SetStamps(PassportOf(first));

    d.Menu(forest, "Вставка(тиражирование)");
    EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
    EXPECT_EQ(LiveCount(north), northBefore + 1);
    ASSERT_EQ(target->Size(), targetBefore + 1);
    auto* copy = dynamic_cast<TVObj*>(target->At(target->Size() - 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Code.str(), "71100000");
    EXPECT_EQ(copy->GetFirstPnt().X, at.X);
    EXPECT_EQ(copy->GetFirstPnt().Y, at.Y);
    EXPECT_EQ(LiveCount(first), firstBefore);
    EXPECT_TRUE(desk::SetStamps(PassportOf(first)) == firstFiles) << "the first sheet's files were written";

    // Reopened: the copy is in N-36-029's files, N-36-041 is as it was.
    ASSERT_TRUE(d.Reopen());
    north = d.Sheet("N-36-029");
    first = d.Sheet("N-36-041");
    ASSERT_NE(north, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LiveCount(north), northBefore + 1);
    EXPECT_EQ(LiveCount(first), firstBefore);
    int onThePlace = 0;
    for (TVObj* o : ObjectsOf(north, "71100000", '3'))
        if (o->GetFirstPnt().X == at.X && o->GetFirstPnt().Y == at.Y) ++onThePlace;
    EXPECT_EQ(onThePlace, 2);
}

// Without an active layer in any sheet, "Вставка(тиражирование)", and "Копирование " then
// "Вставка в точку" and a click, tell the user "Не указан активный слой" and which layer
// takes the copy: the sheet's first layer of code "1...", made active. The copy is
// there, the status bar says so, and reopened, the copy is in the sheet's files, in
// the layer the box named.
TEST(EditCommands, PasteWithoutAnActiveLayerNamesTheLayerItTakes) {
    const QString told = QString::fromUtf8("Не указан активный слой\nОбъекты помещаются в слой «Математическая основа»");
    const QString placed = QString::fromUtf8("Вставлено в слой «Математическая основа» объектов: 1");
    for (const bool atPoint : {false, true}) {
        SCOPED_TRACE(atPoint ? "Вставка в точку" : "Вставка(тиражирование)");
        DemoDesk d;
        ASSERT_NE(d.w, nullptr);
        ASSERT_NE(d.Child(), nullptr);
        TMap* north = d.Sheet("N-36-029");
        ASSERT_NE(north, nullptr);
        ActivateLayerEverywhere(d.Region(), "none");
        TPlane* layer = north->FindPlaneByCodeLetter("1");
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->GetCode(), "10000000");
        TVObj* forest = PickFirst(d, north, "71100000", '3');
        ASSERT_NE(forest, nullptr);
        const int northBefore = LiveCount(north), layerBefore = layer->Size();
        const TPnt at = forest->GetFirstPnt();
        const TPnt to(at.X + 500, at.Y - 400);

        if (atPoint) {
            d.Menu(forest, "Копирование ");
            d.Menu(forest, "Вставка в точку");
            ASSERT_EQ(d.Child()->modeEditTask, ModeEditTask::PasteObjPoint);
            d.Click(d.At(to));
        } else {
            d.Menu(forest, "Вставка(тиражирование)");
        }
        EXPECT_EQ(d.Boxes(), QStringList{told});
        EXPECT_EQ(north->GetActivePlane(), layer);
        ASSERT_EQ(layer->Size(), layerBefore + 1);
        EXPECT_EQ(LiveCount(north), northBefore + 1);
        EXPECT_EQ(d.Status(), placed);
        auto* copy = dynamic_cast<TVObj*>(layer->At(layer->Size() - 1));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Code.str(), "71100000");

        ASSERT_TRUE(d.Reopen());
        north = d.Sheet("N-36-029");
        ASSERT_NE(north, nullptr);
        EXPECT_EQ(LiveCount(north), northBefore + 1);
        int forestsThere = 0;
        for (TVObj* o : ObjectsOf(north, "71100000", '3'))
            if (o->OwnerPlane()->GetCode() == "10000000") ++forestsThere;
        EXPECT_EQ(forestsThere, 1);
    }
}

// "Разгруппирование" on an object that is in no group dissolves nothing and says so; it
// does not claim "Разгруппирование выполнено". The object stays as it was.
TEST(EditCommands, UngroupingAnObjectInNoGroupIsNotReportedDone) {
    DemoDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Child(), nullptr);
    TMap* north = d.Sheet("N-36-029");
    ASSERT_NE(north, nullptr);
    TVObj* forest = PickFirst(d, north, "71100000", '3');
    ASSERT_NE(forest, nullptr);
    ASSERT_EQ(forest->LinkFlags & (kGroupHead | kGroupMember), 0);
    const int before = LiveCount(north);

    d.Menu(forest, "Разгруппирование");
    EXPECT_EQ(d.Boxes(), QStringList{QString::fromUtf8("Операция не выполнена")});
    EXPECT_FALSE(forest->Deleted);
    EXPECT_EQ(LiveCount(north), before);
    EXPECT_EQ(d.Child()->modeEditTask, ModeEditTask::NoEdit);
}

// "Перенос в активный слой" with the layer "Подписи" active: the copy that
// "Вставка(тиражирование)" put into that layer is in it already, so nothing is
// transferred and the user is told so, not that the layer was not found; the object it
// was copied from is then transferred without a box.
TEST(EditCommands, TransferIntoTheActiveLayerOfAnObjectAlreadyThere) {
    DemoDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Child(), nullptr);
    TMap* north = d.Sheet("N-36-029");
    ASSERT_NE(north, nullptr);
    ActivateLayerEverywhere(d.Region(), "90000000");
    TPlane* target = north->GetActivePlane();
    ASSERT_NE(target, nullptr);
    TVObj* forest = PickFirst(d, north, "71100000", '3');
    ASSERT_NE(forest, nullptr);
    d.Menu(forest, "Вставка(тиражирование)");
    auto* copy = dynamic_cast<TVObj*>(target->At(target->Size() - 1));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, forest);
    const int live = LiveCount(north), inTarget = target->Size();

    ASSERT_TRUE(d.Pick(copy));
    d.Menu(copy, "Перенос в активный слой");
    EXPECT_EQ(d.Boxes(),
              QStringList{QString::fromUtf8("Операция не выполнена: объект уже находится в активном слое «Подписи»")});
    EXPECT_FALSE(copy->Deleted);
    EXPECT_EQ(LiveCount(north), live);
    EXPECT_EQ(target->Size(), inTarget);

    ASSERT_TRUE(d.Pick(forest));
    d.Menu(forest, "Перенос в активный слой");
    EXPECT_EQ(d.Boxes().size(), 1) << d.Boxes().join('|').toStdString();
    EXPECT_TRUE(forest->Deleted);
    EXPECT_EQ(LiveCount(north), live);
    EXPECT_EQ(target->Size(), inTarget + 1);
}

// "Идентификация" (its menu entry and tool bar button) stands pressed exactly while the
// window in front picks objects: after "Семантика" has ended with its dialog, and in a
// window opened after the one it was pressed in was closed, it is not, and one Ctrl+A
// switches picking on.
TEST(EditCommands, IdentificationIsPressedOnlyWhileTheWindowPicks) {
    DemoDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Child(), nullptr);
    QApplication::setActiveWindow(d.w.get());
    QAction* ident = d.Act("identObjAct");
    const QList<QToolButton*> buttons = apptest::ToolButtonsOf(*d.w, ident);
    ASSERT_FALSE(buttons.isEmpty());
    auto pressed = [&] {
        bool any = ident->isChecked();
        for (QToolButton* b : buttons) any = any || b->isChecked();
        return any;
    };
    auto ctrlASwitchesPickingOn = [&] {
        EXPECT_EQ(d.Child()->modeFun, ModeFun::None);
        EXPECT_FALSE(pressed()) << "\"Идентификация\" stands pressed";
        QTest::keyClick(d.w.get(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(d.Child()->modeFun, ModeFun::PickObjects) << "one Ctrl+A switches picking on";
        EXPECT_TRUE(ident->isChecked());
        for (QToolButton* b : buttons) EXPECT_TRUE(b->isChecked());
    };

    {
        SCOPED_TRACE("Семантика");
        TVObj* forest = PickFirst(d, d.Sheet("N-36-029"), "71100000", '3');
        ASSERT_NE(forest, nullptr);
        // The dialog takes the focus from the main window, as the window system gives
        // it; the main window has it back when the dialog has gone.
        apptest::DialogAnswer<QQorHarObj> cancel([](QQorHarObj& dialog) {
            QApplication::setActiveWindow(&dialog);
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("pushButton_Cancel")), Qt::LeftButton);
        });
        QAction* semantics = d.Act("edmapChangeSemObjAct");
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, semantics));
        ASSERT_TRUE(semantics->isChecked());
        ASSERT_TRUE(ident->isChecked()) << "\"Семантика\" picks its object";
        d.Click(d.At(forest->GetFirstPnt()));
        ASSERT_EQ(cancel.answered, 1);
        QApplication::setActiveWindow(d.w.get());
        ASSERT_EQ(d.Child()->modeEditTask, ModeEditTask::NoEdit);
        EXPECT_FALSE(semantics->isChecked());
        ctrlASwitchesPickingOn();
    }
    {
        SCOPED_TRACE("window closed, another opened");
        ASSERT_TRUE(ident->isChecked());
        d.ReleaseWindows();
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.w->ui.closeAct));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(d.w->mdiArea->subWindowList().isEmpty());
        ASSERT_TRUE(d.OpenMap());
        ctrlASwitchesPickingOn();
    }
}

// The quick-edit menu's "Выполнить " and "Отменить ", and "Выполнить " of the smoothing
// that the same menu ends, leave what became of the operation in the status bar: the
// right press that chose them also resets the pick tool, which must not blank it.
TEST(EditCommands, QuickEditLeavesItsOutcomeInTheStatusBar) {
    const QuickEditRow rows[] = {
        {"nothing changed", "edmapQwicEditObjAct", {"Выполнить "}, "Объект не изменен"},
        {"smoothed", "edmapQwicEditObjAct", {"Сгладить ", "Выполнить "}, "Операция  выполнена"},
        {"cancelled", "edmapQwicEditObjAct", {"Отменить "}, "Операция не выполнена"},
        {"Сглаживание", "edmapFilterSplnObjAct", {"Выполнить "}, "Операция  выполнена"},
    };
    DemoDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Child(), nullptr);
    TMap* north = d.Sheet("N-36-029");
    ASSERT_NE(north, nullptr);
    for (const QuickEditRow& r : rows) {
        SCOPED_TRACE(r.name);
        TVObj* forest = PickFirst(d, north, "71100000", '3');
        ASSERT_NE(forest, nullptr);
        ASSERT_TRUE(d.QuickEdit(forest, r.action, r.items));
        EXPECT_EQ(d.Child()->modeEditTask, ModeEditTask::NoEdit);
        EXPECT_EQ(d.Child()->modeFun, ModeFun::None);
        EXPECT_EQ(d.Status(), QString::fromUtf8(r.said));
        EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
    }
}

// The object of the sheet with that record number, or null.
TVObj* ObjectNumbered(const TMap* sheet, int number) {
    for (int i = 0; sheet && i < sheet->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(sheet->At(i)))
            if (TVObj* o = plane->FindObjectByNumber(number)) return o;
    return nullptr;
}

// "Масштаб +" of the selection menu on a contour of the demo region draws it a step
// thicker, and the step is in the sheet's records at once: a second window opened on
// the region while the first is still open reads it, and so does the region opened
// again after "Закрыть" or "Закрыть всё", which draws the contour thicker than before.
// Picks the object at `on` and takes "Масштаб +" from its menu: no box, and the drawn
// width becomes `width`.
void StepUp(DemoDesk& d, TVObj* shown, TPnt on, int width) {
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(d.Pick(shown, on));
    d.Menu(shown, "Масштаб +", on);
    EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
    EXPECT_EQ(shown->Style.SignNumber, width);
}

TEST(EditCommands, ScaleOfAContourIsKeptInItsSheet) {
    enum class LetGo { OpenAgain, Close, CloseAll };
    const struct {
        const char* name;
        LetGo how;
    } rows[] = {{"opened again while open", LetGo::OpenAgain},
                {"Закрыть", LetGo::Close},
                {"Закрыть всё", LetGo::CloseAll}};
    DemoDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Child(), nullptr);
    QImage before = desk::ViewImage(d.Child());
    // A contour the window shows drawn, picked where it is drawn.
    TVObj* found = nullptr;
    TPnt on;
    for (int i = 0; i < d.Region()->Size() && !found; ++i)
        for (TVObj* o : ObjectsOf(dynamic_cast<TMap*>(d.Region()->At(i)), "22100000", '2')) {
            const std::optional<TPnt> vertex = DrawnVertex(d, *o);
            if (vertex && d.Pick(o, *vertex)) {
                found = o;
                on = *vertex;
                break;
            }
        }
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->Style.SignNumber, 1);
    const int number = found->Number;
    const std::string sheet = found->OwnerMap()->GetFileName();
    // The contour as the window in front holds it.
    auto contour = [&]() -> TVObj* {
        TReg* reg = d.Region();
        for (int i = 0; reg && i < reg->Size(); ++i)
            if (auto* m = dynamic_cast<TMap*>(reg->At(i)); m && m->GetFileName() == sheet) return ObjectNumbered(m, number);
        return nullptr;
    };
    const QPoint at = d.Child()->mapFromScene(d.At(on));
    int width = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TVObj* shown = contour();
        ASSERT_NO_FATAL_FAILURE(StepUp(d, shown, on, ++width));

        switch (row.how) {
        case LetGo::OpenAgain: {
            ASSERT_TRUE(d.OpenMap());
            ASSERT_EQ(d.w->mdiArea->subWindowList().size(), 2);
            const TVObj* read = contour();
            ASSERT_NE(read, nullptr);
            EXPECT_NE(read, shown);
            EXPECT_EQ(read->Style.SignNumber, width) << "the second window reads the step from the files";
            ASSERT_TRUE(d.Reopen());
            break;
        }
        case LetGo::Close:
            d.ReleaseWindows();
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.w->ui.closeAct));
            ASSERT_TRUE(d.w->mdiArea->subWindowList().isEmpty());
            ASSERT_TRUE(d.OpenMap());
            break;
        case LetGo::CloseAll:
            d.ReleaseWindows();
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.w->ui.closeAllAct));
            ASSERT_TRUE(d.w->mdiArea->subWindowList().isEmpty());
            ASSERT_TRUE(d.OpenMap());
            break;
        }
        const TVObj* read = contour();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Style.SignNumber, width);
        const QImage after = desk::ViewImage(d.Child());
        EXPECT_TRUE(desk::DiffersNear(before, after, at)) << "drawn thicker than before";
        before = after;
    }
}

// "Масштаб +" and "Масштаб -" on each kind of object of the demo region: a contour (a
// plain line of width 1) steps up and stays at width 1 going down, without a word; the
// road's cased line, the railway's patterned line and a forest take no step, and the
// user is told so (a point sign: below, on a sheet of its own). Whatever takes no step
// leaves the sheet's files untouched.
TEST(EditCommands, ScaleOfEachKindOfObjectSaysWhatItDid) {
    const QString refused = QString::fromUtf8("Объект данного типа не обрабатывается");
    const struct {
        const char* name;
        const char* code;
        char kind;
        const char* entry;
        bool refused;
        int sign;  // the sign number afterwards
    } rows[] = {
        {"contour - at width 1", "22100000", '2', "Масштаб -", false, 1},
        {"contour +", "22100000", '2', "Масштаб +", false, 2},
        {"road +", "61230000", '2', "Масштаб +", true, 11},
        {"road -", "61230000", '2', "Масштаб -", true, 11},
        {"railway +", "62100000", '2', "Масштаб +", true, 15},
        {"railway -", "62100000", '2', "Масштаб -", true, 15},
        {"forest +", "71100000", '3', "Масштаб +", true, -1},
    };
    DemoDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Child(), nullptr);
    TReg* region = d.Region();
    ASSERT_NE(region, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        d.said->shown.clear();
        TVObj* obj = nullptr;
        for (int i = 0; i < region->Size() && !obj; ++i)
            obj = PickFirst(d, dynamic_cast<TMap*>(region->At(i)), row.code, row.kind);
        ASSERT_NE(obj, nullptr);
        const QString sheet = PassportOf(obj->OwnerMap());
        const TSignStyle style = obj->Style;
        desk::AgeSet(sheet);
        const auto files = desk::SetStamps(sheet);

        d.Menu(obj, row.entry);
        EXPECT_EQ(d.Boxes(), row.refused ? QStringList{refused} : QStringList());
        if (row.sign >= 0) EXPECT_EQ(obj->Style.SignNumber, row.sign);
        if (row.refused) {
            EXPECT_TRUE(obj->Style == style);
            EXPECT_TRUE(desk::SetStamps(sheet) == files) << "the sheet's files were written";
        }
    }
}

// The record of an object as the records file of its sheet holds it.
TF20SObjRec StoredRecord(const std::string& sheet, int number) {
    TF20SObjRec rec;
    if (FILE* f = std::fopen(FindCompanion(sheet, 's').c_str(), "rb")) {
        rec.ReadAt(f, number);
        std::fclose(f);
    }
    return rec;
}

// The 120 bytes of an object's record.
std::vector<unsigned char> StoredBytes(const std::string& sheet, int number) {
    const std::vector<unsigned char> all = fixtures::ReadAll(FindCompanion(sheet, 's'));
    const size_t at = size_t(number) * 120;
    if (all.size() < at + 120) return {};
    return std::vector<unsigned char>(all.begin() + long(at), all.begin() + long(at + 120));
}

// An object of the code and kind the region's window shows drawn and the pick tool
// takes there (a contour unless told), and the point of it drawn.
TVObj* DrawnContour(DemoDesk& d, TPnt* on, const char* code = "22100000", char kind = '2') {
    for (int i = 0; i < d.Region()->Size(); ++i)
        for (TVObj* o : ObjectsOf(dynamic_cast<TMap*>(d.Region()->At(i)), code, kind)) {
            const std::optional<TPnt> vertex = DrawnVertex(d, *o);
            if (vertex && d.Pick(o, *vertex)) {
                *on = *vertex;
                return o;
            }
        }
    return nullptr;
}

// The first caption of the code the scroll bars bring into the view of the region
// drawn, and a point in the middle of its text; null when none.
TVObj* CaptionInView(DemoDesk& d, const char* code, TPnt* on) {
    for (int i = 0; i < d.Region()->Size(); ++i)
        for (TVObj* o : ObjectsOf(dynamic_cast<TMap*>(d.Region()->At(i)), code, '4')) {
            if (!d.ScrollTo(o->GetFirstPnt())) continue;
            const std::vector<QPoint> ink = InkOf(d, o);
            // Drawn again with the caption shown, as InkOf left it.
            d.Child()->RefreshMap();
            QApplication::processEvents();
            if (ink.size() < 20) continue;
            *on = MapPointAt(d, ClicksAcross(ink)[4].second);
            return o;
        }
    return nullptr;
}

// "Масштаб +" on a contour stays in its sheet whichever way the sheet is opened next:
// the region opened by a user whose settings hold no "pr_visualisation" (a new user's,
// or settings reset), whose first load styles every sheet from the classifier, and the
// sheet opened alone, whose every load does. Each opening reads the step from the
// record and draws the contour thicker than the opening of that kind before. Before,
// such an opening took the classifier's width back and wrote it over the step.
TEST(EditCommands, ScaleOfAContourOutlivesEveryOpening) {
    enum class Opening { Region, RegionNewUser, Alone };
    const struct {
        const char* name;
        Opening then;  // how the map is opened after the step
    } rows[] = {
        {"in the region, the region opened by a new user", Opening::RegionNewUser},
        {"in the region, the sheet opened alone", Opening::Alone},
        {"in the sheet alone, the sheet opened alone", Opening::Alone},
        {"in the sheet alone, the region opened by a new user", Opening::RegionNewUser},
    };
    DemoDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Child(), nullptr);
    TPnt on;
    TVObj* found = DrawnContour(d, &on);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->Style.SignNumber, 1);
    const int number = found->Number;
    const std::string sheet = found->OwnerMap()->GetFileName();
    const QString alone = QString::fromStdString(sheet);
    // The contour in the window in front, the region's or the lone sheet's.
    auto contour = [&]() -> TVObj* {
        if (TReg* reg = d.Region()) {
            for (int i = 0; i < reg->Size(); ++i)
                if (auto* m = dynamic_cast<TMap*>(reg->At(i)); m && m->GetFileName() == sheet)
                    return ObjectNumbered(m, number);
            return nullptr;
        }
        TMap* m = d.MainMap();
        return m && m->GetFileName() == sheet ? ObjectNumbered(m, number) : nullptr;
    };
    auto open = [&](Opening how) {
        if (how == Opening::RegionNewUser) {
            QSettings settings(d.w->settingsPath, QSettings::IniFormat);
            settings.remove(QLatin1String(kRestyleKey));
        }
        if (how == Opening::Alone) return d.OpenByCommand(alone) && d.ScrollTo(on);
        return d.OpenByCommand(d.opened);
    };
    // The last picture of each kind of opening, the first before any step.
    QImage regionShown = desk::ViewImage(d.Child());
    ASSERT_TRUE(d.CloseAll());
    ASSERT_TRUE(open(Opening::Alone));
    QImage aloneShown = desk::ViewImage(d.Child());
    ASSERT_TRUE(d.CloseAll());
    ASSERT_TRUE(open(Opening::Region));

    int width = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TVObj* shown = contour();
        ASSERT_NO_FATAL_FAILURE(StepUp(d, shown, on, ++width));

        ASSERT_TRUE(d.CloseAll());
        ASSERT_TRUE(open(row.then));
        const TVObj* read = contour();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Style.SignNumber, width);
        EXPECT_EQ(StoredRecord(sheet, number).SignNumber, width);
        QImage& last = row.then == Opening::Alone ? aloneShown : regionShown;
        const QImage now = desk::ViewImage(d.Child());
        EXPECT_TRUE(desk::DiffersNear(last, now, d.Child()->mapFromScene(d.At(on)))) << "drawn thicker than before";
        last = now;
    }
}

// "Масштаб +" and then "Масштаб -" on a caption of the region, each followed by the
// region opened again by a new user (whose first load styles the sheets from the
// classifier): the caption keeps the height stepped to, in its record, and is drawn
// larger and then as before. Before, that load took the height from the caption's
// characteristics, where the step writes the height itself, and drew the caption at the
// largest height both times.
TEST(EditCommands, ScaleOfACaptionOutlivesANewUsersOpening) {
    DemoDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Child(), nullptr);
    TPnt on;
    TVObj* caption = CaptionInView(d, "91200000", &on);
    ASSERT_NE(caption, nullptr);
    const TPnt scrolledTo = caption->GetFirstPnt();
    const int number = caption->Number;
    const std::string sheet = caption->OwnerMap()->GetFileName();
    const int16_t height = caption->Style.PenWidth;
    const QImage before = desk::ViewImage(d.Child());
    const QPoint at = d.Child()->mapFromScene(d.At(on));
    auto inSheet = [&]() -> TVObj* {
        for (int i = 0; i < d.Region()->Size(); ++i)
            if (auto* m = dynamic_cast<TMap*>(d.Region()->At(i)); m && m->GetFileName() == sheet)
                return ObjectNumbered(m, number);
        return nullptr;
    };
    const struct {
        const char* entry;
        bool larger;
    } rows[] = {{"Масштаб +", true}, {"Масштаб -", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        TVObj* shown = inSheet();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(d.Pick(shown, on));
        d.Menu(shown, row.entry, on);
        EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
        const int16_t stepped = shown->Style.PenWidth;
        EXPECT_EQ(stepped > height, row.larger) << stepped;

        {
            QSettings settings(d.w->settingsPath, QSettings::IniFormat);
            settings.remove(QLatin1String(kRestyleKey));
        }
        ASSERT_TRUE(d.Reopen());
        ASSERT_TRUE(d.ScrollTo(scrolledTo));
        const TVObj* read = inSheet();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Style.PenWidth, stepped);
        EXPECT_EQ(StoredRecord(sheet, number).PenWidth, stepped);
        EXPECT_EQ(desk::DiffersNear(before, desk::ViewImage(d.Child()), at), row.larger);
    }
}

// "Отмена операции" after "Масштаб +" on a contour and on a caption (whose height is
// also kept in its characteristics) of the region: the object is drawn as before, its
// record is byte for byte what it was, and the region opened again by a new user (whose
// first load styles the sheets from the classifier) draws it so too. Before, the step
// stayed and nothing was said.
TEST(EditCommands, UndoTakesAScaleStepBack) {
    const struct {
        const char* name;
        const char* code;
        char kind;
    } rows[] = {{"contour", "22100000", '2'}, {"caption", "91200000", '4'}};
    DemoDesk d;
    ASSERT_NE(d.w, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(d.Child(), nullptr);
        // A contour in the view as the region opens; a caption the scroll bars bring into
        // view, picked on its text. The view then, nothing picked.
        TVObj* found = nullptr;
        TPnt on, scrolledTo;
        QImage before;
        if (row.kind == '4') {
            TVObj* caption = CaptionInView(d, row.code, &on);
            ASSERT_NE(caption, nullptr);
            scrolledTo = caption->GetFirstPnt();
            before = desk::ViewImage(d.Child());
            if (d.Pick(caption, on)) found = caption;
        } else {
            before = desk::ViewImage(d.Child());
            found = DrawnContour(d, &on, row.code, row.kind);
        }
        ASSERT_NE(found, nullptr);
        const TSignStyle style = found->Style;
        const int number = found->Number;
        const std::string sheet = found->OwnerMap()->GetFileName();
        const std::vector<unsigned char> record = StoredBytes(sheet, number);
        ASSERT_EQ(record.size(), 120u);
        const QPoint at = d.Child()->mapFromScene(d.At(on));
        const QImage picked = desk::ViewImage(d.Child());

        d.Menu(found, "Масштаб +", on);
        ASSERT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
        ASSERT_FALSE(found->Style == style);
        ASSERT_TRUE(desk::DiffersNear(picked, desk::ViewImage(d.Child()), at)) << "drawn larger";
        ASSERT_NE(StoredBytes(sheet, number), record);

        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.w->ui.otkatObjAct));
        EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
        EXPECT_TRUE(d.Status().startsWith(QString::fromUtf8("Операция  "))) << d.Status().toStdString();
        EXPECT_FALSE(d.Status().contains(QString::fromUtf8("не выполнена"))) << d.Status().toStdString();
        auto inSheet = [&]() -> TVObj* {
            for (int i = 0; i < d.Region()->Size(); ++i)
                if (auto* m = dynamic_cast<TMap*>(d.Region()->At(i)); m && m->GetFileName() == sheet)
                    return ObjectNumbered(m, number);
            return nullptr;
        };
        TVObj* live = inSheet();
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(live->Style.SignNumber, style.SignNumber);
        EXPECT_EQ(live->Style.PenWidth, style.PenWidth);
        EXPECT_EQ(StoredBytes(sheet, number), record);
        EXPECT_FALSE(desk::DiffersNear(before, desk::ViewImage(d.Child()), at)) << "drawn as before the step";

        {
            QSettings settings(d.w->settingsPath, QSettings::IniFormat);
            settings.remove(QLatin1String(kRestyleKey));
        }
        ASSERT_TRUE(d.Reopen());
        if (row.kind == '4') ASSERT_TRUE(d.ScrollTo(scrolledTo));
        TVObj* read = inSheet();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Style.SignNumber, style.SignNumber);
        EXPECT_EQ(read->Style.PenWidth, style.PenWidth);
        EXPECT_FALSE(desk::DiffersNear(before, desk::ViewImage(d.Child()), at)) << "drawn as before the step";
    }
}

// A contour and a forest selected with Ctrl, the forest last: a right click on the
// contour and "Масштаб +" draw the contour a step thicker, in its sheet's files too, and
// leave the forest; the selection stays. Before, the command stepped the object selected
// last, and on the forest said "Объект данного типа не обрабатывается".
TEST(EditCommands, ACommandOfOneObjectActsOnTheSelectedObjectRightClicked) {
    DemoDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Child(), nullptr);
    TReg* region = d.Region();
    ASSERT_NE(region, nullptr);
    // An object of the class the window shows drawn and the pick tool takes there.
    auto drawnAndPicked = [&](const char* code, char kind, TPnt* on) -> TVObj* {
        for (int i = 0; i < region->Size(); ++i)
            for (TVObj* o : ObjectsOf(dynamic_cast<TMap*>(region->At(i)), code, kind))
                if (const std::optional<TPnt> vertex = DrawnVertex(d, *o); vertex && d.Pick(o, *vertex)) {
                    *on = *vertex;
                    return o;
                }
        return nullptr;
    };
    TPnt onContour, onForest;
    TVObj* contour = drawnAndPicked("22100000", '2', &onContour);
    TVObj* forest = drawnAndPicked("71100000", '3', &onForest);
    ASSERT_NE(contour, nullptr);
    ASSERT_NE(forest, nullptr);
    ASSERT_EQ(contour->Style.SignNumber, 1);
    const TSignStyle forestStyle = forest->Style;
    const std::string contourSheet = contour->OwnerMap()->GetFileName();
    const std::string forestSheet = forest->OwnerMap()->GetFileName();
    const int contourNumber = contour->Number, forestNumber = forest->Number;

    ASSERT_TRUE(d.AddToSelection(contour, onContour));
    ASSERT_TRUE(d.AddToSelection(forest, onForest));
    ASSERT_EQ(d.Child()->selectedObjs.size(), 2);
    d.Menu(contour, "Масштаб +", onContour);
    EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
    EXPECT_EQ(contour->Style.SignNumber, 2);
    EXPECT_TRUE(forest->Style == forestStyle);
    EXPECT_EQ(d.Child()->selectedObjs.size(), 2) << "the selection stays";

    ASSERT_TRUE(d.Reopen());
    auto read = [&](const std::string& sheet, int number) -> TVObj* {
        for (int i = 0; i < d.Region()->Size(); ++i)
            if (auto* m = dynamic_cast<TMap*>(d.Region()->At(i)); m && m->GetFileName() == sheet)
                return ObjectNumbered(m, number);
        return nullptr;
    };
    const TVObj* contourRead = read(contourSheet, contourNumber);
    const TVObj* forestRead = read(forestSheet, forestNumber);
    ASSERT_NE(contourRead, nullptr);
    ASSERT_NE(forestRead, nullptr);
    EXPECT_EQ(contourRead->Style.SignNumber, 2);
    EXPECT_EQ(forestRead->Style.SignNumber, forestStyle.SignNumber);
}

// "Перемещение " on a forest, then "Удалить " of the forest's layer in "Слои карты"
// before the drag: the drag moves nothing, and the user is told "Операция не выполнена",
// not "Ошибка открытия файла " as before; the sheet's files are not written by it.
TEST(EditCommands, AMovePreparedForAnObjectWhoseLayerWasDeletedSaysItMovedNothing) {
    DemoDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Child(), nullptr);
    TMap* north = d.Sheet("N-36-029");
    ASSERT_NE(north, nullptr);
    TVObj* forest = nullptr;
    for (TVObj* o : ObjectsOf(north, "71100000", '3'))
        if (d.ScrollTo(o->GetFirstPnt()) && d.Pick(o)) {
            forest = o;
            break;
        }
    ASSERT_NE(forest, nullptr);
    const QPointF at = d.At(forest->GetFirstPnt());
    const QString layer = FromCp1251(forest->OwnerPlane()->GetName()).simplified();
    d.Menu(forest, "Перемещение ");
    ASSERT_EQ(d.Child()->modeEditTask, ModeEditTask::MoveObj);

    // The layer deleted with the dock's menu, "Да" to its question.
    if (!d.w->ui.layersAct->isChecked()) ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.w->ui.layersAct));
    d.w->layersDock->raise();
    QApplication::processEvents();
    d.w->layerDialog->SetPrompter(d.said);
    QTreeWidget* tree = d.w->layerDialog->Tree();
    const QList<QTreeWidgetItem*> rows = tree->findItems(layer, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << layer.toStdString();
    tree->scrollToItem(rows.front());
    d.said->answers.push_back(true);
    {
        apptest::MenuChoice choice(QStringLiteral("Удалить "));
        apptest::RightClick(tree->viewport(), tree->visualItemRect(rows.front()).center(), choice);
        ASSERT_TRUE(choice.chosen) << choice.shown.join('|').toStdString();
    }
    d.w->layerDialog->SetPrompter(nullptr);
    ASSERT_EQ(d.Boxes(), QStringList{QString::fromUtf8("Удалять слой?")});
    ASSERT_TRUE(d.Child()->selectedObjs.isEmpty());
    const QString sheet = PassportOf(north);
    desk::AgeSet(sheet);
    const auto files = desk::SetStamps(sheet);
    d.said->shown.clear();

    d.Send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    d.Send(QEvent::MouseMove, at + QPointF(30, 20), Qt::LeftButton);
    d.Send(QEvent::MouseButtonRelease, at + QPointF(30, 20), Qt::LeftButton);
    EXPECT_EQ(d.Boxes().join('|').toStdString(), "Операция не выполнена");
    EXPECT_EQ(d.Child()->modeEditTask, ModeEditTask::NoEdit);
    EXPECT_TRUE(desk::SetStamps(sheet) == files) << "the sheet's files were written";
}

// ---------------------------------------------------------------------------------------
// The real sheet K-37-007

// The commands on a copy of the converted real sheet, opened alone in a map window;
// skipped without the shared sheet.
class RealSheetCommands : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RealSheetThere()) GTEST_SKIP() << "real SXF sheet not found: " << RealSheetSxf();
    }
    // A fresh desk on a fresh copy of the sheet; false when it did not open.
    bool Open() {
        desk.reset();
        desk = std::make_unique<DemoDesk>(Opened::RealSheet);
        sheet = desk->w && desk->Child() ? dynamic_cast<TF20Map*>(desk->MainMap()) : nullptr;
        return sheet != nullptr;
    }
    std::unique_ptr<DemoDesk> desk;
    TF20Map* sheet = nullptr;
};

// A caption of the real sheet reaches 200 m beyond its frame's east edge and stretches
// the sheet. Deleted with the menu, it stretches it no longer: the sheet ends where its
// live objects end and so does the window's scrollable extent, at once, as when the
// sheet is opened again.
TEST_F(RealSheetCommands, ADeletedObjectNoLongerStretchesTheSheet) {
    ASSERT_TRUE(Open());
    DemoDesk& d = *desk;
    // The easternmost object, and how far east the others reach.
    TVObj* widest = nullptr;
    double othersEast = sheet->SheetRect.x2;
    for (int i = 0; i < sheet->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(sheet->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted && !o->Bounds.IsEmpty()) {
                    if (widest && o->Bounds.x2 > widest->Bounds.x2) std::swap(o, widest);
                    if (!widest) {
                        widest = o;
                        continue;
                    }
                    othersEast = std::max(othersEast, o->Bounds.x2);
                }
    ASSERT_NE(widest, nullptr);
    ASSERT_EQ(widest->Kind, kKindText);
    ASSERT_EQ(sheet->Bounds.x2, widest->Bounds.x2);
    ASSERT_GT(widest->Bounds.x2, othersEast + 100);
    auto sceneX = [&d](double x) {
        double sx = 0, sy = 0;
        d.Child()->MapToScene(x, 0, &sx, &sy);
        return sx;
    };

    // A press inside the caption's text box, brought into view with the scroll bars.
    const std::vector<double> box = ReadAllMetric(*widest);
    ASSERT_GE(box.size(), 8u);
    TPnt inside(0, 0);
    for (size_t i = 0; i + 1 < box.size(); i += 2) inside = TPnt(inside.X + box[i], inside.Y + box[i + 1]);
    inside = TPnt(inside.X / double(box.size() / 2), inside.Y / double(box.size() / 2));
    ASSERT_TRUE(d.ScrollTo(inside));
    ASSERT_TRUE(d.Pick(widest, inside));
    d.Menu(widest, "Удаление ", inside);
    EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
    ASSERT_TRUE(widest->Deleted);
    EXPECT_EQ(sheet->Bounds.x2, othersEast);
    EXPECT_NEAR(d.Child()->scene->sceneRect().right(), sceneX(othersEast), 1e-6);
    const TRectD afterDeletion = sheet->Bounds;

    ASSERT_TRUE(d.Reopen());
    const TMap* again = d.MainMap();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Bounds, afterDeletion);
    EXPECT_NEAR(d.Child()->scene->sceneRect().right(), sceneX(othersEast), 1e-6);
}

// An isobath of the real sheet lies in "Гидрография". With that layer active,
// "Перенос в активный слой" moves nothing and says why, naming the layer, and the
// sheet's files stay as they were. With "Растительность" active, it moves and the
// status bar names the layer it went into (drawn beneath the sea, where the line is no
// longer seen); asked once more, the command says it is there already.
TEST_F(RealSheetCommands, TransferIntoTheActiveLayerSaysWhatBecameOfTheObject) {
    ASSERT_TRUE(Open());
    DemoDesk& d = *desk;
    const QString notThere = QString::fromUtf8("Операция не выполнена: объект уже находится в активном слое «%1»");

    TPlane* water = ActivateLayer(sheet, "30000000");
    ASSERT_NE(water, nullptr);
    TVObj* isobath = PickFirst(d, sheet, "31310000", '2');
    ASSERT_NE(isobath, nullptr);
    ASSERT_EQ(isobath->OwnerPlane(), water);
    desk::AgeSet(d.opened);
    const auto files = desk::SetStamps(d.opened);
    const int live = LiveCount(sheet);
    d.Menu(isobath, "Перенос в активный слой");
    EXPECT_EQ(d.Boxes(), QStringList{notThere.arg(QString::fromUtf8("Гидрография"))});
    EXPECT_FALSE(isobath->Deleted);
    EXPECT_TRUE(desk::SetStamps(d.opened) == files) << "the sheet's files were written";

    TPlane* vegetation = ActivateLayer(sheet, "70000000");
    ASSERT_NE(vegetation, nullptr);
    const int vegetationBefore = vegetation->Size();
    ASSERT_TRUE(d.Pick(isobath));
    d.Menu(isobath, "Перенос в активный слой");
    EXPECT_EQ(d.Boxes().size(), 1) << d.Boxes().join('|').toStdString();
    EXPECT_TRUE(isobath->Deleted);
    EXPECT_EQ(LiveCount(sheet), live);
    ASSERT_EQ(vegetation->Size(), vegetationBefore + 1);
    auto* moved = dynamic_cast<TVObj*>(vegetation->At(vegetation->Size() - 1));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->Code.str(), "31310000");
    EXPECT_EQ(d.Status(), QString::fromUtf8("Перенесено в слой «Растительность» объектов: 1"));

    ASSERT_TRUE(d.Pick(moved));
    d.Menu(moved, "Перенос в активный слой");
    EXPECT_EQ(d.Boxes().value(1), notThere.arg(QString::fromUtf8("Растительность")));
    EXPECT_FALSE(moved->Deleted);
}

// "Вставка(тиражирование)" of an isobath with "Растительность" active: the copy lies on
// the isobath, in a layer drawn beneath the sea. The copy is what the window then
// shows highlighted, over every layer, and the status bar says where it went; reopened,
// the copy is in the sheet's files.
TEST_F(RealSheetCommands, ReplicationShowsTheCopyAndSaysWhereItWent) {
    ASSERT_TRUE(Open());
    DemoDesk& d = *desk;
    TPlane* vegetation = ActivateLayer(sheet, "70000000");
    ASSERT_NE(vegetation, nullptr);
    TVObj* isobath = PickFirst(d, sheet, "31310000", '2');
    ASSERT_NE(isobath, nullptr);
    const int live = LiveCount(sheet), before = vegetation->Size();
    const int isobaths = int(ObjectsOf(sheet, "31310000", '2').size());

    d.Menu(isobath, "Вставка(тиражирование)");
    EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
    ASSERT_EQ(vegetation->Size(), before + 1);
    auto* copy = dynamic_cast<TVObj*>(vegetation->At(vegetation->Size() - 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Code.str(), "31310000");
    EXPECT_EQ(LiveCount(sheet), live + 1);
    EXPECT_EQ(d.Status(), QString::fromUtf8("Вставлено в слой «Растительность» объектов: 1"));
    ASSERT_EQ(d.Child()->selectedObjs.size(), 1);
    auto* shown = dynamic_cast<TVObj*>(d.Child()->selectedObjs.front());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Number, copy->Number);

    ASSERT_TRUE(d.Reopen());
    ASSERT_NE(d.MainMap(), nullptr);
    EXPECT_EQ(int(ObjectsOf(d.MainMap(), "31310000", '2').size()), isobaths + 1);
}

// "Фильтрация" and the quick edit's "Отфильтровать " on a river of the real sheet whose
// every point stands further from the line than the tolerance: the user is told that
// no point was removed, with the tolerance, and the sheet's files stay byte for byte
// as they were; the river keeps its number.
TEST_F(RealSheetCommands, FilteringThatRemovesNothingSaysSoAndWritesNothing) {
    const QuickEditRow rows[] = {
        {"Фильтрация", "edmapFilterObjAct", {"Выполнить "}, "Фильтрация не удалила ни одной точки (допуск 0.5 м)"},
        {"Отфильтровать", "edmapQwicEditObjAct", {"Отфильтровать ", "Выполнить "},
         "Фильтрация не удалила ни одной точки (допуск 0.5 пикс.)"},
    };
    for (const QuickEditRow& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(Open());
        DemoDesk& d = *desk;
        const double tolerance = d.Child()->editEngine->FilteringCenz;
        ASSERT_EQ(tolerance, 0.5);
        // A river in view whose points the thinning in map units keeps.
        TVObj* river = nullptr;
        for (TVObj* o : ObjectsOf(sheet, "31140000", '2')) {
            std::vector<double> xy = ReadAllMetric(*o);
            if (!sheet->IsInView(o) || xy.size() < 6) continue;
            std::vector<int> work(xy.size() * 2);
            int count = int(xy.size());
            double tol = tolerance;
            SimplifyPolyline(work.data(), xy.data(), &count, &tol);
            if (count == int(xy.size())) {
                river = o;
                break;
            }
        }
        ASSERT_NE(river, nullptr);
        // The quick edit thins on the screen: zoomed in on the river (Ctrl and the wheel)
        // until its points lie more than the tolerance apart there too.
        auto keptOnScreen = [&] {
            QVector<QPointF> scene;
            const std::vector<double> xy = ReadAllMetric(*river);
            for (size_t i = 0; i + 1 < xy.size(); i += 2) scene.append(d.At(TPnt(xy[i], xy[i + 1])));
            return quickedit::ThinPoints(scene, tolerance).size() == scene.size();
        };
        for (int i = 0; i < 8 && !keptOnScreen(); ++i) ASSERT_TRUE(d.Zoom(river->GetFirstPnt(), 1));
        ASSERT_TRUE(keptOnScreen());
        const int number = river->Number, last = sheet->LastNumber;
        desk::AgeSet(d.opened);
        const auto files = desk::SetStamps(d.opened);

        ASSERT_TRUE(d.QuickEdit(river, r.action, r.items));
        EXPECT_EQ(d.Boxes(), QStringList{QString::fromUtf8(r.said)});
        EXPECT_FALSE(river->Deleted);
        EXPECT_EQ(river->Number, number);
        EXPECT_EQ(sheet->LastNumber, last);
        EXPECT_TRUE(desk::SetStamps(d.opened) == files) << "the sheet's files were written";
    }
}

// The SXF label templates of the real sheet come as captions laid out by their template
// item (kind '7'): the ford's "6 / 0.5 Т" of class 92172000, the bridge's "ЖБ 185-6 / 40"
// of class 92170000. Each is drawn where its box lies, and "Идентификация" with a click on
// its drawn text picks it, as a click on any caption picks that caption: the object
// information dialog lists it among the objects under the click and it becomes the
// picked object, which "Справка " then shows.
TEST_F(RealSheetCommands, TemplateCaptionIsDrawnAndPickedAtItsText) {
    const struct {
        const char* code;
        int index;  // among the sheet's captions of the class
    } rows[] = {{"92172000", 0}, {"92170000", 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        ASSERT_TRUE(Open());
        DemoDesk& d = *desk;
        // The program's own chooser: the object information dialog.
        d.Child()->SetObjectChooser(ObjInfoChooser());
        const std::vector<TVObj*> captions = ObjectsOf(sheet, r.code, '7');
        ASSERT_GT(int(captions.size()), r.index);
        TVObj* caption = captions[size_t(r.index)];
        const std::vector<double> box = ReadAllMetric(*caption);
        ASSERT_TRUE(ZoomOntoBox(d, box));
        auto screenBox = [&] { return ScreenBox(d, box); };

        // The caption's ink: what the map shows in its box with it and without it.
        auto shot = [&] {
            d.Child()->RefreshMap();
            QApplication::processEvents();
            return d.Child()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        caption->Visible = 0;
        const QImage without = shot();
        caption->Visible = 1;
        const QImage with = shot();
        const QRect inBox = screenBox().intersected(d.Child()->viewport()->rect());
        const QPoint middle = inBox.center();
        std::optional<QPoint> ink;
        int inked = 0;
        for (int y = inBox.top(); y <= inBox.bottom(); ++y)
            for (int x = inBox.left(); x <= inBox.right(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    ++inked;
                    if (!ink || (QPoint(x, y) - middle).manhattanLength() < (*ink - middle).manhattanLength())
                        ink = QPoint(x, y);
                }
        ASSERT_GE(inked, 20) << "the caption is drawn in its box";

        // "Идентификация" and a click on the ink: the dialog steps to the caption and
        // takes it.
        for (int i = 0; i < 2 && d.Child()->modeFun != ModeFun::PickObjects; ++i)
            d.Act("identObjAct")->trigger();
        const QString wanted = QString::number(caption->Number);
        QStringList listed;  // the codes the dialog showed
        {
            apptest::DialogAnswer<QDialogObjInfo> chooser([&](QDialogObjInfo& dialog) {
                listed << dialog.lineEd_klk->text();
                while (dialog.lineEd_nom->text() != wanted && dialog.pushButton_next->isEnabled()) {
                    QTest::mouseClick(dialog.pushButton_next, Qt::LeftButton);
                    listed << dialog.lineEd_klk->text();
                }
                if (dialog.lineEd_nom->text() == wanted)
                    QTest::mouseClick(dialog.pushButton_Vibor, Qt::LeftButton);
            });
            d.Click(d.Child()->mapToScene(*ink));
        }
        auto* picked = dynamic_cast<TVObj*>(d.Child()->currentObj.get());
        ASSERT_NE(picked, nullptr) << "listed: " << listed.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(picked->Number, caption->Number)
            << "listed: " << listed.join(QLatin1Char(' ')).toStdString();

        // "Справка " of the right-click menu there shows the caption.
        QString number, code;
        apptest::DialogAnswer<QDialogObjInfo> info([&](QDialogObjInfo& dialog) {
            number = dialog.lineEd_nom->text();
            code = dialog.lineEd_klk->text();
        });
        d.menus->choose = QString::fromUtf8("Справка ");
        d.Click(d.Child()->mapToScene(*ink), Qt::RightButton);
        EXPECT_EQ(info.answered, 1);
        EXPECT_EQ(number.toStdString(), wanted.toStdString());
        EXPECT_EQ(code.toStdString(), r.code);
    }
}

// "Масштаб +" and "Масштаб -" on a point sign of the real sheet: it takes no step, and
// the user is told so; the sheet's files stay as they were.
TEST_F(RealSheetCommands, ScaleOfAPointSignIsRefused) {
    ASSERT_TRUE(Open());
    DemoDesk& d = *desk;
    TVObj* point = nullptr;
    for (TVObj* o : ObjectsOf(sheet, "31320000", kKindPoint)) {
        const QPoint at = d.Child()->mapFromScene(d.At(o->GetFirstPnt()));
        if (d.Child()->viewport()->rect().contains(at) && d.Pick(o)) {
            point = o;
            break;
        }
    }
    ASSERT_NE(point, nullptr);
    const TSignStyle style = point->Style;
    desk::AgeSet(d.opened);
    const auto files = desk::SetStamps(d.opened);
    for (const char* entry : {"Масштаб +", "Масштаб -"}) {
        SCOPED_TRACE(entry);
        d.said->shown.clear();
        d.Menu(point, entry);
        EXPECT_EQ(d.Boxes(), QStringList{QString::fromUtf8("Объект данного типа не обрабатывается")});
        EXPECT_TRUE(point->Style == style);
    }
    EXPECT_TRUE(desk::SetStamps(d.opened) == files) << "the sheet's files were written";
}

// A height caption of the demo region ("249" and the like, class 91200000, kept as a
// base line of two points, with the hill's height point just beside it): a click at the
// top or the foot of its figures, at either end or in the middle picks the caption, and
// "Удаление " then deletes the caption and nothing else.
TEST(EditCommands, ACaptionIsPickedAnywhereOnItsText) {
    DemoDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Child(), nullptr);
    // The first one the scroll bars bring into view.
    TVObj* caption = nullptr;
    for (int i = 0; !caption && i < d.Region()->Size(); ++i)
        for (TVObj* o : ObjectsOf(dynamic_cast<TMap*>(d.Region()->At(i)), "91200000", '4'))
            if (!caption && d.ScrollTo(o->GetFirstPnt())) caption = o;
    ASSERT_NE(caption, nullptr);
    ASSERT_EQ(ReadAllMetric(*caption).size(), 4u) << "a base line of two points";
    const QString sheetName = QFileInfo(PassportOf(caption->OwnerMap())).completeBaseName();

    const std::vector<QPoint> ink = InkOf(d, caption);
    ASSERT_GE(ink.size(), 20u) << "the caption is drawn";
    std::set<int> live;
    PickEverywhereThenDelete(d, caption, ClicksAcross(ink), &live);

    ASSERT_TRUE(d.Reopen());
    EXPECT_EQ(LiveNumbers(d.Sheet(sheetName.toUtf8().constData())), live) << "reopened";
}

// The captions the real sheet lays out by a template (kind '7': the ford's "6 / 0.5 Т"
// of class 92172000, a bridge's "ЖБ 185-6 / 40" of class 92170000) are written in two
// lines, beyond the box their metric gives. A click at the top of the text (its upper
// line), at its foot (the lower line), at either end or in the middle picks the
// caption, and "Удаление " at the top deletes the caption and nothing else (before, the
// upper line picked the object beneath, which the command then deleted).
TEST_F(RealSheetCommands, TemplateCaptionIsPickedOnEachOfItsLines) {
    const struct {
        const char* code;
        int index;  // among the sheet's captions of the class
    } rows[] = {{"92172000", 0}, {"92170000", 3}};
    ASSERT_TRUE(Open());
    DemoDesk& d = *desk;
    std::set<int> live;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        const std::vector<TVObj*> captions = ObjectsOf(sheet, r.code, '7');
        ASSERT_GT(int(captions.size()), r.index);
        TVObj* caption = captions[size_t(r.index)];
        ASSERT_TRUE(ZoomOntoBox(d, ReadAllMetric(*caption)));
        const std::vector<QPoint> ink = InkOf(d, caption);
        ASSERT_GE(ink.size(), 20u) << "the caption is drawn";
        PickEverywhereThenDelete(d, caption, ClicksAcross(ink), &live);
    }
    ASSERT_TRUE(d.Reopen());
    EXPECT_EQ(LiveNumbers(d.MainMap()), live) << "reopened";
}

// The point signs of the demo region as the window shows them, on each of its four
// sheets (a settlement's sign or a height point), brought into view with the scroll bars
// at the scale the region opens at, then zoomed out and zoomed in (Ctrl and the wheel),
// where the window draws its signs smaller or larger. A click on any part of a sign's
// drawn image (its top, foot, both ends, middle) picks it, a click a few pixels beyond it
// does not; zoomed in, "Удаление " at the top of the sign then deletes that sign and
// nothing else, in the region reopened too. Before, a sign was tested against
// its library frame at the size the region's scale gives it whatever the scale shown:
// the outer part of a sign drawn larger (and the rim of one drawn at that scale) picked
// the object beneath, which the command then deleted. (The view the region opens at
// shows no point sign within the test screen's 800 pixels that the window draws.)
TEST(EditCommands, APointSignIsPickedAnywhereOnItsImageInEveryView) {
    struct View {
        const char* name;
        int notches;  // of Ctrl and the wheel from the scale the region opens at
    };
    const View views[] = {{"scrolled", 0}, {"zoomed out", -2}, {"zoomed in", 2}};
    // Of each sheet a settlement's sign or a height point.
    const struct {
        const char* sheet;
        const char* code;
    } cases[] = {{"N-36-029", "41200000"},
                 {"N-36-030", "21300000"},
                 {"N-36-041", "21300000"},
                 {"N-36-042", "41200000"}};
    DemoDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Child(), nullptr);
    // The window's picture is as large as the screen (the test screen is 800 pixels
    // square): a window within it shows the picture wherever it is scrolled to.
    d.w->resize(760, 640);
    QApplication::processEvents();
    MapChild* child = d.Child();
    const QRect view = child->viewport()->rect();
    ASSERT_LE(view.width(), 800);
    ASSERT_LE(view.height(), 800);

    // The sign of the class nearest the sheet's middle, which the scroll bars bring into
    // view.
    std::vector<TVObj*> signs;
    for (const auto& c : cases) {
        TMap* sheet = d.Sheet(c.sheet);
        ASSERT_NE(sheet, nullptr) << c.sheet;
        const TPnt middle = sheet->Bounds.Center();
        const std::vector<TVObj*> all = ObjectsOf(sheet, c.code, '1');
        ASSERT_FALSE(all.empty()) << c.sheet << " " << c.code;
        signs.push_back(*std::min_element(all.begin(), all.end(), [&](const TVObj* a, const TVObj* b) {
            return std::hypot(a->GetFirstPnt().X - middle.X, a->GetFirstPnt().Y - middle.Y) <
                   std::hypot(b->GetFirstPnt().X - middle.X, b->GetFirstPnt().Y - middle.Y);
        }));
    }
    auto sheetOf = [](const TVObj* o) {
        return QFileInfo(PassportOf(o->OwnerMap())).completeBaseName().toStdString();
    };

    std::map<std::string, std::set<int>> live;  // by sheet, after the deletions
    int level = 0, cells = 0;
    for (const View& v : views) {
        const bool last = &v == &views[std::size(views) - 1];
        if (v.notches != level) {
            // About the row's first sign, the rest a few pages of the scroll bars away.
            ASSERT_TRUE(d.ScrollTo(signs.front()->GetFirstPnt()));
            ASSERT_TRUE(d.Zoom(signs.front()->GetFirstPnt(), v.notches - level)) << v.name;
            level = v.notches;
        }
        for (TVObj* sign : signs) {
            SCOPED_TRACE(std::string(v.name) + ": " + sheetOf(sign) + " " + sign->Code.str() + " #" +
                         std::to_string(sign->Number));
            ASSERT_TRUE(d.ScrollTo(sign->GetFirstPnt()));
            const std::vector<QPoint> ink = InkOf(d, sign);
            ASSERT_GE(ink.size(), 4u) << "the sign is drawn";
            ++cells;
            if (last) {
                PickEverywhereThenDelete(d, sign, ClicksAcross(ink), &live[sheetOf(sign)]);
                continue;
            }
            for (const auto& [place, pixel] : ClicksAcross(ink)) {
                EXPECT_TRUE(d.Pick(sign, MapPointAt(d, pixel))) << place;
            }
            const QRect box = BoxOf(ink);
            EXPECT_FALSE(d.Pick(sign, MapPointAt(d, QPoint(box.right() + 6, box.center().y()))))
                << "picked 6 pixels beyond its right end";
        }
    }
    EXPECT_EQ(cells, int(std::size(views) * signs.size()));
    ASSERT_EQ(live.size(), std::size(cases));

    ASSERT_TRUE(d.Reopen());
    for (const auto& [name, numbers] : live)
        EXPECT_EQ(LiveNumbers(d.Sheet(name.c_str())), numbers) << name << ", reopened";
}

}  // namespace test_editcommands_cases
