// The sheet frame's geodetic outline from its sheet code, and the frame object.

#include <algorithm>
#include <cmath>

#include "geodesy/projections.h"
#include "import/sxf/qkonvsxf_f20m.h"

namespace {

// Anything but a digit counts as 0, so a blank or a letter in a numeric field raises no error.
int DigitAt(const char* c, int i) {
    return (c[i] >= '0' && c[i] <= '9') ? c[i] - '0' : 0;
}
// Reads n places as one decimal number; a non-digit still holds its place as 0, so "1-2" gives
// 102.
int NumberAt(const char* c, int i, int n) {
    int v = 0;
    for (int k = 0; k < n; ++k) v = v * 10 + DigitAt(c, i + k);
    return v;
}

// In each row n counts the distinct points of both edges, so (n / 2 - 1) * step must equal the
// sheet width in degrees: for 1:200 000 with t = 3, (7 - 1) * 0.5 = 3.
struct OutlineRow {
    int scale, t, n;
    double step;
};

// Point counts and longitude steps of the sheets whose north and south edges get
// intermediate points. A quadruple 1:500 000 sheet is 12 degrees wide: its 13 points an
// edge go 1 degree apart, so that the outline reaches its east edge.
const OutlineRow kOutline[] = {
    {25000, 4, 6, 0.25},   {50000, 2, 6, 0.25},   {50000, 4, 10, 0.25},  {100000, 1, 6, 0.25},
    {100000, 2, 10, 0.25}, {100000, 4, 18, 0.25}, {200000, 1, 10, 0.25}, {200000, 2, 18, 0.25},
    {200000, 3, 14, 0.5},  {500000, 1, 14, 0.5},  {500000, 2, 26, 0.5},  {500000, 4, 26, 1.0},
    {1000000, 1, 14, 1.0}, {1000000, 2, 26, 1.0}, {1000000, 4, 26, 2.0},
};

}  // namespace

// Decodes the sheet's north-west corner from the code, derives E and S from scale and t, and
// writes a closed ring of latitude, longitude pairs in degrees. nCorners leaves out the repeated
// closing point. On -1 points is empty and nCorners is 0, but axial may already be set.
int QKonvSXF_F20M::FrameCornersFromCode(const char* code, int scale, double& axial,
                                        TBoundedArray<double, 512>& points, int& nCorners) {
    points.clear();
    nCorners = 0;
    if (!code) return -1;
    // All 16 places must be filled, since the dotted form reads up to code[15]; the loop stops at
    // the first terminator and reads nothing beyond it.
    for (int i = 0; i < 16; ++i)
        if (code[i] == '\0') return -1;

    const bool dotted = code[1] == '.';
    // Field positions of the two forms.
    const int posRow = dotted ? 2 : 1, posColumn = dotted ? 4 : 2, pos100 = dotted ? 7 : 4,
              pos200 = dotted ? 8 : 5, pos500 = dotted ? 9 : 6, pos50 = dotted ? 11 : 7,
              pos25 = dotted ? 13 : 8;
    // t is how many sheet widths the sheet spans eastward; it stays 1 when the code gives none.
    int t = 1;
    if (dotted) {
        if (code[15] >= 'A' && code[15] <= 'D') t = code[15] - 'A' + 1;
    } else if (code[9] >= '1' && code[9] <= '4') {
        t = code[9] - '0';
    }
    int q25 = DigitAt(code, pos25), q10 = 0;
    if (dotted) {
        // One letter carries both quarter numbers here: 'G' has index 6, so q25 = 3 and q10 = 2.
        if (scale == 10000 && code[13] >= 'A' && code[13] <= 'P') {
            const int index = code[13] - 'A';
            q25 = index % 4 + 1;
            q10 = index / 4 + 1;
        }
    } else {
        q10 = DigitAt(code, 12);
    }

    // Column 37 gives W0 = 36 and axial 39. Columns 1 to 30 come out negative and are wrapped, so
    // column 1 starts at 180, not -180.
    const int column = NumberAt(code, posColumn, 2);
    double W0 = 6.0 * column - 186.0;
    if (W0 < 0.0) W0 += 360.0;
    axial = W0 + 3.0;

    // Row letters count in upper case whatever case the code has.
    char row = code[posRow];
    if (row >= 'a' && row <= 'z') row = char(row - 'a' + 'A');
    const int letter = (row >= 'A' && row <= 'Z') ? row - 'A' + 1 : 0;
    // N0 is the row's north edge: 'N' is letter 14 and gives 56, while a leading '1' counts rows
    // south from the equator, so 'A' gives 0.
    const double N0 = code[0] == '1' ? 4.0 - 4.0 * letter : 4.0 * letter;

    double N = N0, W = W0, E = 0.0, S = 0.0;
    // Sheets are numbered from 1, twelve to a row, each 1/3 by 1/2 degree: m = 27 gives r = 2, so
    // N = N0 - 2/3 and W = W0 + 1.
    auto grid100 = [&]() {
        const int m = NumberAt(code, pos100, 3);
        const int r = (m - 1) / 12;
        N = N0 - r / 3.0;
        W = W0 + (m - 1 - 12 * r) / 2.0;
    };
    switch (scale) {
        case 1000000:
            E = W + 6.0 * t;
            S = N - 4.0;
            break;
        case 500000: {
            const int h = DigitAt(code, pos500);
            if (h > 2) N = N0 - 2.0;
            if (h % 2 == 0) W = W0 + 3.0;
            E = W + 3.0 * t;
            S = N - 2.0;
            break;
        }
        // Six sheets to a row, each 2/3 by 1 degree: l = 20 gives r = 3, so N = N0 - 2 and W = W0
        // + 1.
        case 200000: {
            const int l = NumberAt(code, pos200, 2);
            const int r = (l - 1) / 6;
            N = N0 - r * 2.0 / 3.0;
            W = W0 + (l - 1 - 6 * r);
            E = W + t;
            S = N - 2.0 / 3.0;
            break;
        }
        case 100000:
            grid100();
            E = W + t / 2.0;
            S = N - 1.0 / 3.0;
            break;
        case 50000:
        case 25000:
        // Each finer scale quarters the sheet found so far, so the shifts of N and W add up. The
        // breaks must stay ahead of the next quarter digit, or a coarser sheet would be moved by
        // it.
        case 10000: {
            grid100();
            const int u = DigitAt(code, pos50);
            if (u == 3 || u == 4) N -= 1.0 / 6.0;
            if (u == 2 || u == 4) W += 1.0 / 4.0;
            E = W + t / 4.0;
            S = N - 1.0 / 6.0;
            if (scale == 50000) break;
            if (q25 == 3 || q25 == 4) N -= 1.0 / 12.0;
            if (q25 == 2 || q25 == 4) W += 1.0 / 8.0;
            E = W + t / 8.0;
            S = N - 1.0 / 12.0;
            if (scale == 25000) break;
            if (q10 == 3 || q10 == 4) N -= 1.0 / 24.0;
            if (q10 == 2 || q10 == 4) W += 1.0 / 16.0;
            E = W + t / 16.0;
            S = N - 1.0 / 24.0;
            break;
        }
        default:
            return -1;
    }

    // Narrow sheets get only their corners, clockwise from the south-west.
    if (scale == 10000 || (scale == 25000 && t < 4) || (scale == 50000 && t == 1)) {
        const double corners[10] = {S, W, N, W, N, E, S, E, S, W};
        for (double v : corners) points.push_back(v);
        nCorners = 4;
        return 0;
    }
    const OutlineRow* row100 = nullptr;
    for (const OutlineRow& r : kOutline)
        if (r.scale == scale && r.t == t) row100 = &r;
    if (!row100) return -1;  // no outline for this multiplicity
    // The ring runs from the south-west corner along the north edge eastward, then back along the
    // south edge. With n = 6 that is 1 + 3 + 2 points before the closing one.
    const int n = row100->n, half = n / 2;
    const double X = row100->step;
    points.push_back(S);
    points.push_back(W);
    for (int i = 0; i < half; ++i) {
        points.push_back(N);
        points.push_back(W + i * X);
    }
    for (int i = half - 1; i >= 1; --i) {
        points.push_back(S);
        points.push_back(W + i * X);
    }
    points.push_back(S);
    points.push_back(W);
    nCorners = n;
    return 0;
}

// Turns the frameRect outline into an output record. It fails with -1 before changing anything if
// there are fewer than two points.
int QKonvSXF_F20M::MakeFrameObject() {
    const int count = std::min<int>(nCorners + 1, int(frameRect.size() / 2));
    if (nCorners < 1 || count < 2) return -1;
    if (points.size() < size_t(2 * count)) points.resize(size_t(2 * count));
    const int projection = pasport.Projection;
    const double Z = ZoneOffset(axialMeridian);
    for (int i = 0; i < count; ++i) {
        if (projection == 1 || projection == 17) {
            double easting = frameRect[size_t(2 * i + 1)];
            // The zone offset comes off only where the easting carries it: with Z = 7000000,
            // 7412000 becomes 412000, while 412000 stays. These projections also swap each pair,
            // putting the easting first.
            if (easting >= Z - 500000.0) easting -= Z;
            points[size_t(2 * i)] = easting;
            points[size_t(2 * i + 1)] = frameRect[size_t(2 * i)];
        } else {
            points[size_t(2 * i)] = frameRect[size_t(2 * i)];
            points[size_t(2 * i + 1)] = frameRect[size_t(2 * i + 1)];
        }
    }
    nPoints = count;
    lenMOut = count * 16;
    // Needs points and nPoints filled in, and must precede the LastPoint assignments so that they
    // stand.
    FillExtentAndEnds();
    // The frame is a closed ring: its last point is its first.
    recOut.LastPoint[0] = points[0];
    recOut.LastPoint[1] = points[1];

    recOut.Code = 14000000;
    recOut.Kind = '2';
    recOut.Pad13 = {'2', '1', '\0'};  // class digit '2', closed '1', frame contact 0
    recOut.ColourIndex = 0;
    recOut.Pad17 = {'0', '0', '0'};
    ClearRecordLinks();
    recOut.SignNumber = 1;
    recOut.LibraryKind = 0;
    recOut.MinDetail = 0;

    // The corner items need nCorners + 1 points in both arrays.
    const bool geoWhole = frameGeo.size() >= size_t(2 * count);
    static const double kNone[2] = {0.0, 0.0};
    // A frameGeo that is too short is not used in part: all its values are then passed as zeros.
    std::vector<double> geo(geoWhole ? frameGeo.data() : kNone,
                            geoWhole ? frameGeo.data() + 2 * count : kNone + 2);
    geo.resize(size_t(2 * count), 0.0);
    lenSemOut = FormatFrameCorners(*this, geo.data(), frameRect.data(), 2 * (count - 1), semOut);
    return 0;
}
