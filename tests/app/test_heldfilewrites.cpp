// The writers of files the user names, given a file a window shows that is no member of a
// map set: the passport of the demo region shown, the world file of a raster map laid
// over it and the relief matrix opened in its window. "Сохранить настройки программы...", the road graph of "Расчет оптимального
// маршрута..." ("Создать граф дорог", "Создать"), the legend of "Сохранить документ..."
// and the picture of "Сохранить изображение в файл..." each refuse it with the reason of
// a map shown in the window, the name typed into Qt's own save dialog and its question
// answered "Да"; every byte stays, and the region, its raster and its matrix open again. A document
// window writes its own file back and no other file shown.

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
// dialog and "Да" to its question: refused with the reason of a map shown in this window
// and the file; the passport, the raster, its world file and the matrix byte for byte; the
// region, the raster and the matrix open again. Before, the passport became the profile's
// text or the graph's records (the region no longer opened), and the world file and the
// matrix the legend's or the graph's bytes.
TEST(HeldFileWrites, NoWriterPutsAFileInPlaceOfOneAWindowShows) {
    struct Writer {
        const char* name;
        // The command run to its end, `answers` answering its save dialog and boxes; false
        // when it could not be run.
        std::function<bool(ShownDesk&, const TypedFileNames& answers)> run;
        // What the user is told of `file`.
        std::function<QString(const QString& file)> told;
    };
    const Writer writers[] = {
        {"Сохранить настройки программы...",
         [](ShownDesk& d, const TypedFileNames&) { return Command(*d.w, "saveAct"); },
         [](const QString& file) { return ShownSetRefusalText(kErrMapShownHere, file); }},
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
         [](const QString& file) { return ShownSetRefusalText(kErrMapShownHere, file); }},
        {"Сохранить документ...",
         [](ShownDesk& d, const TypedFileNames&) {
             TDocumentInput::CreateTextItem(d.child, {10, 20}, QStringLiteral("переправа"), true);
             // The document's tool bar, shown as the user shows it: "Редактор объектов",
             // then its "Редактор  отчетного документа".
             return Command(*d.w, "objectEditorAct") && Command(*d.w, "editItemsAct") &&
                    Command(*d.w, "saveGraphicReportAct");
         },
         [](const QString& file) { return ShownSetRefusalText(kErrMapShownHere, file); }},
        {"Сохранить изображение в файл...",
         [](ShownDesk& d, const TypedFileNames& answers) {
             FragmentHand hand(answers);
             if (!Command(*d.w, "saveAsAct")) return false;
             DragFragment(d.child);
             return hand.saved && hand.cancelled;
         },
         [](const QString& file) { return FileNotWrittenText(file, GetErrorText(kErrMapShownHere)); }},
    };
    const struct Target {
        const char* name;
        QString ShownDesk::*file;
    } targets[] = {
        {"the region's passport", &ShownDesk::passport},
        {"the raster's world file", &ShownDesk::world},
        {"the relief matrix", &ShownDesk::matrix},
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
            EXPECT_EQ(answers.boxes.value(1), writer.told(file));
            EXPECT_EQ(answers.unexpected, QStringList());
            EXPECT_TRUE(d.Shown() == before) << "every byte of the passport, the raster and its world file";
            EXPECT_TRUE(d.ReopensWhole());
        }
    }
}

// A document window's "Сохранить документ..." onto its own file writes it; onto the
// passport of the region a map window shows it is refused with the reason of a map held
// in another window, the passport kept.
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
            EXPECT_EQ(answers.boxes.value(1), ShownSetRefusalText(kErrMapHeldElsewhere, row.file));
        }
        EXPECT_TRUE(d.Shown() == before);
    }
}

}  // namespace test_heldfilewrites_cases
