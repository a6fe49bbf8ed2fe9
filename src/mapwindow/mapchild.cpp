#include "mapwindow/mapchild.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "editengine/tmapeditor.h"
#include "mapwindow/editnotifier.h"
#include "mapwindow/mapinput.h"
#include "mapwindow/maprenderer.h"
#include "mapwindow/qadminmaps.h"
#include "route/ui/qcalcshortway.h"
#include "model/tmtr.h"
#include "model/tobj.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "model/tresfstore.h"

static void InitMapWindowResources() { Q_INIT_RESOURCE(mapwindow); }

namespace {

// Palette entry 31 of the first palette file is the scene background; four bytes an
// entry, red, green and blue first.
constexpr int kBackgroundEntry = 31;
const QColor kFallbackBackground(255, 255, 255);

QColor BackgroundFromPalette(const TResFStore* store) {
    const TResF* palette = store ? store->First("PALITRA") : nullptr;
    const int at = kBackgroundEntry * 4;
    if (!palette || !palette->Data || palette->Size < at + 3) return kFallbackBackground;
    const auto* bytes = reinterpret_cast<const unsigned char*>(palette->Data);
    return QColor(bytes[at], bytes[at + 1], bytes[at + 2], 255);
}

QCursor CentredCursor(const QString& resource) {
    const QPixmap pixmap(resource);
    return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
}

}  // namespace

MapChild::MapChild(TResFStore* store, QString path) : QGraphicsView(static_cast<QWidget*>(nullptr)), store_(store) {
    Q_UNUSED(path);
    InitMapWindowResources();
    renderer_ = DefaultMapRenderer();

    scene = new QGraphicsScene(this);
    setScene(scene);
    backgroundBrush = new QBrush(BackgroundFromPalette(store), Qt::SolidPattern);
    adminMaps = new QAdminMaps;
    LiveWindows().append(this);
    editEngine = new TMapEditor(store);
    editNotifier = new MapEditNotifier(this);
    editEngine->SetNotifier(editNotifier);
    connect(this, &MapChild::SendStatusBar, this, [this](const QString&, int pos) {
        if (pos == 0) ++fieldZeroWrites_;
    });

    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setAcceptDrops(true);
    setMouseTracking(true);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        connect(bar, &QAbstractSlider::actionTriggered, this, &MapChild::sliderUp);
        bar->setTracking(false);
        connect(bar, &QAbstractSlider::sliderReleased, this, [this] { sliderUp(); });
    }

    zoomInCursor = CentredCursor(QStringLiteral(":/Brevane/Resources/zoomin.png"));
    zoomOutCursor = CentredCursor(QStringLiteral(":/Brevane/Resources/zoomout.png"));
    crossCursor = CentredCursor(QStringLiteral(":/Brevane/Resources/point_cross.png"));
    pointCursor = CentredCursor(QStringLiteral(":/Brevane/Resources/point_cross.png"));
}

MapChild::~MapChild() {
    // A scroll asked for and never made (a click on a scroll bar at its end) would
    // otherwise re-render when the scene goes below.
    closing_ = true;
    LiveWindows().removeOne(this);
    scrollPending = false;
    ClosePrintPreview();
    // Whoever holds a map of the window (or anything in one) lets go of it before the
    // maps go; the window's own entries go below. Nothing is told to the main window,
    // which may be going too.
    if (adminMaps && !adminMaps->maps.isEmpty()) emit NodesLeaving(adminMaps->maps);
    // The route dialog's builds read this window's maps: they end before the maps go.
    delete routeDialog.data();
    DropRouteMarksOfClosing();
    delete specSign;
    specSign = nullptr;
    // Items of the scene may point into the maps: the scene goes first.
    setScene(nullptr);
    delete scene;
    scene = nullptr;
    markerItem = nullptr;
    ClearSelection();
    qDeleteAll(foundObjs);
    foundObjs.clear();
    delete adminMaps;
    adminMaps = nullptr;
    delete editEngine;
    editEngine = nullptr;
    delete editNotifier;
    editNotifier = nullptr;
    delete slopeWidget;
    slopeWidget = nullptr;
    qDeleteAll(reliefMatrices);
    reliefMatrices.clear();
    qDeleteAll(otherMatrices);
    otherMatrices.clear();
    readoutMatrix = nullptr;
    delete backgroundBrush;
    backgroundBrush = nullptr;
}

void MapChild::SetCurrentFile(const QString& path) { currentFile = QFileInfo(path).canonicalFilePath(); }

void MapChild::ReloadOptions() {
    if (editEngine) editEngine->ReadOptions();
    if (specSign) specSign->ReadParam();
}

void MapChild::SetRegionInteres(bool on) {
    if (on) {
        slotSetMode(ModeFun::PickFragment);
        regionInteresState = 1;
    } else {
        // The dragged rectangle is the region's fill on the screen: it goes with the
        // contour, at once rather than at the next repaint.
        if (regionInteresState != 0) taskRect = QRectF();
        regionInteresContour.clear();
        regionInteresState = 0;
        scene->update();
    }
}

void MapChild::SetRenderer(TMapRenderer* renderer) { renderer_ = renderer ? renderer : DefaultMapRenderer(); }

void MapChild::ClearSelection() {
    qDeleteAll(selectedObjs);
    selectedObjs.clear();
}

void MapChild::SetViewCursor(const QCursor& cursor) { viewport()->setCursor(cursor); }

void MapChild::sliderUp(int act) {
    Q_UNUSED(act);
    scrollPending = true;
}

void MapChild::SetSceneColor(QColor color) {
    backgroundBrush->setColor(color);
    scene->update();
}

void MapChild::GetCurrentObj(TObj* obj) {
    currentObj = ShareOrCopy(obj);
    adminMaps->HideOtherHits(obj);
}

std::shared_ptr<TObj> MapChild::ShareOrCopy(TObj* obj) const {
    if (!obj) return nullptr;
    if (obj == currentObj.get()) return currentObj;
    for (const auto& hit : adminMaps->hits)
        if (hit.get() == obj) return hit;
    return std::shared_ptr<TObj>(obj->Clone());
}

void MapChild::DropDeletedPicks() {
    auto gone = [](const std::shared_ptr<TObj>& pick) {
        const auto* copy = dynamic_cast<const TVObj*>(pick.get());
        auto* plane = copy ? dynamic_cast<TPlane*>(copy->Parent) : nullptr;
        if (!plane) return false;  // no layer object (a map, a plane): nothing to be deleted
        const TVObj* live = plane->FindObjectByNumber(copy->Number);
        return !live || live->Deleted;
    };
    auto& hits = adminMaps->hits;
    const size_t before = hits.size();
    hits.erase(std::remove_if(hits.begin(), hits.end(), gone), hits.end());
    const bool current = currentObj && gone(currentObj);
    if (current) currentObj = nullptr;
    if (current || hits.size() != before) scene->update();
}

void MapChild::slotCloseDialog() {
    delete markerItem;
    markerItem = nullptr;
    SetTaskModeNo();
    modeFunTask = ModeFunTask::NoTask;
    inputPoints.clear();
    tooltipText.clear();
    editObjs.clear();
    slotSetMode(ModeFun::None);
    scene->update();
}

void MapChild::timerEvent(QTimerEvent* event) {
    if (event->timerId() != blinkTimer.timerId()) return;
    // A cleared selection ends the blink instead of being filled again.
    if (selectedObjs.isEmpty()) {
        StopFoundBlink();
        scene->update();
        return;
    }
    blinkPhase = !blinkPhase;
    scene->update();
}

void MapChild::closeEvent(QCloseEvent* event) {
    if (closeGuard_ && !closeGuard_()) {
        event->ignore();
        return;
    }
    emit CloseChild();
    QGraphicsView::closeEvent(event);
}

// The view made larger (the frame dragged out, maximised, tiled or cascaded, the main
// window enlarged) shows scene the render images may not cover: they are drawn around it
// at once, not at the next scroll, and grow first where the view outgrew them.
void MapChild::resizeEvent(QResizeEvent* event) {
    const QRectF v = GetVisibleSceneRect();
    const QRectF m = adminMaps->sceneRect;
    // Not drawn yet: a zoom below draws into them.
    bool blank = GrowRenderImages(viewport()->size());
    if (m.width() <= 0.0 || m.height() <= 0.0) {
        emit ScrollChange();
    } else if (v.height() > m.height() + 20.0 && v.width() > m.width() + 20.0) {
        const double k = std::max(m.height() / v.height(), m.width() / v.width());
        if (std::fabs(1.0 - k) > 0.1) {
            if (ZoomAtPoint(k, v.center())) blank = false;
            scene->update();
        }
    } else {
        emit ScrollChange();
    }
    QGraphicsView::resizeEvent(event);
    // The scroll bars have their new ranges now, which may have moved the view.
    const QRectF view = GetVisibleSceneRect();
    if (blank ? RenderAround(view) : FollowView(view)) scene->update();
}

// Ctrl alone with the vertical wheel zooms; the deltas of a touchpad are summed into
// notches. Zoom steps that arrive while a zoom is queued are folded into it, so a
// burst of wheel events costs one re-render.
void MapChild::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (event->modifiers() != Qt::ControlModifier || delta == 0) {
        wheelZoom_.Reset();
        QGraphicsView::wheelEvent(event);
        return;
    }
    event->accept();
    const int step = wheelZoom_.Add(delta);
    if (step == 0) return;
    pendingWheelFactor_ *= step > 0 ? 2.0 : 0.5;
    pendingWheelPoint_ = mapToScene(event->position().toPoint());
    if (!wheelZoomQueued_) {
        wheelZoomQueued_ = true;
        QTimer::singleShot(0, this, &MapChild::ApplyPendingWheelZoom);
    }
}

void MapChild::ApplyPendingWheelZoom() {
    const double factor = pendingWheelFactor_;
    pendingWheelFactor_ = 1.0;
    wheelZoomQueued_ = false;
    if (std::fabs(factor - 1.0) < 1e-12) return;
    ZoomAtPoint(factor, pendingWheelPoint_);
    scene->update();
}
