/*
 * Runs the modal name list directly on the caller's list, which gains names only on acceptance.
 */
#include "regions/ui/tdialognamelistinput.h"

#include "regions/ui/qselectnamefilelist.h"

bool TDialogNameListInput::ChooseNames(const QString& title, const QStringList& names, QStringList& chosen) {
    QSelectNameFileList dialog(names, &chosen, parent_);
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}
