/*
 * Turns shapes drawn in map coordinates into geodetic records and back. Forming picks the
 * characteristic points of the shape and converts them to degrees; a rectangle or circle then gets
 * a second "point" whose fields hold sizes instead of a position. Decoding reads that second point
 * by the same layout, so the two functions must change together. Both rely on the conversions and
 * the ellipsoid code the caller passes in, and keep no state.
 */
#include "network/netgeometry.h"

#include <cmath>

#include "geodesy/geodetic.h"
#include "geodesy/projections.h"
#include "model/tpnt.h"

namespace {

// The conversion yields radians and the record holds degrees, so both angles are scaled here.
// Without a heightAt function the height is 0.
bool ToGeoPoint(const QPointF& p, const TNetGeoConversion& conv, tagDataPoint* out) {
    double B = 0.0, L = 0.0;
    if (!conv.mapToGeo || !conv.mapToGeo(p.x(), p.y(), &B, &L)) return false;
    const double h = conv.heightAt ? conv.heightAt(B, L) : 0.0;
    *out = tagDataPoint(B * kDegPerRad, L * kDegPerRad, h);
    return true;
}

bool ToMapPoint(double latDeg, double lonDeg, const TNetGeoConversion& conv, QPointF* out) {
    double x = 0.0, y = 0.0;
    if (!conv.geoToMap || !conv.geoToMap(latDeg / kDegPerRad, lonDeg / kDegPerRad, &x, &y)) return false;
    *out = QPointF(x, y);
    return true;
}

double Dist(const QPointF& a, const QPointF& b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }

}  // namespace

NetworkObject FormMetricsNetwork(const QVector<QPointF>& pts, quint32 type, const TNetGeoConversion& conv,
                                 QString* status) {
    NetworkObject rec;
    rec.header.id = -1;
    rec.header.flag = 1;
    rec.code = 0;
    rec.type = int32_t(type);
    QVector<QPointF> use;
    if (type >= 1 && type <= 3 && !pts.isEmpty()) {
        use << pts[0];
        if (type >= 2 && pts.size() >= 2) use << pts[1];
        if (type == 3)
            for (qsizetype i = 2; i < pts.size(); ++i) use << pts[i];
    } else if (type == 4 && pts.size() == 5) {
        // The rectangle is anchored at the middle of its first side, because decoding runs its
        // axis from there.
        use << (pts[0] + pts[1]) / 2.0;
    } else if (type == 5 && pts.size() == 2) {
        use << pts[0] + (pts[1] - pts[0]) / 2.0;
    } else {
        return rec;
    }
    for (const QPointF& p : use) {
        tagDataPoint g;
        if (!ToGeoPoint(p, conv, &g)) {
            // One failed point empties the record, so a shape is never passed on with a part of
            // its points.
            rec.points.clear();
            return rec;
        }
        rec.points.push_back(g);
    }
    if (type == 4) {
        const double width = Dist(pts[0], pts[1]);
        const double length = Dist(pts[1], pts[2]);
        tagDataPoint a, d;
        double s = 0.0, az = 0.0, back = 0.0;
        // The azimuth is taken along the side from corner 0 to corner 3, which runs parallel to
        // the rectangle's axis. Without an ellipsoid the record keeps only its anchor point, and
        // decoding such a record gives kind 0.
        if (conv.ellipsoid != 0 && ToGeoPoint(pts[0], conv, &a) && ToGeoPoint(pts[3], conv, &d) &&
            GeodesicInverse(a.lat / kDegPerRad, a.lon / kDegPerRad, d.lat / kDegPerRad, d.lon / kDegPerRad, s, az, back,
                            conv.ellipsoid) != -1) {
            // Not a position: latitude carries the width, longitude the length and height the
            // azimuth in degrees.
            rec.points.push_back(tagDataPoint(width, length, az * kDegPerRad));
            if (status)
                *status = QStringLiteral(" %1 %2 %3 %4")
                              .arg(width, 0, 'f', 1)
                              .arg(length, 0, 'f', 1)
                              .arg(az * kDegPerRad, 0, 'f', 1)
                              .arg(back * kDegPerRad, 0, 'f', 1);
        } else if (status) {
            *status = QStringLiteral(" %1 %2").arg(width, 0, 'f', 1).arg(length, 0, 'f', 1);
        }
    } else if (type == 5) {
        // The longer side of the box decides the radius: corners (10, 20) and (110, 100) give
        // sides 100 and 80, so the radius is 50 around (60, 60). It travels in the latitude field.
        const double dx = std::fabs(pts[1].x() - pts[0].x());
        const double dy = std::fabs(pts[1].y() - pts[0].y());
        rec.points.push_back(tagDataPoint(dx > dy ? dx / 2.0 : dy / 2.0, 0.0, 0.0));
    }
    return rec;
}

TNetMetric DecodeMetricsNetwork(const NetworkObject& rec, const TNetGeoConversion& conv) {
    TNetMetric m;
    const qsizetype c = rec.points.size();
    if (rec.type >= 1 && rec.type <= 3) {
        for (const tagDataPoint& g : rec.points) {
            QPointF p;
            if (!ToMapPoint(g.lat, g.lon, conv, &p)) return TNetMetric();
            m.points << p;
        }
        // A point count that does not suit the type leaves kind 0, though the converted points
        // stay in the result.
        if (rec.type == 1 && c == 1) m.kind = '1';
        else if (rec.type == 2 && c == 2) m.kind = 'U';
        else if (rec.type == 3 && c >= 2) m.kind = '2';
        return m;
    }
    if (rec.type == 4 && c >= 2) {
        m.kind = '3';
        const double B = rec.points[0].lat / kDegPerRad, L = rec.points[0].lon / kDegPerRad;
        const double W = rec.points[1].lat, len = rec.points[1].lon, A = rec.points[1].height / kDegPerRad;
        const double quarter = M_PI / 2.0;
        double fb = 0.0, fl = 0.0, back = 0.0;
        if (GeodesicDirect(B, L, len, A, fb, fl, back, conv.ellipsoid) != 0) return TNetMetric{'3', {}};
        // Half the width is laid off to both sides of each axis end. The sides swap at the far
        // end, so the corners follow the outline instead of crossing it.
        const struct {
            double b, l, az;
        } corners[4] = {{B, L, A + quarter}, {B, L, A - quarter}, {fb, fl, A - quarter}, {fb, fl, A + quarter}};
        for (const auto& k : corners) {
            double cb = 0.0, cl = 0.0, cback = 0.0;
            QPointF p;
            if (GeodesicDirect(k.b, k.l, W / 2.0, k.az, cb, cl, cback, conv.ellipsoid) != 0 ||
                !ToMapPoint(cb * kDegPerRad, cl * kDegPerRad, conv, &p))
                return TNetMetric{'3', {}};
            m.points << p;
        }
        m.points << m.points.first();
        return m;
    }
    if (rec.type == 5 && c >= 2) {
        m.kind = '3';
        QPointF centre;
        if (!ToMapPoint(rec.points[0].lat, rec.points[0].lon, conv, &centre)) return TNetMetric{'3', {}};
        const double radius = rec.points[1].lat;
        const int step = 6;
        // Room for 61 x, y pairs, or 122 numbers: one per 6-degree step and one more.
        QVector<double> ring(2 * (360 / step) + 2);
        const int n = TPnt(centre.x(), centre.y()).MakeCircle(radius, step, ring.data());
        for (int i = 0; i + 1 < n; i += 2) m.points << QPointF(ring[i], ring[i + 1]);
        return m;
    }
    return m;
}
