/*
 * Runs the import's dialogs on behalf of the converter and turns their outcome into return values.
 * The two question dialogs live on the stack for one call and leave their answers in the
 * converter, while the error window is shared by all calls and kept until the application ends.
 */
#include "import/shape/widgets/tshpqtdialogs.h"

#include <QCoreApplication>
#include <QErrorMessage>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "import/shape/widgets/shp_input_data.h"
#include "import/shape/widgets/shp_settings.h"

namespace {

// On a 1920 x 1080 primary screen the dialog goes to (384, 216); without a screen it stays where
// it is.
void MoveToFifth(QWidget& dialog) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        dialog.move(g.width() / 5, g.height() / 5);
    }
}

// The QPointer turns null when the window is deleted, so ErrorDialog can make a new one.
QPointer<QErrorMessage> errorDialog;
bool errorDialogRoutine = false;

// A window without parent outlives the run that showed it; it goes with the application.
void DeleteErrorDialog() {
    delete errorDialog.data();
    errorDialogRoutine = false;
}

}  // namespace

QErrorMessage* TShpQtDialogs::ErrorDialog(bool create) {
    if (!errorDialog && create) {
        errorDialog = new QErrorMessage(nullptr);
        errorDialog->setWindowTitle(QStringLiteral("shp_f20s"));
        // The flag keeps the cleanup routine from being registered again when the window is
        // recreated.
        if (!errorDialogRoutine) {
            qAddPostRoutine(DeleteErrorDialog);
            errorDialogRoutine = true;
        }
    }
    return errorDialog.data();
}

void TShpQtDialogs::ErrorMessage(const QString& text) {
    ErrorDialog()->showMessage(text);
}

bool TShpQtDialogs::InputData(shp_f20s& converter, const QStringList& files) {
    shp_input_data dialog(nullptr);
    dialog.SetFiles(&converter, files);
    dialog.setWindowTitle(QStringLiteral("Входные данные шейпфайлов"));
    MoveToFifth(dialog);
    return dialog.exec() == QDialog::Accepted;
}

int TShpQtDialogs::LayerSettings(shp_f20s& converter, const QString& path) {
    shp_settings dialog(nullptr);
    dialog.layerPath = path;
    const int r = dialog.SetLayer(&converter);
    // Negative results mean the dialog was never shown; after showing it, 1 means accepted and 0
    // dismissed.
    if (r != 0) return r;
    dialog.setWindowTitle(QStringLiteral("Настройки"));
    MoveToFifth(dialog);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
