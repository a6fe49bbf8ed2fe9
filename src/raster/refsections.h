#pragma once
// The checked reader of the sections of a reference file ".itc": the block, the
// triangles, the fitted points, the bands with their triangle lists and the cubic
// trailer. Shared by the converter (QCoor_Pr) and the raster-map transformation
// (QRastr_Map), which differ only in whether a file without triangles is usable.

#include <QString>
#include <cstdint>
#include <vector>

#include "raster/trepointblock.h"

struct TRefSections {
    std::vector<int32_t> triangles;  // three point indices per triangle
    std::vector<double> fitPoints;   // fitted X, Y per point
    std::vector<TRefBand> bands;
    std::vector<std::vector<int32_t>> bandLists;
    std::vector<double> cubic;  // the twenty trailer values, empty when the file has none
};

// Reads the file at path into block and sections. 1 read; -1 the file does not open (or
// is no regular file: a pipe at the name is not waited on) or a section is short (the
// trailer included); -9 the file is not a sound reference file: point count outside
// 0..250, triangle count below minTriangles or above 3 x point count, negative band
// count, counts whose sections the file cannot hold, a triangle index or band entry out
// of range. Every count is checked against the bytes really there before anything is
// sized by it. Throws std::bad_alloc when memory runs out.
int ReadRefSections(const QString& path, int32_t minTriangles, TRepPointBlock& block, TRefSections& sections);
