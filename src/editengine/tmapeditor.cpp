// The engine's state, options, the copy-on-write protocol, dependent links and the
// undo journal.

#include "editengine/tmapeditor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "editengine/polyline.h"
#include "editengine/recordsscope.h"
#include "editengine/worktext.h"
#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/semantics.h"
#include "model/tf20map.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tpasportreg1.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tviewtransform.h"
#include "model/tvobj.h"

namespace {

const char* const kLinkCodes[] = {kItemParts, kItemCaption, kItemGroup};

// A dependent that got a new copy: the object and its copy, so that a failure later
// in the same operation can turn both back.
struct RelinkedPair {
    TVObj* source;
    TVObj* copy;
};

// Takes back what a failed operation did to dependents: copies deleted, sources live.
void RollBack(std::vector<RelinkedPair>& done) {
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        it->copy->Deleted = 1;
        it->copy->SetRecordActive(0);
        it->source->Deleted = 0;
        it->source->SetRecordActive(it->source->Number);
    }
    done.clear();
}

}  // namespace

void ExtendOwnerBounds(const TVObj* obj) {
    if (obj == nullptr || obj->Bounds.IsEmpty()) return;
    for (TObj* owner = obj->Parent; owner != nullptr; owner = owner->Parent)
        owner->ExtendBounds(obj->Bounds, true);
}

namespace {

void RecalcMapFromPlanes(TMap* map) {
    if (map == nullptr) return;
    const TRectD old = map->Bounds;
    map->ClearBounds();
    map->RecalcBounds();
    if (map->Bounds.IsEmpty()) map->Bounds = old;
}

void RecalcPlaneOnly(TPlane* plane) {
    plane->ClearBounds();
    plane->RecalcBounds();
}

}  // namespace

void RecalcLiveBounds(TPlane* plane) {
    if (plane == nullptr) return;
    RecalcPlaneOnly(plane);
    RecalcMapFromPlanes(MapOfPlane(plane));
}

void RecalcLiveBounds(TMap* map) {
    if (map == nullptr) return;
    for (int i = 0; i < map->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(map->At(i))) RecalcPlaneOnly(plane);
    RecalcMapFromPlanes(map);
}

void Withdraw(TVObj* copy) {
    copy->Deleted = 1;
    copy->SetRecordActive(0);
}

void RotateScenePoints(const TMap* map, std::vector<double>& pts, double cx, double cy, double angle) {
    if (map == nullptr || map->Param == nullptr) return;
    const TViewTransform vt(*map->Param);
    const double s = std::sin(angle), c = std::cos(angle);
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        double sx = 0, sy = 0;
        vt.MapToScreenScrolled(pts[i], pts[i + 1], &sx, &sy);
        const double u = sx - cx, v = sy - cy;
        vt.ScreenToMap(u * c - v * s + cx, v * c + u * s + cy, &pts[i], &pts[i + 1]);
    }
}

// ---------------------------------------------------------------------------------------
// Working texts and number lists

void SetSemIntList(std::string& text, const std::string& code, const std::vector<int>& numbers) {
    const size_t p = text.find(code);
    if (p != std::string::npos) {
        const size_t valueStart = p + code.size();
        size_t end = text.find('/', valueStart);
        if (end == std::string::npos) end = text.size();
        // The "/" in front of the code stays and keeps closing the item before.
        text.erase(p + 1, end - p - 1 + (end < text.size() ? 1 : 0));
    }
    if (numbers.empty()) return;
    text += code.substr(code.empty() || code[0] != '/' ? 0 : 1);
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(numbers[i]);
    }
    text += '/';
}

std::string WorkingText(const TVObj& obj) {
    if (SemLengthOf(obj) <= 0) return "/";
    std::string sem;
    obj.ReadSem(sem);
    return MakeWorkingText(sem);
}

std::string StoredText(const std::string& working) {
    if (!working.empty() && working[0] == '/') return working.substr(1);
    return working;
}

// ---------------------------------------------------------------------------------------
// Map keys and helpers

std::vector<TMap*> ExpandMaps(const std::vector<TObj*>& maps) {
    std::vector<TMap*> out;
    for (TObj* node : maps) {
        if (node == nullptr) continue;
        if (auto* reg = dynamic_cast<TReg*>(node)) {
            for (int i = 0; i < reg->Count; ++i)
                if (auto* sheet = dynamic_cast<TMap*>(reg->At(i))) out.push_back(sheet);
        } else if (auto* map = dynamic_cast<TMap*>(node)) {
            out.push_back(map);
        }
    }
    return out;
}

TObjRef TObjRef::Of(const TVObj* obj) {
    TObjRef ref;
    if (obj == nullptr) return ref;
    const TPlane* plane = obj->OwnerPlane();
    ref.map = TMapKey::Of(MapOfPlane(plane));
    ref.planeCode = plane ? plane->Code : std::string();
    ref.number = obj->Number;
    return ref;
}

TVObj* TObjRef::Resolve(const std::vector<TObj*>& maps, TMap** mapOut) const {
    if (mapOut) *mapOut = nullptr;
    for (TMap* m : ExpandMaps(maps)) {
        if (!map.Matches(m)) continue;
        TPlane* plane = m->FindPlaneByCode(planeCode);
        TVObj* obj = plane ? plane->FindObjectByNumber(number) : nullptr;
        if (obj && mapOut) *mapOut = m;
        return obj;
    }
    return nullptr;
}

TMap* MapOfPlane(const TPlane* plane) {
    return plane ? plane->OwnerMap() : nullptr;
}

int SheetIndexOf(const TMap* map) {
    return map && map->Passport ? map->Passport->Position : 0;
}

int RefuseReadOnly(const TMap* map) {
    const auto* file = dynamic_cast<const TF20Map*>(map);
    return file ? file->WriteRefusal() : 0;
}

int RefuseReadOnly(const QVector<TObj*>& selection) {
    for (const TObj* node : selection)
        if (node)
            if (const int refused = RefuseReadOnly(MapOfPlane(dynamic_cast<const TPlane*>(node->Parent))))
                return refused;
    return 0;
}

TMapKey TMapKey::Of(const TMap* map) {
    TMapKey key;
    if (map == nullptr) return key;
    key.Address = map;
    key.FileName = map->FileName;
    key.SheetIndex = SheetIndexOf(map);
    return key;
}

bool TMapKey::Matches(const TMap* map) const {
    return map != nullptr && Address == map && FileName == map->FileName && SheetIndex == SheetIndexOf(map);
}

std::vector<double> ReadAllMetric(const TVObj& obj) {
    uint32_t bytes = obj.MetricLength;
    if (obj.InMemoryOnlyMap()) bytes = std::max<uint32_t>(bytes, uint32_t(obj.Count) * 16);
    bytes -= bytes % 16;
    if (bytes == 0) return {};
    std::vector<unsigned char> raw(bytes);
    const int got = obj.ReadMetric(raw.data(), 0);
    if (got <= 0) return {};
    std::vector<double> xy(size_t(got) / 8);
    for (size_t i = 0; i < xy.size(); ++i) xy[i] = bytecodec::GetF64(raw.data() + 8 * i);
    if (xy.size() % 2) xy.pop_back();
    return xy;
}

int MarkObject(TVObj* obj, bool live) {
    const int r = obj->SetRecordActive(live ? 1 : 0);
    if (r < 0) return r;
    obj->Deleted = live ? 0 : 1;
    return 1;
}

namespace {

// Marks the objects obj lists (items 91, 18, 98), all but those named in keep.
int MarkLinked(TMap* map, TVObj* obj, bool live, const std::vector<int>& keep = {}) {
    const std::string text = WorkingText(*obj);
    int result = 1;
    for (const char* code : kLinkCodes) {
        std::vector<int> list;
        GetSemIntList(text, code, list);
        for (int n : list) {
            if (std::find(keep.begin(), keep.end(), n) != keep.end()) continue;
            TVObj* x = map->FindObjectByNumber(n);
            if (x == nullptr) continue;
            const int r = MarkObject(x, live);
            if (r < 0 && result > 0) result = r;
        }
    }
    return result;
}

}  // namespace

int MakeObjectLive(TMap* map, TVObj* obj, bool followLinks, bool checkSemLength) {
    if (obj == nullptr) return kErrNoObject;
    const int r = MarkObject(obj, true);
    if (r < 0) return r;
    if (!followLinks || map == nullptr || obj->LinkStatus == '0') return 1;
    if (checkSemLength && SemLengthOf(*obj) <= 0) return 1;
    return MarkLinked(map, obj, true);
}

int DeleteObject(TMap* map, TVObj* obj, bool followLinks) {
    if (obj == nullptr) return kErrNoObject;
    const int r = MarkObject(obj, false);
    if (r < 0) return r;
    if (!followLinks || map == nullptr || obj->LinkStatus == '0') return 1;
    return MarkLinked(map, obj, false);
}

namespace {

// A union hands the holes and captions of its sources to the new object as they are
// (their item 91 or 18 and their link number name it). Undoing it gives them back:
// every live object the source lists whose link names `from` names the source again.
// The live objects the source lists go into kept, so that deleting `from` afterwards
// leaves them (group members too) with the source. Called before the source is made
// live: a dependent that was already deleted is not kept, and goes with `from` as
// before (a move lists such a dependent in both its source and its copy).
int GiveBackDependents(TMap* map, TVObj* source, int from, std::vector<int>& kept) {
    if (map == nullptr || source == nullptr || SemLengthOf(*source) <= 0) return 1;
    const std::string text = WorkingText(*source);
    const std::string fromValue = std::to_string(from), ownValue = std::to_string(source->Number);
    for (const char* code : kLinkCodes) {
        std::vector<int> list;
        GetSemIntList(text, code, list);
        for (int n : list) {
            TVObj* x = map->FindObjectByNumber(n);
            if (x == nullptr || x->Deleted) continue;
            kept.push_back(n);
            const int32_t oldLink = x->LinkNumber;
            bool changed = false;
            if (x->LinkNumber == from) {
                x->LinkNumber = source->Number;
                changed = true;
            }
            int r = 1;
            if (SemLengthOf(*x) > 0) {
                std::string xText = WorkingText(*x);
                if (ReplaceSemValue(xText, code, fromValue, code, ownValue)) {
                    std::string stored = StoredText(xText);
                    r = x->WriteSem(stored, int(stored.size()));
                    changed = true;
                }
            }
            // The link number lives in the record, which the semantics write leaves.
            if (changed && r >= 0) r = x->UpdateRecord();
            if (r < 0) {
                x->LinkNumber = oldLink;
                return r;
            }
        }
    }
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction and options

TMapEditor::TMapEditor(TResFStore* store) : resStore(store) {
    ReadOptions();
}

TMapEditor::~TMapEditor() = default;

void TMapEditor::ReadOptions() {
    auto read = [this](const char* key, float def) {
        return resStore ? double(resStore->ReadOption(key, def)) : double(def);
    };
    FilteringCenz = read("FilteringCenz", 0.5f);
    SmoothingCenz = read("SmoothingCenz", 5.0f);
    MatchingCenz = read("MatchingCenz", 40.0f);
    CenzPrim = read("CenzPrim", 0.5f);
    CenzFind = read("CenzFind", 4.0f);
    FontHeight = read("FontHeight", 48.0f);
    FontHeightMax = read("FontHeightMax", 96.0f);
    FontHeightMin = read("FontHeightMin", 16.0f);
}

// ---------------------------------------------------------------------------------------
// Undo journal

void TMapEditor::PushOtkat(const TMap* map, int first, int second, int third, int kind) {
    TOtkatRec rec;
    rec.firstNumber = first;
    rec.secondNumber = second;
    rec.thirdNumber = third;
    rec.sheetIndex = SheetIndexOf(map);
    rec.kind = kind;
    rec.firstMap = rec.secondMap = rec.thirdMap = TMapKey::Of(map);
    PushOtkat(rec);
}

void TMapEditor::PushOtkat(const TOtkatRec& rec) {
    journal.push_back(std::make_unique<TOtkatRec>(rec));
}

TOtkatRec::StyleState TOtkatRec::StyleState::Of(const TVObj& obj) {
    StyleState state;
    state.style = obj.Style;
    state.semOffset = obj.SemOffset;
    state.semLength = obj.SemLength;
    state.semText = obj.SemText.str();
    state.hasRecord = obj.ReadRecord(state.record) == 1;
    return state;
}

void TMapEditor::PushStyleOtkat(const TMap* map, const TVObj& obj, const TOtkatRec::StyleState& before) {
    TOtkatRec rec;
    rec.firstNumber = obj.Number;
    rec.sheetIndex = SheetIndexOf(map);
    rec.kind = kOtkatStyle;
    rec.firstMap = rec.secondMap = rec.thirdMap = TMapKey::Of(map);
    rec.styleBefore = before;
    rec.styleAfter = TOtkatRec::StyleState::Of(obj);
    PushOtkat(rec);
}

void TMapEditor::ClearTouched() {
    touchedNumbers.clear();
    touchedMaps.clear();
}

void TMapEditor::Touch(const TMap* map, int32_t number) {
    touchedNumbers.push_back(number);
    touchedMaps.push_back(map);
}

int TMapEditor::PeekOtkat() const {
    return journal.empty() ? -1 : journal.back()->sheetIndex;
}

const TOtkatRec* TMapEditor::NewestOtkat() const {
    return journal.empty() ? nullptr : journal.back().get();
}

int TMapEditor::Otkat(TMap* map) {
    return Otkat(std::vector<TObj*>{map});
}

int TMapEditor::Otkat(const std::vector<TObj*>& maps) {
    if (journal.empty()) return 0;
    const TOtkatRec& rec = *journal.back();

    const std::vector<TMap*> candidates = ExpandMaps(maps);
    // A record without map keys is undone on the first map handed in.
    auto resolve = [&](const TMapKey& key) -> TMap* {
        if (!key.IsSet()) return candidates.empty() ? nullptr : candidates.front();
        for (TMap* m : candidates)
            if (key.Matches(m)) return m;
        return nullptr;
    };
    // The maps whose objects the undo makes live or deleted: their bounds follow.
    std::vector<TMap*> touched;
    auto find = [&](int number, const TMapKey& key, TMap** mapOut) -> TVObj* {
        TMap* m = resolve(key);
        *mapOut = m;
        if (m && std::find(touched.begin(), touched.end(), m) == touched.end()) touched.push_back(m);
        return m ? m->FindObjectByNumber(number) : nullptr;
    };
    // A record that can never apply again (its map closed or its object gone) goes, so
    // that it does not stand in front of the older ones for ever.
    auto drop = [this](int code) {
        journal.pop_back();
        return code;
    };
    // A map that may not be written (read only, or written by another window since this
    // one read it) refuses the whole step before any of it is undone: the step stays.
    for (const TMapKey* key : {&rec.firstMap, &rec.secondMap, &rec.thirdMap})
        if (key->IsSet())
            if (const int refused = RefuseReadOnly(resolve(*key))) return refused;

    if (rec.kind == kOtkatStyle) {
        TMap* m = nullptr;
        TVObj* o = find(rec.firstNumber, rec.firstMap, &m);
        if (o == nullptr || o->Deleted) return drop(kErrNoObject);
        const TOtkatRec::StyleState& before = rec.styleBefore;
        const TOtkatRec::StyleState& after = rec.styleAfter;
        // Anything changed since the step would be undone with it. The scale byte is the
        // renderer's.
        TSignStyle now = o->Style;
        now.ScaleRatio = after.style.ScaleRatio;
        if (!(now == after.style) || o->SemOffset != after.semOffset || o->SemLength != after.semLength ||
            o->SemText.str() != after.semText)
            return drop(kErrChangedSince);
        // The record as it was, byte for byte; the characteristics block the step wrote
        // stays unused in its file.
        if (before.hasRecord && after.hasRecord) {
            const int r = o->RestoreRecord(after.record, before.record);
            if (r == kErrChangedSince) return drop(r);
            if (r < 0) return r;
        }
        const uint8_t scaleRatio = o->Style.ScaleRatio;
        o->Style = before.style;
        o->Style.ScaleRatio = scaleRatio;
        o->SemOffset = before.semOffset;
        o->SemLength = before.semLength;
        o->SemText = before.semText;
        journal.pop_back();
        return 1;
    }

    if (rec.kind == 0 || rec.kind == 3 || rec.kind == 1) {
        RecordsScope files(resolve(rec.firstMap));
        TMap* m = nullptr;
        // Kind 1 makes its sources live again: their live dependents stay with them,
        // and those a union handed to the third object are handed back before it goes.
        std::vector<int> kept;
        if (rec.kind == 1 && rec.thirdNumber != 0) {
            TMap* firstMap = nullptr;
            TMap* secondMap = nullptr;
            TVObj* first = rec.firstNumber != 0 ? find(rec.firstNumber, rec.firstMap, &firstMap) : nullptr;
            TVObj* second =
                rec.secondNumber != 0 ? find(rec.secondNumber, rec.secondMap, &secondMap) : nullptr;
            // A source that is gone drops the record below, with nothing handed back.
            if ((rec.firstNumber == 0 || first != nullptr) && (rec.secondNumber == 0 || second != nullptr)) {
                int r = first ? GiveBackDependents(firstMap, first, rec.thirdNumber, kept) : 1;
                if (r >= 0 && second) r = GiveBackDependents(secondMap, second, rec.thirdNumber, kept);
                if (r < 0) return r;
            }
        }
        if (rec.firstNumber != 0) {
            TVObj* o = find(rec.firstNumber, rec.firstMap, &m);
            if (o == nullptr) return drop(kErrNoObject);
            const int r = MakeObjectLive(m, o, true, true);
            if (r < 0) return r;
        }
        // The two pieces of a split carry their source's links, whose objects the first
        // step has just made live with it: deleting the pieces leaves those alone.
        const bool followPieceLinks = rec.kind != 3;
        if (rec.secondNumber != 0) {
            TVObj* o = find(rec.secondNumber, rec.secondMap, &m);
            if (o == nullptr) return drop(kErrNoObject);
            const int r =
                rec.kind == 1 ? MakeObjectLive(m, o, true, false) : DeleteObject(m, o, followPieceLinks);
            if (r < 0) return r;
        }
        if (rec.thirdNumber != 0) {
            if (TVObj* o = find(rec.thirdNumber, rec.thirdMap, &m)) {
                int r = MarkObject(o, false);
                if (r >= 0 && o->LinkStatus != '0' && followPieceLinks) r = MarkLinked(m, o, false, kept);
                if (r < 0) return r;
            }
        }
    }
    for (TMap* m : touched) RecalcLiveBounds(m);
    journal.pop_back();
    return 1;
}

// ---------------------------------------------------------------------------------------
// Copy-on-write protocol

TVObj* TMapEditor::InsertCopy(TVObj* src, TPlane* plane) {
    if (src == nullptr || plane == nullptr) return nullptr;
    const int32_t number = src->Number;
    src->Number = -1;
    auto* copy = static_cast<TVObj*>(src->Clone());
    src->Number = number;
    copy->Deleted = 0;
    if (plane->Insert(copy, -1) == nullptr) {
        delete copy;
        return nullptr;
    }
    copy->Code2 = plane->GetCode();
    return copy;
}

void RemoveCopy(TVObj* copy) {
    TPlane* plane = copy->OwnerPlane();
    if (plane == nullptr) return;
    const int index = plane->IndexOf(copy);
    if (index >= 0) plane->Remove(index, true);
}

int StoreCopy(TVObj* copy, const std::vector<double>& pts, const std::string& stored) {
    SetObjBoundsFromPoints(pts.data(), int(pts.size()), copy);
    copy->SemLength = 0;
    copy->SemOffset = 0;
    copy->SemText.clear();
    const int bytes = int(pts.size() / 2) * 16;
    return copy->WriteNew(pts.data(), bytes, stored, int(stored.size()));
}

namespace {

int RelinkImpl(TMap* map, int newNumber, int oldNumber, double x, double y, double angle, int rotate,
               const std::string& ownerText, std::string& newText, std::vector<RelinkedPair>& done) {
    const std::string oldValue = std::to_string(oldNumber);
    for (const char* code : kLinkCodes) {
        std::vector<int> list, fresh;
        GetSemIntList(ownerText, code, list);
        for (int n : list) {
            TVObj* d = map->FindObjectByNumber(n);
            if (d == nullptr || d->Deleted) continue;
            TPlane* plane = d->OwnerPlane();
            TVObj* e = TMapEditor::InsertCopy(d, plane);
            if (e == nullptr) continue;

            std::vector<double> pts = ReadAllMetric(*d);
            if (rotate == 0) {
                for (size_t i = 0; i + 1 < pts.size(); i += 2) {
                    pts[i] += x;
                    pts[i + 1] += y;
                }
            } else {
                RotateScenePoints(map, pts, x, y, angle);
            }

            std::string text = WorkingText(*d);
            std::string value;
            GetSemValue(text, code, &value);
            if (value == oldValue) ReplaceSemValue(text, code, oldValue, code, std::to_string(newNumber));
            int r = StoreCopy(e, pts, StoredText(text));
            if (r < 0) {
                RemoveCopy(e);
                return r;
            }
            e->ExtendBounds(TRectD(), false);
            ExtendOwnerBounds(e);
            r = MarkObject(d, false);
            if (r < 0) {
                Withdraw(e);
                return r;
            }
            done.push_back({d, e});
            fresh.push_back(e->Number);
        }
        if (!fresh.empty()) SetSemIntList(newText, code, fresh);
    }
    return 1;
}

}  // namespace

int TMapEditor::RelinkDependents(TMap* map, int newNumber, int oldNumber, double x, double y, double angle,
                                 int rotate, std::string ownerText, std::string& newText) {
    if (map == nullptr) return kErrNoObject;
    std::vector<RelinkedPair> done;
    const int r = RelinkImpl(map, newNumber, oldNumber, x, y, angle, rotate, ownerText, newText, done);
    if (r < 0) RollBack(done);
    return r;
}

TMapEditor::CopyResult TMapEditor::ReplaceObject(TMap* map, TVObj* src, const std::vector<double>& points,
                                                 std::string text, double x, double y, double angle,
                                                 int rotate) {
    CopyResult out;
    TPlane* plane = src ? src->OwnerPlane() : nullptr;
    if (map == nullptr || plane == nullptr) {
        out.result = kErrNoIdentPlane;
        return out;
    }
    TVObj* copy = InsertCopy(src, plane);
    if (copy == nullptr) {
        out.result = kErrNoIdentPlane;
        return out;
    }
    // Stored without semantics first: the relinking gives the dependents' new numbers,
    // which the copy's semantics then carry.
    int r = StoreCopy(copy, points, std::string());
    if (r < 0) {
        RemoveCopy(copy);
        out.result = r;
        return out;
    }

    std::vector<RelinkedPair> done;
    std::string newText = text;
    auto fail = [&](int code) {
        RollBack(done);
        Withdraw(copy);
        out.result = code;
        return out;
    };
    if (src->LinkStatus != '0') {
        r = RelinkImpl(map, copy->Number, src->Number, x, y, angle, rotate, text, newText, done);
        if (r < 0) return fail(r);
    }
    std::string stored = StoredText(newText);
    if (!stored.empty()) {
        r = copy->WriteSem(stored, int(stored.size()));
        if (r < 0) return fail(r);
    }
    copy->ExtendBounds(TRectD(), false);
    ExtendOwnerBounds(copy);

    r = MarkObject(src, false);
    if (r < 0) return fail(r);
    // The source's place is given up: an object moved in from the edge no longer
    // stretches its layer and map.
    RecalcLiveBounds(plane);

    TOtkatRec rec;
    rec.firstNumber = src->Number;
    rec.thirdNumber = copy->Number;
    rec.sheetIndex = SheetIndexOf(map);
    rec.kind = 1;
    rec.firstMap = rec.thirdMap = TMapKey::Of(map);
    PushOtkat(rec);
    out.copy = copy;
    return out;
}
