// Loading sheets and regions: results, the region's report, sheets that do not open or
// cannot be read, sheet names that lead outside the region's folder, the restyle flag,
// parallel loads giving the same tree for any number of workers, and the load thread.

#include <gtest/gtest.h>

#include <QSettings>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "fixtures/regionfixture.h"
#include "model/bytecodec.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/loadmap.h"
#include "model/mythreadloadw.h"
#include "model/sheetshortfall.h"
#include "model/tf20map.h"
#include "model/tf20sheader.h"
#include "model/tf20sobjrec.h"
#include "model/tparammap.h"
#include "model/tpasportreg0.h"
#include "model/tpasportreg1.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "support/classifierstore.h"

namespace test_loadthread_cases {

namespace {

using fixtures::F20SSheetSpec;
using fixtures::ReadAll;
using fixtures::ScratchDir;

// Degrees to radians: the sheets' 39 degrees become the 0.680678 that the reports print.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The classifier is built on the first call and then shared by the tests that use it, so none of
// them may change it. A test that needs other style tables makes its own store.
TResFStore& Store() {
    static classifierstore::LoadedClassifier classifier("load_classifier");
    return *classifier.store;
}

std::string Text(const std::string& path) {
    const auto bytes = ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

// A missing key, or a settings file not yet written, reads as true. A false therefore proves that
// a load wrote it, and a true after a failed load proves that the load left the flag alone.
bool RestyleFlag(const std::string& settings) {
    QSettings s(QString::fromStdString(settings), QSettings::IniFormat);
    return s.value(kRestyleKey, true).toBool();
}

// Reads the 120-byte header at the start of a records file. A shorter file leaves the header as
// its constructor made it.
TF20SHeader HeaderOf(const std::string& records) {
    const auto bytes = ReadAll(records);
    TF20SHeader h;
    if (bytes.size() >= 120) h.FromBytes(bytes.data());
    return h;
}

// A region folder with its classifier-styled sample sheets side by side.
struct Region {
    // Writes the sheet files but not the passport, so a test can still change the specs before
    // WritePassport. The host's callbacks capture this object; its mutex member also keeps it from
    // being copied.
    Region(const std::string& tag, int sheets) : dir(tag) {
        for (int i = 0; i < sheets; ++i) {
            F20SSheetSpec s = fixtures::SampleSheet(dir.Path(), "N37" + std::to_string(10 + i), 0, 0, 55.0,
                                                    37.0 + 0.125 * i);
            // Sheets stand side by side: for i = 2 the sheet is N3712, with longitude 37.25 and
            // origin 20000.
            s.OriginX = 10000.0 * i;
            specs.push_back(s);
            files.push_back(fixtures::WriteF20SSheet(s));
        }
        rag = dir.Path() + "/region.rag";
        settings = dir.Path() + "/SetParam.ini";
        host.SettingsPath = settings;
        host.Progress = [this](int v) {
            // Workers may report at the same time, so both callbacks take the same lock before
            // they touch their vectors. Tests read the vectors without it, after LoadRegion has
            // returned.
            std::lock_guard<std::mutex> guard(lock);
            progress.push_back(v);
        };
        host.Critical = [this](const QString& title, const QString& text) {
            std::lock_guard<std::mutex> guard(lock);
            messages.push_back(title + "|" + text);
        };
    }
    void WritePassport() { fixtures::WriteRegionPassport(rag, specs); }
    // Replaces the file name of sheet record i (from 1).
    void SetSheetName(int i, const std::string& name) {
        auto bytes = ReadAll(rag);
        // The name field starts 544 bytes into the sheet's record and is 64 bytes long. It is
        // cleared first so that a shorter name leaves no tail of the old one; a longer name is cut
        // at 64 bytes.
        const long at = TPasportReg1::OffsetOf(i) + 544;
        std::memset(bytes.data() + at, 0, 64);
        std::memcpy(bytes.data() + at, name.data(), std::min<size_t>(name.size(), 64));
        fixtures::WriteAll(rag, bytes);
    }
    // Makes an unloaded region from the passport as it is on disk now. WritePassport, and any
    // damage done to the passport, must come first, since "r+b" opens only a file that exists.
    std::unique_ptr<TReg> Build() {
        FILE* f = std::fopen(rag.c_str(), "r+b");
        auto region = std::make_unique<TReg>(f, &Store(), rag);
        std::fclose(f);
        // The file is closed by now, so the region's pointer to it is dropped before any load.
        region->PassportFile = nullptr;
        return region;
    }
    std::string Report() const { return Text(dir.Path() + "/report_load.txt"); }

    ScratchDir dir;
    std::vector<F20SSheetSpec> specs;
    std::vector<fixtures::F20SSheetFiles> files;
    std::string rag, settings;
    TLoadHost host;
    std::mutex lock;
    std::vector<int> progress;
    std::vector<QString> messages;
};

// Title and text joined by a bar, the form in which the Critical callback stores them.
const QString kRegionMessage = QString::fromUtf8("ТЕРВАН|Не выполнено\n,Район не загружен");

TEST(LoadSheet, ReadsAndClearsTheRestyleFlag) {
    Region r("load_sheet", 1);
    int result = 0;
    std::unique_ptr<TF20Map> map(LoadSheet(r.host, r.files[0].Passport, &Store(), result));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(map->LastNumber, 9);
    EXPECT_EQ(map->FileName, r.files[0].Passport);
    EXPECT_EQ(map->Param->NominalScale, 25000);
    EXPECT_EQ(map->Param->Extent, map->SheetRect);
    EXPECT_EQ(map->Param->Flags & 3, 3);
    // After a load the records file is closed, while the metric file stays open with the map.
    EXPECT_EQ(map->RecFile, nullptr);
    EXPECT_NE(map->MetricFile, nullptr);
    EXPECT_NE(map->Style->Palette, nullptr);
    // The settings file did not exist before, so this false was written by the load itself.
    EXPECT_FALSE(RestyleFlag(r.settings));
}

TEST(LoadSheet, FailuresAreNegative) {
    struct Case {
        const char* name;
        char damage;
        int result;
    } cases[] = {
        {"header only", 'e', kErrReadFile},
        {"no records file", 's', kErrOpenRecords},
        {"wrong version", 'v', kErrFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region r("load_sheet_bad", 1);
        const auto& f = r.files[0];
        // 120 bytes are the header alone: the file still opens, and the failure comes only when
        // the records are read. Removing the file fails one step earlier, at opening.
        if (c.damage == 'e') std::filesystem::resize_file(f.Records, 120);
        if (c.damage == 's') std::filesystem::remove(f.Records);
        if (c.damage == 'v') {
            auto bytes = ReadAll(f.Records);
            // One changed header byte leaves the file openable and at full length, so only the
            // format check can refuse it.
            bytes[31] = '5';
            fixtures::WriteAll(f.Records, bytes);
        }
        int result = 0;
        std::unique_ptr<TF20Map> map(LoadSheet(r.host, f.Passport, &Store(), result));
        EXPECT_EQ(map, nullptr);
        EXPECT_EQ(result, c.result);
        // A failed load must leave the flag set, or the next load would skip the restyling that
        // never took place.
        EXPECT_TRUE(RestyleFlag(r.settings));
    }
}

TEST(LoadRegion, MissingSheetStaysEmptyUnreadableSheetGoes) {
    Region r("load_region_missing", 4);
    r.WritePassport();
    std::filesystem::remove(r.files[1].Records);              // does not open
    std::filesystem::resize_file(r.files[3].Records, 120);    // opens, holds no records
    auto region = r.Build();
    // Remembered before the load because the unreadable sheet is taken out of the region.
    // Afterwards the test only looks the pointer up and does not read through it.
    TObj* unreadable = region->At(3);
    int result = 0;
    TReg* loaded = LoadRegion(r.host, region.get(), r.rag, &Store(), result);
    ASSERT_EQ(loaded, region.get());
    EXPECT_EQ(result, 1);
    // Four sheets less the unreadable one. The sheet that did not open keeps its place as an empty
    // map, so index 1 is still N3711 and index 2 is N3712.
    ASSERT_EQ(region->Size(), 3);
    EXPECT_EQ(region->IndexOf(unreadable), -1);
    EXPECT_EQ(static_cast<TF20Map*>(region->At(1))->Size(), 0);
    EXPECT_GT(static_cast<TF20Map*>(region->At(0))->Size(), 0);
    EXPECT_EQ(static_cast<TF20Map*>(region->At(2))->RecFile, nullptr);
    EXPECT_NE(static_cast<TF20Map*>(region->At(2))->MetricFile, nullptr);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.progress.size(), 3u);
    EXPECT_FALSE(RestyleFlag(r.settings));
    // The region's bounds cover the sheets read.
    EXPECT_EQ(region->Bounds.x1, 0.0);
    EXPECT_EQ(region->Bounds.x2, 10000.0);

    const std::string report = r.Report();
    // The text stops before the load time, which differs from run to run. Four sheets are declared
    // by the passport; two are loaded, as neither the empty sheet nor the removed one counts.
    const std::string expected =
        "--------------------------------------------\n"
        "Объявлено количество карт  4 \n"
        "Загружено количество карт  2 \n"
        "Не все карты загружены  \n"
        "::::::::::::::::::::::::::::::::::::::::::::::\n\n"
        "Время загрузки (мс) ";
    EXPECT_NE(report.find(expected), std::string::npos) << report;
    // Two sheets read, with nine objects each.
    EXPECT_NE(report.find(" Общее количество объектов 18\n"), std::string::npos);
    EXPECT_NE(report.find("********************************************\nЗагрузка картографического района\n"
                          "--------------------------------------------\nИмя файла : " + r.rag + "\n"
                          "Масштаб:  1 :  25000\nЗначение осевого меридиана:  0.680678\n"
                          "Проекция Гаусса-Крюгера\nЭллипсоид Красовского\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Ошибка Не открывается файл справки " + r.dir.Path() + "/N3711.p06\n"), std::string::npos);
    EXPECT_NE(report.find("Ошибка Нет доступа к файлам карты N3713\n"), std::string::npos);
}

// A sheet of a region read only in part is told as a single sheet is: in the report,
// which sheet and how many of its objects are missing. The counts agree with the
// independent check of the files.
TEST(LoadRegion, SheetsReadInPartAreReported) {
    struct Case {
        const char* name;
        const char* file;  // of the second sheet, cut
        // A positive value is a size in bytes, a negative one a divisor: 480 keeps the header and
        // three records of 120 bytes, -2 keeps half of the file, -5 a fifth.
        long keep;         // bytes kept
    } cases[] = {
        {"records cut after three objects", ".s06", 120 * 4},
        {"metric cut to a half", ".m06", -2},
        {"characteristics cut to a fifth", ".h06", -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region r("load_region_part", 2);
        r.WritePassport();
        const std::string base = r.dir.Path() + "/N3711";
        const std::string cut = base + c.file;
        const long size = fixtures::SizeOf(cut);
        std::filesystem::resize_file(cut, c.keep > 0 ? c.keep : size / -c.keep);
        // Must run after the cut, so that the check sees the same damaged files as the load. The
        // assertions below then make sure that something really is missing, or the comparison
        // would prove nothing.
        const TSheetShortfall expected = CheckSheetFiles(base + ".p06");
        ASSERT_TRUE(expected.checked);
        ASSERT_GT(expected.unread, 0);

        auto region = r.Build();
        int result = 0;
        ASSERT_EQ(LoadRegion(r.host, region.get(), r.rag, &Store(), result), region.get());
        // A sheet read in part still counts as loaded: the result is 1 and the report gives two
        // loaded sheets.
        EXPECT_EQ(result, 1);
        ASSERT_EQ(region->Size(), 2);
        const auto* whole = static_cast<TF20Map*>(region->At(0));
        const auto* part = static_cast<TF20Map*>(region->At(1));
        EXPECT_EQ(whole->UnreadObjects, 0);
        EXPECT_EQ(part->DeclaredObjects, expected.declared);
        EXPECT_EQ(part->UnreadObjects, expected.unread);
        // These lines must follow directly after the count of loaded sheets. The loaded number is
        // the declared one less the unread.
        const std::string lines = base + ".p06\nОбъявлено количество объектов  " +
                                  std::to_string(expected.declared) + "\nЗагружено количество объектов  " +
                                  std::to_string(expected.declared - expected.unread) +
                                  "\nНе все объекты загружены  \n";
        const std::string report = r.Report();
        EXPECT_NE(report.find("Загружено количество карт  2 \n" + lines), std::string::npos) << report;
        // The whole sheet gets no lines of its own.
        EXPECT_EQ(report.find("N3710.p06\nОбъявлено количество объектов"), std::string::npos);
    }
}

// Sheet records hold their file names in Windows-1251; the sheets' files are named as
// this system names files. A region of Cyrillic names opens, also when a copy from
// Windows differs from its records in the case of any letter.
TEST(LoadRegion, SheetFilesWithCyrillicNames) {
    struct Case {
        const char* name;
        const char* onDisk;    // base names of the files (UTF-8)
        const char* recorded;  // the records' names
    } cases[] = {
        {"as recorded", "Лист", "Лист"},
        {"another case", "ЛИСТ", "лист"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir("load_cyrillic");
        std::vector<F20SSheetSpec> specs;
        for (int i = 0; i < 2; ++i) {
            F20SSheetSpec s =
                fixtures::SampleSheet(dir.Path(), c.onDisk + std::to_string(i), 0, 0, 55.0, 37.0 + 0.125 * i);
            s.OriginX = 10000.0 * i;
            // The second sheet also has its extension in upper case on disk while its record says
            // ".p06", so even the case named "as recorded" needs a search that ignores case.
            if (i == 1) s.UpperCaseExtension = true;
            specs.push_back(s);
            fixtures::WriteF20SSheet(s);
        }
        const std::string rag = dir.Path() + "/регион.rag";
        fixtures::WriteRegionPassport(rag, specs);
        auto bytes = ReadAll(rag);
        for (int i = 1; i <= 2; ++i) {
            // Records count from 1 and file names from 0: record 1 names sheet 0. In Windows-1251
            // each Cyrillic letter takes one byte, so such a name is nine bytes and fits the
            // 64-byte field without a cut.
            const std::string name =
                ToCp1251(QString::fromUtf8(c.recorded) + QString::number(i - 1) + ".p06");
            const long at = TPasportReg1::OffsetOf(i) + 544;
            std::memset(bytes.data() + at, 0, 64);
            std::memcpy(bytes.data() + at, name.data(), name.size());
        }
        fixtures::WriteAll(rag, bytes);

        FILE* f = std::fopen(rag.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        TReg region(f, &Store(), rag);
        std::fclose(f);
        region.PassportFile = nullptr;
        TLoadHost host;
        host.Threads = 1;
        int result = 0;
        ASSERT_EQ(LoadRegion(host, &region, rag, &Store(), result), &region);
        EXPECT_EQ(result, 1);
        ASSERT_EQ(region.Size(), 2);
        for (int i = 0; i < 2; ++i) EXPECT_GT(static_cast<TF20Map*>(region.At(i))->Size(), 0) << i;
    }
}

TEST(LoadRegion, NoSheetReadIsAFailedLoad) {
    struct Case {
        const char* name;
        // The two ways of failing leave different trees: sheets that fail in reading are removed,
        // so none is left, while sheets that do not open stay as empty maps, so both are left.
        bool open;  // the files open but hold no records, or do not open at all
        int result;
        int sheetsLeft;
    } cases[] = {{"every sheet fails in reading", true, kErrReadFile, 0},
                 {"no sheet opens", false, kErrOpenRecords, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region r("load_region_fail", 2);
        r.WritePassport();
        for (const auto& f : r.files) {
            if (c.open)
                std::filesystem::resize_file(f.Records, 120);
            else
                std::filesystem::remove(f.Records);
        }
        auto region = r.Build();
        int result = 0;
        EXPECT_EQ(LoadRegion(r.host, region.get(), r.rag, &Store(), result), nullptr);
        // The region's result is the error its sheets failed with, not a general one.
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(region->Size(), c.sheetsLeft);
        // One message for the whole region, not one for each sheet.
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0], kRegionMessage);
        EXPECT_TRUE(RestyleFlag(r.settings));
        EXPECT_NE(r.Report().find("Загружено количество карт  0 \nНе все карты загружены  \n"), std::string::npos);
    }
}

// A passport that declares more sheets than it holds whole records for (its last
// record cut off, or a count above its records) opens the sheets of its intact records;
// the report tells which sheets are missing. Without any intact record nothing loads.
TEST(LoadRegion, PassportCutShortOpensItsIntactSheets) {
    struct Case {
        const char* name;
        // The region record takes 296 bytes and each sheet record 992. Thus 296 + 2 * 992 + 500 =
        // 2780 bytes hold two whole records and part of the third, and 296 + 700 bytes hold no
        // whole sheet record.
        long cutTo;     // bytes kept of the three-sheet passport; 0: all
        int32_t count;  // sheet count written into the region record; 0: as written
        int loaded;
        const char* tail;  // the report's lines after the count of sheets loaded
    } cases[] = {
        {"last record cut off", 296 + 2 * 992 + 500, 0, 2,
         "Не все карты загружены  \nНет записи карты 3 в паспорте района\n"},
        {"count above the records", 0, 5, 3, "Не все карты загружены  \nНет записей карт 4 - 5 в паспорте района\n"},
        {"every record cut off", 296 + 700, 0, 0, "Не все карты загружены  \nНет записей карт 1 - 3 в паспорте района\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region r("load_region_cut", 3);
        r.WritePassport();
        auto bytes = ReadAll(r.rag);
        // The sheet count is a 32-bit number at byte 8 of the region record. A count of 5 over
        // three written records makes records 4 and 5 the missing ones.
        if (c.count > 0) bytecodec::PutI32(bytes.data() + 8, c.count);
        if (c.cutTo > 0) bytes.resize(std::size_t(c.cutTo));
        fixtures::WriteAll(r.rag, bytes);
        auto region = r.Build();
        // The region record itself is intact in every case, so the passport is read even when no
        // sheet record is whole.
        ASSERT_NE(region->Passport, nullptr);
        int result = 0;
        TReg* loaded = LoadRegion(r.host, region.get(), r.rag, &Store(), result);
        // The report repeats the passport's own count, even when fewer records are present: 3 for
        // the cut files, 5 for the raised count.
        const std::string declared = std::to_string(c.count > 0 ? c.count : 3);
        EXPECT_NE(r.Report().find("Объявлено количество карт  " + declared + " \nЗагружено количество карт  " +
                                  std::to_string(c.loaded) + " \n" + c.tail),
                  std::string::npos)
            << r.Report();
        if (c.loaded == 0) {
            EXPECT_EQ(loaded, nullptr);
            EXPECT_LT(result, 0);
            ASSERT_EQ(r.messages.size(), 1u);
            EXPECT_EQ(r.messages[0], kRegionMessage);
            continue;
        }
        ASSERT_EQ(loaded, region.get());
        EXPECT_EQ(result, 1);
        // Missing records leave no empty maps behind, unlike sheets whose files do not open: the
        // region holds just the sheets of its whole records.
        ASSERT_EQ(region->Size(), c.loaded);
        for (int i = 0; i < c.loaded; ++i) EXPECT_GT(static_cast<TF20Map*>(region->At(i))->Size(), 0) << i;
        EXPECT_TRUE(r.messages.empty());
    }
}

TEST(LoadRegion, WithoutSheets) {
    Region r("load_region_none", 0);
    r.WritePassport();
    auto region = r.Build();
    int result = 0;
    // A region that declares no sheets loads with success, whereas one whose declared sheets all
    // fail does not. The report goes from the counts straight to the closing line, without saying
    // that sheets are missing.
    EXPECT_EQ(LoadRegion(r.host, region.get(), r.rag, &Store(), result), region.get());
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_NE(r.Report().find("Объявлено количество карт  0 \nЗагружено количество карт  0 \n::::"),
              std::string::npos);
}

TEST(LoadRegion, SheetNamesStayInTheRegionFolder) {
    Region r("load_region_hostile", 4);
    // Sheets 1 and 2 lie outside the region's folder; sheet 3 is reached through "..".
    const std::string outside = r.dir.Path() + "_outside";
    std::filesystem::create_directories(outside);
    // The outside folder lies beside the scratch folder, not in it, so it needs its own removal. A
    // destructor does this also when an ASSERT leaves the test early.
    struct Cleanup {
        std::string path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{outside};
    for (int i : {0, 1}) {
        r.specs[size_t(i)].Folder = outside;
        // The stored paths are replaced too, so that the header checks at the end look at the
        // files outside.
        r.files[size_t(i)] = fixtures::WriteF20SSheet(r.specs[size_t(i)]);
    }
    // The passport is written before the names are replaced, since writing it again would put the
    // names from the specs back.
    r.WritePassport();
    const std::string folderName = std::filesystem::path(r.dir.Path()).filename().string();
    // This path leads up to the parent and down into the outside folder, where the sheet really
    // exists. A refusal therefore comes from the name and not from a missing file.
    r.SetSheetName(1, "../" + folderName + "_outside/N3710.p06");
    r.SetSheetName(2, outside + "/N3711.p06");
    // This name would end at a real sheet inside the folder, yet it is refused as well: a ".."
    // part is enough.
    r.SetSheetName(3, "sub/../N3712.p06");
    auto region = r.Build();
    int result = 0;
    ASSERT_EQ(LoadRegion(r.host, region.get(), r.rag, &Store(), result), region.get());
    EXPECT_EQ(result, 1);
    EXPECT_NE(r.Report().find("Загружено количество карт  1 \n"), std::string::npos);
    // The sheets outside were neither opened nor written.
    EXPECT_EQ(HeaderOf(r.files[0].Records).InUse, 0);
    EXPECT_EQ(HeaderOf(r.files[1].Records).InUse, 0);
    EXPECT_EQ(HeaderOf(r.files[2].Records).InUse, 0);
    // Loading a sheet sets InUse in its records file. The 1 here, on the only sheet with an
    // ordinary name, shows that the zeros above would have revealed an opened sheet.
    EXPECT_EQ(HeaderOf(r.files[3].Records).InUse, 1);
    EXPECT_NE(r.Report().find("Ошибка Недопустимое имя файла листа ../"), std::string::npos);
}

// A refused name gives an empty path. Backslashes count as slashes, and ".." is refused only as a
// whole part of the path, so "a..b/N..p06" passes. Absolute names, empty names and names ending in
// a slash are refused.
TEST(LoadRegion, SheetPathRules) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"N3701.p06", "/r/N3701.p06"},
        {"sub\\N3701.p06", "/r/sub/N3701.p06"},
        {"a..b/N..p06", "/r/a..b/N..p06"},
        {"../N3701.p06", ""},
        {"sub/../../N3701.p06", ""},
        {"..\\N3701.p06", ""},
        {"/etc/N3701.p06", ""},
        {"\\N3701.p06", ""},
        {"sub/..", ""},
        {"", ""},
        {"sub/", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RegionSheetPath("/r", c.name), c.expected) << c.name;
}

// Every sheet's tree in its serialised form.
std::vector<std::vector<char>> Trees(const TReg& region) {
    std::vector<std::vector<char>> out;
    for (int i = 0; i < region.Size(); ++i) {
        const TObj* sheet = region.At(i);
        // The buffer gets exactly the size the sheet asks for, so two trees can be compared byte
        // by byte.
        std::vector<char> bytes(size_t(sheet->GetSerialSize()));
        sheet->Serialize(bytes.data(), int(bytes.size()));
        out.push_back(std::move(bytes));
    }
    return out;
}

TEST(LoadRegion, SameTreeForAnyNumberOfWorkers) {
    Region r("load_region_parallel", 8);
    r.WritePassport();
    // Without settings every load restyles: each starts from the same state.
    r.host.SettingsPath.clear();
    std::vector<std::vector<char>> first;
    TRectD bounds;
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        // The progress values would otherwise pile up over the three loads.
        r.progress.clear();
        r.host.Threads = threads;
        // Each load fills the region it is given, so every worker count needs a fresh one.
        auto region = r.Build();
        int result = 0;
        ASSERT_EQ(LoadRegion(r.host, region.get(), r.rag, &Store(), result), region.get());
        EXPECT_EQ(result, 1);
        // With several workers the order of the calls is not fixed. After sorting, the check is
        // that each value from 1 to 8 came exactly once.
        std::sort(r.progress.begin(), r.progress.end());
        EXPECT_EQ(r.progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        const auto trees = Trees(*region);
        ASSERT_EQ(trees.size(), 8u);
        // The load with one worker becomes the reference for those with two and eight.
        if (first.empty()) {
            first = trees;
            bounds = region->Bounds;
        } else {
            EXPECT_EQ(trees, first);
            EXPECT_EQ(region->Bounds, bounds);
        }
    }
    const std::string report = r.Report();
    // Loads append to the same report. Three loads with two lines of 44 asterisks each give 264.
    EXPECT_EQ(std::count(report.begin(), report.end(), '*'), 3 * 2 * 44);
}

TEST(LoadRegion, GeneratedRegionAsItsSheetsAlone) {
    ScratchDir dir("load_generated");
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/classifier");
    const std::vector<fixtures::StyleCode> codes = fixtures::GrowStyleTables(set, 60);
    // Three style tables of 60 codes each.
    ASSERT_EQ(codes.size(), 180u);
    // The store is made after the tables have grown, so that it loads the added codes.
    TResFStore store(set.iniPath, set.optionsPath);
    ASSERT_EQ(store.LoadMain(), 0);
    fixtures::GeneratedRegionSpec spec;
    spec.Folder = dir.Path();
    spec.Columns = 3;
    spec.Rows = 2;
    spec.ObjectsPerSheet = 400;
    spec.Codes = codes;
    const fixtures::GeneratedRegion generated = fixtures::WriteGeneratedRegion(spec);

    FILE* f = std::fopen(generated.Rag.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    TReg region(f, &store, generated.Rag);
    std::fclose(f);
    TLoadHost host;
    host.Threads = 4;
    int result = 0;
    ASSERT_EQ(LoadRegion(host, &region, generated.Rag, &store, result), &region);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(region.Size(), 6);
    // Three columns by two rows, with 400 objects on each sheet, make 2400.
    EXPECT_NE(Text(dir.Path() + "/report_load.txt").find(" Общее количество объектов 2400\n"), std::string::npos);

    // Each sheet of the region is the tree the single-sheet load gives.
    const auto trees = Trees(region);
    int conditional = 0;
    for (int i = 0; i < 6; ++i) {
        int r = 0;
        std::unique_ptr<TF20Map> alone(LoadSheet(host, generated.Passports[size_t(i)], &store, r));
        ASSERT_NE(alone, nullptr);
        std::vector<char> bytes(size_t(alone->GetSerialSize()));
        alone->Serialize(bytes.data(), int(bytes.size()));
        EXPECT_EQ(bytes, trees[size_t(i)]) << i;
        // Objects styled by the variant their characteristic 77 chose.
        for (int k = 2; k <= 400; ++k) {
            TVObj* o = alone->FindObjectByNumber(k);
            if (o == nullptr || o->Deleted || o->Kind == '4' || o->SemLength == 0) continue;
            // The object's place in the list of generated codes; the tables follow one another
            // there, so the remainder by 60 is its place within its table.
            const size_t code = size_t(std::find_if(codes.begin(), codes.end(), [&](const auto& c) {
                                           return c.Code == o->Code;
                                       }) - codes.begin());
            const size_t inTable = code % 60;  // 60 codes a table
            // Only every third code of a table is checked, and only objects whose number leaves 1
            // or 2 when divided by 5. Object 11 with the code at place 33 qualifies, and its
            // colour must be 33 % 16 = 1.
            if (inTable % 3 != 0 || (k % 5 != 1 && k % 5 != 2)) continue;
            EXPECT_EQ(o->Style.ColourIndex, inTable % 16) << o->Code;
            ++conditional;
        }
    }
    // The loop skips many objects, so this makes sure that enough of them were really checked.
    EXPECT_GT(conditional, 20);
}

TEST(LoadRegion, RestyleFlagAndMeridian) {
    Region r("load_region_restyle", 2);
    r.WritePassport();
    // The region lies on 42 degrees; its sheets on 39.
    auto rag = ReadAll(r.rag);
    TPasportReg0 record;
    record.FromBytes(rag.data());
    // Only the region record is changed; the sheet files still hold 39 degrees when the load
    // starts.
    record.AxialMeridian = 42 * kDeg;
    record.ToBytes(rag.data());
    fixtures::WriteAll(r.rag, rag);

    auto region = r.Build();
    int result = 0;
    ASSERT_NE(LoadRegion(r.host, region.get(), r.rag, &Store(), result), nullptr);
    // The region's meridian wins and is written into the sheet's records file. The report names
    // the value the sheet had before, 0.680678.
    EXPECT_EQ(HeaderOf(r.files[0].Records).AxialMeridian, 42 * kDeg);
    EXPECT_NE(r.Report().find("Информация Значение осевого меридиана карты не соответствует Крн N3710 0.680678"),
              std::string::npos);
    // The next region load depends on this false: with the flag still set it would replace the
    // style edited below.
    EXPECT_FALSE(RestyleFlag(r.settings));

    // With the flag false, a loaded sheet keeps the styles in its records.
    auto bytes = ReadAll(r.files[0].Records);
    TF20SObjRec rec;
    // The first object's record follows directly after the 120-byte header.
    rec.FromBytes(bytes.data() + 120);
    // A sign number that restyling would not give, so it shows whether the style came from the
    // record or from the classifier.
    rec.SignNumber = 77;
    rec.ToBytes(bytes.data() + 120);
    fixtures::WriteAll(r.files[0].Records, bytes);
    auto again = r.Build();
    ASSERT_NE(LoadRegion(r.host, again.get(), r.rag, &Store(), result), nullptr);
    auto* sheet = static_cast<TF20Map*>(again->At(0));
    EXPECT_EQ(sheet->FindObjectByNumber(1)->Style.SignNumber, 77);
    // A single sheet is always restyled.
    std::unique_ptr<TF20Map> single(LoadSheet(r.host, r.files[0].Passport, &Store(), result));
    ASSERT_NE(single, nullptr);
    // The same file still holds 77, but a single-sheet load ignores the false flag and takes the
    // classifier's sign, 2.
    EXPECT_EQ(single->FindObjectByNumber(1)->Style.SignNumber, 2);
}

// An extension counts in all lower or all upper case, not in a mixture. A name may be neither
// kind, so failing one test does not mean passing the other.
TEST(LoadThread, NameKinds) {
    struct Case {
        const char* name;
        bool region, sheet;
    } cases[] = {
        {"/m/N3701.p06", false, true},
        {"/m/R.rag", true, false},
        {"/m/R.RAG", true, false},
        {"/m/R.Rag", false, false},
        {"/maps/xrag/N3701.P06", false, true},  // "rag" without its dot
        {".rag", false, false},                 // at index 0 only
        {"N", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MyThreadLoadW::IsRegionName(c.name), c.region) << c.name;
        EXPECT_EQ(MyThreadLoadW::IsSheetName(c.name), c.sheet) << c.name;
    }
}

TEST(LoadThread, LoadsASheetAndARegion) {
    Region r("load_thread", 2);
    r.WritePassport();
    {
        MyThreadLoadW thread(r.host, &Store(), QString::fromStdString(r.files[0].Passport), {"a.mvr"}, nullptr);
        EXPECT_EQ(thread.Result, 0);
        thread.start(QThread::LowestPriority);
        // Result and the map are read only after the thread has ended. The limit of 60 seconds
        // turns a hanging load into a failed test.
        ASSERT_TRUE(thread.wait(60000));
        EXPECT_EQ(thread.Result, 1);
        EXPECT_EQ(thread.MatrixNames, QStringList{"a.mvr"});
        // Taking the map moves its ownership to the caller, and the thread holds none afterwards.
        std::unique_ptr<TObj> map = thread.TakeLoadedMap();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->Type, kObjVectorMap);
        EXPECT_EQ(thread.LoadedMap(), nullptr);
    }
    {
        // The region is released to the thread, so the test keeps no owner of its own and only
        // looks at the map through LoadedMap.
        MyThreadLoadW thread(r.host, &Store(), QString::fromStdString(r.rag), {}, r.Build().release());
        thread.start();
        ASSERT_TRUE(thread.wait(60000));
        EXPECT_EQ(thread.Result, 1);
        ASSERT_NE(thread.LoadedMap(), nullptr);
        EXPECT_EQ(thread.LoadedMap()->Type, kObjRegion);
        EXPECT_EQ(static_cast<TReg*>(thread.LoadedMap())->Size(), 2);
    }
    {
        // A failed sheet leaves no map and a negative result.
        std::filesystem::resize_file(r.files[1].Records, 120);
        // This case comes last because it damages the second sheet, which the region load above
        // still needs whole.
        MyThreadLoadW thread(r.host, &Store(), QString::fromStdString(r.files[1].Passport), {}, nullptr);
        thread.start();
        ASSERT_TRUE(thread.wait(60000));
        EXPECT_EQ(thread.Result, kErrReadFile);
        EXPECT_EQ(thread.LoadedMap(), nullptr);
    }
}

TEST(LoadRegion, OpenFileLimit) {
    const long now = RaiseOpenFileLimit(16);
    EXPECT_GE(now, 16);
    // The system may not grant 2048, so the result need only reach the smaller of 2048 and the
    // earlier limit: with 1024 before, at least 1024. A request must not lower a limit already
    // reached.
    EXPECT_GE(RaiseOpenFileLimit(2048), std::min(2048L, now));
}

}  // namespace

}  // namespace test_loadthread_cases
