#pragma once
// The reference-point block at the head of ".itc" and ".itt" files, the records that follow it in a
// ".itc" file, their little-endian codecs, and the two evaluations every geo-referencing step shares:
// the fit coordinates of a point and the block's polynomial.

#include <cstddef>
#include <cstdint>

constexpr int kRefMaxPoints = 250;
constexpr int kRefBlockSize = 8208;
constexpr int kRefTriangleSize = 12;
constexpr int kRefFitPointSize = 16;
constexpr int kRefBandSize = 24;
constexpr int kRefCubicCount = 20;
constexpr int kRefCubicSize = kRefCubicCount * 8;
constexpr int kRefDefaultBandCount = 8;
// Degrees per radian, as every caller of the projections uses it.
constexpr double kRefDegPerRad = 57.29577951308238;

// Up to 250 reference points (source -> target) with the polynomial fitted between them.
// The in-memory layout happens to match the file layout; files are still read and written
// field by field through EncodeRepPointBlock/DecodeRepPointBlock.
struct TRepPointBlock {
    double SrcX[kRefMaxPoints];
    double SrcY[kRefMaxPoints];
    double DstX[kRefMaxPoints];
    double DstY[kRefMaxPoints];
    double Scale[4];    // source x, source y, target x, target y
    double Center[4];   // source x, source y, target x, target y
    double CoefLin[6];  // X: t0..t2, Y: t0..t2
    int32_t PointCount;
    int32_t Degree;  // 1..3; 0 lets the fit choose by point count
    int32_t BandCount;
    int32_t TriangleCount;
    double AxialMeridian;  // radians
    double Resolution;     // metres per pixel
    double RmsError;
    char Direction;  // '1' source is the image, '2' the reverse
    char GeoFlag;    // '1' the ground pair is longitude/latitude in degrees (SK-42)
    char OuterField;
    char Reserved[2];
    char ImageKind;  // 'R' raster map sheet, 'S' photo
    int16_t FramePointCount;
    double CoefQuad[6];  // X: t3..t5, Y: t3..t5
};

static_assert(offsetof(TRepPointBlock, SrcX) == 0);
static_assert(offsetof(TRepPointBlock, SrcY) == 2000);
static_assert(offsetof(TRepPointBlock, DstX) == 4000);
static_assert(offsetof(TRepPointBlock, DstY) == 6000);
static_assert(offsetof(TRepPointBlock, Scale) == 8000);
static_assert(offsetof(TRepPointBlock, Center) == 8032);
static_assert(offsetof(TRepPointBlock, CoefLin) == 8064);
static_assert(offsetof(TRepPointBlock, PointCount) == 8112);
static_assert(offsetof(TRepPointBlock, Degree) == 8116);
static_assert(offsetof(TRepPointBlock, BandCount) == 8120);
static_assert(offsetof(TRepPointBlock, TriangleCount) == 8124);
static_assert(offsetof(TRepPointBlock, AxialMeridian) == 8128);
static_assert(offsetof(TRepPointBlock, Resolution) == 8136);
static_assert(offsetof(TRepPointBlock, RmsError) == 8144);
static_assert(offsetof(TRepPointBlock, Direction) == 8152);
static_assert(offsetof(TRepPointBlock, GeoFlag) == 8153);
static_assert(offsetof(TRepPointBlock, OuterField) == 8154);
static_assert(offsetof(TRepPointBlock, Reserved) == 8155);
static_assert(offsetof(TRepPointBlock, ImageKind) == 8157);
static_assert(offsetof(TRepPointBlock, FramePointCount) == 8158);
static_assert(offsetof(TRepPointBlock, CoefQuad) == 8160);
static_assert(sizeof(TRepPointBlock) == kRefBlockSize);

// One slice of the source fit x range and how many triangles it lists; the list follows it in the file.
struct TRefBand {
    double lower = 0.0;
    double upper = 0.0;
    int32_t count = 0;
};

// An edge of the triangulation front.
struct TRefEdge {
    int32_t first = 0;
    int32_t second = 0;
    int8_t taken = 0;  // 1 when the right side is already occupied
    char state = 'a';  // 'a' open, 'd' closed
};

// Block codec: exactly kRefBlockSize bytes, little-endian.
void EncodeRepPointBlock(const TRepPointBlock& block, unsigned char* out);
void DecodeRepPointBlock(const unsigned char* in, TRepPointBlock& block);

// Band record codec: exactly kRefBandSize bytes; the 4 trailing bytes are written as zero and never read.
void EncodeRefBand(const TRefBand& band, unsigned char* out);
void DecodeRefBand(const unsigned char* in, TRefBand& band);

// Little-endian scalars used by the section writers and readers of the ".itc" file.
void PutInt32LE(unsigned char* out, int32_t v);
void PutDoubleLE(unsigned char* out, double v);
int32_t GetInt32LE(const unsigned char* in);
double GetDoubleLE(const unsigned char* in);

// Fit coordinates of point i: the ground pair projected to Gauss-Kruger (easting as x, northing
// as y) on the block's axial meridian when GeoFlag is '1', otherwise the stored values.
void RefSourceFitPoint(const TRepPointBlock& block, int i, double& x, double& y);
void RefTargetFitPoint(const TRepPointBlock& block, int i, double& x, double& y);

// Gauss-Kruger easting/northing of (longitude, latitude) in degrees on the block's axial meridian.
void RefProjectLonLat(const TRepPointBlock& block, double lonDeg, double latDeg, double& easting,
                      double& northing);

// The 6-degree zone whose false easting a transformed image's world file carries for an
// axial meridian in radians: whole arc seconds over 21600, rounded up (27 degrees gives
// zone 5, 33 gives 6); a meridian west of Greenwich counts as the same one east of it (-3
// is 357, zone 60). 0 for a meridian that is no number or lies beyond a full turn.
int64_t ZoneOfAxialMeridian(double meridian);
// Whether an axial meridian in radians is that zone's own, 6 x zone - 3 degrees (3 to 357,
// or its western form -357 to -3): only then does an easting computed on it, with the
// zone's false easting added, lie where the ground is. A meridian between two zones (30)
// would put the image beside its place.
bool IsZoneAxialMeridian(double meridian);

// Number of polynomial terms of a degree: 3, 6 or 10 for degrees 1..3, 0 for any other.
int RefTermCount(int degree);

// The block's polynomial with its coefficients laid out term by term: what a converter
// of many points takes once instead of gathering the coefficients for every point.
struct TRefPolynomial {
    int terms = 0;  // 3, 6 or 10; 0: no usable coefficients
    double cx[10] = {}, cy[10] = {};
    double centreX = 0.0, centreY = 0.0, scaleX = 1.0, scaleY = 1.0;              // of the source
    double outScaleX = 1.0, outScaleY = 1.0, outCentreX = 0.0, outCentreY = 0.0;  // of the target
};

// The laid-out polynomial of a block. Degree 3 takes its twenty coefficients from `cubic`
// (X t0..t9 then Y t0..t9); without them, like any degree outside 1..3, it has no terms.
TRefPolynomial RefPolynomialOf(const TRepPointBlock& block, const double* cubic);

// The polynomial at source fit point (x, y): the terms 1, v, u, vu, v^2, u^2, u^2 v, v^2 u,
// v^3, u^3 summed from the first; without terms, the target centre.
inline void RefEvaluatePolynomial(const TRefPolynomial& p, double x, double y, double& X, double& Y) {
    if (p.terms == 0) {
        X = p.outCentreX;
        Y = p.outCentreY;
        return;
    }
    const double u = (x - p.centreX) * p.scaleX;
    const double v = (y - p.centreY) * p.scaleY;
    double sx = 0.0 + p.cx[0];
    double sy = 0.0 + p.cy[0];
    sx += p.cx[1] * v, sy += p.cy[1] * v;
    sx += p.cx[2] * u, sy += p.cy[2] * u;
    if (p.terms > 3) {
        const double vu = v * u, vv = v * v, uu = u * u;
        sx += p.cx[3] * vu, sy += p.cy[3] * vu;
        sx += p.cx[4] * vv, sy += p.cy[4] * vv;
        sx += p.cx[5] * uu, sy += p.cy[5] * uu;
        if (p.terms > 6) {
            const double uuv = uu * v, vvu = vv * u, vvv = vv * v, uuu = uu * u;
            sx += p.cx[6] * uuv, sy += p.cy[6] * uuv;
            sx += p.cx[7] * vvu, sy += p.cy[7] * vvu;
            sx += p.cx[8] * vvv, sy += p.cy[8] * vvv;
            sx += p.cx[9] * uuu, sy += p.cy[9] * uuu;
        }
    }
    X = sx / p.outScaleX + p.outCentreX;
    Y = sy / p.outScaleY + p.outCentreY;
}

// The block's polynomial at source fit point (x, y), laid out for this one point.
void RefEvaluatePolynomial(const TRepPointBlock& block, const double* cubic, double x, double y, double& X,
                           double& Y);
