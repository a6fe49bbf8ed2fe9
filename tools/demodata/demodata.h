#pragma once
// The demo base folder the README's run command starts the program on: the classifier
// set with its technological ini file and options file, and in the folder "Demo" a region
// of four 1:100 000 sheets around Smolensk (two by two, 54°40' to 55°20' north and 32° to
// 33° east: sheets N-36-29, -30, -41 and -42 of the nomenclature, Gauss-Kruger zone 6 on
// SK-42), its region passport and a relief matrix of the same terrain. Deterministic:
// the same bytes on every run.

#include <string>
#include <vector>

struct DemoData {
    bool ok = false;
    std::string classifierIni;
    std::string regionPassport;             // Demo/region.rag
    std::vector<std::string> sheets;        // the sheets' passport files
    std::vector<std::string> nomenclature;  // their readable nomenclature
    std::string matrix;                     // Demo/relief.mvr
    std::string raster;                     // the first sheet as a raster map, with its ".tfw"
    int objects = 0;                        // objects written over all sheets
    // The first workspace of the default user (UnName/UserSaveParam.ini), opening the
    // region in one map window; empty when the user had a workspace already.
    std::string workspace;
};

// Writes everything into the base folder (created when missing; a relative name is taken
// from the current folder, and every path written is absolute). The user's settings of
// the base folder's default user remember the region, so the open dialog starts at it, and
// a default user without a workspace gets a first one that opens the region at start; a
// workspace the user has is never replaced. The workspace is the one file that differs
// between runs: it holds the date it was written. "tervan_base.ini" records the base
// folder, so that the program started from a copy of it moves the paths into the copy.
DemoData WriteDemoData(const std::string& base);
