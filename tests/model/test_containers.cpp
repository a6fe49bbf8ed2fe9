// Node containers: insertion and removal codes, ownership, parent links, counts, bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/cobjcontainer.h"
#include "model/cpntcontainer.h"

namespace test_containers_cases {

namespace {

// A minimal concrete node: a leaf with bounds of its own.
class Leaf : public TObj {
public:
    // The bounds and count are stored directly, without telling any parent. A default leaf has no
    // bounds, which the bounds test relies on.
    explicit Leaf(TRectD b = TRectD(), int count = 0) {
        Bounds = b;
        Count = count;
    }
    void Clear() override {}
    TObj* Clone() const override { return new Leaf(*this); }
    // Does nothing, so the bounds given to the constructor stay fixed.
    void RecalcBounds() override {}
    // A zero delta stops here, whereas in the containers AddCount(0) asks for a recount.
    void AddCount(int delta) override {
        Count += delta;
        if (Parent && delta) Parent->AddCount(delta);
    }
};

// Adds only Clone; the deep copy comes from the base class's copy constructor, which Box's
// implicit one calls.
class Box : public CObjContainer {
public:
    TObj* Clone() const override { return new Box(*this); }
};

// The same minimal wrapper for a container of points.
class Line : public CPntContainer {
public:
    TObj* Clone() const override { return new Line(*this); }
};

// Two leaves are already present, so position 2 is the end: a negative index, the count itself and
// anything beyond it all append.
TEST(ObjContainer, InsertPositions) {
    struct Case {
        const char* name;
        int index;
        int expectedPos;
    } cases[] = {
        {"negative appends", -1, 2},
        {"index == count appends", 2, 2},
        {"far index appends", 99, 2},
        {"zero goes first", 0, 0},
        {"middle", 1, 1},
    };
    for (const auto& c : cases) {
        Box box;
        box.Insert(new Leaf, -1);
        box.Insert(new Leaf, -1);
        Leaf* leaf = new Leaf;
        // Insert returns the pointer it was given, and the leaf belongs to the box from here on;
        // deleting it in the test would free it twice.
        EXPECT_EQ(box.Insert(leaf, c.index), leaf) << c.name;
        EXPECT_EQ(box.IndexOf(leaf), c.expectedPos) << c.name;
        EXPECT_EQ(leaf->Parent, &box) << c.name;
        EXPECT_EQ(box.Count, 3) << c.name;
    }
}

// Null is ignored by both forms of insertion and must not be counted.
TEST(ObjContainer, InsertNullChangesNothing) {
    Box box;
    EXPECT_EQ(box.Insert(nullptr, 0), nullptr);
    EXPECT_EQ(box.InsertCopy(nullptr, 0), nullptr);
    EXPECT_EQ(box.Count, 0);
    EXPECT_EQ(box.Size(), 0);
}

// Code 1 means an empty container, 2 a bad index and 0 success. Emptiness wins over the index:
// index 0 in an empty box gives 1, not 2. Without erase the call still returns 0, but the child
// stays and the count is unchanged.
TEST(ObjContainer, RemoveCodes) {
    struct Case {
        const char* name;
        int children;
        int index;
        bool erase;
        int code;
        int sizeAfter;
    } cases[] = {
        {"empty container", 0, 0, true, 1, 0},
        {"bad index", 3, 5, true, 2, 3},
        {"negative index", 3, -1, true, 2, 3},
        {"no erase keeps child", 3, 0, false, 0, 3},
        {"erase", 3, 1, true, 0, 2},
    };
    for (const auto& c : cases) {
        Box box;
        for (int i = 0; i < c.children; ++i) box.Insert(new Leaf(TRectD(1.0 + i, 1.0, 2.0 + i, 2.0)), -1);
        EXPECT_EQ(box.Remove(c.index, c.erase), c.code) << c.name;
        EXPECT_EQ(box.Size(), c.sizeAfter) << c.name;
        EXPECT_EQ(box.Count, c.sizeAfter) << c.name;
    }
}

// A node can outlive its removal through a shared pointer. Its Parent has to be cleared then, or
// it would dangle once the box is gone; a use count of 1 shows the box let go of its share.
TEST(ObjContainer, ErasedChildHeldElsewhereLosesParent) {
    Box box;
    box.Insert(new Leaf, -1);
    std::shared_ptr<TObj> kept = box.Shared(0);
    ASSERT_EQ(box.Remove(0, true), 0);
    EXPECT_EQ(kept->Parent, nullptr);
    EXPECT_EQ(kept.use_count(), 1);
}

TEST(ObjContainer, OutOfRangeAccess) {
    Box box;
    box.Insert(new Leaf, -1);
    EXPECT_NE(box.At(0), nullptr);
    EXPECT_EQ(box.At(1), nullptr);
    EXPECT_EQ(box.At(-1), nullptr);
    EXPECT_EQ(box.Item(1), nullptr);
    // Lives on the stack and is never inserted, since a container would try to delete it.
    Leaf stranger;
    EXPECT_EQ(box.IndexOf(&stranger), -1);
    EXPECT_EQ(box.IndexOf(nullptr), -1);
}

// Corners are merged by the smallest and largest coordinates: (1, 1, 2, 2) with (5, 0.5, 6, 1.5)
// gives (1, 0.5, 6, 2).
TEST(ObjContainer, BoundsFollowChildren) {
    Box box;
    box.Insert(new Leaf(TRectD(1.0, 1.0, 2.0, 2.0)), -1);
    box.Insert(new Leaf(TRectD(5.0, 0.5, 6.0, 1.5)), -1);
    EXPECT_EQ(box.Bounds, TRectD(1.0, 0.5, 6.0, 2.0));
    // A child without bounds makes the container recompute from all children.
    box.Bounds = TRectD(100.0, 100.0, 200.0, 200.0);
    // A mere merge would have kept the false 200 as the upper corner, so the result shows a full
    // recompute.
    box.Insert(new Leaf, -1);
    EXPECT_EQ(box.Bounds, TRectD(1.0, 0.5, 6.0, 2.0));
    // Removing recomputes.
    ASSERT_EQ(box.Remove(1, true), 0);
    // The leaf without bounds is still in the box but adds nothing to the result.
    EXPECT_EQ(box.Bounds, TRectD(1.0, 1.0, 2.0, 2.0));
}

// Only the children and the count go; the last bounds remain after Clear.
TEST(ObjContainer, ClearKeepsBoundsAndEmpties) {
    Box box;
    box.Insert(new Leaf(TRectD(1.0, 1.0, 2.0, 2.0)), -1);
    box.Insert(new Leaf(TRectD(3.0, 3.0, 4.0, 4.0)), -1);
    box.Clear();
    EXPECT_EQ(box.Count, 0);
    EXPECT_EQ(box.At(0), nullptr);
    EXPECT_EQ(box.Bounds, TRectD(1.0, 1.0, 4.0, 4.0));
}

// Inserting the leaf raises mid's count to 1 but leaves root's at 1, since Insert does not report
// upwards. AddCount(4) does, so both reach 1 + 4 = 5.
TEST(ObjContainer, AddCountPropagatesUp) {
    auto root = std::make_unique<Box>();
    Box* mid = static_cast<Box*>(root->Insert(new Box, -1));
    ASSERT_EQ(root->Count, 1);
    mid->Insert(new Leaf(TRectD(), 5), -1);
    mid->AddCount(4);
    EXPECT_EQ(mid->Count, 5);
    EXPECT_EQ(root->Count, 5);
    // A recount finds the sum of the children's counts and passes the difference up.
    mid->AddCount(0);
    EXPECT_EQ(mid->Count, 5);
    EXPECT_EQ(root->Count, 5);
}

// The copy has its own child, whose Parent is the copy and not the source, and the copy itself
// starts without a parent.
TEST(ObjContainer, CloneDeepCopiesAndReparents) {
    Box box;
    box.Insert(new Leaf(TRectD(1.0, 1.0, 2.0, 2.0)), -1);
    std::unique_ptr<TObj> copy(box.Clone());
    auto* copyBox = static_cast<Box*>(copy.get());
    ASSERT_EQ(copyBox->Size(), 1);
    EXPECT_NE(copyBox->At(0), box.At(0));
    EXPECT_EQ(copyBox->At(0)->Parent, copyBox);
    EXPECT_EQ(copyBox->Parent, nullptr);
}

TEST(PntContainer, InsertRemoveAndBounds) {
    Line line;
    line.Insert(new TPnt(1.0, 2.0), -1);
    line.Insert(new TPnt(3.0, 1.0), -1);
    TPnt* first = line.Insert(new TPnt(0.5, 0.5), 0);
    EXPECT_EQ(line.IndexOf(first), 0);
    EXPECT_EQ(line.Count, 3);
    EXPECT_EQ(line.Bounds, TRectD(0.5, 0.5, 3.0, 2.0));
    EXPECT_EQ(line.Remove(7, true), 2);
    EXPECT_EQ(line.Remove(0, true), 0);
    // Removing the point (0.5, 0.5) shrinks the bounds back to the two that remain.
    EXPECT_EQ(line.Bounds, TRectD(1.0, 1.0, 3.0, 2.0));
    EXPECT_EQ(line.At(2), nullptr);
    EXPECT_EQ(line.Insert(nullptr, 0), nullptr);
    TPnt outside(1.0, 2.0);
    EXPECT_EQ(line.IndexOf(&outside), -1);  // identity, not coordinates
}

// With only a point at (0, 0), a recompute finds no usable extent and leaves the earlier bounds in
// place instead of collapsing them to zero.
TEST(PntContainer, OriginPointKeepsOldBounds) {
    Line line;
    line.Bounds = TRectD(5.0, 5.0, 6.0, 6.0);
    line.Insert(new TPnt(0.0, 0.0), -1);
    line.RecalcBounds();
    EXPECT_EQ(line.Bounds, TRectD(5.0, 5.0, 6.0, 6.0));
    EXPECT_EQ(line.Remove(0, false), 0);
    Line empty;
    EXPECT_EQ(empty.Remove(0, true), 1);
}

TEST(PntContainer, CountRecountAndClear) {
    Box owner;
    Line* line = static_cast<Line*>(owner.Insert(new Line, -1));
    // Pushed straight into the list, past Insert, so Count is stale until AddCount(0) recounts it
    // and passes the difference of 2 to the owner.
    line->Points->push_back(std::make_shared<TPnt>(1.0, 1.0));
    line->Points->push_back(std::make_shared<TPnt>(2.0, 2.0));
    line->AddCount(0);
    EXPECT_EQ(line->Count, 2);
    EXPECT_EQ(owner.Count, 3);  // one child plus the two points passed up
    line->Clear();
    EXPECT_EQ(line->Count, 0);
    EXPECT_EQ(line->Size(), 0);
}

// Comparison is exact, with no tolerance, and a NaN coordinate makes a point unequal even to
// itself. The serial size of 16 is two 8-byte doubles, and a point's rectangle has both corners on
// it.
TEST(Pnt, EqualityAndRect) {
    TPnt p(1.0, 2.0);
    EXPECT_TRUE(p == TPnt(1.0, 2.0));
    EXPECT_FALSE(p == TPnt(1.0, 2.0000001));
    TPnt nan(std::nan(""), 0.0);
    EXPECT_FALSE(nan == nan);
    EXPECT_EQ(p.GetRect(), TRectD(1.0, 2.0, 1.0, 2.0));
    EXPECT_EQ(p.GetSerialSize(), 16);
    std::unique_ptr<TPnt> c(p.Clone());
    EXPECT_EQ(*c, p);
    c->Clear();
    EXPECT_EQ(*c, TPnt(0.0, 0.0));
}

}  // namespace

}  // namespace test_containers_cases
