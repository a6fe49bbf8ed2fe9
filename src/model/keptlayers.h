#pragma once
// What the layers of a memory-only user map held when it was opened from its files or
// when its layers were last saved into a set: the map's files do not follow the objects
// created, changed or deleted since, so this tells which layers hold work that closing
// the map would lose. A layer is kept as a digest of what a layer save writes of its
// objects (codes, kind, sign style, links, points and characteristics): what only the
// drawing changes (visibility, the scale byte the renderer writes) is no change.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TMap;
class TPlane;

// The digest of the live objects of a plane, in plane order.
uint64_t LayerDigest(const TPlane& plane);

class TKeptLayers {
public:
    // From now on the map's layers as they are count as kept.
    void KeepAll(const TMap& map);
    // One layer as it is now counts as kept (it has just been saved).
    void Keep(const TPlane& plane);
    // Nothing kept: a map whose changes nobody keeps track of.
    void Forget();
    bool Tracked() const { return tracked_; }

    struct Changes {
        std::vector<TPlane*> layers;           // layers whose objects changed, in map order
        std::vector<std::string> goneLayers;   // names of kept layers with objects that went
        bool Any() const { return !layers.empty() || !goneLayers.empty(); }
    };
    // What differs from the kept state; nothing for a map not tracked.
    Changes ChangedLayers(const TMap& map) const;

private:
    struct Entry {
        std::string name;
        uint64_t digest = 0;
    };
    static std::string KeyOf(const TPlane& plane);
    bool tracked_ = false;
    std::map<std::string, Entry> kept_;
};
