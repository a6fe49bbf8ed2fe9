#pragma once
// What "Импорт из Shape..." needs in the demo installation: the four technological
// tables of the Shapefile converter, the technological ini key naming their folder,
// and a small road layer in WGS-84 longitude and latitude over the demo region.

#include <string>

struct ShapeDemo {
    bool ok = false;
    std::string tablesFolder;  // the folder the technological ini names (<base>/SHP)
    std::string layer;         // <base>/Demo/Shape/roads.shp
};

// Writes the tables and the layer under base and adds the key to the technological ini
// file when it has none. Deterministic.
ShapeDemo WriteShapeDemo(const std::string& base, const std::string& technologicalIni);
