#pragma once
// Shared pieces of the landing-site tests: memory-only maps whose objects are given
// as code, kind and points, and the grid printed as rows of '#' (blocked) and '.'.

#include <memory>
#include <string>
#include <vector>

#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "terrain/tppoisk_set.h"

namespace sitestest {

struct SiteObj {
    std::string code;
    char kind;
    std::vector<double> points;
    bool deleted = false;
};

// A memory-only vector map with one plane of the given code holding the objects.
inline std::unique_ptr<TF20Map> MapOf(const std::vector<SiteObj>& objects, const std::string& planeCode = "10000000") {
    auto map = std::make_unique<TF20Map>();
    map->StorageFlags = kMemoryOnlyFlags;
    map->Bounds = TRectD(-1e6, -1e6, 1e6, 1e6);
    auto* plane = new TPlane;
    plane->SetCode(planeCode);
    map->Insert(plane, -1);
    for (const SiteObj& s : objects) {
        auto* o = new TVObj;
        plane->Insert(o, -1);
        o->Code = s.code;
        o->Kind = s.kind;
        o->SetPoints(int(s.points.size() / 2), s.points.data());
        o->Deleted = s.deleted ? 1 : 0;
    }
    return map;
}

// Adds a plane with the objects to the map; the plane.
inline TPlane* AddPlane(TF20Map& map, const std::string& code, const std::vector<SiteObj>& objects) {
    auto* plane = new TPlane;
    plane->SetCode(code);
    map.Insert(plane, -1);
    for (const SiteObj& s : objects) {
        auto* o = new TVObj;
        plane->Insert(o, -1);
        o->Code = s.code;
        o->Kind = s.kind;
        o->SetPoints(int(s.points.size() / 2), s.points.data());
    }
    return plane;
}

inline std::vector<std::string> Picture(const Tppoisk_set& s) {
    std::vector<std::string> rows;
    for (const auto& row : s.grid) {
        std::string line;
        for (int cell : row) line += cell ? '.' : '#';
        rows.push_back(line);
    }
    return rows;
}

// A search set over the rectangle with the dialog's default classes ticked.
inline void Prepare(Tppoisk_set& s, const TRectD& rect, double length, double width, double distance = 100.0,
                    int ticked = kSiteClassesTicked) {
    s.SetGrid(rect, length, width);
    s.lineDistance = distance;
    s.classCount = ticked;
    for (int i = 0; i < ticked; ++i) std::snprintf(s.classCodes[i], 9, "%s", SiteClassTable[size_t(i)].code);
}

}  // namespace sitestest
