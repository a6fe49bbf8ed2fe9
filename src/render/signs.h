#pragma once
// Point and vector signs of the sign library. A point sign stands on one screen point,
// centred on its frame; a vector sign is placed, and in most modes turned and
// stretched, by two screen points. Both walk the sign's elements with
// DecodeSignElement and hand each to DrawSignElement.

#include <QColor>
#include <QPointF>
#include <string>

#include "model/tsignstyle.h"
#include "render/drawtypes.h"
#include "render/signlibrary.h"

class QPainter;

// One point with a 1-pixel solid pen in the palette colour, alpha 255.
void DrawPointMark(QPainter* painter, QPointF point, const TPaletteRef& palette, int colourIndex);

// Sign style.SignNumber centred on `point` at scale signFactor x sizeFactor. False when
// the sign's element numbers are inconsistent or a record lies outside the library;
// what was drawn before stays.
bool DrawPointSign(QPainter* painter, QPointF point, const TSignStyle& style, const TPaletteRef& palette,
                   const TSignLibrary& library, double signFactor, const std::string& semantics, double sizeFactor);

// Sign style.SignNumber placed by two points under the placement mode of the low four
// bits of the auxiliary code. False as for point signs.
bool DrawVectorSign(QPainter* painter, QPointF first, QPointF second, const TSignStyle& style,
                    const TPaletteRef& palette, const TSignLibrary& library, const std::string& semantics,
                    double xFactor, double yFactor, double sizeFactor);

// One decoded element in screen points. `text` is Windows-1251.
void DrawSignElement(QPainter* painter, const QPointF* points, int count, char kind, int penWidth,
                     const QColor& penColour, const QColor& fillColour, const TSignTextAttr& attr,
                     const std::string& text, double textScale);

// The point size of a sign text: height x 0.8 x scale truncated, 1 at the least, 72
// from 650 on.
int SignTextPointSize(int height, double textScale);
