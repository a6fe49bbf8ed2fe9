// A map window that holds a region added to it besides its main map, saved with the
// workspace and brought back on the next start: the added region comes again into its
// window, drawn, in its place in the map list and shown or hidden as it was.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <memory>
#include <string>
#include <vector>

#include "app/brevane.h"
#include "inspect/windowlayer.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/tobj.h"
#include "regions/tcreatpasportreg.h"
#include "support/scriptedprompter.h"

#include "appworld.h"
#include "demoworld.h"
#include "filedialoganswers.h"
#include "menuclicks.h"

namespace test_workspace_added_cases {

namespace {

using apptest::SpinUntil;

// The file names of the rows of the map-list dock, top row first.
QStringList Rows(Brevane& w) {
    QStringList out;
    QTableWidget* table = w.mapList->layerWidget;
    for (int row = 0; row < table->rowCount(); ++row)
        if (QTableWidgetItem* item = table->item(row, 1)) out << item->text().section(QLatin1Char('('), 0, 0);
    return out;
}

// Whether each map of the window's stack is shown, bottom first.
std::vector<int> Shown(MapChild* child) {
    std::vector<int> out;
    for (TObj* map : child->adminMaps->maps) out.push_back(map ? map->Visible : -1);
    return out;
}

// A left click, then a right click with its context menu and the entry `entry`, on the
// name of a row of the map-list dock.
void RowCommand(Brevane& w, int row, const QString& entry) {
    QTableWidget* table = w.mapList->layerWidget;
    const QPoint at = table->visualItemRect(table->item(row, 1)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    apptest::ContextCommand(table->viewport(), at, entry);
}

// Pixels of an image that are neither transparent nor white.
int Ink(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qAlpha(c) > 0 && (c & 0xFFFFFF) != 0xFFFFFF) ++n;
        }
    return n;
}

bool RestoreDone(Brevane& w) {
    return SpinUntil([&] { return !w.IsRestoringWorkspace() && w.loadThread == nullptr; });
}

}  // namespace

TEST(WorkspaceAddedRegion, ComesBackInItsWindowAsItWasShown) {
    apptest::DemoWorld world("ws_added");
    ASSERT_TRUE(world.demo.ok);
    // The main map: a region of the first demo sheet, made as "Создать район" makes one.
    const QString one = QFileInfo(QString::fromStdString(world.demo.sheets[0])).absolutePath() + "/one.rag";
    {
        TScriptedPrompter user;
        user.nameLists.push_back({QString::fromStdString(world.demo.sheets[0])});
        user.names.push_back(one);
        TCreatPasportReg creator(QString::fromStdString(world.dir.Path() + "/creating.ini"), &user, nullptr);
        creator.CreateReg();
        ASSERT_TRUE(QFileInfo::exists(one));
    }
    const QString region = world.Region();
    QString scale;
    {
        auto script = std::make_unique<TScriptedPrompter>();
        TScriptedPrompter* said = script.get();
        auto w = world.StartWindow(std::move(script));
        ASSERT_NE(w, nullptr);
        MapChild* child = apptest::OpenMap(*w, one);
        ASSERT_NE(child, nullptr);
        // "Карту..." of the object editor's tool bar, shown from the "Вид" menu unless the
        // window's last state showed it.
        const bool editorShown = w->ui.objectEditorToolBar->isVisible();
        if (!editorShown) ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.objectEditorAct));
        ASSERT_TRUE(w->ui.objectEditorToolBar->isVisible());
        {
            apptest::FileDialogAnswers answers({region});
            QTest::mouseClick(w->ui.objectEditorToolBar->widgetForAction(w->ui.addMapAct), Qt::LeftButton);
            ASSERT_TRUE(SpinUntil([&] { return w->loadThread == nullptr && child->adminMaps->Count() == 2; }));
        }
        // In the map list (the added region comes first, the main map hidden under it):
        // the main map shown again by its eye and moved up above the region.
        ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.windowLayersAct));
        ASSERT_TRUE(SpinUntil([&] { return w->mapList->layerWidget->rowCount() == 2; }));
        ASSERT_EQ(Rows(*w), (QStringList{"region.rag", "one.rag"}));
        ASSERT_EQ(Shown(child), (std::vector<int>{1, 0}));
        QTableWidget* table = w->mapList->layerWidget;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(1, 0)).center());
        RowCommand(*w, 1, QString::fromUtf8("Переместить вверх"));
        ASSERT_TRUE(SpinUntil([&] { return Rows(*w) == QStringList{"one.rag", "region.rag"}; }));
        ASSERT_EQ(Shown(child), (std::vector<int>{1, 1}));
        scale = w->statusField5->text();
        EXPECT_TRUE(said->shown.empty());
        // The tool bar goes as it came: the window keeps its tool bars for the next start.
        if (!editorShown) ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.objectEditorAct));
        EXPECT_TRUE(w->close());  // closing with windows open saves the workspace
        ASSERT_EQ(w->WaitWorkspaceSaved(), 1);
    }

    struct Case {
        const char* name;
        bool regionThere;
        QStringList rows;
    };
    const Case cases[] = {
        {"the added region back in its window", true, {"one.rag", "region.rag"}},
        {"its passport gone: told, the window comes all the same", false, {"one.rag"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.regionThere) ASSERT_TRUE(QFile::rename(region, region + ".away"));
        auto script = std::make_unique<TScriptedPrompter>();
        TScriptedPrompter* said = script.get();
        auto w = world.StartWindow(std::move(script));
        ASSERT_NE(w, nullptr);
        w->readMapSettings();
        ASSERT_TRUE(RestoreDone(*w));
        QApplication::processEvents();
        ASSERT_EQ(w->mdiArea->subWindowList().size(), 1);
        auto* child = qobject_cast<MapChild*>(w->mdiArea->subWindowList()[0]->widget());
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->accessibleName(), QFileInfo(one).canonicalFilePath());
        ASSERT_TRUE(SpinUntil([&] { return w->mapList->isVisible(); }));
        EXPECT_EQ(Rows(*w), c.rows);
        EXPECT_EQ(Shown(child), std::vector<int>(size_t(c.rows.size()), 1));
        if (c.regionThere) {
            EXPECT_TRUE(said->shown.empty()) << said->shown.front().text.toStdString();
            // Drawn: its picture in the window, and the window shows it at the saved scale.
            const TImage* image = child->adminMaps->GetImage(1);
            ASSERT_TRUE(image && image->image);
            EXPECT_GT(Ink(*image->image), 10000);
            EXPECT_EQ(w->statusField5->text(), scale);
        } else {
            ASSERT_EQ(said->shown.size(), 1u);
            EXPECT_TRUE(said->shown[0].text.contains(region)) << said->shown[0].text.toStdString();
        }
        for (QMdiSubWindow* sub : w->mdiArea->subWindowList())
            if (auto* m = qobject_cast<MapChild*>(sub->widget())) m->prompter = nullptr;
        w->mdiArea->closeAllSubWindows();
    }
    QFile::rename(region + ".away", region);
}

}  // namespace test_workspace_added_cases
