// The help launcher with a stand-in viewer, and with none; the about box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "app/aboutdialog.h"
#include "app/brevane.h"
#include "app/thelpassistant.h"
#include "appworld.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

#include <QTest>
#include <csignal>

namespace test_help_cases {

namespace {

// A viewer that records its arguments, its process number and every command line it is
// sent; and the help collection it is started with.
QString WriteFakeViewer(const QTemporaryDir& dir) {
    const QString path = dir.filePath("assistant");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n"
            "echo $$ >> \"$(dirname \"$0\")/pids.txt\"\n"
            "echo \"$@\" >> \"$(dirname \"$0\")/args.txt\"\n"
            "while IFS= read -r line; do echo \"$line\" >> \"$(dirname \"$0\")/commands.txt\"; done\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile collection(dir.filePath("helpTERVAN_2016.qhc"));
    collection.open(QIODevice::WriteOnly);
    return path;
}

// Whether a process has ended (gone, or a zombie not yet collected by its parent).
bool ProcessEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

QByteArray WaitForFile(const QString& path, int lines) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            QByteArray all = f.readAll();
            if (all.count('\n') >= lines) return all;
        }
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return QByteArray();
}

TEST(HelpLauncher, StartsOnceAndSendsOneLinePerPage) {
    TestApp();
    QTemporaryDir dir;
    const QString viewer = WriteFakeViewer(dir);
    {
        THelpAssistant help(viewer, dir.filePath("helpTERVAN_2016.qhc"));
        help.ShowDocumentation("qthelp://tervan/doc/index.html");
        help.ShowDocumentation("qthelp://tervan/doc/3_19.html");
        const QByteArray commands = WaitForFile(dir.filePath("commands.txt"), 2);
        const QList<QByteArray> lines = commands.split('\n');
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], "hide bookmarks;hide search;register " + dir.filePath("helpTERVAN.qch").toUtf8() +
                                ";SetSource qthelp://tervan/doc/index.html");
        EXPECT_TRUE(lines[1].endsWith("SetSource qthelp://tervan/doc/3_19.html"));
        const QByteArray args = WaitForFile(dir.filePath("args.txt"), 1);
        EXPECT_EQ(args, "-collectionFile " + dir.filePath("helpTERVAN_2016.qhc").toUtf8() + " -enableRemoteControl\n");
    }  // the destructor ends the viewer
}

TEST(HelpLauncher, MissingViewerIsReportedAndNothingSent) {
    TestApp();
    QTemporaryDir dir;
    THelpAssistant help(dir.filePath("no-such-viewer"), dir.filePath("c.qhc"));
    QString title, text;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    EXPECT_FALSE(help.StartAssistant());
    EXPECT_EQ(title, "Simple Text Viewer");
    EXPECT_EQ(text, "Unable to launch Qt Assistant (" + dir.filePath("no-such-viewer") + ")");
}

// The help keys of the main window as the user presses them: F1 starts the viewer with
// the start page; the viewer closed by the user, Ctrl+F1 at once starts it again with the
// page of hot keys (the viewer's end not yet seen by the window); without the help
// collection F1 says so and starts nothing.
TEST(HelpLauncher, MainWindowKeysAfterTheViewerWasClosed) {
    TestApp();
    apptest::AppWorld world;
    auto w = world.StartWindow(std::make_unique<TScriptedPrompter>());
    ASSERT_NE(w, nullptr);
    QApplication::setActiveWindow(w.get());
    QTemporaryDir dir;
    const QString viewer = WriteFakeViewer(dir);
    delete w->helpAssistant;
    w->helpAssistant = new THelpAssistant(viewer, dir.filePath("helpTERVAN_2016.qhc"));

    QTest::keyClick(w.get(), Qt::Key_F1);
    QByteArray commands = WaitForFile(dir.filePath("commands.txt"), 1);
    ASSERT_TRUE(commands.endsWith("SetSource qthelp://tervan/doc/index.html\n")) << commands.toStdString();
    const QByteArray pids = WaitForFile(dir.filePath("pids.txt"), 1);
    const qint64 first = pids.trimmed().toLongLong();
    ASSERT_GT(first, 0);

    // The user closes the viewer; the window has not run its event loop since.
    ASSERT_EQ(::kill(pid_t(first), SIGTERM), 0);
    QElapsedTimer t;
    t.start();
    while (!ProcessEnded(first) && t.elapsed() < 10000) QThread::msleep(10);
    ASSERT_TRUE(ProcessEnded(first));
    QTest::keyClick(w.get(), Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(WaitForFile(dir.filePath("args.txt"), 2).count('\n'), 2) << "the viewer is started again";
    commands = WaitForFile(dir.filePath("commands.txt"), 2);
    EXPECT_TRUE(commands.endsWith("SetSource qthelp://tervan/doc/3_19.html\n")) << commands.toStdString();

    // No help collection: told, nothing started.
    QTemporaryDir bare;
    delete w->helpAssistant;
    w->helpAssistant = new THelpAssistant(viewer, bare.filePath("helpTERVAN_2016.qhc"));
    QString text;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
        }
    });
    closer.start(5);
    QTest::keyClick(w.get(), Qt::Key_F1);
    closer.stop();
    EXPECT_EQ(text, QString::fromUtf8("Не найден файл справки (") + bare.filePath("helpTERVAN_2016.qhc") + ")");
    EXPECT_EQ(WaitForFile(dir.filePath("args.txt"), 2).count('\n'), 2);
    delete w->helpAssistant;
    w->helpAssistant = nullptr;
}

TEST(AboutBox, TitleAndEscape) {
    TestApp();
    AboutDialog about;
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8("О программе"));
    EXPECT_EQ(about.objectName(), "AboutDialogClass");
    EXPECT_TRUE(about.label_5->text().contains(QString::fromUtf8("ТЕРВАН")));
    EXPECT_TRUE(about.label_2->text().contains(QString::fromUtf8("Версия")));
    QTimer::singleShot(0, [&about] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&about, &esc);
    });
    EXPECT_EQ(about.exec(), QDialog::Rejected);
}

}  // namespace

}  // namespace test_help_cases
