// Write-through of objects to their sheet's files: the deltas each operation leaves
// in the files, the failures it reports, memory-only maps, and damaged files.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/f20sfixture.h"
#include "model/bytecodec.h"
#include "model/f20sfiles.h"
#include "model/tf20map.h"
#include "model/tf20sheader.h"
#include "model/tf20sobjrec.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_writethrough_cases {

namespace {

using fixtures::ReadAll;
using fixtures::SizeOf;

// A sheet opened the way the reader leaves it: metric and semantics files open, one
// plane holding one object per record (object n at index n - 1).
struct Sheet {
    explicit Sheet(const std::string& tag, fixtures::F20SSheetSpec spec = {}) : dir(tag) {
        if (spec.Objects.empty()) spec = fixtures::SampleSheet(dir.Path(), "N3701", 0, 0);
        spec.Folder = dir.Path();
        files = fixtures::WriteF20SSheet(spec);
        Open();
    }

    void Open() {
        map = std::make_unique<TF20Map>();
        map->FileName = files.Passport;
        map->MetricFile = OpenMapFile(files.Passport, "m", "r");
        map->SemFile = OpenMapFile(files.Passport, "h", "r");
        FILE* s = OpenMapFile(files.Passport, "s", "r");
        const long n = FileSizeOf(s) / kF20SRecordSize;
        map->LastNumber = int32_t(n - 1);
        plane = static_cast<TPlane*>(map->Insert(new TPlane, -1));
        for (int i = 1; i < n; ++i) {
            TF20SObjRec rec;
            rec.ReadAt(s, i);
            auto* o = new TVObj;
            o->Number = i;
            plane->Insert(o, -1);
            o->Code = TF20SObjRec::NumberToCode(rec.Code);
            o->Code2 = TF20SObjRec::NumberToCode(rec.SecondCode);
            o->Kind = rec.GetKind();
            o->MetricOffset = rec.MetricOffset;
            o->MetricLength = rec.MetricLength;
            o->SemOffset = rec.SemOffset;
            o->SemLength = rec.SemLength;
            o->Extent = TRectD(rec.Bounds[0], rec.Bounds[1], rec.Bounds[2], rec.Bounds[3]);
            o->FirstPnt = TPnt(rec.FirstPoint[0], rec.FirstPoint[1]);
            o->LastPnt = TPnt(rec.LastPoint[0], rec.LastPoint[1]);
            o->Order = rec.Order;
            o->LinkNumber = rec.LinkNumber;
            o->Style.SignNumber = rec.SignNumber;
            o->Style.LibraryKind = rec.LibraryKind;
            o->Style.StyleFlags = rec.StyleFlags;
            o->Deleted = rec.Number == 0 ? 1 : 0;
        }
        std::fclose(s);
    }

    TVObj* Obj(int number) const { return plane->FindObjectByNumber(number); }

    // A new object inserted into the plane, numbered by it.
    TVObj* NewObj(const char* code = "31120000", char kind = '2') {
        auto* o = new TVObj;
        o->Code = code;
        o->Kind = kind;
        plane->Insert(o, -1);
        return o;
    }

    TF20SHeader Header() const {
        TF20SHeader h;
        FILE* s = OpenMapFile(files.Passport, "s", "r");
        h.Read(s);
        std::fclose(s);
        return h;
    }

    TF20SObjRec Record(int number) const {
        TF20SObjRec r;
        FILE* s = OpenMapFile(files.Passport, "s", "r");
        EXPECT_EQ(r.ReadAt(s, number), 1);
        std::fclose(s);
        return r;
    }

    struct Snapshot {
        std::vector<unsigned char> s, m, h;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Files() const { return {ReadAll(files.Records), ReadAll(files.Metric), ReadAll(files.Semantics)}; }

    fixtures::ScratchDir dir;
    fixtures::F20SSheetFiles files;
    std::unique_ptr<TF20Map> map;
    TPlane* plane = nullptr;
};

std::vector<double> Square(double x, double y, double side) {
    return {x, y, x, y + side, x + side, y + side, x + side, y, x, y};
}

// A read-only stream on a file: every write through it fails.
FILE* ReadOnly(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

TEST(WriteThrough, NewObjectAppendsMetricSemanticsAndRecord) {
    Sheet sh("wt_new");
    const auto before = sh.Header();
    const long s0 = SizeOf(sh.files.Records), m0 = SizeOf(sh.files.Metric), h0 = SizeOf(sh.files.Semantics);

    TVObj* o = sh.NewObj("31140000", '2');
    ASSERT_EQ(o->Number, 10);
    const double pts[6] = {10, 20, 30, 40, 50, 60};
    o->SetMetricInfo(pts, 6);
    ASSERT_EQ(o->WriteNew(pts, 48, "9:abc", 5), 1);

    EXPECT_EQ(SizeOf(sh.files.Records), s0 + 120);
    EXPECT_EQ(SizeOf(sh.files.Metric), m0 + 48);
    EXPECT_EQ(SizeOf(sh.files.Semantics), h0 + 8);
    const auto h = sh.Header();
    EXPECT_EQ(h.RecordsSize, before.RecordsSize + 120);
    EXPECT_EQ(h.MetricSize, before.MetricSize + 48);
    EXPECT_EQ(h.SemanticsSize, before.SemanticsSize + 8);
    EXPECT_EQ(h.LastNumber, 10);

    const auto rec = sh.Record(10);
    EXPECT_EQ(rec.Number, 10);
    EXPECT_EQ(rec.Code, 31140000u);
    EXPECT_EQ(rec.Kind, '2');
    EXPECT_EQ(rec.MetricOffset, uint32_t(m0));
    EXPECT_EQ(rec.MetricLength, 48u);
    EXPECT_EQ(rec.SemOffset, uint32_t(h0));
    EXPECT_EQ(rec.SemLength, 8u);
    EXPECT_EQ(rec.Bounds[2], 50.0);
    EXPECT_EQ(rec.LastPoint[1], 60.0);
    EXPECT_EQ(o->MetricOffset, uint32_t(m0));
    EXPECT_EQ(sh.plane->MaxMetric, 48);

    std::string sem;
    EXPECT_EQ(o->ReadSem(sem), 1);
    EXPECT_EQ(sem, "9:abc   ");
    unsigned char raw[48];
    EXPECT_EQ(o->ReadMetric(raw, 0), 48);
    EXPECT_EQ(bytecodec::GetF64(raw + 40), 60.0);
    EXPECT_EQ(o->LoadMetric(), 3);
    EXPECT_EQ(o->At(1)->X, 30.0);
}

TEST(WriteThrough, NewObjectWithoutSemanticsLeavesTheSemanticsFile) {
    Sheet sh("wt_nosem");
    const auto before = sh.Header();
    const auto h0 = ReadAll(sh.files.Semantics);
    TVObj* o = sh.NewObj();
    const double pts[4] = {1, 2, 3, 4};
    ASSERT_EQ(o->WriteNew(pts, 32, "", 0), 1);
    const auto rec = sh.Record(o->Number);
    EXPECT_EQ(rec.SemOffset, 0u);
    EXPECT_EQ(rec.SemLength, 0u);
    EXPECT_EQ(ReadAll(sh.files.Semantics), h0);
    EXPECT_EQ(sh.Header().SemanticsSize, before.SemanticsSize);
}

TEST(WriteThrough, DeleteAndRestoreChangeOnlyTheNumberField) {
    Sheet sh("wt_delete");
    const auto original = sh.Files();
    ASSERT_EQ(sh.Obj(7)->SetRecordActive(0), 1);
    const auto deleted = sh.Files();
    EXPECT_EQ(deleted.m, original.m);
    EXPECT_EQ(deleted.h, original.h);
    ASSERT_EQ(deleted.s.size(), original.s.size());
    for (size_t i = 0; i < original.s.size(); ++i) {
        if (i >= 7 * 120 && i < 7 * 120 + 4) continue;
        ASSERT_EQ(deleted.s[i], original.s[i]) << "byte " << i;
    }
    EXPECT_EQ(bytecodec::GetI32(deleted.s.data() + 7 * 120), 0);

    ASSERT_EQ(sh.Obj(7)->SetRecordActive(1), 1);
    EXPECT_EQ(sh.Files(), original);

    // The sample's deleted object 6 is restored the same way.
    ASSERT_EQ(sh.Obj(6)->SetRecordActive(1), 1);
    EXPECT_EQ(sh.Record(6).Number, 6);
}

TEST(WriteThrough, ObjectsWithoutRecordWriteNothing) {
    Sheet sh("wt_norecord");
    const auto original = sh.Files();
    TVObj loose;  // in no plane
    loose.Number = 3;
    EXPECT_EQ(loose.SetRecordActive(0), 1);
    TVObj* zero = sh.NewObj();
    zero->Number = 0;
    EXPECT_EQ(zero->SetRecordActive(0), 1);
    zero->Number = -1;
    EXPECT_EQ(zero->SetRecordActive(1), 1);
    EXPECT_EQ(sh.Files(), original);
}

TEST(WriteThrough, DeleteObjectsInFileZeroesEveryNumber) {
    Sheet sh("wt_plane");
    const auto original = sh.Files();
    sh.plane->DeleteObjectsInFile();
    const auto after = sh.Files();
    EXPECT_EQ(after.m, original.m);
    EXPECT_EQ(after.h, original.h);
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(bytecodec::GetI32(after.s.data() + n * 120), 0);
        EXPECT_TRUE(std::equal(after.s.begin() + n * 120 + 4, after.s.begin() + (n + 1) * 120,
                               original.s.begin() + n * 120 + 4));
    }
    EXPECT_EQ(sh.plane->Size(), 9);  // the objects themselves stay
}

TEST(WriteThrough, WriteMetricAppendsABlockAndRewritesTheRecord) {
    Sheet sh("wt_metric");
    TVObj* o = sh.Obj(3);
    const auto original = sh.Files();
    EXPECT_EQ(o->WriteMetric(nullptr, 0), -3);
    const double pts[4] = {1, 1, 2, 2};
    EXPECT_EQ(o->WriteMetric(pts, 0), -3);
    EXPECT_EQ(o->WriteMetric(pts, 24), -3);  // not whole points
    EXPECT_EQ(sh.Files(), original);

    const auto sq = Square(100, 100, 50);
    o->SetMetricInfo(sq.data(), int(sq.size()));
    const long m0 = SizeOf(sh.files.Metric);
    ASSERT_EQ(o->WriteMetric(sq.data(), 80), 1);
    EXPECT_EQ(SizeOf(sh.files.Metric), m0 + 80);
    const auto rec = sh.Record(3);
    EXPECT_EQ(rec.MetricOffset, uint32_t(m0));
    EXPECT_EQ(rec.MetricLength, 80u);
    EXPECT_EQ(rec.Bounds[0], 100.0);
    EXPECT_EQ(rec.Bounds[3], 150.0);
    EXPECT_EQ(rec.FirstPoint[0], 100.0);
    EXPECT_EQ(rec.Code, 31120000u);
    EXPECT_EQ(sh.Header().MetricSize, m0 + 80);
    EXPECT_EQ(sh.Header().RecordsSize, original.s.size());
    // The old block stays in the file, unreferenced.
    EXPECT_TRUE(std::equal(original.m.begin(), original.m.end(), ReadAll(sh.files.Metric).begin()));
}

TEST(WriteThrough, SetMetricInfoTakesExtentEndsAndBounds) {
    TVObj o;
    const double pts[6] = {5, 9, -1, 4, 7, 2};
    o.SetMetricInfo(pts, 6);
    EXPECT_EQ(o.Extent, TRectD(-1.0, 2.0, 7.0, 9.0));
    EXPECT_EQ(o.FirstPnt, TPnt(5, 9));
    EXPECT_EQ(o.LastPnt, TPnt(7, 2));
    EXPECT_EQ(o.Bounds, TRectD(-1.0, 2.0, 7.0, 9.0));
    EXPECT_EQ(o.Count, 0);  // the points are not stored
}

TEST(WriteThrough, SaveMetricWritesTheLoadedPoints) {
    Sheet sh("wt_save");
    TVObj* o = sh.Obj(4);
    ASSERT_EQ(o->LoadMetric(), 5);
    o->Remove(4, true);  // drop the closing point
    const long m0 = SizeOf(sh.files.Metric);
    ASSERT_EQ(o->SaveMetric(), 1);
    EXPECT_EQ(SizeOf(sh.files.Metric), m0 + 64);
    EXPECT_EQ(sh.Record(4).MetricLength, 64u);
    EXPECT_EQ(sh.Record(4).MetricOffset, uint32_t(m0));
    o->FreePoints();
    EXPECT_EQ(o->SaveMetric(), -1);  // nothing loaded
}

TEST(WriteThrough, WriteSemAppendsAPaddedBlock) {
    Sheet sh("wt_sem");
    TVObj* o = sh.Obj(2);
    o->Style.ColourIndex = 9;
    std::string sem = "9:new name";
    const long h0 = SizeOf(sh.files.Semantics);
    ASSERT_EQ(o->WriteSem(sem, int(sem.size())), 1);
    EXPECT_EQ(sem, "9:new name  ");
    EXPECT_EQ(SizeOf(sh.files.Semantics), h0 + 12);
    const auto rec = sh.Record(2);
    EXPECT_EQ(rec.SemOffset, uint32_t(h0));
    EXPECT_EQ(rec.SemLength, 12u);
    EXPECT_EQ(rec.ColourIndex, 9);
    EXPECT_EQ(sh.Header().SemanticsSize, h0 + 12);
    std::string back;
    ASSERT_EQ(o->ReadSem(back), 1);
    EXPECT_EQ(back, "9:new name  ");

    std::string empty;
    EXPECT_EQ(o->WriteSem(empty, 0), 0);
}

TEST(WriteThrough, UpdateRecordKeepsOrderAndStyleFlagsOfTheFile) {
    Sheet sh("wt_update");
    TVObj* o = sh.Obj(3);
    const auto before = sh.Record(3);
    o->Code = "31130000";
    o->Order = 9;
    o->Style.StyleFlags = 0x40;
    o->Style.SignNumber = 77;
    ASSERT_EQ(o->UpdateRecord(), 1);
    const auto after = sh.Record(3);
    EXPECT_EQ(after.Code, 31130000u);
    EXPECT_EQ(after.SignNumber, 77);
    EXPECT_EQ(after.Order, before.Order);
    EXPECT_EQ(after.StyleFlags, before.StyleFlags);
    EXPECT_EQ(after.MetricOffset, before.MetricOffset);
    EXPECT_EQ(after.Bounds[2], before.Bounds[2]);
}

TEST(WriteThrough, LoadMetricShortAndLongBlocks) {
    struct Case {
        int points;
        long cut;     // bytes cut off the end of the metric file
        int loaded;
    } cases[] = {
        {200, 0, 200},   // 3200 bytes, one read
        {201, 0, 201},   // 3216 bytes, point by point
        {200, 8, 0},     // a short block that is not whole gives nothing
        {201, 24, 199},  // a long block gives the whole points that are there
        {1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        fixtures::ScratchDir tmp("wt_load");
        fixtures::F20SSheetSpec spec;
        fixtures::F20SObjectSpec line;
        for (int i = 0; i < c.points; ++i) {
            line.Points.push_back(i);
            line.Points.push_back(2.0 * i);
        }
        spec.Objects.push_back(line);
        Sheet sh("wt_load", spec);
        if (c.cut > 0) {
            auto m = ReadAll(sh.files.Metric);
            m.resize(m.size() - size_t(c.cut));
            fixtures::WriteAll(sh.files.Metric, m);
        }
        TVObj* o = sh.Obj(1);
        EXPECT_EQ(o->LoadMetric(), c.loaded);
        EXPECT_EQ(o->Count, c.loaded);
        if (c.loaded > 1) {
            EXPECT_EQ(o->At(c.loaded - 1)->Y, 2.0 * (c.loaded - 1));
            EXPECT_EQ(o->Bounds.x2, double(c.loaded - 1));
        }
    }
}

// Reads go by the metric file's size kept with the map's handle: every append the
// program makes moves it to the file's new size, in a copy sharing the handle too,
// and a block appended behind the map's back is still read as it is in the file.
TEST(WriteThrough, KeptMetricSizeFollowsAppends) {
    Sheet sh("wt_kept");
    unsigned char probe[16];
    ASSERT_EQ(sh.Obj(1)->ReadMetric(probe, 16), 16);  // the size is known from here on
    ASSERT_EQ(sh.map->MetricFileSize(), SizeOf(sh.files.Metric));
    const std::unique_ptr<TObj> copy(sh.map->Clone());
    const auto* copyMap = static_cast<const TF20Map*>(copy.get());

    const auto sq = Square(300, 400, 25);
    struct Step {
        const char* name;
        std::function<TVObj*()> append;  // appends one 80-byte block, returns its object
    } steps[] = {
        {"WriteNew",
         [&] {
             TVObj* o = sh.NewObj();
             o->SetMetricInfo(sq.data(), int(sq.size()));
             EXPECT_EQ(o->WriteNew(sq.data(), 80, "", 0), 1);
             return o;
         }},
        {"WriteMetric",
         [&] {
             TVObj* o = sh.Obj(3);
             EXPECT_EQ(o->WriteMetric(sq.data(), 80), 1);
             return o;
         }},
        {"SaveMetric",
         [&] {
             TVObj* o = sh.Obj(4);
             EXPECT_EQ(o->SetPoints(5, sq.data()), 5);
             EXPECT_EQ(o->SaveMetric(), 1);
             return o;
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const long before = SizeOf(sh.files.Metric);
        TVObj* o = step.append();
        EXPECT_EQ(SizeOf(sh.files.Metric), before + 80);
        EXPECT_EQ(sh.map->MetricFileSize(), before + 80);
        EXPECT_EQ(copyMap->MetricFileSize(), before + 80);
        EXPECT_EQ(o->MetricOffset, uint32_t(before));
        unsigned char raw[80];
        ASSERT_EQ(o->ReadMetric(raw, 0), 80);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(bytecodec::GetF64(raw + 8 * i), sq[size_t(i)]) << i;
        o->FreePoints();
        ASSERT_EQ(o->LoadMetric(), 5);
        EXPECT_EQ(o->At(2)->X, sq[4]);
    }

    // Another handle appends; the kept size is now short of the file.
    const long kept = sh.map->MetricFileSize();
    FILE* other = OpenMapFile(sh.files.Passport, "m", "r");
    ASSERT_NE(other, nullptr);
    const auto tri = Square(-5, -6, 2);
    std::vector<unsigned char> block(tri.size() * 8);
    for (size_t i = 0; i < tri.size(); ++i) bytecodec::PutF64(block.data() + 8 * i, tri[i]);
    uint32_t at = 0, end = 0;
    ASSERT_TRUE(AppendToFile(other, block.data(), block.size(), &at, &end));
    std::fclose(other);
    EXPECT_EQ(sh.map->MetricFileSize(), kept);
    TVObj* o = sh.Obj(5);
    o->MetricOffset = at;
    o->MetricLength = uint32_t(block.size());
    std::vector<unsigned char> raw(block.size());
    EXPECT_EQ(o->ReadMetric(raw.data(), 0), int(block.size()));
    EXPECT_EQ(raw, block);
    EXPECT_EQ(sh.map->MetricFileSize(), long(end));
    EXPECT_EQ(o->LoadMetric(), 5);
    EXPECT_EQ(o->At(4)->Y, tri[9]);
}

// The semantics reads go by the size kept with the map's handle in the same way:
// appends through WriteSem and WriteNew move it (in a copy too), and a block appended
// through another handle is still read as it is in the file.
TEST(WriteThrough, KeptSemanticsSizeFollowsAppends) {
    Sheet sh("wt_kept_sem");
    std::string probe;
    TVObj* withSem = nullptr;
    for (int i = 1; i <= sh.map->LastNumber && withSem == nullptr; ++i)
        if (sh.Obj(i) && sh.Obj(i)->SemLength > 0) withSem = sh.Obj(i);
    ASSERT_NE(withSem, nullptr);
    ASSERT_EQ(withSem->ReadSem(probe), 1);  // the size is known from here on
    ASSERT_EQ(sh.map->SemFileSize(), SizeOf(sh.files.Semantics));
    const std::unique_ptr<TObj> copy(sh.map->Clone());
    const auto* copyMap = static_cast<const TF20Map*>(copy.get());

    struct Step {
        const char* name;
        std::function<TVObj*()> append;  // appends "9:kept/" padded to 8 bytes
    } steps[] = {
        {"WriteSem",
         [&] {
             TVObj* o = sh.Obj(2);
             std::string sem = "9:kept/";
             EXPECT_EQ(o->WriteSem(sem, int(sem.size())), 1);
             return o;
         }},
        {"WriteNew",
         [&] {
             TVObj* o = sh.NewObj();
             const auto sq = Square(300, 400, 25);
             o->SetMetricInfo(sq.data(), int(sq.size()));
             EXPECT_EQ(o->WriteNew(sq.data(), 80, "9:kept/", 7), 1);
             return o;
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const long before = SizeOf(sh.files.Semantics);
        TVObj* o = step.append();
        EXPECT_EQ(SizeOf(sh.files.Semantics), before + 8);
        EXPECT_EQ(sh.map->SemFileSize(), before + 8);
        EXPECT_EQ(copyMap->SemFileSize(), before + 8);
        EXPECT_EQ(o->SemOffset, uint32_t(before));
        std::string back;
        ASSERT_EQ(o->ReadSem(back), 1);
        EXPECT_EQ(back, "9:kept/ ");
    }

    // Another handle appends; the kept size is now short of the file.
    const long kept = sh.map->SemFileSize();
    FILE* other = OpenMapFile(sh.files.Passport, "h", "r");
    ASSERT_NE(other, nullptr);
    const std::string block = "9:outside/  ";
    uint32_t at = 0, end = 0;
    ASSERT_TRUE(AppendToFile(other, block.data(), block.size(), &at, &end));
    std::fclose(other);
    EXPECT_EQ(sh.map->SemFileSize(), kept);
    TVObj* o = sh.Obj(3);
    o->SemOffset = at;
    o->SemLength = uint32_t(block.size());
    std::string back;
    EXPECT_EQ(o->ReadSem(back), 1);
    EXPECT_EQ(back, block);
    EXPECT_EQ(sh.map->SemFileSize(), long(end));
    // A block beyond the file is refused as before.
    o->SemOffset = end;
    EXPECT_EQ(o->ReadSem(back), 0);
    EXPECT_TRUE(back.empty());
}

TEST(WriteThrough, MemoryOnlyMapKeepsPointsAndTextInTheObject) {
    TF20Map map;
    map.StorageFlags = kMemoryOnlyFlags;
    map.FileName = "/nonexistent/x.p06";
    auto* plane = static_cast<TPlane*>(map.Insert(new TPlane, -1));
    auto* o = new TVObj;
    plane->Insert(o, -1);
    const double pts[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(o->WriteNew(pts, 48, "9:mem/", 6), 1);
    std::string sem;
    EXPECT_EQ(o->ReadSem(sem), 6);
    EXPECT_EQ(sem, "9:mem/");
    unsigned char raw[48];
    EXPECT_EQ(o->ReadMetric(raw, 0), 48);
    EXPECT_EQ(bytecodec::GetF64(raw + 16), 3.0);
    EXPECT_EQ(o->Count, 3);
    EXPECT_EQ(o->LoadMetric(), 0);
    EXPECT_EQ(o->Count, 3);  // left as they were
    EXPECT_EQ(o->UpdateRecord(), 1);
    EXPECT_EQ(o->SetRecordActive(0), 1);
    std::string s2 = "9:x";
    EXPECT_EQ(o->WriteSem(s2, 3), 4);
    EXPECT_EQ(o->SemText, "9:x ");
    const double two[4] = {7, 8, 9, 10};
    EXPECT_EQ(o->WriteMetric(two, 32), 1);
    EXPECT_EQ(o->Count, 2);
}

TEST(WriteThrough, ResultsWithoutPlaneOrMap) {
    TVObj loose;
    loose.Number = 5;
    const double pts[4] = {1, 2, 3, 4};
    std::string sem = "9:a";
    std::string text;
    unsigned char buf[32];
    EXPECT_EQ(loose.WriteNew(pts, 32, "9:a", 3), -1);
    EXPECT_EQ(loose.WriteMetric(pts, 32), -3);
    EXPECT_EQ(loose.WriteSem(sem, 3), 0);
    EXPECT_EQ(loose.UpdateRecord(), -3);
    EXPECT_EQ(loose.SetRecordActive(0), 1);
    EXPECT_EQ(loose.SaveMetric(), -1);
    EXPECT_EQ(loose.ReadSem(text), 0);
    EXPECT_EQ(loose.ReadMetric(buf, 0), 0);

    TPlane plane;  // a plane in no map
    auto* o = new TVObj;
    o->Number = 5;
    plane.Insert(o, -1);
    std::string sem2 = "9:a";
    EXPECT_EQ(o->WriteNew(pts, 32, "9:a", 3), -1);
    EXPECT_EQ(o->WriteMetric(pts, 32), 0);
    EXPECT_EQ(o->WriteSem(sem2, 3), -4);
    EXPECT_EQ(o->UpdateRecord(), -4);
    EXPECT_EQ(o->SetRecordActive(0), -2);
    EXPECT_EQ(o->SaveMetric(), 0);
}

TEST(WriteThrough, MissingRecordsFileIsReported) {
    Sheet sh("wt_missing");
    std::remove(sh.files.Records.c_str());
    const auto m = ReadAll(sh.files.Metric);
    TVObj* o = sh.Obj(3);
    const double pts[4] = {1, 2, 3, 4};
    std::string sem = "9:a";
    EXPECT_EQ(o->WriteMetric(pts, 32), -1);
    EXPECT_EQ(o->WriteSem(sem, 3), -1);
    EXPECT_EQ(o->UpdateRecord(), -1);
    EXPECT_EQ(o->SetRecordActive(0), -1);
    EXPECT_EQ(sh.NewObj()->WriteNew(pts, 32, "", 0), -1);
    EXPECT_EQ(ReadAll(sh.files.Metric), m);  // nothing appended anywhere
    EXPECT_EQ(sh.map->RecFile, nullptr);
}

// Failed writes are reported, never answered with success.
TEST(WriteThrough, FailedWritesAreReported) {
    Sheet sh("wt_fail");
    const double pts[4] = {1, 2, 3, 4};
    const auto original = sh.Files();

    // The records file opened read-only: every record write fails.
    sh.map->RecFile = ReadOnly(sh.files.Records);
    EXPECT_EQ(sh.Obj(7)->SetRecordActive(0), -3);
    EXPECT_EQ(sh.Obj(3)->UpdateRecord(), -3);
    EXPECT_EQ(sh.NewObj()->WriteNew(pts, 32, "", 0), -1);
    sh.map->CloseFiles(true, false, false);
    EXPECT_EQ(sh.Files().s, original.s);

    // The metric file read-only: a new object's block cannot be written, so no record.
    sh.map->CloseFiles(false, true, false);
    sh.map->MetricFile = ReadOnly(sh.files.Metric);
    TVObj* fresh = sh.NewObj();
    EXPECT_EQ(fresh->WriteNew(pts, 32, "9:a", 3), -3);
    EXPECT_EQ(sh.Obj(3)->WriteMetric(pts, 32), -3);
    EXPECT_EQ(sh.Files().s, original.s);

    // The semantics file read-only.
    sh.map->CloseFiles(false, false, true);
    sh.map->SemFile = ReadOnly(sh.files.Semantics);
    std::string sem = "9:b";
    EXPECT_EQ(sh.Obj(3)->WriteSem(sem, 3), -3);
    const auto after = sh.Files();
    EXPECT_EQ(after.s, original.s);
    EXPECT_EQ(after.h, original.h);
    // Only the block of the new object whose record failed stays, unreferenced.
    EXPECT_EQ(after.m.size(), original.m.size() + 32);
}

// The map's counter ahead of the records file (an earlier object was numbered but
// never written): the next object still lands at its own number.
TEST(WriteThrough, NumberingGapIsFilledWithBlankRecords) {
    Sheet sh("wt_gap");
    const double pts[4] = {1, 2, 3, 4};
    sh.map->CloseFiles(false, true, false);  // the first write fails
    TVObj* lost = sh.NewObj();
    EXPECT_EQ(lost->WriteNew(pts, 32, "", 0), -1);
    EXPECT_EQ(lost->Number, 10);
    sh.map->MetricFile = OpenMapFile(sh.files.Passport, "m", "r");

    TVObj* next = sh.NewObj();
    ASSERT_EQ(next->Number, 11);
    ASSERT_EQ(next->WriteNew(pts, 32, "", 0), 1);
    EXPECT_EQ(SizeOf(sh.files.Records), 12 * 120);
    EXPECT_EQ(sh.Record(11).Number, 11);
    EXPECT_EQ(sh.Record(10).Number, 0);  // a blank, deleted record
    EXPECT_EQ(sh.Header().LastNumber, 11);
    EXPECT_EQ(sh.Header().RecordsSize, 12 * 120);

    // The object that was never written has no record: its rewrites hit nothing.
    const auto files = sh.Files();
    EXPECT_EQ(lost->WriteMetric(pts, 32), -3);
    EXPECT_EQ(lost->UpdateRecord(), -3);
    EXPECT_EQ(lost->SetRecordActive(1), -2);
    EXPECT_EQ(sh.Files(), files);
}

// A header whose update failed after the last append (its counters one record
// behind): the next object still goes to its own record and the header catches up.
TEST(WriteThrough, StaleHeaderAfterAFailedUpdate) {
    Sheet sh("wt_stale");
    auto s = ReadAll(sh.files.Records);
    bytecodec::PutI32(s.data() + 36, 8);        // LastNumber
    bytecodec::PutI32(s.data() + 40, 9 * 120);  // RecordsSize
    fixtures::WriteAll(sh.files.Records, s);
    const auto original = ReadAll(sh.files.Records);

    TVObj* o = sh.NewObj();
    ASSERT_EQ(o->Number, 10);
    const double pts[4] = {1, 2, 3, 4};
    ASSERT_EQ(o->WriteNew(pts, 32, "", 0), 1);
    const auto after = ReadAll(sh.files.Records);
    ASSERT_EQ(after.size(), size_t(11 * 120));
    EXPECT_TRUE(std::equal(original.begin() + 120, original.end(), after.begin() + 120));  // records 1-9 kept
    EXPECT_EQ(sh.Record(10).Number, 10);
    EXPECT_EQ(sh.Header().LastNumber, 10);
    EXPECT_EQ(sh.Header().RecordsSize, 11 * 120);
}

// The map's counter behind the records file: a new object must not overwrite the
// record of the object already stored under its number.
TEST(WriteThrough, NewObjectNeverOverwritesAnotherRecord) {
    Sheet sh("wt_behind");
    sh.map->LastNumber = 7;
    const auto original = sh.Files();
    TVObj* o = sh.NewObj();
    ASSERT_EQ(o->Number, 8);
    const double pts[4] = {1, 2, 3, 4};
    EXPECT_EQ(o->WriteNew(pts, 32, "9:x", 3), -1);
    EXPECT_EQ(sh.Files(), original);
}

// An object numbered past the records file has no record: a rewrite neither reads
// garbage nor extends the file.
TEST(WriteThrough, RewriteWithoutRecordWritesNothing) {
    Sheet sh("wt_past");
    TVObj* o = sh.Obj(3);
    o->Number = 50;
    const auto original = sh.Files();
    const double pts[4] = {1, 2, 3, 4};
    std::string sem = "9:x";
    EXPECT_EQ(o->WriteMetric(pts, 32), -3);
    EXPECT_EQ(o->WriteSem(sem, 3), -2);
    EXPECT_EQ(o->UpdateRecord(), -3);
    EXPECT_EQ(o->SetRecordActive(0), -2);
    EXPECT_EQ(o->SaveMetric(), -1);
    EXPECT_EQ(sh.Files(), original);
}

TEST(WriteThrough, DamagedFiles) {
    struct Case {
        const char* name;
        long recordsSize;  // the records file cut to this size
    } cases[] = {{"header cut", 100}, {"half record", 9 * 120 + 60}, {"empty", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet sh("wt_damaged");
        auto s = ReadAll(sh.files.Records);
        s.resize(size_t(c.recordsSize));
        fixtures::WriteAll(sh.files.Records, s);
        const auto original = sh.Files();
        const double pts[4] = {1, 2, 3, 4};
        EXPECT_EQ(sh.NewObj()->WriteNew(pts, 32, "9:x", 3), -1);
        EXPECT_LT(sh.Obj(9)->WriteMetric(pts, 32), 0);
        EXPECT_EQ(sh.Files(), original);  // nothing lost, nothing appended
    }
}

// Offsets and lengths from a damaged record never make a reader run past the file or
// allocate for what is not there.
TEST(WriteThrough, CorruptOffsetsAndLengths) {
    Sheet sh("wt_corrupt");
    const long metricPoints = SizeOf(sh.files.Metric) / 16;
    struct Case {
        const char* name;
        uint32_t metricOffset, metricLength, semOffset, semLength;
        long maxLoaded;
    } cases[] = {
        // a long block is read point by point as far as the file goes
        {"huge lengths", 0, 0xFFFFFFF0u, 0, 0xFFFFFFFCu, metricPoints},
        {"offsets past the end", 1u << 30, 32, 1u << 30, 8, 0},
        {"block runs past the end", uint32_t(SizeOf(sh.files.Metric) - 16), 32,
         uint32_t(SizeOf(sh.files.Semantics) - 4), 8, 0},
    };
    TVObj* o = sh.Obj(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        o->MetricOffset = c.metricOffset;
        o->MetricLength = c.metricLength;
        o->SemOffset = c.semOffset;
        o->SemLength = c.semLength;
        std::vector<unsigned char> buf(64);
        EXPECT_EQ(o->ReadMetric(buf.data(), 0), 0);
        EXPECT_LE(o->LoadMetric(), c.maxLoaded);
        std::string text = "kept?";
        EXPECT_EQ(o->ReadSem(text), 0);
        EXPECT_TRUE(text.empty());
    }
}

TEST(WriteThrough, WriteToFilesCopiesIntoAnotherSet) {
    Sheet source("wt_copy_src");
    fixtures::ScratchDir tmp("wt_copy_dst");
    fixtures::F20SSheetSpec empty;
    empty.Folder = tmp.Path();
    empty.BaseName = "U0001";
    empty.Suffix = "vc";
    const auto dst = fixtures::WriteF20SSheet(empty);
    FILE* s = OpenMapFile(dst.Passport, "s", "r");
    FILE* m = OpenMapFile(dst.Passport, "m", "r");
    FILE* h = OpenMapFile(dst.Passport, "h", "r");
    ASSERT_TRUE(s && m && h);

    TVObj* o = source.Obj(4);
    ASSERT_EQ(o->LoadMetric(), 5);
    std::vector<double> xy(10);
    o->GetPoints(xy.data());
    std::string sem;
    o->ReadSem(sem);
    EXPECT_EQ(o->WriteToFiles(xy.data(), 80, sem, int(sem.size()), s, m, h), 1);

    TF20SHeader hd;
    ASSERT_EQ(hd.Read(s), 1);
    EXPECT_EQ(hd.LastNumber, 1);
    EXPECT_EQ(hd.RecordsSize, 240);
    EXPECT_EQ(hd.MetricSize, 80);
    EXPECT_EQ(hd.SemanticsSize, int32_t(sem.size()));
    TF20SObjRec rec;
    ASSERT_EQ(rec.ReadAt(s, 1), 1);
    EXPECT_EQ(rec.Number, 1);  // the position in this set
    EXPECT_EQ(rec.Code, 71111000u);
    EXPECT_EQ(rec.MetricOffset, 0u);
    // The object stays an object of its own map: number, offsets and points.
    EXPECT_EQ(o->Number, 4);
    EXPECT_EQ(o->MetricOffset, source.Record(4).MetricOffset);
    EXPECT_EQ(o->SemOffset, source.Record(4).SemOffset);
    EXPECT_EQ(o->LoadMetric(), 5);
    EXPECT_EQ(o->At(2)->X, xy[4]);
    std::fclose(s);
    std::fclose(m);
    std::fclose(h);

    EXPECT_EQ(o->WriteToFiles(xy.data(), 80, sem, int(sem.size()), nullptr, nullptr, nullptr), -1);
}

}  // namespace

}  // namespace test_writethrough_cases
