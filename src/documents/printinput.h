#pragma once
// The print input of the map windows: creates each window's print preview, serves the
// area modes that need the dialog's rectangles, hands picked fragments and objects to
// the preview and opens the fragment image dialog on a dragged fragment. One object
// serves every window of the main window.

#include "mapwindow/mapinput.h"

class PreviewDialog;
class QSaveFrag;

class TPrintInput : public TMapPrintInput {
public:
    void PickPrintObject(MapChild* window) override;
    bool WaitsForFragment(MapChild* window) override;
    void SetPrintRect(MapChild* window, const QRectF& rect) override;
    void CreateSaveFragDialog(MapChild* window) override;
    void PrintPreview(MapChild* window) override;
    int PrintAreaMode(MapChild* window) override;
    int PrintGrip(MapChild* window) override;
    void SetPrintGrip(MapChild* window, int grip) override;

    // The window's preview, null before the first print preview.
    static PreviewDialog* PreviewOf(MapChild* window);

protected:
    // Runs the fragment dialog modally; tests answer it themselves.
    virtual void RunSaveFrag(QSaveFrag* dialog);

private:
    void CreatePreview(MapChild* window);
};
