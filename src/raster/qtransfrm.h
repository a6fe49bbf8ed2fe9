#pragma once
// Resampling of a photo bound to the map by control points into a geo-referenced image
// whose rows follow the parallels of latitude: the ground point of every output pixel is
// taken back to the photo by a first-degree fit of the control points, made exact at them
// by the triangles of the reference file, and interpolated there. The output goes out
// through SaveTransformed with its ".itt" and ".tfw".
//
// One object serves one transformation: ProposeResolution (reads the reference file and
// prepares outline, turn and extent), then TryOutputSize, then Transform once.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/qsolvem.h"
#include "raster/trepointblock.h"

struct ImImage;

class QTransfrm : public QSolveM {
public:
    explicit QTransfrm(const QString& path);
    ~QTransfrm() override;
    QTransfrm(const QTransfrm&) = delete;
    QTransfrm& operator=(const QTransfrm&) = delete;

    // Reads the reference file and prepares the grid; the finer of the photo's two ground
    // sampling distances, truncated to whole centimetres plus 1e-13, goes to `proposal`.
    // 1; -1 the file does not read; -4 out of memory; -9 the file is no sound reference
    // file, its axial meridian is not a 6-degree zone's own (the world file carries that
    // zone's false easting), the photo has no pixels, or the control points span no
    // triangle of positive area.
    int ProposeResolution(const ImImage& source, double& proposal);
    // Whether an output image at `resolution` metres a pixel can be had: 1, or -4 when its
    // size passes the imaging layer's limit (or the resolution is not positive); -9 before a
    // successful ProposeResolution. Nothing is allocated and `slot` stays empty.
    int TryOutputSize(const ImImage& source, std::shared_ptr<ImImage>& slot, double resolution);
    // The transformation at `resolution`: the output image goes to `result` (the caller owns
    // it) and is written under outName. SaveTransformed's result (1 written, -1 not); -4 out
    // of memory or too big; -9 before a successful ProposeResolution, on a second run or a
    // source that is not the one proposed for.
    int Transform(const ImImage& source, std::shared_ptr<ImImage>& result, const QString& outName,
                  double resolution);
    // After a Transform that wrote nothing: the file not written and the system's words
    // for why (both empty when the failure was no file's).
    const QString& FailedFile() const { return failedFile; }
    const QString& FailedReason() const { return failedReason; }

    // The reference file through the converter's checked reader. 1, -1, -4 or -9.
    int ReadRefFile();
    // Plane (Gauss-Kruger easting, northing on the block's meridian) and pixel position of every
    // block point; the corners added after them keep their values.
    void FillPointMatrices();
    // The predicted source position (px, py) of ground point (e, n) made exact by the first
    // listed reference triangle holding the point; true when there was one.
    bool CorrectByTriangle(double e, double n, double& px, double& py) const;
    // The fitted source position of ground point (e, n) (valid during Transform).
    void Predict(double e, double n, double& px, double& py) const;

    // What ProposeResolution prepared, for the callers' checks.
    int32_t WorkingCount() const { return workingCount; }
    double TurnSin() const { return sinT; }
    double TurnCos() const { return cosT; }
    double Turn() const;
    const double* PlaneOutline() const { return planeOutline; }
    const double* PixelOutline() const { return pixelOutline; }
    void TurnedExtent(double out[4]) const;  // minX', minY', maxX', maxY'
    const TRepPointBlock& OutputBlock() const { return outBlock; }
    // The block of the reference file read last; null until one has been read whole.
    const TRepPointBlock* ReferenceBlock() const { return block.get(); }
    double PlaneX(int i) const { return plane[0][size_t(i)]; }
    double PlaneY(int i) const { return plane[1][size_t(i)]; }

private:
    int Prepare(const ImImage& source, double& proposal);
    bool OutputSize(double resolution, int32_t& w, int32_t& h) const;
    void BuildTriangleIndex();
    int FitGroundToPixel();
    void Resample(const ImImage& source, ImImage& out, double r) const;

    QString path;
    std::unique_ptr<TRepPointBlock> block;
    TRepPointBlock outBlock{};
    std::vector<int32_t> triangles;  // three point indices each
    std::vector<int32_t> searchOrder;  // triangles in the order the bands list them, each once
    int32_t pointCount = 0;
    int32_t workingCount = 0;
    std::vector<double> plane[2];  // easting, northing
    std::vector<double> pixel[2];  // column, row from the top
    int32_t extreme[4] = {0, 0, 0, 0};  // smallest easting, largest northing, largest easting, smallest northing
    double affine[6] = {0, 0, 0, 0, 0, 0};  // easting p1..p3, northing q1..q3 of the three-point affine
    double planeOutline[10] = {};
    double pixelOutline[10] = {};
    int outlineLength = 10;
    double cx = 0.0, cy = 0.0, sinT = 0.0, cosT = 1.0;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    int32_t sourceWidth = 0, sourceHeight = 0;
    // The normalised fit of Transform: centre, scales and coefficients.
    double centre[4] = {0, 0, 0, 0};  // easting, northing, pixel x, pixel y
    double scalePlane = 1.0, scalePixel = 1.0;
    double c[3] = {0, 0, 0}, d[3] = {0, 0, 0};
    // The correction of each triangle: S' = P0 + M (S - Q0), usable when its predicted
    // triangle has an area.
    struct TriangleMap {
        bool usable = false;
        double q0x, q0y, p0x, p0y, m00, m01, m10, m11;
    };
    std::vector<TriangleMap> maps;
    // Grid over the triangles' plane bounds: per cell, the triangles overlapping it in search order.
    std::vector<int32_t> cellStart, cellTriangles;
    int gridN = 0;
    double gridX0 = 0.0, gridY0 = 0.0, gridX1 = 0.0, gridY1 = 0.0, gridW = 1.0, gridH = 1.0;
    bool prepared = false;
    bool transformed = false;
    QString failedFile;
    QString failedReason;
};
