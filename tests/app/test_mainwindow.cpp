// The main window's frame and form: menus, tool bars, actions, status bar, closing.

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/brevane.h"
#include "support/testapp.h"
#include "support/testsettings.h"
#include "support/testpaths.h"

namespace test_mainwindow_cases {

namespace {

// Gives one line per action: object name, text, shortcut, check state, icon mark. The three-string
// arg call fills %1 to %3 in one pass, and the later calls fill %4 and %5 in turn. A checkable,
// unchecked action with no shortcut and no icon comes out as "name|text||checkable|-".
QString Describe(QAction* a) {
    QString line = QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(a->objectName(), a->text(), a->shortcut().toString())
                       .arg(a->isCheckable() ? (a->isChecked() ? "checked" : "checkable") : "-")
                       .arg(a->icon().isNull() ? "-" : "icon");
    return line;
}

// Walks the menu depth first. The heading of a submenu is streamed into out while the arguments of
// the recursive call are built, so it stands above its entries, which are indented two spaces
// more.
void DumpMenu(QMenu* menu, const QString& indent, QStringList& out) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            out << indent + "----";
        else if (a->menu())
            DumpMenu(a->menu(), indent + "  ", out << indent + "> " + a->menu()->objectName() + "|" + a->text());
        else
            out << indent + Describe(a);
    }
}

// The whole visible form as text: menu bar, menus and tool bars in display order.
QStringList DumpForm(Brevane& w) {
    QStringList out;
    out << "title|" + w.windowTitle();
    for (QAction* top : w.ui.menuBar->actions()) {
        if (top->isSeparator()) {
            out << "----";
            continue;
        }
        // Every menu bar entry that is not a separator must own a menu, since the pointer is used
        // without a check.
        out << "> " + top->menu()->objectName() + "|" + top->text();
        if (top->menu() == w.ui.windowMenu) continue;  // rebuilt from the open windows
        DumpMenu(top->menu(), "  ", out);
    }
    for (QToolBar* tb : {w.ui.mainToolBar, w.ui.editItemsToolBar, w.ui.objectEditorToolBar}) {
        out << "toolbar " + tb->objectName() + "|" + tb->windowTitle();
        // A tool button placed on the bar as a widget has an action without text, so it is named
        // by its default action, which must be set. Ordinary actions also have a QToolButton, but
        // their text sends them to Describe.
        for (QAction* a : tb->actions()) {
            if (a->isSeparator())
                out << "  ----";
            else if (auto* button = qobject_cast<QToolButton*>(tb->widgetForAction(a)); button && !a->text().size())
                out << "  button " + button->defaultAction()->objectName();
            else
                out << "  " + Describe(a);
        }
    }
    return out;
}

TEST(MainWindow, FormMatchesGoldenTable) {
    TestApp();
    Brevane w;
    const QStringList dump = DumpForm(w);
    const QString golden = QString::fromStdString(testpaths::SourceDir() + "/data/mainwindow_form.txt");
    // With the variable set, the golden file is rewritten from the current form before it is read,
    // so that run compares the dump with itself.
    if (qEnvironmentVariableIsSet("TERVAN_UPDATE_GOLDEN")) {
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dump.join('\n').toUtf8() + '\n');
    }
    QFile f(golden);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << golden.toStdString();
    // The file ends with a newline, which would give an empty last part. Skipping empty parts
    // loses nothing else, because no dumped line is empty.
    const QStringList expected = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // Must stop the test on a difference, since the loop below indexes both lists by the size of
    // dump.
    ASSERT_EQ(dump.size(), expected.size());
    for (int i = 0; i < dump.size(); ++i) EXPECT_EQ(dump[i].toStdString(), expected[i].toStdString()) << "line " << i;
}

TEST(MainWindow, EveryActionExistsOnceAndEveryNamedSlotExists) {
    TestApp();
    Brevane w;
    int count = 0;
    const ActionSpec* specs = BrevaneClass::Actions(&count);
    // Pins the size of the action table: adding or removing an action means changing this number
    // as well as the golden file.
    EXPECT_EQ(count, 176);
    const QMetaObject* meta = w.metaObject();
    for (int i = 0; i < count; ++i) {
        QAction* a = w.ui.ActionByName(QLatin1String(specs[i].name));
        ASSERT_NE(a, nullptr) << specs[i].name;
        // The search covers all descendants of the window, so a second action with the same name
        // is caught wherever it hangs.
        EXPECT_EQ(w.findChildren<QAction*>(QLatin1String(specs[i].name)).size(), 1) << specs[i].name;
        if (!specs[i].slotList) continue;
        // A slotList holds signatures separated by ';'. Each is normalized first because
        // indexOfSlot compares text exactly, and it returns -1 for a slot the class does not have.
        for (const QByteArray& slot : QByteArray(specs[i].slotList).split(';'))
            EXPECT_GE(meta->indexOfSlot(QMetaObject::normalizedSignature(slot.constData())), 0) << slot.constData();
    }
}

TEST(MainWindow, InitialChecksAndCoordinateGroup) {
    TestApp();
    Brevane w;
    EXPECT_TRUE(w.ui.toolsAct->isChecked());
    EXPECT_TRUE(w.ui.statBarAct->isChecked());
    EXPECT_TRUE(w.ui.scaleItemAct->isChecked());
    EXPECT_TRUE(w.ui.geodCK42Act->isChecked());
    EXPECT_FALSE(w.ui.gausKrugAct->isChecked());
    EXPECT_FALSE(w.ui.DocumentAct->isChecked());
    // The two PZ-90 items are not checkable: choosing one leaves the mark where it was.
    w.ui.geodPZ90Act->trigger();
    EXPECT_TRUE(w.ui.geodCK42Act->isChecked());
    EXPECT_EQ(w.coordSystemGroup->actions().size(), 7);
    // isHidden tells whether the bar itself was hidden. isVisible would be false for every bar
    // here, because the window is never shown.
    EXPECT_TRUE(w.ui.objectEditorToolBar->isHidden());
    EXPECT_TRUE(w.ui.editItemsToolBar->isHidden());
    EXPECT_EQ(w.ui.identObjAct->shortcut().toString(), "Ctrl+A");
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("ТЕРВАН"));
    EXPECT_EQ(w.iconSize(), QSize(36, 36));
    EXPECT_EQ(w.ui.objectEditorToolBar->iconSize(), QSize(32, 32));
}

TEST(MainWindow, MainToolBarVisibilityFollowsItsAction) {
    TestApp();
    Brevane w;
    w.show();
    // Both directions are checked: first the bar moves the check mark of the action, then
    // triggering the action moves the bar.
    w.ui.mainToolBar->hide();
    EXPECT_FALSE(w.ui.toolsAct->isChecked());
    w.ui.mainToolBar->show();
    EXPECT_TRUE(w.ui.toolsAct->isChecked());
    w.ui.toolsAct->trigger();  // unchecks and calls updateTool()
    EXPECT_TRUE(w.ui.mainToolBar->isHidden());
}

TEST(MainWindow, StatusBarFields) {
    TestApp();
    Brevane w;
    // The padding is part of the expected text: 5 letters and 19 spaces make 24 characters.
    EXPECT_EQ(w.statusField0->text(), QString::fromUtf8("Готов") + QString(19, ' '));
    EXPECT_EQ(w.statusField4->text(), QString(13, ' '));
    EXPECT_EQ(w.statusField5->text(), " ");
    EXPECT_EQ(w.statusField1->text(), QString(16, ' '));
    EXPECT_EQ(w.statusField5->width(), 100);
    EXPECT_EQ(w.statusField1->width(), 120);
    EXPECT_EQ(w.statusField3->width(), 100);
    EXPECT_FALSE(w.ui.statusBar->isSizeGripEnabled());
    w.updateStatusBar("A", 0);
    w.updateStatusBar("B", 5);
    // Indexes 6 and -1 name none of the checked fields: fields 0 and 5 must still hold "A" and "B"
    // afterwards.
    w.updateStatusBar("C", 6);
    w.updateStatusBar("D", -1);
    EXPECT_EQ(w.statusField0->text(), "A");
    EXPECT_EQ(w.statusField5->text(), "B");
    EXPECT_TRUE(w.progressBar->isHidden());
    EXPECT_EQ(w.progressBar->parent(), w.ui.statusBar);
}

TEST(MainWindow, DocksStartHiddenAndTabified) {
    TestApp();
    Brevane w;
    for (QDockWidget* d : {w.layersDock, w.mapListDock, w.navigatorDock, w.specSituationDock}) {
        EXPECT_TRUE(d->isHidden());
        EXPECT_EQ(w.dockWidgetArea(d), Qt::RightDockWidgetArea);
    }
    EXPECT_EQ(w.layersDock->windowTitle(), QString::fromUtf8("Слои карты"));
    EXPECT_EQ(w.specSituationDock->windowTitle(), QString::fromUtf8("Спецобстановка"));
}

TEST(MainWindow, WindowMenuListsSubWindows) {
    TestApp();
    Brevane w;
    w.updateWindowMenu();
    // The fixed part takes indexes 0 to 6, so the first window's item is at 7, and two windows
    // give 9 entries.
    EXPECT_EQ(w.ui.windowMenu->actions().size(), 7);  // six actions and a separator
    auto* a = new QWidget;
    // The accessible name of the inner widget is what the menu shows after the running number.
    a->setAccessibleName("/maps/a.p06");
    auto* b = new QWidget;
    b->setAccessibleName("/maps/b.rag");
    QMdiSubWindow* first = w.mdiArea->addSubWindow(a);
    w.mdiArea->addSubWindow(b);
    w.show();
    first->show();
    w.mdiArea->subWindowList()[1]->show();
    w.updateWindowMenu();
    const QList<QAction*> items = w.ui.windowMenu->actions();
    ASSERT_EQ(items.size(), 9);
    EXPECT_EQ(items[7]->text(), "1 /maps/a.p06");
    EXPECT_EQ(items[8]->text(), "2 /maps/b.rag");
    items[7]->trigger();
    EXPECT_EQ(w.mdiArea->activeSubWindow(), first);
}

// Answers the close question with the given button text.
void AnswerCloseQuestion(const QString& button) {
    // Must be called before the close event is sent: the question blocks the sender, and the zero
    // timer then fires inside the box's own event loop. If no message box is up by then, the timer
    // is spent without effect.
    QTimer::singleShot(0, [button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        for (QAbstractButton* b : box->buttons())
            if (b->text() == button) b->click();
    });
}

TEST(MainWindow, CloseWithoutWindowsAsks) {
    TestApp();
    Brevane w;
    // A QCloseEvent starts out accepted, so the window has to ignore it explicitly for "Нет".
    // Sending the event directly, rather than calling close(), lets the test read that flag and
    // ask the same window again.
    QCloseEvent no;
    AnswerCloseQuestion(QString::fromUtf8("Нет"));
    QApplication::sendEvent(&w, &no);
    EXPECT_FALSE(no.isAccepted());
    QCloseEvent yes;
    AnswerCloseQuestion(QString::fromUtf8("Да"));
    QApplication::sendEvent(&w, &yes);
    EXPECT_TRUE(yes.isAccepted());
}

// Warnings Qt writes while the object lives.
struct QtWarnings {
    QtWarnings() {
        texts().clear();
        // Qt takes a plain function pointer here, so the lambda cannot capture, and the texts go
        // through a static list. Messages are not passed on to the previous handler while this one
        // is installed.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg) texts() << text;
        });
    }
    ~QtWarnings() { qInstallMessageHandler(previous); }
    // One list is shared by all instances and cleared by each constructor, so a nested instance
    // would wipe what the outer one had collected.
    static QStringList& texts() {
        static QStringList list;
        return list;
    }
    QtMessageHandler previous;
};

TEST(MainWindow, MovedDockComesBackAfterRestart) {
    TestApp();
    // The native settings store of this test alone: other tests close main windows too.
    QTemporaryDir store;
    // Has to come before the first window is built, so that both windows of this test use the same
    // fresh store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    {
        Brevane w;
        w.show();
        // saveState and restoreState identify docks and tool bars by object name, and Qt warns
        // about a nameless one when saving.
        for (QDockWidget* d : w.findChildren<QDockWidget*>()) EXPECT_FALSE(d->objectName().isEmpty());
        for (QToolBar* t : w.findChildren<QToolBar*>()) EXPECT_FALSE(t->objectName().isEmpty());
        w.addDockWidget(Qt::LeftDockWidgetArea, w.navigatorDock);
        w.navigatorDock->show();
        w.mapListDock->setFloating(true);
        // Installed just before the close, so that only messages from the closing itself are
        // collected.
        QtWarnings warnings;
        QCloseEvent close;
        AnswerCloseQuestion(QString::fromUtf8("Да"));
        QApplication::sendEvent(&w, &close);
        ASSERT_TRUE(close.isAccepted());
        EXPECT_TRUE(QtWarnings::texts().filter("saveState").isEmpty()) << QtWarnings::texts().join('\n').toStdString();
    }
    {
        // The first window is already destroyed here. Nothing but the constructor runs before the
        // checks, so it must restore the layout itself.
        Brevane w;
        EXPECT_EQ(w.dockWidgetArea(w.navigatorDock), Qt::LeftDockWidgetArea);
        EXPECT_TRUE(w.mapListDock->isFloating());
        EXPECT_EQ(w.dockWidgetArea(w.layersDock), Qt::RightDockWidgetArea);
        // Back at their places, hidden until a map window shows them.
        for (QDockWidget* d : {w.layersDock, w.mapListDock, w.navigatorDock, w.specSituationDock})
            EXPECT_TRUE(d->isHidden()) << d->objectName().toStdString();
    }
    // The path is set for the whole process, so it is pointed back at the common test folder for
    // later tests.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestSettingsFolder());
}

TEST(MainWindow, CloseWithWindowsClosesThemWithoutAsking) {
    TestApp();
    Brevane w;
    w.show();
    // No answer is prepared, so a question appearing here would hold the test up instead of being
    // clicked away.
    w.mdiArea->addSubWindow(new QWidget)->show();
    QCloseEvent e;
    QApplication::sendEvent(&w, &e);
    EXPECT_TRUE(e.isAccepted());
    EXPECT_TRUE(w.mdiArea->subWindowList().isEmpty());
}

TEST(MainWindow, StatusBarPressesAreConsumed) {
    TestApp();
    Brevane w;
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    // The filter is called directly with the status bar as the watched object. True means the
    // event goes no further, and the Enter event below must pass through.
    EXPECT_TRUE(w.eventFilter(w.ui.statusBar, &right));
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    EXPECT_TRUE(w.eventFilter(w.ui.statusBar, &left));
    QEvent other(QEvent::Enter);
    EXPECT_FALSE(w.eventFilter(w.ui.statusBar, &other));
}

}  // namespace

}  // namespace test_mainwindow_cases
