// Reading a layer from a user-map file set and saving a layer into a new one.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "inspect/layerexchange.h"
#include "inspect/layerfixture.h"
#include "model/bytecodec.h"
#include "model/f20sfiles.h"
#include "model/tf20sheader.h"
#include "model/tf20sobjrec.h"
#include "model/totoobj.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"
#include "support/scriptedprompter.h"

namespace test_layerexchange_cases {

using namespace layertest;
using fixtures::F20SObjectSpec;

namespace {

// 39 degrees in radians. The source sets are written on this meridian, so a map on the same one
// must take their points unchanged and the tests can compare coordinates exactly.
constexpr double kMeridian39 = 0.6806784082777885;
constexpr double kMeridian33 = 33.0 * 3.14159265358979323846 / 180.0;
const char* kLayerCode = "10100000";

// Seven records of which four come across: 2, 3, 5 and 7. Number 1 is the frame, 4 is deleted and
// 6 has no points. Tests below rely on the positions: with a 120-byte header in front, record n
// starts at byte n * 120 of the records file, so 7 * 120 is the last object, and index 1 of this
// vector is the object numbered 2.
std::vector<F20SObjectSpec> PlainObjects() {
    return {
        Obj(1, "14000000", '2', {0, 0, 0, 100, 100, 100, 0, 0}),
        Obj(2, "10110000", '1', {10, 20}, "9:Post/"),
        Obj(3, "10120000", '2', {10, 10, 30, 40, 50, 20}, "9:Edge/"),
        [] {
            F20SObjectSpec o = Obj(4, "10120000", '2', {1, 1, 2, 2});
            o.Deleted = true;
            return o;
        }(),
        Obj(5, "10130000", '3', {0, 0, 10, 0, 10, 10, 0, 0}),
        Obj(6, "10140000", '2', {}),
        Obj(7, "10110000", '1', {70, 70}),
    };
}

// An empty user map with two layers, stored as dock.ppc in a scratch folder. The folder is
// declared before the map because members are destroyed in reverse order, so the map goes first
// and its folder after it. The layer pointer belongs to the map and is valid only while the map
// holds that layer.
struct UserSetup {
    fixtures::ScratchDir dir{"layers_exchange"};
    std::unique_ptr<TOtoMap> map;
    TPlane* layer = nullptr;
    explicit UserSetup(double meridian = kMeridian39) {
        map = EmptyUserMap(dir.Path() + "/dock.ppc", meridian, {{"10000000", "Base"}, {kLayerCode, "Target"}});
        layer = map->FindPlaneByName("Target");
    }
};

// The records of a set: number, code and working semantics, by record index.
struct SavedRecord {
    int number;
    uint32_t code;
    uint8_t flags;
    // Working text opens with a slash; a record without semantics holds the slash alone, which is
    // also what the tests expect for an object whose links were all dropped.
    std::string sem;
    std::vector<double> points;
};
// Reads the set straight from its records, metric and semantics files, without the exchange under
// test, so that a mistake shared by reading and saving cannot hide itself. Records come out in
// file order, with empty ones included: index 0 of the result is record 1, the block after the
// header.
std::vector<SavedRecord> ReadSet(const std::string& path) {
    std::vector<SavedRecord> out;
    const auto records = fixtures::ReadAll(FindCompanion(path, 's'));
    const auto metric = fixtures::ReadAll(FindCompanion(path, 'm'));
    const auto sem = fixtures::ReadAll(FindCompanion(path, 'h'));
    for (size_t at = 120; at + 120 <= records.size(); at += 120) {
        TF20SObjRec rec;
        rec.FromBytes(records.data() + at);
        SavedRecord r{rec.Number, rec.Code, rec.LinkFlags, "/", {}};
        if (rec.SemLength && rec.SemOffset + rec.SemLength <= sem.size())
            r.sem = MakeWorkingText(std::string(sem.begin() + rec.SemOffset, sem.begin() + rec.SemOffset + rec.SemLength));
        // Each step is one 8-byte double, so a point takes two steps: a metric length of 16 gives
        // one x and one y.
        for (uint32_t k = 0; k + 8 <= rec.MetricLength && rec.MetricOffset + k + 8 <= metric.size(); k += 8)
            r.points.push_back(bytecodec::GetF64(metric.data() + rec.MetricOffset + k));
        out.push_back(r);
    }
    return out;
}

}  // namespace

TEST(LayerExchangeRead, RefusalsBeforeAnythingIsRead) {
    UserSetup s;
    const auto set = WriteUserSet(s.dir.Path(), "src", kMeridian39, PlainObjects());
    struct Case {
        const char* name;
        QStringList chosen;
        const char* text;
        // The expected return value. It is true for the set that does not exist, although that
        // read ends with a failure message and adds nothing, so the result alone does not tell a
        // caller that objects arrived.
        bool viewPlane;
    } cases[] = {
        {"nothing chosen", {}, "Операция не выполнена ", false},
        {"not a .ppc name", {QString::fromStdString(set.Passport) + ".bak"}, "Ошибка чтения из файла \n %1", false},
        {"ppc inside the name only", {QString::fromStdString(s.dir.Path()) + "/x.ppc.pvc"},
         "Ошибка чтения из файла \n %1", false},
        {"set that does not exist", {QString::fromStdString(s.dir.Path()) + "/none.PPC"}, "Операция не выполнена ",
         true},
    };
    for (const Case& c : cases) {
        TScriptedPrompter prompter;
        if (!c.chosen.isEmpty()) prompter.nameLists.push_back(c.chosen);
        TLayerExchange exchange(&prompter);
        EXPECT_EQ(exchange.ReadLayer(s.map.get(), "Target", {}), c.viewPlane) << c.name;
        ASSERT_FALSE(prompter.shown.empty()) << c.name;
        const QString expected =
            QString::fromUtf8(c.text).arg(c.chosen.isEmpty() ? QString() : c.chosen.first());
        EXPECT_EQ(prompter.shown.back().text, expected) << c.name;
        EXPECT_EQ(s.layer->Size(), 0) << c.name;
    }

    // A region takes no layer; a layer name the map lacks ends silently.
    TReg region;
    TScriptedPrompter prompter;
    TLayerExchange exchange(&prompter);
    EXPECT_FALSE(exchange.ReadLayer(&region, "Target", {}));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].title, "Внимание");
    EXPECT_EQ(prompter.shown[0].text, "Слой не может быть вставлен в район!");
    EXPECT_FALSE(exchange.ReadLayer(s.map.get(), "Missing", {}));
    EXPECT_EQ(prompter.shown.size(), 1u);
}

TEST(LayerExchangeRead, SameMeridianCopiesExactlyInFileOrder) {
    UserSetup s;
    auto base = s.map->FindPlaneByName("Base");
    AddObj(*base, "10110000", '1', {1, 1});  // takes number 1 in memory only
    const auto set = WriteUserSet(s.dir.Path(), "src", kMeridian39, PlainObjects());
    TScriptedPrompter prompter;
    prompter.nameLists.push_back({QString::fromStdString(set.Passport)});
    std::vector<TObj*> told;
    TLayerExchange exchange(&prompter);
    ASSERT_TRUE(exchange.ReadLayer(s.map.get(), "Target", [&](TObj* o) { told.push_back(o); }));
    EXPECT_EQ(prompter.shown.back().text, "Операция выполнена ");

    // The frame, the deleted record and the object without metric add nothing.
    ASSERT_EQ(s.layer->Size(), 4);
    EXPECT_EQ(told.size(), 4u);
    const std::vector<std::string> codes = {"10110000", "10120000", "10130000", "10110000"};
    const std::vector<std::vector<double>> points = {
        {10, 20}, {10, 10, 30, 40, 50, 20}, {0, 0, 10, 0, 10, 10, 0, 0}, {70, 70}};
    const std::vector<ObjView> view = ViewOf(*s.layer);
    for (int i = 0; i < 4; ++i) {
        auto* o = dynamic_cast<TOtoObj*>(s.layer->At(i));
        ASSERT_NE(o, nullptr) << "a user map takes tactical objects";
        // Numbers run over the whole map, not over one layer: the object in Base holds 1, so the
        // four objects get 2, 3, 4 and 5. The numbers 2, 3, 5 and 7 from the source set are not
        // kept.
        EXPECT_EQ(o->Number, 2 + i) << "the map's next numbers in file order";
        EXPECT_EQ(std::string(o->Code), codes[size_t(i)]);
        EXPECT_EQ(std::string(o->Code2), kLayerCode);
        EXPECT_EQ(view[size_t(i)].points, points[size_t(i)]) << i;
    }
    EXPECT_EQ(view[0].sem, "/9:Post/");
    const auto* area = static_cast<TVObj*>(s.layer->At(2));
    EXPECT_EQ(area->Extent, TRectD(0, 0, 10, 10));
    // The largest metric in bytes among the layer's objects: the area has four points of two
    // 8-byte doubles, 4 * 16 = 64, against 48 for the three-point line.
    EXPECT_EQ(s.layer->MaxMetric, 64);

    // The objects are in the map's own files: a reload shows them under their numbers.
    auto reread = ReadSet(s.dir.Path() + "/dock.ppc");
    // Record 1 stays empty: the object numbered 1 lives in memory only.
    ASSERT_EQ(reread.size(), 5u);
    EXPECT_EQ(reread[0].number, 0);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(reread[size_t(i)].number, i + 1) << "record index is object number";
    EXPECT_EQ(reread[4].points, (std::vector<double>{70, 70}));
}

// The target map decides the class of the objects: the same set that gives TOtoObj in a user map
// gives objects of another class here. ReadLayerFrom takes the path directly, so no chooser is
// scripted.
TEST(LayerExchangeRead, VectorMapTakesVectorObjects) {
    fixtures::ScratchDir dir("layers_vector");
    auto map = MemoryMap();
    TPlane* target = AddPlane(*map, "30000000", "Hydro");
    // Set to the meridian of the source set so that the points arrive unconverted and can be
    // compared exactly.
    map->Param->AxialMeridian = kMeridian39;
    const auto set = WriteUserSet(dir.Path(), "src", kMeridian39, PlainObjects());
    TScriptedPrompter prompter;
    TLayerExchange exchange(&prompter);
    ASSERT_TRUE(exchange.ReadLayerFrom(map.get(), "Hydro", set.Passport, {}));
    ASSERT_EQ(target->Size(), 4);
    EXPECT_EQ(dynamic_cast<TOtoObj*>(target->At(0)), nullptr);
    EXPECT_EQ(ViewOf(*target)[1].points, (std::vector<double>{10, 10, 30, 40, 50, 20}));
}

TEST(LayerExchangeRead, AnotherMeridianConvertsEveryPoint) {
    // Golden values: cs2cs +proj=tmerc +lon_0=39 +k=1 +x_0=0 +ellps=krass +to
    //                      +proj=tmerc +lon_0=33 +k=1 +x_0=0 +ellps=krass
    UserSetup s(kMeridian33);
    const auto set = WriteUserSet(s.dir.Path(), "src", kMeridian39,
                                  {Obj(1, "10120000", '2', {10000, 6100000, -20000, 6150000})});
    TScriptedPrompter prompter;
    TLayerExchange exchange(&prompter);
    ASSERT_TRUE(exchange.ReadLayerFrom(s.map.get(), "Target", set.Passport, {}));
    ASSERT_EQ(s.layer->Size(), 1);
    const std::vector<double> p = ViewOf(*s.layer)[0].points;
    const double golden[] = {393483.1793, 6117338.1621, 359233.3497, 6164653.8326};
    ASSERT_EQ(p.size(), 4u);
    // The first x, 10000 on meridian 39, becomes about 393483 on meridian 33, so a skipped
    // conversion misses by hundreds of kilometres, while the tolerance of 0.01 is a centimetre.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(p[size_t(i)], golden[i], 0.01) << i;
    const auto* o = static_cast<TVObj*>(s.layer->At(0));
    // The extent must come from the converted points. The line runs west, so x1 is the second
    // point's 359233 and not the first one's 393483, while FirstPnt and LastPnt keep the order of
    // the points.
    EXPECT_DOUBLE_EQ(o->Extent.x1, std::min(p[0], p[2]));
    EXPECT_DOUBLE_EQ(o->Extent.y2, std::max(p[1], p[3]));
    EXPECT_EQ(o->FirstPnt, TPnt(p[0], p[1]));
    EXPECT_EQ(o->LastPnt, TPnt(p[2], p[3]));
}

// In this empty map the source numbers 3, 5, 6, 9 and 12 become 1 to 5, and the links in items 18,
// 91 and 98 have to follow: 18:9 becomes 18:4 and 18:3 becomes 18:1. The link from 3 to 9 points
// forward, so it can be settled only once the later object has its new number. Links to 44 and 40,
// which are not in the set, are dropped.
TEST(LayerExchangeRead, LinksAreRenumbered) {
    UserSetup s;
    std::vector<F20SObjectSpec> objects = {
        Obj(3, "10110000", '1', {1, 1}, "9:Sign/18:9/"),
        Obj(5, "10130000", '3', {0, 0, 9, 0, 9, 9, 0, 0}, "91:6,44/"),
        Obj(6, "10130000", 'W', {1, 1, 2, 1, 2, 2, 1, 1}),
        Obj(9, "10410000", '5', {1, 2, 5, 2}, "9:Caption/18:3/"),
        Obj(12, "10120000", '2', {0, 0, 1, 1}, "98:40/"),
    };
    objects[0].LinkStatus = objects[1].LinkStatus = objects[3].LinkStatus = '1';
    objects[4].LinkFlags = kGroupMember;
    objects[4].LinkStatus = '1';
    const auto set = WriteUserSet(s.dir.Path(), "src", kMeridian39, objects);
    TScriptedPrompter prompter;
    TLayerExchange exchange(&prompter);
    ASSERT_TRUE(exchange.ReadLayerFrom(s.map.get(), "Target", set.Passport, {}));
    const std::vector<ObjView> v = ViewOf(*s.layer);
    ASSERT_EQ(v.size(), 5u) << Describe(v);
    EXPECT_EQ(v[0].sem, "/9:Sign/18:4/");
    EXPECT_EQ(v[1].sem, "/91:3/") << "the hole not moved is dropped";
    EXPECT_EQ(v[3].sem, "/9:Caption/18:1/");
    EXPECT_EQ(v[4].sem, "/") << "a group head not moved";
    // With its head gone the object must stop being a member altogether; a group bit left behind
    // would describe a group that has no head.
    EXPECT_EQ(v[4].groupBits, 0);
    EXPECT_EQ(v[4].linkStatus, '0');
}

// Each row spoils one file of an otherwise good set, and the read must be all or nothing: one
// message, an empty layer, no call for a loaded object and the map's files unchanged. The offsets
// used are 36 in the header for the record count and, within a record, 64 for the metric offset,
// 68 for the metric length and 76 for the semantics offset.
TEST(LayerExchangeRead, DamagedSetsAddNothing) {
    struct Case {
        const char* name;
        std::function<void(const fixtures::F20SSheetFiles&)> damage;
        const char* text;
    } cases[] = {
        {"huge count",
         [](const auto& f) {
             auto b = fixtures::ReadAll(f.Records);
             bytecodec::PutI32(b.data() + 36, 0x7fffffff);
             fixtures::WriteAll(f.Records, b);
         },
         "Операция не выполнена Ошибка чтения "},
        {"count one more than the records held",
         [](const auto& f) {
             auto b = fixtures::ReadAll(f.Records);
             // The file holds eight 120-byte blocks, one of them the header, so size / 120 is 8
             // while there are 7 records.
             bytecodec::PutI32(b.data() + 36, int32_t(b.size() / 120));
             fixtures::WriteAll(f.Records, b);
         },
         "Операция не выполнена Ошибка чтения "},
        {"negative count",
         [](const auto& f) {
             auto b = fixtures::ReadAll(f.Records);
             bytecodec::PutI32(b.data() + 36, -5);
             fixtures::WriteAll(f.Records, b);
         },
         "Операция не выполнена Ошибка чтения "},
        {"metric offset past the end",
         [](const auto& f) {
             auto b = fixtures::ReadAll(f.Records);
             // The seventh record is the last one, so the objects before it are sound; the read
             // must still add none of them.
             bytecodec::PutU32(b.data() + 7 * 120 + 64, 100000);
             fixtures::WriteAll(f.Records, b);
         },
         "Операция не выполнена Ошибка чтения "},
        {"semantics past the end",
         [](const auto& f) {
             auto b = fixtures::ReadAll(f.Records);
             bytecodec::PutU32(b.data() + 2 * 120 + 76, 0xfffffff0u);
             fixtures::WriteAll(f.Records, b);
         },
         "Операция не выполнена Ошибка чтения "},
        {"metric length not a multiple of 16",
         [](const auto& f) {
             auto b = fixtures::ReadAll(f.Records);
             // Three points take 48 bytes. A length of 40 stays inside the file but means two and
             // a half points, so only a check of the length itself catches it.
             bytecodec::PutU32(b.data() + 3 * 120 + 68, 40);
             fixtures::WriteAll(f.Records, b);
         },
         "Операция не выполнена Ошибка чтения "},
        {"metric file truncated",
         [](const auto& f) {
             auto b = fixtures::ReadAll(f.Metric);
             b.resize(b.size() - 8);
             fixtures::WriteAll(f.Metric, b);
         },
         "Операция не выполнена Ошибка чтения "},
        {"records file cut inside the last record",
         [](const auto& f) {
             auto b = fixtures::ReadAll(f.Records);
             b.resize(b.size() - 60);
             fixtures::WriteAll(f.Records, b);
         },
         "Операция не выполнена Ошибка чтения "},
        {"records file cut after a whole record",
         [](const auto& f) {
             auto b = fixtures::ReadAll(f.Records);
             // Two whole records are gone and the size is still a multiple of 120, so only the
             // count in the header shows that something is missing.
             b.resize(b.size() - 240);
             fixtures::WriteAll(f.Records, b);
         },
         "Операция не выполнена Ошибка чтения "},
        {"records file holds only part of the header",
         [](const auto& f) {
             auto b = fixtures::ReadAll(f.Records);
             b.resize(100);
             fixtures::WriteAll(f.Records, b);
         },
         "Операция не выполнена Ошибка чтения "},
    };
    for (const Case& c : cases) {
        UserSetup s;
        const auto set = WriteUserSet(s.dir.Path(), "src", kMeridian39, PlainObjects());
        c.damage(set);
        // These are the files of the map being read into, not the spoiled set. Comparing them
        // afterwards shows that a read stopped by damage left no trace in them.
        std::vector<std::vector<unsigned char>> before;
        for (char letter : {'p', 's', 'm', 'h'})
            before.push_back(fixtures::ReadAll(FindCompanion(s.dir.Path() + "/dock.ppc", letter)));
        TScriptedPrompter prompter;
        TLayerExchange exchange(&prompter);
        int loaded = 0;
        exchange.ReadLayerFrom(s.map.get(), "Target", set.Passport, [&](TObj*) { ++loaded; });
        ASSERT_EQ(prompter.shown.size(), 1u) << c.name;
        EXPECT_EQ(prompter.shown.back().title, QString::fromUtf8("Внимание")) << c.name;
        EXPECT_EQ(prompter.shown.back().text, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(s.layer->Size(), 0) << c.name;
        EXPECT_EQ(loaded, 0) << c.name;
        std::vector<std::vector<unsigned char>> after;
        for (char letter : {'p', 's', 'm', 'h'})
            after.push_back(fixtures::ReadAll(FindCompanion(s.dir.Path() + "/dock.ppc", letter)));
        EXPECT_EQ(after, before) << c.name << ": the map's files byte for byte";
    }
}

// After the read the lines keep 1 to 11, the head 20 becomes 12, members 21, 22 and 23 become 13,
// 14 and 15, and the caption 30 becomes 16. The save numbers them again, because a group is
// written members first.
TEST(LayerExchangeSave, GroupGoesMembersFirstWithNewNumbers) {
    UserSetup s;
    std::vector<F20SObjectSpec> objects;
    for (int i = 1; i <= 11; ++i) objects.push_back(Obj(i, "10120000", '2', {double(i), 0, double(i), 5}));
    F20SObjectSpec head = Obj(20, "10110000", '1', {50, 50}, "9:Head/98:23,21,22/");
    head.LinkFlags = kGroupHead;
    head.LinkStatus = '1';
    objects.push_back(head);
    for (int m : {21, 22, 23}) {
        F20SObjectSpec member = Obj(m, "10120000", '2', {double(m), 1, double(m), 2}, "9:M" + std::to_string(m) + "/98:20/");
        member.LinkFlags = kGroupMember;
        member.LinkStatus = '1';
        objects.push_back(member);
    }
    objects.push_back(Obj(30, "10410000", '5', {1, 1, 3, 1}, "9:Cap/18:2/"));
    const auto set = WriteUserSet(s.dir.Path(), "src", kMeridian39, objects);
    TScriptedPrompter prompter;
    TLayerExchange exchange(&prompter);
    ASSERT_TRUE(exchange.ReadLayerFrom(s.map.get(), "Target", set.Passport, {}));
    ASSERT_EQ(s.layer->Size(), 16);

    const std::string out = s.dir.Path() + "/saved.ppc";
    // Records 1 to 11 are the lines. The head lists its members as 23, 21, 22, so they become 12,
    // 13 and 14 and the head follows as 15. Its item 98 must then read 12,13,14 and each member's
    // must read 15. The caption comes last as 16, and its link stays 2 because object 2 kept its
    // number.
    ASSERT_EQ(exchange.SaveLayerTo(s.map.get(), s.layer, out), 1);
    const std::vector<SavedRecord> saved = ReadSet(out);
    ASSERT_EQ(saved.size(), 16u);
    for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(saved[i].number, int(i) + 1) << "record index is the number";
    // Members in the order of the head's item 98 (23, 21, 22), then the head.
    EXPECT_EQ(saved[11].sem, "/9:M23/98:15/");
    EXPECT_EQ(saved[12].sem, "/9:M21/98:15/");
    EXPECT_EQ(saved[13].sem, "/9:M22/98:15/");
    EXPECT_EQ(saved[14].sem, "/9:Head/98:12,13,14/");
    EXPECT_EQ(saved[14].flags & kGroupHead, kGroupHead);
    EXPECT_EQ(saved[15].sem, "/9:Cap/18:2/") << "the caption's link follows its object";
    EXPECT_EQ(saved[0].points, (std::vector<double>{1, 0, 1, 5}));
}

// Here the member comes first in the layer, so the save meets the group through it and meets the
// head afterwards. The group must not be written a second time: three objects give three records.
// The third object names head 40, which the set lacks.
TEST(LayerExchangeSave, MemberBeforeHeadWritesTheGroupOnce) {
    UserSetup s;
    F20SObjectSpec member = Obj(1, "10120000", '2', {0, 0, 1, 1}, "98:2/");
    member.LinkFlags = kGroupMember;
    F20SObjectSpec head = Obj(2, "10110000", '1', {5, 5}, "98:1/");
    head.LinkFlags = kGroupHead;
    F20SObjectSpec lost = Obj(3, "10120000", '2', {0, 0, 2, 2}, "9:Lost/98:40/");
    lost.LinkFlags = kGroupMember;
    const auto set = WriteUserSet(s.dir.Path(), "src", kMeridian39, {member, head, lost});
    TScriptedPrompter prompter;
    TLayerExchange exchange(&prompter);
    ASSERT_TRUE(exchange.ReadLayerFrom(s.map.get(), "Target", set.Passport, {}));
    // The read dropped the third object's link to a head that did not come along.
    const std::string out = s.dir.Path() + "/once.ppc";
    ASSERT_EQ(exchange.SaveLayerTo(s.map.get(), s.layer, out), 1);
    const auto saved = ReadSet(out);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].sem, "/98:2/");
    EXPECT_EQ(saved[1].sem, "/98:1/");
    EXPECT_EQ(saved[2].sem, "/9:Lost/");
    EXPECT_EQ(saved[2].flags & (kGroupHead | kGroupMember), 0);
}

TEST(LayerExchangeSave, SaveThenReadBackEqualsTheLayer) {
    UserSetup s;
    std::vector<F20SObjectSpec> objects = PlainObjects();
    objects.push_back(Obj(8, "10410000", '5', {1, 1, 3, 1}, "9:Cap/18:2/"));
    // The sign and the caption now point at each other, so the round trip also has to keep links
    // in both directions. After the read they are objects 1 and 5, so the sign holds 18:5 and the
    // caption 18:1.
    objects[1].Sem = "9:Post/18:8/";
    const auto set = WriteUserSet(s.dir.Path(), "src", kMeridian39, objects);
    TScriptedPrompter prompter;
    TLayerExchange exchange(&prompter);
    ASSERT_TRUE(exchange.ReadLayerFrom(s.map.get(), "Target", set.Passport, {}));

    // A name without extension, the first filter: the set gets .ppc and its companions.
    prompter.names.push_back(QString::fromStdString(s.dir.Path() + "/Back"));
    ASSERT_EQ(exchange.SaveLayer(s.map.get(), s.layer), 1);
    for (const char* ext : {"ppc", "spc", "mpc", "hpc"})
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(s.dir.Path() + "/Back." + ext))) << ext;

    // Reading into a second empty map starts the numbers at 1 again, as the save did. In the first
    // map they would go on from 6 and the link texts would differ.
    UserSetup t;
    ASSERT_TRUE(exchange.ReadLayerFrom(t.map.get(), "Target", s.dir.Path() + "/Back.ppc", {}));
    EXPECT_EQ(ViewOf(*t.layer), ViewOf(*s.layer)) << Describe(ViewOf(*t.layer)) << "\n" << Describe(ViewOf(*s.layer));
}

// A record's extent and end points describe the points written, whatever the object in
// memory carries: a reader culls and places the object by them.
TEST(LayerExchangeSave, RecordsTakeTheirExtentFromThePoints) {
    struct Case {
        const char* name;
        std::vector<double> points;
        // The extent is smallest x, smallest y, largest x, largest y. In the line row the middle
        // point gives both 5 and 40, so an extent taken from the end points alone, 10, 50, 25, 60,
        // would fail.
        double extent[4], first[2], last[2];
    } cases[] = {
        {"point", {20, 30}, {20, 30, 20, 30}, {20, 30}, {20, 30}},
        {"line", {10, 50, 40, 5, 25, 60}, {10, 5, 40, 60}, {10, 50}, {25, 60}},
    };
    for (const Case& c : cases) {
        UserSetup s;
        const auto set = WriteUserSet(s.dir.Path(), "src", kMeridian39, {Obj(1, "10120000", '2', c.points)});
        TScriptedPrompter prompter;
        TLayerExchange exchange(&prompter);
        ASSERT_TRUE(exchange.ReadLayerFrom(s.map.get(), "Target", set.Passport, {})) << c.name;
        ASSERT_EQ(s.layer->Size(), 1) << c.name;
        auto* obj = static_cast<TVObj*>(s.layer->At(0));
        // Zeros in memory make the source of the record's values visible: a save that copied these
        // fields would write zeros, and neither row expects any.
        obj->Extent = TRectD(0, 0, 0, 0);
        obj->FirstPnt = TPnt(0, 0);
        obj->LastPnt = TPnt(0, 0);
        const std::string out = s.dir.Path() + "/extent.ppc";
        ASSERT_EQ(exchange.SaveLayerTo(s.map.get(), s.layer, out), 1) << c.name;
        const auto records = fixtures::ReadAll(FindCompanion(out, 's'));
        ASSERT_GE(records.size(), 240u) << c.name;
        TF20SObjRec rec;
        rec.FromBytes(records.data() + records.size() - 120);
        EXPECT_EQ(std::vector<double>(rec.Bounds, rec.Bounds + 4), std::vector<double>(c.extent, c.extent + 4))
            << c.name;
        EXPECT_EQ(std::vector<double>(rec.FirstPoint, rec.FirstPoint + 2), std::vector<double>(c.first, c.first + 2))
            << c.name;
        EXPECT_EQ(std::vector<double>(rec.LastPoint, rec.LastPoint + 2), std::vector<double>(c.last, c.last + 2))
            << c.name;
    }
}

TEST(LayerExchangeSave, NamesAndRefusals) {
    // Slashes and dots are gone from the result, so the proposed file name cannot lead into
    // another folder; spaces and digits stay.
    EXPECT_EQ(TLayerExchange::ProposedName("../a/b..c"), "abc");
    EXPECT_EQ(TLayerExchange::ProposedName("Layer 1"), "Layer 1");

    UserSetup s;
    AddObj(*s.layer, "10110000", '1', {1, 1});
    TScriptedPrompter prompter;
    TLayerExchange exchange(&prompter);
    prompter.names.push_back(QString::fromStdString(s.dir.Path() + "/a.pvc"));
    // Three kinds of result: 1 for a saved layer, 0 for a refusal before any writing, and a
    // negative value for a failed write, as with the missing folder below.
    EXPECT_EQ(exchange.SaveLayer(s.map.get(), s.layer), 0);
    // A user data map's name is refused with the name; nothing is written.
    ASSERT_EQ(prompter.shown.size(), 2u) << "a chooser and a refusal";
    EXPECT_TRUE(prompter.shown[1].text.contains(QStringLiteral("a.pvc"))) << prompter.shown[1].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(s.dir.Path() + "/a.pvc")));

    auto vector = MemoryMap();
    TPlane* plane = AddPlane(*vector, "1", "L");
    AddObj(*plane, "10110000", '1', {1, 1});
    EXPECT_EQ(exchange.SaveLayerTo(vector.get(), plane, s.dir.Path() + "/v.ppc"), 0) << "only user maps are saved";

    EXPECT_EQ(prompter.shown.back().text,
              QString::fromUtf8("Слой «L» карты\n \nне сохранен: в файл сохраняются только слои пользовательских карт "
                                "ОТО (*.ppc)"));

    EXPECT_LT(exchange.SaveLayerTo(s.map.get(), s.layer, s.dir.Path() + "/missing/x.ppc"), 0);
    // The name and the system's reason.
    const QString failed = prompter.shown.back().text;
    EXPECT_TRUE(failed.startsWith(
        QString::fromUtf8("Ошибка записи в файл \n %1\n").arg(QString::fromStdString(s.dir.Path() + "/missing/x.ppc"))))
        << failed.toStdString();
    // ENOENT because the folder does not exist. The text of strerror is in the locale's encoding,
    // hence fromLocal8Bit, and the test looks for the system's own wording, not a fixed one.
    EXPECT_TRUE(failed.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << failed.toStdString();
}

// The set a name chosen for a saved layer gives: a tactical user map's set, the name kept
// whole before an extension that is none of the set's; a member's extension gives the set
// it belongs to. A name with nothing before its extension, or of a user data map, is
// refused with the reason, and nothing is written.
TEST(LayerExchangeSave, TheSetTheChosenNameGives) {
    struct Case {
        const char* chosen;
        const char* passport;  // the set written, by its passport; null: refused
        const char* told;      // what the refusal says
    };
    const Case cases[] = {
        {"plain", "plain.ppc", nullptr},
        {"u3.txt", "u3.txt.ppc", nullptr},
        {"a.ppc.bak", "a.ppc.bak.ppc", nullptr},
        {"u2.hpc", "u2.ppc", nullptr},
        {"u4.spc", "u4.ppc", nullptr},
        {".ppc", nullptr, "Не выполнено\nНе задано имя файла: %1/.ppc"},
        {".txt", nullptr, "Не выполнено\nНе задано имя файла: %1/.txt"},
        {"x.hvc", nullptr, "Слой записывается только в пользовательскую карту ОТО (*.ppc): файл %1/x.pvc не записан"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        UserSetup s;
        AddObj(*s.layer, "10110000", '1', {1, 1});
        const QString folder = QString::fromStdString(s.dir.Path());
        // Hidden files are listed too, since a name such as .ppc starts with a dot and would not
        // appear in a plain listing on Unix systems.
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        TScriptedPrompter prompter;
        TLayerExchange exchange(&prompter);
        prompter.names.push_back(folder + "/" + QString::fromLatin1(c.chosen));
        EXPECT_EQ(exchange.SaveLayer(s.map.get(), s.layer), c.passport ? 1 : 0);
        QStringList made = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        for (const QString& f : before) made.removeOne(f);
        made.sort();
        ASSERT_EQ(prompter.shown.size(), 2u) << "the chooser and one box";
        if (c.passport) {
            const QString passport = QString::fromLatin1(c.passport);
            // For u2.ppc the stem is "u2." and the last two letters are "pc", so the set is
            // u2.hpc, u2.mpc, u2.ppc and u2.spc. The letters are taken in alphabetical order to
            // match the sorted listing.
            const QString stem = passport.left(passport.size() - 3);
            QStringList set;
            for (const char* letter : {"h", "m", "p", "s"}) set << stem + QLatin1String(letter) + passport.right(2);
            EXPECT_EQ(made, set);
            EXPECT_TRUE(prompter.shown[1].text.contains(folder + "/" + passport)) << prompter.shown[1].text.toStdString();
        } else {
            EXPECT_EQ(made, QStringList());
            EXPECT_EQ(prompter.shown[1].text, QString::fromUtf8(c.told).arg(folder));
        }
    }
}

// A disk that fills up at any byte of a save over an existing set: the save fails with the
// set's name and the reason, the old set stays byte for byte and nothing else is left in
// the folder; with room for every byte the set is replaced.
TEST(LayerExchangeSave, DiskFillingUpAtAnyByteKeepsTheOldSet) {
    UserSetup s;
    const auto source = WriteUserSet(s.dir.Path(), "src", kMeridian39, {Obj(1, "10110000", '1', {10, 20}, "9:Post/")});
    TScriptedPrompter prompter;
    TLayerExchange exchange(&prompter);
    ASSERT_TRUE(exchange.ReadLayerFrom(s.map.get(), "Target", source.Passport, {}));
    const std::string out = s.dir.Path() + "/kept.ppc";
    // The old set holds an area and the layer a sign, so the old and new bytes differ and a
    // replaced set can be told from a kept one.
    WriteUserSet(s.dir.Path(), "kept", kMeridian39, {Obj(1, "10130000", '3', {0, 0, 9, 0, 9, 9, 0, 0})});
    auto setBytes = [&] {
        std::vector<std::vector<unsigned char>> bytes;
        for (char letter : {'p', 's', 'm', 'h'}) bytes.push_back(fixtures::ReadAll(FindCompanion(out, letter)));
        return bytes;
    };
    auto folder = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(s.dir.Path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = setBytes();
    const auto files = folder();

    // What a whole save writes, counted.
    qint64 total = 0;
    // The hook receives the size of a write and returns how much of it may go through. This one
    // lets everything pass and adds it up, which gives the loop its upper bound.
    SetLayerSaveWriteLimitForTest([&total](qint64 n) {
        total += n;
        return n;
    });
    ASSERT_EQ(exchange.SaveLayerTo(s.map.get(), s.layer, s.dir.Path() + "/count.ppc"), 1);
    ASSERT_GT(total, 0);
    const auto counted = folder();

    // Every budget from nothing to one byte short of the whole save must fail, so the cut falls at
    // each byte in turn, within files and between them. A failure must leave no temporary file
    // behind, which the folder listing shows; it is compared with the listing that already
    // includes count.ppc and its companions.
    for (qint64 budget = 0; budget < total; ++budget) {
        SetLayerSaveWriteLimitForTest(FailAfterBytes(budget));
        prompter.shown.clear();
        const int r = exchange.SaveLayerTo(s.map.get(), s.layer, out);
        ASSERT_LT(r, 0) << budget;
        ASSERT_EQ(setBytes(), before) << budget;
        ASSERT_EQ(folder(), counted) << budget;
        ASSERT_EQ(prompter.shown.size(), 1u) << budget;
        ASSERT_TRUE(prompter.shown[0].text.startsWith(
                        QString::fromUtf8("Ошибка записи в файл \n %1\n").arg(QString::fromStdString(out))) &&
                    prompter.shown[0].text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << budget << ": " << prompter.shown[0].text.toStdString();
    }
    SetLayerSaveWriteLimitForTest(FailAfterBytes(total));
    EXPECT_EQ(exchange.SaveLayerTo(s.map.get(), s.layer, out), 1);
    // The limit stays in force until it is replaced, so it is cleared here to let later saves in
    // the same process write freely.
    SetLayerSaveWriteLimitForTest({});
    EXPECT_NE(setBytes(), before);
    // Index 1 is the records file, by the letter order in setBytes. The same layer saved under two
    // names gives the same records, which ties the new contents of the set to the counted save.
    EXPECT_EQ(setBytes()[1], fixtures::ReadAll(FindCompanion(s.dir.Path() + "/count.ppc", 's')));
    EXPECT_EQ(files.size() + 4, counted.size());
}

// What counts as a change of a user map's layer since it was kept (opened or saved):
// what a layer save writes of its objects; what only the drawing changes does not count.
TEST(LayerExchangeKeep, WhatChangesALayer) {
    struct Case {
        const char* name;
        std::function<void(TOtoMap&, TPlane&, TVObj&)> act;
        bool changed;
    };
    const Case cases[] = {
        {"nothing", [](TOtoMap&, TPlane&, TVObj&) {}, false},
        {"drawing only", [](TOtoMap&, TPlane& p, TVObj& o) {
             // Visibility, ScaleRatio and ChangeMark may change without the layer counting as
             // changed, while SizeStep in a row below does count.
             o.Visible = 0;
             p.Visible = 0;
             o.Style.ScaleRatio = 7;
             o.Style.ChangeMark = 5;
         }, false},
        {"empty layer added", [](TOtoMap& m, TPlane&, TVObj&) { AddPlane(m, "10400000", "New"); }, false},
        {"object added", [](TOtoMap&, TPlane& p, TVObj&) { AddObj(p, "10110000", 'U', {5, 5, 6, 6}); }, true},
        {"point moved", [](TOtoMap&, TPlane&, TVObj& o) {
             // The object starts with points 1,2 and 3,4, so only one coordinate moves, from 3 to
             // 30.
             const double xy[] = {1, 2, 30, 4};
             o.SetPoints(2, xy);
         }, true},
        {"characteristic changed", [](TOtoMap&, TPlane&, TVObj& o) { o.SemText = std::string("9:Other/"); }, true},
        {"sign enlarged", [](TOtoMap&, TPlane&, TVObj& o) { o.Style.SizeStep += 1; }, true},
        {"object deleted", [](TOtoMap&, TPlane&, TVObj& o) { o.Deleted = 1; }, true},
        {"object taken out", [](TOtoMap&, TPlane& p, TVObj& o) { p.Remove(p.IndexOf(&o), true); }, true},
        {"layer removed", [](TOtoMap& m, TPlane& p, TVObj&) { m.Remove(m.IndexOf(&p), true); }, true},
    };
    for (const Case& c : cases) {
        TOtoMap map;
        map.StorageFlags = kMemoryOnlyFlags;
        map.Store = &Store();
        AddPlane(map, "10100000", "Base");
        TPlane* layer = AddPlane(map, kLayerCode, "Target");
        TVObj* obj = AddObj(*layer, "10110000", 'U', {1, 2, 3, 4});
        obj->SemText = std::string("9:Post/");
        // Before the first KeepAll there is nothing to compare with, so a map that already holds
        // an object reports no change.
        EXPECT_FALSE(map.KeptLayers.ChangedLayers(map).Any()) << c.name << ": nothing kept, nothing told";
        map.KeptLayers.KeepAll(map);
        // Checked right after keeping, so a change reported after the act comes from the act
        // alone. In the last row the layer is already gone from the map and must still be
        // reported, so the answer cannot come from the present layers alone.
        EXPECT_FALSE(map.KeptLayers.ChangedLayers(map).Any()) << c.name;
        c.act(map, *layer, *obj);
        EXPECT_EQ(map.KeptLayers.ChangedLayers(map).Any(), c.changed) << c.name;
    }
}

// A save keeps what it wrote: one layer saved counts as kept, all saved into one set
// keep the map; the question before the map is let go of then asks nothing, and asks
// again after a change ("Отмена" keeps the map, "Закрыть без сохранения" lets it go).
TEST(LayerExchangeKeep, SavingKeepsWhatWasWritten) {
    fixtures::ScratchDir dir("layers_keep");
    TOtoMap map;
    map.StorageFlags = kMemoryOnlyFlags;
    map.Store = &Store();
    TPlane* a = AddPlane(map, "10100000", "Own");
    TPlane* b = AddPlane(map, "10200000", "Enemy");
    // Both layers are kept while empty, so the objects added next make both count as changed.
    map.KeptLayers.KeepAll(map);
    AddObj(*a, "10110000", 'U', {1, 2, 3, 4});
    AddObj(*b, "10210000", 'U', {5, 6, 7, 8});
    EXPECT_EQ(map.KeptLayers.ChangedLayers(map).layers, (std::vector<TPlane*>{a, b}));

    TScriptedPrompter prompter;
    TLayerExchange exchange(&prompter);
    ASSERT_EQ(exchange.SaveLayerTo(&map, a, dir.Path() + "/own.ppc"), 1);
    EXPECT_EQ(prompter.shown.back().text,
              QString::fromUtf8("Слой «Own» сохранен в файл\n %1\nЗаписано объектов: 1")
                  .arg(QString::fromStdString(dir.Path() + "/own.ppc")));
    EXPECT_EQ(map.KeptLayers.ChangedLayers(map).layers, (std::vector<TPlane*>{b}));
    ASSERT_EQ(exchange.SaveLayersTo(&map, {a, b}, dir.Path() + "/all.ppc"), 1);
    EXPECT_EQ(prompter.shown.back().text,
              QString::fromUtf8("Слои карты сохранены в файл\n %1\nЗаписано объектов: 2")
                  .arg(QString::fromStdString(dir.Path() + "/all.ppc")));
    EXPECT_FALSE(map.KeptLayers.ChangedLayers(map).Any());

    const size_t shown = prompter.shown.size();
    EXPECT_TRUE(exchange.KeepChanges(&map));
    EXPECT_EQ(prompter.shown.size(), shown) << "nothing asked";
    AddObj(*b, "10210000", 'U', {9, 9, 8, 8});
    // Choice 3 cancels and choice 1 closes without saving. KeepChanges returns whether the map may
    // be let go, so it gives false for 3 and true for 1.
    prompter.choices = {3};
    EXPECT_FALSE(exchange.KeepChanges(&map)) << "Отмена";
    EXPECT_TRUE(prompter.shown.back().text.contains(QString::fromUtf8("«Enemy»")));
    EXPECT_FALSE(prompter.shown.back().text.contains(QString::fromUtf8("«Own»")));
    prompter.choices = {1};
    EXPECT_TRUE(exchange.KeepChanges(&map)) << "Закрыть без сохранения";
    // Closing without saving does not mark the layers as kept: the change is still reported
    // afterwards.
    EXPECT_TRUE(map.KeptLayers.ChangedLayers(map).Any()) << "nothing saved";
}

}  // namespace test_layerexchange_cases
