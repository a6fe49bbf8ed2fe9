// The map window's side of the azimuth dialogs: every edit in the dialog comes here
// as zoned plane points, is solved with the geodetic problems on the active vector
// map's ellipsoid and goes back to the dialog; both points are marked on the map.
//
// The zoned coordinates the dialog shows are the map's own plane system (SceneToZoned),
// so they are turned into geodetic ones, and back, on that map's ellipsoid and
// projection: re-typing a shown value then gives the shown answer again.

#include <QGraphicsScene>
#include <cmath>

#include "geodesy/geodetic.h"
#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/tmap.h"
#include "model/tparammap.h"

namespace {

const TMap* ActiveVectorMap(const QAdminMaps* maps) {
    const auto* map = dynamic_cast<const TMap*>(maps->GetActiveVectorMap());
    return map && map->Param ? map : nullptr;
}

// Northing X and zoned easting Y (zone in the millions) to B, L in radians on the
// map's ellipsoid and projection; false for an ellipsoid the projections do not know.
bool ZonedToGeo(const TParamMap& p, double X, double Y, double* B, double* L) {
    const double zone = std::floor(Y / 1000000.0);
    // A UTM zone number counts 30 zones away from the Gauss-Kruger one.
    const double gaussZone = p.Projection == kProjectionUtm ? (zone <= 30.0 ? zone + 30.0 : zone - 30.0) : zone;
    double west = 6.0 * gaussZone - 6.0;
    if (west < 0.0) west += 360.0;
    const double L0 = (west + 3.0) / kDegPerRad;
    double b = 0.0, l = 0.0;
    if (GaussToGeo(Y - (zone * 1000000.0 + 500000.0), X, b, l, L0, p.Ellipsoid, p.Projection) != 0) return false;
    *B = b;
    *L = l;
    return true;
}

}  // namespace

void MapChild::SlotPointFromAngle(QPointF pt1, QPointF pt2, int pr_task) {
    const TMap* map = ActiveVectorMap(adminMaps);
    if (!map) return;
    const TParamMap& p = *map->Param;
    double B1 = 0.0, L1 = 0.0, B2 = 0.0, L2 = 0.0;
    if (!ZonedToGeo(p, pt1.x(), pt1.y(), &B1, &L1) || !ZonedToGeo(p, pt2.x(), pt2.y(), &B2, &L2)) return;

    double angle = 0.0, distance = 0.0;
    if (pr_task == 1) {
        double back = 0.0;
        // Nearly antipodal points (-2) and unknown ellipsoids leave the dialog as it is.
        if (GeodesicInverse(B1, L1, B2, L2, distance, angle, back, p.Ellipsoid) != 0) return;
    } else {
        angle = TPnt::AzimuthTo(TPnt(pt1.x(), pt1.y()), TPnt(pt2.x(), pt2.y()), &distance);
    }
    int degrees = 0, minutes = 0;
    double seconds = 0.0;
    // The split rounds away from zero and takes 0 for negative, so an exact 0 (due
    // north in the plane, equal points) is given as 0 0 0 rather than as negative
    // seconds; a hair short of a full turn (due north on the ellipsoid) as 0 degrees.
    if (angle != 0.0) RadToDmsFrac(angle, degrees, minutes, seconds);
    if (degrees >= 360) degrees -= 360;
    emit updateAzim(distance, degrees, minutes, seconds);

    QVector<QPointF> marks;
    for (const auto& [b, l] : {std::pair{B1, L1}, std::pair{B2, L2}}) {
        double x = 0.0, y = 0.0;
        if (GeoToScene(b, l, &x, &y)) marks.append(QPointF(x, y));
    }
    if (marks.size() == 2) {
        inputPoints = marks;
        if (measureLineShown)
            measureLine = QLine(int(marks[0].x()), int(marks[0].y()), int(marks[1].x()), int(marks[1].y()));
    }
    scene->update();
}

void MapChild::SlotPointFromAngleU(QPointF pt1, double geoLine, int g, int m, double s) {
    const TMap* map = ActiveVectorMap(adminMaps);
    double B1 = 0.0, L1 = 0.0;
    if (map && ZonedToGeo(*map->Param, pt1.x(), pt1.y(), &B1, &L1)) {
        const TParamMap& p = *map->Param;
        const double azimuth = ((m / 60.0 + g) + s / 3600.0) / kDegPerRad;
        double B2 = 0.0, L2 = 0.0, back = 0.0, X2 = 0.0, Y2 = 0.0;
        if (GeodesicDirect(B1, L1, geoLine, azimuth, B2, L2, back, p.Ellipsoid) == 0 &&
            GeoToGaussZoned(B2, L2, X2, Y2, p.Ellipsoid, p.Projection) == 0) {
            emit updatePoint2(X2, Y2);
            double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
            if (GeoToScene(B1, L1, &x1, &y1) && GeoToScene(B2, L2, &x2, &y2)) {
                inputPoints = {QPointF(x1, y1), QPointF(x2, y2)};
                measureLineShown = true;
                measureLine = QLine(int(x1), int(y1), int(x2), int(y2));
            }
        }
    }
    scene->update();
}
