#include "regions/ui/tdialogmeridianinput.h"

#include "regions/ui/qsetlosqk.h"

bool TDialogMeridianInput::AskMeridian(double& losqk) {
    // Without a parent, as the passport worker has no window of its own.
    QSetLosqk dialog;
    dialog.Losqk = losqk;
    dialog.ShowLosqk();
    if (dialog.exec() != QDialog::Accepted) return false;
    losqk = dialog.Losqk;
    return true;
}
