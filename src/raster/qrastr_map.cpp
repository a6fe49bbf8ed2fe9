/*
 * Turns a scanned map sheet into a north-up image by walking the output pixels and asking, for
 * each, where it lies in the source. Prepare reads the reference file, measures the sheet frame,
 * derives the pixel size and output dimensions, fits ground to source pixels and builds one affine
 * correction per reference triangle. Transform runs Prepare, creates the image, lets Resample fill
 * it from those tables and then saves it. The steps communicate through members, so the order
 * inside Prepare matters: later steps divide by, index with or copy what earlier ones checked.
 * Release drops the working tables but keeps the results the accessors return.
 */
#include "raster/qrastr_map.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "geodesy/projections.h"
#include "model/geometry.h"
#include "raster/imimage.h"

namespace {

// Two frame longitudes or latitudes closer than this are one value.
constexpr double kSameDegree = 1e-6;

}  // namespace

// Only the path is stored; the file is first opened by ReadRefFile.
QRastr_Map::QRastr_Map(const QString& refPath) : path(refPath) {}

QRastr_Map::~QRastr_Map() { Release(); }

// The output block, sizes, frame corners and fault are left alone, because Transform saves from
// outBlock after calling this and callers may query the rest afterwards.
void QRastr_Map::Release() {
    FreeMatrix(plane);
    FreeMatrix(pixel);
    planeFrame.clear();
    pixelFrame.clear();
    triangleMaps.clear();
    scanOrder.clear();
    sections = TRefSections{};
    block.reset();
}

// The block is created on the first call and reused until Release. Allocation failures, whether of
// the block or thrown while the sections are read, come back as -4 instead of an exception.
int QRastr_Map::ReadRefFile() {
    try {
        if (!block) block.reset(new (std::nothrow) TRepPointBlock{});
        if (!block) return -4;
        return ReadRefSections(path, 0, *block, sections);
    } catch (const std::bad_alloc&) {
        return -4;
    }
}

// Needs a block that has been read and both matrices allocated with PointCount columns. DstX holds
// longitude and DstY latitude, both in degrees, while the projection takes latitude first and
// radians, hence the swapped order and the division.
void QRastr_Map::FillPointMatrices() {
    for (int32_t i = 0; i < block->PointCount; ++i) {
        GeoToGaussKras(block->DstY[i] / kRefDegPerRad, block->DstX[i] / kRefDegPerRad, block->AxialMeridian,
                       plane[0][i], plane[1][i]);
        pixel[0][i] = block->SrcX[i];
        pixel[1][i] = block->SrcY[i];
    }
}

// Works in coordinates taken about the fit's centre and scaled, then undoes the pixel scale and
// centre. The coefficient at index 2 goes with northing and index 3 with easting. For example,
// with scalePlane 0.001, scalePixel 0.01, c[3] = 1 and c[1] = c[2] = 0, a point 200 east of the
// centre has u = 0.2 and lands 20 pixels right of centre[2].
void QRastr_Map::Predict(double easting, double northing, double& px, double& py) const {
    const double u = (easting - centre[0]) * scalePlane;
    const double v = (northing - centre[1]) * scalePlane;
    px = (c[1] + c[2] * v + c[3] * u) / scalePixel + centre[2];
    py = (d[1] + d[2] * v + d[3] * u) / scalePixel + centre[3];
}

// The prediction must come from Predict, since the triangle maps were built from corners predicted
// by it. A degenerate triangle that holds the point still ends the search with true. Resample
// repeats this search inline over a list filtered by row, so a change to the order or the formula
// belongs in both places.
bool QRastr_Map::CorrectByTriangle(double easting, double northing, double& px, double& py) const {
    for (const int32_t t : scanOrder) {
        const TriangleMap& m = triangleMaps[t];
        if (easting < m.minE || easting > m.maxE || northing < m.minN || northing > m.maxN) continue;
        if (!InTriangle(m.e0, m.n0, m.e1, m.n1, m.e2, m.n2, easting, northing)) continue;
        if (m.usable) {
            const double sx = px - m.q0x, sy = py - m.q0y;
            px = m.p0x + m.ax * sx + m.bx * sy;
            py = m.p0y + m.ay * sx + m.by * sy;
        }
        return true;
    }
    return false;
}

// Four frame points are taken in their stored order with no look at their coordinates. With more,
// the corners are the ends of successive runs: if points 0 to 2 share a longitude, 2 to 4 a
// latitude and 4 to 6 a longitude, the corners are 0, 2, 4 and 6, and point 7 lies on the side
// back to point 0.
bool FindFrameCorners(const TRepPointBlock& block, int32_t corners[4]) {
    const int32_t frame = block.FramePointCount;
    if (frame < 4 || frame > block.PointCount || frame > kRefMaxPoints) return false;
    if (frame == 4) {
        for (int k = 0; k < 4; ++k) corners[k] = k;
        return true;
    }
    // The last point of the run from `start` whose value stays that of `start`.
    auto runEnd = [&](int32_t start, const double* values) {
        // Values are compared with the run's first point, not with the neighbour, so a slow drift
        // cannot stretch a run past the tolerance.
        int32_t i = start;
        while (i + 1 < frame && std::fabs(values[i + 1] - values[start]) < kSameDegree) ++i;
        return i;
    };
    const double* lon = block.DstX;
    const double* lat = block.DstY;
    // Each corner must lie after the one before it; corners 1 and 2 must leave points
    // for the sides after them.
    corners[0] = 0;
    corners[1] = runEnd(0, lon);
    if (corners[1] == 0 || corners[1] >= frame - 1) return false;
    corners[2] = runEnd(corners[1], lat);
    if (corners[2] == corners[1] || corners[2] >= frame - 1) return false;
    corners[3] = runEnd(corners[2], lon);
    // The last corner may be the last frame point, because the closing side back to point 0 needs
    // no points of its own.
    return corners[3] != corners[2];
}

bool QRastr_Map::FindCorners() { return FindFrameCorners(*block, corners); }

int QRastr_Map::Fail(TransformFault why, int result) {
    fault = why;
    return result;
}

// The sizes, corners and output block are meaningful only after a return of 1, since a failure can
// leave them partly set. On success the working tables stay in memory, so Predict and
// CorrectByTriangle can be called until the next Release.
int QRastr_Map::Prepare(const ImImage& source) {
    Release();
    fault = TransformFault::None;
    framePoints = 0;
    meridian = 0.0;
    failedFile.clear();
    failedReason.clear();
    const int read = ReadRefFile();
    if (read == -1) return Fail(TransformFault::ReferenceUnreadable, read);
    if (read == -4) return Fail(TransformFault::NoMemory, read);
    if (read != 1) return Fail(TransformFault::ReferenceUnsound, read);

    const int32_t n = block->PointCount;
    const int32_t frame = block->FramePointCount;
    framePoints = frame;
    meridian = block->AxialMeridian;
    // The output block names the frame corners: a frame without four of them is refused
    // before anything is computed.
    if (frame < 4 || frame > n) return Fail(TransformFault::FrameCorners, -9);
    // The world file carries the false easting of the meridian's zone: on any meridian but
    // the zone's own the image would land beside its place.
    if (!IsZoneAxialMeridian(block->AxialMeridian)) return Fail(TransformFault::AxialMeridian, -9);
    // Resample indexes the source planes without further bounds checks, so the buffer must be
    // shown here to hold all the colour planes.
    if (source.data_type != kImByte || source.width <= 0 || source.height <= 0 ||
        source.data.size() < source.PlaneSize() * static_cast<size_t>(source.ColorPlanes()))
        return Fail(TransformFault::SourceImage, -9);

    // The copy keeps the reference's other fields, such as the axial meridian, while the fit,
    // points and triangles are cleared because they describe the source image. FillOutputPoints
    // later sets the new linear coefficients and points.
    outBlock = *block;
    std::fill(std::begin(outBlock.Scale), std::end(outBlock.Scale), 0.0);
    std::fill(std::begin(outBlock.Center), std::end(outBlock.Center), 0.0);
    std::fill(std::begin(outBlock.CoefLin), std::end(outBlock.CoefLin), 0.0);
    std::fill(std::begin(outBlock.CoefQuad), std::end(outBlock.CoefQuad), 0.0);
    outBlock.PointCount = 0;
    outBlock.Degree = 0;
    outBlock.BandCount = 0;
    outBlock.TriangleCount = 0;
    outBlock.OuterField = '1';

    if (!NewMatrix(plane, 2, n) || !NewMatrix(pixel, 2, n)) return Fail(TransformFault::NoMemory, -4);
    FillPointMatrices();

    // The frame's extremes on the ground (the first point reaching one keeps it) and in
    // whole pixels.
    // Frame pixels far beyond any image are no frame (and would not round to whole pixels).
    for (int32_t i = 0; i < frame; ++i)
        if (!(std::fabs(pixel[0][i]) < 1e9) || !(std::fabs(pixel[1][i]) < 1e9))
            return Fail(TransformFault::FrameExtent, -9);
    std::fill(std::begin(extreme), std::end(extreme), 0);
    // The image extent is measured between rounded pixel positions, so the pixel size derived
    // below rests on whole pixel counts.
    long long pxMin = std::llround(pixel[0][0]), pxMax = pxMin;
    long long pyMin = std::llround(pixel[1][0]), pyMax = pyMin;
    for (int32_t i = 1; i < frame; ++i) {
        if (plane[0][i] < plane[0][extreme[0]]) extreme[0] = i;
        if (plane[0][i] > plane[0][extreme[1]]) extreme[1] = i;
        if (plane[1][i] < plane[1][extreme[2]]) extreme[2] = i;
        if (plane[1][i] > plane[1][extreme[3]]) extreme[3] = i;
        pxMin = std::min(pxMin, std::llround(pixel[0][i]));
        pxMax = std::max(pxMax, std::llround(pixel[0][i]));
        pyMin = std::min(pyMin, std::llround(pixel[1][i]));
        pyMax = std::max(pyMax, std::llround(pixel[1][i]));
    }
    minE = plane[0][extreme[0]];
    maxE = plane[0][extreme[1]];
    minN = plane[1][extreme[2]];
    maxN = plane[1][extreme[3]];
    const double extentE = maxE - minE, extentN = maxN - minN;
    const double extentPixels = static_cast<double>(pxMax - pxMin) + static_cast<double>(pyMax - pyMin);
    // No extent on the ground or in the image leaves no pixel size.
    if (!(extentE > 0.0) || !(extentN > 0.0) || !(extentPixels > 0.0) || !std::isfinite(extentE + extentN))
        return Fail(TransformFault::FrameExtent, -9);
    if (!FindCorners()) return Fail(TransformFault::FrameCorners, -9);

    // One size serves both axes: ground width plus height over pixel width plus height, cut down
    // to five decimals. Extents of 1000 and 500 over 700 pixels give 2.142857, stored as 2.14285.
    pixelSize = std::floor((extentE + extentN) / extentPixels * 100000.0) / 100000.0;
    // A ratio below 0.00001 is cut to zero, which would make the divisions below infinite.
    if (!(pixelSize > 0.0)) return Fail(TransformFault::FrameExtent, -9);
    // Rounding up keeps the last partial pixel: with the size 2.14285, extents of 1000 and 500
    // give 467 by 234. The values stay double until checked, as converting one beyond the int32_t
    // range is undefined.
    const double w = std::ceil(extentE / pixelSize), h = std::ceil(extentN / pixelSize);
    // Bigger than any image can be: the memory cannot be had.
    if (w > std::numeric_limits<int32_t>::max() || h > std::numeric_limits<int32_t>::max() ||
        w * h > static_cast<double>(kImMaxPixels))
        return Fail(TransformFault::NoMemory, -4);
    outWidth = static_cast<int32_t>(w);
    outHeight = static_cast<int32_t>(h);

    // The first-degree fit about the centre point.
    if (const int fit = FitFirstDegree(plane, pixel, n, extreme, centre, scalePlane, scalePixel, c, d); fit != 1)
        return Fail(fit == -4 ? TransformFault::NoMemory : TransformFault::FrameExtent, fit);
    // The fit receives the matrices through non-const pointers, so they are filled again to make
    // sure that everything below works on the measured coordinates.
    FillPointMatrices();

    // One extra point repeats point 0 to close each polygon.
    planeFrame.resize(static_cast<size_t>(2) * (frame + 1));
    pixelFrame.resize(planeFrame.size());
    for (int32_t i = 0; i <= frame; ++i) {
        const int32_t k = i < frame ? i : 0;
        planeFrame[2 * i] = plane[0][k];
        planeFrame[2 * i + 1] = plane[1][k];
        pixelFrame[2 * i] = pixel[0][k];
        pixelFrame[2 * i + 1] = pixel[1][k];
    }

    // The correction of each triangle as the affine map of its predicted corners onto
    // its measured ones, which is what the construction through the crossings on its
    // sides amounts to.
    const size_t triangleCount = sections.triangles.size() / 3;
    triangleMaps.assign(triangleCount, TriangleMap{});
    for (size_t t = 0; t < triangleCount; ++t) {
        const int32_t* tri = &sections.triangles[3 * t];
        TriangleMap& m = triangleMaps[t];
        // For each corner, g is its place on the plane, q its predicted source pixel and p its
        // measured one.
        double q[3][2], p[3][2], g[3][2];
        for (int k = 0; k < 3; ++k) {
            g[k][0] = plane[0][tri[k]];
            g[k][1] = plane[1][tri[k]];
            Predict(g[k][0], g[k][1], q[k][0], q[k][1]);
            p[k][0] = pixel[0][tri[k]];
            p[k][1] = pixel[1][tri[k]];
        }
        // Corners and bounds are set before the usability test because a degenerate triangle still
        // takes part in the search and stops it.
        m.e0 = g[0][0], m.n0 = g[0][1], m.e1 = g[1][0], m.n1 = g[1][1], m.e2 = g[2][0], m.n2 = g[2][1];
        m.minE = std::min({m.e0, m.e1, m.e2});
        m.maxE = std::max({m.e0, m.e1, m.e2});
        m.minN = std::min({m.n0, m.n1, m.n2});
        m.maxN = std::max({m.n0, m.n1, m.n2});
        // Far above the rounding of the corner tests, so the bounds only skip triangles
        // that cannot hold the point.
        const double margin =
            1e-9 * std::max({std::fabs(m.minE), std::fabs(m.maxE), std::fabs(m.minN), std::fabs(m.maxN), 1.0});
        m.minE -= margin, m.maxE += margin, m.minN -= margin, m.maxN += margin;
        const double q1x = q[1][0] - q[0][0], q1y = q[1][1] - q[0][1];
        const double q2x = q[2][0] - q[0][0], q2y = q[2][1] - q[0][1];
        const double det = q1x * q2y - q2x * q1y;
        // This expands to -det, so apart from rounding both tests measure the same doubled area of
        // the predicted triangle.
        const double det2 = (q[2][0] - q[1][0]) * q2y - q2x * (q[2][1] - q[1][1]);
        // The crossings on the sides are found only when their determinants exceed
        // 1e-15; a degenerate predicted triangle keeps the fitted position.
        m.usable = std::fabs(det) > 1e-15 && std::fabs(det2) > 1e-15 && std::isfinite(det);
        if (!m.usable) continue;
        const double p1x = p[1][0] - p[0][0], p1y = p[1][1] - p[0][1];
        const double p2x = p[2][0] - p[0][0], p2y = p[2][1] - p[0][1];
        m.q0x = q[0][0], m.q0y = q[0][1], m.p0x = p[0][0], m.p0y = p[0][1];
        // The matrix solves M q1 = p1 and M q2 = p2, so all three corners land exactly on their
        // measured pixels, up to rounding. With q1 = (10, 0), q2 = (0, 10), p1 = (11, 0) and p2 =
        // (0, 10), det is 100, ax 1.1, by 1 and the others 0, so an offset of (5, 5) becomes (5.5,
        // 5).
        m.ax = (p1x * q2y - p2x * q1y) / det;
        m.bx = (p2x * q1x - p1x * q2x) / det;
        m.ay = (p1y * q2y - p2y * q1y) / det;
        m.by = (p2y * q1x - p1y * q2x) / det;
    }
    // The first triangle holding a point wins, so this order decides the result where triangles
    // overlap or share a side. Band lists {3, 5} and {7} are scanned as 7, 5, 3.
    scanOrder.clear();
    for (size_t j = sections.bandLists.size(); j-- > 0;)
        for (size_t i = sections.bandLists[j].size(); i-- > 0;) scanOrder.push_back(sections.bandLists[j][i]);

    FillOutputPoints();
    return 1;
}

// Needs pixelSize, the output height and width, minE, minN and the frame corners. Points 0 to 3
// are the image corners with targets in degrees; points 4 to 7 are the sheet corners with targets
// in plane coordinates, so DstX and DstY carry two different units.
void QRastr_Map::FillOutputPoints() {
    const double P = pixelSize;
    const double L0 = block->AxialMeridian;
    const int64_t zone = ZoneOfAxialMeridian(L0);
    outBlock.CoefLin[0] = P;
    outBlock.CoefLin[1] = 0.0;
    // Plane eastings here are counted from the meridian, so the zone prefix and false easting are
    // added: zone 7 with minE = -20000 gives 7480000.
    outBlock.CoefLin[2] = static_cast<double>(zone) * 1000000.0 + 500000.0 + minE;
    outBlock.CoefLin[3] = 0.0;
    // Negative because image rows run down while northing grows upward; the offset in CoefLin[5]
    // is therefore the northing of the top edge.
    outBlock.CoefLin[4] = -P;
    outBlock.CoefLin[5] = minN + outHeight * P;
    outBlock.Resolution = P;
    outBlock.PointCount = 8;

    const double W = outWidth, H = outHeight;
    // Each row is column, row from the top, easting, northing, in the order bottom left, top left,
    // top right, bottom right.
    const double imageCorners[4][4] = {
        {0, H, minE, minN}, {0, 0, minE, minN + H * P}, {W, 0, minE + W * P, minN + H * P}, {W, H, minE + W * P, minN}};
    for (int k = 0; k < 4; ++k) {
        double B = 0.0, L = 0.0;
        GaussToGeoKras(imageCorners[k][2], imageCorners[k][3], B, L, L0);
        outBlock.SrcX[k] = imageCorners[k][0];
        outBlock.SrcY[k] = imageCorners[k][1];
        outBlock.DstX[k] = L * kRefDegPerRad;
        outBlock.DstY[k] = B * kRefDegPerRad;
    }
    for (int k = 0; k < 4; ++k) {
        const int32_t i = corners[k];
        // The 0.05 lifts a corner lying just short of a whole pixel onto it: 99.97 becomes 100,
        // while 99.90 stays 99. The targets below are computed from the snapped column and row, so
        // pixel and ground agree.
        const double col = std::floor((plane[0][i] - minE) / P + 0.05);
        const double row = std::floor((plane[1][i] - minN) / P + 0.05);
        outBlock.SrcX[4 + k] = col;
        outBlock.SrcY[4 + k] = H - row;
        outBlock.DstX[4 + k] = minE + col * P;
        outBlock.DstY[4 + k] = minN + row * P;
    }
}

// Expects an output of outWidth by outHeight with an alpha plane already set to 255, as only the
// zeros are written here. Transparent pixels keep the colour bytes they had.
void QRastr_Map::Resample(const ImImage& source, ImImage& out) const {
    const int32_t Ws = source.width, Hs = source.height;
    const bool topDown = (source.color_space & kImTopDown) != 0;
    const int planes = source.ColorPlanes();
    const size_t planeSize = source.PlaneSize();
    const size_t outPlaneSize = out.PlaneSize();
    // These count the doubles in the polygon, twice the number of points, not the points
    // themselves.
    const int planeCount = static_cast<int>(planeFrame.size());
    const int pixelCount = static_cast<int>(pixelFrame.size());
    uint8_t* alpha = out.Plane(planes);
    const int32_t W = outWidth, H = outHeight;
    const double P = pixelSize;
    // The frame's bounds: a point beyond them is outside without walking the polygon.
    const double margin = 1e-9 * std::max({std::fabs(minE), std::fabs(maxE), std::fabs(minN), std::fabs(maxN), 1.0});

#pragma omp parallel for schedule(dynamic, 4)
    // Output row 0 is the southern edge. An iteration writes only its own row's bytes and reads
    // shared tables that do not change, so the rows can run in parallel.
    for (int32_t l = 0; l < H; ++l) {
        const double north = minN + l * P;
        // The triangles that can hold a point of this row, in scan order.
        std::vector<const TriangleMap*> rowTriangles;
        for (const int32_t t : scanOrder) {
            const TriangleMap& m = triangleMaps[t];
            if (north >= m.minN && north <= m.maxN) rowTriangles.push_back(&m);
        }
        const size_t rowOffset = static_cast<size_t>(l) * static_cast<size_t>(W);
        for (int32_t col = 0; col < W; ++col) {
            const size_t at = rowOffset + static_cast<size_t>(col);
            const double east = minE + col * P;
            if (east < minE - margin || east > maxE + margin || north > maxN + margin ||
                PointInPolygon(planeFrame.data(), &planeCount, east, north) == -1) {
                alpha[at] = 0;
                continue;
            }
            double x = 0.0, y = 0.0;
            Predict(east, north, x, y);
            for (const TriangleMap* m : rowTriangles) {
                if (east < m->minE || east > m->maxE) continue;
                if (!InTriangle(m->e0, m->n0, m->e1, m->n1, m->e2, m->n2, east, north)) continue;
                if (m->usable) {
                    const double sx = x - m->q0x, sy = y - m->q0y;
                    x = m->p0x + m->ax * sx + m->bx * sy;
                    y = m->p0y + m->ay * sx + m->by * sy;
                }
                // Stops at the first triangle holding the point even if its map is unusable, as
                // CorrectByTriangle does.
                break;
            }
            const double up = Hs - y;  // rows counted from the bottom
            // The ranges are written as negated tests so that a NaN position also turns
            // transparent, and so that the integer conversions below stay inside the source.
            if (PointInPolygon(pixelFrame.data(), &pixelCount, x, y) == -1 || !(x >= 0.0 && x < Ws) ||
                !(up >= 0.0 && up < Hs)) {
                alpha[at] = 0;
                continue;
            }
            const int32_t col0 = static_cast<int32_t>(std::floor(x));
            const int32_t row0 = static_cast<int32_t>(std::floor(up));
            // On the last column or row the neighbour is the pixel itself, which repeats the edge
            // instead of reading past it.
            const int32_t col1 = std::min(col0 + 1, Ws - 1);
            const int32_t row1 = std::min(row0 + 1, Hs - 1);
            const double fx = x - col0, fy = up - row0;
            // Rows are counted from the bottom here, so a top-down source is flipped: with 100
            // rows, row 0 is stored as row 99.
            const size_t r0 = static_cast<size_t>(topDown ? Hs - 1 - row0 : row0) * Ws;
            const size_t r1 = static_cast<size_t>(topDown ? Hs - 1 - row1 : row1) * Ws;
            for (int p = 0; p < planes; ++p) {
                const uint8_t* s = source.data.data() + p * planeSize;
                // Blends along the two rows, then between them. With 100 and 200 in the lower row,
                // 100 and 100 in the upper, fx = 0.25 and fy = 0.5, the rows give 125 and 100 and
                // v is 112.5, stored as 112. The weights sum to 1, so the value stays within a
                // byte.
                const double v = (s[r0 + col0] * (1.0 - fx) + s[r0 + col1] * fx) * (1.0 - fy) +
                                 (s[r1 + col0] * (1.0 - fx) + s[r1 + col1] * fx) * fy;
                out.data[p * outPlaneSize + at] = static_cast<uint8_t>(static_cast<int>(v));
            }
        }
    }
}

// The caller's result is assigned before resampling and saving, so it holds the image even when
// writing the files fails. It is untouched if Prepare or the image allocation fails.
int QRastr_Map::Transform(const ImImage& source, std::shared_ptr<ImImage>& result, const QString& outName) {
    try {
        const int prepared = Prepare(source);
        if (prepared != 1) {
            Release();
            return prepared;
        }
        std::shared_ptr<ImImage> out = ImImageCreate(outWidth, outHeight, source.color_space & 0xFF);
        if (!out || !ImImageAddAlpha(*out)) {
            Release();
            return Fail(TransformFault::NoMemory, -4);
        }
        std::fill_n(out->Plane(out->ColorPlanes()), out->PlaneSize(), uint8_t{255});
        result = out;
        Resample(source, *out);
        // The working tables are no longer needed, so their memory is given back before the files
        // are written.
        Release();
        const int saved = SaveTransformed(*out, outName, outBlock, &failedFile, &failedReason);
        // The file name tells the two failures apart: when saving names no file, the fault is
        // taken to be the output format.
        if (saved != 1) fault = failedFile.isEmpty() ? TransformFault::OutputFormat : TransformFault::OutputNotWritten;
        return saved;
    } catch (const std::bad_alloc&) {
        Release();
        return Fail(TransformFault::NoMemory, -4);
    }
}
