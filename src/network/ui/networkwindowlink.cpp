#include "network/ui/networkwindowlink.h"

#include <QApplication>
#include <QHash>
#include <QMessageBox>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/cp1251.h"
#include "model/f20sfiles.h"
#include "model/tf20map.h"
#include "model/tmap.h"
#include "model/totomap.h"
#include "model/totoobj.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tresf.h"
#include "model/tresfstore.h"
#include "model/tuserprompter.h"
#include "network/netframe.h"
#include "network/networkmodule.h"
#include "tactical/tacticaltable.h"

namespace {

// Codes are eight decimal digits.
constexpr int64_t kMaxCode = 99999999;

int GeomTypeOfForm(uint8_t form) {
    switch (form) {
        case 2:
            return NetGeomTwoPoints;
        case 6:
            return NetGeomCircle;
        case 7:
        case 11:
            return NetGeomRectangle;
        default:
            return NetGeomPolyline;
    }
}

// Removes an object from its layer again (it is destroyed with it).
void DropFromLayer(TPlane* layer, TObj* obj) {
    const int index = layer->IndexOf(obj);
    if (index >= 0) layer->Remove(index, true);
}

void AddToBounds(TPlane* layer, TObj* map, TVObj* obj) {
    obj->RecalcBounds();
    layer->ExtendBounds(obj->Bounds, true);
    map->ExtendBounds(obj->Bounds, true);
    layer->MaxMetric = std::max<int32_t>(layer->MaxMetric, int32_t(obj->MetricLength));
}

// The numbers of the objects of a map, deleted ones too.
std::set<int32_t> NumbersIn(TObj* map) {
    std::set<int32_t> out;
    auto* m = dynamic_cast<TMap*>(map);
    for (int i = 0; m && i < m->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(m->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* obj = dynamic_cast<TVObj*>(plane->At(k))) out.insert(obj->Number);
    return out;
}

QByteArray SerialOf(const TObj* obj) {
    QByteArray bytes(obj->GetSerialSize(), '\0');
    bytes.truncate(obj->Serialize(bytes.data(), int(bytes.size())));
    return bytes;
}

// What a sign is, whatever a save of its map and a new opening changed in its record
// (its offsets and extent there, the blanks that pad its characteristics, its form
// byte): its code, kind, name, points and characteristics.
QByteArray SignIdentity(const TVObj& obj) {
    QByteArray out;
    auto text = [&out](const std::string& t) {
        out += QByteArray::number(qsizetype(t.size()));
        out += ':';
        out += QByteArray::fromStdString(t);
    };
    text(obj.Code.str());
    out += obj.Kind;
    text(obj.FontName.str());
    std::string sem;
    obj.ReadSem(sem);
    while (!sem.empty() && (sem.back() == ' ' || sem.back() == '\0')) sem.pop_back();
    text(sem);
    out += QByteArray::number(obj.Count);
    for (int i = 0; i < obj.Count; ++i)
        if (const TPnt* p = obj.At(i)) {
            out.append(reinterpret_cast<const char*>(&p->X), sizeof p->X);
            out.append(reinterpret_cast<const char*>(&p->Y), sizeof p->Y);
        }
    return out;
}

// The object of a map with the number, deleted or not; null when none has it.
const TVObj* ObjectNumbered(const TMap* map, int32_t number) {
    for (int i = 0; map && i < map->Size(); ++i)
        if (auto* plane = dynamic_cast<const TPlane*>(map->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* obj = dynamic_cast<const TVObj*>(plane->At(k)); obj && obj->Number == number)
                    return obj;
    return nullptr;
}

// Reads payloads into a memory-only map of its own, by the model's checked reader,
// to tell the signs they describe.
class TScratchSigns {
public:
    TScratchSigns() {
        map_.StorageFlags = MemoryOnlyMask;
        plane_ = new TPlane;
        map_.Insert(plane_, -1);
    }
    // The identity of the payload's sign; empty for a payload the reader refuses.
    QByteArray IdentityOf(const QByteArray& payload) {
        if (payload.isEmpty()) return {};
        auto* obj = new TOtoObj;
        plane_->Insert(obj, -1);
        QByteArray identity;
        if (obj->Deserialize(payload.constData(), int(payload.size())) >= 0) identity = SignIdentity(*obj);
        DropFromLayer(plane_, obj);
        return identity;
    }

private:
    TOtoMap map_;
    TPlane* plane_ = nullptr;
};

}  // namespace

TNetworkWindowLink::TNetworkWindowLink(MapChild* window, NetworkModule* module)
    : QObject(window), window_(window), module_(module) {
    heldTimer_.setInterval(100);
    connect(&heldTimer_, &QTimer::timeout, this, &TNetworkWindowLink::ApplyHeld);
}

void TNetworkWindowLink::InOrder(std::function<void()> change) {
    if (held_.empty() && !applying_ && !QApplication::activeModalWidget()) {
        change();
        return;
    }
    held_.push_back(std::move(change));
    if (!applying_) heldTimer_.start();
}

void TNetworkWindowLink::ApplyHeld() {
    // A change that opens a box of its own comes back here from the box's loop: the
    // changes after it wait for it.
    if (applying_) return;
    applying_ = true;
    while (!held_.empty() && !QApplication::activeModalWidget()) {
        std::function<void()> change = std::move(held_.front());
        held_.pop_front();
        change();
    }
    applying_ = false;
    if (held_.empty())
        heldTimer_.stop();
    else
        heldTimer_.start();
}

void TNetworkWindowLink::createNetworkUserMap() {
    InOrder([this] { window_->createNetworkUserMap(); });
}

TNetworkWindowLink* TNetworkWindowLink::Attach(MapChild* window, NetworkModule* module) {
    auto* link = new TNetworkWindowLink(window, module);
    window->SetNetworkLink(link);
    connect(window, &MapChild::CloseChild, link, &TNetworkWindowLink::WindowClosed);
    connect(window, &MapChild::NodesLeaving, link, &TNetworkWindowLink::NodesLeaving);
    if (!module) return link;
    // Direct: what was kept goes out before anyone answering the connection (the main
    // window asks for the shared user map) writes to it.
    connect(module, &NetworkModule::clientConnected, link, &TNetworkWindowLink::LinkUp, Qt::DirectConnection);
    if (module->GetMode() != -1) {
        link->Wire();
    } else {
        // A window made before the connection came up (the server started later, or is
        // being reached again) hears the server from the moment it is there.
        connect(module, &NetworkModule::clientConnected, link, &TNetworkWindowLink::Wire);
    }
    return link;
}

void TNetworkWindowLink::Wire() {
    NetworkModule* module = module_;
    if (wired_ || !module) return;
    wired_ = true;
    disconnect(module, &NetworkModule::clientConnected, this, &TNetworkWindowLink::Wire);
    MapChild* window = window_;
    const auto direct = Qt::DirectConnection;
    connect(module, &NetworkModule::createNetworkUserMap, this, &TNetworkWindowLink::createNetworkUserMap, direct);
    connect(module, &NetworkModule::receiveNetworkUserMap, this, &TNetworkWindowLink::receiveNetworkUserMap,
            direct);
    connect(module, &NetworkModule::receiveInsertObjectNetworkFromDB, this,
            &TNetworkWindowLink::receiveInsertObjectNetworkFromDB, direct);
    connect(module, &NetworkModule::receiveInsertObjectNetworkSetID, this,
            &TNetworkWindowLink::receiveInsertObjectNetworkSetID, direct);
    connect(module, &NetworkModule::receiveDeleteObjectNetwork, this,
            &TNetworkWindowLink::receiveDeleteObjectNetwork, direct);
    connect(module, &NetworkModule::receiveMetricsNetworkReq, window, &MapChild::receiveMetricsNetworkReq,
            direct);
    connect(module, &NetworkModule::Update, window->scene, [window] { window->scene->update(); });
}

bool TNetworkWindowLink::Connected() const {
    return module_ && module_->GetMode() != -1;
}

bool TNetworkWindowLink::Sharing() const {
    return Connected() || (module_ && module_->ServerReached());
}

TNetworkOutbox::Sender TNetworkWindowLink::ServerWriter() {
    if (!Connected()) return {};
    return [this](int32_t kind, const QByteArray& payload) { Send(kind, payload); };
}

void TNetworkWindowLink::ChangeOutbox(const std::function<void()>& change) {
    const int kept = outbox_.Kept();
    change();
    if (outbox_.Kept() != kept) emit KeptChanged();
}

void TNetworkWindowLink::LinkUp() {
    if (!Connected()) return;
    ChangeOutbox([this] { outbox_.LinkUp(ServerWriter()); });
}

void TNetworkWindowLink::WindowClosed() {
    int lost = 0;
    ChangeOutbox([this, &lost] { lost = outbox_.DropKept(); });
    if (lost == 0) return;
    const QString title = QStringLiteral("ТЕРВАН");
    const QString text =
        tr("Нет связи с сервером обмена: изменения обстановки, сделанные в окне без связи, не будут переданы (%1)")
            .arg(lost);
    if (window_->prompter)
        window_->prompter->Message(TUserPrompter::Icon::Warning, title, text);
    else
        QMessageBox::warning(window_, title, text);
}

void TNetworkWindowLink::NodesLeaving(const QVector<TObj*>& nodes) {
    const QVector<const TObj*> maps(nodes.begin(), nodes.end());
    networkObjects.ForgetMaps(maps);
    outbox_.ForgetMaps(maps);
}

void TNetworkWindowLink::Send(int32_t kind, const QByteArray& payload) {
    if (module_) module_->Send(kind, payload);
}

TNetGeoConversion TNetworkWindowLink::Conversion() const {
    TNetGeoConversion c;
    MapChild* w = window_;
    c.mapToGeo = [w](double x, double y, double* B, double* L) { return w->MapToGeo(x, y, B, L); };
    c.geoToMap = [w](double B, double L, double* x, double* y) { return w->GeoToMap(B, L, x, y); };
    c.heightAt = [w](double B, double L) {
        double h = 0.0;
        return w->GetHeightAtGeo(B, L, &h) ? h : 0.0;
    };
    // Only the ellipsoid is read, which every map of the window takes from its main map:
    // any memory-only map gives it, also before the operational map is made.
    if (TObj* virt = w->adminMaps->GetVirtualMap())
        if (const TParamMap* p = QAdminMaps::GetParamMap(virt)) c.ellipsoid = p->Ellipsoid;
    return c;
}

NetworkObject TNetworkWindowLink::FormMetricsNetwork(const QVector<QPointF>& mapPoints, quint32 type) {
    QString status;
    NetworkObject rec = ::FormMetricsNetwork(mapPoints, type, Conversion(), &status);
    if (!status.isEmpty()) emit window_->SendStatusBar(status, 0);
    return rec;
}

TPlane* TNetworkWindowLink::NetworkLayer(TObj* virtualMap) {
    auto* map = dynamic_cast<TMap*>(virtualMap);
    if (!map) return nullptr;
    if (TPlane* active = map->GetActivePlane()) return active;
    return map->FindPlaneByCode("T0000000");
}

QVector<tagDataPoint> TNetworkWindowLink::GeoPointsOf(TObj* obj) const {
    QVector<tagDataPoint> out;
    auto* v = dynamic_cast<TVObj*>(obj);
    if (!v) return out;
    for (int i = 0; i < v->Count; ++i) {
        const TPnt* p = v->At(i);
        double B = 0.0, L = 0.0, h = 0.0;
        if (!p || !window_->MapToGeo(p->X, p->Y, &B, &L)) return {};
        if (!window_->GetHeightAtGeo(B, L, &h)) h = 0.0;
        out.push_back(tagDataPoint(B * kDegPerRad, L * kDegPerRad, h));
    }
    return out;
}

void TNetworkWindowLink::InsertObject(TObj* obj) {
    if (!Sharing() || !obj) return;
    auto* v = dynamic_cast<TVObj*>(obj);
    if (!v) return;
    NetworkObject rec;
    rec.payload = SerialOf(obj);
    if (v->Count <= 0) return;
    QVector<QPointF> points;
    for (int i = 0; i < v->Count; ++i)
        if (const TPnt* p = v->At(i)) points << QPointF(p->X, p->Y);
    auto* oto = dynamic_cast<TOtoObj*>(obj);
    const NetworkObject geom = FormMetricsNetwork(points, quint32(GeomTypeOfForm(oto ? oto->Form : 0)));
    rec.header = geom.header;
    rec.type = geom.type;
    rec.points = geom.points;
    rec.number = v->Number;
    if (auto* plane = dynamic_cast<TPlane*>(v->Parent)) rec.localMap = plane->OwnerMap();
    rec.header.name = FromCp1251(v->FontName.str());
    bool ok = false;
    const qint64 code = QString::fromStdString(v->Code.str()).trimmed().toLongLong(&ok);
    rec.code = ok && code >= 0 && code <= kMaxCode ? code : 0;
    networkObjects.Append(rec);
    ChangeOutbox([this, &rec] { outbox_.Insert(rec, ServerWriter()); });
}

void TNetworkWindowLink::DeleteObjects(const QVector<TDeletedObject>& objects) {
    if (!Sharing()) return;
    QVector<TLocalObject> inUserMaps;
    for (const TDeletedObject& d : objects)
        if (d.map && d.map->Type == kObjUserMap) inUserMaps.push_back({d.map, int32_t(d.number)});
    NameDeletedSigns(inUserMaps);
    // Sent also without a shared sign among them (a sheet's or a region's objects): the
    // server hears of every deletion while connected, with no id then; while the
    // connection is down only ids are kept.
    ChangeOutbox([&] { outbox_.Delete(networkObjects, inUserMaps, ServerWriter()); });
}

void TNetworkWindowLink::NameDeletedSigns(const QVector<TLocalObject>& objects) {
    QVector<qsizetype> unnamed;
    for (qsizetype i = 0; i < networkObjects.objects.size(); ++i)
        if (!networkObjects.objects[i].localMap) unnamed.push_back(i);
    if (unnamed.isEmpty()) return;
    TScratchSigns scratch;
    QHash<qsizetype, QByteArray> identities;
    for (const TLocalObject& object : objects) {
        // The operational map's entries are made by the shared user map that fills it;
        // the user's own maps may come back between two.
        if (QAdminMaps::IsOperationalMap(object.map) ||
            std::any_of(networkObjects.objects.begin(), networkObjects.objects.end(),
                        [&](const NetworkObject& e) { return IsLocalObject(e, object); }))
            continue;
        // The map is one of the window's (a deletion there named it): found among them.
        TMap* map = nullptr;
        for (TObj* m : window_->adminMaps->maps)
            if (m == object.map) map = dynamic_cast<TMap*>(m);
        const TVObj* obj = ObjectNumbered(map, object.number);
        if (!obj) continue;
        const QByteArray identity = SignIdentity(*obj);
        for (qsizetype k = 0; k < unnamed.size(); ++k) {
            const qsizetype i = unnamed[k];
            if (!identities.contains(i))
                identities.insert(i, scratch.IdentityOf(networkObjects.objects[i].payload));
            if (identities.value(i) != identity) continue;
            networkObjects.objects[i].localMap = object.map;
            networkObjects.objects[i].number = object.number;
            unnamed.removeAt(k);
            break;
        }
    }
}

void TNetworkWindowLink::Metrics(const QVector<QPointF>& mapPoints, int geometryType) {
    const NetworkObject rec = FormMetricsNetwork(mapPoints, quint32(geometryType));
    Send(NetMetrics, rec.ToBytes());
}

void TNetworkWindowLink::receiveNetworkUserMap(QByteArray& block) {
    InOrder([this, block] { ApplyNetworkUserMap(block); });
}

void TNetworkWindowLink::ApplyNetworkUserMap(const QByteArray& block) {
    QVector<NetworkObject> records = netframe::ReadUserMapPayload(netframe::BlockPayload(block));
    // This window's objects the server may not hold yet stay, after the server's.
    QVector<NetworkObject> own;
    ChangeOutbox([&] { own = outbox_.Reconcile(records, ServerWriter()); });
    QVector<NetworkObject> entries = records + own;
    // Into the window's operational map only: a user map opened from or made into the
    // user's files is never emptied nor filled with other stations' objects.
    TObj* virt = window_->adminMaps->GetOperationalMap();
    // The signs the window shows itself in another of its maps (the user's own user map)
    // keep naming their objects there, and get no copy here: each shows once, and a
    // deletion of it names its id.
    const QVector<bool> held = NameHeldSigns(entries, virt);
    TPlane* layer = NetworkLayer(virt);
    if (!virt || !layer) {
        networkObjects.objects = entries;
        return;
    }
    window_->DropEntriesOf({layer});
    layer->Clear();
    std::set<int32_t> taken = NumbersIn(virt);
    QVector<NetworkObject> listed;
    // The copies made here, with the index of each one's entry in `listed`.
    std::vector<std::pair<qsizetype, TOtoObj*>> copies;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const NetworkObject& entry = entries[i];
        if (held[i]) {
            listed.push_back(entry);
            continue;
        }
        auto* obj = new TOtoObj;
        layer->Insert(obj, -1);
        // The payload is read by the model's checked reader; an object it refuses
        // leaves nothing behind.
        if (entry.payload.isEmpty() ||
            obj->Deserialize(entry.payload.constData(), int(entry.payload.size())) < 0) {
            DropFromLayer(layer, obj);
            continue;
        }
        copies.emplace_back(listed.size(), obj);
        listed.push_back(entry);
    }
    // A copy keeps the number its sender gave it, unless another object of this map
    // holds it (the frame, or an earlier copy: each station numbers its own objects from
    // the same start) or it is no number: it takes the map's next number then, above
    // every number the copies brought. Every number of the map names one object, the
    // one a deletion of it takes and tells the server of.
    auto* numbering = dynamic_cast<TF20Map*>(virt);
    for (const auto& [index, obj] : copies) {
        if (numbering && (obj->Number < 1 || !taken.insert(obj->Number).second)) {
            obj->Number = numbering->LastNumber < INT32_MAX ? ++numbering->LastNumber : -1;
            taken.insert(obj->Number);
        }
        NetworkObject& entry = listed[index];
        entry.number = obj->Number;
        entry.localMap = virt;
        AddToBounds(layer, virt, obj);
    }
    networkObjects.objects = listed;
    window_->RefreshActiveMap(virt);
}

QVector<bool> TNetworkWindowLink::NameHeldSigns(QVector<NetworkObject>& entries, const TObj* filled) const {
    // The live objects of the maps that hold signs the user placed himself: the window's
    // user maps other than the one filled (his own user map, a further operational map).
    // An object without a number is no deletion's, and so no entry's.
    std::map<std::pair<const TObj*, int32_t>, TVObj*> live;
    std::vector<std::pair<const TObj*, TVObj*>> order;
    for (TObj* m : window_->adminMaps->maps) {
        auto* map = dynamic_cast<TMap*>(m);
        if (!map || m == filled || m->Type != kObjUserMap) continue;
        for (int i = 0; i < map->Size(); ++i)
            if (auto* plane = dynamic_cast<TPlane*>(map->At(i)))
                for (int k = 0; k < plane->Size(); ++k)
                    if (auto* obj = dynamic_cast<TVObj*>(plane->At(k));
                        obj && !obj->Deleted && obj->Number > 0) {
                        live.emplace(std::make_pair(m, obj->Number), obj);
                        order.emplace_back(m, obj);
                    }
    }
    QVector<bool> held(entries.size(), false);
    std::set<const TVObj*> claimed;
    // One entry names one object, and an object is named by one entry.
    auto claim = [&](qsizetype i, const TObj* map, int32_t number) {
        const auto it = live.find({map, number});
        if (it == live.end() || !claimed.insert(it->second).second) return false;
        entries[i].localMap = map;
        entries[i].number = number;
        held[i] = true;
        return true;
    };
    // An entry that names an object of this window already: a new object of this window
    // that the server may not hold yet, or one the server holds that this window wrote.
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].localMap && entries[i].localMap != filled)
            claim(i, entries[i].localMap, entries[i].number);
    // By its id: the object the list named under that id before.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (held[i] || entries[i].header.id == -1 || (filled && entries[i].localMap == filled)) continue;
        for (const NetworkObject& before : networkObjects.objects)
            if (before.header.id == entries[i].header.id && before.localMap &&
                claim(i, before.localMap, before.number))
                break;
    }
    // Otherwise by what the server holds: an object of those maps that is the sign the
    // entry's payload describes. So the user's own sign is known also when the window
    // knew nothing of it (the program started again, his user map opened again from
    // its files, which changed the sign's record but not the sign).
    if (order.empty()) return held;
    QHash<QByteArray, QVector<std::pair<const TObj*, TVObj*>>> byIdentity;
    for (const auto& [map, obj] : order) byIdentity[SignIdentity(*obj)].push_back({map, obj});
    TScratchSigns scratch;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (held[i] || (filled && entries[i].localMap == filled)) continue;
        const QByteArray identity = scratch.IdentityOf(entries[i].payload);
        if (identity.isEmpty()) continue;
        const auto it = byIdentity.constFind(identity);
        if (it == byIdentity.constEnd()) continue;
        for (const auto& [map, obj] : *it)
            if (claim(i, map, obj->Number)) break;
    }
    return held;
}

void TNetworkWindowLink::receiveInsertObjectNetworkFromDB(QByteArray& block) {
    InOrder([this, block] { ApplyInsertObjectFromDB(block); });
}

void TNetworkWindowLink::ApplyInsertObjectFromDB(const QByteArray& block) {
    const QByteArray payload = netframe::BlockPayload(block);
    NetworkObject rec;
    if (!rec.FromBytes(payload.constData(), int(payload.size()))) return;
    if (rec.code < 0 || rec.code > kMaxCode) return;
    TObj* virt = window_->adminMaps->GetOperationalMap();
    const TParamMap* param = virt ? QAdminMaps::GetParamMap(virt) : nullptr;
    if (!virt || !param || param->Ellipsoid == 0) return;
    TPlane* layer = NetworkLayer(virt);
    if (!layer) return;
    const TNetMetric metric = DecodeMetricsNetwork(rec, Conversion());

    auto* obj = new TOtoObj;
    layer->Insert(obj, -1);
    obj->Style.Init(1);
    obj->FontName = ToCp1251(rec.header.name);
    obj->Code = QStringLiteral("%1").arg(rec.code, 8, 10, QLatin1Char('0')).toStdString();
    obj->Visible = rec.header.flag != 0 ? 1 : 0;
    if (metric.kind != 0) obj->Kind = metric.kind;
    std::vector<double> xy;
    xy.reserve(size_t(metric.points.size()) * 2);
    for (const QPointF& p : metric.points) {
        xy.push_back(p.x());
        xy.push_back(p.y());
    }
    obj->WriteMetric(xy.data(), int(xy.size() * sizeof(double)));
    obj->SetMetricInfo(xy.data(), int(xy.size()));

    auto* map = dynamic_cast<TMap*>(virt);
    TResFStore* store = map ? map->Store : nullptr;
    TResF* table = store ? store->GetTextResource(obj->Kind, true) : nullptr;
    if (!table || !table->Data) {
        DropFromLayer(layer, obj);
        return;
    }
    if (!SetOtoObjFromTable(table->Data, *obj)) {
        // Not in the table: nothing is shown, listed or answered.
        DropFromLayer(layer, obj);
        return;
    }
    AddToBounds(layer, virt, obj);
    window_->RefreshActiveMap(virt);
    rec.number = obj->Number;
    rec.localMap = virt;
    rec.payload = SerialOf(obj);
    if (obj->Count >= 1) {
        const QVector<tagDataPoint> geo = GeoPointsOf(obj);
        if (!geo.isEmpty()) rec.points = geo;
    }
    networkObjects.Append(rec);
    Send(NetInsertObjectFromDB, rec.ToBytes());

    TellObjectCreated();
}

void TNetworkWindowLink::TellObjectCreated() {
    // One box at a time for the whole program: a peer that sends objects in a stream
    // does not pile up a box per object; the next one is told after the box is closed.
    static QPointer<QMessageBox> shown;
    static bool asking = false;
    if (asking || (shown && shown->isVisible())) return;
    const QString title = QStringLiteral("NetworkModule");
    const QString text = tr("Объект создан успешно");
    if (window_->prompter) {
        asking = true;
        window_->prompter->Message(TUserPrompter::Icon::Information, title, text);
        asking = false;
    } else {
        // Told without a modal loop, so the receive loop goes on.
        auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, window_);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
        shown = box;
    }
}

void TNetworkWindowLink::receiveInsertObjectNetworkSetID(QByteArray& block) {
    InOrder([this, block] { ApplyInsertObjectSetID(block); });
}

void TNetworkWindowLink::ApplyInsertObjectSetID(const QByteArray& block) {
    const QByteArray payload = netframe::BlockPayload(block);
    NetworkObject rec;
    if (!rec.FromBytes(payload.constData(), int(payload.size()))) return;
    networkObjects.SetIdByPayload(rec);
    ChangeOutbox([&] { outbox_.IdGiven(rec, ServerWriter()); });
}

void TNetworkWindowLink::receiveDeleteObjectNetwork(QByteArray& block) {
    // Read and checked; what a station does with another's deletions is not settled,
    // so nothing changes.
    (void)netframe::ReadDeletePayload(netframe::BlockPayload(block));
}
