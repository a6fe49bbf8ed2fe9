#pragma once
// The rules by which the tactical object dialog completes a request (TObjInfo): the
// drawing methods and their codes, the label placements, the palette colour of a label,
// the label fields and the frame of a tactical sign.

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>

class TObjInfo;
class TResF;

// The items of "Способ нанесения " in their order.
QStringList SposobItems();
// The drawing-method code (TObjInfo::oper) of an item: 3 polyline, 8 smoothed spline,
// 6 circle, 7 square, 9 keyboard, 10 file, 11 rectangle; 0 for an index without an item.
int SposobCode(int index);

// Whether the map window has an input for a drawing method and a sign shape
// (TObjInfo::oper, TObjInfo::typesh): shape 5 (a caption) and the special line signs
// 6 to 8 with any method; circle, square, rectangle, smoothed spline, keyboard and file
// with any shape; the polyline only with the two-point signs 1, 2, 9 to 12 and with
// the lines and areas 3 and 4. A row of a classifier's object table with another shape
// cannot be entered by polyline.
bool SignInputHasRule(int oper, int typesh);
// What the user is told when a sign cannot be entered: its name and code, the method
// and the shape type that has no input, and what to do instead.
QString SignInputRefusal(const QString& name, const QString& code, int oper, int typesh);

// The items of "Расположение подписи".
enum LabelPlacement : int {
    kLabelNone = 0,   // "Нет подписи"
    kLabelFree = 1,   // "Произвольно": a label alone
    kLabelRight = 2,  // "Справа"
    kLabelBelow = 3,  // "Снизу"
};
QStringList LabelPlacementItems();

// The palette index of a label colour from its red and blue parts, tested in this order,
// each match overriding the one before: blue > 0 and red > 0 gives 13 (magenta); blue >=
// 128 and red 0 gives 9 (blue); blue 0 and red >= 128 gives 12 (red); blue 0 and red 0
// gives 0 (black). Any other colour keeps `previous`; green is not considered.
int LabelColorFromRgb(const QColor& colour, int previous);

// A font weight of Qt 6 (100 to 900) on the 0..99 scale the styles store (50 normal, 75
// bold); 0 stays 0.
int LegacyWeight(int qtWeight);

// The font of a label as the request carries it.
struct TLabelFont {
    QString family;
    int weight = 0;        // on the 0..99 scale
    bool italic = false;
    double pointSize = 0;
};

// The label fields of a request: family, italic, textHeight (heightFactor times the point
// size truncated, as a 16-bit product), textColor, text and weight (50 for 0). The box
// is not touched.
void SetLabelFields(TObjInfo& info, const TLabelFont& font, int heightFactor, int labelColor, const QString& text);

// The frame of tactical sign `number` of a sign library: its record's bounds x1, y1, x2,
// y2 become x1 / 6, -(y1 / 6), x2 / 6, -(y2 / 6), truncated. Only the records 1 to the
// library's count are signs (record 0 is the header); for any other number, or a library
// that is missing or damaged, false and the frame is left as it was.
bool SignFrameFromLibrary(const TResF* library, int number, int16_t frame[4]);
