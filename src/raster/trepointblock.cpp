/*
 * Moves reference blocks and band records between memory and little-endian bytes, and computes
 * what a fit works with: projected points, zone numbers and polynomial coefficients. The scalar
 * codecs shift bytes one by one, so the result is the same on a machine of either byte order, and
 * the block and band codecs place those scalars at fixed offsets. RefSourceFitPoint and
 * RefTargetFitPoint project the ground pair, and RefPolynomialOf gathers the coefficients that the
 * inline evaluator sums. No state is kept and buffer lengths are not checked, so a caller must
 * supply the full record size.
 */
#include "raster/trepointblock.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "geodesy/projections.h"

void PutInt32LE(unsigned char* out, int32_t v) {
    // The unsigned copy makes the shifts plain bit moves for negative values too: -2 becomes
    // 0xFFFFFFFE and is stored as FE FF FF FF.
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(u >> (8 * i));
}

void PutDoubleLE(unsigned char* out, double v) {
    // The bits are copied, not converted, so each value comes back exactly. 1.0 is
    // 0x3FF0000000000000 and is stored as six zero bytes, then F0, 3F.
    const uint64_t u = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(u >> (8 * i));
}

int32_t GetInt32LE(const unsigned char* in) {
    uint32_t u = 0;
    // The cast comes before the shift because a bare byte would be promoted to int, and 0x80
    // shifted by 24 does not fit a positive int.
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

double GetDoubleLE(const unsigned char* in) {
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(in[i]) << (8 * i);
    return std::bit_cast<double>(u);
}

namespace {

void PutInt16LE(unsigned char* out, int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    out[0] = static_cast<unsigned char>(u);
    out[1] = static_cast<unsigned char>(u >> 8);
}

int16_t GetInt16LE(const unsigned char* in) {
    return static_cast<int16_t>(static_cast<uint16_t>(in[0] | (in[1] << 8)));
}

void PutDoubles(unsigned char* out, const double* v, int count) {
    for (int i = 0; i < count; ++i) PutDoubleLE(out + 8 * i, v[i]);
}

void GetDoubles(const unsigned char* in, double* v, int count) {
    for (int i = 0; i < count; ++i) v[i] = GetDoubleLE(in + 8 * i);
}

}  // namespace

void EncodeRepPointBlock(const TRepPointBlock& b, unsigned char* out) {
    // Each array takes 250 x 8 = 2000 bytes and is written whole, whatever PointCount says, so the
    // later offsets never move.
    PutDoubles(out + 0, b.SrcX, kRefMaxPoints);
    PutDoubles(out + 2000, b.SrcY, kRefMaxPoints);
    PutDoubles(out + 4000, b.DstX, kRefMaxPoints);
    PutDoubles(out + 6000, b.DstY, kRefMaxPoints);
    PutDoubles(out + 8000, b.Scale, 4);
    PutDoubles(out + 8032, b.Center, 4);
    PutDoubles(out + 8064, b.CoefLin, 6);
    PutInt32LE(out + 8112, b.PointCount);
    PutInt32LE(out + 8116, b.Degree);
    PutInt32LE(out + 8120, b.BandCount);
    PutInt32LE(out + 8124, b.TriangleCount);
    PutDoubleLE(out + 8128, b.AxialMeridian);
    PutDoubleLE(out + 8136, b.Resolution);
    PutDoubleLE(out + 8144, b.RmsError);
    out[8152] = static_cast<unsigned char>(b.Direction);
    out[8153] = static_cast<unsigned char>(b.GeoFlag);
    out[8154] = static_cast<unsigned char>(b.OuterField);
    out[8155] = static_cast<unsigned char>(b.Reserved[0]);
    out[8156] = static_cast<unsigned char>(b.Reserved[1]);
    out[8157] = static_cast<unsigned char>(b.ImageKind);
    PutInt16LE(out + 8158, b.FramePointCount);
    PutDoubles(out + 8160, b.CoefQuad, 6);
}

void DecodeRepPointBlock(const unsigned char* in, TRepPointBlock& b) {
    GetDoubles(in + 0, b.SrcX, kRefMaxPoints);
    GetDoubles(in + 2000, b.SrcY, kRefMaxPoints);
    GetDoubles(in + 4000, b.DstX, kRefMaxPoints);
    GetDoubles(in + 6000, b.DstY, kRefMaxPoints);
    GetDoubles(in + 8000, b.Scale, 4);
    GetDoubles(in + 8032, b.Center, 4);
    GetDoubles(in + 8064, b.CoefLin, 6);
    // Counts are taken as stored, without a range check. A caller must check them before using
    // PointCount as a loop bound over the 250 slots.
    b.PointCount = GetInt32LE(in + 8112);
    b.Degree = GetInt32LE(in + 8116);
    b.BandCount = GetInt32LE(in + 8120);
    b.TriangleCount = GetInt32LE(in + 8124);
    b.AxialMeridian = GetDoubleLE(in + 8128);
    b.Resolution = GetDoubleLE(in + 8136);
    b.RmsError = GetDoubleLE(in + 8144);
    b.Direction = static_cast<char>(in[8152]);
    b.GeoFlag = static_cast<char>(in[8153]);
    b.OuterField = static_cast<char>(in[8154]);
    b.Reserved[0] = static_cast<char>(in[8155]);
    b.Reserved[1] = static_cast<char>(in[8156]);
    b.ImageKind = static_cast<char>(in[8157]);
    b.FramePointCount = GetInt16LE(in + 8158);
    GetDoubles(in + 8160, b.CoefQuad, 6);
}

void EncodeRefBand(const TRefBand& band, unsigned char* out) {
    PutDoubleLE(out, band.lower);
    PutDoubleLE(out + 8, band.upper);
    PutInt32LE(out + 16, band.count);
    std::memset(out + 20, 0, 4);
}

void DecodeRefBand(const unsigned char* in, TRefBand& band) {
    band.lower = GetDoubleLE(in);
    band.upper = GetDoubleLE(in + 8);
    band.count = GetInt32LE(in + 16);
}

void RefProjectLonLat(const TRepPointBlock& block, double lonDeg, double latDeg, double& easting,
                      double& northing) {
    // The projection takes latitude first and wants radians. AxialMeridian is already in radians,
    // so it alone is not divided.
    GeoToGaussKras(latDeg / kRefDegPerRad, lonDeg / kRefDegPerRad, block.AxialMeridian, easting, northing);
}

namespace {

// A meridian west of Greenwich as the same meridian counted east: -3 is zone 60's 357.
double EastOfGreenwich(double degrees) { return degrees < 0.0 ? degrees + 360.0 : degrees; }

}  // namespace

int64_t ZoneOfAxialMeridian(double meridian) {
    const double degrees = meridian * kRefDegPerRad;
    // Written as a negated comparison so that NaN, which fails every comparison, is turned away
    // together with values beyond a full turn.
    if (!(std::fabs(degrees) <= 360.0)) return 0;
    // The fraction of a second is dropped before rounding up, so 30.0001 degrees (108000.36
    // seconds) still gives 108000 / 21600 = zone 5, not 6.
    const auto seconds = static_cast<int64_t>(std::trunc(EastOfGreenwich(degrees) * 3600.0));
    return seconds / 21600 + (seconds % 21600 != 0 ? 1 : 0);
}

bool IsZoneAxialMeridian(double meridian) {
    const int64_t zone = ZoneOfAxialMeridian(meridian);
    // A millionth of a degree covers the round trip through radians of a meridian typed
    // in whole degrees.
    return zone >= 1 && zone <= 60 &&
           std::fabs(EastOfGreenwich(meridian * kRefDegPerRad) - double(6 * zone - 3)) < 1e-6;
}

void RefSourceFitPoint(const TRepPointBlock& block, int i, double& x, double& y) {
    // The source is the ground side for any Direction other than '1'. RefTargetFitPoint tests the
    // opposite, so with GeoFlag '1' exactly one side of a pair is projected.
    if (block.GeoFlag == '1' && block.Direction != '1') {
        RefProjectLonLat(block, block.SrcX[i], block.SrcY[i], x, y);
    } else {
        x = block.SrcX[i];
        y = block.SrcY[i];
    }
}

void RefTargetFitPoint(const TRepPointBlock& block, int i, double& x, double& y) {
    if (block.GeoFlag == '1' && block.Direction == '1') {
        RefProjectLonLat(block, block.DstX[i], block.DstY[i], x, y);
    } else {
        x = block.DstX[i];
        y = block.DstY[i];
    }
}

int RefTermCount(int degree) {
    switch (degree) {
        case 1:
            return 3;
        case 2:
            return 6;
        case 3:
            return 10;
        default:
            return 0;
    }
}

TRefPolynomial RefPolynomialOf(const TRepPointBlock& block, const double* cubic) {
    TRefPolynomial p;
    // Zero terms for a cubic without coefficients also keeps the loop below from reading through
    // the null pointer.
    p.terms = (block.Degree == 3 && cubic == nullptr) ? 0 : RefTermCount(block.Degree);
    for (int k = 0; k < p.terms; ++k) {
        if (p.terms == 10) {
            p.cx[k] = cubic[k];
            p.cy[k] = cubic[10 + k];
        } else if (k < 3) {
            p.cx[k] = block.CoefLin[k];
            p.cy[k] = block.CoefLin[3 + k];
        } else {
            // CoefQuad holds three X terms and then three Y terms. For k = 3 these are elements 0
            // and 3, for k = 5 elements 2 and 5, so the Y index (k - 3) + 3 is k itself.
            p.cx[k] = block.CoefQuad[k - 3];
            p.cy[k] = block.CoefQuad[k];
        }
    }
    // Copied even when there are no terms, because the evaluator then answers with the target
    // centre.
    p.centreX = block.Center[0], p.centreY = block.Center[1];
    p.scaleX = block.Scale[0], p.scaleY = block.Scale[1];
    p.outScaleX = block.Scale[2], p.outScaleY = block.Scale[3];
    p.outCentreX = block.Center[2], p.outCentreY = block.Center[3];
    return p;
}

void RefEvaluatePolynomial(const TRepPointBlock& block, const double* cubic, double x, double y, double& X,
                           double& Y) {
    RefEvaluatePolynomial(RefPolynomialOf(block, cubic), x, y, X, Y);
}
