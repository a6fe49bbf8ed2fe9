// Tactical signs placed and deleted through the main window while the exchange server
// is away (the stand-in dropped: it stops listening and closes the connection, and keeps
// what it stores): they are kept, the state at the right says how many wait, and when
// the server is back they reach it before the shared user map is asked for, so the
// reply shows them in every window. A window closed while it keeps some says so. A window
// whose active map is a user map gets its operational map all the same.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "app/desk.h"
#include "app/filedialoganswers.h"
#include "app/menuclicks.h"
#include "editing/qqorharobj.h"
#include "mapwindow/qadminmaps.h"
#include "model/cp1251.h"
#include "model/totomap.h"
#include "model/totoobj.h"
#include "model/tpasportreg0.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"
#include "network/networkmodule.h"
#include "network/standin.h"
#include "network/ui/networkwindowlink.h"
#include "tactical/ui/qcreateoto.h"

namespace test_networkkept_cases {

namespace {

const char* const kCommandPost = "10110000";

// Accepts the characteristics dialog of a new sign while it lives.
struct AcceptCharacteristics {
    AcceptCharacteristics() {
        QQorHarObj::SetRunner([](QQorHarObj&) { return int(QDialog::Accepted); });
    }
    ~AcceptCharacteristics() { QQorHarObj::SetRunner({}); }
};

TNetworkWindowLink* LinkOf(MapChild* child) {
    return dynamic_cast<TNetworkWindowLink*>(child->NetworkLink());
}

// The live objects of a window's network layer.
std::vector<TVObj*> SignsOf(MapChild* child) {
    std::vector<TVObj*> out;
    TPlane* layer = TNetworkWindowLink::NetworkLayer(child->adminMaps->GetVirtualMap());
    for (int i = 0; layer && i < layer->Size(); ++i)
        if (auto* o = dynamic_cast<TVObj*>(layer->At(i)); o && !o->Deleted) out.push_back(o);
    return out;
}

// The shared-object entry of a window for an object number, or null.
const NetworkObject* EntryOf(MapChild* child, int number) {
    for (const NetworkObject& e : LinkOf(child)->networkObjects.objects)
        if (e.number == number) return &e;
    return nullptr;
}

// The main window over the sample region, connected to the stand-in on a port of the
// test's own; the program's network module is given back as it was.
struct ServerDesk : desk::Desk {
    TPortHold hold;
    TStandIn server;
    NetworkModule* net = NetworkModule::Instance();
    const int port = net->port, first = net->reconnectFirstMs, last = net->reconnectLastMs;

    ServerDesk() {
        net->port = hold.Port();
        net->reconnectFirstMs = 10;
        net->reconnectLastMs = 50;
    }
    ~ServerDesk() {
        // Closed while the script still answers for the windows.
        w->mdiArea->closeAllSubWindows();
        net->CloseConnection();
        net->port = port;
        net->reconnectFirstMs = first;
        net->reconnectLastMs = last;
    }
    bool Connect() {
        if (hold.Port() <= 0 || !server.Start(hold.Port())) return false;
        net->ConnectToServer(QStringLiteral("127.0.0.1"));
        return SpinUntil([&] { return net->GetMode() == 1; });
    }
    // Opens a map; its window asks for the shared user map, and has taken the reply.
    MapChild* OpenShared(const QString& file) {
        const int asked = server.CountRecv(NetUserMap);
        MapChild* child = Open(file);
        if (!child || !server.WaitRecv(NetUserMap, asked)) return nullptr;
        if (!SpinUntil([&] { return TNetworkWindowLink::NetworkLayer(child->adminMaps->GetVirtualMap()); }))
            return nullptr;
        return child;
    }
    // A sheet's window, then the region's beside it, in front (made so again, which
    // opens "Спецобстановка" to it: its signs go into its network layer, which is its
    // active map, so a click picks them).
    std::pair<MapChild*, MapChild*> OpenTwo() {
        MapChild* sheetWindow = OpenShared(sheet);
        MapChild* region = sheetWindow ? OpenShared(rag) : nullptr;
        if (!region) return {};
        Activate(sheetWindow);
        Activate(region);
        return {region, sheetWindow};
    }
    void Activate(MapChild* child) {
        for (QMdiSubWindow* sub : w->mdiArea->subWindowList())
            if (sub->widget() == child) w->mdiArea->setActiveSubWindow(sub);
    }
    // A command post placed with the mouse: "Спецобстановка", the dock's first layer
    // and sign, "Нанести знак", two clicks from `at`.
    void PlaceCommandPost(QPointF at) {
        AcceptCharacteristics accept;
        if (Act("specSituationAct")->isChecked()) Act("specSituationAct")->trigger();
        ASSERT_TRUE(Act("specSituationAct")->isEnabled());
        Act("specSituationAct")->trigger();
        QCreateOTO* dock = w->createOTO;
        ASSERT_TRUE(dock->isVisible());
        auto* layers = dock->findChild<QTableView*>(QStringLiteral("tablePlane"));
        QTest::mouseClick(layers->viewport(), Qt::LeftButton, {},
                          layers->visualRect(layers->model()->index(0, 0)).center());
        auto* list = dock->findChild<QListView*>(QStringLiteral("listView_Obj"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        QTest::mouseClick(dock->findChild<QPushButton*>(QStringLiteral("Button_OK")), Qt::LeftButton);
        for (QPointF p : {at, at + QPointF(500, 0)}) {
            Send(QEvent::MouseMove, At(p.x(), p.y()));
            Click(At(p.x(), p.y()));
        }
    }
    // The object under a map point picked with "Идентификация" and deleted with the
    // context menu's "Удаление" (the Delete key tells the server nothing).
    void DeleteAt(QPointF at) {
        Act("identObjAct")->trigger();
        Click(At(at.x(), at.y()));
        ASSERT_NE(Child()->currentObj, nullptr);
        apptest::MenuChoice choice(QString::fromUtf8("Удаление"));
        apptest::RightClick(Child()->viewport(), Child()->mapFromScene(At(at.x(), at.y())), choice);
        ASSERT_TRUE(choice.chosen) << choice.shown.join('|').toStdString();
    }
    QString State() const { return w->networkState->text(); }
    std::string StateText() const { return State().toStdString(); }
    bool Down() {
        return SpinUntil([&] { return State().startsWith(QString::fromUtf8("Сервер обмена: нет связи")); });
    }
};

// The new command post of a window after `before` signs, or null.
TVObj* NewSign(MapChild* child, const std::vector<TVObj*>& before) {
    for (TVObj* o : SignsOf(child))
        if (o->Code == kCommandPost && std::find(before.begin(), before.end(), o) == before.end()) return o;
    return nullptr;
}

}  // namespace

// A sign shared while the server was there (A), then, with the server away, a new sign
// (B) and A deleted in the first window: when the server is back it gets the deletion
// and B before the request for the shared user map, stores B alone, and its reply shows
// B in both windows. Before, B was never sent and the reply erased it.
TEST(NetworkKept, WhatIsMadeWithoutTheServerReachesItWhenItIsBack) {
    ServerDesk d;
    ASSERT_TRUE(d.Connect());
    const std::pair<MapChild*, MapChild*> two = d.OpenTwo();
    MapChild* first = two.first;
    MapChild* second = two.second;
    ASSERT_TRUE(first && second);
    d.Activate(second);
    const QImage secondBefore = d.Shot();
    d.Activate(first);
    ASSERT_EQ(d.Child(), first);
    const QImage empty = d.Shot();
    const QPointF atA(3000, 7000), atB(2500, 8500);
    d.PlaceCommandPost(atA);
    TVObj* signA = NewSign(first, {});
    ASSERT_NE(signA, nullptr) << d.Boxes().join('|').toStdString();
    const int numberA = signA->Number;
    ASSERT_TRUE(d.server.WaitRecv(NetInsertObject));
    ASSERT_TRUE(SpinUntil([&] { return EntryOf(first, numberA) && EntryOf(first, numberA)->header.id > 0; }));
    const int idA = EntryOf(first, numberA)->header.id;

    ASSERT_TRUE(d.server.Command("drop"));
    const qsizetype dropped = d.server.Events().size();
    ASSERT_TRUE(d.Down());
    const std::vector<TVObj*> before = SignsOf(first);
    d.PlaceCommandPost(atB);
    TVObj* signB = NewSign(first, before);
    ASSERT_NE(signB, nullptr) << d.Boxes().join('|').toStdString();
    const int numberB = signB->Number;
    ASSERT_NE(numberB, numberA);
    EXPECT_TRUE(d.DiffersAt(empty, d.Shot(), atB)) << "B is drawn as placed";
    d.Act("specSituationAct")->trigger();
    d.DeleteAt(atA);
    ASSERT_EQ(SignsOf(first).size(), 1u) << "A deleted";
    EXPECT_EQ(d.StateText(), "Сервер обмена: нет связи; изменений, ожидающих передачи: 2");
    EXPECT_EQ(d.server.CountRecv(NetInsertObject), 1) << "nothing reached the server meanwhile";

    ASSERT_TRUE(d.server.Command("listen"));
    ASSERT_TRUE(d.server.WaitFor(
        [](const QJsonObject& e) { return e["event"] == "recv" && e["kind"].toInt() == NetUserMap; },
        dropped));
    // In the order made, and before the request.
    QList<int> kinds;
    QJsonArray deleted;
    QString sentB;
    const QVector<QJsonObject> events = d.server.Events();
    for (qsizetype i = dropped; i < events.size(); ++i) {
        const QJsonObject e = events[i];
        if (e["event"] != "recv") continue;
        kinds << e["kind"].toInt();
        if (e["kind"].toInt() == NetDeleteObject) deleted = e["ids"].toArray();
        if (e["kind"].toInt() == NetInsertObject) sentB = e["record"].toObject()["payload"].toString();
        if (e["kind"].toInt() == NetUserMap) break;
    }
    EXPECT_EQ(kinds, (QList<int>{NetInsertObject, NetDeleteObject, NetUserMap}));
    EXPECT_EQ(deleted, QJsonArray{idA});

    // The reply: B alone, with the server's id, in both windows, and drawn.
    ASSERT_TRUE(SpinUntil([&] {
        const NetworkObject* b = EntryOf(first, numberB);
        return b && b->header.id > 0 && LinkOf(first)->networkObjects.Size() == 1 &&
               SignsOf(first).size() == 1 && SignsOf(second).size() == 1 &&
               SignsOf(second)[0]->Number == numberB;
    }));
    EXPECT_EQ(QString::fromLatin1(EntryOf(first, numberB)->payload.toHex()), sentB);
    EXPECT_EQ(SignsOf(first)[0]->Number, numberB);
    EXPECT_EQ(SignsOf(second)[0]->Number, numberB);
    EXPECT_EQ(LinkOf(second)->networkObjects.Size(), 1);
    ASSERT_TRUE(d.server.Command("stored"));
    const QJsonObject* stored = d.server.WaitFor([](const QJsonObject& e) { return e["event"] == "stored"; });
    ASSERT_TRUE(stored);
    const QJsonArray records = (*stored)["records"].toArray();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].toObject()["payload"].toString(), sentB);
    EXPECT_EQ(records[0].toObject()["code"].toInteger(), 10110000);

    EXPECT_EQ(d.StateText(), "Сервер обмена: связь есть");
    EXPECT_EQ(d.Field(0).toStdString(), "Связь с сервером обмена восстановлена");
    EXPECT_TRUE(d.DiffersAt(empty, d.Shot(), atB)) << "B is drawn";
    EXPECT_FALSE(d.DiffersAt(empty, d.Shot(), atA)) << "A is drawn still";
    d.Activate(second);
    EXPECT_TRUE(d.DiffersAt(secondBefore, d.Shot(), atB)) << "B is drawn in the second window";
    EXPECT_FALSE(d.DiffersAt(secondBefore, d.Shot(), atA)) << "A is drawn in the second window";
    EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
}

// A window closed with changes kept for the server: after the question about its
// unsaved signs ("Закрыть без сохранения"), the user is told they will not be sent, and
// the state no longer counts them. A program that never reached the server keeps
// nothing and says nothing.
TEST(NetworkKept, AWindowClosedWithChangesKeptSaysSo) {
    ServerDesk d;
    ASSERT_TRUE(d.Connect());
    MapChild* child = d.OpenTwo().first;
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(d.server.Command("drop"));
    ASSERT_TRUE(d.Down());
    d.PlaceCommandPost({3000, 7000});
    ASSERT_EQ(SignsOf(child).size(), 1u) << d.Boxes().join('|').toStdString();
    EXPECT_EQ(d.StateText(), "Сервер обмена: нет связи; изменений, ожидающих передачи: 1");

    d.said->shown.clear();
    d.said->choices.push_back(1);  // "Закрыть без сохранения"
    d.Act("closeAct")->trigger();
    ASSERT_TRUE(SpinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return d.w->mdiArea->subWindowList().size() == 1;
    }));
    EXPECT_EQ(d.said->Texts(TUserPrompter::Icon::Warning).join('|').toStdString(),
              "Нет связи с сервером обмена: изменения обстановки, сделанные в окне без связи, не будут "
              "переданы (1)");
    EXPECT_EQ(d.StateText(), "Сервер обмена: нет связи");

    // Never reached: the program works alone.
    d.net->CloseConnection();
    MapChild* alone = d.Open(d.rag);
    ASSERT_NE(alone, nullptr);
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("zoneAct")));
    d.PlaceCommandPost({3000, 7000});
    ASSERT_EQ(SignsOf(alone).size(), 1u) << d.Boxes().join('|').toStdString();
    EXPECT_EQ(LinkOf(alone)->networkObjects.Size(), 0);
}

// A region's window in exchange mode whose active map is a user map ("Открыть
// пользовательскую карту..." over the region): when another map window is opened, every
// window is asked to prepare for the shared user map, and this one builds its further
// operational map over the region and says nothing; the user map stays the active one.
// Before, it said "Не выполнено,не создана виртуальная карта" each time (as a workspace
// restored with a user map active did) and built no operational map.
TEST(NetworkKept, AWindowWhoseActiveMapIsAUserMapGetsItsOperationalMap) {
    ServerDesk d;
    // The user map's set, made over the region ("Создать пользовательскую карту...") in a
    // window closed again.
    const QString situation = QFileInfo(d.rag).path() + QStringLiteral("/situation.ppc");
    MapChild* maker = d.Open(d.rag);
    ASSERT_NE(maker, nullptr);
    d.said->names.push_back(situation);
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
    ASSERT_TRUE(QFileInfo::exists(situation)) << d.Boxes().join('|').toStdString();
    d.w->mdiArea->closeAllSubWindows();
    ASSERT_TRUE(apptest::WindowsGone(*d.w));

    ASSERT_TRUE(d.Connect());
    MapChild* child = d.OpenShared(d.rag);
    ASSERT_NE(child, nullptr);
    {
        apptest::FileDialogAnswers answers({situation});
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openUserMapAct")));
    }
    TObj* user = child->adminMaps->GetUserMap();
    ASSERT_NE(user, nullptr) << d.Boxes().join('|').toStdString();
    ASSERT_EQ(child->adminMaps->GetActiveMap(), user);
    d.said->shown.clear();
    const int maps = child->adminMaps->Count();

    // Another map window opened while connected.
    const int asked = d.server.CountRecv(NetUserMap);
    ASSERT_NE(d.Open(d.sheet), nullptr);
    ASSERT_TRUE(d.server.WaitRecv(NetUserMap, asked));
    // The window prepares in the order of what the link has to do: its map, or its box.
    ASSERT_TRUE(SpinUntil([&] { return child->adminMaps->Count() > maps || !d.Boxes().isEmpty(); }));
    EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
    ASSERT_EQ(child->adminMaps->Count(), maps + 1);
    auto* made = dynamic_cast<TOtoMap*>(child->adminMaps->maps.back());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsMemoryOnly());
    EXPECT_EQ(made->Title, Cp1251("Оперативная карта"));
    // Over the region's area.
    const auto* region = dynamic_cast<const TReg*>(child->adminMaps->GetMainMap());
    ASSERT_TRUE(region && region->Passport);
    const double* area = region->Passport->Rect;
    EXPECT_EQ(made->SheetRect.x1, area[0]);
    EXPECT_EQ(made->SheetRect.y1, area[1]);
    EXPECT_EQ(made->SheetRect.x2, area[2]);
    EXPECT_EQ(made->SheetRect.y2, area[3]);
    EXPECT_EQ(child->adminMaps->GetActiveMap(), user);
}

}  // namespace test_networkkept_cases
