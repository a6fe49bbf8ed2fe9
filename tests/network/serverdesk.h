#pragma once
// The main window over the sample region in exchange mode, as a user works it: the
// stand-in exchange server on a port of the test's own, map windows opened through the
// main window, tactical signs placed with the dock and the mouse.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/desk.h"
#include "app/menuclicks.h"
#include "editing/qqorharobj.h"
#include "inspect/windowlayer.h"
#include "mapwindow/qadminmaps.h"
#include "model/cp1251.h"
#include "model/semantics.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "network/networkmodule.h"
#include "network/standin.h"
#include "network/ui/networkwindowlink.h"
#include "tactical/ui/qcreateoto.h"

namespace netdesk {

inline const char* const kCommandPost = "10110000";

// Accepts the characteristics dialog of a new sign while it lives; with a name, the
// user has typed it as characteristic 9.
struct AcceptCharacteristics {
    explicit AcceptCharacteristics(QString name = {}) {
        QQorHarObj::SetRunner([name](QQorHarObj& dialog) {
            if (!name.isEmpty()) dialog.semString = QStringLiteral("9:") + name + QStringLiteral("/");
            return int(QDialog::Accepted);
        });
    }
    ~AcceptCharacteristics() { QQorHarObj::SetRunner({}); }
};

inline TNetworkWindowLink* LinkOf(MapChild* child) {
    return dynamic_cast<TNetworkWindowLink*>(child->NetworkLink());
}

// The live objects of a window's network layer.
inline std::vector<TVObj*> SignsOf(MapChild* child) {
    std::vector<TVObj*> out;
    TPlane* layer = TNetworkWindowLink::NetworkLayer(child->adminMaps->GetVirtualMap());
    for (int i = 0; layer && i < layer->Size(); ++i)
        if (auto* o = dynamic_cast<TVObj*>(layer->At(i)); o && !o->Deleted) out.push_back(o);
    return out;
}

// The shared-object entry of a window for an object number, or null.
inline const NetworkObject* EntryOf(MapChild* child, int number) {
    for (const NetworkObject& e : LinkOf(child)->networkObjects.objects)
        if (e.number == number) return &e;
    return nullptr;
}

// The new command post of a window after `before` signs, or null.
inline TVObj* NewSign(MapChild* child, const std::vector<TVObj*>& before) {
    for (TVObj* o : SignsOf(child))
        if (o->Code == kCommandPost && std::find(before.begin(), before.end(), o) == before.end()) return o;
    return nullptr;
}

// The maps a window shows from a file name, bottom first (the operational maps have the
// name "VirtMap").
inline std::vector<TMap*> MapsOfFile(MapChild* child, const QString& file) {
    std::vector<TMap*> out;
    for (TObj* m : child->adminMaps->maps)
        if (auto* map = dynamic_cast<TMap*>(m); map && QFile::decodeName(map->GetFileName().c_str()) == file)
            out.push_back(map);
    return out;
}

// The window's first operational map, the one its shared signs go into.
inline TMap* OperationalMapOf(MapChild* child) {
    const std::vector<TMap*> maps = MapsOfFile(child, QStringLiteral("VirtMap"));
    return maps.empty() ? nullptr : maps.front();
}

// Each live object of a map with its name (characteristic 9, empty for none), in the
// map's order, until `visit` answers false.
template <typename Visit>
void ForEachNamed(TMap* map, Visit&& visit) {
    for (int i = 0; map && i < map->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(map->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted) {
                    std::string sem;
                    o->ReadSem(sem);
                    std::string value;
                    GetSemValue(sem, "9:", &value);
                    if (!visit(o, FromCp1251(value))) return;
                }
}

// The names of a map's live objects, sorted and joined by commas; objects without one
// are not named.
inline std::string NamesIn(TMap* map) {
    QStringList out;
    ForEachNamed(map, [&](TVObj*, const QString& name) {
        if (!name.isEmpty()) out << name;
        return true;
    });
    out.sort();
    return out.join(',').toStdString();
}

// The live object of a map named `name`, or null.
inline TVObj* NamedIn(TMap* map, const QString& name) {
    TVObj* found = nullptr;
    ForEachNamed(map, [&](TVObj* o, const QString& named) {
        if (named == name) found = o;
        return found == nullptr;
    });
    return found;
}

// The records the server stores, as it prints them; null when it does not answer.
inline std::optional<QJsonArray> StoredRecords(TStandIn& server) {
    const qsizetype from = server.Events().size();
    if (!server.Command(QStringLiteral("stored"))) return std::nullopt;
    const QJsonObject* stored =
        server.WaitFor([](const QJsonObject& e) { return e["event"] == "stored"; }, from);
    if (!stored) return std::nullopt;
    return (*stored)["records"].toArray();
}

// Which of `names` a stored record's sign carries (characteristic 9); empty for none.
inline QString NameOfRecord(const QJsonValue& record, const QStringList& names) {
    const QByteArray payload = QByteArray::fromHex(record.toObject()["payload"].toString().toLatin1());
    for (const QString& name : names)
        if (payload.contains("9:" + name.toLatin1() + "/")) return name;
    return {};
}

// Which of `names` the signs the server stores carry, sorted (each as often as it is
// stored) and joined by commas.
inline std::string StoredNames(TStandIn& server, const QStringList& names) {
    const std::optional<QJsonArray> records = StoredRecords(server);
    if (!records) return "no answer";
    QStringList out;
    for (const QJsonValue& r : *records)
        if (const QString name = NameOfRecord(r, names); !name.isEmpty()) out << name;
    out.sort();
    return out.join(',').toStdString();
}

// The main window over the sample region, connected to the stand-in on a port of the
// test's own; the program's network module is given back as it was.
struct ServerDesk : desk::Desk {
    TPortHold hold;
    TStandIn server;
    NetworkModule* net = NetworkModule::Instance();
    const int port = net->port, first = net->reconnectFirstMs, last = net->reconnectLastMs;
    int replies = 0;  // the kind-1 replies the program has taken
    QObject context;

    ServerDesk() {
        net->port = hold.Port();
        net->reconnectFirstMs = 10;
        net->reconnectLastMs = 50;
        QObject::connect(net, &NetworkModule::receiveNetworkUserMap, &context,
                         [this](QByteArray&) { ++replies; });
    }
    ~ServerDesk() {
        // Closed while the script still answers for the windows (none after an Exit).
        if (w) w->mdiArea->closeAllSubWindows();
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
    // The window in front, as the user brings it there: the menus follow it.
    void Front(MapChild* child) {
        for (QMdiSubWindow* sub : w->mdiArea->subWindowList())
            if (sub->widget() != child) {
                w->mdiArea->setActiveSubWindow(sub);
                break;
            }
        Activate(child);
    }
    // Every request for the shared user map answered and its reply applied in every
    // window.
    bool Settled() {
        return SpinUntil([&] {
            if (replies != server.CountRecv(NetUserMap)) return false;
            for (QMdiSubWindow* sub : w->mdiArea->subWindowList())
                if (auto* child = qobject_cast<MapChild*>(sub->widget()))
                    if (LinkOf(child) && LinkOf(child)->HeldChanges() != 0) return false;
            return true;
        });
    }
    // The user map u3.ppc beside the region.
    QString U3() const { return QFileInfo(rag).path() + QStringLiteral("/u3.ppc"); }
    // "Активная " chosen on the row of `map` in "Список карт" (shown first) of the window
    // in front; whether the menu had the entry.
    bool MakeActive(TObj* map) {
        if (!w->mapList->isVisible()) Act("windowLayersAct")->trigger();
        QTableWidget* table = w->mapList->layerWidget;
        const int row = Child() ? Child()->adminMaps->IndexOfMap(map) : -1;
        if (row < 0 || row >= table->rowCount() || !table->item(row, 1)) return false;
        apptest::MenuChoice choice(QStringLiteral("Активная "));
        apptest::RightClick(table->viewport(), table->visualItemRect(table->item(row, 1)).center(), choice);
        QApplication::processEvents();
        return choice.chosen;
    }
    // A command post placed with the mouse: "Спецобстановка", the dock's first layer
    // and sign, "Нанести знак", two clicks from `at`; with a name, typed as its
    // characteristic 9.
    void PlaceCommandPost(QPointF at, const QString& name = {}) {
        AcceptCharacteristics accept(name);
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
    // The object under a map point deleted with the edit mode "Удаление": the mode chosen
    // from its menu, a click on the object, "Выполнить " of the menu of a right click.
    void DeleteInEditMode(QPointF at) {
        ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, Act("delObjAct")));
        Click(At(at.x(), at.y()));
        ASSERT_EQ(Child()->selectedObjs.size(), 1);
        apptest::MenuChoice choice(QString::fromUtf8("Выполнить "));
        apptest::RightClick(Child()->viewport(), Child()->mapFromScene(At(at.x(), at.y())), choice);
        ASSERT_TRUE(choice.chosen) << choice.shown.join('|').toStdString();
    }
    QString State() const { return w->networkState->text(); }
    std::string StateText() const { return State().toStdString(); }
    bool Down() {
        return SpinUntil([&] { return State().startsWith(QString::fromUtf8("Сервер обмена: нет связи")); });
    }
};

}  // namespace netdesk
