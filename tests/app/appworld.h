#pragma once
// What the main window tests share: a program folder with its classifier and a user
// folder in a temporary directory, the main window started over them, and waiting for
// the work the window does in the background.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/brevane.h"
#include "app/startup.h"
#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "model/tuserprompter.h"

namespace apptest {

// Runs the event loop until `done` holds; false when `ms` pass first.
inline bool SpinUntil(const std::function<bool()>& done, int ms = 120000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

inline std::string Std(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

// Starts the ordinary load of a map and waits until its window has come.
inline bool LoadMap(Brevane& w, const QString& file) {
    const int before = int(w.mdiArea->subWindowList().size());
    w.StartMapLoad(file, {}, false, false);
    return SpinUntil([&] { return w.loadThread == nullptr && w.mdiArea->subWindowList().size() > before; });
}

// Waits until the main window has no sub window left, the closed ones deleted (their
// maps and holds gone with them); false when `ms` pass first.
inline bool WindowsGone(Brevane& w, int ms = 10000) {
    return SpinUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return w.mdiArea->subWindowList().isEmpty();
        },
        ms);
}

// Starts the ordinary load of a map and gives the window it came in.
inline MapChild* OpenMap(Brevane& w, const QString& file) {
    if (!LoadMap(w, file)) return nullptr;
    return qobject_cast<MapChild*>(w.mdiArea->subWindowList(QMdiArea::CreationOrder).last()->widget());
}

// A region of two sample sheets side by side at 55 N, the first at longitude 37 plus
// `lonShift`, written in `folder` with its passport `rag`.
inline QString WriteTwoSheetRegion(const QString& folder, const QString& rag, double lonShift) {
    QDir().mkpath(folder);
    std::vector<fixtures::F20SSheetSpec> specs;
    for (int i = 0; i < 2; ++i) {
        auto s = fixtures::SampleSheet(Std(folder), "N37" + std::to_string(10 + i), 0, 0, 55.0,
                                       37.0 + lonShift + 0.125 * i);
        s.OriginX = 10000.0 * i;
        fixtures::WriteF20SSheet(s);
        specs.push_back(s);
    }
    fixtures::WriteRegionPassport(Std(rag), specs);
    return rag;
}

// The main window started as the program starts in a base folder written whole (by the
// demo data, say): the program folder "app" in it, the default user's folder prepared,
// and the given prompter answering. Null when it does not start.
inline std::unique_ptr<Brevane> StartInBase(const std::string& base, std::unique_ptr<TUserPrompter> prompter) {
    QDir().mkpath(QString::fromStdString(base + "/app"));
    const QString user = QStringLiteral("UnName");
    const StartupFolders folders = ComputeStartupFolders(QString::fromStdString(base + "/app/tervan"), user);
    if (!PrepareUserFolder(folders)) return nullptr;
    auto window = std::make_unique<Brevane>();
    window->currentUser.name = user;
    window->userDir = folders.userDir;
    window->optionsPath = folders.workingOptions;
    if (window->Init(folders.appDir) != 1) return nullptr;
    window->SetPrompter(std::move(prompter));
    window->resize(1200, 900);
    window->show();
    return window;
}

struct AppWorld {
    QTemporaryDir dir;
    StartupFolders folders;
    fixtures::ClassifierSet classifier;

    AppWorld() {
        const QString appDir = dir.filePath("bin");
        QDir().mkpath(appDir);
        folders = ComputeStartupFolders(appDir + "/tervan", "UnName");
        QDir().mkpath(folders.userDir);
        fixtures::ClassifierSetOptions options;
        options.iniName = "tervanw.ini";
        classifier = fixtures::WriteClassifierSet(Std(folders.baseDir), options);
    }

    // The main window over these folders, shown; the given prompter (if any) answers
    // its questions. Null when it does not start.
    std::unique_ptr<Brevane> StartWindow(std::unique_ptr<TUserPrompter> prompter = nullptr) {
        auto w = std::make_unique<Brevane>();
        w->optionsPath = QString::fromStdString(classifier.optionsPath);
        w->userDir = folders.userDir;
        if (w->Init(folders.appDir) != 1) return nullptr;
        if (prompter) w->SetPrompter(std::move(prompter));
        w->resize(1000, 700);
        w->show();
        return w;
    }

    // StartWindow, and the workspace saved at the last end restored as the program
    // restores it as it starts. Null when it does not start or the restore does not end.
    std::unique_ptr<Brevane> StartRestored(std::unique_ptr<TUserPrompter> prompter = nullptr) {
        auto w = StartWindow(std::move(prompter));
        if (!w) return nullptr;
        w->readMapSettings();
        if (!SpinUntil([&] { return !w->IsRestoringWorkspace() && w->loadThread == nullptr; })) return nullptr;
        QCoreApplication::processEvents();
        return w;
    }
};

}  // namespace apptest
