#include "mapbound/tsheetcover.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geodesy/nomenclature.h"
#include "geodesy/projections.h"
#include "model/geometry.h"

namespace {

constexpr double kRowSec = 14400.0;      // 4 degrees
constexpr double kColSec = 21600.0;      // 6 degrees
constexpr double kFullTurnSec = 1296000.0;
constexpr int kRows = 22;                // A to V
constexpr int kColumns = 60;

using Ring = std::vector<TCoverPoint>;

// Keeps the part of a ring where side(p) >= 0; points on the dividing line belong to
// both sides, and the crossing of an edge is put exactly on the line.
template <typename Side, typename Cut>
Ring ClipRing(const Ring& in, Side side, Cut cut) {
    Ring out;
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const TCoverPoint& s = in[(i + n - 1) % n];
        const TCoverPoint& e = in[i];
        const double fs = side(s), fe = side(e);
        if (fe >= 0.0) {
            if (fs < 0.0 && fe > 0.0) out.push_back(cut(s, e, fs / (fs - fe)));
            out.push_back(e);
        } else if (fs > 0.0) {
            out.push_back(cut(s, e, fs / (fs - fe)));
        }
    }
    return out;
}

Ring ClipLongitude(const Ring& in, bool west) {
    return ClipRing(
        in, [west](const TCoverPoint& p) { return west ? -p.Lon : p.Lon; },
        [](const TCoverPoint& s, const TCoverPoint& e, double t) {
            return TCoverPoint{s.Lat + (e.Lat - s.Lat) * t, 0.0};
        });
}

Ring ClipLatitude(const Ring& in, bool south) {
    return ClipRing(
        in, [south](const TCoverPoint& p) { return south ? -p.Lat : p.Lat; },
        [](const TCoverPoint& s, const TCoverPoint& e, double t) {
            return TCoverPoint{0.0, s.Lon + (e.Lon - s.Lon) * t};
        });
}

// Closes a flat x, y ring (x longitude, y latitude) after merging runs of equal points.
void CloseFlat(std::vector<double>& flat) {
    std::vector<double> merged;
    merged.reserve(flat.size() + 2);
    for (size_t i = 0; i + 1 < flat.size(); i += 2) {
        const size_t m = merged.size();
        if (m >= 2 && merged[m - 2] == flat[i] && merged[m - 1] == flat[i + 1]) continue;
        merged.push_back(flat[i]);
        merged.push_back(flat[i + 1]);
    }
    const size_t m = merged.size();
    if (m >= 4 && (merged[0] != merged[m - 2] || merged[1] != merged[m - 1])) {
        merged.push_back(merged[0]);
        merged.push_back(merged[1]);
    }
    flat.swap(merged);
}

// Whether the rectangle lat0..lat1 by lon0..lon1 touches the closed outline (x
// longitude, y latitude): a corner inside, all corners on the border, an outline point
// inside the rectangle, the outline lying on the rectangle's border, or crossing edges.
bool Touches(double lat0, double lon0, double lat1, double lon1, const std::vector<double>& outline) {
    const int count = static_cast<int>(outline.size());
    if (count < 4) return false;
    const double corners[8] = {lon0, lat0, lon0, lat1, lon1, lat1, lon1, lat0};
    int onBorder = 0;
    for (int i = 0; i < 8; i += 2) {
        const int where = PointInPolygon(outline.data(), &count, corners[i], corners[i + 1]);
        if (where == 1) return true;
        if (where == 0) ++onBorder;
    }
    if (onBorder == 4) return true;

    const double cell[10] = {lon0, lat0, lon0, lat1, lon1, lat1, lon1, lat0, lon0, lat0};
    const int cellCount = 10;
    bool allOnBorder = true;
    for (int i = 0; i + 2 < count; i += 2) {
        const int where = PointInPolygon(cell, &cellCount, outline[i], outline[i + 1]);
        if (where == 1) return true;
        if (where != 0) allOnBorder = false;
    }
    if (allOnBorder) return true;

    double at[2];
    for (int c = 0; c < 8; c += 2) {
        const TRectD side(cell[c], cell[c + 1], cell[c + 2], cell[c + 3]);
        for (int i = 0; i + 3 < count; i += 2) {
            const TRectD edge(outline[i], outline[i + 1], outline[i + 2], outline[i + 3]);
            if (SegmentsCross(side, edge, at)) return true;
        }
    }
    return false;
}

// Column name of the 6-degree column starting at `lon` ("): 31 to 60 east of
// Greenwich up to 180 degrees, 1 to 30 beyond.
int ColumnName(double lon) {
    int index = static_cast<int>(lon / kColSec);
    index = std::clamp(index, 0, kColumns - 1);
    return index < 30 ? index + 31 : index - 29;
}

void PutDigits(std::string& code, int pos, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        code[pos + i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// Width of a 1:1000000-level cell ("): the column span that one sheet of the scale and
// band takes, aligned to the same column groups as NomenclatureFromGeo.
double CellWidth(int scale, int band) {
    if (scale == 1000000) return band == 2 ? 2 * kColSec : band == 4 ? 4 * kColSec : kColSec;
    if (scale == 500000 && band == 4) return 2 * kColSec;
    return kColSec;
}

// Band of the table of `level` used when covering at `scale` in a row of `band`.
int TableBand(int level, int scale, int band) {
    switch (level) {
        case 100000:
            if (scale == 100000) return band;
            if (scale == 50000) return band == 4 ? 2 : 1;
            return 1;
        case 50000:
            if (scale == 50000) return band;
            if (scale == 25000) return band <= 2 ? 1 : band;
            return 1;
        case 25000:
            if (scale == 25000) return band;
            return band <= 2 ? 1 : band;
        default:
            return band;
    }
}

int MirrorNumber(const std::vector<TSheetCell>& table, const TSheetCell& cell) {
    for (const TSheetCell& other : table)
        if (other.LonFrom == cell.LonFrom && other.LonTo == cell.LonTo && other.LatTo == kRowSec - cell.LatFrom)
            return other.Number;
    return cell.Number;
}

double RadToSec(double rad) {
    return std::round(rad * kDegPerRad * 3600.0);
}

}  // namespace

std::vector<TSheetCell> TSheetCover::BuildTable(int level, int band) {
    struct Layout {
        int Level;
        double ParentLat, ParentLon, RowStep;
        double ColStep[4];
        int Increment[4];
    };
    static const Layout kLayouts[] = {
        {500000, 14400, 21600, 7200, {10800, 21600, 0, 43200}, {1, 2, 0, 2}},
        {250000, 14400, 21600, 3600, {5400, 10800, 0, 21600}, {1, 2, 0, 4}},
        {200000, 14400, 21600, 2400, {3600, 7200, 10800, 0}, {1, 2, 3, 0}},
        {100000, 14400, 21600, 1200, {1800, 3600, 0, 7200}, {1, 2, 0, 4}},
        {50000, 1200, 1800, 600, {900, 1800, 0, 3600}, {1, 2, 0, 2}},
        {25000, 600, 900, 300, {450, 900, 0, 1800}, {1, 2, 0, 2}},
        {10000, 300, 450, 150, {225, 450, 0, 900}, {1, 2, 0, 2}},
    };
    std::vector<TSheetCell> table;
    if (band < 1 || band > 4) return table;
    for (const Layout& l : kLayouts) {
        if (l.Level != level) continue;
        const double colStep = l.ColStep[band - 1];
        const int increment = l.Increment[band - 1];
        if (colStep <= 0.0) return table;
        const int rows = static_cast<int>(l.ParentLat / l.RowStep);
        int number = 1;
        for (int r = 0; r < rows; ++r) {
            const double latTo = l.ParentLat - r * l.RowStep;
            for (double lon = 0.0; lon < l.ParentLon; lon += colStep) {
                table.push_back({number, latTo - l.RowStep, lon, latTo, lon + colStep});
                number += increment;
            }
        }
    }
    return table;
}

void TSheetCover::CoverRegion(const std::vector<TCoverPoint>& outline, int scale) {
    static const int kScales[] = {1000000, 500000, 250000, 200000, 100000, 50000, 25000, 10000};
    if (std::find(std::begin(kScales), std::end(kScales), scale) == std::end(kScales)) return;
    Ring ring;
    ring.reserve(outline.size());
    for (const TCoverPoint& p : outline) {
        if (!std::isfinite(p.Lat) || !std::isfinite(p.Lon)) return;
        if (!ring.empty() && ring.back().Lat == p.Lat && ring.back().Lon == p.Lon) continue;
        ring.push_back(p);
    }
    if (ring.size() > 1 && ring.front().Lat == ring.back().Lat && ring.front().Lon == ring.back().Lon)
        ring.pop_back();
    if (ring.size() < 2) return;

    // Quarters by the signs of the coordinates; the equator and the prime meridian
    // belong to both sides, so an outline across them is cut into pieces that share
    // their border points.
    const Ring west = ClipLongitude(ring, true);
    const Ring east = ClipLongitude(ring, false);
    ExamineQuarter(ClipLatitude(west, false), false, scale);
    ExamineQuarter(ClipLatitude(east, false), false, scale);
    ExamineQuarter(ClipLatitude(west, true), true, scale);
    ExamineQuarter(ClipLatitude(east, true), true, scale);
}

void TSheetCover::ExamineQuarter(const Ring& part, bool south, int scale) {
    if (part.size() < 2) return;
    double maxLon = part[0].Lon;
    for (const TCoverPoint& p : part) maxLon = std::max(maxLon, p.Lon);

    // Test outlines: western longitudes raised by a full turn (the prime meridian too,
    // when it is the quarter's eastern edge), latitudes absolute or signed.
    testOutline_.clear();
    signedOutline_.clear();
    for (const TCoverPoint& p : part) {
        double lon = p.Lon;
        if (lon < 0.0 || (lon == 0.0 && maxLon == 0.0)) lon += kFullTurnSec;
        testOutline_.push_back(lon);
        testOutline_.push_back(std::fabs(p.Lat));
        signedOutline_.push_back(lon);
        signedOutline_.push_back(p.Lat);
    }
    CloseFlat(testOutline_);
    CloseFlat(signedOutline_);
    if (testOutline_.size() < 6) return;

    double latLo = testOutline_[1], latHi = latLo, lonLo = testOutline_[0], lonHi = lonLo;
    for (size_t i = 0; i + 1 < testOutline_.size(); i += 2) {
        lonLo = std::min(lonLo, testOutline_[i]);
        lonHi = std::max(lonHi, testOutline_[i]);
        latLo = std::min(latLo, testOutline_[i + 1]);
        latHi = std::max(latHi, testOutline_[i + 1]);
    }
    latLo = std::floor(latLo);
    latHi = std::ceil(latHi);
    lonLo = std::floor(lonLo);
    lonHi = std::ceil(lonHi);
    if (latLo >= latHi || lonLo >= lonHi) return;

    const int rowFirst = std::clamp(static_cast<int>(std::floor(latLo / kRowSec)), 0, kRows - 1);
    const int rowLast = std::clamp(static_cast<int>(std::ceil(latHi / kRowSec)) - 1, rowFirst, kRows - 1);
    const int colFirst = std::clamp(static_cast<int>(std::floor(lonLo / kColSec)), 0, kColumns - 1);
    const int colLast = std::clamp(static_cast<int>(std::ceil(lonHi / kColSec)) - 1, colFirst, kColumns - 1);

    for (int row = rowFirst; row <= rowLast; ++row) {
        const double rowLat = row * kRowSec;
        const int band = rowLat < 216000.0 ? 1 : rowLat < 273600.0 ? 2 : (scale == 200000 ? 3 : 4);
        const double width = CellWidth(scale, band);
        // A wide cell starts at the western edge of its column group, so that it
        // carries the group's name as NomenclatureFromGeo gives it.
        const double lonStart = std::floor(colFirst * kColSec / width) * width;
        const double lonEnd = (colLast + 1) * kColSec;
        for (double lon = lonStart; lon < lonEnd; lon += width) {
            std::string code(16, '0');
            code[0] = south ? '1' : '0';
            code[1] = static_cast<char>('A' + row);
            PutDigits(code, 2, ColumnName(lon), 2);
            code[9] = static_cast<char>('0' + band);
            if (!Touches(rowLat, lon, rowLat + kRowSec, lon + width, testOutline_)) continue;
            if (scale == 1000000) {
                Codes.push_back(code);
                continue;
            }
            const double cell[4] = {rowLat, lon, rowLat + kRowSec, lon + width};
            SearchInside(code.data(), cell, south, scale, band);
        }
    }
}

void TSheetCover::SearchInside(char* code, const double cell[4], bool south, int scale, int band) {
    const int level = scale >= 200000 ? scale : 100000;
    const std::vector<TSheetCell> table = BuildTable(level, TableBand(level, scale, band));
    for (const TSheetCell& e : table) {
        if (e.Number == 0) continue;
        // Sub-sheets are shrunk by one second, so that an outline merely touching a
        // sheet's edge from outside does not list it.
        if (!Touches(cell[0] + e.LatFrom + 1, cell[1] + e.LonFrom + 1, cell[0] + e.LatTo - 1,
                     cell[1] + e.LonTo - 1, testOutline_))
            continue;
        // The tables are laid out for the north; a southern sheet takes the number of
        // the entry mirrored about the middle of the row.
        const int number = south ? MirrorNumber(table, e) : e.Number;
        std::string sheet(code, 16);
        switch (level) {
            case 500000:
                sheet[4] = '5';
                sheet[5] = '0';
                sheet[6] = static_cast<char>('0' + number);
                break;
            case 250000:
                sheet[4] = 'K';
                PutDigits(sheet, 5, number, 2);
                break;
            case 200000:
                sheet[4] = '2';
                PutDigits(sheet, 5, number, 2);
                break;
            default:
                PutDigits(sheet, 4, number, 3);
                break;
        }
        if (level == scale) {
            Codes.push_back(sheet);
            continue;
        }
        double lat0 = cell[0] + e.LatFrom, lon0 = cell[1] + e.LonFrom;
        if (south) {
            // The renumbered sheet's own corner, in signed latitudes.
            int count = 0;
            double points[2 * kMaxSheetCornerPoints];
            double axial = 0.0;
            if (SheetCornersFromNomenclature(sheet.c_str(), 100000, count, points, axial) != 0 || count < 1)
                continue;
            lat0 = RadToSec(points[0]);
            lon0 = RadToSec(points[1]);
        }
        SearchBelow100000(sheet.data(), lat0, lon0, 50000, scale, band, south ? signedOutline_ : testOutline_);
    }
}

void TSheetCover::SearchBelow100000(char* code, double lat0, double lon0, int level, int scale, int band,
                                    const std::vector<double>& outline) {
    const std::vector<TSheetCell> table = BuildTable(level, TableBand(level, scale, band));
    const int pos = level == 50000 ? 7 : level == 25000 ? 8 : 12;
    for (const TSheetCell& e : table) {
        if (e.Number == 0) continue;
        if (!Touches(lat0 + e.LatFrom + 1, lon0 + e.LonFrom + 1, lat0 + e.LatTo - 1, lon0 + e.LonTo - 1, outline))
            continue;
        std::string sheet(code, 16);
        sheet[pos] = static_cast<char>('0' + e.Number);
        if (level == 10000) {
            sheet[10] = '0';
            sheet[11] = '0';
        }
        if (level == scale) {
            Codes.push_back(sheet);
            continue;
        }
        SearchBelow100000(sheet.data(), lat0 + e.LatFrom, lon0 + e.LonFrom, level == 50000 ? 25000 : 10000, scale,
                          band, outline);
    }
}
