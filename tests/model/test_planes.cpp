// Planes: defaults, what they accept, how they number objects, copies, the serialised
// form and its checks, and the plane hit test.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/tf20map.h"
#include "model/totoobj.h"
#include "model/totoplane.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tresf.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"

namespace test_planes_cases {

namespace {

// Fixture of a map that owns one plane. The map is held by value and the plane is created inside
// it, so `plane` is a borrowed pointer that is valid only while the Tree lives. Flags and the last
// number are set before the plane goes in, so a test starts from the counter it asked for: with
// the default 0 the first inserted object gets number 1.
struct Tree {
    explicit Tree(uint32_t flags = kMemoryOnlyFlags, int lastNumber = 0) {
        map.StorageFlags = flags;
        map.LastNumber = lastNumber;
        plane = static_cast<TPlane*>(map.Insert(new TPlane, -1));
    }
    TF20Map map;
    TPlane* plane = nullptr;
};

// Takes a flat list of x, y pairs and needs at least one pair, since it reads the first and last
// two values. {0, 0, 10, 10} gives two points, FirstPnt (0, 0), LastPnt (10, 10) and a
// MetricLength of 4 * 8 = 32. The plane owns the object; the returned pointer is borrowed.
TVObj* AddLine(TPlane& plane, std::vector<double> xy, char kind = kKindLine, bool tactical = false) {
    TVObj* o = tactical ? new TOtoObj : new TVObj;
    // The insert comes before the points are set, so the plane numbers the object while it still
    // has no geometry. A test that needs the plane's bounds in the source plane has to recalculate
    // them afterwards.
    plane.Insert(o, -1);
    o->Kind = kind;
    o->SetPoints(int(xy.size() / 2), xy.data());
    o->FirstPnt = TPnt(xy[0], xy[1]);
    o->LastPnt = TPnt(xy[xy.size() - 2], xy.back());
    o->Extent = o->Bounds;
    o->MetricLength = uint32_t(xy.size() * 8);
    return o;
}

// Allocates what GetSerialSize announces and then trims to the length Serialize reports. A
// negative result would become a huge size_t and make resize throw, so a failed write cannot pass
// as a short buffer.
std::vector<char> SerialOf(const TObj& o) {
    std::vector<char> buf(size_t(o.GetSerialSize()));
    buf.resize(size_t(o.Serialize(buf.data(), int(buf.size()))));
    return buf;
}

// Pins the state of a fresh plane, which other tests here build on. The 78 bytes include 9 for the
// eight-character code with its terminator and 7 for "UnName" with its own, so changing a default
// string changes this size and the offsets used in MalformedBuffersAreRefused.
TEST(Plane, Defaults) {
    TPlane p;
    EXPECT_EQ(p.Type, kObjPlane);
    EXPECT_EQ(p.Code, "00000000");
    EXPECT_EQ(p.Name, "UnName");
    EXPECT_EQ(p.Order, 1);
    EXPECT_EQ(p.Visible, 1);
    EXPECT_EQ(p.Attr1, 3);
    EXPECT_EQ(p.Attr2, 1);
    EXPECT_EQ(p.MaxMetric, 0);
    EXPECT_EQ(p.Count, 0);
    EXPECT_EQ(p.Style.Opacity(), 255);
    EXPECT_EQ(p.Style.DetailLevel(), 5);
    EXPECT_FALSE(p.IsActive());
    EXPECT_EQ(p.GetSerialSize(), 78);
    TOtoPlane t;
    EXPECT_EQ(t.Type, kObjOtoPlane);
    EXPECT_EQ(t.Code, "10000000");
    EXPECT_EQ(t.Name, "UnName");
}

// A number from 0 up to the map's last number is kept. A negative one, or one above the last
// number, is replaced by the last number plus one, and the counter moves along. With the counter
// at 10, 20 becomes 11 and not 20, while 5 stays 5 and leaves the counter at 10.
TEST(Plane, NumbersInsertedObjects) {
    struct Case {
        int32_t number;
        int32_t given;
        int32_t lastAfter;
    };
    // A map whose last number is 10.
    const Case cases[] = {{-1, 11, 11}, {5, 5, 10}, {20, 11, 11}, {0, 0, 10}, {10, 10, 10}, {11, 11, 11}};
    for (const Case& c : cases) {
        // Each case needs a map of its own, because an insert may move the counter from 10 to 11
        // and would shift the expectations of the next case.
        Tree t(0, 10);
        TVObj* o = new TVObj;
        o->Number = c.number;
        ASSERT_EQ(t.plane->Insert(o, -1), o);
        EXPECT_EQ(o->Number, c.given) << c.number;
        EXPECT_EQ(t.map.LastNumber, c.lastAfter) << c.number;
        EXPECT_EQ(o->Parent, t.plane);
    }
    // A counter at its end numbers nothing more (and never overflows).
    Tree full(0, INT32_MAX);
    // The object is still accepted when the counter is used up; it just keeps its -1.
    TVObj* late = static_cast<TVObj*>(full.plane->Insert(new TVObj, -1));
    EXPECT_EQ(late->Number, -1);
    EXPECT_EQ(full.map.LastNumber, INT32_MAX);
    // Without a map numbers stay as they are.
    TPlane loose;
    TVObj* o = static_cast<TVObj*>(loose.Insert(new TVObj, -1));
    EXPECT_EQ(o->Number, -1);
}

// Insert returns the node when it takes it and null when it refuses, and ownership follows that
// answer: a refused node still belongs to the caller. Planes and maps are refused, so a plane
// holds neither.
TEST(Plane, AcceptsObjectsOnly) {
    struct Case {
        const char* name;
        TObj* (*make)();
        bool accepted;
    };
    const Case cases[] = {
        {"vector object", [] { return static_cast<TObj*>(new TVObj); }, true},
        {"tactical object", [] { return static_cast<TObj*>(new TOtoObj); }, true},
        {"plane", [] { return static_cast<TObj*>(new TPlane); }, false},
        {"tactical plane", [] { return static_cast<TObj*>(new TOtoPlane); }, false},
        {"map", [] { return static_cast<TObj*>(new TF20Map); }, false},
    };
    for (const Case& c : cases) {
        TPlane p;
        // The pointer owns the node until the plane has accepted it. Without this a refused node
        // would leak, and without the release further down an accepted one would be deleted twice.
        std::unique_ptr<TObj> node(c.make());
        TObj* r = p.Insert(node.get(), -1);
        EXPECT_EQ(r != nullptr, c.accepted) << c.name;
        EXPECT_EQ(p.Size(), c.accepted ? 1 : 0) << c.name;
        if (r) node.release();  // now the plane's
    }
    TPlane p;
    EXPECT_EQ(p.Insert(nullptr, 0), nullptr);
}

// Bounds grow with inserts and shrink again when an object is removed, but they are not emptied:
// once no object with bounds is left, the last known rectangle stays. An object whose rectangle is
// all zeros counts as having no bounds and adds nothing.
TEST(Plane, BoundsAfterInsertsAndRemovals) {
    auto object = [](double x1, double y1, double x2, double y2) {
        TVObj* o = new TVObj;
        o->Bounds = TRectD(x1, y1, x2, y2);
        return o;
    };
    TPlane p;
    struct Step {
        const char* name;
        void (*act)(TPlane&, TVObj* (*)(double, double, double, double));
        TRectD bounds;
    };
    // The second step joins (10, 10, 20, 20) and (15, 5, 40, 12) into (10, 5, 40, 20). The third
    // inserts at index 0 and pushes the others to 1 and 2, which is why the wide object is then
    // removed at index 2.
    const Step steps[] = {
        {"first object", [](TPlane& q, auto make) { q.Insert(make(10, 10, 20, 20), -1); }, TRectD(10.0, 10.0, 20.0, 20.0)},
        {"second widens", [](TPlane& q, auto make) { q.Insert(make(15, 5, 40, 12), -1); }, TRectD(10.0, 5.0, 40.0, 20.0)},
        {"no bounds yet: recomputed", [](TPlane& q, auto make) { q.Insert(make(0, 0, 0, 0), 0); },
         TRectD(10.0, 5.0, 40.0, 20.0)},
        {"remove the wide one", [](TPlane& q, auto) { q.Remove(2, true); }, TRectD(10.0, 10.0, 20.0, 20.0)},
        {"remove without erase", [](TPlane& q, auto) { q.Remove(1, false); }, TRectD(10.0, 10.0, 20.0, 20.0)},
        {"remove the last with bounds", [](TPlane& q, auto) { q.Remove(1, true); }, TRectD(10.0, 10.0, 20.0, 20.0)},
        {"clear keeps them", [](TPlane& q, auto) { q.Clear(); }, TRectD(10.0, 10.0, 20.0, 20.0)},
    };
    // The steps act on one plane in turn, so each expects what the earlier ones left behind.
    // Reordering them or dropping one changes the indices and the rectangles of those that follow.
    for (const Step& st : steps) {
        // The plus sign turns the lambda, which captures nothing, into the plain function pointer
        // that `act` takes.
        st.act(p, +object);
        EXPECT_EQ(p.Bounds, st.bounds) << st.name;
    }
    EXPECT_EQ(p.Size(), 0);
    EXPECT_EQ(p.Count, 0);
}

// Both 127 and 255 read as active, which differ only in the top bit, while 126 does not. SetActive
// writes exactly 127 or 0, so reading accepts more values than writing produces.
TEST(Plane, ActiveMarker) {
    struct Case {
        uint8_t marker;
        bool active;
    };
    const Case cases[] = {{127, true}, {255, true}, {0, false}, {126, false}, {0x7F | 0x80, true}};
    for (const Case& c : cases) {
        TPlane p;
        p.Style.ActiveMarker() = c.marker;
        EXPECT_EQ(p.IsActive(), c.active) << int(c.marker);
    }
    TPlane p;
    p.SetActive(true);
    EXPECT_EQ(p.Style.ActiveMarker(), 127);
    p.SetActive(false);
    EXPECT_EQ(p.Style.ActiveMarker(), 0);
}

// A clone takes over the plane's fields, style and objects, but starts as not deleted. Its objects
// are new ones that point to the copy as their parent and keep their numbers, so the map's counter
// stays at 2.
TEST(Plane, CopyClonesObjectsAndKeepsStyle) {
    Tree t(kMemoryOnlyFlags, 0);
    t.plane->SetCode("31000000");
    t.plane->SetName("Hydro");
    t.plane->MaxMetric = 48;
    t.plane->Attr1 = 7;
    t.plane->Order = 9;
    // Set so that the 0 expected in the copy shows the mark being dropped and not merely a default
    // on both sides.
    t.plane->Deleted = 1;
    t.plane->Style.PlaneFlags() = TPlaneStyle::kAntialias;
    t.plane->SetActive(true);
    AddLine(*t.plane, {0, 0, 10, 10});
    AddLine(*t.plane, {5, 5, 20, 0}, kKindLine, true);

    std::unique_ptr<TObj> c(t.plane->Clone());
    TPlane* copy = dynamic_cast<TPlane*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Type, kObjPlane);
    EXPECT_EQ(copy->Deleted, 0);
    EXPECT_EQ(copy->Code, "31000000");
    EXPECT_EQ(copy->Name, "Hydro");
    EXPECT_EQ(copy->MaxMetric, 48);
    EXPECT_EQ(copy->Attr1, 7);
    EXPECT_EQ(copy->Order, 9);
    // The copy names the same map as its parent, yet it belongs to the caller, which is why a
    // unique_ptr holds it here.
    EXPECT_EQ(copy->Parent, &t.map);
    EXPECT_EQ(copy->Style.PlaneFlags(), TPlaneStyle::kAntialias);
    EXPECT_TRUE(copy->IsActive());
    ASSERT_EQ(copy->Size(), 2);
    EXPECT_EQ(copy->Count, 2);
    EXPECT_EQ(static_cast<TVObj*>(copy->At(0))->Number, 1);
    EXPECT_EQ(static_cast<TVObj*>(copy->At(1))->Number, 2);
    EXPECT_EQ(copy->At(1)->Type, kObjOto);
    EXPECT_NE(copy->At(0), t.plane->At(0));
    EXPECT_EQ(copy->At(0)->Parent, copy);
    // The union of the two lines: (0, 0) to (10, 10), and (5, 5) to (20, 0), which spans y from 0
    // to 5.
    EXPECT_EQ(copy->Bounds, TRectD(0.0, 0.0, 20.0, 10.0));
    EXPECT_EQ(t.map.LastNumber, 2);  // copying numbered nothing

    TOtoPlane tac;
    std::unique_ptr<TObj> tc(tac.Clone());
    // Cloning a tactical plane yields an ordinary one: the type changes to kObjPlane while the
    // tactical code "10000000" is carried over.
    EXPECT_EQ(tc->Type, kObjPlane);
    EXPECT_EQ(static_cast<TPlane*>(tc.get())->Code, "10000000");
}

// Reset does not bring back the constructor's defaults. Code and name become empty instead of
// "00000000" and "UnName", and opacity drops to 0 instead of 255. The objects leave the plane too,
// so `a` and `b` must not be used after it.
TEST(Plane, ResetAndFindByNumber) {
    Tree t;
    TVObj* a = AddLine(*t.plane, {0, 0, 1, 1});
    TVObj* b = AddLine(*t.plane, {0, 0, 2, 2});
    EXPECT_EQ(t.plane->FindObjectByNumber(2), b);
    EXPECT_EQ(t.plane->FindObjectByNumber(1), a);
    EXPECT_EQ(t.plane->FindObjectByNumber(3), nullptr);
    t.plane->Style.ColourCount = 20;
    t.plane->Reset();
    EXPECT_EQ(t.plane->Size(), 0);
    EXPECT_TRUE(t.plane->Code.empty());
    EXPECT_TRUE(t.plane->Name.empty());
    EXPECT_EQ(t.plane->Style.Opacity(), 0);
    EXPECT_EQ(t.plane->Style.ColourCount, 0);
}

TEST(Plane, RoundTripIntoMemoryOnlyMap) {
    Tree from;
    from.plane->SetCode("20000000");
    from.plane->SetName("Roads");
    from.plane->MaxMetric = 64;
    from.plane->Attr2 = 4;
    // Real coordinates: a point at the origin counts as no bounds at all.
    TVObj* a = AddLine(*from.plane, {100, 100, 110, 110, 120, 100});
    a->SemText = "9:M1/";
    TVObj* b = AddLine(*from.plane, {101, 101, 102, 102}, kKindCondLine, true);
    static_cast<TOtoObj*>(b)->Form = 2;
    TVObj* c = AddLine(*from.plane, {103, 103, 104, 104, 105, 103});
    // Leaves a gap after 1 and 2, so a reader that simply renumbered the objects in order would be
    // caught.
    c->Number = 40;
    // AddLine gives objects their points only after inserting them, so the plane's rectangle is
    // worked out again before it is written.
    from.plane->RecalcBounds();
    std::vector<char> buf = SerialOf(*from.plane);

    // With the counter at 100, the numbers 1, 2 and 40 all lie in the range that a plane keeps on
    // insert, so they are expected back unchanged.
    Tree to(kMemoryOnlyFlags, 100);
    // On success the result is the number of bytes consumed, here the whole buffer.
    ASSERT_EQ(to.plane->Deserialize(buf.data(), int(buf.size())), int(buf.size()));
    EXPECT_EQ(to.plane->Code, "20000000");
    EXPECT_EQ(to.plane->Name, "Roads");
    EXPECT_EQ(to.plane->MaxMetric, 64);
    EXPECT_EQ(to.plane->Attr2, 4);
    ASSERT_EQ(to.plane->Size(), 3);
    EXPECT_EQ(to.plane->Count, 3);
    const int32_t numbers[] = {1, 2, 40};
    for (int i = 0; i < 3; ++i) {
        const TVObj* src = static_cast<TVObj*>(from.plane->At(i));
        const TVObj* dst = static_cast<TVObj*>(to.plane->At(i));
        EXPECT_EQ(dst->Type, src->Type) << i;
        EXPECT_EQ(dst->Number, numbers[i]) << i;
        EXPECT_EQ(dst->Kind, src->Kind) << i;
        EXPECT_EQ(dst->Count, src->Count) << i;
        EXPECT_EQ(dst->MetricLength, src->MetricLength) << i;
        EXPECT_EQ(dst->SemText, src->SemText) << i;
    }
    EXPECT_EQ(static_cast<TOtoObj*>(to.plane->At(1))->Form, 2);
    EXPECT_EQ(to.plane->Bounds, TRectD(100.0, 100.0, 120.0, 110.0));
    // Writing the loaded plane again must give the same bytes, which also covers serialised fields
    // that are not compared one by one above.
    EXPECT_EQ(SerialOf(*to.plane), buf);
}

// A refused buffer must leave the target as it was, with its object, its name and the map's
// counter. Reading therefore has to check everything before it changes anything a caller can see.
TEST(PlaneInput, MalformedBuffersAreRefused) {
    Tree from;
    AddLine(*from.plane, {0, 0, 10, 10});
    AddLine(*from.plane, {1, 1, 2, 2}, kKindLine, true);
    const std::vector<char> good = SerialOf(*from.plane);
    // The 9 and 7 hold only because `from` keeps its default code and name: eight and six
    // characters, each with a terminator. Setting another name here would move the count and make
    // the cases spoil the wrong bytes.
    const int countAt = kNodeHeaderSize + 9 + 7 + 12;  // header, code, name, three int32
    const int firstObjectAt = countAt + 4;

    struct Case {
        const char* name;
        void (*spoil)(std::vector<char>&, int countAt, int firstObjectAt);
    };
    // The buffer holds two objects, so a count of 3 asks for one that has no bytes. The last case
    // keeps the 9 bytes of the code and only 3 of the name, so no terminator is found before the
    // end.
    const Case cases[] = {
        {"not a plane", [](std::vector<char>& b, int, int) { b[0] = 2; }},
        {"negative count",
         [](std::vector<char>& b, int at, int) {
             bytecodec::PutI32(reinterpret_cast<unsigned char*>(b.data()) + at, -1);
         }},
        {"count beyond the bytes",
         [](std::vector<char>& b, int at, int) {
             bytecodec::PutI32(reinterpret_cast<unsigned char*>(b.data()) + at, 3);
         }},
        {"huge count",
         [](std::vector<char>& b, int at, int) {
             bytecodec::PutI32(reinterpret_cast<unsigned char*>(b.data()) + at, 0x7FFFFFFF);
         }},
        {"unknown object type", [](std::vector<char>& b, int, int obj) { b[size_t(obj)] = 9; }},
        {"object type of a plane", [](std::vector<char>& b, int, int obj) { b[size_t(obj)] = 3; }},
        {"last object cut", [](std::vector<char>& b, int, int) { b.resize(b.size() - 1); }},
        {"name without terminator", [](std::vector<char>& b, int, int) { b.resize(kNodeHeaderSize + 12); }},
    };
    for (const Case& c : cases) {
        std::vector<char> buf = good;
        c.spoil(buf, countAt, firstObjectAt);
        Tree to;
        // Gives the target something to lose: one object, which also sets the counter to the 1
        // checked below.
        AddLine(*to.plane, {7, 7, 8, 8});
        to.plane->SetName("Kept");
        EXPECT_EQ(to.plane->Deserialize(buf.data(), int(buf.size())), kErrFormat) << c.name;
        EXPECT_EQ(to.plane->Size(), 1) << c.name;
        EXPECT_EQ(to.plane->Name, "Kept") << c.name;
        EXPECT_EQ(to.map.LastNumber, 1) << c.name;
    }
    // Tries every shorter length from 0 up to one byte less than the full buffer, so a cut inside
    // any field has to be noticed.
    for (size_t len = 0; len < good.size(); ++len) {
        std::vector<char> cut(good.begin(), good.begin() + long(len));
        TPlane p;
        ASSERT_EQ(p.Deserialize(cut.data(), int(cut.size())), kErrFormat) << len;
    }
    // The fixed seed makes the rounds repeatable, so a failure comes back on the next run.
    std::mt19937 rng(777);
    for (int round = 0; round < 2000; ++round) {
        std::vector<char> buf = good;
        for (int f = 0; f < 3; ++f) buf[rng() % buf.size()] = char(rng());
        Tree to;
        int r = to.plane->Deserialize(buf.data(), int(buf.size()));
        // Which of the two outcomes occurs is left open, since a changed byte may still form a
        // valid value such as another coordinate. The rule is that a read is either refused or
        // reports a positive length within the buffer.
        ASSERT_TRUE(r == kErrFormat || (r > 0 && r <= int(buf.size()))) << r;
    }
}

// --- hit test ---

// A point-sign library of two signs: sign 1 with the frame (-60, -60, 60, 60), sign 2
// with (-120, -30, 0, 30), in sixths of a pixel.
std::vector<char> SignLibrary() {
    // Three slots of 28 bytes: the first begins with the sign count, and sign s starts at 28 * s
    // with its four frame values from offset 4. Sign 2's frame thus fills bytes 60 to 75 of the
    // 84.
    std::vector<char> lib(28 * 3, 0);
    auto* u = reinterpret_cast<unsigned char*>(lib.data());
    bytecodec::PutI32(u, 2);
    const int32_t frames[2][4] = {{-60, -60, 60, 60}, {-120, -30, 0, 30}};
    for (int s = 1; s <= 2; ++s)
        for (int k = 0; k < 4; ++k) bytecodec::PutI32(u + 28 * s + 4 + 4 * k, frames[s - 1][k]);
    return lib;
}

// Sets up a map with a sign library and a view in which map units equal pixels, so the expected
// positions can be read straight off the test tables. The map only points to the store; `store` is
// declared before `tree` and so outlives it on destruction.
struct HitFixture {
    HitFixture() : store("", "") {
        TResF lib;
        std::vector<char> bytes = SignLibrary();
        char* data = new char[bytes.size()];
        std::memcpy(data, bytes.data(), bytes.size());
        lib.Adopt(data, int32_t(bytes.size()));
        lib.Name = "Sign LibFile";
        store.Add("LIB", lib);
        tree.map.Store = &store;
        // One map unit a pixel: screen (0..1000, 0..1000) shows map (0..1000, 0..1000).
        tree.map.Param->ScreenRect = TRectD(0.0, 0.0, 1000.0, 1000.0);
        tree.map.Param->VisibleRect = TRectD(0.0, 0.0, 1000.0, 1000.0);
        tree.map.Param->PixelsPerUnit = 1.0;
        tree.map.Param->CurrentScale = 10.0;
    }
    // Builds on AddLine with a single pair, so both end points are the same, and then replaces the
    // line kind with the point kind and names the library sign.
    TVObj* Sign(double x, double y, int16_t sign) {
        TVObj* o = AddLine(*tree.plane, {x, y});
        o->Kind = kKindPoint;
        o->Style.LibraryKind = 1;
        o->Style.SignNumber = sign;
        return o;
    }
    TResFStore store;
    Tree tree;
};

// Frame values are divided by 6 to get pixels, so sign 1 reaches 60 / 6 = 10 to each side. Edges
// belong to the box: 510 hits and 510.5 does not, so the 1.0 passed to the search does not widen
// it. Sign 2 spans x from 500 to 520 and y from 495 to 505, so 506 misses.
TEST(PlaneHitTest, PointSignsByTheirScreenBox) {
    struct Case {
        const char* name;
        int16_t sign;
        double x, y;
        bool hit;
    };
    // A sign at map (500, 500): screen (500, 500). Sign 1's box is 490..510 by 490..510.
    const Case cases[] = {
        {"centre", 1, 500, 500, true},
        {"right edge", 1, 510, 500, true},
        {"past the right edge", 1, 510.5, 500, false},
        {"top edge (north)", 1, 500, 510, true},
        {"past the bottom", 1, 500, 489.5, false},
        // The frame's x values are taken the other way round: x1 minus x2 / 6, x2
        // minus x1 / 6, so sign 2's box runs from the point 20 pixels to the right.
        {"sign 2 at the point", 2, 500, 500, true},
        {"sign 2 right end", 2, 520, 500, true},
        {"sign 2 left of the point", 2, 499, 500, false},
        {"sign 2 height", 2, 510, 506, false},
        {"unknown sign uses sign 1", 9, 509, 500, true},
    };
    for (const Case& c : cases) {
        HitFixture f;
        f.Sign(500, 500, c.sign);
        std::vector<std::shared_ptr<TObj>> found;
        EXPECT_EQ(f.tree.plane->FindObjectsAt(TPnt(c.x, c.y), 1.0, found), c.hit ? 1 : 0) << c.name;
    }
}

// All five lines lie on the same spot and the point is one unit away from them, so only the
// skipping rules tell them apart. An object is passed over when it is deleted, has number 0, is
// not visible or carries style flag 2.
TEST(PlaneHitTest, SkipsHiddenObjectsAndReturnsCopies) {
    HitFixture f;
    TVObj* shown = AddLine(*f.tree.plane, {0, 100, 1000, 100});
    TVObj* deleted = AddLine(*f.tree.plane, {0, 100, 1000, 100});
    deleted->Deleted = 1;
    TVObj* unnumbered = AddLine(*f.tree.plane, {0, 100, 1000, 100});
    unnumbered->Number = 0;
    TVObj* invisible = AddLine(*f.tree.plane, {0, 100, 1000, 100});
    invisible->Visible = 0;
    TVObj* flagged = AddLine(*f.tree.plane, {0, 100, 1000, 100});
    flagged->Style.StyleFlags = 2;
    std::vector<std::shared_ptr<TObj>> found;
    found.push_back(nullptr);  // entries already there stay
    // The result counts only what this search added, so it is 1 although the vector then holds two
    // entries.
    ASSERT_EQ(f.tree.plane->FindObjectsAt(TPnt(500, 101), 1.0, found), 1);
    ASSERT_EQ(found.size(), 2u);
    TVObj* copy = dynamic_cast<TVObj*>(found[1].get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, shown);
    EXPECT_EQ(copy->Number, shown->Number);
    // Changing the found object must not reach the plane, whose own line keeps its kind.
    copy->Kind = kKindArea;
    EXPECT_EQ(shown->Kind, kKindLine);
}

// The order of the inserts matters: a line, the sign, then another line, all passing through the
// point. The search ends at the sign, so the second line is not reached.
TEST(PlaneHitTest, NoSignLibraryStopsTheSearch) {
    HitFixture f;
    f.tree.map.Store = nullptr;
    AddLine(*f.tree.plane, {0, 500, 1000, 500});
    f.Sign(500, 500, 1);
    AddLine(*f.tree.plane, {0, 500, 1000, 500});
    std::vector<std::shared_ptr<TObj>> found;
    // The result is 0 although the first line has already been added, so in this case the return
    // value does not tell how many entries the vector gained.
    EXPECT_EQ(f.tree.plane->FindObjectsAt(TPnt(500, 500), 1.0, found), 0);
    EXPECT_EQ(found.size(), 1u);  // the line before the sign stays
}

// A caption or a sign of the point-sign library is tested by the drawn-object test
// given to the search where that test answers, and by its metric or its sign's frame
// where it says nothing is drawn to test (-1) or none is given; other kinds never reach
// it.
TEST(PlaneHitTest, CaptionsAndSignsByTheirDrawing) {
    struct Case {
        const char* name;
        char kind;
        int answer;     // of the drawn-object test; 2: no test given
        bool onMetric;  // on the base line, or within the sign's frame (490..510)
        bool hit;
        bool asked;
    };
    // The two columns `answer` and `onMetric` are mostly set against each other, so a hit shows
    // which of them decided. For the plain line the test would say 1 but is not asked, and the
    // point 40 units off stays a miss.
    const Case cases[] = {
        {"on the text, off the base line", '4', 1, false, true, true},
        {"off the text, on the base line", '4', 0, true, false, true},
        {"nothing drawn: the base line", '4', -1, true, true, true},
        {"nothing drawn, off the base line", '4', -1, false, false, true},
        {"no test: the base line", '4', 2, true, true, false},
        {"template caption on its text", '7', 1, false, true, true},
        {"compact text on its text", '5', 1, false, true, true},
        {"spaced text off it", '6', 0, true, false, true},
        {"a line is no caption", '2', 1, false, false, false},
        {"on the sign drawn larger, off its frame", '1', 1, false, true, true},
        {"off the sign drawn smaller, on its frame", '1', 0, true, false, true},
        {"sign not placed: its frame", '1', -1, true, true, true},
        {"no test: the sign's frame", '1', 2, true, true, false},
        {"two-point sign drawn there", 'U', 1, false, true, true},
    };
    for (const Case& c : cases) {
        HitFixture f;
        const bool sign = c.kind == '1' || c.kind == 'U';
        // A sign at (500, 100), or a base line of two points, (0, 100) to (1000, 100).
        TVObj* o = sign ? f.Sign(500, 100, 1) : AddLine(*f.tree.plane, {0, 100, 1000, 100});
        // Set last because the helpers have already written their own kind; a 'U' object thus
        // keeps the library sign that Sign gave it.
        o->Kind = c.kind;
        int asked = 0;
        const TDrawnHitTest test = [&](const TVObj& object, TPnt) {
            ++asked;
            EXPECT_EQ(object.Number, o->Number);
            return c.answer;
        };
        std::vector<std::shared_ptr<TObj>> found;
        // At y 100 the point is on the base line and in the middle of the sign; at 140 it is off
        // the line and outside the sign's box, which ends at 110.
        const TPnt p(500, c.onMetric ? 100.0 : 140.0);
        // The 2 is a value of this table only and is not returned by a test: it selects an empty
        // TDrawnHitTest, which stands for none given.
        EXPECT_EQ(f.tree.plane->FindObjectsAt(p, 1.0, found, c.answer == 2 ? TDrawnHitTest() : test),
                  c.hit ? 1 : 0)
            << c.name;
        EXPECT_EQ(asked > 0, c.asked) << c.name;
    }
}

}  // namespace

}  // namespace test_planes_cases
