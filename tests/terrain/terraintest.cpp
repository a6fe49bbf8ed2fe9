/*
 * Makes height matrices from a function of plane coordinates, writes them to files and opens those
 * in a shown map window, so a test goes through PlaneMatrix, WriteMatrix and Open in that order.
 * GeoOf and Scene turn plane points into the geodetic and scene points the window is asked about.
 */
#include "terraintest.h"

#include <QFile>

#include "../mapwindow/mapwindowtest.h"
#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"


namespace terraintest {

MatrixFixture PlaneMatrix(int rows, int columns, int cell, double x1, double y2,
                          const std::function<double(double, double)>& f, double axial) {
    MatrixFixture m;
    m.AxialMeridian = axial;
    m.SetGrid(uint16_t(rows), uint16_t(columns), uint16_t(cell), x1, y2);
    // Columns run east and rows south: with x1 1000, y2 6102000 and cell 100, node (2, 3) gets
    // f(1300, 6101800).
    m.Fill([&](int r, int c) { return f(x1 + double(c) * cell, y2 - double(r) * cell); });
    return m;
}

QString WriteMatrix(const MatrixFixture& m, const std::string& name) {
    // One folder for the whole program (ScratchFolder empties it at each call).
    static const std::string folder = mwtest::ScratchFolder("terrain");
    const std::string path = folder + "/" + name;
    WriteMatrixFile(path, m);
    return QFile::decodeName(QByteArray::fromStdString(path));
}

TPnt GeoOf(double easting, double northing, double axial) {
    double b = 0.0, l = 0.0;
    GaussToGeo(easting, northing, b, l, axial, 1, 1);
    return TPnt(b, l);
}

MapWindow::MapWindow(double x1, double y1, double x2, double y2) {
    window = new mwtest::Window;
    map = mwtest::MakeMap(x1, y1, x2, y2).release();
    // A map that could not be shown leaves the pointer null, which a test can assert on.
    if (mwtest::Show(*window->view, map) != 1) map = nullptr;
}

MapWindow::~MapWindow() {
    delete window;
}

MapChild& MapWindow::v() {
    return *window->view;
}

QPointF MapWindow::Scene(double x, double y) {
    double sx = 0.0, sy = 0.0;
    v().MapToScene(x, y, &sx, &sy);
    return QPointF(sx, sy);
}

int MapWindow::Open(const QStringList& files) {
    return v().LoadMatrices(files);
}

}  // namespace terraintest
