// The layer list, tree, Apply, view lists and commands without widgets.

#include <gtest/gtest.h>

#include "inspect/layerclasses.h"
#include "inspect/layerfixture.h"
#include "inspect/layerlist.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"

namespace test_layerlist_cases {

using namespace layertest;

namespace {

std::vector<int> LabelsOf(const TLayerNode& node) {
    std::vector<int> out;
    for (const TKindNode& k : node.kinds) out.push_back(k.label);
    return out;
}

}  // namespace

TEST(LayerList, RegionLayerOfOneNameIsOneItemAndApplyHidesItInEverySheet) {
    std::vector<std::unique_ptr<TF20Map>> sheets;
    std::vector<TPlane*> hydro;
    const char kinds[] = {'2', '3', '1'};
    for (int s = 0; s < 3; ++s) {
        auto sheet = MemoryMap();
        AddPlane(*sheet, "10000000", "Relief");
        hydro.push_back(AddPlane(*sheet, "30000000", "Hydro"));
        AddObj(*hydro.back(), "31120000", kinds[s]);
        sheets.push_back(std::move(sheet));
    }
    auto region = MemoryRegion(std::move(sheets));
    TLayerList list;
    ASSERT_TRUE(list.Init(region.get()));
    EXPECT_EQ(list.Items().size(), 6u);
    ASSERT_EQ(list.Nodes().size(), 2u);
    const int node = list.NodeOf("Hydro");
    ASSERT_GE(node, 0);
    // The union of the kinds of the three planes, each label once, in order met.
    EXPECT_EQ(LabelsOf(list.Nodes()[node]),
              (std::vector<int>{kLayerKindLine, kLayerKindArea, kLayerKindPoint}));

    list.ItemClicked(node, -1, false);
    list.ApplyLayerVisibility();
    for (TPlane* p : hydro) {
        EXPECT_EQ(p->Visible, 0);
        EXPECT_EQ(p->At(0)->Visible, 0);
    }
}

TEST(LayerList, KindItemsFollowTheKindTable) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, char>> objects;
        std::vector<int> labels;
    } cases[] = {
        {"point and stretched sign are one item", {{"1", '1'}, {"2", 'U'}}, {kLayerKindPoint}},
        {"order of first meeting", {{"1", '3'}, {"2", '2'}, {"3", '1'}}, {kLayerKindArea, kLayerKindLine, kLayerKindPoint}},
        {"holes only give no item", {{"1", 'W'}, {"2", 'W'}}, {}},
        {"names text", {{"91000000", '4'}}, {kLayerKindNames}},
        {"quality text of kind 5", {{"92000000", '5'}}, {kLayerKindQuality}},
        {"comment text of kind 6 and 4", {{"93000000", '6'}, {"93000000", '4'}}, {kLayerKindComments}},
        {"text with another code", {{"41100000", '4'}}, {}},
        {"special line", {{"1", 'C'}}, {}},
    };
    for (const Case& c : cases) {
        auto map = MemoryMap();
        TPlane* plane = AddPlane(*map, "10000000", "L");
        for (const auto& [code, kind] : c.objects) AddObj(*plane, code, kind);
        TLayerList list;
        list.Init(map.get());
        ASSERT_EQ(list.Nodes().size(), 1u) << c.name;
        EXPECT_EQ(LabelsOf(list.Nodes()[0]), c.labels) << c.name;
    }
}

TEST(LayerList, CheckPropagation) {
    // A layer with three kind items; each row: the starting states, the click, the
    // states after it.
    struct Case {
        const char* name;
        bool layer;
        std::vector<bool> kinds;
        int clicked;  // -1 the layer item
        bool newState;
        bool layerAfter;
        std::vector<bool> kindsAfter;
    } cases[] = {
        {"checking one kind of an unchecked layer", false, {false, false, false}, 1, true, true, {false, true, false}},
        {"unchecking the last checked kind", true, {false, true, false}, 1, false, false, {false, false, false}},
        {"unchecking one of two", true, {true, true, false}, 0, false, true, {false, true, false}},
        {"layer text click on a checked mixed layer", true, {true, false, true}, -1, true, true, {true, true, true}},
        {"unchecking the layer", true, {true, false, true}, -1, false, false, {false, false, false}},
    };
    for (const Case& c : cases) {
        auto map = MemoryMap();
        TPlane* plane = AddPlane(*map, "10000000", "L");
        AddObj(*plane, "1", '1');
        AddObj(*plane, "2", '2');
        AddObj(*plane, "3", '3');
        TLayerList list;
        list.Init(map.get());
        TLayerNode& n = list.Nodes()[0];
        n.checked = c.layer;
        for (size_t k = 0; k < 3; ++k) n.kinds[k].checked = c.kinds[k];
        list.ItemClicked(0, c.clicked, c.newState);
        EXPECT_EQ(n.checked, c.layerAfter) << c.name;
        for (size_t k = 0; k < 3; ++k) EXPECT_EQ(n.kinds[k].checked, c.kindsAfter[k]) << c.name << " kind " << k;
    }
}

TEST(LayerList, ApplySetsVisibleBytesByKindItems) {
    auto map = MemoryMap();
    TPlane* mixed = AddPlane(*map, "10000000", "Mixed");
    TVObj* point = AddObj(*mixed, "1", '1');
    TVObj* line = AddObj(*mixed, "2", '2');
    TVObj* area = AddObj(*mixed, "3", '3');
    TVObj* hole = AddObj(*mixed, "4", 'W');
    TVObj* names = AddObj(*mixed, "91000000", '4');
    TPlane* holes = AddPlane(*map, "20000000", "Holes");
    TVObj* onlyHole = AddObj(*holes, "5", 'W');
    TPlane* text = AddPlane(*map, "30000000", "Text");
    AddObj(*text, "2", '2');
    TVObj* stray = AddObj(*text, "41100000", '4');
    stray->Visible = 1;

    TLayerList list;
    list.Init(map.get());
    TLayerNode& m = list.Nodes()[list.NodeOf("Mixed")];
    m.kinds[size_t(m.KindIndex(kLayerKindArea))].checked = false;
    m.kinds[size_t(m.KindIndex(kLayerKindNames))].checked = false;
    list.Nodes()[list.NodeOf("Holes")].checked = false;
    list.ApplyLayerVisibility();

    EXPECT_EQ(mixed->Visible, 1);
    EXPECT_EQ(point->Visible, 1);
    EXPECT_EQ(line->Visible, 1);
    EXPECT_EQ(area->Visible, 0);
    EXPECT_EQ(hole->Visible, 0) << "holes follow the area item";
    EXPECT_EQ(names->Visible, 0) << "a 91000000 text of kind 4 follows the names item";
    EXPECT_EQ(holes->Visible, 0) << "a layer of holes only changes the plane's byte";
    EXPECT_EQ(onlyHole->Visible, 1);
    EXPECT_EQ(stray->Visible, 1) << "a kind 4 text in a layer without names item keeps its byte";
}

TEST(LayerList, OneLayerMapIsHandledLikeAnyOther) {
    auto map = MemoryMap();
    TPlane* plane = AddPlane(*map, "10000000", "Only");
    AddObj(*plane, "1", '2');
    TLayerList list;
    list.Init(map.get());
    list.ItemClicked(0, -1, false);
    list.ApplyLayerVisibility();
    EXPECT_EQ(plane->Visible, 0);
    EXPECT_EQ(plane->At(0)->Visible, 0);

    list.ToggleActive("Only", "");
    EXPECT_TRUE(plane->IsActive());
    list.ClearLayer("Only");
    EXPECT_EQ(plane->Size(), 0);
}

TEST(LayerList, ViewLists) {
    auto build = [](TF20Map& map) {
        TPlane* a = AddPlane(map, "10000000", "A");
        AddObj(*a, "31120000", '2');
        AddObj(*a, "31120000", '2')->Visible = 0;
        AddObj(*a, "21000000", '1');
        TPlane* b = AddPlane(map, "20000000", "B");
        AddObj(*b, "41000000", '3');
        b->Visible = 0;
    };
    {
        auto map = MemoryMap();
        build(*map);
        TLayerList list;
        list.Init(map.get());
        std::vector<std::string> codes = {"99999999", "10000000"};
        EXPECT_EQ(list.GetViewList(codes), 4);
        EXPECT_EQ(codes, (std::vector<std::string>{"10000000", "21000000", "31120000", "99999999"}));
    }
    {
        auto map = MemoryMap();
        build(*map);
        for (int i = 0; i < map->Size(); ++i) map->At(i)->Visible = 0;
        TLayerList list;
        list.Init(map.get());
        std::vector<std::string> codes;
        EXPECT_EQ(list.GetViewList(codes), 0);
        EXPECT_TRUE(codes.empty());
    }
    struct Case {
        const char* name;
        std::vector<std::string> codes;
        std::vector<int> planes;   // visible bytes of A, B
        std::vector<int> objects;  // of A's three objects, then B's
    } cases[] = {
        {"empty list changes nothing", {}, {1, 0}, {1, 0, 1, 1}},
        {"plane codes only hide every object", {"10000000", "20000000"}, {1, 1}, {0, 0, 0, 0}},
        {"codes show what they name", {"20000000", "31120000"}, {0, 1}, {1, 1, 0, 0}},
        {"an object code does not show its plane", {"41000000"}, {0, 0}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        auto map = MemoryMap();
        build(*map);
        TLayerList list;
        list.Init(map.get());
        list.SetViewList(c.codes);
        auto* a = static_cast<TPlane*>(map->At(0));
        auto* b = static_cast<TPlane*>(map->At(1));
        EXPECT_EQ((std::vector<int>{a->Visible, b->Visible}), c.planes) << c.name;
        EXPECT_EQ((std::vector<int>{a->At(0)->Visible, a->At(1)->Visible, a->At(2)->Visible, b->At(0)->Visible}),
                  c.objects)
            << c.name;
        // The entries' shown flags follow, and the tree takes them on the next fill.
        list.FillTree();
        EXPECT_EQ(list.Nodes()[1].checked, b->Visible == 1) << c.name;
    }
    // Save and restore: the list of one map shows the same on a fresh copy.
    auto first = MemoryMap();
    build(*first);
    TLayerList list;
    list.Init(first.get());
    std::vector<std::string> saved;
    list.GetViewList(saved);
    auto second = MemoryMap();
    build(*second);
    for (int i = 0; i < second->Size(); ++i) second->At(i)->Visible = 1;
    TLayerList other;
    other.Init(second.get());
    other.SetViewList(saved);
    std::vector<std::string> again;
    other.GetViewList(again);
    EXPECT_EQ(again, saved);
}

TEST(LayerList, SecondFillAddsNothingAndKeepsKindStates) {
    auto map = MemoryMap();
    TPlane* a = AddPlane(*map, "10000000", "A");
    AddObj(*a, "1", '1');
    AddObj(*a, "2", '2');
    TPlane* again = AddPlane(*map, "11000000", "A");
    AddObj(*again, "3", '3');
    TLayerList list;
    list.Init(map.get());
    ASSERT_EQ(list.Nodes().size(), 1u);
    EXPECT_EQ(list.Nodes()[0].kinds.size(), 3u);
    list.Nodes()[0].kinds[0].checked = false;
    a->Visible = 0;
    again->Visible = 0;
    list.SetViewList({"99999999"});
    list.FillTree();
    ASSERT_EQ(list.Nodes().size(), 1u);
    EXPECT_EQ(list.Nodes()[0].kinds.size(), 3u);
    EXPECT_FALSE(list.Nodes()[0].checked);
    EXPECT_FALSE(list.Nodes()[0].kinds[0].checked);
    EXPECT_TRUE(list.Nodes()[0].kinds[1].checked);
}

TEST(LayerList, ObjectRows) {
    auto map = MemoryMap();
    TPlane* plane = AddPlane(*map, "30000000", "Hydro");
    AddObj(*plane, "31120000", '2');
    AddObj(*plane, "31120000", '2')->Visible = 0;
    AddObj(*plane, "31110000", '2');
    AddObj(*plane, "31130000", '2')->Deleted = 1;
    TLayerClassNames classes;
    classes.ParseClassFile("00000000:Title/\n31110000:River/\n31120000:Canal/\n");
    TLayerList list;
    list.Init(map.get());

    const std::vector<TObjectRow> rows = list.ObjectRows("Hydro", true, classes);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].code, "31110000");
    EXPECT_EQ(rows[0].name, "River");
    EXPECT_TRUE(rows[0].checked);
    EXPECT_EQ(rows[1].code, "31120000");
    EXPECT_FALSE(rows[1].checked) << "the hidden objects' row comes first";
    EXPECT_EQ(rows[2].code, "31120000");
    EXPECT_TRUE(rows[2].checked);
    EXPECT_EQ(rows[2].layerCode, "30000000");

    for (const TObjectRow& r : list.ObjectRows("Hydro", false, classes)) EXPECT_FALSE(r.checked) << r.code;
    EXPECT_TRUE(list.ObjectRows("Other", true, classes).empty());

    list.ApplyObjectVisibility("30000000", "31120000", false);
    EXPECT_EQ(plane->At(0)->Visible, 0);
    EXPECT_EQ(plane->At(2)->Visible, 1);
    EXPECT_EQ(plane->Visible, 1);
}

TEST(LayerList, CommandsActOnEveryPlaneOfTheName) {
    std::vector<std::unique_ptr<TF20Map>> sheets;
    for (int s = 0; s < 2; ++s) {
        auto sheet = MemoryMap();
        AddPlane(*sheet, "10000000", "First");
        TPlane* p = AddPlane(*sheet, "20000000", "Second");
        AddObj(*p, "1", '2');
        AddPlane(*sheet, "30000000", "Third");
        sheets.push_back(std::move(sheet));
    }
    auto region = MemoryRegion(std::move(sheets));
    auto names = [&](int sheet) {
        std::string out;
        auto* map = static_cast<TMap*>(region->At(sheet));
        for (int i = 0; i < map->Size(); ++i) out += static_cast<TPlane*>(map->At(i))->GetName() + " ";
        return out;
    };
    TLayerList list;
    list.Init(region.get());
    list.MoveLayer("Second", false);
    EXPECT_EQ(names(0), "Second First Third ");
    EXPECT_EQ(names(1), "Second First Third ");
    list.Init(region.get());
    list.MoveLayer("Second", false);
    EXPECT_EQ(names(1), "Second First Third ") << "the first layer does not move up";
    list.Init(region.get());
    list.MoveLayer("Third", true);
    EXPECT_EQ(names(0), "Second First Third ") << "the last layer does not move down";

    list.Init(region.get());
    list.ToggleActive("First", "");
    list.Init(region.get());
    ASSERT_GE(list.ActiveNode(), 0);
    EXPECT_EQ(list.Nodes()[list.ActiveNode()].name, "First");
    list.ToggleActive("Third", "First");
    list.Init(region.get());
    EXPECT_EQ(list.Nodes()[list.ActiveNode()].name, "Third");
    list.ToggleActive("Third", "Third");
    list.Init(region.get());
    EXPECT_EQ(list.ActiveNode(), -1) << "choosing the active layer leaves none active";

    list.DeleteLayer("Second");
    EXPECT_EQ(names(0), "First Third ");
    EXPECT_EQ(names(1), "First Third ");
}

// The sheets of a region may come with different layers marked active; after
// "Активный " one layer at most carries the mark, in every sheet.
TEST(LayerList, MakingActiveLeavesOneMarkedLayer) {
    struct Case {
        const char* name;
        std::vector<std::string> marked;  // by sheet: the layer marked there ("" none)
        const char* chosen;
        const char* markedAfter;  // the layer marked in every sheet ("" none)
    };
    const Case cases[] = {
        {"none marked", {"", ""}, "Second", "Second"},
        {"one marked, another chosen", {"First", "First"}, "Third", "Third"},
        {"one marked, it chosen", {"First", "First"}, "First", ""},
        {"two marked, a third chosen", {"First", "Second"}, "Third", "Third"},
        {"two marked, the one listed first chosen", {"First", "Second"}, "First", ""},
        {"two marked, the one listed last chosen", {"First", "Second"}, "Second", ""},
        {"marked in one sheet only", {"", "Second"}, "First", "First"},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<TF20Map>> sheets;
        for (const std::string& marked : c.marked) {
            auto sheet = MemoryMap();
            for (const char* name : {"First", "Second", "Third"})
                AddPlane(*sheet, "10000000", name)->SetActive(marked == name);
            sheets.push_back(std::move(sheet));
        }
        auto region = MemoryRegion(std::move(sheets));
        TLayerList list;
        list.Init(region.get());
        const int active = list.ActiveNode();
        list.ToggleActive(c.chosen, active >= 0 ? list.Nodes()[size_t(active)].name : std::string());
        for (int s = 0; s < region->Size(); ++s) {
            auto* map = static_cast<TMap*>(region->At(s));
            for (int i = 0; i < map->Size(); ++i) {
                auto* plane = static_cast<TPlane*>(map->At(i));
                EXPECT_EQ(plane->IsActive(), plane->GetName() == c.markedAfter)
                    << c.name << ": sheet " << s << ", " << plane->GetName();
            }
        }
    }
}

TEST(LayerList, RemovedMapLeavesTheList) {
    std::vector<std::unique_ptr<TF20Map>> sheets;
    for (const char* name : {"A", "B"}) {
        auto sheet = MemoryMap();
        AddPlane(*sheet, "10000000", name);
        sheets.push_back(std::move(sheet));
    }
    auto region = MemoryRegion(std::move(sheets));
    TLayerList list;
    list.Init(region.get());
    ASSERT_EQ(list.Nodes().size(), 2u);
    EXPECT_TRUE(list.RemoveMapEntries(region->At(0)));
    ASSERT_EQ(list.Items().size(), 1u);
    ASSERT_EQ(list.Nodes().size(), 1u);
    EXPECT_EQ(list.Nodes()[0].name, "B");
    EXPECT_FALSE(list.RemoveMapEntries(region->At(0)));
    EXPECT_TRUE(list.RemoveMapEntries(region.get()));
    EXPECT_TRUE(list.Items().empty());
}

TEST(LayerList, NamesAreSimplifiedForShowing) {
    EXPECT_EQ(SimplifiedName("  Hydro \t lines\r\n"), "Hydro lines");
    EXPECT_EQ(SimplifiedName(""), "");
    EXPECT_EQ(SimplifiedName(" \t "), "");
}

}  // namespace test_layerlist_cases
