// A map window's side of tactical input: the builder made for the dock's dialog and
// the input state, prompt and sign drawer a chosen type switches the window into.

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>

#include "editing/qaddpoint.h"
#include "model/tobjinfo.h"
#include "support/recordingbuilder.h"
#include "tacticalwindow.h"
#include "tactical/myswichspec.h"
#include "tactical/otorequest.h"
#include "tactical/ui/qcreateoto.h"
#include "tactical/ui/qcreateototreel.h"

namespace test_tacticalinput_cases {

using namespace tactest;

// Each row drives the slot once on the same window. The fields are first set to values the slot
// would not leave by itself, so a field still holding its preset value shows that the slot did not
// touch it.
TEST(TacticalInput, StatesByMethodAndShape) {
    struct Case {
        int oper, typesh, num;
        int state;           // -7: left as it was
        const char* prompt;  // null: no prompt sent
        int drawerKind;      // -1: not primed
        int drawerShape;
    } cases[] = {
        {3, 1, 5, 2, "Вводите 2 точки ", 2, 1},
        {3, 12, 5, 2, "Вводите 2 точки ", 2, 12},
        {3, 5, 0, 3, "Вводите 2 точки подписи", -1, 0},
        {1, 5, 0, 3, "Вводите 2 точки подписи", -1, 0},
        {3, 3, 0, 4, "Вводите точки линии", -1, 0},
        {3, 4, 0, 4, "Вводите точки линии", -1, 0},
        {3, 6, 7, 8, "Вводите точки линии", 8, 6},
        {3, 7, 7, 9, "Вводите 2 точки ", 9, 7},
        {3, 8, 7, 10, "Вводите 3 точки ", 10, 8},
        {8, 6, 7, 11, "Вводите точки линии", 8, 6},  // the method overrides, the drawer stays primed
        {8, 3, 0, 11, "Вводите точки линии", -1, 0},
        {6, 4, 0, 5, "Введите точку и радиус круга", -1, 0},
        {7, 4, 0, 6, "Введите квадрат", -1, 0},
        {11, 4, 0, 7, "Введите точки прямоугольника", -1, 0},
        {9, 3, 4, 12, nullptr, 12, 3},
        {10, 3, 0, 12, nullptr, -1, 0},
        {1, 1, 0, 1, "Вводите 1 точку ", -1, 0},
        {4, 4, 0, 4, "Вводите точки области", -1, 0},
        // No input for the method and shape: input ends, the reason is shown.
        {5, 4, 0, 0, "Знак не может быть нанесен способом «5»", -1, 0},
        {3, 0, 0, 0, "Знак не может быть нанесен способом «Полилиния»", -1, 0},
        {3, 13, 0, 0, "Знак не может быть нанесен способом «Полилиния»", -1, 0},
    };
    TacticalWindow w;
    ASSERT_NE(w.user, nullptr);
    // The test keeps its own typed pointer to the drawer so that it can read back what the slot
    // wrote through specSign.
    auto* drawer = new MyswichSpec(w.store.get());
    w.view->specSign = drawer;
    for (const Case& c : cases) {
        const std::string row = std::to_string(c.oper) + "/" + std::to_string(c.typesh);
        w.view->specInputKind = ModeSpecInput(-7);
        // One point and a non-empty rectangle are planted here, because clearing can only be seen
        // on something that was not empty.
        w.view->inputPoints = {QPointF(1, 1)};
        w.view->inputRect = QRectF(0, 0, 5, 5);
        // A kind of -1 stands for "not primed". It must be set again for each row, or the values
        // from a primed row such as 3/12 would still be there for 3/5 and fail it.
        drawer->kind = -1;
        drawer->shape = 0;
        drawer->number = -1;
        // The spy is made anew inside the loop, so its count covers this row alone.
        QSignalSpy status(w.view.get(), &MapChild::SendStatusBar);
        w.view->slotSpecSituationPoint(c.oper, c.typesh, c.num);
        EXPECT_EQ(int(w.view->specInputKind), c.state) << row;
        if (c.prompt) {
            // The assertion ends the test when no signal came, which keeps status[0] below from
            // reading an empty list.
            ASSERT_EQ(status.count(), 1) << row;
            EXPECT_EQ(status[0][0].toString(), QString::fromUtf8(c.prompt)) << row;
            EXPECT_EQ(status[0][1].toInt(), 0) << row;
        } else {
            EXPECT_EQ(status.count(), 0) << row;
        }
        // Points from a file go straight to the builder; the entered ones stay.
        EXPECT_EQ(w.view->inputPoints.isEmpty(), c.oper != 10) << row;
        // The drawer's kind equals the state where it is primed, except for 8/6: the state becomes
        // 11 while the kind is 8, the one that shape 6 gives under method 3.
        EXPECT_EQ(drawer->kind, c.drawerKind) << row;
        if (c.drawerKind >= 0) {
            EXPECT_EQ(drawer->shape, c.drawerShape) << row;
            EXPECT_EQ(drawer->number, c.num) << row;
        }
        // Only methods 6 and 7 are checked for dropping the old rectangle; for the other rows its
        // value is left open.
        if (c.oper == 6 || c.oper == 7) EXPECT_TRUE(w.view->inputRect.isNull()) << row;
        if (c.state == 0) {
            ASSERT_FALSE(w.prompter.shown.empty()) << row;
            EXPECT_EQ(w.prompter.shown.back().icon, TUserPrompter::Icon::Warning) << row;
            // The box text is compared with what SignInputRefusal builds from the same method and
            // shape, while the status bar text was compared with the literal in the table.
            EXPECT_EQ(w.prompter.shown.back().text, SignInputRefusal({}, {}, c.oper, c.typesh)) << row;
        }
    }
    // Three rows end in state 0 (5/4, 3/0 and 3/13), so a total of three also proves that no
    // accepted row opened a box.
    EXPECT_EQ(w.prompter.shown.size(), 3u);

    // Without a user map nothing happens.
    TacticalWindow bare(false);
    QSignalSpy status(bare.view.get(), &MapChild::SendStatusBar);
    bare.view->slotSpecSituationPoint(3, 3, 0);
    EXPECT_EQ(bare.view->specInputKind, ModeSpecInput::None);
    EXPECT_EQ(status.count(), 0);
}

// Follows the builder through its life: refused without a user map, made once with one, driven by
// the dock's signal, pointed at the map again, and destroyed with the window.
TEST(TacticalInput, InitOTOTreel) {
    {
        TacticalWindow bare(false);
        QCreateOTO dock;
        EXPECT_FALSE(bare.view->InitOTOTreel(&dock));
        ASSERT_EQ(bare.prompter.shown.size(), 1u);
        EXPECT_EQ(bare.prompter.shown[0].icon, TUserPrompter::Icon::Information);
        EXPECT_EQ(bare.prompter.shown[0].title, "ТЕРВАН");
        EXPECT_EQ(bare.prompter.shown[0].text, "Нет открытой пользовательской карты");
        EXPECT_EQ(bare.view->otoBuilder, nullptr);
    }

    TacticalWindow w;
    QCreateOTO dock;
    ASSERT_TRUE(w.view->InitOTOTreel(&dock));
    // The window holds the builder through a more general type, so the cast both checks which
    // class was made and gives access to userMap and prizns.
    auto* builder = dynamic_cast<QCreateOTOTreel*>(w.view->otoBuilder);
    ASSERT_NE(builder, nullptr);
    // The window as QObject parent is what deletes the builder at the end of this test.
    EXPECT_EQ(builder->parent(), w.view.get());
    EXPECT_EQ(builder->userMap, w.user);
    EXPECT_FALSE(builder->prizns.isEmpty());
    ASSERT_NE(dock.LayerModel(), nullptr) << "the dialog is filled";
    EXPECT_TRUE(w.prompter.shown.empty());
    // The second call must succeed without making a builder, since a replacement would leave the
    // pointer taken above out of date.
    EXPECT_TRUE(w.view->InitOTOTreel(&dock));
    EXPECT_EQ(w.view->otoBuilder, builder) << "made once";

    // A type chosen in the dock switches the window into tactical input.
    TObjInfo info;
    // Method 9 with shape 3 is the pair that gives state 12 in the table of the first test, and 3
    // with 3 gives state 4.
    info.oper = 9;
    info.typesh = 3;
    info.num = 2;
    // The state is read straight after the emit with no event loop running, so the slot has to run
    // inside the emit. The info object lives on the stack and is reused for the next choice.
    emit dock.ReturnObjInfo(&info);
    EXPECT_EQ(w.view->specInputKind, ModeSpecInput::KeyboardInput);
    info.oper = 3;
    emit dock.ReturnObjInfo(&info);
    EXPECT_EQ(w.view->specInputKind, ModeSpecInput::LinePoints);

    // The builder follows the window's user map, and goes with the window.
    builder->userMap = nullptr;
    // The pointer was set to null just before, so finding the user map there again can only come
    // from this slot.
    w.view->slotIdentOtoMap();
    EXPECT_EQ(builder->userMap, w.user);
    // A QPointer turns null when its object is destroyed, so it can be asked about the builder
    // after the window is gone, which the raw pointer cannot.
    QPointer<QObject> alive(builder);
    w.view.reset();
    EXPECT_TRUE(alive.isNull());
}

TEST(TacticalInput, MissingTacticalLibrary) {
    TacticalWindow w;
    auto bare = EmptyStore();
    // The user map now points at a store without the libraries. The call still returns true and
    // makes a builder, but reports the error and leaves the dialog and the characteristics empty.
    w.user->Store = bare.get();
    QCreateOTO dock;
    EXPECT_TRUE(w.view->InitOTOTreel(&dock));
    const QStringList errors = w.prompter.Texts(TUserPrompter::Icon::Critical);
    ASSERT_EQ(errors.size(), 1);
    // The expected text asks the same store to load again and names the kind that LoadOtoLibs
    // returns, so the test does not fix which library is reported.
    EXPECT_EQ(errors[0], "Не загружена библиотека УЗ" + QString::fromStdString(TResFStore::KindName(bare->LoadOtoLibs())));
    EXPECT_EQ(dock.LayerModel(), nullptr) << "the dialog is not filled";
    auto* builder = dynamic_cast<QCreateOTOTreel*>(w.view->otoBuilder);
    ASSERT_NE(builder, nullptr);
    EXPECT_TRUE(builder->prizns.isEmpty());
    // The empty store is declared after the window and so is destroyed before it. Without this
    // line the user map would hold a dangling pointer while the window is torn down.
    w.user->Store = w.store.get();
}

// Keyboard input: the dialog opens once per window, comes back after its own "Закрыть",
// and "Выполнить" with points makes one object and ends tactical input.
TEST(TacticalInput, KeyboardPointsMakeOneObject) {
    TacticalWindow w;
    ASSERT_NE(w.user, nullptr);
    TRecordingBuilder builder;
    // The recording builder lives on the stack and stands in the place of the real one, so the
    // points handed over can be read from its created list.
    w.view->otoBuilder = &builder;
    w.view->slotSpecSituationPoint(9, 3, 4);
    QPointer<QAddPoint> dialog = w.view->addPointDialog;
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Ввод координат с клавиатуры"));
    EXPECT_EQ(w.view->specInputKind, ModeSpecInput::KeyboardInput);

    // Closing only hides the dialog: the next request must show the same object again, which the
    // pointer comparison below checks.
    dialog->on_pushButton_Close_clicked();
    EXPECT_FALSE(dialog->isVisible());
    w.view->slotSpecSituationPoint(9, 3, 4);
    EXPECT_EQ(w.view->addPointDialog, dialog.data());
    EXPECT_TRUE(dialog->isVisible());

    // Without points nothing happens and the dialog stays.
    w.view->slotEndAddPoint();
    EXPECT_EQ(w.view->addPointDialog, dialog.data());
    EXPECT_TRUE(builder.created.empty());

    // The points are written straight into the dialog instead of being typed, and slotEndAddPoint
    // takes them from there.
    dialog->points = {QPointF(100, 200), QPointF(300, 400)};
    QSignalSpy status(w.view.get(), &MapChild::SendStatusBar);
    w.view->slotEndAddPoint();
    ASSERT_EQ(builder.created.size(), 1u);
    EXPECT_EQ(builder.created[0], (QVector<QPointF>{QPointF(100, 200), QPointF(300, 400)}));
    EXPECT_EQ(w.view->specInputKind, ModeSpecInput::None);
    // The window forgets the dialog at once, although the object itself is still waiting for its
    // deferred deletion.
    EXPECT_EQ(w.view->addPointDialog, nullptr);
    ASSERT_GE(status.count(), 1);
    EXPECT_EQ(status.last()[0].toString(), QString::fromUtf8("Операция  выполнена"));
    // No event loop runs in the test, so the posted deletion is carried out by hand. Before this
    // call the QPointer could still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
    // The builder is destroyed before the window, which was declared first, so the window must not
    // keep its address.
    w.view->otoBuilder = nullptr;
}

}  // namespace test_tacticalinput_cases
