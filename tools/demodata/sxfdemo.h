#pragma once
// What "Импорт из SXF..." needs in the demo installation: code tables of the SXF
// converter for 1:100 000 topographic maps (every key of the real sheet K-37-007 among
// them) and user maps, and the technological ini key (section SXF, key ImpExpSXF) naming
// their folder; and the conversion of a real sheet into the demo folder.

#include <string>

// Writes the tables into <base>/SXF (or the folder the ini names already) and adds the
// key to the technological ini file when it has none. False when a file could not be
// written. Deterministic.
bool WriteSxfDemo(const std::string& base, const std::string& technologicalIni);

struct SxfDemoSheet {
    bool ok = false;
    std::string copy;      // the SXF file copied into the demo folder
    std::string passport;  // the converted sheet's passport (.p06)
    std::string error;     // why not, in the converter's words
};

// Copies the SXF sheet into `folder` and converts it there as "Импорт из SXF..." does
// with the tables the technological ini names, taking the proposed name of the set (an
// existing set is replaced).
SxfDemoSheet ConvertSxfDemoSheet(const std::string& sxf, const std::string& folder,
                                 const std::string& technologicalIni);
