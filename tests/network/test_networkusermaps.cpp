// The user's own user map in exchange mode: a user map made with "Создать
// пользовательскую карту..." (or opened from its files with "Открыть пользовательскую
// карту...") over the region keeps its frame and the signs placed in it, whenever the
// link to the exchange server comes up; the shared user map and the other stations'
// signs go into the window's operational map ("Оперативная карта") alone. Saved and
// opened again, the user map holds its own signs and none of the others'.

#include <gtest/gtest.h>

#include <QTreeWidget>

#include "app/filedialoganswers.h"
#include "inspect/dialoglayer.h"
#include "model/cp1251.h"
#include "model/tf20map.h"
#include "network/serverdesk.h"

namespace test_networkusermaps_cases {

using namespace netdesk;

namespace {

// When the link to the exchange server first comes up.
enum class LinkUp {
    BeforeTheRegion,  // connected before the region is opened
    AfterTheUserMap,  // connected after the user map is made and a sign placed in it
};

struct Case {
    const char* name;
    LinkUp link;
    bool opened;  // the user map opened from files made before, else made now
};

int FramesIn(TMap* map) {
    int n = 0;
    for (int i = 0; map && i < map->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(map->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted && o->Code == "14000000")
                    ++n;
    return n;
}

// The main window in exchange mode, with "Слои карты" at hand.
struct UserMapDesk : ServerDesk {
    // "Слои карты" shown and "Активный " chosen on the row of the layer `name` of the map
    // the dock shows; whether the menu had the entry.
    bool MakeLayerActive(const QString& name) {
        if (!w->layersDock->isVisible()) Act("layersAct")->trigger();
        QTreeWidget* tree = w->layerDialog->Tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            if (item->text(0) != name) continue;
            apptest::MenuChoice choice(QStringLiteral("Активный "));
            apptest::RightClick(tree->viewport(), tree->visualItemRect(item).center(), choice);
            return choice.chosen;
        }
        return false;
    }
};

class NetworkUserMaps : public ::testing::TestWithParam<Case> {};

}  // namespace

// The steps of the report, each order: U1 placed in u3, B1 in a sheet window and C1 in a
// second region window while the link is up, A2 in u3 while it is down. u3 keeps its
// frame, U1 and A2 throughout and takes neither B1 nor C1; every window's operational
// map shows what the server stores, which holds each shared sign once, but for the
// signs u3's window shows in u3; "Выход" →
// "Сохранить в один файл" writes u3 so, and the set opened again shows the same. Before,
// the shared user map emptied u3's layer (U1 and the frame went) and filled it with the
// other stations' signs, which the save then wrote into the user's files; a user map
// opened from files took no sign at all ("Не указан активный слой!").
TEST_P(NetworkUserMaps, TheUsersUserMapKeepsItsOwnSignsAndNoneOfTheOthers) {
    const Case c = GetParam();
    UserMapDesk d;
    ASSERT_NE(d.w, nullptr);
    const QString u3 = d.U3();
    if (c.opened) {
        // The set made before, in a window closed again.
        ASSERT_NE(d.Open(d.rag), nullptr);
        d.said->names.push_back(u3);
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
        ASSERT_TRUE(QFileInfo::exists(u3)) << d.Boxes().join('|').toStdString();
        d.w->mdiArea->closeAllSubWindows();
        ASSERT_TRUE(apptest::WindowsGone(*d.w));
    }

    if (c.link == LinkUp::BeforeTheRegion) ASSERT_TRUE(d.Connect());
    MapChild* a = c.link == LinkUp::BeforeTheRegion ? d.OpenShared(d.rag) : d.Open(d.rag);
    ASSERT_NE(a, nullptr);
    if (c.opened) {
        apptest::FileDialogAnswers answers({u3});
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openUserMapAct")));
    } else {
        d.said->names.push_back(u3);
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
    }
    ASSERT_EQ(MapsOfFile(a, u3).size(), 1u) << d.Boxes().join('|').toStdString();
    TMap* user = MapsOfFile(a, u3)[0];
    ASSERT_EQ(FramesIn(user), 1);
    if (c.opened) {
        // Opened from its files, the map has no active layer: the user makes its frame's
        // layer the active one.
        ASSERT_EQ(user->GetActivePlane(), nullptr);
        TPlane* layer = user->FindPlaneByCodeLetter("1");
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(d.MakeLayerActive(FromCp1251(layer->GetName()).simplified()));
        ASSERT_EQ(user->GetActivePlane(), layer);
    }
    d.PlaceCommandPost({3000, 7000}, QStringLiteral("U1"));
    ASSERT_EQ(NamesIn(user), "U1") << d.Boxes().join('|').toStdString();

    if (c.link == LinkUp::AfterTheUserMap) {
        ASSERT_TRUE(d.Connect());
        ASSERT_TRUE(d.server.WaitRecv(NetUserMap));
        ASSERT_TRUE(SpinUntil([&] { return OperationalMapOf(a) != nullptr; }));
    }
    ASSERT_TRUE(d.Settled());
    EXPECT_EQ(d.StateText(), "Сервер обмена: связь есть");
    ASSERT_EQ(MapsOfFile(a, u3).size(), 1u);
    EXPECT_EQ(NamesIn(user), "U1");
    EXPECT_EQ(FramesIn(user), 1);

    // Another station's signs: a sheet window's and a second region window's.
    MapChild* s = d.OpenShared(d.sheet);
    ASSERT_NE(s, nullptr);
    d.Front(s);
    d.PlaceCommandPost({6000, 7000}, QStringLiteral("B1"));
    MapChild* r = d.OpenShared(d.rag);
    ASSERT_NE(r, nullptr);
    d.Front(r);
    d.PlaceCommandPost({6000, 5000}, QStringLiteral("C1"));
    // Each has reached the server (and U1 too when the link was up as it was placed), and
    // stands in its window's operational map.
    const int sent = c.link == LinkUp::BeforeTheRegion ? 3 : 2;
    ASSERT_TRUE(SpinUntil([&] { return d.server.CountRecv(NetInsertObject) == sent; }));
    ASSERT_TRUE(d.Settled());
    ASSERT_NE(NamesIn(OperationalMapOf(s)).find("B1"), std::string::npos);
    ASSERT_NE(NamesIn(OperationalMapOf(r)).find("C1"), std::string::npos)
        << d.Boxes().join('|').toStdString();

    // A2 in u3 while the server is away; it reaches the server when it is back.
    ASSERT_TRUE(d.server.Command("drop"));
    ASSERT_TRUE(d.Down());
    d.Front(a);
    d.PlaceCommandPost({3000, 5000}, QStringLiteral("A2"));
    ASSERT_EQ(NamesIn(user), "A2,U1") << d.Boxes().join('|').toStdString();
    const int asked = d.server.CountRecv(NetUserMap);
    ASSERT_TRUE(d.server.Command("listen"));
    ASSERT_TRUE(d.server.WaitRecv(NetUserMap, asked));
    ASSERT_TRUE(d.Settled());

    // Shared: U1 only when it was made while the link was up.
    const std::string shared = c.link == LinkUp::BeforeTheRegion ? "A2,B1,C1,U1" : "A2,B1,C1";
    EXPECT_EQ(StoredNames(d.server, {"U1", "A2", "B1", "C1"}), shared);
    // u3's window shows its own shared signs in u3 alone, not a second time as copies.
    for (MapChild* child : {a, s, r}) {
        SCOPED_TRACE(child == a ? "u3's window" : child == s ? "sheet window" : "second region window");
        TMap* operational = OperationalMapOf(child);
        ASSERT_NE(operational, nullptr);
        EXPECT_EQ(NamesIn(operational), child == a ? "B1,C1" : shared);
    }
    ASSERT_EQ(MapsOfFile(a, u3).size(), 1u);
    EXPECT_EQ(NamesIn(user), "A2,U1");
    EXPECT_EQ(FramesIn(user), 1);

    // "Выход": u3 into its own set ("Сохранить в один файл"), the operational maps let go.
    d.said->chooser = [u3](const QString& text, const QStringList&) { return text.contains(u3) ? 2 : 1; };
    d.said->names.push_back(u3);
    d.Shortcut(Qt::Key_Q);
    EXPECT_FALSE(d.w->isVisible()) << "the program ends";
    EXPECT_TRUE(d.Boxes().contains(
        QString::fromUtf8("Слои карты сохранены в файл\n %1\nЗаписано объектов: 2").arg(u3)))
        << d.Boxes().join('|').toStdString();

    // Opened again, alone: its frame, U1 and A2.
    d.net->CloseConnection();
    d.Restart();
    ASSERT_NE(d.w, nullptr);
    MapChild* again = d.Open(d.rag);
    ASSERT_NE(again, nullptr);
    {
        apptest::FileDialogAnswers answers({u3});
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openUserMapAct")));
    }
    ASSERT_EQ(MapsOfFile(again, u3).size(), 1u) << d.Boxes().join('|').toStdString();
    EXPECT_EQ(NamesIn(MapsOfFile(again, u3)[0]), "A2,U1");
    EXPECT_EQ(FramesIn(MapsOfFile(again, u3)[0]), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, NetworkUserMaps,
    ::testing::Values(Case{"LinkUpBeforeTheRegion", LinkUp::BeforeTheRegion, false},
                      Case{"LinkUpAfterTheUserMap", LinkUp::AfterTheUserMap, false},
                      Case{"OpenedLinkUpBeforeTheRegion", LinkUp::BeforeTheRegion, true},
                      Case{"OpenedLinkUpAfterTheUserMap", LinkUp::AfterTheUserMap, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace test_networkusermaps_cases
