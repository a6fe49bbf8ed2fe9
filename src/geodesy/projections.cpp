#include "geodesy/projections.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double kUtmScale = 0.9996;
constexpr double kArcSecPerZone = 21600.0;  // 6 degrees

// Whole centimetres towards zero. Done in double so that values beyond the 32-bit
// range keep their magnitude instead of overflowing; within that range the result is
// the same as cutting the centimetre count to a 32-bit integer.
double TruncCm(double value) {
    return std::trunc(value * 100.0) / 100.0;
}

// Zone of a longitude in degrees: the zone west of a 6-degree meridian takes the
// meridian itself and everything less than one arc second east of it. The remainder is
// taken east of the zone's western meridian for negative longitudes too (fmod would
// measure it from the eastern one there), and a remainder within 1e-7 arc second below a
// whole second counts as that second, since a longitude given in radians rarely comes
// back to an exact whole second.
double ZoneOfDeg(double Ldeg) {
    const double s = Ldeg * 3600.0;
    const double m = std::floor(s / kArcSecPerZone);
    const double r = std::floor(s - m * kArcSecPerZone + 1e-7);
    return r != 0.0 ? m + 1.0 : m;
}

// Axial meridian in degrees of zone n, in [0, 360) for zones west of Greenwich.
// Longitude difference from the axial meridian folded into [-pi, pi), so that a point
// west of Greenwich and a meridian given in [0, 360) degrees (357 for zone 0) still
// differ by a few degrees, not by a full turn.
double FoldLongitude(double l) {
    constexpr double kPiRad = 3.14159265358979323846;
    if (l >= -kPiRad && l < kPiRad) return l;
    l = std::fmod(l + kPiRad, 2.0 * kPiRad);
    if (l < 0.0) l += 2.0 * kPiRad;
    return l - kPiRad;
}

double AxialOfZoneDeg(double n) {
    double west = 6.0 * n - 6.0;
    if (west < 0.0) west += 360.0;
    return west + 3.0;
}

double ZonePrefix(double n) {
    return n * 1000000.0 + 500000.0;
}

// Footpoint series of the inverse projection (shared by the general and the
// Krassowsky inverse with projection code).
void InverseFromFootpoint(double B1, double y, double a, double e2, double ep2, double L0, double& B,
                          double& L) {
    const double s1 = std::sin(B1);
    const double c1 = std::cos(B1);
    const double t1 = s1 / c1;
    const double t2 = t1 * t1;
    const double t4 = t2 * t2;
    const double t6 = t4 * t2;
    const double eta2 = ep2 * c1 * c1;
    const double eta4 = eta2 * eta2;
    const double N1 = a / std::sqrt(1.0 - e2 * s1 * s1);
    const double N2 = N1 * N1;
    const double N4 = N2 * N2;
    const double N6 = N4 * N2;
    const double y2 = y * y;
    const double y4 = y2 * y2;
    const double y6 = y4 * y2;
    const double V = -t1 * (1.0 + eta2) / (2.0 * N2);

    B = B1 + V * y2 *
                 (1.0 - y2 * (5.0 + 3.0 * t2 + eta2 - 9.0 * t2 * eta2 - 4.0 * eta4) / (12.0 * N2) +
                  y4 * (61.0 + 90.0 * t2 + 45.0 * t4 + 46.0 * eta2 - 252.0 * t2 * eta2 - 90.0 * t4 * eta2) /
                      (360.0 * N4) -
                  y6 * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) / (20160.0 * N6));
    L = L0 + y / (N1 * c1) *
                 (1.0 - y2 * (1.0 + 2.0 * t2 + eta2) / (6.0 * N2) +
                  y4 * (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * eta2 + 8.0 * t2 * eta2) / (120.0 * N4) -
                  y6 * (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) / (5040.0 * N6));
}

// Radius of curvature in the prime vertical on the Krassowsky ellipsoid by its short series.
double KrasN(double s) {
    const double s2 = s * s;
    return 6378245.0 + 21346.142 * s2 + 107.155 * s2 * s2 + 0.605 * s2 * s2 * s2;
}

}  // namespace

bool EllipsoidParams(int ellipsoid, double& a, double& f) {
    switch (ellipsoid) {
        case kEllipsoidKrassowsky:
            a = 6378245.0;
            f = 0.003352329869259135;
            return true;
        case kEllipsoid6377301:
            a = 6377301.243;
            f = 0.0033242802102274806;
            return true;
        case kEllipsoidWgs84:
            a = 6378137.0;
            f = 0.0033528106647474805;
            return true;
        case kEllipsoidPz90:
            a = 6378136.0;
            f = 0.0033528037430194764;
            return true;
        default:
            return false;
    }
}

int GeoToGauss(double B, double L, double L0, double& easting, double& northing, int ellipsoid,
               int projection) {
    double a, f;
    if (!EllipsoidParams(ellipsoid, a, f)) return -1;
    const double b = a * (1.0 - f);
    const double e2 = (a * a - b * b) / (a * a);
    const double ep2 = (a * a - b * b) / (b * b);
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double e8 = e4 * e4;

    const double s = std::sin(B);
    const double c = std::cos(B);
    const double t = s / c;
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t6 = t4 * t2;
    const double eta2 = ep2 * c * c;
    const double eta4 = eta2 * eta2;
    const double N = a / std::sqrt(1.0 - e2 * s * s);
    const double l = FoldLongitude(L - L0);
    const double l2 = l * l;
    const double c2 = c * c;
    const double c3 = c2 * c;
    const double c5 = c3 * c2;
    const double c7 = c5 * c2;

    // sin 2B, sin 4B and sin 6B from sin B and cos B by the multiple-angle identities.
    const double sin2B = 2.0 * s * c;
    const double cos2B = c * c - s * s;
    const double sin4B = 2.0 * sin2B * cos2B;
    const double sin6B = sin4B * cos2B + (cos2B * cos2B - sin2B * sin2B) * sin2B;
    const double X0 =
        a * (1.0 - e2) *
        ((1.0 + 0.75 * e2 + 45.0 / 64.0 * e4 + 175.0 / 256.0 * e6) * B -
         0.5 * (0.75 * e2 + 15.0 / 16.0 * e4 + 525.0 / 512.0 * e6) * sin2B +
         0.25 * (15.0 / 64.0 * e4 + 105.0 / 256.0 * e6) * sin4B -
         (35.0 / 512.0 * e6 + 315.0 / 2048.0 * e8) / 6.0 * sin6B);

    const double x =
        X0 + l2 * (N * s * c / 2.0 +
                   l2 * (N * s * c3 * (5.0 - t2 + 9.0 * eta2 + 4.0 * eta4) / 24.0 +
                         l2 * (N * s * c5 * (61.0 - 58.0 * t2 + t4 + 270.0 * eta2 - 330.0 * t2 * eta2) / 720.0 +
                               l2 * N * s * c7 * (1385.0 - 3111.0 * t2 + 543.0 * t4 - t6) / 40320.0)));
    const double y =
        l * (N * c + l2 * (N * c3 * (1.0 - t2 + eta2) / 6.0 +
                           l2 * (N * c5 * (5.0 - 18.0 * t2 + t4 + 14.0 * eta2 - 58.0 * t2 * eta2) / 120.0 +
                                 l2 * N * c7 * (61.0 - 479.0 * t2 + 179.0 * t4 - t6) / 5040.0)));

    const double k = projection == kProjectionUtm ? kUtmScale : 1.0;
    easting = TruncCm(y * k);
    northing = TruncCm(x * k);
    return 0;
}

namespace {

// Constants of the inverse projection that depend only on the ellipsoid, worked out
// once per ellipsoid code instead of on every call.
struct InverseConstants {
    double a = 0.0, e2 = 0.0, ep2 = 0.0;
    double invA = 0.0;           // 1 / the meridian arc's rectifying radius
    double f0 = 0.0, f2 = 0.0, f4 = 0.0, f6 = 0.0;  // footpoint series in sin^2 mu
    double invA2 = 0.0;          // 1 / a^2
    double invAInv = 0.0;        // 1 / a
};

InverseConstants MakeInverseConstants(double a, double f) {
    InverseConstants k;
    const double b = a * (1.0 - f);
    k.a = a;
    k.e2 = (a * a - b * b) / (a * a);
    k.ep2 = (a * a - b * b) / (b * b);
    const double ep4 = k.ep2 * k.ep2;
    const double ep6 = ep4 * k.ep2;
    const double n = (a - b) / (a + b);
    const double n2 = n * n;
    k.invA = 1.0 / (a / (1.0 + n) * (1.0 + n2 / 4.0 + n2 * n2 / 64.0));
    k.f0 = 0.75 * k.ep2 - 3.0 / 64.0 * ep4 + 7.0 / 256.0 * ep6;
    k.f2 = 21.0 / 32.0 * ep4 + 25.0 / 192.0 * ep6;
    k.f4 = 151.0 / 192.0 * ep6;
    k.invA2 = 1.0 / (a * a);
    k.invAInv = 1.0 / a;
    return k;
}

const InverseConstants* InverseConstantsOf(int ellipsoid) {
    static const InverseConstants kTable[4] = {
        MakeInverseConstants(6378245.0, 0.003352329869259135),
        MakeInverseConstants(6377301.243, 0.0033242802102274806),
        MakeInverseConstants(6378137.0, 0.0033528106647474805),
        MakeInverseConstants(6378136.0, 0.0033528037430194764),
    };
    switch (ellipsoid) {
        case kEllipsoidKrassowsky:
            return &kTable[0];
        case kEllipsoid6377301:
            return &kTable[1];
        case kEllipsoidWgs84:
            return &kTable[2];
        case kEllipsoidPz90:
            return &kTable[3];
        default:
            return nullptr;
    }
}

// sin and cos of a latitude-sized angle (|x| <= 1.6) from a table of both at every
// 1/64 rad and short series in the remainder r (|r| <= 1/128), by the sum formulas:
// sin(k + r) = sin k + (cos k sin r + sin k (cos r - 1)), and the like for cos. The terms
// left out of the series are below 1e-21 of the result, and the table's nodes are
// exact to the last place, so the results lie within a unit or two of the last place
// of the library's; the chain of dependent operations is a third of that of a series
// over the whole angle. Other angles go to the library.
constexpr int kSinCosHalfNodes = 103;  // 103/64 > 1.6
constexpr double kSinCosStep = 1.0 / 64.0;

struct SinCosNode {
    double s, c;
};

// The nodes' sine and cosine by their Taylor series in long double at compile time,
// then rounded once to double.
constexpr SinCosNode SinCosNodeOf(int k) {
    const long double x = static_cast<long double>(k) / 64.0L;
    long double term = x, sum = 0.0L;  // x^n / n!, n odd
    for (int n = 1; n < 60; n += 2) {
        sum += term;
        term = -term * x * x / static_cast<long double>((n + 1) * (n + 2));
    }
    const double sinValue = static_cast<double>(sum);
    term = 1.0L, sum = 0.0L;  // n even
    for (int n = 0; n < 60; n += 2) {
        sum += term;
        term = -term * x * x / static_cast<long double>((n + 1) * (n + 2));
    }
    return {sinValue, static_cast<double>(sum)};
}

struct SinCosTable {
    SinCosNode node[2 * kSinCosHalfNodes + 1];
    constexpr SinCosTable() : node{} {
        for (int k = -kSinCosHalfNodes; k <= kSinCosHalfNodes; ++k) node[k + kSinCosHalfNodes] = SinCosNodeOf(k);
    }
};
constexpr SinCosTable kSinCosTable;

// The nearest node to x (its place in the table) and the remainder x - node, exact:
// x * 64 is exact, adding and taking away 1.5 * 2^52 rounds it to the nearest whole
// number k, whose bits then stand in the low word of the sum, and x * 64 - k is exact.
// No conversion between integers and doubles lies on the way to the remainder.
inline void SinCosNode(double x, int& index, double& r) {
    constexpr double kRound = 6755399441055744.0;  // 1.5 * 2^52
    const double x64 = x * 64.0;
    const double t = x64 + kRound;
    int64_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    index = static_cast<int32_t>(bits) + kSinCosHalfNodes;
    r = (x64 - (t - kRound)) * kSinCosStep;
}

// The series alone, for a double or a vector of doubles (the same operations in the
// same order, so every lane gives the bits of the scalar call).
template <class T>
inline void SinCosPolynomial(const T& x, T& s, T& c) {
    T ns, nc, r;
    if constexpr (sizeof(T) == sizeof(double)) {
        int i;
        SinCosNode(x, i, r);
        ns = kSinCosTable.node[i].s;
        nc = kSinCosTable.node[i].c;
    } else {
        // Lanes out of range are computed too and thrown away by the caller: their index is
        // held inside the table (NaN included) so that they read nothing beyond it.
        for (size_t lane = 0; lane < sizeof(T) / sizeof(double); ++lane) {
            const double xl = x[lane] >= -1.6 && x[lane] <= 1.6 ? x[lane] : 0.0;
            int i;
            double rl;
            SinCosNode(xl, i, rl);
            ns[lane] = kSinCosTable.node[i].s;
            nc[lane] = kSinCosTable.node[i].c;
            r[lane] = rl;
        }
    }
    const T r2 = r * r;
    // sin r and cos r - 1.
    const T sr = r - r * r2 * (1.0 / 6.0 - r2 * (1.0 / 120.0 - r2 * (1.0 / 5040.0)));
    const T cr = -r2 * (0.5 - r2 * (1.0 / 24.0 - r2 * (1.0 / 720.0)));
    s = ns + (nc * sr + ns * cr);
    c = nc + (nc * cr - ns * sr);
}

void SinCosSeries(double x, double& s, double& c) {
    if (!(std::fabs(x) <= 1.6)) {
        ::sincos(x, &s, &c);
        return;
    }
    SinCosPolynomial(x, s, c);
}

// sin and cos of mu + d from those of mu, for the small footpoint correction d (below
// 0.003 rad; it never reaches 0.0026 on these ellipsoids): the terms the series leave
// out are below 1e-18.
constexpr double kShiftLimit = 0.003;

template <class T>
inline void SinCosShifted(const T& sm, const T& cm, const T& d, T& s, T& c) {
    const T d2 = d * d;
    const T sd = d - d * d2 * (1.0 / 6.0 - d2 * (1.0 / 120.0));  // sin d
    const T cd = -d2 * (0.5 - d2 * (1.0 / 24.0));                // cos d - 1
    s = sm + (cm * sd + sm * cd);
    c = cm + (cm * cd - sm * sd);
}

// The short Krassowsky inverse from the northing's footpoint argument on: the
// footpoint correction d of beta, and from the footpoint latitude B1 = beta + d (its
// sin s and cos c) the latitude and longitude.
template <class T>
inline void KrasFootpointCorrection(const T& sb, const T& cb, T& d) {
    const T cb2 = cb * cb;
    d = sb * cb * (50221747.0 + 293609.0 * cb2 + 2382.0 * cb2 * cb2) * 1e-10;
}

template <class T>
inline void KrasInverseFromFootpoint(const T& y, const T& B1, const T& s, const T& c, double L0, T& B, T& L) {
    const T c2 = c * c;
    const T c4 = c2 * c2;
    const T c6 = c4 * c2;
    const T s2 = s * s;
    // KrasN(s), written out.
    const T N1 = 6378245.0 + 21346.142 * s2 + 107.155 * s2 * s2 + 0.605 * s2 * s2 * s2;
    const T z = y / (N1 * c);
    const T z2 = z * z;
    const T z4 = z2 * z2;
    const T z6 = z4 * z2;

    const T b2 = 0.25 + 0.1616128 * c2 + 0.0056154 * c4 - 0.0000151 * c6;
    const T b4 = 0.125 - 0.00168 * c2 + 0.0431 * c4 + 0.00389 * c6;
    const T b6 = 0.078 - 0.031 * c2 + 0.008 * c4 + 0.013 * c6;
    B = B1 - z2 * (0.5 + 0.003369263 * c2) * s * c * (1.0 - b2 * z2 + b4 * z4 - b6 * z6);

    const T l3 = -0.33333333 + 0.16666667 * c2 - 0.00112309 * c4;
    const T l5 = 0.2 - 0.166667 * c2 + 0.008783 * c4 - 0.000112 * c6;
    const T l7 = -0.1429 + 0.1667 * c2 - 0.0361 * c4;
    L = L0 + z * (1.0 + l3 * z2 + l5 * z4 + l7 * z6);
}

}  // namespace

int GaussToGeo(double easting, double northing, double& B, double& L, double L0, int ellipsoid,
               int projection) {
    const InverseConstants* k = InverseConstantsOf(ellipsoid);
    if (!k) return -1;
    double y = easting;
    double x = northing;
    if (projection == kProjectionUtm) {
        y /= kUtmScale;
        x /= kUtmScale;
    }
    const double mu = x * k->invA;
    double sm, cm;
    SinCosSeries(mu, sm, cm);
    const double sm2 = sm * sm;
    const double d = sm * cm * (k->f0 - sm2 * (k->f2 - k->f4 * sm2));
    const double B1 = mu + d;
    double s1, c1;
    if (std::fabs(d) < kShiftLimit) {
        SinCosShifted(sm, cm, d, s1, c1);
    } else {
        s1 = std::sin(B1);
        c1 = std::cos(B1);
    }

    // The footpoint series with the radius of curvature as reciprocals: one square root
    // and one division per point.
    const double invC1 = 1.0 / c1;
    const double t1 = s1 * invC1;
    const double t2 = t1 * t1;
    const double t4 = t2 * t2;
    const double t6 = t4 * t2;
    const double eta2 = k->ep2 * c1 * c1;
    const double eta4 = eta2 * eta2;
    const double w = 1.0 - k->e2 * s1 * s1;
    const double invN1 = std::sqrt(w) * k->invAInv;
    const double q = y * y * (w * k->invA2);  // y^2 / N^2
    const double q2 = q * q;
    const double q3 = q2 * q;

    B = B1 - 0.5 * t1 * (1.0 + eta2) * q *
                 (1.0 - q * (5.0 + 3.0 * t2 + eta2 - 9.0 * t2 * eta2 - 4.0 * eta4) * (1.0 / 12.0) +
                  q2 * (61.0 + 90.0 * t2 + 45.0 * t4 + 46.0 * eta2 - 252.0 * t2 * eta2 - 90.0 * t4 * eta2) *
                      (1.0 / 360.0) -
                  q3 * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) * (1.0 / 20160.0));
    L = L0 + y * invN1 * invC1 *
                 (1.0 - q * (1.0 + 2.0 * t2 + eta2) * (1.0 / 6.0) +
                  q2 * (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * eta2 + 8.0 * t2 * eta2) * (1.0 / 120.0) -
                  q3 * (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) * (1.0 / 5040.0));
    return 0;
}

int GeoToGaussKras(double B, double L, double L0, double& easting, double& northing) {
    const double s = std::sin(B);
    const double c = std::cos(B);
    const double c2 = c * c;
    const double c4 = c2 * c2;
    const double c6 = c4 * c2;
    const double l = FoldLongitude(L - L0);
    const double l2 = l * l;
    const double l4 = l2 * l2;
    const double l6 = l4 * l2;
    const double N = KrasN(s);

    const double a3 = -0.16666667 + 0.33333333 * c2 + 0.00112309 * c4;
    const double a5 = 0.008333 - 0.166667 * c2 + 0.196743 * c4 + 0.004043 * c6;
    const double a7 = -0.0002 + 0.0361 * c2 - 0.1667 * c4 + 0.1429 * c6;
    const double y = N * c * l * (1.0 + a3 * l2 + a5 * l4 + a7 * l6);

    const double a0 = 32140.4046 - 135.3277 * c2 + 0.7032 * c4;
    const double a4 = -0.0416667 + 0.25 * c2 + 0.0025269 * c4 + 0.0000076 * c6;
    const double a6 = -0.00139 + 0.08333 * c2 - 0.16358 * c4 - 0.00562 * c6;
    const double a8 = 0.014 * c2 - 0.104 * c4 + 0.125 * c6;
    const double x = 6367558.497 * B - s * c * a0 + N * s * c * l2 * (0.5 + a4 * l2 + a6 * l4 + a8 * l6);

    easting = TruncCm(y);
    northing = TruncCm(x);
    const double cm = std::trunc(y * 100.0);
    // The centimetre count is only meaningful inside the 32-bit range.
    if (!(cm >= -2147483648.0 && cm <= 2147483647.0)) return 0;
    return static_cast<int>(cm);
}

void GaussToGeoKras(double easting, double northing, double& B, double& L, double L0) {
    const double y = easting;
    const double beta = northing * (1.0 / 6367558.497);
    double sb, cb;
    SinCosSeries(beta, sb, cb);
    double d;
    KrasFootpointCorrection(sb, cb, d);
    const double B1 = beta + d;

    double s, c;
    if (std::fabs(d) < kShiftLimit) {
        SinCosShifted(sb, cb, d, s, c);
    } else {
        s = std::sin(B1);
        c = std::cos(B1);
    }
    KrasInverseFromFootpoint(y, B1, s, c, L0, B, L);
}

void GaussToGeoKras(const double* easting, const double* northing, double* B, double* L, size_t count, double L0) {
    // Four points at a time in the lanes of a vector: four independent chains of
    // dependent operations keep the processor busy where one point alone waits on its
    // own results. The operations are those of the single call, so each lane's result
    // has its bits. Points outside the series' range (and the last points of a count
    // that is not a multiple of four) take the single call.
    typedef double Quad __attribute__((vector_size(32)));
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        Quad y, northingQuad;
        std::memcpy(&y, easting + i, sizeof y);
        std::memcpy(&northingQuad, northing + i, sizeof northingQuad);
        const Quad beta = northingQuad * (1.0 / 6367558.497);
        Quad sb, cb;
        SinCosPolynomial(beta, sb, cb);
        Quad d;
        KrasFootpointCorrection(sb, cb, d);
        const Quad B1 = beta + d;
        Quad s, c;
        SinCosShifted(sb, cb, d, s, c);
        Quad b, l;
        KrasInverseFromFootpoint(y, B1, s, c, L0, b, l);
        for (size_t k = 0; k < 4; ++k) {
            if (std::fabs(beta[k]) <= 1.6 && std::fabs(d[k]) < kShiftLimit) {
                B[i + k] = b[k];
                L[i + k] = l[k];
            } else {
                GaussToGeoKras(easting[i + k], northing[i + k], B[i + k], L[i + k], L0);
            }
        }
    }
    for (; i < count; ++i) GaussToGeoKras(easting[i], northing[i], B[i], L[i], L0);
}

void GaussToGeoKrasProj(double easting, double northing, double& B, double& L, double L0, int projection) {
    double y = easting;
    double x = northing;
    if (projection == kProjectionUtm) {
        y /= kUtmScale;
        x /= kUtmScale;
    }
    const double mu = x / 6367558.49687498;
    const double sm = std::sin(mu);
    const double sm2 = sm * sm;
    const double B1 = mu + sm * std::cos(mu) *
                               (0.005051773940585132 -
                                (2.9838660666613517e-05 - 2.4064139171593594e-07 * sm2) * sm2);
    InverseFromFootpoint(B1, y, 6378245.0, 0.006693421622965862, 0.006738525414683409, L0, B, L);
}

double ZoneAxialMeridianDeg(double Ldeg) {
    return AxialOfZoneDeg(ZoneOfDeg(Ldeg));
}

int GeoToGaussZoned(double B, double L, double& X, double& Y, int ellipsoid, int projection) {
    double n = ZoneOfDeg(L * kDegPerRad);
    const double L0 = AxialOfZoneDeg(n) / kDegPerRad;
    double easting, northing;
    const int rc = GeoToGauss(B, L, L0, easting, northing, ellipsoid, projection);
    if (rc < 0) return rc;
    if (projection == kProjectionUtm) n = n <= 30.0 ? n + 30.0 : n - 30.0;
    X = northing;
    Y = ZonePrefix(n) + easting;
    return rc;
}

void GeoToGaussZonedKras(double B, double L, double& Y, double& X) {
    const double n = ZoneOfDeg(L * kDegPerRad);
    const double L0 = AxialOfZoneDeg(n) / kDegPerRad;
    double easting, northing;
    GeoToGaussKras(B, L, L0, easting, northing);
    Y = ZonePrefix(n) + easting;
    X = northing;
}

void GaussZonedToGeoDeg(double X, double Y, double& Bdeg, double& Ldeg) {
    const double n = std::floor(Y / 1000000.0);
    const double L0 = AxialOfZoneDeg(n) / kDegPerRad;
    double B, L;
    GaussToGeoKrasProj(Y - ZonePrefix(n), X, B, L, L0, kProjectionGaussKruger);
    Bdeg = B * kDegPerRad;
    Ldeg = L * kDegPerRad;
}

int UtmToGeoDeg(double E, double N, double E0, double N0, double L0deg, int ellipsoid, double& Bdeg,
                double& Ldeg) {
    double B, L;
    const int rc = GaussToGeo(E - E0, N - N0, B, L, L0deg / kDegPerRad, ellipsoid, kProjectionUtm);
    if (rc < 0) return rc;
    Bdeg = B * kDegPerRad;
    Ldeg = L * kDegPerRad;
    return rc;
}

void GaussToMapFrame(double easting, double northing, double x0, double y0, double sinA, double cosA,
                     double& u, double& v) {
    const double dE = easting - x0;
    const double dN = northing - y0;
    u = dE * cosA + dN * sinA;
    v = -dE * sinA + dN * cosA;
}

int GeoToMapFrame(double B, double L, double L0, int projection, int ellipsoid, double x0, double y0,
                  double sinA, double cosA, double& u, double& v) {
    double easting, northing;
    const int rc = GeoToGauss(B, L, L0, easting, northing, ellipsoid, projection);
    if (rc < 0) return rc;
    GaussToMapFrame(easting, northing, x0, y0, sinA, cosA, u, v);
    return rc;
}

int MapFrameToGeo(double u, double v, double L0, int projection, int ellipsoid, double x0, double y0,
                  double sinA, double cosA, double& B, double& L) {
    const double easting = x0 + u * cosA - v * sinA;
    const double northing = y0 + u * sinA + v * cosA;
    return GaussToGeo(easting, northing, B, L, L0, ellipsoid, projection);
}

void GaussZonedToMapFrame(double X, double Y, double L, double x0, double y0, double sinA, double cosA,
                          double& u, double& v) {
    const double n = ZoneOfDeg(L * kDegPerRad);
    GaussToMapFrame(Y - ZonePrefix(n), X, x0, y0, sinA, cosA, u, v);
}

void MapFrameToGaussZoned(double u, double v, double L, double x0, double y0, double sinA, double cosA,
                          double& X, double& Y) {
    const double n = ZoneOfDeg(L * kDegPerRad);
    const double easting = x0 + u * cosA - v * sinA;
    const double northing = y0 + u * sinA + v * cosA;
    X = northing;
    Y = easting + ZonePrefix(n);
}

int KmGridIndex(double first, double second, int scale, double& firstIndex, double& secondIndex) {
    double step;
    switch (scale) {
        case 10000:
        case 25000:
        case 50000:
            step = 1000.0;
            break;
        case 100000:
            step = 2000.0;
            break;
        case 200000:
            step = 4000.0;
            break;
        case 500000:
            step = 10000.0;
            break;
        case 1000000:
            step = 20000.0;
            break;
        default:
            return -23;
    }
    firstIndex = step / 1000.0 * std::trunc(first / step);
    secondIndex = step / 1000.0 * std::trunc(second / step);
    return 0;
}
