#pragma once

// Gauss-Kruger and UTM projections, 6-degree zones, zoned eastings and the map frame.
//
// All functions are pure: they take values and write their results through the
// output references, so they may be called from any thread.
//
// Orders and units:
//  - angles are radians unless the function name ends in Deg;
//  - functions without "Zoned" in the name take and give the plain easting (metres
//    from the axial meridian, no zone number, no false easting) before the northing;
//  - GeoToGaussZoned, GaussZonedToGeoDeg, GaussZonedToMapFrame and MapFrameToGaussZoned
//    use geodetic order, northing X before the zoned easting Y;
//    GeoToGaussZonedKras writes the zoned easting first;
//  - zoned easting = zone * 1000000 + 500000 + plain easting;
//  - projections from geodetic to plane coordinates truncate to whole centimetres,
//    the inverse projections do not.

#include <cstddef>

// Ellipsoid codes shared by map parameters and files.
enum EllipsoidCode : int {
    kEllipsoidKrassowsky = 1,  // SK-42, a 6378245, 1/f 298.3
    kEllipsoid6377301 = 6,     // a 6377301.243, 1/f 300.817
    kEllipsoidWgs84 = 9,       // a 6378137, 1/f 298.257223563
    kEllipsoidPz90 = 20,       // a 6378136, 1/f 298.257839303
};

// Projection codes: 15 is UTM (scale 0.9996 on the axial meridian), any other value
// (normally 1) is Gauss-Kruger (scale 1). Neither applies a false northing.
enum ProjectionCode : int {
    kProjectionGaussKruger = 1,
    kProjectionUtm = 15,
};

// Degrees per radian used throughout the program.
inline constexpr double kDegPerRad = 57.29577951308238;

// Semi-major axis and flattening of an ellipsoid code; false for an unknown code.
bool EllipsoidParams(int ellipsoid, double& a, double& f);

// Geodetic B, L to the plain easting and northing about the axial meridian L0.
// 0, or -1 for an unknown ellipsoid (nothing written).
int GeoToGauss(double B, double L, double L0, double& easting, double& northing, int ellipsoid,
               int projection);

// Plain easting and northing about L0 back to geodetic B, L.
// 0, or -1 for an unknown ellipsoid (nothing written).
int GaussToGeo(double easting, double northing, double& B, double& L, double L0, int ellipsoid,
               int projection);

// Gauss-Kruger on the Krassowsky ellipsoid by the short fixed series. Returns the
// truncated easting in whole centimetres (callers may ignore it).
int GeoToGaussKras(double B, double L, double L0, double& easting, double& northing);

// Inverse of GeoToGaussKras by the short fixed series.
void GaussToGeoKras(double easting, double northing, double& B, double& L, double L0);
// The same for count points at once (four in the lanes of a vector), each result
// bit for bit that of the single call.
void GaussToGeoKras(const double* easting, const double* northing, double* B, double* L, size_t count, double L0);

// Inverse Gauss-Kruger (or UTM for projection 15) on the Krassowsky ellipsoid.
void GaussToGeoKrasProj(double easting, double northing, double& B, double& L, double L0, int projection);

// Axial meridian (degrees, in [0, 360)) of the 6-degree zone of a longitude in degrees.
double ZoneAxialMeridianDeg(double Ldeg);

// Geodetic B, L to northing X and zoned easting Y; the zone comes from L.
// The result of GeoToGauss; with -1 nothing is written.
int GeoToGaussZoned(double B, double L, double& X, double& Y, int ellipsoid, int projection);

// Krassowsky short series with the zone from L: zoned easting Y first, then northing X.
void GeoToGaussZonedKras(double B, double L, double& Y, double& X);

// Northing X and zoned easting Y (Gauss-Kruger, Krassowsky) to B, L in degrees.
void GaussZonedToGeoDeg(double X, double Y, double& Bdeg, double& Ldeg);

// Inverse UTM: (E - E0, N - N0) about the axial meridian L0deg (degrees) on the given
// ellipsoid; B, L in degrees. The result of GaussToGeo.
int UtmToGeoDeg(double E, double N, double E0, double N0, double L0deg, int ellipsoid, double& Bdeg,
                double& Ldeg);

// Plain easting and northing into the map frame (origin x0, y0, rotation sin, cos).
void GaussToMapFrame(double easting, double northing, double x0, double y0, double sin, double cos,
                     double& u, double& v);

// Geodetic B, L projected about L0 and carried into the map frame.
// 0, or -1 for an unknown ellipsoid (nothing written).
int GeoToMapFrame(double B, double L, double L0, int projection, int ellipsoid, double x0, double y0,
                  double sin, double cos, double& u, double& v);

// Map-frame point out of the frame and back to geodetic B, L. The result of GaussToGeo.
int MapFrameToGeo(double u, double v, double L0, int projection, int ellipsoid, double x0, double y0,
                  double sin, double cos, double& B, double& L);

// Northing X and zoned easting Y into the map frame; the zone is the one of the
// longitude L (normally the map's axial meridian).
void GaussZonedToMapFrame(double X, double Y, double L, double x0, double y0, double sin, double cos,
                          double& u, double& v);

// Map-frame point to northing X and zoned easting Y; the zone is the one of L.
void MapFrameToGaussZoned(double u, double v, double L, double x0, double y0, double sin, double cos,
                          double& X, double& Y);

// Kilometre-grid numbers of two plane coordinates at a map scale: (step / 1000) *
// trunc(coordinate / step) for each. 0, or -23 for an unsupported scale (outputs untouched).
int KmGridIndex(double first, double second, int scale, double& firstIndex, double& secondIndex);
