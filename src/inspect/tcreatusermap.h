#pragma once
// The creator of empty user-map file sets, as far as the layers dock needs it: a new
// set whose header carries the coordinate system of a source map, so that objects
// copied from that map keep their places. The tactical-situation tools bring the full
// creator; this one writes the same files.

#include <string>

class TObj;

class TCreatUserMap {
public:
    TCreatUserMap() = default;

    // Creates (or truncates) the passport, records, metric and semantics files of the
    // set named by `path` (the letter after its last "." replaced by s, m and h for the
    // companions): the records file holds header record 0, version "06", with the source
    // map's name, scale, axial meridian, ellipsoid, projection and map frame, and no
    // object. The source is a vector map, user map or region (its first sheet). False
    // without a source, for a region whose first sheet has no file name, or when a file
    // cannot be written. `flag` is not used.
    bool CreateEmptyFiles(const std::string& path, const TObj* source, bool flag);
};
