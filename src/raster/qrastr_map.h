#pragma once
// The transformation of a scanned raster map sheet into a north-up raster on the
// Gauss-Kruger plane of the block's axial meridian, with its ".itt" and ".tfw" files.
//
// Every output pixel is taken back to the ground, from the ground into the source by a
// first-degree least-squares fit of the reference points made exact at them by an
// affine correction per reference triangle, and interpolated there; pixels outside the
// sheet frame are transparent.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/qsolvem.h"
#include "raster/refsections.h"
#include "raster/trepointblock.h"

struct ImImage;

// Finds the four corners of the sheet frame among the block's leading FramePointCount
// points, as indices into the block: with exactly four frame points those four; with more,
// the ends of the runs along the frame from point 0 (a run of equal longitude, then of
// equal latitude, then of equal longitude). False when the frame has fewer than four
// points or the runs do not end in four distinct corners.
bool FindFrameCorners(const TRepPointBlock& block, int32_t corners[4]);

// Why the last transformation failed, for the user's message.
enum class TransformFault {
    None,
    ReferenceUnreadable,  // the reference file does not open or is short
    ReferenceUnsound,     // the reference file is not one the binding dialog writes
    FrameCorners,         // the sheet frame has no four corners (FramePoints says how many points)
    FrameExtent,          // the frame points span nothing on the ground or in the image
    AxialMeridian,        // the axial meridian is not a zone's own (AxialMeridian says which)
    SourceImage,          // the raster is not an 8-bit image holding its planes
    NoMemory,
    OutputFormat,         // the output's extension names no format written (tif, bmp)
    OutputNotWritten,     // FailedFile names the file not written
};

class QRastr_Map : public QSolveM {
public:
    explicit QRastr_Map(const QString& refPath);
    ~QRastr_Map() override;
    QRastr_Map(const QRastr_Map&) = delete;
    QRastr_Map& operator=(const QRastr_Map&) = delete;

    // Transforms source into a new image handed to result and writes it under outName
    // with its ".itt" and ".tfw". 1 written; -1 not written (also when the reference
    // file does not open or is short); -4 out of memory; -9 the reference cannot serve:
    // counts or indices out of range, an axial meridian that is not a 6-degree zone's own
    // (6 x zone - 3 degrees: the world file carries that zone's false easting), a frame
    // with no extent, or a frame whose corners are not found, or a source that is not an
    // 8-bit image holding its planes. Nothing is written unless the result is 1 or a write
    // failed.
    int Transform(const ImImage& source, std::shared_ptr<ImImage>& result, const QString& outName);

    // Reads the reference file (a file without triangles is accepted). 1, -1, -4 or -9 as
    // ReadRefSections.
    int ReadRefFile();
    // Plane (Gauss-Kruger easting, northing) and pixel coordinates of every point.
    void FillPointMatrices();
    // Replaces the predicted source position (px, py) of the ground point by the affine
    // value of the first reference triangle (in the scan order: bands from the last,
    // lists from their last entry) that holds it; true when one holds it. A triangle
    // whose predicted corners make no triangle leaves the prediction as it is.
    bool CorrectByTriangle(double easting, double northing, double& px, double& py) const;
    // The fitted source position of a ground point, before the correction.
    void Predict(double easting, double northing, double& px, double& py) const;

    // Steps before the resampling: reads the reference, measures the frame, finds its
    // corners, sizes the output and fits. 1, or the failure Transform returns. Public so
    // that the correction can be looked at without writing anything.
    int Prepare(const ImImage& source);

    // What the last Prepare found.
    double PixelSize() const { return pixelSize; }
    int32_t OutWidth() const { return outWidth; }
    int32_t OutHeight() const { return outHeight; }
    const TRepPointBlock& OutputBlock() const { return outBlock; }
    const int32_t* FrameCorners() const { return corners; }
    // Why the last Transform or Prepare failed; the frame's point count and the file not
    // written that go with it.
    TransformFault Fault() const { return fault; }
    int32_t FramePoints() const { return framePoints; }
    // The axial meridian (radians) of the reference file read last; 0 before one is read.
    double AxialMeridian() const { return meridian; }
    const QString& FailedFile() const { return failedFile; }
    // The system's words for why FailedFile was not written (empty when not known).
    const QString& FailedReason() const { return failedReason; }

private:
    struct TriangleMap {
        bool usable = false;
        double q0x = 0, q0y = 0, p0x = 0, p0y = 0;  // predicted and measured first corner
        double ax = 0, bx = 0, ay = 0, by = 0;      // P = P0 + M (S - Q0)
        double e0, n0, e1, n1, e2, n2;              // the corners on the plane
        double minE, maxE, minN, maxN;              // their bounds, widened a little
    };
    int Fail(TransformFault why, int result);
    void Resample(const ImImage& source, ImImage& out) const;
    bool FindCorners();
    void FillOutputPoints();
    void Release();

    QString path;
    std::unique_ptr<TRepPointBlock> block;
    TRepPointBlock outBlock{};
    TRefSections sections;
    double** plane = nullptr;  // 2 x n: easting, northing
    double** pixel = nullptr;  // 2 x n: column, row from the top
    std::vector<double> planeFrame, pixelFrame;  // closed polygons x, y, x, y
    double centre[4] = {};  // easting, northing, pixel x, pixel y
    double scalePlane = 1.0, scalePixel = 1.0;
    double c[4] = {}, d[4] = {};  // 1-based fit coefficients
    double minE = 0, minN = 0, maxE = 0, maxN = 0;
    int32_t extreme[4] = {};  // indices of smallest/largest easting, smallest/largest northing
    int32_t corners[4] = {};
    double pixelSize = 0.0;
    int32_t outWidth = 0, outHeight = 0;
    std::vector<TriangleMap> triangleMaps;
    std::vector<int32_t> scanOrder;  // triangle indices in the correction's search order
    TransformFault fault = TransformFault::None;
    int32_t framePoints = 0;
    double meridian = 0.0;
    QString failedFile;
    QString failedReason;
};
