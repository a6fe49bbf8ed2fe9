// Showing maps into render caches, the load log, the navigator image, painting from
// the caches and the refresh slots.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>

#include <sys/stat.h>

#include <memory>

#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "mapwindowtest.h"
#include "model/errortext.h"
#include "model/theldfile.h"
#include "model/timmap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_render_cases {

using namespace mwtest;

namespace {

constexpr double kPixelsPerCm = 96.0 / 2.539;

QString ReadText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// A 10 km sheet with its file name in a scratch folder.
struct SheetOnDisk {
    explicit SheetOnDisk(const std::string& tag, const char* base = "M-37-001")
        : folder(QString::fromStdString(ScratchFolder(tag))), file(folder + "/" + base + ".p06") {
        map = MakeMap(0, 0, 10000, 10000);
        map->SetFileName(file.toStdString());
        // A sheet read from its files: its overview image lies beside them. (A map that
        // lives in memory only has none there.)
        map->StorageFlags = 0;
    }
    QString folder;
    QString file;
    std::unique_ptr<TF20Map> map;
};

}  // namespace

TEST(ShowMap, FirstMapIsRenderedIntoTheBufferAndBecomesMainAndActive) {
    Window w;
    MapChild& v = *w.view;
    QProgressBar bar;
    QSignalSpy status(&v, &MapChild::SendStatusBar);
    TF20Map* map = MakeMap(0, 0, 10000, 10000).release();
    map->Param->Flags = 0;
    ASSERT_EQ(v.LoadMap("", map, &bar, {}, {}, false, 0), 1);
    ASSERT_EQ(v.adminMaps->Count(), 1);
    EXPECT_EQ(map->Param->Flags, kParamMainMap | kParamActiveMap);
    EXPECT_EQ(map->Order, 1);
    EXPECT_EQ(v.renderRect, QRectF(0, 0, kBufferWidth, kBufferHeight));

    // One drawing into the render buffer with the bar, one of the whole map for the navigator.
    ASSERT_EQ(w.renderer->calls.size(), 2u);
    const RenderCall& nav = w.renderer->calls[0];
    const RenderCall& render = w.renderer->calls[1];
    EXPECT_EQ(render.device, QSize(kBufferWidth, kBufferHeight));
    EXPECT_TRUE(render.withBar);
    EXPECT_EQ(render.flags, 12);
    EXPECT_FALSE(nav.withBar);
    EXPECT_EQ(nav.device, QSize(kBufferHeight, kBufferHeight));  // a square map fitted

    const TImage* image = v.adminMaps->GetImage(0);
    ASSERT_NE(image->navImage, nullptr);
    EXPECT_EQ(image->navImage->size(), QSize(kBufferHeight, kBufferHeight));
    EXPECT_EQ(image->image->format(), QImage::Format_ARGB32);
    EXPECT_TRUE(image->inView);

    // The map is shown at its nominal scale: 1:25000 in field 5.
    EXPECT_NEAR(map->Param->PixelsPerCm, kPixelsPerCm, 1e-9);
    EXPECT_NEAR(map->Param->PixelsPerUnit, kPixelsPerCm * 100.0 / 25000.0, 1e-12);
    EXPECT_DOUBLE_EQ(v.displayScale, 250.0);
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last().at(0).toString(), "1:25000");
    EXPECT_EQ(status.last().at(1).toInt(), 5);
    EXPECT_EQ(v.scene->sceneRect(), v.adminMaps->sceneRect);
    const double side = 10000 * map->Param->PixelsPerUnit;
    EXPECT_NEAR(v.adminMaps->sceneRect.width(), side, 1e-6);
    EXPECT_NEAR(image->sceneExtent.height(), side, 1e-6);

    // A second map keeps its flags.
    TF20Map* second = MakeMap(10000, 0, 20000, 10000, 50000).release();
    second->Param->Flags = 0;
    ASSERT_EQ(Show(v, second), 1);
    EXPECT_EQ(second->Param->Flags, 0);
    EXPECT_EQ(v.adminMaps->GetMainMap(), map);
    EXPECT_EQ(v.adminMaps->unionExtent, TRectD(0.0, 0.0, 20000.0, 10000.0));
}

TEST(ShowMap, RegionDrawsOnlySheetsInViewAndKeepsTheNavigatorScale) {
    Window w;
    MapChild& v = *w.view;
    // The buffer covers about 21 x 7 km at 1:25000 from the north-west corner.
    auto reg = MakeRegion({TRectD(0.0, 0.0, 10000.0, 10000.0), TRectD(10000.0, 0.0, 20000.0, 10000.0),
                           TRectD(0.0, -20000.0, 10000.0, -10000.0)});
    TReg* region = reg.get();
    w.renderer->colours[region] = Qt::red;
    ASSERT_EQ(Show(v, reg.release()), 1);
    EXPECT_EQ(w.renderer->CountFor(region->At(0)), 1);
    EXPECT_EQ(w.renderer->CountFor(region->At(1)), 1);
    EXPECT_EQ(w.renderer->CountFor(region->At(2)), 0);
    EXPECT_EQ(w.renderer->CountFor(region), 1);  // the navigator image, whole
    EXPECT_EQ(region->Param.Flags & 3, 3);
    EXPECT_GT(v.adminMaps->navScale, 0.0);
    EXPECT_NE(v.adminMaps->navScale, 1.0);
    // The main region's scroll rectangle is the screen rectangle of its extent.
    EXPECT_NEAR(region->Param.OffsetRect.x1, 0.0, 1e-9);
    EXPECT_NEAR(region->Param.OffsetRect.x2, 20000 * region->Param.PixelsPerUnit, 1e-6);
}

// Every drawing of a map culls its sheets and objects against the map area of the whole
// picture it draws into: a sheet or a region shown fitted into the render buffer (as a
// workspace without its saved pictures brings it back), then zoomed, jumped, scrolled and
// zoomed out. Fitted, the visible rectangle kept the map's shape, narrower than the
// buffer, and every later drawing kept it: the rest of each picture stayed blank.
TEST(Render, EveryDrawingCullsAgainstItsWholePicture) {
    const struct Case {
        const char* name;
        bool region;
    } cases[] = {{"a sheet", false}, {"a region of two sheets", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        MapChild& v = *w.view;
        v.resize(800, 600);
        v.show();
        TObj* map = c.region ? static_cast<TObj*>(
                                   MakeRegion({TRectD(0, 0, 20000, 20000), TRectD(20000, 0, 40000, 20000)}).release())
                             : MakeMap(0, 0, 20000, 20000).release();
        // Without its saved pictures: drawn at the view its parameters hold, fitted.
        ASSERT_EQ(v.LoadMap("", map, nullptr, {}, {}, false, 1), 1);
        QApplication::processEvents();
        v.ZoomAtPoint(4.0, v.GetVisibleSceneRect().center());
        const QRectF scene = v.adminMaps->sceneRect;
        QPointF corner(scene.right() - 800, scene.bottom() - 600);
        v.ScrollToPoint(&corner);
        v.sliderUp();
        v.horizontalScrollBar()->setValue(v.horizontalScrollBar()->minimum());
        v.ZoomAtPoint(0.5, v.GetVisibleSceneRect().center());
        ASSERT_GE(w.renderer->calls.size(), 5u);
        for (const RenderCall& call : w.renderer->calls) {
            EXPECT_NEAR(call.visible.width(), call.device.width(), 1.0);
            EXPECT_NEAR(call.visible.height(), call.device.height(), 1.0);
        }
    }
}

// A view made larger than the render images (a window larger than every screen): the
// images grow past it and the map is drawn over all the view shows. When images that
// large cannot be had, the old ones stay as they were drawn and status field 0 says so.
TEST(Render, AViewLargerThanTheImagesGrowsThem) {
    const struct Case {
        const char* name;
        bool memory;
    } cases[] = {{"the images can be had", true}, {"no memory for them", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        MapChild& v = *w.view;
        v.resize(800, 600);
        v.show();
        // At its nominal scale the map is far larger than any view.
        auto owned = MakeMap(0, 0, 200000, 100000);
        TObj* map = owned.get();
        w.renderer->colours[map] = Qt::red;
        ASSERT_EQ(Show(v, owned.release()), 1);
        QApplication::processEvents();
        const QImage* before = v.adminMaps->GetImageOfMap(map)->image;
        ASSERT_EQ(before->size(), QSize(kBufferWidth, kBufferHeight));
        if (!c.memory) v.SetImageAllocator([](int, int) { return static_cast<QImage*>(nullptr); });
        QSignalSpy status(&v, &MapChild::SendStatusBar);
        w.renderer->Clear();
        v.resize(kBufferWidth + 400, kBufferHeight + 300);
        QApplication::processEvents();
        ASSERT_GT(v.viewport()->width(), kBufferWidth);
        ASSERT_GT(v.viewport()->height(), kBufferHeight);
        const QImage* after = v.adminMaps->GetImageOfMap(map)->image;
        const QRectF view = v.GetVisibleSceneRect();
        const QPointF corners[] = {view.topLeft() + QPointF(1, 1), view.topRight() + QPointF(-2, 1),
                                   view.bottomLeft() + QPointF(1, -2), view.bottomRight() + QPointF(-2, -2)};
        bool noMemorySaid = false;
        for (const QList<QVariant>& said : status)
            noMemorySaid =
                noMemorySaid || (said[0].toString() == GetErrorText(kErrNoMemory) && said[1].toInt() == 0);
        if (c.memory) {
            EXPECT_GE(after->width(), v.viewport()->width());
            EXPECT_GE(after->height(), v.viewport()->height());
            EXPECT_EQ(w.renderer->CountFor(map), 1);
            for (const QPointF& at : corners)
                EXPECT_EQ(PixelAt(v, at), QColor(Qt::red)) << at.x() << "," << at.y();
            EXPECT_FALSE(noMemorySaid);
            // The view made small again, the images stay as they are; a user map opened
            // then, over the main map's view, gets images as large as the others', so that
            // it lies over all the area they cover.
            v.resize(800, 600);
            QApplication::processEvents();
            EXPECT_EQ(v.adminMaps->GetImageOfMap(map)->image, after);
            auto user = MakeMap(0, 0, 200000, 100000, 25000, true);
            TObj* userMap = user.get();
            w.renderer->colours[userMap] = Qt::green;
            *QAdminMaps::GetParamMap(userMap) = *v.adminMaps->GetMainParamMap();
            ASSERT_EQ(v.LoadMap("", user.release(), nullptr, {}, {}, false, 2), 1);
            QApplication::processEvents();
            EXPECT_EQ(v.adminMaps->GetImageOfMap(userMap)->image->size(), after->size());
            EXPECT_EQ(v.adminMaps->GetImageOfMap(userMap)->rect.topLeft(),
                      v.adminMaps->GetImageOfMap(map)->rect.topLeft());
        } else {
            EXPECT_EQ(after, before);
            EXPECT_EQ(after->size(), QSize(kBufferWidth, kBufferHeight));
            EXPECT_EQ(PixelAt(v, corners[0]), QColor(Qt::red));
            EXPECT_TRUE(noMemorySaid);
        }
    }
}

TEST(LoadMap, AnswersAndOwnership) {
    Window w;
    MapChild& v = *w.view;
    EXPECT_EQ(Show(v, nullptr), kErrMapFormat);
    TImMap* raster = MakeRaster(0, 0, 10, 10);
    EXPECT_EQ(Show(v, raster), kErrMapFormat);
    delete raster;
    auto flat = MakeMap(0, 0, 10000, 0);
    EXPECT_EQ(Show(v, flat.get()), kErrNoGeoObjects);
    EXPECT_EQ(v.adminMaps->Count(), 0);
    EXPECT_TRUE(w.renderer->calls.empty());
}

TEST(LoadMap, NoRenderBufferIsAFailureNotASuccess) {
    Window w;
    MapChild& v = *w.view;
    SheetOnDisk sheet("nobuffer");
    int attempts = 0;
    v.SetImageAllocator([&](int, int) {
        ++attempts;
        return static_cast<QImage*>(nullptr);
    });
    QSignalSpy status(&v, &MapChild::SendStatusBar);
    EXPECT_EQ(v.LoadMap(sheet.file, sheet.map.get(), nullptr, {}, {}, true, 0), kErrNoMemory);
    EXPECT_EQ(attempts, kRenderImageAttempts);
    EXPECT_EQ(v.adminMaps->Count(), 0);
    EXPECT_TRUE(status.isEmpty());  // no scale shown for a map that is not there
    const QString log = ReadText(sheet.folder + "/report_load.txt");
    EXPECT_TRUE(log.startsWith(QString::fromUtf8("Не удалось нарисовать карту  M-37-001")))
        << log.toStdString();
    // The map stays the caller's (sheet.map deletes it) and can be shown later.
    v.SetImageAllocator({});
    EXPECT_EQ(v.LoadMap(sheet.file, sheet.map.release(), nullptr, {}, {}, false, 0), 1);
}

TEST(LoadMap, LogLineAndNavigatorImageBesideTheMap) {
    Window w;
    MapChild& v = *w.view;
    SheetOnDisk sheet("navlog");
    TF20Map* first = sheet.map.get();
    ASSERT_EQ(v.LoadMap(sheet.file, sheet.map.release(), nullptr, {}, {}, true, 0), 1);
    const QString navFile = sheet.folder + "/M-37-001_tmp_nav.PNG";
    EXPECT_EQ(MapChild::NavImageFileName(sheet.file), navFile);
    ASSERT_TRUE(QFileInfo::exists(navFile));
    const QString log = ReadText(sheet.folder + "/report_load.txt");
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8("^M-37-001 Время рисования \\(мс\\)\\d+\\n$"))
                    .match(log)
                    .hasMatch())
        << log.toStdString();
    EXPECT_EQ(w.renderer->CountFor(first), 2);

    // An existing navigator image is used as it is, not drawn or written again.
    const QDateTime written = QFileInfo(navFile).lastModified();
    QImage marked(QImage(navFile).size(), QImage::Format_ARGB32);
    marked.fill(Qt::green);
    ASSERT_TRUE(marked.save(navFile));
    SheetOnDisk again("navlog_again");
    again.map->SetFileName(sheet.file.toStdString());
    TF20Map* second = again.map.get();
    ASSERT_EQ(v.LoadMap(sheet.file, again.map.release(), nullptr, {}, {}, false, 0), 1);
    EXPECT_EQ(w.renderer->CountFor(second), 1);
    EXPECT_EQ(v.adminMaps->GetImageOfMap(second)->navImage->pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(QImage(navFile).pixelColor(0, 0), QColor(Qt::green));
    Q_UNUSED(written);
}

// What the user put at the name of a map's overview image is left as it is when the map
// is drawn and its overview would be written beside it: a symbolic link to a file of his
// (not an image: it is not taken for the overview), a link to nowhere, a folder, a file
// of his a window shows (a document), a file of his that is no picture; and nothing is
// written at the name of a file a window shows that was moved away. The overview is
// drawn and used all the same. Before, the overview was written into the file the link
// led to, over the file shown, over his file, and at the name of the file moved away.
TEST(LoadMap, TheOverviewIsNotWrittenOverWhatTheUserPutAtItsName) {
    enum What { LinkToHisFile, LinkToNowhere, Folder, Shown, HisFile, ShownAndMoved };
    const struct {
        const char* name;
        What what;
    } rows[] = {
        {"a link to a file of his", LinkToHisFile},
        {"a link to nowhere", LinkToNowhere},
        {"a folder", Folder},
        {"a file a window shows", Shown},
        {"a file of his that is no picture", HisFile},
        {"a file a window shows, moved away", ShownAndMoved},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Window w;
        MapChild& v = *w.view;
        SheetOnDisk sheet(std::string("navkept_") + std::to_string(int(row.what)));
        const QString navFile = MapChild::NavImageFileName(sheet.file);
        const QString his = sheet.folder + "/his.txt", nowhere = sheet.folder + "/gone/nowhere.png";
        {
            QFile f(his);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("his own text");
        }
        std::shared_ptr<THeldFile> hold;
        switch (row.what) {
            case LinkToHisFile:
                ASSERT_TRUE(QFile::link(his, navFile));
                break;
            case LinkToNowhere:
                ASSERT_TRUE(QFile::link(nowhere, navFile));
                break;
            case Folder:
                ASSERT_TRUE(QDir().mkpath(navFile));
                break;
            case Shown:
            case ShownAndMoved:
                ASSERT_TRUE(QFile::copy(his, navFile));
                hold = THeldFile::Take(QFile::encodeName(navFile).toStdString(), &w, THeldFile::Kind::Document);
                break;
            case HisFile:
                ASSERT_TRUE(QFile::copy(his, navFile));
                break;
        }
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(navFile).constData(), &before), 0);
        // The file shown moved away (`mv`): the window holds its name all the same.
        const QString moved = sheet.folder + "/moved.txt";
        const QString at = row.what == ShownAndMoved ? moved : navFile;
        if (row.what == ShownAndMoved) ASSERT_TRUE(QFile::rename(navFile, moved));
        TF20Map* map = sheet.map.get();
        ASSERT_EQ(v.LoadMap(sheet.file, sheet.map.release(), nullptr, {}, {}, true, 0), 1);
        ASSERT_NE(v.adminMaps->GetImageOfMap(map)->navImage, nullptr) << "the overview is drawn and used";
        if (row.what == ShownAndMoved) EXPECT_FALSE(QFileInfo::exists(navFile)) << "nothing at the name held";
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(at).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        QFile f(his);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("his own text"));
        EXPECT_FALSE(QFileInfo::exists(nowhere));
        if (row.what == Shown || row.what == HisFile || row.what == ShownAndMoved) {
            QFile shown(at);
            ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
            EXPECT_EQ(shown.readAll(), QByteArray("his own text"));
        }
    }
}

// A map that lives in memory only (a user map, the operational map) has no overview
// image beside its file: none is written, and one lying there (of what the file held
// another day) is neither taken for it nor written over.
TEST(LoadMap, MemoryOnlyMapLeavesTheOverviewBesideItsFileAlone) {
    Window w;
    MapChild& v = *w.view;
    SheetOnDisk sheet("navmemory");
    sheet.map->StorageFlags = kMemoryOnlyFlags;
    const QString navFile = MapChild::NavImageFileName(sheet.file);
    ASSERT_EQ(v.LoadMap(sheet.file, sheet.map.release(), nullptr, {}, {}, true, 0), 1);
    EXPECT_FALSE(QFileInfo::exists(navFile));

    QImage old(200, 150, QImage::Format_ARGB32);
    old.fill(Qt::green);
    ASSERT_TRUE(old.save(navFile));
    SheetOnDisk again("navmemory_again");
    again.map->StorageFlags = kMemoryOnlyFlags;
    again.map->SetFileName(sheet.file.toStdString());
    TF20Map* second = again.map.get();
    ASSERT_EQ(v.LoadMap(sheet.file, again.map.release(), nullptr, {}, {}, false, 0), 1);
    EXPECT_EQ(w.renderer->CountFor(second), 2) << "its overview is drawn from the map";
    EXPECT_NE(v.adminMaps->GetImageOfMap(second)->navImage->pixelColor(0, 0), QColor(Qt::green));
    QFile f(navFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QImage::fromData(f.readAll()).pixelColor(0, 0), QColor(Qt::green)) << "the old image stays";
}

TEST(LoadMap, SavedImages) {
    struct Case {
        const char* name;
        bool renderFile;  // a render image file is named
        bool readable;    // and can be read
        int renderCalls;  // drawings of the map
        bool wholeView = true;  // the view saved with the picture is the map area it shows
    };
    const Case cases[] = {
        {"both saved images: nothing is drawn", true, true, 0},
        {"no render image named: rendered", false, true, 2},
        {"unreadable render image: rendered", true, false, 1},
        // Earlier versions culled the map to a visible rectangle of another shape than the
        // picture, and saved that rectangle with it: the picture is whole only in part.
        {"a picture holding the map on part of it: drawn anew", true, true, 1, false},
    };
    for (const Case& c : cases) {
        Window w;
        MapChild& v = *w.view;
        SheetOnDisk sheet(std::string("saved_") + std::to_string(&c - cases));
        const QString renderFile = sheet.folder + "/saved.png";
        QImage saved(400, 300, QImage::Format_ARGB32);
        saved.fill(Qt::blue);
        if (c.readable) {
            ASSERT_TRUE(saved.save(renderFile));
        } else {
            QFile f(renderFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not an image");
        }
        // The navigator image saved beside the map, except when the saved pair is incomplete.
        if (c.renderFile && c.readable) {
            ASSERT_TRUE(saved.scaled(200, 150).save(MapChild::NavImageFileName(sheet.file))); }
        if (!c.readable) { ASSERT_TRUE(saved.scaled(200, 150).save(MapChild::NavImageFileName(sheet.file))); }
        TF20Map* map = sheet.map.get();
        // The view saved with a 400 x 300 picture: a 4:3 map area, or the whole square map.
        map->Param->VisibleRect = c.wholeView ? TRectD(0, 2500, 10000, 10000) : TRectD(0, 0, 10000, 10000);
        ASSERT_EQ(v.LoadMap(sheet.file, sheet.map.release(), nullptr, c.renderFile ? renderFile : QString(),
                            {}, false, 1),
                  1)
            << c.name;
        EXPECT_EQ(w.renderer->CountFor(map), c.renderCalls) << c.name;
        const TImage* image = v.adminMaps->GetImageOfMap(map);
        ASSERT_NE(image, nullptr) << c.name;
        const bool savedShown = c.renderFile && c.readable && c.wholeView;
        EXPECT_EQ(image->image->size() == QSize(400, 300), savedShown) << c.name;
        EXPECT_EQ(map->Param->Flags & 3, 3) << c.name;
    }
}

namespace {

// A window with two side by side maps at 1:25000, red and green, and a raster below.
struct Painted {
    Painted() {
        auto a = MakeMap(0, 0, 2000, 2000);
        auto b = MakeMap(2000, 0, 4000, 2000);
        red = a.get();
        green = b.get();
        w.renderer->colours[red] = Qt::red;
        w.renderer->colours[green] = Qt::green;
        EXPECT_EQ(Show(*w.view, a.release()), 1);
        EXPECT_EQ(Show(*w.view, b.release()), 1);
        w.view->resize(800, 600);
        w.view->show();
    }
    QPointF SceneOf(double x, double y) {
        double sx = 0, sy = 0;
        w.view->MapToScene(x, y, &sx, &sy);
        return QPointF(sx, sy);
    }
    Window w;
    TF20Map* red = nullptr;
    TF20Map* green = nullptr;
};

}  // namespace

TEST(Painting, CachedImagesInDisplayOrder) {
    Painted p;
    MapChild& v = *p.w.view;
    const int calls = int(p.w.renderer->calls.size());
    EXPECT_EQ(PixelAt(v, p.SceneOf(1000, 1000)), QColor(Qt::red));
    EXPECT_EQ(PixelAt(v, p.SceneOf(3000, 1000)), QColor(Qt::green));
    // Painting draws the caches; it never renders.
    EXPECT_EQ(int(p.w.renderer->calls.size()), calls);

    // A raster below both, scaled into its rectangle.
    TImMap* raster = MakeRaster(0, 0, 4000, 2000);
    auto* rasterImage = new QImage(10, 10, QImage::Format_ARGB32);
    rasterImage->fill(Qt::blue);
    const QPointF tl = p.SceneOf(0, 2000);
    v.adminMaps->InsertMap(new TImage(rasterImage, QRectF(tl, p.SceneOf(4000, 1000)), nullptr), raster, 0);
    EXPECT_EQ(PixelAt(v, p.SceneOf(1000, 1500)), QColor(Qt::red));
    p.red->Visible = 0;
    EXPECT_EQ(PixelAt(v, p.SceneOf(1000, 1500)), QColor(Qt::blue));
    EXPECT_EQ(PixelAt(v, p.SceneOf(1000, 500)), v.backgroundBrush->color());
    // A map whose order byte exceeds the count is not drawn.
    p.green->Order = 9;
    EXPECT_EQ(PixelAt(v, p.SceneOf(3000, 1500)), QColor(Qt::blue));
}

TEST(Refresh, RefreshMapRendersVisibleMapsInViewOnly) {
    Painted p;
    MapChild& v = *p.w.view;
    auto far = MakeMap(100000, 0, 102000, 2000);
    TF20Map* farMap = far.get();
    ASSERT_EQ(Show(v, far.release()), 1);
    p.w.renderer->Clear();
    p.green->Visible = 0;
    TImage* greenImage = v.adminMaps->GetImageOfMap(p.green);
    greenImage->image->fill(Qt::yellow);
    EXPECT_TRUE(v.RefreshMap());
    EXPECT_EQ(p.w.renderer->CountFor(p.red), 1);
    EXPECT_EQ(p.w.renderer->CountFor(p.green), 0);
    EXPECT_EQ(p.w.renderer->CountFor(farMap), 0);
    EXPECT_FALSE(v.adminMaps->GetImageOfMap(farMap)->inView);
    EXPECT_EQ(greenImage->image->pixelColor(0, 0), QColor(Qt::yellow));  // a hidden map keeps its image

    p.red->Visible = 0;
    p.w.renderer->Clear();
    EXPECT_FALSE(v.RefreshMap());  // nothing drawn
    EXPECT_TRUE(p.w.renderer->calls.empty());
}

TEST(Refresh, ActiveMapSheetsUserMapsAndObjects) {
    Window w;
    MapChild& v = *w.view;
    auto reg = MakeRegion({TRectD(0.0, 0.0, 1000.0, 1000.0), TRectD(1000.0, 0.0, 2000.0, 1000.0)});
    TReg* region = reg.get();
    ASSERT_EQ(Show(v, reg.release()), 1);
    auto user = MakeMap(0, 0, 2000, 1000, 25000, true);
    TF20Map* userMap = user.get();
    ASSERT_EQ(Show(v, user.release()), 1);
    w.renderer->Clear();

    EXPECT_FALSE(v.RefreshActiveMap(nullptr));
    // A sheet redraws its whole region.
    EXPECT_TRUE(v.RefreshActiveMap(region->At(1)));
    ASSERT_EQ(w.renderer->calls.size(), 1u);
    EXPECT_EQ(w.renderer->calls[0].map, region);
    w.renderer->Clear();
    EXPECT_TRUE(v.RefreshActiveMap(userMap));
    ASSERT_EQ(w.renderer->calls.size(), 1u);
    EXPECT_TRUE(w.renderer->calls[0].user);

    // Objects of two maps, several of one: each map once, in order of first appearance.
    auto* plane = new TPlane;
    userMap->Insert(plane, -1);
    auto* o1 = new TVObj;
    auto* o2 = new TVObj;
    plane->Insert(o1, -1);
    plane->Insert(o2, -1);
    auto* sheetPlane = new TPlane;
    static_cast<TMap*>(region->At(0))->Insert(sheetPlane, -1);
    auto* o3 = new TVObj;
    sheetPlane->Insert(o3, -1);
    QVector<TObj*> objs{o1, o3, o2, nullptr};
    w.renderer->Clear();
    QMetaObject::invokeMethod(&v, "RefreshMapsbyID", Q_ARG(QVector<TObj*>*, &objs));
    ASSERT_EQ(w.renderer->calls.size(), 2u);
    EXPECT_EQ(w.renderer->calls[0].map, userMap);
    EXPECT_EQ(w.renderer->calls[1].map, region);
}

TEST(Refresh, VirtualMapAndRepaintOnly) {
    Window w;
    MapChild& v = *w.view;
    auto sheet = MakeMap(0, 0, 1000, 1000);
    sheet->StorageFlags = 0;
    ASSERT_EQ(Show(v, sheet.release()), 1);
    w.renderer->Clear();
    QMetaObject::invokeMethod(&v, "RefreshVirtMap");
    EXPECT_TRUE(w.renderer->calls.empty());

    auto memory = MakeMap(0, 0, 1000, 1000);
    TF20Map* memoryMap = memory.get();
    ASSERT_EQ(Show(v, memory.release()), 1);
    TImage* image = v.adminMaps->GetImageOfMap(memoryMap);
    image->image->setPixelColor(5, 5, Qt::magenta);
    w.renderer->Clear();
    QMetaObject::invokeMethod(&v, "RefreshVirtMap");
    // Its overview (which the print preview shows), then its image.
    ASSERT_EQ(w.renderer->calls.size(), 2u);
    EXPECT_EQ(w.renderer->calls[0].map, memoryMap);
    EXPECT_EQ(w.renderer->calls[1].map, memoryMap);
    EXPECT_EQ(image->image->pixelColor(5, 5), QColor(Qt::magenta));  // drawn over, not cleared

    v.slotSetMode(ModeFun::PickObjects);
    v.adminMaps->hits.push_back(std::make_shared<TVObj>());
    w.renderer->Clear();
    v.OnRefreshMap(1);
    EXPECT_TRUE(w.renderer->calls.empty());
    EXPECT_TRUE(v.adminMaps->hits.empty());
    v.OnRefreshMap(0);
    EXPECT_EQ(w.renderer->calls.size(), 2u);
}

}  // namespace test_render_cases
