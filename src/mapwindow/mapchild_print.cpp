// The window's side of printing and fragment images: the area modes of the print
// preview (task 21) and the fragment pick of the fragment image (task 49). The dialogs
// themselves live above the window and reach it through the print input.
#include <QGraphicsScene>
#include <QScrollBar>

#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"

void MapChild::printPreview() {
    if (printInput_) printInput_->PrintPreview(this);
}

void MapChild::saveFragtoFile() {
    setTaskMode(ModeFunTask::SaveFragment);
    slotSetMode(ModeFun::PickFragment);
}

QRectF MapChild::VisibleSceneRect() const {
    const QRect v = viewport()->rect();
    return QRectF(v.left() + horizontalScrollBar()->value(), v.top() + verticalScrollBar()->value(), v.width(),
                  v.height());
}

void MapChild::PrintModeChange(int mode) {
    if (mode != 4 && !(taskRect.width() == 0.0 && taskRect.height() == 0.0)) taskRect = QRectF();
    taskRectDragging = false;
    scene->update();
    slotSetMode(ModeFun::None);
    setTaskMode(ModeFunTask::PrintFragment);
    switch (mode) {
        case 1:
            slotSetMode(ModeFun::PickFragment);
            break;
        case 3:
            SendPrompt(tr("Укажите объект"));
            slotSetMode(ModeFun::PickObjects);
            break;
        default:
            // 2 and 4 need the dialog's rectangles: the print input serves them.
            break;
    }
}

void MapChild::ClosePrintPreview() {
    if (!printPreviewDialog) return;
    QDialog* dialog = printPreviewDialog;
    printPreviewDialog = nullptr;
    // Nothing the dialog does while closing may reach this window any more.
    QObject::disconnect(dialog, nullptr, this, nullptr);
    dialog->close();
    dialog->deleteLater();
}
