// The program's entry: folders, options file, user list, the main window and the
// event loop.

#include <QApplication>
#include <QHostAddress>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include "app/brevane.h"
#include "app/russiantexts.h"
#include "app/startup.h"
#include "app/tlistpersons.h"
#include "network/networkmodule.h"
#include "terrain/q3dview.h"

namespace {

// Installs a translation file when it loads; installed translators live until the end.
void InstallTranslation(const QString& path) {
    auto* translator = new QTranslator(qApp);
    if (translator->load(path))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

}  // namespace

int main(int argc, char** argv) {
    // The 3D views draw with OpenGL's fixed pipeline; the format must be set first.
    SetDefault3DSurfaceFormat();
    QApplication app(argc, argv);
    const QString programDir = QCoreApplication::applicationDirPath();
    InstallTranslation(programDir + QStringLiteral("/qt_zh_CN.qm"));
    InstallTranslation(programDir + QStringLiteral("/LANG_ZH_CN.qm"));
    // Standard dialogs speak Russian; boxes without a title of their own are "ТЕРВАН".
    InstallRussianTexts(&app);

    const QString userName = QStringLiteral("UnName");
    const StartupFolders folders =
        ComputeStartupFolders(argc > 0 ? QCoreApplication::applicationFilePath() : QString(), userName);

    Brevane window;
    window.optionsPath = folders.masterOptions;
    window.currentUser.name = userName;
    window.currentUser.pass.clear();
    window.currentUser.positions = 0;
    TListPersons persons(folders.baseDir, folders.baseDir);
    if (!persons.Problem().isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QObject::tr("Внимание"), persons.Problem(), QMessageBox::Ok);
        box.exec();
    }
    // The exchange server on this machine; the connection comes up (or not) later.
    NetworkModule::Instance()->ConnectToServer(QHostAddress(QHostAddress::LocalHost).toString());

    window.userDir = folders.userDir;
    if (!PrepareUserFolder(folders)) {
        QMessageBox box(QMessageBox::Warning, QObject::tr("Внимание"),
                        QObject::tr("Не найден файл параметров ! (%1)").arg(folders.masterOptions), QMessageBox::Ok);
        box.exec();
    }
    window.optionsPath = folders.workingOptions;

    if (window.Init(folders.appDir) < 1) return -1;

    window.show();
    QTimer::singleShot(1, &window, &Brevane::readMapSettings);
    return app.exec();
}
