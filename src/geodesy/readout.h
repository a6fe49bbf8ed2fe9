#pragma once
// Texts of the cursor coordinate read-out of a map window: a point in the coordinate
// system chosen for the window, as the two texts of status-bar fields 1 and 2.
//
// The read-out systems are the map window's coordinate modes: 1 the map's own
// coordinates, 2 raster image pixels, 3 to 5 geodetic SK-42, WGS-84 and PZ-90, 6 to 8
// Gauss-Kruger on SK-42, WGS-84 and PZ-90, 9 UTM on the Krassowsky ellipsoid (SK-42),
// 10 UTM on WGS-84. A geodetic point comes in the datum of the map it was read from
// (its ellipsoid code: 1 SK-42, 9 WGS-84, 20 PZ-90) and is moved into the datum of the
// chosen system first, so the text always shows the system it is labelled with. A map
// of any other ellipsoid has no known datum and is shown unshifted.
// Pure functions, safe from any thread.

#include <QString>
#include <functional>

struct TReadoutText {
    QString First;   // latitude, northing or map x
    QString Second;  // longitude, easting or map y
};

// Whether a system is read out from geodetic coordinates (3 to 10).
bool IsGeoReadout(int system);

// The ellipsoid code of the datum a system shows (1, 9 or 20); 0 for the map's own
// coordinates (1, 2 and every code outside 3 to 10).
int ReadoutDatum(int system);

// The datum shifts (DatumShiftKind) that carry a point from the datum of mapEllipsoid
// into that of target, in order, into kinds; their count (0 to 2). WGS-84 and PZ-90 go
// through SK-42; an unknown datum on either side needs none.
int ReadoutShiftKinds(int mapEllipsoid, int target, int kinds[2]);

// The terrain height (metres) at B, L (radians, the map's datum); false when there is
// none there.
using ReadoutHeightFn = std::function<bool(double B, double L, double& H)>;

// Moves B, L (radians) from the map's datum into the system's; the height for the
// shift is asked of `height` once, on the unshifted point, and only when a shift is
// made (150 m without an answer). The number of shifts made.
int ShiftForReadout(double& B, double& L, int mapEllipsoid, int system, const ReadoutHeightFn& height);

// The texts of a geodetic point (radians, the datum of mapEllipsoid) in system 3 to 10:
// "B= 53° 54' 7.50''" and "L= ..." for 3 to 5, "X= 6190000.0 m" and "Y= 5500000.0 m"
// (the zoned easting) for 6 to 10. Empty texts for another system.
TReadoutText FormatGeoReadout(double B, double L, int mapEllipsoid, int system, const ReadoutHeightFn& height);

// The texts of an angle pair as degrees, minutes and seconds (radians in).
TReadoutText FormatDmsReadout(double B, double L);

// The texts of map coordinates: "X= 12.5" and "Y= -7.0". The format strings may be
// given translated ("X= %1", "Y= %1").
TReadoutText FormatMapReadout(double x, double y, const QString& formatX = QStringLiteral("X= %1"),
                              const QString& formatY = QStringLiteral("Y= %1"));
