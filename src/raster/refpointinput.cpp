#include "raster/refpointinput.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

bool ReadNumber(const QString& text, double& value) {
    bool ok = false;
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        value = 0.0;
        return false;
    }
    return true;
}

double ReadNumber(const QString& text) {
    double value = 0.0;
    ReadNumber(text, value);
    return value;
}

double DmsToDegrees(const QString& degrees, const QString& minutes, const QString& seconds) {
    const double d = ReadNumber(degrees);
    const double m = ReadNumber(minutes);
    const double s = ReadNumber(seconds);
    // The sign is that of the first field that is not zero ("-0" degrees count as
    // negative): -10 30 0 and -0 30 0 lie west or south of zero, as written.
    const bool minusZero = d == 0.0 && degrees.trimmed().startsWith(QLatin1Char('-'));
    const bool negative = d < 0.0 || minusZero || (d == 0.0 && (m < 0.0 || (m == 0.0 && s < 0.0)));
    const double magnitude = std::fabs(d) + std::fabs(m) / 60.0 + std::fabs(s) / 3600.0;
    return negative ? -magnitude : magnitude;
}

double AxialMeridianOfLongitude(double longitude) {
    if (!std::isfinite(longitude)) return 3.0;
    // Whole turns dropped first: a longitude typed into a cell may be any number, and its
    // arc seconds must fit the integer below.
    if (std::fabs(longitude) >= 360.0) longitude = std::fmod(longitude, 360.0);
    const long long s = static_cast<long long>(std::trunc(longitude * 3600.0));
    // Whole zones of 21600 arc seconds, floored, then one more unless on a boundary.
    long long zone = s / 21600;
    if (s % 21600 != 0 && s < 0) --zone;
    if (s % 21600 != 0) ++zone;
    long long m = 6 * zone - 6;
    if (m < 0) m += 360;
    return static_cast<double>(m + 3);
}

bool ProposeAxialMeridian(const std::vector<double>& longitudes, double& meridian) {
    if (longitudes.empty()) return false;
    auto [west, east] = std::minmax_element(longitudes.begin(), longitudes.end());
    double low = *west, high = *east;
    if (high - low > 180.0) {
        // Across the 180th meridian: the western points counted east of it.
        low = 360.0, high = -360.0;
        for (double l : longitudes) {
            const double shifted = l < 0.0 ? l + 360.0 : l;
            low = std::min(low, shifted);
            high = std::max(high, shifted);
        }
    }
    meridian = AxialMeridianOfLongitude((low + high) * 0.5);
    return true;
}
