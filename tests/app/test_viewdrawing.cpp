// What a map window shows after a scroll, a zoom or a resize is the map, whole: the
// program started on the demo data as the README starts it (its first workspace
// restored, the region fitted into the render buffer), then the view moved by real
// events (the Ctrl+wheel, the wheel, clicks on the scroll bars' arrows and page areas, a
// drag of a handle, the arrow and page keys, "Масштаб +" and "Масштаб -" clicked on the
// map) or made larger (the frame's corner dragged, a double click on its title bar, the
// "Окно" menu's commands, the main window resized), and what the viewport shows
// compared, pixel for pixel, with a fresh drawing of the same view at the same scale by
// the map renderer.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <string>

#include "app/brevane.h"
#include "appworld.h"
#include "demoworld.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/maprenderer.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/renderbuffer.h"
#include "mapwindow/timage.h"
#include "menuclicks.h"
#include "model/tparammap.h"
#include "scrollbarclicks.h"
#include "support/scriptedprompter.h"

namespace test_viewdrawing_cases {

namespace {

// The demo data as written, copied for every desk (the program writes into its folder).
const apptest::DemoWorld& Written() {
    static const apptest::DemoWorld world("viewdrawing_written");
    return world;
}

// The program started on the demo data: the main window, then the workspace restored as
// the program restores it when it starts.
struct StartedDesk {
    std::shared_ptr<apptest::DemoWorld> demo;
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* said = nullptr;  // owned by the main window
    MapChild* child = nullptr;

    // On demo data of its own.
    explicit StartedDesk(QSize size)
        : StartedDesk(std::make_shared<apptest::DemoWorld>("viewdrawing", Written()), size) {}
    // On the data (and the workspace) a program before it left.
    StartedDesk(std::shared_ptr<apptest::DemoWorld> world, QSize size) : demo(std::move(world)) {
        auto script = std::make_unique<TScriptedPrompter>();
        said = script.get();
        w = demo->StartWindow(std::move(script), size);
        if (!w) return;
        w->readMapSettings();
        if (!apptest::SpinUntil([this] { return !w->IsRestoringWorkspace() && w->loadThread == nullptr; })) return;
        const QList<QMdiSubWindow*> windows = w->mdiArea->subWindowList();
        if (windows.size() == 1) child = qobject_cast<MapChild*>(windows[0]->widget());
        Settle();
    }
    ~StartedDesk() {
        if (!w) return;
        w->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
        w.reset();
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    QAction* Act(const char* name) const { return w->ui.ActionByName(QLatin1String(name)); }
    QPoint Middle() const { return child->viewport()->rect().center(); }

    // A wheel turn over the viewport's middle: `delta` eighths of a degree, vertical or
    // (`across`) horizontal.
    void Wheel(int delta, Qt::KeyboardModifiers mods, bool across = false) {
        const QPointF at = Middle();
        const QPoint angle = across ? QPoint(delta, 0) : QPoint(0, delta);
        QWheelEvent e(at, child->viewport()->mapToGlobal(at.toPoint()), QPoint(), angle, Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(child->viewport(), &e);
        Settle();
    }
    void CtrlWheelIn() { Wheel(120, Qt::ControlModifier); }
    void CtrlWheelOut() { Wheel(-120, Qt::ControlModifier); }
    // Clicks on a part of a scroll bar, each where the bar lays the part out then.
    void ClickBar(QScrollBar* bar, QStyle::SubControl part, int times) {
        for (int i = 0; i < times; ++i) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, apptest::PartCentre(bar, part));
            Settle();
        }
    }
    // The handle pressed, dragged by `by` pixels along the bar and released there.
    void DragHandle(QScrollBar* bar, int by) {
        const QPoint from = apptest::PartCentre(bar, QStyle::SC_ScrollBarSlider);
        const QPoint to = from + (bar->orientation() == Qt::Horizontal ? QPoint(by, 0) : QPoint(0, by));
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(bar, from + (to - from) * step / 4);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
        Settle();
    }
    void Key(Qt::Key key, int times) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(child, key);
            Settle();
        }
    }
    // A zoom tool of the tool bar taken up and the map clicked at `at` (the viewport's
    // middle by default).
    void ZoomTool(const char* action, QPoint at = QPoint(-1, -1)) {
        Act(action)->trigger();
        QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, at.x() < 0 ? Middle() : at);
        Settle();
    }
    // "Выход": the workspace saved as the program ends.
    bool Exit() {
        if (!w->close() || w->WaitWorkspaceSaved() != 1) return false;
        w.reset();
        child = nullptr;
        return true;
    }
    QScrollBar* H() const { return child->horizontalScrollBar(); }
    QScrollBar* V() const { return child->verticalScrollBar(); }

    // The frame of the map window in the main window's window area.
    QMdiSubWindow* Frame() const { return qobject_cast<QMdiSubWindow*>(child->parentWidget()); }
    // The map window brought out of its maximised state into a frame of the given place
    // and size (the window it comes in as the program starts is maximised).
    void PutFrame(QRect place) {
        Frame()->showNormal();
        Frame()->setGeometry(place);
        Settle();
    }
    // The frame's bottom right corner pressed, dragged by `by` and released there.
    void DragFrameCorner(QPoint by) {
        QMdiSubWindow* frame = Frame();
        const QPoint from = frame->rect().bottomRight() - QPoint(1, 1);
        QTest::mouseMove(frame, from);
        QTest::mousePress(frame, Qt::LeftButton, {}, from);
        // The frame follows the mouse, so the mouse is where the corner goes.
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(frame, from + by * step / 4);
        QTest::mouseRelease(frame, Qt::LeftButton, {}, from + by);
        Settle();
    }
    // A double click on the frame's title bar, which maximises a window in a frame.
    void DoubleClickTitle() {
        QMdiSubWindow* frame = Frame();
        const QPoint title(frame->width() / 2, frame->style()->pixelMetric(QStyle::PM_TitleBarHeight) / 2);
        QTest::mouseMove(frame, title);
        QTest::mouseDClick(frame, Qt::LeftButton, {}, title);
        Settle();
    }
    // A command of the "Окно" menu clicked in the menu bar.
    void WindowCommand(const char* action) {
        ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, Act(action)));
        Settle();
    }
    // The main window made larger (or smaller), as the window system resizes it.
    void ResizeMain(QSize size) {
        w->resize(size);
        Settle();
    }
    // The main window made larger than the screen, so that the map window's view is
    // larger than the render buffer (the screen) the window's images were made for.
    void LargerThanScreen() {
        ResizeMain(QSize(1500, 1100));
        ASSERT_GT(child->viewport()->width(), RenderBufferSize().width());
        ASSERT_GT(child->viewport()->height(), RenderBufferSize().height());
    }
};

// What the viewport shows, as the user sees it.
QImage Shown(MapChild& v) {
    return v.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A fresh drawing of what the window shows: the maps of the window drawn anew by the map
// renderer, at the window's scale, in the window's order, over the scene area its render
// images cover (and over the view, where the view reaches past it), laid over the
// window's background and cut to the view. It is drawn over the same area as the
// window's images because two pictures of different extents differ in some pixels
// however right both are: the fill patterns of the forests start at each picture's
// corner, and the painter cuts a line one pixel wide (a sheet's frame) at the edge of
// the picture before it shades it, so that the shading along the line, a few levels of
// 255, follows from where the line was cut.
QImage FreshDrawing(MapChild& v) {
    QAdminMaps& maps = *v.adminMaps;
    const TParamMap* mainParam = maps.GetMainParamMap();
    const TImage* mainImage = maps.GetImageOfMap(maps.GetMainMap());
    const QSize port = v.viewport()->size();
    QPixmap out(port);
    out.fill(v.backgroundBrush->color());
    if (!mainParam || mainParam->PixelsPerUnit < 1e-12 || !mainImage || !mainImage->image)
        return out.toImage().convertToFormat(QImage::Format_RGB32);
    const double ppu = mainParam->PixelsPerUnit;
    const QPointF corner = v.mapToScene(QPoint(0, 0));
    const QRectF view(corner, QSizeF(port));
    const QRect area =
        QRectF(mainImage->rect.topLeft(), QSizeF(mainImage->image->size())).united(view).toAlignedRect();
    double x0 = 0.0, y0 = 0.0;
    v.SceneToMap(area.x(), area.y(), &x0, &y0);
    const double w = area.width(), h = area.height();
    QPainter painter(&out);
    // The window's display order: order byte 0 up, stack order within one.
    for (int order = 0; order <= maps.Count(); ++order)
        for (int i = 0; i < maps.Count(); ++i) {
            TObj* m = maps.GetMap(i);
            TParamMap* p = QAdminMaps::GetParamMap(m);
            if (!m || m->Order != order || m->Visible != 1 || !IsRenderable(m) || !p) continue;
            const TParamMap kept = *p;
            p->ScreenRect = TRectD(0.0, 0.0, w, h);
            p->VisibleRect = TRectD(x0, y0 - h / ppu, x0 + w / ppu, y0);
            p->SetScale(ppu);
            QImage drawn(area.size(), QImage::Format_ARGB32);
            drawn.fill(kRenderClearPixel);
            {
                QPainter mapPainter(&drawn);
                if (m->Type == kObjUserMap)
                    DefaultMapRenderer()->DrawUserMap(&mapPainter, m, kWindowDrawFlags, false, kWindowSignFactor);
                else
                    DefaultMapRenderer()->DrawMap(&mapPainter, m, kWindowDrawFlags, nullptr, kWindowSignFactor);
            }
            *p = kept;
            painter.drawImage(QPointF(area.topLeft()) - corner, drawn);
        }
    painter.end();
    return out.toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels that differ between the two pictures, and where.
struct Difference {
    int pixels = 0;
    QRect where;
};

Difference Compare(const QImage& a, const QImage& b) {
    Difference d;
    if (a.size() != b.size()) {
        d.pixels = -1;
        return d;
    }
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++d.pixels;
                d.where |= QRect(x, y, 1, 1);
            }
    return d;
}

// Pixels of the picture that are not the background: the map is there to compare.
int Inked(const QImage& image, QRgb background) {
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) ++inked;
    return inked;
}

// Expects what the window shows to be the fresh drawing of its view, pixel for pixel.
void ExpectWholeMap(MapChild& v) {
    const QImage shown = Shown(v);
    const QImage fresh = FreshDrawing(v);
    ASSERT_GT(Inked(fresh, QColor(v.backgroundBrush->color()).rgb()), shown.width() * shown.height() / 50);
    const Difference diff = Compare(shown, fresh);
    EXPECT_EQ(diff.pixels, 0) << "at 1:" << int(v.displayScale) * 100 << ", differing within " << diff.where.x()
                              << "," << diff.where.y() << " " << diff.where.width() << "x" << diff.where.height()
                              << " of the " << shown.width() << "x" << shown.height() << " view";
}

}  // namespace

// Each sequence from the program's start on the region; after it what the window shows
// is the fresh drawing of its view. On a view drawn with a visible rectangle of the
// region's shape (narrower than the render image), the part of the image beyond it stayed
// blank, cut by straight lines that are not sheet edges, and a zoom about the viewport's
// middle or a scroll into that part showed it; captions and settlements went missing
// there while contours were drawn.
TEST(ViewDrawing, EveryScrollAndZoomShowsTheWholeMap) {
    struct Case {
        const char* name;
        std::function<void(StartedDesk&)> act;
    };
    const Case cases[] = {
        {"Ctrl+wheel in", [](StartedDesk& d) { d.CtrlWheelIn(); }},
        {"Ctrl+wheel in, ten clicks on the left arrow",
         [](StartedDesk& d) {
             d.CtrlWheelIn();
             d.ClickBar(d.H(), QStyle::SC_ScrollBarSubLine, 10);
         }},
        {"Ctrl+wheel in, the wheel down and left",
         [](StartedDesk& d) {
             d.CtrlWheelIn();
             for (int i = 0; i < 3; ++i) d.Wheel(-120, Qt::NoModifier);
             for (int i = 0; i < 3; ++i) d.Wheel(120, Qt::NoModifier, true);
         }},
        {"Ctrl+wheel in, the horizontal handle dragged left",
         [](StartedDesk& d) {
             d.CtrlWheelIn();
             d.DragHandle(d.H(), -60);
         }},
        {"Ctrl+wheel in, the vertical handle dragged down",
         [](StartedDesk& d) {
             d.CtrlWheelIn();
             d.DragHandle(d.V(), 40);
         }},
        {"Ctrl+wheel in twice, ten clicks on the right arrow and nine on the down arrow",
         [](StartedDesk& d) {
             d.CtrlWheelIn();
             d.CtrlWheelIn();
             d.ClickBar(d.H(), QStyle::SC_ScrollBarAddLine, 10);
             d.ClickBar(d.V(), QStyle::SC_ScrollBarAddLine, 9);
         }},
        {"Ctrl+wheel in twice, both handles dragged to their ends",
         [](StartedDesk& d) {
             d.CtrlWheelIn();
             d.CtrlWheelIn();
             d.DragHandle(d.H(), d.H()->width());
             d.DragHandle(d.V(), d.V()->height());
             ASSERT_EQ(d.H()->value(), d.H()->maximum());
             ASSERT_EQ(d.V()->value(), d.V()->maximum());
         }},
        {"Ctrl+wheel in twice, page clicks right and up",
         [](StartedDesk& d) {
             d.CtrlWheelIn();
             d.CtrlWheelIn();
             d.ClickBar(d.H(), QStyle::SC_ScrollBarAddPage, 2);
             d.ClickBar(d.V(), QStyle::SC_ScrollBarSubPage, 1);
         }},
        {"Ctrl+wheel in, the arrow and page keys",
         [](StartedDesk& d) {
             d.CtrlWheelIn();
             d.Key(Qt::Key_Left, 6);
             d.Key(Qt::Key_PageDown, 1);
         }},
        {"\"Масштаб +\" clicked near a corner, then the left arrow",
         [](StartedDesk& d) {
             d.ZoomTool("scalePlusAct", d.child->viewport()->rect().topLeft() + QPoint(60, 60));
             d.ClickBar(d.H(), QStyle::SC_ScrollBarSubLine, 4);
         }},
        {"Ctrl+wheel in twice, then \"Масштаб -\"",
         [](StartedDesk& d) {
             d.CtrlWheelIn();
             d.CtrlWheelIn();
             d.ZoomTool("scaleMinusAct");
         }},
        {"Ctrl+wheel in twice, out once, up arrow",
         [](StartedDesk& d) {
             d.CtrlWheelIn();
             d.CtrlWheelIn();
             d.CtrlWheelOut();
             d.ClickBar(d.V(), QStyle::SC_ScrollBarSubLine, 5);
         }},
        {"Ctrl+wheel in, a user map created, a page click left",
         [](StartedDesk& d) {
             d.CtrlWheelIn();
             d.said->names.push_back(QFileInfo(d.demo->Region()).path() + QStringLiteral("/situation.ppc"));
             d.Act("CreateUserMapAct")->trigger();
             d.Settle();
             ASSERT_NE(d.child->adminMaps->GetUserMap(), nullptr);
             d.ClickBar(d.H(), QStyle::SC_ScrollBarSubPage, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Smaller than the render buffer (the screen), so that the view has room in it.
        StartedDesk d(QSize(720, 480));
        ASSERT_NE(d.child, nullptr);
        const QSize buffer = RenderBufferSize();
        ASSERT_LT(d.child->viewport()->width(), buffer.width());
        ASSERT_LT(d.child->viewport()->height(), buffer.height());
        const double start = d.child->displayScale;
        const QPointF startCorner = d.child->mapToScene(QPoint(0, 0));
        c.act(d);
        // Something happened: a zoom or a scroll.
        ASSERT_TRUE(d.child->displayScale != start || d.child->mapToScene(QPoint(0, 0)) != startCorner);
        ExpectWholeMap(*d.child);
    }
}

// Each sequence from the program's start on the region, in a main window of the size
// given, makes the map window's view larger; after it what the window shows is the fresh
// drawing of its view. The images stayed where the last scroll or zoom had drawn them:
// the view grown past them showed blank strips at its right and bottom until the next
// scroll, and a view larger than the render images (the main window larger than the
// screen) kept blank edges through every scroll and zoom.
TEST(ViewDrawing, EveryResizeShowsTheWholeMap) {
    struct Case {
        const char* name;
        QSize mainWindow;
        // What comes before: the view then is the one that grows.
        std::function<void(StartedDesk&)> before;
        std::function<void(StartedDesk&)> grow;
    };
    // The map window un-maximised into a frame smaller than the main window's window
    // area, the view zoomed in there and taken a page right and a page down, off the
    // middle of the area drawn around it.
    const auto smallFrameZoomedIn = [](StartedDesk& d) {
        d.PutFrame(QRect(QPoint(10, 10), QSize(250, 170)));
        d.CtrlWheelIn();
        d.ClickBar(d.H(), QStyle::SC_ScrollBarAddPage, 1);
        d.ClickBar(d.V(), QStyle::SC_ScrollBarAddPage, 1);
    };
    const auto zoomedIn = [](StartedDesk& d) { d.CtrlWheelIn(); };
    const auto asStarted = [](StartedDesk&) {};
    const Case cases[] = {
        {"the frame's corner dragged out", QSize(810, 700), smallFrameZoomedIn,
         [](StartedDesk& d) { d.DragFrameCorner(QPoint(520, 380)); }},
        {"a double click on the title bar maximises", QSize(810, 700), smallFrameZoomedIn,
         [](StartedDesk& d) {
             d.DoubleClickTitle();
             ASSERT_TRUE(d.Frame()->isMaximized());
         }},
        {"\"Упорядочить\"", QSize(810, 700), smallFrameZoomedIn,
         [](StartedDesk& d) { d.WindowCommand("tileAct"); }},
        {"\"Каскад\"", QSize(810, 700), smallFrameZoomedIn,
         [](StartedDesk& d) { d.WindowCommand("cascadeAct"); }},
        {"the main window made larger", QSize(720, 480), zoomedIn,
         [](StartedDesk& d) { d.ResizeMain(QSize(810, 700)); }},
        {"the main window made larger than the screen", QSize(720, 480), asStarted,
         [](StartedDesk& d) { d.LargerThanScreen(); }},
        {"the main window made larger than the screen, then arrows", QSize(720, 480), zoomedIn,
         [](StartedDesk& d) {
             d.LargerThanScreen();
             d.ClickBar(d.H(), QStyle::SC_ScrollBarAddLine, 6);
             d.ClickBar(d.V(), QStyle::SC_ScrollBarSubLine, 3);
         }},
        {"the main window made larger than the screen, then page clicks", QSize(720, 480), zoomedIn,
         [](StartedDesk& d) {
             d.LargerThanScreen();
             d.ClickBar(d.H(), QStyle::SC_ScrollBarSubPage, 1);
             d.ClickBar(d.V(), QStyle::SC_ScrollBarAddPage, 1);
         }},
        {"the main window made larger than the screen, then Ctrl+wheel in twice", QSize(720, 480), asStarted,
         [](StartedDesk& d) {
             d.LargerThanScreen();
             d.CtrlWheelIn();
             d.CtrlWheelIn();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartedDesk d(c.mainWindow);
        ASSERT_NE(d.child, nullptr);
        c.before(d);
        const QSize before = d.child->viewport()->size();
        c.grow(d);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_GT(d.child->viewport()->width(), before.width());
        ASSERT_GT(d.child->viewport()->height(), before.height());
        ExpectWholeMap(*d.child);
    }
}

// The program left after a zoom and a scroll, and started again: the window comes back
// at the view it was left at, drawn whole, from the pictures saved with the workspace
// or, where they are older than the sheets' files, from the files. Drawn from the files,
// the picture was placed at the scene's origin instead of where the saved view puts it:
// the window showed another part of the region, cut off, over a blank field. In a main
// window larger than the screen the pictures are larger than the render buffer; drawn
// from the files they are as large again, so that the view keeps its scale.
TEST(ViewDrawing, TheViewLeftComesBackWhole) {
    const struct Case {
        const char* name;
        bool picturesOlder;
        QSize mainWindow;
    } cases[] = {
        {"the pictures saved as the program ended", false, QSize(720, 480)},
        {"the pictures older than the sheets' files", true, QSize(720, 480)},
        {"the pictures saved, in a main window larger than the screen", false, QSize(1500, 1100)},
        {"the pictures older, in a main window larger than the screen", true, QSize(1500, 1100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto world = std::make_shared<apptest::DemoWorld>("viewdrawing_restart", Written());
        {
            // The program's first opening of the region restyles its sheets from the
            // classifier, the later ones do not: the runs compared come after it.
            StartedDesk first(world, c.mainWindow);
            ASSERT_NE(first.child, nullptr);
            ASSERT_TRUE(first.Exit());
        }
        QPointF left;
        double scale = 0.0;
        {
            StartedDesk d(world, c.mainWindow);
            ASSERT_NE(d.child, nullptr);
            d.CtrlWheelIn();
            d.ClickBar(d.H(), QStyle::SC_ScrollBarAddLine, 6);
            d.ClickBar(d.V(), QStyle::SC_ScrollBarAddLine, 4);
            left = d.child->mapToScene(QPoint(0, 0));
            scale = d.child->displayScale;
            ASSERT_TRUE(d.Exit());
        }
        if (c.picturesOlder) {
            const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
            const QFileInfoList pictures = QDir(world->folders.userDir).entryInfoList({"*.png", "*.PNG"}, QDir::Files);
            ASSERT_FALSE(pictures.isEmpty());
            for (const QFileInfo& picture : pictures) {
                QFile f(picture.filePath());
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
            }
        }
        StartedDesk again(world, c.mainWindow);
        ASSERT_NE(again.child, nullptr);
        EXPECT_DOUBLE_EQ(again.child->displayScale, scale);
        EXPECT_EQ(again.child->mapToScene(QPoint(0, 0)), left);
        ExpectWholeMap(*again.child);
    }
}

}  // namespace test_viewdrawing_cases
