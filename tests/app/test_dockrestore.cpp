// The map-list dock open when the workspace is saved comes back, checked, with the
// workspace.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QSettings>

#include "desk.h"

namespace test_dockrestore_cases {

using desk::Desk;

TEST(DockRestore, MapListDockComesBackWithTheWorkspace) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Open(d.sheet), nullptr);
    d.Act("windowLayersAct")->trigger();
    ASSERT_TRUE(d.w->mapListDock->isVisible());
    // The last opened map is not the one looked for: the window saved in front is.
    QSettings(d.w->settingsPath, QSettings::IniFormat).setValue("NameMap", "NoMap");
    ASSERT_TRUE(d.w->close());

    auto again = d.world.StartWindow(std::make_unique<TScriptedPrompter>());
    ASSERT_NE(again, nullptr);
    again->readMapSettings();
    ASSERT_TRUE(
        apptest::SpinUntil([&] { return !again->IsRestoringWorkspace() && again->loadThread == nullptr; }));
    QApplication::processEvents();
    EXPECT_EQ(again->mdiArea->subWindowList().size(), 1);
    EXPECT_TRUE(again->mapListDock->isVisible());
    EXPECT_TRUE(again->ui.windowLayersAct->isChecked());
    EXPECT_FALSE(again->layersDock->isVisible());
    again->mdiArea->closeAllSubWindows();
}

}  // namespace test_dockrestore_cases
