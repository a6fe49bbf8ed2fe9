#pragma once
// What a road-graph build reads of one map, taken on the thread that owns the map (the
// window's) when the build starts. The build's thread then reads only this: the tiles,
// the codes of the roads and crossing objects, and their metric and semantics blocks
// through file descriptors of its own. The window goes on editing, drawing, clearing and
// deleting layers meanwhile: an edit appends new blocks and leaves the old ones where
// they are, and the descriptors keep the files open when the map closes them, so the
// graph is built from the roads as they were when the build started.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/trectd.h"
#include "route/troadcodelist.h"
#include "route/troadsubgraph.h"

class TMap;
class TVObj;

class TRoadBuildSource {
public:
    // One object's points and characteristics: in the source itself (a map kept in
    // memory, or a block that could not be had otherwise), or blocks of the source's
    // files.
    struct Block {
        int32_t file = -1;  // index into the source's files; -1 for none
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    struct Item {
        TRoadCode code{};
        Block metric;
        Block sem;
        bool inMemory = false;
        std::vector<double> xy;  // in memory: the points as x, y pairs
        std::string semText;     // in memory: the characteristics
    };

    // Takes what a build reads of the map: the objects not deleted whose codes match
    // roadCodes (the roads) or crossCodes (the crossing objects), planes and objects in
    // order. Runs on the thread that owns the map.
    static TRoadBuildSource Take(const TMap& map, const TRoadCodeList& roadCodes, const TRoadCodeList& crossCodes);

    // The points of an item as x, y pairs (16 bytes a point); empty when they cannot be
    // read. Safe on any thread: a read does not move any position of the map's files.
    std::vector<double> ReadPoints(const Item& item) const;
    // The characteristics text of an item; false when it has none or it cannot be read.
    bool ReadSem(const Item& item, std::string& text) const;
    // The crossing objects as the tiles attach them.
    std::vector<TCrossingSource> ReadCrossingSources() const;

    std::string fileName;  // the map's file, as the map names it
    TRectD bounds, sheetRect;
    std::vector<Item> roads;
    std::vector<Item> crossings;

private:
    // An open file shared by the copies of a source and closed with the last of them.
    struct OwnFile;
    std::vector<std::shared_ptr<OwnFile>> files_;
    // The index of the source's descriptor for the stdio stream f, made on first use;
    // -1 when none can be had.
    int32_t FileFor(std::FILE* f);
    // Whether the block lies within its file as it was when the source was taken.
    bool Fits(const Block& block) const;
    bool ReadBlock(const Block& block, void* out) const;
};

// The sources of maps, in order (a null map gives none).
std::vector<TRoadBuildSource> TakeBuildSources(const std::vector<TMap*>& maps, const TRoadCodeList& roadCodes,
                                               const TRoadCodeList& crossCodes);
