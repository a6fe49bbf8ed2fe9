/*
 * Turns one model object into painter calls, by separate routes for map objects, user-map objects
 * and texts. Each route checks visibility, plane and map, reads the metric into a TPointBuffer,
 * maps it to the screen and adjusts a copy of the style before library kind, object kind or object
 * code picks the painter. The model's own style stays unchanged. Texts are planned first and
 * painted afterwards, so a layout can be had without a painter. The buffer must be filled before
 * its screen pointer is taken, because filling may move its memory.
 */
#include "render/drawobject.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <string>

#include "model/bytecodec.h"
#include "model/geometry.h"
#include "model/semantics.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tresf.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "render/brushlibrary.h"
#include "render/captions.h"
#include "render/linelibrary.h"
#include "render/linetypes.h"
#include "render/signlibrary.h"
#include "render/signs.h"

namespace {

// Objects of this many points or more no longer fit the painters' local buffers.
constexpr int kLocalPoints = 800;

// The library of one library kind, as a checked view of the store's bytes.
struct LibraryView {
    int kind = 0;
    TSignLibrary sign;
    TLineLibrary line;
    TBrushLibrary brush;
};

// Kinds ten apart share a format but are asked of the store under their own number. False for a
// missing store, an absent or empty resource, an unknown kind, or bytes that the view refuses.
bool FetchLibrary(const TMap& map, int kind, LibraryView& out) {
    if (!map.Store) return false;
    const TResF* res = map.Store->GetLibResource(kind);
    if (!res || !res->Data || res->Size <= 0) return false;
    out.kind = kind;
    switch (kind) {
    case 1:
    case 11: return out.sign.Attach(res->Data, res->Size) == 1;
    case 2:
    case 12: return out.line.Attach(res->Data, res->Size) == 1;
    case 3:
    case 13: return out.brush.Attach(res->Data, res->Size) == 1;
    default: return false;
    }
}

TPaletteRef PaletteOf(const TPlane& plane) { return TPaletteRef{plane.Style.Palette, plane.Style.ColourCount}; }

// The style's colour index limited to the palette: beyond it 0, except 255 (the sign's
// own colours) when keep255 is set.
uint8_t LimitColour(uint8_t index, int colourCount, bool keep255) {
    // With 16 colours 15 stays and 16 becomes 0. The test for 255 comes first, as the limit would
    // otherwise turn it into 0 too.
    if (keep255 && index == 255) return index;
    return index >= colourCount ? 0 : index;
}

// The object's semantics, or an empty text.
std::string SemanticsOf(const TVObj& object) {
    std::string sem;
    if (object.SemLength == 0 && object.SemText.empty()) return sem;
    if (object.ReadSem(sem) <= 0) sem.clear();
    // Semantics blocks are padded with blanks and may hold zero bytes from a failed read.
    const size_t zero = sem.find('\0');
    if (zero != std::string::npos) sem.resize(zero);
    return sem;
}

// Whether the metric meets the view: it overlaps the closed outline of the visible
// rectangle. The prefilter bounds are taken from the points themselves, so a stale
// extent never hides an object.
bool MetricInView(const TParamMap& param, const double* xy, int points) {
    double view[10];
    param.VisibleRect.ToPolygon(view);
    const int viewCount = 10;
    TRectD bounds(xy[0], xy[1], xy[0], xy[1]);
    for (int i = 1; i < points; ++i) {
        const double x = xy[2 * i], y = xy[2 * i + 1];
        bounds.x1 = std::min(bounds.x1, x);
        bounds.x2 = std::max(bounds.x2, x);
        bounds.y1 = std::min(bounds.y1, y);
        bounds.y2 = std::max(bounds.y2, y);
    }
    const TRectD& v = param.VisibleRect;
    const double vx1 = std::min(v.x1, v.x2), vx2 = std::max(v.x1, v.x2);
    const double vy1 = std::min(v.y1, v.y2), vy2 = std::max(v.y1, v.y2);
    if (bounds.x2 < vx1 || bounds.x1 > vx2 || bounds.y2 < vy1 || bounds.y1 > vy2) return false;
    const int count = 2 * points;
    return PolygonsOverlap(view, &viewCount, xy, &count, bounds);
}

// Screen points of the map points; with dropRepeats a point equal to the last one kept
// (within 1e-12) is left out. The number of points written.
int ToScreen(const TParamMap& param, const double* xy, int points, QPointF* out, bool dropRepeats, QPointF shift) {
    const TScreenMapping m(param);
    int n = 0;
    for (int i = 0; i < points; ++i) {
        const QPointF p = m.Map(xy[2 * i], xy[2 * i + 1]) - shift;
        // The comparison is with the last kept point, so (5,5), (5,5), (8,5), (5,5) gives three
        // points: a later return is kept. The first point always stays, so n is at least 1 for a
        // non-empty metric.
        if (dropRepeats && n > 0 && std::fabs(p.x() - out[n - 1].x()) <= 1e-12 &&
            std::fabs(p.y() - out[n - 1].y()) <= 1e-12)
            continue;
        out[n++] = p;
    }
    return n;
}

void DrawPlainSegments(QPainter* painter, const QPointF* pts, int n, const TPaletteRef& palette, int colourIndex) {
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(palette.Colour(colourIndex)), 1, Qt::SolidLine));
    for (int i = 0; i + 1 < n; ++i) painter->drawLine(pts[i], pts[i + 1]);
}

// Common body of the two map-object painters.
bool DrawMapObject(QPainter* painter, TVObj* object, DrawFlags flags, TPointBuffer& buffer, double signFactor,
                   double scaleRatio, double placeX, double placeY, double sizeFactor, bool inPlane) {
    if (!painter || !object) return false;
    TPlane* plane = object->OwnerPlane();
    TMap* map = plane ? plane->OwnerMap() : nullptr;
    if (!map || !map->Param || object->Visible != 1 || object->Deleted) return false;
    TSignStyle style = object->Style;
    LibraryView lib;
    // Needed even where plain geometry follows: without its library the object is not drawn and
    // the answer is false.
    if (!FetchLibrary(*map, style.LibraryKind, lib)) return false;

    const int points = buffer.ReadMetric(*object);
    if (points <= 0) return false;
    const TParamMap& param = *map->Param;
    // Points skip the view test, as a position alone does not tell how far its sign reaches.
    if (object->Kind != kKindPoint && !MetricInView(param, buffer.MapPoints(), points)) return false;
    QPointF* pts = buffer.Screen();
    int n = ToScreen(param, buffer.MapPoints(), points, pts, true, QPointF());
    if (!inPlane && placeX != 0.0 && placeY != 0.0 && n > 0) {
        // One offset for the whole object: first point (10, 20) and place (100, 50) move every
        // point by (90, 30). It is computed before the loop, which changes pts[0].
        const QPointF d = QPointF(placeX, placeY) - pts[0];
        for (int i = 0; i < n; ++i) pts[i] += d;
    }

    const TPaletteRef palette = PaletteOf(*plane);
    style.ColourIndex = LimitColour(style.ColourIndex, palette.Count, true);
    // From here a style's own flags count like the caller's, so a style can switch on the
    // libraries or the outline by itself.
    flags |= style.StyleFlags;
    if (flags & kDrawOutline) {
        style.ColourIndex = kPaletteOutlineMap;
        style.Alpha = 255;
        if (!inPlane) style.PenWidth = 4;
    }
    // Running after the outline block, this replaces the alpha of 255 set there when both modes
    // are on.
    if ((flags & kDrawPlaneOpacity) && (flags & kDrawLibraries)) style.Alpha = plane->Style.Opacity();

    const int kind = style.LibraryKind;
    // Plain geometry: within a plane the library kind picks the shape, alone the object kind does.
    // The answer is true even if nothing was drawn, as for an area of 3 points in a plane.
    if (!(flags & kDrawLibraries) || scaleRatio >= 5.0) {
        if (inPlane) {
            if (kind == 1 || kind == 11)
                DrawPointMark(painter, pts[0], palette, style.ColourIndex);
            else if (kind == 2 || kind == 12)
                DrawPlainSegments(painter, pts, n, palette, style.ColourIndex);
            else if ((kind == 3 || kind == 13) && n >= 4)
                DrawHatchFill(painter, pts, n, style, palette, lib.brush);
        } else {
            if (object->Kind == kKindPoint)
                DrawPointMark(painter, pts[0], palette, style.ColourIndex);
            else
                DrawPlainSegments(painter, pts, n, palette, style.ColourIndex);
        }
        return true;
    }

    const char objKind = object->Kind;
    // Lines, areas and holes end here as a polyline; points and kKindCondLine objects go on to
    // their signs with the outline colour set above.
    if ((flags & kDrawOutline) && (objKind == kKindLine || objKind == kKindArea || objKind == kKindHole)) {
        DrawSimplePolyline(painter, pts, n, palette, kPaletteOutlineMap, 2);
        return true;
    }
    switch (kind) {
    case 1:
    case 11: {
        // Plane drawing hands map signs no semantics: their text elements stay empty.
        const std::string sem = (!inPlane || kind == 11) ? SemanticsOf(*object) : std::string();
        if (objKind == kKindPoint)
            return DrawPointSign(painter, pts[0], style, palette, lib.sign, signFactor, sem, sizeFactor);
        if (objKind == kKindCondLine)
            return DrawVectorSign(painter, pts[0], n >= 2 ? pts[1] : QPointF(0, 0), style, palette, lib.sign, sem,
                                  signFactor, signFactor, sizeFactor);
        return false;
    }
    case 2:
    case 12:
        if (inPlane && n < 2) return false;
        return DrawLineStyle(painter, pts, n, style, palette, lib.line, signFactor, sizeFactor);
    case 3:
    case 13:
        if (inPlane && n < 4) return false;
        return DrawHatchFill(painter, pts, n, style, palette, lib.brush);
    default: return false;
    }
}

}  // namespace

double SizeStepFactor(uint8_t step) {
    // Steps 2 to 5 rise by a half each, so 4 gives 2.5; any other step leaves the size alone.
    switch (step) {
    case 2: return 1.5;
    case 3: return 2.0;
    case 4: return 2.5;
    case 5: return 3.0;
    default: return 1.0;
    }
}

void TPointBuffer::Reserve(int points) {
    if (points <= 0) return;
    const size_t n = size_t(points);
    // The three vectors grow together, so the size of one speaks for all: 800 points take 1600
    // doubles and 12800 raw bytes. Growing keeps the contents but may move them, so pointers from
    // MapPoints or Screen must be fetched again.
    if (screen_.size() < n) {
        screen_.resize(n);
        map_.resize(2 * n);
        raw_.resize(16 * n);
    }
}

int TPointBuffer::ReadMetric(const TVObj& object) {
    // Only whole points count: 40 bytes give 2 points and leave 8 bytes unread.
    const int points = int(object.MetricLength / 16);
    if (points <= 0) return 0;
    Reserve(points + 4);
    const int bytes = object.ReadMetric(raw_.data(), points * 16);
    // A negative result becomes 0 points and a short read is cut to whole points, so callers must
    // go by the returned number, not the declared length.
    const int got = std::clamp(bytes, 0, points * 16) / 16;
    for (int i = 0; i < 2 * got; ++i) map_[size_t(i)] = bytecodec::GetF64(raw_.data() + 8 * i);
    return got;
}

// The values are copied, so later changes to the parameters do not reach this mapping. Screen y
// runs down from the top of the view: with x1 = 100, y2 = 500, a screen origin of (0, 0) and 2
// pixels a unit, map point (110, 490) lands on (20, 20).
TScreenMapping::TScreenMapping(const TParamMap& p)
    : vx1_(p.VisibleRect.x1), vy2_(p.VisibleRect.y2), sx1_(p.ScreenRect.x1), sy1_(p.ScreenRect.y1),
      ppu_(p.PixelsPerUnit) {}

bool DrawVObjectInPlane(QPainter* painter, TVObj* object, DrawFlags flags, TPointBuffer& buffer, double signFactor,
                        double scaleRatio, double sizeFactor) {
    return DrawMapObject(painter, object, flags, buffer, signFactor, scaleRatio, 0.0, 0.0, sizeFactor, true);
}

bool DrawVObject(QPainter* painter, TVObj* object, DrawFlags flags, double signFactor, double scaleRatio,
                 double placeX, double placeY, double sizeFactor) {
    TPointBuffer buffer;
    buffer.Reserve(kLocalPoints);
    return DrawMapObject(painter, object, flags, buffer, signFactor, scaleRatio, placeX, placeY, sizeFactor, false);
}

bool DrawOtoObject(QPainter* painter, TVObj* object, DrawFlags flags, double shiftX, double shiftY,
                   double signFactor, double sizeFactor) {
    if (!painter || !object || object->Visible != 1 || object->Deleted) return false;
    TPlane* plane = object->OwnerPlane();
    TMap* map = plane ? plane->OwnerMap() : nullptr;
    if (!map || !map->Param) return false;
    const int declared = object->Count > 0 ? object->Count : int(object->MetricLength / 16);
    if (declared <= 0) return false;

    TPointBuffer buffer;
    buffer.Reserve(kLocalPoints);
    const int points = buffer.ReadMetric(*object);
    if (points <= 0) return false;
    buffer.Reserve(points + 5);
    QPointF* pts = buffer.Screen();
    int n = ToScreen(*map->Param, buffer.MapPoints(), points, pts, false, QPointF(shiftX, shiftY));
    // The vector sign calls below read pts[1] without looking at n, so a lone point gets a second
    // one 0.8 pixels to the right and down.
    if (object->Kind == kKindCondLine && n == 1) pts[n++] = pts[0] + QPointF(0.8, 0.8);

    TSignStyle style = object->Style;
    const TPaletteRef palette = PaletteOf(*plane);
    style.ColourIndex = LimitColour(style.ColourIndex, palette.Count, true);
    // Here the style's flags count only in choosing the libraries; outline and plane opacity
    // follow the caller's flags alone, unlike in DrawMapObject.
    const DrawFlags all = flags | style.StyleFlags;
    const bool outline = (flags & kDrawOutline) != 0;
    if (outline) {
        style.ColourIndex = kPaletteOutlineUser;
        style.Alpha = 255;
    }
    if ((flags & kDrawPlaneOpacity) && (flags & kDrawLibraries)) style.Alpha = plane->Style.Opacity();

    int kind = style.LibraryKind;
    // Only the local kind changes: a style of kind 14 uses the library of 11, while the painters
    // still receive 14 in the style.
    if (kind > 13) kind = 11;
    LibraryView lib;
    if (!FetchLibrary(*map, kind, lib)) return false;
    signFactor *= SizeStepFactor(style.SizeStep);
    const std::string sem = SemanticsOf(*object);
    const char objKind = object->Kind;
    // In a line library these go to DrawSpecialLine instead of the bitmap lines, whatever their
    // object kind.
    const bool special = objKind == kKindSpecialLine || (style.AuxCode >= 6 && style.AuxCode <= 8);

    if (!(all & kDrawLibraries)) {
        if (objKind == kKindPoint) {
            DrawPointMark(painter, pts[0], palette, style.ColourIndex);
            return true;
        }
        if (objKind == kKindLine || objKind == kKindArea || objKind == kKindSpecialLine || objKind == kKindCondLine) {
            DrawSimplePolyline(painter, pts, n, palette, style.ColourIndex, 2);
            return true;
        }
        return false;
    }
    if (outline) {
        // Several shapes may be laid over one another, such as polyline and vector sign. Each
        // painter call stands left of ||, so it runs even when drew is already true.
        bool drew = false;
        if (kind == 11 && objKind == kKindPoint)
            drew = DrawPointSign(painter, pts[0], style, palette, lib.sign, signFactor, sem, sizeFactor) || drew;
        if (objKind == kKindLine || objKind == kKindArea || objKind == kKindCondLine) {
            DrawSimplePolyline(painter, pts, n, palette, style.ColourIndex, 2);
            drew = true;
        }
        if (kind == 11 && objKind == kKindCondLine)
            drew = DrawVectorSign(painter, pts[0], pts[1], style, palette, lib.sign, sem, signFactor, signFactor,
                                  sizeFactor) ||
                   drew;
        if (special) {
            DrawSimplePolyline(painter, pts, n, palette, style.ColourIndex, 2);
            drew = DrawSpecialLine(painter, pts, n, style, palette, signFactor, 1.0) || drew;
        }
        return drew;
    }
    switch (kind) {
    case 1:
    case 11:
        if (objKind == kKindPoint)
            return DrawPointSign(painter, pts[0], style, palette, lib.sign, signFactor, sem, sizeFactor);
        if (objKind == kKindCondLine)
            return DrawVectorSign(painter, pts[0], pts[1], style, palette, lib.sign, sem, signFactor, signFactor,
                                  sizeFactor);
        return false;
    case 2:
    case 12:
        if (special) return DrawSpecialLine(painter, pts, n, style, palette, signFactor, sizeFactor);
        return DrawLineStyle(painter, pts, n, style, palette, lib.line, signFactor, sizeFactor);
    case 3:
    case 13: return DrawHatchFill(painter, pts, n, style, palette, lib.brush);
    default: return false;
    }
}

bool PlanTextObject(const TVObj& object, DrawFlags flags, double textSize, const QPaintDevice* device,
                    TTextPlan& plan) {
    if (object.Visible != 1 || object.Deleted) return false;
    TPlane* plane = object.OwnerPlane();
    TMap* map = plane ? plane->OwnerMap() : nullptr;
    if (!map || !map->Param) return false;
    plan.style = object.Style;
    plan.palette = PaletteOf(*plane);
    plan.style.ColourIndex = LimitColour(plan.style.ColourIndex, plan.palette.Count, false);
    const DrawFlags all = flags | plan.style.StyleFlags;
    const double size = plan.style.PenWidth * textSize;
    // For a text PenWidth scales the size: 3 with textSize 0.5 gives 1.5 and is refused. The
    // negated test also stops a NaN, and it precedes the outline, so small texts have none.
    if (!(size >= 2.0)) return false;

    TPointBuffer buffer;
    buffer.Reserve(kLocalPoints);
    const int points = buffer.ReadMetric(object);
    if (points <= 0) return false;
    QPointF* pts = buffer.Screen();
    const int n = ToScreen(*map->Param, buffer.MapPoints(), points, pts, false, QPointF());

    if (all & kDrawOutline) {
        // Copied, since the points live in a buffer that ends with this function.
        plan.outline.assign(pts, pts + n);
        return true;
    }
    if ((flags & kDrawPlaneOpacity) && (flags & kDrawLibraries)) plan.style.Alpha = plane->Style.Opacity();
    const std::string sem = SemanticsOf(object);
    int len = -1;
    // A text tied by X99 to a hidden plane counts as done: true, with no caption laid out. A
    // letter that finds no plane hides nothing.
    if (FindSemItem(sem, "X99", &len) >= 0 && len > 0) {
        std::string owner;
        GetSemValue(sem, "X99:", &owner);
        if (const TPlane* p = map->FindPlaneByCodeLetter(owner); p && p->Visible != 1) return true;
    }
    const std::string& code = object.Code;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    auto begins = [&code](const char* prefix) { return code.rfind(prefix, 0) == 0; };
    TCaptionLayout* layout = &plan.caption;
    // An object code with none of the prefixes tested from here on gives false and leaves the
    // caption empty.
    if (begins("91") || begins("400") || begins("401") || begins("402") || begins("403"))
        return LayOutObjectLabel(layout, pts, n, sem, object.Kind, plan.style, object.FontName, size) == 1;
    if (begins("93")) return LayOutSimpleLabel(layout, pts, n, sem, plan.style, object.FontName, size);
    if (begins("92")) return LayOutFractionLabel(layout, device, pts, n, sem, plan.style, object.FontName, size);
    return false;
}

bool DrawTextObject(QPainter* painter, TVObj* object, DrawFlags flags, double textSize) {
    if (!painter || !object) return false;
    TTextPlan plan;
    const bool drawn = PlanTextObject(*object, flags, textSize, painter->device(), plan);
    if (!plan.outline.empty()) {
        DrawSimplePolyline(painter, plan.outline.data(), int(plan.outline.size()), plan.palette,
                           kPaletteOutlineUser, 2);
        return true;
    }
    // Reached whatever the plan answered, so PaintCaption also receives untouched layouts, as for
    // a text that is too small.
    PaintCaption(painter, plan.caption, plan.style, plan.palette);
    return drawn;
}
