// Height matrices from the main window: opening them with the per-user memory in
// SetParam.ini, reading the memory back, forgetting it, closing the matrices through
// the confirmation, and starting the matrix-building utility.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <memory>

#include "app/brevane.h"
#include "fixtures/matrixfixture.h"
#include "mapwindow/mapchild.h"
#include "model/replacedfile.h"
#include "model/tmtr.h"
#include "model/tresfstore.h"
#include "model/ui/tdialogprompter.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_matrices_cases {

namespace {

// The main window with an empty map window active, a settings file of its own and
// scripted answers.
struct MatrixWindow {
    MatrixWindow() {
        TestApp();
        EXPECT_TRUE(dir.isValid());
        w = std::make_unique<Brevane>();
        w->settingsPath = Path("SetParam.ini");
        w->appDir = dir.path();
        auto script = std::make_unique<TScriptedPrompter>();
        said = script.get();
        w->SetPrompter(std::move(script));
        w->show();
        child = new MapChild(nullptr, QString());
        QMdiSubWindow* sub = w->mdiArea->addSubWindow(child);
        sub->show();
        w->mdiArea->setActiveSubWindow(sub);
    }
    ~MatrixWindow() {
        w->mdiArea->closeAllSubWindows();
        w.reset();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // A small relief matrix file.
    QString Matrix(const QString& name) const {
        MatrixFixture m;
        m.SetGrid(4, 4, 100, 0, 400);
        m.Fill([](int r, int c) { return 100.0 + r + c; });
        const QString path = Path(name);
        EXPECT_TRUE(WriteMatrixFile(QFile::encodeName(path).toStdString(), m));
        return path;
    }
    QSettings Settings() const { return QSettings(w->settingsPath, QSettings::IniFormat); }
    QString Value(const QString& key) const { return Settings().value(key).toString(); }
    QStringList Relief() const {
        QStringList out;
        for (const TMtr* m : child->reliefMatrices) out << QString::fromStdString(m->FileName);
        return out;
    }
    QStringList Other() const {
        QStringList out;
        for (const TMtr* m : child->otherMatrices) out << QString::fromStdString(m->FileName);
        return out;
    }
    bool CloseEnabled() const { return w->ui.ActionByName(QStringLiteral("delMatrAct"))->isEnabled(); }

    QTemporaryDir dir;
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* said = nullptr;
    MapChild* child = nullptr;
};

}  // namespace

TEST(Matrices, AddRemembersNewFilesAndLoadsThem) {
    MatrixWindow m;
    const QString a = m.Matrix("a.mvr"), b = m.Matrix("b.mvr"), c = m.Matrix("c.mvr"), d = m.Matrix("d.mvr");
    EXPECT_FALSE(m.CloseEnabled());

    // First choice of a run, three files: the first under NameMtr, the others numbered.
    m.said->nameLists.push_back({a, b, c});
    m.w->addMtr();
    EXPECT_EQ(m.Relief(), QStringList({a, b, c}));
    EXPECT_EQ(m.Value("NameMtr"), a);
    EXPECT_EQ(m.Value("Mtr/MaxNum"), "2");
    EXPECT_EQ(m.Value("Mtr/0"), b);
    EXPECT_EQ(m.Value("Mtr/1"), c);
    EXPECT_TRUE(m.w->mtrRemembered);
    EXPECT_TRUE(m.CloseEnabled());
    // The dialog: its caption and filter.
    ASSERT_FALSE(m.said->shown.empty());
    EXPECT_EQ(m.said->shown.back().title, QString::fromUtf8("Выбрать файлы"));
    EXPECT_EQ(Brevane::MtrFileFilter(), QString::fromUtf8("Матрицы рельефа и местности(*.mvr *.mvm);;Все файлы(*.*)"));

    // A remembered numbered file and a new one: only the new one, at the old count.
    m.said->nameLists.push_back({c, d});
    EXPECT_EQ(m.w->ChooseNewMtrFiles(m.w->settingsPath, "NameMtr"), QStringList{d});
    EXPECT_EQ(m.Value("Mtr/2"), d);
    EXPECT_EQ(m.Value("Mtr/MaxNum"), "3");

    // The file under NameMtr is not among the numbered ones: returned, loaded again
    // and numbered.
    m.said->nameLists.push_back({a});
    m.w->addMtr();
    EXPECT_EQ(m.Relief(), QStringList({a, b, c, a}));
    EXPECT_EQ(m.Value("Mtr/3"), a);
    EXPECT_EQ(m.Value("Mtr/MaxNum"), "4");
    EXPECT_EQ(m.Value("NameMtr"), a);

    // Nothing chosen: nothing changes.
    m.w->addMtr();
    EXPECT_EQ(m.Relief().size(), 4);
    EXPECT_EQ(m.Value("Mtr/MaxNum"), "4");
}

TEST(Matrices, OnlyLowerCaseMvrIsRelief) {
    MatrixWindow m;
    const QString upper = m.Matrix("UP.MVR"), terrain = m.Matrix("t.mvm"), relief = m.Matrix("r.mvr");
    m.said->nameLists.push_back({upper, terrain, relief});
    m.w->addMtr();
    EXPECT_EQ(m.Relief(), QStringList{relief});
    EXPECT_EQ(m.Other(), QStringList({upper, terrain}));
}

TEST(Matrices, ReadBackClosesTheGapsSoTheNextAddOverwritesNothing) {
    MatrixWindow m;
    const QString a = m.Matrix("a.mvr"), b = m.Matrix("b.mvr"), c = m.Matrix("c.mvr"), d = m.Matrix("d.mvr");
    {
        QSettings s = m.Settings();
        s.setValue("NameMtr", a);
        s.setValue("Mtr/MaxNum", 3);
        s.setValue("Mtr/0", b);
        s.setValue("Mtr/1", "");
        s.setValue("Mtr/2", c);
    }
    EXPECT_EQ(m.w->SelectMtrFiles(m.w->settingsPath, "NameMtr", Brevane::MtrFileFilter(), false),
              QStringList({a, b, c}));
    EXPECT_TRUE(m.w->mtrRemembered);
    EXPECT_TRUE(m.CloseEnabled());
    EXPECT_EQ(m.Value("Mtr/MaxNum"), "2");
    EXPECT_EQ(m.Value("Mtr/0"), b);
    EXPECT_EQ(m.Value("Mtr/1"), c);
    EXPECT_FALSE(m.Settings().contains("Mtr/2"));
    // The next file goes after them and every remembered one stays.
    m.said->nameLists.push_back({d});
    m.w->addMtr();
    EXPECT_EQ(m.Value("Mtr/2"), d);
    EXPECT_EQ(m.w->SelectMtrFiles(m.w->settingsPath, "NameMtr", QString(), false), QStringList({a, b, c, d}));

    // Nothing remembered: an empty list, nothing written.
    MatrixWindow empty;
    EXPECT_TRUE(empty.w->SelectMtrFiles(empty.w->settingsPath, "NameMtr", QString(), false).isEmpty());
    EXPECT_FALSE(empty.w->mtrRemembered);
    EXPECT_FALSE(QFileInfo::exists(empty.w->settingsPath) && empty.Settings().contains("Mtr/MaxNum"));
}

TEST(Matrices, ClearForgetsEverything) {
    MatrixWindow m;
    const QString a = m.Matrix("a.mvr"), b = m.Matrix("b.mvr");
    m.said->nameLists.push_back({a, b});
    m.w->addMtr();
    m.Settings().setValue("NameMap", "/maps/x.p06");
    m.w->ClearMtrSettings();
    EXPECT_FALSE(m.w->mtrRemembered);
    EXPECT_FALSE(m.CloseEnabled());
    const QSettings s = m.Settings();
    for (const char* key : {"NameMtr", "Mtr/MaxNum", "Mtr/0"}) EXPECT_FALSE(s.contains(key)) << key;
    EXPECT_TRUE(s.contains("NameMap"));
    // The window keeps its matrices.
    EXPECT_EQ(m.Relief().size(), 2);
}

TEST(Matrices, CloseAsksAndOnlyCloseEmptiesTheWindow) {
    struct Row {
        const char* name;
        bool answer;
        bool closed;
    } rows[] = {{"Отменить", false, false}, {"Закрыть", true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MatrixWindow m;
        m.said->nameLists.push_back({m.Matrix("a.mvr"), m.Matrix("b.mvm")});
        m.w->addMtr();
        m.said->answers.push_back(row.answer);
        m.w->delMtr();
        ASSERT_FALSE(m.said->shown.empty());
        EXPECT_EQ(m.said->shown.back().title, QString::fromUtf8("ТЕРВАН"));
        EXPECT_EQ(m.said->shown.back().text, QString::fromUtf8("Вы действительно хотите закрыть все матрицы?"));
        EXPECT_EQ(m.Relief().isEmpty() && m.Other().isEmpty(), row.closed);
        EXPECT_EQ(m.Settings().contains("NameMtr"), !row.closed);
        EXPECT_EQ(m.w->mtrRemembered, !row.closed);
        EXPECT_EQ(m.CloseEnabled(), !row.closed);
    }
    // Without a map window nothing is asked.
    MatrixWindow none;
    none.w->mdiArea->closeAllSubWindows();
    none.w->delMtr();
    none.w->addMtr();
    EXPECT_TRUE(none.said->shown.empty());
}

namespace {

QAbstractButton* ButtonOf(QMessageBox* box, const char* text) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == QString::fromUtf8(text)) return b;
    return nullptr;
}

}  // namespace

// "Закрыть матрицы..." in the program's own box: Escape and the box's close button mean
// "Отменить" as in every other question, and leave the matrices open; "Закрыть" closes them.
TEST(Matrices, CloseQuestionTakesEscapeAndTheCloseButtonAsCancel) {
    struct Row {
        const char* name;
        std::function<void(QMessageBox*)> answer;
        bool closed;
    } rows[] = {
        {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
        {"the box's close button", [](QMessageBox* box) { box->close(); }, false},
        {"Отменить", [](QMessageBox* box) { ButtonOf(box, "Отменить")->click(); }, false},
        {"Закрыть", [](QMessageBox* box) { ButtonOf(box, "Закрыть")->click(); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MatrixWindow m;
        m.said->nameLists.push_back({m.Matrix("a.mvr")});
        m.w->addMtr();
        ASSERT_EQ(m.Relief().size(), 1);
        ASSERT_TRUE(m.CloseEnabled());
        m.w->SetPrompter(std::make_unique<TDialogPrompter>(m.w.get()));
        QString title, text;
        bool shown = false, ignored = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            shown = true;
            title = box->windowTitle();
            text = box->text();
            row.answer(box);
            // The box acts on a key or a close at once; one still shown ignored it, and is
            // answered so that the test goes on.
            if (box->isVisible()) {
                ignored = true;
                ButtonOf(box, "Отменить")->click();
            }
        });
        m.w->ui.ActionByName(QStringLiteral("delMatrAct"))->trigger();
        ASSERT_TRUE(shown);
        EXPECT_EQ(title, QString::fromUtf8("ТЕРВАН"));
        EXPECT_EQ(text, QString::fromUtf8("Вы действительно хотите закрыть все матрицы?"));
        EXPECT_FALSE(ignored) << "the box did not take the answer";
        EXPECT_EQ(m.Relief().isEmpty(), row.closed);
        EXPECT_EQ(m.CloseEnabled(), !row.closed);
    }
}

namespace {

// Waits until a file has appeared and holds at least lines lines.
QStringList WaitForLines(const QString& path, int lines) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QStringList got = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
            if (got.size() >= lines) return got;
        }
        QThread::msleep(20);
    }
    return {};
}

// A technological file naming the utility, or without the key when utility is null.
QString TechIni(const MatrixWindow& m, const char* utility) {
    const QString path = m.Path("tervan.ini");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[SPRAV]\nPachKlass=.\n[UTILITE]\n");
    if (utility) f.write(QByteArray("FormMtr=") + utility + "\n");
    return path;
}

}  // namespace

TEST(Matrices, BuildStartsTheUtilityWithTheMapFolder) {
    MatrixWindow m;
    EXPECT_EQ(m.w->ui.ActionByName(QStringLiteral("MatrRelAct"))->statusTip(),
              QString::fromUtf8("Создать матрицу высот рельефа"));
    // A stand-in utility that writes its working folder and arguments.
    const QString script = m.Path("fake formmtr.sh");
    const QString out = m.Path("started.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\npwd > \"") + QFile::encodeName(out) + ".tmp\"\nfor a in \"$@\"; do echo \"$a\" >> \"" +
                QFile::encodeName(out) + ".tmp\"; done\nmv \"" + QFile::encodeName(out) + ".tmp\" \"" +
                QFile::encodeName(out) + "\"\n");
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    m.w->resourceStore = new TResFStore(QFile::encodeName(TechIni(m, "fake formmtr.sh")).toStdString(), "");
    // The map of the active window; the map last chosen in a dialog is not asked.
    const QString folder = m.Path("maps/north");
    QDir().mkpath(folder);
    QFile sheet(folder + "/N3702.p06");
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.close();
    m.child->SetCurrentFile(sheet.fileName());
    struct Row {
        const char* nameMap;  // null: key missing
    } rows[] = {{nullptr}, {"/maps/south/N3701.p06"}};
    for (const Row& row : rows) {
        QFile::remove(out);
        if (row.nameMap) m.Settings().setValue("NameMap", row.nameMap);
        m.w->formMatrRel();
        const QStringList lines = WaitForLines(out, 3);
        ASSERT_EQ(lines.size(), 3) << (row.nameMap ? row.nameMap : "no NameMap");
        EXPECT_EQ(lines[0], QFileInfo(m.dir.path()).canonicalFilePath());
        EXPECT_EQ(lines[1], QFileInfo(folder).canonicalFilePath());
        EXPECT_EQ(lines[2], "3");
    }
    EXPECT_TRUE(m.said->shown.empty());
    // Started on its own: no process object is left with the window.
    EXPECT_EQ(m.w->findChildren<QProcess*>().size(), 0);
}

TEST(Matrices, BuildWithoutAnExecutableUtilityTellsSo) {
    MatrixWindow m;
    QFile plain(m.Path("notes.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("x");
    plain.close();
    // Only a utility that is not there is "not found"; a file that is there but cannot be
    // run is told with the system's reason.
    const QString notFound = QString::fromUtf8("Не  найден исполняемый файл модуля");
    struct Row {
        const char* key;  // null: no key
        QString shown;
    } rows[] = {{nullptr, notFound + "NoFound"},
                {"", notFound},
                {"notes.txt", "Не запущен модуль построения матриц высот рельефа " +
                                  QFileInfo(plain.fileName()).absoluteFilePath() + "\n" + SystemErrorText(EACCES)},
                {"missing/formmtr", notFound + "missing/formmtr"}};
    m.child->SetCurrentFile(plain.fileName());  // a map in the window
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key ? row.key : "no key");
        delete m.w->resourceStore;
        m.w->resourceStore = new TResFStore(QFile::encodeName(TechIni(m, row.key)).toStdString(), "");
        m.said->shown.clear();
        m.w->formMatrRel();
        const QStringList critical = m.said->Texts(TUserPrompter::Icon::Critical);
        ASSERT_EQ(critical.size(), 1);
        EXPECT_EQ(critical[0].toStdString(), row.shown.toStdString());
    }
}

}  // namespace test_matrices_cases
