// The map window's printing and fragment images through the print input: the preview
// made once per window, the area modes the window serves, the fragment pick of task 49,
// and a window closed while its preview is open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QPointer>

#include "documents/previewdialog.h"
#include "documents/printinput.h"
#include "documents/qsavefrag.h"
#include "fixtures/renderfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "support/testapp.h"

namespace {

// A window holding a 20 x 20 km map at 1:25000 on 1000 x 1000 scene pixels, with
// its overview image.
std::unique_ptr<MapChild> MakeWindow(TResFStore* store) {
    auto window = std::make_unique<MapChild>(store, QString());
    window->resize(400, 300);
    fixtures::MemoryMap map(store);
    map.SetView(0, 0, 20000, 20000, 1000, 1000, 25000);
    TParamMap& p = *map.Map().Param;
    p.PixelsPerCm = 250.0 * p.PixelsPerUnit;
    map.Map().Bounds = TRectD(0.0, 0.0, 20000.0, 20000.0);
    auto* nav = new QImage(100, 100, QImage::Format_ARGB32);
    nav->fill(Qt::green);
    auto* cache = new TImage(new QImage(10, 10, QImage::Format_ARGB32), QRectF(0, 0, 1000, 1000), nav);
    cache->sceneExtent = QRectF(0, 0, 1000, 1000);
    window->adminMaps->InsertMap(cache, map.Release(), -1);
    window->adminMaps->sceneRect = QRectF(0, 0, 1000, 1000);
    return window;
}

class RecordingInput : public TPrintInput {
public:
    int saveDialogs = 0;
    QRect fragment;

protected:
    void RunSaveFrag(QSaveFrag* dialog) override {
        ++saveDialogs;
        fragment = dialog->FragmentRect();
        delete dialog;
    }
};

}  // namespace

TEST(PrintInput, PreviewOncePerWindowAndAreaModes) {
    TestApp();
    auto store = fixtures::MakeRenderStore();
    auto window = MakeWindow(store.get());
    RecordingInput input;
    window->SetPrintInput(&input);
    window->printPreview();
    PreviewDialog* dialog = TPrintInput::PreviewOf(window.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_GT(dialog->PageCount(), 0);
    window->printPreview();
    EXPECT_EQ(TPrintInput::PreviewOf(window.get()), dialog);  // the same dialog again

    // Fragment: the window waits in task 21 with the fragment tool.
    dialog->on_Fragment_clicked();
    EXPECT_EQ(window->modeFunTask, ModeFunTask::PrintFragment);
    EXPECT_EQ(window->modeFun, ModeFun::PickFragment);
    EXPECT_TRUE(input.WaitsForFragment(window.get()));
    input.SetPrintRect(window.get(), QRectF(300, 300, -100, -100));
    EXPECT_EQ(dialog->printRect, QRectF(200, 200, 100, 100));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(window->modeFun, ModeFun::None);

    // Screen: the window writes its visible scene rectangle.
    dialog->on_Screen_clicked();
    EXPECT_EQ(dialog->printRect, window->VisibleSceneRect());
    EXPECT_GT(dialog->printRect.width(), 0.0);

    // Resize: the window shows the previous print rectangle.
    const QRectF previous = dialog->printRect;
    window->selRect = QRectF(1, 2, 3, 4);
    dialog->on_Fragment_clicked();
    dialog->on_FragmentResize_clicked();
    EXPECT_EQ(window->selRect, previous);
    EXPECT_EQ(window->modeFunTask, ModeFunTask::PrintFragment);

    // Closing ends the task.
    dialog->on_Cancel_clicked();
    EXPECT_EQ(window->modeFunTask, ModeFunTask::NoTask);
}

TEST(PrintInput, WindowClosedWhilePreviewOpen) {
    TestApp();
    auto store = fixtures::MakeRenderStore();
    auto window = MakeWindow(store.get());
    TPrintInput input;
    window->SetPrintInput(&input);
    window->printPreview();
    QPointer<QDialog> dialog = window->previewDialog;
    ASSERT_TRUE(dialog);
    window.reset();  // nothing may call into the window being destroyed
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
}

TEST(PrintInput, FragmentPickOfTask49) {
    TestApp();
    auto store = fixtures::MakeRenderStore();
    struct Case {
        const char* name;
        QRectF selRect;
        int dialogs;
    } cases[] = {
        {"dragged fragment", QRectF(50, 60, 100, 80), 1},
        {"a click without a drag", QRectF(50, 60, 0, 0), 0},
        {"a line without height", QRectF(50, 60, 100, 0), 0},
    };
    for (const auto& c : cases) {
        auto window = MakeWindow(store.get());
        RecordingInput input;
        window->SetPrintInput(&input);
        window->saveFragtoFile();
        EXPECT_EQ(window->modeFunTask, ModeFunTask::SaveFragment) << c.name;
        EXPECT_EQ(window->modeFun, ModeFun::PickFragment) << c.name;
        window->selRect = c.selRect;
        window->CreateSaveFragDialog();
        EXPECT_EQ(input.saveDialogs, c.dialogs) << c.name;
        if (c.dialogs) {
            EXPECT_EQ(input.fragment, QRect(50, 60, 100, 80)) << c.name;
        }
        EXPECT_EQ(window->modeFunTask, ModeFunTask::NoTask) << c.name;
        EXPECT_EQ(window->modeFun, ModeFun::None) << c.name;
    }
}
