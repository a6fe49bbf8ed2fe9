// The search by name from the main window's menu, offscreen: the command opens the
// active window's dialog, a search fills the results window, "Показать" blinks the
// chosen objects and the report is saved.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "app/brevane.h"
#include "fixtures/f20sfixture.h"
#include "inspect/qsearchnamedialog.h"
#include "inspect/qsearchresult.h"
#include "mapwindow/mapchild.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

#include "appworld.h"
#include "demoworld.h"
#include "menuclicks.h"
#include "model/tvobj.h"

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

// "Поиск по наименованию" on the demo region as the user runs it: the command from the
// menu, the name typed, "Найти", a row of the results clicked, "Показать". The chosen
// object's first point comes to the middle of the map window, within two pixels: when
// the search found it alone and it already stood in view near the window's edge, and
// when it is one row of several. For the object nearest the region's edge the view
// scrolls as far as its scroll bars go: there it stays off the middle, towards that edge.
TEST(SearchByNameCommand, ShowCentresTheChosenObject) {
    apptest::DemoWorld world("search_show");
    auto w = world.StartWindow(std::make_unique<TScriptedPrompter>());
    ASSERT_NE(w, nullptr);
    MapChild* child = apptest::OpenMap(*w, world.Region());
    ASSERT_NE(child, nullptr);
    TScriptedPrompter prompter;
    child->prompter = &prompter;
    QScrollBar* across = child->horizontalScrollBar();
    QScrollBar* down = child->verticalScrollBar();

    auto search = [&](const QString& pattern) {
        ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.findNameAct));
        ASSERT_NE(child->searchNameDialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(child->searchNameDialog));
        QLineEdit* line = child->searchNameDialog->lineEditName;
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(line, Qt::Key_Delete);
        // Typed letter by letter (QTest's own typing knows only ASCII).
        for (const QChar ch : pattern) {
            QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(line, &press);
            QApplication::sendEvent(line, &release);
        }
        ASSERT_EQ(line->text(), pattern);
        QTest::mouseClick(child->searchNameDialog->pushButtonOK, Qt::LeftButton);
        ASSERT_NE(child->searchResult, nullptr);
        ASSERT_TRUE(child->searchResult->isVisible());
    };
    // The row of the found object of that name (the found list only grows, search
    // after search).
    auto rowOf = [&](const QString& name) {
        const QVector<TSearchRow>& rows = child->searchResult->model->Rows();
        for (int i = int(rows.size()) - 1; i >= 0; --i)
            if (rows[i].name == name) return i;
        return -1;
    };
    auto show = [&](int row) {
        QTableView* table = child->searchResult->tableWidget;
        const QModelIndex at = table->model()->index(row, 1);
        table->scrollTo(at);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(at).center());
        ASSERT_TRUE(table->selectionModel()->isRowSelected(row, QModelIndex()));
        QTest::mouseClick(child->searchResult->pushButtonFind, Qt::LeftButton);
        QApplication::processEvents();
    };
    // Where the found object's first point lies in the viewport.
    auto onScreen = [&](int row) {
        const TPnt p = static_cast<TVObj*>(child->foundObjs[row])->GetFirstPnt();
        double x = 0, y = 0;
        child->MapToScene(p.X, p.Y, &x, &y);
        return child->mapFromScene(QPointF(x, y));
    };
    // Puts the object a fifth of the view from its top-left corner.
    auto nearTheCorner = [&](int row) {
        const QPoint at = onScreen(row), corner = child->viewport()->rect().topLeft() + QPoint(
            child->viewport()->width() / 5, child->viewport()->height() / 5);
        across->setValue(across->value() + at.x() - corner.x());
        down->setValue(down->value() + at.y() - corner.y());
        QApplication::processEvents();
        const QPoint now = onScreen(row);
        ASSERT_TRUE(child->viewport()->rect().contains(now));
        ASSERT_GT((now - child->viewport()->rect().center()).manhattanLength(), 100);
    };
    // The middle of the view, as it is now.
    auto middleOfView = [&] { return child->viewport()->rect().center(); };

    const struct {
        const char* name;
        const char* pattern;
        const char* object;
        int results;  // at least
    } rows[] = {
        {"one result", "Никольское", "Никольское", 1},
        {"one row of several", "*ка", "Сосновка", 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const int before = int(child->foundObjs.size());
        search(QString::fromUtf8(r.pattern));
        ASSERT_GE(int(child->foundObjs.size()) - before, r.results);
        const int row = rowOf(QString::fromUtf8(r.object));
        ASSERT_GE(row, before);
        nearTheCorner(row);
        show(row);
        ASSERT_EQ(child->selectedObjs.size(), 1);
        const QPoint at = onScreen(row), middle = middleOfView();
        EXPECT_LE(std::abs(at.x() - middle.x()), 2) << at.x() << " against " << middle.x();
        EXPECT_LE(std::abs(at.y() - middle.y()), 2) << at.y() << " against " << middle.y();
    }

    {
        SCOPED_TRACE("near the region's west edge");
        const int before = int(child->foundObjs.size());
        search(QStringLiteral("*"));
        ASSERT_GT(int(child->foundObjs.size()), before);
        int west = -1;
        double westX = 0;
        for (int i = before; i < int(child->foundObjs.size()); ++i) {
            const double x = static_cast<TVObj*>(child->foundObjs[i])->GetFirstPnt().X;
            if (west < 0 || x < westX) {
                west = i;
                westX = x;
            }
        }
        show(west);
        // The scroll bar stops at its start: the object stands left of the middle, in view.
        EXPECT_EQ(across->value(), across->minimum());
        const QPoint at = onScreen(west), middle = middleOfView();
        EXPECT_LT(at.x(), middle.x() - 2);
        EXPECT_GE(at.x(), 0);
        EXPECT_LE(std::abs(at.y() - middle.y()), 2) << "centred across the edge";
    }
    child->prompter = nullptr;
}

}  // namespace test_search_cases
