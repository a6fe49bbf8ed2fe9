#pragma once
// Numeric base of the geo-referencing computations: row-pointer matrices, the polynomial term rows,
// the augmented least-squares matrix, a least-squares solve by singular value decomposition and
// three small plane-geometry operations. None of them uses the object's state.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

class TObj;
struct ImImage;
struct TRepPointBlock;

// The files a transformation into outName writes, image first, then its reference block
// (".itt") and its world file (".tfw"): each as it lies on disk when a file of that name
// exists in another letter case (a map folder copied from Windows keeps "SCAN.TFW" beside
// "SCAN.TIF"), so that the old raster's companions are replaced with it, never left
// beside it. Empty when the extension names no format written.
QStringList TransformedOutputFiles(const QString& outName);
// Why those files may not be written: the reason the first of them that the program
// shows is refused for (RefuseWritingOverShownSet: the image of the window whose maps are
// `here`, a region's passport, another raster's world file...) and that file, one to a
// line; empty when every one may be written.
QString TransformedOutputRefusal(const QString& outName, const QVector<TObj*>& here);

class QSolveM : public QObject {
    Q_OBJECT
public:
    QSolveM() : QObject(nullptr) {}
    ~QSolveM() override = default;

    // A matrix is an array of row pointers into one contiguous block of rows * cols doubles.
    // When the block cannot be had the row array stays in m with a null first row and the result is false.
    bool NewMatrix(double**& m, int32_t rows, int32_t cols) const;
    void FreeMatrix(double**& m) const;

    // Term rows of the block polynomial for the first `count` (already normalised) points of `src`
    // (row 0 x, row 1 y): 1, v, u, v*u, v^2, u^2, u^2*v, v^2*u, v^3, u^3; termCount 3 or 6 writes that
    // many, any other value all ten. Copies dst row 0 into rhsX and row 1 into rhsY.
    void FillTerms(int32_t count, int32_t termCount, double** src, double** dst, double** terms, double* rhsX,
                   double* rhsY) const;

    // Copies the (degree+1)(degree+2)/2 terms of each point into the 1-based augmented matrix `a`
    // (columns 1..t) and rhs[i] into column t+1, for rows 1..count.
    void FillDesignMatrix(int32_t count, double** terms, double** a, int32_t degree, const double* rhs) const;

    // Least-squares solution of the m x n system held in the 1-based augmented matrix `a` (columns 1..n,
    // right-hand side in column n+1), written to x[1..n]. Singular values not above n * wmax * 5e-16 are
    // dropped, which gives the minimum-norm solution; the result is false when any was dropped (always
    // for m < n). `a` may be overwritten.
    bool SolveSvd(double** a, int32_t m, int32_t n, double* x) const;

    // The first-degree fit of pixel on plane points that both transformations start from.
    // The centre is the point, other than the four extremes, nearest to them on average
    // (the scan from the last index keeps the highest among equals); both point sets are
    // moved to it and scaled by one over the root of their summed distances from it, in
    // place; pixel x and pixel y are then fitted over the terms 1, v, u into cx[1..3] and
    // cy[1..3]. 1; -9 when either set has no extent; -4 when the matrices cannot be had.
    int FitFirstDegree(double* const plane[2], double* const pixel[2], int32_t n, const int32_t extreme[4],
                       double centre[4], double& scalePlane, double& scalePixel, double cx[4], double cy[4]) const;

    double Hypot(double a, double b) const;
    // Signed angle turning the direction of (x1, y1) into that of (x2, y2), counter-clockwise positive, in
    // [-pi, pi].
    double AngleBetween(double x1, double y1, double x2, double y2) const;
    // Whether (x, y) lies inside the triangle or on its border, for either orientation.
    bool InTriangle(double x0, double y0, double x1, double y1, double x2, double y2, double x,
                    double y) const;

    // Writes a transformed raster: the image under outName in the format its extension names
    // ("tif"/"TIF" TIFF, "bmp"/"BMP" BMP), the block beside it as ".itt" and the block's
    // six world-file values (CoefLin: A, B, C, D, E, F) as ".tfw", each of the three where
    // TransformedOutputFiles finds it. The three are one group: each is written under a
    // temporary name, and they are put in place only when all three are whole; a failure
    // at any step, the renames included, leaves the old files of those names byte for
    // byte (nothing of a new raster beside an old world file). 1 all three written; -1
    // otherwise: an extension naming no format writes nothing. On -1, failedFile (when
    // given) receives the file that was not written, or stays empty when the extension
    // names no format, and reason (when given) the system's words for why.
    int SaveTransformed(const ImImage& image, const QString& outName, const TRepPointBlock& block,
                        QString* failedFile = nullptr, QString* reason = nullptr) const;
};
