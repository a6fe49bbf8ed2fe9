/*
 * Prepares the data of a 3D relief view without drawing anything. MakeSurfaceGrid thins a part of
 * a matrix to a grid of limited size, and FillSurface turns that grid into strips of vertices with
 * colours from the palette and normals from VertexNormal. Signs are brought into the same scene
 * with PlaceSign, which needs the finished grid, and SignQuad gives their corners. TCamera3D keeps
 * the viewpoint separately and changes it on wheel, drag and key input.
 */
#include "terrain/surface3d.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

#include "model/tmtr.h"

namespace {

// Bands 0-7 dark green to green, 8-15 yellow-green to yellow, 16-31 orange to brown.
QColor BandColour(int band) {
    // For bands 0 to 31 each channel stays within 0 to 255; band 31, for example, gives 150, 14,
    // 0.
    if (band < 8) return QColor(12 * band, 64 + 18 * band, 48 - 6 * band);
    if (band < 16) return QColor(160 + 12 * (band - 8), 192 + 8 * (band - 8), 0);
    return QColor(240 - 6 * (band - 16), 224 - 14 * (band - 16), 0);
}

}  // namespace

THeightPalette BuildPalette(double minHeight, double maxHeight) {
    THeightPalette palette;
    const double step = (maxHeight - minHeight) * 0.03125;
    double bound = minHeight;
    for (int band = 0; band < 32; ++band) {
        bound += step;
        // Each key is the upper bound of its band: heights 0 to 320 give 10, 20 and so on to 320.
        // The last key is maxHeight itself, because the repeated additions may end slightly beside
        // it. With equal limits all bands write the same key and the last colour remains.
        palette[band == 31 ? maxHeight : bound] = BandColour(band);
    }
    return palette;
}

QColor PaletteColour(const THeightPalette& palette, double v) {
    if (palette.empty()) return QColor(255, 255, 255);
    // Finds the first bound not below v, so a height on a bound belongs to the lower band. Heights
    // under the range get the first colour, those above it the last.
    auto it = palette.lower_bound(v);
    if (it == palette.end()) return std::prev(it)->second;
    return it->second;
}

bool MakeSurfaceGrid(const TMtr& matrix, int row0, int row1, int col0, int col1, TSurfaceGrid& grid) {
    if (!matrix.Cells || matrix.Rows == 0 || matrix.Columns == 0) return false;
    if (row0 > row1) std::swap(row0, row1);
    if (col0 > col1) std::swap(col0, col1);
    row0 = std::clamp(row0, 0, int(matrix.Rows));
    row1 = std::clamp(row1, 0, int(matrix.Rows));
    col0 = std::clamp(col0, 0, int(matrix.Columns));
    // The upper limits may equal the matrix size because the ranges are half open: row1 and col1
    // are not read.
    col1 = std::clamp(col1, 0, int(matrix.Columns));
    const int spanRows = row1 - row0, spanColumns = col1 - col0;
    if (spanRows < 2 || spanColumns < 2) return false;
    const int longest = std::max(spanRows, spanColumns);
    // Rounded up so that neither side of the grid exceeds kMaxSurfaceSide. With step 3, a span of
    // 100 gives 34 samples, the last at offset 99.
    const int step = (longest + kMaxSurfaceSide - 1) / kMaxSurfaceSide;
    TSurfaceGrid g;
    g.row0 = row0;
    g.row1 = row1;
    g.col0 = col0;
    g.col1 = col1;
    g.step = step;
    g.rows = (spanRows + step - 1) / step;
    g.columns = (spanColumns + step - 1) / step;
    // Thinning for a long side can leave a short one too small: a span of 2 with step 2 has one
    // sample, and a strip needs two rows.
    if (g.rows < 2 || g.columns < 2) return false;
    g.cells.resize(size_t(g.rows) * g.columns);
    float low = 0.0f, high = 0.0f;
    bool any = false;
    for (int i = 0; i < g.rows; ++i) {
        for (int j = 0; j < g.columns; ++j) {
            const double v = matrix.CellValue(row0 + i * step, col0 + j * step);
            float f = kNoHeight;
            // Missing, non-finite and sentinel-valued cells all become kNoHeight, so later code
            // has a single test for a gap.
            if (!matrix.IsNoData(v) && std::isfinite(v) && v != double(kNoHeight)) {
                f = float(v);
                // The flag lets the first valid height set both limits; starting from 0 would give
                // a wrong minimum for land that lies wholly above it.
                if (!any || f < low) low = f;
                if (!any || f > high) high = f;
                any = true;
            }
            g.cells[size_t(i) * g.columns + j] = f;
        }
    }
    const float headerHigh = float(matrix.Kept48), headerLow = float(matrix.Kept52);
    // Usable header limits are preferred, so the range does not depend on the chosen part or on
    // which cells the thinning skipped.
    if (std::isfinite(headerHigh) && std::isfinite(headerLow) && headerHigh > headerLow) {
        g.minHeight = headerLow;
        g.maxHeight = headerHigh;
    } else {
        g.minHeight = low;
        g.maxHeight = high;
    }
    const double cell = matrix.CellSize > 0 ? matrix.CellSize : 1.0;
    // The reciprocal of the distance between neighbouring samples: cell size 25 and step 2 give 1
    // / 50 = 0.02.
    g.invCell = float(1.0 / (cell * step));
    const int R = g.rows, C = g.columns;
    // Centres the grid on the origin with z1 - z0 + 1 equal to the rows: 5 rows run from -2 to 2,
    // 4 rows from -1 to 2.
    g.z0 = -((R - 1) / 2);
    g.z1 = R / 2;
    g.x0 = -((C - 1) / 2);
    g.x1 = C / 2;
    // Assigned only at the end, so the caller's grid is unchanged when the function returns false.
    grid = std::move(g);
    return true;
}

// Goes round the neighbours and sums cross products of successive edge directions. p.y must
// already be scaled by grid.Height, because the neighbours' scaled heights are compared with it;
// p.x and p.z are not used. The result is not of unit length and is zero when too few neighbours
// have heights.
QVector3D VertexNormal(const TSurfaceGrid& grid, int i, int j, QVector3D p) {
    // S, SE, E, NE, N, NW, W, SW and S again: cell offset (row, column) = scene (dz, dx).
    static const int ring[9][2] = {{1, 0},   {1, 1},  {0, 1},  {-1, 1}, {-1, 0},
                                   {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    QVector3D prev(0, 0, 0), n(0, 0, 0);
    double sx = 0.0, sz = 0.0;
    for (int visit = 0; visit < 9; ++visit) {
        const int di = ring[visit][0], dj = ring[visit][1];
        const int r = i + di, c = j + dj;
        if (r < 0 || r >= grid.rows || c < 0 || c >= grid.columns) continue;
        const float w = grid.At(r, c);
        // A gap leaves prev as it was, so the next usable neighbour is paired with the last usable
        // one.
        if (w == kNoHeight) continue;
        const QVector3D u = QVector3D(float(dj), grid.Height(w) - p.y(), float(di)).normalized();
        const QVector3D k(prev.y() * u.z() - prev.z() * u.y(), prev.z() * u.x() - prev.x() * u.z(),
                          prev.x() * u.y() - prev.y() * u.x());
        sx += k.x();
        sz += k.z();
        if (visit >= 2) n = QVector3D(float(sx), 2.0f * k.y(), float(sz));
        prev = u;
    }
    return n;
}

TSurfaceStrips FillSurface(const TSurfaceGrid& grid, int mode, const THeightPalette& palette) {
    TSurfaceStrips out;
    const int R = grid.rows, C = grid.columns;
    if (R < 2 || C < 2) return out;
    // Each strip joins two neighbouring rows with two vertices per column: 3 rows and 4 columns
    // give 2 strips of 8 vertices.
    out.perStrip = 2 * C;
    out.vertices.reserve(size_t(R - 1) * 2 * C);
    QVector3D lastNormal(0, 0, 1);  // OpenGL's initial normal
    auto add = [&](int i, int j, float x, float z) {
        TSurfaceVertex vx;
        const float v = grid.At(i, j);
        vx.s = float(j) / float(C);
        vx.t = float(R - i) / float(R);
        // A gap still adds a vertex, since dropping it would break the fixed strip length and the
        // pairing of the rows. It is fully transparent and takes over the previous normal.
        if (v == kNoHeight) {
            vx.colour[0] = vx.colour[1] = vx.colour[2] = 1.0f;
            vx.colour[3] = 0.0f;
            vx.position = QVector3D(x, -1.0f, z);
            vx.normal = lastNormal;
        } else {
            if (mode == kSurfacePalette) {
                const QColor c = PaletteColour(palette, v);
                vx.colour[0] = float(c.redF());
                vx.colour[1] = float(c.greenF());
                vx.colour[2] = float(c.blueF());
            } else {
                vx.colour[0] = 1.0f;
                vx.colour[1] = 1.0f;
                vx.colour[2] = 0.95f;
            }
            vx.colour[3] = 1.0f;
            const float h = grid.Height(v);
            const QVector3D n = VertexNormal(grid, i, j, QVector3D(x, h, z));
            vx.normal = QVector3D(n.x(), -n.y(), n.z());
            vx.hasNormal = true;
            lastNormal = vx.normal;
            vx.position = QVector3D(x, h, z);
        }
        out.vertices.push_back(vx);
    };
    int z = grid.z0, i = 0;
    for (;;) {
        for (int x = grid.x0; x < grid.x1 + 1; ++x) {
            const int j = x - grid.x0;
            add(i, j, float(x), float(z));
            add(i + 1, j, float(x), float(z + 1));
        }
        ++out.strips;
        // i moves together with z, so i equals z - z0; the last strip ends on row z1.
        if (grid.z1 > z + 1) {
            ++z;
            ++i;
        } else {
            break;
        }
    }
    return out;
}

void TCamera3D::Setup(int rows, int columns) {
    camX = 0.0f;
    yaw = 0.0f;
    camY = -30.0f;
    vScale = 3.0f;
    pitch = rows > 0 ? float(double(columns) / double(rows)) : 0.0f;
    // For 200 rows this is (-200 - 30) / 2 = -115.
    camZ = float((double(-rows) - 30.0) * 0.5);
}

void TCamera3D::Wheel(int delta) {
    // One notch of a usual wheel is 120 units and moves the camera by 1, within the limits below.
    camY -= float(delta) / 120.0f;
    if (camY >= -0.5f) camY = -0.5f;
    if (camY <= -1500.0f) camY = -1500.0f;
}

void TCamera3D::Drag(QPoint from, QPoint to, int w, int h, bool leftHeld) {
    if (w > 0 && h > 0 && leftHeld) {
        // A drag over the full width turns by 180 degrees. The division is in whole degrees: at a
        // width of 800, 10 pixels give 2 and 4 pixels give 0.
        const int dx = ((to.x() - from.x()) * 180) / w;
        const int dy = ((to.y() - from.y()) * 180) / h;
        pitch -= float(dy);
        yaw -= float(dx);
    }
    pitch = std::clamp(pitch, -180.0f, 180.0f);
    // One correction brings yaw back into range as long as a single drag turns it by no more than
    // 360 degrees.
    if (yaw >= 360.0f)
        yaw -= 360.0f;
    else if (yaw < 0.0f)
        yaw += 360.0f;
}

bool TCamera3D::Key(int key) {
    double a = 0.0;
    switch (key) {
        case Qt::Key_Plus:
            vScale *= 1.1f;
            return true;
        case Qt::Key_Minus:
            vScale /= 1.1f;
            return true;
        case Qt::Key_Up:
            // Moves one unit along the viewing direction: at yaw 0 only camZ grows, by 1. Left and
            // Right do the same with the angle turned by 90 degrees, and opposite keys cancel out.
            a = qDegreesToRadians(double(yaw));
            camX -= float(std::sin(a));
            camZ += float(std::cos(a));
            return true;
        case Qt::Key_Down:
            a = qDegreesToRadians(double(yaw));
            camX += float(std::sin(a));
            camZ -= float(std::cos(a));
            return true;
        case Qt::Key_Left:
            a = qDegreesToRadians(double(yaw) - 90.0);
            camX -= float(std::sin(a));
            camZ += float(std::cos(a));
            return true;
        case Qt::Key_Right:
            a = qDegreesToRadians(double(yaw) - 90.0);
            camX += float(std::sin(a));
            camZ -= float(std::cos(a));
            return true;
        default:
            return false;
    }
}

// Replaces matrix column, height and row by scene coordinates in place, so it must run once per
// sign. With col0 = 100, step 2 and x0 = -5, column 110 becomes 10 / 2 - 5 = 0.
void PlaceSign(const TSurfaceGrid& grid, TBillboard& sign) {
    sign.x = (sign.x - float(grid.col0)) / float(grid.step) + float(grid.x0);
    sign.y = grid.Height(sign.y);
    sign.z = (sign.z - float(grid.row0)) / float(grid.step) + float(grid.z0);
}

void SignQuad(const TBillboard& sign, QVector3D corners[4]) {
    const float W = sign.width, H = sign.height;
    // This code gives an upright quad standing on y = 0, to the right of the sign's origin or,
    // with a non-zero angle, to its left. Other codes give a quad lying flat at y = 1, centred on
    // the origin.
    if (sign.auxCode == 10) {
        const float left = sign.angle != 0.0f ? -W : 0.0f;
        corners[0] = QVector3D(left, 0, 0);
        corners[1] = QVector3D(left, H, 0);
        corners[2] = QVector3D(left + W, H, 0);
        corners[3] = QVector3D(left + W, 0, 0);
    } else {
        corners[0] = QVector3D(-W / 2, 1, H / 2);
        corners[1] = QVector3D(-W / 2, 1, -H / 2);
        corners[2] = QVector3D(W / 2, 1, -H / 2);
        corners[3] = QVector3D(W / 2, 1, H / 2);
    }
}
