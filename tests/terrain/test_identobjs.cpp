// Identification by a rectangle: the objects of the active user map that lie in or
// cross the rectangle become the selection, as copies the window owns.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "../mapwindow/mapwindowtest.h"
#include "mapwindow/mapchild.h"
#include "model/tf20map.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "terraintest.h"

namespace test_identobjs_cases {

namespace {

struct IdentWindow {
    terraintest::MapWindow w;
    TF20Map* user = nullptr;
    std::vector<TVObj*> objects;  // the user map's own

    // With a user map holding a line inside (5000..5400, 6100000), an area crossing the
    // rectangle's east edge and a point far outside; active when asked.
    explicit IdentWindow(bool withUserMap = true, bool active = true) {
        if (!withUserMap) return;
        auto map = mwtest::MakeMap(0, 6090000, 20000, 6110000, 25000, true);
        user = map.get();
        auto* plane = new TPlane;
        plane->SetCode("T0000000");
        user->Insert(plane, -1);
        const std::vector<std::vector<double>> metrics = {
            {5000, 6100000, 5400, 6100000},
            {5800, 6100100, 6500, 6100100, 6500, 6100300, 5800, 6100300, 5800, 6100100},
            {15000, 6095000},
        };
        const char kinds[] = {'2', '3', '1'};
        for (size_t i = 0; i < metrics.size(); ++i) {
            auto* o = new TVObj;
            plane->Insert(o, -1);
            o->Code = "T1234000";
            o->Kind = kinds[i];
            o->SetPoints(int(metrics[i].size() / 2), metrics[i].data());
            objects.push_back(o);
        }
        EXPECT_EQ(mwtest::Show(w.v(), map.release()), 1);
        if (active) user->Param->Flags |= kParamActiveMap;
        else user->Param->Flags &= uint8_t(~kParamActiveMap);
    }
};

TEST(IdentObjs, ObjectsInOrAcrossTheRectangleAreSelectedAsCopies) {
    IdentWindow iw;
    MapChild& v = iw.w.v();
    QSignalSpy status(&v, &MapChild::SendStatusBar);
    QSignalSpy task(&v, &MapChild::changeTaskMode);
    v.setTaskMode(ModeFunTask::IdentObjs);
    v.IdentObjsInRect(TRectD(4000.0, 6099000.0, 6000.0, 6101000.0));

    ASSERT_EQ(v.selectedObjs.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Copies of the line and the area, never the map's own objects.
        EXPECT_NE(v.selectedObjs[i], iw.objects[size_t(i)]);
        auto* copy = dynamic_cast<TVObj*>(v.selectedObjs[i]);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Number, iw.objects[size_t(i)]->Number);
        EXPECT_EQ(copy->Kind, iw.objects[size_t(i)]->Kind);
    }
    // The current object is a copy of the first, held by the window itself.
    ASSERT_NE(v.currentObj, nullptr);
    EXPECT_NE(v.currentObj.get(), iw.objects[0]);
    EXPECT_NE(v.currentObj.get(), v.selectedObjs[0]);
    EXPECT_EQ(dynamic_cast<TVObj*>(v.currentObj.get())->Number, iw.objects[0]->Number);
    EXPECT_EQ(v.modeFun, ModeFun::PickObjects);
    EXPECT_EQ(v.modeFunTask, ModeFunTask::NoTask);
    QStringList texts;
    for (const auto& args : status) texts << args[1].toString() + ":" + args[0].toString();
    EXPECT_TRUE(texts.contains("0:Найдено объектов 2"));
    EXPECT_EQ(texts.back(), "4: ");
    ASSERT_EQ(task.size(), 2);  // set, then ended
    EXPECT_EQ(task.back()[0].toInt(), 0);

    // Emptying the selection frees the copies only: the map's objects stay whole.
    v.ClearSelection();
    EXPECT_EQ(iw.objects[0]->Count, 2);
    EXPECT_EQ(iw.objects[1]->Count, 5);
}

TEST(IdentObjs, NothingFoundAndNoUserMap) {
    struct Case {
        const char* name;
        bool withUserMap, active;
        QString prompt;  // the last text of field 0: the prompt for the frame never stays
    };
    const Case cases[] = {
        {"nothing in the rectangle", true, true, "Объектов не найдено в пользовательской карте"},
        {"user map not active", true, false, " "},
        {"no user map", false, false, "Нет открытой пользовательской карты"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        IdentWindow iw(k.withUserMap, k.active);
        MapChild& v = iw.w.v();
        v.setTaskMode(ModeFunTask::IdentObjs);
        QSignalSpy status(&v, &MapChild::SendStatusBar);
        QSignalSpy task(&v, &MapChild::changeTaskMode);
        v.IdentObjsInRect(TRectD(100.0, 6091000.0, 200.0, 6091100.0));
        EXPECT_TRUE(v.selectedObjs.isEmpty());
        EXPECT_EQ(v.modeFun, ModeFun::None);
        EXPECT_EQ(v.modeFunTask, ModeFunTask::NoTask);
        QString prompt;
        for (const auto& args : status)
            if (args[1].toInt() == 0) prompt = args[0].toString();
        EXPECT_EQ(prompt, k.prompt);
        ASSERT_FALSE(status.isEmpty());
        EXPECT_EQ(status.back()[1].toInt(), 4);
        EXPECT_EQ(status.back()[0].toString(), " ");
        ASSERT_EQ(task.size(), 1);
        EXPECT_EQ(task.back()[0].toInt(), 0);
    }
}

}  // namespace

}  // namespace test_identobjs_cases
