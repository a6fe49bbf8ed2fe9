#pragma once
// The map drawing driver: one node of the map model (a vector map, a user map or a
// region of sheets) onto a painter, in the screen coordinates of the map's view
// parameters. It walks planes and objects in their fixed order, skips what is hidden,
// deleted, out of view or too detailed before any metric is read, computes the size
// factors from the map's scales and hands every object to the object painters.
//
// GUI thread only, not re-entrant: drawing writes into the model (plane opacity and
// detail bytes, the objects' scale-ratio bytes), so a map is never drawn by two threads
// at once or while its load thread still owns it. Functions answer true when they drew
// and fail silently.

#include <QPointF>
#include <vector>

#include "render/drawtypes.h"

class QPaintDevice;
class QPainter;
class TMap;
class TObj;
class TPlane;
class TVObj;

// Told of every object the drawing driver hands to the object painters, after the
// visibility, order, detail and view tests: what a drawing really reached. Tests and
// benchmarks count through it. One observer per thread, set for a scope.
class TDrawObserver {
public:
    virtual ~TDrawObserver() = default;
    virtual void ObjectDrawn(const TVObj* object) = 0;
};

// Sets the observer of the calling thread's drawings while it lives; the previous one
// comes back at its end.
class TScopedDrawObserver {
public:
    explicit TScopedDrawObserver(TDrawObserver* observer);
    ~TScopedDrawObserver();
    TScopedDrawObserver(const TScopedDrawObserver&) = delete;
    TScopedDrawObserver& operator=(const TScopedDrawObserver&) = delete;

private:
    TDrawObserver* previous_;
};

bool DrawMap(QPainter* painter, TObj* node, DrawFlags flags, TDrawProgress* progress, double sizeFactor);
bool DrawVectorMap(QPainter* painter, TMap* map, DrawFlags flags, TDrawProgress* progress, bool timeLog,
                   double sizeFactor);
bool DrawUserMap(QPainter* painter, TMap* map, DrawFlags flags, bool timeLog, double sizeFactor);
bool DrawPlane(QPainter* painter, TPlane* plane, DrawFlags flags, double sizeFactor);
bool DrawUserPlane(QPainter* painter, TPlane* plane, DrawFlags flags, double sizeFactor);
// Selected or found objects over the cached images; no visibility, order or detail
// tests. Null entries are skipped.
bool DrawObjectList(QPainter* painter, const std::vector<TObj*>& objects, DrawFlags flags, double shiftX,
                    double shiftY);
bool DrawObject(QPainter* painter, TObj* object, DrawFlags flags, double signFactor, double textSize, double shiftX,
                double shiftY);

// Whether a click at `point` (in the coordinates the object's map is drawn in) lies on
// the text the drawing of its map with these flags and size factor writes for the text
// object, within `margin` pixels: 1 on it, 0 beside it, -1 when that drawing writes no
// text for it (the outline mode, too small, too detailed, no text item). The font
// metrics are those of `device`, the kind of image the map is drawn into.
int TextObjectHit(const TVObj& object, QPointF point, DrawFlags flags, double sizeFactor, const QPaintDevice* device,
                  double margin);

// Whether a click at `point` (in the coordinates the object's map is drawn in) lies on
// the point or two-point sign of the point-sign library that the drawing of its map with
// these flags and size factor draws for the object: within `margin` pixels of the box of
// the pixels the sign inks there, at the size and place it has at the map's present
// scale. 1 on it, 0 beside it or when the drawing draws nothing for it (hidden, too
// detailed, out of view), -1 when the object is no such sign or its library cannot
// place it.
int SignObjectHit(const TVObj& object, QPointF point, DrawFlags flags, double sizeFactor, double margin);

// The sign factor of a vector map's signs from its display scale: 3.0 below 1:10000,
// 1.65 to 1:25000, 1.4 to 1:50000, 1.0 to 1:200000, 0.6 to 1:500000, else 0.3.
double GetSignSizeFactor(const TMap& map, double factor);
// The factor of user-map signs: base (1.25 for -1 or less) times the nominal scale
// over the display scale.
double GetNominalScaleFactor(const TMap& map, double base);
