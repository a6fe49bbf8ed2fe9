// How the model holds a loaded region in memory: the size of an object, the interned
// and out-of-line texts standing in for strings, the points vector made only when
// used, the blocks the sheet reader takes its objects from, and a generated region
// that loads to the same bytes (tree and records written back) as before the layout
// changed.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "fixtures/regionfixture.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tinternedtext.h"
#include "model/tnoderef.h"
#include "model/tobjarena.h"
#include "model/toptionaltext.h"
#include "model/totoobj.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"

namespace test_objectmemory_cases {

namespace {

// A region holds millions of objects: each byte here is megabytes there.
TEST(ObjectMemory, SizesArePinned) {
    EXPECT_LE(sizeof(TObj), 64u);
    EXPECT_LE(sizeof(TVObj), 208u);
    EXPECT_LE(sizeof(TOtoObj), 216u);
    // Two points in every object: plain values without a table pointer.
    EXPECT_EQ(sizeof(TPnt), 16u);
    EXPECT_FALSE(std::is_polymorphic_v<TPnt>);
    EXPECT_EQ(sizeof(TInternedText), 4u);
    EXPECT_EQ(sizeof(TOptionalText), sizeof(void*));
    // A container slot is one pointer: the holder count lives in the node.
    EXPECT_EQ(sizeof(TNodeRef), sizeof(void*));
}

TEST(ObjectMemory, NewObjectKeepsItsDefaults) {
    TVObj o;
    EXPECT_EQ(o.Code, "15500000");
    EXPECT_EQ(o.Code2, "00000000");
    EXPECT_TRUE(o.FontName.empty());
    EXPECT_TRUE(o.SemText.empty());
    EXPECT_EQ(o.Order, 0);
    EXPECT_EQ(o.Visible, 1);
    EXPECT_EQ(o.Number, -1);
    EXPECT_EQ(o.Size(), 0);
    // Reading the points through a const path makes no vector.
    const TVObj& c = o;
    EXPECT_TRUE(c.Points->empty());
    EXPECT_FALSE(o.Points.Made());
    o.Reset();
    EXPECT_EQ(o.Code, "");
    EXPECT_FALSE(o.Points.Made());
}

TEST(ObjectMemory, InternedTextActsAsItsString) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"code", "31140000"},
        {"font", "Arial Narrow"},
        {"8-bit", "\xc0\xe1\xe2"},
        {"long", std::string(300, 'x')},
        {"with zero", std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TInternedText t;
        t = c.text;
        EXPECT_EQ(t.str(), c.text);
        EXPECT_EQ(t, c.text);
        EXPECT_EQ(t.size(), c.text.size());
        EXPECT_EQ(t.empty(), c.text.empty());
        const std::string& ref = t;
        EXPECT_EQ(ref, c.text);
        EXPECT_EQ("<" + t + ">", "<" + c.text + ">");
        // Equal texts share an index; a copy equals its source.
        TInternedText u(c.text);
        EXPECT_TRUE(t == u);
        TInternedText v = t;
        EXPECT_TRUE(v == t);
        std::ostringstream out;
        out << t;
        EXPECT_EQ(out.str(), c.text);
    }
    TInternedText a("91100000"), b("91200000");
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a[1], '1');
    EXPECT_EQ(b.substr(0, 3), "912");
    EXPECT_EQ(a.compare(0, 2, "91"), 0);
    EXPECT_TRUE(a == "91100000");
    EXPECT_TRUE(std::string("91100000") == a);
    a.clear();
    EXPECT_TRUE(a.empty());
}

// Threads interning the same texts at once get the same indices.
TEST(ObjectMemory, InternedTextFromManyThreads) {
    constexpr int kThreads = 8, kTexts = 2000;
    std::vector<std::vector<TInternedText>> got(kThreads);
    std::vector<std::thread> team;
    for (int t = 0; t < kThreads; ++t)
        team.emplace_back([t, &got] {
            for (int i = 0; i < kTexts; ++i) {
                const int k = (i * 7 + t * 131) % kTexts;
                got[size_t(t)].emplace_back("thread text " + std::to_string(k));
            }
        });
    for (auto& th : team) th.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kTexts; ++i) {
            const int k = (i * 7 + t * 131) % kTexts;
            ASSERT_EQ(got[size_t(t)][size_t(i)], "thread text " + std::to_string(k));
            ASSERT_TRUE(got[size_t(t)][size_t(i)] == TInternedText("thread text " + std::to_string(k)));
        }
}

TEST(ObjectMemory, OptionalTextActsAsItsString) {
    TOptionalText t;
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.str(), "");
    t = "9:a/";
    EXPECT_EQ(t, "9:a/");
    EXPECT_EQ(t.size(), 4u);
    TOptionalText copy = t;
    t = std::string("9:b/");
    EXPECT_EQ(copy, "9:a/");
    EXPECT_EQ(t, "9:b/");
    copy = t;
    EXPECT_EQ(copy, "9:b/");
    t = "";
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(copy, "9:b/");
    copy.clear();
    EXPECT_TRUE(copy.empty());
}

// Objects from the blocks free their blocks with the last of them, whichever thread
// frees them.
TEST(ObjectMemory, ArenaBlocksFollowTheirObjects) {
    const std::size_t before = objarena::BlocksHeld();
    std::vector<TNodeRef> objs;
    for (int i = 0; i < 20000; ++i) {
        TVObj* o = i % 3 ? objarena::New<TVObj>() : objarena::New<TOtoObj>();
        objs.emplace_back(o);
        o->Number = i;
        o->Code = "3114" + std::to_string(1000 + i % 10);
    }
    EXPECT_GE(objarena::BlocksHeld(), before + 2);  // 4.8 MB in 2 MiB blocks
    for (int i = 0; i < 20000; ++i) {
        const auto* o = static_cast<const TVObj*>(objs[size_t(i)].get());
        ASSERT_EQ(o->Number, i);
        ASSERT_EQ(o->Code, "3114" + std::to_string(1000 + i % 10));
    }
    EXPECT_EQ(dynamic_cast<TOtoObj*>(objs[0].get())->Form, 1);
    std::thread other([&objs] { objs.clear(); });
    other.join();
    // The block this thread still carves from stays.
    EXPECT_LE(objarena::BlocksHeld(), before + 1);
}

// A block object handed out as a shared pointer outlives the plane that held it, and
// the last of its holders, on another thread, gives its piece back; the counts of the
// holders follow copies, moves and resets.
TEST(ObjectMemory, BlockObjectsLiveAsLongAsTheirLastHolder) {
    const std::size_t before = objarena::BlocksHeld();
    std::shared_ptr<TObj> kept;
    {
        TPlane plane;
        std::thread loader([&plane] {
            for (int i = 0; i < 12000; ++i) plane.InsertHeld(TNodeRef(objarena::New<TVObj>()), -1);
        });
        loader.join();  // the loader's thread has ended: its block is no longer carved from
        ASSERT_EQ(plane.Size(), 12000);
        TNodeRef a(plane.At(5));
        EXPECT_EQ(a->RefCount(), 2);
        TNodeRef b = a;
        EXPECT_EQ(a->RefCount(), 3);
        TNodeRef c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(a->RefCount(), 3);
        c.reset();
        a.reset();
        kept = plane.Shared(7);
        EXPECT_EQ(plane.At(7)->RefCount(), 2);
        static_cast<TVObj*>(kept.get())->Number = 77;
    }
    // The plane is gone; the one object kept holds its block.
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->RefCount(), 1);
    EXPECT_EQ(kept->Parent, nullptr);
    EXPECT_EQ(static_cast<TVObj*>(kept.get())->Number, 77);
    EXPECT_GE(objarena::BlocksHeld(), before + 1);
    std::thread other([&kept] { kept.reset(); });
    other.join();
    EXPECT_EQ(objarena::BlocksHeld(), before);
}

// 64-bit FNV-1a.
uint64_t Hash(uint64_t h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// A generated region loaded (restyled, records written back) gives the same tree and
// the same records as the layout before objects were packed and taken from blocks:
// the hashes were taken from that build on the same fixture.
TEST(ObjectMemory, GeneratedRegionLoadsToTheSameBytes) {
    fixtures::ScratchDir dir("object_memory_region");
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/classifier");
    const std::vector<fixtures::StyleCode> codes = fixtures::GrowStyleTables(set, 60);
    TResFStore store(set.iniPath, set.optionsPath);
    ASSERT_EQ(store.LoadMain(), 0);
    fixtures::GeneratedRegionSpec spec;
    spec.Folder = dir.Path();
    spec.Columns = 3;
    spec.Rows = 2;
    spec.ObjectsPerSheet = 700;
    spec.LinePoints = 12;
    spec.Codes = codes;
    const fixtures::GeneratedRegion generated = fixtures::WriteGeneratedRegion(spec);

    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        FILE* f = std::fopen(generated.Rag.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        TReg region(f, &store, generated.Rag);
        std::fclose(f);
        region.PassportFile = nullptr;
        TLoadHost host;
        host.Threads = threads;
        int result = 0;
        ASSERT_EQ(LoadRegion(host, &region, generated.Rag, &store, result), &region);
        ASSERT_EQ(result, 1);
        ASSERT_EQ(region.Size(), 6);
        uint64_t tree = 1469598103934665603ull, records = tree;
        for (int i = 0; i < region.Size(); ++i) {
            const TObj* sheet = region.At(i);
            std::vector<char> bytes(size_t(sheet->GetSerialSize()));
            ASSERT_EQ(sheet->Serialize(bytes.data(), int(bytes.size())), int(bytes.size()));
            tree = Hash(tree, bytes.data(), bytes.size());
        }
        for (std::size_t i = 0; i < generated.ReadWhole.size(); i += 2) {
            const std::vector<unsigned char> bytes = fixtures::ReadAll(generated.ReadWhole[i]);
            records = Hash(records, bytes.data(), bytes.size());
        }
        EXPECT_EQ(tree, 0xc29a41d16ddc5d07ull) << std::hex << tree;
        EXPECT_EQ(records, 0xfb4a00c62d232387ull) << std::hex << records;
    }
}

}  // namespace

}  // namespace test_objectmemory_cases
