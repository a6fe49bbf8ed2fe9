#pragma once
// The topographic sheets of one scale that an area touches.
//
// The area is a closed outline of geodetic points in arc seconds; the result is the
// list of 16-character sheet codes (the layout of NomenclatureFromGeo) of every sheet
// whose frame overlaps it. The cover names every sheet as the nomenclature functions
// do, the paired, tripled and quadrupled sheets of the polar rows included.

#include <string>
#include <vector>

// One outline point: latitude (north positive) and longitude (east), arc seconds.
struct TCoverPoint {
    double Lat = 0.0;
    double Lon = 0.0;
};

// One cell of a sub-sheet table: its number and its span in arc seconds relative to the
// south-west corner of the parent sheet.
struct TSheetCell {
    int Number = 0;
    double LatFrom = 0.0;
    double LonFrom = 0.0;
    double LatTo = 0.0;
    double LonTo = 0.0;
};

class TSheetCover {
public:
    TSheetCover() = default;
    ~TSheetCover() = default;

    // Appends the codes of the sheets of `scale` (1000000, 500000, 250000, 200000,
    // 100000, 50000, 25000 or 10000) that the outline touches. The caller keeps
    // latitudes within 84 degrees and longitudes at most 1296000 ("); the outline is
    // copied. Any other scale appends nothing.
    void CoverRegion(const std::vector<TCoverPoint>& outline, int scale);

    // The result list, in the order found; the caller clears it between scales.
    std::vector<std::string> Codes;

    // The sub-sheet table of one level: `level` is the scale of the parts (500000,
    // 250000, 200000, 100000, 50000, 25000 or 10000), `band` the band type 1 to 4.
    // Rows run from the pole side of the parent down, columns from west to east;
    // numbers start at 1 and grow by the band's increment. Empty for a level or band
    // without a table.
    static std::vector<TSheetCell> BuildTable(int level, int band);

private:
    void ExamineQuarter(const std::vector<TCoverPoint>& part, bool south, int scale);
    void SearchInside(char* code, const double cell[4], bool south, int scale, int band);
    void SearchBelow100000(char* code, double lat0, double lon0, int level, int scale, int band,
                           const std::vector<double>& outline);

    // Flat x = longitude, y = latitude rings of the quarter being examined: absolute
    // latitudes (the test outline) and signed latitudes (southern sub-sheets).
    std::vector<double> testOutline_;
    std::vector<double> signedOutline_;
};
