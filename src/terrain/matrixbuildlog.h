#pragma once
// The words of the matrix-building utility's log ("formmtr"): one line for each raster
// of the map folder, built or skipped with its reason, then the count. The utility
// writes them; the program reads them back to tell the user what was built and why
// nothing was. No Qt here: the utility includes it as it is.

namespace matrixbuildlog {

// "built <matrix> from <raster>: <rows> x <columns> cells of <cell> m"
inline constexpr char kBuilt[] = "built ";
// "skipped <raster>: <reason>"
inline constexpr char kSkipped[] = "skipped ";
// "matrices built: <count>", the last line of a run over a folder.
inline constexpr char kCount[] = "matrices built: ";
// "cannot read the folder <folder>", a run that found no folder to read.
inline constexpr char kNoFolder[] = "cannot read the folder ";

// The reasons of a skipped raster.
inline constexpr char kNotRaster[] = "not a raster GDAL reads";
inline constexpr char kNoBand[] = "no raster band";
inline constexpr char kGridSize[] = "grid size out of range";
inline constexpr char kNoGeotransform[] = "no geotransform";
inline constexpr char kNotNorthUp[] = "grid not north up";
inline constexpr char kNotSquare[] = "cells not square";
inline constexpr char kCellNotWhole[] = "cell size not a whole number of metres";
inline constexpr char kNoSystem[] = "no coordinate system";
inline constexpr char kSystemUnknown[] = "coordinate system not understood";
inline constexpr char kNotTransverseMercator[] = "not a transverse Mercator projection";
inline constexpr char kEllipsoid[] = "ellipsoid neither Krassowsky nor WGS-84";
inline constexpr char kScaleFactor[] = "scale factor neither 1 nor 0.9996";
inline constexpr char kLatitudeOfOrigin[] = "latitude of origin is not the equator";
inline constexpr char kUnits[] = "units are not metres";
inline constexpr char kTooLarge[] = "too large";
inline constexpr char kCellsUnread[] = "cells do not read";
inline constexpr char kNoHeight[] = "no cell holds a height";
// Followed by the matrix file.
inline constexpr char kCannotWrite[] = "cannot write ";

}  // namespace matrixbuildlog
