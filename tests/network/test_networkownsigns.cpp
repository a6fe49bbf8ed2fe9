// The user's own shared signs in exchange mode, seen from the main window: one map
// window is enough to place them ("Спецобстановка" opens as soon as the window has its
// operational map), each shows once in the window, where the user placed it, whenever
// the shared user map comes again (the link dropped and back, another window opened,
// the program started again), and its deletion takes it off the server and the other
// windows. A deletion without a shared sign sends an empty list while connected and
// keeps nothing while the link is down.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/filedialoganswers.h"
#include "model/treg.h"
#include "network/serverdesk.h"

namespace test_networkownsigns_cases {

using namespace netdesk;

namespace {

const QPointF kAtU2(3000, 5000);
// A point of U2 as it is drawn (its sign stands on the point it was placed at).
const QPointF kOnU2(3010, 5060);
const QPointF kAtSheetObject(1000, 1000);  // the point sign of the sample sheet

// The ids of the n-th deletion the server got (counting from 0), waiting for it: "[3,4]".
std::string DeletedIds(TStandIn& server, int n) {
    const QJsonObject* e = server.WaitRecv(NetDeleteObject, n);
    if (!e) return "none came";
    return QJsonDocument((*e)["ids"].toArray()).toJson(QJsonDocument::Compact).toStdString();
}

// The id the server stores a named sign under, or -1.
int StoredId(TStandIn& server, const QString& name) {
    if (const std::optional<QJsonArray> records = StoredRecords(server))
        for (const QJsonValue& r : *records)
            if (NameOfRecord(r, {name}) == name) return r.toObject()["id"].toInt();
    return -1;
}

// The main window in exchange mode with the region's window, u3.ppc made in it.
struct OwnSignsDesk : ServerDesk {
    desk::ChooseNumber chooser;  // picks the object the user means among those under a press
    MapChild* a = nullptr;
    TMap* user = nullptr;

    ~OwnSignsDesk() {
        if (a && w) a->SetObjectChooser(nullptr);
    }
    // The region's window, and u3 made in it with "Создать пользовательскую карту...".
    void OpenRegionWithU3() {
        a = Open(rag);
        ASSERT_NE(a, nullptr);
        a->SetObjectChooser(&chooser);
        said->names.push_back(U3());
        ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, Act("CreateUserMapAct")));
        ASSERT_EQ(MapsOfFile(a, U3()).size(), 1u) << Boxes().join('|').toStdString();
        user = MapsOfFile(a, U3())[0];
    }
    // U2 placed in u3, made the active map, while the link is up; the server's id for it.
    int PlaceU2() {
        Front(a);
        EXPECT_TRUE(MakeActive(user));
        const int sent = server.CountRecv(NetInsertObject);
        PlaceCommandPost(kAtU2, QStringLiteral("U2"));
        if (Act("specSituationAct")->isChecked()) Act("specSituationAct")->trigger();
        EXPECT_EQ(NamesIn(user), "U2") << Boxes().join('|').toStdString();
        const TVObj* u2 = NamedIn(user, QStringLiteral("U2"));
        if (!u2 || !SpinUntil([&] { return server.CountRecv(NetInsertObject) == sent + 1; })) return -1;
        const int id = StoredId(server, QStringLiteral("U2"));
        // The window has the id too.
        if (!SpinUntil([&] {
                const NetworkObject* e = EntryOf(a, u2->Number);
                return e && e->header.id == id;
            }))
            return -1;
        return id;
    }
    // The server goes away and comes back: every window asks for the shared user map
    // again and takes it.
    bool DropAndBack() {
        if (!server.Command("drop") || !Down()) return false;
        const int asked = server.CountRecv(NetUserMap);
        return server.Command("listen") && server.WaitRecv(NetUserMap, asked) && Settled();
    }
    // "Удалить" chosen on the row of `map` in "Список карт" of the window in front;
    // whether the menu had the entry.
    bool RemoveFromMapList(TObj* map) {
        if (!w->mapList->isVisible()) Act("windowLayersAct")->trigger();
        QTableWidget* table = w->mapList->layerWidget;
        const int row = Child() ? Child()->adminMaps->IndexOfMap(map) : -1;
        if (row < 0 || row >= table->rowCount() || !table->item(row, 1)) return false;
        apptest::MenuChoice choice(QStringLiteral("Удалить"));
        apptest::RightClick(table->viewport(), table->visualItemRect(table->item(row, 1)).center(), choice);
        QApplication::processEvents();
        return choice.chosen;
    }
    // U2 deleted in u3, the active map, by the user's command.
    void DeleteU2(bool editMode) {
        Front(a);
        ASSERT_TRUE(MakeActive(user));
        TVObj* u2 = NamedIn(user, QStringLiteral("U2"));
        ASSERT_NE(u2, nullptr);
        chooser.sheet = user;
        chooser.number = u2->Number;
        if (editMode)
            DeleteInEditMode(kOnU2);
        else
            DeleteAt(kOnU2);
        ASSERT_EQ(NamesIn(user), "") << Boxes().join('|').toStdString();
    }
};

// ---------------------------------------------------------------------------------------

struct MenuCase {
    const char* name;
    bool linkFirst;  // the link up before the region is opened, else after
};

class SpecSituationInOneWindow : public ::testing::TestWithParam<MenuCase> {};

}  // namespace

// One window, nothing else: the region opened with the link up, or the link coming up
// over it. Its operational map made, "Спецобстановка" and the tactical dock's toggle are
// open, and Ctrl+U shows the dock. Before, they stayed disabled until another window
// was activated and this one again.
TEST_P(SpecSituationInOneWindow, CtrlUOpensTheTacticalDockOnceTheOperationalMapIsMade) {
    const MenuCase c = GetParam();
    ServerDesk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* a = nullptr;
    if (c.linkFirst) {
        ASSERT_TRUE(d.Connect());
        a = d.OpenShared(d.rag);
        ASSERT_NE(a, nullptr);
    } else {
        a = d.Open(d.rag);
        ASSERT_NE(a, nullptr);
        ASSERT_FALSE(d.Act("specSituationAct")->isEnabled()) << "no user map in the window yet";
        ASSERT_TRUE(d.Connect());
        ASSERT_TRUE(d.server.WaitRecv(NetUserMap));
        ASSERT_TRUE(d.Settled());
    }
    ASSERT_NE(OperationalMapOf(a), nullptr);
    ASSERT_EQ(d.w->mdiArea->subWindowList().size(), 1);
    EXPECT_TRUE(d.Act("specSituationAct")->isEnabled());
    EXPECT_TRUE(d.w->specSituationDock->toggleViewAction()->isEnabled());
    ASSERT_FALSE(d.w->specSituationDock->isVisible());
    d.Shortcut(Qt::Key_U);
    EXPECT_TRUE(SpinUntil([&] { return d.w->specSituationDock->isVisible(); }, 2000));
    EXPECT_TRUE(d.Act("specSituationAct")->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Orders, SpecSituationInOneWindow,
                         ::testing::Values(MenuCase{"LinkUpBeforeTheRegion", true},
                                           MenuCase{"LinkUpOverTheRegion", false}),
                         [](const ::testing::TestParamInfo<MenuCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// What makes every window take the shared user map again.
enum class Refresh {
    LinkDroppedAndBack,
    AnotherWindowOpened,
};

struct RefreshCase {
    const char* name;
    Refresh refresh;
    bool editMode;  // the deletion by the edit mode "Удаление", else the context menu's
};

class OwnSignAfterARefresh : public ::testing::TestWithParam<RefreshCase> {};

}  // namespace

// U2 placed in u3 with the link up (the server stores it), a second region window open
// beside (another station's view). The shared user map comes again: the first window
// shows U2 once, in u3, and the second window in its operational map. U2 deleted in u3
// takes its id to the server, and after the next refresh no window shows it. Before,
// the refresh put a copy of U2 into the first window's operational map, and the
// deletion sent no id: the server and every other window kept U2.
TEST_P(OwnSignAfterARefresh, ShowsOnceAndItsDeletionReachesTheServer) {
    const RefreshCase c = GetParam();
    OwnSignsDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NO_FATAL_FAILURE(d.OpenRegionWithU3());
    ASSERT_TRUE(d.Connect());
    ASSERT_TRUE(d.server.WaitRecv(NetUserMap));
    ASSERT_TRUE(d.Settled());
    MapChild* r = d.OpenShared(d.rag);
    ASSERT_NE(r, nullptr);
    const int id = d.PlaceU2();
    ASSERT_GT(id, 0);

    if (c.refresh == Refresh::LinkDroppedAndBack) {
        ASSERT_TRUE(d.DropAndBack());
    } else {
        ASSERT_NE(d.OpenShared(d.sheet), nullptr);
        ASSERT_TRUE(d.Settled());
    }
    EXPECT_EQ(NamesIn(d.user), "U2");
    EXPECT_EQ(NamesIn(OperationalMapOf(d.a)), "") << "U2 shown a second time";
    EXPECT_EQ(NamesIn(OperationalMapOf(r)), "U2");
    // A second refresh changes nothing.
    ASSERT_TRUE(d.DropAndBack());
    EXPECT_EQ(NamesIn(d.user), "U2");
    EXPECT_EQ(NamesIn(OperationalMapOf(d.a)), "");

    d.DeleteU2(c.editMode);
    EXPECT_EQ(DeletedIds(d.server, 0), "[" + std::to_string(id) + "]");
    EXPECT_EQ(StoredNames(d.server, {"U2"}), "");
    ASSERT_TRUE(d.DropAndBack());
    for (MapChild* child : {d.a, r}) {
        SCOPED_TRACE(child == d.a ? "u3's window" : "second region window");
        EXPECT_EQ(NamesIn(OperationalMapOf(child)), "");
    }
    EXPECT_EQ(NamesIn(d.user), "");
}

INSTANTIATE_TEST_SUITE_P(
    Refreshes, OwnSignAfterARefresh,
    ::testing::Values(RefreshCase{"LinkDroppedAndBackContextMenu", Refresh::LinkDroppedAndBack, false},
                      RefreshCase{"AnotherWindowOpenedEditMode", Refresh::AnotherWindowOpened, true}),
    [](const ::testing::TestParamInfo<RefreshCase>& info) { return std::string(info.param.name); });

// U2 placed in u3, then u3 let go of ("Удалить" on its row in "Список карт", saved
// first) and opened again ("Открыть пользовательскую карту..."), no shared user map
// since: U2 shows once, in u3, and its deletion there takes its id to the server.
// Before, the window's entry of U2 named no object any more and the deletion sent no id.
TEST(NetworkOwnSigns, AUserMapOpenedAgainStillDeletesItsSharedSignOnTheServer) {
    OwnSignsDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NO_FATAL_FAILURE(d.OpenRegionWithU3());
    ASSERT_TRUE(d.Connect());
    ASSERT_TRUE(d.server.WaitRecv(NetUserMap));
    ASSERT_TRUE(d.Settled());
    const int id = d.PlaceU2();
    ASSERT_GT(id, 0);

    const QString u3 = d.U3();
    d.said->chooser = [](const QString&, const QStringList& buttons) {
        return int(buttons.indexOf(QString::fromUtf8("Сохранить в один файл")));
    };
    d.said->names.push_back(u3);
    // The active map is not removed: the region is made the active one first.
    ASSERT_TRUE(d.MakeActive(d.a->adminMaps->GetMainMap()));
    ASSERT_TRUE(d.RemoveFromMapList(d.user));
    ASSERT_TRUE(MapsOfFile(d.a, u3).empty()) << d.Boxes().join('|').toStdString();
    {
        apptest::FileDialogAnswers answers({u3});
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openUserMapAct")));
    }
    ASSERT_EQ(MapsOfFile(d.a, u3).size(), 1u) << d.Boxes().join('|').toStdString();
    d.user = MapsOfFile(d.a, u3)[0];
    EXPECT_EQ(NamesIn(d.user), "U2");
    EXPECT_EQ(NamesIn(OperationalMapOf(d.a)), "");
    d.DeleteU2(false);
    EXPECT_EQ(DeletedIds(d.server, 0), "[" + std::to_string(id) + "]");
    EXPECT_EQ(StoredNames(d.server, {"U2"}), "");
}

// The program ended with u3 saved ("Выход" → "Сохранить в один файл") while the server
// holds U2, and started again: the workspace brings u3 back from its files and the
// window asks for the shared user map knowing nothing of U2. It is still shown once, in
// u3, another station's B1 in the operational map, and U2's deletion in u3 takes its id
// to the server. Before, U2 stood in u3 and again in the operational map, and the
// deletion sent no id.
TEST(NetworkOwnSigns, AfterARestartTheUsersSignIsKnownByWhatTheServerHolds) {
    OwnSignsDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NO_FATAL_FAILURE(d.OpenRegionWithU3());
    ASSERT_TRUE(d.Connect());
    ASSERT_TRUE(d.server.WaitRecv(NetUserMap));
    ASSERT_TRUE(d.Settled());
    const int id = d.PlaceU2();
    ASSERT_GT(id, 0);
    // Another station's sign, from a sheet's window.
    MapChild* s = d.OpenShared(d.sheet);
    ASSERT_NE(s, nullptr);
    d.Front(s);
    d.PlaceCommandPost({6000, 7000}, QStringLiteral("B1"));
    ASSERT_TRUE(SpinUntil([&] { return StoredNames(d.server, {"U2", "B1"}) == "B1,U2"; }));

    // "Выход": u3 into its own set, the operational maps let go.
    const QString u3 = d.U3();
    d.a->SetObjectChooser(nullptr);
    d.said->chooser = [u3](const QString& text, const QStringList& buttons) {
        return int(buttons.indexOf(text.contains(u3) ? QString::fromUtf8("Сохранить в один файл")
                                                     : QString::fromUtf8("Закрыть без сохранения")));
    };
    d.said->names.push_back(u3);
    const QStringList told = d.Exit();
    ASSERT_TRUE(
        told.contains(QString::fromUtf8("Слои карты сохранены в файл\n %1\nЗаписано объектов: 1").arg(u3)))
        << told.join('|').toStdString();

    const int asked = d.server.CountRecv(NetUserMap);
    d.StartRestored();
    ASSERT_NE(d.w, nullptr);
    ASSERT_TRUE(d.server.WaitRecv(NetUserMap, asked));
    ASSERT_TRUE(d.Settled());
    d.a = nullptr;
    for (QMdiSubWindow* sub : d.w->mdiArea->subWindowList())
        if (auto* child = qobject_cast<MapChild*>(sub->widget()); child && MapsOfFile(child, u3).size() == 1)
            d.a = child;
    ASSERT_NE(d.a, nullptr) << d.Boxes().join('|').toStdString();
    d.a->prompter = d.said;
    d.a->SetObjectChooser(&d.chooser);
    d.user = MapsOfFile(d.a, u3)[0];
    EXPECT_EQ(NamesIn(d.user), "U2");
    ASSERT_NE(OperationalMapOf(d.a), nullptr);
    EXPECT_EQ(NamesIn(OperationalMapOf(d.a)), "B1") << "U2 shown a second time, or B1 not shown";

    d.DeleteU2(false);
    EXPECT_EQ(DeletedIds(d.server, 0), "[" + std::to_string(id) + "]");
    EXPECT_EQ(StoredNames(d.server, {"U2", "B1"}), "B1");
}

// A deletion of a sheet's object in the region's window: while connected the server
// hears an empty list; while the link is down nothing is kept for it (the state names
// no change waiting) and nothing is sent when the link is back. Before, a connected
// deletion without a shared sign sent nothing.
TEST(NetworkOwnSigns, ADeletionWithoutASharedSignSendsAnEmptyListOnlyWhileConnected) {
    OwnSignsDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_TRUE(d.Connect());
    d.a = d.OpenShared(d.rag);
    ASSERT_NE(d.a, nullptr);
    d.a->SetObjectChooser(&d.chooser);
    auto* region = dynamic_cast<TReg*>(d.a->adminMaps->GetMainMap());
    ASSERT_NE(region, nullptr);
    auto* sheet = dynamic_cast<TMap*>(region->At(0));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(d.MakeActive(region));
    d.chooser.sheet = sheet;

    struct Row {
        const char* name;
        bool connected;
        int number;  // of the sheet's object
        QPointF at;
    };
    const Row rows[] = {
        {"connected: the point sign", true, 2, kAtSheetObject},
        {"link down: the line", false, 3, QPointF(5000, 2500)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.connected) {
            ASSERT_TRUE(d.server.Command("drop"));
            ASSERT_TRUE(d.Down());
        }
        const int before = d.server.CountRecv(NetDeleteObject);
        d.chooser.number = row.number;
        d.DeleteAt(row.at);
        ASSERT_TRUE(sheet->FindObjectByNumber(row.number)->Deleted) << d.Boxes().join('|').toStdString();
        if (!row.connected) {
            EXPECT_EQ(d.StateText(), "Сервер обмена: нет связи") << "nothing waits to be sent";
            // What a window keeps goes before its request for the shared user map.
            const int asked = d.server.CountRecv(NetUserMap);
            ASSERT_TRUE(d.server.Command("listen"));
            ASSERT_TRUE(d.server.WaitRecv(NetUserMap, asked));
            ASSERT_TRUE(d.Settled());
            EXPECT_EQ(d.server.CountRecv(NetDeleteObject), before);
        } else {
            EXPECT_EQ(DeletedIds(d.server, before), "[]");
        }
    }
}

}  // namespace test_networkownsigns_cases
