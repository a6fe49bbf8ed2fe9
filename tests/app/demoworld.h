#pragma once
// The program on the demo data, as the README's run command starts it: the demo base
// folder (its classifier, the region of four sheets around Smolensk) written into a
// scratch folder, the program's folder beside it, and the main window started there.

#include <QDir>
#include <QSize>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/brevane.h"
#include "app/startup.h"
#include "demodata.h"
#include "fixtures/f20sfixture.h"
#include "model/tuserprompter.h"
#include "support/testapp.h"

namespace apptest {

struct DemoWorld {
    fixtures::ScratchDir dir;
    DemoData demo;
    StartupFolders folders;

    explicit DemoWorld(const std::string& tag) : dir(tag) {
        TestApp();
        demo = WriteDemoData(dir.Path());
        QDir().mkpath(QString::fromStdString(dir.Path() + "/app"));
        folders = ComputeStartupFolders(QString::fromStdString(dir.Path() + "/app/tervan"), "UnName");
    }
    // A copy of another world's folder, files and all (many times quicker than writing the
    // demo anew): the paths in its files are moved into the copy as the program starts,
    // as for a base folder the user copied.
    DemoWorld(const std::string& tag, const DemoWorld& from) : dir(tag) {
        TestApp();
        std::error_code failed;
        std::filesystem::copy(
            from.dir.Path(), dir.Path(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
            failed);
        if (failed) return;
        demo = from.demo;
        auto moved = [&](std::string& path) {
            if (path.rfind(from.dir.Path(), 0) == 0) path = dir.Path() + path.substr(from.dir.Path().size());
        };
        for (std::string* path :
             {&demo.classifierIni, &demo.regionPassport, &demo.matrix, &demo.raster, &demo.workspace})
            moved(*path);
        for (std::string& sheet : demo.sheets) moved(sheet);
        folders = ComputeStartupFolders(QString::fromStdString(dir.Path() + "/app/tervan"), "UnName");
    }
    QString Region() const { return QString::fromStdString(demo.regionPassport); }

    // The main window of the default user over the demo data, shown; the given prompter
    // (if any) answers its questions. Null when it does not start.
    std::unique_ptr<Brevane> StartWindow(std::unique_ptr<TUserPrompter> prompter = nullptr,
                                         QSize size = QSize(1200, 900)) {
        if (!demo.ok || !PrepareUserFolder(folders)) return nullptr;
        auto w = std::make_unique<Brevane>();
        w->currentUser.name = QStringLiteral("UnName");
        w->userDir = folders.userDir;
        w->optionsPath = folders.workingOptions;
        if (w->Init(folders.appDir) != 1) return nullptr;
        if (prompter) w->SetPrompter(std::move(prompter));
        w->resize(size);
        w->show();
        return w;
    }
};

}  // namespace apptest
