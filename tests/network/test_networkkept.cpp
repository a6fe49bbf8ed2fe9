// Tactical signs placed and deleted through the main window while the exchange server
// is away (the stand-in dropped: it stops listening and closes the connection, and keeps
// what it stores): they are kept, the state at the right says how many wait, and when
// the server is back they reach it before the shared user map is asked for, so the
// reply shows them in every window. A window closed while it keeps some says so. A window
// whose active map is a user map gets its operational map all the same.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "app/filedialoganswers.h"
#include "model/cp1251.h"
#include "model/totomap.h"
#include "model/tpasportreg0.h"
#include "model/treg.h"
#include "network/serverdesk.h"

namespace test_networkkept_cases {

using namespace netdesk;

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
