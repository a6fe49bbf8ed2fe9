#pragma once
// A raster map node around the imaging layer's image of a loaded raster or photo.

#include <memory>
#include <string>
#include <vector>

#include "model/tmap.h"

// The image record of the imaging layer (raster/imimage.h); the node only keeps it.
struct ImImage;
class THeldFile;

class TImMap : public TMap {
public:
    explicit TImMap(std::shared_ptr<ImImage> raster);
    TImMap(std::shared_ptr<ImImage> raster, int w, int h);

    // A raster map's clone is a plain map of type 7 without the raster fields.
    TObj* Clone() const override;
    // Corners (0, 0), (w, 0), (0, h), (w, h).
    void SetImageSize(int w, int h);

    std::string Text;
    double Corners[8] = {};  // image corners in pixels
    double FactorX = 1.0;
    double FactorY = 1.0;
    // The raster data, shared with the binding dialogs and transformations that work on
    // it; lives at least as long as the node.
    std::shared_ptr<ImImage> Raster;
    // The image and the file that placed it (its world or transform file), held for as
    // long as the node is (see THeldFile). A clone holds none.
    std::vector<std::shared_ptr<THeldFile>> FileHolds;
};
