#pragma once
// The changes a map window makes to the shared layer, on their way to the exchange
// server: its new objects (kind 6) and the server ids of the shared objects it deletes
// (kind 10).
//
// Made while the connection is down, a change is kept here, in order, and written when
// the connection is up again, before anything else is asked of the server. A new object
// once written is the server's only when its id comes back (kind 8, or the object in a
// shared user map): until then it stays in the window's layer whatever user map comes,
// and when the connection it went over is lost first, whether the server got it is in
// doubt until the next user map shows it (then it has it) or not (then it is written
// again). An object deleted before the server knew of it needs no message, or waits for
// its id to be deleted by it.

#include <QByteArray>
#include <QVector>
#include <cstdint>
#include <functional>

#include "network/networkobject.h"
#include "network/networkobjlist.h"

class TNetworkOutbox {
public:
    // Writes one message of a kind with its payload to the server; an empty sender
    // stands for a connection that is down.
    using Sender = std::function<void(int32_t kind, const QByteArray& payload)>;

    // The connection is up (again): the changes kept are written in the order they were
    // made; what was written over an earlier connection without an id is in doubt from
    // now on. The number of changes written.
    int LinkUp(const Sender& send);
    // A new object of this station, listed by the caller: written, or kept while `send`
    // is empty.
    void Insert(const NetworkObject& record, const Sender& send);
    // These local objects were deleted: for each the first entry of `list` that is the
    // object (the same map and number) is taken out. The ids of the shared ones are
    // written as one kind-10 message (also when there are none, as a connected window
    // always did), or kept while `send` is empty (then only when there are some).
    void Delete(TNetworkObjList& list, const QVector<TLocalObject>& objects, const Sender& send);
    // The server gave a written object its id (kind 8).
    void IdGiven(const NetworkObject& record, const Sender& send);
    // A shared user map came with `records`. The records of objects deleted here and not
    // yet told to the server are taken out of it; a record of an object this station
    // wrote names that object (its local map and number); the records of this station's
    // objects that the server may not hold yet are returned, to stay after the map's own
    // (the kept ones, and the written ones whose id has not come); those in doubt that
    // the map lacks are written again.
    QVector<NetworkObject> Reconcile(QVector<NetworkObject>& records, const Sender& send);

    // Objects and deletions made while the connection was down, not written yet.
    int Kept() const;
    // Forgets what is kept (its window goes); how much that was.
    int DropKept();
    // The maps go: the records held here name no local object in them any more.
    void ForgetMaps(const QVector<const TObj*>& maps);

private:
    // A change made while the connection was down: a new object, or deleted ids.
    struct Change {
        bool insert = false;
        NetworkObject record;
        QVector<int32_t> ids;
    };
    // A new object written and not yet given an id.
    struct Written {
        NetworkObject record;
        int link = 0;          // the connection it went over
        bool deleted = false;  // deleted here since: to be deleted by its id
    };
    void Write(const Sender& send, int32_t kind, const QByteArray& payload);
    void WriteInsert(const Sender& send, const NetworkObject& record);
    // Deletes an id now, or keeps the deletion while the connection is down.
    void DeleteId(const Sender& send, int32_t id);

    QVector<Change> kept_;
    QVector<Written> written_;
    int link_ = 0;
};
