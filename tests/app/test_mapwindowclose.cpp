// Closing map windows on the demo region after the user clicked a scroll bar that stands
// at its end (the click asks for a scroll that never comes): the window closed alone,
// with "Закрыть всё", and the whole program left with "Выход", as the program's own
// end destroys the main window. None of them may draw a map once the close has begun;
// the sanitizers of the checked build see any use of the freed classifier store.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "app/brevane.h"
#include "countingrenderer.h"
#include "demoworld.h"
#include "mapwindow/mapchild.h"
#include "menuclicks.h"
#include "scrollbarclicks.h"

namespace test_mapwindowclose_cases {

namespace {

using apptest::PartCentre;

// Clicks the page area after the handle until the bar stands at its end, then the arrow
// at that end once more, which moves nothing; false when the bar does not get there.
bool ClickPastTheEnd(QScrollBar* bar) {
    for (int i = 0; i < 200 && bar->value() < bar->maximum(); ++i) {
        const int before = bar->value();
        QTest::mouseClick(bar, Qt::LeftButton, {}, PartCentre(bar, QStyle::SC_ScrollBarAddPage));
        if (bar->value() == before) QTest::mouseClick(bar, Qt::LeftButton, {}, PartCentre(bar, QStyle::SC_ScrollBarAddLine));
    }
    if (bar->value() != bar->maximum()) return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, PartCentre(bar, QStyle::SC_ScrollBarAddLine));
    return bar->value() == bar->maximum();
}

enum class CloseBy { Window, All, Exit };

struct Case {
    const char* name;
    CloseBy how;
};

}  // namespace

// The region opened, the horizontal scroll bar clicked at its end, then the close: no
// map is drawn from then on, the window is gone, and under the checked build nothing
// reads freed memory (the main window deletes the classifier store its windows draw
// with before its child widgets go).
TEST(MapWindowClose, AScrollAskedForAtTheBarsEndDrawsNothingOnClose) {
    const Case cases[] = {
        {"Закрыть", CloseBy::Window},
        {"Закрыть всё", CloseBy::All},
        {"Выход", CloseBy::Exit},
    };
    apptest::DemoWorld world("mapwindowclose");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apptest::CountingRenderer counter;  // outlives the windows that draw with it
        auto w = world.StartWindow(nullptr, QSize(900, 700));
        ASSERT_NE(w, nullptr);
        MapChild* opened = apptest::OpenMap(*w, world.Region());
        ASSERT_NE(opened, nullptr);
        opened->SetRenderer(&counter);
        QPointer<MapChild> child(opened);
        QScrollBar* bar = child->horizontalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "the region fits the window: nothing to scroll";
        ASSERT_TRUE(ClickPastTheEnd(bar));
        const int drawnBefore = counter.calls;

        switch (c.how) {
            case CloseBy::Window:
                ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.closeAct));
                break;
            case CloseBy::All:
                ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.closeAllAct));
                break;
            case CloseBy::Exit: {
                // Any question on the way out is answered "Да".
                ASSERT_TRUE(apptest::ExitFromMenu(*w));
                // The program's end: the main window goes as the event loop returns, with
                // whatever windows it still holds.
                w.reset();
                break;
            }
        }
        if (w) {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(w->mdiArea->subWindowList().isEmpty());
        }
        EXPECT_TRUE(child.isNull()) << "the map window was not destroyed";
        EXPECT_EQ(counter.calls, drawnBefore) << "a map was drawn while its window closed";
    }
}

}  // namespace test_mapwindowclose_cases
