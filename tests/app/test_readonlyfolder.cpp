// Maps in a folder that cannot be written, through the main window: a sheet and a region
// open and are drawn, an edit is refused with the read-only message, and the folder's
// files stay byte for byte.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/brevane.h"
#include "editengine/tmapeditor.h"
#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/mythreadloadw.h"
#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "support/testapp.h"

namespace test_readonlyfolder_cases {

namespace {

// Polls instead of blocking: each pass lets Qt handle events for up to 20 ms, so timers and queued
// signals keep running while the test waits. After the deadline the condition is asked once more,
// so one that came true in the last pass still counts, and a timeout returns false rather than
// hanging.
bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Accepts every message box while it lives and remembers its text.
class BoxAnswers {
public:
    // A modal message box runs its own event loop and holds up the code that raised it, so the
    // test cannot answer it in line. The timer still fires inside that loop and closes the box
    // within a few milliseconds.
    BoxAnswers() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast gives null when no modal widget is up or when it is some other dialog, and
            // those are left alone.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes << box->text();
                if (!box->buttons().isEmpty())
                    box->buttons().first()->click();
                else
                    box->accept();
            }
        });
        timer_.start();
    }
    // Texts in the order the boxes were answered. The test needs this empty after opening and
    // holding the refusal after the edit.
    QStringList boxes;

private:
    QTimer timer_;
};

// Among several hits, the first object.
class FirstObject : public TMapObjectChooser {
public:
    // `chosen` is written only when true is returned; an empty list leaves it untouched.
    bool ChooseObject(MapChild*, const QVector<TObj*>& objects, TObj** chosen) override {
        if (objects.isEmpty()) return false;
        *chosen = objects.front();
        return true;
    }
};

// The map files of a folder (not the load report and the window's thumbnails, which the
// program writes where it can), byte for byte.
std::map<std::string, std::vector<unsigned char>> Snapshot(const std::string& folder) {
    // Keyed by file name, so the order of the directory listing does not matter. Comparing two
    // snapshots catches added, missing and altered files alike.
    std::map<std::string, std::vector<unsigned char>> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename();
        if (e.is_regular_file() && name != "report_load.txt" && name.find("_nav.") == std::string::npos)
            out[name] = fixtures::ReadAll(e.path());
    }
    return out;
}

// The first sheet a window shows (a region's first sheet).
TF20Map* FirstSheet(MapChild* child) {
    // The main map is either a region or a single sheet. An empty region, or a map of another
    // type, gives null.
    TObj* map = child->adminMaps->GetMainMap();
    if (auto* region = dynamic_cast<TReg*>(map))
        return region->Size() > 0 ? dynamic_cast<TF20Map*>(region->At(0)) : nullptr;
    return dynamic_cast<TF20Map*>(map);
}

TEST(ReadOnlyFolder, MapsOpenAndRefuseEdits) {
    TestApp();
    fixtures::ScratchDir dir("app_readonly");
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/classif");
    const std::string folder = dir.Path() + "/maps";
    std::filesystem::create_directories(folder);
    std::vector<fixtures::F20SSheetSpec> specs;
    QStringList sheets;
    for (int i = 0; i < 2; ++i) {
        // For i = 1 this makes N3711, with 10000 as the offset and 37.125 as the last argument;
        // for i = 0 it is N3710 with 0 and 37.0.
        fixtures::F20SSheetSpec s = fixtures::SampleSheet(folder, "N37" + std::to_string(10 + i), 10000.0 * i,
                                                          0, 55.0, 37.0 + 0.125 * i);
        specs.push_back(s);
        sheets << QString::fromStdString(fixtures::WriteF20SSheet(s).Passport);
    }
    fixtures::WriteRegionPassport(folder + "/region.rag", specs);
    // Taken once the sheets and the region passport are all written, and before the folder turns
    // read-only or any window opens.
    const auto before = Snapshot(folder);
    SetReadOnlyFolderForTest(folder);

    struct Case {
        const char* name;
        QString file;
    } cases[] = {{"sheet", sheets[0]}, {"region", QString::fromStdString(folder + "/region.rag")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = std::make_unique<Brevane>();
        w->resourceStore = new TResFStore(set.iniPath, set.optionsPath);
        ASSERT_GE(w->resourceStore->LoadMain(), 0);
        // The settings go beside the maps folder, not into it, so saving them cannot disturb the
        // snapshot.
        w->settingsPath = QString::fromStdString(dir.Path() + "/SetParam.ini");
        w->show();
        // Created before the load starts, so a box raised while opening is recorded too.
        BoxAnswers answers;

        // Opens without a word, and is drawn.
        w->StartMapLoad(c.file, {}, false, false);
        // Both conditions matter: the load thread must be gone and the progress bar hidden before
        // the child window is examined.
        ASSERT_TRUE(WaitFor([&] { return !w->loadThread && !w->progressBar->isVisible(); }));
        MapChild* child = w->activeMapChild();
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(answers.boxes.isEmpty()) << answers.boxes.join("|").toStdString();
        TF20Map* sheet = FirstSheet(child);
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->ReadOnly);
        const TImage* image = child->adminMaps->GetImageOfMap(child->adminMaps->GetMainMap());
        ASSERT_TRUE(image && image->image);
        const QImage drawn = image->image->convertToFormat(QImage::Format_RGB32);
        // Samples every second pixel in both directions. RGB32 pixels read back as opaque, so
        // blank paper equals qRgb(255, 255, 255) exactly and anything else counts as drawn.
        int inked = 0;
        for (int y = 0; y < drawn.height(); y += 2)
            for (int x = 0; x < drawn.width(); x += 2)
                if (drawn.pixel(x, y) != qRgb(255, 255, 255)) ++inked;
        EXPECT_GT(inked, 0);

        // Picks the line of the sheet and turns it with the keys: refused with the
        // read-only message, and nothing changes.
        TVObj* line = nullptr;
        // `!line` in both loop conditions ends the search at the first line object that is not
        // deleted.
        for (int i = 0; i < sheet->Size() && !line; ++i)
            if (auto* plane = dynamic_cast<TPlane*>(sheet->At(i)))
                for (int k = 0; k < plane->Size() && !line; ++k)
                    if (auto* o = dynamic_cast<TVObj*>(plane->At(k));
                        o && !o->Deleted && o->Kind == kKindLine)
                        line = o;
        ASSERT_NE(line, nullptr);
        // Kept so the object can be looked up afresh after the refused edit instead of trusting
        // the old pointer.
        const int number = line->Number;
        FirstObject chooser;
        child->SetObjectChooser(&chooser);
        child->slotSetMode(ModeFun::PickObjects);
        double sx = 0, sy = 0;
        child->MapToScene(line->FirstPnt.X, line->FirstPnt.Y, &sx, &sy);
        // The view maps scene points to viewport coordinates, which is why the mouse events go to
        // the viewport and not to the child itself.
        const QPoint at = child->mapFromScene(QPointF(sx, sy));
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // As in real Qt input, the release names the left button as its cause but reports no
            // button still held.
            QMouseEvent e(type, QPointF(at), QPointF(child->viewport()->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(child->viewport(), &e);
        }
        ASSERT_NE(child->currentObj, nullptr);
        for (int key : {Qt::Key_3, Qt::Key_3, Qt::Key_5}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(child, &press);
        }
        // The text must match one whole recorded box, and the wait allows 5 seconds for it to
        // appear.
        EXPECT_TRUE(WaitFor([&] { return answers.boxes.contains(GetErrorText(kErrReadOnlyMap)); }, 5000))
            << answers.boxes.join("|").toStdString();
        TVObj* still = sheet->FindObjectByNumber(number);
        ASSERT_NE(still, nullptr);
        EXPECT_EQ(still->Deleted, 0);
        // An empty journal shows that the refused turn was not recorded as an edit.
        EXPECT_EQ(child->editEngine->JournalSize(), 0);
        // The chooser is a local of this pass, so it is detached before the windows close.
        child->SetObjectChooser(nullptr);
        w->mdiArea->closeAllSubWindows();
        w.reset();
    }
    SetReadOnlyFolderForTest("");
    // Compared after both cases have closed their windows, so a write made on closing would show
    // up as well.
    EXPECT_EQ(Snapshot(folder), before);
}

}  // namespace

}  // namespace test_readonlyfolder_cases
