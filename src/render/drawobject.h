#pragma once
// The object painters: one model object into drawing calls. Each reads the object's
// metric, converts it to screen points through its map's view parameters, works out
// colour, opacity and flags from the object's style, its plane's palette and the
// caller's flags, and hands the points to the sign, line, fill, special-line or caption
// painters.

#include <QPointF>
#include <vector>

#include "model/tsignstyle.h"
#include "render/captions.h"
#include "render/drawtypes.h"

class QPaintDevice;
class QPainter;
class TParamMap;
class TVObj;

// Points lent by a plane's drawing to all of its objects, grown to the largest object
// met, so that no object ever needs more room than the buffer has.
class TPointBuffer {
public:
    // Room for `points` points at least (growing only).
    void Reserve(int points);
    int Capacity() const { return int(screen_.size()); }

    // Reads the object's metric into the map points; the number of whole points read,
    // 0 for none. The buffer grows to the object first.
    int ReadMetric(const TVObj& object);
    const double* MapPoints() const { return map_.data(); }
    QPointF* Screen() { return screen_.data(); }

private:
    std::vector<unsigned char> raw_;
    std::vector<double> map_;
    std::vector<QPointF> screen_;
};

// Map point to screen point: the same transform in every painter.
class TScreenMapping {
public:
    explicit TScreenMapping(const TParamMap& param);
    QPointF Map(double x, double y) const { return QPointF((x - vx1_) * ppu_ + sx1_, (vy2_ - y) * ppu_ + sy1_); }

private:
    double vx1_, vy2_, sx1_, sy1_, ppu_;
};

// A map object while its plane is drawn, with the plane's point buffer.
bool DrawVObjectInPlane(QPainter* painter, TVObj* object, DrawFlags flags, TPointBuffer& buffer, double signFactor,
                        double scaleRatio, double sizeFactor);
// A map object on its own (highlights, previews); with place x and y both non-zero the
// object is shifted so that its first point lands on them.
bool DrawVObject(QPainter* painter, TVObj* object, DrawFlags flags, double signFactor, double scaleRatio,
                 double placeX, double placeY, double sizeFactor);
// An object of a user map, with the tactical libraries and the special line types.
bool DrawOtoObject(QPainter* painter, TVObj* object, DrawFlags flags, double shiftX, double shiftY,
                   double signFactor, double sizeFactor);
// What a user map's sign's size step (style byte) multiplies its size by: 1 to 3.
double SizeStepFactor(uint8_t step);
// A text object (kinds '4' to '7') of either kind of map, by its caption painter.
bool DrawTextObject(QPainter* painter, TVObj* object, DrawFlags flags, double textSize);

// What DrawTextObject draws of a text object: its caption laid out, or (in the outline
// mode) its metric's screen points; the style and palette it is drawn with. The answer is
// DrawTextObject's (true for an outline); the fraction captions are laid out with the
// font metrics of `device`.
struct TTextPlan {
    TSignStyle style;
    TPaletteRef palette;
    TCaptionLayout caption;
    std::vector<QPointF> outline;
};
bool PlanTextObject(const TVObj& object, DrawFlags flags, double textSize, const QPaintDevice* device,
                    TTextPlan& plan);
