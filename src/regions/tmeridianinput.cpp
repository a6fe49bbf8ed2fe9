/*
 * Converts an axial meridian between radians and the texts of three edits.
 */
#include "regions/tmeridianinput.h"

#include "geodesy/geodetic.h"
#include "geodesy/projections.h"

TDmsTexts MeridianToTexts(double losqk) {
    int d = 0, m = 0, s = 0, ms = 0;
    RadToDms(losqk, d, m, s, ms);
    return {QString::number(d), QString::number(m), QString::number(s)};
}

double MeridianFromTexts(const QString& degrees, const QString& minutes, const QString& seconds) {
    // toDouble answers 0 for a text that is no number.
    const double d = degrees.trimmed().toDouble();
    const double m = minutes.trimmed().toDouble();
    const double s = seconds.trimmed().toDouble();
    // Signs add separately: "-10", "30", "0" give -9.5 degrees, so a negative angle needs its
    // minus in each part.
    return (d + m / 60.0 + s / 3600.0) / kDegPerRad;
}
