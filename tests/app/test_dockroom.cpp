// "Слои карты" and "Список карт" open together share one tabbed place on the right: the
// dock in front has room to be read and used, both at the window's first size and on a
// large screen, and the other is one tab away with the same room.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QPushButton>
#include <QTabBar>

#include "desk.h"

namespace test_dockroom_cases {

using desk::Desk;

namespace {

// Whether a dock is in front and its contents have at least the given room.
void ExpectUsable(QDockWidget* dock, int minWidth, int minHeight, const char* at) {
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible()) << at << " " << dock->objectName().toStdString();
    QWidget* contents = dock->widget();
    ASSERT_NE(contents, nullptr);
    EXPECT_TRUE(contents->isVisible()) << at << " " << dock->objectName().toStdString();
    EXPECT_GE(contents->width(), minWidth) << at << " " << dock->objectName().toStdString();
    EXPECT_GE(contents->height(), minHeight) << at << " " << dock->objectName().toStdString();
    // Every button shows its whole text inside the dock.
    for (QPushButton* b : contents->findChildren<QPushButton*>()) {
        if (!b->isVisible()) continue;
        const QRect inDock(b->mapTo(dock, QPoint(0, 0)), b->size());
        EXPECT_GE(b->width(), b->minimumSizeHint().width()) << at << " " << b->text().toStdString();
        EXPECT_LE(inDock.right(), dock->width()) << at << " " << b->text().toStdString();
    }
}

// The tab of a dock in the main window's dock tab bars.
bool RaiseByTab(Brevane& w, QDockWidget* dock) {
    for (QTabBar* bar : w.findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == dock->windowTitle() && bar->isVisible()) {
                bar->setCurrentIndex(i);
                QApplication::processEvents();
                return true;
            }
    return false;
}

}  // namespace

TEST(DockRoom, LayersAndMapListOpenTogetherAreBothUsable) {
    const struct {
        int width, height;
        const char* at;
    } sizes[] = {{792, 600, "first size"}, {1600, 1000, "1600 x 1000"}};
    for (const auto& s : sizes) {
        Desk d(s.width, s.height);
        ASSERT_NE(d.w, nullptr);
        ASSERT_NE(d.Open(d.sheet), nullptr);
        Brevane& w = *d.w;
        d.Act("layersAct")->trigger();
        d.Act("windowLayersAct")->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(w.ui.layersAct->isChecked()) << s.at;
        ASSERT_TRUE(w.ui.windowLayersAct->isChecked()) << s.at;

        // One place, two tabs: the one opened last in front.
        EXPECT_EQ(w.dockWidgetArea(w.layersDock), Qt::RightDockWidgetArea) << s.at;
        EXPECT_EQ(w.dockWidgetArea(w.mapListDock), Qt::RightDockWidgetArea) << s.at;
        EXPECT_TRUE(w.tabifiedDockWidgets(w.layersDock).contains(w.mapListDock)) << s.at;
        // The room a layer tree and the map table need: a readable column and rows.
        const int minWidth = 220, minHeight = s.height / 2;
        ExpectUsable(w.mapListDock, minWidth, minHeight, s.at);
        // The map window keeps the larger share of the width.
        EXPECT_GE(w.mdiArea->width(), w.mapListDock->width()) << s.at;

        ASSERT_TRUE(RaiseByTab(w, w.layersDock)) << s.at;
        ExpectUsable(w.layersDock, minWidth, minHeight, s.at);
        ASSERT_TRUE(RaiseByTab(w, w.mapListDock)) << s.at;
        ExpectUsable(w.mapListDock, minWidth, minHeight, s.at);
    }
}

}  // namespace test_dockroom_cases
