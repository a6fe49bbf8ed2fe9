// The tactical situation as a user works it: a user map made with "Создать
// пользовательскую карту..." over the open region, "Спецобстановка", a type chosen in the
// dock, "Нанести знак", points on the map and the characteristics: the sign lands in the
// user map at once and input is armed for the next one. Picks and pastes on the region
// under a user map act on the map and layer the commands name.

#include <gtest/gtest.h>

#include <QDialog>
#include <QDockWidget>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>

#include "desk.h"
#include "editengine/tmapeditor.h"
#include "editing/qqorharobj.h"
#include "inspect/windowlayerrules.h"
#include "mapwindow/qadminmaps.h"
#include "model/tf20map.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "tactical/ui/qcreateoto.h"

namespace test_tacticalworkflow_cases {

using desk::Desk;

namespace {

// Accepts the characteristics dialog while it lives, as "Сохранить" does.
struct AcceptCharacteristics {
    AcceptCharacteristics() {
        QQorHarObj::SetRunner([](QQorHarObj&) { return int(QDialog::Accepted); });
    }
    ~AcceptCharacteristics() { QQorHarObj::SetRunner({}); }
};

int LiveObjects(TObj* map) {
    int n = 0;
    auto* m = dynamic_cast<TMap*>(map);
    for (int i = 0; m && i < m->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(m->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted) ++n;
    return n;
}

// The region open, a user map made over it with "Создать пользовательскую карту...".
struct TacticalDesk : Desk {
    MapChild* child = nullptr;
    TObj* user = nullptr;
    TacticalDesk() {
        child = Open(rag);
        if (!child) return;
        said->names.push_back(QFileInfo(rag).path() + QStringLiteral("/situation.ppc"));
        Act("CreateUserMapAct")->trigger();
        user = child->adminMaps->GetUserMap();
    }
    // Chooses the object of the dock's first layer at `row` and presses "Нанести знак".
    void Choose(int row) {
        QCreateOTO* dock = w->createOTO;
        dock->on_listView_Obj_clicked(dock->ShownModel()->index(row, 0));
        dock->findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
    }
};

}  // namespace

TEST(TacticalWorkflow, NewUserMapTakesSignsAtOnce) {
    TacticalDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.child, nullptr);
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    d.Act("specSituationAct")->trigger();
    ASSERT_TRUE(d.w->specSituationDock->isVisible());
    const int before = LiveObjects(d.user);

    // "Направление действий": points, then the right button asks to save.
    AcceptCharacteristics accept;
    d.Choose(3);
    const QString prompt = d.Field(0);
    const ModeSpecInput state = d.child->specInputKind;
    EXPECT_FALSE(prompt.trimmed().isEmpty());
    ASSERT_NE(state, ModeSpecInput::None);
    for (int round = 0; round < 2; ++round) {
        const std::string at = "object " + std::to_string(round + 1);
        d.said->answers.push_back(true);  // "Сохранить объект?"
        d.Click(d.At(2000 + 3000 * round, 3000));
        d.Click(d.At(3000 + 3000 * round, 4000));
        d.Click(d.At(3000 + 3000 * round, 4000), Qt::RightButton);
        EXPECT_EQ(LiveObjects(d.user), before + round + 1) << at;
        EXPECT_FALSE(d.Boxes().join('|').contains(QString::fromUtf8("Не указан активный слой")))
            << at << ": " << d.Boxes().join('|').toStdString();
        // Armed again for the next object of the same type.
        EXPECT_EQ(d.child->specInputKind, state) << at;
        EXPECT_EQ(d.Field(0), prompt) << at;
    }
}

// The region made active again under the new user map ("Список карт"), a line of the
// sheet copied, "Вставка в точку": without an active layer of the sheet the paste warns,
// makes the sheet's first layer of code "1..." active and pastes into it; with the line's
// layer made active instead ("Слои карты") each click pastes a copy into that one.
TEST(TacticalWorkflow, PasteOnTheRegionWithoutAnActiveLayerTakesTheFirstOfCodeOne) {
    TacticalDesk d;
    ASSERT_NE(d.user, nullptr);
    TObj* region = d.child->adminMaps->GetMainMap();
    ASSERT_NE(region, nullptr);
    ASSERT_TRUE(SetMapActive(d.user, false));
    ASSERT_TRUE(SetMapActive(region, true));
    auto* sheet = dynamic_cast<TMap*>(d.child->adminMaps->GetActiveMapAt(d.At(5000, 2500)));
    ASSERT_NE(sheet, nullptr);
    TPlane* roads = sheet->FindObjectByNumber(3)->OwnerPlane();
    ASSERT_NE(roads, nullptr);
    ASSERT_EQ(sheet->GetActivePlane(), nullptr);
    TPlane* first = sheet->FindPlaneByCodeLetter("1");
    ASSERT_NE(first, nullptr);

    d.Act("identObjAct")->trigger();
    d.Click(d.At(5000, 2500));
    ASSERT_NE(d.child->currentObj, nullptr);
    d.child->editcopyobjs();
    d.child->editpasteobjspoint();
    desk::AgeSet(d.sheet);
    const auto files = desk::SetStamps(d.sheet);
    const int before = LiveObjects(sheet), firstBefore = first->Size(), roadsBefore = roads->Size();
    d.Click(d.At(6000, 6000));
    EXPECT_EQ(d.Boxes().count(QString::fromUtf8("Не указан активный слой")), 1);
    EXPECT_EQ(sheet->GetActivePlane(), first);
    EXPECT_EQ(LiveObjects(sheet), before + 1);
    EXPECT_EQ(first->Size(), firstBefore + 1);
    EXPECT_FALSE(desk::SetStamps(d.sheet) == files) << "the copy is written into the sheet at once";

    first->SetActive(false);
    roads->SetActive(true);
    d.Click(d.At(6000, 6000));
    d.Click(d.At(7000, 7000));
    EXPECT_EQ(LiveObjects(sheet), before + 3);
    EXPECT_EQ(roads->Size(), roadsBefore + 2 + (first == roads ? 1 : 0));
    EXPECT_EQ(d.Boxes().count(QString::fromUtf8("Не указан активный слой")), 1);
}

}  // namespace test_tacticalworkflow_cases
