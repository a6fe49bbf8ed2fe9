// The search by name from the main window's menu, offscreen: the command opens the
// active window's dialog, a search fills the results window, "Показать" blinks the
// chosen objects and the report is saved.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "app/brevane.h"
#include "fixtures/f20sfixture.h"
#include "inspect/qsearchnamedialog.h"
#include "inspect/qsearchresult.h"
#include "mapwindow/mapchild.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

#include "appworld.h"

namespace test_search_cases {

TEST(SearchByNameCommand, EndToEndFromTheMenu) {
    TestApp();
    apptest::AppWorld world;
    QDir().mkpath(world.dir.filePath("maps"));
    const QString sheet = QString::fromStdString(
        fixtures::WriteF20SSheet(fixtures::SampleSheet(apptest::Std(world.dir.filePath("maps")), "N3701", 0, 0))
            .Passport);
    auto w = world.StartWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(apptest::LoadMap(*w, sheet));
    auto* child = qobject_cast<MapChild*>(w->mdiArea->subWindowList().last()->widget());
    ASSERT_NE(child, nullptr);
    TScriptedPrompter prompter;
    child->prompter = &prompter;

    w->ui.findNameAct->trigger();
    ASSERT_NE(child->searchNameDialog, nullptr);
    EXPECT_TRUE(child->searchNameDialog->isVisible());
    child->searchNameDialog->lineEditName->setText(QStringLiteral("*"));
    child->searchNameDialog->pushButtonOK->click();

    // The point "Колодец" and the line "A1" (in the order of their planes); captions, other texts and the deleted line
    // are not found.
    QSearchResult* result = child->searchResult;
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->model->rowCount(), 2);
    QStringList names{result->model->Rows()[0].name, result->model->Rows()[1].name};
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("A1"), QStringLiteral("Колодец")})) << "in plane order";

    result->pushButtonOnOff->click();
    result->pushButtonFind->click();
    EXPECT_EQ(child->selectedObjs.size(), 2);
    EXPECT_TRUE(child->blinkTimer.isActive());

    const QString report = world.dir.filePath("maps/found.html");
    prompter.names = {report};
    result->pushButtonSave->click();
    EXPECT_TRUE(QFile::exists(report));
    EXPECT_EQ(prompter.lastProposed, world.dir.filePath("maps/Search_Result.html"));
}

// The results window comes up beside the main window: no window of the program goes to
// the minimised state (a minimised dialog takes its main window along under several
// window managers), and the search dialog comes back with the command.
TEST(SearchByNameCommand, ResultsLeaveTheMainWindowAsItWas) {
    TestApp();
    apptest::AppWorld world;
    QDir().mkpath(world.dir.filePath("maps"));
    const QString sheet = QString::fromStdString(
        fixtures::WriteF20SSheet(
            fixtures::SampleSheet(apptest::Std(world.dir.filePath("maps")), "N3701", 0, 0))
            .Passport);
    auto w = world.StartWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(apptest::LoadMap(*w, sheet));
    auto* child = qobject_cast<MapChild*>(w->mdiArea->subWindowList().last()->widget());
    ASSERT_NE(child, nullptr);
    TScriptedPrompter prompter;
    child->prompter = &prompter;
    const Qt::WindowStates before = w->windowState();

    w->ui.findNameAct->trigger();
    child->searchNameDialog->lineEditName->setText(QStringLiteral("A1"));
    child->searchNameDialog->pushButtonOK->click();
    ASSERT_NE(child->searchResult, nullptr);
    EXPECT_TRUE(child->searchResult->isVisible());
    EXPECT_EQ(w->windowState(), before);
    EXPECT_TRUE(w->isVisible());
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top->isMinimized()) << top->metaObject()->className();
    EXPECT_FALSE(child->searchNameDialog->isMinimized());

    w->ui.findNameAct->trigger();
    EXPECT_TRUE(child->searchNameDialog->isVisible());
    EXPECT_FALSE(child->searchNameDialog->isMinimized());
    child->prompter = nullptr;
}

}  // namespace test_search_cases
