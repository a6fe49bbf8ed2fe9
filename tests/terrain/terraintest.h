#pragma once
// Shared pieces of the terrain tests: a map window over a memory-only map in real
// Gauss-Kruger coordinates (Krassowsky, axial meridian 27 degrees), matrices written
// into a scratch folder and opened into the window, and geodetic points of plane
// points.

#include <QPointF>
#include <QString>
#include <functional>
#include <string>

#include "fixtures/matrixfixture.h"
#include "model/tpnt.h"

class MapChild;
class TF20Map;
namespace mwtest {
struct Window;
}

namespace terraintest {

constexpr double kDeg = 0.017453292519943295;
constexpr double kAxial27 = 27 * kDeg;

// A float matrix of rows x columns nodes of cell metres, node (0, 0) at (x1, y2),
// heights f(x, y) of the node's plane point, axial meridian axial (radians).
MatrixFixture PlaneMatrix(int rows, int columns, int cell, double x1, double y2,
                          const std::function<double(double, double)>& f, double axial = kAxial27);
// Writes the matrix into the scratch folder; the file's path.
QString WriteMatrix(const MatrixFixture& m, const std::string& name);
// Geodetic point (x latitude, y longitude, radians) of a plane point about the axial
// meridian on the Krassowsky ellipsoid.
TPnt GeoOf(double easting, double northing, double axial = kAxial27);

// A shown window with a map of the given plane bounds as its main and active map.
struct MapWindow {
    MapWindow(double x1 = 0, double y1 = 6090000, double x2 = 20000, double y2 = 6110000);
    ~MapWindow();
    MapChild& v();
    QPointF Scene(double x, double y);
    // Opens the files into the window; LoadMatrices' answer.
    int Open(const QStringList& files);

    mwtest::Window* window;
    TF20Map* map = nullptr;  // owned by the window
};

}  // namespace terraintest
