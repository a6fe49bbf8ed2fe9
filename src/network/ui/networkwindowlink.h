#pragma once
// A map window's side of the exchange with the server: its shared-object list, what it
// sends (new tactical objects, deletions, entered geometries) and what it does with the
// messages the network module hands on (the shared user map, objects to create, server
// ids). One link per window, a child of it; the window reaches it through TNetworkLink.
//
// What the window makes while the connection to the server is down (after it was
// reached: a program that never reached it works alone) is kept and sent when it is up
// again, before the shared user map is asked for; a user map that comes meanwhile
// leaves the window's own objects the server does not hold yet in the layer
// (TNetworkOutbox). What is still kept when the window closes is told.
//
// What the server sends that changes the window's maps waits while a modal dialog or box
// is open (an edit operation may hold objects of the network layer across it, which a
// new shared user map would free); it is applied, in the order it came, once no modal
// window is left.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

#include "mapwindow/networklink.h"
#include "model/tobj.h"
#include "network/netgeometry.h"
#include "network/networkobjlist.h"
#include "network/networkoutbox.h"

class MapChild;
class NetworkModule;
class TOtoMap;
class TPlane;

class TNetworkWindowLink : public QObject, public TNetworkLink {
    Q_OBJECT

public:
    TNetworkWindowLink(MapChild* window, NetworkModule* module);

    // Gives the window its link. The module's signals reach the window (directly, so
    // every window has handled a message before the next is cut out) from the moment
    // the module is connected: at once, or when the connection comes up.
    static TNetworkWindowLink* Attach(MapChild* window, NetworkModule* module);

    void InsertObject(TObj* obj) override;
    // Shared objects live in user maps alone (the operational map, the user's own user
    // map): the objects a deletion took in a sheet or a region name no id, and such a
    // deletion sends the server an empty list.
    void DeleteObjects(const QVector<TDeletedObject>& objects) override;
    void Metrics(const QVector<QPointF>& mapPoints, int geometryType) override;

    // The geometry record of map points in this window (id -1, flag 1, code 0).
    NetworkObject FormMetricsNetwork(const QVector<QPointF>& mapPoints, quint32 type);
    // The window's conversions and the ellipsoid of its virtual map.
    TNetGeoConversion Conversion() const;
    // The network layer of an operational map: its active plane, else its plane
    // "T0000000". The shared user map and the server's new objects go there, into the
    // window's operational map (QAdminMaps::GetOperationalMap) alone.
    static TPlane* NetworkLayer(TObj* virtualMap);

    TNetworkObjList networkObjects;

public slots:
    // Connects the module's signals to the window, once.
    void Wire();
    void receiveNetworkUserMap(QByteArray& block);
    void receiveInsertObjectNetworkFromDB(QByteArray& block);
    void receiveInsertObjectNetworkSetID(QByteArray& block);
    void receiveDeleteObjectNetwork(QByteArray& block);
    // The module's request for a new operational map (createNetworkUserMap), in order
    // with the frames.
    void createNetworkUserMap();
    // The connection is up: what was kept is sent, in the order it was made.
    void LinkUp();
    // The window closes: what is kept will not be sent, and the user is told.
    void WindowClosed();
    // Maps (or planes) are about to leave the window: the entries of objects in those
    // maps name no local object any more (another map may come at the same address).
    void NodesLeaving(const QVector<TObj*>& nodes);

signals:
    // The number of changes kept while the connection is down has changed.
    void KeptChanged();

public:
    // Changes held back until no modal window is open (a figure for tests).
    int HeldChanges() const { return int(held_.size()); }
    // New objects and deletions made while the connection was down, not sent yet.
    int KeptChanges() const { return outbox_.Kept(); }

private:
    // The module's mode is not -1.
    bool Connected() const;
    // Connected, or down after the server was reached: the window's changes are shared.
    bool Sharing() const;
    // Writes to the server while connected; empty while not.
    TNetworkOutbox::Sender ServerWriter();
    // Runs `change` on the outbox, and tells (KeptChanged) when what it keeps changed.
    void ChangeOutbox(const std::function<void()>& change);
    void Send(int32_t kind, const QByteArray& payload);
    // "Объект создан успешно", unless that box is already showing.
    void TellObjectCreated();
    // Geodetic points with heights of an object's points.
    QVector<tagDataPoint> GeoPointsOf(TObj* obj) const;

    // Runs the change now, or holds it behind those held before while a modal window is
    // open or earlier changes wait.
    void InOrder(std::function<void()> change);
    // Applies the held changes while no modal window is open.
    void ApplyHeld();
    void ApplyNetworkUserMap(const QByteArray& block);
    // Deleted objects of the user's own user maps that no entry names, while an entry of
    // the same sign names no object of the window (its map left the window and was
    // opened again since the last shared user map): that entry is made to name the
    // object, so its deletion names its id.
    void NameDeletedSigns(const QVector<TLocalObject>& objects);
    // Which entries of a shared user map are signs this window shows itself in a user
    // map other than `filled` (the one the shared user map fills): each such entry is
    // made to name its object (map and number) there. Known by the map and number an
    // entry names already, else by the id the list had it under, else by an object that
    // is the sign of the entry's payload (code, kind, name, points, characteristics);
    // one entry to an object.
    QVector<bool> NameHeldSigns(QVector<NetworkObject>& entries, const TObj* filled) const;
    void ApplyInsertObjectFromDB(const QByteArray& block);
    void ApplyInsertObjectSetID(const QByteArray& block);

    MapChild* window_;
    QPointer<NetworkModule> module_;
    bool wired_ = false;
    TNetworkOutbox outbox_;
    std::deque<std::function<void()>> held_;
    QTimer heldTimer_;
    bool applying_ = false;
};
