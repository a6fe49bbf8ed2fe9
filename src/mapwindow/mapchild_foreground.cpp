// The foreground of the map window: over the cached map images it draws, on every paint
// and from the window's state alone, what the current modes show (entered points, rubber
// bands, the measuring guide line, highlighted objects, edit point lists and grips,
// buffer zones, the region of interest, the sign being entered, the grids, the route
// and the reference points). Nothing here is cached and no map is rendered.

#include <QGraphicsScene>
#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <vector>

#include "geodesy/nomenclature.h"
#include "geodesy/formatnomenclature.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/cp1251.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tviewtransform.h"
#include "render/drawmap.h"
#include "render/qsetkakm.h"
#include "render/setkabl.h"

namespace {

// Paints the overlays by a row of independent tests on the mode fields, so several may apply to
// one paint and a later one covers an earlier one. Entered points and frames are kept in scene
// coordinates and drawn as they stand, while buffer zones and the region of interest are kept in
// map coordinates and converted at each paint. Selected and identified objects are drawn with the
// origin moved to the main map's image. Pen and brush set by one helper stay on the painter for
// the next. Two helpers also send measurements to the status bar.
const QColor kMagenta(255, 0, 255);
const QColor kBlue(0, 0, 255);
const QColor kMarkRed(255, 25, 25);
const QColor kFrameLine(28, 28, 28);
const QColor kFrameFill(128, 128, 128);
const QColor kGuideGrey(128, 128, 128);
const QColor kZoneLine(128, 64, 0);
const QColor kZoneFill(255, 125, 0);

// Highlight (outline in the fixed colour) and ordinary drawing of selected objects.
constexpr int kFlagsHighlight = 0x20;
constexpr int kFlagsNormal = 12;

QPen OverlayPen(const QColor& colour, int width) {
    return QPen(QBrush(colour, Qt::SolidPattern), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// The circle in an n-pixel box at a around (x, y): inscribed in the integer square
// whose top-left corner is the truncated (x - a, y - a).
void DrawCircleMark(QPainter* painter, const QPointF& at, int n, double a) {
    // With n 7 and a 3.5 the point (10.7, 20.2) gives a box at (7, 16), since int() cuts 7.2 and
    // 16.7 toward zero.
    painter->drawEllipse(QRect(int(at.x() - a), int(at.y() - a), n, n));
}

QPolygonF Polyline(const QVector<QPointF>& points) { return QPolygonF(points); }

}  // namespace

void MapChild::drawForeground(QPainter* painter, const QRectF& rect) {
    painter->setBrush(Qt::NoBrush);
    const int task = int(modeFunTask);
    const int edit = int(modeEditTask);

    if (modeFun == ModeFun::PickObjects && !adminMaps->hits.empty()) DrawIdentifyHits(painter);
    // One side other than zero is enough, so a drag straight along one axis, or up and to the left
    // with negative sides, still shows its frame.
    if (taskRect.width() != 0.0 || taskRect.height() != 0.0) DrawInputFrame(painter, taskRect, PlainFrame);
    if (!measureLine.isNull()) DrawMeasureLine(painter);
    // The route goes down first, so that the points and the line being entered lie over it.
    if (task == 43) {
        DrawRouteOverlay(painter);
        if (inputPoints.size() == 1) DrawInputPointMarks(painter);
        DrawInputLine(painter, inputPoints, false);
    }
    if (regionInteresState == 2) DrawRegionInteres(painter, regionInteresContour);
    if (task == 12) DrawInputLine(painter, inputPoints, true);
    if (task == 8 || modeFun == ModeFun::RegionContour) DrawInputLine(painter, inputPoints, false);
    // These tasks get their filled contour here and their point marks in a later test, so that the
    // fill does not cover the marks.
    if (task == 24 || task == 25 || task == 52) DrawInputLine(painter, inputPoints, true);
    if (task == 3) DrawInputPointMarks(painter);
    if (task == 9 || task == 11 || task == 34 || task == 38) DrawInputPointMarks(painter);
    if (task == 1) DrawBufferZones(painter);
    if (task == 24 || task == 25 || task == 52) DrawInputPointMarks(painter);
    if (!selectedObjs.isEmpty()) DrawObjectHighlight(painter, selectedObjs, 0.0, 0.0);
    if (edit == 3 || edit == 14 || edit == 19) DrawInputLine(painter, inputPoints, false);
    // The selection, already drawn in its place above, is drawn again shifted by the drag: a
    // pressPoint of (100, 100) and an editPressPoint of (130, 90) give a shift of (30, -10).
    if (edit == 8 || edit == 2) {
        if (!selectedObjs.isEmpty())
            DrawObjectHighlight(painter, selectedObjs, editPressPoint.x() - pressPoint.x(),
                                editPressPoint.y() - pressPoint.y());
        DrawEditLines(painter);
    }
    // The active grip comes after all the grips, because its mark has to cover the ordinary one at
    // the same point.
    if (edit == 15 || edit == 16) {
        DrawGrips(painter);
        DrawActiveGrip(painter);
    }
    if (edit == 22 || edit == 30) DrawInputPointMarks(painter);
    if (edit == 23 || edit == 29) DrawInputLine(painter, inputPoints, false);
    if (edit == 1) DrawModifyLine(painter);
    if (specInputKind == ModeSpecInput::SpecialLine || specInputKind == ModeSpecInput::SpecialTwoPoint ||
        specInputKind == ModeSpecInput::SpecialThreePoint) {
        if (specSign) specSign->Draw(painter, int(specInputKind));
    }
    // For these kinds the entered line goes down first and the sign over it; while no sign is set,
    // the line alone shows.
    if (specInputKind == ModeSpecInput::TwoPoints || specInputKind == ModeSpecInput::LinePoints) {
        DrawInputLine(painter, inputPoints, false);
        if (specSign) specSign->Draw(painter, int(specInputKind));
    }
    if (specInputKind == ModeSpecInput::LabelPoints) DrawInputLine(painter, inputPoints, false);
    if (specInputKind == ModeSpecInput::Spline) {
        DrawInputLine(painter, inputPoints2, false);
        DrawInputLine(painter, inputPoints, false);
        if (specSign) specSign->Draw(painter, int(specInputKind));
    }
    // Both sides must be positive here, unlike the task frame above, so an input square that has
    // not been opened yet shows nothing and reports no radius.
    const bool inputRectShown = inputRect.width() > 0.0 && inputRect.height() > 0.0;
    if (specInputKind == ModeSpecInput::Circle && inputRectShown)
        DrawInputFrame(painter, inputRect, EllipseFrame);
    if (specInputKind == ModeSpecInput::Square && inputRectShown)
        DrawInputFrame(painter, inputRect, RectangleFrame);
    if (specInputKind == ModeSpecInput::Rectangle) DrawSignRectInput(painter, inputPoints);
    // Placed late so that the marks lie over the selected objects, the zone fills and the route
    // line. Task 38 has already drawn its marks once and gets them again on top.
    if (task == 20 || task == 38 || task == 1 || task == 43 || edit == 12) DrawInputPointMarks(painter);
    if (modeVid & VidDegreeGrid) {
        if (TObj* active = adminMaps->GetActiveMap()) DrawSetkaBL(active, painter);
    }
    if (modeVid & VidKmGrid) {
        const TParamMap* main = adminMaps->GetMainParamMap();
        if (!main) return;
        if (TObj* active = adminMaps->GetActiveMap()) QSetkaKM grid(active, painter, main->NominalScale, this);
    }
    if (task == 15 || task == 16) {
        if (inputPoints.size() == 1) DrawInputPointMarks(painter);
        DrawInputLine(painter, inputPoints, false);
    }
    if (task == 18 || task == 19) DrawInputLine(painter, inputPoints, false);
    if (showPointOps) DrawRefPoints(painter);
    QGraphicsView::drawForeground(painter, rect);
}

void MapChild::DrawInputLine(QPainter* painter, const QVector<QPointF>& points, bool closed) {
    // Both the member and the passed list are tested: the spline's inputPoints2 is not drawn while
    // inputPoints is empty.
    if (inputPoints.isEmpty() || points.isEmpty()) return;
    painter->setPen(OverlayPen(kMagenta, 3));
    painter->setBrush(QBrush(kMagenta, Qt::Dense5Pattern));
    painter->drawPolyline(Polyline(points));
    // The first point is marked even when it is the only one, a case in which the polyline has no
    // segment to show where input began.
    DrawCircleMark(painter, points.first(), 7, 3.5);
    // drawPolyline neither fills nor joins the ends; the polygon adds the closing edge and the
    // fill, and needs at least two points to do so.
    if (closed && points.size() > 1) painter->drawPolygon(Polyline(points), Qt::OddEvenFill);
}

void MapChild::DrawInputPointMarks(QPainter* painter) {
    if (inputPoints.isEmpty()) return;
    painter->setPen(OverlayPen(Qt::white, 1));
    painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    // All white discs are drawn before any red one, so that the rim of one point never covers the
    // red centre of a close neighbour. The offsets keep the two concentric: for (20, 20) the white
    // box is 8 pixels from (16, 16) and the red one 6 pixels from (17, 17).
    for (const QPointF& p : inputPoints) DrawCircleMark(painter, p, 8, 4.0);
    painter->setPen(OverlayPen(kMarkRed, 1));
    painter->setBrush(QBrush(kMarkRed, Qt::SolidPattern));
    for (const QPointF& p : inputPoints) DrawCircleMark(painter, p, 6, 3.0);
}

void MapChild::DrawModifyLine(QPainter* painter) {
    if (inputPoints.isEmpty()) return;
    painter->setPen(OverlayPen(kBlue, 1));
    painter->setBrush(QBrush(kBlue, Qt::Dense5Pattern));
    painter->drawPolyline(Polyline(inputPoints));
    for (const QPointF& p : inputPoints) DrawCircleMark(painter, p, 5, 2.5);
}

void MapChild::DrawInputFrame(QPainter* painter, const QRectF& rect, FrameShape shape) {
    painter->setPen(OverlayPen(kFrameLine, 2));
    painter->setBrush(QBrush(kFrameFill, Qt::Dense4Pattern));
    // Only the circle and the square report a radius, half the difference of the corners' map x:
    // corners at 1000 and 1300 show 150.0. It is sent at each paint, so the read-out follows the
    // drag.
    if (shape != PlainFrame) {
        double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
        SceneToMap(rect.left(), rect.top(), &x1, &y1);
        SceneToMap(rect.right(), rect.bottom(), &x2, &y2);
        const double radius = (x2 - x1) / 2.0;
        emit SendStatusBar(tr("Радиус = ") + QString("%1 ").arg(radius, 0, 'f', 1) + tr("м"), 4);
        painter->drawPoint(rect.center());
    }
    if (shape == EllipseFrame)
        painter->drawEllipse(rect);
    else
        painter->drawRect(rect);
}

void MapChild::DrawSignRectInput(QPainter* painter, const QVector<QPointF>& points) {
    // Nothing is drawn or reported until five points are there, which also covers the reads of
    // points 0 to 2 below.
    if (points.size() < 5) return;
    painter->setPen(OverlayPen(kMagenta, 3));
    painter->setBrush(QBrush(kMagenta, Qt::Dense5Pattern));
    painter->drawPolyline(Polyline(points));
    painter->drawPolygon(Polyline(points), Qt::OddEvenFill);
    TPnt m[3];
    for (int i = 0; i < 3; ++i) SceneToMap(points[i].x(), points[i].y(), &m[i].X, &m[i].Y);
    // Width is the side from point 0 to point 1 and depth the side from 1 to 2, measured on the
    // map and not on the screen: map points (0, 0), (0, 30) and (40, 30) give 30 and 40. The order
    // of the points therefore decides which side is called which.
    const double w = m[0].Distance(m[1]);
    const double d = m[1].Distance(m[2]);
    emit SendStatusBar(tr("Ширина = ") + QString("%1 ").arg(w, 0, 'f', 1) + tr("м ") + tr("Глубина = ") +
                           QString("%1 ").arg(d, 0, 'f', 1) + tr("м"),
                       4);
}

void MapChild::DrawMeasureLine(QPainter* painter) {
    painter->setPen(OverlayPen(kGuideGrey, 2));
    painter->drawLine(measureLine);
}

void MapChild::DrawObjectHighlight(QPainter* painter, QVector<TObj*> objects, double dx, double dy) {
    if (objects.isEmpty()) return;
    const TImage* image = adminMaps->GetImageOfMap(adminMaps->GetMainMap());
    if (!image) return;
    painter->save();
    // The shift to the image's corner is undone by restore(), as the overlays drawn afterwards
    // count from the scene's origin.
    painter->translate(image->rect.x(), image->rect.y());
    // blinkPhase alternates the outline with the ordinary look; StopFoundBlink leaves it true, so
    // a selection that no longer blinks stays highlighted.
    const int flags = blinkPhase ? kFlagsHighlight : kFlagsNormal;
    // An installed drawer takes the place of DrawObjectList and gets the same objects, flags and
    // shift.
    if (objectListDrawer_) {
        objectListDrawer_(painter, objects, flags, dx, dy);
    } else {
        const std::vector<TObj*> list(objects.begin(), objects.end());
        DrawObjectList(painter, list, DrawFlags(flags), dx, dy);
    }
    painter->restore();
}

void MapChild::DrawIdentifyHits(QPainter* painter) {
    const TImage* image = adminMaps->GetImageOfMap(adminMaps->GetMainMap());
    if (!image) return;
    // Bare pointers for the length of this call only; the shared pointers in adminMaps->hits keep
    // the objects alive. Unlike the selection, hits do not blink.
    QVector<TObj*> objects;
    for (const auto& hit : adminMaps->hits)
        if (hit) objects.append(hit.get());
    if (objects.isEmpty()) return;
    painter->save();
    painter->translate(image->rect.x(), image->rect.y());
    if (objectListDrawer_) {
        objectListDrawer_(painter, objects, kFlagsHighlight, 0.0, 0.0);
    } else {
        const std::vector<TObj*> list(objects.begin(), objects.end());
        DrawObjectList(painter, list, DrawFlags(kFlagsHighlight), 0.0, 0.0);
    }
    painter->restore();
}

void MapChild::DrawEditLines(QPainter* painter) {
    if (editObjs.isEmpty()) return;
    painter->setPen(OverlayPen(kBlue, 3));
    for (const QVector<QPointF>& list : editObjs) {
        // A list of one point would leave no trace as a polyline, so it gets a circle; an empty
        // list draws nothing.
        if (list.size() > 1)
            painter->drawPolyline(Polyline(list));
        else if (list.size() == 1)
            DrawCircleMark(painter, list.first(), 7, 3.5);
    }
}

void MapChild::DrawGrips(QPainter* painter) {
    if (editObjs.isEmpty()) return;
    painter->setPen(OverlayPen(kMagenta, 3));
    int n = 10;
    double a = 5.0;
    // The mark of the objects' points, drawn once and stamped at every point: an outline
    // of many thousand points then still follows a drag smoothly.
    QImage stamp;
    // The first pass draws list 0, the grip frame, in thick magenta with 10-pixel marks. The end
    // of the pass changes pen, n and a, so every later list comes out in thin blue with 5-pixel
    // marks.
    for (int i = 0; i < editObjs.size(); ++i) {
        const QVector<QPointF>& list = editObjs[i];
        painter->drawPolyline(Polyline(list));
        // Consecutive points in one pixel box give the same mark: it is drawn once.
        QRect last;
        for (const QPointF& p : list) {
            // Compared after truncation: with a 2.5 the points (10.6, 10.6) and (10.9, 10.9) both
            // give a box at (8, 8), so the second is skipped.
            const QRect box(int(p.x() - a), int(p.y() - a), n, n);
            if (box == last) continue;
            last = box;
            if (i == 0) {
                painter->drawEllipse(box);
                continue;
            }
            // Made at the first point after list 0 and not before the loop, because it copies the
            // painter's pen and the value of n, which only then are those of the objects' points.
            // The image is larger than the box since the outline reaches past its right and lower
            // edges.
            if (stamp.isNull()) {
                stamp = QImage(n + 2, n + 2, QImage::Format_ARGB32_Premultiplied);
                stamp.fill(Qt::transparent);
                QPainter marks(&stamp);
                marks.setPen(painter->pen());
                marks.setBrush(painter->brush());
                marks.drawEllipse(QRect(0, 0, n, n));
            }
            painter->drawImage(box.topLeft(), stamp);
        }
        // The points of the objects in one-pixel lines: a cosmetic pen takes the raster
        // engine's direct line path (the view is never scaled, so it draws the same).
        QPen thin = OverlayPen(kBlue, 1);
        thin.setCosmetic(true);
        painter->setPen(thin);
        n = 5;
        a = 2.5;
    }
}

void MapChild::DrawActiveGrip(QPainter* painter) {
    if (editObjs.isEmpty() || editObjs.first().size() < 2 || (gripIndex < 0 && gripIndex2 < 0)) return;
    // An index that does not fall inside its list draws nothing.
    const QPointF* grip = nullptr;
    // gripIndex2 counts in list 1, the first object's points, and goes before gripIndex, which
    // counts in the frame. When it is out of range there is no falling back to gripIndex.
    if (gripIndex2 >= 0) {
        if (editObjs.size() > 1 && gripIndex2 < editObjs[1].size()) grip = &editObjs[1][gripIndex2];
    } else if (gripIndex < editObjs[0].size()) {
        // gripIndex cannot be negative here: the test at the top lets the call through only if one
        // index is set, and gripIndex2 is not.
        grip = &editObjs[0][gripIndex];
    }
    if (!grip) return;
    painter->setPen(OverlayPen(Qt::white, 1));
    painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    DrawCircleMark(painter, *grip, 8, 4.0);
    painter->setPen(OverlayPen(kMarkRed, 1));
    painter->setBrush(QBrush(kMarkRed, Qt::SolidPattern));
    DrawCircleMark(painter, *grip, 6, 3.0);
}

void MapChild::DrawBufferZones(QPainter* painter) {
    if (editObjs.isEmpty()) return;
    painter->setPen(OverlayPen(kZoneLine, 1));
    painter->setBrush(QBrush(kZoneFill, Qt::Dense4Pattern));
    for (const QVector<QPointF>& list : editObjs) {
        QPolygonF scenePoints;
        // For this task editObjs holds map coordinates, not the scene points that ObjMetrToVec
        // puts there. Converting at each paint keeps the zones in place when the view is zoomed.
        for (const QPointF& m : list) {
            double x = 0.0, y = 0.0;
            MapToScene(m.x(), m.y(), &x, &y);
            scenePoints.append(QPointF(x, y));
        }
        if (scenePoints.size() > 1)
            painter->drawPolygon(scenePoints, Qt::OddEvenFill);
        else if (scenePoints.size() == 1)
            DrawCircleMark(painter, scenePoints.first(), 7, 3.5);
    }
}

void MapChild::DrawRegionInteres(QPainter* painter, const QVector<TPnt>& contour) {
    if (contour.isEmpty()) return;
    painter->setPen(OverlayPen(kZoneLine, 2));
    QPolygonF scenePoints;
    for (const TPnt& m : contour) {
        double x = 0.0, y = 0.0;
        MapToScene(m.X, m.Y, &x, &y);
        scenePoints.append(QPointF(x, y));
    }
    // drawPolygon joins the last point to the first, so the contour need not repeat its start.
    painter->drawPolygon(scenePoints, Qt::OddEvenFill);
}

QString MapChild::ReportSheetNomenclature(const QPointF& scenePoint) {
    const TObj* main = adminMaps->GetMainMap();
    const TParamMap* param = adminMaps->GetMainParamMap();
    // A raster main map has no sheet to name. Like the failures below, it returns an empty string
    // and leaves the status field as it was.
    if (!main || !param || main->Type == kObjRaster) return QString();
    // The map's own frame, so a rotated or shifted sheet names the sheet really under
    // the cursor.
    const TMap* asMap = dynamic_cast<const TMap*>(main);
    const TViewTransform t = asMap ? TViewTransform(*param, asMap->Frame) : TViewTransform(*param);
    const int scale = param->NominalScale;
    double B = 0.0, L = 0.0;
    if (t.ScreenToGeo(scenePoint.x(), scenePoint.y(), &B, &L) < 0) return QString();
    char code[kSheetCodeSize + 16] = {};
    if (NomenclatureFromGeo(&B, &L, scale, code) != 0) return QString();
    // Ends the code after 16 characters at the latest, so the string built from it stays inside
    // the zeroed buffer.
    code[16] = '\0';
    const QString text = FormatNomenclature(scale, FromCp1251(std::string(code)));
    emit SendStatusBar(text, 3);
    return text;
}
