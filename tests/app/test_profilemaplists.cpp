// A profile, or the workspace of the user folder, whose window's map list cannot be read,
// as the user meets it through "Загрузить настройки программы..." and at the start of the
// program: the other windows come back, and one box names each window that does not,
// with its map list and why (a list deleted, cut short, a folder, a device, a named pipe,
// a file far larger than a list). What is no file is never read: neither the load nor the
// next save over the profile waits on a pipe or reads a device without end. A load that
// brings back nothing says so.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "app/workspacefile.h"
#include "support/watchdog.h"
#include "typedcommands.h"

namespace test_profilemaplists_cases {

namespace {

using apptest::SpinUntil;
using desk::RealDialogsDesk;
using desk::Typed;
using desk::TypedCommand;

// What a list that is no file is told as.
const QString kNoFile = QStringLiteral("это не обычный файл (устройство, канал или сокет)");

// Long enough for the slowest build to load and save; a read that blocks never ends.
constexpr int kNoHangSeconds = 120;

QString Canonical(const QString& file) {
    return QFileInfo(file).canonicalFilePath();
}

// The files of the windows, in creation order.
std::vector<std::string> WindowFiles(Brevane& w) {
    std::vector<std::string> out;
    for (QMdiSubWindow* sub : w.mdiArea->subWindowList(QMdiArea::CreationOrder))
        out.push_back(sub->widget()->accessibleName().toStdString());
    return out;
}

// Texts as text that reads well in a failure.
std::vector<std::string> Texts(const QStringList& texts) {
    std::vector<std::string> out;
    for (const QString& t : texts) out.push_back(t.toStdString());
    return out;
}

// What becomes of a window's map list, and the list the ini names then.
struct Damage {
    const char* name;
    std::function<QString(const QString& list)> apply;
    QString reason;
    bool noFile;  // what lies at the list's name is no file, and stays as it is
};

std::vector<Damage> Damages() {
    auto resize = [](const QString& list, qint64 size) {
        QFile f(list);
        if (f.open(QIODevice::ReadWrite)) f.resize(size);
        return list;
    };
    return {
        {"deleted", [](const QString& list) { QFile::remove(list); return list; },
         QStringLiteral("файл не найден"), false},
        {"cut to 7 bytes", [&](const QString& list) { return resize(list, 7); },
         QStringLiteral("файл поврежден: это не список карт"), false},
        {"a folder in its place",
         [](const QString& list) {
             QFile::remove(list);
             QDir().mkdir(list);
             return list;
         },
         QStringLiteral("это папка, а не файл"), true},
        {"the zero device", [](const QString&) { return QStringLiteral("/dev/zero"); }, kNoFile, true},
        {"a named pipe in its place",
         [](const QString& list) {
             QFile::remove(list);
             ::mkfifo(QFile::encodeName(list).constData(), 0644);
             return list;
         },
         kNoFile, true},
        {"larger than a list can be",
         [&](const QString& list) { return resize(list, WorkspaceFile::kMaxMapListBytes + 1); },
         QStringLiteral("файл слишком велик (больше 16 МБ)"), false},
    };
}

// The group of the window whose main map is `file` in the ini: its map list, and the
// main map's file as the ini names it. False when there is none.
bool ListOf(const QString& ini, const QString& file, QString* list, QString* named) {
    WorkspacePlan plan;
    WorkspaceFile::ReadPlan(ini, &plan);
    for (const WorkspaceChild& c : plan.children) {
        if (Canonical(c.fileName) != Canonical(file)) continue;
        *list = c.admin;
        *named = c.fileName;
        return true;
    }
    return false;
}

// The ini names `list` as the map list of that window, as the user edits it.
void NameList(const QString& ini, const QString& file, const QString& list) {
    WorkspacePlan plan;
    WorkspaceFile::ReadPlan(ini, &plan);
    for (const WorkspaceChild& c : plan.children)
        if (Canonical(c.fileName) == Canonical(file))
            QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("ChildWindow/child%1/admin").arg(c.index), list);
}

// Whether what the damage left is still as it was: a folder a folder, a pipe a pipe.
std::string KindOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return "none";
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISFIFO(st.st_mode)) return "pipe";
    if (S_ISCHR(st.st_mode)) return "device";
    return S_ISREG(st.st_mode) ? "file" : "other";
}

}  // namespace

// A region's window and a sheet's saved as a profile and as the workspace of the user
// folder, the sheet's map list then damaged: "Загрузить настройки программы..." and the
// start bring the region back and tell, in one box, the sheet's window with its list and
// why; the next save over it neither hangs nor touches what is no file of its own, and
// the sheet's window, opened again, comes back with the one after. Before, the window was
// left out without a word, and a pipe or a device hung the load and every save.
TEST(ProfileMapLists, AWindowWhoseListCannotBeReadIsToldAndTheOthersComeBack) {
    for (const Damage& damage : Damages()) {
        for (const bool atStart : {false, true}) {
            SCOPED_TRACE(std::string(damage.name) + (atStart ? ", the workspace at the start" : ", a profile"));
            RealDialogsDesk d;
            ASSERT_NE(d.w, nullptr);
            const QString folder = d.world.dir.filePath("profiles");
            QDir().mkpath(folder);
            const QString ini = atStart ? d.w->WorkspaceFilePath() : folder + "/prof.ini";
            ASSERT_NE(d.OpenOwn(d.rag), nullptr);
            ASSERT_NE(d.OpenOwn(d.sheet), nullptr);
            const std::vector<std::string> both = WindowFiles(*d.w);
            ASSERT_EQ(both.size(), 2);
            if (atStart) {
                d.w->SaveWorkspace();
                ASSERT_EQ(d.w->WaitWorkspaceSaved(), 1);
            } else {
                ASSERT_TRUE(TypedCommand(d, "saveAct", ini).done);
            }
            QString list, sheet;
            ASSERT_TRUE(ListOf(ini, d.sheet, &list, &sheet));
            const QString named = damage.apply(list);
            NameList(ini, d.sheet, named);
            const std::string left = KindOf(named);

            Watchdog dog(std::string("the load and the save over ") + damage.name, kNoHangSeconds);
            QStringList told;
            if (atStart) {
                d.Restart();
                d.w->readMapSettings();
                ASSERT_TRUE(SpinUntil([&] { return !d.w->IsRestoringWorkspace() && d.w->loadThread == nullptr; }));
                for (const auto& s : d.said->shown) told << s.text;
            } else {
                d.RestartReal();
                const Typed loaded = TypedCommand(d, "loadOptionsAct", ini, 1);
                EXPECT_TRUE(loaded.done) << loaded.unexpected.join('|').toStdString();
                told = loaded.boxes + loaded.unexpected;
            }
            EXPECT_EQ(Texts(told), Texts({QStringLiteral("Не все окна восстановлены из файла ") + ini +
                                          QStringLiteral(":\nокно карты ") + sheet + QStringLiteral(": список карт ") +
                                          named + QStringLiteral(" - ") + damage.reason}));
            EXPECT_EQ(WindowFiles(*d.w), std::vector<std::string>{Canonical(d.rag).toStdString()});

            // Saved again with the sheet's window opened anew: no wait, no box, and what
            // is no file of the save's own as it was; then both windows come back.
            ASSERT_NE(d.OpenOwn(d.sheet), nullptr);
            if (atStart) {
                d.w->SaveWorkspace();
                EXPECT_EQ(d.w->WaitWorkspaceSaved(), 1);
                d.Restart();
                d.w->readMapSettings();
                ASSERT_TRUE(SpinUntil([&] { return !d.w->IsRestoringWorkspace() && d.w->loadThread == nullptr; }));
                QStringList shown;
                for (const auto& box : d.said->shown) shown << box.text;
                EXPECT_EQ(Texts(shown), std::vector<std::string>());
            } else {
                const Typed saved = TypedCommand(d, "saveAct", ini);
                EXPECT_TRUE(saved.done && saved.unexpected.isEmpty()) << saved.unexpected.join('|').toStdString();
                d.RestartReal();
                const Typed again = TypedCommand(d, "loadOptionsAct", ini);
                EXPECT_TRUE(again.done && again.unexpected.isEmpty()) << again.unexpected.join('|').toStdString();
            }
            if (damage.noFile) EXPECT_EQ(KindOf(named), left);
            EXPECT_EQ(WindowFiles(*d.w), both);
        }
    }
}

// A load that brings back nothing says so, and why: the profile's only window whose list
// is a named pipe, a profile that is a named pipe itself, one without windows.
TEST(ProfileMapLists, ALoadThatBringsBackNothingSaysSo) {
    enum Kind { kListAPipe, kProfileAPipe, kNoWindows };
    const struct Case {
        const char* name;
        Kind kind;
    } cases[] = {
        {"the only window's list a named pipe", kListAPipe},
        {"the profile a named pipe", kProfileAPipe},
        {"a profile without windows", kNoWindows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RealDialogsDesk d;
        ASSERT_NE(d.w, nullptr);
        const QString folder = d.world.dir.filePath("profiles");
        QDir().mkpath(folder);
        const QString ini = folder + "/prof.ini";
        if (c.kind == kNoWindows) {
            // As a save with no window open writes it (the command needs a window).
            WorkspaceFile save;
            save.SetHead(0, 0);
            save.SetTail(WorkspaceDocks());
            ASSERT_EQ(save.Write(ini, 80), 1);
        } else {
            ASSERT_NE(d.OpenOwn(d.sheet), nullptr);
            ASSERT_TRUE(TypedCommand(d, "saveAct", ini).done);
        }
        QString expected = QStringLiteral("Настройки программы не загружены из файла ") + ini;
        if (c.kind == kListAPipe) {
            QString list, sheet;
            ASSERT_TRUE(ListOf(ini, d.sheet, &list, &sheet));
            QFile::remove(list);
            ASSERT_EQ(::mkfifo(QFile::encodeName(list).constData(), 0644), 0);
            expected += QStringLiteral(":\nокно карты ") + sheet + QStringLiteral(": список карт ") + list +
                        QStringLiteral(" - ") + kNoFile;
        } else if (c.kind == kProfileAPipe) {
            QFile::remove(ini);
            ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0644), 0);
            expected += QStringLiteral("\n") + kNoFile;
        } else {
            expected += QStringLiteral("\nв файле нет сохраненных окон");
        }
        Watchdog dog(std::string("the load of ") + c.name, kNoHangSeconds);
        d.RestartReal();
        const Typed loaded = TypedCommand(d, "loadOptionsAct", ini, 1);
        EXPECT_TRUE(loaded.done) << loaded.unexpected.join('|').toStdString();
        EXPECT_EQ(Texts(loaded.boxes), Texts({expected}));
        EXPECT_EQ(Texts(loaded.unexpected), std::vector<std::string>());
        EXPECT_TRUE(d.w->mdiArea->subWindowList().isEmpty());
    }
}

}  // namespace test_profilemaplists_cases
