#pragma once
// Builders of reference-point blocks and ".itc" files for the geo-referencing tests.

#include <QString>
#include <cstdint>
#include <vector>

#include "raster/trepointblock.h"

class QCoor_Pr;

struct RefPoint {
    double sx, sy;  // source: pixel
    double dx, dy;  // target: longitude, latitude in degrees (geodetic blocks) or plane x, y
};

// A block as the binding dialogs build it: every other byte 0, Direction '1', axial meridian 27 degrees.
TRepPointBlock MakeBlock(char imageKind, char geoFlag, int32_t degree, const std::vector<RefPoint>& points,
                         int16_t framePoints = 0);

// The raster-map dialog's block: 4 frame corners clockwise on the ground (NW, NE, SE, SW) and 2 control
// points, resolution 70, outer field '1', degree 1.
TRepPointBlock RasterExampleBlock();

std::vector<unsigned char> ReadBytes(const QString& path);
void WriteBytes(const QString& path, const std::vector<unsigned char>& bytes);

// Every section of a ".itc" file, written as given (counts are taken from the block and the bands, not
// recomputed), so that tests can damage any of them.
struct ItcParts {
    TRepPointBlock block{};
    std::vector<int32_t> triangles;
    std::vector<double> fitPoints;
    std::vector<TRefBand> bands;
    std::vector<std::vector<int32_t>> lists;
    std::vector<double> cubic;  // empty: no trailer
};
std::vector<unsigned char> BuildItc(const ItcParts& parts);

// A small sound file: 3 plane points, one triangle, one band, degree 1 identity polynomial, trailer.
ItcParts SmallValidParts();

// The sections a reader holds, serialised again in file order.
std::vector<unsigned char> SerializeRead(const QCoor_Pr& coor);
