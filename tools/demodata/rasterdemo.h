#pragma once
// A demo sheet drawn as a scanned raster map: its objects in plain colours on white,
// saved as an RGB TIFF with the world file that places it on the Gauss-Kruger plane.

#include <string>

#include "fixtures/f20sfixture.h"

// The sheet's objects within (x1, y1, x2, y2) of its plane coordinates at `metres` a
// pixel, into path (".tif") and its ".tfw"; zone is the Gauss-Kruger zone of the plane.
bool WriteSheetRaster(const fixtures::F20SSheetSpec& sheet, double x1, double y1, double x2, double y2,
                      double metres, int zone, const std::string& path);
