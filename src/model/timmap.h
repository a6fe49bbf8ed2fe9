#pragma once
// A raster map node around an image the raster code owns.

#include <string>

#include "model/tmap.h"

class QImage;

class TImMap : public TMap {
public:
    explicit TImMap(QImage* raster);
    TImMap(QImage* raster, int w, int h);

    // A raster map's clone is a plain map of type 7 without the raster fields.
    TObj* Clone() const override;
    // Corners (0, 0), (w, 0), (0, h), (w, h).
    void SetImageSize(int w, int h);

    std::string Text;
    double Corners[8] = {};  // image corners in pixels
    double FactorX = 1.0;
    double FactorY = 1.0;
    QImage* Raster = nullptr;  // borrowed
};
