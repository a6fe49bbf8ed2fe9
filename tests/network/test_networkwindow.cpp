// Map windows in conversation with the stand-in exchange server: the shared user map,
// objects created from the server's database, server ids, deletions, and geometry
// requests answered by the window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <memory>
#include <set>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/cp1251.h"
#include "model/tf20map.h"
#include "model/tmapstyle.h"
#include "model/totomap.h"
#include "model/totoobj.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "network/netframe.h"
#include "network/networkmodule.h"
#include "network/standin.h"
#include "network/ui/networkwindowlink.h"
#include "support/samplemapwindow.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_networkwindow_cases {

namespace {

using samplewindow::kDeg;

// A window over the sample sheet "N37" (55 N, 37 E), with its operational map.
struct NetWindow {
    std::unique_ptr<MapChild> view;
    TF20Map* main = nullptr;
    TNetworkWindowLink* link = nullptr;
    TScriptedPrompter prompter;

    NetWindow(TResFStore* store, const std::string& folder, NetworkModule* module) {
        view = samplewindow::MakeWindow(store, &prompter);
        main = samplewindow::LoadSampleMainMap(view.get(), store, folder);
        link = TNetworkWindowLink::Attach(view.get(), module);
    }
    TObj* Virt() const { return view->adminMaps->GetVirtualMap(); }
    TPlane* Layer() const { return TNetworkWindowLink::NetworkLayer(Virt()); }
    int LayerSize() const { return Layer() ? Layer()->Size() : -1; }
    int Notices() const {
        int n = 0;
        for (const auto& s : prompter.shown)
            if (s.title == QStringLiteral("NetworkModule") &&
                s.text == QString::fromUtf8("Объект создан успешно"))
                ++n;
        return n;
    }
};

// A tactical object as another station serialised it: a point of code 10110000.
QByteArray TacticalPayload(double x, double y, int number) {
    TOtoObj obj;
    obj.Code = std::string("10110000");
    obj.Kind = '1';
    obj.Number = number;
    const double xy[2] = {x, y};
    obj.SetPoints(1, xy);
    QByteArray bytes(obj.GetSerialSize(), '\0');
    bytes.truncate(obj.Serialize(bytes.data(), int(bytes.size())));
    return bytes;
}

NetworkObject Shared(int id, const QByteArray& payload) {
    NetworkObject r;
    r.header.id = id;
    r.payload = payload;
    return r;
}

// Two windows beside a connected module and the stand-in.
struct Conversation : ::testing::Test {
    void SetUp() override {
        TestApp();
        const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/classif", {});
        store = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
        ASSERT_EQ(store->LoadMain(), 0);
        fixtures::WriteF20SSheet(fixtures::SampleSheet(dir.Path(), "N37", 0, 0, 55.0, 37.0));
        ASSERT_TRUE(server.Start(0));
        module.port = server.Port();
        module.ConnectToServer(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(SpinUntil([&] { return module.GetMode() == 1; }));
        a = std::make_unique<NetWindow>(store.get(), dir.Path(), &module);
        b = std::make_unique<NetWindow>(store.get(), dir.Path(), &module);
        int replies = 0;
        QObject::connect(&module, &NetworkModule::receiveNetworkUserMap, context.get(),
                         [&](QByteArray&) { ++replies; });
        module.RequestNetworkUserMap();
        ASSERT_TRUE(server.WaitRecv(NetUserMap));
        ASSERT_TRUE(SpinUntil([&] { return replies == 1; }));
        delete context.release();
        ASSERT_TRUE(a->Layer() && b->Layer());
    }
    void TearDown() override {
        a.reset();
        b.reset();
    }
    fixtures::ScratchDir dir{"networkwindow"};
    std::unique_ptr<TResFStore> store;
    TStandIn server;
    NetworkModule module;
    std::unique_ptr<NetWindow> a, b;
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
};

}  // namespace

TEST_F(Conversation, UserMapRepliesFillBothWindows) {
    // The first reply (empty store) gave each window its operational map.
    EXPECT_EQ(a->view->adminMaps->GetVirtualMap()->Type, kObjUserMap);
    EXPECT_EQ(a->LayerSize(), 0);
    EXPECT_EQ(a->Layer()->GetCode(), "T0000000");
    EXPECT_NE(a->Virt(), b->Virt());

    const QByteArray p1 = TacticalPayload(500, 600, 3), p2 = TacticalPayload(700, 800, 4);
    struct Row {
        const char* name;
        QVector<NetworkObject> records;
        int listed;
    };
    const Row rows[] = {
        {"none", {}, 0},
        {"one", {Shared(10, p1)}, 1},
        {"many", {Shared(10, p1), Shared(11, p2), Shared(12, p1)}, 3},
        {"bad payload skipped", {Shared(10, p1), Shared(13, QByteArray("\x05garbage", 8))}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(server.Command("clear"));
        for (const NetworkObject& r : row.records) ASSERT_TRUE(server.Command("store " + TStandIn::Json(r)));
        const int before = server.CountRecv(NetUserMap);
        module.RequestNetworkUserMap();
        ASSERT_TRUE(server.WaitRecv(NetUserMap, before));
        ASSERT_TRUE(SpinUntil([&] {
            return a->link->networkObjects.Size() == row.listed &&
                   b->link->networkObjects.Size() == row.listed && a->LayerSize() == row.listed;
        }));
        for (NetWindow* w : {a.get(), b.get()}) {
            EXPECT_EQ(w->LayerSize(), row.listed);
            // Each request adds an operational map; the layer stays that of the first.
            EXPECT_EQ(w->Layer(), TNetworkWindowLink::NetworkLayer(w->Virt()));
            if (row.listed > 0) {
                EXPECT_EQ(w->link->networkObjects.objects[0].header.id, 10);
                EXPECT_EQ(w->link->networkObjects.objects[0].number, 3);
                auto* obj = dynamic_cast<TOtoObj*>(w->Layer()->At(0));
                ASSERT_NE(obj, nullptr);
                EXPECT_EQ(obj->Code.str(), "10110000");
            }
        }
    }
    // The first operational map is still the virtual one.
    EXPECT_GE(a->view->adminMaps->Count(), 5);
}

TEST_F(Conversation, KindSevenAnsweredByBothWindows) {
    NetworkObject order;
    order.header.flag = 1;
    order.header.name = QString::fromUtf8("КП");
    order.code = 10110000;
    order.type = NetGeomPoint;
    order.points = {{55.04, 37.06, 0.0}};
    ASSERT_TRUE(server.Command("send 7 " + TStandIn::Json(order)));
    ASSERT_TRUE(server.WaitRecv(NetInsertObjectFromDB, 1));
    for (NetWindow* w : {a.get(), b.get()}) {
        ASSERT_EQ(w->LayerSize(), 1);
        auto* obj = dynamic_cast<TOtoObj*>(w->Layer()->At(0));
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->Code.str(), "10110000");
        EXPECT_EQ(obj->Kind, '1');
        EXPECT_EQ(obj->Visible, 1);
        EXPECT_EQ(obj->Count, 1);
        EXPECT_EQ(w->link->networkObjects.Size(), 1);
        EXPECT_EQ(w->Notices(), 1);
    }
    for (int n = 0; n < 2; ++n) {
        const QJsonObject answer = (*server.WaitRecv(NetInsertObjectFromDB, n))["record"].toObject();
        EXPECT_EQ(answer["code"].toInteger(), 10110000);
        EXPECT_EQ(answer["name"].toString(), QString::fromUtf8("КП"));
        EXPECT_FALSE(answer["payload"].toString().isEmpty());
        const QJsonArray pts = answer["points"].toArray();
        ASSERT_EQ(pts.size(), 1);
        EXPECT_NEAR(pts[0].toArray()[0].toDouble(), 55.04, 1e-6);
        EXPECT_NEAR(pts[0].toArray()[1].toDouble(), 37.06, 1e-6);
    }
    // The server's ids come back as kind 8 with the same payloads.
    ASSERT_TRUE(SpinUntil([&] {
        return a->link->networkObjects.objects[0].header.id > 0 &&
               b->link->networkObjects.objects[0].header.id > 0;
    }));

    // Refused: a code outside eight digits, a code not in the table, a broken record.
    order.code = 100000000;
    ASSERT_TRUE(server.Command("send 7 " + TStandIn::Json(order)));
    order.code = 12345678;
    ASSERT_TRUE(server.Command("send 7 " + TStandIn::Json(order)));
    ASSERT_TRUE(server.Command("sendraw 7 0102"));
    ASSERT_TRUE(server.Command("send20 1"));  // a marker that the earlier ones were handled
    ASSERT_TRUE(SpinUntil([&] { return a->view->netMetricsRequest && b->view->netMetricsRequest; }));
    for (NetWindow* w : {a.get(), b.get()}) {
        EXPECT_EQ(w->LayerSize(), 1);
        EXPECT_EQ(w->link->networkObjects.Size(), 1);
        EXPECT_EQ(w->Notices(), 1);
    }
    EXPECT_EQ(server.CountRecv(NetInsertObjectFromDB), 2);
}

// A peer that sends objects in a stream gets one box at a time, not one per object
// and window; the next object after the box was closed is told again.
TEST_F(Conversation, ObjectsInAStreamShowOneBoxAtATime) {
    a->view->prompter = nullptr;
    b->view->prompter = nullptr;
    auto boxes = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w))
                if (box->isVisible() && box->windowTitle() == QStringLiteral("NetworkModule") &&
                    box->text() == QString::fromUtf8("Объект создан успешно"))
                    ++n;
        return n;
    };
    NetworkObject order;
    order.code = 10110000;
    order.points = {{55.04, 37.06, 0.0}};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(server.Command("send 7 " + TStandIn::Json(order)));
    // Each of the two windows answers each object.
    ASSERT_TRUE(server.WaitRecv(NetInsertObjectFromDB, 5));
    EXPECT_EQ(a->LayerSize(), 3);
    EXPECT_EQ(boxes(), 1);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w)) box->close();
    ASSERT_TRUE(SpinUntil([&] { return boxes() == 0; }));
    ASSERT_TRUE(server.Command("send 7 " + TStandIn::Json(order)));
    ASSERT_TRUE(server.WaitRecv(NetInsertObjectFromDB, 7));
    EXPECT_EQ(boxes(), 1);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w)) box->close();
}

TEST_F(Conversation, SharedObjectGetsAnIdAndIsDeletedOnce) {
    // A tactical object made on this station in window a's layer.
    auto* obj = new TOtoObj;
    a->Layer()->Insert(obj, -1);
    obj->Code = std::string("10120000");
    obj->FontName = Cp1251("Рубеж");
    obj->Kind = '2';
    obj->Form = 3;
    obj->Number = 7;
    const double xy[6] = {1000, 1000, 1500, 1200, 2000, 1000};
    obj->WriteMetric(xy, int(sizeof xy));
    a->view->sendInsertObjectNetwork(obj);
    const QJsonObject* sent = server.WaitRecv(NetInsertObject);
    ASSERT_TRUE(sent);
    const QJsonObject rec = (*sent)["record"].toObject();
    EXPECT_EQ(rec["code"].toInteger(), 10120000);
    EXPECT_EQ(rec["name"].toString(), QString::fromUtf8("Рубеж"));
    EXPECT_EQ(rec["type"].toInt(), 3);
    EXPECT_EQ(rec["number"].toInt(), 7);
    EXPECT_EQ(rec["flag"].toInt(), 1);
    EXPECT_EQ(rec["points"].toArray().size(), 3);
    EXPECT_EQ(rec["id"].toInt(), -1);
    const int id = (*sent)["assigned"].toInt();
    ASSERT_TRUE(SpinUntil([&] {
        return a->link->networkObjects.Size() == 1 && a->link->networkObjects.objects[0].header.id == id;
    })) << a->link->networkObjects.Size()
        << " " << id << " "
        << (a->link->networkObjects.Size() ? a->link->networkObjects.objects[0].header.id : 0);
    EXPECT_EQ(b->link->networkObjects.Size(), 0);

    struct Row {
        const char* name;
        QVector<TDeletedObject> objects;
        QJsonArray ids;
    };
    const TObj* virt = a->Virt();
    const Row rows[] = {
        {"shared object", {{virt, 7}}, QJsonArray{id}},
        {"second time", {{virt, 7}}, QJsonArray{}},
        {"never shared", {{virt, 1}, {virt, 2}}, QJsonArray{}},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].name);
        a->view->sendDeleteObjectNetwork(rows[i].objects);
        const QJsonObject* del = server.WaitRecv(NetDeleteObject, i);
        ASSERT_TRUE(del);
        EXPECT_EQ((*del)["ids"].toArray(), rows[i].ids);
        EXPECT_EQ((*del)["count"].toInt(), rows[i].ids.size());
    }
    EXPECT_EQ(a->link->networkObjects.Size(), 0);

    // An object without points is not shared.
    auto* empty = new TOtoObj;
    a->Layer()->Insert(empty, -1);
    a->view->sendInsertObjectNetwork(empty);
    a->view->sendDeleteObjectNetwork({{virt, 99}});
    ASSERT_TRUE(server.WaitRecv(NetDeleteObject, 3));
    EXPECT_EQ(server.CountRecv(NetInsertObject), 1);
}

// The copies of a shared user map keep the numbers their stations gave them, unless
// another object of the operational map holds it already (another station's copy, the
// map's frame) or it is no number: then they take the map's next one. Each number then
// names one object of the map, the one a deletion of it takes and tells the server of.
// Before, two copies of one number stood in the map, and a press on the second deleted
// the first and sent the first one's id.
TEST_F(Conversation, EveryCopyHasANumberOfItsOwn) {
    const int numbers[] = {3, 3, 1, -1, 9};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(server.Command(
            "store " + TStandIn::Json(Shared(10 + i, TacticalPayload(500 + 100 * i, 600, numbers[i])))));
    const int before = server.CountRecv(NetUserMap);
    module.RequestNetworkUserMap();
    ASSERT_TRUE(server.WaitRecv(NetUserMap, before));
    ASSERT_TRUE(SpinUntil([&] { return a->LayerSize() == 5 && b->LayerSize() == 5; }));
    for (NetWindow* w : {a.get(), b.get()}) {
        auto* virt = dynamic_cast<TMap*>(w->Virt());
        ASSERT_NE(virt, nullptr);
        const QVector<NetworkObject>& listed = w->link->networkObjects.objects;
        ASSERT_EQ(listed.size(), 5);
        EXPECT_EQ(listed[0].number, 3);
        EXPECT_EQ(listed[4].number, 9);
        std::set<int> seen;
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(listed[i].header.id, 10 + i);
            EXPECT_GT(listed[i].number, 1);
            EXPECT_TRUE(seen.insert(listed[i].number).second) << listed[i].number;
            EXPECT_EQ(virt->FindObjectByNumber(listed[i].number), w->Layer()->At(i));
        }
    }
    // The second copy of number 3 deleted by its own number: its id goes.
    a->view->sendDeleteObjectNetwork({{a->Virt(), uint(a->link->networkObjects.objects[1].number)}});
    const QJsonObject* del = server.WaitRecv(NetDeleteObject);
    ASSERT_TRUE(del);
    EXPECT_EQ((*del)["ids"].toArray(), QJsonArray{11});
}

// A map that leaves the window (the main window tells the window first, as "Удалить" of
// "Список карт" and a user map replaced do) takes its objects' entries out of reach:
// another map may come at its address, and no deletion there names them.
TEST_F(Conversation, AMapThatLeavesTheWindowNamesNoEntry) {
    ASSERT_TRUE(server.Command("store " + TStandIn::Json(Shared(10, TacticalPayload(500, 600, 3)))));
    const int before = server.CountRecv(NetUserMap);
    module.RequestNetworkUserMap();
    ASSERT_TRUE(server.WaitRecv(NetUserMap, before));
    ASSERT_TRUE(SpinUntil([&] { return a->link->networkObjects.Size() == 1; }));
    TObj* virt = a->Virt();
    a->view->DropEntriesOf({virt});
    a->view->sendDeleteObjectNetwork({{virt, 3}});
    const QJsonObject* del = server.WaitRecv(NetDeleteObject);
    ASSERT_TRUE(del);
    EXPECT_EQ((*del)["ids"].toArray(), QJsonArray{});
    EXPECT_EQ(a->link->networkObjects.Size(), 1) << "still shared";
}

TEST_F(Conversation, KindEightForDuplicatePayloads) {
    const QByteArray p = TacticalPayload(500, 600, 3);
    for (NetworkObject r : {Shared(-1, p), Shared(-1, TacticalPayload(1, 2, 4)), Shared(-1, p)}) {
        r.number = int(a->link->networkObjects.Size());
        a->link->networkObjects.Append(r);
    }
    ASSERT_TRUE(server.Command("send 8 " + TStandIn::Json(Shared(42, p))));
    ASSERT_TRUE(SpinUntil([&] { return a->link->networkObjects.objects[0].header.id == 42; }));
    EXPECT_EQ(a->link->networkObjects.objects[1].header.id, -1);
    EXPECT_EQ(a->link->networkObjects.objects[2].header.id, 42);
    // Kind 10 from the server is read and changes nothing.
    ASSERT_TRUE(server.Command("send10 42"));
    ASSERT_TRUE(server.Command("send20 1"));
    ASSERT_TRUE(SpinUntil([&] { return a->view->netMetricsRequest; }));
    EXPECT_EQ(a->link->networkObjects.Size(), 3);
}

TEST_F(Conversation, GeometryRequestAndReply) {
    struct Row {
        quint32 type;
        int kind;
        const char* prompt;
    };
    const Row rows[] = {
        {1, 1, "Введите 1 точку"},
        {2, 1, "Введите 1 точку"},
        {3, 4, "Вводите точки линии"},
        {4, 7, "Введите точки прямоугольника"},
        {5, 5, "Введите точку и радиус круга"},
        {77, 1, "Введите 1 точку"},
    };
    QString prompt;
    QObject::connect(a->view.get(), &MapChild::SendStatusBar, a->view.get(), [&](QString text, int pos) {
        if (pos == 0) prompt = text;
    });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        a->view->specInputKind = ModeSpecInput::None;
        a->view->netMetricsRequest = false;
        a->view->inputPoints = {QPointF(1, 1)};
        ASSERT_TRUE(server.Command(QStringLiteral("send20 %1").arg(row.type)));
        ASSERT_TRUE(SpinUntil([&] { return a->view->netMetricsRequest && b->view->netMetricsRequest; }));
        EXPECT_EQ(int(a->view->specInputKind), row.kind);
        EXPECT_EQ(int(b->view->specInputKind), row.kind);
        EXPECT_EQ(prompt, QString::fromUtf8(row.prompt));
        EXPECT_TRUE(a->view->inputPoints.isEmpty());
    }
    // The entered points go back as kind 21 and end the request.
    double x = 0, y = 0;
    ASSERT_TRUE(a->view->GeoToMap(55.02 * kDeg, 37.05 * kDeg, &x, &y));
    a->view->sendMetricsNetwork({QPointF(x, y)}, 1);
    EXPECT_FALSE(a->view->netMetricsRequest);
    const QJsonObject* reply = server.WaitRecv(NetMetrics);
    ASSERT_TRUE(reply);
    const QJsonObject rec = (*reply)["record"].toObject();
    EXPECT_EQ(rec["type"].toInt(), 1);
    EXPECT_EQ(rec["code"].toInteger(), 0);
    EXPECT_EQ(rec["payload"].toString(), QString());
    const QJsonArray pt = rec["points"].toArray()[0].toArray();
    EXPECT_NEAR(pt[0].toDouble(), 55.02, 1e-6);
    EXPECT_NEAR(pt[1].toDouble(), 37.05, 1e-6);
    EXPECT_EQ(pt[2].toDouble(), 0.0);  // no height matrix
}

// A window made while the module was not connected (the server came later, or is being
// reached again) hears the server once the connection is up, as a later window does.
TEST(NetworkWindow, WindowBeforeTheConnectionHearsTheServerWhenItComes) {
    TestApp();
    fixtures::ScratchDir dir{"networkearly"};
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/classif", {});
    TResFStore store(set.iniPath, set.optionsPath);
    ASSERT_EQ(store.LoadMain(), 0);
    TStandIn server;
    ASSERT_TRUE(server.Start(0));
    NetworkModule module;
    module.port = server.Port();
    NetWindow early(&store, dir.Path(), &module);
    module.ConnectToServer(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(SpinUntil([&] { return module.GetMode() == 1; }));
    NetWindow late(&store, dir.Path(), &module);
    ASSERT_TRUE(server.Command("send20 3"));
    ASSERT_TRUE(SpinUntil([&] { return late.view->netMetricsRequest && early.view->netMetricsRequest; }));
    EXPECT_EQ(early.view->specInputKind, ModeSpecInput::LinePoints);
    // A second connection does not wire the window twice: one request, one answer.
    module.ConnectToServer(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(SpinUntil([&] { return module.GetMode() == 1; }));
    const int mapsBefore = early.view->adminMaps->Count();
    module.RequestNetworkUserMap();
    EXPECT_EQ(early.view->adminMaps->Count(), mapsBefore + 1);
}

TEST(NetworkWindow, OperationalMapFailureIsTold) {
    TestApp();
    fixtures::ScratchDir dir{"networkzone"};
    fixtures::ClassifierSetOptions options;
    options.omitKeys = {"LIBQOR/SignQor LibFile"};
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/classif", options);
    TResFStore store(set.iniPath, set.optionsPath);
    ASSERT_EQ(store.LoadMain(), 0);
    NetworkModule module;
    NetWindow w(&store, dir.Path(), &module);
    w.view->load_Zone(QStringLiteral("/unused"));
    w.view->createNetworkUserMap();
    int told = 0;
    for (const auto& s : w.prompter.shown)
        if (s.title == QString::fromUtf8("ТЕРВАН") &&
            s.text == QString::fromUtf8("Не выполнено,не создана виртуальная карта")) {
            EXPECT_EQ(s.icon, TUserPrompter::Icon::Warning);
            ++told;
        }
    EXPECT_EQ(told, 2);
    EXPECT_EQ(w.Virt(), nullptr);
    // Without a connection nothing is listed or sent.
    auto* obj = new TOtoObj;
    const double xy[2] = {1, 2};
    obj->SetPoints(1, xy);
    w.view->sendInsertObjectNetwork(obj);
    EXPECT_EQ(w.link->networkObjects.Size(), 0);
    delete obj;
}

TEST(NetworkWindow, LoadZoneBuildsTheOperationalMap) {
    TestApp();
    fixtures::ScratchDir dir{"networkzone2"};
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/classif", {});
    TResFStore store(set.iniPath, set.optionsPath);
    ASSERT_EQ(store.LoadMain(), 0);
    NetworkModule module;
    NetWindow w(&store, dir.Path(), &module);
    w.view->load_Zone(QString());
    ASSERT_NE(w.Virt(), nullptr);
    EXPECT_EQ(w.Layer()->GetCode(), "T0000000");
    EXPECT_TRUE(w.prompter.shown.empty());
}

// Two stations (two modules) share an object through the server's user map: what one
// sends with kind 6 the other gets when it asks for the shared user map.
TEST_F(Conversation, TwoStationsShareThroughTheServer) {
    auto* obj = new TOtoObj;
    a->Layer()->Insert(obj, -1);
    obj->Code = std::string("10110000");
    obj->Kind = '1';
    obj->Form = 1;
    obj->Number = 2;
    const double xy[2] = {1200, 1300};
    obj->WriteMetric(xy, int(sizeof xy));
    a->view->sendInsertObjectNetwork(obj);
    const QJsonObject* sent = server.WaitRecv(NetInsertObject);
    ASSERT_TRUE(sent);
    const int id = (*sent)["assigned"].toInt();

    NetworkModule other;
    other.port = server.Port();
    other.ConnectToServer(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(SpinUntil([&] { return other.GetMode() == 1; }));
    NetWindow c(store.get(), dir.Path(), &other);
    other.RequestNetworkUserMap();
    ASSERT_TRUE(SpinUntil([&] { return c.LayerSize() == 1; }));
    ASSERT_EQ(c.link->networkObjects.Size(), 1);
    EXPECT_EQ(c.link->networkObjects.objects[0].header.id, id);
    auto* copy = dynamic_cast<TOtoObj*>(c.Layer()->At(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Code.str(), "10110000");
    ASSERT_EQ(copy->Count, 1);
    EXPECT_EQ(copy->At(0)->X, 1200.0);
    EXPECT_EQ(copy->At(0)->Y, 1300.0);
    // The first station's window did not hear the other's request.
    EXPECT_EQ(a->link->networkObjects.Size(), 1);
}

// While a modal box is open (an edit operation asking, say, "Удалять всю группу?" over
// an object of the network layer), what the server sends waits: the object the operation
// holds stays in its layer; once the box is closed, the new operational map, the shared
// user map and the object created from the database come in the order they were sent.
TEST_F(Conversation, ChangesWaitWhileAModalBoxIsOpen) {
    const QByteArray p1 = TacticalPayload(500, 600, 3), p2 = TacticalPayload(700, 800, 4);
    ASSERT_TRUE(server.Command("store " + TStandIn::Json(Shared(10, p1))));
    int before = server.CountRecv(NetUserMap);
    module.RequestNetworkUserMap();
    ASSERT_TRUE(server.WaitRecv(NetUserMap, before));
    ASSERT_TRUE(SpinUntil([&] { return a->LayerSize() == 1; }));
    const TObj* held = a->Layer()->At(0);

    QDialog box;
    box.setModal(true);
    box.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &box);
    ASSERT_TRUE(server.Command("clear"));
    for (const QByteArray& p : {p1, p2}) ASSERT_TRUE(server.Command("store " + TStandIn::Json(Shared(20, p))));
    before = server.CountRecv(NetUserMap);
    module.RequestNetworkUserMap();
    ASSERT_TRUE(server.WaitRecv(NetUserMap, before));
    // The new map asked for and the reply, held in both windows before the next is sent.
    ASSERT_TRUE(SpinUntil([&] { return a->link->HeldChanges() == 2 && b->link->HeldChanges() == 2; }));
    NetworkObject order;
    order.header.flag = 1;
    order.code = 10110000;
    order.type = NetGeomPoint;
    order.points = {{55.04, 37.06, 0.0}};
    ASSERT_TRUE(server.Command("send 7 " + TStandIn::Json(order)));
    // The new object too.
    ASSERT_TRUE(SpinUntil([&] { return a->link->HeldChanges() == 3 && b->link->HeldChanges() == 3; }));
    EXPECT_EQ(a->LayerSize(), 1);
    EXPECT_GE(a->Layer()->IndexOf(const_cast<TObj*>(held)), 0) << "the object held was freed under the box";
    EXPECT_EQ(server.CountRecv(NetInsertObjectFromDB), 0) << "answered under the box";

    box.hide();
    ASSERT_TRUE(SpinUntil([&] { return a->link->HeldChanges() == 0 && b->link->HeldChanges() == 0; }));
    for (NetWindow* w : {a.get(), b.get()}) {
        ASSERT_EQ(w->LayerSize(), 3) << "the shared map then the new object";
        ASSERT_EQ(w->link->networkObjects.Size(), 3);
        EXPECT_EQ(w->link->networkObjects.objects[0].number, 3);
        EXPECT_EQ(w->link->networkObjects.objects[1].number, 4);
        EXPECT_EQ(w->link->networkObjects.objects[2].code, 10110000);
    }
    EXPECT_TRUE(server.WaitRecv(NetInsertObjectFromDB, 1));
}

}  // namespace test_networkwindow_cases
