// The tactical situation as a user works it: a user map made with "Создать
// пользовательскую карту..." over the open region, "Спецобстановка", a type chosen in the
// dock, "Нанести знак", points on the map and the characteristics: the sign lands in the
// user map at once and input is armed for the next one. Every sign of the demo's table
// can be placed; a sign a classifier gives no input is refused with the reason; a zoom
// while a sign is entered leaves it where it was entered. Picks and pastes on the region
// under a user map act on the map and layer the commands name.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QTreeWidgetItem>
#include <QDir>
#include <QDockWidget>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "desk.h"
#include "filedialoganswers.h"
#include "menuclicks.h"
#include "inspect/dialoglayer.h"
#include "inspect/layerexchange.h"
#include "editengine/tmapeditor.h"
#include "editing/qqorharobj.h"
#include "inspect/qdialogobjinfo.h"
#include "inspect/windowlayer.h"
#include "inspect/windowlayerrules.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/cp1251.h"
#include "model/replacedfile.h"
#include "model/tf20map.h"
#include "model/tobjinfo.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"
#include "model/ui/tdialogprompter.h"
#include "network/networkmodule.h"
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

// Where the signs of a tactical desk go.
enum class SignsInto {
    UserMap,         // a user map made with "Создать пользовательскую карту..."
    OperationalMap,  // the operational map "Построение буферных зон..." makes
};

// The region open, a user map made over it with "Создать пользовательскую карту..." (or
// its operational map made); the classifier's tactical object table is the demo's or
// the one given.
struct TacticalDesk : Desk {
    MapChild* child = nullptr;
    TObj* user = nullptr;
    explicit TacticalDesk(const std::string& objQor = {}, SignsInto into = SignsInto::UserMap) {
        if (!objQor.empty() && !fixtures::WriteBytes(world.classifier.files.at("TABLIBQOR/ObjQor TextFile"), objQor))
            return;
        child = Open(rag);
        if (!child) return;
        if (into == SignsInto::OperationalMap) {
            apptest::ChooseFromMenu(w->ui.menuBar, Act("zoneAct"));
            user = child->adminMaps->GetVirtualMap();
            return;
        }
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
    // The set the user map was made as.
    QString Situation() const { return QFileInfo(rag).path() + QStringLiteral("/situation.ppc"); }
    // A command post placed with the mouse: "Спецобстановка", the dock's first sign,
    // "Нанести знак", two clicks from `at`; with a name, typed as its characteristic 9.
    void PlaceCommandPost(QPointF at, const QString& name = {}) {
        AcceptCharacteristics accept(name);
        Act("specSituationAct")->trigger();
        Choose(0);
        ClickAfterMove(At(at.x(), at.y()));
        ClickAfterMove(At(at.x() + 500, at.y()));
    }
    // Whether the map window closed and is gone, once the event loop has deleted it.
    bool WindowGone() {
        return apptest::SpinUntil(
            [this] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return w->mdiArea->subWindowList().isEmpty();
            },
            10000);
    }
    // The region made active under the user map, as "Список карт" makes it; the sheet of
    // the region under the map point (5000, 2500), null when there is none.
    TMap* ActivateRegion() {
        TObj* region = child->adminMaps->GetMainMap();
        if (!region || !SetMapActive(user, false) || !SetMapActive(region, true)) return nullptr;
        return dynamic_cast<TMap*>(child->adminMaps->GetActiveMapAt(At(5000, 2500)));
    }
    // The window closed with "Закрыть", its user map saved into one set as it asks
    // ("Сохранить в один файл"), and the region opened again; its new window, or null.
    MapChild* SaveCloseAndOpenTheRegion() {
        said->choices.push_back(2);
        said->names.push_back(Situation());
        Act("closeAct")->trigger();
        if (!WindowGone()) return nullptr;
        return Open(rag);
    }
    // The saved set opened over the window with "Открыть пользовательскую карту...".
    TObj* OpenSituation() {
        {
            apptest::FileDialogAnswers answers({Situation()});
            Act("openUserMapAct")->trigger();
        }
        return Child() ? Child()->adminMaps->GetUserMap() : nullptr;
    }
    // The questions asked about a user map's unsaved objects.
    int QuestionsAsked() const {
        int n = 0;
        for (const QString& text : Boxes()) n += text.contains(QString::fromUtf8("не сохраненные в файл")) ? 1 : 0;
        return n;
    }
};

// Copies the files of a set under another base name in the same folder.
QString CopySet(const QString& passport, const QString& base) {
    const QString stem = passport.left(passport.size() - 3);
    const QString to = QFileInfo(passport).path() + QLatin1Char('/') + base + QLatin1Char('.');
    for (const char* ext : {"ppc", "spc", "mpc", "hpc"}) QFile::copy(stem + QLatin1String(ext), to + QLatin1String(ext));
    return to + QStringLiteral("ppc");
}

// The files of a folder but the load reports the program keeps there.
QStringList FolderFiles(const QString& folder) {
    QStringList out = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    out.removeAll(QStringLiteral("report_load.txt"));
    return out;
}

// The ways a window's user map is let go of, as the user takes them.
enum class LetGo { Exit, Close, CloseAll, OpenOther, CreateNew, LoadProfile };

// Takes the way; `other` is the set opened or made in place of the map.
void Take(TacticalDesk& d, LetGo how, const QString& other) {
    switch (how) {
    case LetGo::Exit:  // "Файл" → "Выход"
        d.Shortcut(Qt::Key_Q);
        break;
    case LetGo::Close:  // "Окно" → "Закрыть"
        d.Shortcut(Qt::Key_E);
        break;
    case LetGo::CloseAll:  // "Окно" → "Закрыть всё"
        d.Act("closeAllAct")->trigger();
        break;
    case LetGo::OpenOther: {  // "Открыть пользовательскую карту..."
        apptest::FileDialogAnswers answers({other});
        d.Shortcut(Qt::Key_O);
        break;
    }
    case LetGo::CreateNew:  // "Создать пользовательскую карту..."
        d.said->names.push_back(other);
        d.Shortcut(Qt::Key_N);
        break;
    case LetGo::LoadProfile: {  // "Загрузить настройки программы..."
        const QString profile = QDir::cleanPath(d.world.folders.userDir + QStringLiteral("/work.ini"));
        d.w->SaveWorkspaceTo(profile, false);
        d.w->WaitWorkspaceSaved();
        d.said->names.push_back(profile);
        d.Act("loadOptionsAct")->trigger();
        break;
    }
    }
}

// Answers the message boxes that come up while it lives as the user does, with the
// mouse on the button of the text `press`, or with Escape when `press` is empty; keeps
// the texts and the buttons of the last box.
struct BoxesAnsweredByMouse {
    QStringList texts, buttons;
    QString press;
    QTimer timer;
    BoxesAnsweredByMouse() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            texts << box->text();
            buttons.clear();
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            if (press.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == press) QTest::mouseClick(b, Qt::LeftButton);
        });
        timer.start(5);
    }
};

// The program's own question boxes instead of the desk's script while it lives.
struct RealBoxes {
    Desk& d;
    explicit RealBoxes(Desk& desk) : d(desk) {
        d.said = nullptr;
        d.w->SetPrompter(std::make_unique<TDialogPrompter>(d.w.get()));
    }
    ~RealBoxes() {
        auto script = std::make_unique<TScriptedPrompter>();
        d.said = script.get();
        d.w->SetPrompter(std::move(script));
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

// A user map opened from its files ("Открыть пользовательскую карту...") has no active
// layer: a sign placed in it tells "Не указан активный слой!", goes into the map's first
// layer whose code begins with "1" (its frame's), which is active from then on and
// marked in "Слои карты", and input is armed again; the next sign goes there without a
// word. Before, the sign was refused and nothing was placed.
TEST(TacticalWorkflow, ASignOnAUserMapWithoutAnActiveLayerTakesTheFirstOfCodeOne) {
    TacticalDesk d;
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    d.Act("closeAct")->trigger();  // nothing placed: nothing asked
    ASSERT_TRUE(d.WindowGone());
    d.child = d.Open(d.rag);
    ASSERT_NE(d.child, nullptr);
    auto* user = dynamic_cast<TMap*>(d.OpenSituation());
    ASSERT_NE(user, nullptr) << d.Boxes().join('|').toStdString();
    ASSERT_EQ(user->GetActivePlane(), nullptr);
    TPlane* first = user->FindPlaneByCodeLetter("1");
    ASSERT_NE(first, nullptr);
    const QString firstName = FromCp1251(first->GetName()).simplified();
    if (!d.w->layersDock->isVisible()) d.Act("layersAct")->trigger();
    ASSERT_TRUE(d.w->layersDock->isVisible());
    d.said->shown.clear();

    const QString told = QString::fromUtf8("Не указан активный слой!");
    d.PlaceCommandPost({3000, 7000}, QStringLiteral("P1"));
    ASSERT_EQ(ObjectsOfCode(user, "10110000").size(), 1u) << d.Boxes().join('|').toStdString();
    EXPECT_EQ(ObjectsOfCode(user, "10110000")[0]->OwnerPlane(), first);
    EXPECT_EQ(d.Boxes().count(told), 1) << d.Boxes().join('|').toStdString();
    EXPECT_EQ(user->GetActivePlane(), first);
    QApplication::processEvents();
    ASSERT_NE(d.w->layerDialog->activeItem, nullptr);
    EXPECT_EQ(d.w->layerDialog->activeItem->text(0), firstName);
    EXPECT_NE(d.child->specInputKind, ModeSpecInput::None) << "armed for the next sign";

    // The next sign of the same type, two clicks more: into the same layer, nothing said.
    {
        AcceptCharacteristics accept;
        d.ClickAfterMove(d.At(3000, 4000));
        d.ClickAfterMove(d.At(3500, 4000));
    }
    const std::vector<TVObj*> signs = ObjectsOfCode(user, "10110000");
    ASSERT_EQ(signs.size(), 2u);
    EXPECT_EQ(signs[1]->OwnerPlane(), first);
    EXPECT_EQ(d.Boxes().count(told), 1);
}

// The region made active again under the new user map ("Список карт"), a line of the
// sheet copied, "Вставка в точку": without an active layer of the sheet the paste warns,
// makes the sheet's first layer of code "1..." active and pastes into it; with the line's
// layer made active instead ("Слои карты") each click pastes a copy into that one.
TEST(TacticalWorkflow, PasteOnTheRegionWithoutAnActiveLayerTakesTheFirstOfCodeOne) {
    TacticalDesk d;
    ASSERT_NE(d.user, nullptr);
    TMap* sheet = d.ActivateRegion();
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
// characteristics dialog names its localisation, each is stored in the user map with the
// kind of that localisation and the points entered, and is drawn where it was placed;
// saved as the window closes and opened again, each is drawn there again.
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
        {3, 0, "4020000000", '4', 2, false, 4},  // Надпись: the text box's four corners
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

        // In the part of the sheet the window shows as it opens.
        const double x0 = 300 + 500 * i;
        const QPointF corners[] = {{x0, 6000}, {x0 + 400, 7000}, {x0 + 200, 8000}, {x0 - 100, 7200}};
        const QImage unplaced = d.Shot();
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
        EXPECT_TRUE(apptest::SpinUntil([&] { return d.DiffersAt(unplaced, d.Shot(), corners[0]); }, 10000))
            << at << ": drawn where it was placed";
    }
    EXPECT_FALSE(d.Boxes().join('|').contains(QString::fromUtf8("не может быть нанесен")))
        << d.Boxes().join('|').toStdString();

    // Saved as the window closes, the region and the set opened again.
    MapChild* again = d.SaveCloseAndOpenTheRegion();
    ASSERT_NE(again, nullptr);
    const QImage without = d.Shot();
    TObj* reopened = d.OpenSituation();
    ASSERT_NE(reopened, nullptr) << d.Boxes().join('|').toStdString();
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const std::string at = rows[i].code;
        EXPECT_EQ(ObjectsOfCode(reopened, rows[i].code).size(), 1u) << at;
        const QPointF first(300 + 500 * i, 6000);
        EXPECT_TRUE(apptest::SpinUntil([&] { return d.DiffersAt(without, d.Shot(), first); }, 10000))
            << at << ": drawn again";
    }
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

// "Рубеж обороны" with three points entered by the mouse, then a zoom, each way the
// program offers one: the tool bar's and the menu's "Масштаб +" and "Масштаб -" (taken up,
// a click on the map, put down), the ',' and '=' keys, Ctrl and the wheel, "Карта в
// масштабе 1:1" and the scale field of the status bar. The line, its prompt and its
// input stay through the zoom, the tool's click places no point, and the right button
// then saves the line on the three map points that were clicked; saved with the window
// and opened again, each line is still there.
TEST(TacticalWorkflow, EveryZoomKeepsTheLineBeingEntered) {
    enum How { kToolButton, kMenuTool, kKey, kWheel, kMenuCommand, kScaleField };
    const struct {
        const char* name;
        How how;
        const char* action;
        Qt::Key key;
    } rows[] = {
        {"tool bar \"Масштаб +\"", kToolButton, "scalePlusAct", Qt::Key_unknown},
        {"tool bar \"Масштаб -\"", kToolButton, "scaleMinusAct", Qt::Key_unknown},
        {"menu \"Масштаб +\"", kMenuTool, "scalePlusAct", Qt::Key_unknown},
        {"menu \"Масштаб -\"", kMenuTool, "scaleMinusAct", Qt::Key_unknown},
        {"',' key", kKey, nullptr, Qt::Key_Comma},
        {"'=' key", kKey, nullptr, Qt::Key_Equal},
        {"Ctrl+wheel", kWheel, nullptr, Qt::Key_unknown},
        {"\"Карта в масштабе 1:1\"", kMenuCommand, "allMapAct", Qt::Key_unknown},
        {"scale field", kScaleField, nullptr, Qt::Key_unknown},
    };
    TacticalDesk d;
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    AcceptCharacteristics accept;
    MapChild* v = d.child;
    auto mapPointAt = [v](QPoint viewportPoint) {
        const QPointF scene = v->mapToScene(viewportPoint);
        double x = 0, y = 0;
        v->SceneToMap(scene.x(), scene.y(), &x, &y);
        return QPointF(x, y);
    };
    std::vector<std::vector<QPointF>> entered;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        d.Act("specSituationAct")->trigger();
        d.Choose(1);  // "Рубеж обороны"
        const ModeSpecInput input = v->specInputKind;
        ASSERT_EQ(input, ModeSpecInput::LinePoints);
        const QString prompt = d.Field(0);
        ASSERT_FALSE(prompt.trimmed().isEmpty());
        // Three points about the middle of the view, and how far one pixel reaches.
        const QPoint middle = v->viewport()->rect().center();
        std::vector<QPointF> points;
        for (const QPoint offset : {QPoint(-90, -50), QPoint(40, 60), QPoint(110, -30)}) {
            points.push_back(mapPointAt(middle + offset));
            d.ClickAfterMove(d.At(points.back().x(), points.back().y()));
        }
        const double pixel = QLineF(mapPointAt(middle), mapPointAt(middle + QPoint(1, 0))).length();
        ASSERT_EQ(v->inputPoints.size(), 3);
        const double scale = v->displayScale;

        QAction* action = r.action ? d.Act(r.action) : nullptr;
        const QPointF zoomAt = d.At(points[1].x(), points[1].y());
        switch (r.how) {
        case kToolButton: {
            const QList<QToolButton*> buttons = apptest::ToolButtonsOf(*d.w, action);
            ASSERT_FALSE(buttons.isEmpty());
            QTest::mouseClick(buttons.first(), Qt::LeftButton);
            ASSERT_TRUE(action->isChecked());
            d.ClickAfterMove(zoomAt);
            QTest::mouseClick(buttons.first(), Qt::LeftButton);
            EXPECT_FALSE(action->isChecked());
            break;
        }
        case kMenuTool:
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, action));
            ASSERT_TRUE(action->isChecked());
            d.ClickAfterMove(zoomAt);
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, action));
            EXPECT_FALSE(action->isChecked());
            break;
        case kKey:
            d.Send(QEvent::MouseMove, zoomAt);
            v->setFocus();
            QTest::keyClick(v, r.key);
            break;
        case kWheel: {
            const QPoint at = v->mapFromScene(zoomAt);
            QWheelEvent wheel(QPointF(at), QPointF(v->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(v->viewport(), &wheel);
            break;
        }
        case kMenuCommand:
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, action));
            break;
        case kScaleField: {
            // The next scale down the chooser's list, with the key, and "OK".
            apptest::DialogAnswer<QInputDialog> chooser([](QInputDialog& dialog) {
                if (auto* list = dialog.findChild<QComboBox*>()) QTest::keyClick(list, Qt::Key_Down);
                QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
            d.w->ui.statusBar->clearMessage();
            const QPoint at = d.w->statusField5->rect().center();
            QTest::mousePress(d.w->statusField5, Qt::LeftButton, {}, at);
            QTest::mouseRelease(d.w->statusField5, Qt::LeftButton, {}, at);
            EXPECT_EQ(chooser.answered, 1);
            break;
        }
        }
        EXPECT_TRUE(apptest::SpinUntil([&] { return v->displayScale != scale; }, 10000)) << "zoomed";
        QApplication::processEvents();
        // The line is still being entered, with its prompt and its three points, and the
        // tool's click placed none.
        EXPECT_EQ(v->specInputKind, input);
        EXPECT_EQ(v->inputPoints.size(), 3);
        EXPECT_EQ(d.Field(0), prompt);
        EXPECT_TRUE(v->measureLineShown);

        const int before = LiveObjects(d.user);
        d.said->answers.push_back(true);  // "Сохранить объект?"
        d.Click(v->mapToScene(v->viewport()->rect().center()), Qt::RightButton);
        ASSERT_EQ(LiveObjects(d.user), before + 1) << d.Boxes().join('|').toStdString();
        const std::vector<TVObj*> lines = ObjectsOfCode(d.user, "10120000");
        ASSERT_EQ(int(lines.size()), int(entered.size()) + 1);
        const std::vector<QPointF> stored = StoredPoints(*lines.back());
        ASSERT_EQ(stored.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(stored[size_t(i)].x(), points[size_t(i)].x(), 2 * pixel) << "point " << i;
            EXPECT_NEAR(stored[size_t(i)].y(), points[size_t(i)].y(), 2 * pixel) << "point " << i;
        }
        entered.push_back(stored);
    }

    // Saved as the window closes; the region and the set opened again.
    ASSERT_NE(d.SaveCloseAndOpenTheRegion(), nullptr);
    TObj* reopened = d.OpenSituation();
    ASSERT_NE(reopened, nullptr) << d.Boxes().join('|').toStdString();
    const std::vector<TVObj*> lines = ObjectsOfCode(reopened, "10120000");
    ASSERT_EQ(lines.size(), entered.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const std::vector<QPointF> stored = StoredPoints(*lines[i]);
        ASSERT_EQ(stored.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(stored[k].x(), entered[i][k].x(), 1e-6);
            EXPECT_NEAR(stored[k].y(), entered[i][k].y(), 1e-6);
        }
    }
}

// Another tool taken up while a line is being entered ("Идентификация" from the menu, a
// measuring task) ends the input, and nothing of the line is left on the screen: its
// points and the guide line to the mouse go with it (before, the guide line stayed drawn
// after the input had ended).
TEST(TacticalWorkflow, AnotherToolTakesTheLineBeingEnteredOffTheScreen) {
    const struct {
        const char* name;
        const char* action;
    } rows[] = {{"\"Идентификация\"", "identObjAct"}, {"\"Азимут\"", "horizontAngleAct"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TacticalDesk d;
        ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
        MapChild* v = d.child;
        d.Act("specSituationAct")->trigger();
        d.Choose(1);  // "Рубеж обороны"
        ASSERT_EQ(v->specInputKind, ModeSpecInput::LinePoints);
        const QPoint middle = v->viewport()->rect().center();
        const QImage before = d.Shot();
        for (const QPoint offset : {QPoint(-90, -50), QPoint(40, 60), QPoint(110, -30)})
            d.ClickAfterMove(v->mapToScene(middle + offset));
        d.Send(QEvent::MouseMove, v->mapToScene(middle + QPoint(60, 90)));
        ASSERT_EQ(v->inputPoints.size(), 3);
        ASSERT_NE(d.Shot(), before) << "the line being entered is drawn";

        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act(r.action)));
        EXPECT_EQ(v->specInputKind, ModeSpecInput::None);
        EXPECT_TRUE(d.Shot() == before) << "something of the dropped line is still drawn";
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

// "Создать пользовательскую карту..." with a sheet in front, from "Файл" and by Ctrl+N:
// a user map is made over a region passport, which a sheet window has not. The user is
// told so, no name is asked for, no file is made and the window has no user map.
TEST(TacticalWorkflow, CreateUserMapOverASheetSaysWhy) {
    const struct {
        const char* name;
        bool shortcut;
    } rows[] = {{"from the Файл menu", false}, {"by Ctrl+N", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        MapChild* child = d.Open(d.sheet);
        ASSERT_NE(child, nullptr);
        const QString name = QFileInfo(d.sheet).path() + QStringLiteral("/fromsheet.ppc");
        d.said->names.push_back(name);
        if (row.shortcut) {
            d.w->activateWindow();
            QApplication::setActiveWindow(d.w.get());
            child->setFocus();
            QTest::keyClick(child, Qt::Key_N, Qt::ControlModifier);
        } else {
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
        }
        ASSERT_EQ(d.said->shown.size(), 1u) << d.Boxes().join('|').toStdString();
        EXPECT_EQ(d.said->shown[0].icon, TUserPrompter::Icon::Warning);
        EXPECT_EQ(d.said->shown[0].title, QStringLiteral("ТЕРВАН"));
        EXPECT_EQ(d.said->shown[0].text,
                  QStringLiteral("Не выполнено\nПользовательская карта создается по паспорту "
                                 "района: откройте район в окне карты"));
        EXPECT_EQ(d.said->names.size(), 1u) << "a name was asked for";
        for (const char* suffix : {"ppc", "spc", "mpc", "hpc"})
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(d.sheet).path() + QStringLiteral("/fromsheet.") +
                                           QLatin1String(suffix)));
        EXPECT_EQ(child->adminMaps->GetUserMap(), nullptr);
    }
}

// "Создать пользовательскую карту..." over the region, the new map named in a folder that
// cannot be written: the user is told which file could not be made and why, nothing is
// left in the folder, and the window keeps no user map. Before, the command ended without
// a word.
TEST(TacticalWorkflow, CreateUserMapInAFolderThatCannotBeWrittenSaysWhy) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.rag);
    ASSERT_NE(child, nullptr);
    QTemporaryDir locked;
    const QString folder = locked.path();
    SetReadOnlyFolderForTest(QFile::encodeName(folder).toStdString());
    d.said->names.push_back(folder + QStringLiteral("/locked.ppc"));
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
    SetReadOnlyFolderForTest("");
    // The name chooser, then the box.
    ASSERT_EQ(d.said->shown.size(), 2u) << d.Boxes().join('|').toStdString();
    EXPECT_EQ(d.said->shown[1].icon, TUserPrompter::Icon::Warning);
    EXPECT_EQ(d.said->shown[1].text, QStringLiteral("Ошибка открытия файла ") + folder + QStringLiteral("/locked.spc\n") +
                                         SystemErrorText(EROFS));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(child->adminMaps->GetUserMap(), nullptr);
}

// "Файл" → "Выход" (Ctrl+Q) with a command post placed since the user map was opened:
// the question names the map and the layer; "Сохранить в один файл" over the map's own
// set writes it, says so, and the program ends; started again, the set opened draws the
// sign where it was placed, and closing it then asks nothing.
TEST(TacticalWorkflow, ExitAsksAndKeepsThePlacedSign) {
    TacticalDesk d;
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    const QPointF at(3000, 7000);
    d.PlaceCommandPost(at);
    ASSERT_EQ(ObjectsOfCode(d.user, "10110000").size(), 1u);
    const std::vector<QPointF> placed = StoredPoints(*ObjectsOfCode(d.user, "10110000")[0]);
    TPlane* layer = dynamic_cast<TMap*>(d.user)->GetActivePlane();
    ASSERT_NE(layer, nullptr);
    const QString layerName = FromCp1251(layer->GetName());
    desk::AgeSet(d.Situation());
    const auto before = desk::SetStamps(d.Situation());

    d.said->choices.push_back(2);            // "Сохранить в один файл"
    d.said->names.push_back(d.Situation());  // over the map's own set
    Take(d, LetGo::Exit, {});
    ASSERT_EQ(d.QuestionsAsked(), 1) << d.Boxes().join('|').toStdString();
    const QString question = d.Boxes().filter(QString::fromUtf8("не сохраненные в файл")).first();
    EXPECT_TRUE(question.contains(d.Situation()) && question.contains(QString::fromUtf8("«%1»").arg(layerName)))
        << question.toStdString();
    EXPECT_EQ(d.said->lastButtons, QStringList({QString::fromUtf8("Сохранить в файл "),
                                                QString::fromUtf8("Закрыть без сохранения"),
                                                QString::fromUtf8("Сохранить в один файл"), QString::fromUtf8("Отмена")}));
    EXPECT_EQ(d.said->lastProposed, d.Situation()) << "the map's own set is proposed";
    EXPECT_TRUE(d.Boxes().contains(
        QString::fromUtf8("Слои карты сохранены в файл\n %1\nЗаписано объектов: 1").arg(d.Situation())))
        << d.Boxes().join('|').toStdString();
    EXPECT_FALSE(d.w->isVisible()) << "the program ends";
    EXPECT_FALSE(desk::SetStamps(d.Situation()) == before) << "the set is written";
    EXPECT_TRUE(FolderFiles(QFileInfo(d.rag).path()).filter(QStringLiteral(".tmp")).isEmpty());

    d.Restart();
    ASSERT_NE(d.w, nullptr);
    d.child = d.Open(d.rag);
    ASSERT_NE(d.child, nullptr);
    const QImage without = d.Shot();
    {
        apptest::FileDialogAnswers answers({d.Situation()});
        d.Act("openUserMapAct")->trigger();
    }
    TObj* reopened = d.child->adminMaps->GetUserMap();
    ASSERT_NE(reopened, nullptr) << d.Boxes().join('|').toStdString();
    const std::vector<TVObj*> signs = ObjectsOfCode(reopened, "10110000");
    ASSERT_EQ(signs.size(), 1u);
    EXPECT_EQ(StoredPoints(*signs[0]), placed);
    EXPECT_TRUE(apptest::SpinUntil([&] { return d.DiffersAt(without, d.Shot(), at); }, 10000)) << "drawn again";

    d.Shortcut(Qt::Key_E);  // "Закрыть": nothing placed since the set was opened
    EXPECT_EQ(d.QuestionsAsked(), 0);
    EXPECT_TRUE(d.WindowGone());
}

// Every way a user map with a sign placed since it was opened is let go of asks first;
// "Отмена" leaves the program, the window, the user map with its sign and every file of
// the maps' folder as they were.
TEST(TacticalWorkflow, CancelKeepsTheProgramTheWindowAndTheSign) {
    const struct {
        const char* name;
        LetGo how;
    } ways[] = {{"Выход", LetGo::Exit},
                {"Закрыть", LetGo::Close},
                {"Закрыть всё", LetGo::CloseAll},
                {"Открыть пользовательскую карту...", LetGo::OpenOther},
                {"Создать пользовательскую карту...", LetGo::CreateNew},
                {"Загрузить настройки программы...", LetGo::LoadProfile}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        TacticalDesk d;
        ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
        const QString folder = QFileInfo(d.rag).path();
        const QString other = way.how == LetGo::OpenOther ? CopySet(d.Situation(), QStringLiteral("other"))
                                                           : folder + QStringLiteral("/made.ppc");
        d.PlaceCommandPost({3000, 7000});
        ASSERT_EQ(ObjectsOfCode(d.user, "10110000").size(), 1u);
        desk::AgeSet(d.Situation());
        const auto before = desk::SetStamps(d.Situation());
        const QStringList files = FolderFiles(folder);

        d.said->choices.push_back(3);  // "Отмена"
        Take(d, way.how, other);
        EXPECT_EQ(d.QuestionsAsked(), 1) << d.Boxes().join('|').toStdString();
        EXPECT_TRUE(d.w->isVisible()) << "the program goes on";
        ASSERT_EQ(d.w->mdiArea->subWindowList().size(), 1);
        EXPECT_FALSE(d.w->mdiArea->subWindowList().first()->isHidden()) << "the window stays";
        EXPECT_EQ(d.child->adminMaps->GetUserMap(), d.user) << "the user map stays";
        EXPECT_EQ(ObjectsOfCode(d.user, "10110000").size(), 1u) << "with its sign";
        EXPECT_TRUE(desk::SetStamps(d.Situation()) == before) << "its files byte for byte";
        EXPECT_EQ(FolderFiles(folder), files) << "nothing written";
    }
}

// "Закрыть" on the window and each answer: with nothing placed nothing is asked; "Закрыть
// без сохранения" closes and writes nothing; "Сохранить в файл " asks a name for the
// changed layer and "Сохранить в один файл" one for the whole map (its own set
// proposed), and the set written opens again with the sign.
TEST(TacticalWorkflow, EachAnswerOfTheQuestionOnClosing) {
    const struct {
        const char* name;
        bool place;
        int choice;         // -1: nothing to answer
        const char* saved;  // the set the answer writes, empty for none
    } rows[] = {{"nothing placed", false, -1, ""},
                {"without saving", true, 1, ""},
                {"each layer", true, 0, "layer.ppc"},
                {"one set", true, 2, "situation.ppc"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TacticalDesk d;
        ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
        const QString folder = QFileInfo(d.rag).path();
        if (row.place) d.PlaceCommandPost({4000, 7000});
        desk::AgeSet(d.Situation());
        const auto before = desk::SetStamps(d.Situation());
        if (row.choice >= 0) d.said->choices.push_back(row.choice);
        const QString saved = *row.saved ? folder + QLatin1Char('/') + QString::fromUtf8(row.saved) : QString();
        if (!saved.isEmpty()) d.said->names.push_back(saved);

        Take(d, LetGo::Close, {});
        EXPECT_EQ(d.QuestionsAsked(), row.choice >= 0 ? 1 : 0);
        EXPECT_TRUE(d.WindowGone()) << "the window closes";
        if (saved.isEmpty() || saved != d.Situation())
            EXPECT_TRUE(desk::SetStamps(d.Situation()) == before) << "the map's own set byte for byte";
        if (saved.isEmpty()) continue;
        EXPECT_TRUE(d.Boxes().filter(QString::fromUtf8("сохранен")).join('|').contains(saved))
            << d.Boxes().join('|').toStdString();
        ASSERT_TRUE(QFileInfo::exists(saved));

        MapChild* again = d.Open(d.rag);
        ASSERT_NE(again, nullptr);
        {
            apptest::FileDialogAnswers answers({saved});
            d.Act("openUserMapAct")->trigger();
        }
        TObj* reopened = again->adminMaps->GetUserMap();
        ASSERT_NE(reopened, nullptr) << d.Boxes().join('|').toStdString();
        EXPECT_EQ(ObjectsOfCode(reopened, "10110000").size(), 1u) << "the sign comes back";
        EXPECT_EQ(ObjectsOfCode(reopened, "14000000").size(), 1u) << "with one frame";
    }
}

// A save from the question that fails (the disk fills up while the set is written):
// the window and its user map stay, the box names the set and the reason, and the old
// set is byte for byte with no file left beside it; a second try writes it and closes.
TEST(TacticalWorkflow, FailedSaveKeepsTheMapOpenAndSaysWhy) {
    TacticalDesk d;
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    const QString folder = QFileInfo(d.rag).path();
    d.PlaceCommandPost({3000, 7000});
    desk::AgeSet(d.Situation());
    const auto before = desk::SetStamps(d.Situation());
    const QStringList files = FolderFiles(folder);

    for (qint64 budget : {0, 200, 500}) {
        SCOPED_TRACE(budget);
        SetLayerSaveWriteLimitForTest(FailAfterBytes(budget));
        d.said->choices.push_back(2);  // "Сохранить в один файл"
        d.said->names.push_back(d.Situation());
        Take(d, LetGo::Close, {});
        SetLayerSaveWriteLimitForTest({});
        const QStringList failures = d.Boxes().filter(QString::fromUtf8("Ошибка записи в файл"));
        ASSERT_FALSE(failures.isEmpty()) << d.Boxes().join('|').toStdString();
        EXPECT_TRUE(failures.last().startsWith(QString::fromUtf8("Ошибка записи в файл \n %1").arg(d.Situation())) &&
                    failures.last().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << failures.last().toStdString();
        d.said->shown.clear();
        ASSERT_EQ(d.w->mdiArea->subWindowList().size(), 1);
        EXPECT_FALSE(d.w->mdiArea->subWindowList().first()->isHidden()) << "the window stays";
        EXPECT_EQ(ObjectsOfCode(d.child->adminMaps->GetUserMap(), "10110000").size(), 1u);
        EXPECT_TRUE(desk::SetStamps(d.Situation()) == before) << "the old set byte for byte";
        EXPECT_EQ(FolderFiles(folder), files) << "no temporaries left";
    }

    d.said->choices.push_back(2);
    d.said->names.push_back(d.Situation());
    Take(d, LetGo::Close, {});
    EXPECT_TRUE(d.WindowGone());
    EXPECT_FALSE(desk::SetStamps(d.Situation()) == before);
}

// The rows of "Список карт", top first: the file name each shows.
QStringList MapListRows(TacticalDesk& d) {
    QStringList out;
    QTableWidget* table = d.w->mapList->layerWidget;
    for (int row = 0; row < table->rowCount(); ++row)
        if (QTableWidgetItem* item = table->item(row, 1)) out << item->text().section(QLatin1Char('('), 0, 0);
    return out;
}

// A right click on the row of "Список карт" showing `file` and the entry `entry` of its
// context menu; false when there is no such row or entry.
bool MapListCommand(TacticalDesk& d, const QString& file, const QString& entry) {
    QTableWidget* table = d.w->mapList->layerWidget;
    const int row = int(MapListRows(d).indexOf(file));
    if (row < 0) return false;
    apptest::MenuChoice choice(entry);
    apptest::RightClick(table->viewport(), table->visualItemRect(table->item(row, 1)).center(), choice);
    return choice.chosen;
}

// "Удалить" on the user map's row of "Список карт" (the region made active first, as
// the entry asks) with a command post placed or not, and each answer to the question:
// with nothing placed nothing is asked and the row goes; "Отмена", and a save that fails,
// keep the row, the map with its sign drawn and its files byte for byte; "Закрыть без
// сохранения" takes the row and the sign away and writes nothing; a save writes the sign,
// and the set opened again in the window draws it where it was placed.
TEST(TacticalWorkflow, RemovingAUserMapFromTheMapListAsksFirst) {
    enum Answer { kEachLayer, kWithoutSaving, kOneSet, kCancel, kNone };
    const struct {
        const char* name;
        bool place;
        Answer answer;
        const char* saved;  // the set the answer writes, empty for none
        bool diskFull;      // the save fails as it writes
    } rows[] = {{"nothing placed", false, kNone, "", false},
                {"Отмена", true, kCancel, "", false},
                {"Закрыть без сохранения", true, kWithoutSaving, "", false},
                {"Сохранить в файл ", true, kEachLayer, "layer.ppc", false},
                {"Сохранить в один файл", true, kOneSet, "situation.ppc", false},
                {"a save that fails", true, kOneSet, "situation.ppc", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TacticalDesk d;
        ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
        const QString folder = QFileInfo(d.rag).path();
        const QString region = QFileInfo(d.rag).fileName();
        const QString situation = QFileInfo(d.Situation()).fileName();
        const QPointF at(3000, 7000);
        const QImage unplaced = d.Shot();
        if (row.place) d.PlaceCommandPost(at);
        ASSERT_EQ(ObjectsOfCode(d.user, "10110000").size(), row.place ? 1u : 0u);
        if (row.place) ASSERT_TRUE(apptest::SpinUntil([&] { return d.DiffersAt(unplaced, d.Shot(), at); }, 10000));
        desk::AgeSet(d.Situation());
        const auto before = desk::SetStamps(d.Situation());
        const QStringList files = FolderFiles(folder);

        d.Act("windowLayersAct")->trigger();  // "Список карт"
        ASSERT_TRUE(d.w->mapList->isVisible());
        ASSERT_EQ(MapListRows(d), QStringList({region, situation}));
        ASSERT_TRUE(MapListCommand(d, region, QString::fromUtf8("Активная ")));
        ASSERT_EQ(d.child->adminMaps->GetActiveMap(), d.child->adminMaps->GetMainMap());

        if (row.answer != kNone) d.said->choices.push_back(int(row.answer));
        const QString saved = *row.saved ? folder + QLatin1Char('/') + QString::fromUtf8(row.saved) : QString();
        if (!saved.isEmpty()) d.said->names.push_back(saved);
        if (row.diskFull) SetLayerSaveWriteLimitForTest(FailAfterBytes(200));
        ASSERT_TRUE(MapListCommand(d, situation, QString::fromUtf8("Удалить")));
        SetLayerSaveWriteLimitForTest({});
        EXPECT_EQ(d.QuestionsAsked(), row.answer == kNone ? 0 : 1) << d.Boxes().join('|').toStdString();
        if (row.answer != kNone)
            EXPECT_EQ(d.said->lastButtons, QStringList({QString::fromUtf8("Сохранить в файл "),
                                                        QString::fromUtf8("Закрыть без сохранения"),
                                                        QString::fromUtf8("Сохранить в один файл"),
                                                        QString::fromUtf8("Отмена")}));

        const bool kept = row.answer == kCancel || row.diskFull;
        if (kept) {
            EXPECT_EQ(MapListRows(d), QStringList({region, situation})) << "the row stays";
            ASSERT_EQ(d.child->adminMaps->GetUserMap(), d.user) << "the map stays";
            EXPECT_EQ(ObjectsOfCode(d.user, "10110000").size(), 1u) << "with its sign";
            EXPECT_TRUE(d.DiffersAt(unplaced, d.Shot(), at)) << "drawn";
            EXPECT_TRUE(desk::SetStamps(d.Situation()) == before) << "its files byte for byte";
            EXPECT_EQ(FolderFiles(folder), files) << "nothing written";
            if (row.diskFull)
                EXPECT_TRUE(d.Boxes().filter(QString::fromUtf8("Ошибка записи в файл \n %1").arg(d.Situation()))
                                .size() == 1)
                    << d.Boxes().join('|').toStdString();
            continue;
        }
        EXPECT_EQ(MapListRows(d), QStringList{region}) << "the row goes";
        EXPECT_EQ(d.child->adminMaps->GetUserMap(), nullptr);
        EXPECT_TRUE(apptest::SpinUntil([&] { return !d.DiffersAt(unplaced, d.Shot(), at); }, 10000))
            << "the sign is no longer drawn";
        if (saved.isEmpty() || saved != d.Situation())
            EXPECT_TRUE(desk::SetStamps(d.Situation()) == before) << "the map's own set byte for byte";
        if (saved.isEmpty()) {
            EXPECT_EQ(FolderFiles(folder), files) << "nothing written";
            continue;
        }
        EXPECT_TRUE(d.Boxes().filter(QString::fromUtf8("сохранен")).join('|').contains(saved))
            << d.Boxes().join('|').toStdString();
        {
            apptest::FileDialogAnswers answers({saved});
            d.Act("openUserMapAct")->trigger();
        }
        TObj* reopened = d.child->adminMaps->GetUserMap();
        ASSERT_NE(reopened, nullptr) << d.Boxes().join('|').toStdString();
        EXPECT_EQ(ObjectsOfCode(reopened, "10110000").size(), 1u) << "the sign comes back";
        EXPECT_TRUE(apptest::SpinUntil([&] { return d.DiffersAt(unplaced, d.Shot(), at); }, 10000))
            << "drawn where it was placed";
        EXPECT_EQ(MapListRows(d), QStringList({region, QFileInfo(saved).fileName()}));
    }
}

// The question as the program shows it: a box naming the map with its four buttons;
// "Отмена" pressed with the mouse, then Escape, keep the window; "Закрыть без
// сохранения" pressed with the mouse closes it.
TEST(TacticalWorkflow, TheQuestionBoxIsAnsweredWithTheMouseAndEscape) {
    TacticalDesk d;
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    d.PlaceCommandPost({3000, 7000});
    RealBoxes real(d);
    BoxesAnsweredByMouse answers;
    auto closed = [&] {
        return d.w->mdiArea->subWindowList().isEmpty() || d.w->mdiArea->subWindowList().first()->isHidden();
    };
    for (const QString& p : {QString::fromUtf8("Отмена"), QString()}) {
        answers.press = p;
        Take(d, LetGo::Close, {});
        EXPECT_FALSE(closed()) << (p.isEmpty() ? "Escape" : p.toStdString());
    }
    ASSERT_EQ(answers.texts.size(), 2);
    EXPECT_TRUE(answers.texts[0].contains(d.Situation())) << answers.texts[0].toStdString();
    EXPECT_EQ(answers.buttons.size(), 4);
    EXPECT_TRUE(answers.buttons.contains(QString::fromUtf8("Сохранить в один файл")))
        << answers.buttons.join('|').toStdString();
    answers.press = QString::fromUtf8("Закрыть без сохранения");
    Take(d, LetGo::Close, {});
    EXPECT_TRUE(closed());
    EXPECT_EQ(answers.texts.size(), 3);
    answers.timer.stop();
}

// A second map window open beside the one whose user map holds an unsaved sign:
// "Выход" and "Закрыть всё" ask about the sign before any window closes. "Отмена",
// pressed with the mouse, keeps the program and both windows, the sign and its files;
// "Закрыть без сохранения" closes every window after that one question.
TEST(TacticalWorkflow, CancelKeepsEveryWindow) {
    const struct {
        const char* name;
        LetGo how;
        const char* press;
        bool kept;
    } rows[] = {{"Выход, Отмена", LetGo::Exit, "Отмена", true},
                {"Закрыть всё, Отмена", LetGo::CloseAll, "Отмена", true},
                {"Выход, Закрыть без сохранения", LetGo::Exit, "Закрыть без сохранения", false},
                {"Закрыть всё, Закрыть без сохранения", LetGo::CloseAll, "Закрыть без сохранения", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TacticalDesk d;
        ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
        d.PlaceCommandPost({3000, 7000});
        MapChild* other = d.Open(d.sheet);
        ASSERT_NE(other, nullptr);
        ASSERT_NE(other, d.child);
        ASSERT_EQ(d.w->mdiArea->subWindowList().size(), 2);
        desk::AgeSet(d.Situation());
        const auto before = desk::SetStamps(d.Situation());

        RealBoxes real(d);
        BoxesAnsweredByMouse answers;
        answers.press = QString::fromUtf8(row.press);
        Take(d, row.how, {});
        answers.timer.stop();
        EXPECT_EQ(answers.texts.filter(QString::fromUtf8("не сохраненные в файл")).size(), 1)
            << answers.texts.join('|').toStdString();
        EXPECT_TRUE(desk::SetStamps(d.Situation()) == before) << "nothing written";
        if (!row.kept) {
            EXPECT_TRUE(d.WindowGone()) << "every window closes";
            if (row.how == LetGo::Exit) EXPECT_FALSE(d.w->isVisible()) << "the program ends";
            continue;
        }
        EXPECT_TRUE(d.w->isVisible()) << "the program goes on";
        const QList<QMdiSubWindow*> windows = d.w->mdiArea->subWindowList();
        ASSERT_EQ(windows.size(), 2) << "both windows stay";
        for (QMdiSubWindow* sub : windows) EXPECT_FALSE(sub->isHidden()) << sub->widget()->accessibleName().toStdString();
        EXPECT_EQ(d.child->adminMaps->GetUserMap(), d.user) << "the user map stays";
        EXPECT_EQ(ObjectsOfCode(d.user, "10110000").size(), 1u) << "with its sign";
    }
}

// The operational map "Построение буферных зон..." makes holds what is placed on it in
// memory alone: a command post placed there is asked about as a user map's objects are,
// by every way its window is let go of, in the question that names the map by its title.
// With nothing placed nothing is asked; "Отмена" keeps the program, the window and the
// sign; "Закрыть без сохранения" writes nothing; "Сохранить в файл " (the layer) and
// "Сохранить в один файл" write a set that, opened in a new window of the region (after
// the program is started again, for "Выход"), holds the sign.
TEST(TacticalWorkflow, TheOperationalMapAsksBeforeItsSignsAreLost) {
    enum Answer { kEachLayer, kWithoutSaving, kOneSet, kCancel, kNone };
    const struct {
        const char* name;
        LetGo how;
        bool place;
        Answer answer;
        const char* saved;  // the set the answer writes, empty for none
    } rows[] = {
        {"nothing placed, Закрыть всё", LetGo::CloseAll, false, kNone, ""},
        {"Выход, Отмена", LetGo::Exit, true, kCancel, ""},
        {"Закрыть, Отмена", LetGo::Close, true, kCancel, ""},
        {"Закрыть всё, Отмена", LetGo::CloseAll, true, kCancel, ""},
        {"Закрыть всё, Закрыть без сохранения", LetGo::CloseAll, true, kWithoutSaving, ""},
        {"Закрыть, Сохранить в файл ", LetGo::Close, true, kEachLayer, "layer.ppc"},
        {"Выход, Сохранить в один файл", LetGo::Exit, true, kOneSet, "operational.ppc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TacticalDesk d({}, SignsInto::OperationalMap);
        ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
        ASSERT_EQ(FromCp1251(dynamic_cast<TMap*>(d.user)->Title), QString::fromUtf8("Оперативная карта"));
        ASSERT_TRUE(d.Act("specSituationAct")->isEnabled()) << "\"Спецобстановка\" takes the operational map";
        const QString folder = QFileInfo(d.rag).path();
        if (row.place) d.PlaceCommandPost({3000, 7000});
        ASSERT_EQ(ObjectsOfCode(d.user, "10110000").size(), row.place ? 1u : 0u) << d.Boxes().join('|').toStdString();
        const QStringList files = FolderFiles(folder);
        if (row.answer != kNone) d.said->choices.push_back(int(row.answer));
        const QString saved = *row.saved ? folder + QLatin1Char('/') + QString::fromUtf8(row.saved) : QString();
        if (!saved.isEmpty()) d.said->names.push_back(saved);

        Take(d, row.how, {});
        ASSERT_EQ(d.QuestionsAsked(), row.answer == kNone ? 0 : 1) << d.Boxes().join('|').toStdString();
        if (row.answer != kNone) {
            const QString question = d.Boxes().filter(QString::fromUtf8("не сохраненные в файл")).first();
            EXPECT_TRUE(question.contains(QString::fromUtf8("\n Оперативная карта\n")) &&
                        question.contains(QString::fromUtf8("«Обстановка»")))
                << question.toStdString();
            EXPECT_EQ(d.said->lastButtons,
                      QStringList({QString::fromUtf8("Сохранить в файл "), QString::fromUtf8("Закрыть без сохранения"),
                                   QString::fromUtf8("Сохранить в один файл"), QString::fromUtf8("Отмена")}));
        }
        if (row.answer == kCancel) {
            EXPECT_TRUE(d.w->isVisible()) << "the program goes on";
            ASSERT_EQ(d.w->mdiArea->subWindowList().size(), 1);
            EXPECT_FALSE(d.w->mdiArea->subWindowList().first()->isHidden()) << "the window stays";
            EXPECT_EQ(d.child->adminMaps->GetVirtualMap(), d.user) << "the operational map stays";
            EXPECT_EQ(ObjectsOfCode(d.user, "10110000").size(), 1u) << "with its sign";
            EXPECT_EQ(FolderFiles(folder), files) << "nothing written";
            continue;
        }
        EXPECT_TRUE(d.WindowGone()) << "the window closes";
        if (row.how == LetGo::Exit) EXPECT_FALSE(d.w->isVisible()) << "the program ends";
        if (saved.isEmpty()) {
            EXPECT_EQ(FolderFiles(folder), files) << "nothing written";
            continue;
        }
        EXPECT_TRUE(d.Boxes().filter(QString::fromUtf8("сохранен")).join('|').contains(saved))
            << d.Boxes().join('|').toStdString();
        if (row.how == LetGo::Exit) d.Restart();
        MapChild* again = d.Open(d.rag);
        ASSERT_NE(again, nullptr);
        {
            apptest::FileDialogAnswers answers({saved});
            d.Act("openUserMapAct")->trigger();
        }
        TObj* reopened = again->adminMaps->GetUserMap();
        ASSERT_NE(reopened, nullptr) << d.Boxes().join('|').toStdString();
        EXPECT_EQ(ObjectsOfCode(reopened, "10110000").size(), 1u) << "the sign comes back";
    }
}

// A user map lives in memory: opening it and placing signs write no overview image
// beside its set, and an old one lying there (of another day's objects) is neither shown
// in the navigator nor written over.
TEST(TacticalWorkflow, UserMapWritesNoOverviewBesideItsSet) {
    TacticalDesk d;
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    const QString folder = QFileInfo(d.rag).path();
    const QString other = CopySet(d.Situation(), QStringLiteral("other"));
    const QString stale = folder + QStringLiteral("/other_tmp_nav.PNG");
    QImage red(40, 30, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(stale));
    const desk::FileStamp staleBefore = desk::StampOf(stale);

    {
        apptest::FileDialogAnswers answers({other});
        d.Act("openUserMapAct")->trigger();
    }
    d.user = d.child->adminMaps->GetUserMap();
    ASSERT_NE(d.user, nullptr);
    ASSERT_EQ(QString::fromStdString(dynamic_cast<TMap*>(d.user)->GetFileName()), other);
    d.PlaceCommandPost({3000, 7000});
    d.PlaceCommandPost({4500, 8000});

    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/situation_tmp_nav.PNG")));
    EXPECT_TRUE(desk::StampOf(stale) == staleBefore) << "the old image byte for byte";
    const TImage* image = d.child->adminMaps->GetImageOfMap(d.user);
    ASSERT_TRUE(image && image->navImage && !image->navImage->isNull());
    EXPECT_NE(image->navImage->pixel(image->navImage->width() / 2, image->navImage->height() / 2),
              QColor(Qt::red).rgba())
        << "the navigator shows the map, not the old image";
}

// A set cut short (its records file inside a record, or its metric inside the last
// sign's points) opened with "Открыть пользовательскую карту...": the signs read whole
// are shown, none from half-read points; the box names the set and the damaged file, and
// says how many objects it declares and how many were read; the set's files stay byte for
// byte.
TEST(TacticalWorkflow, DamagedSituationOpensWhatIsWholeAndSaysWhatIsMissing) {
    const struct {
        const char* name;
        char letter;
        int cut;  // bytes cut off the end of the file
    } cases[] = {{"records cut inside the last record", 's', 50}, {"metric cut inside the last sign", 'm', 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TacticalDesk d;
        ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
        for (int i = 0; i < 3; ++i) d.PlaceCommandPost({1000.0 + 1500 * i, 7000});
        ASSERT_EQ(ObjectsOfCode(d.user, "10110000").size(), 3u);
        d.said->choices.push_back(2);
        d.said->names.push_back(d.Situation());
        Take(d, LetGo::Close, {});
        ASSERT_TRUE(d.WindowGone());

        const QString file = d.Situation().left(d.Situation().size() - 3) + QLatin1Char(c.letter) + QStringLiteral("pc");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() - c.cut));
        f.close();
        desk::AgeSet(d.Situation());
        const auto before = desk::SetStamps(d.Situation());

        MapChild* again = d.Open(d.rag);
        ASSERT_NE(again, nullptr);
        d.said->shown.clear();
        {
            apptest::FileDialogAnswers answers({d.Situation()});
            d.Act("openUserMapAct")->trigger();
        }
        TObj* opened = again->adminMaps->GetUserMap();
        ASSERT_NE(opened, nullptr) << d.Boxes().join('|').toStdString();
        const std::vector<TVObj*> signs = ObjectsOfCode(opened, "10110000");
        EXPECT_EQ(signs.size(), 2u);
        for (TVObj* sign : signs) EXPECT_EQ(StoredPoints(*sign).size(), 2u) << "whole points only";
        // Declared: the frame and three signs.
        const QString damaged = c.letter == 's' ? QString::fromUtf8("не хватает записей объектов: 1")
                                                : QString::fromUtf8("не хватает метрики объектов: 1");
        EXPECT_EQ(d.Boxes(), QStringList{QString::fromUtf8("%1\nФайл %2 поврежден: обрезан, %3\n"
                                                           "Объявлено количество объектов  4\n"
                                                           "Загружено количество объектов  3\n"
                                                           "Не все объекты загружены  ")
                                             .arg(d.Situation(), file, damaged)});
        EXPECT_TRUE(desk::SetStamps(d.Situation()) == before) << "the set's files byte for byte";
    }
}

// A situation's set damaged file by file (the records file cut inside its header or to
// nothing, the metric file to nothing or 8 bytes, the characteristics file to nothing or
// inside the last sign's, the passport to nothing) and opened with "Открыть
// пользовательскую карту...": the box names the damaged file and what is damaged in it;
// what is whole is drawn (a sign whose characteristics are cut off is drawn without
// them), a set of which nothing is whole is refused with the objects declared and read;
// the set's files stay byte for byte. Before, a records file cut in its header said only
// "Ошибка чтения файла", and a metric file cut to nothing or 8 bytes and an emptied
// characteristics file "Геообъекты в карте отсутствуют", the last refusing the whole set.
TEST(TacticalWorkflow, DamagedSituationSaysWhichFileIsDamaged) {
    TacticalDesk d;
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    const QPointF signs[3] = {{1000, 7000}, {2500, 7000}, {4000, 7000}};
    for (int i = 0; i < 3; ++i) d.PlaceCommandPost(signs[i], QStringLiteral("KP%1").arg(i + 1));
    ASSERT_EQ(ObjectsOfCode(d.user, "10110000").size(), 3u);
    d.said->choices.push_back(2);
    d.said->names.push_back(d.Situation());
    Take(d, LetGo::Close, {});
    ASSERT_TRUE(d.WindowGone());
    const QString stem = d.Situation().left(d.Situation().size() - 3);
    auto fileOf = [&stem](char letter) { return stem + QLatin1Char(letter) + QStringLiteral("pc"); };
    std::map<char, QByteArray> whole;
    for (char letter : {'p', 's', 'm', 'h'}) {
        QFile f(fileOf(letter));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        whole[letter] = f.readAll();
    }
    // Every object of the set carries characteristics: the frame its corners, each sign
    // its own.
    const QString refused = QString::fromUtf8("Пользовательская карта не загружена: %1\n").arg(d.Situation());
    const QString counts = QString::fromUtf8("\nОбъявлено количество объектов  4\nЗагружено количество объектов  0\n"
                                             "Не все объекты загружены  ");
    const struct {
        const char* name;
        char letter;
        int keep;  // bytes left, or fewer than 0 for that many cut off the end
        bool drawn[3];
        QString says;  // %1 the damaged file
    } rows[] = {
        {"records cut inside the header", 's', 60, {false, false, false},
         refused + QString::fromUtf8("Файл %1 поврежден: заголовок обрезан (60 байт из 120)")},
        {"records emptied", 's', 0, {false, false, false},
         refused + QString::fromUtf8("Файл %1 поврежден: заголовок обрезан (0 байт из 120)")},
        {"metric emptied", 'm', 0, {false, false, false},
         refused + QString::fromUtf8("Файл %1 поврежден: обрезан, не хватает метрики объектов: 4") + counts},
        {"metric cut to 8 bytes", 'm', 8, {false, false, false},
         refused + QString::fromUtf8("Файл %1 поврежден: обрезан, не хватает метрики объектов: 4") + counts},
        {"characteristics emptied", 'h', 0, {true, true, true},
         d.Situation() + QString::fromUtf8("\nФайл %1 поврежден: обрезан, не хватает характеристик объектов: 4; "
                                           "эти объекты показаны без характеристик")},
        {"characteristics cut inside the last sign's", 'h', -4, {true, true, true},
         d.Situation() + QString::fromUtf8("\nФайл %1 поврежден: обрезан, не хватает характеристик объектов: 1; "
                                           "эти объекты показаны без характеристик")},
        {"passport emptied", 'p', 0, {true, true, true}, QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& [letter, bytes] : whole) {
            QFile f(fileOf(letter));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        {
            QFile f(fileOf(row.letter));
            ASSERT_TRUE(f.resize(row.keep >= 0 ? row.keep : f.size() + row.keep));
        }
        desk::AgeSet(d.Situation());
        const auto before = desk::SetStamps(d.Situation());

        MapChild* again = d.Open(d.rag);
        ASSERT_NE(again, nullptr);
        const QImage bare = d.Shot();
        d.said->shown.clear();
        {
            apptest::FileDialogAnswers answers({d.Situation()});
            d.Act("openUserMapAct")->trigger();
        }
        EXPECT_EQ(d.Boxes().join('|').toStdString(), row.says.arg(fileOf(row.letter)).toStdString());
        const bool opens = row.drawn[0] || row.drawn[1] || row.drawn[2];
        TObj* opened = again->adminMaps->GetUserMap();
        ASSERT_EQ(opened != nullptr, opens);
        if (opens) {
            EXPECT_EQ(ObjectsOfCode(opened, "10110000").size(), 3u);
            const QImage shown = d.Shot();
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(d.DiffersAt(bare, shown, signs[i]), row.drawn[i]) << "sign " << i << " drawn";
        }
        EXPECT_TRUE(desk::SetStamps(d.Situation()) == before) << "the set's files byte for byte";
        Take(d, LetGo::Close, {});
        ASSERT_TRUE(d.WindowGone());
    }
}

// "Замена знака" on an object of the region while a user map is open: the sign chosen in
// the dock is refused, the box saying so in whole words, and the object stays. Before,
// the box read "Пользовательская карта не активн".
TEST(TacticalWorkflow, SignReplacementOutsideTheUserMapSaysSoInWholeWords) {
    TacticalDesk d;
    ASSERT_NE(d.user, nullptr);
    TMap* sheet = d.ActivateRegion();
    ASSERT_NE(sheet, nullptr);
    TVObj* road = sheet->FindObjectByNumber(3);
    ASSERT_NE(road, nullptr);
    const int before = LiveObjects(sheet);

    d.Act("identObjAct")->trigger();
    d.Click(d.At(5000, 2500));
    const auto* picked = dynamic_cast<const TVObj*>(d.child->currentObj.get());
    ASSERT_TRUE(picked && picked->Number == road->Number);
    {
        apptest::MenuChoice choice(QString::fromUtf8("Замена знака"));
        apptest::RightClick(d.child->viewport(), d.child->mapFromScene(d.At(5000, 2500)), choice);
        ASSERT_TRUE(choice.chosen) << choice.shown.join('|').toStdString();
    }
    d.said->shown.clear();
    {
        AcceptCharacteristics accept;
        d.Choose(0);
    }
    EXPECT_EQ(d.said->Texts(TUserPrompter::Icon::Critical),
              QStringList{QString::fromUtf8("Операция не выполнена\nПользовательская карта не активна")});
    EXPECT_FALSE(road->Deleted);
    EXPECT_EQ(LiveObjects(sheet), before);
}

// "Замена знака" on a sign of the user map laid over the region, then "Отмена операции":
// the sign placed comes back and its replacement goes, in the user map; the region's
// sheets keep every object they had. Saved, closed and opened again, the user map holds
// the sign placed and not its replacement. Before, the undo looked for the two numbers in the
// region's first sheet, deleting an object of the sheet and keeping the replacement.
TEST(TacticalWorkflow, UndoOfASignReplacementActsOnTheUserMap) {
    TacticalDesk d;
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    const QPointF at(3000, 7000);
    d.PlaceCommandPost(at);
    ASSERT_EQ(ObjectsOfCode(d.user, "10110000").size(), 1u);
    const int userObjects = LiveObjects(d.user);
    auto* region = dynamic_cast<TReg*>(d.child->adminMaps->GetMainMap());
    ASSERT_NE(region, nullptr);
    // The live objects of each sheet of the region, by number.
    auto sheetsLive = [&] {
        std::vector<std::set<int>> out;
        for (int i = 0; i < region->Size(); ++i) {
            std::set<int>& numbers = out.emplace_back();
            auto* sheet = dynamic_cast<TMap*>(region->At(i));
            for (int k = 0; sheet && k < sheet->Size(); ++k)
                if (auto* plane = dynamic_cast<TPlane*>(sheet->At(k)))
                    for (int j = 0; j < plane->Size(); ++j)
                        if (auto* o = dynamic_cast<TVObj*>(plane->At(j)); o && !o->Deleted) numbers.insert(o->Number);
        }
        return out;
    };
    const std::vector<std::set<int>> sheetsBefore = sheetsLive();

    d.Act("identObjAct")->trigger();
    d.Click(d.At(at.x(), at.y()));
    const auto* picked = dynamic_cast<const TVObj*>(d.child->currentObj.get());
    ASSERT_TRUE(picked && picked->Code == "10110000");
    {
        apptest::MenuChoice choice(QString::fromUtf8("Замена знака"));
        apptest::RightClick(d.child->viewport(), d.child->mapFromScene(d.At(at.x(), at.y())), choice);
        ASSERT_TRUE(choice.chosen) << choice.shown.join('|').toStdString();
    }
    {
        AcceptCharacteristics accept;
        d.Choose(0, 1);  // "Опорный пункт противника"
    }
    ASSERT_TRUE(ObjectsOfCode(d.user, "10110000").empty()) << d.Boxes().join('|').toStdString();
    ASSERT_EQ(ObjectsOfCode(d.user, "10210000").size(), 1u);

    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("otkatObjAct")));
    EXPECT_EQ(ObjectsOfCode(d.user, "10110000").size(), 1u) << "the sign placed is back";
    EXPECT_TRUE(ObjectsOfCode(d.user, "10210000").empty()) << "the replacement is gone";
    EXPECT_EQ(sheetsLive(), sheetsBefore) << "the region's sheets are as they were";
    EXPECT_EQ(LiveObjects(d.user), userObjects);

    ASSERT_NE(d.SaveCloseAndOpenTheRegion(), nullptr);
    d.child = d.Child();
    TObj* reopened = d.OpenSituation();
    ASSERT_NE(reopened, nullptr) << d.Boxes().join('|').toStdString();
    EXPECT_EQ(ObjectsOfCode(reopened, "10110000").size(), 1u);
    EXPECT_TRUE(ObjectsOfCode(reopened, "10210000").empty());
    EXPECT_EQ(LiveObjects(reopened), userObjects);
}

// "Масштаб +" on a command post of the user map over the region draws it a size larger.
// Saved into one set, the region and the set opened again, it is drawn so still; taken
// back with "Отмена операции", it is drawn as placed, and so after the save. Before, the
// saved set kept no size step, the set opened again drew the sign as placed, and the
// undo left the step.
TEST(TacticalWorkflow, ScaleOfASignIsKeptInItsSetOrTakenBack) {
    const struct {
        const char* name;
        bool undo;
    } rows[] = {{"saved and opened again", false}, {"taken back, then saved", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TacticalDesk d;
        ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
        const QPointF at(3000, 7000);
        d.PlaceCommandPost(at);
        const std::vector<TVObj*> placed = ObjectsOfCode(d.user, "10110000");
        ASSERT_EQ(placed.size(), 1u);
        TVObj* sign = placed[0];
        const uint8_t step = sign->Style.SizeStep;
        ASSERT_LT(step, 5);
        const QImage unpicked = d.Shot();

        d.Act("identObjAct")->trigger();
        d.Click(d.At(at.x(), at.y()));
        const auto* picked = dynamic_cast<const TVObj*>(d.child->currentObj.get());
        ASSERT_TRUE(picked && picked->Number == sign->Number);
        const QImage pickedShot = d.Shot();
        d.said->shown.clear();
        {
            apptest::MenuChoice choice(QString::fromUtf8("Масштаб +"));
            apptest::RightClick(d.child->viewport(), d.child->mapFromScene(d.At(at.x(), at.y())), choice);
            ASSERT_TRUE(choice.chosen) << choice.shown.join('|').toStdString();
        }
        EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
        ASSERT_EQ(sign->Style.SizeStep, step + 1);
        EXPECT_TRUE(d.DiffersAt(pickedShot, d.Shot(), at)) << "drawn larger";
        uint8_t kept = uint8_t(step + 1);
        if (row.undo) {
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("otkatObjAct")));
            EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
            EXPECT_EQ(sign->Style.SizeStep, step);
            EXPECT_FALSE(d.DiffersAt(unpicked, d.Shot(), at)) << "drawn as placed";
            kept = step;
        }

        ASSERT_NE(d.SaveCloseAndOpenTheRegion(), nullptr);
        d.child = d.Child();
        const QImage regionAlone = d.Shot();
        TObj* reopened = d.OpenSituation();
        ASSERT_NE(reopened, nullptr) << d.Boxes().join('|').toStdString();
        const std::vector<TVObj*> read = ObjectsOfCode(reopened, "10110000");
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0]->Style.SizeStep, kept);
        const QImage shown = d.Shot();
        EXPECT_TRUE(d.DiffersAt(regionAlone, shown, at)) << "the sign is drawn";
        EXPECT_EQ(d.DiffersAt(unpicked, shown, at), !row.undo) << "drawn larger than placed";
    }
}

// A right click on an object of a map that is not the active one, with an object of the
// active map picked, both ways: the user map active with its command post picked and the
// region's road clicked, and the region active with the road picked and the post
// clicked. No selection menu comes, status field 0 says why, and nothing changes; the
// sheet and the user map opened again hold both objects. Before, the menu came for the
// object picked elsewhere: "Справка " showed it and "Удаление " deleted it instead of the
// object clicked.
TEST(TacticalWorkflow, ARightClickOnAnObjectOfAnotherMapActsOnNoPick) {
    const QPointF post(7000, 4500), road(5000, 2500);
    for (const bool regionActive : {false, true}) {
        SCOPED_TRACE(regionActive ? "the region active, the post clicked"
                                  : "the user map active, the road clicked");
        TacticalDesk d;
        ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
        d.PlaceCommandPost(post);
        ASSERT_EQ(ObjectsOfCode(d.user, "10110000").size(), 1u);
        auto* region = dynamic_cast<TReg*>(d.child->adminMaps->GetMainMap());
        ASSERT_NE(region, nullptr);
        auto* sheet = dynamic_cast<TMap*>(region->At(0));
        if (regionActive) ASSERT_EQ(d.ActivateRegion(), sheet);
        ASSERT_NE(sheet, nullptr);
        const int userObjects = LiveObjects(d.user), sheetObjects = LiveObjects(sheet);
        const QPointF picked = regionActive ? road : post, clicked = regionActive ? post : road;

        d.Act("identObjAct")->trigger();
        d.Click(d.At(picked.x(), picked.y()));
        ASSERT_NE(d.child->currentObj, nullptr);
        for (const char* entry : {"Справка ", "Удаление "}) {
            int shown = 0;  // the object information dialogs that came
            apptest::DialogAnswer<QDialogObjInfo> info([&shown](QDialogObjInfo&) { ++shown; });
            apptest::MenuChoice choice(QString::fromUtf8(entry));
            apptest::RightClick(d.child->viewport(), d.child->mapFromScene(d.At(clicked.x(), clicked.y())),
                                choice);
            EXPECT_FALSE(choice.MenuCame()) << entry << ": " << choice.shown.join('|').toStdString();
            EXPECT_EQ(d.Field(0), QString::fromUtf8("Объект не принадлежит активной карте")) << entry;
            EXPECT_EQ(shown, 0) << entry;
        }
        EXPECT_EQ(LiveObjects(d.user), userObjects);
        EXPECT_EQ(LiveObjects(sheet), sheetObjects);
        EXPECT_EQ(d.child->modeFun, ModeFun::PickObjects) << "the pick tool was put down";

        ASSERT_NE(d.SaveCloseAndOpenTheRegion(), nullptr);
        d.child = d.Child();
        region = dynamic_cast<TReg*>(d.child->adminMaps->GetMainMap());
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(LiveObjects(region->At(0)), sheetObjects);
        TObj* reopened = d.OpenSituation();
        ASSERT_NE(reopened, nullptr) << d.Boxes().join('|').toStdString();
        EXPECT_EQ(ObjectsOfCode(reopened, "10110000").size(), 1u);
        EXPECT_EQ(LiveObjects(reopened), userObjects);
    }
}

// Signs placed on the operational map, then the exchange server comes up and another map
// is opened: the window's "Обстановка" is emptied (the server's user map takes its
// place), and the window draws it empty at once, also after a repaint; "Закрыть всё" then
// closes it with no question, as there is nothing it holds unsaved. Before, the emptied
// signs stayed drawn, and closing them without a word looked like losing them.
TEST(TacticalWorkflow, TheServersUserMapEmptiesTheSignsDrawnToo) {
    TacticalDesk d({}, SignsInto::OperationalMap);
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    MapChild* child = d.child;
    const QPointF at(3000, 7000);
    const QImage empty = d.Shot();
    d.PlaceCommandPost(at);
    ASSERT_EQ(ObjectsOfCode(d.user, "10110000").size(), 1u) << d.Boxes().join('|').toStdString();
    ASSERT_TRUE(d.DiffersAt(empty, d.Shot(), at)) << "the sign is drawn";

    // A stand-in for the exchange server: it takes the connection and answers nothing.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    NetworkModule* net = NetworkModule::Instance();
    const int port = net->port;
    struct Disconnect {
        NetworkModule* net;
        int port;
        ~Disconnect() {
            net->CloseConnection();
            net->port = port;
        }
    } disconnect{net, port};
    net->port = int(server.serverPort());
    net->ConnectToServer(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(apptest::SpinUntil([&] { return net->GetMode() == 1; }, 10000));
    QApplication::processEvents();

    ASSERT_NE(d.Open(d.sheet), nullptr);
    EXPECT_EQ(ObjectsOfCode(d.user, "10110000").size(), 0u) << "the server's user map takes the layer's place";
    // Back in the window of the signs, and a repaint.
    for (QMdiSubWindow* sub : d.w->mdiArea->subWindowList())
        if (sub->widget() == child) d.w->mdiArea->setActiveSubWindow(sub);
    ASSERT_EQ(d.Child(), child);
    EXPECT_FALSE(d.DiffersAt(empty, d.Shot(), at)) << "the emptied sign is still drawn";
    child->viewport()->repaint();
    EXPECT_FALSE(d.DiffersAt(empty, d.Shot(), at)) << "the emptied sign is drawn after a repaint";

    d.said->shown.clear();
    Take(d, LetGo::CloseAll, {});
    EXPECT_EQ(d.QuestionsAsked(), 0) << d.Boxes().join('|').toStdString();
    EXPECT_TRUE(d.WindowGone());
}

}  // namespace test_tacticalworkflow_cases
