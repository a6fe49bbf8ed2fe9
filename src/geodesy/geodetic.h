#pragma once

// Datum shifts between SK-42, WGS-84 and PZ-90, the direct and inverse geodetic
// problems, and degrees-minutes-seconds splitting. Pure functions, safe from any thread.
// Angles are radians, heights and distances metres, azimuths clockwise from north.

enum DatumShiftKind : int {
    kShiftSk42ToWgs84 = 1,
    kShiftWgs84ToSk42 = 2,
    kShiftSk42ToPz90 = 3,
    kShiftPz90ToSk42 = 4,
};

// Height assumed for a point whose terrain height is unknown.
inline constexpr double kDefaultShiftHeight = 150.0;

// Moves B, L, H to the target datum of `kind` by the Molodensky formulas applied twice
// (the second time at the midpoint). The outputs may be the input variables.
// 0, or -1 for a kind other than 1 to 4 (nothing written).
int DatumShift(double B, double L, double H, double& B2, double& L2, double& H2, int kind);

// The working routine of DatumShift: source ellipsoid (a1, f1), target ellipsoid (a2, f2),
// shifts in metres, rotations in arc seconds, scale difference m.
void MolodenskyShift(double B, double L, double H, double a1, double f1, double& B2, double& L2, double& H2,
                     double a2, double f2, const double& dX, const double& dY, const double& dZ,
                     const double& wx, const double& wy, const double& wz, const double& m);

// Direct geodetic problem (Bessel's method) on ellipsoid 1 or 9: the point at distance s
// along azimuth A12 from (B1, L1), and the back azimuth A21 from it.
// 0, or -1 for another ellipsoid (nothing written).
int GeodesicDirect(double B1, double L1, double s, double A12, double& B2, double& L2, double& A21,
                   int ellipsoid);

// Inverse geodetic problem on ellipsoid 1 or 9: distance, azimuth at the first point and
// back azimuth at the second. Two identical points give 0, 0, 0.
// 0; -1 for another ellipsoid (nothing written); -2 when the iteration on the longitude
// difference does not settle (nearly antipodal points): the values of the last pass are
// written and are approximate.
int GeodesicInverse(double B1, double L1, double B2, double L2, double& s, double& A12, double& A21,
                    int ellipsoid);

// Whole degrees, minutes, seconds and milliseconds of an angle, moved 0.0005 arc second
// away from zero so that the truncations give the nearest millisecond. Every part of a
// negative angle is zero or negative.
void RadToDms(double angle, int& degrees, int& minutes, int& seconds, int& milliseconds);

// As RadToDms, with the seconds kept as a fraction.
void RadToDmsFrac(double angle, int& degrees, int& minutes, double& seconds);
