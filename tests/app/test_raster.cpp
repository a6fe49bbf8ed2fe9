// The raster commands of the main window: an image opened in a raster window (title,
// name, read-out, its reference markers, reopening), photos and raster maps laid over the
// active map window, the atlas slot's photos, and both kinds coming back from a saved
// workspace.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <map>

#include "app/brevane.h"
#include "app/startup.h"
#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/timmap.h"
#include "model/toutputset.h"
#include "raster/imimage.h"
#include "raster/qblock_pr.h"
#include "raster/qcoor_pr.h"
#include "support/fittedreference.h"
#include "support/otheruser.h"
#include "support/scriptedprompter.h"
#include "support/secondcopy.h"
#include "support/testapp.h"

#include "appworld.h"
#include "filedialoganswers.h"
#include "menuclicks.h"

namespace test_raster_cases {

namespace {

using apptest::FileDialogAnswers;
using apptest::SpinUntil;
using apptest::Std;

// A 12 x 8 RGB image with its world file in zone 7 (near the sample sheet's place).
void WritePhoto(const QString& path, bool worldFile = true) {
    auto im = ImImageCreate(12, 8, kImRGB);
    std::fill(im->data.begin(), im->data.end(), uint8_t(90));
    ASSERT_EQ(ImFileSave(path, path.endsWith(".bmp") ? "BMP" : "TIFF", *im), 1);
    if (!worldFile) return;
    QFile f(path.left(path.lastIndexOf('.')) + (path.endsWith(".bmp") ? ".bpw" : ".tfw"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("  10.0\r\n  0.0\r\n  0.0\r\n -10.0\r\n  7400100.0\r\n  6100500.0\r\n");
}

// A reference file for a photo, written by the fit.
void WriteReference(const QString& itc) {
    WriteFittedReference(itc, 12, 8, 37.0, 37.1, 39.0);
}

struct World : apptest::AppWorld {
    QString sheet, photo, bare, broken;

    World() {
        QDir().mkpath(dir.filePath("maps"));
        sheet = QString::fromStdString(
            fixtures::WriteF20SSheet(
                fixtures::SampleSheet(Std(dir.filePath("maps")), "N3720", 7400000.0, 6100000.0))
                .Passport);
        QDir().mkpath(dir.filePath("img"));
        photo = dir.filePath("img/photo.tif");
        WritePhoto(photo);
        WriteReference(dir.filePath("img/photo.itc"));
        bare = dir.filePath("img/bare.tif");
        WritePhoto(bare);
        broken = dir.filePath("img/broken.tif");
        QFile f(broken);
        if (f.open(QIODevice::WriteOnly)) f.write("II*\0garbage");
    }

    std::unique_ptr<Brevane> Window(TScriptedPrompter** script) {
        auto prompter = std::make_unique<TScriptedPrompter>();
        *script = prompter.get();
        return StartWindow(std::move(prompter));
    }
};

MapChild* OpenMap(Brevane& w, const QString& file) {
    if (!apptest::LoadMap(w, file)) return nullptr;
    return w.activeMapChild();
}

int Windows(Brevane& w) {
    return int(w.mdiArea->subWindowList().size());
}

TEST(RasterCommands, OpenImageInARasterWindow) {
    TestApp();
    World world;
    TScriptedPrompter* script = nullptr;
    auto w = world.Window(&script);
    ASSERT_TRUE(w);

    // An image without a reference file: a window for picking, warned once, no converter.
    {
        FileDialogAnswers answers({world.bare});
        w->openRastr();
    }
    ASSERT_EQ(Windows(*w), 1);
    MapChild* bare = w->activeMapChild();
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->windowTitle(), QString("Окно Растра") + world.bare);
    EXPECT_EQ(bare->accessibleName(), QFileInfo(world.bare).canonicalFilePath());
    EXPECT_EQ(bare->modeCoord, ModeCoord::RasterImage);
    EXPECT_EQ(w->ui.statusBar->currentMessage(), QString("Растр загружен"));
    EXPECT_EQ(w->rastrFileName, world.bare);
    EXPECT_EQ(w->coorPr, nullptr);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].title, QString("Привязка"));
    EXPECT_EQ(script->shown[0].text,
              QString("Не найден файл привязки %1").arg(world.dir.filePath("img/bare.itc")));
    EXPECT_TRUE(bare->pointOps.empty());

    // With its reference file: the converter is shared and its points are the markers.
    {
        FileDialogAnswers answers({world.photo});
        w->openRastr();
    }
    ASSERT_EQ(Windows(*w), 2);
    MapChild* photo = w->activeMapChild();
    ASSERT_TRUE(photo && photo != bare);
    ASSERT_TRUE(w->coorPr);
    EXPECT_EQ(photo->coorPr, w->coorPr);
    EXPECT_EQ(photo->pointOps.size(), 4u);
    EXPECT_TRUE(photo->showPointOps);
    EXPECT_EQ(script->shown.size(), 1u) << "no second warning";

    // The same file again activates its window.
    w->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(bare->parentWidget()));
    {
        FileDialogAnswers answers({world.photo});
        w->openRastr();
    }
    EXPECT_EQ(Windows(*w), 2);
    EXPECT_EQ(w->activeMapChild(), photo);

    // A converter handed on stays usable after the window and the main window let it go.
    std::shared_ptr<QCoor_Pr> held = w->coorPr;
    w->mdiArea->closeAllSubWindows();
    QApplication::processEvents();
    w->coorPr.reset();
    double out[2] = {0, 0};
    const double in[2] = {12, 0};
    held->PixelToGeo(in, out);
    EXPECT_NEAR(out[0], 37.1, 1e-6);

    // A file that does not load: told, and no window is left.
    {
        FileDialogAnswers answers({world.broken});
        w->openRastr();
    }
    QApplication::processEvents();
    EXPECT_EQ(Windows(*w), 0);
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[1].title, QString("ТЕРВАН"));
    EXPECT_TRUE(script->shown[1].text.endsWith(QString("\n %1:").arg(world.broken)));
    // Cancelled: nothing at all.
    {
        FileDialogAnswers answers({});
        w->openRastr();
    }
    EXPECT_EQ(Windows(*w), 0);
    w->mdiArea->closeAllSubWindows();
}

TEST(RasterCommands, OverlaysOnTheActiveMapWindow) {
    TestApp();
    World world;
    TScriptedPrompter* script = nullptr;
    auto w = world.Window(&script);
    ASSERT_TRUE(w);
    // Without a map window no file is asked for.
    {
        FileDialogAnswers answers({world.photo});
        w->addImage();
        w->addRastr();
        EXPECT_TRUE(answers.titles.isEmpty());
    }
    MapChild* child = OpenMap(*w, world.sheet);
    ASSERT_TRUE(child);
    {
        FileDialogAnswers answers({world.photo, world.bare});
        w->addImage();
        w->addRastr();
        EXPECT_EQ(answers.titles, QStringList({"Открыть файл", "Открыть файл"}));
    }
    EXPECT_EQ(child->adminMaps->Count(), 3);
    QSettings settings(w->settingsPath, QSettings::IniFormat);
    EXPECT_EQ(settings.value("NameAddImage").toString(), world.photo);
    EXPECT_EQ(settings.value("NameAddRastrMap").toString(), world.bare);
    // The atlas slot places ".tif" and ".bmp" photos on the active window.
    w->threadLoadAtlas(world.photo);
    EXPECT_EQ(child->adminMaps->Count(), 4);
    w->threadLoadAtlas(world.dir.filePath("img/photo.jpg"));
    EXPECT_EQ(child->adminMaps->Count(), 4);
    EXPECT_TRUE(script->shown.empty());
    w->mdiArea->closeAllSubWindows();
}

// "Трансформировать" writes an image with its transform and world files as one group; a
// copy of the program killed between the renames of that write left a new image beside
// the old world file (laid 155 km off at the wrong scale). "Добавить Снимок..." on the
// image then lays it by its own world file: the cut write is undone first, the user is
// told so, and the three files are the old ones byte for byte with nothing beside them;
// a write that had made every rename is kept whole and told nothing.
TEST(RasterCommands, AnImageWhoseWriteWasCutIsLaidByItsOwnWorldFile) {
    TestApp();
    World world;
    TScriptedPrompter* script = nullptr;
    auto w = world.Window(&script);
    ASSERT_TRUE(w);
    MapChild* child = OpenMap(*w, world.sheet);
    ASSERT_TRUE(child);
    const QString image = world.dir.filePath("img/scan.tif");
    const QStringList names = {"scan.tif", "scan.itt", "scan.tfw"};
    QDir().mkpath(world.dir.filePath("new"));
    // The new write's files: another image, with its world file 2 m a pixel far away.
    {
        auto im = ImImageCreate(30, 20, kImRGB);
        std::fill(im->data.begin(), im->data.end(), uint8_t(200));
        ASSERT_EQ(ImFileSave(world.dir.filePath("new/scan.tif"), "TIFF", *im), 1);
        QFile tfw(world.dir.filePath("new/scan.tfw"));
        ASSERT_TRUE(tfw.open(QIODevice::WriteOnly));
        tfw.write("  2.0\r\n  0.0\r\n  0.0\r\n -2.0\r\n  7499999.0\r\n  6200001.0\r\n");
        QFile itt(world.dir.filePath("new/scan.itt"));
        ASSERT_TRUE(itt.open(QIODevice::WriteOnly));
        itt.write(QByteArray(512, '\x02'));
    }
    auto bytes = [](const QString& folder, const QStringList& files) {
        std::map<QString, QByteArray> out;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (files.isEmpty() ? name.startsWith("scan") || name.startsWith('.') : files.contains(name)) {
                QFile f(folder + "/" + name);
                if (f.open(QIODevice::ReadOnly)) out[name] = f.readAll();
            }
        return out;
    };
    const struct Case {
        const char* name;
        int point, n;  // TOutputSet::Point, by number
        bool undone;
    } cases[] = {
        {"killed after the image's rename", 3, 1, true},
        {"killed after two renames", 3, 2, true},
        {"killed once every rename was made", 5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : QDir(world.dir.filePath("img")).entryList({"scan.*", ".tervan~*"}, QDir::Files | QDir::Hidden))
            QFile::remove(world.dir.filePath("img/" + name));
        WritePhoto(image);
        {
            QFile itt(world.dir.filePath("img/scan.itt"));
            ASSERT_TRUE(itt.open(QIODevice::WriteOnly));
            itt.write(QByteArray(512, '\x01'));
        }
        const auto old = bytes(world.dir.filePath("img"), names);
        const auto fresh = bytes(world.dir.filePath("new"), names);
        QStringList files;
        for (const QString& name : names) files << world.dir.filePath("img/" + name) << world.dir.filePath("new/" + name);
        ASSERT_TRUE(WriteFilesKilledAt(c.point, c.n, files));

        const int maps = child->adminMaps->Count();
        script->shown.clear();
        {
            FileDialogAnswers answers({image});
            ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.addImageAct));
        }
        ASSERT_EQ(child->adminMaps->Count(), maps + 1);
        auto* laid = dynamic_cast<TImMap*>(child->adminMaps->GetMap(maps));
        ASSERT_NE(laid, nullptr);
        EXPECT_EQ(bytes(world.dir.filePath("img"), {}), c.undone ? old : fresh) << "the group whole, nothing beside";
        QStringList told;
        for (const auto& box : script->shown) told << box.text;
        if (c.undone) {
            ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
            EXPECT_TRUE(told[0].startsWith("Запись файлов была прервана: прежние файлы восстановлены")) << told[0].toStdString();
            EXPECT_TRUE(told[0].contains(image)) << told[0].toStdString();
        } else {
            EXPECT_EQ(told, QStringList());
        }
    }
    w->mdiArea->closeAllSubWindows();
}

// A journal of a cut write that another account left beside the user's image, in a
// folder both write: "Добавить Снимок..." on the image lays it, and a journal that names
// the user's files (the photo beside it, the world file) touches none of them and is
// told, which journal, whose and why; the other user's own cut write of his own image
// group is undone.
TEST(RasterCommands, AJournalOfAnotherUserActsOnlyOnHisOwnFiles) {
    if (!otheruser::CanTakeOtherAccounts()) GTEST_SKIP() << "other accounts are taken as root";
    TestApp();
    World world;
    TScriptedPrompter* script = nullptr;
    auto w = world.Window(&script);
    ASSERT_TRUE(w);
    MapChild* child = OpenMap(*w, world.sheet);
    ASSERT_TRUE(child);
    ASSERT_EQ(::chmod(Std(world.dir.path()).c_str(), 0755), 0);
    const QString shared = world.dir.filePath("shared");
    const std::string folder = Std(shared);
    const QString image = shared + "/photo.tif";
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto bytes = [&] {
        std::map<QString, QByteArray> out;
        for (const QString& name : QDir(shared).entryList(QDir::Files | QDir::Hidden))
            out[name] = read(shared + "/" + name);
        return out;
    };
    using Group = std::vector<std::pair<std::string, std::string>>;
    const std::string kept = otheruser::SideName("photo.tfw", "abcdef", "old");
    const struct Case {
        const char* name;
        std::function<std::vector<otheruser::Planted>()> plant;  // what he leaves; none: his own write, cut
        const char* notHis;                                      // the file told, when left
    } cases[] = {
        {"the user's photo beside the image taken for a new file of his write",
         [&] {
             return std::vector<otheruser::Planted>{otheruser::CutWriteJournal(
                 folder, TSetJournal::Kind::Group, "photo.tif", Group{{"photo.jpg", ""}, {"photo.tif", ""}})};
         },
         "photo.jpg"},
        {"a world file of his put back over the user's",
         [&] {
             return std::vector<otheruser::Planted>{
                 {folder + "/" + kept, "  2.0\r\n  0.0\r\n  0.0\r\n -2.0\r\n  7499999.0\r\n  6200001.0\r\n"},
                 otheruser::CutWriteJournal(folder, TSetJournal::Kind::Group, "photo.tif",
                                            Group{{"photo.tfw", kept}, {"photo.tif", ""}})};
         },
         "photo.tfw"},
        {"his own write of his own image, cut by a kill", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(shared).removeRecursively();
        QDir().mkpath(shared);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        // The user's image, its world file and a photo of the same name; for his own write,
        // his image group, then his write of another over it cut after the image's rename.
        const QString aside = world.dir.filePath("aside");
        QDir().mkpath(aside);
        WritePhoto(aside + "/photo.tif");
        {
            QFile jpg(aside + "/photo.jpg");
            ASSERT_TRUE(jpg.open(QIODevice::WriteOnly));
            jpg.write("a photo of the user");
        }
        std::vector<otheruser::Planted> own;
        for (const QString& name : {"photo.tif", "photo.tfw", "photo.jpg"})
            own.emplace_back(Std(shared + "/" + name), read(aside + "/" + name).toStdString());
        ASSERT_TRUE(otheruser::PlantAs(c.plant ? ::geteuid() : otheruser::kOther, own));
        const auto old = bytes();
        if (c.plant) {
            ASSERT_TRUE(otheruser::PlantAs(otheruser::kOther, c.plant()));
        } else {
            for (const char* name : {"new.tif", "new.tfw"}) {
                QFile f(aside + "/" + name);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(QByteArray("his new ") + name);
            }
            QStringList files{image, aside + "/new.tif", shared + "/photo.tfw", aside + "/new.tfw"};
            ASSERT_TRUE(WriteFilesKilledAt(int(TOutputSet::Point::Rename), 1, files, otheruser::kOther));
        }
        const auto before = bytes();

        const int maps = child->adminMaps->Count();
        script->shown.clear();
        {
            FileDialogAnswers answers({image});
            ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.addImageAct));
        }
        EXPECT_EQ(child->adminMaps->Count(), maps + 1) << "the image laid";
        QStringList told;
        for (const auto& box : script->shown) told << box.text;
        ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
        if (c.plant) {
            EXPECT_TRUE(bytes() == before) << "nothing touched";
            const QString journal = QString::fromStdString(c.plant().back().path);
            EXPECT_EQ(told[0].toStdString(),
                      QStringLiteral(
                          "Журнал прерванной записи %1 оставлен другим пользователем (%2) и не применен: "
                          "файл %3 ему не принадлежит. Файлы оставлены как есть; удалить журнал может его "
                          "владелец")
                          .arg(journal, QString::number(otheruser::kOther), shared + "/" + c.notHis)
                          .toStdString());
        } else {
            EXPECT_TRUE(bytes() == old) << "his image group as it was, nothing beside it";
            EXPECT_TRUE(told[0].startsWith("Запись файлов была прервана: прежние файлы восстановлены"))
                << told[0].toStdString();
        }
    }
    w->mdiArea->closeAllSubWindows();
}

TEST(RasterCommands, RasterWindowsAndOverlaysComeBackFromTheWorkspace) {
    TestApp();
    World world;
    {
        TScriptedPrompter* script = nullptr;
        auto w = world.Window(&script);
        ASSERT_TRUE(w);
        MapChild* child = OpenMap(*w, world.sheet);
        ASSERT_TRUE(child);
        {
            FileDialogAnswers answers({world.photo});
            w->addImage();
        }
        {
            FileDialogAnswers answers({world.bare});
            w->openRastr();
        }
        ASSERT_EQ(Windows(*w), 2);
        w->SaveWorkspace();
        ASSERT_EQ(w->WaitWorkspaceSaved(), 1);
        w->mdiArea->closeAllSubWindows();
    }
    TScriptedPrompter* script = nullptr;
    auto w = world.Window(&script);
    ASSERT_TRUE(w);
    w->readMapSettings();
    ASSERT_TRUE(SpinUntil([&] { return !w->IsRestoringWorkspace() && w->loadThread == nullptr; }));
    QApplication::processEvents();
    ASSERT_EQ(Windows(*w), 2);
    MapChild* map = nullptr;
    MapChild* raster = nullptr;
    for (QMdiSubWindow* sub : w->mdiArea->subWindowList()) {
        auto* c = qobject_cast<MapChild*>(sub->widget());
        ASSERT_TRUE(c);
        (c->accessibleName() == QFileInfo(world.bare).canonicalFilePath() ? raster : map) = c;
    }
    ASSERT_TRUE(map && raster);
    EXPECT_EQ(map->adminMaps->Count(), 2) << "the sheet and its photo";
    auto* overlay = dynamic_cast<TImMap*>(map->adminMaps->GetMap(1));
    ASSERT_TRUE(overlay);
    EXPECT_EQ(QFile::decodeName(overlay->GetFileName().c_str()), world.photo);
    EXPECT_EQ(raster->adminMaps->Count(), 1);
    EXPECT_EQ(raster->windowTitle(), QString("Окно Растра") + world.bare);
    EXPECT_EQ(raster->modeCoord, ModeCoord::RasterImage);
    EXPECT_EQ(w->rastrFileName, world.bare);
    EXPECT_TRUE(script->shown.empty());
    w->mdiArea->closeAllSubWindows();
}

}  // namespace

}  // namespace test_raster_cases
