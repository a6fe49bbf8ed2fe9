// The user list and the login dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "app/qloginuser.h"
#include "app/tlistpersons.h"
#include "support/notafile.h"
#include "support/pipereleaser.h"
#include "support/testapp.h"

namespace test_userlist_cases {

namespace {

// The write mode truncates, so a second call on the same path replaces the old text. The file is
// closed when f goes out of scope, so the text is on disk before the caller reads it. A failed
// ASSERT here leaves only this helper, and the calling test goes on.
void WriteFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Each entry serves a case: 1 and 2 share name and password but differ in positions (3 and 7), 3
// has no positions array, 4 has an empty one, and 5 has no name. The passwords are plain text, so
// reading this list also triggers the rewrite with hashes.
const QByteArray kList =
    "[LIST_PERSONS]\n"
    "persons\\size=5\n"
    "persons\\1\\name=ivanov\n"
    "persons\\1\\pass=secret\n"
    "persons\\1\\positions\\size=3\n"
    "persons\\2\\name=ivanov\n"
    "persons\\2\\pass=secret\n"
    "persons\\2\\positions\\size=7\n"
    "persons\\3\\name=petrov\n"
    "persons\\3\\pass=pw\n"
    "persons\\4\\name=sidorov\n"
    "persons\\4\\pass=Key\n"
    "persons\\4\\positions\\size=0\n"
    "persons\\5\\pass=lonely\n";

TEST(UserList, ReadsEntriesWithDefaults) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("listPersons.ini"), kList);
    TListPersons list(dir.path(), dir.path());
    ASSERT_EQ(list.persons.size(), 5);
    EXPECT_EQ(list.persons[0].name, "ivanov");
    EXPECT_EQ(list.persons[0].positions, 3);
    EXPECT_EQ(list.persons[2].positions, -1);  // no positions array
    // An empty array gives 0, which must stay distinct from the -1 of a missing one: the login
    // accepts the first and refuses the second.
    EXPECT_EQ(list.persons[3].positions, 0);
    EXPECT_EQ(list.persons[4].name, "NoData");
}

// listPersons.ini that is a named pipe or a folder: the list is empty and the problem
// names the file and why, the pipe never opened. Before, the start waited in open().
TEST(UserList, AListThatIsNoFileIsToldWithoutWaiting) {
    for (const notafile::KindRow& row : notafile::Kinds()) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("listPersons.ini");
        ASSERT_TRUE(notafile::PutAt(path, row.kind));
        // Set up before the list is read, so that a wait on the pipe inside the constructor shows
        // up in the count checked below.
        PipeReleaser releaser({QFile::encodeName(path).toStdString()});
        TListPersons list(dir.path(), dir.path());
        EXPECT_EQ(releaser.Released(), 0) << "waited on the pipe";
        EXPECT_TRUE(list.persons.isEmpty());
        EXPECT_EQ(list.Problem().toStdString(),
                  ("Список пользователей не прочитан: " + row.reason + " (" + QDir::toNativeSeparators(path) +
                   ")")
                      .toStdString());
    }
}

// Two ways to an empty list: first no file at all, then a file whose group name is in lower case
// and so does not match LIST_PERSONS.
TEST(UserList, MissingFileOrGroupGivesEmptyList) {
    QTemporaryDir dir;
    EXPECT_TRUE(TListPersons(dir.path(), dir.path()).persons.isEmpty());
    WriteFile(dir.filePath("listPersons.ini"), "[list_persons]\npersons\\size=1\npersons\\1\\name=a\n");
    EXPECT_TRUE(TListPersons(dir.path(), dir.path()).persons.isEmpty());
}

// The constructor does the whole conversion: once it returns, both the entries in memory and the
// file hold hashes.
TEST(UserList, PlainPasswordsAreRewrittenHashed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("listPersons.ini");
    WriteFile(path, kList);
    TListPersons list(dir.path(), dir.path());
    for (const TPerson& p : list.persons) {
        EXPECT_TRUE(TListPersons::IsHashed(p.pass)) << p.name.toStdString();
        EXPECT_FALSE(p.pass.contains("secret"));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray stored = f.readAll();
    EXPECT_FALSE(stored.contains("secret"));
    // The equals sign ties the check to a stored value, since two letters alone could turn up by
    // chance in other text.
    EXPECT_FALSE(stored.contains("=pw"));
    EXPECT_TRUE(stored.contains("pbkdf2-sha256"));
    // Read again: the hashes stay as they are and still check.
    TListPersons again(dir.path(), dir.path());
    // An equal string shows that the second read did not hash the hash again, which would lock the
    // user out.
    EXPECT_EQ(again.persons[0].pass, list.persons[0].pass);
    EXPECT_TRUE(TListPersons::CheckPassword("secret", again.persons[0].pass));
    EXPECT_FALSE(TListPersons::CheckPassword("Secret", again.persons[0].pass));
    // A stored value that is not a hash never matches, even when it equals the typed password.
    EXPECT_FALSE(TListPersons::CheckPassword("secret", "secret"));
    // The number in the second field does not fit in 32 bits; such a value has to fail the check.
    EXPECT_FALSE(TListPersons::CheckPassword("x", "pbkdf2-sha256$99999999999$AAAA$AAAA"));
}

// A count the file's bytes cannot hold refuses the list with a reason for the user,
// before any entry is read or any password hashed, and the file stays as it was.
TEST(UserList, CountBeyondTheFileIsRefusedAndTheFileKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath("listPersons.ini");
    // The file is 60 bytes long but claims 200000000 entries. The plain password is there so that
    // a rewrite would change the bytes compared below.
    const QByteArray damaged = "[LIST_PERSONS]\npersons\\size=200000000\npersons\\1\\pass=secret\n";
    WriteFile(path, damaged);
    TListPersons list(dir.path(), dir.path());
    EXPECT_TRUE(list.persons.isEmpty());
    EXPECT_TRUE(list.Problem().contains(QString::fromUtf8("файл поврежден")));
    EXPECT_TRUE(list.Problem().contains(QDir::toNativeSeparators(path)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), damaged);
    // A list that holds what it counts says nothing.
    WriteFile(path, "[LIST_PERSONS]\npersons\\size=2\npersons\\1\\name=a\n");
    const TListPersons fits(dir.path(), dir.path());
    EXPECT_TRUE(fits.Problem().isEmpty());
    // Entry 2 has no keys of its own but still counts.
    EXPECT_EQ(fits.persons.size(), 2);
}

// Runs the login button with a name and password; a message box that appears is
// closed and reported.
struct LoginResult {
    bool accepted;
    int rights;
    bool messageShown;
};

// Takes the persons as TListPersons read them, with hashed passwords, while pass is what the user
// would type. The result is copied out of the dialog before it is destroyed.
LoginResult TryLogin(const QList<TPerson>& persons, const QString& name, const QString& pass) {
    // Qt needs the application object to exist before any widget is built.
    TestApp();
    QLoginUser dlg(persons);
    dlg.lineEditName->setText(name);
    dlg.lineEditPass->setText(pass);
    bool shown = false;
    // The message box holds the click handler in its own event loop, so the timer has to be queued
    // before the click: it fires inside that loop and closes the box. Queued afterwards, it would
    // never be reached and the test would hang.
    QTimer::singleShot(0, [&shown] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                shown = true;
                box->accept();
            }
        }
    });
    dlg.on_pushButtonLogin_clicked();
    return {dlg.accepted, dlg.rights, shown};
}

// On success the rights equal the positions count of the matching entry; on refusal they are -1.
// For example, ivanov gets 3 from entry 1, not 7 from entry 2, and petrov is refused despite the
// right password because his positions are -1.
TEST(LoginDialog, Login) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("listPersons.ini"), kList);
    TListPersons list(dir.path(), dir.path());
    struct Case {
        const char* name;
        QString user, pass;
        bool accepted;
        int rights;
    } cases[] = {
        {"first of duplicates wins", "ivanov", "secret", true, 3},
        {"empty positions array", "sidorov", "Key", true, 0},
        {"no positions array refused", "petrov", "pw", false, -1},
        {"case differs in password", "sidorov", "key", false, -1},
        {"case differs in name", "Ivanov", "secret", false, -1},
        {"empty password", "ivanov", "", false, -1},
    };
    for (const auto& c : cases) {
        LoginResult r = TryLogin(list.persons, c.user, c.pass);
        EXPECT_EQ(r.accepted, c.accepted) << c.name;
        EXPECT_EQ(r.rights, c.rights) << c.name;
        // A refusal must be told to the user, and a successful login must stay silent.
        EXPECT_EQ(r.messageShown, !c.accepted) << c.name;
    }
}

TEST(LoginDialog, AnonymousAndNameSelection) {
    TestApp();
    // The anonymous login has to work even with no persons to choose from.
    QLoginUser empty({});
    empty.on_pushButtonUnNameLogin_clicked();
    EXPECT_TRUE(empty.accepted);
    EXPECT_EQ(empty.userName, "UnName");
    EXPECT_EQ(empty.rights, 0);

    TPerson a;
    a.name = "alpha";
    TPerson b;
    b.name = "beta";
    QLoginUser dlg({a, b});
    // Text is put in first so that the check for an empty password field below proves it was
    // cleared by the change of name.
    dlg.lineEditPass->setText("typed");
    dlg.comboBoxName->setCurrentIndex(1);
    EXPECT_EQ(dlg.lineEditName->text(), "beta");
    EXPECT_TRUE(dlg.lineEditPass->text().isEmpty());
    dlg.lineEditName->setText("alpha");
    // The slot is called directly, so the check does not depend on which signal of the line edit
    // triggers it.
    dlg.onChangeText();
    EXPECT_EQ(dlg.comboBoxName->currentIndex(), 0);
    dlg.lineEditName->setText("gamma");
    dlg.onChangeText();
    // A name that is not in the list clears the selection, so the box does not go on showing alpha
    // while gamma is typed.
    EXPECT_EQ(dlg.comboBoxName->currentIndex(), -1);
}

}  // namespace

}  // namespace test_userlist_cases
