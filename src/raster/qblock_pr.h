#pragma once
// Fit of the polynomial transformation between the reference points of a block, its residuals, the
// triangulation of the points and the writing of the reference file ".itc".

#include <QString>
#include <cstdint>
#include <vector>

#include "raster/qsolvem.h"
#include "raster/trepointblock.h"

// Puts the frame points of a raster map sheet's block (its leading FramePointCount points) in
// order round the frame, clockwise on the ground as the triangulation takes them, the first
// point staying first: the corners of a sheet are known by their coordinates, whatever order
// they were entered in (NW, NE, SW, SE crosses the frame and leaves nothing to triangulate).
// A frame that already runs round clockwise keeps its order. `former[i]` is the index the
// point now at i had. False, with the block untouched and `former` empty, for a block that
// is no raster map or has fewer than 3 frame points, or a frame point not finite on the ground.
bool OrderFrameRound(TRepPointBlock& block, std::vector<int32_t>& former);

class QBlock_Pr : public QSolveM {
public:
    explicit QBlock_Pr(const QString& path);
    ~QBlock_Pr() override;
    QBlock_Pr(const QBlock_Pr&) = delete;
    QBlock_Pr& operator=(const QBlock_Pr&) = delete;

    // Fits, stores the result in the block and writes the reference file.
    // 1 fitted and written; -3 the block cannot be fitted (a raster map with fewer than 3 frame points,
    // fewer than 3 or more than 250 points, a degree outside 0..3, all source or all target positions
    // coincident, a coordinate that is not finite), nothing changed; -4 out of memory; otherwise the
    // result of WriteRefFile.
    int Fit();
    // The block's polynomial at source fit point (x, y); degree 3 takes its coefficients from `cubic`.
    void Evaluate(double x, double y, double out[2]) const;
    // sqrt(sum d_i^2 / n) over the residuals of the block's points.
    double RmsError() const;
    // Distance between each point's target fit position and the polynomial at its source fit position.
    void Residuals(std::vector<double>& out) const;

    // Triangulates the points and writes the reference file at `path` through a temporary file, so
    // that a failure keeps the file that was there. 1 written; -1 the file cannot be written; -3 the
    // block cannot be triangulated (point count outside 0..250, negative band count); -4 out of memory;
    // -9 no triangle was found (the reader would refuse the file).
    int WriteRefFile();
    // Fills `triangles` and the block's TriangleCount. 1, or -4.
    int Triangulate();
    // One pass of the apex search over the open edges, appending the triangles found.
    void TriangulateFromEdges();
    // The apex for an open edge, or -1.
    int FindApex(int32_t edge);
    // Records the two other sides of the new triangle on `edge` with apex `apex`.
    void AddTriangleEdges(int32_t edge, int32_t apex);

    // Triangles of the last triangulation, three point indices each (edge first point, edge second
    // point, apex), until the reference file is written.
    const std::vector<int32_t>& Triangles() const { return triangles; }
    int32_t TriangleCount() const { return triangleCount; }
    const std::vector<TRefEdge>& Edges() const { return edges; }
    const double* Cubic() const { return cubic; }

    int32_t status = 1;               // 1, or -4 when the cubic store could not be had
    TRepPointBlock* block = nullptr;  // borrowed; set by the caller after construction

private:
    void ReleaseFitStore();
    void ReleaseTriangulation();
    bool FillFitCoordinates();
    bool WouldOverlap(int32_t a, int32_t b, int32_t k) const;
    void AppendStartChain();
    void AppendOrientedEdge(int32_t from, int32_t to, int8_t taken);
    bool IsLeft(int32_t p, int32_t q, int32_t r) const;

    QString path;
    double** terms = nullptr;   // n x 15
    double** design = nullptr;  // (n + 1) x 17, 1-based
    double* rhs = nullptr;      // target x of every point, then target y
    double** src = nullptr;     // 2 x n source fit coordinates
    double** dst = nullptr;     // 2 x n target fit coordinates
    const double* triX = nullptr;
    const double* triY = nullptr;
    std::vector<int32_t> triangles;
    std::vector<TRefEdge> edges;
    int32_t maxTriangles = 0;
    int32_t triangleSize = 3;
    int32_t triangleCount = 0;
    int32_t frameEdgeLimit = 0;
    double* cubic = nullptr;  // X t0..t9, then Y t0..t9
};
