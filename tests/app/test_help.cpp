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
#include "app/thelpassistant.h"
#include "support/testapp.h"

namespace test_help_cases {

namespace {

// A viewer that records its arguments and every command line it is sent.
QString WriteFakeViewer(const QTemporaryDir& dir) {
    const QString path = dir.filePath("assistant");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n"
            "echo \"$@\" >> \"$(dirname \"$0\")/args.txt\"\n"
            "while IFS= read -r line; do echo \"$line\" >> \"$(dirname \"$0\")/commands.txt\"; done\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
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
