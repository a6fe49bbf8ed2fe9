#pragma once
// The drawer of the tactical sign being entered with the mouse: it keeps the points
// entered so far plus a rubber-band point under the cursor and draws them as the sign
// will look, a special line type (red, through its own QMyLines painter) or a two-point
// sign of the tactical sign library stretched between the first two points.
//
// Each map window owns one; the window primes it when tactical input starts (Init),
// feeds it clicks and moves and draws it from its foreground painting.

#include <QPointF>
#include <QVector>

#include "mapwindow/mapinput.h"

class QInputEvent;
class QMyLines;
class QPainter;
class TResFStore;

class MyswichSpec : public TMapSignPreview {
public:
    // Makes the painter and reads its dimensions from the store's options file.
    explicit MyswichSpec(TResFStore* store);
    ~MyswichSpec() override;
    MyswichSpec(const MyswichSpec&) = delete;
    MyswichSpec& operator=(const MyswichSpec&) = delete;

    // The painter's dimensions from section OPTIONS of the options file; a missing
    // file or key leaves the default.
    void ReadParam() override;
    // Starts a sign: empties the points and stores the values.
    void Init(int number, int kind, int shape, double sizeFactor, double scaleFactor);
    // Ends or abandons a sign.
    void ClearPoints();
    // A click: the first one after Init or ClearPoints stores its point, every later
    // one fixes the rubber-band point the moves placed. `key` is not used.
    void AddPoint(QInputEvent* event, QPointF scenePoint, int key);
    // A mouse move: places the rubber-band point, with 'H' held horizontally and with
    // 'V' vertically from the last fixed point (not while Ctrl alone is held).
    void MovePoint(QInputEvent* event, QPointF scenePoint, int key);
    // Draws the sign (nothing without points).
    void Draw(QPainter* painter);
    // The window's foreground painting: the sign in input states 2, 4, 8, 9, 10, 11.
    void Draw(QPainter* painter, int specInputKind) override;
    QVector<QPointF>* EnteredPoints() override { return &points; }

    QMyLines* lines = nullptr;  // owned
    QVector<QPointF> points;    // scene points of the sign
    int number = 0;             // sign number (kind 2) or special line type
    bool appendNext = true;     // the next point is appended rather than replacing the last
    double sizeFactor = 1.0;    // display-scale factor for the special-line painter
    double scaleFactor = 1.0;   // nominal-scale factor for the library sign
    int kind = 4;               // the tactical input state the drawer was primed for
    int shape = 0;              // sign shape of the sign being entered
    TResFStore* store = nullptr;  // not owned
    // The readings of "Radius1" (defaults 10, 8, 5); only the second one reaches the
    // painter. "LineThickn" is read and kept; no shape uses it.
    double radius[3] = {10, 8, 5};
    double lineThickn = 1;
};
