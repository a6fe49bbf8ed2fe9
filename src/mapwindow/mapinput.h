#pragma once
// What the map window hands on to the tools of other folders. The window dispatches its
// mouse and key events in a fixed order (mapchild_input.cpp); the measuring tasks, the
// edit modes, printing and the object information dialog each install one of these
// handlers on the window. A window without a handler of a kind skips that step. (The
// outline of an accumulation area is TMapRegionOutline, regions/tmapregionoutline.h.)
//
// Every call gets the window first; handlers change the window's public state
// (rubber bands, entered points, selection) directly.

#include <QByteArray>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

class MapChild;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class TObj;

// The analysis tasks and the tactical-sign input.
class TMapTaskInput {
public:
    virtual ~TMapTaskInput() = default;
    virtual void TaskMousePress(MapChild* window, QMouseEvent* event) = 0;
    virtual void TaskMouseRightPress(MapChild* window, QMouseEvent* event) = 0;
    virtual void TaskMouseMove(MapChild* window, QMouseEvent* event) = 0;
    virtual void TaskMouseRelease(MapChild* window, QMouseEvent* event) = 0;
    virtual void TaskMouseDoubleClick(MapChild* window, QMouseEvent* event) = 0;
};

// The interactive edit modes. The flags are the window's pointEntryStarted and taskRectDragging.
class TMapEditInput {
public:
    virtual ~TMapEditInput() = default;
    virtual void EditMousePress(MapChild* window, QMouseEvent* event, bool* pointEntryStarted,
                                bool* taskRectDragging) = 0;
    virtual void EditMouseRightPress(MapChild* window, QMouseEvent* event, bool* pointEntryStarted) = 0;
    virtual void EditMouseMove(MapChild* window, QMouseEvent* event, bool taskRectDragging,
                               bool pointEntryStarted) = 0;
    virtual void EditMouseRelease(MapChild* window, QMouseEvent* event, bool* pointEntryStarted,
                                  bool* taskRectDragging) = 0;
    virtual void EditMouseDoubleClick(MapChild* window, QMouseEvent* event, bool* pointEntryStarted) = 0;
    virtual void EditKeyPress(MapChild* window, QKeyEvent* event) = 0;
    // The context menus of the selection, at a global screen position.
    virtual void ContextMenuEdit(MapChild* window, QPoint globalPos) = 0;
    virtual void ContextMenuGroupObj(MapChild* window, QPoint globalPos) = 0;
    // The point menu of edit code 1, at the cursor.
    virtual void ContextMenuPoint(MapChild* window, QPoint globalPos) = 0;
};

// The print preview and the fragment image of the window.
class TMapPrintInput {
public:
    virtual ~TMapPrintInput() = default;
    // After a pick with view tool 3.
    virtual void PickPrintObject(MapChild* window) = 0;
    // True while the print preview waits for a fragment picked in the window.
    virtual bool WaitsForFragment(MapChild* window) = 0;
    // Hands a dragged fragment to the preview; the window then leaves the fragment tool.
    virtual void SetPrintRect(MapChild* window, const QRectF& rect) = 0;
    // The fragment image dialog on the window's taskRect (task 49).
    virtual void CreateSaveFragDialog(MapChild* window) = 0;
    // Creates the window's print preview on first use and shows it for the window.
    virtual void PrintPreview(MapChild* window) { (void)window; }
    // The preview's area mode (4: the fragment is adjusted in the window, task 21) and
    // its grip: -1 none, 0 to 8 the part under the cursor, 10 to 18 the part dragged.
    // -1 for both without a preview.
    virtual int PrintAreaMode(MapChild* window) { (void)window; return -1; }
    virtual int PrintGrip(MapChild* window) { (void)window; return -1; }
    virtual void SetPrintGrip(MapChild* window, int grip) { (void)window; (void)grip; }
};

// The object information dialog: shows the objects, starting at the first, and answers
// true with the object it shows when the user accepts it.
class TMapObjectChooser {
public:
    virtual ~TMapObjectChooser() = default;
    virtual bool ChooseObject(MapChild* window, const QVector<TObj*>& objects, TObj** chosen) = 0;
};

// The drawer of the tactical sign being entered: draws it from its own points.
class TMapSignPreview {
public:
    virtual ~TMapSignPreview() = default;
    virtual void Draw(QPainter* painter, int specInputKind) = 0;
    // Reads its option values again after the options file was edited.
    virtual void ReadParam() {}
    // The scene points of the sign entered so far (the keys drop the last one); null
    // for a drawer without points.
    virtual QVector<QPointF>* EnteredPoints() { return nullptr; }
};

// The text and picture items of the window's scene, its legend files (".lgd") and its
// task log ("report_execute.txt"): the documents library serves them.
class TMapDocumentInput {
public:
    virtual ~TMapDocumentInput() = default;
    // A new item from the clipboard at the window's pressPoint.
    virtual void PasteItem(MapChild* window) = 0;
    // The selected items to the clipboard; the selected items off the scene.
    virtual void CopyItems(MapChild* window) = 0;
    virtual void CutItems(MapChild* window) = 0;
    // The rich-text editor on every selected text item.
    virtual void EditTextItems(MapChild* window) = 0;
    // A picture item from an image file at pressPoint.
    virtual void LoadPixFromFile(MapChild* window) = 0;
    // The bytes of the legend file of the window's items; empty when it has none.
    virtual QByteArray GraphicReportBytes(MapChild* window) = 0;
    // The legend file of the window's items, written whole or not at all; an empty name
    // asks for one. False when nothing was written (a refusal or a failure is told).
    virtual bool SaveGraphicReport(MapChild* window, const QString& fileName) = 0;
    virtual void OpenGraphicReport(MapChild* window, const QString& fileName) = 0;
    // Switches the task log on (true when it is open) or off.
    virtual bool OpenReportData(MapChild* window, bool on) = 0;
    // Appends report lines of the object information dialog to the task log.
    virtual void SaveReport(MapChild* window, const QStringList& lines) = 0;
};
