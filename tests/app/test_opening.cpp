// Opening sheets, regions, user maps, matrices and documents through the main window:
// the load thread and its finish handler, titles and names of the new windows, the
// progress bar, the menus' state for each kind of active window, and the look-up of the
// window that shows a file.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/brevane.h"
#include "demoworld.h"
#include "documents/textchild.h"
#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "fixtures/matrixfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/qcopykoord.h"
#include "mapwindow/timage.h"
#include "model/tobj.h"
#include "model/mythreadloadw.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "render/drawmap.h"
#include "model/errortext.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"
#include "tactical/ui/qcreateoto.h"

#include "filedialoganswers.h"
#include "menuclicks.h"

namespace test_opening_cases {

namespace {

// Answers every modal dialog while it lives: a file dialog gets the next file of the
// list (or is cancelled), a message box is accepted and remembered.
class DialogAnswers {
public:
    explicit DialogAnswers(QStringList files = {}) : files_(std::move(files)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                dialogs << dialog->windowTitle() + "|" + dialog->directory().absolutePath();
                if (files_.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(files_.takeFirst());
                    QMetaObject::invokeMethod(dialog, "accept");
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes << box->windowTitle() + "|" + box->text();
                if (!box->buttons().isEmpty()) box->buttons().first()->click();
                else box->accept();
            } else {
                others << modal->windowTitle();
                modal->close();
            }
        });
        timer_.start();
    }
    QStringList dialogs, boxes;
    // Titles of the other modal dialogs, which are closed (cancelled).
    QStringList others;

private:
    QStringList files_;
    QTimer timer_;
};

bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A classifier, three sheets side by side with a region passport, user maps and a matrix.
struct Files {
    Files() : dir("app_opening") {
        const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/classif");
        ini = set.iniPath;
        options = set.optionsPath;
        std::vector<fixtures::F20SSheetSpec> specs;
        for (int i = 0; i < 3; ++i) {
            fixtures::F20SSheetSpec s =
                fixtures::SampleSheet(dir.Path(), "N37" + std::to_string(10 + i), 10000.0 * i, 0, 55.0, 37.0 + 0.125 * i);
            specs.push_back(s);
            sheets << QString::fromStdString(fixtures::WriteF20SSheet(s).Passport);
        }
        rag = Path("region.rag");
        fixtures::WriteRegionPassport(rag.toStdString(), specs);
        // A sheet where real sheets lie, far from the origin of the plane coordinates.
        farSheet = QString::fromStdString(
            fixtures::WriteF20SSheet(fixtures::SampleSheet(dir.Path(), "N3720", 7400000.0, 6100000.0)).Passport);
        fixtures::F20SSheetSpec user = fixtures::SampleSheet(dir.Path(), "tac", 0, 0);
        user.Suffix = "vc";
        userMap = QString::fromStdString(fixtures::WriteF20SSheet(user).Passport);
        MatrixFixture m;
        m.SetGrid(4, 4, 100, 0, 400);
        m.Fill([](int r, int c) { return 100.0 + r + c; });
        matrix = Path("relief.mvr");
        WriteMatrixFile(matrix.toStdString(), m);
        document = Path("report.txt");
        fixtures::WriteAll(document.toStdString(), {'o', 'k'});
    }
    QString Path(const QString& name) const { return QString::fromStdString(dir.Path()) + "/" + name; }

    fixtures::ScratchDir dir;
    std::string ini, options;
    QStringList sheets;
    QString rag, userMap, matrix, document, farSheet;
};

Files& TheFiles() {
    static Files files;
    return files;
}

// The main window with the generated classifier, shown.
struct MainWindow {
    MainWindow() {
        TestApp();
        w = std::make_unique<Brevane>();
        w->resourceStore = new TResFStore(TheFiles().ini, TheFiles().options);
        EXPECT_GE(w->resourceStore->LoadMain(), 0);
        w->settingsPath = TheFiles().Path("SetParam.ini");
        w->show();
    }
    ~MainWindow() {
        if (!w) return;
        w->mdiArea->closeAllSubWindows();
        w.reset();
    }
    // Starts a load and waits for its window (or for the load to end without one).
    MapChild* Load(const QString& file, const QStringList& matrices = {}) {
        const int before = int(w->mdiArea->subWindowList().size());
        w->StartMapLoad(file, matrices, false, false);
        // Until the finish handler ran: it forgets a load it showed, and leaves a failed
        // one for the next load to delete.
        WaitFor([&] { return !w->loadThread || (w->loadThread->isFinished() && w->loadThread->Result < 0); });
        // The finish handler hides the bar; on a loaded machine it may come some turns
        // of the event loop after the thread is seen finished.
        WaitFor([&] { return !w->progressBar->isVisible(); }, 5000);
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        if (int(w->mdiArea->subWindowList().size()) == before) return nullptr;
        return w->activeMapChild();
    }
    QAction* Act(const char* name) const { return w->ui.ActionByName(QLatin1String(name)); }
    // Scripted answers instead of dialogs from now on; the window owns them.
    TScriptedPrompter* Script() {
        auto script = std::make_unique<TScriptedPrompter>();
        TScriptedPrompter* raw = script.get();
        w->SetPrompter(std::move(script));
        return raw;
    }

    std::unique_ptr<Brevane> w;
};

}  // namespace

TEST(OpenMaps, SheetAndRegionInNewWindows) {
    MainWindow m;
    const Files& f = TheFiles();
    struct Case {
        const char* name;
        QString file;
        int range;
        int type;
    } cases[] = {
        {"sheet", f.sheets[1], 1, kObjVectorMap},
        {"region", f.rag, 3, kObjRegion},
    };
    for (const auto& c : cases) {
        m.w->StartMapLoad(c.file, {}, false, false);
        EXPECT_EQ(m.w->progressBar->maximum(), c.range) << c.name;
        EXPECT_EQ(QApplication::overrideCursor() != nullptr, c.type == kObjRegion) << c.name;
        ASSERT_TRUE(WaitFor([&] { return !m.w->loadThread; })) << c.name;
        MapChild* child = m.w->activeMapChild();
        ASSERT_NE(child, nullptr) << c.name;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.name;
        EXPECT_EQ(child->windowTitle(), QString::fromUtf8("Окно Карты") + c.file) << c.name;
        EXPECT_EQ(child->accessibleName(), QFileInfo(c.file).canonicalFilePath()) << c.name;
        EXPECT_EQ(m.w->mapFileName, QFileInfo(c.file).canonicalFilePath()) << c.name;
        EXPECT_EQ(m.w->ui.statusBar->currentMessage(), QString::fromUtf8("Карта загружена")) << c.name;
        EXPECT_EQ(child->modeCoord, ModeCoord::GeoSK42) << c.name;
        EXPECT_EQ(child->refEllipsoid, 1) << c.name;
        EXPECT_EQ(child->adminMaps->GetMainMap()->Type, c.type) << c.name;
        EXPECT_FALSE(m.w->progressBar->isVisible()) << c.name;
        EXPECT_TRUE(child->isVisible()) << c.name;
    }
    EXPECT_EQ(m.w->mdiArea->subWindowList().size(), 2);
}

TEST(OpenMaps, MatricesWithTheMap) {
    MainWindow m;
    const Files& f = TheFiles();
    MapChild* child = m.Load(f.sheets[0], {f.matrix});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetMatrixNames(), QStringList{f.matrix});
    EXPECT_NE(child->readoutMatrix, nullptr);

    child = m.Load(f.sheets[0], {f.Path("missing.mvr")});
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->GetMatrixNames().isEmpty());
    EXPECT_EQ(m.w->ui.statusBar->currentMessage(), QString::fromUtf8("Матрица не загружена"));
}

TEST(OpenMaps, FailuresShowNoWindowAndHideTheBar) {
    MainWindow m;
    const Files& f = TheFiles();
    {
        DialogAnswers answers;
        m.w->StartMapLoad(f.Path("notes.txt"), {}, false, false);
        ASSERT_EQ(answers.boxes.size(), 1);
        EXPECT_EQ(answers.boxes[0], QString::fromUtf8("ТЕРВАН|") + f.Path("notes.txt") +
                                        QString::fromUtf8(" Ошибка формата файла паспорта"));
    }
    {
        DialogAnswers answers;
        m.w->StartMapLoad(f.Path("none.rag"), {}, false, false);
        ASSERT_EQ(answers.boxes.size(), 1);
        EXPECT_TRUE(answers.boxes[0].endsWith(QString::fromUtf8(" Ошибка открытия файла паспорта района")));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // A sheet whose files are missing: no window, the bar goes again, and the user is told.
    TScriptedPrompter* said = m.Script();
    EXPECT_EQ(m.Load(f.Path("none.p06")), nullptr);
    EXPECT_FALSE(m.w->progressBar->isVisible());
    EXPECT_TRUE(m.w->mdiArea->subWindowList().isEmpty());
    EXPECT_EQ(said->Texts(TUserPrompter::Icon::Critical).size(), 1);
}

namespace {

// A copy of a file cut to the given share of its bytes.
void CutFile(const std::string& from, const std::string& to, double share) {
    std::vector<unsigned char> bytes = fixtures::ReadAll(from);
    bytes.resize(size_t(double(bytes.size()) * share));
    fixtures::WriteAll(to, bytes);
}

// The four files of a sheet set under a new base name in the same folder.
std::string CopySheet(const std::string& passport, const std::string& newBase) {
    const std::string folder = passport.substr(0, passport.rfind('/'));
    const std::string base = passport.substr(passport.rfind('/') + 1, passport.rfind('.') - passport.rfind('/') - 1);
    for (const char* suffix : {".p06", ".s06", ".m06", ".h06"})
        fixtures::WriteAll(folder + "/" + newBase + suffix, fixtures::ReadAll(folder + "/" + base + suffix));
    return folder + "/" + newBase + ".p06";
}

}  // namespace

TEST(OpenMaps, FailedAndPartialOpensAreTold) {
    const Files& f = TheFiles();
    const std::string dir = f.dir.Path();
    // A PNG under a sheet's name: every file of the set is that picture.
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::red);
    for (const char* suffix : {".p06", ".s06", ".m06", ".h06"}) png.save(QString::fromStdString(dir + "/picture" + suffix), "PNG");
    for (const char* suffix : {".p06", ".s06", ".m06", ".h06"}) fixtures::WriteAll(dir + "/empty" + suffix, {});
    // A sheet whose records file was cut to a half: the records left are whole.
    const std::string whole = CopySheet(f.farSheet.toStdString(), "N3721");
    const std::string wholeBase = whole.substr(0, whole.size() - 4);
    CutFile(wholeBase + ".s06", dir + "/half.s06", 0.5);
    for (const char* suffix : {".p06", ".m06", ".h06"})
        fixtures::WriteAll(dir + "/half" + suffix, fixtures::ReadAll(wholeBase + suffix));
    // A sheet with all its files cut to a half: every record left claims metric or
    // semantics past the end of its file, so nothing of it can be shown.
    for (const char* suffix : {".s06", ".m06", ".h06"})
        CutFile(wholeBase + suffix, dir + "/halfall" + suffix, 0.5);
    fixtures::WriteAll(dir + "/halfall.p06", fixtures::ReadAll(whole));
    // A region whose second sheet lost its records file.
    std::vector<fixtures::F20SSheetSpec> specs;
    for (int i = 0; i < 3; ++i) {
        fixtures::F20SSheetSpec s =
            fixtures::SampleSheet(dir, "N3740" + std::to_string(i), 10000.0 * i, 0, 55.0, 37.0 + 0.125 * i);
        fixtures::WriteF20SSheet(s);
        specs.push_back(s);
    }
    fixtures::WriteRegionPassport(dir + "/gap.rag", specs);
    std::remove((dir + "/N37401.s06").c_str());
    // A region whose second sheet's records file was cut to a half.
    specs.clear();
    for (int i = 0; i < 2; ++i) {
        fixtures::F20SSheetSpec s =
            fixtures::SampleSheet(dir, "N3741" + std::to_string(i), 10000.0 * i, 0, 55.0, 37.0 + 0.125 * i);
        fixtures::WriteF20SSheet(s);
        specs.push_back(s);
    }
    fixtures::WriteRegionPassport(dir + "/part.rag", specs);
    CutFile(dir + "/N37411.s06", dir + "/N37411.s06", 0.5);

    struct Case {
        const char* name;
        std::string file;
        bool opens;
        TUserPrompter::Icon icon;
        const char* says;
        std::string names = std::string();  // also in the text, when given
    } cases[] = {
        {"png renamed", dir + "/picture.p06", false, TUserPrompter::Icon::Critical, ""},
        {"empty sheet", dir + "/empty.p06", false, TUserPrompter::Icon::Critical, ""},
        {"half-cut records", dir + "/half.p06", true, TUserPrompter::Icon::Warning,
         "Не все объекты загружены"},
        {"every file cut to a half", dir + "/halfall.p06", false, TUserPrompter::Icon::Critical,
         "halfall.s06 поврежден: обрезан, не хватает записей объектов: 5"},
        {"region with a sheet missing", dir + "/gap.rag", true, TUserPrompter::Icon::Warning,
         "Загружено количество карт  2"},
        {"region with a sheet cut", dir + "/part.rag", true, TUserPrompter::Icon::Warning,
         "Не все объекты загружены",
         dir + "/N37411.p06\nОбъявлено количество объектов  9\nЗагружено количество объектов  "},
        {"whole sheet", whole, true, TUserPrompter::Icon::Warning, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow m;
        TScriptedPrompter* said = m.Script();
        const QString file = QString::fromStdString(c.file);
        MapChild* child = m.Load(file);
        EXPECT_EQ(child != nullptr, c.opens);
        if (!c.says) {
            EXPECT_TRUE(said->shown.empty());
            continue;
        }
        ASSERT_EQ(said->shown.size(), 1u);
        EXPECT_EQ(said->shown[0].icon, c.icon);
        EXPECT_EQ(said->shown[0].title, QString::fromUtf8("ТЕРВАН"));
        const QString text = said->shown[0].text;
        EXPECT_TRUE(text.contains(file)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(c.names))) << text.toStdString();
        // A failed load gives the reason: the text of the load's result code.
        if (!c.opens && !*c.says) {
            ASSERT_TRUE(m.w->loadThread);
            EXPECT_TRUE(text.endsWith(GetErrorText(m.w->loadThread->Result))) << text.toStdString();
        }
    }
}

TEST(OpenMaps, DamagedMatricesAreRefused) {
    const Files& f = TheFiles();
    const std::string dir = f.dir.Path();
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::blue);
    png.save(QString::fromStdString(dir + "/picture.mvr"), "PNG");
    CutFile(f.matrix.toStdString(), dir + "/half.mvr", 0.5);
    for (const char* bad : {"/picture.mvr", "/half.mvr"}) {
        SCOPED_TRACE(bad);
        const QString file = QString::fromStdString(dir + bad);
        // Without matrices, and with one open: the chosen file is remembered (as every
        // chosen file is), and the window keeps what it had.
        for (bool withMatrix : {false, true}) {
            MainWindow m;
            MapChild* child = m.Load(f.sheets[0], withMatrix ? QStringList{f.matrix} : QStringList{});
            ASSERT_NE(child, nullptr);
            m.w->ClearMtrSettings();
            m.w->mtrRemembered = withMatrix;
            m.w->updateMenus();
            TScriptedPrompter* said = m.Script();
            said->nameLists.push_back({file});
            m.w->addMtr();
            EXPECT_EQ(child->GetMatrixNames(), withMatrix ? QStringList{f.matrix} : QStringList{});
            EXPECT_TRUE(m.w->mtrRemembered);
            EXPECT_TRUE(m.Act("delMatrAct")->isEnabled());
            const QStringList warned = said->Texts(TUserPrompter::Icon::Warning);
            ASSERT_EQ(warned.size(), 1);
            EXPECT_TRUE(warned[0].contains(file)) << warned[0].toStdString();
            EXPECT_TRUE(warned[0].startsWith(QString::fromUtf8("Матрица не загружена")));
        }
    }
}

TEST(OpenMaps, SecondLoadWhileTheFirstRunsShowsOnlyTheSecond) {
    const Files& f = TheFiles();
    // Each row: the first load, then the second, started before the first one's handler.
    const std::pair<QString, QString> rows[] = {{f.rag, f.sheets[2]}, {f.rag, f.rag}, {f.sheets[0], f.rag}};
    for (const auto& [first, second] : rows) {
        MainWindow m;
        m.w->StartMapLoad(first, {}, false, false);
        m.w->StartMapLoad(second, {}, false, false);
        ASSERT_TRUE(WaitFor([&] { return !m.w->loadThread; }));
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        ASSERT_EQ(m.w->mdiArea->subWindowList().size(), 1);
        EXPECT_EQ(m.w->activeMapChild()->accessibleName(), QFileInfo(second).canonicalFilePath());
        // No wait cursor is left behind.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << first.toStdString() << " " << second.toStdString();
    }
}

TEST(OpenMaps, OpenMapCommandAndFindMapWindow) {
    MainWindow m;
    const Files& f = TheFiles();
    {
        DialogAnswers answers({f.sheets[0]});
        m.w->openMap();
        ASSERT_TRUE(WaitFor([&] { return m.w->activeMapChild() != nullptr; }));
    }
    // A cancelled dialog does nothing.
    {
        DialogAnswers answers;
        m.w->openMap();
        EXPECT_EQ(answers.dialogs.size(), 1);
        EXPECT_FALSE(m.w->loadThread);
    }
    // A document window without a name is not the window of a missing file.
    auto* doc = m.w->CreateTextChild();
    doc->show();
    EXPECT_EQ(m.w->FindMapWindow(f.Path("missing.p06")), nullptr);
    EXPECT_EQ(m.w->FindMapWindow(f.Path("N3712.p06")), nullptr);
    const QString relative = QDir::current().relativeFilePath(f.sheets[0]);
    QMdiSubWindow* found = m.w->FindMapWindow(relative);
    ASSERT_NE(found, nullptr);
    EXPECT_NE(qobject_cast<MapChild*>(found->widget()), nullptr);
}

// Counts the objects the drawing driver draws.
class CountDrawn : public TDrawObserver {
public:
    void ObjectDrawn(const TVObj*) override { ++count; }
    int count = 0;
};

// Pixels of an image that are neither white nor transparent.
int DrawnPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF && qAlpha(image.pixel(x, y)) != 0) ++n;
    return n;
}

TEST(OpenMaps, SingleSheetIsDrawnWhenFirstShown) {
    // "Файл" -> "Открыть карту...", the sheet's path typed into the dialog: the window's
    // first rendering draws the sheet's objects and the view shows them, before any zoom.
    MainWindow m;
    const Files& f = TheFiles();
    for (const QString& sheet : {f.farSheet, f.sheets[1]}) {
        SCOPED_TRACE(sheet.toStdString());
        CountDrawn counted;
        {
            TScopedDrawObserver scope(&counted);
            DialogAnswers answers({sheet});
            m.Act("openMapAct")->trigger();
            ASSERT_TRUE(WaitFor([&] { return m.w->activeMapChild() != nullptr && !m.w->loadThread; }));
            for (int i = 0; i < 10; ++i) QApplication::processEvents();
        }
        MapChild* child = m.w->activeMapChild();
        EXPECT_EQ(child->accessibleName(), QFileInfo(sheet).canonicalFilePath());
        // Drawn for the window's image, not only for the navigator's.
        EXPECT_GT(counted.count, 0);
        const TImage* image = child->adminMaps->GetImageOfMap(child->adminMaps->GetMainMap());
        ASSERT_NE(image, nullptr);
        EXPECT_GT(DrawnPixels(*image->image), 100);
        // The view lies on the drawn image.
        const QImage shot = child->viewport()->grab().toImage();
        EXPECT_GT(DrawnPixels(shot), 100);
        m.w->mdiArea->closeAllSubWindows();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
}

TEST(OpenMaps, LoaderWritesTheProgressCount) {
    // The count is written before each progress signal, and reset once the map is shown.
    MainWindow m;
    int seen = 0;
    QObject::connect(m.w.get(), &Brevane::ChangeValue, m.w.get(),
                     [&] { seen = std::max(seen, int(m.w->loadProgress)); });
    ASSERT_NE(m.Load(TheFiles().rag), nullptr);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(m.w->loadProgress, 0);
}

// The program closed while the demo region is still being read, its first sheet read and
// the others under way, the load not stopping within the wait: the load reads on and
// tells its progress to no window (under the checked build a write into the closed
// window ends the program).
TEST(OpenMaps, ALoadLeftRunningAsTheWindowGoesTellsNoWindow) {
    apptest::DemoWorld demo("loadleft");
    auto w = demo.StartWindow();
    ASSERT_TRUE(w);
    w->StartMapLoad(demo.Region(), {}, false, false);
    QPointer<MyThreadLoadW> thread = w->loadThread;
    ASSERT_TRUE(thread);
    ASSERT_TRUE(WaitFor([&] { return w->loadProgress >= 1 || thread->isFinished(); }));
    TResFStore* store = w->resourceStore;
    Brevane::SetLoadStopWaitForTest(0);
    w.reset();
    Brevane::SetLoadStopWaitForTest(-1);
    // A load that had ended went with the window, store and all.
    if (!thread) return;
    EXPECT_TRUE(thread->wait(60000));
    // What the closed window left to the process's end.
    delete thread.data();
    delete store;
}

TEST(StatusBar, LeftPressOnTheScaleFieldOpensTheScaleChooser) {
    MainWindow m;
    auto press = [&m](QWidget* field, Qt::MouseButton button) {
        const QPointF at = field->mapTo(m.w->ui.statusBar, field->rect().center());
        QMouseEvent e(QEvent::MouseButtonPress, at, m.w->ui.statusBar->mapToGlobal(at), button, button,
                      Qt::NoModifier);
        DialogAnswers answers;
        const bool consumed = m.w->eventFilter(m.w->ui.statusBar, &e);
        EXPECT_TRUE(consumed);
        return answers.others;
    };
    const QStringList chooser = {QString::fromUtf8("Масштаб ")};
    // Without a map window nothing opens.
    EXPECT_TRUE(press(m.w->statusField5, Qt::LeftButton).isEmpty());
    ASSERT_NE(m.Load(TheFiles().sheets[0]), nullptr);
    // "Карта загружена" hides the fields for its two seconds.
    m.w->ui.statusBar->clearMessage();
    QApplication::processEvents();
    EXPECT_EQ(press(m.w->statusField5, Qt::LeftButton), chooser);
    EXPECT_TRUE(press(m.w->statusField5, Qt::RightButton).isEmpty());
    EXPECT_TRUE(press(m.w->statusField0, Qt::LeftButton).isEmpty());
    EXPECT_TRUE(press(m.w->statusField1, Qt::LeftButton).isEmpty());
}

// "Открыть карту..." on a file that is no region passport, or a passport that gives no
// region: the user is told why, no window comes, and the map windows open before keep
// their state (maximised) and the one in front stays in front.
TEST(OpenMaps, ABadRegionPassportIsToldAndTheWindowsStayAsTheyWere) {
    const Files& f = TheFiles();
    const std::string dir = f.dir.Path();
    const std::vector<unsigned char> good = fixtures::ReadAll(f.rag.toStdString());
    auto write = [&](const char* name, std::vector<unsigned char> bytes) {
        fixtures::WriteAll(dir + "/" + name, bytes);
        return QString::fromStdString(dir + "/" + name);
    };
    std::vector<unsigned char> noise(4000);
    uint32_t state = 12345;
    for (unsigned char& b : noise) b = uint8_t((state = state * 1103515245u + 12345u) >> 16);
    // Random bytes whose sheet count is below zero: no sheet to load, a rectangle of noise.
    std::vector<unsigned char> noiseNoSheets = noise;
    for (int i = 8; i < 12; ++i) noiseNoSheets[std::size_t(i)] = 0xFF;
    std::vector<unsigned char> cut(good.begin(), good.begin() + 200);
    std::vector<unsigned char> headOnly(good.begin(), good.begin() + 296);
    // No sheet and no rectangle: nothing to show.
    std::vector<unsigned char> noSheets = headOnly;
    for (int i = 8; i < 12; ++i) noSheets[std::size_t(i)] = 0;
    for (int i = 192; i < 224; ++i) noSheets[std::size_t(i)] = 0;
    const QString notRegion = QString::fromUtf8("Файл не является паспортом района");
    struct Case {
        const char* name;
        QString file;
        QString says;  // the end of the one box shown
    } cases[] = {
        {"random bytes", write("noise.rag", noise), notRegion},
        {"random bytes of no sheets", write("noise2.rag", noiseNoSheets), notRegion},
        {"a sheet's passport", write("sheet.rag", fixtures::ReadAll(f.sheets[0].toStdString())), notRegion},
        {"cut in its region record", write("cut.rag", cut), QString::fromUtf8(" Ошибка чтения файла паспорта района")},
        {"its sheet records cut off", write("head.rag", headOnly), QString::fromUtf8("Ошибка чтения файла")},
        {"a region of no sheets", write("nosheets.rag", noSheets), QString::fromUtf8("Геообъекты в карте отсутствуют ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow m;
        TScriptedPrompter* said = m.Script();
        ASSERT_NE(m.Load(f.sheets[0]), nullptr);
        ASSERT_NE(m.Load(f.sheets[1]), nullptr);
        const QList<QMdiSubWindow*> windows = m.w->mdiArea->subWindowList();
        QMdiSubWindow* front = m.w->mdiArea->activeSubWindow();
        ASSERT_TRUE(front && front->isMaximized());
        QList<Qt::WindowStates> states;
        for (QMdiSubWindow* sub : windows) states << sub->windowState();

        {
            apptest::FileDialogAnswers answers({c.file});
            ASSERT_TRUE(apptest::ChooseFromMenu(m.w->ui.menuBar, m.Act("openMapAct")));
            ASSERT_TRUE(WaitFor([&] { return !said->shown.empty(); }));
            WaitFor([&] { return !m.w->loadThread || m.w->loadThread->isFinished(); });
            for (int i = 0; i < 10; ++i) QApplication::processEvents();
        }
        ASSERT_EQ(said->shown.size(), 1u);
        const QString text = said->shown[0].text;
        EXPECT_TRUE(text.contains(c.file)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(c.says)) << text.toStdString();
        EXPECT_FALSE(text.contains(GetErrorText(kErrNoMemory))) << text.toStdString();
        EXPECT_EQ(m.w->mdiArea->subWindowList(), windows);
        EXPECT_EQ(m.w->mdiArea->activeSubWindow(), front);
        for (int i = 0; i < windows.size(); ++i) EXPECT_EQ(windows[i]->windowState(), states[i]) << i;
        EXPECT_TRUE(front->isMaximized());
    }
}

TEST(OpenMaps, NewMapWindowHidesTheDocks) {
    MainWindow m;
    m.w->ui.layersAct->setChecked(true);
    m.w->ui.navigatorAct->setChecked(true);
    m.w->layersDock->show();
    m.w->mapListDock->show();
    ASSERT_NE(m.Load(TheFiles().sheets[0]), nullptr);
    EXPECT_FALSE(m.w->ui.layersAct->isChecked());
    EXPECT_FALSE(m.w->ui.navigatorAct->isChecked());
    EXPECT_FALSE(m.w->layersDock->isVisible());
    EXPECT_FALSE(m.w->mapListDock->isVisible());
}

TEST(Menus, StateByActiveWindow) {
    MainWindow m;
    auto state = [&m] {
        QStringList on;
        for (const char* name : {"closeAct", "tileAct", "printPreviewAct", "copyKoordAct", "addMapAct",
                                 "scalePlusAct", "specSituationAct", "delMatrAct", "OpenAtlasAct", "AtlasPlusAct"})
            if (m.Act(name)->isEnabled()) on << name;
        if (m.w->ui.mapMenu->isEnabled()) on << "mapMenu";
        if (m.w->ui.coordSystemMenu->isEnabled()) on << "coordSystemMenu";
        return on.join(' ');
    };
    const QString windowOnly = "closeAct tileAct printPreviewAct OpenAtlasAct";
    const QString mapWindow = "closeAct tileAct printPreviewAct copyKoordAct addMapAct scalePlusAct OpenAtlasAct "
                              "mapMenu coordSystemMenu";

    m.w->updateMenus();
    EXPECT_EQ(state(), "OpenAtlasAct");

    auto* doc = m.w->CreateTextChild();
    doc->show();
    m.w->updateMenus();
    EXPECT_EQ(state(), windowOnly);

    MapChild* child = m.Load(TheFiles().sheets[0]);
    ASSERT_NE(child, nullptr);
    m.w->updateMenus();
    EXPECT_EQ(state(), mapWindow);

    // With a user map the tactical situation can be shown.
    ASSERT_GT(child->OpenUserMap(TheFiles().userMap, m.w->resourceStore, nullptr), 0);
    m.w->updateMenus();
    EXPECT_EQ(state(), "closeAct tileAct printPreviewAct copyKoordAct addMapAct scalePlusAct specSituationAct "
                       "OpenAtlasAct mapMenu coordSystemMenu");

    // Matrices opened: they can be closed, through the confirmation.
    m.w->ClearMtrSettings();
    {
        DialogAnswers answers({TheFiles().matrix});
        m.w->addMtr();
    }
    EXPECT_EQ(child->GetMatrixNames(), QStringList{TheFiles().matrix});
    EXPECT_TRUE(m.w->mtrRemembered);
    EXPECT_TRUE(m.Act("delMatrAct")->isEnabled());
    {
        DialogAnswers answers;
        m.w->delMtr();
        ASSERT_EQ(answers.boxes.size(), 1);
    }
    EXPECT_TRUE(child->GetMatrixNames().isEmpty());
    EXPECT_FALSE(m.w->mtrRemembered);
    EXPECT_FALSE(m.Act("delMatrAct")->isEnabled());
}

TEST(Menus, SpecSituationShowsTheFilledTacticalDock) {
    MainWindow m;
    auto* dialog = qobject_cast<QCreateOTO*>(m.w->specSituationDock->widget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog, m.w->createOTO);
    EXPECT_FALSE(dialog->isWindow());  // inside the dock, not a window of its own
    MapChild* child = m.Load(TheFiles().sheets[0]);
    ASSERT_NE(child, nullptr);
    // Without a user map the dock stays hidden, and the window says why.
    TScriptedPrompter* script = m.Script();
    child->prompter = script;
    m.w->specSituation(true);
    EXPECT_FALSE(m.w->specSituationDock->isVisible());
    EXPECT_EQ(dialog->ShownModel(), nullptr);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, QString::fromUtf8("Нет открытой пользовательской карты"));
    EXPECT_EQ(child->otoBuilder, nullptr);
    EXPECT_NE(child->modeFunTask, ModeFunTask::SpecSituation);

    ASSERT_GT(child->OpenUserMap(TheFiles().userMap, m.w->resourceStore, nullptr), 0);
    m.w->specSituation(true);
    EXPECT_EQ(script->shown.size(), 1u) << "no further message";
    EXPECT_TRUE(m.w->specSituationDock->isVisible());
    EXPECT_NE(child->otoBuilder, nullptr);
    EXPECT_EQ(child->modeFunTask, ModeFunTask::SpecSituation) << "task 17";
    ASSERT_NE(dialog->LayerModel(), nullptr);
    EXPECT_EQ(dialog->LayerModel()->rowCount(), 4);
    ASSERT_NE(dialog->ShownModel(), nullptr);
    EXPECT_EQ(dialog->ShownModel()->rowCount(), 4);
    // A sign request hides the dock.
    dialog->on_Button_OK_clicked();
    EXPECT_FALSE(m.w->specSituationDock->isVisible());
    m.w->specSituation(true);
    EXPECT_TRUE(m.w->specSituationDock->isVisible());
    m.w->specSituation(false);
    EXPECT_FALSE(m.w->specSituationDock->isVisible());
    EXPECT_EQ(child->modeFunTask, ModeFunTask::NoTask);

    // The window's own request for the dock does the same.
    emit child->vvodspecUZ();
    EXPECT_TRUE(m.w->specSituationDock->isVisible());
    EXPECT_EQ(child->modeFunTask, ModeFunTask::SpecSituation);
    child->prompter = nullptr;
}

TEST(Menus, CoordinateSystemAndCopyCommands) {
    MainWindow m;
    MapChild* child = m.Load(TheFiles().sheets[0]);
    ASSERT_NE(child, nullptr);
    const std::pair<const char*, ModeCoord> rows[] = {
        {"geodWGSAct", ModeCoord::GeoWGS84},   {"geodPZ90Act", ModeCoord::GeoPZ90},
        {"gausKrugAct", ModeCoord::GaussSK42}, {"gausKrugPZ90Act", ModeCoord::GaussPZ90},
        {"utmWGS84Act", ModeCoord::UtmWGS84},  {"modelAct", ModeCoord::MapOwn},
        {"geodCK42Act", ModeCoord::GeoSK42},
    };
    for (const auto& [name, mode] : rows) {
        m.Act(name)->trigger();
        EXPECT_EQ(child->modeCoord, mode) << name;
    }
    m.Act("copyKoordAct")->trigger();
    EXPECT_EQ(child->modeFun, ModeFun::CopyCoordinates);
    ASSERT_TRUE(child->copyDialog);
    // Closing the pick-up window unchecks the command.
    child->copyDialog->close();
    WaitFor([&] { return child->copyDialog.isNull(); }, 2000);
    EXPECT_FALSE(m.Act("copyKoordAct")->isChecked());
}

TEST(Documents, OpenedOncePerFile) {
    MainWindow m;
    const Files& f = TheFiles();
    {
        DialogAnswers answers({f.document});
        m.w->documentView();
    }
    ASSERT_EQ(m.w->mdiArea->subWindowList().size(), 1);
    QWidget* doc = m.w->mdiArea->activeSubWindow()->widget();
    EXPECT_EQ(doc->windowTitle(), QString::fromUtf8("Окно Документа") + f.document);
    EXPECT_EQ(doc->accessibleName(), QFileInfo(f.document).canonicalFilePath());
    EXPECT_EQ(m.w->ui.statusBar->currentMessage(), QString::fromUtf8("Файл загружен"));

    // The same file by another path activates the window it is in.
    ASSERT_NE(m.Load(f.sheets[0]), nullptr);
    {
        DialogAnswers answers({f.Path("classif/../report.txt")});
        m.w->documentView();
        ASSERT_EQ(answers.dialogs.size(), 1);
        // With a map window active the dialog starts in the map's folder.
        EXPECT_TRUE(answers.dialogs[0].endsWith(QFileInfo(f.sheets[0]).absolutePath()));
    }
    EXPECT_EQ(m.w->mdiArea->subWindowList().size(), 2);
    EXPECT_EQ(m.w->mdiArea->activeSubWindow()->widget(), doc);
}

}  // namespace test_opening_cases
