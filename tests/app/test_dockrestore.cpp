// The map-list dock open when the workspace is saved comes back, checked, with the
// workspace; a panel floating at "Выход" comes back floating where it was.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

#include "desk.h"
#include "menuclicks.h"

namespace test_dockrestore_cases {

using desk::Desk;

// The program started again over the desk's folders, its workspace restored; null when
// it does not start or the restore does not end.
std::unique_ptr<Brevane> StartAgain(Desk& d) {
    return d.world.StartRestored(std::make_unique<TScriptedPrompter>());
}

TEST(DockRestore, MapListDockComesBackWithTheWorkspace) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Open(d.sheet), nullptr);
    d.Act("windowLayersAct")->trigger();
    ASSERT_TRUE(d.w->mapListDock->isVisible());
    // The last opened map is not the one looked for: the window saved in front is.
    QSettings(d.w->settingsPath, QSettings::IniFormat).setValue("NameMap", "NoMap");
    ASSERT_TRUE(d.w->close());

    auto again = StartAgain(d);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mdiArea->subWindowList().size(), 1);
    EXPECT_TRUE(again->mapListDock->isVisible());
    EXPECT_TRUE(again->ui.windowLayersAct->isChecked());
    EXPECT_FALSE(again->layersDock->isVisible());
    again->mdiArea->closeAllSubWindows();
}

// The panel switched on from the "Вид" menu and made to float by a double click on its
// title, put aside; "Выход", and the next start brings it back checked, floating, at the
// same place and size.
TEST(DockRestore, AFloatingPanelComesBackFloatingWhereItWas) {
    struct Case {
        const char* name;
        const char* action;
        QDockWidget* Brevane::*dock;
    } cases[] = {
        {"Навигатор", "navigatorAct", &Brevane::navigatorDock},
        {"Слои карты", "layersAct", &Brevane::layersDock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        ASSERT_NE(d.Open(d.sheet), nullptr);
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act(c.action)));
        QDockWidget* dock = d.w.get()->*c.dock;
        ASSERT_TRUE(apptest::SpinUntil([&] { return dock->isVisible(); }, 5000));
        QTest::mouseDClick(dock, Qt::LeftButton, {}, QPoint(12, 6));
        ASSERT_TRUE(apptest::SpinUntil([&] { return dock->isFloating() && dock->isVisible(); }, 5000));
        // Dragged and sized to a place of its own on the screen.
        dock->setGeometry(QRect(QPoint(120, 90), QSize(220, 300)));
        QApplication::processEvents();
        const QRect place = dock->geometry();
        QSettings(d.w->settingsPath, QSettings::IniFormat).setValue("NameMap", "NoMap");
        ASSERT_TRUE(apptest::ExitFromMenu(*d.w));
        d.w.reset();

        auto again = StartAgain(d);
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(again->mdiArea->subWindowList().size(), 1);
        QDockWidget* back = again.get()->*c.dock;
        EXPECT_TRUE(again->ui.ActionByName(QLatin1String(c.action))->isChecked());
        EXPECT_TRUE(back->isVisible());
        EXPECT_TRUE(back->isFloating());
        EXPECT_EQ(back->geometry(), place);
        again->mdiArea->closeAllSubWindows();
    }
}

}  // namespace test_dockrestore_cases
