#pragma once
// The edit mouse of a map window: per edit mode, what a press, move, release, double
// click and right press do (pick objects, collect points, drag previews) until one
// operation of the window's edit engine runs and the operation ends in the window's
// FinishEditOp.
//
// The characteristics editing runs the window's EditObjSemantics. The quick-edit menu,
// the point menu, the paste at points and the template insertion are hooks that later
// tools fill in; here they do nothing (the template insertion ends its mode) so every
// mode can still be left.

#include <QPoint>
#include <QPointF>

#include "mapwindow/mapinput.h"

class MapChild;
class TObj;

class TEditInput : public TMapEditInput {
public:
    void EditMousePress(MapChild* window, QMouseEvent* event, bool* editDrag, bool* selRectDrag) override;
    void EditMouseRightPress(MapChild* window, QMouseEvent* event, bool* editDrag) override;
    void EditMouseMove(MapChild* window, QMouseEvent* event, bool selRectDrag, bool editDrag) override;
    void EditMouseRelease(MapChild* window, QMouseEvent* event, bool* editDrag, bool* selRectDrag) override;
    void EditMouseDoubleClick(MapChild* window, QMouseEvent* event, bool* editDrag) override;
    void EditKeyPress(MapChild* window, QKeyEvent* event) override;
    void ContextMenuEdit(MapChild* window, QPoint globalPos) override;
    void ContextMenuGroupObj(MapChild* window, QPoint globalPos) override;

    // The menus of the right button while a selection exists: the point menu of code 1
    // (sets editStep) and the quick-edit menu of codes 7, 8, 15 to 18, 20 and 26.
    virtual void PointMenu(MapChild* window, QPoint globalPos);
    virtual void QuickEditMenu(MapChild* window, QPoint globalPos);
    // Code 25: the characteristics of the picked object.
    virtual void EditCharacteristics(MapChild* window, TObj* object);
    // Code 28: pastes the clipboard at the scene point.
    virtual void PasteAtPoint(MapChild* window, QPointF point);
    // Code 31: inserts the chosen template at the scene point and ends the operation.
    virtual void InsertShablonAt(MapChild* window, QPointF point);

    // What the mouse does per group of codes.
    static void PressModify(MapChild* window, bool* editDrag);
    static void PressTurn(MapChild* window, QPointF point, bool* editDrag, bool* selRectDrag);
    static void PressMove(MapChild* window, QPointF point, bool* editDrag);
    static void PressUngroup(MapChild* window);
    static void PressDivide(MapChild* window, QPointF point);
    static void PressJoin(MapChild* window);
    static void PressReplaceSection(MapChild* window, QPointF point, bool* editDrag);
    static void PressReplaceByTrajectory(MapChild* window, QPointF point, bool* editDrag);
    static void PressCrossPoint(MapChild* window);
    static void PressExtendShorten(MapChild* window, QPointF point, bool* editDrag);
    // Ends code 1 by its editStep (cancel, or the new metric applied).
    static void EndModify(MapChild* window, bool* editDrag);
    // Code 14's end: unites two areas or joins two lines through the trajectory.
    static void EndJoinTrajectory(MapChild* window, bool rightButton);
};
