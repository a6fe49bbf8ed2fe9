// The map window's printing and fragment images through the print input: the preview
// made once per window, the area modes the window serves, an object picked for the
// print area, a fragment dragged for the print area and for task 49 with the mouse, and
// a window closed while its preview is open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <cmath>
#include <functional>

#include "documents/previewdialog.h"
#include "documents/printinput.h"
#include "documents/qsavefrag.h"
#include "fixtures/renderfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/tparammap.h"
#include "support/testapp.h"

namespace test_printinput_cases {

namespace {

// A window holding a 20 x 20 km map at 1:25000 on 1000 x 1000 scene pixels (20 m a
// pixel, map y 20000 at the top), with its overview image; `fill` adds objects.
std::unique_ptr<MapChild> MakeWindow(TResFStore* store, const std::function<void(fixtures::MemoryMap&)>& fill = {}) {
    auto window = std::make_unique<MapChild>(store, QString());
    window->resize(400, 300);
    fixtures::MemoryMap map(store);
    if (fill) fill(map);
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

// Sends a left-button press, move or release to the window's viewport at a scene point.
void Mouse(MapChild& window, QEvent::Type type, QPointF scenePoint) {
    const QPoint at = window.mapFromScene(scenePoint);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(window.viewport()->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(window.viewport(), &event);
}

// Drags the rubber band from one scene point to another.
void Drag(MapChild& window, QPointF from, QPointF to) {
    Mouse(window, QEvent::MouseButtonPress, from);
    Mouse(window, QEvent::MouseMove, (from + to) / 2);
    Mouse(window, QEvent::MouseMove, to);
    Mouse(window, QEvent::MouseButtonRelease, to);
}

// Whether two rectangles agree within a scene pixel on every edge (viewport points are
// whole pixels).
bool Near(const QRectF& a, const QRectF& b) {
    return std::abs(a.left() - b.left()) <= 1.0 && std::abs(a.top() - b.top()) <= 1.0 &&
           std::abs(a.right() - b.right()) <= 1.0 && std::abs(a.bottom() - b.bottom()) <= 1.0;
}

// The texts the window sent to status field 0.
QStringList Prompts(const QSignalSpy& spy) {
    QStringList out;
    for (const auto& args : spy)
        if (args.at(1).toInt() == 0) out << args.at(0).toString();
    return out;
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
    // (The window's release ends the fragment tool: DraggedFragmentBecomesThePrintArea...)

    // Screen: the window writes its visible scene rectangle.
    dialog->on_Screen_clicked();
    EXPECT_EQ(dialog->printRect, window->VisibleSceneRect());
    EXPECT_GT(dialog->printRect.width(), 0.0);

    // Resize: the window shows the previous print rectangle.
    const QRectF previous = dialog->printRect;
    window->taskRect = QRectF(1, 2, 3, 4);
    dialog->on_Fragment_clicked();
    dialog->on_FragmentResize_clicked();
    EXPECT_EQ(window->taskRect, previous);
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
    QPointer<QDialog> dialog = window->printPreviewDialog;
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
        QRectF taskRect;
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
        window->taskRect = c.taskRect;
        window->CreateSaveFragDialog();
        EXPECT_EQ(input.saveDialogs, c.dialogs) << c.name;
        if (c.dialogs) {
            EXPECT_EQ(input.fragment, QRect(50, 60, 100, 80)) << c.name;
        }
        EXPECT_EQ(window->modeFunTask, ModeFunTask::NoTask) << c.name;
        EXPECT_EQ(window->modeFun, ModeFun::None) << c.name;
    }
}

TEST(PrintInput, PickedObjectReportsItsStyleAndBecomesThePrintArea) {
    TestApp();
    auto store = fixtures::MakeRenderStore();
    // A line across the middle of the map: scene (250, 750) to (750, 250).
    auto window = MakeWindow(store.get(), [](fixtures::MemoryMap& map) {
        TPlane* plane = map.AddPlane("30000000");
        fixtures::ObjectSpec line;
        line.points = {5000, 5000, 15000, 15000};
        line.libraryKind = 2;
        line.sign = 7;
        line.colour = 5;
        map.Add(plane, line);
    });
    window->adminMaps->GetMainParamMap()->Flags |= kParamMainMap | kParamActiveMap;
    RecordingInput input;
    window->SetPrintInput(&input);
    window->printPreview();
    PreviewDialog* dialog = TPrintInput::PreviewOf(window.get());
    ASSERT_NE(dialog, nullptr);
    QSignalSpy styles(window.get(), &MapChild::IdSObject);

    // Outside the preview's object mode the pick still reports the style, but the print
    // area stays.
    const QRectF whole = dialog->printRect;
    window->slotSetMode(ModeFun::PickObjects);
    Mouse(*window, QEvent::MouseButtonPress, QPointF(500, 500));
    ASSERT_NE(window->currentObj, nullptr);
    ASSERT_EQ(styles.count(), 1);
    EXPECT_EQ(styles.at(0), (QList<QVariant>{5, 7, 2}));  // colour, sign, library
    EXPECT_EQ(dialog->printRect, whole);
    Mouse(*window, QEvent::MouseButtonRelease, QPointF(500, 500));

    // "По объекту": the window waits in task 21 with the pick tool; the picked line's
    // bounds become the print area and the dialog comes back.
    dialog->on_Object_clicked();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(window->modeFunTask, ModeFunTask::PrintFragment);
    EXPECT_EQ(window->modeFun, ModeFun::PickObjects);
    Mouse(*window, QEvent::MouseButtonPress, QPointF(500, 500));
    Mouse(*window, QEvent::MouseButtonRelease, QPointF(500, 500));
    EXPECT_EQ(styles.count(), 2);
    EXPECT_TRUE(Near(dialog->printRect, QRectF(250, 250, 500, 500)));
    EXPECT_TRUE(dialog->isVisible());

    // A press on empty ground picks nothing: no signal, the print area stays.
    const QRectF picked = dialog->printRect;
    Mouse(*window, QEvent::MouseButtonPress, QPointF(100, 100));
    EXPECT_EQ(window->currentObj, nullptr);
    EXPECT_EQ(styles.count(), 2);
    EXPECT_EQ(dialog->printRect, picked);
}

TEST(PrintInput, DraggedFragmentBecomesThePrintAreaAndEndsThePick) {
    TestApp();
    auto store = fixtures::MakeRenderStore();
    auto window = MakeWindow(store.get());
    RecordingInput input;
    window->SetPrintInput(&input);
    window->printPreview();
    PreviewDialog* dialog = TPrintInput::PreviewOf(window.get());
    ASSERT_NE(dialog, nullptr);
    QSignalSpy status(window.get(), &MapChild::SendStatusBar);
    QSignalSpy modes(window.get(), &MapChild::changeMode);

    // "Фрагмент": the dialog hides, the window prompts and shows the fragment cursor.
    dialog->on_Fragment_clicked();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Prompts(status).last(), "Укажите фрагмент карты");
    EXPECT_NE(window->viewport()->cursor().shape(), Qt::ArrowCursor);
    window->specInputKind = ModeSpecInput::LabelPoints;  // a sign input left over must end with the pick
    status.clear();
    modes.clear();

    Drag(*window, QPointF(400, 350), QPointF(200, 200));
    EXPECT_TRUE(Near(dialog->printRect, QRectF(200, 200, 200, 150)));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(window->specInputKind, ModeSpecInput::None);
    EXPECT_EQ(window->viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Prompts(status), QStringList{" "});
    ASSERT_FALSE(modes.isEmpty());
    EXPECT_EQ(modes.last().at(0).toInt(), 0);
    EXPECT_EQ(window->modeFun, ModeFun::None);
    EXPECT_EQ(window->modeFunTask, ModeFunTask::PrintFragment);  // the preview keeps its task

    // Once the pick has ended, a later press in task 21 is no fragment: the area stays.
    const QRectF area = dialog->printRect;
    Drag(*window, QPointF(50, 50), QPointF(100, 100));
    EXPECT_EQ(dialog->printRect, area);
}

TEST(PrintInput, DraggedFragmentOpensTheModalImageDialog) {
    TestApp();
    auto store = fixtures::MakeRenderStore();
    auto window = MakeWindow(store.get());
    TPrintInput input;  // the real modal run
    window->SetPrintInput(&input);
    window->saveFragtoFile();

    // Answers the modal dialog as a person would: notes it and presses "Отменить". Any
    // other modal window is rejected, so the test never waits.
    QPointer<QSaveFrag> seen;
    bool ran = false;
    QRect fragment;
    Qt::WindowModality modality = Qt::NonModal;
    int others = 0;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* frag = qobject_cast<QSaveFrag*>(modal)) {
            if (!ran) {
                ran = true;
                seen = frag;
                fragment = frag->FragmentRect();
                modality = frag->windowModality();
            }
            if (auto* cancel = frag->findChild<QPushButton*>("pushButtonCancel"))
                cancel->click();
            else
                frag->reject();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            ++others;
            dialog->reject();
        }
    });
    closer.start();

    Drag(*window, QPointF(100, 100), QPointF(300, 250));
    closer.stop();
    ASSERT_TRUE(ran) << "no fragment dialog was run";
    EXPECT_TRUE(Near(QRectF(fragment), QRectF(100, 100, 200, 150)));
    EXPECT_EQ(modality, Qt::WindowModal);
    EXPECT_EQ(others, 0);
    // The dialog deletes itself; the window ends task 49 and leaves the fragment tool.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(seen);
    EXPECT_EQ(window->modeFunTask, ModeFunTask::NoTask);
    EXPECT_EQ(window->modeFun, ModeFun::None);
    EXPECT_EQ(window->taskRect, QRectF());

    // The next drag is no fragment any more: no dialog.
    ran = false;
    closer.start();
    Drag(*window, QPointF(100, 100), QPointF(300, 250));
    closer.stop();
    EXPECT_FALSE(ran);
}

// The fragment adjustment of task 21 reads and sets the preview's area mode and grip
// through the print input; without a preview both read -1.
TEST(PrintInput, AreaModeAndGripOfTheAdjustment) {
    TestApp();
    auto store = fixtures::MakeRenderStore();
    auto window = MakeWindow(store.get());
    RecordingInput input;
    window->SetPrintInput(&input);
    EXPECT_EQ(input.PrintAreaMode(window.get()), -1);
    EXPECT_EQ(input.PrintGrip(window.get()), -1);
    input.SetPrintGrip(window.get(), 3);  // nothing to set
    window->printPreview();
    PreviewDialog* dialog = TPrintInput::PreviewOf(window.get());
    ASSERT_NE(dialog, nullptr);
    dialog->on_FragmentResize_clicked();
    EXPECT_EQ(input.PrintAreaMode(window.get()), int(FragmentResize));
    EXPECT_EQ(input.PrintGrip(window.get()), -1);
    input.SetPrintGrip(window.get(), 13);
    EXPECT_EQ(dialog->gripIndex, 13);
    EXPECT_EQ(input.PrintGrip(window.get()), 13);
    dialog->on_Cancel_clicked();
}

}  // namespace test_printinput_cases
