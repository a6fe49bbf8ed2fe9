/*
 * Turns the mouse events of a map window into steps of its current task: measuring, azimuths,
 * slope readings, rectangles for a search, a 3D view or identification, and adjusting the print
 * fragment. Each handler works from the window's numeric task code, and a press then also passes
 * through the height, kilometre square, sign and binding steps, which depend on other modes of the
 * window. Most state lives in the window itself; the distance sums and the rectangle drag flag are
 * kept per window in states_. Rectangle tasks act on release, and only if a press recorded the
 * drag first. Results leave as status bar texts, tooltips, dialogs and signals.
 */
#include "terrain/taskinput.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <cmath>

#include "geodesy/geodetic.h"
#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/timmap.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/treg.h"
#include "model/trectd.h"
#include "model/tvobj.h"
#include "raster/trastrimage.h"
#include "terrain/qanglepoint.h"
#include "terrain/signinput.h"

namespace {

// Bits of the window's modeVid mask, independent of the task: this one turns on the height
// readout, the next the kilometre square tooltip.
constexpr int kHeights = 256;
constexpr int kKmGrid = 16;
// Half the side of the box that finds the print fragment's parts under the cursor.
constexpr double kGripBox = 5.0;

// The handlers compare the task with plain numbers, so renumbering ModeFunTask would redirect
// clicks without a compile error.
int Task(const MapChild* w) { return int(w->modeFunTask); }

QPointF ScenePoint(MapChild* w, const QMouseEvent* event) { return w->mapToScene(event->position().toPoint()); }

// The conversion cuts towards zero instead of rounding: 10.9 becomes 10 and -10.9 becomes -10.
QPoint Whole(QPointF p) { return QPoint(int(p.x()), int(p.y())); }

// Here field 4 takes measured results and field 0 prompts and errors; a text of two spaces wipes
// what a field showed before.
void Status(MapChild* w, const QString& text, int field) { emit w->SendStatusBar(text, field); }

// A 3D view task ends with its view (or its refusal), and the window says so: the
// command's check mark and the prompt go, so the next choice of the command starts it
// again instead of only unchecking a task already over.
void EndViewTask(MapChild* w) {
    // The task may already be over when the view call returns, and then the mode is not set a
    // second time.
    if (w->modeFunTask != ModeFunTask::NoTask) w->setTaskMode(ModeFunTask::NoTask);
}

// Null unless the active map is a TMap with parameters, so callers may read map->Param after the
// one null check.
const TMap* ActiveVectorMap(const MapChild* w) {
    const auto* map = dynamic_cast<const TMap*>(w->adminMaps->GetActiveVectorMap());
    return map && map->Param ? map : nullptr;
}

// Whether a scene point lies on a sheet of the window: a vector map or a sheet of a
// region. A window without sheets (user maps only) has nothing to judge by and takes any
// point.
bool OnSheet(const MapChild* w, QPointF p) {
    // Set by the lambda as a side effect; it separates "the point missed every sheet" from "there
    // was no sheet to test".
    bool anySheet = false;
    auto holds = [&](const TObj* obj) {
        const auto* sheet = dynamic_cast<const TMap*>(obj);
        // Other map types and sheets without parameters neither accept the point nor count as
        // sheets, so they cannot cause a refusal.
        if (!sheet || sheet->Type != kObjVectorMap || !sheet->Param) return false;
        anySheet = true;
        TPnt mapPoint;
        return sheet->ScreenToMap(TPnt(p.x(), p.y()), &mapPoint) != 0;
    };
    for (int i = 0; i < w->adminMaps->Count(); ++i) {
        const TObj* map = w->adminMaps->GetMap(i);
        // A region is not tested itself; its members are, one by one, and the first that holds the
        // point ends the search.
        if (const auto* region = dynamic_cast<const TReg*>(map)) {
            for (int k = 0; k < region->Size(); ++k)
                if (holds(region->At(k))) return true;
        } else if (holds(map)) {
            return true;
        }
    }
    return !anySheet;
}

// The active raster map when it has its image.
const TImMap* ActiveRasterWithImage(const MapChild* w) {
    // Both the image and the parameters are required because PixelOf dereferences the two without
    // a check of its own.
    const auto* raster = dynamic_cast<const TImMap*>(w->adminMaps->GetActiveRasterMap());
    return raster && raster->Raster && raster->Param ? raster : nullptr;
}

QPointF PixelOf(const TImMap& raster, QPointF p) {
    QPointF pixel;
    ImageSceneToPixel(*raster.Raster, p, pixel, raster.Param->PixelsPerUnit);
    return pixel;
}

QPointF MapPointOf(MapChild* w, QPointF p) {
    double x = 0.0, y = 0.0;
    w->SceneToMap(p.x(), p.y(), &x, &y);
    return QPointF(x, y);
}

// The geodetic azimuth (or with directional the plane directional angle) and the
// distance between two scene points, as task 15 computes them. False when there is
// no answer: a point without position, or the inverse problem without a settled
// solution or on an ellipsoid it does not know.
bool SolveTwoPoints(MapChild* w, QPointF p0, QPointF p1, bool directional, double* angle, double* distance) {
    *angle = 0.0;
    *distance = 0.0;
    // The plane branch needs only zoned coordinates, while the geodetic one below also needs an
    // active vector map, whose ellipsoid it solves on.
    if (directional) {
        TPnt a, b;
        if (!w->SceneToZoned(p0.x(), p0.y(), &a.X, &a.Y) || !w->SceneToZoned(p1.x(), p1.y(), &b.X, &b.Y))
            return false;
        *angle = TPnt::AzimuthTo(a, b, distance);
        return true;
    }
    const TMap* map = ActiveVectorMap(w);
    double B1 = 0.0, L1 = 0.0, B2 = 0.0, L2 = 0.0;
    if (!map || !w->SceneToGeo(p0.x(), p0.y(), &B1, &L1) || !w->SceneToGeo(p1.x(), p1.y(), &B2, &L2)) return false;
    double s = 0.0, a12 = 0.0, a21 = 0.0;
    // A nonzero code means no solution. The outputs are written only after this test, so on
    // failure the caller finds the zeros set at the start.
    if (GeodesicInverse(B1, L1, B2, L2, s, a12, a21, map->Param->Ellipsoid) != 0) return false;
    *angle = a12;
    *distance = s;
    return true;
}

}  // namespace

// A direction in degrees, minutes and seconds. The split rounds away from zero and
// takes 0 for a negative angle, so an exact 0 (due north in the plane, equal points)
// is given as 0 0 0 rather than "-0.00" seconds; a direction a hair short of a full
// turn (the inverse problem answers 2 pi due north) shows as 0 degrees, not 360.
void TTaskInput::SplitAngle(double angle, int* g, int* m, double* s) {
    *g = *m = 0;
    *s = 0.0;
    if (angle == 0.0) return;
    RadToDmsFrac(angle, *g, *m, *s);
    // Only the degrees are folded back; minutes and seconds stay, so 360 0 0.00 becomes 0 0 0.00.
    if (*g >= 360) *g -= 360;
}

namespace {

QPointF ZonedOf(MapChild* w, QPointF p) {
    double X = 0.0, Y = 0.0;
    w->SceneToZoned(p.x(), p.y(), &X, &Y);
    return QPointF(X, Y);
}

}  // namespace

// The destroyed handlers capture this object. A window that outlives it would otherwise call into
// a dead states_ map.
TTaskInput::~TTaskInput() {
    for (auto& [window, state] : states_) QObject::disconnect(state.gone);
}

// Creates the state on first use, so no handler has to register a window beforehand.
TTaskInput::WindowState& TTaskInput::StateOf(MapChild* window) {
    auto it = states_.find(window);
    if (it != states_.end()) return it->second;
    WindowState& state = states_[window];
    // The window pointer serves only as a key here, as the object is already being destroyed.
    // Without the erase, a new window at the same address would inherit the old sums and drag
    // flag.
    state.gone = QObject::connect(window, &QObject::destroyed, [this, window] { states_.erase(window); });
    return state;
}

// ---------------------------------------------------------------------------------------
// Steps to other tools.

void TTaskInput::SearchSites(MapChild* window, const TRectD& mapRect) { window->SearchSites(mapRect); }
void TTaskInput::Show3DFragment(MapChild* window) { window->Show3DFragment(); }
void TTaskInput::Show3DAtPoint(MapChild* window, QPointF scenePoint) { window->Show3DAtPoint(scenePoint); }
void TTaskInput::IdentObjsInRect(MapChild* window, const TRectD& mapRect) { window->IdentObjsInRect(mapRect); }
// The press of task 20 passes show as true and reads both outputs, but the release passes false
// with null outputs, so a change here must not dereference the pointers unconditionally.
int TTaskInput::ShowSlope(MapChild* window, QPointF scenePoint, double* steepness, double* aspect, bool show) {
    return ShowSlopeAt(window, scenePoint, steepness, aspect, show, Prompter());
}
// The call blocks until the dialog closes; the callers rely on this when they delete the dialog
// afterwards.
void TTaskInput::RunAngleDialog(QAnglePoint* dialog) { dialog->exec(); }
// A false result ends the press in TaskMousePress before the binding picks are looked at.
bool TTaskInput::SignInputPress(MapChild* window, QMouseEvent* event) { return TSignInput::Press(window, event); }
void TTaskInput::SignInputMove(MapChild* window, QMouseEvent* event) { TSignInput::Move(window, event); }
void TTaskInput::SignInputRightPress(MapChild* window, QMouseEvent* event) { TSignInput::RightPress(window, event); }
void TTaskInput::SignInputDoubleClick(MapChild* window, QMouseEvent* event) { TSignInput::DoubleClick(window, event); }

// ---------------------------------------------------------------------------------------
// Texts.

bool TTaskInput::AzimuthReadout(MapChild* window, QPointF p0, QPointF p1, bool directional, QString* text) {
    double angle = 0.0, distance = 0.0;
    // On failure text is left untouched, which lets the move handler keep the last reading on the
    // status bar.
    if (!SolveTwoPoints(window, p0, p1, directional, &angle, &distance)) return false;
    *text = AzimuthReadoutText(directional, angle, distance);
    return true;
}

// For callers that already have geodetic coordinates: it needs no window or active map, only the
// ellipsoid code. As above, text is not written on failure.
bool TTaskInput::GeodeticAzimuthReadout(double B1, double L1, double B2, double L2, int ellipsoid, QString* text) {
    double s = 0.0, a12 = 0.0, a21 = 0.0;
    if (GeodesicInverse(B1, L1, B2, L2, s, a12, a21, ellipsoid) != 0) return false;
    *text = AzimuthReadoutText(false, a12, s);
    return true;
}

QString TTaskInput::AzimuthReadoutText(bool directional, double angle, double distance) {
    int g = 0, m = 0;
    double s = 0.0;
    SplitAngle(angle, &g, &m, &s);
    const QString apostrophe = QStringLiteral("'");
    const QString pattern =
        directional ? QObject::tr("Дирекционный угол = %1%2 %3%4 %5%6%7") : QObject::tr("Азимут= %1%2 %3%4 %5%6%7");
    // The seven values go in with one call, so inserted text is not searched for markers again.
    // The length is formatted apart: arg fills the lowest marker present, so a lone %8 takes the
    // single argument. The distance comes in metres, and 12340 is shown as 12.34. The seconds sign
    // is made of two apostrophes.
    return pattern.arg(QString::number(g), QString(QChar(0x00B0)), QString::number(m), apostrophe,
                       QString::number(s, 'f', 2), apostrophe, apostrophe) +
           QObject::tr(" Длина линии(км) %8").arg(QString::number(distance * 0.001, 'f', 2));
}

// Code 0 carries both values, code 2 a steepness without an aspect. The caller assigns the result
// to the tooltip, so an empty string also removes the previous reading.
QString TTaskInput::SlopeTipText(int code, double steepness, double aspect) {
    const QString degree(QChar(0x00B0));
    if (code == 0)
        return QObject::tr("Угол %1%2 Экспозиция %3%4 ")
            .arg(QString::number(steepness, 'f', 2), degree, QString::number(aspect, 'f', 2), degree);
    if (code == 2)
        return QObject::tr(" Крутизна склона:") + QStringLiteral(" %1").arg(QString::number(steepness, 'f', 2)) +
               QObject::tr(" град.\n экспозиция не определена");
    // Without a matrix the box has said so: no reading is shown beside it.
    if (code == kErrNoMatrix) return QString();
    // Every code not handled above ends here, whatever its cause.
    return QObject::tr("Выход за пределы матрицы");
}

// ---------------------------------------------------------------------------------------
// Press.

void TTaskInput::TaskMousePress(MapChild* w, QMouseEvent* event) {
    const QPointF p = ScenePoint(w, event);
    // Done before the switch, so the coordinates are reported even for task 43, which leaves the
    // method early.
    w->ReportKoordinates(p, w->modeCoord, true);

    switch (Task(w)) {
        case 5:
        case 35:
        case 36:
        case 53:
            w->taskRect = QRectF(p, QSizeF(0.0, 0.0));
            w->taskRectDragging = true;
            // RectangleRelease checks this flag and not taskRectDragging, because TaskMouseRelease
            // clears the latter before calling it.
            StateOf(w).rectDrag = true;
            break;
        case 8:
        case 12:
            // Task 8 measures the length along the entered points and task 12 the area they
            // enclose; both extend the same line.
            PointEntryPress(w, p, Task(w) == 8);
            break;
        case 9:
            // Until two objects are selected a press only repaints. With more than two, the first
            // two are measured.
            if (w->selectedObjs.size() > 1) {
                ObjectsDistance(w, dynamic_cast<const TVObj*>(w->selectedObjs[0]),
                                dynamic_cast<const TVObj*>(w->selectedObjs[1]), Prompter());
                w->ClearSelection();
                // The measurement is done: the picks go.
                w->adminMaps->ClearHits();
                w->currentObj = nullptr;
            }
            w->scene->update();
            break;
        case 10:
            if (const auto* obj = dynamic_cast<const TVObj*>(w->currentObj.get())) {
                Status(w,
                       QObject::tr("Длина объекта= ") + QString::number(obj->GetLength(), 'f', 1) + QStringLiteral(" ") +
                           QObject::tr("м"),
                       4);
            }
            // Dropped whether or not a length was shown, so the next reading needs a fresh pick.
            w->currentObj = nullptr;
            break;
        case 11:
            // An empty selection marks the first phase, in which the object is taken. It then
            // stays selected, and each later press measures from a new point to it. A press with
            // no current object changes nothing.
            if (w->selectedObjs.isEmpty()) {
                if (w->currentObj) {
                    w->selectedObjs.append(w->currentObj->Clone());
                    // Leaving the pick tool empties the hit list, which held the current object.
                    w->slotSetMode(ModeFun::None);
                    w->currentObj = nullptr;
                    w->viewport()->setCursor(Qt::PointingHandCursor);
                    w->inputPoints.clear();
                    Status(w, QObject::tr("Укажите точку "), 0);
                }
            } else {
                // Assigned, not appended: each measurement uses one point, and the previous one is
                // forgotten.
                w->inputPoints = {p};
                if (PointObjectDistance(w, dynamic_cast<const TVObj*>(w->selectedObjs[0]), p, Prompter()) > 0)
                    Status(w, QObject::tr("Укажите точку "), 0);
            }
            w->scene->update();
            break;
        case 15:
            // Ctrl chooses the plane directional angle instead of the geodetic azimuth. The move
            // handler reads the key on its own, so what counts for the dialog is its state at the
            // second press.
            AzimuthPress(w, p, event->modifiers() & Qt::ControlModifier);
            break;
        case 16:
            PointByAzimuthPress(w, p);
            break;
        case 20: {
            double steepness = 0.0, aspect = 0.0;
            const int code = ShowSlope(w, p, &steepness, &aspect, true);
            w->tooltipText = SlopeTipText(code, steepness, aspect);
            break;
        }
        // No point is passed: the press takes hold of whatever part the last move found under the
        // cursor.
        case 21:
            PrintPress(w);
            break;
        case 37:
            Show3DAtPoint(w, p);
            EndViewTask(w);
            break;
        case 43:
            // The window's route dialog takes the clicks of task 43 before they get here.
            return;
        default:
            break;
    }

    HeightsReadout(w, p);
    // Either of these steps can end the press by returning false, so their order decides which
    // input comes first; the binding picks run only if both let it through.
    if (!KmSquarePress(w, p)) return;
    if (!SignInputPress(w, event)) return;
    BindingPicks(w, p);
}

void TTaskInput::PointEntryPress(MapChild* w, QPointF p, bool distance) {
    w->inputPoints.append(p);
    if (!w->measureLineShown) {
        w->measureLineShown = true;
        w->measureLine = QLine(Whole(p), Whole(p));
        // The move handler rewrites the last point of task 8 to follow the cursor, so the first
        // press stores the point twice: a press at (10, 10) leaves one fixed (10, 10) and one that
        // moves. Task 12 is not followed on moves and gets one point per corner.
        if (distance) w->inputPoints.append(p);
    } else {
        // The next segment starts where the last one ended.
        w->measureLine.setP1(w->measureLine.p2());
        // The appended point is replaced by the end of the drawn line, so what is measured matches
        // what is drawn even when the two differ.
        w->inputPoints.last() = QPointF(w->measureLine.p2());
    }
    if (distance) {
        // The sums live in the per-window state because the move handler passes the same ones on
        // with every cursor step.
        MeasureDistance(w, &StateOf(w).sums);
    } else {
        const double area = PolygonArea(w, w->inputPoints);
        // With no positive area the field keeps its previous text.
        if (area > 0) Status(w, AreaReadoutText(area), 4);
    }
    w->scene->update();
}

void TTaskInput::AzimuthPress(MapChild* w, QPointF p, bool ctrl) {
    // The first press stores the start and the second computes and opens the dialog; the number of
    // stored points tells them apart.
    if (w->inputPoints.size() != 2) {
        // Stored twice: entry 0 stays as the start, while entry 1 is overwritten on each move. The
        // move handler ignores the task until both exist.
        w->inputPoints.append(p);
        w->inputPoints.append(p);
        if (!w->measureLineShown) {
            w->measureLineShown = true;
            w->measureLine.setP2(Whole(p));
        }
        w->measureLine.setP1(Whole(p));
        return;
    }
    w->inputPoints[1] = p;
    const QPointF p0 = w->inputPoints[0];
    double angle = 0.0, distance = 0.0;
    // Without an answer the dialog opens on 0 and 0, as without a map.
    if (!SolveTwoPoints(w, p0, p, ctrl, &angle, &distance)) angle = distance = 0.0;
    int g = 0, m = 0;
    double s = 0.0;
    SplitAngle(angle, &g, &m, &s);
    const QPointF z0 = ZonedOf(w, p0), z1 = ZonedOf(w, p);

    // The last argument selects the dialog's use: 1 for an azimuth, 2 for a directional angle, and
    // 3 in PointByAzimuthPress.
    auto* dialog = new QAnglePoint(w,
                                   ctrl ? QObject::tr("Расчет дирекционного угла по двум точкам")
                                        : QObject::tr("Расчет азимута по двум точкам"),
                                   ctrl ? 2 : 1);
    dialog->slotInitAllAzim(z0.x(), z0.y(), z1.x(), z1.y(), distance, g, m, s);
    // An edit in the dialog goes to the window, and the window's updateAzim comes back into the
    // dialog. Both connections must exist before the dialog runs, since it blocks.
    QObject::connect(dialog, &QAnglePoint::mySigEditKoord, w, &MapChild::SlotPointFromAngle);
    QObject::connect(w, &MapChild::updateAzim, dialog, &QAnglePoint::slotInitAzim);
    // Connected by name, so a renamed signal or slot shows up only at run time and not as a
    // compile error.
    QObject::connect(dialog, SIGNAL(myCloseDlg()), w, SLOT(slotCloseDialog()));
    RunAngleDialog(dialog);
    Status(w, QStringLiteral("  "), 4);
    w->setTaskMode(ModeFunTask::NoTask);
    // Left alive, each finished dialog would stay connected to the window's updateAzim and react
    // to later measurements.
    delete dialog;
}

// Needs a single click. The second point comes from the azimuth and distance typed into the
// dialog, which the window answers through updatePoint2.
void TTaskInput::PointByAzimuthPress(MapChild* w, QPointF p) {
    w->inputPoints = {p};
    const QPointF z = ZonedOf(w, p);
    auto* dialog = new QAnglePoint(w, QObject::tr("Расчет точки по азимуту и расстоянию"), 3);
    dialog->InitPoint1(z.x(), z.y());
    QObject::connect(dialog, &QAnglePoint::mySigEditAzim, w, &MapChild::SlotPointFromAngleU);
    QObject::connect(w, &MapChild::updatePoint2, dialog, &QAnglePoint::slotInitPoint2);
    QObject::connect(dialog, SIGNAL(myCloseDlg()), w, SLOT(slotCloseDialog()));
    RunAngleDialog(dialog);
    delete dialog;
    Status(w, QStringLiteral("  "), 4);
    w->setTaskMode(ModeFunTask::NoTask);
}

// Runs on moves in every task and on presses in every task but 43, which returns before it.
void TTaskInput::HeightsReadout(MapChild* w, QPointF p) {
    if (!(w->modeVid & kHeights)) return;
    double h = 0.0;
    if (w->GetHeightAtScenePoint(p, &h))
        Status(w, QStringLiteral("H= ") + QString::number(h, 'f', 1) + QObject::tr(" м"), 4);
    else if (w->reliefMatrices.isEmpty())
        // No point lies beyond a matrix when none is open ("Закрыть матрицы", say).
        Status(w, GetErrorText(kErrNoMatrix), 0);
    else
        Status(w, QObject::tr("Выход за пределы матрицы"), 0);
}

// The result says whether the press may go on: false only when the grid is switched on and there
// is no main map or no parameters for it. A point that gives no number still returns true.
bool TTaskInput::KmSquarePress(MapChild* w, QPointF p) {
    if (!(w->modeVid & kKmGrid)) return true;
    const TParamMap* main = w->adminMaps->GetMainParamMap();
    if (!w->adminMaps->GetMainMap() || !main) return false;
    // The conversions below run from scene to geodetic to plane to square and stop at the first
    // failure. SceneToGeo reports success as true, the other two as 0.
    double B = 0.0, L = 0.0, X = 0.0, Y = 0.0, first = 0.0, second = 0.0;
    // A scale outside the grid's table gives no number, and no tool tip.
    if (w->SceneToGeo(p.x(), p.y(), &B, &L) && GeoToGaussZoned(B, L, X, Y, main->Ellipsoid, main->Projection) == 0 &&
        KmGridIndex(X, Y, main->NominalScale, first, second) == 0)
        w->tooltipText =
            QObject::tr("№ квадрата") + QStringLiteral(" %1 %2 ").arg(int(first)).arg(int(second));
    return true;
}

// Mode 4 waits for a point on the map and mode 3 for one on the raster. An accepted pick sets
// imageMode back to 0, so one press answers one request.
void TTaskInput::BindingPicks(MapChild* w, QPointF p) {
    if (w->imageMode == 4) {
        const TMap* map = ActiveVectorMap(w);
        // imageMode is not reset here, so the pick stays armed and can be repeated once a map is
        // active.
        if (!map) {
            Status(w, QObject::tr("Не найдена активная карта"), 0);
            return;
        }
        double B = 0.0, L = 0.0;
        // A point beside the sheets is no map point: the pair keeps waiting for one.
        if (!OnSheet(w, p) || !w->SceneToGeo(p.x(), p.y(), &B, &L)) {
            Status(w, QObject::tr("Точка за пределами карты. Вводите точку на карте"), 0);
        } else {
            // SceneToGeo gives radians, while the receiver gets degrees.
            emit w->SendPoint(4, QPointF(B * kDegPerRad, L * kDegPerRad), map->Param->AxialMeridian, '2');
            w->bindPointSent = true;
            w->imageMode = 0;
            w->viewport()->setCursor(Qt::ArrowCursor);
        }
    } else if (w->imageMode == 3) {
        if (const TImMap* raster = ActiveRasterWithImage(w)) emit w->SendPoint(3, PixelOf(*raster, p), 0, '0');
        // With an active vector map the matching point can be clicked; without one its coordinates
        // have to be typed.
        Status(w, ActiveVectorMap(w) ? QObject::tr("Вводите точку на карте") : QObject::tr("Вводите координаты точки"),
               0);
        w->imageMode = 0;
        w->bindPointSent = true;
        w->viewport()->setCursor(Qt::ArrowCursor);
    }
    // Tested apart from imageMode, so a single press can serve both.
    if (w->markerMode == 2)
        if (const TImMap* raster = ActiveRasterWithImage(w)) emit w->SendPointTransf(2, PixelOf(*raster, p));
}

// ---------------------------------------------------------------------------------------
// Move, release, right press, double click.

void TTaskInput::TaskMouseMove(MapChild* w, QMouseEvent* event) {
    const QPointF p = ScenePoint(w, event);
    HeightsReadout(w, p);
    SignInputMove(w, event);
    switch (Task(w)) {
        case 8:
            if (w->inputPoints.isEmpty()) return;
            // Follows the end of the drawn line while there is one, otherwise the raw cursor. The
            // early return above protects last() from an empty list.
            w->inputPoints.last() = w->measureLineShown ? QPointF(w->measureLine.p2()) : p;
            MeasureDistance(w, &StateOf(w).sums);
            break;
        case 15: {
            if (w->inputPoints.size() < 2) return;
            w->inputPoints[1] = p;
            QString text;
            // Without an answer the read-out keeps its last values.
            if (AzimuthReadout(w, w->inputPoints[0], p, event->modifiers() & Qt::ControlModifier, &text))
                Status(w, text, 4);
            break;
        }
        case 21:
            PrintMove(w, p);
            break;
        default:
            break;
    }
    // The point sent is a constant (0, 0), not the cursor position.
    if (w->markerMode == 1) emit w->SendPointTransf(1, QPointF(0, 0));
}

void TTaskInput::TaskMouseRelease(MapChild* w, QMouseEvent* event) {
    if (w->taskRectDragging) {
        // A drag up or to the left gives a negative width or height, so the rectangle is
        // normalised before it is used as a repaint area.
        w->scene->update(w->taskRect.normalized());
        w->taskRectDragging = false;
    }
    const bool left = event->button() == Qt::LeftButton;
    if (left) {
        if (Task(w) == 20) ShowSlope(w, QPointF(), nullptr, nullptr, false);
        if (w->regionInteresState == 1) RegionInteresRelease(w);
        if (Task(w) == 21) PrintRelease(w);
    } else if (event->button() == Qt::RightButton && w->measureLineShown) {
        w->measureLine = QLine();
        w->measureLineShown = false;
        w->scene->update();
        w->viewport()->setCursor(Qt::ArrowCursor);
    }
    RectangleRelease(w, left);
}

void TTaskInput::RegionInteresRelease(MapChild* w) {
    const QRectF r = w->taskRect.normalized();
    // Written as a negated "greater than" so that NaN is refused along with zero. A click without
    // a drag cancels the region instead of storing an empty contour.
    if (!(r.width() > 0) || !(r.height() > 0)) {
        w->regionInteresState = 0;
        w->setTaskMode(ModeFunTask::NoTask);
    } else {
        // Scene y grows downwards: the scene bottom is the map's south side.
        for (const QPointF& corner : {r.bottomLeft(), r.bottomRight(), r.topRight(), r.topLeft(), r.bottomLeft()}) {
            // The bottom left corner comes first and last, so the four corners give five points
            // and a closed contour.
            const QPointF m = MapPointOf(w, corner);
            w->regionInteresContour.append(TPnt(m.x(), m.y()));
        }
        w->regionInteresState = 2;
    }
    w->slotSetMode(ModeFun::None);
    Status(w, QStringLiteral("  "), 0);
}

// Normalising first makes the result independent of the drag direction. TRectD receives the
// south-west corner and then the north-east one.
TRectD TTaskInput::MapRectOf(MapChild* w, const QRectF& sceneRect) {
    const QRectF r = sceneRect.normalized();
    const QPointF southWest = MapPointOf(w, r.bottomLeft());
    const QPointF northEast = MapPointOf(w, r.topRight());
    return TRectD(southWest.x(), southWest.y(), northEast.x(), northEast.y());
}

void TTaskInput::RectangleRelease(MapChild* w, bool left) {
    const int task = Task(w);
    if (task != 35 && task != 36 && task != 53) return;
    // Only the end of a left drag hands the rectangle over: a right release or a click
    // without a drag leaves nothing to search, view or identify.
    WindowState& state = StateOf(w);
    // Returns before the flag is cleared, so a right click in the middle of a left drag does not
    // cancel that drag.
    if (!left) return;
    // The flag is read and cleared together: one press pays for one release, even when the
    // rectangle turns out empty.
    const bool dragged = state.rectDrag;
    state.rectDrag = false;
    const QRectF r = w->taskRect.normalized();
    if (!dragged || !(r.width() > 0) || !(r.height() > 0)) return;
    switch (task) {
        case 35:
            SearchSites(w, MapRectOf(w, r));
            break;
        case 36:
            Show3DFragment(w);
            EndViewTask(w);
            // The view has its fragment: the dragged rectangle leaves the map with the task.
            w->taskRect = QRectF();
            w->scene->update();
            break;
        case 53:
            IdentObjsInRect(w, MapRectOf(w, r));
            // The update only schedules a repaint, which runs after taskRect is emptied below, so
            // the frame disappears.
            w->scene->update(r);
            w->taskRect = QRectF();
            break;
        default:
            break;
    }
}

void TTaskInput::TaskMouseRightPress(MapChild* w, QMouseEvent* event) {
    switch (Task(w)) {
        case 9:
            // Task 9 picks objects, so it also leaves the pick mode before sharing the common
            // ending of the measuring tasks.
            w->slotSetMode(ModeFun::None);
            [[fallthrough]];
        case 8:
        case 10:
        case 11:
        case 12:
            Status(w, QStringLiteral("  "), 4);
            w->setTaskMode(ModeFunTask::NoTask);
            break;
        case 20:
            Status(w, QStringLiteral("  "), 4);
            // The slope reading is the one result among these tasks that sits in the tooltip, so
            // it is cleared here as well.
            w->tooltipText.clear();
            w->setTaskMode(ModeFunTask::NoTask);
            break;
        default:
            break;
    }
    SignInputRightPress(w, event);
}

void TTaskInput::TaskMouseDoubleClick(MapChild* w, QMouseEvent* event) {
    SignInputDoubleClick(w, event);
    if (Task(w) == 21) PrintDoubleClick(w);
}

// ---------------------------------------------------------------------------------------
// The print fragment adjustment (task 21 with the preview in area mode 4).

int TTaskInput::PrintGripAt(const QRectF& rect, QPointF c) {
    // Ten scene units on a side, centred on the cursor: a cursor at (100, 50) covers 95 to 105 and
    // 45 to 55.
    const QRectF box(c.x() - kGripBox, c.y() - kGripBox, 2 * kGripBox, 2 * kGripBox);
    // Used only for the overlap test. The parts below are taken from the rectangle as it stands,
    // so in one dragged inside out "top" is still the side that DragPrintRect moves.
    const QRectF r = rect.normalized();
    // A fragment of zero width or height still has edges to catch.
    if (!(box.left() <= r.right() && r.left() <= box.right() && box.top() <= r.bottom() && r.top() <= box.bottom()))
        return -1;
    auto in = [&box](QPointF p) {
        return p.x() >= box.left() && p.x() <= box.right() && p.y() >= box.top() && p.y() <= box.bottom();
    };
    auto inSpanY = [&box](double y) { return y >= box.top() && y <= box.bottom(); };
    auto inSpanX = [&box](double x) { return x >= box.left() && x <= box.right(); };
    // Corners are numbered 1 to 4 from the top left clockwise, edges 5 to 8 from the top
    // clockwise; 0 is the inside and -1 a miss. Corners come first because a box over a corner
    // also touches two edges.
    if (in(rect.topLeft())) return 1;
    if (in(rect.topRight())) return 2;
    if (in(rect.bottomRight())) return 3;
    if (in(rect.bottomLeft())) return 4;
    // One coordinate is enough for an edge, since the box is already known to overlap the
    // fragment.
    if (inSpanY(rect.top())) return 5;
    if (inSpanX(rect.right())) return 6;
    if (inSpanY(rect.bottom())) return 7;
    if (inSpanX(rect.left())) return 8;
    return 0;
}

// Takes the part's number from PrintGripAt plus 10 and returns a changed copy; other grips return
// the rectangle unchanged. The sides not named by the grip stay in place.
QRectF TTaskInput::DragPrintRect(const QRectF& rect, int grip, double dx, double dy) {
    QRectF r = rect;
    switch (grip) {
        case 10:
            r.translate(dx, dy);
            break;
        case 11:
            r.setTopLeft(r.topLeft() + QPointF(dx, dy));
            break;
        case 12:
            // setWidth moves the right side and setTop the top, leaving left and bottom fixed. A
            // fragment at (0, 0) of 100 by 50 moved by (10, -5) ends with width 110, top -5 and
            // height 55.
            r.setWidth(r.width() + dx);
            r.setTop(r.top() + dy);
            break;
        case 13:
            r.setWidth(r.width() + dx);
            r.setHeight(r.height() + dy);
            break;
        case 14:
            r.setLeft(r.left() + dx);
            r.setHeight(r.height() + dy);
            break;
        case 15:
            r.setTop(r.top() + dy);
            break;
        case 16:
            r.setWidth(r.width() + dx);
            break;
        case 17:
            r.setHeight(r.height() + dy);
            break;
        case 18:
            r.setLeft(r.left() + dx);
            break;
        default:
            break;
    }
    return r;
}

namespace {

// Each print handler starts with this test, which also covers a missing print input, so they use
// PrintInput() afterwards without a null check.
bool Adjusting(MapChild* w) {
    TMapPrintInput* print = w->PrintInput();
    return print && print->PrintAreaMode(w) == 4;
}

// One nonzero side is enough, so a fragment squeezed flat can still be caught and widened;
// negative sides count too.
bool HasFragment(const MapChild* w) {
    return w->taskRect.width() != 0.0 || w->taskRect.height() != 0.0;
}

Qt::CursorShape GripCursor(int grip) {
    switch (grip) {
        case 1:
        case 3:
            return Qt::SizeFDiagCursor;
        case 2:
        case 4:
            return Qt::SizeBDiagCursor;
        case 5:
        case 7:
            return Qt::SizeVerCursor;
        case 6:
        case 8:
            return Qt::SizeHorCursor;
        // Reached for grip 0, the inside, where the whole fragment moves. PrintMove returns before
        // asking for a cursor on a miss.
        default:
            return Qt::SizeAllCursor;
    }
}

}  // namespace

// The stored grip drives the adjustment: below 10 a move only looks for the part under the cursor,
// a press adds 10 to it, further moves then drag, and the release sets it to -1.
void TTaskInput::PrintMove(MapChild* w, QPointF p) {
    if (!Adjusting(w) || !HasFragment(w)) return;
    TMapPrintInput* print = w->PrintInput();
    const int grip = print->PrintGrip(w);
    if (grip < 10) {
        const int under = PrintGripAt(w->taskRect, p);
        if (under < 0) {
            // Off the fragment the cursor is the plain one again; the grip stays, so a
            // press still drags the part last hovered.
            if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
            w->viewport()->setCursor(Qt::ArrowCursor);
            return;
        }
        print->SetPrintGrip(w, under);
        w->viewport()->setCursor(GripCursor(under));
        w->scene->update();
        return;
    }
    const QPointF d = p - w->pressPoint;
    // The reference point moves along, so each move applies only its own step: from x 100, moves
    // to 103 and 107 shift the part by 3 and then 4.
    w->pressPoint = p;
    w->taskRect = DragPrintRect(w->taskRect, grip, d.x(), d.y());
    w->scene->update();
}

void TTaskInput::PrintPress(MapChild* w) {
    if (!Adjusting(w)) return;
    TMapPrintInput* print = w->PrintInput();
    const int grip = print->PrintGrip(w);
    // Hovering over part 6 turns into dragging it as 16. With -1 nothing was hovered, and from 10
    // on a drag is already running, so both are left alone.
    if (grip >= 0 && grip < 10) print->SetPrintGrip(w, grip + 10);
}

void TTaskInput::PrintRelease(MapChild* w) {
    if (!Adjusting(w) || !HasFragment(w)) return;
    TMapPrintInput* print = w->PrintInput();
    if (print->PrintGrip(w) > 9) {
        if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        // Besides ending the drag, -1 is the value PrintDoubleClick requires.
        print->SetPrintGrip(w, -1);
    }
}

void TTaskInput::PrintDoubleClick(MapChild* w) {
    if (!Adjusting(w) || !HasFragment(w)) return;
    TMapPrintInput* print = w->PrintInput();
    // The release of the first click leaves -1, so the double click normally passes. If a move has
    // found a part again in between, the fragment is not handed over.
    if (print->PrintGrip(w) != -1) return;
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    print->SetPrintRect(w, w->taskRect);
}
