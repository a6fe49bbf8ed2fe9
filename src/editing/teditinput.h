#pragma once
// The edit mouse of a map window: per edit mode, what a press, move, release, double
// click and right press do (pick objects, collect points, drag previews) until one
// operation of the window's edit engine runs and the operation ends in the window's
// FinishEditOp.
//
// The selection, group, point and quick-edit menus, the characteristics editing, the
// paste at points and the template insertion run the window's own commands.

#include <QPoint>
#include <QPointF>
#include <QString>
#include <functional>
#include <map>

#include "mapwindow/mapinput.h"

class MapChild;
class QAction;
class QMenu;
class TObj;

class TEditInput : public TMapEditInput {
public:
    // The menus and their commands are in editmenus.cpp.
    TEditInput();
    // The window commands of the context menus by slot name. An item whose command is
    // not here does nothing; the tools that serve it add theirs.
    std::map<QString, std::function<void(MapChild*)>> menuCommands;
    // Shows a built menu at the position and answers the chosen action (null when
    // closed without a choice); the chosen command has run by then.
    virtual QAction* RunMenu(QMenu* menu, QPoint globalPos);

    void EditMousePress(MapChild* window, QMouseEvent* event, bool* pointEntryStarted,
                        bool* taskRectDragging) override;
    void EditMouseRightPress(MapChild* window, QMouseEvent* event, bool* pointEntryStarted) override;
    void EditMouseMove(MapChild* window, QMouseEvent* event, bool taskRectDragging,
                       bool pointEntryStarted) override;
    void EditMouseRelease(MapChild* window, QMouseEvent* event, bool* pointEntryStarted,
                          bool* taskRectDragging) override;
    void EditMouseDoubleClick(MapChild* window, QMouseEvent* event, bool* pointEntryStarted) override;
    void EditKeyPress(MapChild* window, QKeyEvent* event) override;
    void ContextMenuEdit(MapChild* window, QPoint globalPos) override;
    void ContextMenuGroupObj(MapChild* window, QPoint globalPos) override;

    // The menus of the right button while a selection exists: the point menu of code 1
    // (sets editStep; the window's ContextMenuPoint) and the quick-edit menu of codes 7,
    // 8, 15 to 18, 20 and 26.
    void ContextMenuPoint(MapChild* window, QPoint globalPos) override;
    virtual void QuickEditMenu(MapChild* window, QPoint globalPos);
    // Code 25: the characteristics of the picked object.
    virtual void EditCharacteristics(MapChild* window, TObj* object);
    // Code 28: pastes the clipboard at the scene point.
    virtual void PasteAtPoint(MapChild* window, QPointF point);
    // Code 31: inserts the chosen template at the scene point and ends the operation.
    virtual void InsertShablonAt(MapChild* window, QPointF point);

    // What the mouse does per group of codes.
    static void PressModify(MapChild* window, bool* pointEntryStarted);
    static void PressTurn(MapChild* window, QPointF point, bool* pointEntryStarted, bool* taskRectDragging);
    static void PressMove(MapChild* window, QPointF point, bool* pointEntryStarted);
    static void PressUngroup(MapChild* window);
    static void PressDivide(MapChild* window, QPointF point);
    static void PressJoin(MapChild* window);
    static void PressReplaceSection(MapChild* window, QPointF point, bool* pointEntryStarted);
    static void PressReplaceByTrajectory(MapChild* window, QPointF point, bool* pointEntryStarted);
    static void PressCrossPoint(MapChild* window);
    static void PressExtendShorten(MapChild* window, QPointF point, bool* pointEntryStarted);
    // Ends code 1 by its editStep (cancel, or the new metric applied).
    static void EndModify(MapChild* window, bool* pointEntryStarted);
    // Code 14's end: unites two areas or joins two lines through the trajectory.
    static void EndJoinTrajectory(MapChild* window, bool rightButton);
};
