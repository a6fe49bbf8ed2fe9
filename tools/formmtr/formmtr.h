#pragma once
// Height matrices from elevation rasters: every raster of a folder that GDAL reads, in
// a transverse Mercator projection on the Krassowsky or the WGS-84 ellipsoid with
// square cells, becomes a float ".mvr" matrix of the same name beside it (the 256-byte
// header, then one little-endian float per cell, row 0 at the north edge). What cannot
// be read or converted is skipped with a line in the log.

#include <functional>
#include <string>
#include <vector>

namespace formmtr {

// One line of the log.
using Log = std::function<void(const std::string&)>;

// Converts one raster into the matrix file out; true when written, else the reason in
// the log.
bool ConvertRaster(const std::string& raster, const std::string& out, const Log& log);
// Converts every raster of the folder; the number of matrices written.
int ConvertFolder(const std::string& folder, const Log& log);

}  // namespace formmtr
