/*
 * Carries local insertions and deletions to the server through two lists: kept_ holds changes made
 * without a sender, written_ holds insertions sent but not yet matched to an id. LinkUp writes the
 * kept changes, which moves their insertions into written_; IdGiven and Reconcile take them out
 * again, matching by payload bytes. The link_ counter dates each written insertion, so Reconcile
 * can tell one sent over an earlier connection from one sent over this one.
 */
#include "network/networkoutbox.h"

#include <algorithm>

#include "network/netframe.h"

namespace {

qsizetype IndexOfPayload(const QVector<NetworkObject>& records, const QByteArray& payload) {
    for (qsizetype i = 0; i < records.size(); ++i)
        if (records[i].payload == payload) return i;
    return -1;
}

}  // namespace

void TNetworkOutbox::Write(const Sender& send, int32_t kind, const QByteArray& payload) {
    if (send) send(kind, payload);
}

void TNetworkOutbox::WriteInsert(const Sender& send, const NetworkObject& record) {
    Write(send, NetInsertObject, record.ToBytes());
    written_.push_back(Written{record, link_, false});
}

void TNetworkOutbox::DeleteId(const Sender& send, int32_t id) {
    if (send)
        Write(send, NetDeleteObject, netframe::DeletePayload({id}));
    else
        kept_.push_back(Change{false, NetworkObject(), {id}});
}

int TNetworkOutbox::LinkUp(const Sender& send) {
    if (!send) return 0;
    // Raised before the kept changes are written, so that they carry the new number and only older
    // insertions fall in doubt.
    ++link_;
    const QVector<Change> changes = std::move(kept_);
    kept_.clear();
    for (const Change& c : changes) {
        if (c.insert)
            WriteInsert(send, c.record);
        else
            Write(send, NetDeleteObject, netframe::DeletePayload(c.ids));
    }
    return int(changes.size());
}

void TNetworkOutbox::Insert(const NetworkObject& record, const Sender& send) {
    if (send)
        WriteInsert(send, record);
    else
        kept_.push_back(Change{true, record, {}});
}

void TNetworkOutbox::Delete(TNetworkObjList& list, const QVector<TLocalObject>& objects, const Sender& send) {
    QVector<int32_t> ids;
    for (const TLocalObject& object : objects) {
        NetworkObject taken;
        if (!list.Take(object, &taken)) continue;
        // Made and deleted without the server: nothing of it ever leaves this station.
        auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const Change& c) {
            return c.insert && c.record.payload == taken.payload;
        });
        // An insertion and its deletion cancel out here: with one kept insertion, Kept() falls
        // from 1 to 0.
        if (kept != kept_.end()) {
            kept_.erase(kept);
            continue;
        }
        // Written, its id not known yet: deleted by the id once it comes.
        auto written = std::find_if(written_.begin(), written_.end(), [&](const Written& w) {
            return !w.deleted && w.record.payload == taken.payload;
        });
        // The search passes over records already flagged, so deleting two objects with equal
        // payloads flags two records.
        if (written != written_.end()) {
            written->deleted = true;
            continue;
        }
        ids.push_back(taken.header.id);
    }
    if (send)
        Write(send, NetDeleteObject, netframe::DeletePayload(ids));
    else if (!ids.isEmpty())
        kept_.push_back(Change{false, NetworkObject(), ids});
}

void TNetworkOutbox::IdGiven(const NetworkObject& record, const Sender& send) {
    for (qsizetype i = 0; i < written_.size(); ++i) {
        if (written_[i].record.payload != record.payload) continue;
        if (written_[i].deleted) DeleteId(send, record.header.id);
        written_.removeAt(i);
        return;
    }
}

QVector<NetworkObject> TNetworkOutbox::Reconcile(QVector<NetworkObject>& records, const Sender& send) {
    // Shared objects deleted here while the connection was down: the server is told
    // when it is up, and the map shows them no more meanwhile.
    QVector<int32_t> gone;
    // An id of -1 is left out because it marks a record without a server id and would match every
    // such record in the map.
    for (const Change& c : kept_)
        if (!c.insert)
            for (int32_t id : c.ids)
                if (id != -1) gone.push_back(id);
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const NetworkObject& r) { return gone.contains(r.header.id); }),
                  records.end());

    QVector<NetworkObject> ours;
    // The index moves on only when the record stays, since after a removal the next one has slid
    // into place i.
    for (qsizetype i = 0; i < written_.size();) {
        Written& w = written_[i];
        const qsizetype at = IndexOfPayload(records, w.record.payload);
        if (at >= 0) {
            // The server has it: the map's record carries its id, and names this
            // station's object it is.
            if (w.deleted) {
                DeleteId(send, records[at].header.id);
                records.removeAt(at);
            } else {
                // The record's bytes carry no local map, so it is copied from the written record;
                // without it Take could not find this entry.
                records[at].localMap = w.record.localMap;
                records[at].number = w.record.number;
            }
            written_.removeAt(i);
            continue;
        }
        // With link_ at 2, a record written over link 1 is in doubt, while one written over link 2
        // may still be on its way and its absence proves nothing.
        const bool doubt = w.link < link_;
        if (w.deleted) {
            // Lost with its connection and not in the map: the server never took it.
            if (doubt)
                written_.removeAt(i);
            else
                ++i;
            continue;
        }
        ours.push_back(w.record);
        if (doubt && send) {
            Write(send, NetInsertObject, w.record.ToBytes());
            // Dated anew, so the next map on this connection does not cause another write.
            w.link = link_;
        }
        ++i;
    }
    for (const Change& c : kept_)
        if (c.insert) ours.push_back(c.record);
    return ours;
}

int TNetworkOutbox::Kept() const {
    int n = 0;
    // A deletion counts once per id, so one insertion and one change with three ids give 4.
    for (const Change& c : kept_) n += c.insert ? 1 : int(c.ids.size());
    return n;
}

void TNetworkOutbox::ForgetMaps(const QVector<const TObj*>& maps) {
    for (Change& c : kept_) ForgetLocalMap(c.record, maps);
    for (Written& w : written_) ForgetLocalMap(w.record, maps);
}

int TNetworkOutbox::DropKept() {
    const int n = Kept();
    kept_.clear();
    return n;
}
