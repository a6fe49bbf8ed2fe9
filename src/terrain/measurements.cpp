/*
 * Measures distances, areas and slope for a map window and shows them in its status bar, a message
 * or the slope widget. Scene points are first converted to map points; plane lengths come straight
 * from these, while relief lengths go through ReliefSegmentLength, which brings the points into
 * the plane of the matrix found under them. A negative relief length means that none could be
 * measured. The window's inputPoints are shared state: MeasureDistance reads them, while the two
 * object measurements fill them for the time of their message and then clear them.
 */
#include "terrain/measurements.h"

#include <QMessageBox>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <new>

#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/relief.h"
#include "model/tmap.h"
#include "model/tmtr.h"
#include "model/tparammap.h"
#include "model/tuserprompter.h"
#include "model/tvobj.h"
#include "terrain/slope.h"

namespace {

void Inform(TUserPrompter* prompter, const QString& title, const QString& text) {
    if (prompter)
        prompter->Message(TUserPrompter::Icon::Information, title, text);
    else
        QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
}

TPnt SceneToMapPoint(MapChild* w, QPointF p) {
    TPnt m(0.0, 0.0);
    w->SceneToMap(p.x(), p.y(), &m.X, &m.Y);
    return m;
}

QPointF MapToScenePoint(MapChild* w, const TPnt& m) {
    double x = 0.0, y = 0.0;
    w->MapToScene(m.X, m.Y, &x, &y);
    return QPointF(x, y);
}

// Whether map points of the map and cells of the matrix lie in one plane system.
bool SameSystem(const TMap& map, const TMtr& m) {
    // Param is dereferenced unchecked, so the caller must have tested it, as ReliefSegmentLength
    // does.
    const TParamMap& p = *map.Param;
    const TMapFrame& f = map.Frame;
    // The tolerances absorb rounding only: a difference of 1e-12 in the sine moves a point 1000 km
    // away by about a thousandth of a millimetre.
    return std::fabs(p.AxialMeridian - m.AxialMeridian) < 1e-9 && p.Ellipsoid == m.EllipsoidCode &&
           p.Projection == m.ProjectionCode && std::fabs(f.X0 - m.FrameX0) < 1e-6 &&
           std::fabs(f.Y0 - m.FrameY0) < 1e-6 && std::fabs(f.Sin - m.RotationSin) < 1e-12 &&
           std::fabs(f.Cos - m.RotationCos) < 1e-12;
}

TPnt GeoToMatrixPlane(const TMtr& m, double B, double L) {
    TPnt out(0.0, 0.0);
    GeoToMapFrame(B, L, m.AxialMeridian, m.ProjectionCode, m.EllipsoidCode, m.FrameX0, m.FrameY0, m.RotationSin,
                  m.RotationCos, out.X, out.Y);
    return out;
}

}  // namespace

// A negative totalRelief means no relief length, and the R part shrinks to a space: 12.34, 100,
// -1, -1 reads "D= 12.3 (100.0)м".
QString DistanceReadoutText(double lastPlane, double totalPlane, double lastRelief, double totalRelief) {
    const QString one = QStringLiteral("D=") + QStringLiteral(" %1 (%2)")
                                                   .arg(lastPlane, 0, 'f', 1)
                                                   .arg(totalPlane, 0, 'f', 1) +
                        QObject::tr("м ");
    const QString two = totalRelief < 0 ? QStringLiteral(" ")
                                        : QStringLiteral("R=") + QStringLiteral(" %1 (%2)")
                                                                     .arg(lastRelief, 0, 'f', 1)
                                                                     .arg(totalRelief, 0, 'f', 1) +
                                              QObject::tr("м");
    return one + two;
}

QString AreaReadoutText(double squareMetres) {
    // Six decimals of a square kilometre keep single square metres: 2500 gives "S= 0.002500
    // кв.км".
    return QStringLiteral("S= ") + QString::number(squareMetres / 1000000.0, 'f', 6) + QObject::tr(" кв.км");
}

// Each edge adds twice the signed area between it and the X axis, and halving the absolute sum
// makes the direction of the outline irrelevant. For (0,0), (0,10), (10,10), (10,0) only the
// second edge counts: 20 * -10 = -200, so the area is 100. Where an outline crosses itself, parts
// running in opposite directions cancel.
double ShoelaceArea(const QVector<TPnt>& p) {
    const int n = int(p.size());
    if (n < 3) return 0.0;
    double s = 0.0;
    for (int i = 1; i < n; ++i) s += (p[i - 1].Y + p[i].Y) * (p[i - 1].X - p[i].X);
    // The edge from the last point back to the first; the caller need not repeat the first point.
    s += (p[0].Y + p[n - 1].Y) * (p[n - 1].X - p[0].X);
    return std::fabs(s) / 2.0;
}

// Length of one segment over the relief, or an error code. Callers recognise failure by a value
// below zero, so the codes must stay negative.
double ReliefSegmentLength(MapChild* w, const TPnt& a, const TPnt& b) {
    const double count = double(w->reliefMatrices.size());
    if (w->reliefMatrices.isEmpty()) return kErrNoMatrix;
    TMtr* const* list = w->reliefMatrices.data();
    const TMap* map = dynamic_cast<const TMap*>(w->adminMaps->GetActiveVectorMap());
    double B = 0.0, L = 0.0;
    // Without a map to place the points, they are taken as they are.
    if (!map || !map->Param || !w->MapToGeo(a.X, a.Y, &B, &L)) return SurfaceDistance(list, &count, a, b);
    double h = 0.0;
    // The first point alone chooses the matrix whose plane both ends are converted to.
    const TMtr* m = FindMtrWithDataAtGeo(list, &count, &B, &L, &h);
    if (!m) return kErrNoHeightData;
    // In a shared system the points already fit the matrix, which spares them the way through
    // latitude and longitude.
    if (SameSystem(*map, *m)) return SurfaceDistance(list, &count, a, b);
    double B2 = 0.0, L2 = 0.0;
    if (!w->MapToGeo(b.X, b.Y, &B2, &L2)) return kErrNoHeightData;
    // With another meridian, ellipsoid or frame the same place has different X and Y, so both ends
    // are recomputed in the matrix's own plane.
    return SurfaceDistance(list, &count, GeoToMatrixPlane(*m, B, L), GeoToMatrixPlane(*m, B2, L2));
}

// Returns the plane length of the whole line even when the relief length fails. With fewer than
// two points it returns 0 and leaves the status bar as it was.
double MeasureDistance(MapChild* w, TDistanceSums* sums) {
    const QVector<QPointF>& points = w->inputPoints;
    const int n = int(points.size());
    if (n < 2) return 0.0;
    QVector<TPnt> m;
    m.reserve(n);
    for (const QPointF& p : points) m << SceneToMapPoint(w, p);
    const double last = m[n - 1].Distance(m[n - 2]);
    double total = 0.0;
    for (int i = 1; i < n; ++i) total += m[i].Distance(m[i - 1]);

    double lastRelief = -1.0, totalRelief = -1.0;
    if (!w->reliefMatrices.isEmpty()) {
        // All points but the last. While only the last one moves, the sum over the earlier
        // segments is taken from sums and a single segment is measured anew: of 4 points, 2
        // segments are remembered and 1 is measured.
        const QVector<TPnt> fixed = m.mid(0, n - 1);
        const std::vector<TMtr*> matrices(w->reliefMatrices.begin(), w->reliefMatrices.end());
        std::vector<std::string> files;
        for (const TMtr* mtr : matrices) files.push_back(mtr ? mtr->FileName : std::string());
        double fixedSum = 0.0;
        // File names are compared besides the pointers, because a matrix loaded later can occupy
        // the address of a deleted one.
        if (sums && sums->valid && sums->fixedPoints == fixed && sums->matrices == matrices && sums->files == files) {
            fixedSum = sums->reliefSum;
        } else {
            for (int i = 1; i < n - 1; ++i) {
                const double r = ReliefSegmentLength(w, m[i - 1], m[i]);
                if (r < 0) {
                    // The failure is remembered too, so the same points are not measured again
                    // until they or the matrices change.
                    fixedSum = -1.0;
                    break;
                }
                fixedSum += r;
            }
            if (sums) *sums = TDistanceSums{fixed, matrices, files, fixedSum, true};
        }
        lastRelief = ReliefSegmentLength(w, m[n - 2], m[n - 1]);
        // One segment without heights voids the whole relief length, since a partial sum would
        // look like a complete one.
        if (lastRelief < 0 || fixedSum < 0) {
            emit w->SendStatusBar(QObject::tr("Выход за пределы матрицы"), 0);
            lastRelief = -1.0;
        } else {
            totalRelief = fixedSum + lastRelief;
        }
    } else {
        emit w->SendStatusBar(QObject::tr("Нет матрицы рельефа"), 0);
    }
    emit w->SendStatusBar(DistanceReadoutText(last, total, lastRelief, totalRelief), 4);
    return total;
}

double PolygonArea(MapChild* w, const QVector<QPointF>& points) {
    QVector<TPnt> m;
    m.reserve(points.size());
    for (const QPointF& p : points) m << SceneToMapPoint(w, p);
    return ShoelaceArea(m);
}

// Distance from a scene point to the nearest place on the object's line, or -1 without an object
// or metric. The stored first point is the starting answer and remains the result when the metric
// cannot be read.
double PointObjectDistance(MapChild* w, const TVObj* obj, QPointF point, TUserPrompter* prompter) {
    if (!obj || obj->MetricLength == 0) return -1.0;
    const TPnt at = SceneToMapPoint(w, point);
    TPnt nearest = obj->FirstPnt;
    double best = nearest.Distance(at);
    if (obj->MetricLength >= 16) {
        // The metric as it lies in the file: x, y little-endian doubles.
        std::vector<unsigned char> bytes;
        try {
            bytes.resize(obj->MetricLength);
        } catch (const std::bad_alloc&) {
            bytes.clear();
        }
        // The limit keeps the length within an int and is itself a multiple of 16, so it cuts no
        // point in half.
        const int read = bytes.empty() ? 0 : obj->ReadMetric(bytes.data(), int(std::min<uint32_t>(obj->MetricLength, 0x7ffffff0)));
        // A point takes 16 bytes; a failed read counts as none, and an incomplete tail is dropped:
        // 40 bytes give 2 points.
        const int count = std::max(0, read) / 16;
        auto pointAt = [&bytes](int i) {
            return TPnt(bytecodec::GetF64(&bytes[size_t(i) * 16]), bytecodec::GetF64(&bytes[size_t(i) * 16 + 8]));
        };
        // The metric's own first point is the stored one; it is taken from the metric
        // where that reads, so an object whose record lags behind its points is
        // measured by its points.
        if (count >= 1) {
            nearest = pointAt(0);
            best = nearest.Distance(at);
        }
        for (int i = 1; i < count; ++i) {
            TPnt foot;
            const double d = pointAt(i - 1).NearestOnSegment(pointAt(i), at, &foot);
            // A later segment wins a tie.
            if (d <= best) {
                best = d;
                nearest = foot;
            }
        }
    }
    // The nearest point must be in inputPoints before the repaint and the message; the clearing
    // afterwards also removes any points that were there before.
    w->inputPoints.append(MapToScenePoint(w, nearest));
    w->viewport()->update();
    Inform(prompter, QObject::tr("Расстояние до объекта"), QString::number(best, 'f', 1) + QObject::tr(" м"));
    w->inputPoints.clear();
    return best;
}

QString ObjectsDistanceText(bool planeKnown, double plane, bool reliefKnown, double relief) {
    const QString one = planeKnown ? QObject::tr("По карте") + QStringLiteral(" %1 ").arg(plane, 0, 'f', 1) +
                                         QObject::tr("м")
                                   : QString();
    const QString two = reliefKnown ? QObject::tr("С учетом рельефа: ") + QStringLiteral("%1 ").arg(relief, 0, 'f', 1) +
                                          QObject::tr("м")
                                    : QStringLiteral(" ");
    return one + two;
}

double ObjectsDistance(MapChild* w, const TVObj* obj1, const TVObj* obj2, TUserPrompter* prompter) {
    if (!obj1 || !obj2) {
        emit w->SendStatusBar(QObject::tr("Укажите объекты"), 0);
        return -1.0;
    }
    double plane = -1.0;
    TPnt p1, p2;
    const bool planeKnown = obj1->NearestPoints(*obj2, &plane, &p1, &p2);
    // The relief distance is measured between the same nearest points.
    double relief = -1.0;
    // A negative code from here makes reliefKnown false, so the message leaves out the relief
    // part.
    if (planeKnown && !w->reliefMatrices.isEmpty()) relief = ReliefSegmentLength(w, p1, p2);
    const bool reliefKnown = relief >= 0.0;
    w->inputPoints.clear();
    if (planeKnown) w->inputPoints << MapToScenePoint(w, p1) << MapToScenePoint(w, p2);
    w->viewport()->update();
    Inform(prompter, QObject::tr("Расстояние между объектами"), ObjectsDistanceText(planeKnown, plane, reliefKnown, relief));
    w->inputPoints.clear();
    return planeKnown ? plane : -1.0;
}

// Both outputs are written only when SetPoint succeeds; on hiding or on an error they keep the
// caller's values.
int ShowSlopeAt(MapChild* w, QPointF P, double* steepness, double* aspect, bool show, TUserPrompter* prompter) {
    if (!show) {
        if (w->slopeWidget) w->slopeWidget->close();
        return 0;
    }
    if (w->reliefMatrices.isEmpty()) {
        if (prompter)
            prompter->Message(TUserPrompter::Icon::Critical, QString(), QObject::tr("Не загружена матрица высот"));
        else
            QMessageBox::critical(w, QString(), QObject::tr("Не загружена матрица высот"), QMessageBox::Ok);
        return kErrNoMatrix;
    }
    double B = 0.0, L = 0.0;
    // A point no map places has no slope to show.
    if (!w->SceneToGeo(P.x(), P.y(), &B, &L)) return kErrNoHeightData;
    // Null both when there is no widget and when the window holds one of another type; either way
    // the old one is dropped before a new one is stored.
    auto* slope = qobject_cast<Slope*>(w->slopeWidget);
    if (!slope) {
        w->DropSlopeWidget();
        slope = new Slope(&w->reliefMatrices, TPnt(B, L), w);
        w->slopeWidget = slope;
    }
    const int rc = slope->SetPoint(TPnt(B, L));
    if (rc < 0) return rc;
    *steepness = slope->steepness;
    *aspect = slope->aspect;
    // mapFromScene gives viewport coordinates, whereas the widget is placed in those of the
    // window, hence the second conversion.
    const QPoint at = w->viewport()->mapTo(w, w->mapFromScene(P));
    slope->move(at - QPoint(5, 5));
    slope->show();
    return rc;
}
