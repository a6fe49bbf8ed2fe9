/*
 * Finds layers whose objects differ from a remembered state by comparing 64-bit hashes, so no copy
 * of the objects has to be held. KeepAll and Keep store a digest for each layer, and ChangedLayers
 * computes the digests again and reports what differs. Both sides go through LayerDigest, so what
 * counts as a change is decided there alone. Nothing is stored or reported until KeepAll turns
 * tracking on, and Forget turns it off again.
 */
#include "model/keptlayers.h"

#include <cstring>

#include "model/tmap.h"
#include "model/totoobj.h"
#include "model/tplane.h"
#include "model/tsignstyle.h"
#include "model/tvobj.h"

namespace {

// FNV-1a over 64 bits: cheap, and a change of any byte changes it.
class Digest {
public:
    void Add(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            value_ ^= p[i];
            value_ *= 0x100000001b3ull;
        }
    }
    // The bytes go in as they lie in memory, so T must be a type without padding: stray padding
    // bytes would make equal values hash differently.
    template <typename T>
    void AddValue(T v) {
        Add(&v, sizeof v);
    }
    // A text with its length, so that two texts never run into one another.
    void AddText(const std::string& s) {
        AddValue(uint64_t(s.size()));
        Add(s.data(), s.size());
    }
    uint64_t Value() const { return value_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ull;
};

// What LayerDigest returns for a plane without live objects, since nothing is then added to the
// starting value. It stands for "no content" on both sides of the comparison in ChangedLayers.
const uint64_t kEmptyLayer = Digest().Value();

}  // namespace

uint64_t LayerDigest(const TPlane& plane) {
    Digest d;
    std::vector<unsigned char> metric;
    std::string sem;
    for (int i = 0; i < plane.Size(); ++i) {
        const auto* obj = dynamic_cast<const TVObj*>(plane.At(i));
        // What a layer save leaves out is no part of the layer's kept state.
        if (!obj || obj->Deleted || obj->MetricLength == 0) continue;
        d.AddValue(obj->Number);
        d.AddText(obj->Code);
        d.AddText(obj->Code2);
        d.AddText(obj->FontName);
        unsigned char style[TSignStyle::kSize];
        obj->Style.ToBytes(style);
        // The scale byte is the renderer's, the change mark the write-back's.
        style[11] = 0;
        style[16] = 0;
        d.Add(style, sizeof style);
        for (char c : {obj->Kind, obj->LinkStatus, obj->Status, obj->Orientation}) d.AddValue(c);
        d.AddValue(obj->LinkFlags);
        d.AddValue(obj->LinkNumber);
        if (const auto* oto = dynamic_cast<const TOtoObj*>(obj)) {
            d.AddValue(oto->Flag);
            d.AddValue(oto->Form);
        }
        // One buffer serves all objects, so it is zeroed for each. The count read is hashed before
        // the bytes, so a failed or short read does not pass for a full one.
        metric.assign(obj->MetricLength, 0);
        const int got = obj->ReadMetric(metric.data(), int(metric.size()));
        d.AddValue(got);
        if (got > 0) d.Add(metric.data(), size_t(got));
        sem.clear();
        obj->ReadSem(sem);
        d.AddText(sem);
    }
    return d.Value();
}

// Code and name together identify a layer, so a renamed layer with objects shows up twice: as
// changed under its new name and as gone under the old one.
std::string TKeptLayers::KeyOf(const TPlane& plane) { return plane.GetCode() + '\n' + plane.GetName(); }

void TKeptLayers::KeepAll(const TMap& map) {
    kept_.clear();
    tracked_ = true;
    for (int i = 0; i < map.Size(); ++i)
        if (const auto* plane = dynamic_cast<const TPlane*>(map.At(i))) Keep(*plane);
}

void TKeptLayers::Keep(const TPlane& plane) {
    if (!tracked_) return;
    kept_[KeyOf(plane)] = {plane.GetName(), LayerDigest(plane)};
}

void TKeptLayers::Forget() {
    kept_.clear();
    tracked_ = false;
}

TKeptLayers::Changes TKeptLayers::ChangedLayers(const TMap& map) const {
    Changes out;
    if (!tracked_) return out;
    std::map<std::string, bool> seen;
    for (int i = 0; i < map.Size(); ++i) {
        auto* plane = dynamic_cast<TPlane*>(map.At(i));
        if (!plane) continue;
        const std::string key = KeyOf(*plane);
        seen[key] = true;
        const auto found = kept_.find(key);
        // A layer that was not there when the state was kept is compared with an empty one: added
        // without objects it is no change, with one live object it is.
        const uint64_t was = found == kept_.end() ? kEmptyLayer : found->second.digest;
        if (LayerDigest(*plane) != was) out.layers.push_back(plane);
    }
    // A vanished layer is reported only if it held objects when kept; losing an empty one loses no
    // work.
    for (const auto& [key, entry] : kept_)
        if (!seen.count(key) && entry.digest != kEmptyLayer) out.goneLayers.push_back(entry.name);
    return out;
}
