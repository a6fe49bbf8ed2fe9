// The main window and the exchange server: the connection's state in the status bar,
// and the shared user map asked for again each time the server is reached, for map
// windows opened before it was there.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStatusBar>
#include <memory>

#include "app/brevane.h"
#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/totoobj.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "network/networkmodule.h"
#include "network/standin.h"
#include "network/ui/networkwindowlink.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_networkstate_cases {

namespace {

int VisibleBoxes() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++n;
    return n;
}

}  // namespace

TEST(NetworkState, ServerComingAndGoingIsShownAndTheUserMapAskedAgain) {
    TestApp();
    fixtures::ScratchDir dir{"networkstate"};
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/classif", {});
    const QString sheet = QString::fromStdString(
        fixtures::WriteF20SSheet(fixtures::SampleSheet(dir.Path(), "N37", 0, 0, 55.0, 37.0)).Passport);
    TPortHold hold;
    ASSERT_GT(hold.Port(), 0);
    NetworkModule* net = NetworkModule::Instance();
    net->port = hold.Port();
    net->reconnectFirstMs = 10;
    net->reconnectLastMs = 50;

    auto w = std::make_unique<Brevane>();
    w->resourceStore = new TResFStore(set.iniPath, set.optionsPath);
    ASSERT_GE(w->resourceStore->LoadMain(), 0);
    w->settingsPath = QString::fromStdString(dir.Path()) + "/SetParam.ini";
    auto script = std::make_unique<TScriptedPrompter>();
    TScriptedPrompter* prompter = script.get();
    w->SetPrompter(std::move(script));
    w->show();
    QLabel* state = w->networkState;
    ASSERT_NE(state, nullptr);

    // Started before the server: the attempts fail without a word.
    QSignalSpy failed(net, &NetworkModule::connectAttemptFailed);
    net->ConnectToServer(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(SpinUntil([&] { return failed.count() >= 1; }));
    EXPECT_FALSE(state->isVisible());
    w->StartMapLoad(sheet, {}, false, false);
    ASSERT_TRUE(SpinUntil([&] { return !w->loadThread && w->activeMapChild(); }));
    MapChild* child = w->activeMapChild();
    auto* link = child->findChild<TNetworkWindowLink*>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(child->adminMaps->GetVirtualMap(), nullptr);

    // The server comes: the window gets its operational map and the shared user map.
    int replies = 0;
    QObject context;
    QObject::connect(net, &NetworkModule::receiveNetworkUserMap, &context, [&](QByteArray&) { ++replies; });
    TStandIn server;
    ASSERT_TRUE(server.Start(hold.Port()));
    ASSERT_TRUE(server.WaitRecv(NetUserMap));
    ASSERT_TRUE(SpinUntil([&] { return replies == 1; }));
    ASSERT_TRUE(SpinUntil([&] { return state->isVisible(); }));
    EXPECT_EQ(state->text(), QString::fromUtf8("Сервер обмена: связь есть"));
    ASSERT_NE(child->adminMaps->GetVirtualMap(), nullptr);
    TPlane* layer = TNetworkWindowLink::NetworkLayer(child->adminMaps->GetVirtualMap());
    ASSERT_NE(layer, nullptr);
    // An object of this station is shared and listed.
    auto* obj = new TOtoObj;
    layer->Insert(obj, -1);
    obj->Code = std::string("10110000");
    obj->Kind = '1';
    obj->Number = 2;
    const double xy[2] = {1200, 1300};
    obj->WriteMetric(xy, int(sizeof xy));
    child->sendInsertObjectNetwork(obj);
    ASSERT_TRUE(server.WaitRecv(NetInsertObject));
    EXPECT_EQ(link->networkObjects.Size(), 1);
    // The server's id has come: the server holds it (one whose id had not come when the
    // server went would be sent again, as it may never have got it).
    ASSERT_TRUE(SpinUntil([&] { return link->networkObjects.objects[0].header.id > 0; }));

    // The server goes: the state says so, once in the message field.
    const int virtualMaps = child->adminMaps->Count();
    server.Stop();
    ASSERT_TRUE(SpinUntil([&] { return state->text() == QString::fromUtf8("Сервер обмена: нет связи"); }));
    EXPECT_TRUE(w->statusField0->text().startsWith(QString::fromUtf8("Потеряна связь с сервером обмена: ")));
    EXPECT_FALSE(state->toolTip().isEmpty());
    const int failedBefore = int(failed.count());
    ASSERT_TRUE(SpinUntil([&] { return failed.count() >= failedBefore + 2; }));
    EXPECT_EQ(state->text(), QString::fromUtf8("Сервер обмена: нет связи"));

    // It comes back (with an empty store): asked again, the window's list follows it,
    // into the operational map the window already has.
    ASSERT_TRUE(server.Start(hold.Port()));
    ASSERT_TRUE(server.WaitRecv(NetUserMap));
    ASSERT_TRUE(SpinUntil([&] { return replies == 2; }));
    EXPECT_EQ(link->networkObjects.Size(), 0);
    EXPECT_EQ(state->text(), QString::fromUtf8("Сервер обмена: связь есть"));
    EXPECT_EQ(w->statusField0->text(), QString::fromUtf8("Связь с сервером обмена восстановлена"));
    EXPECT_EQ(child->adminMaps->Count(), virtualMaps);
    EXPECT_EQ(layer->Size(), 0);

    // Not a box anywhere on the way.
    EXPECT_EQ(VisibleBoxes(), 0);
    EXPECT_TRUE(prompter->shown.empty());
    net->CloseConnection();
    w->mdiArea->closeAllSubWindows();
}

}  // namespace test_networkstate_cases
