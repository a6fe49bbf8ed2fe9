#pragma once
// The reckoning of topographic map stock for accumulation areas: the sheets of the five
// scales 1:50 000 to 1:1 000 000 that each outlined area touches, the copies to hold,
// and the HTML report "Расчет запаса топографических карт". Sheets counted for an
// earlier area are counted again only when a later area asks for more copies.
//
// The dialog QEnterReg (regions/ui) is a thin form over this: its table is the six rows
// below (column 0 copies per sheet, column 1 percentage).

#include <QString>

#include <array>
#include <map>
#include <utility>
#include <vector>

class TMap;
class TParamMap;

class TZapasReckoning {
public:
    using Point = std::pair<double, double>;  // x, y (or B, L)

    // Rows 0-4: the scales 1:50 000 to 1:1 000 000 (keys 5 down to 1); row 5: the
    // coordinate catalogues.
    static constexpr int kRows = 6;
    static constexpr int kScaleRows = 5;
    static constexpr int kScales[kScaleRows] = {50000, 100000, 200000, 500000, 1000000};
    static int KeyOfRow(int row) { return 5 - row; }

    TZapasReckoning();

    // A preset: every row's percentage and need (NormZapas x factor), written into the
    // table as text, and the colour of the next area object.
    void Preset(int percent, double factor, int color);
    // The text the other cell of an edited row takes, keeping the two in proportion; false
    // when it stays as it is (a value, need or percentage of 0 has no proportion).
    bool ChangeText(int row, int column, const QString& text, QString& other) const;

    // The outline of an oval (ModeReg 1) or sector (ModeReg 2) from its entered points:
    // centre, a point of the rim and, for a sector, a point on its other side. Empty
    // when there are too few points (an oval needs 2, a sector 3).
    static std::vector<Point> BuildShapeOutline(const std::vector<Point>& points, int mode);
    // The direction of (dx, dy) in degrees, 0 to 360; -1 for a zero vector.
    static double Direction(double dx, double dy);
    // The angle at v from the direction of b to that of a, 0 to 360 degrees.
    static double TurnAngle(const Point& a, const Point& v, const Point& b);

    // An outline finished on the map (scene coordinates of the main map): shaped by
    // ModeReg, turned into geodetic points and reckoned. False when it is refused (too
    // few points). `geo` receives the geodetic points.
    bool FinishReg(const std::vector<Point>& scenePoints, const TParamMap& mainMap);
    // Adds the area object "Район накопления" (code 94400000, an area drawn as a line in
    // ColorReg) of an outline in scene coordinates to MapVirt's plane "9T000000",
    // stored in the map. The new object, or null without MapVirt.
    class TVObj* CreateRegionObject(std::vector<Point> points);
    // Reckons one area from its geodetic points (B, L in radians) and writes its part of
    // the report (the head first).
    void CalcZapasTK(const std::vector<Point>& geo);
    // Appends a part of the report: 0 the head, n > 0 area n, negative the closing part.
    void WriteZapasReport(int part);

    // Copies per row at 100 %.
    std::array<double, kRows> NormZapas{};
    // The table: column 0 copies per sheet, column 1 percentage, as the dialog shows them.
    std::array<std::array<QString, 2>, kRows> Table;
    // The vertical header texts of the scale rows (the report's column titles).
    std::array<QString, kScaleRows> RowTitles;

    // The map that receives the area objects (borrowed); null: none is made.
    TMap* MapVirt = nullptr;

    std::map<QString, int> SheetNeed;
    std::multimap<int, QString> SheetsByScale;
    int ColorReg = 12;
    int ModeReg = 0;
    std::array<double, kRows> Need{};
    std::array<double, kRows> Percent{};
    QString ReportText;
    int RegionCount = 0;
    std::array<int, kRows> TotalReg{};
    std::array<int, kRows> TotalAll{};
    std::array<int, kScaleRows> CountNom{};
};
