// The settings start-up of the main window on generated classifier sets: the
// technological file, the classifier store, and what is written to SetParam.ini.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "app/brevane.h"
#include "app/startup.h"
#include "fixtures/classifierfixture.h"
#include "model/errortext.h"
#include "model/tresfstore.h"
#include "support/notafile.h"
#include "support/pipereleaser.h"
#include "support/testapp.h"

namespace test_settings_startup_cases {

namespace {

// Closes the next modal dialog: a message box is answered with its default button
// and its text kept; a file dialog is cancelled.
struct ModalCloser {
    QString text;
    QString title;
    bool fileDialog = false;
    void Arm() {
        QTimer::singleShot(0, [this] { Close(); });
    }
    void Close() {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            text = box->text();
            title = box->windowTitle();
            box->accept();
        } else if (auto* dlg = qobject_cast<QFileDialog*>(w)) {
            fileDialog = true;
            dlg->reject();
            QTimer::singleShot(0, [this] { Close(); });  // the warning that follows
        } else {
            QTimer::singleShot(10, [this] { Close(); });
        }
    }
};

struct Base {
    QTemporaryDir dir;
    QString appDir;
    StartupFolders folders;
    Base() {
        appDir = dir.filePath("bin");
        QDir().mkpath(appDir);
        folders = ComputeStartupFolders(appDir + "/tervan", "UnName");
        QDir().mkpath(folders.userDir);
    }
    QString SettingsPath() const { return SettingsPathFor(folders.appDir, "UnName"); }
};

TEST(SettingsStartup, LoadsAGeneratedClassifier) {
    TestApp();
    Base b;
    const auto set = fixtures::WriteClassifierSet(QFile::encodeName(b.folders.baseDir).toStdString(),
                                                  {.iniName = "tervanw.ini"});
    ASSERT_TRUE(set.ok);
    Brevane w;
    w.optionsPath = b.folders.workingOptions;
    EXPECT_EQ(w.Init(b.folders.appDir), 1);
    ASSERT_NE(w.resourceStore, nullptr);
    EXPECT_GT(w.resourceStore->Count("LIB"), 0);
    QSettings s(b.SettingsPath(), QSettings::IniFormat);
    EXPECT_EQ(QDir::cleanPath(s.value("NAMEINI").toString()), QDir::cleanPath(b.folders.baseDir + "/tervanw.ini"));
    EXPECT_EQ(s.value("NAMEOPTION").toString(), b.folders.workingOptions);
}

TEST(SettingsStartup, NoTechnologicalFileChosenEndsStartUp) {
    TestApp();
    Base b;
    Brevane w;
    ModalCloser closer;
    closer.Arm();
    EXPECT_EQ(w.Init(b.folders.appDir), -2);
    EXPECT_TRUE(closer.fileDialog);
    EXPECT_EQ(closer.title, QString::fromUtf8("ТЕРВАН"));
    EXPECT_EQ(closer.text, QString::fromUtf8("Файл настройки tervan.ini:\nне найден."));
    EXPECT_EQ(w.resourceStore, nullptr);
}

TEST(SettingsStartup, FailingResourceIsNamedAndRecorded) {
    TestApp();
    Base b;
    const auto set = fixtures::WriteClassifierSet(QFile::encodeName(b.folders.baseDir).toStdString(),
                                                  {.iniName = "tervanw.ini", .omitFiles = {"PALITRA/LogPal"}});
    Brevane w;
    ModalCloser closer;
    closer.Arm();
    EXPECT_EQ(w.Init(b.folders.appDir), -2);
    const QString kind = QString::fromStdString(TResFStore::KindName(kResFPalette));
    EXPECT_EQ(closer.text, QString::fromUtf8("Не загружены технологические файлы ") + kind);
    EXPECT_EQ(QSettings(b.SettingsPath(), QSettings::IniFormat).value(kind).toInt(), int(kResFPalette));
}

TEST(SettingsStartup, RecordedFileThatVanishedFailsWithoutDialog) {
    TestApp();
    Base b;
    QSettings(b.SettingsPath(), QSettings::IniFormat).setValue("NAMEINI", b.dir.filePath("gone/tervan.ini"));
    Brevane w;
    ModalCloser closer;
    closer.Arm();
    EXPECT_EQ(w.Init(b.folders.appDir), -2);
    EXPECT_FALSE(closer.fileDialog);
    EXPECT_TRUE(closer.text.startsWith(QString::fromUtf8("Не загружены технологические файлы ")));
}

// SetParam.ini that is no file: a named pipe (every read of the settings would wait for
// a writer for ever) or a folder. The start ends with one box naming the file and why,
// the pipe never opened, and what lies there stays. Before, the start waited in open().
TEST(SettingsStartup, SettingsThatAreNoFileEndTheStartTold) {
    TestApp();
    for (const notafile::KindRow& row : notafile::Kinds()) {
        SCOPED_TRACE(row.name);
        Base b;
        ASSERT_TRUE(fixtures::WriteClassifierSet(QFile::encodeName(b.folders.baseDir).toStdString(),
                                                 {.iniName = "tervanw.ini"})
                        .ok);
        const QString settings = QDir::cleanPath(b.SettingsPath());
        const QByteArray name = QFile::encodeName(settings);
        ASSERT_TRUE(notafile::PutAt(settings, row.kind));
        PipeReleaser releaser({name.toStdString()});
        Brevane w;
        w.optionsPath = b.folders.workingOptions;
        ModalCloser closer;
        closer.Arm();
        EXPECT_EQ(w.Init(b.folders.appDir), -2);
        EXPECT_EQ(releaser.Released(), 0) << "the start waited on the pipe";
        EXPECT_EQ(closer.text.toStdString(), ReadFailureText(settings, row.reason).toStdString());
        EXPECT_EQ(w.resourceStore, nullptr);
        EXPECT_EQ(notafile::KindAt(settings), row.kind == notafile::Kind::Pipe ? "pipe" : "folder")
            << "left as it lies";
    }
}

}  // namespace

}  // namespace test_settings_startup_cases
