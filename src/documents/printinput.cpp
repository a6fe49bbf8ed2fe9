#include "documents/printinput.h"

#include <QGraphicsScene>

#include "documents/previewdialog.h"
#include "documents/qsavefrag.h"
#include "mapwindow/mapchild.h"

PreviewDialog* TPrintInput::PreviewOf(MapChild* window) {
    return window ? qobject_cast<PreviewDialog*>(window->printPreviewDialog.data()) : nullptr;
}

void TPrintInput::CreatePreview(MapChild* window) {
    auto* dialog = new PreviewDialog;
    window->printPreviewDialog = dialog;
    // The window is the context of every connection: when it goes, they go with it.
    QObject::connect(dialog, &PreviewDialog::PrintModeChange, window, [window, dialog](int mode) {
        window->PrintModeChange(mode);
        if (mode == Screen) dialog->screenRect = window->VisibleSceneRect();
        if (mode == FragmentResize && window->taskRect.width() == 0.0 && window->taskRect.height() == 0.0) {
            window->taskRect = dialog->printRect;
            window->scene->update(window->taskRect);
        }
    });
    QObject::connect(dialog, SIGNAL(changeM()), window, SLOT(slotCloseDialog()));
    dialog->adminMaps = window->adminMaps;
    dialog->windowScene = window->scene;
}

void TPrintInput::PrintPreview(MapChild* window) {
    if (!window) return;
    if (!PreviewOf(window)) CreatePreview(window);
    PreviewDialog* dialog = PreviewOf(window);
    dialog->userMapFlag = window->userMapFlag;
    dialog->SetupForWindow();
    dialog->show();
}

void TPrintInput::PickPrintObject(MapChild* window) {
    if (!window || !window->currentObj) return;
    PreviewDialog* dialog = PreviewOf(window);
    if (int(window->modeFunTask) == int(ModeFunTask::PrintFragment) && dialog)
        dialog->SetPrintObject(window->currentObj.get());
}

bool TPrintInput::WaitsForFragment(MapChild* window) {
    PreviewDialog* dialog = PreviewOf(window);
    return dialog && dialog->areaMode == Fragment;
}

void TPrintInput::SetPrintRect(MapChild* window, const QRectF& rect) {
    PreviewDialog* dialog = PreviewOf(window);
    if (!dialog) return;
    QRectF area = rect;
    dialog->SetPrintRect(area);
    // The window's release then leaves the fragment tool itself (sign input, cursor,
    // prompt, picked objects, view-tool mode 0).
}

void TPrintInput::CreateSaveFragDialog(MapChild* window) {
    if (!window) return;
    // A click without a drag has no fragment to save: no dialog.
    const QRect pixels = window->taskRect.normalized().toRect();
    if (pixels.width() > 0 && pixels.height() > 0) {
        auto* dialog = new QSaveFrag(window->taskRect, window->scene, window->adminMaps, nullptr);
        RunSaveFrag(dialog);
    }
    // SetTaskModeNo ends the task's state but keeps the code: clear it too, or the next
    // drag would open the dialog again.
    window->SetTaskModeNo(0);
    window->modeFunTask = ModeFunTask::NoTask;
    window->slotSetMode(ModeFun::None);
    // The fragment's rectangle goes from the screen with the command.
    window->scene->update();
}

int TPrintInput::PrintAreaMode(MapChild* window) {
    PreviewDialog* dialog = PreviewOf(window);
    return dialog ? dialog->areaMode : -1;
}

int TPrintInput::PrintGrip(MapChild* window) {
    PreviewDialog* dialog = PreviewOf(window);
    return dialog ? dialog->gripIndex : -1;
}

void TPrintInput::SetPrintGrip(MapChild* window, int grip) {
    if (PreviewDialog* dialog = PreviewOf(window)) dialog->gripIndex = grip;
}

void TPrintInput::RunSaveFrag(QSaveFrag* dialog) { dialog->exec(); }
