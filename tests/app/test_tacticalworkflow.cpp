// The tactical situation as a user works it: a user map made with "Создать
// пользовательскую карту..." over the open region, "Спецобстановка", a type chosen in the
// dock, "Нанести знак", points on the map and the characteristics: the sign lands in the
// user map at once and input is armed for the next one. Every sign of the demo's table
// can be placed; a sign a classifier gives no input is refused with the reason; a zoom
// while a sign is entered leaves it where it was entered. Picks and pastes on the region
// under a user map act on the map and layer the commands name.

#include <gtest/gtest.h>

#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <map>
#include <vector>

#include "desk.h"
#include "editengine/tmapeditor.h"
#include "editing/qqorharobj.h"
#include "inspect/windowlayerrules.h"
#include "mapwindow/qadminmaps.h"
#include "model/cp1251.h"
#include "model/tf20map.h"
#include "model/tobjinfo.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "tactical/otorequest.h"
#include "tactical/ui/qcreateoto.h"

namespace test_tacticalworkflow_cases {

using desk::Desk;

namespace {

// Accepts the characteristics dialog while it lives, as "Сохранить" does; with a name,
// the user has typed it as characteristic 9 (the text of a caption). Keeps the
// "Характер локализации" each dialog showed.
struct AcceptCharacteristics {
    QStringList localisations;
    explicit AcceptCharacteristics(QString name = {}) {
        QQorHarObj::SetRunner([this, name](QQorHarObj& dialog) {
            if (auto* kind = dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_CRLObj")))
                localisations << kind->text();
            if (!name.isEmpty()) dialog.semString = QStringLiteral("9:") + name + QStringLiteral("/");
            return int(QDialog::Accepted);
        });
    }
    ~AcceptCharacteristics() { QQorHarObj::SetRunner({}); }
};

// The live objects of a map with this classifier code.
std::vector<TVObj*> ObjectsOfCode(TObj* map, const std::string& code) {
    std::vector<TVObj*> out;
    auto* m = dynamic_cast<TMap*>(map);
    for (int i = 0; m && i < m->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(m->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted && o->Code == code)
                    out.push_back(o);
    return out;
}

// The stored points of an object, in map units.
std::vector<QPointF> StoredPoints(const TVObj& o) {
    std::vector<double> xy(o.MetricLength / 8 + 2, 0.0);
    const int bytes = o.ReadMetric(xy.data(), int(xy.size() * sizeof(double)));
    std::vector<QPointF> out;
    for (int i = 0; i + 1 < bytes / 8; i += 2) out.emplace_back(xy[i], xy[i + 1]);
    return out;
}

int LiveObjects(TObj* map) {
    int n = 0;
    auto* m = dynamic_cast<TMap*>(map);
    for (int i = 0; m && i < m->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(m->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted) ++n;
    return n;
}

// The region open, a user map made over it with "Создать пользовательскую карту...";
// the classifier's tactical object table is the demo's or the one given.
struct TacticalDesk : Desk {
    MapChild* child = nullptr;
    TObj* user = nullptr;
    explicit TacticalDesk(const std::string& objQor = {}) {
        if (!objQor.empty() && !fixtures::WriteBytes(world.classifier.files.at("TABLIBQOR/ObjQor TextFile"), objQor))
            return;
        child = Open(rag);
        if (!child) return;
        said->names.push_back(QFileInfo(rag).path() + QStringLiteral("/situation.ppc"));
        Act("CreateUserMapAct")->trigger();
        user = child->adminMaps->GetUserMap();
    }
    // Chooses the object at `row` of the dock's layer `layer` with the mouse, as a user
    // does: the layer in "Слои", the sign in the list, then "Нанести знак".
    void Choose(int row, int layer = 0) {
        QCreateOTO* dock = w->createOTO;
        auto* layers = dock->findChild<QTableView*>(QStringLiteral("tablePlane"));
        const QModelIndex layerAt = layers->model()->index(layer, 0);
        QTest::mouseClick(layers->viewport(), Qt::LeftButton, {}, layers->visualRect(layerAt).center());
        auto* list = dock->findChild<QListView*>(QStringLiteral("listView_Obj"));
        const QModelIndex at = list->model()->index(row, 0);
        list->scrollTo(at);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(at).center());
        QTest::mouseClick(dock->findChild<QPushButton*>(QStringLiteral("Button_OK")), Qt::LeftButton);
    }
    // A click as a hand makes it: the mouse comes to the point, then the button.
    void ClickAfterMove(QPointF scene, Qt::MouseButton button = Qt::LeftButton) {
        Send(QEvent::MouseMove, scene);
        Click(scene, button);
    }
};

}  // namespace

TEST(TacticalWorkflow, NewUserMapTakesSignsAtOnce) {
    TacticalDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.child, nullptr);
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    d.Act("specSituationAct")->trigger();
    ASSERT_TRUE(d.w->specSituationDock->isVisible());
    const int before = LiveObjects(d.user);

    // "Направление действий": points, then the right button asks to save.
    AcceptCharacteristics accept;
    d.Choose(3);
    const QString prompt = d.Field(0);
    const ModeSpecInput state = d.child->specInputKind;
    EXPECT_FALSE(prompt.trimmed().isEmpty());
    ASSERT_NE(state, ModeSpecInput::None);
    for (int round = 0; round < 2; ++round) {
        const std::string at = "object " + std::to_string(round + 1);
        d.said->answers.push_back(true);  // "Сохранить объект?"
        d.Click(d.At(2000 + 3000 * round, 3000));
        d.Click(d.At(3000 + 3000 * round, 4000));
        d.Click(d.At(3000 + 3000 * round, 4000), Qt::RightButton);
        EXPECT_EQ(LiveObjects(d.user), before + round + 1) << at;
        EXPECT_FALSE(d.Boxes().join('|').contains(QString::fromUtf8("Не указан активный слой")))
            << at << ": " << d.Boxes().join('|').toStdString();
        // Armed again for the next object of the same type.
        EXPECT_EQ(d.child->specInputKind, state) << at;
        EXPECT_EQ(d.Field(0), prompt) << at;
    }
}

// The region made active again under the new user map ("Список карт"), a line of the
// sheet copied, "Вставка в точку": without an active layer of the sheet the paste warns,
// makes the sheet's first layer of code "1..." active and pastes into it; with the line's
// layer made active instead ("Слои карты") each click pastes a copy into that one.
TEST(TacticalWorkflow, PasteOnTheRegionWithoutAnActiveLayerTakesTheFirstOfCodeOne) {
    TacticalDesk d;
    ASSERT_NE(d.user, nullptr);
    TObj* region = d.child->adminMaps->GetMainMap();
    ASSERT_NE(region, nullptr);
    ASSERT_TRUE(SetMapActive(d.user, false));
    ASSERT_TRUE(SetMapActive(region, true));
    auto* sheet = dynamic_cast<TMap*>(d.child->adminMaps->GetActiveMapAt(d.At(5000, 2500)));
    ASSERT_NE(sheet, nullptr);
    TPlane* roads = sheet->FindObjectByNumber(3)->OwnerPlane();
    ASSERT_NE(roads, nullptr);
    ASSERT_EQ(sheet->GetActivePlane(), nullptr);
    TPlane* first = sheet->FindPlaneByCodeLetter("1");
    ASSERT_NE(first, nullptr);

    d.Act("identObjAct")->trigger();
    d.Click(d.At(5000, 2500));
    ASSERT_NE(d.child->currentObj, nullptr);
    d.child->editcopyobjs();
    d.child->editpasteobjspoint();
    desk::AgeSet(d.sheet);
    const auto files = desk::SetStamps(d.sheet);
    const int before = LiveObjects(sheet), firstBefore = first->Size(), roadsBefore = roads->Size();
    d.Click(d.At(6000, 6000));
    // The box names the layer that takes the copy.
    const QString told =
        QString::fromUtf8("Не указан активный слой\nОбъекты помещаются в слой «Математическая основа»");
    EXPECT_EQ(d.Boxes().count(told), 1);
    EXPECT_EQ(sheet->GetActivePlane(), first);
    EXPECT_EQ(LiveObjects(sheet), before + 1);
    EXPECT_EQ(first->Size(), firstBefore + 1);
    EXPECT_FALSE(desk::SetStamps(d.sheet) == files) << "the copy is written into the sheet at once";

    first->SetActive(false);
    roads->SetActive(true);
    d.Click(d.At(6000, 6000));
    d.Click(d.At(7000, 7000));
    EXPECT_EQ(LiveObjects(sheet), before + 3);
    EXPECT_EQ(roads->Size(), roadsBefore + 2 + (first == roads ? 1 : 0));
    EXPECT_EQ(d.Boxes().count(told), 1);
}

// Every sign of the demo's table, chosen in the dock with the mouse, placed by clicks on
// the map and finished as its input asks (the second click of a two-point sign or a
// caption, the right button and "Сохранить объект?" for lines and areas): the
// characteristics dialog names its localisation, and each is stored in the user map
// with the kind of that localisation and the points entered.
TEST(TacticalWorkflow, EverySignOfTheDemoTableCanBePlaced) {
    TacticalDesk d;
    ASSERT_NE(d.child, nullptr);
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    AcceptCharacteristics accept(QString::fromUtf8("Высота"));
    struct Row {
        int layer, row;
        const char* code;
        char kind;
        int clicks;
        bool rightButtonEnds;
        int points;
    } rows[] = {
        {0, 0, "10110000", 'U', 2, false, 2},  // Командный пункт
        {0, 1, "10120000", '2', 3, true, 3},   // Рубеж обороны
        {0, 2, "10130000", '3', 4, true, 4},   // Район сосредоточения
        {0, 3, "10140000", 'U', 3, true, 3},   // Направление действий
        {1, 0, "10210000", 'U', 2, false, 2},  // Опорный пункт противника
        {1, 1, "10220000", '2', 3, true, 3},   // Передний край противника
        {2, 0, "10310000", 'U', 2, false, 2},  // Заграждение
        {2, 1, "10320000", '3', 4, true, 4},   // Минное поле
        {3, 0, "10410000", '4', 2, false, 4},  // Надпись: the text box's four corners
        {3, 1, "10420000", 'U', 2, false, 2},  // Пост с названием
    };
    const std::map<char, const char*> localisation = {
        {'U', "условно-линейный"}, {'2', "линейный"}, {'3', "площадной"}, {'4', "подпись"}};
    int made = LiveObjects(d.user);
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row& r = rows[i];
        const std::string at = std::string(r.code);
        d.Act("specSituationAct")->trigger();
        ASSERT_TRUE(d.w->specSituationDock->isVisible()) << at;
        d.Choose(r.row, r.layer);
        EXPECT_EQ(FromCp1251(d.w->createOTO->ObjInfo().code), QString::fromLatin1(r.code)) << at;
        EXPECT_NE(d.child->specInputKind, ModeSpecInput::None) << at;
        EXPECT_FALSE(d.Field(0).trimmed().isEmpty()) << at;
        EXPECT_FALSE(d.w->specSituationDock->isVisible()) << at;

        const double x0 = 2000 + 600 * i;
        const QPointF corners[] = {{x0, 3000}, {x0 + 400, 4000}, {x0 + 200, 5000}, {x0 - 100, 4200}};
        for (int c = 0; c < r.clicks; ++c) d.ClickAfterMove(d.At(corners[c].x(), corners[c].y()));
        if (r.rightButtonEnds) {
            d.said->answers.push_back(true);  // "Сохранить объект?"
            d.Click(d.At(corners[r.clicks - 1].x(), corners[r.clicks - 1].y()), Qt::RightButton);
        }
        ++made;
        EXPECT_EQ(LiveObjects(d.user), made) << at << ": " << d.Boxes().join('|').toStdString();
        ASSERT_EQ(accept.localisations.size(), i + 1) << at;
        EXPECT_EQ(accept.localisations.back(), QString::fromUtf8(localisation.at(r.kind))) << at;
        const std::vector<TVObj*> signs = ObjectsOfCode(d.user, r.code);
        ASSERT_EQ(signs.size(), 1u) << at;
        EXPECT_EQ(signs[0]->Kind, r.kind) << at;
        EXPECT_EQ(int(signs[0]->MetricLength / 16), r.points) << at;
        const std::vector<QPointF> stored = StoredPoints(*signs[0]);
        ASSERT_FALSE(stored.empty()) << at;
        EXPECT_NEAR(stored[0].x(), corners[0].x(), 50) << at;
        EXPECT_NEAR(stored[0].y(), corners[0].y(), 50) << at;
    }
    EXPECT_FALSE(d.Boxes().join('|').contains(QString::fromUtf8("не может быть нанесен")))
        << d.Boxes().join('|').toStdString();
}

// The dock opens with the first sign of its first layer highlighted, and a layer clicked
// highlights its own first sign: "Нанести знак" without a click on a sign places that
// highlighted sign, with its code and localisation, not an empty request.
TEST(TacticalWorkflow, TheHighlightedSignIsPlacedWithoutAClickOnIt) {
    struct Row {
        int layer;  // -1: the dock as it opens
        const char* code;
        char kind;
    } rows[] = {{-1, "10110000", 'U'}, {1, "10210000", 'U'}, {2, "10310000", 'U'}};
    for (const Row& r : rows) {
        const std::string at = r.code;
        TacticalDesk d;
        ASSERT_NE(d.user, nullptr) << at;
        AcceptCharacteristics accept;
        d.Act("specSituationAct")->trigger();
        QCreateOTO* dock = d.w->createOTO;
        if (r.layer >= 0) {
            auto* layers = dock->findChild<QTableView*>(QStringLiteral("tablePlane"));
            const QModelIndex layerAt = layers->model()->index(r.layer, 0);
            QTest::mouseClick(layers->viewport(), Qt::LeftButton, {}, layers->visualRect(layerAt).center());
        }
        QTest::mouseClick(dock->findChild<QPushButton*>(QStringLiteral("Button_OK")), Qt::LeftButton);
        EXPECT_EQ(FromCp1251(dock->ObjInfo().code), QString::fromLatin1(r.code)) << at;
        ASSERT_NE(d.child->specInputKind, ModeSpecInput::None) << at;
        d.ClickAfterMove(d.At(3000, 3000));
        d.ClickAfterMove(d.At(3400, 3000));
        ASSERT_EQ(accept.localisations.size(), 1) << at;
        EXPECT_EQ(accept.localisations.back(), QString::fromUtf8("условно-линейный")) << at;
        const std::vector<TVObj*> signs = ObjectsOfCode(d.user, r.code);
        ASSERT_EQ(signs.size(), 1u) << at << ": " << d.Boxes().join('|').toStdString();
        EXPECT_EQ(signs[0]->Kind, r.kind) << at;
    }
}

// A user's classifier holding a sign whose shape type no input serves: "Нанести знак"
// tells why in a box and in the status bar, starts no input (clicks make nothing) and
// leaves the dock open, where another sign is placed as usual.
TEST(TacticalWorkflow, SignWithoutInputIsRefusedWithTheReason) {
    std::string table = fixtures::ObjQorTable();
    table.insert(table.rfind('@'), "101\t10150000\t2\t9:\t9\t11\t0\t1\t2\t0\t10\tПункт связи\n");
    TacticalDesk d(table);
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    d.Act("specSituationAct")->trigger();
    ASSERT_TRUE(d.w->specSituationDock->isVisible());
    AcceptCharacteristics accept;
    const int before = LiveObjects(d.user);

    d.Choose(4);
    const QString why = SignInputRefusal(QString::fromUtf8("Пункт связи"), "10150000", 3, 0);
    EXPECT_EQ(d.Boxes().count(why), 1) << d.Boxes().join('|').toStdString();
    EXPECT_TRUE(d.Field(0).contains(QString::fromUtf8("«Пункт связи»"))) << d.Field(0).toStdString();
    EXPECT_EQ(d.child->specInputKind, ModeSpecInput::None);
    EXPECT_TRUE(d.w->specSituationDock->isVisible());
    for (const QPointF p : {QPointF(3000, 3000), QPointF(4000, 4000), QPointF(4000, 4000)})
        d.ClickAfterMove(d.At(p.x(), p.y()));
    EXPECT_EQ(LiveObjects(d.user), before);

    d.Choose(0);  // "Командный пункт"
    EXPECT_NE(d.child->specInputKind, ModeSpecInput::None);
    EXPECT_FALSE(d.w->specSituationDock->isVisible());
    d.ClickAfterMove(d.At(3000, 3000));
    d.ClickAfterMove(d.At(3500, 3000));
    EXPECT_EQ(LiveObjects(d.user), before + 1);
    EXPECT_EQ(d.Boxes().count(why), 1);
}

// "Направление действий" entered with the mouse, zoomed in ('.', Ctrl+wheel) or not
// between its clicks: the created sign lies on the map points that were clicked.
TEST(TacticalWorkflow, ZoomWhileASignIsEnteredKeepsItsPoints) {
    enum Zoom { kNone, kKey, kWheel };
    const struct {
        const char* name;
        Zoom zoom;
    } cases[] = {{"no zoom", kNone}, {"'.'", kKey}, {"Ctrl+wheel", kWheel}};
    const QPointF clicked[] = {{3000, 3000}, {4000, 4000}, {4400, 3600}};
    for (const auto& c : cases) {
        TacticalDesk d;
        ASSERT_NE(d.user, nullptr) << c.name;
        d.Act("specSituationAct")->trigger();
        AcceptCharacteristics accept;
        d.Choose(3);
        d.ClickAfterMove(d.At(clicked[0].x(), clicked[0].y()));
        d.ClickAfterMove(d.At(clicked[1].x(), clicked[1].y()));
        const double scale = d.child->displayScale;
        if (c.zoom == kKey) {
            QTest::keyClick(d.child, Qt::Key_Period);
        } else if (c.zoom == kWheel) {
            const QPoint at = d.child->mapFromScene(d.At(clicked[1].x(), clicked[1].y()));
            QWheelEvent wheel(QPointF(at), QPointF(d.child->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(d.child->viewport(), &wheel);
        }
        if (c.zoom != kNone) {
            EXPECT_TRUE(apptest::SpinUntil([&] { return d.child->displayScale != scale; }, 10000)) << c.name;
        }
        // Whatever the zoom moved the cursor to arrives before the hand moves on.
        QApplication::processEvents();
        d.ClickAfterMove(d.At(clicked[2].x(), clicked[2].y()));
        d.said->answers.push_back(true);  // "Сохранить объект?"
        d.Click(d.At(clicked[2].x(), clicked[2].y()), Qt::RightButton);

        const std::vector<TVObj*> signs = ObjectsOfCode(d.user, "10140000");
        ASSERT_EQ(signs.size(), 1u) << c.name;
        const std::vector<QPointF> stored = StoredPoints(*signs[0]);
        ASSERT_EQ(stored.size(), 3u) << c.name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(stored[i].x(), clicked[i].x(), 20) << c.name << " point " << i;
            EXPECT_NEAR(stored[i].y(), clicked[i].y(), 20) << c.name << " point " << i;
        }
    }
}

// "Создать пользовательскую карту..." stands in "Файл" after "Открыть пользовательскую
// карту...", and Ctrl+N makes the user map over the open window while the object
// editor's tool bar is hidden.
TEST(TacticalWorkflow, CreateUserMapFromTheFileMenuAndItsShortcut) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.rag);
    ASSERT_NE(child, nullptr);
    QAction* create = d.Act("CreateUserMapAct");
    const QList<QAction*> file = d.w->ui.menu->actions();
    const int open = int(file.indexOf(d.Act("openUserMapAct")));
    ASSERT_GE(open, 0);
    ASSERT_LT(open + 1, file.size());
    EXPECT_EQ(file[open + 1], create);
    EXPECT_EQ(create->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    ASSERT_FALSE(d.w->ui.objectEditorToolBar->isVisible());
    ASSERT_EQ(child->adminMaps->GetUserMap(), nullptr);

    d.said->names.push_back(QFileInfo(d.rag).path() + QStringLiteral("/shortcut.ppc"));
    d.w->activateWindow();
    QApplication::setActiveWindow(d.w.get());
    child->setFocus();
    QTest::keyClick(child, Qt::Key_N, Qt::ControlModifier);
    EXPECT_NE(child->adminMaps->GetUserMap(), nullptr) << d.Boxes().join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(d.rag).path() + QStringLiteral("/shortcut.ppc")));
}

}  // namespace test_tacticalworkflow_cases
