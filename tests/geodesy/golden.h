#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/testpaths.h"

// Rows of numbers from a committed reference table (data/make_golden.sh wrote them with
// PROJ and GeographicLib); an empty result means the table is missing or unreadable.
inline std::vector<std::vector<double>> ReadGoldenTable(const std::string& name, size_t columns) {
    std::vector<std::vector<double>> rows;
    std::ifstream in(testpaths::SourceDir() + "/data/" + name);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<double> row;
        double v;
        while (fields >> v) row.push_back(v);
        if (row.size() != columns) return {};
        rows.push_back(row);
    }
    return rows;
}

inline constexpr double kRad = 57.29577951308238;
// Metres per radian of latitude (and of longitude at the equator), close enough to turn
// angular differences into ground distances for tolerances.
inline constexpr double kMetresPerRad = 6378000.0;
