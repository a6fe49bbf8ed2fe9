/*
 * Builds a map node around a shared image, with its corners zero until a size is given.
 */
#include "model/timmap.h"

namespace {
// "Растровая карта" in Windows-1251.
const char kRasterTitle[] = "\xD0\xE0\xF1\xF2\xF0\xEE\xE2\xE0\xFF \xEA\xE0\xF0\xF2\xE0";
}  // namespace

TImMap::TImMap(std::shared_ptr<ImImage> raster) : Raster(std::move(raster)) {
    Type = kObjRaster;
    Title = kRasterTitle;
}

TImMap::TImMap(std::shared_ptr<ImImage> raster, int w, int h) : TImMap(std::move(raster)) { SetImageSize(w, h); }

// Slices to the TMap part, so the clone does not keep the image alive.
TObj* TImMap::Clone() const { return new TMap(*this); }

void TImMap::SetImageSize(int w, int h) {
    // Pairs of x, y go row by row, not round the outline: 200 by 100 ends (0, 100), (200, 100).
    const double c[8] = {0.0, 0.0, double(w), 0.0, 0.0, double(h), double(w), double(h)};
    for (int i = 0; i < 8; ++i) Corners[i] = c[i];
}
