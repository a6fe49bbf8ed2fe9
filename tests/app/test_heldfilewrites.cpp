// The writers of files the user names, given a file a window shows that is no member of a
// map set: the passport of the demo region shown, the world file of a raster map laid
// over it and the relief matrix opened in its window. "Сохранить настройки программы...", the road graph of "Расчет оптимального
// маршрута..." ("Создать граф дорог", "Создать"), the legend of "Сохранить документ..."
// and the picture of "Сохранить изображение в файл..." each refuse it, saying what shows
// it, the name typed into Qt's own save dialog and its question answered "Да"; every byte
// stays, and the region, its raster and its matrix open again. A document window writes
// its own file back and no other file shown. A refusal names the file shown, whatever
// link to it was typed.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "demoworld.h"
#include "desk.h"
#include "documents/documentinput.h"
#include "documents/qsavefrag.h"
#include "documents/textchild.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "menuclicks.h"
#include "model/errortext.h"
#include "model/treg.h"
#include "model/ui/tdialogprompter.h"
#include "model/userfiles.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/qcreateroadgraf.h"
#include "support/typedfilenames.h"

namespace test_heldfilewrites_cases {

namespace {

using namespace typednames;

// The demo data as written, copied for every desk (a desk may change its files).
const apptest::DemoWorld& Written() {
    static const apptest::DemoWorld world("heldfilewrites_written");
    return world;
}

// The command from the menu where it has an entry there, else from its tool bar button.
bool Command(Brevane& w, const char* action) {
    QAction* a = w.ui.ActionByName(QLatin1String(action));
    if (!a) return false;
    if (apptest::ChooseFromMenu(w.ui.menuBar, a)) return true;
    for (QToolButton* button : apptest::ToolButtonsOf(w, a))
        if (button->isVisible() && button->isEnabled()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    return false;
}

// The program on demo data of its own with Qt's own dialogs, the region opened in a map
// window, the raster map of its first sheet laid over it by its world file and the relief
// matrix opened in it.
struct ShownDesk {
    apptest::DemoWorld demo{"heldfilewrites", Written()};
    std::unique_ptr<Brevane> w;
    MapChild* child = nullptr;
    QString passport, raster, world, matrix;

    ShownDesk() {
        w = demo.StartWindow(nullptr, QSize(1000, 800));
        if (!w) return;
        w->SetPrompter(std::make_unique<TDialogPrompter>(w.get()));
        passport = demo.Region();
        raster = QString::fromStdString(demo.demo.raster);
        world = raster.left(raster.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".tfw");
        matrix = QString::fromStdString(demo.demo.matrix);
        child = apptest::OpenMap(*w, demo.Region());
        if (!child) return;
        QApplication::setActiveWindow(w.get());
        // "Добавить Растровую карту..." and "Открыть  матрицы...", the names typed.
        TypedFileNames answers({TypeName(raster), TypeName(matrix)});
        if (!Command(*w, "addRastrAct") || !Command(*w, "addMatrAct") || !answers.Done() ||
            child->adminMaps->Count() != 2 || child->reliefMatrices.size() != 1)
            child = nullptr;
    }
    ~ShownDesk() {
        if (!w) return;
        w->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
        w.reset();
    }

    // The passport, the raster, its world file and the matrix as they are now.
    std::map<QString, QByteArray> Shown() const {
        std::map<QString, QByteArray> out;
        for (const QString& f : {passport, raster, world, matrix}) out[f] = desk::ReadBytes(f);
        return out;
    }

    // The region opened anew after every window is closed, the raster laid over it again
    // by its world file and the matrix opened in it: whether all came.
    bool ReopensWhole() {
        w->mdiArea->closeAllSubWindows();
        if (!apptest::WindowsGone(*w)) return false;
        // A box the load or the raster brings (a passport that is none, a world file that
        // does not read) is closed as the user would, and the answer is no.
        TypedFileNames boxes({});
        w->StartMapLoad(demo.Region(), {}, false, false);
        if (!apptest::SpinUntil([&] { return w->loadThread == nullptr; }, 60000)) return false;
        QApplication::processEvents();
        MapChild* again = w->activeMapChild();
        if (!again || !dynamic_cast<TReg*>(again->adminMaps->GetMainMap())) return false;
        again->LoadGeoRastr(raster);
        again->AddMatrices({matrix});
        return again->adminMaps->Count() == 2 && again->reliefMatrices.size() == 1 && boxes.unexpected.isEmpty();
    }
};

// "Не выполнено", the reason and the file, one to a line, as the writers of files the user
// names tell a file the program shows.
QString RefusedText(const QString& file, const QString& reason) {
    return QStringLiteral("Не выполнено\n") + reason + QLatin1Char('\n') + file;
}

// A drag over the middle of the window's view, as "Сохранить изображение в файл..." takes
// its fragment.
void DragFragment(MapChild* child) {
    QWidget* view = child->viewport();
    const QPoint from = view->rect().center() - QPoint(120, 90), to = view->rect().center() + QPoint(120, 90);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Presses the fragment dialog's "Сохранить" once it is up, and "Отменить" once the steps
// of `answers` (the save dialog and the boxes after it) are all taken.
struct FragmentHand {
    QTimer timer;
    bool saved = false, cancelled = false;
    explicit FragmentHand(const TypedFileNames& answers) {
        QObject::connect(&timer, &QTimer::timeout, [this, &answers] {
            auto* dialog = qobject_cast<QSaveFrag*>(QApplication::activeModalWidget());
            if (!dialog || cancelled) return;
            QPushButton* press = nullptr;
            if (!saved) {
                saved = true;
                press = dialog->findChild<QPushButton*>(QStringLiteral("pushButtonSave"));
            } else if (answers.Done()) {
                cancelled = true;
                press = dialog->findChild<QPushButton*>(QStringLiteral("pushButtonCancel"));
            }
            if (press) QTimer::singleShot(0, press, [press] { QTest::mouseClick(press, Qt::LeftButton); });
        });
        timer.start(5);
    }
};

}  // namespace

// Each writer given the passport of the region the window shows, the world file of the
// raster map the window lays over it or the matrix it shows, the name typed into Qt's save
// dialog and "Да" to its question: refused with what shows the file (a region's passport,
// a raster, a height matrix) and the file; the passport, the raster, its world file and
// the matrix byte for byte; the region, the raster and the matrix open again. Before, the
// passport became the profile's text or the graph's records (the region no longer
// opened), and the world file and the matrix the legend's or the graph's bytes.
TEST(HeldFileWrites, NoWriterPutsAFileInPlaceOfOneAWindowShows) {
    struct Writer {
        const char* name;
        // The command run to its end, `answers` answering its save dialog and boxes; false
        // when it could not be run.
        std::function<bool(ShownDesk&, const TypedFileNames& answers)> run;
        // What the user is told of `file` refused for `reason`.
        std::function<QString(const QString& file, const QString& reason)> told;
    };
    const Writer writers[] = {
        {"Сохранить настройки программы...",
         [](ShownDesk& d, const TypedFileNames&) { return Command(*d.w, "saveAct"); }, RefusedText},
        {"Создать граф дорог",
         [](ShownDesk& d, const TypedFileNames& answers) {
             if (!Command(*d.w, "routeCalkAct")) return false;
             QPointer<QCalcShortWay> route = d.child->routeDialog.data();
             if (!route || !route->isVisible()) return false;
             QTest::mouseClick(route->CreateRGButton, Qt::LeftButton);
             if (route->buildDialogs.isEmpty() || !route->buildDialogs.front()) return false;
             QPointer<QCreateRoadGraf> build = route->buildDialogs.front();
             QTest::mouseClick(build->CreateRoad, Qt::LeftButton);
             // The build runs on its thread; its end offers the save, and the dialog
             // closes once the graph is saved.
             return apptest::SpinUntil([&] { return answers.Done() || !build || !build->isVisible(); });
         },
         RefusedText},
        {"Сохранить документ...",
         [](ShownDesk& d, const TypedFileNames&) {
             TDocumentInput::CreateTextItem(d.child, {10, 20}, QStringLiteral("переправа"), true);
             // The document's tool bar, shown as the user shows it: "Редактор объектов",
             // then its "Редактор  отчетного документа".
             return Command(*d.w, "objectEditorAct") && Command(*d.w, "editItemsAct") &&
                    Command(*d.w, "saveGraphicReportAct");
         },
         RefusedText},
        {"Сохранить изображение в файл...",
         [](ShownDesk& d, const TypedFileNames& answers) {
             FragmentHand hand(answers);
             if (!Command(*d.w, "saveAsAct")) return false;
             DragFragment(d.child);
             return hand.saved && hand.cancelled;
         },
         [](const QString& file, const QString& reason) { return FileNotWrittenText(file, reason); }},
    };
    const struct Target {
        const char* name;
        QString ShownDesk::*file;
        const char* said;
    } targets[] = {
        {"the region's passport", &ShownDesk::passport, "Файл открыт как паспорт района"},
        {"the raster's world file", &ShownDesk::world, "Файл открыт как растр"},
        {"the relief matrix", &ShownDesk::matrix, "Файл открыт как матрица высот"},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        for (const Target& target : targets) {
            SCOPED_TRACE(target.name);
            ShownDesk d;
            ASSERT_NE(d.child, nullptr);
            const QString file = d.*target.file;
            const std::map<QString, QByteArray> before = d.Shown();
            TypedFileNames answers({TypeName(file), PressButton(QStringLiteral("Да")), PressButton(QStringLiteral("OK"))});
            ASSERT_TRUE(writer.run(d, answers));
            QApplication::processEvents();
            EXPECT_TRUE(answers.Done()) << answers.unexpected.join('|').toStdString();
            EXPECT_EQ(answers.boxes.size(), 2) << answers.boxes.join('|').toStdString();
            EXPECT_EQ(answers.boxes.value(1),
                      writer.told(QFileInfo(file).canonicalFilePath(), QString::fromUtf8(target.said)));
            EXPECT_EQ(answers.unexpected, QStringList());
            EXPECT_TRUE(d.Shown() == before) << "every byte of the passport, the raster and its world file";
            EXPECT_TRUE(d.ReopensWhole());
        }
    }
}

// Every file the program shows, typed into Qt's save dialog of "Сохранить настройки
// программы..." in the region's window and of "Сохранить документ" in a document window
// (the dialog's question answered "Да") as itself, as a hard link in another folder and
// as a symbolic link there: refused, told by what shows it (a set of another window or of
// this one, a document, a raster, a height matrix, a region's passport) and named as it is
// shown, not as the link typed; every byte stays. Before, the passport, the world file and
// the matrix were "a map shown in this window" to the one writer and "a map open for
// editing in another window" to the other, as was the document, and a link was named as
// typed.
TEST(HeldFileWrites, ARefusalSaysWhatShowsTheFileAndNamesTheFileShown) {
    ShownDesk d;
    ASSERT_NE(d.child, nullptr);
    const QString folder = QFileInfo(d.passport).path();
    // Another window's set: a copy of the first sheet's set under a name of its own.
    const QString sheet = QString::fromStdString(d.demo.demo.sheets[0]);
    auto member = [](const QString& passport, QChar letter) {
        return passport.left(passport.size() - 3) + letter + passport.right(2);
    };
    QDir().mkpath(folder + QStringLiteral("/other"));
    const QString otherSheet = folder + QStringLiteral("/other/copy.") + sheet.right(3);
    for (QChar letter : {QChar('p'), QChar('s'), QChar('m'), QChar('h')})
        ASSERT_TRUE(QFile::copy(member(sheet, letter), member(otherSheet, letter)));
    MapChild* other = apptest::OpenMap(*d.w, otherSheet);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, d.child);
    // A text document in a window of its own.
    const QString notes = folder + QStringLiteral("/notes.txt");
    desk::WriteBytes(notes, "notes\n");
    TextChild* doc = d.w->CreateTextChild();
    ASSERT_TRUE(doc->LoadFile(notes));
    doc->show();
    auto activate = [&](QWidget* window) {
        for (QMdiSubWindow* sub : d.w->mdiArea->subWindowList())
            if (sub->widget() == window) d.w->mdiArea->setActiveSubWindow(sub);
        QApplication::processEvents();
    };
    auto canonical = [](const QString& file) { return QFileInfo(file).canonicalFilePath(); };

    const QString elsewhere = QString::fromUtf8("Карта открыта для редактирования в другом окне");
    const QString here = QString::fromUtf8("Карта показана в этом окне: ее файлы не заменяются");
    const struct {
        const char* name;
        QString file;               // the file shown
        QString named;              // as a refusal names it
        QString profile, document;  // the reasons the two writers give; empty: not asked
    } targets[] = {
        {"another window's set", member(otherSheet, 's'), member(otherSheet, 's'), elsewhere, elsewhere},
        {"this window's set", member(sheet, 's'), member(sheet, 's'), here, elsewhere},
        {"a document", notes, canonical(notes), QString::fromUtf8("Файл открыт как документ"), QString()},
        {"the raster's world file", d.world, canonical(d.world), QString::fromUtf8("Файл открыт как растр"),
         QString::fromUtf8("Файл открыт как растр")},
        {"the relief matrix", d.matrix, canonical(d.matrix),
         QString::fromUtf8("Файл открыт как матрица высот"),
         QString::fromUtf8("Файл открыт как матрица высот")},
        {"the region's passport", d.passport, canonical(d.passport),
         QString::fromUtf8("Файл открыт как паспорт района"),
         QString::fromUtf8("Файл открыт как паспорт района")},
    };
    const QString links = folder + QStringLiteral("/links");
    QDir().mkpath(links);
    std::map<QString, QByteArray> before = d.Shown();
    for (const auto& t : targets) before[t.file] = desk::ReadBytes(t.file);
    int n = 0;
    for (const auto& t : targets) {
        SCOPED_TRACE(t.name);
        const QString name = QFileInfo(t.file).fileName();
        const QString hard = links + QStringLiteral("/h%1_").arg(n) + name;
        const QString soft = links + QStringLiteral("/s%1_").arg(n) + name;
        ++n;
        ASSERT_EQ(::link(QFile::encodeName(t.file).constData(), QFile::encodeName(hard).constData()), 0);
        ASSERT_TRUE(QFile::link(t.file, soft));
        for (const QString& typed : {t.file, hard, soft}) {
            SCOPED_TRACE(typed.toStdString());
            const struct {
                const char* name;
                QString reason;
                std::function<void()> run;
            } writers[] = {
                {"Сохранить настройки программы...", t.profile,
                 [&] {
                     activate(d.child);
                     ASSERT_TRUE(Command(*d.w, "saveAct"));
                 }},
                {"Сохранить документ", t.document,
                 [&] {
                     activate(doc);
                     d.w->ui.ActionByName(QStringLiteral("SaveTxtAct"))->trigger();
                 }},
            };
            for (const auto& writer : writers) {
                SCOPED_TRACE(writer.name);
                if (writer.reason.isEmpty()) continue;
                TypedFileNames answers(
                    {TypeName(typed), PressButton(QStringLiteral("Да")), PressButton(QStringLiteral("OK"))});
                writer.run();
                QApplication::processEvents();
                EXPECT_TRUE(answers.Done()) << answers.unexpected.join('|').toStdString();
                EXPECT_EQ(answers.unexpected, QStringList());
                ASSERT_EQ(answers.boxes.size(), 2) << answers.boxes.join('|').toStdString();
                EXPECT_EQ(answers.boxes[1], RefusedText(t.named, writer.reason));
            }
        }
    }
    std::map<QString, QByteArray> after = d.Shown();
    for (const auto& t : targets) after[t.file] = desk::ReadBytes(t.file);
    EXPECT_TRUE(after == before) << "every byte of every file shown";
}

// A document window's "Сохранить документ..." onto its own file writes it; onto the
// passport of the region a map window shows it is refused as a region's passport, the
// passport kept.
TEST(HeldFileWrites, ADocumentWritesItsOwnFileAndNoOtherShown) {
    ShownDesk d;
    ASSERT_NE(d.child, nullptr);
    const QString own = QFileInfo(d.demo.Region()).path() + QStringLiteral("/notes.txt");
    desk::WriteBytes(own, "old notes\n");
    TextChild* doc = d.w->CreateTextChild();
    ASSERT_TRUE(doc->LoadFile(own));
    doc->show();
    d.w->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(doc->parentWidget()));
    doc->moveCursor(QTextCursor::End);
    doc->insertPlainText(QStringLiteral("new line\n"));
    const std::map<QString, QByteArray> before = d.Shown();

    const struct {
        const char* name;
        QString file;
        bool written;
    } rows[] = {
        {"its own file", own, true},
        {"the region's passport", d.demo.Region(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::deque<Step> steps = {TypeName(row.file), PressButton(QStringLiteral("Да"))};
        if (!row.written) steps.push_back(PressButton(QStringLiteral("OK")));
        TypedFileNames answers(steps);
        // The command of the object editor's tool bar, which a document window in front
        // does not enable: its action, as the bar's button triggers it.
        d.w->ui.ActionByName(QStringLiteral("SaveTxtAct"))->trigger();
        EXPECT_TRUE(answers.Done()) << answers.unexpected.join('|').toStdString();
        EXPECT_EQ(answers.unexpected, QStringList());
        if (row.written) {
            EXPECT_EQ(desk::ReadBytes(own), QByteArray("old notes\nnew line\n"));
        } else {
            EXPECT_EQ(answers.boxes.value(1),
                      RefusedText(QFileInfo(row.file).canonicalFilePath(),
                                  QString::fromUtf8("Файл открыт как паспорт района")));
        }
        EXPECT_TRUE(d.Shown() == before);
    }
}

}  // namespace test_heldfilewrites_cases
