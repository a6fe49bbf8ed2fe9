/*
 * Fits a polynomial of degree 1 to 3 that takes a block's source coordinates to its target
 * coordinates, triangulates the reference points and writes both to the reference file. The caller
 * sets `block` and calls Fit, which normalises the coordinates, solves for target x and y in turn,
 * stores the result in the block and ends in WriteRefFile, which triangulates before it encodes.
 * The triangulation works through a growing edge list: FindApex picks a third point for an open
 * edge, and AddTriangleEdges adds or closes the other two sides. OrderFrameRound stands apart and
 * puts a raster frame in the order the triangulation needs.
 */
#include "raster/qblock_pr.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <new>

#include "model/replacedfile.h"

namespace {

constexpr int kTermColumns = 15;
constexpr int kDesignColumns = 17;

// The limits keep the number of unknowns per axis within the number of points: degree 1 has 3
// terms, degree 2 has 6 and needs 6 points, degree 3 has 10 and needs 10.
int AutoDegree(int32_t pointCount) {
    if (pointCount <= 5) return 1;
    if (pointCount <= 9) return 2;
    return 3;
}

}  // namespace

bool OrderFrameRound(TRepPointBlock& b, std::vector<int32_t>& former) {
    former.clear();
    const int32_t m = b.FramePointCount;
    if (b.ImageKind != 'R' || m < 3 || m > b.PointCount || b.PointCount > kRefMaxPoints) return false;
    // The ground positions the triangulation works on, and their centre.
    std::vector<double> x(static_cast<size_t>(m)), y(static_cast<size_t>(m));
    double cx = 0.0, cy = 0.0;
    for (int32_t i = 0; i < m; ++i) {
        RefTargetFitPoint(b, i, x[i], y[i]);
        // Nothing in the block has been written yet, so leaving here keeps it as it was, with
        // `former` still empty.
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return false;
        cx += x[i];
        cy += y[i];
    }
    cx /= m;
    cy /= m;
    // Each point by how far clockwise of the first it lies, seen from the centre: a frame
    // is convex, so that order goes round it.
    constexpr double kTurn = 6.283185307179586;
    // Corners entered as NW, NE, SW, SE round a centre at 0 have the angles 135, 45, -135 and -45
    // degrees. Their turns from the first are 0, 90, 270 and 180, so `former` becomes 0, 1, 3, 2:
    // NW, NE, SE, SW.
    const double first = std::atan2(y[0] - cy, x[0] - cx);
    std::vector<double> turn(static_cast<size_t>(m));
    for (int32_t i = 0; i < m; ++i) {
        // A tiny negative difference can round up to exactly kTurn in the first loop; the second
        // then brings it back to 0, which keeps t below a full turn.
        double t = first - std::atan2(y[i] - cy, x[i] - cx);
        while (t < 0.0) t += kTurn;
        while (t >= kTurn) t -= kTurn;
        turn[i] = i == 0 ? 0.0 : t;
    }
    former.resize(static_cast<size_t>(m));
    for (int32_t i = 0; i < m; ++i) former[i] = i;
    // Point 0 has turn 0 and no turn is smaller, so with a stable sort it stays first even when
    // another point lies in the same direction.
    std::stable_sort(former.begin(), former.end(), [&turn](int32_t p, int32_t q) { return turn[p] < turn[q]; });
    // The points are permuted from a copy, because writing in place would overwrite positions that
    // later steps still read. Points after the frame keep their places.
    const TRepPointBlock was = b;
    for (int32_t i = 0; i < m; ++i) {
        const int32_t k = former[i];
        b.SrcX[i] = was.SrcX[k];
        b.SrcY[i] = was.SrcY[k];
        b.DstX[i] = was.DstX[k];
        b.DstY[i] = was.DstY[k];
    }
    return true;
}

// A failed allocation does not throw but shows in `status`, and Fit then returns -4. The
// coefficients start at zero.
QBlock_Pr::QBlock_Pr(const QString& refPath) : path(refPath) {
    cubic = new (std::nothrow) double[kRefCubicCount]();
    status = cubic == nullptr ? -4 : 1;
}

QBlock_Pr::~QBlock_Pr() {
    ReleaseFitStore();
    delete[] cubic;
}

// `cubic` is left alone on purpose: Evaluate needs it after the fit is over, so it lives as long
// as the object.
void QBlock_Pr::ReleaseFitStore() {
    FreeMatrix(terms);
    FreeMatrix(design);
    FreeMatrix(src);
    FreeMatrix(dst);
    delete[] rhs;
    rhs = nullptr;
}

// triX and triY only borrow rows of src or dst, so they are set to null here rather than freed.
// The block's own TriangleCount is not touched.
void QBlock_Pr::ReleaseTriangulation() {
    triangles.clear();
    triangles.shrink_to_fit();
    edges.clear();
    edges.shrink_to_fit();
    triX = nullptr;
    triY = nullptr;
    triangleCount = 0;
}

// Fills src and dst with the fit coordinates of the block's points; false when a coordinate is not
// finite, or when all source or all target positions coincide (nothing to scale a fit by).
bool QBlock_Pr::FillFitCoordinates() {
    const int32_t n = block->PointCount;
    bool finite = true;
    bool srcSpread = false;
    bool dstSpread = false;
    // The loop does not stop at a bad coordinate, so both matrices are filled completely;
    // Triangulate relies on that, as it goes on without looking at the result.
    for (int32_t i = 0; i < n; ++i) {
        RefSourceFitPoint(*block, i, src[0][i], src[1][i]);
        RefTargetFitPoint(*block, i, dst[0][i], dst[1][i]);
        finite = finite && std::isfinite(src[0][i]) && std::isfinite(src[1][i]) && std::isfinite(dst[0][i]) &&
                 std::isfinite(dst[1][i]);
        srcSpread = srcSpread || src[0][i] != src[0][0] || src[1][i] != src[1][0];
        dstSpread = dstSpread || dst[0][i] != dst[0][0] || dst[1][i] != dst[1][0];
    }
    return finite && srcSpread && dstSpread;
}

// The checks that return -3 here all come before the first write to the block. Degree 0 asks for a
// degree chosen from the number of points, and the degree used replaces it in the block.
int QBlock_Pr::Fit() {
    if (block == nullptr) return -3;
    TRepPointBlock& b = *block;
    const int32_t n = b.PointCount;
    // A frame needs three corners, all of them among the block's points.
    if (b.ImageKind == 'R' && (b.FramePointCount < 3 || b.FramePointCount > n)) return -3;
    if (n < 3 || n > kRefMaxPoints) return -3;
    if (b.Degree < 0 || b.Degree > 3) return -3;
    if (cubic == nullptr) return -4;

    ReleaseFitStore();
    if (!NewMatrix(src, 2, n) || !NewMatrix(dst, 2, n)) return -4;
    rhs = new (std::nothrow) double[2 * static_cast<size_t>(n)];
    if (rhs == nullptr) return -4;
    if (!FillFitCoordinates()) {
        ReleaseFitStore();
        return -3;
    }

    // Centre: the point on the image side with the smallest sum of distances to all others; scanning
    // from the last point down, only a strictly smaller sum replaces the best, so ties go to the highest
    // index.
    const double* cx = b.Direction == '1' ? src[0] : dst[0];
    const double* cy = b.Direction == '1' ? src[1] : dst[1];
    int32_t c = n - 1;
    try {
        std::vector<double> distSum(static_cast<size_t>(n), 0.0);
        for (int32_t k = 0; k < n; ++k) {
            for (int32_t l = 0; l < n; ++l) {
                if (l != k) distSum[k] += Hypot(cx[l] - cx[k], cy[l] - cy[k]);
            }
        }
        // With points at x = 0, 1, 2 and 10 on one line the sums are 13, 11, 11 and 27. The scan
        // starts at index 3, moves to index 2 and stays there, since the equal sum of index 1 is
        // not smaller.
        for (int32_t k = n - 2; k >= 0; --k) {
            if (distSum[k] < distSum[c]) c = k;
        }
    } catch (const std::bad_alloc&) {
        return -4;
    }

    // The centre is copied first because the loop below subtracts it from every point, the centre
    // point included, which becomes (0, 0). The copies also go into the block's Center later.
    const double sx = src[0][c];
    const double sy = src[1][c];
    const double tx = dst[0][c];
    const double ty = dst[1][c];
    double sumSrc = 0.0;
    double sumDst = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        src[0][i] -= sx;
        src[1][i] -= sy;
        dst[0][i] -= tx;
        dst[1][i] -= ty;
        sumSrc += Hypot(src[0][i], src[1][i]);
        sumDst += Hypot(dst[0][i], dst[1][i]);
    }
    // After scaling, the mean distance from the centre is 1, which keeps the powers in the
    // polynomial terms of similar size. Distances 0, 2 and 4 have the mean 2 and give the scale
    // 0.5.
    const double scaleSrc = 1.0 / (sumSrc / n);
    const double scaleDst = 1.0 / (sumDst / n);
    // An overflowing sum gives a scale of 0 and a vanishing one an infinite scale; neither can be
    // used for a fit.
    if (!std::isfinite(scaleSrc) || !std::isfinite(scaleDst) || !(scaleSrc > 0.0) || !(scaleDst > 0.0)) {
        ReleaseFitStore();
        return -3;
    }

    frameEdgeLimit = b.ImageKind == 'R' ? 2 * b.FramePointCount + 2 : 0;
    b.TriangleCount = 0;
    b.BandCount = kRefDefaultBandCount;
    maxTriangles = 3 * n;
    const int32_t d = b.Degree != 0 ? b.Degree : AutoDegree(n);
    triangleSize = 3;

    // Both axes of a side share one scale, so the normalisation does not distort the shape.
    b.Scale[0] = b.Scale[1] = scaleSrc;
    b.Scale[2] = b.Scale[3] = scaleDst;
    for (int32_t i = 0; i < n; ++i) {
        src[0][i] *= b.Scale[0];
        src[1][i] *= b.Scale[1];
        dst[0][i] *= b.Scale[2];
        dst[1][i] *= b.Scale[3];
    }

    // `design` has one row more than there are points because it is indexed from 1.
    if (!NewMatrix(terms, n, kTermColumns) || !NewMatrix(design, n + 1, kDesignColumns)) return -4;
    // The number of terms of a full polynomial in two variables: 3, 6 or 10 for degree 1, 2 or 3.
    const int32_t t = (d + 1) * (d + 2) / 2;
    FillTerms(n, t, src, dst, terms, rhs, rhs + n);
    // Solutions are indexed from 1 as well, so the ten terms of a cubic need 11 places and index 0
    // stays unused.
    double cX[11] = {};
    double cY[11] = {};
    FillDesignMatrix(n, terms, design, d, rhs);
    SolveSvd(design, n, t, cX);
    // The same terms are now fitted to the target y values, which start at rhs + n. The matrix is
    // built again because FillDesignMatrix takes the right-hand side together with the terms.
    FillDesignMatrix(n, terms, design, d, rhs + n);
    SolveSvd(design, n, t, cY);

    // Degree, centre and coefficients must all be in place before RmsError below, which evaluates
    // the polynomial from the block and not from the local solutions.
    b.Degree = d;
    b.Center[0] = sx;
    b.Center[1] = sy;
    b.Center[2] = tx;
    b.Center[3] = ty;
    if (d == 3) {
        for (int k = 0; k < 10; ++k) {
            cubic[k] = cX[k + 1];
            cubic[10 + k] = cY[k + 1];
        }
    } else {
        for (int k = 0; k < 3; ++k) {
            b.CoefLin[k] = cX[k + 1];
            b.CoefLin[3 + k] = cY[k + 1];
        }
        if (d == 2) {
            for (int k = 0; k < 3; ++k) {
                // Solution entries 4 to 6 are the quadratic terms, after the constant and the two
                // linear ones in 1 to 3.
                b.CoefQuad[k] = cX[k + 4];
                b.CoefQuad[3 + k] = cY[k + 4];
            }
        }
    }

    FreeMatrix(design);
    FreeMatrix(terms);
    // Computed before WriteRefFile so that the block is complete when it is encoded.
    b.RmsError = RmsError();
    const int result = WriteRefFile();
    ReleaseFitStore();
    return result;
}

// Without a block the point passes through unchanged.
void QBlock_Pr::Evaluate(double x, double y, double out[2]) const {
    if (block == nullptr) {
        out[0] = x;
        out[1] = y;
        return;
    }
    RefEvaluatePolynomial(*block, cubic, x, y, out[0], out[1]);
}

// Works on fresh coordinates taken from the block and not on src and dst, which Fit has centred
// and scaled by the time it asks for the error.
void QBlock_Pr::Residuals(std::vector<double>& out) const {
    out.clear();
    if (block == nullptr) return;
    const int32_t n = std::clamp(block->PointCount, 0, kRefMaxPoints);
    out.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        double sx, sy, tx, ty, fitted[2];
        RefSourceFitPoint(*block, i, sx, sy);
        RefTargetFitPoint(*block, i, tx, ty);
        Evaluate(sx, sy, fitted);
        out.push_back(Hypot(tx - fitted[0], ty - fitted[1]));
    }
}

double QBlock_Pr::RmsError() const {
    std::vector<double> d;
    Residuals(d);
    if (d.empty()) return 0.0;
    double sum = 0.0;
    for (double v : d) sum += v * v;
    return std::sqrt(sum / static_cast<double>(d.size()));
}

// Strict test: a point on the line through p and q is not left of it. For p (0, 0), q (1, 0) and r
// (0, 1) the product is 1, so r is left. triX and triY must be set.
bool QBlock_Pr::IsLeft(int32_t p, int32_t q, int32_t r) const {
    const double cross =
        (triX[q] - triX[p]) * (triY[r] - triY[p]) - (triY[q] - triY[p]) * (triX[r] - triX[p]);
    return cross > 0.0;
}

// Appends an edge between `from` and `to` with the endpoint of smaller y first, then smaller x; equal
// points keep `from` first.
void QBlock_Pr::AppendOrientedEdge(int32_t from, int32_t to, int8_t taken) {
    // The stored direction matters, since FindApex looks for an apex only on the side that is not
    // left of first to second. A caller that needs to know the side must ask after the swap.
    bool swap = false;
    if (triY[to] < triY[from]) {
        swap = true;
    } else if (triY[to] == triY[from] && triX[to] < triX[from]) {
        swap = true;
    }
    TRefEdge e;
    e.first = swap ? to : from;
    e.second = swap ? from : to;
    e.taken = taken;
    e.state = 'a';
    edges.push_back(e);
}

// Lays the first edges for a photo. It starts at the first point in the order of `before`, joins
// it to the next point not yet used, and goes on only while some unused point lies strictly left
// of every edge so far. Each round uses up at least one new point, so the loop ends.
void QBlock_Pr::AppendStartChain() {
    const int32_t n = block->PointCount;
    auto before = [this](int32_t p, int32_t q) {  // p comes before q: smaller x, smaller y, higher index
        if (triX[p] != triX[q]) return triX[p] < triX[q];
        if (triY[p] != triY[q]) return triY[p] < triY[q];
        // Coincident points still need a definite order, so the higher index comes first.
        return p > q;
    };
    int32_t h = 0;
    for (int32_t i = 1; i < n; ++i) {
        if (before(i, h)) h = i;
    }
    std::vector<char> endpoint(static_cast<size_t>(n), 0);
    for (;;) {
        int32_t t = -1;
        for (int32_t i = 0; i < n; ++i) {
            if (i == h || endpoint[i]) continue;
            if (t < 0 || before(i, t)) t = i;
        }
        if (t < 0) return;
        AppendOrientedEdge(h, t, 0);
        endpoint[h] = endpoint[t] = 1;
        bool goOn = false;
        for (int32_t p = 0; p < n && !goOn; ++p) {
            if (endpoint[p]) continue;
            bool leftOfAll = true;
            for (const TRefEdge& e : edges) {
                if (!IsLeft(e.first, e.second, p)) {
                    leftOfAll = false;
                    break;
                }
            }
            goOn = leftOfAll;
        }
        if (!goOn) return;
        // The chain goes on from the stored second endpoint, which need not be t. From h (0, 5) to
        // t (1, 0) the edge is stored as t to h, and h stays the start.
        h = edges.back().second;
    }
}

int QBlock_Pr::Triangulate() {
    if (block == nullptr) return -3;
    const int32_t n = block->PointCount;
    if (n < 0 || n > kRefMaxPoints) return -3;
    ReleaseTriangulation();
    block->TriangleCount = 0;
    if (n == 0) return 1;
    try {
        // Room for 3n triangles of three indices and for 24n edges: with 4 points, 36 indices and
        // 96 edges.
        triangles.reserve(static_cast<size_t>(3) * triangleSize * n);
        edges.reserve(static_cast<size_t>(24) * n);
    } catch (const std::bad_alloc&) {
        return -4;
    }
    // Fresh, unnormalised fit coordinates sized for the current point count.
    FreeMatrix(src);
    FreeMatrix(dst);
    if (!NewMatrix(src, 2, n) || !NewMatrix(dst, 2, n)) return -4;
    FillFitCoordinates();

    triX = block->Direction == '1' ? src[0] : dst[0];
    triY = block->Direction == '1' ? src[1] : dst[1];
    if (block->ImageKind == 'R') {
        // Raster sheets are triangulated on the ground inside their frame, which runs clockwise.
        triX = dst[0];
        triY = dst[1];
        const int32_t m = block->FramePointCount;
        if (m >= 3 && m <= n) {
            // Frame edges keep the direction of the frame and do not go through
            // AppendOrientedEdge. In a clockwise frame the inside is on the right, where FindApex
            // looks. Four corners give 0-1, 1-2, 2-3 and 3-0.
            for (int32_t i = 0; i < m; ++i) {
                TRefEdge e;
                e.first = i;
                e.second = (i + 1) % m;
                edges.push_back(e);
            }
        }
    } else if (block->ImageKind == 'S') {
        // A block of any other kind gets no starting edge and so ends with no triangles.
        AppendStartChain();
    }

    TriangulateFromEdges();
    // A photo's start chain can leave every remaining point on the left of its edges, so
    // that no triangle is found although the points span an area (e.g. three points).
    // Only then is the chain tried the other way round; wherever the rule finds
    // triangles they stay as it found them.
    if (block->ImageKind == 'S' && triangleCount == 0 && n >= 3) {
        // The failed first pass has closed the edges it searched, so their state must be reset as
        // well; otherwise the second pass would skip them.
        for (TRefEdge& e : edges) {
            std::swap(e.first, e.second);
            e.taken = 0;
            e.state = 'a';
        }
        TriangulateFromEdges();
    }
    block->TriangleCount = triangleCount;
    return 1;
}

void QBlock_Pr::TriangulateFromEdges() {
    // Edges are only ever closed or marked taken after creation, so one forward pass finds them in order.
    for (size_t e = 0; e < edges.size(); ++e) {
        if (edges[e].state != 'a' || edges[e].taken == 1) continue;
        const int32_t k = FindApex(static_cast<int32_t>(e));
        if (k == -1) continue;
        const int32_t a = edges[e].first;
        const int32_t b = edges[e].second;
        AddTriangleEdges(static_cast<int32_t>(e), k);
        triangles.push_back(a);
        triangles.push_back(b);
        triangles.push_back(k);
        ++triangleCount;
    }
}

namespace {

// Twice the signed area of triangle p, q, r: positive when r is left of p to q, zero when the
// three lie on one line.
double Orient(const double* x, const double* y, int32_t p, int32_t q, int32_t r) {
    return (x[q] - x[p]) * (y[r] - y[p]) - (y[q] - y[p]) * (x[r] - x[p]);
}

}  // namespace

// Whether triangle (a, b, k) would hold another reference point strictly inside, or whether one of its
// new sides a-k, b-k would cross an existing edge at an inner point of both. The largest-angle rule
// alone can pick such an apex, and the overlapping triangles then break the conversion's exactness at
// the reference points.
bool QBlock_Pr::WouldOverlap(int32_t a, int32_t b, int32_t k) const {
    const int32_t n = block->PointCount;
    const double area = Orient(triX, triY, a, b, k);
    // A flat triangle has no inside, so only the crossing test below applies to it. Otherwise a
    // point is strictly inside when it lies on the same side of all three sides; one on a side
    // gives a zero and does not count.
    if (area != 0.0) {
        for (int32_t p = 0; p < n; ++p) {
            if (p == a || p == b || p == k) continue;
            const double c0 = Orient(triX, triY, a, b, p);
            const double c1 = Orient(triX, triY, b, k, p);
            const double c2 = Orient(triX, triY, k, a, p);
            if ((c0 > 0.0 && c1 > 0.0 && c2 > 0.0) || (c0 < 0.0 && c1 < 0.0 && c2 < 0.0)) return true;
        }
    }
    // Each segment must have the ends of the other strictly on opposite sides. Segments that share
    // an endpoint give a zero and do not cross, so neighbouring triangles can meet at a corner.
    // For (0, 0)-(2, 2) and (0, 2)-(2, 0) the values are 4, -4, -4 and 4: they cross.
    auto crosses = [this](int32_t p, int32_t q, int32_t r, int32_t s) {
        const double o1 = Orient(triX, triY, p, q, r);
        const double o2 = Orient(triX, triY, p, q, s);
        const double o3 = Orient(triX, triY, r, s, p);
        const double o4 = Orient(triX, triY, r, s, q);
        return ((o1 > 0.0 && o2 < 0.0) || (o1 < 0.0 && o2 > 0.0)) &&
               ((o3 > 0.0 && o4 < 0.0) || (o3 < 0.0 && o4 > 0.0));
    };
    for (const TRefEdge& e : edges) {
        if (crosses(a, k, e.first, e.second) || crosses(b, k, e.first, e.second)) return true;
    }
    return false;
}

// Chooses the point that sees the edge under the largest angle, among those not left of it. For
// the edge (0, 0) to (2, 0), the point (1, -1) sees it under 90 degrees and wins over (1, -3) with
// about 37. The call also changes the edge: it is marked taken when an apex is found and closed
// when none is.
int QBlock_Pr::FindApex(int32_t edge) {
    if (edge < 0 || static_cast<size_t>(edge) >= edges.size() || triX == nullptr) return -1;
    const int32_t a = edges[edge].first;
    const int32_t b = edges[edge].second;
    const int32_t n = block->PointCount;
    auto closedBetween = [this](int32_t p, int32_t q) {
        for (const TRefEdge& e : edges) {
            if (e.state == 'd' && ((e.first == p && e.second == q) || (e.first == q && e.second == p)))
                return true;
        }
        return false;
    };
    double best = 0.0;
    int32_t result = -1;
    for (int32_t k = n - 1; k >= 0; --k) {
        if (k == a || k == b) continue;
        if (IsLeft(a, b, k)) continue;
        // A closed edge can carry no further triangle, so an apex that would need one as a side is
        // out.
        if (closedBetween(a, k) || closedBetween(b, k)) continue;
        const double alpha = std::fabs(
            AngleBetween(triX[b] - triX[k], triY[b] - triY[k], triX[a] - triX[k], triY[a] - triY[k]));
        // The overlap test walks all points and edges, so it runs only for a candidate that would
        // become the best. On equal angles the higher index stays, as the scan runs downwards.
        if (alpha > best && !WouldOverlap(a, b, k)) {
            best = alpha;
            result = k;
        }
    }
    if (result != -1) {
        edges[edge].taken = 1;
    } else {
        edges[edge].state = 'd';
    }
    return result;
}

void QBlock_Pr::AddTriangleEdges(int32_t edge, int32_t apex) {
    if (edge < 0 || static_cast<size_t>(edge) >= edges.size() || triX == nullptr) return;
    if (apex < 0 || apex >= block->PointCount) return;
    // The edge now has its triangle. Closing it also keeps later searches from using it as a side.
    edges[edge].state = 'd';
    const int32_t a = edges[edge].first;
    const int32_t b = edges[edge].second;
    const int32_t sides[2][2] = {{b, a}, {a, b}};  // side start, opposite point
    for (const auto& side : sides) {
        const int32_t p = side[0];
        const int32_t opposite = side[1];
        int32_t existing = -1;
        for (int32_t i = static_cast<int32_t>(edges.size()) - 1; i >= 0; --i) {
            const TRefEdge& e = edges[i];
            if ((e.first == p && e.second == apex) || (e.first == apex && e.second == p)) {
                existing = i;
                break;
            }
        }
        if (existing >= 0) {
            // The side was already there from an earlier step, so this triangle uses it up.
            edges[existing].state = 'd';
            continue;
        }
        AppendOrientedEdge(p, apex, 0);
        TRefEdge& added = edges.back();
        // Apexes are sought on the right of an edge. If the triangle just made lies on the left,
        // the right is still free and the edge stays open to the search. Otherwise the right is
        // occupied and the pass skips the edge, though a later triangle may still use it as a
        // side.
        added.taken = IsLeft(added.first, added.second, opposite) ? 0 : 1;
    }
}

// Expects the polynomial to be in the block, and in `cubic` for degree 3. It triangulates anew
// each time, which also refills src with the unscaled coordinates that the bands and fitted values
// below need.
int QBlock_Pr::WriteRefFile() {
    if (block == nullptr) return -3;
    const int32_t n = block->PointCount;
    const int32_t bandCount = block->BandCount;
    if (n < 0 || n > kRefMaxPoints || bandCount < 0) return -3;

    const int r = Triangulate();
    if (r != 1) return r;
    if (triangleCount == 0) {
        // A file without triangles is refused by every reader; keep whatever file is there.
        ReleaseTriangulation();
        return -9;
    }

    QByteArray bytes;
    try {
        // At least one triangle exists at this point, so there are points to read.
        double xmin = src[0][0];
        double xmax = src[0][0];
        for (int32_t i = 1; i < n; ++i) {
            xmin = std::min(xmin, src[0][i]);
            xmax = std::max(xmax, src[0][i]);
        }
        std::vector<TRefBand> bands(static_cast<size_t>(bandCount));
        std::vector<std::vector<int32_t>> lists(static_cast<size_t>(bandCount));
        // Bands are strips of equal width over the source x range: x from 0 to 10 in 4 bands gives
        // limits at 2.5, 5 and 7.5. The fallback of 1 avoids a division by zero when there are no
        // bands.
        const double width = std::fabs(xmax - xmin) / (bandCount > 0 ? bandCount : 1);
        double lower = xmin;
        for (int32_t j = 0; j < bandCount; ++j) {
            // The last band ends exactly at xmax, so that rounding in the summed widths cannot
            // leave out the rightmost points.
            const double upper = j == bandCount - 1 ? xmax : lower + width;
            bands[j].lower = lower;
            bands[j].upper = upper;
            for (int32_t t = 0; t < triangleCount; ++t) {
                const int32_t* v = &triangles[static_cast<size_t>(3) * t];
                bool listed = false;
                for (int s = 0; s < 3 && !listed; ++s) {
                    const double x = src[0][v[s]];
                    const double xn = src[0][v[(s + 1) % 3]];
                    // A triangle belongs to a band when a corner lies in it or a side spans it.
                    // For the band 2.5 to 5, a side from x = 1 to x = 6 has no end inside but
                    // passes through. Limits count as inside, so a corner on one puts the triangle
                    // in both bands.
                    listed =
                        (x >= lower && x <= upper) || (std::min(x, xn) < lower && std::max(x, xn) > upper);
                }
                // The order matters to QCoor_Pr, which goes through bands and lists from the back
                // and takes the first triangle that holds a point.
                if (listed) lists[j].push_back(t);
            }
            bands[j].count = static_cast<int32_t>(lists[j].size());
            lower = upper;
        }

        // This sum must match what is written below to the byte, since the encoding goes through a
        // bare pointer with no bounds check. The order is block, triangles, fitted points, bands
        // each followed by its list, then the cubic coefficients.
        qsizetype size = kRefBlockSize + static_cast<qsizetype>(kRefTriangleSize) * triangleCount +
                         static_cast<qsizetype>(kRefFitPointSize) * n + kRefCubicSize;
        for (const auto& list : lists) size += kRefBandSize + 4 * static_cast<qsizetype>(list.size());
        bytes.resize(size);
        auto* out = reinterpret_cast<unsigned char*>(bytes.data());
        // The block is encoded only now because Triangulate has just set its TriangleCount.
        EncodeRepPointBlock(*block, out);
        out += kRefBlockSize;
        for (int32_t i = 0; i < triangleSize * triangleCount; ++i, out += 4) PutInt32LE(out, triangles[i]);
        for (int32_t i = 0; i < n; ++i, out += kRefFitPointSize) {
            double fitted[2];
            // The file holds the polynomial's value at each point and not the target itself.
            // QCoor_Pr uses these values as the corners it maps onto the targets.
            Evaluate(src[0][i], src[1][i], fitted);
            PutDoubleLE(out, fitted[0]);
            PutDoubleLE(out + 8, fitted[1]);
        }
        for (int32_t j = 0; j < bandCount; ++j) {
            EncodeRefBand(bands[j], out);
            out += kRefBandSize;
            for (int32_t t : lists[j]) {
                PutInt32LE(out, t);
                out += 4;
            }
        }
        // The coefficients are written for every degree, so the layout does not depend on it.
        for (int k = 0; k < kRefCubicCount; ++k, out += 8)
            PutDoubleLE(out, cubic != nullptr ? cubic[k] : 0.0);
    } catch (const std::bad_alloc&) {
        return -4;
    }

    // Whole or not at all, through the program's writer of single files.
    if (!ReplaceFileWith(path, bytes)) return -1;
    // Only a successful write drops the triangles and edges. After a failed one they can still be
    // read through Triangles and Edges.
    ReleaseTriangulation();
    return 1;
}
