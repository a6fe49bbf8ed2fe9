// The map window's object commands on the demo region (four sheets N-36-29, -30, -41 and
// -42), driven as the user drives them: the pick tool and real mouse presses on the map
// window's viewport, the context menu's items by their texts, the main window's actions;
// the sheets reopened from their files where the command changes stored data.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <memory>
#include <string>
#include <vector>

#include "app/brevane.h"
#include "app/startup.h"
#include "appworld.h"
#include "desk.h"
#include "demodata.h"
#include "editengine/tmapeditor.h"
#include "editing/teditinput.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_editcommands_cases {

namespace {

// Chooses, among the objects under a press, the one of the wanted sheet and number.
class ChooseNumber : public TMapObjectChooser {
public:
    bool ChooseObject(MapChild*, const QVector<TObj*>& objects, TObj** chosen) override {
        for (TObj* o : objects) {
            auto* v = dynamic_cast<TVObj*>(o);
            if (v && v->Number == number && v->OwnerMap() == sheet) {
                *chosen = o;
                return true;
            }
        }
        return false;
    }
    const TMap* sheet = nullptr;
    int number = -1;
};

// Chooses the context-menu item of the given text, when it is enabled.
class MenuChoice : public TEditInput {
public:
    QAction* RunMenu(QMenu* menu, QPoint) override {
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == choose && a->isEnabled()) chosen = a;
        if (chosen) chosen->trigger();
        return chosen;
    }
    QString choose;
};

// The program started on fresh demo data with the region opened in one map window.
struct DemoDesk {
    fixtures::ScratchDir dir{"editcommands"};
    DemoData demo;
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* said = nullptr;  // owned by the main window
    ChooseNumber chooser;
    std::unique_ptr<MenuChoice> menus = std::make_unique<MenuChoice>();

    DemoDesk() {
        TestApp();
        demo = WriteDemoData(dir.Path());
        if (!demo.ok) return;
        auto script = std::make_unique<TScriptedPrompter>();
        said = script.get();
        w = apptest::StartInBase(dir.Path(), std::move(script));
        if (!w) return;
        OpenRegion();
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
    bool OpenRegion() {
        if (!apptest::LoadMap(*w, QString::fromStdString(demo.regionPassport))) return false;
        MapChild* child = Child();
        if (!child) return false;
        child->prompter = said;
        child->SetObjectChooser(&chooser);
        child->SetEditInput(menus.get());
        QApplication::processEvents();
        return true;
    }
    // Closes the region's window and opens the region again from its files.
    bool Reopen() {
        ReleaseWindows();
        w->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
        return OpenRegion();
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
    void Send(QEvent::Type type, QPointF scene, Qt::MouseButton button) const {
        MapChild* v = Child();
        const QPoint at = v->mapFromScene(scene);
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), QPointF(v->viewport()->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(v->viewport(), &e);
    }
    void Click(QPointF scene, Qt::MouseButton button = Qt::LeftButton) const {
        Send(QEvent::MouseButtonPress, scene, button);
        Send(QEvent::MouseButtonRelease, scene, button);
    }
    // Picks the object with the pick tool: a press on its first point, the chooser taking
    // it when the press hits several.
    bool Pick(const TVObj* obj) {
        if (Child()->modeFun != ModeFun::PickObjects) Act("identObjAct")->trigger();
        chooser.sheet = obj->OwnerMap();
        chooser.number = obj->Number;
        Click(At(obj->GetFirstPnt()));
        auto* current = dynamic_cast<TVObj*>(Child()->currentObj);
        return current && current->Number == obj->Number;
    }
    // The context menu at the object's first point, and its item of that text.
    void Menu(const TVObj* obj, const char* item) {
        menus->choose = QString::fromUtf8(item);
        Click(At(obj->GetFirstPnt()), Qt::RightButton);
    }
    QStringList Boxes() const {
        QStringList out;
        for (const auto& s : said->shown) out << s.text;
        return out;
    }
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

// The first object of the sheet of that code and kind that the pick tool takes at its
// first point (an object out of view is not picked), or null.
TVObj* PickFirst(DemoDesk& d, TMap* sheet, const char* code, char kind) {
    for (TVObj* o : ObjectsOf(sheet, code, kind))
        if (d.Pick(o)) return o;
    return nullptr;
}

// Makes the layer of that code active in every sheet, as the layers dock does for a
// region (its layers are matched by name across the sheets).
void ActivateLayerEverywhere(TReg* reg, const char* code) {
    for (int i = 0; reg && i < reg->Size(); ++i)
        if (auto* m = dynamic_cast<TMap*>(reg->At(i)))
            for (int k = 0; k < m->Size(); ++k)
                if (auto* p = dynamic_cast<TPlane*>(m->At(k))) p->SetActive(p->GetCode() == code);
}

QString PassportOf(const TMap* sheet) { return QString::fromStdString(sheet->GetFileName()); }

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

// Without an active layer in any sheet, "Вставка(тиражирование)" tells the user "Не
// указан активный слой", makes the sheet's first layer of code "1..." active and puts the
// copy there; reopened, the copy is in the sheet's files (read into the layer its code
// belongs to).
TEST(EditCommands, ReplicationWithoutAnActiveLayerTakesTheFirstLayerOfCodeOne) {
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

    d.Menu(forest, "Вставка(тиражирование)");
    EXPECT_EQ(d.Boxes(), QStringList{QString::fromUtf8("Не указан активный слой")});
    EXPECT_EQ(north->GetActivePlane(), layer);
    EXPECT_EQ(layer->Size(), layerBefore + 1);
    EXPECT_EQ(LiveCount(north), northBefore + 1);

    ASSERT_TRUE(d.Reopen());
    north = d.Sheet("N-36-029");
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(LiveCount(north), northBefore + 1);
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
// transferred and the user is told "Операция не выполнена", not that the layer was not
// found; the object it was copied from is then transferred without a word.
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
    EXPECT_EQ(d.Boxes(), QStringList{QString::fromUtf8("Операция не выполнена")});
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

}  // namespace test_editcommands_cases
