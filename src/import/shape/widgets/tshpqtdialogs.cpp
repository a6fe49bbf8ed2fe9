#include "import/shape/widgets/tshpqtdialogs.h"

#include <QGuiApplication>
#include <QScreen>

#include "import/shape/widgets/shp_input_data.h"
#include "import/shape/widgets/shp_settings.h"

namespace {

void MoveToFifth(QWidget& dialog) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        dialog.move(g.width() / 5, g.height() / 5);
    }
}

}  // namespace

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
    if (r != 0) return r;
    dialog.setWindowTitle(QStringLiteral("Настройки"));
    MoveToFifth(dialog);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
