#pragma once
// What "Импорт из SXF..." needs in the demo installation: code tables of the SXF
// converter for 1:100 000 topographic maps and user maps, and the technological ini
// key (section SXF, key ImpExpSXF) naming their folder.

#include <string>

// Writes the tables into <base>/SXF (or the folder the ini names already) and adds the
// key to the technological ini file when it has none. False when a file could not be
// written. Deterministic.
bool WriteSxfDemo(const std::string& base, const std::string& technologicalIni);
