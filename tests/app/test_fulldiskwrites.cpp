// The single files the program writes besides the map sets, on a disk that fills up, as
// the user meets them in the main window: the workspace's auto-save and the profile of
// "Сохранить настройки программы...", the legend of "Сохранить документ...", a text
// document, the PDF print to file, the options file of "Параметры" and the per-user
// settings a command remembers its choice in. A failed write keeps the old file byte for
// byte and tells which file and why; the auto-save and the per-user settings tell it once
// and leave the last good file, which the next start reads. None of them writes over a
// member of the set a window shows. A save cut by a kill is undone at the next start, and
// what a cut first save left goes then; a journal another account left in the user's
// folder touches none of the user's files.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "app/qeditoptions.h"
#include "desk.h"
#include "documents/documentinput.h"
#include "documents/legendfile.h"
#include "documents/previewdialog.h"
#include "documents/textchild.h"
#include "filedialoganswers.h"
#include "fixtures/matrixfixture.h"
#include "menuclicks.h"
#include "pdfprint.h"
#include "tablecells.h"
#include "model/errortext.h"
#include "model/limitedstream.h"
#include "model/toutputset.h"
#include "model/tsetjournal.h"
#include "model/userfiles.h"
#include "support/otheruser.h"
#include "support/secondcopy.h"
#include "support/smalldisk.h"

namespace test_fulldiskwrites_cases {

using apptest::SpinUntil;
using desk::Desk;
using Icon = TUserPrompter::Icon;

namespace {

using desk::ReadBytes;
using desk::WriteBytes;
using desk::FolderBytes;

// The limit every file the program writes passes, for the life of the object: a disk
// that takes `bytes` more.
struct FullDisk {
    explicit FullDisk(long long bytes) { SetFileWriteLimitForTest(FailAfterBytes(bytes)); }
    ~FullDisk() { SetFileWriteLimitForTest({}); }
};

QString NoSpace() { return QString::fromLocal8Bit(std::strerror(ENOSPC)); }

QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// A text document of the main window opened on `file`, as "Открыть документ" opens one.
TextChild* OpenDocument(Brevane& w, const QString& file) {
    TextChild* doc = w.CreateTextChild();
    if (!doc->LoadFile(file)) return nullptr;
    doc->setAccessibleName(Canonical(file));
    doc->show();
    w.mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(doc->parentWidget()));
    return doc;
}

// Clicks the tool button of `action`, its tool bar shown as the user shows it; false when
// no enabled button of it is there.
bool ClickToolButton(Brevane& w, QAction* action) {
    for (QToolButton* button : apptest::ToolButtonsOf(w, action)) {
        if (auto* bar = qobject_cast<QToolBar*>(button->parentWidget())) bar->show();
        QApplication::processEvents();
        if (!button->isVisible() || !button->isEnabled()) continue;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    return false;
}

// The auto-save as its timer runs it; true once the save has started its writing.
bool AutoSave(Brevane& w) {
    w.autoSaveTimer.start(0);
    // The save restarts the timer with the saved period.
    return SpinUntil([&] { return w.autoSaveTimer.interval() > 0; }, 20000);
}

void RestoreWorkspace(Brevane& w) {
    w.readMapSettings();
    ASSERT_TRUE(SpinUntil([&] { return !w.IsRestoringWorkspace() && w.loadThread == nullptr; }));
    QApplication::processEvents();
}

// Answers the message boxes that come up while it lives: a question with "Да", any
// other box with its first button; the texts kept.
struct BoxAnswers {
    QStringList texts;
    QTimer timer;
    BoxAnswers() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->buttons().isEmpty()) return;
            texts << box->text();
            QAbstractButton* press = box->buttons().first();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("Да")) press = b;
            QTest::mouseClick(press, Qt::LeftButton);
        });
        timer.start(5);
    }
};

}  // namespace

// The auto-save on a full disk, with a map window and a report changed since the last
// save: the workspace files and the report stay byte for byte, the user is told once which
// files and why, and a later auto-save that fails again says nothing more. The next start
// brings back the last good workspace. Before, the ini and the map lists were emptied with
// no word, and no window came back.
TEST(FullDiskWrites, AutoSaveKeepsTheLastGoodWorkspaceAndSaysSoOnce) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Open(d.sheet), nullptr);
    const QString report = d.world.dir.filePath("report.txt");
    WriteBytes(report, "the report as it was saved\n");
    TextChild* doc = OpenDocument(*d.w, report);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(AutoSave(*d.w));
    ASSERT_EQ(d.w->WaitWorkspaceSaved(), 1);
    const QString userDir = d.world.folders.userDir;
    const std::map<QString, QByteArray> good = FolderBytes(userDir);
    ASSERT_TRUE(good.count("UserSaveParam.ini") && good.count("N3701.adm"));

    // Since then: a region in a second window, a line typed into the report.
    ASSERT_NE(d.Open(d.rag), nullptr);
    doc->append("a line typed since");
    const QByteArray reportBefore = ReadBytes(report);
    d.said->shown.clear();
    {
        FullDisk disk(0);
        ASSERT_TRUE(AutoSave(*d.w));
        ASSERT_TRUE(SpinUntil([&] { return !d.said->Texts(Icon::Warning).isEmpty(); }, 20000));
        ASSERT_TRUE(AutoSave(*d.w));
        EXPECT_EQ(d.w->WaitWorkspaceSaved(), -1);
    }
    // One box: the workspace file, the file of the save that was not written and why,
    // then the report.
    const QStringList told = d.said->Texts(Icon::Warning);
    ASSERT_EQ(told.size(), 1) << d.Boxes().join("|").toStdString();
    const QStringList lines = told[0].split('\n');
    ASSERT_EQ(lines.size(), 7) << told[0].toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Настройки программы не сохранены в файл ") +
                            QDir::cleanPath(userDir + "/UserSaveParam.ini"));
    EXPECT_EQ(lines[1], GetErrorText(kErrWriteFile));
    EXPECT_TRUE(lines[2].startsWith(QDir::cleanPath(userDir) + "/")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], NoSpace());
    EXPECT_EQ(lines.mid(4).join('\n'), "\n" + FileNotWrittenText(Canonical(report), NoSpace()));
    EXPECT_TRUE(FolderBytes(userDir) == good) << "the last good workspace as it was";
    EXPECT_EQ(ReadBytes(report), reportBefore) << "the report as it was";
    EXPECT_TRUE(doc->document()->isModified()) << "the report still to be saved";

    // The next start: the windows of the last good save, the region's not among them.
    d.Restart();
    ASSERT_NE(d.w, nullptr);
    RestoreWorkspace(*d.w);
    QStringList shown;
    for (QMdiSubWindow* sub : d.w->mdiArea->subWindowList(QMdiArea::CreationOrder))
        shown << sub->widget()->accessibleName();
    EXPECT_EQ(shown, QStringList({Canonical(d.sheet), Canonical(report)}));
}

// A save of the workspace cut between its renames by a kill (a copy of the program
// writing the same files, killed there): the ini of the newer save beside the old map
// lists. The next start undoes it before reading it, says so, and brings back the windows
// of the last save that was whole; the user folder holds that save byte for byte.
TEST(FullDiskWrites, AWorkspaceSaveCutByAKillIsUndoneAtTheNextStart) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Open(d.sheet), nullptr);
    ASSERT_TRUE(AutoSave(*d.w));
    ASSERT_EQ(d.w->WaitWorkspaceSaved(), 1);
    const QString userDir = d.world.folders.userDir;
    const std::map<QString, QByteArray> good = FolderBytes(userDir);
    // The newer save, with the region's window as well, kept aside; the folder then as the
    // good save left it.
    ASSERT_NE(d.Open(d.rag), nullptr);
    ASSERT_TRUE(AutoSave(*d.w));
    ASSERT_EQ(d.w->WaitWorkspaceSaved(), 1);
    const std::map<QString, QByteArray> newer = FolderBytes(userDir);
    ASSERT_NE(newer, good);
    const QString aside = d.world.dir.filePath("newer");
    QStringList files{userDir + "/UserSaveParam.ini", aside + "/UserSaveParam.ini"};
    for (const auto& [name, bytes] : newer) {
        WriteBytes(aside + "/" + name, bytes);
        if (name != "UserSaveParam.ini") files << userDir + "/" + name << aside + "/" + name;
    }
    d.Restart();
    ASSERT_NE(d.w, nullptr);
    for (const auto& [name, bytes] : newer)
        if (!good.count(name)) QFile::remove(userDir + "/" + name);
    for (const auto& [name, bytes] : good) WriteBytes(userDir + "/" + name, bytes);
    ASSERT_TRUE(WriteFilesKilledAt(int(TOutputSet::Point::Rename), 1, files));
    ASSERT_NE(FolderBytes(userDir), good) << "the newer ini beside the old lists";

    d.said->shown.clear();
    RestoreWorkspace(*d.w);
    const QStringList told = d.said->Texts(Icon::Warning);
    ASSERT_EQ(told.size(), 1) << d.Boxes().join("|").toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("Запись файлов была прервана: прежние файлы восстановлены\n") +
                                   QDir::cleanPath(userDir + "/UserSaveParam.ini")))
        << told[0].toStdString();
    QStringList shown;
    for (QMdiSubWindow* sub : d.w->mdiArea->subWindowList(QMdiArea::CreationOrder))
        shown << sub->widget()->accessibleName();
    EXPECT_EQ(shown, QStringList({Canonical(d.sheet)}));
    EXPECT_TRUE(FolderBytes(userDir) == good) << "the last whole save, nothing beside it";
}

// A journal of a cut write that another account left in the user's folder (one both may
// write), naming the user's files: the workspace at the start, or a profile and a file of
// the user's of its name beside it, "Загрузить настройки программы...". Nothing of the
// user's is touched, the windows come back, and the user is told which journal, whose
// and why. Before, the workspace (or the profile and the file beside it) was deleted as
// "недописанные файлы", and no window came back.
TEST(FullDiskWrites, AJournalOfAnotherUserInTheUserFolderTouchesNoneOfTheUsersFiles) {
    if (!otheruser::CanTakeOtherAccounts()) GTEST_SKIP() << "other accounts are taken as root";
    Desk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Open(d.sheet), nullptr);
    ASSERT_TRUE(AutoSave(*d.w));
    ASSERT_EQ(d.w->WaitWorkspaceSaved(), 1);
    const QString userDir = QDir::cleanPath(d.world.folders.userDir);
    const std::string folder = apptest::Std(userDir);
    const QString profile = userDir + "/ws.ini";
    d.said->names = {profile};
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("saveAct")));
    WriteBytes(userDir + "/ws.adm", "a file of the user's");
    for (QString path = userDir; path.startsWith(d.world.dir.path()); path = QFileInfo(path).absolutePath())
        ASSERT_EQ(::chmod(apptest::Std(path).c_str(), path == userDir ? 0777 : 0755), 0);
    using Group = std::vector<std::pair<std::string, std::string>>;
    const struct Case {
        const char* name;
        const char* lead;
        Group files;
        bool atStart;  // else the profile is loaded
        const char* notHis;
    } cases[] = {
        {"the workspace at the start taken for a new file of his write", "UserSaveParam.ini",
         {{"UserSaveParam.ini", ""}}, true, "UserSaveParam.ini"},
        {"a profile and the user's file of its name beside it", "ws.ini", {{"ws.adm", ""}, {"ws.ini", ""}},
         false, "ws.adm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.atStart) d.Restart();
        ASSERT_NE(d.w, nullptr);
        const otheruser::Planted journal =
            otheruser::CutWriteJournal(folder, TSetJournal::Kind::Group, c.lead, c.files);
        ASSERT_TRUE(otheruser::PlantAs(otheruser::kOther, {journal}));
        // The settings the program keeps there (the last profile loaded) aside.
        auto files = [&] {
            std::map<QString, QByteArray> out = FolderBytes(userDir);
            out.erase("SetParam.ini");
            return out;
        };
        const std::map<QString, QByteArray> before = files();
        d.said->shown.clear();
        if (c.atStart) {
            RestoreWorkspace(*d.w);
        } else {
            d.said->names = {profile};
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("loadOptionsAct")));
            ASSERT_TRUE(
                SpinUntil([&] { return !d.w->IsRestoringWorkspace() && d.w->loadThread == nullptr; }));
        }
        QStringList shown;
        for (QMdiSubWindow* sub : d.w->mdiArea->subWindowList(QMdiArea::CreationOrder))
            shown << sub->widget()->accessibleName();
        EXPECT_EQ(shown, QStringList({Canonical(d.sheet)}));
        EXPECT_TRUE(files() == before) << "nothing of the user's touched";
        const QStringList told = d.said->Texts(Icon::Warning);
        ASSERT_EQ(told.size(), 1) << d.Boxes().join("|").toStdString();
        EXPECT_EQ(told[0].toStdString(),
                  QStringLiteral(
                      "Журнал прерванной записи %1 оставлен другим пользователем (%2) и не применен: файл "
                      "%3 ему не принадлежит. Файлы оставлены как есть; удалить журнал может его владелец")
                      .arg(QString::fromStdString(journal.path), QString::number(otheruser::kOther),
                           userDir + "/" + c.notHis)
                      .toStdString());
        QFile::remove(QString::fromStdString(journal.path));
    }
}

// A first save of a profile into the user's folder killed before anything of it was in
// place (its journal being written, or written and no rename made): the profile was never
// there, so nothing opens it, and what the save left (its journal, its temporaries) goes
// at the next start of the program, or when the profile is saved again under its name.
// Nothing is told: nothing of the user's was there. Before, the next start left them.
TEST(FullDiskWrites, WhatACutFirstSaveLeftGoesAtTheNextStartOrSave) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Open(d.sheet), nullptr);
    const QString userDir = QDir::cleanPath(d.world.folders.userDir);
    const QString profile = userDir + "/prof.ini";
    const QString aside = d.world.dir.filePath("aside");
    WriteBytes(aside + "/prof.ini", QByteArray(4096, 'i'));
    WriteBytes(aside + "/prof_N3701.adm", QByteArray(65536, 'a'));
    const QStringList files{profile, aside + "/prof.ini", userDir + "/prof_N3701.adm",
                            aside + "/prof_N3701.adm"};
    auto leftovers = [&] {
        return QDir(userDir).entryList({".tervan~*", "prof*"}, QDir::Files | QDir::Hidden | QDir::System);
    };
    const struct Case {
        const char* name;
        TOutputSet::Point point;
        bool saveAgain;  // else the program starts again
    } cases[] = {
        {"before its first rename, then saved again", TOutputSet::Point::Rename, true},
        {"its journal being written, then a start", TOutputSet::Point::JournalWritten, false},
        {"before its first rename, then a start", TOutputSet::Point::Rename, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : leftovers()) QFile::remove(userDir + "/" + name);
        ASSERT_TRUE(WriteFilesKilledAt(int(c.point), 0, files));
        ASSERT_FALSE(leftovers().isEmpty());
        d.said->shown.clear();
        if (c.saveAgain) {
            d.said->names = {profile};
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("saveAct")));
            EXPECT_FALSE(leftovers().join(' ').contains(".tervan~")) << leftovers().join(' ').toStdString();
            EXPECT_TRUE(leftovers().contains("prof.ini"));
        } else {
            d.Restart();
            ASSERT_NE(d.w, nullptr);
            RestoreWorkspace(*d.w);
            EXPECT_EQ(leftovers().join(' ').toStdString(), "");
        }
        EXPECT_EQ(d.said->Texts(Icon::Warning), QStringList());
        EXPECT_EQ(d.said->Texts(Icon::Critical), QStringList());
    }
}

// "Сохранить настройки программы..." into a profile saved before, the disk full at the
// first byte, part way and near the end: the profile and its map list stay byte for byte
// and the box names the file not written and why. Before, both were emptied and the box
// said only that the settings were not saved.
TEST(FullDiskWrites, ProfileOnAFullDiskKeepsTheOldProfile) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Open(d.sheet), nullptr);
    const QString folder = d.world.dir.filePath("profiles");
    QDir().mkpath(folder);
    const QString profile = folder + "/prof.ini";
    d.said->names = {profile};
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("saveAct")));
    ASSERT_TRUE(d.said->Texts(Icon::Critical).isEmpty());
    const std::map<QString, QByteArray> before = FolderBytes(folder);
    ASSERT_TRUE(before.count("prof.ini") && before.count("prof.ini_N3701.adm"));
    long long all = 0;
    for (const auto& [name, bytes] : before) all += bytes.size();
    // A second window, so that the new profile differs from the old.
    ASSERT_NE(d.Open(d.rag), nullptr);
    for (long long room : {0LL, all / 2, all - 1}) {
        SCOPED_TRACE(room);
        d.said->shown.clear();
        d.said->names = {profile};
        {
            FullDisk disk(room);
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("saveAct")));
        }
        const QStringList told = d.said->Texts(Icon::Critical);
        ASSERT_EQ(told.size(), 1);
        const QString head = QStringLiteral("Настройки программы не сохранены в файл ") + profile + "\n" +
                             GetErrorText(kErrWriteFile) + "\n" + folder + "/prof";
        EXPECT_TRUE(told[0].startsWith(head)) << told[0].toStdString();
        EXPECT_TRUE(told[0].endsWith("\n" + NoSpace())) << told[0].toStdString();
        EXPECT_TRUE(FolderBytes(folder) == before) << "the old profile as it was";
    }
}

// "Сохранить документ..." of a map window's legend: a full disk over an old legend keeps
// it and tells the file and why; the records file of the sheet the window shows is refused
// with the hold's reason, the set untouched; a new name gets a legend that reads back.
// Before, a full disk emptied the old legend with no word, and the sheet's records file
// was written over (the sheet no longer opened).
TEST(FullDiskWrites, LegendReplacesAFileOnlyWholeAndNoMemberOfASetShown) {
    const struct {
        const char* name;
        const char* file;  // beside the sheet; empty: the sheet's records file
        bool full;
        int refused;  // the hold's code, or 0
    } rows[] = {
        {"full disk over an old legend", "leg.lgd", true, 0},
        {"the records file of the sheet shown", "", false, kErrMapShownHere},
        {"a new legend", "new.lgd", false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        MapChild* child = d.Open(d.sheet);
        ASSERT_NE(child, nullptr);
        TDocumentInput::CreateTextItem(child, d.At(3000, 3000), QStringLiteral("переправа"), true);
        const QString folder = QFileInfo(d.sheet).absolutePath();
        const QString file = *row.file ? folder + "/" + row.file : d.sheet.left(d.sheet.size() - 3) + "s06";
        if (row.full) WriteBytes(file, QByteArray(20, 'L'));
        const QByteArray before = ReadBytes(file);
        const std::map<char, desk::FileStamp> set = desk::SetStamps(d.sheet);
        d.said->shown.clear();
        d.said->names = {file};
        {
            std::unique_ptr<FullDisk> disk = row.full ? std::make_unique<FullDisk>(0) : nullptr;
            ASSERT_TRUE(ClickToolButton(*d.w, d.Act("saveGraphicReportAct")));
        }
        const QStringList told = d.said->Texts(Icon::Critical);
        if (!row.full && !row.refused) {
            EXPECT_EQ(told, QStringList());
            QVector<TLegendRecord> records;
            EXPECT_EQ(legendfile::Decode(ReadBytes(file), &records), 1);
            ASSERT_EQ(records.size(), 1);
            EXPECT_EQ(records[0].text, QStringLiteral("переправа"));
            continue;
        }
        EXPECT_EQ(told, QStringList{row.refused ? ShownSetRefusalText(row.refused, file)
                                                : WriteFailureText(file, NoSpace())});
        EXPECT_EQ(ReadBytes(file), before) << "the old file as it was";
        EXPECT_TRUE(desk::SetStamps(d.sheet) == set) << "the set as it was";
        EXPECT_EQ(QDir(folder).entryList({".tervan~*"}, QDir::Files | QDir::Hidden), QStringList());
        // The sheet still opens.
        d.w->mdiArea->closeAllSubWindows();
        EXPECT_NE(d.Open(d.sheet), nullptr);
    }
}

// A text document's "Сохранить документ..." (its save under a name): a full disk over an
// old file keeps it whole and tells it in the program's words; the records file of a sheet
// a window shows is refused. Before, the file was cut in place (the new text followed by
// the start of the old), told as "Cannot write file", and a set member was written over.
TEST(FullDiskWrites, TextDocumentIsWrittenWholeOrNotAtAll) {
    const struct {
        const char* name;
        const char* file;  // beside the sheet; empty: the sheet's records file
        bool full;
    } rows[] = {
        {"full disk over an old file", "old.txt", true},
        {"the records file of the sheet shown", "", false},
        {"a new file", "new.txt", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        ASSERT_NE(d.Open(d.sheet), nullptr);
        const QString folder = QFileInfo(d.sheet).absolutePath();
        const QString report = d.world.dir.filePath("report.txt");
        QByteArray old;
        for (int i = 0; i < 1000; ++i) old += "line " + QByteArray::number(i) + " of the old report\n";
        WriteBytes(report, old);
        TextChild* doc = OpenDocument(*d.w, report);
        ASSERT_NE(doc, nullptr);
        doc->moveCursor(QTextCursor::Start);
        doc->insertPlainText(QString(16 * 1024, QLatin1Char('x')) + "\n");
        const QString file = *row.file ? folder + "/" + row.file : d.sheet.left(d.sheet.size() - 3) + "s06";
        if (row.full) WriteBytes(file, old);
        const QByteArray before = ReadBytes(file);
        const std::map<char, desk::FileStamp> set = desk::SetStamps(d.sheet);
        d.said->shown.clear();
        d.said->names = {file};
        // Real dialogs and boxes, should any come, are answered rather than waited on.
        apptest::FileDialogAnswers dialogs({file});
        BoxAnswers boxes;
        {
            std::unique_ptr<FullDisk> disk = row.full ? std::make_unique<FullDisk>(4096) : nullptr;
            // The command of the object editor's tool bar, which a document window in front
            // does not enable: its action, as the bar's button triggers it.
            d.Act("SaveTxtAct")->trigger();
        }
        const QStringList told = d.said->Texts(Icon::Warning);
        if (!row.full && *row.file) {
            EXPECT_EQ(told, QStringList());
            EXPECT_EQ(ReadBytes(file), doc->toPlainText().toUtf8());
            EXPECT_EQ(doc->CurrentFile(), Canonical(file));
            continue;
        }
        EXPECT_EQ(told, QStringList{row.full ? FileNotWrittenText(file, NoSpace())
                                             : ShownSetRefusalText(kErrMapHeldElsewhere, file)});
        EXPECT_EQ(ReadBytes(file), before) << "the old file as it was";
        EXPECT_TRUE(desk::SetStamps(d.sheet) == set) << "the set as it was";
        EXPECT_EQ(doc->CurrentFile(), Canonical(report));
        EXPECT_EQ(QDir(folder).entryList({".tervan~*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// "Печать" into a PDF file: a full disk over an old PDF ("Да" to the question whether to
// replace it) keeps the old file and tells the file and why; the records file of the sheet
// shown is refused. Before, the printer wrote the file in place, and over the set member.
// With the system's temporary folder on a disk that filled up, the print is written all the
// same, nothing told and no scratch left (before, it was refused as "Input/output error").
// A new print into a folder whose own disk filled up is told by that disk's "No space left
// on device", and nothing is left there (before, "Input/output error").
TEST(FullDiskWrites, PdfPrintReplacesAFileOnlyWhole) {
    const struct {
        const char* name;
        const char* file;  // beside the sheet; empty: the sheet's records file
        bool full;
        bool temporaryFull = false;  // TMPDIR on a small disk that filled up
        bool diskFull = false;       // the file's folder on a small disk that filled up
    } rows[] = {
        {"full disk over an old print", "page.pdf", true},
        {"the records file of the sheet shown", "", false},
        {"a new print", "new.pdf", false},
        {"a full temporary folder", "new.pdf", false, true},
        {"the print's own disk full", "new.pdf", false, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        MapChild* child = d.Open(d.sheet);
        ASSERT_NE(child, nullptr);
        std::unique_ptr<smalldisk::SmallDisk> ownDisk;
        QString folder = QFileInfo(d.sheet).absolutePath();
        if (row.diskFull) {
            folder = d.world.dir.filePath("prints");
            ASSERT_TRUE(QDir().mkpath(folder));
            ownDisk = std::make_unique<smalldisk::SmallDisk>(folder);
            ASSERT_TRUE(ownDisk->Mounted()) << ownDisk->Error().toStdString();
            ASSERT_TRUE(ownDisk->Fill());
        }
        const QString file = *row.file ? folder + "/" + row.file : d.sheet.left(d.sheet.size() - 3) + "s06";
        if (row.full) WriteBytes(file, "%PDF-1.4 the old print\n%%EOF\n");
        const QByteArray before = ReadBytes(file);
        const std::map<char, desk::FileStamp> set = desk::SetStamps(d.sheet);
        QPushButton* print = apptest::PdfPrintButton(apptest::PdfPrintPreview(d, file, 50));
        ASSERT_NE(print, nullptr);
        BoxAnswers boxes;
        smalldisk::SmallDisk temporary;
        ASSERT_TRUE(temporary.Mounted()) << temporary.Error().toStdString();
        if (row.temporaryFull) ASSERT_TRUE(temporary.Fill());
        {
            std::unique_ptr<FullDisk> disk = row.full ? std::make_unique<FullDisk>(0) : nullptr;
            const smalldisk::TemporaryFolderAt moved(temporary.Path());
            QTest::mouseClick(print, Qt::LeftButton);
        }
        QStringList told = boxes.texts;
        if (!told.isEmpty() && told[0].contains(QStringLiteral("Заменить его?"))) told.removeFirst();
        child->ClosePrintPreview();
        EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
            << "no scratch left beside the file";
        EXPECT_EQ(temporary.Names(), row.temporaryFull ? QStringList{"fill"} : QStringList())
            << "no scratch left in the temporary folder";
        if (row.diskFull) {
            EXPECT_EQ(told, QStringList{WriteFailureText(file, NoSpace())});
            EXPECT_EQ(ownDisk->Names(), QStringList{"fill"}) << "nothing left on the full disk";
            continue;
        }
        if (!row.full && *row.file) {
            EXPECT_EQ(told, QStringList());
            EXPECT_TRUE(ReadBytes(file).startsWith("%PDF"));
            EXPECT_TRUE(ReadBytes(file).contains("%%EOF"));
            continue;
        }
        EXPECT_EQ(told, QStringList{row.full ? WriteFailureText(file, NoSpace())
                                             : ShownSetRefusalText(kErrMapShownHere, file)});
        EXPECT_EQ(ReadBytes(file), before) << "the old file as it was";
        EXPECT_TRUE(desk::SetStamps(d.sheet) == set) << "the set as it was";
        EXPECT_EQ(QDir(folder).entryList({".tervan~*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// "Параметры" / "Отображение объектов..." and "Сохранить" on a full disk: the options file
// stays byte for byte and the box says which file and why. Before, it named the file but
// gave no reason.
TEST(FullDiskWrites, OptionsNotWrittenSayWhy) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    const QString options = d.w->optionsPath;
    const QByteArray before = ReadBytes(options);
    ASSERT_TRUE(before.contains("SaveTimer=15"));
    // The editor's "Сохранить" clicked, then the box that follows answered.
    QStringList told;
    bool clicked = false;
    bool typed = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* editor = qobject_cast<QEditOptions*>(modal); editor && !clicked) {
            clicked = true;
            // A value changed, then "Сохранить" clicked, outside this slot: the box it
            // brings up runs an event loop of its own.
            QTimer::singleShot(0, editor, [editor, &typed] {
                typed = apptest::TypeIntoCell(editor->tabWid_Options, 0, 1, "16");
                QTest::mouseClick(editor->pushButton_OK, Qt::LeftButton);
            });
        } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && !box->buttons().isEmpty()) {
            told << box->text();
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        }
    });
    answer.start(5);
    {
        FullDisk disk(0);
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("editParamAct")));
    }
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(typed);
    EXPECT_EQ(told.join("\n--\n").toStdString(), WriteFailureText(options, NoSpace()).toStdString());
    EXPECT_TRUE(ReadBytes(options) == before) << "the old file as it was";
}

// Commands that remember the user's choice in the per-user settings file ("Загрузить
// настройки программы..." the profile, "Открыть  матрицы..." the matrices), the disk full:
// SetParam.ini stays byte for byte, with everything it remembered before, and the user is
// told once which file and why; the next command that cannot write it says nothing more
// until a write has succeeded again. Before, QSettings' own save wrote the file, which
// checks no full disk, and nothing was told.
TEST(FullDiskWrites, UserSettingsNotWrittenAreToldOnceAndKeepTheOldFile) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Open(d.sheet), nullptr);
    const QString settings = QDir::cleanPath(d.w->settingsPath);
    const QString profile = d.world.dir.filePath("profiles/empty.ini");
    WriteBytes(profile, "[ChildWindow]\nnumchild=0\n");
    MatrixFixture relief;
    relief.SetGrid(4, 4, 100, 0.0, 400.0);
    relief.Fill([](int r, int c) { return double(r + c); });
    for (const char* name : {"relief.mvr", "terrain.mvm"})
        ASSERT_TRUE(WriteMatrixFile(apptest::Std(d.world.dir.filePath(name)), relief));
    const QString told = QStringLiteral("Настройки пользователя не сохранены в файл ") + settings + "\n" +
                         WriteFailureText(settings, NoSpace());

    enum Command { LoadProfile, OpenMatrices };
    const struct {
        const char* name;
        Command command;
        const char* matrix;  // the matrix chosen
        bool full;
        int toldSoFar;  // how many times the user has been told
    } steps[] = {
        {"a profile loaded, the disk full", LoadProfile, "", true, 1},
        {"a matrix opened, the disk still full", OpenMatrices, "relief.mvr", true, 1},
        {"a profile loaded, room again", LoadProfile, "", false, 1},
        {"a matrix opened, the disk full again", OpenMatrices, "terrain.mvm", true, 2},
    };
    QByteArray before = ReadBytes(settings);
    ASSERT_TRUE(before.contains("NAMEINI") && before.contains("NAMEOPTION"));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.command == LoadProfile)
            d.said->names = {profile};
        else
            d.said->nameLists = {{d.world.dir.filePath(step.matrix)}};
        {
            std::unique_ptr<FullDisk> disk = step.full ? std::make_unique<FullDisk>(0) : nullptr;
            QAction* action = d.Act(step.command == LoadProfile ? "loadOptionsAct" : "addMatrAct");
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, action));
            QApplication::processEvents();
        }
        QApplication::processEvents();
        EXPECT_EQ(d.said->Texts(Icon::Warning).join("\n--\n").toStdString(),
                  QStringList(step.toldSoFar, told).join("\n--\n").toStdString());
        const QByteArray after = ReadBytes(settings);
        if (step.full) {
            EXPECT_TRUE(after == before) << "the old file as it was";
        } else {
            EXPECT_FALSE(after == before) << "the profile remembered";
            EXPECT_EQ(QSettings(settings, QSettings::IniFormat).value("NameProfile").toString().toStdString(),
                      profile.toStdString());
        }
        before = after;
    }
    EXPECT_TRUE(QSettings(settings, QSettings::IniFormat).contains("NAMEINI"));
    EXPECT_EQ(QDir(QFileInfo(settings).path()).entryList({".tervan~*"}, QDir::Files | QDir::Hidden),
              QStringList());
}

}  // namespace test_fulldiskwrites_cases
