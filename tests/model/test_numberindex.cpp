// The number index behind TMap::FindObjectByNumber and TPlane::FindObjectByNumber:
// every answer must equal a plain search of the planes in order, whatever changed in
// the planes between two look-ups.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_numberindex_cases {

namespace {

// The first object with the number, planes and objects in order.
TVObj* PlainSearch(const TMap& map, int number) {
    // The reference answer walks the live objects on each call and keeps nothing between calls, so
    // it stays right after any change. With duplicates the lowest plane wins, then the lowest
    // position inside it.
    for (int i = 0; i < map.Count; ++i)
        if (auto* p = dynamic_cast<TPlane*>(map.At(i)))
            for (int k = 0; k < p->Count; ++k)
                if (auto* o = dynamic_cast<TVObj*>(p->At(k)); o && o->Number == number) return o;
    return nullptr;
}

// The number is set before Insert, so the plane already sees it on insertion. Passing -1 leaves
// the choice to the map's counter, and the default position of -1 appends.
TVObj* Add(TPlane* plane, int number, int at = -1) {
    auto* o = new TVObj;
    o->Number = number;
    plane->Insert(o, at);
    return o;
}

// Numbers 1 to 30 are dealt by n % 3: plane 0 holds 3, 6 to 30, plane 1 holds 1, 4 to 28, plane 2
// holds 2, 5 to 29. LastNumber is 100, so numbers from the counter stay clear of these and of the
// 50 and 70 the cases use.
struct IndexMap {
    IndexMap() {
        map.StorageFlags = kMemoryOnlyFlags;
        map.LastNumber = 100;
        for (int i = 0; i < 3; ++i) {
            planes[i] = new TPlane;
            planes[i]->Code = std::to_string(i + 1) + "0000000";
            map.Insert(planes[i], -1);
        }
        for (int n = 1; n <= 30; ++n) Add(planes[n % 3], n);
    }
    TF20Map map;
    TPlane* planes[3] = {};
};

}  // namespace

TEST(NumberIndex, AnswersAsAPlainSearchAfterEachChange) {
    struct Case {
        const char* name;
        std::function<void(IndexMap&)> change;
    };
    const Case cases[] = {
        {"nothing", [](IndexMap&) {}},
        {"appended", [](IndexMap& m) { Add(m.planes[1], 50); }},
        {"appended through the counter", [](IndexMap& m) { Add(m.planes[2], -1); }},
        {"number changed in place", [](IndexMap& m) { m.map.FindObjectByNumber(7)->Number = 70; }},
        {"removed and freed", [](IndexMap& m) { m.planes[0]->Remove(0, true); }},
        {"inserted at the front", [](IndexMap& m) { m.planes[2]->Insert(new TVObj, 0); }},
        {"duplicate earlier in the map", [](IndexMap& m) { Add(m.planes[0], 8, 0); }},
        {"planes swapped", [](IndexMap& m) { m.map.MovePlane(1, false); }},
        {"plane cleared", [](IndexMap& m) { m.planes[1]->Clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IndexMap m;
        // These look-ups come before the change so that an index is already in use when the planes
        // alter; without them an index built late would pass. Numbers 0 and 31 are misses.
        for (int n = 0; n <= 31; ++n) ASSERT_EQ(m.map.FindObjectByNumber(n), PlainSearch(m.map, n));
        c.change(m);
        // Each change has its number here: 8 is doubled, 3 is freed, 1 goes with its plane, 7
        // becomes 70, 50 is appended and 101 comes from the counter.
        for (int n : {8, 3, 1, 2, 7, 20, 30, 50, 70, 101, 102, 0, -1})
            EXPECT_EQ(m.map.FindObjectByNumber(n), PlainSearch(m.map, n)) << n;
    }
}

TEST(NumberIndex, PlaneLookupStaysInItsPlane) {
    IndexMap m;
    // Number 5 lives in plane 2; a second 5 in plane 0 comes first in the map.
    TVObj* first = Add(m.planes[0], 5);
    TVObj* inPlane2 = nullptr;
    for (int k = 0; k < m.planes[2]->Count; ++k)
        if (static_cast<TVObj*>(m.planes[2]->At(k))->Number == 5) inPlane2 = static_cast<TVObj*>(m.planes[2]->At(k));
    ASSERT_NE(inPlane2, nullptr);
    EXPECT_EQ(m.planes[2]->FindObjectByNumber(5), inPlane2);
    EXPECT_EQ(m.planes[0]->FindObjectByNumber(5), first);
    // The map does hold a 5, but not in this plane, so the answer must not leak from the other
    // two.
    EXPECT_EQ(m.planes[1]->FindObjectByNumber(5), nullptr);
    // A plane outside any map has no map index to lean on and must still find its object.
    TPlane loose;
    Add(&loose, 9);
    EXPECT_NE(loose.FindObjectByNumber(9), nullptr);
}

}  // namespace test_numberindex_cases
