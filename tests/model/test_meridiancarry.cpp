// Carrying a sheet to its region's axial meridian, and the other writes of a load, all or
// nothing: a write that fails after any number of bytes leaves the set byte for byte as
// it was and says which file could not be written; a load killed at any write leaves the
// old set or the whole carried one, and the next load carries it once; a load report
// the disk has no room for is told.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "fixtures/shownobjects.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/limitedstream.h"
#include "model/loadmap.h"
#include "model/replacedfile.h"
#include "model/tf20map.h"
#include "model/tf20sheader.h"
#include "model/tfilef20s_v6.h"
#include "model/tpasportreg0.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "support/classifierstore.h"

namespace test_meridiancarry_cases {

namespace {

using fixtures::F20SSheetSpec;
using fixtures::ReadAll;
using fixtures::ScratchDir;

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kRegionMeridian = 42 * kDeg;

TResFStore& Store() {
    static classifierstore::LoadedClassifier classifier("carry_classifier");
    return *classifier.store;
}

using Files = std::map<std::string, std::vector<unsigned char>>;

// Every file of a folder, byte for byte; the load report only when asked for.
Files Snapshot(const std::string& folder, bool withReport = false) {
    Files out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename();
        if (e.is_regular_file() && (withReport || name != "report_load.txt")) out[name] = ReadAll(e.path());
    }
    return out;
}

TF20SHeader HeaderOf(const std::string& records) {
    const auto bytes = ReadAll(records);
    TF20SHeader h;
    if (bytes.size() >= 120) h.FromBytes(bytes.data());
    return h;
}

using fixtures::Shown;
using fixtures::ShownOf;

// Counts the bytes the writes of a load put down while it lives.
struct CountedWrites {
    CountedWrites() {
        SetFileWriteLimitForTest([this](long long n) {
            calls.push_back(n);
            return n;
        });
    }
    ~CountedWrites() { SetFileWriteLimitForTest({}); }
    long long Total() const {
        long long t = 0;
        for (long long n : calls) t += n;
        return t;
    }
    std::vector<long long> calls;
};

QString NoSpace() { return QString::fromLocal8Bit(std::strerror(ENOSPC)); }

// A sheet on 39 degrees, read alone by a reader without a log as a region on
// `meridian` reads it: only the writes into its set pass the limit.
struct SheetRead {
    SheetRead(const std::string& passport, double meridian) {
        map = std::make_unique<TF20Map>();
        open = reader.Open(passport, *map);
        if (open < 0) return;
        map->ReadCoordSystem();
        map->Store = &Store();
        map->FileName = passport;
        result = reader.ReadMap(passport, *map, &meridian, false);
        map->CloseFiles(true, false, false);
    }
    TFileF20S_v6 reader;
    std::unique_ptr<TF20Map> map;
    int open = 0;
    int result = 0;
};

F20SSheetSpec SheetSpec(const std::string& folder, uint8_t inUse) {
    F20SSheetSpec spec = fixtures::SampleSheet(folder, "N3701", 10000, 6100000);
    spec.InUse = inUse;
    return spec;
}

// A write that fails after any number of bytes leaves the set as it was, nothing
// beside it, and names the file; the next load does the whole work once.
TEST(MeridianCarry, AFailedWriteLeavesTheSetAsItWas) {
    struct Case {
        const char* name;
        uint8_t inUse;
        double meridian;
    } cases[] = {
        {"carried and styled", 0, kRegionMeridian},
        {"carried, styled before", 1, kRegionMeridian},
        {"styled only", 0, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The set as a load that can write leaves it.
        ScratchDir clean("carry_clean");
        const auto cleanFiles = fixtures::WriteF20SSheet(SheetSpec(clean.Path(), c.inUse));
        const long metricBefore = fixtures::SizeOf(cleanFiles.Metric);
        long long total = 0;
        {
            CountedWrites counted;
            SheetRead r(cleanFiles.Passport, c.meridian);
            ASSERT_EQ(r.result, 9);
            total = counted.Total();
        }
        const Files carried = Snapshot(clean.Path());
        const long tail = fixtures::SizeOf(cleanFiles.Metric) - metricBefore;
        EXPECT_EQ(tail > 0, c.meridian > 0);
        EXPECT_EQ(HeaderOf(cleanFiles.Records).MetricSize, fixtures::SizeOf(cleanFiles.Metric));
        ASSERT_GT(total, tail);

        // Every budget of the first bytes, an even spread of the rest, and both sides of
        // where the carried blocks end and the records begin.
        std::vector<long long> budgets;
        for (long long b = 0; b < 32; ++b) budgets.push_back(b);
        for (int k = 0; k < 48; ++k) budgets.push_back(32 + (total - 32) * k / 48);
        for (const long long b : {(long long)tail - 1, (long long)tail, (long long)tail + 1, total - 1})
            if (b >= 0) budgets.push_back(b);
        std::sort(budgets.begin(), budgets.end());
        budgets.erase(std::unique(budgets.begin(), budgets.end()), budgets.end());

        ScratchDir dir("carry_cut");
        for (const long long budget : budgets) {
            SCOPED_TRACE(budget);
            const auto files = fixtures::WriteF20SSheet(SheetSpec(dir.Path(), c.inUse));
            const Files before = Snapshot(dir.Path());
            SetFileWriteLimitForTest(FailAfterBytes(budget));
            SheetRead r(files.Passport, c.meridian);
            SetFileWriteLimitForTest({});
            EXPECT_EQ(r.result, kErrWriteFile);
            const std::string failed = budget < tail ? files.Metric : files.Records;
            EXPECT_EQ(r.reader.WriteFailures(), QStringList{WriteFailureText(QString::fromStdString(failed), NoSpace())});
            r.map.reset();
            ASSERT_EQ(Snapshot(dir.Path()), before);

            SheetRead again(files.Passport, c.meridian);
            EXPECT_EQ(again.result, 9);
            EXPECT_TRUE(again.reader.WriteFailures().isEmpty());
            again.map.reset();
            ASSERT_EQ(Snapshot(dir.Path()), carried);
        }
    }
}

// A folder whose files can be written but which takes no new file (its permissions):
// no records file can be put in place whole there. A carry is then made in memory only
// and the sheet shown read-only, its set untouched; styles alone go in place, as before.
TEST(MeridianCarry, AFolderThatTakesNoNewFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    struct Case {
        const char* name;
        double meridian;
        bool readOnly;
        bool filesKept;
    } cases[] = {
        {"carried", kRegionMeridian, true, true},
        {"styled only", -1.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir clean("carry_folder_clean");
        const auto cleanFiles = fixtures::WriteF20SSheet(SheetSpec(clean.Path(), 0));
        Shown expected;
        {
            SheetRead r(cleanFiles.Passport, c.meridian);
            ASSERT_EQ(r.result, 9);
            expected = ShownOf(*r.map);
        }
        ScratchDir dir("carry_folder");
        const auto files = fixtures::WriteF20SSheet(SheetSpec(dir.Path(), 0));
        const Files before = Snapshot(dir.Path());
        ::chmod(dir.Path().c_str(), 0555);
        {
            SheetRead r(files.Passport, c.meridian);
            EXPECT_EQ(r.result, 9);
            EXPECT_EQ(r.map->ReadOnly, c.readOnly);
            EXPECT_TRUE(r.reader.WriteFailures().isEmpty());
            EXPECT_EQ(ShownOf(*r.map), expected);
        }
        ::chmod(dir.Path().c_str(), 0755);
        EXPECT_EQ(Snapshot(dir.Path()), c.filesKept ? before : Snapshot(clean.Path()));
    }
}

// The records file put in place of the old one keeps its permissions and, where the
// loader may give it, its owner.
TEST(MeridianCarry, TheNewRecordsFileKeepsPermissionsAndOwner) {
    ScratchDir dir("carry_owner");
    const auto files = fixtures::WriteF20SSheet(SheetSpec(dir.Path(), 0));
    ::chmod(files.Records.c_str(), 0640);
    const bool root = ::geteuid() == 0;
    if (root) ASSERT_EQ(::chown(files.Records.c_str(), 65534, 65534), 0);
    struct stat before {};
    ASSERT_EQ(::stat(files.Records.c_str(), &before), 0);
    const auto records = ReadAll(files.Records);

    SheetRead r(files.Passport, kRegionMeridian);
    ASSERT_EQ(r.result, 9);
    ASSERT_NE(ReadAll(files.Records), records);  // replaced
    struct stat after {};
    ASSERT_EQ(::stat(files.Records.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
}

// Two sheets on 39 degrees in a region on 42.
struct TwoZoneRegion {
    explicit TwoZoneRegion(const std::string& tag) : dir(tag) {
        std::vector<F20SSheetSpec> specs;
        for (int i = 0; i < 2; ++i) {
            F20SSheetSpec s = fixtures::SampleSheet(dir.Path(), "N37" + std::to_string(10 + i), 0, 0, 55.0,
                                                    37.0 + 0.125 * i);
            s.OriginX = 10000.0 * i;
            specs.push_back(s);
            sheets.push_back(fixtures::WriteF20SSheet(s));
        }
        rag = dir.Path() + "/region.rag";
        fixtures::WriteRegionPassport(rag, specs);
        auto bytes = ReadAll(rag);
        TPasportReg0 record;
        record.FromBytes(bytes.data());
        record.AxialMeridian = kRegionMeridian;
        record.ToBytes(bytes.data());
        fixtures::WriteAll(rag, bytes);
    }
    std::unique_ptr<TReg> Load(int& result, QStringList* unwritten = nullptr) {
        FILE* f = std::fopen(rag.c_str(), "rb");
        auto region = std::make_unique<TReg>(f, &Store(), rag);
        std::fclose(f);
        region->PassportFile = nullptr;
        TLoadHost host;
        host.Threads = 1;
        std::mutex lock;
        host.Unwritten = [&](const QString& text) {
            std::lock_guard<std::mutex> guard(lock);
            if (unwritten) *unwritten << text;
        };
        if (LoadRegion(host, region.get(), rag, &Store(), result) != region.get()) return nullptr;
        return region;
    }
    ScratchDir dir;
    std::vector<fixtures::F20SSheetFiles> sheets;
    std::string rag;
};

// A load killed before any of its writes (the report's lines, the carried blocks, the
// new records files) leaves each sheet on its old meridian or wholly on the region's:
// the next load shows every object where a clean carry puts it, and the one after
// changes nothing.
TEST(MeridianCarry, AKilledLoadLeavesTheOldSetOrTheCarriedOne) {
    TwoZoneRegion reference("carry_kill_reference");
    int result = 0;
    std::vector<Shown> expected;
    std::vector<long long> calls;
    {
        CountedWrites counted;
        std::unique_ptr<TReg> region = reference.Load(result);
        ASSERT_NE(region, nullptr);
        for (int i = 0; i < region->Size(); ++i) expected.push_back(ShownOf(*static_cast<TF20Map*>(region->At(i))));
        calls = counted.calls;
    }
    ASSERT_EQ(expected.size(), 2u);
    ASSERT_GT(calls.size(), 10u);


    for (std::size_t killAt = 0; killAt < calls.size(); ++killAt) {
        SCOPED_TRACE(killAt);
        TwoZoneRegion r("carry_kill");
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Killed as the write `killAt` is about to begin, as a power cut or a kill
            // takes the program.
            std::size_t seen = 0;
            SetFileWriteLimitForTest([&seen, killAt](long long n) {
                if (seen++ == killAt) ::raise(SIGKILL);
                return n;
            });
            int childResult = 0;
            r.Load(childResult);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        std::unique_ptr<TReg> region = r.Load(result);
        ASSERT_NE(region, nullptr);
        ASSERT_EQ(region->Size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(ShownOf(*static_cast<TF20Map*>(region->At(i))), expected[std::size_t(i)]) << i;
            const TF20SHeader header = HeaderOf(r.sheets[std::size_t(i)].Records);
            EXPECT_EQ(header.AxialMeridian, kRegionMeridian);
            EXPECT_EQ(header.MetricSize, fixtures::SizeOf(r.sheets[std::size_t(i)].Metric));
        }
        region.reset();
        const Files once = Snapshot(r.dir.Path());
        ASSERT_NE(r.Load(result), nullptr);
        EXPECT_EQ(Snapshot(r.dir.Path()), once);
    }
}

// A load report the disk has no room for is told by its path, as is a set the load
// could not write; a region whose sheets need no writing still opens.
TEST(MeridianCarry, AReportWithoutRoomIsTold) {
    TwoZoneRegion r("carry_report");
    int result = 0;
    ASSERT_NE(r.Load(result), nullptr);  // carried and styled: nothing more to write
    const Files sheets = Snapshot(r.dir.Path());
    const QString report = QString::fromStdString(r.dir.Path() + "/report_load.txt");

    struct Case {
        const char* name;
        bool region;
    } cases[] = {{"region", true}, {"sheet", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reportBefore = ReadAll(report.toStdString());
        QStringList unwritten;
        SetFileWriteLimitForTest(FailAfterBytes(0));
        if (c.region) {
            EXPECT_NE(r.Load(result, &unwritten), nullptr);
        } else {
            TLoadHost host;
            host.Unwritten = [&](const QString& text) { unwritten << text; };
            std::unique_ptr<TF20Map> map(LoadSheet(host, r.sheets[0].Passport, &Store(), result));
            EXPECT_NE(map, nullptr);
        }
        SetFileWriteLimitForTest({});
        EXPECT_EQ(result, 1);
        EXPECT_EQ(unwritten, QStringList{WriteFailureText(report, NoSpace())});
        EXPECT_EQ(ReadAll(report.toStdString()), reportBefore);
        EXPECT_EQ(Snapshot(r.dir.Path()), sheets);
    }

    // A region whose sheets must be carried: each sheet's set is named too, and the
    // region, left without a sheet, is not loaded.
    TwoZoneRegion fresh("carry_report_fresh");
    const Files before = Snapshot(fresh.dir.Path());
    QStringList unwritten;
    SetFileWriteLimitForTest(FailAfterBytes(0));
    EXPECT_EQ(fresh.Load(result, &unwritten), nullptr);
    SetFileWriteLimitForTest({});
    EXPECT_EQ(result, kErrWriteFile);
    unwritten.sort();
    QStringList want = {WriteFailureText(QString::fromStdString(fresh.dir.Path() + "/report_load.txt"), NoSpace())};
    for (const auto& sheet : fresh.sheets) want << WriteFailureText(QString::fromStdString(sheet.Metric), NoSpace());
    want.sort();
    EXPECT_EQ(unwritten, want);
    EXPECT_EQ(Snapshot(fresh.dir.Path()), before);
}

}  // namespace

}  // namespace test_meridiancarry_cases
