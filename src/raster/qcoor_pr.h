#pragma once
// Reader of a reference file ".itc" and the conversion of source points (image pixels with the binding
// dialogs' blocks) to target points (longitude and latitude in degrees) through it.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/qsolvem.h"
#include "raster/trepointblock.h"

class QCoor_Pr : public QSolveM {
public:
    explicit QCoor_Pr(const QString& path);
    ~QCoor_Pr() override;
    QCoor_Pr(const QCoor_Pr&) = delete;
    QCoor_Pr& operator=(const QCoor_Pr&) = delete;

    // Reads the reference file. 1 read; -1 the file does not open or a section is short (the trailer
    // included); -4 out of memory; -9 the file is not a sound reference file: point count outside 0..250,
    // triangle count below 1 or above 3 x point count, negative band count, counts whose sections the file
    // cannot hold, a triangle index or band entry out of range, or degree 3 without cubic coefficients.
    int ReadRefFile();

    // Converts the source point `in` to the target point `out`: the block's polynomial, corrected inside
    // the triangle of reference points that holds the point so that the conversion passes through the
    // reference points. With the dialogs' blocks a pixel goes in and (longitude, latitude) in degrees
    // comes out. Before a successful ReadRefFile the point is passed through unchanged.
    void PixelToGeo(const double in[2], double out[2]) const;
    // The same for count points, in and out holding (x, y) pairs: each result bit for bit
    // that of PixelToGeo, the geographic projection of the points worked in batches.
    void PixelToGeo(const double* in, double* out, size_t count) const;

    // The triangle whose correction applies at the source point (x, y) in fit coordinates (the pixel, or
    // its projection for a block of direction 2): the first one holding the point in the search order of
    // the bands; -1 for none or before a successful ReadRefFile.
    int32_t FindTriangle(double x, double y) const;

    const TRepPointBlock* Block() const { return block.get(); }
    const QString& Path() const { return path; }
    const std::vector<int32_t>& Triangles() const { return triangles; }
    const std::vector<double>& FitPoints() const { return fitPoints; }
    const std::vector<TRefBand>& Bands() const { return bands; }
    const std::vector<std::vector<int32_t>>& BandLists() const { return bandLists; }
    // The twenty cubic coefficients of the file's trailer, or null when it has none.
    const double* Cubic() const { return cubic.empty() ? nullptr : cubic.data(); }

private:
    int ReadSections();

    std::unique_ptr<TRepPointBlock> block;
    QString path;
    std::vector<int32_t> triangles;  // three point indices per triangle
    std::vector<double> fitPoints;   // fitted X, Y per point
    std::vector<TRefBand> bands;
    std::vector<std::vector<int32_t>> bandLists;
    std::vector<double> cubic;
    // Fit coordinates of the points, computed once at reading so a conversion projects nothing but its input.
    std::vector<double> srcFit;  // x, y per point
    std::vector<double> dstFit;  // x, y per point
    bool ready = false;

    // The correction's constants of each triangle, worked out once at reading.
    struct TriangleFit {
        bool usable = false;  // false: the fitted triangle is degenerate
        double f0x, f0y;      // F0
        double t0x, t0y;      // T0
        double ax, bx, ay, by;  // the affine map's matrix: T = T0 + M (P - F0)
    };

    // The triangles in the order the conversion searches them (bands from the last,
    // each band's list from its last entry), in a grid of cells over their bounds: a
    // point is tested only against the triangles whose bounds hold it, and those that
    // are too thin to bound safely, in search order. Each entry carries its triangle's
    // correction, so that a point finds what it needs in the memory its search has just
    // read.
    struct SearchEntry {
        double lower, upper;        // the band's bounds in x
        double x0, y0, x1, y1, x2, y2;  // the triangle's corners in source fit coordinates
        int32_t triangle;
        TriangleFit fit;
    };
    // In search order, then one entry that stands for no triangle.
    std::vector<SearchEntry> searchOrder;
    std::vector<int32_t> cellFirst, thinEntries;
    // The places in searchOrder of each cell's entries, in search order. A cell that its
    // first entry covers whole (with the margin of the corner tests) lists that entry alone.
    std::vector<int32_t> cellEntries;
    double gridX0 = 0.0, gridY0 = 0.0, gridX1 = 0.0, gridY1 = 0.0, cellW = 1.0, cellH = 1.0, cellInvW = 1.0, cellInvH = 1.0;
    int gridNx = 0, gridNy = 0;
    void BuildSearchGrid();
    static bool ApplyCorrection(const TriangleFit& f, double& X, double& Y);
    // The entry whose triangle holds the point, or the closing entry that holds none.
    const SearchEntry& SearchTriangle(double x, double y) const;
    // The fit coordinates (X, Y) of the source point: the polynomial, corrected in its
    // triangle.
    void FitValue(const double in[2], double& X, double& Y) const;

    // The block's polynomial, laid out once at reading.
    TRefPolynomial polynomial;
    bool projectIn = false;   // the source is (longitude, latitude) in degrees
    bool projectOut = false;  // the target goes back to (longitude, latitude) in degrees
};
