// The landing-site grid, its blocking by map objects, the slope check and the site
// objects. The dialog step of the search is in tppoisk_run.cpp.
//
// The blocking works cell-exactly instead of testing every cell over an object's box
// against the whole object: each segment of a line or contour blocks the cells its
// rows and columns say it passes through, and the inside of an area is filled row by
// row from the crossings of its contour with the row's middle line. A cell is blocked
// when its closed contour meets the object; a cell whose inside meets the object is
// never left free.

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

// A tolerance that keeps float rounding at a cell edge from leaving a touched cell
// free; far below any map's precision.
constexpr double kEdgeSlack = 1e-9;
// How near a point counts as on a cell's border, as for the point-in-polygon test.
constexpr double kPointOnBorder = 1e-12;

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
    for (int i = 0; i < count; ++i) {
        const size_t n = std::strlen(codes[i]);
        if (code.size() != n) continue;
        bool same = true;
        for (size_t k = 0; k < n && same; ++k)
            same = std::tolower(static_cast<unsigned char>(code[k])) ==
                   std::tolower(static_cast<unsigned char>(codes[i][k]));
        if (same) return true;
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
    first = int(std::partition_point(lowerEdges, rowEdge_.end(), [&](double e) { return e > yHigh; }) - lowerEdges);
    last = int(std::partition_point(rowEdge_.begin(), rowEdge_.end() - 1, [&](double e) { return e >= yLow; }) -
               rowEdge_.begin()) - 1;
    return first <= last && first < nRows && last >= 0;
}

bool Tppoisk_set::ColumnSpan(double xLow, double xHigh, int& first, int& last) const {
    if (nCols == 0 || !(xLow <= xHigh)) return false;
    const auto eastEdges = colEdge_.begin() + 1;
    first = int(std::partition_point(eastEdges, colEdge_.end(), [&](double e) { return e < xLow; }) - eastEdges);
    last = int(std::partition_point(colEdge_.begin(), colEdge_.end() - 1, [&](double e) { return e <= xHigh; }) -
               colEdge_.begin()) - 1;
    return first <= last && first < nCols && last >= 0;
}

bool Tppoisk_set::CellOf(double& x, double& y, int& row, int& column) const {
    if (nRows == 0 || nCols == 0) return false;
    // The cell contours hold a point within 1e-12 of their border, as the point-in-
    // polygon test does: the first row whose southern edge is below y + eps, the first
    // column whose eastern edge is beyond x - eps, both checked against the far edges.
    const double eps = kPointOnBorder;
    const auto lowerEdges = rowEdge_.begin() + 1;
    const int r = int(std::partition_point(lowerEdges, rowEdge_.end(), [&](double e) { return !(e - y < eps); }) -
                      lowerEdges);
    const auto eastEdges = colEdge_.begin() + 1;
    const int c = int(std::partition_point(eastEdges, colEdge_.end(), [&](double e) { return !(x - e < eps); }) -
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

void Tppoisk_set::BlockSegment(double ax, double ay, double bx, double by) {
    int r0 = 0, r1 = 0;
    if (!RowSpan(std::min(ay, by) - kEdgeSlack, std::max(ay, by) + kEdgeSlack, r0, r1)) return;
    for (int r = r0; r <= r1; ++r) {
        const double north = rowEdge_[size_t(r)], south = rowEdge_[size_t(r) + 1];
        double xLow = 0, xHigh = 0;
        if (ay == by) {
            xLow = std::min(ax, bx);
            xHigh = std::max(ax, bx);
        } else {
            // The part of the segment within the row's band, by its parameter along it.
            double t0 = (south - ay) / (by - ay), t1 = (north - ay) / (by - ay);
            if (t0 > t1) std::swap(t0, t1);
            t0 = std::clamp(t0, 0.0, 1.0);
            t1 = std::clamp(t1, 0.0, 1.0);
            const double xa = ax + (bx - ax) * t0, xb = ax + (bx - ax) * t1;
            xLow = std::min(xa, xb);
            xHigh = std::max(xa, xb);
        }
        int c0 = 0, c1 = 0;
        if (!ColumnSpan(xLow - kEdgeSlack, xHigh + kEdgeSlack, c0, c1)) continue;
        std::vector<int>& row = grid[size_t(r)];
        for (int c = c0; c <= c1; ++c) row[size_t(c)] = 0;
    }
}

void Tppoisk_set::BlockLine(const double* points, int count, const std::string& code, const TRectD& box) {
    (void)box;
    if (CodeMatches(code, kNeverBlockingLines, 4) || count < 2) return;
    if (count < 4) {
        BlockSegment(points[0], points[1], points[0], points[1]);
        return;
    }
    for (int i = 0; i + 3 < count; i += 2) BlockSegment(points[i], points[i + 1], points[i + 2], points[i + 3]);
}

void Tppoisk_set::BlockArea(const double* points, int count, const std::string& code, const TRectD& box) {
    if (!CodeMatches(code, kPowerLineAreaCode, 1) && IsPermittedClass(code)) return;
    const int n = count / 2 * 2;
    if (n < 2) return;
    // The contour, closed, blocks the cells it passes through (a single vertex too).
    BlockSegment(points[n - 2], points[n - 1], points[0], points[1]);
    for (int i = 0; i + 3 < n; i += 2) BlockSegment(points[i], points[i + 1], points[i + 2], points[i + 3]);
    if (n < 6) return;
    // The cells the contour does not reach lie wholly inside or outside it: the crossings
    // of each row's middle line with the contour give the spans inside (even-odd).
    int r0 = 0, r1 = 0;
    if (!RowSpan(box.y1, box.y2, r0, r1)) return;
    std::vector<double> crossings;
    for (int r = r0; r <= r1; ++r) {
        const double y = (rowEdge_[size_t(r)] + rowEdge_[size_t(r) + 1]) * 0.5;
        crossings.clear();
        for (int i = 0; i < n; i += 2) {
            const int j = (i + 2) % n;
            const double ay = points[i + 1], by = points[j + 1];
            if ((ay <= y) == (by <= y)) continue;
            const double ax = points[i], bx = points[j];
            crossings.push_back(ax + (y - ay) * (bx - ax) / (by - ay));
        }
        std::sort(crossings.begin(), crossings.end());
        std::vector<int>& row = grid[size_t(r)];
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            int c0 = 0, c1 = 0;
            if (!ColumnSpan(crossings[k], crossings[k + 1], c0, c1)) continue;
            for (int c = c0; c <= c1; ++c) row[size_t(c)] = 0;
        }
    }
}

void Tppoisk_set::BlockPowerLine(std::vector<double>& line, const std::string& code) {
    (void)code;
    const int n = int(line.size()) / 2 * 2;
    if (n < 2) return;
    // The zone is every point within lineDistance of the line, with round ends and
    // joins. It is measured cell by cell instead of being drawn as a polygon first: a
    // polygon of the zone of a line that crosses itself or turns back on itself runs
    // over its own parts, and filling it would leave holes; and no buffer of any size
    // has to hold it. First the cells the line itself meets, then, around each
    // segment, the cells whose nearest point comes within the distance.
    BlockLine(line.data(), n, std::string(), TRectD());
    const double d = lineDistance;
    if (!(d > 0)) return;
    auto segmentDist = [](double px, double py, double ax, double ay, double bx, double by) {
        const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
        const double t = len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0) : 0.0;
        return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
    };
    for (int i = 0; i + 1 < n; i += 2) {
        const int j = std::min(i + 2, n - 2);
        const double ax = line[size_t(i)], ay = line[size_t(i) + 1], bx = line[size_t(j)], by = line[size_t(j) + 1];
        int r0 = 0, r1 = 0;
        if (!RowSpan(std::min(ay, by) - d - kEdgeSlack, std::max(ay, by) + d + kEdgeSlack, r0, r1)) continue;
        for (int r = r0; r <= r1; ++r) {
            const double north = rowEdge_[size_t(r)], south = rowEdge_[size_t(r) + 1];
            // The part of the segment within the distance of the row's band in y, and
            // the columns within the distance of it in x.
            double xLow = std::min(ax, bx), xHigh = std::max(ax, bx);
            if (ay != by) {
                double t0 = (south - d - ay) / (by - ay), t1 = (north + d - ay) / (by - ay);
                if (t0 > t1) std::swap(t0, t1);
                t0 = std::clamp(t0, 0.0, 1.0);
                t1 = std::clamp(t1, 0.0, 1.0);
                const double xa = ax + (bx - ax) * t0, xb = ax + (bx - ax) * t1;
                xLow = std::min(xa, xb);
                xHigh = std::max(xa, xb);
            }
            int c0 = 0, c1 = 0;
            if (!ColumnSpan(xLow - d - kEdgeSlack, xHigh + d + kEdgeSlack, c0, c1)) continue;
            std::vector<int>& row = grid[size_t(r)];
            for (int c = c0; c <= c1; ++c) {
                if (row[size_t(c)] == 0) continue;
                // The segment does not enter this cell (those are blocked already): its
                // distance is the least of its ends' distances from the rectangle and
                // the corners' distances from it.
                const double w = colEdge_[size_t(c)], e = colEdge_[size_t(c) + 1];
                auto rectDist = [&](double x, double y) {
                    return std::hypot(std::max({w - x, 0.0, x - e}), std::max({south - y, 0.0, y - north}));
                };
                double best = std::min(rectDist(ax, ay), rectDist(bx, by));
                const double corners[8] = {w, north, e, north, e, south, w, south};
                for (int k = 0; k < 8 && best > d; k += 2)
                    best = std::min(best, segmentDist(corners[k], corners[k + 1], ax, ay, bx, by));
                if (best <= d + kEdgeSlack) row[size_t(c)] = 0;
            }
        }
    }
}

void Tppoisk_set::BlockObject(TVObj& o, std::vector<double>& metric) {
    const std::string& code = o.Code.str();
    const int n = int(metric.size()) / 2 * 2;
    switch (o.Kind) {
        case kKindPoint:
        case kKindCondLine:
            BlockPoint(o);
            break;
        case kKindLine:
            if (IsPowerLine(o))
                BlockPowerLine(metric, code);
            else
                BlockLine(metric.data(), n, code, o.Bounds);
            break;
        case kKindArea:
        case kKindHole: {
            TRectD bounds = o.Bounds;
            if (n >= 2) PointsBounds(bounds, metric.data(), n);
            BlockArea(metric.data(), n, code, bounds);
            break;
        }
        default:
            break;
    }
}

void Tppoisk_set::BlockVector(TObj* node) {
    auto* vector = dynamic_cast<TMap*>(node);
    if (!vector) return;
    std::vector<double> metric;
    const TRectD& s = searchRect;
    for (int p = 0; p < vector->Size(); ++p) {
        auto* plane = dynamic_cast<TPlane*>(vector->At(p));
        if (!plane) continue;
        const std::string planeCode = plane->GetCode();
        if (!planeCode.empty() && static_cast<unsigned char>(planeCode[0]) > '8') continue;
        for (int i = 0; i < plane->Size(); ++i) {
            auto* o = dynamic_cast<TVObj*>(plane->At(i));
            if (!o || o->Deleted || o->MetricLength == 0) continue;
            // Every object whose bounds (a power line's grown by its zone) meet the
            // search rectangle is examined, whether or not a vertex lies inside.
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
    // The number the map gave on insertion stays: sites share the map's numbering with
    // its other objects.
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
    const double searchContour[10] = {rect.x1, rect.y1, rect.x1, rect.y2, rect.x2, rect.y2, rect.x2, rect.y1,
                                      rect.x1, rect.y1};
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
