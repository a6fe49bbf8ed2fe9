// Two overlays of the map window over data other tools keep: the shortest-route layer of
// task 43, drawn from the process's one road-graph record, and the numbered reference
// points of geo-referencing. Map points are converted with the main map's current
// parameters on every paint, so both follow zoom and scrolling.

#include <QFont>
#include <QGraphicsScene>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QScreen>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editengine/tmapeditor.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/timmap.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/treg.h"
#include "model/ui/tdialogprompter.h"
#include "raster/imimage.h"
#include "raster/trastrimage.h"
#include "route/troadgraph.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/qtypeobject.h"
#include "route/ui/troadbuildstate.h"

namespace {

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kKeptRoute(128, 255, 255);
const QColor kFoundRoute(255, 224, 64);

QPen RoutePen(const QColor& colour, int width) {
    return QPen(QBrush(colour, Qt::SolidPattern), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// The number of points both coordinate arrays really hold, at most the stated count.
int PointsHeld(int count, const std::vector<double>& x, const std::vector<double>& y) {
    return std::max(0, std::min<int>(count, int(std::min(x.size(), y.size()))));
}

// The files of the maps a window shows, a region's sheets among them: a route, a path or
// an obstacle of other maps is drawn in none of its windows, whose map frame would put it
// where it is not.
std::vector<std::string> ShownMapFiles(const QAdminMaps& maps) {
    std::vector<std::string> files;
    for (const TMap* map : ExpandMaps({maps.maps.begin(), maps.maps.end()}))
        if (!map->GetFileName().empty()) files.push_back(map->GetFileName());
    return files;
}

// The maps a route dialog lays a route on when `active` is the window's active map: a
// region's sheets, or the one sheet; none for another kind of map.
QVector<TMap*> RouteMapsOf(TObj* active) {
    QVector<TMap*> maps;
    if (!active) return maps;
    if (active->Type == kObjRegion) {
        const auto* region = static_cast<const TReg*>(active);
        for (int i = 0; i < region->Size(); ++i) {
            TObj* sheet = region->At(i);
            if (sheet && sheet->Type == kObjVectorMap) maps.append(static_cast<TMap*>(sheet));
        }
    } else if (active->Type == kObjVectorMap) {
        maps.append(static_cast<TMap*>(active));
    }
    return maps;
}

}  // namespace

void MapChild::DrawRouteOverlay(QPainter* painter) {
    const TRoadGraph& g = TRoadGraph::Instance();
    const std::vector<std::string> files = ShownMapFiles(*adminMaps);
    auto scene = [this](double x, double y) {
        double sx = 0.0, sy = 0.0;
        MapToScene(x, y, &sx, &sy);
        return QPointF(sx, sy);
    };
    auto whole = [](const QPointF& p) { return QPoint(int(p.x()), int(p.y())); };
    auto drawSegments = [&](int n, const std::vector<double>& x, const std::vector<double>& y) {
        for (int i = 0; i + 1 < n; ++i)
            painter->drawLine(whole(scene(x[i], y[i])), whole(scene(x[i + 1], y[i + 1])));
    };
    auto drawRoute = [&](int n, const std::vector<double>& x, const std::vector<double>& y, const QColor& top) {
        for (const auto& [colour, width] : {std::pair{kWhite, 8}, std::pair{kBlack, 6}, std::pair{top, 4}}) {
            painter->setPen(RoutePen(colour, width));
            drawSegments(n, x, y);
        }
    };

    for (const TRoadRoute& route : g.savedRoutes) {
        if (!route.shown || !AnyMapAmong(route.maps, files)) continue;
        const int n = PointsHeld(route.pointCount, route.x, route.y);
        if (n == 0) continue;
        drawRoute(n, route.x, route.y, kKeptRoute);
        const QPoint first = whole(scene(route.x[0], route.y[0]));
        const QPoint last = whole(scene(route.x[n - 1], route.y[n - 1]));
        DrawRouteEndMark(painter, first.x(), first.y(), kGreen, QString::fromUtf8("н"));
        DrawRouteEndMark(painter, last.x(), last.y(), kRed, QString::fromUtf8("к"));
    }

    // While a build runs, its thread writes the graph's counts: the path found before is
    // drawn without reading them.
    const bool hasGraph = g.buildRunning.load() != 0 || g.nodeCount >= 1;
    if (hasGraph && g.pathReady && g.drawPath && AnyMapAmong(g.pathMaps, files)) {
        drawRoute(PointsHeld(g.pathPointCount, g.pathX, g.pathY), g.pathX, g.pathY, kFoundRoute);
        painter->setPen(RoutePen(kBlack, 3));
        if (g.drawPathObjects) {
            const int n = PointsHeld(g.pathCrossCount, g.pathCrossX, g.pathCrossY);
            for (int i = 0; i < n; ++i) {
                const QPointF c = scene(g.pathCrossX[i], g.pathCrossY[i]);
                painter->drawEllipse(QRect(int(c.x() - 4), int(c.y() - 4), 8, 8));
            }
        }
    }

    // The obstacles belong to the maps of the route dialog they were set in, as a route
    // to its graph's: each is drawn only where one of them is.
    for (const TRoadObstacle& obstacle : g.obstacles) {
        if (obstacle.points.isEmpty() || !AnyMapAmong(obstacle.maps, files)) continue;
        if (obstacle.type == 1) {
            const QPoint at = whole(scene(obstacle.points[0].x(), obstacle.points[0].y()));
            DrawObstacleMark(painter, at.x(), at.y());
        } else if (obstacle.type == 2) {
            DrawObstacleLine(painter, obstacle.points);
        } else if (obstacle.type == 3) {
            DrawObstacleArea(painter, obstacle.points);
        }
    }

    // The start and the end the window's route dialog works with: those set for its
    // maps (or for the maps it takes from the main map, before it is opened), not those
    // a dialog of other maps set.
    std::vector<std::string> routeFiles;
    if (routeDialog) {
        routeFiles = routeDialog->RouteMapFiles();
    } else {
        for (const TMap* map : RouteMapsOf(adminMaps->GetMainMap()))
            if (!map->GetFileName().empty()) routeFiles.push_back(map->GetFileName());
    }
    const TRoadEnds* ends = g.drawPath ? g.EndsOf(routeFiles) : nullptr;
    if (ends && ends->startSet) {
        const QPoint at = whole(scene(ends->startX, ends->startY));
        DrawRouteEndMark(painter, at.x(), at.y(), kGreen, QString::fromUtf8("н"));
    }
    if (ends && ends->endSet) {
        const QPoint at = whole(scene(ends->endX, ends->endY));
        DrawRouteEndMark(painter, at.x(), at.y(), kRed, QString::fromUtf8("к"));
    }
}

// The discs of a route end mark (four, a white centre) or an obstacle mark (three).
static void DrawMarkDiscs(QPainter* painter, int x, int y, const QColor& colour, bool centre) {
    const struct {
        QColor c;
        int half, side;
    } discs[] = {{kWhite, 9, 19}, {kBlack, 8, 17}, {colour, 7, 15}, {kWhite, 4, 9}};
    for (int i = 0; i < (centre ? 4 : 3); ++i) {
        painter->setPen(RoutePen(discs[i].c, 1));
        painter->setBrush(QBrush(discs[i].c, Qt::SolidPattern));
        painter->drawEllipse(QRect(x - discs[i].half, y - discs[i].half, discs[i].side, discs[i].side));
    }
}

void MapChild::DrawRouteEndMark(QPainter* painter, int x, int y, QColor colour, QString label) {
    DrawMarkDiscs(painter, x, y, colour, true);
    painter->setPen(RoutePen(kBlack, 1));
    painter->setBrush(QBrush(kBlack, Qt::SolidPattern));
    QFont font(QStringLiteral("Arial Cyr"), 12, 50);
    painter->setFont(font);
    painter->drawText(QPoint(x - 5, y + 6), label);
}

void MapChild::DrawObstacleMark(QPainter* painter, int x, int y) {
    DrawMarkDiscs(painter, x, y, kRed, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(kWhite, Qt::SolidPattern));
    // 11 by 3 pixels, both corners inclusive.
    painter->drawRect(QRect(QPoint(x - 5, y - 1), QPoint(x + 5, y + 1)));
}

void MapChild::DrawObstacleLine(QPainter* painter, const QVector<QPointF>& points) {
    if (points.isEmpty()) return;
    QVector<QPoint> s;
    for (const QPointF& m : points) {
        double x = 0.0, y = 0.0;
        MapToScene(m.x(), m.y(), &x, &y);
        s.append(QPoint(int(x), int(y)));
    }
    for (const auto& [colour, width] : {std::pair{kWhite, 4}, std::pair{kRed, 2}}) {
        painter->setPen(RoutePen(colour, width));
        for (int i = 0; i + 1 < s.size(); ++i) painter->drawLine(s[i], s[i + 1]);
    }
    DrawObstacleMark(painter, s.first().x(), s.first().y());
    DrawObstacleMark(painter, s.last().x(), s.last().y());
}

void MapChild::DrawObstacleArea(QPainter* painter, const QVector<QPointF>& points) {
    if (points.isEmpty()) return;
    QPolygonF s;
    for (const QPointF& m : points) {
        double x = 0.0, y = 0.0;
        MapToScene(m.x(), m.y(), &x, &y);
        s.append(QPointF(x, y));
    }
    painter->setPen(RoutePen(kRed, 1));
    painter->setBrush(QBrush(kRed, Qt::Dense5Pattern));
    painter->drawPolygon(s, Qt::OddEvenFill);
    painter->setPen(RoutePen(kWhite, 4));
    painter->drawPolyline(s);
    painter->setPen(RoutePen(kRed, 2));
    painter->setBrush(QBrush(kRed, Qt::SolidPattern));
    painter->drawPolyline(s);
    // The mean of the distinct vertices: the ring's closing repeat is left out (a ring
    // of one point is its own mean).
    const int n = s.size() > 1 ? int(s.size()) - 1 : 1;
    double mx = 0.0, my = 0.0;
    for (int i = 0; i < n; ++i) {
        mx += s[i].x();
        my += s[i].y();
    }
    DrawObstacleMark(painter, int(mx / n), int(my / n));
}

void MapChild::DrawRefPoints(QPainter* painter) {
    if (pointOps.empty() || !pointOps.front()) return;
    const QColor colour = kRed;
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (pointOps.front()->kind == 1) {
        if (!adminMaps->GetActiveMap()) return;
        // GeoToScene answers scene points (the scroll offset included): the painter
        // stays at the scene origin, or the points would be shifted twice.
        for (const auto& point : pointOps) {
            if (!point) continue;
            double x = 0.0, y = 0.0;
            GeoToScene(point->x, point->y, &x, &y);
            DrawRefPointMark(painter, QPointF(x, y), colour, QString::number(point->number));
        }
        return;
    }
    for (const auto& point : pointOps) {
        if (!point) continue;
        const TImMap* raster = dynamic_cast<const TImMap*>(adminMaps->GetActiveRasterMap());
        if (!raster || !raster->Raster || raster->Raster->height == 0) return;
        const double scale = raster->Param ? raster->Param->PixelsPerUnit : 1.0;
        // The marker's own point stays as it is: a top-down image mirrors a copy.
        QPointF pixel(point->x, point->y);
        QPointF at;
        ImagePixelToScene(*raster->Raster, pixel, at, scale);
        DrawRefPointMark(painter, at, colour, QString::number(point->number));
    }
}

void MapChild::DrawRefPointMark(QPainter* painter, QPointF point, QColor colour, QString label) {
    const double x = point.x(), y = point.y();
    painter->setPen(RoutePen(kWhite, 3));
    painter->drawEllipse(QRectF(x - 10, y - 10, 20, 20));
    painter->setPen(RoutePen(colour, 2));
    painter->drawEllipse(QRectF(x - 8, y - 8, 16, 16));
    painter->setPen(RoutePen(kBlack, 2));
    painter->drawEllipse(QRectF(x - 6, y - 6, 12, 12));
    painter->setPen(RoutePen(colour, 2));
    painter->drawLine(QPointF(x - 7, y), QPointF(x + 7, y));
    painter->drawLine(QPointF(x, y - 7), QPointF(x, y + 7));
    painter->setFont(QFont(QStringLiteral("Arial Cyr"), 18, 87));
    painter->drawText(QPoint(int(x + 15), int(y)), label);
}

int MapChild::ShowCalcShortWay() {
    TObj* active = adminMaps ? adminMaps->GetActiveMap() : nullptr;
    if (!active || (active->Type != kObjRegion && active->Type != kObjVectorMap)) {
        const QString text = tr("Сделайте активной топографическую карту");
        if (prompter)
            prompter->Message(TUserPrompter::Icon::Warning, tr("Ошибка"), text);
        else
            QMessageBox::warning(this, tr("Ошибка"), text, QMessageBox::Ok);
        return -1;
    }
    if (!routeDialog) {
        // The window's prompter (when set) is not the dialog's to delete.
        std::shared_ptr<TUserPrompter> dialogPrompter =
            prompter ? std::shared_ptr<TUserPrompter>(prompter, [](TUserPrompter*) {})
                     : std::shared_ptr<TUserPrompter>(std::make_shared<TDialogPrompter>(this));
        auto* dialog = new QCalcShortWay(dialogPrompter, this);
        connect(dialog, SIGNAL(Update()), scene, SLOT(update()));
        connect(dialog, &QCalcShortWay::endReg, this, &MapChild::slotCloseDialog);
        // Every window has a route dialog of its own: its title names the window.
        dialog->SetOwnerTitle(windowTitle());
        // A graph is not saved over a file this window shows, which is told as such.
        dialog->refuseWriting = [this](const QString& file) { return RefuseWritingOver(file); };
        connect(this, &QWidget::windowTitleChanged, dialog, &QCalcShortWay::SetOwnerTitle);
        routeDialog = dialog;
    }
    // The route is laid on the map active now; the dialog lets go of its maps when they
    // leave the window (DropEntriesOf), so every showing gives it the present ones.
    QCalcShortWay* dialog = routeDialog;
    dialog->routeObject = active;
    dialog->routeMaps = RouteMapsOf(active);
    // The obstacles it lists are those of these maps.
    dialog->FillObstacleTable();
    if (!dialog->isVisible()) PlaceRouteDialog(dialog);
    dialog->show();
    return 1;
}

void MapChild::PlaceRouteDialog(QCalcShortWay* dialog) {
    // The route dialogs of the other windows shown: this one is not put over them, where
    // the user would take one for the other.
    QVector<QRect> taken;
    QMargins frame;
    for (const MapChild* other : LiveWindows()) {
        const QCalcShortWay* shown = other == this ? nullptr : other->routeDialog.data();
        if (!shown || !shown->isVisible()) continue;
        taken << shown->frameGeometry();
        const QRect inner = shown->geometry(), outer = shown->frameGeometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    if (taken.isEmpty()) return;
    // Where it goes by itself: where it was, or, at its first showing, over the middle of
    // the main window, as a dialog is centred over its parent's window.
    QRect wanted = dialog->geometry();
    if (!dialog->testAttribute(Qt::WA_Moved)) {
        const QWidget* top = window();
        const QPoint centre = top->mapToGlobal(top->rect().center());
        wanted = QRect(QPoint(), dialog->size());
        wanted.moveCenter(centre);
    }
    wanted = wanted.marginsAdded(frame);
    const QScreen* screen = dialog->screen() ? dialog->screen() : window()->screen();
    const QPoint at = QCalcShortWay::PlaceApart(wanted, taken, screen ? screen->availableGeometry() : QRect());
    dialog->move(at);
}

QList<MapChild*>& MapChild::LiveWindows() {
    static QList<MapChild*> windows;
    return windows;
}

void MapChild::DropRouteMarksOfClosing() {
    std::vector<std::string> shown;
    for (const MapChild* other : LiveWindows()) {
        if (other == this || !other->adminMaps) continue;
        const std::vector<std::string> files = ShownMapFiles(*other->adminMaps);
        shown.insert(shown.end(), files.begin(), files.end());
    }
    // No other window's dialog lists the obstacles that go, but the rest move up in the record.
    if (TRoadGraph::Instance().DropMarksOfMapsNotAmong(shown))
        TRoadBuildState::Instance().TellObstaclesChanged(nullptr);
}

bool MapChild::RouteTaskPress(QMouseEvent* event, bool right) {
    if (modeFunTask != ModeFunTask::RouteCalc || !routeDialog) return false;
    QCalcShortWay* dialog = routeDialog;
    TRoadGraph& g = TRoadGraph::Instance();
    if (!right) {
        const QPointF p = mapToScene(event->position().toPoint());
        if (dialog->inputMode == 1 || dialog->inputMode == 2) {
            double x = 0.0, y = 0.0;
            SceneToMap(p.x(), p.y(), &x, &y);
            // The point replaces the one set before for the dialog's maps only.
            TRoadEnds& ends = g.EndsFor(dialog->RouteMapFiles());
            if (dialog->inputMode == 1) {
                ends.startX = x;
                ends.startY = y;
                ends.startSet = 1;
            } else {
                ends.endX = x;
                ends.endY = y;
                ends.endSet = 1;
            }
            dialog->inputMode = 0;
        } else if (dialog->inputMode == 3) {
            inputPoints.append(p);
        } else {
            dialog->inputMode = 0;
        }
        scene->update();
        return true;
    }
    if (dialog->inputMode == 3 && !inputPoints.isEmpty()) {
        auto* ask = new QTypeObject(int(inputPoints.size()), nullptr);
        const bool accepted = ask->exec() == QDialog::Accepted;
        const int type = ask->result;
        delete ask;
        if (accepted && type >= 0 && type <= 2 && routeDialog) {
            QVector<QPointF> points;
            for (const QPointF& s : inputPoints) {
                double x = 0.0, y = 0.0;
                SceneToMap(s.x(), s.y(), &x, &y);
                points.append(QPointF(x, y));
            }
            routeDialog->AddObstacle(points, type);
        }
        inputPoints.clear();
        scene->update();
    }
    if (routeDialog) routeDialog->inputMode = 0;
    return true;
}
