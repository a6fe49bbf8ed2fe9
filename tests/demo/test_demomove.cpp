// A copy of the demo's base folder started from its new place: the program moves the
// paths of the copied files into the copy at start, so the copy reads and writes only its
// own files and leaves the original as it was.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QtEndian>
#include <cstdlib>
#include <functional>
#include <map>

#include "app/brevane.h"
#include "app/startup.h"
#include "app/workspacefile.h"
#include "demoapp.h"
#include "demodata.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/treg.h"

namespace test_demomove_cases {

namespace {

using demoapp::MakeApp;
using demoapp::SpinUntil;

// Every file under a folder, by its path relative to it, with its bytes.
std::map<QString, QByteArray> Files(const QString& root) {
    std::map<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) out[QDir(root).relativeFilePath(path)] = f.readAll();
    }
    return out;
}

bool CopyTree(const QString& from, const QString& to) {
    for (const auto& [name, bytes] : Files(from)) {
        const QString path = to + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
    }
    return true;
}

QByteArray Utf16BigEndian(const QString& s) {
    QByteArray out;
    for (QChar c : s) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

// The main window started from <base>/app/tervan for the default user, as main.cpp does.
struct Program {
    Brevane w;
    explicit Program(const QString& base) {
        QDir().mkpath(base + "/app");
        const StartupFolders folders = ComputeStartupFolders(base + "/app/tervan", QStringLiteral("UnName"));
        w.optionsPath = folders.masterOptions;
        w.currentUser.name = QStringLiteral("UnName");
        w.userDir = folders.userDir;
        prepared = PrepareUserFolder(folders);
        w.optionsPath = folders.workingOptions;
        started = prepared && w.Init(folders.appDir) == 1;
        w.resize(1000, 700);
        w.show();
    }
    bool prepared = false, started = false;
};

TEST(DemoMove, ACopyOfTheFolderReadsAndWritesOnlyItsOwnFiles) {
    MakeApp();
    fixtures::ScratchDir dir("demo_move");
    const QString original = QString::fromStdString(dir.Path()) + "/first";
    const QString copy = QString::fromStdString(dir.Path()) + "/second";
    ASSERT_TRUE(WriteDemoData(original.toStdString()).ok);
    // The program has run at the first place once: its settings name its files there.
    {
        Program first(original);
        ASSERT_TRUE(first.started);
        EXPECT_TRUE(QSettings(original + "/UnName/SetParam.ini", QSettings::IniFormat)
                        .value("NAMEINI")
                        .toString()
                        .startsWith(original));
    }
    ASSERT_TRUE(CopyTree(original, copy));
    const std::map<QString, QByteArray> before = Files(original);

    {
        Program second(copy);
        ASSERT_TRUE(second.started);
        Brevane& w = second.w;
        w.readMapSettings();
        ASSERT_TRUE(SpinUntil([&] { return !w.IsRestoringWorkspace() && w.loadThread == nullptr; }));
        ASSERT_EQ(w.mdiArea->subWindowList().size(), 1);
        auto* child = qobject_cast<MapChild*>(w.mdiArea->subWindowList()[0]->widget());
        ASSERT_NE(child, nullptr);
        auto* region = dynamic_cast<TReg*>(child->adminMaps->GetMainMap());
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->Size(), 4);
        EXPECT_EQ(child->accessibleName(), QFileInfo(copy + "/Demo/region.rag").canonicalFilePath());
        w.SaveWorkspace();
        ASSERT_EQ(w.WaitWorkspaceSaved(), 1);
        w.mdiArea->closeAllSubWindows();
    }

    // The copy names its own place only, in every file it holds or wrote.
    const QByteArray local = QFile::encodeName(original);
    const QByteArray wide = Utf16BigEndian(original);
    const std::map<QString, QByteArray> copied = Files(copy);
    for (const auto& [name, bytes] : copied) {
        EXPECT_FALSE(bytes.contains(local)) << name.toStdString();
        EXPECT_FALSE(bytes.contains(wide)) << name.toStdString();
    }
    QStringList entries;
    ASSERT_EQ(WorkspaceFile::ReadMapList(copy + "/UnName/region.adm", &entries), 5);
    EXPECT_EQ(entries[1], copy + "/Demo/region.rag");
    EXPECT_EQ(QSettings(copy + "/tervan_base.ini", QSettings::IniFormat).value("Base/Folder").toString(), copy);
    // The original is byte for byte as it was, without a file more.
    EXPECT_TRUE(Files(original) == before);
}

TEST(DemoMove, AFileThatCannotTakeTheNewPlaceKeepsTheRecord) {
    // A region passport whose sheet folder would not fit at the new place: the record
    // keeps the old folder, so a later start tries again, and the start goes on.
    fixtures::ScratchDir dir("demo_move_long");
    const QString base = QString::fromStdString(dir.Path()) + "/" + QString(200, QLatin1Char('b'));
    QDir().mkpath(base + "/Demo");
    {
        QSettings record(BaseRecordPath(base), QSettings::IniFormat);
        record.setValue("Base/Folder", "/old");
    }
    auto spec = fixtures::SampleSheet((base + "/Demo").toStdString(), "N3701", 0, 0);
    fixtures::WriteF20SSheet(spec);
    spec.Folder = "/old/Demo/" + std::string(100, 'd');
    fixtures::WriteRegionPassport((base + "/Demo/region.rag").toStdString(), {spec});
    QFile ini(base + "/tervanw.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SXF]\r\nImpExpSXF=/old/SXF\r\n[X]\r\nKeep=/older/SXF\r\n");
    ini.close();
    const QByteArray passport = Files(base)["Demo/region.rag"];

    EXPECT_EQ(RelocateBaseFolder(base), -1);
    EXPECT_EQ(Files(base)["Demo/region.rag"], passport);
    EXPECT_EQ(QSettings(BaseRecordPath(base), QSettings::IniFormat).value("Base/Folder").toString(), "/old");
    // The files that could take the new place did, each path at its boundary only.
    EXPECT_EQ(Files(base)["tervanw.ini"],
              "[SXF]\r\nImpExpSXF=" + QFile::encodeName(base) + "/SXF\r\n[X]\r\nKeep=/older/SXF\r\n");
}

}  // namespace

}  // namespace test_demomove_cases
