#pragma once
// A shown map window over the edit engine tests' sheet, loaded from its files, with the edit set-up and the
// edit mouse installed as the program installs them, boxes answered by a scripted prompter, and mouse events
// sent at scene points.
//
// Besides the sheet's own objects it holds, in a band free of them:
//   20 an open line, 21 an open line starting where 20 ends, 22 an open line apart,
//   23 and 24 closed lines whose outlines cross, 25 and 26 areas that cross, 27 an area
//   apart, 28 a three-point line.

#include <QMouseEvent>
#include <QPointF>
#include <QSignalSpy>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editengine/mapfixture.h"
#include "editing/teditinput.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"
#include "mapwindow/mapwindowtest.h"
#include "support/scriptedprompter.h"

namespace edtest {

// The edit input with the menus of the right button scripted: the point menu sets
// editStep to the value given (none: leaves it), the quick-edit menu records its call.
class ScriptedEditInput : public TEditInput {
public:
    void ContextMenuPoint(MapChild* window, QPoint globalPos) override;
    void QuickEditMenu(MapChild* window, QPoint globalPos) override;
    int pointMenuStep = -1;
    int quickMenuCalls = 0;
};

// Chooses, among several identify hits, the one with the wanted number.
class NumberChooser : public TMapObjectChooser {
public:
    bool ChooseObject(MapChild* window, const QVector<TObj*>& objects, TObj** chosen) override;
    int wanted = 0;
};

class EditWindow {
public:
    EditWindow();
    ~EditWindow();

    MapChild& v() { return *w.view; }
    TF20Map& Map() { return *map; }
    TMapEditor& Engine() { return *w.view->editEngine; }

    // The scene point of a map point of the sheet (offsets from the sheet's origin).
    QPointF At(double dx, double dy);
    // The scene point as an event at it reaches the window (whole viewport pixels).
    QPointF Snapped(QPointF scene);
    // The map point of a scene point.
    TPnt MapPoint(QPointF scene);
    // The vertex k of the object's metric as a scene point.
    QPointF Vertex(int number, int k);

    void Press(QPointF scene, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier);
    void Move(QPointF scene);
    void Release(QPointF scene, Qt::MouseButton button = Qt::LeftButton);
    void Click(QPointF scene, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void DoubleClick(QPointF scene);
    void RightPress(QPointF scene);
    // Clicks on vertex k of the object; among several hits the object is chosen.
    void Pick(int number, int k = 0, Qt::KeyboardModifiers mods = Qt::NoModifier);

    // The live object under the number, or null.
    TVObj* LiveObj(int number);
    // Makes a copy of the live object current as a pick does: the copy joins the
    // identify hits.
    void SetCurrent(int number);
    // The points of the live object under the number (map coordinates), empty if none.
    std::vector<double> Points(int number);
    bool Live(int number);
    // The texts sent to status field 0, and the boxes shown, since the window was made.
    QStringList Prompts() const;
    QStringList Boxes() const;
    // Whether the sheet read again from its files holds what memory holds. The reader
    // files a sheet's objects into planes by their classifier code, so objects created in
    // the active plane are compared without planes.
    ::testing::AssertionResult FilesMatchMemory(bool withPlanes = true);

    std::unique_ptr<fixtures::ScratchDir> dir;
    fixtures::F20SSheetFiles files;
    mwtest::Window w;
    TF20Map* map = nullptr;
    ScriptedEditInput input;
    NumberChooser chooser;
    TScriptedPrompter prompter;
    std::unique_ptr<QSignalSpy> status, editModes;
};

// The edit modes seen by the main window.
QList<int> Ints(const QSignalSpy& spy);

}  // namespace edtest
