#include "geodesy/geodetic.h"

#include <cmath>

#include "geodesy/projections.h"

namespace {

constexpr double kRho = 206264.8062;  // arc seconds per radian
// The quadrant rules of the geodetic problems use these rounded values of pi.
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;

// The inverse problem iterates on the longitude difference until it settles to this,
// and gives up after kMaxInversePasses (nearly antipodal points need not settle).
constexpr double kInverseTolerance = 1e-14;
constexpr int kMaxInversePasses = 500;

struct ShiftParams {
    int from;
    int to;
    double dX, dY, dZ, wx, wy, wz, m;
};

constexpr ShiftParams kShifts[4] = {
    {kEllipsoidKrassowsky, kEllipsoidWgs84, 23.0, -140.73, -80.9, 0.0, -0.35, -0.82, -1.2e-7},
    {kEllipsoidWgs84, kEllipsoidKrassowsky, -23.0, 140.73, 80.9, 0.0, 0.35, 0.82, 1.2e-7},
    {kEllipsoidKrassowsky, kEllipsoidPz90, 25.0, -141.0, -80.0, 0.0, -0.35, -0.66, 0.0},
    {kEllipsoidPz90, kEllipsoidKrassowsky, -25.0, 141.0, 80.0, 0.0, 0.35, 0.66, 0.0},
};

// Ellipsoid of the geodetic problems: a, b, e^2, e'^2. Only Krassowsky and WGS-84.
bool ProblemEllipsoid(int ellipsoid, double& a, double& b, double& e2, double& ep2) {
    if (ellipsoid != kEllipsoidKrassowsky && ellipsoid != kEllipsoidWgs84) return false;
    double f;
    EllipsoidParams(ellipsoid, a, f);
    b = a * (1.0 - f);
    e2 = (a * a - b * b) / (a * a);
    ep2 = (2.0 * f - f * f) / ((1.0 - f) * (1.0 - f));
    return true;
}

// Coefficient alpha of the longitude correction (both problems).
double AlphaCoef(double e2, double cos2a0) {
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    return e2 / 2.0 + e4 / 8.0 + e6 / 16.0 - (e4 / 16.0 + e6 / 16.0) * cos2a0 + 3.0 / 128.0 * e6 * cos2a0 * cos2a0;
}

// Distance series coefficients A, B/cos^2(a0) and C/cos^4(a0). B and C carry factors
// cos^2(a0) and cos^4(a0) through k^2; dividing them out here keeps the inverse problem
// finite for lines along the equator (cos(a0) = 0).
void DistanceCoefs(double b, double ep2, double cos2a0, double& A, double& Bq, double& Cq) {
    const double k2 = ep2 * cos2a0;
    const double k4 = k2 * k2;
    const double k6 = k4 * k2;
    const double ep4 = ep2 * ep2;
    const double ep6 = ep4 * ep2;
    A = b * (1.0 + k2 / 4.0 - 3.0 * k4 / 64.0 + 5.0 * k6 / 256.0);
    Bq = b * (ep2 / 8.0 - ep4 * cos2a0 / 32.0 + 15.0 * ep6 * cos2a0 * cos2a0 / 1024.0);
    Cq = b * (ep4 / 128.0 - 3.0 * ep6 * cos2a0 / 512.0);
}

// The three Molodensky increments at (B, L, H) with the first-pass curvature terms.
struct MolodenskyTerms {
    double aMean, da, e2Mean, de2;
    double N, M;
    double dX, dY, dZ, wx, wy, wz, m;
};

void MolodenskyIncrements(const MolodenskyTerms& k, double B, double L, double H, double& dB, double& dL,
                          double& dH) {
    const double sB = std::sin(B);
    const double cB = std::cos(B);
    const double sL = std::sin(L);
    const double cL = std::cos(L);
    const double N = k.N;
    const double a = k.aMean;
    const double e2 = k.e2Mean;
    const double rotBL = (k.wx * sL - k.wy * cL) / kRho;
    const double shiftXY = k.dX * cL + k.dY * sL;

    const double cos2B = cB * cB - sB * sB;
    const double tanB = sB / cB;

    dB = ((N / a) * e2 * sB * cB * k.da + (N * N / (a * a) + 1.0) * N * sB * cB * k.de2 / 2.0 - shiftXY * sB +
          k.dZ * cB) / (k.M + H) -
         (1.0 + e2 * cos2B) * rotBL - k.m * e2 * sB * cB;
    dL = (k.dY * cL - k.dX * sL) / ((N + H) * cB) + tanB * (1.0 - e2) * (k.wx * cL + k.wy * sL) / kRho -
         k.wz / kRho;
    dH = -(a / N) * k.da + N * sB * sB * k.de2 / 2.0 + shiftXY * cB + k.dZ * sB - N * e2 * sB * cB * rotBL +
         (a * a / N + H) * k.m;
}

// Whole part of a double as an int, saturating instead of overflowing (NaN gives 0).
int TruncToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// Degrees with the 0.0005 arc second bias away from zero, split into whole degrees,
// whole minutes and the remaining seconds.
void SplitDms(double angle, int& degrees, int& minutes, double& seconds) {
    double x = angle * kDegPerRad;
    if (x > 0.0)
        x += 1.3888888888888888e-07;
    else
        x -= 1.3888888888888888e-07;
    const double d = std::trunc(x);
    const double m = (x - d) * 60.0;
    const double mi = std::trunc(m);
    degrees = TruncToInt(d);
    minutes = TruncToInt(mi);
    seconds = (m - mi) * 60.0;
}

}  // namespace

void MolodenskyShift(double B, double L, double H, double a1, double f1, double& B2, double& L2, double& H2,
                     double a2, double f2, const double& dX, const double& dY, const double& dZ,
                     const double& wx, const double& wy, const double& wz, const double& m) {
    MolodenskyTerms k;
    k.aMean = (a1 + a2) / 2.0;
    k.da = a2 - a1;
    const double e2s = 2.0 * f1 - f1 * f1;
    const double e2t = 2.0 * f2 - f2 * f2;
    k.e2Mean = (e2s + e2t) / 2.0;
    k.de2 = e2t - e2s;
    const double sB = std::sin(B);
    const double W = std::sqrt(1.0 - k.e2Mean * sB * sB);
    k.N = k.aMean / W;
    k.M = k.aMean * (1.0 - k.e2Mean) / (W * W * W);
    k.dX = dX;
    k.dY = dY;
    k.dZ = dZ;
    k.wx = wx;
    k.wy = wy;
    k.wz = wz;
    k.m = m;

    double dB, dL, dH;
    MolodenskyIncrements(k, B, L, H, dB, dL, dH);
    MolodenskyIncrements(k, B + dB / 2.0, L + dL / 2.0, H + dH / 2.0, dB, dL, dH);
    B2 = B + dB;
    L2 = L + dL;
    H2 = H + dH;
}

int DatumShift(double B, double L, double H, double& B2, double& L2, double& H2, int kind) {
    if (kind < 1 || kind > 4) return -1;
    const ShiftParams& p = kShifts[kind - 1];
    double a1, f1, a2, f2;
    EllipsoidParams(p.from, a1, f1);
    EllipsoidParams(p.to, a2, f2);
    MolodenskyShift(B, L, H, a1, f1, B2, L2, H2, a2, f2, p.dX, p.dY, p.dZ, p.wx, p.wy, p.wz, p.m);
    return 0;
}

namespace {

// Sine and cosine of the reduced latitude of B on an ellipsoid of eccentricity squared e2.
void ReducedLatitude(double B, double e2, double& su, double& cu) {
    const double sB = std::sin(B);
    const double W = std::sqrt(1.0 - e2 * sB * sB);
    su = std::sqrt(1.0 - e2) * sB / W;
    cu = std::cos(B) / W;
}

}  // namespace

int GeodesicDirect(double B1, double L1, double s, double A12, double& B2, double& L2, double& A21,
                   int ellipsoid) {
    double a, b, e2, ep2;
    if (!ProblemEllipsoid(ellipsoid, a, b, e2, ep2)) return -1;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;

    double su1, cu1;
    ReducedLatitude(B1, e2, su1, cu1);
    const double sA = std::sin(A12);
    const double cA = std::cos(A12);

    const double sa0 = sA * cu1;
    const double cos2a0 = 1.0 - sa0 * sa0;

    // 2*sigma1 from cot(sigma1) = cos(A12) cos(u1) / sin(u1), written without dividing by
    // sin(u1) so that a start on the equator stays finite.
    const double num = cA * cu1;
    const double den2 = num * num + su1 * su1;
    double sin2s1 = 0.0;
    double cos2s1 = 1.0;  // a line along the equator: sigma1 does not enter the series
    if (den2 > 0.0) {
        sin2s1 = 2.0 * num * su1 / den2;
        cos2s1 = (num * num - su1 * su1) / den2;
    }

    double A, Bq, Cq;
    DistanceCoefs(b, ep2, cos2a0, A, Bq, Cq);
    const double Bc = Bq * cos2a0;
    const double Cc = Cq * cos2a0 * cos2a0;

    const double sigma0 = (s - (Bc + Cc * cos2s1) * sin2s1) / A;
    // 2*sigma1 + 2*sigma0 through the angle-sum identities.
    const double sin2s0 = std::sin(2.0 * sigma0);
    const double cos2s0 = std::cos(2.0 * sigma0);
    const double sinSum = sin2s1 * cos2s0 + cos2s1 * sin2s0;
    const double cosSum = cos2s1 * cos2s0 - sin2s1 * sin2s0;
    // The fixed series leave sigma a few millimetres (over A) off; for distances of that
    // size it could come out negative, which the quadrant rules below would turn into a
    // point half a turn away. A non-negative distance never has a negative arc.
    const double sigma = std::fmax(0.0, sigma0 + (Bc + 5.0 * Cc * cosSum) * sinSum / A);

    const double alpha = AlphaCoef(e2, cos2a0);
    const double beta = (e4 / 32.0 + e6 / 32.0) * cos2a0 - e6 / 64.0 * cos2a0 * cos2a0;
    const double delta = (alpha * sigma + beta * (sinSum - sin2s1)) * sa0;

    const double ss = std::sin(sigma);
    const double cs = std::cos(sigma);
    const double su2 = su1 * cs + cu1 * cA * ss;
    const double cu2 = std::sqrt(std::fmax(0.0, 1.0 - su2 * su2));
    const double Bout = std::atan(su2 / (cu2 * std::sqrt(1.0 - e2)));

    // Longitude on the auxiliary sphere and the azimuth at the second point, each from
    // its tangent by the quadrant of the numerator (the sign of sin A12) and the
    // denominator. atan2 gives the same angles as the quadrant rules wherever sin A12 is
    // not zero, and stays right for a line due north or south that crosses a pole, where
    // the sign of the tangent alone cannot tell 0 from pi.
    const double lambda = std::atan2(ss * sA, cu1 * cs - su1 * ss * cA);
    const double back = std::atan2(sa0, cu1 * cs * cA - su1 * ss) + kPi;

    B2 = Bout;
    L2 = L1 + lambda - delta;
    A21 = back;
    return 0;
}

int GeodesicInverse(double B1, double L1, double B2, double L2, double& s, double& A12, double& A21,
                    int ellipsoid) {
    double a, b, e2, ep2;
    if (!ProblemEllipsoid(ellipsoid, a, b, e2, ep2)) return -1;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;

    double su1, cu1, su2, cu2;
    ReducedLatitude(B1, e2, su1, cu1);
    ReducedLatitude(B2, e2, su2, cu2);
    const double l = L2 - L1;

    double delta = 0.0;
    double lambda = l, az = 0.0, sigma = 0.0, ss = 0.0, cs = 1.0, cos2a0 = 1.0, x = 0.0;
    bool settled = false;
    for (int pass = 0; pass < kMaxInversePasses; ++pass) {
        lambda = l + delta;
        const double sl = std::sin(lambda);
        const double cl = std::cos(lambda);
        const double p = cu2 * sl;
        const double q = su2 * cu1 - cu2 * su1 * cl;
        cs = su1 * su2 + cu1 * cu2 * cl;
        if (p == 0.0 && q == 0.0 && cs > 0.0) {
            // The same point: no direction to speak of.
            s = 0.0;
            A12 = 0.0;
            A21 = 0.0;
            return 0;
        }
        // p = q = 0 with the points opposite each other (along the equator or pole to
        // pole): every meridian is a shortest line; t = 0 takes the one due north.
        double t = (p == 0.0 && q == 0.0) ? 0.0 : std::fabs(std::atan(p / q));
        if (p > 0.0)
            az = q > 0.0 ? t : kPi - t;
        else
            az = q < 0.0 ? t + kPi : kTwoPi - t;

        ss = p * std::sin(az) + q * std::cos(az);
        t = std::fabs(std::atan(ss / cs));
        sigma = cs > 0.0 ? t : kPi - t;

        const double sa0 = std::sin(az) * cu1;
        cos2a0 = 1.0 - sa0 * sa0;
        x = 2.0 * su1 * su2 - cos2a0 * cs;
        const double alpha = AlphaCoef(e2, cos2a0);
        const double betaP = ellipsoid == kEllipsoidKrassowsky ? (28189.0 - 94.0 * cos2a0) * 1e-10
                                                               : e4 / 16.0 * (1.0 + e2) - e6 / 32.0 * cos2a0;
        const double deltaNew = sa0 * (alpha * sigma - betaP * x * ss);
        if (std::fabs(deltaNew - delta) <= kInverseTolerance) {
            settled = true;
            break;
        }
        delta = deltaNew;
    }

    double A, Bq, Cq;
    DistanceCoefs(b, ep2, cos2a0, A, Bq, Cq);
    // (2B / cos^2 a0) x + (2C / cos^4 a0) cos(sigma) (cos^4 a0 - 2 x^2), with B and C
    // already divided by their cos^2 a0 and cos^4 a0 factors.
    s = A * sigma + (2.0 * Bq * x + 2.0 * Cq * cs * (cos2a0 * cos2a0 - 2.0 * x * x)) * ss;
    A12 = az;

    const double num = cu1 * std::sin(lambda);
    const double den = su2 * cu1 * std::cos(lambda) - cu2 * su1;
    const double tanBack = num / den;
    const double t = (num == 0.0 && den == 0.0) ? 0.0 : std::fabs(std::atan(tanBack));
    const double sA = std::sin(az);
    if (num == 0.0 && den > 0.0)
        A21 = kPi;  // heading due north at the second point: the way back is due south
    else if (sA > 0.0)
        A21 = tanBack > 0.0 ? t + kPi : kTwoPi - t;
    else
        A21 = tanBack < 0.0 ? kPi - t : t;
    return settled ? 0 : -2;
}

void RadToDms(double angle, int& degrees, int& minutes, int& seconds, int& milliseconds) {
    double s;
    SplitDms(angle, degrees, minutes, s);
    const double whole = std::trunc(s);
    seconds = TruncToInt(whole);
    milliseconds = TruncToInt(std::trunc((s - whole) * 1000.0));
}

void RadToDmsFrac(double angle, int& degrees, int& minutes, double& seconds) {
    SplitDms(angle, degrees, minutes, seconds);
}
