#pragma once
// The task mouse handling of the map windows: what a click, a drag, a move, a right
// click or a double click does in each analysis task (collect points, pick objects,
// drag rectangles, live read-outs, the azimuth dialogs, the print fragment adjustment),
// and the parts that run in every task: the heights and kilometre-square read-outs and
// the picks for the binding dialogs. One object serves every window of the main window.
//
// Everything the tasks hand over to tools that live elsewhere (the site search, the 3D
// views, the identification of user-map objects, the modal runs of the dialogs) goes
// through a virtual step, so tests put recording stand-ins there. The clicks of task 43
// are taken by the window's route dialog (MapChild::RouteTaskPress) before they get here.

#include <QMetaObject>
#include <QPointF>
#include <QRectF>
#include <QVector>
#include <functional>
#include <map>

#include "mapwindow/mapinput.h"
#include "terrain/measurements.h"

class QAnglePoint;
class TRectD;
class TUserPrompter;

class TTaskInput : public TMapTaskInput {
public:
    ~TTaskInput() override;

    void TaskMousePress(MapChild* window, QMouseEvent* event) override;
    void TaskMouseRightPress(MapChild* window, QMouseEvent* event) override;
    void TaskMouseMove(MapChild* window, QMouseEvent* event) override;
    void TaskMouseRelease(MapChild* window, QMouseEvent* event) override;
    void TaskMouseDoubleClick(MapChild* window, QMouseEvent* event) override;


    // The live read-out of task 15 between two scene points: "Азимут= ..." or, with
    // directional, "Дирекционный угол = ...", then " Длина линии(км) ...". False (and
    // nothing written) when it cannot be had: no map to place the points, or a
    // geodetic problem without an answer (nearly antipodal points).
    static bool AzimuthReadout(MapChild* window, QPointF p0, QPointF p1, bool directional, QString* text);
    // The geodetic part of it between two geodetic points (radians) on an ellipsoid.
    static bool GeodeticAzimuthReadout(double B1, double L1, double B2, double L2, int ellipsoid, QString* text);
    static QString AzimuthReadoutText(bool directional, double angle, double distance);
    static void SplitAngle(double angle, int* g, int* m, double* s);
    // The tool tip of task 20 for ShowSlopeAt's code and values; none without a matrix
    // (ShowSlopeAt's box says so).
    static QString SlopeTipText(int code, double steepness, double aspect);
    // The print fragment part under a 10 x 10 box centred on the cursor: 1 to 4 the
    // corners, 5 to 8 the edges, 0 inside; -1 when the box misses the rectangle.
    static int PrintGripAt(const QRectF& rect, QPointF cursor);
    // The print fragment dragged by dx, dy with the grip (10 to 18).
    static QRectF DragPrintRect(const QRectF& rect, int grip, double dx, double dy);

protected:
    // Steps to other tools; each default calls the real one.
    virtual void SearchSites(MapChild* window, const TRectD& mapRect);
    virtual void Show3DFragment(MapChild* window);
    virtual void Show3DAtPoint(MapChild* window, QPointF scenePoint);
    virtual void IdentObjsInRect(MapChild* window, const TRectD& mapRect);
    virtual int ShowSlope(MapChild* window, QPointF scenePoint, double* steepness, double* aspect, bool show);
    // Runs an azimuth dialog modally.
    virtual void RunAngleDialog(QAnglePoint* dialog);
    // The boxes of the measurements (null: Qt's boxes).
    virtual TUserPrompter* Prompter() { return nullptr; }
    // The tactical-sign input by the window's specInputKind (TSignInput). The press
    // answers false when it ends the press handling.
    virtual bool SignInputPress(MapChild* window, QMouseEvent* event);
    virtual void SignInputMove(MapChild* window, QMouseEvent* event);
    virtual void SignInputRightPress(MapChild* window, QMouseEvent* event);
    virtual void SignInputDoubleClick(MapChild* window, QMouseEvent* event);

private:
    struct WindowState {
        TDistanceSums sums;    // task 8's fixed segments
        bool rectDrag = false;  // a left press started the rectangle of task 35, 36 or 53
        QMetaObject::Connection gone;  // drops this state when the window goes
    };
    WindowState& StateOf(MapChild* window);

    void PointEntryPress(MapChild* window, QPointF p, bool distance);
    void AzimuthPress(MapChild* window, QPointF p, bool ctrl);
    void PointByAzimuthPress(MapChild* window, QPointF p);
    bool KmSquarePress(MapChild* window, QPointF p);
    void BindingPicks(MapChild* window, QPointF p);
    void HeightsReadout(MapChild* window, QPointF p);
    void RectangleRelease(MapChild* window, bool left);
    void RegionInteresRelease(MapChild* window);
    TRectD MapRectOf(MapChild* window, const QRectF& sceneRect);

    void PrintMove(MapChild* window, QPointF p);
    void PrintPress(MapChild* window);
    void PrintRelease(MapChild* window);
    void PrintDoubleClick(MapChild* window);

    std::map<const MapChild*, WindowState> states_;
};
