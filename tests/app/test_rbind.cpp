// Opening the raster-map binding dialog through the main window: the two refusals, one
// dialog at a time, and every way of closing it leaving the main window's guard empty.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "app/brevane.h"
#include "mapwindow/mapchild.h"
#include "raster/imimage.h"
#include "raster/ui/qaddreppoint.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

#include "appworld.h"

namespace test_rbind_cases {

namespace {

using apptest::SpinUntil;

// Runs the deletions that deleteLater posted (the tests run no event loop of their own).
bool DeletionsRun(const std::function<bool()>& done) {
    return SpinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return done();
    }, 20000);
}

struct World : apptest::AppWorld {
    QString raster;
    World() {
        raster = dir.filePath("sheet.tif");
        auto im = ImImageCreate(40, 30, kImGray);
        ImFileSave(raster, "TIFF", *im);
    }
};

// A raster window on the file, made as "Открыть снимок" makes it.
MapChild* OpenRasterWindow(Brevane& w, const QString& file) {
    MapChild* child = w.CreateMapChild();
    if (!child) return nullptr;
    child->prompter = w.Prompter();
    if (!child->OpenRastrForBinding(file, w.resourceStore)) return nullptr;
    w.ShowRastrWindow(child, file);
    return child;
}

}  // namespace

TEST(BindingRastrMap, RefusalsAndOneDialogAtATime) {
    TestApp();
    World world;
    auto prompter = std::make_unique<TScriptedPrompter>();
    TScriptedPrompter* script = prompter.get();
    auto w = world.StartWindow(std::move(prompter));
    ASSERT_TRUE(w);

    // No raster opened.
    w->ui.bindingRastrAct->trigger();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].title, QString("ТЕРВАН"));
    EXPECT_EQ(script->shown[0].text, QString("Нет открытого снимка"));
    EXPECT_TRUE(w->repPointDialog.isNull());

    // A raster remembered whose window is gone.
    MapChild* child = OpenRasterWindow(*w, world.raster);
    ASSERT_TRUE(child);
    w->ui.bindingRastrAct->setChecked(true);
    w->rastrFileName = world.dir.filePath("other.tif");
    w->bindingRastrMap();
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[1].text, QString("Нет открытого растра"));
    EXPECT_FALSE(w->ui.bindingRastrAct->isChecked());
    EXPECT_TRUE(w->repPointDialog.isNull());

    // The raster window: the dialog opens on its raster, once.
    w->rastrFileName = world.raster;
    w->bindingRastrMap();
    ASSERT_FALSE(w->repPointDialog.isNull());
    QAddRepPoint* dialog = w->repPointDialog.data();
    EXPECT_EQ(dialog->windowTitle(), QString("Привязка по рамке карты"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->itcFileName, world.dir.filePath("sheet.itc"));
    EXPECT_NE(dialog->rastrMap, nullptr);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    w->bindingRastrMap();
    EXPECT_EQ(w->repPointDialog.data(), dialog);
    EXPECT_EQ(w->findChildren<QAddRepPoint*>().size(), 1);
    EXPECT_EQ(script->shown.size(), 2u);

    // The raster window closed under the dialog leaves it no node.
    w->mdiArea->closeAllSubWindows();
    ASSERT_TRUE(DeletionsRun([&] { return w->findChildren<MapChild*>().isEmpty(); }));
    ASSERT_FALSE(w->repPointDialog.isNull());
    EXPECT_EQ(w->repPointDialog->rastrMap, nullptr);
    w->repPointDialog->ui.pushButton_Close->click();
    EXPECT_TRUE(w->repPointDialog.isNull());
    ASSERT_TRUE(DeletionsRun([&] { return w->findChildren<QAddRepPoint*>().isEmpty(); }));
}

TEST(BindingRastrMap, EveryWayOfClosingEmptiesTheGuard) {
    TestApp();
    World world;
    auto w = world.StartWindow(std::make_unique<TScriptedPrompter>());
    ASSERT_TRUE(w);
    ASSERT_TRUE(OpenRasterWindow(*w, world.raster));
    const struct {
        const char* name;
        std::function<void(QAddRepPoint&)> close;
    } ways[] = {
        {"button", [](QAddRepPoint& d) { d.ui.pushButton_Close->click(); }},
        {"title bar", [](QAddRepPoint& d) { d.close(); }},
        {"escape", [](QAddRepPoint& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        w->bindingRastrMap();
        ASSERT_FALSE(w->repPointDialog.isNull());
        QPointer<QAddRepPoint> dialog = w->repPointDialog;
        int ends = 0;
        QObject::connect(dialog.data(), &QAddRepPoint::mySignalEnd, [&] { ++ends; });
        w->ui.bindingRastrAct->setChecked(true);
        way.close(*dialog);
        EXPECT_TRUE(w->repPointDialog.isNull());
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(w->ui.bindingRastrAct->isChecked());
        // Released once the events have run, and a new command opens a new dialog.
        ASSERT_TRUE(DeletionsRun([&] { return dialog.isNull(); }));
    }
    w->bindingRastrMap();
    EXPECT_FALSE(w->repPointDialog.isNull());
}

}  // namespace test_rbind_cases
