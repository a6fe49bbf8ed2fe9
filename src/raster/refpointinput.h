#pragma once
// What the binding dialogs make of typed numbers: cells and fields read in the C locale,
// degrees-minutes-seconds, and the axial meridian of a longitude.

#include <QString>
#include <vector>

// The number the text holds in the C locale (blanks around it allowed); false, with
// value 0, when it holds none.
bool ReadNumber(const QString& text, double& value);
// The same, 0 for text that is no number.
double ReadNumber(const QString& text);

// Degrees from the three fields of a degrees-minutes-seconds entry. The first field that
// is not zero signs the whole value (-10, 30, 0 is -10.5; 0, -30, 0 is -0.5); the others
// count by their size.
double DmsToDegrees(const QString& degrees, const QString& minutes, const QString& seconds);

// The axial meridian, in degrees, of the 6-degree zone of a longitude in degrees: 27.5
// gives 27; a zone boundary belongs to the western zone (24 gives 21); 0 and -3 give 357.
double AxialMeridianOfLongitude(double longitude);

// The axial meridian proposed for points at these longitudes (degrees): that of the zone
// holding the middle of their east-west span, so a sheet whose west edge lies on a zone
// boundary goes to the zone east of it and one whose east edge lies there to the zone west
// of it. Points more than half the globe apart are taken across the 180th meridian. False,
// with the meridian untouched, when there are no longitudes.
bool ProposeAxialMeridian(const std::vector<double>& longitudes, double& meridian);
