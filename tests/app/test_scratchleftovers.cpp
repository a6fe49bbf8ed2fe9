// The hidden scratch folders a copy of the program works in beside the files it writes
// (".tervan~settings-XXXXXX" beside SetParam.ini and the workspace or beside a profile,
// ".tervan~print-XXXXXX" beside a PDF printed to, ".tervan~matrices-XXXXXX" in the map
// folder of a matrix build), left behind when that copy is killed, go at the next work of
// their kind there. One that another running copy uses stays, as do a folder of another
// user's under such a name and a symbolic link under it, whatever it points to.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "pdfprint.h"
#include "desk.h"
#include "documents/previewdialog.h"
#include "menuclicks.h"
#include "support/otheruser.h"
#include "support/testpaths.h"

namespace test_scratchleftovers_cases {

namespace {

using desk::Desk;

// A scratch folder of `kind` in `folder` as a copy of the program keeps it while it works
// there: made from the pattern by mkdtemp, locked, a file written in it. A forked child
// makes and holds it until it is killed, as the program is killed at its work.
class WorkingCopy {
public:
    WorkingCopy(const QString& folder, const char* kind) {
        QByteArray name = QFile::encodeName(folder + "/.tervan~" + kind + "-XXXXXX");
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // System calls alone from here: another thread of the parent may hold any lock.
            ::close(ready[0]);
            if (::mkdtemp(name.data()) == nullptr) ::_exit(1);
            const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            const int file = ::openat(fd, "written.ini", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (file < 0 || ::write(file, "[General]\n", 10) != 10) ::_exit(1);
            if (::write(ready[1], name.constData(), size_t(name.size())) != name.size()) ::_exit(1);
            ::close(ready[1]);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        QByteArray made;
        char buffer[4096];
        for (ssize_t n; (n = ::read(ready[0], buffer, sizeof buffer)) > 0;) made.append(buffer, n);
        ::close(ready[0]);
        path_ = QFile::decodeName(made);
    }
    ~WorkingCopy() { Kill(); }
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    // The folder it works in; empty when it could not make one.
    const QString& Path() const { return path_; }
    // Killed as a kill takes the program: its folder stays where it was, with its file.
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    QString path_;
};

// What lies in `folder` under the hidden scratch names of `kind`, in sorted order.
QStringList ScratchNames(const QString& folder, const char* kind) {
    QStringList names =
        QDir(folder).entryList({QStringLiteral(".tervan~") + kind + "-*"},
                               QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The names of `paths` without their folders, in sorted order.
QStringList SortedNames(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) names << QFileInfo(path).fileName();
    names.sort();
    return names;
}

// "Печать" of the map window into the PDF file `file`, the print's preview set up as the
// user sets it and its button clicked.
void PrintInto(Desk& d, const QString& file) {
    MapChild* child = d.Child();
    ASSERT_NE(child, nullptr);
    QPushButton* print = apptest::PdfPrintButton(apptest::PdfPrintPreview(d, file, 50));
    ASSERT_NE(print, nullptr);
    QTest::mouseClick(print, Qt::LeftButton);
    child->ClosePrintPreview();
    ASSERT_TRUE(desk::ReadBytes(file).startsWith("%PDF"));
}

// "Высот рельефа" chosen from its menu, and its end told.
void BuildMatrices(Desk& d) {
    d.said->shown.clear();
    ASSERT_TRUE(
        apptest::ChooseFromMenu(d.w->menuBar(), {"Приложения", "Построение матриц...", "Высот рельефа"}));
    ASSERT_TRUE(apptest::SpinUntil([&] { return !d.said->shown.empty(); }, 30000)) << "nothing was said";
}

}  // namespace

// In each folder a copy of the program writes in: a scratch folder a killed copy left, one
// another copy is working in, one of another user's, and a link under a scratch name to a
// folder elsewhere. The command's work there removes the first alone; once the other copy
// is killed too, the next command removes its folder as well. The folder the link points
// to keeps its file. Before, every scratch folder a kill left stayed for good, one more
// for each kill.
TEST(ScratchLeftovers, AKilledCopysScratchGoesAtTheNextWorkThere) {
    ASSERT_TRUE(otheruser::CanTakeOtherAccounts()) << "the tests run as root";
    const struct {
        const char* name;
        const char* kind;
        bool sheetOpen;  // the sheet's window opened first
        // The folder the command works in, and the command, run twice (`second` true the
        // second time).
        std::function<QString(Desk&)> folder;
        std::function<void(Desk&, bool second)> command;
    } rows[] = {
        {"SetParam.ini and the workspace: \"Открыть карту...\"", "settings", false,
         [](Desk& d) { return QFileInfo(d.w->settingsPath).absolutePath(); },
         [](Desk& d, bool second) { ASSERT_NE(d.OpenByMenu(second ? d.rag : d.sheet), nullptr); }},
        {"a profile: \"Сохранить настройки программы...\"", "settings", true,
         [](Desk& d) { return d.world.dir.filePath("profiles"); },
         [](Desk& d, bool) {
             d.said->names = {d.world.dir.filePath("profiles/prof.ini")};
             ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("saveAct")));
             ASSERT_EQ(d.said->Texts(TUserPrompter::Icon::Critical), QStringList());
         }},
        {"a PDF printed to: \"Печать\"", "print", true,
         [](Desk& d) { return d.world.dir.filePath("prints"); },
         [](Desk& d, bool second) {
             PrintInto(d, d.world.dir.filePath(second ? "prints/second.pdf" : "prints/first.pdf"));
         }},
        {"a map folder: \"Высот рельефа\"", "matrices", true,
         [](Desk& d) { return QFileInfo(d.sheet).absolutePath(); }, [](Desk& d, bool) { BuildMatrices(d); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        ASSERT_TRUE(QFile::link(QString::fromStdString(testpaths::FormmtrProgram()),
                                d.world.folders.baseDir + QStringLiteral("/FormMtr")));
        if (row.sheetOpen) ASSERT_NE(d.Open(d.sheet), nullptr);
        const QString folder = row.folder(d);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString prefix = folder + "/.tervan~" + row.kind + "-";

        WorkingCopy killed(folder, row.kind);
        ASSERT_FALSE(killed.Path().isEmpty());
        killed.Kill();
        WorkingCopy working(folder, row.kind);
        ASSERT_FALSE(working.Path().isEmpty());
        // Another user's, with a file of that user's in it.
        const QString others = prefix + "0ther5";
        desk::WriteBytes(others + "/written.ini", "[General]\n");
        for (const QString& path : {others + "/written.ini", others})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), otheruser::kOther, otheruser::kOther), 0);
        // A link to a folder of this user's elsewhere that no copy of the program uses.
        const QString elsewhere = d.world.dir.filePath("elsewhere");
        desk::WriteBytes(elsewhere + "/kept.txt", "kept\n");
        ASSERT_TRUE(QFile::link(elsewhere, prefix + "L1nked"));
        const QStringList before = ScratchNames(folder, row.kind);
        ASSERT_EQ(before.size(), 4) << before.join(' ').toStdString();

        row.command(d, false);
        EXPECT_EQ(ScratchNames(folder, row.kind), SortedNames({others, prefix + "L1nked", working.Path()}))
            << "the killed copy's folder gone, the others there";
        EXPECT_TRUE(QFileInfo::exists(working.Path() + "/written.ini")) << "the working copy's file kept";
        EXPECT_EQ(desk::ReadBytes(others + "/written.ini"), "[General]\n");
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList{"kept.txt"});
        EXPECT_EQ(desk::ReadBytes(elsewhere + "/kept.txt"), "kept\n");

        working.Kill();
        row.command(d, true);
        EXPECT_EQ(ScratchNames(folder, row.kind), SortedNames({others, prefix + "L1nked"}))
            << "the second killed copy's folder gone too";
        EXPECT_EQ(desk::ReadBytes(elsewhere + "/kept.txt"), "kept\n");
    }
}

}  // namespace test_scratchleftovers_cases
