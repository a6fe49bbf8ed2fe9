// A sheet's files change only when an edit is finished: clicks in the edit modes that
// finish nothing, and opening a sheet whose records carry their styles already, leave
// the files byte for byte and time stamp for time stamp as they were.

#include <gtest/gtest.h>

#include <QSettings>

#include "desk.h"
#include "mapwindow/mapchild.h"
#include "model/loadmap.h"

namespace test_editwrites_cases {

using desk::Desk;

namespace {

// The middle vertex of the sample sheet's line (object 3) and a point away from it.
constexpr double kLineX = 5000, kLineY = 2500;
constexpr double kAwayX = 7000, kAwayY = 5000;

}  // namespace

// Each row: the command, then a pick of the line, the steps that prepare the drag, and a
// click away from it without a drag. The files stay as they were and the mode keeps its
// selection, waiting for the drag; a real drag then moves the line and writes.
TEST(EditWrites, ClicksWithoutADragWriteNothing) {
    struct Row {
        const char* action;
        int mode;
        bool prepareFromMenu;  // "Выполнить " of the quick-edit menu arms the drag
        const char* prompt;    // status field 0 after the click without a drag
    } rows[] = {
        {"moveTurnObjAct", 2, false, "Укажите точку и перемещайте мышь с нажатой левой кнопкой"},
        {"moveObjAct", 8, true, "Укажите точку,и перемещайте мышь с нажатой левой кнопкой"},
    };
    for (const Row& r : rows) {
        Desk d;
        ASSERT_NE(d.w, nullptr);
        MapChild* child = d.Open(d.sheet);
        ASSERT_NE(child, nullptr) << r.action;
        desk::AgeSet(d.sheet);
        const auto before = desk::SetStamps(d.sheet);

        d.Act(r.action)->trigger();
        ASSERT_EQ(int(child->modeEditTask), r.mode) << r.action;
        d.Click(d.At(kLineX, kLineY));
        ASSERT_EQ(child->selectedObjs.size(), 1) << r.action;
        if (r.prepareFromMenu) child->funcendAct();
        for (int i = 0; i < 2; ++i) d.Click(d.At(kAwayX, kAwayY));

        EXPECT_TRUE(desk::SetStamps(d.sheet) == before) << r.action << ": a click wrote into the sheet";
        EXPECT_EQ(int(child->modeEditTask), r.mode) << r.action;
        EXPECT_EQ(child->selectedObjs.size(), 1) << r.action;
        EXPECT_EQ(d.Field(0), QString::fromUtf8(r.prompt)) << r.action;
        EXPECT_FALSE(d.Field(0).contains(QString::fromUtf8("выполнена"))) << r.action;

        // The drag is what finishes the edit, and it is written.
        d.Drag(d.At(kAwayX, kAwayY), d.At(kAwayX + 1500, kAwayY + 800));
        EXPECT_EQ(d.Field(0), QString::fromUtf8("Операция  выполнена")) << r.action;
        EXPECT_FALSE(desk::SetStamps(d.sheet)['s'] == before.at('s')) << r.action;
    }
}

// "Перемещение": a pick says how the drag is armed.
TEST(EditWrites, MovePickNamesTheNextStep) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.sheet);
    ASSERT_NE(child, nullptr);
    d.Act("moveObjAct")->trigger();
    EXPECT_EQ(d.Field(0), QString::fromUtf8("Укажите объект"));
    d.Click(d.At(kLineX, kLineY));
    ASSERT_EQ(child->selectedObjs.size(), 1);
    EXPECT_EQ(d.Field(0), QString::fromUtf8("Укажите объект или правой кнопкой мыши выберите \"Выполнить\""));
}

// Opening a sheet again with the restyle setting on: its records carry their styles
// already, so nothing of the set is written.
TEST(EditWrites, ReopeningAStyledSheetWritesNothing) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Open(d.sheet), nullptr);
    d.w->mdiArea->closeAllSubWindows();
    QApplication::processEvents();
    desk::AgeSet(d.sheet);
    const auto before = desk::SetStamps(d.sheet);
    {
        QSettings settings(d.w->settingsPath, QSettings::IniFormat);
        settings.setValue(QLatin1String(kRestyleKey), true);
    }
    ASSERT_NE(d.Open(d.sheet), nullptr);
    const auto after = desk::SetStamps(d.sheet);
    for (char letter : {'p', 's', 'm', 'h'}) {
        EXPECT_EQ(after.at(letter).bytes, before.at(letter).bytes) << letter;
        EXPECT_EQ(after.at(letter).modified, before.at(letter).modified) << letter;
    }
}

}  // namespace test_editwrites_cases
