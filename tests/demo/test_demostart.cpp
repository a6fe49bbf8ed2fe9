// The program's start on fresh demo data, as the README's run command gives it: the demo
// writer leaves a first workspace, and the main window started as the program starts
// (folders, options, Init, then the workspace restore) shows the demo region at once. A
// workspace the user has is never replaced by the demo writer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <cstdlib>
#include <functional>
#include <map>

#include "app/brevane.h"
#include "app/startup.h"
#include "demoapp.h"
#include "demodata.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/treg.h"

namespace test_demostart_cases {

namespace {

using demoapp::MakeApp;
using demoapp::SpinUntil;

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(DemoStart, TheProgramOpensOnTheDemoRegion) {
    MakeApp();
    fixtures::ScratchDir dir("demo_start");
    const DemoData demo = WriteDemoData(dir.Path());
    ASSERT_TRUE(demo.ok);
    EXPECT_FALSE(demo.workspace.empty());

    // As main.cpp starts the program from <base>/app/tervan for the default user.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.Path() + "/app")));
    const QString userName = QStringLiteral("UnName");
    const StartupFolders folders =
        ComputeStartupFolders(QString::fromStdString(dir.Path() + "/app/tervan"), userName);
    Brevane w;
    w.optionsPath = folders.masterOptions;
    w.currentUser.name = userName;
    w.userDir = folders.userDir;
    ASSERT_TRUE(PrepareUserFolder(folders));
    w.optionsPath = folders.workingOptions;
    ASSERT_EQ(w.Init(folders.appDir), 1);
    EXPECT_EQ(w.WorkspaceFilePath().toStdString(), demo.workspace);
    w.resize(1280, 900);
    w.show();

    w.readMapSettings();
    ASSERT_TRUE(SpinUntil([&] { return !w.IsRestoringWorkspace() && w.loadThread == nullptr; }));

    MapChild* child = nullptr;
    const QList<QMdiSubWindow*> windows = w.mdiArea->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    child = qobject_cast<MapChild*>(windows[0]->widget());
    ASSERT_NE(child, nullptr);
    auto* region = dynamic_cast<TReg*>(child->adminMaps->GetMainMap());
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->Size(), 4);
    EXPECT_EQ(child->accessibleName(),
              QFileInfo(QString::fromStdString(demo.regionPassport)).canonicalFilePath());

    // The region is drawn: the view holds far more than its background, in many colours.
    ASSERT_TRUE(SpinUntil([&] { return child->isVisible() && child->viewport()->width() > 400; }));
    const QImage shot = child->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(QDir::temp().filePath("tervan_demo_start.png"));
    std::map<QRgb, int> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) ++colours[shot.pixel(x, y)];
    int most = 0;
    for (const auto& [c, n] : colours) most = std::max(most, n);
    const int total = (shot.width() / 2) * (shot.height() / 2);
    EXPECT_GT(total - most, total / 100) << "drawn pixels " << total - most << " of " << total;
    int distinct = 0;
    for (const auto& [c, n] : colours)
        if (n > total / 2000) ++distinct;
    EXPECT_GE(distinct, 6);

    // The program's first save writes the files of the demo's workspace again in place:
    // they are recorded as the program records its own.
    const QString user = QFileInfo(QString::fromStdString(demo.workspace)).absolutePath();
    w.SaveWorkspace();
    ASSERT_EQ(w.WaitWorkspaceSaved(), 1);
    EXPECT_EQ(QSettings(QString::fromStdString(demo.workspace), QSettings::IniFormat)
                  .value("ChildWindow/child0/admin")
                  .toString()
                  .toStdString(),
              (user + "/region.adm").toStdString());
    EXPECT_FALSE(QFileInfo::exists(user + "/region_2.adm"));
    w.mdiArea->closeAllSubWindows();
}

TEST(DemoStart, AWorkspaceTheUserHasIsLeftAsItIs) {
    // A user's workspace (here one without windows) and a map list of that name: the
    // demo writer writes everything else and neither file changes.
    fixtures::ScratchDir dir("demo_keep");
    const QString user = QString::fromStdString(dir.Path() + "/UnName");
    ASSERT_TRUE(QDir().mkpath(user));
    const QByteArray ini = "[ChildWindow]\nnumchild=0\n";
    const QByteArray list = "not a map list";
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("/UserSaveParam.ini"), ini},
                                      std::pair{QStringLiteral("/region.adm"), list}}) {
        QFile f(user + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const DemoData demo = WriteDemoData(dir.Path());
    ASSERT_TRUE(demo.ok);
    EXPECT_TRUE(demo.workspace.empty());
    EXPECT_EQ(ReadFile(user + "/UserSaveParam.ini"), ini);
    EXPECT_EQ(ReadFile(user + "/region.adm"), list);
}

}  // namespace test_demostart_cases
