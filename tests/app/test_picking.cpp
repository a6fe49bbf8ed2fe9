// Picking objects on the demo region with "Идентификация", driven as the user drives it
// (presses on the map window's viewport, menus clicked, keys sent to the window):
// - the object picked outlives the pick list that held it: the list emptied by the tool
//   switched off from the menu, with Ctrl+A or with its tool bar button, by a measuring
//   task or the heights read-out, by a raster removed in "Список карт", and then the
//   object used (under the checked build a read of a freed object ends the program);
// - a pick leaves every object drawn; the Delete key ends the pick of what it deleted,
//   and the keys act on nothing the screen no longer shows picked;
// - the selection menu acts on the object right-clicked, not on a selection left from
//   before (the copy "Вставка(тиражирование)" leaves selected), and the sheets opened
//   again hold what it did;
// - a copy placed with "Вставка в точку" answers as any other object, and a cut placed so
//   is told and left selected where it went.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/brevane.h"
#include "demoworld.h"
#include "editengine/tmapeditor.h"
#include "filedialoganswers.h"
#include "inspect/qdialogobjinfo.h"
#include "inspect/windowlayer.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "menuclicks.h"
#include "model/tf20map.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"
#include "support/scriptedprompter.h"

namespace test_picking_cases {

namespace {

using apptest::DialogAnswer;
using apptest::MenuChoice;

constexpr const char* kForestCode = "71100000";

// The demo data as written, copied for every desk (a desk changes its files).
const apptest::DemoWorld& Written() {
    static const apptest::DemoWorld world("picking_written");
    return world;
}

// The program on demo data of its own, the region opened in one map window.
struct PickDesk {
    apptest::DemoWorld demo{"picking", Written()};
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* said = nullptr;  // owned by the main window
    MapChild* child = nullptr;
    QPoint forest{-1, -1};  // a viewport point where the pick hits one forest alone
    int forestNumber = 0;
    TMap* forestSheet = nullptr;

    PickDesk() {
        auto script = std::make_unique<TScriptedPrompter>();
        said = script.get();
        w = demo.StartWindow(std::move(script), QSize(1000, 800));
        if (!w) return;
        child = apptest::OpenMap(*w, demo.Region());
        if (!child) return;
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        FindLoneForest();
    }
    ~PickDesk() {
        if (!w) return;
        w->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
        w.reset();
    }
    bool Ready() const { return child && forest.x() >= 0; }
    QAction* Act(const char* name) const { return w->ui.ActionByName(QLatin1String(name)); }

    // Near the middle of the viewport, the first point of a 15-pixel grid whose hits
    // pass `want`; (-1, -1) when none does.
    QPoint FindPoint(const std::function<bool(const std::vector<std::shared_ptr<TObj>>&)>& want) {
        const QRect room = child->viewport()->rect().adjusted(20, 20, -20, -20);
        const QPoint centre = room.center();
        QPoint found(-1, -1);
        for (int ring = 0; ring < 30 && found.x() < 0; ++ring)
            for (int dy = -ring; dy <= ring && found.x() < 0; ++dy)
                for (int dx = -ring; dx <= ring && found.x() < 0; ++dx) {
                    if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                    const QPoint at = centre + QPoint(dx, dy) * 15;
                    if (!room.contains(at)) continue;
                    child->adminMaps->IdentifyAt(child->mapToScene(at), true);
                    if (want(child->adminMaps->hits)) found = at;
                }
        child->adminMaps->ClearHits();
        return found;
    }
    // A point where the hit test finds one forest and nothing else (so a pick takes it
    // without asking).
    void FindLoneForest() {
        forest = FindPoint([this](const std::vector<std::shared_ptr<TObj>>& hits) {
            const auto* hit = hits.size() == 1 ? dynamic_cast<const TVObj*>(hits.front().get()) : nullptr;
            if (!IsForest(hit)) return false;
            forestNumber = hit->Number;
            forestSheet = hit->OwnerMap();
            return true;
        });
    }
    static bool IsForest(const TVObj* obj) {
        return obj && obj->Code.str() == kForestCode && obj->Kind == '3';
    }
    // The forest's own object in its sheet.
    TVObj* Forest() const { return forestSheet ? forestSheet->FindObjectByNumber(forestNumber) : nullptr; }

    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // A dialog that came and went may have left no window active: the shortcuts
        // belong to the main window.
        QApplication::setActiveWindow(w.get());
        QTest::keyClick(w.get(), Qt::Key(key), mods);
        QApplication::processEvents();
    }
    // "Идентификация" switched on with Ctrl+A and the forest clicked.
    bool PickForest() {
        if (child->modeFun != ModeFun::PickObjects) Key(Qt::Key_A, Qt::ControlModifier);
        if (child->modeFun != ModeFun::PickObjects) return false;
        QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, forest);
        return child->adminMaps->hits.size() == 1;
    }
    // The tool bar button of an action.
    QToolButton* ButtonOf(QAction* action) const {
        for (QToolBar* bar : w->findChildren<QToolBar*>())
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action)); b && b->isVisible())
                return b;
        return nullptr;
    }
    // "Справка " of the right-click menu at the point: the number the information
    // dialog shows; empty when no menu or no dialog came.
    QString ReferenceAt(QPoint at) {
        QString number;
        DialogAnswer<QDialogObjInfo> info([&number](QDialogObjInfo& d) { number = d.lineEd_nom->text(); });
        MenuChoice choice(QStringLiteral("Справка "));
        apptest::RightClick(child->viewport(), at, choice);
        return number;
    }
    QString ForestNumber() const { return QString::number(forestNumber); }
    // Ctrl and a notch of the wheel at the point, up (1) or down (-1), as the user zooms;
    // false when the window did not zoom.
    bool Wheel(QPoint at, int notch) {
        const double scale = child->displayScale;
        QWheelEvent e(QPointF(at), QPointF(child->viewport()->mapToGlobal(at)), QPoint(),
                      QPoint(0, 120 * notch), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(child->viewport(), &e);
        return apptest::SpinUntil([&] { return child->displayScale != scale; }, 20000);
    }
    // A notch up and one down: the map is drawn anew, about where it was once a first
    // such pair at the same point has settled the view.
    void Redraw() {
        const QPoint centre = child->viewport()->rect().center();
        ASSERT_TRUE(Wheel(centre, 1));
        ASSERT_TRUE(Wheel(centre, -1));
    }
    // The map window's viewport as the screen shows it, once the events waiting are done:
    // what was last painted there, not a fresh rendering.
    QImage Shot() const {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        const QPoint at = child->viewport()->mapTo(w.get(), QPoint(0, 0));
        const QSize size = child->viewport()->size();
        return w->screen()
            ->grabWindow(w->winId(), at.x(), at.y(), size.width(), size.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

struct Sequence {
    const char* name;
    // What the user does after the pick; false when a step did not come about.
    std::function<bool(PickDesk&)> act;
    // What is then expected of the picked forest.
    std::function<void(PickDesk&)> check;
};

// The picked forest is still the one the selection menu acts on: "Справка " shows it.
void ReferenceShowsTheForest(PickDesk& d) {
    EXPECT_EQ(d.ReferenceAt(d.forest), d.ForestNumber());
}

}  // namespace

// The eight sequences: each empties the pick list while the forest picked from it stays
// the window's current object, then uses that object. The program goes on, and the
// command acts on the forest the user picked.
TEST(Picking, TheObjectPickedOutlivesThePickList) {
    const Sequence sequences[] = {
        {"Справка, Esc, Идентификация from the menu",
         [](PickDesk& d) {
             DialogAnswer<QDialogObjInfo> esc(
                 [](QDialogObjInfo& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
             MenuChoice reference(QStringLiteral("Справка "));
             apptest::RightClick(d.child->viewport(), d.forest, reference);
             if (!reference.chosen || esc.answered != 1) return false;
             return apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("identObjAct")) &&
                    d.child->modeFun == ModeFun::None;
         },
         ReferenceShowsTheForest},
        {"Ctrl+A",
         [](PickDesk& d) {
             d.Key(Qt::Key_A, Qt::ControlModifier);
             return d.child->modeFun == ModeFun::None;
         },
         ReferenceShowsTheForest},
        {"the tool bar's Идентификация",
         [](PickDesk& d) {
             QToolButton* button = d.ButtonOf(d.Act("identObjAct"));
             if (!button) return false;
             QTest::mouseClick(button, Qt::LeftButton);
             return d.child->modeFun == ModeFun::None;
         },
         ReferenceShowsTheForest},
        {"Измерения, Азимут",
         [](PickDesk& d) {
             return apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("horizontAngleAct")) &&
                    d.child->modeFunTask == ModeFunTask::HorizontAngle;
         },
         ReferenceShowsTheForest},
        {"Высота (Ctrl+H)",
         [](PickDesk& d) {
             d.Key(Qt::Key_H, Qt::ControlModifier);
             return d.Act("hightAct")->isChecked() && d.child->modeFun == ModeFun::None;
         },
         ReferenceShowsTheForest},
        {"Ctrl+A, Delete",
         [](PickDesk& d) {
             d.Key(Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(d.child, Qt::Key_Delete);
             return d.child->modeFun == ModeFun::None;
         },
         [](PickDesk& d) {
             // The screen no longer shows the forest picked: Delete leaves it.
             ASSERT_NE(d.Forest(), nullptr);
             EXPECT_FALSE(d.Forest()->Deleted);
             ReferenceShowsTheForest(d);
         }},
        {"Удаление, pick, Ctrl+A, a click on the map",
         [](PickDesk& d) {
             // The edit mode is chosen first; it switches the pick tool on itself.
             if (!apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("delObjAct"))) return false;
             if (d.child->modeEditTask != ModeEditTask::DelObj || !d.PickForest()) return false;
             d.Key(Qt::Key_A, Qt::ControlModifier);
             QTest::mouseClick(d.child->viewport(), Qt::LeftButton, {},
                               d.child->viewport()->rect().topLeft() + QPoint(30, 30));
             return d.child->modeFun == ModeFun::None;
         },
         [](PickDesk& d) {
             MenuChoice run(QStringLiteral("Выполнить "));
             apptest::RightClick(d.child->viewport(), d.forest, run);
             EXPECT_TRUE(run.chosen) << run.shown.join('|').toStdString();
             ASSERT_NE(d.Forest(), nullptr);
             EXPECT_TRUE(d.Forest()->Deleted) << "the forest picked is the one deleted";
         }},
        {"a raster removed in Список карт",
         [](PickDesk& d) {
             // The raster was added before the pick (Alt+D); its row is removed after it.
             QTableWidget* table = d.w->mapList->layerWidget;
             int row = -1;
             for (int r = 0; r < table->rowCount(); ++r)
                 if (table->item(r, 1) && table->item(r, 1)->text().contains(QLatin1String("_scan"))) row = r;
             if (row < 0) return false;
             const int maps = d.child->adminMaps->Count();
             MenuChoice remove(QStringLiteral("Удалить"));
             apptest::RightClick(table->viewport(), table->visualItemRect(table->item(row, 1)).center(),
                                 remove);
             return remove.chosen && d.child->adminMaps->Count() == maps - 1;
         },
         [](PickDesk& d) {
             // The stack changed: the window's task state, the pick with it, is reset.
             EXPECT_EQ(d.child->currentObj, nullptr);
             ASSERT_TRUE(d.PickForest());
             ReferenceShowsTheForest(d);
         }},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        PickDesk d;
        ASSERT_TRUE(d.Ready());
        if (std::string(s.name).find("raster") != std::string::npos) {
            apptest::FileDialogAnswers answers({QString::fromStdString(d.demo.demo.raster)});
            d.Key(Qt::Key_D, Qt::AltModifier);
            ASSERT_EQ(d.child->adminMaps->Count(), 2) << "the raster was not added";
            if (!d.w->mapList->isVisible()) d.Key(Qt::Key_M, Qt::ControlModifier);  // "Список карт"
            ASSERT_TRUE(d.w->mapList->isVisible());
        }
        if (d.child->modeEditTask == ModeEditTask::NoEdit) ASSERT_TRUE(d.PickForest());
        ASSERT_TRUE(s.act(d));
        ASSERT_TRUE(d.child->adminMaps->hits.empty()) << "the pick list was not emptied";
        s.check(d);
    }
}

// The pixels of the picture within 40 of the point that are not white: what is drawn
// there.
int Inked(const QImage& shot, QPoint at) {
    int n = 0;
    for (int y = at.y() - 40; y <= at.y() + 40; ++y)
        for (int x = at.x() - 40; x <= at.x() + 40; ++x)
            if (shot.valid(x, y) && shot.pixel(x, y) != qRgb(255, 255, 255)) ++n;
    return n;
}

// A pick of a forest alone, and one where the press hits a forest among other objects
// and the information dialog chooses it ("Выбор", the other hits hidden): the pick is
// drawn; the tool switched off, the screen shows the picture of before the pick (the
// highlight stayed there until something else repainted); the map drawn anew (zoomed in
// and back), everything about the point is drawn as before.
TEST(Picking, APickLeavesEveryObjectDrawn) {
    PickDesk d;
    ASSERT_TRUE(d.Ready());
    auto redraw = [&d] { d.Redraw(); };
    auto crowdedForest = [](const std::vector<std::shared_ptr<TObj>>& hits) {
        return hits.size() > 1 && std::any_of(hits.begin(), hits.end(), [](const std::shared_ptr<TObj>& h) {
                   return PickDesk::IsForest(dynamic_cast<const TVObj*>(h.get()));
               });
    };
    for (const bool alone : {true, false}) {
        SCOPED_TRACE(alone ? "a forest alone" : "a forest chosen among other objects");
        redraw();
        d.FindLoneForest();
        const QPoint at = alone ? d.forest : d.FindPoint(crowdedForest);
        ASSERT_GE(at.x(), 0) << "no such forest in view";
        const QImage before = d.Shot();
        DialogAnswer<QDialogObjInfo> choose([](QDialogObjInfo& dialog) {
            while (!PickDesk::IsForest(dynamic_cast<const TVObj*>(dialog.curObj)) &&
                   dialog.pushButton_next->isEnabled())
                QTest::mouseClick(dialog.pushButton_next, Qt::LeftButton);
            QTest::mouseClick(dialog.pushButton_Vibor, Qt::LeftButton);
        });
        d.Key(Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(d.child->modeFun, ModeFun::PickObjects);
        QTest::mouseClick(d.child->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(choose.answered, alone ? 0 : 1);
        ASSERT_TRUE(d.child->currentObj != nullptr);
        EXPECT_TRUE(PickDesk::IsForest(dynamic_cast<const TVObj*>(&*d.child->currentObj)));
        EXPECT_NE(d.Shot(), before) << "the pick is drawn";

        d.Key(Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(d.child->modeFun, ModeFun::None);
        EXPECT_EQ(d.Shot(), before) << "the tool off, the picture is the one before the pick";

        const int renders = d.child->renderCount;
        redraw();
        ASSERT_GT(d.child->renderCount, renders) << "nothing was drawn anew";
        const int inked = Inked(before, at);
        ASSERT_GT(inked, 80);
        EXPECT_GT(Inked(d.Shot(), at), inked * 3 / 4) << "drawn anew, less is drawn about the point";
    }
}

// The Delete key on a picked forest: it is deleted in the sheet's files at once, and the
// screen no longer shows it (before, the window went on drawing it until something else
// drew the map anew, and the user took the deletion for a failure); what the screen then
// shows is what a drawing anew of the files shows.
TEST(Picking, TheDeleteKeyTakesTheObjectOffTheScreen) {
    PickDesk d;
    ASSERT_TRUE(d.Ready());
    d.Redraw();
    d.FindLoneForest();
    ASSERT_GE(d.forest.x(), 0);
    const QImage before = d.Shot();
    const int inked = Inked(before, d.forest);
    ASSERT_GT(inked, 80);
    ASSERT_TRUE(d.PickForest());
    QTest::keyClick(d.child, Qt::Key_Delete);
    ASSERT_NE(d.Forest(), nullptr);
    ASSERT_TRUE(d.Forest()->Deleted);

    const QImage after = d.Shot();
    EXPECT_LT(Inked(after, d.forest), inked) << "the deleted forest is still drawn";
    d.Redraw();
    const int redrawn = Inked(d.Shot(), d.forest);
    EXPECT_NEAR(Inked(after, d.forest), redrawn, inked / 4) << "the screen is not what the files hold";
}

// A line of a road or railway that the hit test finds alone at a point of the viewport.
struct LineAt {
    QPoint at{-1, -1};
    int number = 0;
    TMap* sheet = nullptr;
    bool Found() const { return at.x() >= 0; }
    TVObj* Live() const { return sheet ? sheet->FindObjectByNumber(number) : nullptr; }
};

LineAt FindLoneLine(PickDesk& d, const LineAt* other = nullptr) {
    LineAt found;
    found.at = d.FindPoint([&found, other](const std::vector<std::shared_ptr<TObj>>& hits) {
        const auto* hit = hits.size() == 1 ? dynamic_cast<const TVObj*>(hits.front().get()) : nullptr;
        if (!hit || hit->Kind != '2' || hit->Code.str().rfind('6', 0) != 0) return false;
        if (other && hit->Number == other->number && hit->OwnerMap() == other->sheet) return false;
        found.number = hit->Number;
        found.sheet = hit->OwnerMap();
        return true;
    });
    return found;
}

// The layer "Подписи" made active in every sheet of the region, as the layers dock does.
void ActivateCaptionLayers(PickDesk& d) {
    auto* region = dynamic_cast<TReg*>(d.child->adminMaps->GetMainMap());
    for (int i = 0; region && i < region->Size(); ++i)
        if (auto* sheet = dynamic_cast<TMap*>(region->At(i)))
            for (int k = 0; k < sheet->Size(); ++k)
                if (auto* plane = dynamic_cast<TPlane*>(sheet->At(k)))
                    plane->SetActive(plane->GetCode() == "90000000");
}

// The live objects of a layer.
int LiveIn(const TPlane* plane) {
    int n = 0;
    for (int k = 0; plane && k < plane->Size(); ++k)
        if (auto* o = dynamic_cast<const TVObj*>(plane->At(k)); o && !o->Deleted) ++n;
    return n;
}

// The live objects of the active layers of all sheets.
int LiveInActiveLayers(PickDesk& d) {
    int n = 0;
    auto* region = dynamic_cast<TReg*>(d.child->adminMaps->GetMainMap());
    for (int i = 0; region && i < region->Size(); ++i)
        if (auto* sheet = dynamic_cast<TMap*>(region->At(i))) n += LiveIn(sheet->GetActivePlane());
    return n;
}

// The user's way to the state of the report: a road picked alone and copied in place
// with "Вставка(тиражирование)" of its right-click menu (the copy goes into the active
// layer and stays selected), another road found to right-click next.
struct PastedDesk : PickDesk {
    LineAt copied, other;
    bool Paste() {
        if (!Ready()) return false;
        ActivateCaptionLayers(*this);
        // Zoomed out a step, the roads come into view.
        if (!Wheel(child->viewport()->rect().center(), -1)) return false;
        copied = FindLoneLine(*this);
        if (!copied.Found()) return false;
        other = FindLoneLine(*this, &copied);
        if (!other.Found()) return false;
        Key(Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, copied.at);
        const int before = LiveInActiveLayers(*this);
        MenuChoice paste(QStringLiteral("Вставка(тиражирование)"));
        apptest::RightClick(child->viewport(), copied.at, paste);
        return paste.chosen && LiveInActiveLayers(*this) == before + 1 && child->selectedObjs.size() == 1;
    }
    // A right click on the other road and the entry of the menu that comes up.
    bool OnOther(const char* entry) {
        MenuChoice choice(QString::fromUtf8(entry));
        apptest::RightClick(child->viewport(), other.at, choice);
        return choice.chosen;
    }
};

// "Перенос в активный слой" on another road than the copy "Вставка(тиражирование)"
// left selected: the road is transferred, not the copy (which is told to be in the
// layer already), and the files opened again hold it in the layer.
TEST(Picking, TransferIntoTheActiveLayerActsOnTheRoadRightClicked) {
    PastedDesk d;
    ASSERT_TRUE(d.Paste());
    TVObj* road = d.other.Live();
    ASSERT_NE(road, nullptr);
    const std::string code = road->Code;
    const std::vector<double> points = ReadAllMetric(*road);
    TPlane* from = road->OwnerPlane();
    TPlane* into = d.other.sheet->GetActivePlane();
    ASSERT_NE(from, into);
    const int inFrom = LiveIn(from), inInto = LiveIn(into);
    d.said->shown.clear();

    ASSERT_TRUE(d.OnOther("Перенос в активный слой"));
    QStringList boxes;
    for (const auto& box : d.said->shown) boxes << box.text;
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    EXPECT_TRUE(road->Deleted);
    EXPECT_EQ(LiveIn(from), inFrom - 1);
    EXPECT_EQ(LiveIn(into), inInto + 1);
    EXPECT_EQ(d.w->statusField0->text(), QString::fromUtf8("Перенесено в слой «Подписи» объектов: 1"));

    // The region opened again from its files: the road is in "Подписи", where it was.
    const QString sheetFile = QString::fromStdString(d.other.sheet->GetFileName());
    ASSERT_TRUE(sheetFile.startsWith(QString::fromStdString(d.demo.dir.Path()))) << "not the desk's own copy";
    d.w->mdiArea->closeAllSubWindows();
    QApplication::processEvents();
    d.child = apptest::OpenMap(*d.w, d.demo.Region());
    ASSERT_NE(d.child, nullptr);
    auto* region = dynamic_cast<TReg*>(d.child->adminMaps->GetMainMap());
    ASSERT_NE(region, nullptr);
    TMap* sheet = nullptr;
    for (int i = 0; i < region->Size(); ++i)
        if (auto* m = dynamic_cast<TMap*>(region->At(i));
            m && QString::fromStdString(m->GetFileName()) == sheetFile)
            sheet = m;
    ASSERT_NE(sheet, nullptr);
    int inLayer = 0, elsewhere = 0;
    for (int k = 0; k < sheet->Size(); ++k) {
        auto* plane = dynamic_cast<TPlane*>(sheet->At(k));
        for (int i = 0; plane && i < plane->Size(); ++i) {
            auto* o = dynamic_cast<TVObj*>(plane->At(i));
            if (!o || o->Deleted || o->Code.str() != code || ReadAllMetric(*o) != points) continue;
            ++(plane->GetCode() == "90000000" ? inLayer : elsewhere);
        }
    }
    EXPECT_EQ(inLayer, 1);
    EXPECT_EQ(elsewhere, 0);
}

// Every entry of the selection menu acts on the road right-clicked while the copy of
// another is selected (those that the filled clipboard leaves enabled; the cheap ones).
TEST(Picking, TheSelectionMenuActsOnTheObjectRightClicked) {
    struct Row {
        const char* entry;
        std::function<void(PastedDesk&, TVObj& road, const std::vector<double>& points)> check;
    };
    const Row rows[] = {
        {"Удаление ",
         [](PastedDesk& d, TVObj& road, const std::vector<double>&) {
             EXPECT_TRUE(road.Deleted);
             EXPECT_FALSE(d.copied.Live()->Deleted);
         }},
        {"Изменить направление цифрования",
         [](PastedDesk&, TVObj& road, const std::vector<double>& points) {
             std::vector<double> reversed;
             for (size_t i = points.size(); i >= 2; i -= 2)
                 reversed.insert(reversed.end(), {points[i - 2], points[i - 1]});
             EXPECT_EQ(ReadAllMetric(road), reversed);
         }},
        {"Выделение объектов одного типа",
         [](PastedDesk& d, TVObj& road, const std::vector<double>&) {
             ASSERT_FALSE(d.child->selectedObjs.isEmpty());
             bool hasRoad = false;
             for (TObj* o : d.child->selectedObjs) {
                 auto* v = dynamic_cast<TVObj*>(o);
                 ASSERT_NE(v, nullptr);
                 EXPECT_EQ(v->Code.str(), road.Code.str());
                 hasRoad = hasRoad || v->Number == road.Number;
             }
             EXPECT_TRUE(hasRoad);
         }},
        {"Вставка(тиражирование)",
         [](PastedDesk& d, TVObj& road, const std::vector<double>& points) {
             int copies = 0;
             auto* region = dynamic_cast<TReg*>(d.child->adminMaps->GetMainMap());
             for (int i = 0; region && i < region->Size(); ++i) {
                 auto* sheet = dynamic_cast<TMap*>(region->At(i));
                 TPlane* layer = sheet ? sheet->GetActivePlane() : nullptr;
                 for (int k = 0; layer && k < layer->Size(); ++k)
                     if (auto* o = dynamic_cast<TVObj*>(layer->At(k));
                         o && !o->Deleted && o->Code.str() == road.Code.str() && ReadAllMetric(*o) == points)
                         ++copies;
             }
             EXPECT_EQ(copies, 1);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        PastedDesk d;
        ASSERT_TRUE(d.Paste());
        TVObj* road = d.other.Live();
        ASSERT_NE(road, nullptr);
        const std::vector<double> points = ReadAllMetric(*road);
        ASSERT_TRUE(d.OnOther(row.entry));
        row.check(d, *road, points);
    }
    // "Справка " shows the road, not the copy.
    PastedDesk d;
    ASSERT_TRUE(d.Paste());
    EXPECT_EQ(d.ReferenceAt(d.other.at), QString::number(d.other.number));
}

// The live objects of the region with the code and the points given, in the sheets as
// they are in memory.
int LiveCopies(PickDesk& d, const std::string& code, const std::vector<double>& points) {
    int n = 0;
    auto* region = dynamic_cast<TReg*>(d.child->adminMaps->GetMainMap());
    for (int i = 0; region && i < region->Size(); ++i)
        if (auto* sheet = dynamic_cast<TMap*>(region->At(i)))
            for (int k = 0; k < sheet->Size(); ++k)
                if (auto* plane = dynamic_cast<TPlane*>(sheet->At(k)))
                    for (int j = 0; j < plane->Size(); ++j)
                        if (auto* o = dynamic_cast<TVObj*>(plane->At(j));
                            o && !o->Deleted && o->Code.str() == code && ReadAllMetric(*o) == points)
                            ++n;
    return n;
}

// The Delete key on a forest picked with "Идентификация" still on ends the pick of what
// it deleted: the highlight goes with the forest, and a right click where the forest was
// brings no selection menu for it. Before, the pick list and the current object kept
// the forest as it was before the deletion: its highlight stayed drawn over the empty
// place, and a right click there brought the selection menu of the forest that was no
// longer there, whose "Перенос в активный слой" then did nothing and said nothing.
TEST(Picking, TheDeleteKeyEndsThePickOfWhatItDeleted) {
    for (const bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "a right click where the forest was" : "the screen");
        PickDesk d;
        ASSERT_TRUE(d.Ready());
        ActivateCaptionLayers(d);
        ASSERT_NE(d.Forest(), nullptr);
        const std::string code = d.Forest()->Code.str();
        const std::vector<double> points = ReadAllMetric(*d.Forest());
        ASSERT_EQ(LiveCopies(d, code, points), 1);
        ASSERT_TRUE(d.PickForest());
        QTest::keyClick(d.child, Qt::Key_Delete);
        ASSERT_TRUE(d.Forest()->Deleted);
        ASSERT_EQ(d.child->modeFun, ModeFun::PickObjects) << "the tool stays on";
        if (!transfer) {
            // The screen shows what it shows once the tool is put down and taken up again.
            const QImage after = d.Shot();
            d.Key(Qt::Key_A, Qt::ControlModifier);
            d.Key(Qt::Key_A, Qt::ControlModifier);
            ASSERT_EQ(d.child->modeFun, ModeFun::PickObjects);
            EXPECT_TRUE(after == d.Shot()) << "the deleted forest's highlight is still drawn";
            continue;
        }
        MenuChoice choice(QStringLiteral("Перенос в активный слой"));
        apptest::RightClick(d.child->viewport(), d.forest, choice);
        EXPECT_FALSE(choice.chosen) << "a selection menu for the deleted forest";
        EXPECT_EQ(LiveCopies(d, code, points), 0) << "the deleted forest is back";
    }
}

// A live object by its sheet and number; null when it is gone.
TVObj* LiveObject(TMap* sheet, int number) {
    TVObj* o = sheet ? sheet->FindObjectByNumber(number) : nullptr;
    return o && !o->Deleted ? o : nullptr;
}

// The sheet of the region as its files hold it: the region's window closed and the
// region opened again; null when it does not open or has no such sheet.
TMap* ReopenedSheet(PickDesk& d, const QString& file) {
    d.w->mdiArea->closeAllSubWindows();
    QApplication::processEvents();
    d.child = apptest::OpenMap(*d.w, d.demo.Region());
    auto* region = d.child ? dynamic_cast<TReg*>(d.child->adminMaps->GetMainMap()) : nullptr;
    for (int i = 0; region && i < region->Size(); ++i)
        if (auto* m = dynamic_cast<TMap*>(region->At(i));
            m && QString::fromStdString(m->GetFileName()) == file)
            return m;
    return nullptr;
}

// A forest picked, then its highlight taken away: the pick tool put down with Ctrl+A or
// its tool bar button, or by "Высота" (Ctrl+H). The keys of the selection then act on
// nothing: Delete deletes nothing, and "6" (a move step) then "5" (apply) move nothing;
// the forest is in its sheet's files where it was. Before, Delete deleted the forest the
// screen no longer showed picked, without a word, and the keys moved it.
TEST(Picking, TheKeysActOnlyOnWhatTheScreenShowsPicked) {
    const struct {
        const char* name;
        std::function<bool(PickDesk&)> putDown;
    } ways[] = {
        {"Ctrl+A",
         [](PickDesk& d) {
             d.Key(Qt::Key_A, Qt::ControlModifier);
             return d.child->modeFun == ModeFun::None;
         }},
        {"the tool bar's Идентификация",
         [](PickDesk& d) {
             QToolButton* button = d.ButtonOf(d.Act("identObjAct"));
             if (button) QTest::mouseClick(button, Qt::LeftButton);
             return button && d.child->modeFun == ModeFun::None;
         }},
        {"Высота (Ctrl+H)",
         [](PickDesk& d) {
             d.Key(Qt::Key_H, Qt::ControlModifier);
             return d.Act("hightAct")->isChecked() && d.child->modeFun == ModeFun::None;
         }},
    };
    const struct {
        const char* name;
        std::vector<Qt::Key> keys;
    } presses[] = {
        {"Delete", {Qt::Key_Delete}},
        {"6, 5", {Qt::Key_6, Qt::Key_5}},
    };
    for (const auto& way : ways)
        for (const auto& press : presses) {
            SCOPED_TRACE(std::string(way.name) + ", " + press.name);
            PickDesk d;
            ASSERT_TRUE(d.Ready());
            const QString file = QString::fromStdString(d.forestSheet->GetFileName());
            const std::string code = d.Forest()->Code.str();
            const std::vector<double> points = ReadAllMetric(*d.Forest());
            ASSERT_TRUE(d.PickForest());
            ASSERT_TRUE(way.putDown(d));
            ASSERT_TRUE(d.child->adminMaps->hits.empty()) << "the forest is still shown picked";
            for (Qt::Key key : press.keys) QTest::keyClick(d.child, key);
            EXPECT_FALSE(d.Forest()->Deleted);
            EXPECT_EQ(LiveCopies(d, code, points), 1) << "the forest is not where it was";

            TMap* sheet = ReopenedSheet(d, file);
            ASSERT_NE(sheet, nullptr);
            const TVObj* stored = LiveObject(sheet, d.forestNumber);
            EXPECT_TRUE(stored && ReadAllMetric(*stored) == points) << "the files do not hold the forest as it was";
        }
}

// "Вставка в точку" of what the forest's menu put on the clipboard ("Копирование " or
// "Вырезка"), at a point of the view where nothing is: the forest's menu again, then a
// click there. False when a step did not come about.
bool PasteForestAt(PickDesk& d, const char* onClipboard, QPoint* bare) {
    *bare = d.FindPoint([](const std::vector<std::shared_ptr<TObj>>& hits) { return hits.empty(); });
    if (bare->x() < 0) return false;
    MenuChoice take(QString::fromUtf8(onClipboard));
    apptest::RightClick(d.child->viewport(), d.forest, take);
    MenuChoice paste(QStringLiteral("Вставка в точку"));
    apptest::RightClick(d.child->viewport(), d.forest, paste);
    if (!take.chosen || !paste.chosen || d.child->modeEditTask != ModeEditTask::PasteObjPoint) return false;
    QTest::mouseClick(d.child->viewport(), Qt::LeftButton, {}, *bare);
    return true;
}

// The object a paste left selected, as its sheet holds it; null without one.
TVObj* PastedObject(PickDesk& d) {
    if (d.child->selectedObjs.size() != 1) return nullptr;
    const auto* copy = dynamic_cast<const TVObj*>(d.child->selectedObjs.front());
    return copy ? LiveObject(copy->OwnerMap(), copy->Number) : nullptr;
}

// A point of the view where the hit test finds the object alone; (-1, -1) when none.
QPoint WhereAlone(PickDesk& d, const TVObj* object) {
    return d.FindPoint([object](const std::vector<std::shared_ptr<TObj>>& hits) {
        const auto* hit = hits.size() == 1 ? dynamic_cast<const TVObj*>(hits.front().get()) : nullptr;
        return hit && hit->Number == object->Number && hit->OwnerMap() == object->OwnerMap();
    });
}

// A copy of a forest placed with "Вставка в точку", then "Идентификация" taken up: the
// copy answers as any other object. A click on it picks it, asks nothing and pastes
// nothing more; a right click brings its selection menu, whose "Справка " shows it, and
// the tool stays on. Before, the paste went on under the pick tool: the click pasted
// another copy (and the next asked "Информация об объекте" between the two), and the right
// click ended the paste and the tool with it, with no menu.
TEST(Picking, APastedCopyAnswersAsAnyOtherObject) {
    PickDesk d;
    ASSERT_TRUE(d.Ready());
    ActivateCaptionLayers(d);
    ASSERT_TRUE(d.PickForest());
    const int before = LiveInActiveLayers(d);
    QPoint bare;
    ASSERT_TRUE(PasteForestAt(d, "Копирование ", &bare));
    ASSERT_EQ(LiveInActiveLayers(d), before + 1);
    TVObj* copy = PastedObject(d);
    ASSERT_NE(copy, nullptr);
    const QPoint at = WhereAlone(d, copy);
    ASSERT_GE(at.x(), 0) << "the copy is nowhere alone in view";

    d.Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(d.child->modeFun, ModeFun::PickObjects);
    {
        DialogAnswer<QDialogObjInfo> asked([](QDialogObjInfo&) {});
        QTest::mouseClick(d.child->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(asked.answered, 0) << "a click on the copy asked \"Информация об объекте\"";
    }
    EXPECT_EQ(LiveInActiveLayers(d), before + 1) << "a click on the copy pasted again";
    const auto* picked = dynamic_cast<const TVObj*>(d.child->currentObj.get());
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->Number, copy->Number);
    EXPECT_EQ(d.ReferenceAt(at), QString::number(copy->Number));
    EXPECT_EQ(d.child->modeFun, ModeFun::PickObjects) << "the right click put the tool down";
}

// "Вырезка" of the forest's menu (or "Вырезание" of a group's), then "Вставка в точку" and a
// click: the objects leave their place for the point, and the user is told where they
// went ("Вставлено в слой ..."), and sees them there selected, as after the paste of a
// copy. The sheets opened again hold them at the new place only. Before, the cut pasted
// said nothing and left nothing selected: the forest seemed gone.
TEST(Picking, ACutPastedSaysWhereItWentAndSelectsIt) {
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "Вырезание of a group" : "Вырезка");
        PickDesk d;
        ASSERT_TRUE(d.Ready());
        ActivateCaptionLayers(d);
        TVObj* forest = d.Forest();
        ASSERT_NE(forest, nullptr);
        std::vector<TVObj*> cut = {forest};
        if (group) {
            // Another object of the forest's layer, grouped with it: Ctrl and a click on
            // each, then "Группирование" of the menu.
            TVObj* other = nullptr;
            const QPoint otherAt = d.FindPoint([&](const std::vector<std::shared_ptr<TObj>>& hits) {
                const auto* hit = hits.size() == 1 ? dynamic_cast<const TVObj*>(hits.front().get()) : nullptr;
                if (!hit || hit->OwnerPlane() != forest->OwnerPlane() || hit->Number == forest->Number)
                    return false;
                other = LiveObject(hit->OwnerMap(), hit->Number);
                return other != nullptr;
            });
            ASSERT_GE(otherAt.x(), 0) << "no other object of the forest's layer in view";
            d.child->prompter = d.said;  // "Группирование выполнено"
            d.Key(Qt::Key_A, Qt::ControlModifier);
            QTest::mouseClick(d.child->viewport(), Qt::LeftButton, Qt::ControlModifier, d.forest);
            QTest::mouseClick(d.child->viewport(), Qt::LeftButton, Qt::ControlModifier, otherAt);
            ASSERT_EQ(d.child->selectedObjs.size(), 2);
            MenuChoice grouping(QStringLiteral("Группирование"));
            apptest::RightClick(d.child->viewport(), d.forest, grouping);
            ASSERT_TRUE(grouping.chosen);
            ASSERT_NE(forest->LinkFlags & (kGroupHead | kGroupMember), 0) << "not grouped";
            cut.push_back(other);
        }
        std::vector<std::vector<double>> places;
        for (TVObj* o : cut) places.push_back(ReadAllMetric(*o));
        const std::string code = forest->Code.str();
        const QString file = QString::fromStdString(d.forestSheet->GetFileName());
        d.said->shown.clear();

        ASSERT_TRUE(d.PickForest());
        QPoint bare;
        ASSERT_TRUE(PasteForestAt(d, group ? "Вырезание" : "Вырезка", &bare));
        for (TVObj* o : cut) EXPECT_TRUE(o->Deleted) << "not taken from its place";
        EXPECT_EQ(d.w->statusField0->text(),
                  QString::fromUtf8("Вставлено в слой «Подписи» объектов: %1").arg(cut.size()));
        ASSERT_EQ(d.child->selectedObjs.size(), int(cut.size())) << "what was pasted is not selected";
        EXPECT_EQ(d.child->modeEditTask, ModeEditTask::NoEdit) << "a cut pastes once";
        // The moved forest as the paste left it selected.
        const TVObj* moved = nullptr;
        for (TObj* o : d.child->selectedObjs)
            if (auto* v = dynamic_cast<TVObj*>(o); v && v->Code.str() == code && !moved)
                moved = LiveObject(v->OwnerMap(), v->Number);
        ASSERT_NE(moved, nullptr);
        const std::vector<double> movedPoints = ReadAllMetric(*moved);
        ASSERT_EQ(movedPoints.size(), places[0].size());
        QStringList boxes;
        for (const auto& box : d.said->shown) boxes << box.text;
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();

        // Opened again: the forest at the point, nowhere else.
        ASSERT_NE(ReopenedSheet(d, file), nullptr);
        EXPECT_EQ(LiveCopies(d, code, places[0]), 0);
        EXPECT_EQ(LiveCopies(d, code, movedPoints), 1);
    }
}

// A forest picked, then a task taken up that puts the pick tool down (its highlight goes)
// and keeps the picked object: "Профиль рельефа..." and "Вырезка по рамке" from the
// object editor's tool bar, "Поиск площадок..." and the 3D "Фрагмент" from the menus. A
// right click on no object then brings no selection menu for the forest the screen no
// longer shows picked. Before, the forest's menu came up at a press meant for the task,
// and its "Удаление " deleted the forest.
TEST(Picking, ARightClickOnNoObjectLeavesAPickNoLongerShown) {
    const struct {
        const char* name;
        const char* action;
        bool toolBar;
    } rows[] = {
        {"Профиль рельефа", "relfProfileAct", true},
        {"Вырезка по рамке", "SelectRamkaAct", true},
        {"Поиск площадок", "searchSitesAct", false},
        {"Фрагмент", "Frag3DAct", false},
    };
    PickDesk d;
    ASSERT_TRUE(d.Ready());
    const QPoint bare = d.FindPoint([](const std::vector<std::shared_ptr<TObj>>& hits) { return hits.empty(); });
    ASSERT_GE(bare.x(), 0) << "no point without objects in view";
    // "Вид", "Редактор объектов": the tool bar comes.
    if (!d.ButtonOf(d.Act("relfProfileAct"))) ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("objectEditorAct")));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        QAction* task = d.Act(r.action);
        auto take = [&] {
            if (!r.toolBar) return apptest::ChooseFromMenu(d.w->ui.menuBar, task);
            QToolButton* button = d.ButtonOf(task);
            if (button) QTest::mouseClick(button, Qt::LeftButton);
            return button != nullptr;
        };
        ASSERT_TRUE(d.PickForest());
        ASSERT_TRUE(take());
        ASSERT_TRUE(task->isChecked());
        ASSERT_NE(d.child->modeFun, ModeFun::PickObjects);
        MenuChoice remove(QStringLiteral("Удаление "));
        apptest::RightClick(d.child->viewport(), bare, remove);
        EXPECT_FALSE(remove.MenuCame()) << remove.shown.join('|').toStdString();
        EXPECT_FALSE(d.Forest()->Deleted);
        // The task put down before the next row.
        if (task->isChecked()) task->trigger();
    }
}

// Two objects of one number in two sheets of the region (the numbers go by sheet), each
// found alone at a point of the viewport; false when the view shows no such pair.
bool FindNamesakes(PickDesk& d, QPoint* a, QPoint* b, TVObj** first, TVObj** second) {
    std::map<int, std::pair<TVObj*, QPoint>> seen;
    const QRect room = d.child->viewport()->rect().adjusted(10, 10, -10, -10);
    for (int y = room.top(); y < room.bottom(); y += 9)
        for (int x = room.left(); x < room.right(); x += 9) {
            d.child->adminMaps->IdentifyAt(d.child->mapToScene(QPoint(x, y)), true);
            const auto* hit = d.child->adminMaps->hits.size() == 1
                                  ? dynamic_cast<const TVObj*>(d.child->adminMaps->hits.front().get())
                                  : nullptr;
            TVObj* live = hit ? hit->OwnerMap()->FindObjectByNumber(hit->Number) : nullptr;
            d.child->adminMaps->ClearHits();
            if (!live) continue;
            const auto it = seen.find(live->Number);
            if (it == seen.end()) {
                seen[live->Number] = {live, QPoint(x, y)};
            } else if (it->second.first->OwnerMap() != live->OwnerMap()) {
                *first = it->second.first;
                *a = it->second.second;
                *second = live;
                *b = QPoint(x, y);
                return true;
            }
        }
    return false;
}

// "Идентификация" with Ctrl gathers objects of several sheets: a Ctrl+click on an object
// of one sheet adds it beside the object of the same number of another sheet, a second
// Ctrl+click on it takes off that one alone, and the Delete key deletes what is
// gathered. Before, the selection told its objects apart by their numbers alone: the
// click on the second sheet's object took the first one off, and Delete deleted nothing.
TEST(Picking, CtrlClicksGatherObjectsOfOneNumberFromTwoSheets) {
    PickDesk d;
    ASSERT_TRUE(d.Ready());
    ASSERT_TRUE(d.Wheel(d.child->viewport()->rect().center(), -1));
    QPoint a, b;
    TVObj *first = nullptr, *second = nullptr;
    ASSERT_TRUE(FindNamesakes(d, &a, &b, &first, &second)) << "no two sheets' objects of one number in view";
    d.Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(d.child->modeFun, ModeFun::PickObjects);
    auto selected = [&d](const TVObj* live) {
        return std::any_of(d.child->selectedObjs.begin(), d.child->selectedObjs.end(), [live](TObj* o) {
            const auto* v = dynamic_cast<const TVObj*>(o);
            return v && v->Number == live->Number && v->Parent == live->Parent;
        });
    };
    QTest::mouseClick(d.child->viewport(), Qt::LeftButton, Qt::ControlModifier, a);
    QTest::mouseClick(d.child->viewport(), Qt::LeftButton, Qt::ControlModifier, b);
    EXPECT_EQ(d.child->selectedObjs.size(), 2);
    EXPECT_TRUE(selected(first) && selected(second));
    // Taken off again, and back.
    QTest::mouseClick(d.child->viewport(), Qt::LeftButton, Qt::ControlModifier, b);
    EXPECT_EQ(d.child->selectedObjs.size(), 1);
    EXPECT_TRUE(selected(first) && !selected(second));
    QTest::mouseClick(d.child->viewport(), Qt::LeftButton, Qt::ControlModifier, b);
    QTest::keyClick(d.child, Qt::Key_Delete);
    EXPECT_TRUE(first->Deleted);
    EXPECT_TRUE(second->Deleted);
}

// "Быстрое редактирование" on a forest, then a zoom with Ctrl and the wheel: the
// forest's outline and grips are drawn where the forest is at the new scale, as the
// mode taken up again there draws them. Before, they stayed at the scene points of the
// old scale, away from the forest, and presses on the forest's points missed its grips.
TEST(Picking, AZoomKeepsTheQuickEditGripsOnTheObject) {
    PickDesk d;
    ASSERT_TRUE(d.Ready());
    QAction* quick = d.Act("edmapQwicEditObjAct");
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, quick));
    ASSERT_EQ(d.child->modeEditTask, ModeEditTask::QwicEditObj);
    QTest::mouseClick(d.child->viewport(), Qt::LeftButton, {}, d.forest);
    ASSERT_EQ(d.child->selectedObjs.size(), 1);
    ASSERT_TRUE(d.Wheel(d.forest, 1));
    const QImage zoomed = d.Shot();

    // The mode taken up anew and the forest clicked where the zoom brought it.
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, quick));
    ASSERT_EQ(d.child->modeEditTask, ModeEditTask::QwicEditObj);
    ASSERT_TRUE(d.child->selectedObjs.isEmpty());
    double x = 0, y = 0;
    const std::vector<double> points = ReadAllMetric(*d.Forest());
    d.child->MapToScene(points[0], points[1], &x, &y);
    const QPoint first = d.child->mapFromScene(QPointF(x, y));
    ASSERT_TRUE(d.child->viewport()->rect().contains(first));
    QTest::mouseClick(d.child->viewport(), Qt::LeftButton, {}, d.child->viewport()->rect().center());
    ASSERT_EQ(d.child->selectedObjs.size(), 1);
    ASSERT_TRUE(PickDesk::IsForest(dynamic_cast<const TVObj*>(d.child->selectedObjs.front())));
    const QImage fresh = d.Shot();
    EXPECT_TRUE(zoomed == fresh) << "the grips drawn after the zoom are not on the forest";
}

}  // namespace test_picking_cases
