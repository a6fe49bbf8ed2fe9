#pragma once
// Captions: text objects (kinds '4', '5', '6') whose text is an item of their
// semantics, written at the places and in the directions their metric gives.
//
//   DrawObjectLabel    item 9, whole, in parts or letter by letter along the metric
//   DrawSimpleLabel    item 9, else item 179, along the first two points
//   DrawFractionLabel  item 179, else 1, 2, 4 or 7, optionally as a fraction

#include <QColor>
#include <QPointF>
#include <string>

#include "model/tsignstyle.h"
#include "render/drawtypes.h"

class QPainter;

// 1 when item 9 was found (also when the point count gives no piece), 0 otherwise.
int DrawObjectLabel(QPainter* painter, const QPointF* points, int count, const std::string& semantics, char kind,
                    const TSignStyle& style, const TPaletteRef& palette, const std::string& fontName, double size);
// True when drawn, false when neither item is present.
bool DrawSimpleLabel(QPainter* painter, const QPointF* points, int count, const std::string& semantics,
                     const TSignStyle& style, const TPaletteRef& palette, const std::string& fontName, double size);
// True when drawn, false when none of its items is present.
bool DrawFractionLabel(QPainter* painter, const QPointF* points, int count, const std::string& semantics,
                       const TSignStyle& style, const TPaletteRef& palette, const std::string& fontName,
                       double size);

// The parts of a fraction caption value (with its closing slash and one more appended).
struct TFractionParts {
    bool fraction = false;  // numerator and denominator present
    std::string left;       // the left part, or the plain caption
    std::string numerator;
    std::string denominator;
    std::string right;
    bool hasLeft = false;
};
TFractionParts ParseFractionValue(const std::string& value);

// Direction of a caption from a to b in degrees, clockwise on the screen: 180 for a
// horizontal line pointing left, +-90 for a vertical one, else atan2 of the differences.
double CaptionDirection(QPointF a, QPointF b);
