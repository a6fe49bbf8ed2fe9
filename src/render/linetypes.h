#pragma once
// Line types and hatch fills of map and user-map objects, once their metric has been
// turned into screen points: lines by number (plain, cased, bitmap lines of the line
// library, dash types, picture frames), areas filled with a pattern of the brush
// library under one of ten outline styles, the two plain-pen painters used for
// highlights and tiny signs, the hand-over of special line types to QMyLines, and the
// key-colour function of the raster loader.

#include <QColor>
#include <QLineF>
#include <QPointF>

#include "model/tsignstyle.h"
#include "render/drawtypes.h"

class QImage;
class QPainter;
class TBrushLibrary;
class TLineLibrary;
struct TLinePattern;

// Draws `count` points in line number style.SignNumber. `a` is the width unit (the
// sign factor), `sizeFactor` the caller's resolution factor (used by picture frames).
// Always true.
bool DrawLineStyle(QPainter* painter, const QPointF* points, int count, const TSignStyle& style,
                   const TPaletteRef& palette, const TLineLibrary& library, double a, double sizeFactor);

// One segment of a bitmap line. The pattern position carries over from segment to
// segment through `lastPoint`, the caller's state of the line being drawn (one per
// line, so lines drawn at the same time, on other threads too, never share it);
// `first` starts a new line at `start`.
void DrawLinePattern(QPainter* painter, QPointF start, QPointF end, const QColor& colour,
                     const TLinePattern& pattern, bool first, QPointF& lastPoint);

// Fills the polygon with pattern style.SignNumber of the brush library in the style's
// colour, outlined by style (low four bits of the auxiliary code). Always true.
bool DrawHatchFill(QPainter* painter, const QPointF* points, int count, const TSignStyle& style,
                   const TPaletteRef& palette, const TBrushLibrary& library);

// Plain pens of one palette colour at alpha 255: every segment on its own, type by the
// pen table (0 none, 1 solid, 2-5 solid of that width, 6-9 dash styles, 10 the long
// dash pattern). Antialiasing is switched on and left on.
void DrawSimplePolyline(QPainter* painter, const QPointF* points, int count, const TPaletteRef& palette,
                        int colourIndex, int type);
void DrawSimpleLine(QPainter* painter, const QLineF& segment, const TPaletteRef& palette, int colourIndex, int type);

// Special line types of tactical signs (codes 270 to 860), drawn by a fresh QMyLines
// with its default dimensions; its result.
bool DrawSpecialLine(QPainter* painter, const QPointF* points, int count, const TSignStyle& style,
                     const TPaletteRef& palette, double size, double scale);

// Every pixel of colour (150, 50, 255) with a non-zero alpha gets `alpha`; the image is
// converted to ARGB32 first when it has another format.
void SetKeyColorAlpha(QImage& image, int alpha);

// The picture-frame image of line number 321 to 323 from the program's resources; a
// null image for any other number.
QImage FrameImage(int lineNumber);
