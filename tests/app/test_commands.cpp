// The main window's commands on the active map window: the mode setters each action
// reaches and the signals the window answers with, the docks, tool bars and tool
// buttons, the options editor, and what the commands do without an active map window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>

#include "app/brevane.h"
#include "app/qeditoptions.h"
#include "documents/documentinput.h"
#include "documents/mytextitem.h"
#include "documents/textchild.h"
#include "editengine/tmapeditor.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/maprenderer.h"
#include "model/tf20map.h"
#include "model/tparammap.h"
#include "model/tresfstore.h"
#include "fixtures/f20sfixture.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"
#include "modalcloser.h"

namespace test_commands_cases {

namespace {

using apptest::ModalCloser;

QList<int> Ints(const QSignalSpy& spy) {
    QList<int> out;
    for (const auto& args : spy) out << args.at(0).toInt();
    return out;
}

// The signals by which a map window reports its modes.
struct ModeSpies {
    explicit ModeSpies(MapChild* child)
        : mode(child, &MapChild::changeMode),
          task(child, &MapChild::changeTaskMode),
          edit(child, &MapChild::changeEditMode) {}
    bool None() const { return mode.isEmpty() && task.isEmpty() && edit.isEmpty(); }
    QSignalSpy mode, task, edit;
};

struct ModeState {
    int fun = 0;
    int task = 0;
    int edit = 0;
    int vid = 0;
};

ModeState StateOf(const MapChild* child) {
    return {int(child->modeFun), int(child->modeFunTask), int(child->modeEditTask), child->modeVid};
}

void SetState(MapChild* child, const ModeState& s) {
    child->modeFun = static_cast<ModeFun>(s.fun);
    child->modeFunTask = static_cast<ModeFunTask>(s.task);
    child->modeEditTask = static_cast<ModeEditTask>(s.edit);
    child->modeVid = s.vid;
}

bool operator==(const ModeState& a, const ModeState& b) {
    return a.fun == b.fun && a.task == b.task && a.edit == b.edit && a.vid == b.vid;
}

std::ostream& operator<<(std::ostream& os, const ModeState& s) {
    return os << "{fun " << s.fun << ", task " << s.task << ", edit " << s.edit << ", vid " << s.vid << "}";
}

// A renderer that draws nothing, so that a map can be shown without a classifier.
class BlankRenderer : public TMapRenderer {
public:
    bool DrawMap(QPainter*, TObj*, int, QProgressBar*, double) override { return true; }
    bool DrawUserMap(QPainter*, TObj*, int, bool, double) override { return true; }
};

// The main window, shown, with an empty map window as its active sub window.
struct CommandWindow {
    CommandWindow() {
        TestApp();
        w = std::make_unique<Brevane>();
        w->show();
        child = new MapChild(nullptr, QString());
        child->SetRenderer(&renderer);
        mapSub = w->mdiArea->addSubWindow(child);
        mapSub->show();
        w->mdiArea->setActiveSubWindow(mapSub);
    }
    ~CommandWindow() {
        w->mdiArea->closeAllSubWindows();
        w.reset();
    }
    QAction* Act(const char* name) const { return w->ui.ActionByName(QLatin1String(name)); }
    // A document window in front of the map window.
    TextChild* OpenDocument() {
        auto* document = new TextChild;
        QMdiSubWindow* sub = w->mdiArea->addSubWindow(document);
        sub->show();
        w->mdiArea->setActiveSubWindow(sub);
        return document;
    }

    BlankRenderer renderer;
    std::unique_ptr<Brevane> w;
    MapChild* child = nullptr;
    QMdiSubWindow* mapSub = nullptr;
};

}  // namespace

// Each row: the action triggered, its check mark and the window's modes before, the
// modes after and the signals the window sent, in order.
TEST(Commands, ModeCommandsOnTheActiveMapWindow) {
    struct Row {
        const char* action;
        bool checkedBefore;
        ModeState before;
        ModeState after;
        QList<int> changeMode, changeTaskMode;
    } rows[] = {
        {"scalePlusAct", false, {}, {.fun = 1}, {1}, {}},
        {"scalePlusAct", true, {.fun = 1}, {}, {0}, {}},
        {"scaleMinusAct", false, {}, {.fun = 2}, {2}, {}},
        {"scaleMinusAct", true, {.fun = 2}, {}, {0}, {}},
        {"identObjAct", false, {}, {.fun = 3}, {3}, {}},
        {"identObjAct", true, {.fun = 3}, {}, {0}, {}},
        {"IdentObjsAct", false, {}, {.task = 53}, {0}, {53}},
        {"IdentObjsAct", true, {.task = 53}, {}, {0}, {0, 0}},
        {"areaAct", false, {}, {.task = 12}, {0}, {12}},
        {"areaAct", true, {.task = 12}, {}, {0}, {0, 0}},
        // The buffer-zone task; its operational map needs a shown map.
        {"zoneAct", false, {}, {.fun = 3, .task = 1}, {0, 3}, {1}},
        {"zoneAct", true, {.fun = 3, .task = 1}, {}, {0}, {0, 0}},
        // Heights and distance drop the view tool first, checked or not.
        {"hightAct", false, {.fun = 2}, {.vid = 256}, {0}, {}},
        {"hightAct", true, {.fun = 2, .vid = 257}, {.vid = 1}, {0}, {}},
        {"distanceAct", false, {.fun = 1}, {.task = 8}, {0, 0}, {8}},
        {"distanceAct", true, {.fun = 1, .task = 8}, {}, {0, 0}, {0, 0}},
        {"objectLenghtAct", false, {}, {.fun = 3, .task = 10}, {0, 3}, {10}},
        {"objectLenghtAct", true, {.fun = 3, .task = 10}, {}, {0}, {0, 0}},
        {"objectDistanceAct", false, {}, {.fun = 3, .task = 9}, {0, 3}, {9}},
        {"pointObjectDistanceAct", false, {}, {.fun = 3, .task = 11}, {0, 3}, {11}},
        {"slopAngleAct", false, {}, {.task = 20}, {0}, {20}},
        {"horizontAngleAct", false, {}, {.task = 15}, {0}, {15}},
        {"findPointAngleAct", false, {}, {.task = 16}, {0}, {16}},
        {"findPointAngleAct", true, {.task = 16}, {}, {0}, {0, 0}},
        {"Frag3DAct", false, {}, {.task = 36}, {0}, {36}},
        {"Map3DAct", false, {}, {.task = 37}, {0}, {37}},
        {"Map3DAct", true, {.task = 37}, {}, {0}, {0, 0}},
        {"searchSitesAct", false, {}, {.task = 35}, {0}, {35}},
        {"relfProfileAct", false, {}, {.task = 24}, {0}, {24}},
        {"relfProfileMAct", false, {}, {.task = 25}, {0}, {25}},
        {"objProfileAct", false, {}, {.fun = 3, .task = 3}, {0, 3}, {3}},
        {"SelectRamkaAct", false, {}, {.task = 5}, {0}, {5}},
        {"SelectRamkaAct", true, {.task = 5}, {}, {0}, {0, 0}},
        // Grids are overlay bits: only their own bit changes and nothing is signalled.
        {"SetkaBLAct", false, {.vid = 16}, {.vid = 17}, {}, {}},
        {"SetkaBLAct", true, {.vid = 17}, {.vid = 16}, {}, {}},
        {"SetkaGKAct", false, {.task = 12, .vid = 256}, {.task = 12, .vid = 272}, {}, {}},
        {"SetkaGKAct", true, {.vid = 16}, {}, {}, {}},
        // Unchecking the object information ends the task.
        {"objSprAct", true, {.task = 4}, {}, {0}, {0, 0}},
        // Nothing without a shown map to scale; nothing at all for the network.
        {"allMapAct", false, {.fun = 1, .task = 8}, {.fun = 1, .task = 8}, {}, {}},
        {"NetworkAct", false, {.fun = 1}, {.fun = 1}, {}, {}},
    };
    CommandWindow cw;
    for (const Row& r : rows) {
        QAction* action = cw.Act(r.action);
        ASSERT_NE(action, nullptr) << r.action;
        SetState(cw.child, r.before);
        {
            const QSignalBlocker quiet(action);
            action->setChecked(r.checkedBefore);
        }
        ModeSpies spies(cw.child);
        action->trigger();
        const std::string name = std::string(r.action) + (r.checkedBefore ? " off" : " on");
        EXPECT_EQ(StateOf(cw.child), r.after) << name;
        EXPECT_EQ(Ints(spies.mode), r.changeMode) << name;
        EXPECT_EQ(Ints(spies.task), r.changeTaskMode) << name;
        EXPECT_TRUE(spies.edit.isEmpty()) << name;
    }
}

TEST(Commands, TriggeringATaskTwiceStartsAndEndsIt) {
    CommandWindow cw;
    cw.Act("areaAct")->trigger();
    EXPECT_EQ(cw.child->modeFunTask, ModeFunTask::Area);
    cw.Act("areaAct")->trigger();
    EXPECT_EQ(cw.child->modeFunTask, ModeFunTask::NoTask);
}

// Checked, the object information runs on the identify hits; with none the window
// says so and reports no task. Unchecked, the task ends.
TEST(Commands, ObjectInformationTwice) {
    CommandWindow cw;
    cw.child->modeFunTask = ModeFunTask::Area;
    ModeSpies spies(cw.child);
    {
        ModalCloser closer;
        cw.Act("objSprAct")->trigger();
        EXPECT_EQ(closer.seen, QStringList({"QMessageBox"}));
    }
    EXPECT_EQ(Ints(spies.task), QList<int>({0}));
    spies.task.clear();
    cw.Act("objSprAct")->trigger();
    EXPECT_FALSE(cw.Act("objSprAct")->isChecked());
    EXPECT_EQ(cw.child->modeFunTask, ModeFunTask::NoTask);
    EXPECT_EQ(Ints(spies.task).last(), 0);
}

// The region of interest stores its task without the set-up and its signal; unchecked
// only the contour and its state go.
TEST(Commands, RegionOfInterest) {
    CommandWindow cw;
    ModeSpies spies(cw.child);
    cw.Act("RegionInteresAct")->trigger();
    EXPECT_EQ(cw.child->modeFunTask, ModeFunTask::RegionInteres);
    EXPECT_EQ(cw.child->modeFun, ModeFun::PickFragment);
    EXPECT_EQ(cw.child->regionInteresState, 1);
    EXPECT_TRUE(spies.task.isEmpty());
    EXPECT_EQ(Ints(spies.mode), QList<int>({4}));

    cw.child->regionInteresState = 2;
    cw.child->regionInteresContour = {TPnt(0, 0), TPnt(10, 0), TPnt(10, 10)};
    spies.mode.clear();
    cw.Act("RegionInteresAct")->trigger();
    EXPECT_EQ(cw.child->modeFunTask, ModeFunTask::RegionInteres);
    EXPECT_EQ(cw.child->modeFun, ModeFun::PickFragment);
    EXPECT_EQ(cw.child->regionInteresState, 0);
    EXPECT_TRUE(cw.child->regionInteresContour.isEmpty());
    EXPECT_TRUE(spies.None());
}

// "Карта в масштабе 1:1" brings a zoomed map back to its nominal scale, whatever the
// check mark of its action.
TEST(Commands, AllMapReturnsToTheNominalScale) {
    CommandWindow cw;
    auto map = std::make_unique<TF20Map>();
    map->StorageFlags = kMemoryOnlyFlags;
    map->Scale = 25000;
    map->Bounds = TRectD(0, 0, 5000, 4000);
    map->Param->NominalScale = 25000;
    map->Param->Extent = map->Bounds;
    map->Param->VisibleRect = map->Bounds;
    ASSERT_EQ(cw.child->LoadMap(QString(), map.get(), nullptr, {}, {}, false, 0), 1);
    map.release();
    const double nominal = cw.child->displayScale;
    for (double factor : {2.0, 0.5}) {
        cw.child->ZoomAtPoint(factor, cw.child->GetVisibleSceneRect().center());
        ASSERT_NE(cw.child->displayScale, nominal);
        cw.Act("allMapAct")->trigger();
        EXPECT_NEAR(cw.child->displayScale, nominal, 0.01) << factor;
    }
}

// Each editing command enters its edit mode; the tool button it names then shows and
// repeats it.
TEST(Commands, EditingCommands) {
    struct Row {
        const char* action;
        int mode;
        QToolButton* Brevane::*button;
        const char* buttonAction;
    } rows[] = {
        {"modifPointAct", 1, nullptr, nullptr},
        {"moveTurnObjAct", 2, &Brevane::objOperationsButton, "moveTurnObjAct"},
        {"moveObjAct", 8, &Brevane::objOperationsButton, "moveObjAct"},
        {"delObjAct", 7, &Brevane::objOperationsButton, "delObjAct"},
        {"edmapFilterObjAct", 17, &Brevane::objOperationsButton, "edmapFilterObjAct"},
        {"edmapFilterSplnObjAct", 18, &Brevane::objOperationsButton, "edmapFilterSplnObjAct"},
        {"edmapLongLineAct", 29, nullptr, nullptr},
        {"edmapCutLineAct", 30, nullptr, nullptr},
        {"edmapConLineAct", 13, &Brevane::objsOperationsButton, "edmapConLineAct"},
        {"edmapClipLineAct", 12, &Brevane::objsOperationsButton, "edmapClipLineAct"},
        {"edmapRepTr1_2Act", 22, &Brevane::objsOperationsButton, "edmapRepTr1_2Act"},
        {"edmapRepNewTrajectAct", 23, &Brevane::repTrajectButton, "edmapRepNewTrajectAct"},
        {"edmapQwicEditObjAct", 15, nullptr, nullptr},
        {"edmapQwicScaleObjAct", 16, nullptr, nullptr},
        {"edmapChangeSemObjAct", 25, nullptr, nullptr},
        {"otkatObjAct", 9, nullptr, nullptr},
        {"manualInputAct", 3, nullptr, nullptr},
        {"edmapPointInputAct", 24, &Brevane::newObjInputButton, "edmapPointInputAct"},
        {"pointInputAct", 24, &Brevane::newObjInputButton, "edmapPointInputAct"},
        {"edmapGroupingObjAct", 20, &Brevane::objsOperationsButton, "edmapGroupingObjAct"},
        {"edmapNoGroupingObjAct", 21, &Brevane::objsOperationsButton, "edmapNoGroupingObjAct"},
    };
    CommandWindow cw;
    for (const Row& r : rows) {
        // Whatever the check mark, the command enters its mode.
        for (bool checkedBefore : {false, true}) {
            QAction* action = cw.Act(r.action);
            {
                const QSignalBlocker quiet(action);
                action->setChecked(checkedBefore);
            }
            cw.child->modeEditTask = ModeEditTask::NoEdit;
            ModeSpies spies(cw.child);
            action->trigger();
            EXPECT_EQ(int(cw.child->modeEditTask), r.mode) << r.action;
            EXPECT_EQ(Ints(spies.edit), QList<int>({r.mode})) << r.action;
            if (r.button) {
                EXPECT_EQ(((*cw.w).*r.button)->defaultAction(), cw.Act(r.buttonAction)) << r.action;
            }
        }
    }
    // The untouched buttons keep the actions they were built with.
    CommandWindow fresh;
    fresh.Act("modifPointAct")->trigger();
    fresh.Act("manualInputAct")->trigger();
    EXPECT_EQ(fresh.w->objOperationsButton->defaultAction(), fresh.Act("moveTurnObjAct"));
    EXPECT_EQ(fresh.w->objsOperationsButton->defaultAction(), fresh.Act("edmapConLineAct"));
    EXPECT_EQ(fresh.w->repTrajectButton->defaultAction(), fresh.Act("edmapRepNewTrajectAct"));
    EXPECT_EQ(fresh.w->newObjInputButton->defaultAction(), fresh.Act("manualInputAct"));
}

TEST(Commands, ToolButtonRepeatsTheLastCommand) {
    CommandWindow cw;
    cw.Act("delObjAct")->trigger();
    ASSERT_EQ(cw.w->objOperationsButton->defaultAction(), cw.Act("delObjAct"));
    cw.child->setEditMode(ModeEditTask::NoEdit);
    ModeSpies spies(cw.child);
    cw.w->objOperationsButton->click();
    EXPECT_EQ(int(cw.child->modeEditTask), 7);
    EXPECT_EQ(Ints(spies.edit), QList<int>({7}));
}

// Three commands only choose what a tool button shows; the edit mode stays.
TEST(Commands, ButtonOnlyCommands) {
    struct Row {
        const char* action;
        QToolButton* Brevane::*button;
    } rows[] = {
        {"edmapRepTr1_FAct", &Brevane::repTrajectButton},
        {"edmapRepTr1_GAct", &Brevane::repTrajectButton},
        {"edmapManualSplnInputAct", &Brevane::newObjInputButton},
    };
    CommandWindow cw;
    for (const Row& r : rows) {
        cw.child->modeEditTask = static_cast<ModeEditTask>(13);
        ModeSpies spies(cw.child);
        cw.Act(r.action)->trigger();
        EXPECT_EQ(((*cw.w).*r.button)->defaultAction(), cw.Act(r.action)) << r.action;
        EXPECT_EQ(int(cw.child->modeEditTask), 13) << r.action;
        EXPECT_TRUE(spies.None()) << r.action;
    }
}

// The three dock commands, by the menu action and by the dock's own toggle action.
TEST(Commands, DocksFollowTheirCommands) {
    struct Row {
        const char* action;
        QDockWidget* Brevane::*dock;
    } rows[] = {
        {"navigatorAct", &Brevane::navigatorDock},
        {"layersAct", &Brevane::layersDock},
        {"windowLayersAct", &Brevane::mapListDock},
    };
    CommandWindow cw;
    for (const Row& r : rows) {
        QDockWidget* dock = (*cw.w).*r.dock;
        QAction* action = cw.Act(r.action);
        action->trigger();
        EXPECT_TRUE(dock->isVisible()) << r.action;
        EXPECT_TRUE(action->isChecked()) << r.action;
        EXPECT_TRUE(dock->toggleViewAction()->isChecked()) << r.action;
        action->trigger();
        EXPECT_FALSE(dock->isVisible()) << r.action;
        EXPECT_FALSE(action->isChecked()) << r.action;
        EXPECT_FALSE(dock->toggleViewAction()->isChecked()) << r.action;
        dock->toggleViewAction()->trigger();
        EXPECT_TRUE(dock->isVisible()) << r.action;
        EXPECT_TRUE(action->isChecked()) << r.action;
        dock->toggleViewAction()->trigger();
        EXPECT_FALSE(dock->isVisible()) << r.action;
        EXPECT_FALSE(action->isChecked()) << r.action;
    }
}

// The object editor and item tool bars flip on their commands and their actions follow
// the tool bars, with or without a map window.
TEST(Commands, ToolBarsAndTheirActions) {
    CommandWindow cw;
    struct Row {
        QToolBar* bar;
        const char* slot;
        QAction* action;
    } rows[] = {
        {cw.w->ui.objectEditorToolBar, "objectEditor", cw.w->ui.objectEditorAct},
        {cw.w->ui.editItemsToolBar, "editItems", cw.w->ui.editItemsAct},
    };
    cw.w->mdiArea->closeAllSubWindows();
    for (const Row& r : rows) {
        ASSERT_TRUE(r.bar->isHidden()) << r.slot;
        QMetaObject::invokeMethod(cw.w.get(), r.slot);
        EXPECT_FALSE(r.bar->isHidden()) << r.slot;
        EXPECT_TRUE(r.action->isChecked()) << r.slot;
        QMetaObject::invokeMethod(cw.w.get(), r.slot);
        EXPECT_TRUE(r.bar->isHidden()) << r.slot;
        EXPECT_FALSE(r.action->isChecked()) << r.slot;
    }
    // A map window's report of the item mode checks one of the two item actions.
    for (bool scaleMode : {false, true, false}) {
        cw.w->scaleRotateModeChanged(scaleMode);
        EXPECT_EQ(cw.w->ui.scaleItemAct->isChecked(), scaleMode);
        EXPECT_EQ(cw.w->ui.rotateItemAct->isChecked(), !scaleMode);
    }
}

namespace {

const QByteArray kOptions =
    "[OPTIONS]\r\n"
    "SaveTimer=15\r\n"
    "FontHeight=48\r\n"
    "[TEXT]\r\n"
    "SaveTimer=2-Интервал автосохранения, мин\r\n"
    "FontHeight=1-Высота шрифта\r\n";

}  // namespace

// "Параметры": display options (group 2) and editing options (group 1), with or
// without a map window; the editor belongs to the main window and goes when it ends.
TEST(Commands, OptionsEditorForEachGroup) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tervan_options.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kOptions);
    }
    struct Row {
        const char* action;
        bool mapWindow;
        QString key;
    } rows[] = {
        {"editParamAct", false, "SaveTimer"},
        {"computeParamAct", false, "FontHeight"},
        {"editParamAct", true, "SaveTimer"},
        {"computeParamAct", true, "FontHeight"},
    };
    for (const Row& r : rows) {
        CommandWindow cw;
        if (!r.mapWindow) cw.w->mdiArea->closeAllSubWindows();
        cw.w->optionsPath = path;
        QStringList keys;
        QObject* parent = nullptr;
        ModalCloser closer([&](QWidget* modal) {
            auto* editor = qobject_cast<QEditOptions*>(modal);
            if (!editor) return false;
            for (int row = 0; row < editor->tabWid_Options->rowCount(); ++row)
                keys << editor->tabWid_Options->item(row, 0)->text();
            parent = editor->parent();
            editor->pushButton_OK->click();
            return true;
        });
        cw.Act(r.action)->trigger();
        EXPECT_EQ(closer.seen, QStringList({"QEditOptions"})) << r.action;
        EXPECT_EQ(keys, QStringList({r.key})) << r.action;
        EXPECT_EQ(parent, cw.w.get()) << r.action;
        EXPECT_TRUE(cw.w->findChildren<QEditOptions*>().isEmpty()) << r.action;
    }
}

// Accepting the editing options makes the active map window's edit engine read them
// again; cancelling leaves it as it was.
TEST(Commands, OptionsEditorReloadsTheActiveWindowsEngine) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tervan_options.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kOptions);
    }
    for (const bool accept : {true, false}) {
        CommandWindow cw;
        cw.w->optionsPath = path;
        TResFStore store("", path.toStdString());
        auto* child = new MapChild(&store, QString());
        child->SetRenderer(&cw.renderer);
        QMdiSubWindow* sub = cw.w->mdiArea->addSubWindow(child);
        sub->show();
        cw.w->mdiArea->setActiveSubWindow(sub);
        ASSERT_NE(child->editEngine, nullptr);
        EXPECT_DOUBLE_EQ(child->editEngine->FontHeight, 48);
        ModalCloser closer([&](QWidget* modal) {
            auto* editor = qobject_cast<QEditOptions*>(modal);
            if (!editor) return false;
            editor->tabWid_Options->item(0, 1)->setText(QStringLiteral("60"));
            if (accept)
                editor->pushButton_OK->click();
            else
                editor->pushButton_Cancel->click();
            return true;
        });
        cw.Act("computeParamAct")->trigger();
        EXPECT_DOUBLE_EQ(child->editEngine->FontHeight, accept ? 60 : 48) << accept;
        cw.w->mdiArea->closeAllSubWindows();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kOptions);
    }
}

// With a document window in front, print and save act on the document.
TEST(Commands, DocumentWindowCommands) {
    CommandWindow cw;
    TextChild* document = cw.OpenDocument();
    document->setPlainText(QStringLiteral("a line of the document"));
    {
        ModalCloser closer;
        cw.Act("printPreviewAct")->trigger();
        EXPECT_EQ(closer.seen, QStringList({"QPrintPreviewDialog"}));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.txt");
    {
        ModalCloser closer([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) return false;
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
            return true;
        });
        cw.Act("SaveTxtAct")->trigger();
        EXPECT_EQ(closer.seen, QStringList({"QFileDialog"}));
    }
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("a line of the document"));
}

namespace {

// The commands that act on the active map window, by slot, with the action each reads.
struct MapCommand {
    const char* slot;
    const char* action;
    bool takesCheck;
};

const MapCommand kMapCommands[] = {
    {"scalePlus", "scalePlusAct", false},
    {"scaleMinus", "scaleMinusAct", false},
    {"allMap", "allMapAct", false},
    {"identObj", "identObjAct", false},
    {"IdentObjs", "IdentObjsAct", false},
    {"objSpr", "objSprAct", false},
    {"area", "areaAct", false},
    {"hight", "hightAct", false},
    {"distance", "distanceAct", false},
    {"objectLenght", "objectLenghtAct", false},
    {"objectDistance", "objectDistanceAct", false},
    {"pointObjectDistance", "pointObjectDistanceAct", false},
    {"slopAngle", "slopAngleAct", false},
    {"horizontAngle", "horizontAngleAct", false},
    {"slotFindPointfromAngle", "findPointAngleAct", false},
    {"Frag3DView", "Frag3DAct", false},
    {"Map3DView", "Map3DAct", false},
    {"searchSites", "searchSitesAct", false},
    {"slotRegionInteres", "RegionInteresAct", false},
    {"setkaBL", "SetkaBLAct", false},
    {"setkaGK", "SetkaGKAct", false},
    {"relfProfile", "relfProfileAct", false},
    {"relfProfileM", "relfProfileMAct", false},
    {"objProfile", "objProfileAct", false},
    {"SelectRamka", "SelectRamkaAct", false},
    {"geodCK42", "geodCK42Act", false},
    {"geodWGS", "geodWGSAct", false},
    {"geodPZ90", "geodPZ90Act", false},
    {"gausKrug", "gausKrugAct", false},
    {"gausKrugPZ90", "gausKrugPZ90Act", false},
    {"utmWGS84", "utmWGS84Act", false},
    {"model", "modelAct", false},
    {"edmapModifPoint", "modifPointAct", false},
    {"edmapMoveTurnObj", "moveTurnObjAct", false},
    {"edmapMoveObj", "moveObjAct", false},
    {"edmapDelObj", "delObjAct", false},
    {"edmapFilterObj", "edmapFilterObjAct", false},
    {"edmapFilterSplnObj", "edmapFilterSplnObjAct", false},
    {"edmapLongLine", "edmapLongLineAct", false},
    {"edmapCutLine", "edmapCutLineAct", false},
    {"edmapConLine", "edmapConLineAct", false},
    {"edmapClipLine", "edmapClipLineAct", false},
    {"edmapRepTr1_2", "edmapRepTr1_2Act", false},
    {"edmapRepNewTraject", "edmapRepNewTrajectAct", false},
    {"edmapQwicEditObj", "edmapQwicEditObjAct", false},
    {"edmapQwicScaleObj", "edmapQwicScaleObjAct", false},
    {"edmapChangeSemObj", "edmapChangeSemObjAct", false},
    {"edmapOtkatObj", "otkatObjAct", false},
    {"edmapManualInput", "manualInputAct", false},
    {"edmapPointInput", "edmapPointInputAct", false},
    {"edmapGroupingObj", "edmapGroupingObjAct", false},
    {"edmapNoGroupingObj", "edmapNoGroupingObjAct", false},
    {"edmapRepTr1_F", "edmapRepTr1_FAct", false},
    {"edmapRepTr1_G", "edmapRepTr1_GAct", false},
    {"edmapManualSplnInput", "edmapManualSplnInputAct", false},
    {"edmapInputPodObj", "edmapInputPodObjAct", false},
    {"edmapSaveObj", "saveObjAct", false},
    {"objectViewEditor", "objectViewEditorAct", false},
    {"Network", "NetworkAct", false},
    {"navigator", "navigatorAct", true},
    {"layers", "layersAct", true},
    {"windowLayers", "windowLayersAct", true},
};

// What the main window shows that a command could change.
struct FrameState {
    explicit FrameState(Brevane& w)
        : buttons{w.objOperationsButton->defaultAction(), w.objsOperationsButton->defaultAction(),
                  w.repTrajectButton->defaultAction(), w.newObjInputButton->defaultAction()},
          docks{w.layersDock->isVisible(), w.mapListDock->isVisible(), w.navigatorDock->isVisible(),
                w.specSituationDock->isVisible()} {}
    bool operator==(const FrameState& o) const { return buttons == o.buttons && docks == o.docks; }
    QList<QAction*> buttons;
    QList<bool> docks;
};

// Runs every map command, as checked and as unchecked, with each action checked the
// same way first, so that a command that ignored the missing map window would act.
void RunEveryMapCommand(CommandWindow& cw) {
    for (bool check : {true, false}) {
        for (const MapCommand& c : kMapCommands) {
            QAction* action = cw.Act(c.action);
            ASSERT_NE(action, nullptr) << c.action;
            {
                const QSignalBlocker quiet(action);
                action->setChecked(check);
            }
            const bool invoked = c.takesCheck ? QMetaObject::invokeMethod(cw.w.get(), c.slot, Q_ARG(bool, check))
                                              : QMetaObject::invokeMethod(cw.w.get(), c.slot);
            EXPECT_TRUE(invoked) << c.slot;
        }
    }
}

}  // namespace

// Without a sub window the map commands change nothing but say so in the status bar.
TEST(Commands, NothingHappensWithoutASubWindow) {
    CommandWindow cw;
    cw.w->mdiArea->closeAllSubWindows();
    cw.w->navigatorDock->show();
    ModalCloser closer;
    const FrameState before(*cw.w);
    RunEveryMapCommand(cw);
    EXPECT_TRUE(closer.seen.isEmpty()) << closer.seen.join(' ').toStdString();
    cw.Act("modifPointAct")->setChecked(false);
    cw.Act("modifPointAct")->trigger();
    EXPECT_EQ(cw.w->statusField0->text(), QString::fromUtf8("Нет открытой карты"));
    EXPECT_FALSE(cw.Act("modifPointAct")->isChecked());
    // The dock commands hide their docks; nothing else changes.
    EXPECT_FALSE(cw.w->navigatorDock->isVisible());
    cw.w->navigatorDock->show();
    EXPECT_TRUE(FrameState(*cw.w) == before);
    // Print and save have no document to act on.
    cw.w->printPreview();
    cw.w->saveTxtAs();
    EXPECT_TRUE(closer.seen.isEmpty());
}

// A document window in front: the map window behind it is not the active map window.
TEST(Commands, NothingHappensToAMapWindowBehindADocument) {
    CommandWindow cw;
    const ModeState start{.fun = 1, .task = 12, .edit = 13, .vid = 16};
    SetState(cw.child, start);
    cw.OpenDocument();
    ASSERT_EQ(cw.w->activeMapChild(), nullptr);
    ModeSpies spies(cw.child);
    ModalCloser closer;
    const FrameState before(*cw.w);
    RunEveryMapCommand(cw);
    EXPECT_TRUE(closer.seen.isEmpty()) << closer.seen.join(' ').toStdString();
    EXPECT_TRUE(FrameState(*cw.w) == before);
    EXPECT_EQ(StateOf(cw.child), start);
    EXPECT_EQ(cw.child->modeCoord, ModeCoord::GeoSK42);
    cw.Act("modifPointAct")->trigger();
    EXPECT_EQ(cw.w->statusField0->text(), QString::fromUtf8("Нет активного окна карты"));
    EXPECT_EQ(cw.child->regionInteresState, 0);
    EXPECT_TRUE(spies.None());
}

// The item commands reach the active map window's items; an item's own mode change
// moves the check marks only; "Ведение протокола" switches the window's task log.
TEST(Commands, SceneItemCommandsAndTheTaskLog) {
    CommandWindow cw;
    TDocumentInput input;
    TScriptedPrompter prompter;
    cw.child->SetDocumentInput(&input);
    cw.child->prompter = &prompter;
    QObject::connect(cw.child, &MapChild::scaleRotateModeChanged, cw.w.get(), &Brevane::scaleRotateModeChanged);

    QApplication::clipboard()->setText(QStringLiteral("метка"));
    cw.child->pressPoint = QPointF(12, 34);
    cw.Act("pasteAct")->trigger();
    QList<QGraphicsItem*> items = TDocumentInput::SceneItems(cw.child);
    ASSERT_EQ(items.size(), 1);
    auto* first = static_cast<MyTextItem*>(items[0]);
    EXPECT_EQ(first->toPlainText(), QStringLiteral("метка"));
    EXPECT_EQ(first->pos(), QPointF(12, 34));
    cw.Act("pasteAct")->trigger();
    ASSERT_EQ(TDocumentInput::SceneItems(cw.child).size(), 2);
    auto* second = static_cast<MyTextItem*>(TDocumentInput::SceneItems(cw.child)[0]);

    // The rotate command sets every item; an item's own change only the check marks.
    cw.Act("rotateItemAct")->setChecked(true);
    EXPECT_FALSE(first->IsScaleMode());
    EXPECT_FALSE(second->IsScaleMode());
    second->ScaleMode(true);
    EXPECT_TRUE(cw.Act("scaleItemAct")->isChecked());
    EXPECT_FALSE(cw.Act("rotateItemAct")->isChecked());
    EXPECT_FALSE(first->IsScaleMode());

    // Cut takes off the selected item (the last pasted).
    cw.Act("cutAct")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TDocumentInput::SceneItems(cw.child), QList<QGraphicsItem*>{first});

    // The task log beside the window's file; a folder that cannot be written unchecks it.
    fixtures::ScratchDir dir("commands_tasklog");
    cw.child->setAccessibleName(QString::fromStdString(dir.Path()) + "/map.p06");
    cw.Act("DocumentAct")->setChecked(false);
    cw.Act("DocumentAct")->trigger();
    EXPECT_TRUE(cw.Act("DocumentAct")->isChecked());
    EXPECT_NE(TDocumentInput::TaskLog(cw.child), nullptr);
    cw.Act("DocumentAct")->trigger();
    EXPECT_EQ(TDocumentInput::TaskLog(cw.child), nullptr);
    cw.child->setAccessibleName(QStringLiteral("/nonexistent/folder/map.p06"));
    cw.Act("DocumentAct")->trigger();
    EXPECT_FALSE(cw.Act("DocumentAct")->isChecked());
    EXPECT_EQ(prompter.Texts(TUserPrompter::Icon::Warning).size(), 1);
}

// Every map window the main window makes hands its mouse to the task handling: a click
// in the distance task enters the point and its moving copy.
TEST(Commands, MapWindowsTakeTheTaskHandling) {
    TestApp();
    Brevane w;
    w.show();
    MapChild* child = w.CreateMapChild();
    BlankRenderer renderer;
    child->SetRenderer(&renderer);
    child->setTaskMode(ModeFunTask::Distance);
    const QPoint at(40, 30);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(child->viewport()->mapToGlobal(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(child->viewport(), &press);
    EXPECT_EQ(child->inputPoints.size(), 2);
    EXPECT_TRUE(child->measureLineShown);
    w.mdiArea->closeAllSubWindows();
}

// The template command acts only with a template folder in the technological ini file;
// then it asks the active map window for a template, which needs a user map there.
TEST(Commands, TemplateCommandNeedsItsFolder) {
    struct Row {
        const char* name;
        QByteArray ini;
        bool offered;
    } rows[] = {
        {"no template folder", "[SHABLON]\nOther=1\n", false},
        {"a template folder", "[SHABLON]\nDirShablon=/tmp/templates\n", true},
    };
    for (const Row& r : rows) {
        CommandWindow cw;
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("tech.ini"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(r.ini);
        file.close();
        cw.w->resourceStore = new TResFStore(QFile::encodeName(ini).toStdString(), "");
        TScriptedPrompter prompter;
        cw.child->prompter = &prompter;
        QAction* before = cw.w->newObjInputButton->defaultAction();
        ModeSpies spies(cw.child);
        cw.w->edmapDuplicatingObj();
        EXPECT_EQ(cw.w->newObjInputButton->defaultAction(),
                  r.offered ? cw.Act("edmapDuplicatingObjAct") : before) << r.name;
        // The window has no user map: it refuses and leaves edit mode 31 again.
        EXPECT_EQ(prompter.shown.size(), r.offered ? 1u : 0u) << r.name;
        if (r.offered) {
            EXPECT_EQ(prompter.shown[0].text, QString::fromUtf8("Операция только для пользовательской карты")) << r.name;
        }
        EXPECT_EQ(Ints(spies.edit), r.offered ? QList<int>({0}) : QList<int>()) << r.name;
        EXPECT_EQ(int(cw.child->modeEditTask), 0) << r.name;
        cw.child->prompter = nullptr;
    }
}

// A click in the point 3D task reaches the 3D opener: without relief matrices it says so.
TEST(Commands, PointThreeDTaskClickReachesTheOpener) {
    TestApp();
    Brevane w;
    w.show();
    MapChild* child = w.CreateMapChild();
    BlankRenderer renderer;
    child->SetRenderer(&renderer);
    TScriptedPrompter prompter;
    child->prompter = &prompter;
    child->setTaskMode(ModeFunTask::Map3DView);
    const QPoint at(40, 30);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(child->viewport()->mapToGlobal(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(child->viewport(), &press);
    EXPECT_EQ(prompter.shown.size(), 1u);
    w.mdiArea->closeAllSubWindows();
}

}  // namespace test_commands_cases
