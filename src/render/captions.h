#pragma once
// Captions: text objects (kinds '4' to '7') whose text is an item of their semantics,
// written at the places and in the directions their metric gives.
//
//   DrawObjectLabel    item 9, whole, in parts or letter by letter along the metric
//   DrawSimpleLabel    item 9, else item 179, along the first two points
//   DrawFractionLabel  item 179, else 1, 2, 4 or 7, optionally as a fraction
//
// Each painter first lays its caption out (LayOut...) and then paints the layout, so
// that what a click is tested against (CaptionCovers) is what was drawn.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <string>
#include <vector>

#include "model/tsignstyle.h"
#include "render/drawtypes.h"

class QPaintDevice;
class QPainter;

// One piece of a laid-out caption: a text written from the base-line point `at`, turned
// by `angle` degrees (clockwise on the screen) about it and moved by `offset` in the
// turned frame; or a fraction bar from `at` to `to`.
struct TCaptionRun {
    QPointF at;
    double angle = 0.0;
    QPointF offset;
    QString text;
    int box = 0;  // 1 or 2: the text stands on a yellow or a cyan box as high as its ascent
    bool bar = false;
    QPointF to;
};
struct TCaptionLayout {
    QFont font;
    std::vector<TCaptionRun> runs;  // in the order they are painted
};

// The layouts of the three painters, with their answers; a null layout lays nothing out.
// The fraction's parts are placed by the metrics of the font on `device`.
int LayOutObjectLabel(TCaptionLayout* layout, const QPointF* points, int count, const std::string& semantics,
                      char kind, const TSignStyle& style, const std::string& fontName, double size);
bool LayOutSimpleLabel(TCaptionLayout* layout, const QPointF* points, int count, const std::string& semantics,
                       const TSignStyle& style, const std::string& fontName, double size);
bool LayOutFractionLabel(TCaptionLayout* layout, const QPaintDevice* device, const QPointF* points, int count,
                         const std::string& semantics, const TSignStyle& style, const std::string& fontName,
                         double size);
// Paints a layout in the style's colour.
void PaintCaption(QPainter* painter, const TCaptionLayout& layout, const TSignStyle& style,
                  const TPaletteRef& palette);
// Whether the point lies within `margin` of what the layout paints on `device`: a text's
// cell (its advance wide, from its ascent above the base line to its descent below it,
// turned as the text is) or a bar.
bool CaptionCovers(const TCaptionLayout& layout, const QPaintDevice* device, QPointF point, double margin);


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
