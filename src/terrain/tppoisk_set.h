#pragma once
// The landing-site search over a rectangle of the window's main map: a grid of
// site-sized cells from the rectangle's north-west corner, cells blocked by the map's
// obstructing objects (points, lines, areas that are not permitted land cover, power
// lines with a buffer zone), a slope check at each free cell's north-west corner over
// the relief matrices, and one area object per accepted cell in the output plane.
//
// The grid's column edges are made by repeated addition of the site length to x1, its
// row edges by repeated subtraction of the site width from y2, and kept: every cell
// contour, the cell look-up and the blocking use the same edges.

#include <QVector>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "model/trectd.h"

class ParamSearchArea;
class TMtr;
class TObj;
class TPlane;
class TUserPrompter;
class TVObj;

// Codes of the land-cover classes offered in the parameter dialog, with their names as
// shown; the first kSiteClassesTicked start ticked.
struct TSiteClass {
    const char* code;
    const char* name;
};
constexpr int kSiteClassCount = 32;
constexpr int kSiteClassesTicked = 12;
extern const std::array<TSiteClass, kSiteClassCount> SiteClassTable;

// The search parameters the dialog gives.
struct TSiteParams {
    double siteLength = 200.0;
    double siteWidth = 200.0;
    double slopeLimit = 2.0;  // degrees
    double lineDistance = 100.0;
    std::vector<std::string> classCodes;  // ticked classes in table order
};

class Tppoisk_set {
public:
    Tppoisk_set(TObj* map, QVector<TMtr*>* matrices, TUserPrompter* prompter = nullptr);
    virtual ~Tppoisk_set();

    // The whole search: the dialog, then the grid built and blocked, the slopes checked
    // and the sites written into the plane. 0; nothing happens when the dialog is
    // cancelled.
    int Run(const TRectD& rect, TPlane* plane);
    // The search after the dialog: the number of sites made.
    int Search(const TRectD& rect, const TSiteParams& params, TPlane* plane);

    // The grid over the rectangle with every cell free.
    void SetGrid(const TRectD& rect, double length, double width);
    int BlockByMap(TObj* map);
    // The cell holding (x, y), a point on an edge belonging to the northern or western
    // cell; on success row and column are set and x, y become the cell's north-west
    // corner. False (nothing changed) when no cell holds the point.
    bool CellOf(double& x, double& y, int& row, int& column) const;
    // The same by testing every cell contour in turn, kept to check the arithmetic.
    bool CellOfScan(double& x, double& y, int& row, int& column) const;
    // The part of the search rectangle to examine for an object with bounds box (left,
    // top, right, bottom as x min, y max, x max, y min); answers the case 1, 2 or 3.
    int ClipToSearchRect(const TRectD& box, double& left, double& top, double& right, double& bottom) const;
    void BlockPoint(const TVObj& object);
    // Flat x, y arrays with their count in doubles.
    void BlockLine(const double* points, int count, const std::string& code, const TRectD& box);
    void BlockArea(const double* points, int count, const std::string& code, const TRectD& box);
    // The contour of cell (row, column): north-west, north-east, south-east, south-west,
    // north-west.
    void CellContour(int row, int column, double out[10]) const;
    // Appends one site object with the plane's next number; the object.
    static TVObj* MakeSite(const double* points, int count, TPlane* plane);
    // Whether an object's code occurs within one of the codes, letter case ignored (an
    // eight-digit code matches an equal one only).
    static bool CodeMatches(const std::string& code, const char* const* codes, int count);
    bool IsPermittedClass(const std::string& code) const;
    // The rows whose closed band meets [yLow, yHigh] and the columns whose closed band
    // meets [xLow, xHigh], as first and last index; false when none. A value on the edge
    // between two rows (columns) meets both.
    bool RowSpan(double yLow, double yHigh, int& first, int& last) const;
    bool ColumnSpan(double xLow, double xHigh, int& first, int& last) const;

    // Grid and fields.
    int nCols = 0;
    int nRows = 0;
    std::vector<std::vector<int>> grid;  // 1 free, 0 blocked
    TObj* map = nullptr;
    QVector<TMtr*>* matrices = nullptr;
    double siteLength = 0.0;
    double siteWidth = 0.0;
    int nextNumber = 1;
    TRectD searchRect;
    int classCount = 0;
    char classCodes[32][9] = {};
    double lineDistance = 0.0;
    double slopeLimit = 0.0;
    // The last relief answer of the search (2 flat, 0 slope read, -41 no data).
    int lastRelief = 2;
    // Counted for the benchmark: objects whose metric was read, point-in-polygon calls.
    long long examinedObjects = 0;
    long long pointInPolygonCalls = 0;

    // How the parameter dialog is run: its answer as QDialog::exec gives it. Tests put
    // a function that fills and presses the dialog; null runs it modally.
    static std::function<int(ParamSearchArea*)>& DialogRunner();

protected:
    // The dialog; false when it was cancelled.
    virtual bool AskParams(TSiteParams& params);

private:
    void BlockVector(TObj* map);
    void BlockObject(TVObj& object, std::vector<double>& metric);
    void BlockPowerLine(std::vector<double>& line, const std::string& code);
    void BlockCell(int row, int column) { grid[size_t(row)][size_t(column)] = 0; }
    // The cells an object's walk visits: from the cell of its clipped box's north-west
    // corner, rows [firstRow, endRow) and columns [firstColumn, endColumn).
    struct TCellWalk {
        int firstRow = 0, endRow = 0, firstColumn = 0, endColumn = 0;
    };
    // The walk over the box clipped to the search rectangle; an area's walk takes one row
    // more to the south and one column more to the east. False when no cell holds the
    // clip's north-west corner.
    bool StartWalk(const TRectD& box, bool area, TCellWalk& walk) const;
    // Blocks the free cells of the walk near the part from (x1, y1) to (x2, y2) for which
    // test(row, column) answers true.
    template <typename Test>
    void ForCellsNear(const TCellWalk& walk, double x1, double y1, double x2, double y2, Test test);
    int SlopeCheck(double x, double y, double* slope);

    TUserPrompter* prompter_ = nullptr;
    std::vector<double> colEdge_;  // nCols + 1 x values, west to east
    std::vector<double> rowEdge_;  // nRows + 1 y values, north to south
};
