// Which sets the program's maps hold, and whether a map is up to date with its set: one
// set by any of its names, a write making every other holder out of date, what may be
// written over a held set, and a load that finds its set held by another map.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/f20sfixture.h"
#include "model/errortext.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tf20sheader.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"
#include "model/tsethold.h"
#include "support/classifierstore.h"
#include "support/secondcopy.h"

namespace test_setholds_cases {

namespace {

using fixtures::ScratchDir;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

TResFStore& Store() {
    static classifierstore::LoadedClassifier classifier("setholds_classifier");
    return *classifier.store;
}

fixtures::F20SSheetFiles WriteSheet(const std::string& folder, const std::string& base,
                                    bool upperCase = false) {
    fixtures::F20SSheetSpec spec = fixtures::SampleSheet(folder, base, 0, 0);
    spec.UpperCaseExtension = upperCase;
    return fixtures::WriteF20SSheet(spec);
}

// The region of the passport `rag` read as a load reads it.
std::unique_ptr<TReg> LoadedRegion(const std::string& rag) {
    FILE* f = std::fopen(rag.c_str(), "rb");
    auto region = std::make_unique<TReg>(f, &Store(), rag);
    std::fclose(f);
    region->PassportFile = nullptr;
    int result = 0;
    EXPECT_EQ(LoadRegion(TLoadHost(), region.get(), rag, &Store(), result), region.get());
    return region;
}

double MeridianOf(const std::string& records) {
    TF20SHeader header;
    header.FromBytes(fixtures::ReadAll(records).data());
    return header.AxialMeridian;
}

}  // namespace

// Every member of a set, in every spelling that reaches its files, names one set; other
// sets, and names of no set, are others.
TEST(SetHolds, OneSetByAnyOfItsNames) {
    ScratchDir dir("setholds_names");
    const auto a = WriteSheet(dir.Path(), "N3701");
    const auto b = WriteSheet(dir.Path(), "N3702");
    const auto copied = WriteSheet(dir.Path(), "N3703", true);  // N3703.P06, N3703.S06 ...
    std::filesystem::create_directory_symlink(dir.Path(), dir.Path() + "/link");
    std::filesystem::create_directory(dir.Path() + "/other");
    for (const std::string* f : {&a.Passport, &a.Records, &a.Metric, &a.Semantics})
        std::filesystem::create_hard_link(*f, dir.Path() + "/other/" + std::filesystem::path(*f).filename().string());
    const std::string key = TSetHold::KeyOf(a.Passport);
    ASSERT_FALSE(key.empty());
    struct Case {
        const char* name;
        std::string path;
        bool same;
    } cases[] = {
        {"the passport", a.Passport, true},
        {"the records file", a.Records, true},
        {"the metric file", a.Metric, true},
        {"through a linked folder", dir.Path() + "/link/N3701.p06", true},
        {"through a dotted path", dir.Path() + "/./N3701.p06", true},
        {"through hard links in another folder", dir.Path() + "/other/N3701.p06", true},
        {"another sheet", b.Passport, false},
        {"no set yet", dir.Path() + "/new.ppc", false},
    };
    for (const Case& c : cases) EXPECT_EQ(TSetHold::KeyOf(c.path) == key, c.same) << c.name;
    // A set copied from Windows: its lower-case name finds the upper-case files.
    EXPECT_EQ(TSetHold::KeyOf(dir.Path() + "/N3703.p06"), TSetHold::KeyOf(copied.Records));
    EXPECT_EQ(TSetHold::KeyOf(""), "");
}

// Holds count while they live; a write through one makes every other one out of date,
// a hold taken after it is up to date, and what may be written over the set follows.
TEST(SetHolds, AWriteLeavesEveryOtherHolderBehind) {
    ScratchDir dir("setholds_writes");
    const auto sheet = WriteSheet(dir.Path(), "N3701");
    const std::string other = WriteSheet(dir.Path(), "N3702").Passport;
    EXPECT_EQ(TSetHold::Holders(sheet.Passport), 0);
    EXPECT_EQ(TSetHold::RefuseReplacing(sheet.Passport, nullptr), 0) << "nobody holds it";

    auto a = TSetHold::Take(sheet.Passport);
    auto b = TSetHold::Take(sheet.Records);
    auto elsewhere = TSetHold::Take(other);
    ASSERT_TRUE(a && b && elsewhere);
    EXPECT_EQ(TSetHold::Holders(sheet.Passport), 2);
    EXPECT_EQ(a->RefuseRewrite(), kErrMapHeldElsewhere);
    EXPECT_TRUE(a->UpToDate());
    EXPECT_TRUE(b->UpToDate());

    a->NoteWrite();
    EXPECT_TRUE(a->UpToDate());
    EXPECT_FALSE(b->UpToDate());
    EXPECT_TRUE(elsewhere->UpToDate()) << "another set is not touched";
    auto c = TSetHold::Take(sheet.Passport);
    EXPECT_TRUE(c->UpToDate()) << "read after the write";

    // While other maps show the set, nobody writes it whole, its up-to-date holder
    // included: their picture of the set would no longer be that of the files.
    struct Case {
        const char* name;
        const TSetHold* own;
        int refused;
    } cases[] = {
        {"by its holder, up to date", a.get(), kErrMapHeldElsewhere},
        {"by a holder behind", b.get(), kErrMapHeldElsewhere},
        {"by the holder of another set", elsewhere.get(), kErrMapHeldElsewhere},
        {"by a writer holding nothing", nullptr, kErrMapHeldElsewhere},
    };
    for (const Case& k : cases)
        EXPECT_EQ(TSetHold::RefuseReplacing(sheet.Metric, k.own), k.refused) << k.name;
    {
        int refused = 0;
        EXPECT_FALSE(TSetHold::BeginReplacing(sheet.Records, a.get(), &refused));
        EXPECT_EQ(refused, kErrMapHeldElsewhere);
    }

    // Its sole holder writes it whole while up to date, and not once behind.
    c.reset();
    EXPECT_EQ(TSetHold::RefuseReplacing(sheet.Metric, b.get()), kErrMapHeldElsewhere);
    a.reset();
    EXPECT_EQ(TSetHold::RefuseReplacing(sheet.Metric, b.get()), kErrMapChangedElsewhere) << "behind";
    b.reset();
    a = TSetHold::Take(sheet.Passport);
    EXPECT_EQ(TSetHold::RefuseReplacing(sheet.Metric, a.get()), 0);
    {
        int refused = -1;
        auto rewrite = TSetHold::BeginReplacing(sheet.Records, a.get(), &refused);
        ASSERT_TRUE(rewrite);
        EXPECT_EQ(refused, 0);
        rewrite->Done();
    }
    EXPECT_TRUE(a->UpToDate());
    EXPECT_EQ(TSetHold::Holders(sheet.Passport), 1);
    a.reset();
    EXPECT_EQ(TSetHold::Holders(sheet.Passport), 0);
    EXPECT_EQ(TSetHold::RefuseReplacing(sheet.Passport, nullptr), 0);
}

// Two maps of one sheet read from its files: the first to write goes on writing, the
// other refuses every write with the reason, before a byte is written; a map that read
// the set after the write is up to date. A write by an up-to-date map while another map
// reads the set (a load on its own thread) leaves that one behind too.
TEST(SetHolds, MapsOfOneSetWriteOnlyWhileUpToDate) {
    ScratchDir dir("setholds_maps");
    const auto sheet = WriteSheet(dir.Path(), "N3701");
    auto load = [&] {
        int result = 0;
        std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost(), sheet.Passport, &Store(), result));
        EXPECT_EQ(result, 1);
        return map;
    };
    auto a = load();
    auto b = load();
    ASSERT_TRUE(a && b && a->Hold && b->Hold);
    EXPECT_EQ(a->WriteRefusal(), 0);
    EXPECT_EQ(b->WriteRefusal(), 0);

    {
        TSetWrite write(a.get());
        ASSERT_EQ(write.Refused(), 0);
        // A load that takes the set while the write is under way: behind once it ends.
        auto reading = TSetHold::Take(sheet.Passport);
        EXPECT_FALSE(b->Hold->UpToDate());
        a->EndWrite();
        EXPECT_FALSE(reading->UpToDate());
    }
    EXPECT_EQ(a->WriteRefusal(), 0);
    EXPECT_EQ(b->WriteRefusal(), kErrMapChangedElsewhere);
    EXPECT_EQ(b->BeginWrite(), kErrMapChangedElsewhere);
    auto c = load();
    EXPECT_EQ(c->WriteRefusal(), 0);

    // A map that lives in memory writes no file: it is never behind for that.
    b->StorageFlags = kMemoryOnlyFlags;
    EXPECT_EQ(b->WriteRefusal(), 0);
}

// A region whose sheet another map holds shows that sheet carried to its meridian in
// memory and leaves its files as they are; the sheet refuses edits saying why. With the
// sheet let go, the region carries it on disk.
TEST(SetHolds, ARegionDoesNotCarryASheetAnotherMapHolds) {
    ScratchDir dir("setholds_carry");
    const fixtures::TwoSheetRegion r = fixtures::WriteTwoSheetRegion(dir.Path() + "/maps", 42.0);
    const fixtures::F20SSheetFiles& files = r.sheets[0];
    const std::string& rag = r.rag;

    auto loadRegion = [&] { return LoadedRegion(rag); };
    int result = 0;
    std::unique_ptr<TF20Map> alone(LoadSheet(TLoadHost(), files.Passport, &Store(), result));
    ASSERT_TRUE(alone);
    const auto records = fixtures::ReadAll(files.Records);
    const auto metric = fixtures::ReadAll(files.Metric);
    {
        auto region = loadRegion();
        auto* sheet = dynamic_cast<TF20Map*>(region->At(0));
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->ReadOnly);
        EXPECT_EQ(sheet->WriteRefusal(), kErrCarriedWhileHeldElsewhere);
        EXPECT_EQ(fixtures::ReadAll(files.Records), records);
        EXPECT_EQ(fixtures::ReadAll(files.Metric), metric);
        EXPECT_EQ(alone->WriteRefusal(), 0) << "the sheet's own map goes on writing";
    }
    alone.reset();
    auto region = loadRegion();
    auto* sheet = dynamic_cast<TF20Map*>(region->At(0));
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->ReadOnly);
    EXPECT_EQ(sheet->WriteRefusal(), 0);
    EXPECT_DOUBLE_EQ(MeridianOf(files.Records), 42.0 * kDeg);
}

// One region passport and its sheets reached through two folders, the second of hard
// links to the first's files: one set. A write through either map leaves the other
// behind; that one refuses, writes nothing and the first one's write stays.
TEST(SetHolds, HardLinksOfASetAreOneSet) {
    ScratchDir dir("setholds_links");
    const auto sheet = WriteSheet(dir.Path(), "N3701");
    int result = 0;
    // Opened once before it is linked, as a set in use is: the first opening writes the
    // styles into a new records file.
    delete LoadSheet(TLoadHost(), sheet.Passport, &Store(), result);
    std::filesystem::create_directory(dir.Path() + "/other");
    for (const std::string* f : {&sheet.Passport, &sheet.Records, &sheet.Metric, &sheet.Semantics})
        std::filesystem::create_hard_link(*f,
                                          dir.Path() + "/other/" + std::filesystem::path(*f).filename().string());
    std::unique_ptr<TF20Map> a(LoadSheet(TLoadHost(), sheet.Passport, &Store(), result));
    std::unique_ptr<TF20Map> b(LoadSheet(TLoadHost(), dir.Path() + "/other/N3701.p06", &Store(), result));
    ASSERT_TRUE(a && b && a->Hold && b->Hold);
    EXPECT_EQ(TSetHold::Holders(sheet.Passport), 2);
    {
        TSetWrite write(a.get());
        ASSERT_EQ(write.Refused(), 0);
    }
    EXPECT_EQ(b->WriteRefusal(), kErrMapChangedElsewhere);
    TSetWrite refused(b.get());
    EXPECT_EQ(refused.Refused(), kErrMapChangedElsewhere);
}

// Two copies of the program on one set: the holds of each are locks the other sees.
// - A set another copy holds is neither carried by a region nor written whole.
// - An edit by the other copy leaves this copy's map behind: it refuses its own edit
//   with the reason and writes nothing.
// - A copy that dies keeps nothing: the set is free at once.
TEST(SetHoldsAcrossCopies, ASetAnotherCopyHoldsIsNotRewrittenAndItsEditsAreSeen) {
    ScratchDir dir("setholds_copies");
    const fixtures::TwoSheetRegion r = fixtures::WriteTwoSheetRegion(dir.Path() + "/maps", 42.0);
    const fixtures::F20SSheetFiles& files = r.sheets[0];
    const QString sheet = QString::fromStdString(files.Passport);
    SecondCopy other;
    ASSERT_TRUE(other.Started());
    ASSERT_EQ(other.Open(sheet).front(), QStringLiteral("opened 1 1"));

    EXPECT_EQ(TSetHold::RefuseReplacing(files.Passport, nullptr), kErrMapHeldByOtherProgram);
    int refused = 0;
    EXPECT_EQ(TSetHold::BeginReplacing(files.Records, nullptr, &refused), nullptr);
    EXPECT_EQ(refused, kErrMapHeldByOtherProgram);

    const auto records = fixtures::ReadAll(files.Records);
    const auto metric = fixtures::ReadAll(files.Metric);
    auto loadRegion = [&] { return LoadedRegion(r.rag); };
    {
        auto region = loadRegion();
        auto* carried = dynamic_cast<TF20Map*>(region->At(0));
        ASSERT_NE(carried, nullptr);
        EXPECT_TRUE(carried->ReadOnly);
        EXPECT_EQ(carried->WriteRefusal(), kErrCarriedWhileHeldByOtherProgram);
        EXPECT_EQ(fixtures::ReadAll(files.Records), records);
        EXPECT_EQ(fixtures::ReadAll(files.Metric), metric);
        EXPECT_DOUBLE_EQ(MeridianOf(files.Records), 39.0 * kDeg);
    }

    // Both copies hold the sheet; the other one moves an object.
    int result = 0;
    std::unique_ptr<TF20Map> mine(LoadSheet(TLoadHost(), files.Passport, &Store(), result));
    ASSERT_TRUE(mine && mine->Hold);
    EXPECT_EQ(mine->WriteRefusal(), 0);
    EXPECT_EQ(other.Send(QStringLiteral("move 0 1 25 0")), QStringLiteral("result 1"));
    EXPECT_EQ(mine->WriteRefusal(), kErrMapChangedByOtherProgram);
    const auto afterOther = fixtures::ReadAll(files.Records);
    {
        TSetWrite write(mine.get());
        EXPECT_EQ(write.Refused(), kErrMapChangedByOtherProgram);
    }
    EXPECT_EQ(fixtures::ReadAll(files.Records), afterOther);
    // And the other way round: this copy's edit leaves the other one behind.
    std::unique_ptr<TF20Map> fresh(LoadSheet(TLoadHost(), files.Passport, &Store(), result));
    mine.reset();
    ASSERT_TRUE(fresh);
    TVObj* first = nullptr;
    for (int i = 0; !first && i < fresh->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(fresh->At(i)))
            for (int k = 0; !first && k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && o->Number == 1) first = o;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->SetRecordActive(1), 1);
    EXPECT_EQ(other.Send(QStringLiteral("move 0 1 25 0")),
              QStringLiteral("result %1").arg(kErrMapChangedByOtherProgram));

    // Killed, the other copy holds nothing: the region carries the sheet once this copy
    // lets it go too.
    other.Kill();
    EXPECT_EQ(TSetHold::RefuseReplacing(files.Passport, fresh->Hold.get()), 0);
    fresh.reset();
    EXPECT_EQ(TSetHold::RefuseReplacing(files.Passport, nullptr), 0);
    auto region = loadRegion();
    auto* carried = dynamic_cast<TF20Map*>(region->At(0));
    ASSERT_NE(carried, nullptr);
    EXPECT_FALSE(carried->ReadOnly);
    EXPECT_DOUBLE_EQ(MeridianOf(files.Records), 42.0 * kDeg);
}

// A copy that carries a region's sheet holds the set from before the new records file
// takes its name: a copy opening the sheet meanwhile reads the carried set, whole.
TEST(SetHoldsAcrossCopies, ACarryByAnotherCopyIsSeenWhole) {
    ScratchDir dir("setholds_carry_copies");
    const fixtures::TwoSheetRegion r = fixtures::WriteTwoSheetRegion(dir.Path() + "/maps", 42.0);
    SecondCopy other;
    ASSERT_TRUE(other.Started());
    const QStringList opened = other.Open(QString::fromStdString(r.rag));
    ASSERT_EQ(opened.size(), 3) << opened.join('|').toStdString();
    EXPECT_EQ(opened[1], QStringLiteral("sheet 0 0 0"));
    EXPECT_DOUBLE_EQ(MeridianOf(r.sheets[0].Records), 42.0 * kDeg);
    // The sheet alone in this copy: on the carried meridian, up to date, but not carried
    // back nor rewritten while the other copy holds it.
    int result = 0;
    std::unique_ptr<TF20Map> sheet(LoadSheet(TLoadHost(), r.sheets[0].Passport, &Store(), result));
    ASSERT_TRUE(sheet && sheet->Hold);
    EXPECT_EQ(sheet->WriteRefusal(), 0);
    EXPECT_EQ(sheet->Hold->RefuseRewrite(), kErrMapHeldByOtherProgram);
}

}  // namespace test_setholds_cases
