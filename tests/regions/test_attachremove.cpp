// Attaching sheets to a region passport and removing them, with scripted answers; the
// changed passports open in the region loader.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>

#include <QFileInfo>

#include "demodata.h"
#include "fixtures/classifierfixture.h"
#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/loadmap.h"
#include "model/tpasportreg1.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "regionstest.h"
#include "support/classifierstore.h"
#include "support/scriptedprompter.h"

namespace test_attachremove_cases {

namespace {

using fixtures::F20SSheetSpec;
using fixtures::ReadAll;
using fixtures::ScratchDir;
using regionstest::kDeg;
using regionstest::ScriptedMeridian;
using regionstest::ScriptedNames;
using regionstest::ZoneSheet;
using Icon = TUserPrompter::Icon;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The classifier is a function-local static: the first call loads it and later calls share it, so
// the reference stays valid for the rest of the run.
TResFStore& Store() {
    static classifierstore::LoadedClassifier classifier("attach_classifier");
    return *classifier.store;
}

// The number of sheets the loader reads from a passport.
int LoadedSheets(const std::string& rag, TResFStore* store = nullptr) {
    // A null store means the shared classifier; the demo test passes its own store because its
    // region is written with a classifier of its own.
    if (!store) store = &Store();
    FILE* f = std::fopen(rag.c_str(), "rb");
    if (!f) return -1;
    auto region = std::make_unique<TReg>(f, store, rag);
    std::fclose(f);
    // The region was built from f, which is closed by now, so the pointer is cleared before
    // loading and nothing can read through a closed FILE.
    region->PassportFile = nullptr;
    TLoadHost host;
    host.Threads = 1;
    int result = 0;
    // Success is recognised by getting the same region pointer back. A passport that cannot be
    // opened and one that does not load both give -1, which no test expects as a sheet count.
    if (LoadRegion(host, region.get(), rag, store, result) != region.get()) return -1;
    return region->Size();
}

// Decodes the region record from the first 296 bytes of the passport. With fewer bytes the record
// is returned as default-constructed, so callers see its initial fields and get no error.
TPasportReg0 RegionOf(const std::string& rag) {
    TPasportReg0 r;
    const auto bytes = ReadAll(rag);
    if (bytes.size() >= 296) r.FromBytes(bytes.data());
    return r;
}

// Reads the sheet count from the region record, then that many sheet records, numbered from 1.
// Each entry joins the file name and the stored number, as in "N3701.p06#1", so one comparison
// checks names, order and numbering. A record that cannot be read is left out, which makes the
// list shorter than SheetCount.
std::vector<std::string> SheetNames(const std::string& rag) {
    std::vector<std::string> names;
    FILE* f = std::fopen(rag.c_str(), "rb");
    if (!f) return names;
    const TPasportReg0 r = RegionOf(rag);
    for (int i = 1; i <= r.SheetCount; ++i) {
        TPasportReg1 rec;
        if (rec.Read(f, i)) names.push_back(rec.GetFileName() + "#" + std::to_string(rec.Position));
    }
    std::fclose(f);
    return names;
}

// A folder with a region made by the creation dialogue of the given sheets.
struct Region {
    // Writes the sheets into the scratch folder and runs CreateReg over their passports. The
    // prompter and the meridian answer are local, so the tests' own prompters start without any
    // messages from the creation.
    Region(const std::string& tag, const std::vector<F20SSheetSpec>& sheets,
           const std::string& ragName = "region.rag")
        : dir(tag), rag(dir.Path() + "/" + ragName), settings(dir.Path() + "/SetParam.ini") {
        QStringList chosen;
        // Each spec is taken by value because its folder is known only here, once the scratch
        // directory exists.
        for (F20SSheetSpec s : sheets) {
            s.Folder = dir.Path();
            chosen << Q(fixtures::WriteF20SSheet(s).Passport);
        }
        TScriptedPrompter user;
        ScriptedMeridian meridian;
        user.nameLists.push_back(chosen);
        user.names.push_back(Q(rag));
        TCreatPasportReg worker(Q(settings), &user, &meridian);
        worker.CreateReg();
    }
    // Puts a sheet's files in the folder without adding it to the region, and returns the path of
    // its records file. Sheets added later therefore appear as .s06 names, while those of the
    // creation, chosen by passport, appear as .p06.
    std::string Write(F20SSheetSpec s) {
        s.Folder = dir.Path();
        return fixtures::WriteF20SSheet(s).Records;
    }
    // Runs one operation with the passport chosen and the names answered.
    int Attach(ScriptedNames& names, TScriptedPrompter& user, long long writeLimit = -1) {
        // The queued name answers the question for the region passport; the sheets to attach come
        // from the names script.
        user.names.push_back(Q(rag));
        TCreatPasportReg worker(Q(settings), &user, nullptr, &names);
        // The limit has to be set before the operation starts. With the default of -1 the
        // operations run to completion; a value from 0 up makes writing fail after that many
        // bytes.
        worker.PassportWriteLimit = writeLimit;
        const int rc = worker.AddZapReg();
        // ShowResult is what turns a returned error into a box, so it runs here for the tests to
        // inspect the messages in user as well as the code.
        worker.ShowResult(rc);
        return rc;
    }
    // Mirrors Attach for removal. An empty passport argument means the region's own file; another
    // path lets a test aim the removal at a file that does not exist.
    int Remove(ScriptedNames& names, TScriptedPrompter& user, const std::string& passport = "",
               long long writeLimit = -1) {
        user.names.push_back(Q(passport.empty() ? rag : passport));
        TCreatPasportReg worker(Q(settings), &user, nullptr, &names);
        worker.PassportWriteLimit = writeLimit;
        const int rc = worker.DeleteZapReg();
        worker.ShowResult(rc);
        return rc;
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            out.push_back(e.path().filename());
        // Directory iteration has no defined order, so the names are sorted to make whole-list
        // comparisons repeatable.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Must stay declared before rag and settings: members are initialised in declaration order,
    // and both paths are built from dir.Path().
    ScratchDir dir;
    std::string rag, settings;
};

// The folder is left empty because Region fills it in when the sheet is written. The default
// meridian of 39 degrees is the middle of the six-degree zone from 36 to 42, where most of the
// sheets here lie.
F20SSheetSpec Sheet(const std::string& base, double b0, double l0, double meridian = 39.0) {
    return ZoneSheet("", base, b0, l0, meridian);
}

TEST(AddZapReg, OffersOnlyNewSheetsOfTheFolder) {
    Region r("attach_offer", {Sheet("N3701", 55, 38), Sheet("N3702", 55, 38.125)});
    r.Write(Sheet("N3703", 55, 38.25));
    // Whole user-map sets of both kinds, in either case: no sheets.
    for (const auto& [base, suffix] : {std::pair{"U1", "vc"}, {"T1", "pc"}, {"a", "VC"}, {"T2", "PC"}}) {
        // The sheet itself is well formed and only its name and suffix mark it as a user map, so
        // its absence from the offer must come from the naming.
        F20SSheetSpec user = Sheet(base, 55, 38.25);
        user.Suffix = suffix;
        r.Write(user);
    }
    // A records file without its passport, an SXF source, a Shapefile: no sheets either.
    fixtures::WriteAll(r.dir.Path() + "/alone.s06", {0});
    fixtures::WriteAll(r.dir.Path() + "/source.sxf", {0});
    fixtures::WriteAll(r.dir.Path() + "/roads.shp", {0});
    // A directory whose name ends like a records file: matching on the extension alone would
    // wrongly offer it.
    std::filesystem::create_directories(r.dir.Path() + "/D.s06");
    ScriptedNames names;
    names.apply = false;
    TScriptedPrompter user;
    const auto before = ReadAll(r.rag);
    // Closing the list window is not an error: the operation still returns 1.
    EXPECT_EQ(r.Attach(names, user), 1);
    EXPECT_EQ(names.title, "Выбор файлов для присоединения");
    // Own sheets (N3701.p06 held, N3701.s06 in the folder) are not offered, nor what
    // cannot be added as a sheet; folders are no files.
    EXPECT_EQ(names.offered, (QStringList{"N3703.s06"}));
    EXPECT_EQ(ReadAll(r.rag), before);  // closed: the region record rewritten unchanged
    EXPECT_EQ(user.shown.front().title, "Открыть файл паспорта района");
}

TEST(AddZapReg, EmptyFolderOffersNothing) {
    Region r("attach_empty", {Sheet("N3701", 55, 38)});
    ScriptedNames names;
    TScriptedPrompter user;
    const auto before = ReadAll(r.rag);
    EXPECT_EQ(r.Attach(names, user), 1);
    // The window is still opened when there is nothing to offer, and applying an empty choice
    // succeeds without changing the passport.
    EXPECT_EQ(names.asked, 1);
    EXPECT_TRUE(names.offered.isEmpty());
    EXPECT_EQ(ReadAll(r.rag), before);
}

TEST(AddZapReg, AttachesGrowingTheRegionAndWarnsOfRefusals) {
    Region r("attach_grow", {Sheet("N3701", 55, 38), Sheet("N3702", 55, 38.125)});
    const TPasportReg0 before = RegionOf(r.rag);
    F20SSheetSpec other = Sheet("N3704", 55, 38.5);
    // One differing coordinate system is enough to have this sheet refused, although its files are
    // complete.
    other.CoordSystem = '4';
    r.Write(Sheet("N3703", 55 + 5.0 / 60, 38.25));
    const std::string refused = r.Write(other);
    r.Write(Sheet("N3705", 54 + 55.0 / 60, 37.875));
    ScriptedNames names;
    // The refused sheet and an empty name come before the two good ones, to show that neither
    // stops the loop. The empty name is passed over silently, since exactly one warning is
    // expected below.
    names.choose = {"N3704.s06", "", "N3703.s06", "N3705.s06"};
    TScriptedPrompter user;
    EXPECT_EQ(r.Attach(names, user), 1);
    EXPECT_EQ(user.Texts(Icon::Warning), QStringList{GetErrorText(kErrCoordSystem) + "\n" + Q(refused)});
    EXPECT_EQ(user.shown.back().title, "Сообщение");

    // Numbers are given only to sheets that are really added: N3703 follows as 3 and N3705 as 4,
    // with no gap for the refused N3704.
    EXPECT_EQ(SheetNames(r.rag),
              (std::vector<std::string>{"N3701.p06#1", "N3702.p06#2", "N3703.s06#3", "N3705.s06#4"}));
    const TPasportReg0 after = RegionOf(r.rag);
    EXPECT_EQ(after.SheetCount, 4);
    // Attaching sheets extends the region but must not move its meridian, because the stored
    // rectangle is expressed about it.
    EXPECT_EQ(after.AxialMeridian, before.AxialMeridian);
    // Corners and rectangle only grow: south-west from N3705, north-east from N3703.
    EXPECT_LT(after.Corners[0], before.Corners[0]);
    EXPECT_LT(after.Corners[1], before.Corners[1]);
    EXPECT_GT(after.Corners[4], before.Corners[4]);
    EXPECT_GT(after.Corners[5], before.Corners[5]);
    EXPECT_LT(after.Rect[0], before.Rect[0]);
    EXPECT_LT(after.Rect[1], before.Rect[1]);
    EXPECT_GT(after.Rect[2], before.Rect[2]);
    EXPECT_GT(after.Rect[3], before.Rect[3]);
    EXPECT_EQ(LoadedSheets(r.rag), 4);
}

TEST(AddZapReg, FailuresReachTheUser) {
    Region r("attach_fail", {Sheet("N3701", 55, 38)});
    ScriptedNames names;
    {
        // No passport name is queued, which stands for a cancelled file dialog. The worker still
        // returns an error code, but ShowResult must raise no error box for it.
        TScriptedPrompter user;  // cancelled: nothing shown
        TCreatPasportReg worker(Q(r.settings), &user, nullptr, &names);
        const int rc = worker.AddZapReg();
        worker.ShowResult(rc);
        EXPECT_EQ(rc, kErrOpenFile);
        EXPECT_TRUE(user.Texts(Icon::Critical).isEmpty());
    }
    {
        TScriptedPrompter user;
        EXPECT_EQ(r.Remove(names, user, r.dir.Path() + "/missing.rag"), kErrOpenPassport);
        EXPECT_EQ(user.Texts(Icon::Critical),
                  QStringList{GetErrorText(kErrOpenPassport) + "\n" + Q(r.dir.Path() + "/missing.rag") +
                              "\n" + QString::fromLocal8Bit(std::strerror(ENOENT))});
    }
    {
        // A passport cut inside its region record cannot be read.
        std::vector<unsigned char> cut = ReadAll(r.rag);
        // The first 100 of the 296 bytes keep the genuine beginning of a passport, so the file is
        // recognised as one and fails only when the whole record is read.
        cut.resize(100);
        fixtures::WriteAll(r.dir.Path() + "/cut.rag", cut);
        TScriptedPrompter user;
        user.names.push_back(Q(r.dir.Path() + "/cut.rag"));
        TCreatPasportReg worker(Q(r.settings), &user, nullptr, &names);
        const int rc = worker.AddZapReg();
        worker.ShowResult(rc);
        EXPECT_EQ(rc, kErrReadFile);
        EXPECT_EQ(user.Texts(Icon::Critical), QStringList{GetErrorText(kErrReadFile)});
    }
    {
        // A short file that does not begin as a passport does is none.
        fixtures::WriteAll(r.dir.Path() + "/short.rag", std::vector<unsigned char>(100, 0));
        TScriptedPrompter user;
        user.names.push_back(Q(r.dir.Path() + "/short.rag"));
        TCreatPasportReg worker(Q(r.settings), &user, nullptr, &names);
        const int rc = worker.AddZapReg();
        worker.ShowResult(rc);
        EXPECT_EQ(rc, kErrNotRegion);
        EXPECT_EQ(user.Texts(Icon::Critical),
                  QStringList{GetErrorText(kErrNotRegion) + "\n" + Q(r.dir.Path() + "/short.rag")});
        // A file refused as not being a passport must be left exactly as it was found.
        EXPECT_EQ(ReadAll(r.dir.Path() + "/short.rag"), std::vector<unsigned char>(100, 0));
    }
}

TEST(DeleteZapReg, Cases) {
    struct Case {
        const char* name;
        QStringList remove;
        std::vector<std::string> kept;  // sheet names with their new numbers; empty: passport deleted
    } cases[] = {
        {"one sheet", {"N3702.p06"}, {"N3701.p06#1", "N3703.p06#2"}},
        {"the south-west sheet", {"N3701.p06"}, {"N3702.p06#1", "N3703.p06#2"}},
        {"every sheet", {"N3701.p06", "N3702.p06", "N3703.p06"}, {}},
        {"an unknown name", {"N9999.p06"}, {"N3701.p06#1", "N3702.p06#2", "N3703.p06#3"}},
    };
    // Every case builds a new region, since a removal changes the passport or deletes it
    // altogether.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region r("remove_cases",
                 {Sheet("N3701", 55, 38), Sheet("N3702", 55, 38.125), Sheet("N3703", 55 + 5.0 / 60, 38.125)});
        const TPasportReg0 before = RegionOf(r.rag);
        ScriptedNames names;
        names.choose = c.remove;
        TScriptedPrompter user;
        EXPECT_EQ(r.Remove(names, user), 1);
        EXPECT_EQ(names.title, "Выбор файлов для удаления");
        EXPECT_EQ(names.offered, (QStringList{"N3701.p06", "N3702.p06", "N3703.p06"}));
        EXPECT_TRUE(user.Texts(Icon::Critical).isEmpty());
        EXPECT_FALSE(std::filesystem::exists(r.dir.Path() + "/Wegion.rag"));
        // With no sheets left there is no passport to read, so its absence is the whole check and
        // the remaining expectations are skipped.
        if (c.kept.empty()) {
            EXPECT_FALSE(std::filesystem::exists(r.rag));
            continue;
        }
        // Kept sheets are renumbered from 1 without gaps: after N3702 goes, N3703 changes from 3
        // to 2.
        EXPECT_EQ(SheetNames(r.rag), c.kept);
        const TPasportReg0 after = RegionOf(r.rag);
        EXPECT_EQ(after.AxialMeridian, before.AxialMeridian);
        // Only the western side is checked. Both kept sheets begin at 38.125 instead of 38, while
        // N3702 still starts at latitude 55, so the southern limit has no reason to move.
        if (c.remove.front() == "N3701.p06") {
            // The south-west corner moves east to the kept sheets.
            EXPECT_GT(after.Corners[1], before.Corners[1]);
            EXPECT_GT(after.Rect[0], before.Rect[0]);
        }
        EXPECT_EQ(LoadedSheets(r.rag), int(c.kept.size()));
    }
}

TEST(DeleteZapReg, NothingChosenLeavesThePassport) {
    Region r("remove_nothing", {Sheet("N3701", 55, 38)});
    const auto before = ReadAll(r.rag);
    // The two ways of choosing nothing: closing the window, and applying it with an empty
    // selection. The same region serves both rounds because neither may change it.
    for (bool apply : {false, true}) {
        ScriptedNames names;
        names.apply = apply;
        TScriptedPrompter user;
        EXPECT_EQ(r.Remove(names, user), 1);
        EXPECT_EQ(ReadAll(r.rag), before);
    }
    // The full listing is compared so that a temporary file left behind would fail the test.
    EXPECT_EQ(r.Files(), (std::vector<std::string>{"N3701.h06", "N3701.m06", "N3701.p06", "N3701.s06",
                                                   "SetParam.ini", "region.rag", "report_load.txt"}));
}

TEST(DeleteZapReg, KeptFramesOfAnotherZoneAreReprojected) {
    // The sheets meet at longitude 42, the border of two zones: two are drawn about meridian 39
    // and one about 45. A region has one meridian, so frames from another zone cannot be merged by
    // their raw coordinates.
    Region r("remove_zone", {Sheet("N3712", 55, 41.75, 39.0), Sheet("N3801", 55, 42.0, 45.0),
                             Sheet("N3724", 55 + 5.0 / 60, 41.75, 39.0)});
    const TPasportReg0 before = RegionOf(r.rag);
    ScriptedNames names;
    names.choose = {"N3801.p06"};
    TScriptedPrompter user;
    EXPECT_EQ(r.Remove(names, user), 1);
    const TPasportReg0 after = RegionOf(r.rag);
    EXPECT_EQ(after.AxialMeridian, before.AxialMeridian);
    // The rectangle of the two zone-7 frames re-projected about the region's meridian.
    double rect[4] = {1e300, 1e300, -1e300, -1e300};
    for (const auto& s : {Sheet("N3712", 55, 41.75, 39.0), Sheet("N3724", 55 + 5.0 / 60, 41.75, 39.0)}) {
        const auto& p = s.Objects[0].Points;
        // Points holds x and y in turn, so the loop steps by two and the bound keeps k + 1 inside
        // the array.
        for (size_t k = 0; k + 1 < p.size(); k += 2) {
            double B = 0, L = 0, x = 0, y = 0;
            // Each point goes from its sheet's plane to latitude and longitude about 39 degrees,
            // then back to a plane about the region's meridian. That meridian is read from the
            // passport, because the answer at creation passed through degree, minute and second
            // texts.
            MapFrameToGeo(p[k], p[k + 1], 39.0 * kDeg, 1, 1, 0, 0, 0, 1, B, L);
            GeoToMapFrame(B, L, after.AxialMeridian, 1, 1, 0, 0, 0, 1, x, y);
            rect[0] = std::min(rect[0], x);
            rect[1] = std::min(rect[1], y);
            rect[2] = std::max(rect[2], x);
            rect[3] = std::max(rect[3], y);
        }
    }
    // The doubles are compared exactly, so this holds only while the operation computes the
    // corners through the same conversions with the same arguments; an equivalent formula could
    // differ in the last bits.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(after.Rect[i], rect[i]) << i;
    // The dropped sheet was the easternmost, so the upper x limit must shrink.
    EXPECT_LT(after.Rect[2], before.Rect[2]);
    EXPECT_EQ(LoadedSheets(r.rag), 2);
}

TEST(DeleteZapReg, DuplicateNamesAreBothDropped) {
    Region r("remove_dup", {Sheet("N3701", 55, 38), Sheet("N3702", 55, 38.125)});
    // The same sheet once more.
    {
        TScriptedPrompter user;
        user.nameLists.push_back(
            {Q(r.dir.Path() + "/N3701.p06"), Q(r.dir.Path() + "/N3702.p06"), Q(r.dir.Path() + "/N3701.p06")});
        user.names.push_back(Q(r.rag));
        // Creates the passport again under the same path, replacing the two-sheet one with a list
        // that names N3701 twice.
        TCreatPasportReg worker(Q(r.settings), &user, nullptr);
        worker.CreateReg();
    }
    // Creation keeps duplicates as separate records; without three of them the removal below would
    // prove nothing.
    ASSERT_EQ(RegionOf(r.rag).SheetCount, 3);
    ScriptedNames names;
    names.choose = {"N3701.p06"};
    TScriptedPrompter user;
    EXPECT_EQ(r.Remove(names, user), 1);
    EXPECT_EQ(SheetNames(r.rag), (std::vector<std::string>{"N3702.p06#1"}));
}

TEST(DeleteZapReg, PassportNamedWithW) {
    // Putting W in place of the first letter turns region.rag into Wegion.rag but leaves Wreg.rag
    // as it is. A working copy named that way would be the passport itself, so this name must work
    // too.
    Region r("remove_w", {Sheet("N3701", 55, 38), Sheet("N3702", 55, 38.125)}, "Wreg.rag");
    ScriptedNames names;
    names.choose = {"N3702.p06"};
    TScriptedPrompter user;
    EXPECT_EQ(r.Remove(names, user), 1);
    EXPECT_EQ(SheetNames(r.rag), (std::vector<std::string>{"N3701.p06#1"}));
    // Removal takes N3702 out of the passport only; its four files stay in the folder.
    EXPECT_EQ(r.Files(), (std::vector<std::string>{"N3701.h06", "N3701.m06", "N3701.p06", "N3701.s06",
                                                   "N3702.h06", "N3702.m06", "N3702.p06", "N3702.s06",
                                                   "SetParam.ini", "Wreg.rag", "report_load.txt"}));
    EXPECT_EQ(LoadedSheets(r.rag), 1);
}

// Attaching and removing on a disk that fills up after N bytes of the new passport, for
// every N short of its size: the old passport stays byte for byte, nothing else is left
// in the folder (a file of the old temporary's name 'W...' is never touched), and the
// box names the passport, not a sheet, with the system's reason.
TEST(AttachRemove, FailedWriteKeepsTheOldPassport) {
    struct Case {
        const char* name;
        bool attach;
        // A region record takes 296 bytes and a sheet record 992. Attaching two sheets to two
        // writes 2280 + 992 + 992 + 296 = 4560 bytes for a file of 4264; the extra 296 is the
        // region record written again. Removing one of two writes 1584 bytes for a file of 1288.
        std::vector<long> writes;  // the writes of a successful operation: the old passport
                                   // copied when attaching, the region record twice
        long size;                 // the new passport's size
    } cases[] = {{"attach", true, {296 + 992 * 2, 992, 992, 296}, 296 + 992 * 4},
                 {"remove", false, {296, 992, 296}, 296 + 992}};
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region r("write_fails", {Sheet("N3701", 55, 38), Sheet("N3702", 55, 38.125)});
        r.Write(Sheet("N3703", 55 + 5.0 / 60, 38.25));
        r.Write(Sheet("N3704", 55, 38.25));
        // A file of the user's that bears the name the removal once used.
        fixtures::WriteAll(r.dir.Path() + "/Wegion.rag", {'m', 'i', 'n', 'e'});
        const auto before = ReadAll(r.rag);
        const std::vector<std::string> files = r.Files();
        // Limits rise and end with the sum of the writes, so every earlier one must fail. For the
        // removal, 1288 is an important case: the file has its full size, but the final region
        // record is still to be written.
        for (long limit : regionstest::WriteLimits(c.writes)) {
            SCOPED_TRACE(limit);
            ScriptedNames names;
            names.choose = c.attach ? QStringList{"N3703.s06", "N3704.s06"} : QStringList{"N3702.p06"};
            TScriptedPrompter user;
            const int rc = c.attach ? r.Attach(names, user, limit) : r.Remove(names, user, "", limit);
            EXPECT_EQ(ReadAll(r.dir.Path() + "/Wegion.rag"),
                      (std::vector<unsigned char>{'m', 'i', 'n', 'e'}));
            // The only limit that lets everything through. It must come last, because success
            // changes the passport that the other rounds compare against.
            if (limit == std::accumulate(c.writes.begin(), c.writes.end(), 0L)) {
                EXPECT_EQ(rc, 1);
                EXPECT_EQ(fixtures::SizeOf(r.rag), c.size);
                EXPECT_EQ(r.Files(), files);
                break;
            }
            EXPECT_EQ(rc, kErrWriteFile);
            // These two are assertions because the region is reused: once the passport or the
            // folder has changed, the later limits would start from a wrong state.
            ASSERT_EQ(ReadAll(r.rag), before);
            ASSERT_EQ(r.Files(), files);
            EXPECT_EQ(user.Texts(Icon::Critical),
                      QStringList{GetErrorText(kErrWriteFile) + "\n" + Q(r.rag) + "\n" + reason});
            // A full disk must not be reported as the refusal of a particular sheet.
            EXPECT_TRUE(user.Texts(Icon::Warning).isEmpty());
        }
    }
}

TEST(DeleteZapReg, FailureLeavesTheOldPassport) {
    Region r("remove_fail", {Sheet("N3701", 55, 38), Sheet("N3702", 55, 38.125)});
    const auto before = ReadAll(r.rag);
    // A kept sheet record that cannot be read: the passport claims a third sheet.
    auto bytes = before;
    // The sheet count is the 32-bit value at byte 8 of the region record. Raising it to 3 while
    // the file holds two records makes the read of the third run past the end.
    bytecodec::PutI32(bytes.data() + 8, 3);
    fixtures::WriteAll(r.rag, bytes);
    const std::vector<std::string> files = r.Files();
    TScriptedPrompter user;
    ScriptedNames names;
    names.choose = {"N3701.p06"};
    EXPECT_EQ(r.Remove(names, user), kErrReadFile);
    EXPECT_EQ(user.Texts(Icon::Critical), QStringList{GetErrorText(kErrReadFile)});
    // The comparison is with the altered bytes, not with the passport as created: a failed removal
    // must neither repair nor shorten what it found.
    EXPECT_EQ(ReadAll(r.rag), bytes);
    EXPECT_EQ(r.Files(), files);
}

TEST(DeleteZapReg, SheetWhoseFilesWentMissingIsKeptWithoutItsFrame) {
    Region r("remove_missing",
             {Sheet("N3701", 55, 38), Sheet("N3702", 55, 38.125), Sheet("N3703", 55, 38.25)});
    // Only the records file goes; the sheet's entry in the region passport remains, so the sheet
    // can still be kept and renumbered but has no frame to contribute.
    std::filesystem::remove(r.dir.Path() + "/N3703.s06");
    ScriptedNames names;
    names.choose = {"N3701.p06"};
    TScriptedPrompter user;
    EXPECT_EQ(r.Remove(names, user), 1);
    EXPECT_EQ(SheetNames(r.rag), (std::vector<std::string>{"N3702.p06#1", "N3703.p06#2"}));
    // The rectangle is N3702's frame alone.
    const TPasportReg0 after = RegionOf(r.rag);
    // Building the spec again gives the same plane coordinates that were written. The sheet shares
    // the region's zone, so they can be compared directly.
    const F20SSheetSpec kept = Sheet("N3702", 55, 38.125);
    const auto& p = kept.Objects[0].Points;
    EXPECT_EQ(after.Rect[0], p[0]);
    // Index 4 is the x of the third point, the corner diagonally opposite the first, which gives
    // the right-hand limit of the frame.
    EXPECT_EQ(after.Rect[2], p[4]);
}

TEST(AttachRemove, DemoRegionLosesASheetAndGetsItBack) {
    ScratchDir base("attach_demo");
    const DemoData demo = WriteDemoData(base.Path());
    ASSERT_TRUE(demo.ok);
    // The demo data comes with its own classifier, so this store replaces the shared one in both
    // LoadedSheets calls.
    TResFStore store(demo.classifierIni, "");
    ASSERT_EQ(store.LoadMain(), 0);
    const std::string settings = base.Path() + "/SetParam.ini";
    const QString removed = QFileInfo(Q(demo.sheets[1])).fileName();

    ScriptedNames names;
    names.choose = {removed};
    TScriptedPrompter user;
    user.names.push_back(Q(demo.regionPassport));
    TCreatPasportReg remover(Q(settings), &user, nullptr, &names);
    ASSERT_EQ(remover.DeleteZapReg(), 1);
    EXPECT_EQ(RegionOf(demo.regionPassport).SheetCount, int(demo.sheets.size()) - 1);
    EXPECT_EQ(LoadedSheets(demo.regionPassport, &store), int(demo.sheets.size()) - 1);

    // The removed sheet is offered again (by its records file) and attached.
    ScriptedNames again;
    // The sheet left the region under its own file name but is offered by its records file, so the
    // last extension is replaced with .s06. It can be offered at all because the removal left its
    // files in the folder.
    again.choose = {QFileInfo(Q(demo.sheets[1])).completeBaseName() + ".s06"};
    user.names.push_back(Q(demo.regionPassport));
    TCreatPasportReg attacher(Q(settings), &user, nullptr, &again);
    ASSERT_EQ(attacher.AddZapReg(), 1);
    EXPECT_TRUE(again.offered.contains(again.choose.front()));
    // The same prompter served the removal and the attachment, so this covers warnings from both.
    EXPECT_TRUE(user.Texts(Icon::Warning).isEmpty());
    EXPECT_EQ(RegionOf(demo.regionPassport).SheetCount, int(demo.sheets.size()));
    EXPECT_EQ(LoadedSheets(demo.regionPassport, &store), int(demo.sheets.size()));
}

}  // namespace

}  // namespace test_attachremove_cases
