// The landing-site grid, its blocking by map objects, the slope check and the site
// objects. The dialog step of the search is in tppoisk_run.cpp.
//
// The blocking walks, for each object, the cells over its part of the search rectangle
// and tests each free cell against the object: a line blocks a cell it has a point in or
// whose north, east or south side it crosses; an area blocks a cell with a corner inside
// it or whose contour its contour crosses; a power line blocks every cell that comes
// within the zone distance of it.
// The tests are made segment by segment against the cells near each segment, which
// gives the same cells as testing every cell of the walk against the whole object.

#include "terrain/tppoisk_set.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "editengine/polyline.h"
#include "geodesy/projections.h"
#include "model/cp1251.h"
#include "model/geometry.h"
#include "model/relief.h"
#include "model/tmap.h"
#include "model/tmtr.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"

const std::array<TSiteClass, kSiteClassCount> SiteClassTable = {{
    {"71300000", "Травянистая растительность"},
    {"71310000", "Травянистая растительность естественного происхождения"},
    {"71312000", "Травянистая растит_ность высокотравная"},
    {"71314000", "Травянистая растит_ность луговая"},
    {"71315000", "Травянистая растит_ность степная"},
    {"71320000", "Травянистая растительность искусственного происхождения"},
    {"71324000", "Пашни и др с_х угодья"},
    {"71324100", "Пашни"},
    {"71325000", "Газоны"},
    {"72530000", "Почвы_деpново_подзолистые"},  // the p is Latin
    {"72255000", "Пески ровные"},
    {"73140000", "Поляна"},
    {"31120000", "Озера"},
    {"31131000", "Водохранилища"},
    {"31132000", "Пруды"},
    {"31140000", "Площади разливов или зоны затопления"},
    {"31410000", "Реки"},
    {"40000000", "Населенные пункты"},
    {"71100000", "Древесная растительность"},
    {"71111110", "Леса густые высокие"},
    {"71111112", "Пальмовые pощи"},  // the p is Latin
    {"71111120", "Леса густые низкорослые (карликовые)"},
    {"71111210", "Леса редкие высокие"},
    {"71111220", "Леса редкие низкорослые"},
    {"71121200", "Лесопосадки молодые"},
    {"71121300", "Питомники лесных, фруктовых и декоративных пород"},
    {"71122000", "Плантации древ.техн.культур"},
    {"71123000", "Фруктовые и цитрусовые сады"},
    {"71123100", "Фрукт.и цитр.сады с виноградн"},
    {"71222000", "Виноградники"},
    {"73160000", "Плодово-ягодные плантации"},
    {"73240000", "Пустыри"},
}};

namespace {

const char* const kPowerLineCodes[] = {"51320000", "51330000"};
const char* const kNeverBlockingLines[] = {"21100000", "21200000", "21300000", "21400000"};
const char* const kPowerLineAreaCode[] = {"51320000"};

// How near a point counts as on a cell's border, as for the point-in-polygon test.
constexpr double kPointOnBorder = 1e-12;
// The cells a vertex or segment is tested against: those whose closed contour comes
// within this share of the coordinates' size; far beyond the border tolerance, so no
// cell the exact tests would block is left out.
constexpr double kCandidateMargin = 1e-9;
// Only the first planes of a map hold obstacles.
constexpr int kExaminedPlanes = 9;

bool IsPowerLine(const TVObj& o) {
    return o.Kind == kKindLine && Tppoisk_set::CodeMatches(o.Code.str(), kPowerLineCodes, 2);
}

}  // namespace

Tppoisk_set::Tppoisk_set(TObj* mainMap, QVector<TMtr*>* reliefMatrices, TUserPrompter* prompter)
    : map(mainMap), matrices(reliefMatrices), prompter_(prompter) {
    for (auto& code : classCodes) std::memcpy(code, "00000000", 9);
}

Tppoisk_set::~Tppoisk_set() = default;

bool Tppoisk_set::CodeMatches(const std::string& code, const char* const* codes, int count) {
    std::string needle(code);
    for (char& ch : needle) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    for (int i = 0; i < count; ++i) {
        std::string fixed(codes[i]);
        for (char& ch : fixed) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (fixed.find(needle) != std::string::npos) return true;
    }
    return false;
}

bool Tppoisk_set::IsPermittedClass(const std::string& code) const {
    const char* codes[32];
    const int n = std::clamp(classCount, 0, 32);
    for (int i = 0; i < n; ++i) codes[i] = classCodes[i];
    return CodeMatches(code, codes, n);
}

void Tppoisk_set::SetGrid(const TRectD& rect, double length, double width) {
    searchRect = rect;
    siteLength = length;
    siteWidth = width;
    nCols = 0;
    nRows = 0;
    if (length > 0 && width > 0) {
        const double cols = (rect.x2 - rect.x1) / length;
        const double rows = (rect.y2 - rect.y1) / width;
        // A grid beyond the int range (or a NaN) cannot be held; it stays empty.
        if (cols >= 1 && cols < 1e9) nCols = int(cols);
        if (rows >= 1 && rows < 1e9) nRows = int(rows);
        if (double(nCols) * nRows > 4e8) nCols = nRows = 0;
    }
    if (nCols == 0 || nRows == 0) nCols = nRows = 0;
    grid.assign(size_t(nRows), std::vector<int>(size_t(nCols), 1));
    colEdge_.resize(size_t(nCols) + 1);
    rowEdge_.resize(size_t(nRows) + 1);
    double x = rect.x1;
    for (int c = 0; c <= nCols; ++c, x += length) colEdge_[size_t(c)] = x;
    double y = rect.y2;
    for (int r = 0; r <= nRows; ++r, y -= width) rowEdge_[size_t(r)] = y;
}

void Tppoisk_set::CellContour(int row, int column, double out[10]) const {
    const double w = colEdge_[size_t(column)], e = colEdge_[size_t(column) + 1];
    const double n = rowEdge_[size_t(row)], s = rowEdge_[size_t(row) + 1];
    const double ring[10] = {w, n, e, n, e, s, w, s, w, n};
    std::copy(ring, ring + 10, out);
}

bool Tppoisk_set::RowSpan(double yLow, double yHigh, int& first, int& last) const {
    if (nRows == 0 || !(yLow <= yHigh)) return false;
    // Row r spans rowEdge_[r + 1] .. rowEdge_[r]; the edges fall from north to south.
    const auto lowerEdges = rowEdge_.begin() + 1;
    first = int(std::partition_point(lowerEdges, rowEdge_.end(), [&](double e) { return e > yHigh; }) -
                lowerEdges);
    last =
        int(std::partition_point(rowEdge_.begin(), rowEdge_.end() - 1, [&](double e) { return e >= yLow; }) -
            rowEdge_.begin()) -
        1;
    return first <= last && first < nRows && last >= 0;
}

bool Tppoisk_set::ColumnSpan(double xLow, double xHigh, int& first, int& last) const {
    if (nCols == 0 || !(xLow <= xHigh)) return false;
    const auto eastEdges = colEdge_.begin() + 1;
    first =
        int(std::partition_point(eastEdges, colEdge_.end(), [&](double e) { return e < xLow; }) - eastEdges);
    last =
        int(std::partition_point(colEdge_.begin(), colEdge_.end() - 1, [&](double e) { return e <= xHigh; }) -
            colEdge_.begin()) -
        1;
    return first <= last && first < nCols && last >= 0;
}

bool Tppoisk_set::CellOf(double& x, double& y, int& row, int& column) const {
    if (nRows == 0 || nCols == 0) return false;
    // The cell contours hold a point within 1e-12 of their border, as the point-in-
    // polygon test does: the first row whose southern edge is below y + eps, the first
    // column whose eastern edge is beyond x - eps, both checked against the far edges.
    const double eps = kPointOnBorder;
    const auto lowerEdges = rowEdge_.begin() + 1;
    const int r =
        int(std::partition_point(lowerEdges, rowEdge_.end(), [&](double e) { return !(e - y < eps); }) -
            lowerEdges);
    const auto eastEdges = colEdge_.begin() + 1;
    const int c =
        int(std::partition_point(eastEdges, colEdge_.end(), [&](double e) { return !(x - e < eps); }) -
            eastEdges);
    if (r >= nRows || c >= nCols) return false;
    if (!(y - rowEdge_[size_t(r)] < eps) || !(colEdge_[size_t(c)] - x < eps)) return false;
    row = r;
    column = c;
    x = colEdge_[size_t(c)];
    y = rowEdge_[size_t(r)];
    return true;
}

bool Tppoisk_set::CellOfScan(double& x, double& y, int& row, int& column) const {
    double cell[10];
    const int count = 10;
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nCols; ++c) {
            CellContour(r, c, cell);
            if (PointInPolygon(cell, &count, x, y) >= 0) {
                row = r;
                column = c;
                x = cell[0];
                y = cell[1];
                return true;
            }
        }
    return false;
}

int Tppoisk_set::ClipToSearchRect(const TRectD& box, double& left, double& top, double& right,
                                  double& bottom) const {
    const TRectD& s = searchRect;
    auto inside = [](const TRectD& r, double x, double y) {
        return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
    };
    auto strictlyInside = [](const TRectD& r, double x, double y) {
        return x > r.x1 && x < r.x2 && y > r.y1 && y < r.y2;
    };
    const double boxCorners[8] = {box.x1, box.y1, box.x1, box.y2, box.x2, box.y2, box.x2, box.y1};
    const double searchCorners[8] = {s.x1, s.y1, s.x1, s.y2, s.x2, s.y2, s.x2, s.y1};
    bool boxAllIn = true, searchAllIn = true, boxSomeStrict = false, searchSomeStrict = false;
    for (int i = 0; i < 8; i += 2) {
        boxAllIn = boxAllIn && inside(s, boxCorners[i], boxCorners[i + 1]);
        searchAllIn = searchAllIn && inside(box, searchCorners[i], searchCorners[i + 1]);
        boxSomeStrict = boxSomeStrict || strictlyInside(s, boxCorners[i], boxCorners[i + 1]);
        searchSomeStrict = searchSomeStrict || strictlyInside(box, searchCorners[i], searchCorners[i + 1]);
    }
    if (boxAllIn) {
        left = box.x1, top = box.y2, right = box.x2, bottom = box.y1;
        return 1;
    }
    left = s.x1, top = s.y2, right = s.x2, bottom = s.y1;
    if (searchAllIn) return 3;
    if (boxSomeStrict && !searchSomeStrict) {
        left = std::max(box.x1, s.x1), top = std::min(box.y2, s.y2);
        right = std::min(box.x2, s.x2), bottom = std::max(box.y1, s.y1);
    }
    return 2;
}

void Tppoisk_set::BlockPoint(const TVObj& object) {
    const TPnt centre = object.Bounds.Center();
    double x = centre.X, y = centre.Y;
    int r = 0, c = 0;
    if (CellOf(x, y, r, c)) BlockCell(r, c);
}

bool Tppoisk_set::StartWalk(const TRectD& box, bool area, TCellWalk& walk) const {
    double left = 0, top = 0, right = 0, bottom = 0;
    ClipToSearchRect(box, left, top, right, bottom);
    double x = left, y = top;
    if (!CellOf(x, y, walk.firstRow, walk.firstColumn)) return false;
    // Rows while their top is above the clip's bottom, cells while their west edge is
    // left of its right edge; an area's walk takes one row and one column more.
    const double lowest = area ? bottom - siteWidth : bottom;
    const double eastmost = area ? right + siteLength : right;
    walk.endRow = walk.firstRow;
    while (walk.endRow < nRows && rowEdge_[size_t(walk.endRow)] > lowest) ++walk.endRow;
    walk.endColumn = walk.firstColumn;
    while (walk.endColumn < nCols && colEdge_[size_t(walk.endColumn)] < eastmost) ++walk.endColumn;
    return walk.endRow > walk.firstRow && walk.endColumn > walk.firstColumn;
}

template <typename Test>
void Tppoisk_set::ForCellsNear(const TCellWalk& walk, double x1, double y1, double x2, double y2, Test test) {
    // Only cells whose closed contour comes near the part (a vertex or a segment) can be
    // blocked by it; the margin covers the border tolerance of the point test.
    const double margin =
        kCandidateMargin * std::max({1.0, std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)});
    int r0 = 0, r1 = 0, c0 = 0, c1 = 0;
    if (!RowSpan(std::min(y1, y2) - margin, std::max(y1, y2) + margin, r0, r1)) return;
    if (!ColumnSpan(std::min(x1, x2) - margin, std::max(x1, x2) + margin, c0, c1)) return;
    r0 = std::max(r0, walk.firstRow);
    r1 = std::min(r1, walk.endRow - 1);
    c0 = std::max(c0, walk.firstColumn);
    c1 = std::min(c1, walk.endColumn - 1);
    for (int r = r0; r <= r1; ++r) {
        std::vector<int>& row = grid[size_t(r)];
        for (int c = c0; c <= c1; ++c)
            if (row[size_t(c)] == 1 && test(r, c)) row[size_t(c)] = 0;
    }
}

void Tppoisk_set::BlockLine(const double* points, int count, const std::string& code, const TRectD& box) {
    if (CodeMatches(code, kNeverBlockingLines, 4)) return;
    const int n = count / 2 * 2;
    if (n < 2) return;
    TCellWalk walk;
    if (!StartWalk(box, false, walk)) return;
    // A cell is blocked when a point of the line lies inside or on its contour, or when
    // the line crosses its north, east or south side. Both tests go segment by segment,
    // so each segment is tested against the cells near it only.
    const int ringCount = 10;
    auto holds = [&](const double* cell, double x, double y) {
        return PointInPolygon(cell, &ringCount, x, y) >= 0;
    };
    if (n == 2) {
        ForCellsNear(walk, points[0], points[1], points[0], points[1], [&](int r, int c) {
            double cell[10];
            CellContour(r, c, cell);
            return holds(cell, points[0], points[1]);
        });
        return;
    }
    std::vector<TPolylineCrossing> crossings;
    for (int i = 0; i + 3 < n; i += 2) {
        const double* seg = points + i;
        ForCellsNear(walk, seg[0], seg[1], seg[2], seg[3], [&](int r, int c) {
            double cell[10];
            CellContour(r, c, cell);
            if (holds(cell, seg[0], seg[1]) || holds(cell, seg[2], seg[3])) return true;
            // North-west, north-east, south-east, south-west: the north, east and south sides.
            return IntersectPolylines(seg, 4, cell, 8, true, crossings);
        });
    }
}

void Tppoisk_set::BlockArea(const double* points, int count, const std::string& code, const TRectD& box) {
    if (!CodeMatches(code, kPowerLineAreaCode, 1) && IsPermittedClass(code)) return;
    const int n = count / 2 * 2;
    if (n < 2) return;
    TCellWalk walk;
    if (!StartWalk(box, true, walk)) return;
    // A cell is blocked when one of its corners lies inside or on the area's contour, or
    // when the contour crosses the cell's closed contour; and, so that a small area lying
    // wholly inside one cell is no site either, when a vertex of the contour lies inside
    // or on the cell. The corners are grid nodes, each tested once; the crossings and
    // vertices go segment by segment over the cells near each.
    const TPolygonSides sides(points, n);
    const int rows = walk.endRow - walk.firstRow, columns = walk.endColumn - walk.firstColumn;
    std::vector<signed char> nodeInside(size_t(rows + 1) * size_t(columns + 1), -1);
    auto inside = [&](int r, int c) {
        signed char& known =
            nodeInside[size_t(r - walk.firstRow) * size_t(columns + 1) + size_t(c - walk.firstColumn)];
        if (known < 0) {
            const double node[2] = {colEdge_[size_t(c)], rowEdge_[size_t(r)]};
            known = sides.PointsInPolygon(node, 2) == 1 ? 1 : 0;
        }
        return known == 1;
    };
    for (int r = walk.firstRow; r < walk.endRow; ++r) {
        std::vector<int>& row = grid[size_t(r)];
        for (int c = walk.firstColumn; c < walk.endColumn; ++c)
            if (row[size_t(c)] == 1 &&
                (inside(r, c) || inside(r, c + 1) || inside(r + 1, c + 1) || inside(r + 1, c)))
                row[size_t(c)] = 0;
    }
    const int ringCount = 10;
    std::vector<TPolylineCrossing> crossings;
    auto segmentMeets = [&](const double* seg, int r, int c) {
        double cell[10];
        CellContour(r, c, cell);
        return IntersectPolylines(seg, 4, cell, 10, true, crossings) ||
               PointInPolygon(cell, &ringCount, seg[0], seg[1]) >= 0;
    };
    if (n == 2) {
        ForCellsNear(walk, points[0], points[1], points[0], points[1], [&](int r, int c) {
            double cell[10];
            CellContour(r, c, cell);
            return PointInPolygon(cell, &ringCount, points[0], points[1]) >= 0;
        });
        return;
    }
    for (int i = 0; i + 3 < n; i += 2) {
        const double* seg = points + i;
        ForCellsNear(walk, seg[0], seg[1], seg[2], seg[3],
                     [&](int r, int c) { return segmentMeets(seg, r, c); });
    }
    // The last vertex starts no segment.
    ForCellsNear(walk, points[n - 2], points[n - 1], points[n - 2], points[n - 1], [&](int r, int c) {
        double cell[10];
        CellContour(r, c, cell);
        return PointInPolygon(cell, &ringCount, points[n - 2], points[n - 1]) >= 0;
    });
}

namespace {

// The distance between segment a-b and the closed rectangle [w, e] x [s, n]: 0 when they
// meet, else the least of the ends' distances from the rectangle and the corners'
// distances from the segment.
double SegmentRectDistance(double ax, double ay, double bx, double by, double w, double e, double s,
                           double n) {
    // Liang-Barsky: the part of the segment within the rectangle, if any.
    double t0 = 0.0, t1 = 1.0;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {ax - w, e - ax, ay - s, n - ay};
    bool meets = true;
    for (int k = 0; k < 4 && meets; ++k) {
        if (p[k] == 0.0) {
            meets = q[k] >= 0.0;
        } else {
            const double t = q[k] / p[k];
            if (p[k] < 0.0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            meets = t0 <= t1;
        }
    }
    if (meets) return 0.0;
    auto pointRect = [&](double x, double y) {
        return std::hypot(std::max({w - x, 0.0, x - e}), std::max({s - y, 0.0, y - n}));
    };
    const double len = dx * dx + dy * dy;
    auto pointSegment = [&](double x, double y) {
        const double t = len > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len, 0.0, 1.0) : 0.0;
        return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
    };
    return std::min({pointRect(ax, ay), pointRect(bx, by), pointSegment(w, n), pointSegment(e, n),
                     pointSegment(e, s), pointSegment(w, s)});
}

}  // namespace

void Tppoisk_set::BlockPowerLine(std::vector<double>& line, const std::string& code) {
    (void)code;
    const int n = int(line.size()) / 2 * 2;
    if (n < 2) return;
    // The zone is every point within lineDistance of the line, with round ends and
    // joins, measured cell by cell: a cell is blocked when it comes within the distance
    // of a segment. A zone drawn as a polygon first and filled by the even-odd rule
    // would leave holes wherever the zone of a line that crosses or turns back on itself
    // covers a place twice, the line itself included.
    const double d = std::max(lineDistance, 0.0);
    for (int i = 0; i + 1 < n; i += 2) {
        const int j = std::min(i + 2, n - 2);
        const double ax = line[size_t(i)], ay = line[size_t(i) + 1], bx = line[size_t(j)],
                     by = line[size_t(j) + 1];
        const double margin = d + kCandidateMargin * std::max({1.0, std::fabs(ax), std::fabs(ay),
                                                               std::fabs(bx), std::fabs(by)});
        int r0 = 0, r1 = 0, c0 = 0, c1 = 0;
        if (!RowSpan(std::min(ay, by) - margin, std::max(ay, by) + margin, r0, r1)) continue;
        if (!ColumnSpan(std::min(ax, bx) - margin, std::max(ax, bx) + margin, c0, c1)) continue;
        for (int r = r0; r <= r1; ++r) {
            std::vector<int>& row = grid[size_t(r)];
            const double north = rowEdge_[size_t(r)], south = rowEdge_[size_t(r) + 1];
            for (int c = c0; c <= c1; ++c)
                if (row[size_t(c)] == 1 &&
                    SegmentRectDistance(ax, ay, bx, by, colEdge_[size_t(c)], colEdge_[size_t(c) + 1], south,
                                        north) <= d + kPointOnBorder)
                    row[size_t(c)] = 0;
        }
    }
}

void Tppoisk_set::BlockObject(TVObj& o, std::vector<double>& metric) {
    const std::string& code = o.Code.str();
    const int n = int(metric.size()) / 2 * 2;
    TRectD bounds = o.Bounds;
    bounds.Normalize();
    switch (o.Kind) {
        case kKindPoint:
        case kKindCondLine:
            BlockPoint(o);
            break;
        case kKindLine:
            if (IsPowerLine(o))
                BlockPowerLine(metric, code);
            else
                BlockLine(metric.data(), n, code, bounds);
            break;
        case kKindArea:
        case kKindHole:
            BlockArea(metric.data(), n, code, bounds);
            break;
        default:
            break;
    }
}

void Tppoisk_set::BlockVector(TObj* node) {
    auto* vector = dynamic_cast<TMap*>(node);
    if (!vector) return;
    std::vector<double> metric;
    const TRectD& s = searchRect;
    // The first nine planes, shown or not, except those whose code begins above '8'.
    const int planes = std::min(vector->Size(), kExaminedPlanes);
    for (int p = 0; p < planes; ++p) {
        auto* plane = dynamic_cast<TPlane*>(vector->At(p));
        if (!plane) continue;
        const std::string planeCode = plane->GetCode();
        if (!planeCode.empty() && static_cast<unsigned char>(planeCode[0]) > '8') continue;
        for (int i = 0; i < plane->Size(); ++i) {
            auto* o = dynamic_cast<TVObj*>(plane->At(i));
            // A deleted object is no longer on the map: it blocks nothing.
            if (!o || o->Deleted || o->MetricLength == 0) continue;
            // Every object whose bounds (a power line's grown by its zone) meet the
            // search rectangle is examined, also one that crosses the rectangle between
            // its points.
            TRectD b = o->Bounds;
            b.Normalize();
            if (IsPowerLine(*o)) b.Inflate(-lineDistance, -lineDistance, lineDistance, lineDistance);
            if (b.x1 > s.x2 || b.x2 < s.x1 || b.y1 > s.y2 || b.y2 < s.y1) continue;
            if (o->Kind == kKindPoint || o->Kind == kKindCondLine) {
                ++examinedObjects;
                BlockPoint(*o);
                continue;
            }
            if (o->Kind != kKindLine && o->Kind != kKindArea && o->Kind != kKindHole) continue;
            metric.assign(o->MetricLength / 8, 0.0);
            const int read = o->ReadMetric(metric.data(), int(metric.size() * 8));
            if (read <= 0) continue;
            metric.resize(size_t(read) / 8);
            ++examinedObjects;
            BlockObject(*o, metric);
        }
    }
}

int Tppoisk_set::BlockByMap(TObj* node) {
    if (!node || node->Visible != 1 || nRows == 0) return 0;
    if (node->Type == kObjVectorMap) {
        BlockVector(node);
    } else if (node->Type == kObjRegion) {
        auto* region = dynamic_cast<TReg*>(node);
        if (!region) return 0;
        for (int i = 0; i < region->Size(); ++i) {
            TObj* sheet = region->At(i);
            if (sheet && region->IsInView(sheet)) BlockByMap(sheet);
        }
    }
    return 0;
}

int Tppoisk_set::SlopeCheck(double x, double y, double* slope) {
    if (!matrices || matrices->isEmpty()) return 2;
    const TParamMap* param = nullptr;
    const TMapFrame* frame = nullptr;
    if (auto* region = dynamic_cast<TReg*>(map); region && region->Type == kObjRegion) {
        param = &region->Param;
        if (region->Size() > 0)
            if (auto* first = dynamic_cast<TMap*>(region->At(0))) frame = &first->Frame;
    } else if (auto* vector = dynamic_cast<TMap*>(map); vector && vector->Param) {
        param = vector->Param;
        frame = &vector->Frame;
    }
    // Without a frame or projection, or where the conversion fails, the cell has no
    // relief data.
    double b = 0, l = 0;
    if (!param || !frame ||
        MapFrameToGeo(x, y, param->AxialMeridian, param->Projection, param->Ellipsoid, frame->X0, frame->Y0,
                      frame->Sin, frame->Cos, b, l) != 0)
        return -41;
    double aspect = 0;
    for (TMtr* m : *matrices)
        if (m && m->ContainsGeo(b, l)) return MtrSlopeAt(m, b, l, slope, &aspect);
    return MtrSlopeAt(matrices->back(), b, l, slope, &aspect);
}

TVObj* Tppoisk_set::MakeSite(const double* points, int count, TPlane* plane) {
    auto* o = new TVObj;
    // Bounds first: a plane takes in an object with bounds by extending its own, while
    // one without makes it recompute them over every object it holds.
    SetObjBoundsFromPoints(points, count, o);
    if (!plane->Insert(o, -1)) {
        delete o;
        return nullptr;
    }
    // The number the map gave on insertion stays: the user map also holds other objects
    // (its frame, tactical objects), and the engine finds an object of the map by its
    // number (undo, linked objects), so a site must never take a number one of them has.
    o->Code = "81180000";
    o->Kind = kKindArea;
    o->FontName = ToCp1251(QCoreApplication::translate("Tppoisk_set", "Площадки"));
    o->SetSignStyle(11, 30, 2, 2);
    o->Style.MinDetail = 3;
    o->Style.PenWidth = 1;
    o->Order = 0;
    o->Visible = 1;
    o->WriteNew(points, count * 8, std::string(), 0);
    plane->ExtendBounds(o->Bounds, true);
    return o;
}

int Tppoisk_set::Search(const TRectD& rect, const TSiteParams& params, TPlane* plane) {
    lineDistance = params.lineDistance;
    slopeLimit = params.slopeLimit;
    classCount = 0;
    for (auto& code : classCodes) std::memcpy(code, "00000000", 9);
    for (const std::string& code : params.classCodes) {
        if (classCount >= 32) break;
        std::memset(classCodes[classCount], 0, 9);
        std::memcpy(classCodes[classCount], code.data(), std::min<size_t>(8, code.size()));
        ++classCount;
    }
    SetGrid(rect, params.siteLength, params.siteWidth);
    BlockByMap(map);

    nextNumber = 1;
    lastRelief = 2;
    int made = 0;
    double cell[10];
    const double searchContour[10] = {rect.x1, rect.y1, rect.x1, rect.y2, rect.x2,
                                      rect.y2, rect.x2, rect.y1, rect.x1, rect.y1};
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nCols; ++c) {
            if (grid[size_t(r)][size_t(c)] != 1) continue;
            CellContour(r, c, cell);
            double slope = 0;
            const int relief = SlopeCheck(cell[0], cell[1], &slope);
            lastRelief = relief;
            if (!(relief == 2 || (relief == 0 && slope <= slopeLimit))) continue;
            ++pointInPolygonCalls;
            if (PointsInPolygon(searchContour, 10, cell, 5, 0) != 1) continue;
            if (plane && MakeSite(cell, 10, plane)) {
                ++made;
                ++nextNumber;
            }
        }
    return made;
}
