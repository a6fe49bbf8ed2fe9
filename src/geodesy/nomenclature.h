#pragma once

#include <string>

// Map-sheet nomenclature: the 16-character sheet code computed from a point, its
// readable form H.R-CC-PPP-F-Q.T, scales and corner points of sheets, region names,
// and the corner items "17:" and "19:" of a sheet frame object's semantics.
// Pure functions, safe from any thread. Texts are 8-bit (Windows-1251) bytes; code and
// nomenclature buffers hold 16 characters and a zero byte.

inline constexpr int kSheetCodeSize = 17;        // 16 characters and a zero byte
inline constexpr int kMaxSheetCornerPoints = 26;  // SheetCornersFromNomenclature writes up to 2 * 26 doubles

// Sheet code of the sheet of `scale` (denominator) that contains B, L (radians; L in
// [0, 360) degrees, a negative L is taken as L + 360). Scales other than the eight
// named ones are treated as 1:10000. 0, or -1 above 88 degrees (code not written).
int NomenclatureFromGeo(const double& B, const double& L, int scale, char* code);
int NomenclatureFromGeo(const double* B, const double* L, int scale, char* code);

// Readable nomenclature from a sheet code; a text that already is a nomenclature is
// copied. 0; -5 for a bad hemisphere, band or 1:10000 digit; -1 for a bad 1:25000 digit
// under a 1:10000 part.
int NomenclatureFromCode(const char* code, char* nomenclature);

// Scale denominator of a sheet code or nomenclature; -1 or -5 for a text that is not one.
int ScaleFromNomenclature(const char* name);

// Outline of the sheet `name` at `scale`: `count` points (B, L pairs in radians) along the
// southern edge from west to east, then along the northern edge from east to west, into
// `points` (room for 2 * kMaxSheetCornerPoints doubles), and the sheet's axial meridian.
// 0, or -5 for a scale outside the eight.
int SheetCornersFromNomenclature(const char* name, int scale, int& count, double* points, double& L0);

// Region name and axial meridian (radians) from the codes of the south-west and the
// north-east sheet of a region. Returns 0.
int RegionNameFromSheets(const char* southWest, const char* northEast, double& L0, char* name);

// Corner items of a frame object's semantics: "17:" from the plane points (x, y pairs),
// "19:" from the geodetic points (B, L pairs, radians), `count` values in each array.
// Returns the length of `text`.
int FormatCornerSemantics(const double* geo, const double* plane, int count, std::string& text);

// Reads the "19:" item of `text` (at most `length` bytes): the smallest B, the smallest L,
// the B of the second point and the largest L (L bounds from the second point on).
// 1; -7 when there is no "19:" item or it holds fewer than two points.
int ParseCornerSemantics(const char* text, int length, double& minFirst, double& minSecond,
                         double& secondPointFirst, double& maxSecond);
