// Creating a region passport from chosen sheets, with scripted answers: the golden
// region byte for byte, the refusals and their log lines.

#include <gtest/gtest.h>

#include <QDate>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "demodata.h"
#include "fixtures/classifierfixture.h"
#include "geodesy/nomenclature.h"
#include "model/bytecodec.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/theldfile.h"
#include "model/tpasportreg1.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "regionstest.h"
#include "support/classifierstore.h"
#include "support/otheruser.h"
#include "support/scriptedprompter.h"

namespace test_creation_cases {

namespace {

using fixtures::F20SSheetSpec;
using fixtures::ReadAll;
using fixtures::ScratchDir;
using regionstest::kDeg;
using regionstest::ScriptedMeridian;
using regionstest::ZoneSheet;
using Icon = TUserPrompter::Icon;

const std::string kStars = "********************************************";

std::string Text(const std::string& path) {
    const auto bytes = ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// The first bytes of every PNG file: what the map window writes as a thumbnail.
const std::vector<unsigned char> kPngStart = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A folder of sheets, a settings file and a scripted user.
struct Creation {
    explicit Creation(const std::string& tag) : dir(tag), settings(dir.Path() + "/SetParam.ini") {}
    std::string Write(const F20SSheetSpec& s) { return fixtures::WriteF20SSheet(s).Passport; }
    void Run() {
        TCreatPasportReg worker(Q(settings), &user, &meridian);
        worker.CreateReg();
    }
    std::string Log() const { return Text(dir.Path() + "/report_load.txt"); }
    std::string Path(const std::string& name) const { return dir.Path() + "/" + name; }
    QString NameMap() const {
        return QSettings(Q(settings), QSettings::IniFormat).value("NameMap", "NoMap").toString();
    }

    ScratchDir dir;
    std::string settings;
    TScriptedPrompter user;
    ScriptedMeridian meridian;
};

// The bytes the layout gives for the region record and the sheet records of sheets
// written by the fixture, with the region's meridian L0 (radians).
std::vector<unsigned char> GoldenRegion(const std::vector<F20SSheetSpec>& sheets,
                                        const std::vector<std::string>& passports, double L0,
                                        const std::vector<std::string>& mvr) {
    using namespace bytecodec;
    std::vector<unsigned char> head(296, 0), out;
    unsigned char* r = head.data();
    std::memset(r + 36, '0', 38);
    std::memset(r + 224, '0', 72);
    const auto firstRecords = ReadAll(FindCompanion(passports[0], 's'));
    const auto firstPassport = ReadAll(passports[0]);
    PutI32(r + 4, 296);
    PutI32(r + 8, int32_t(sheets.size()));
    PutI32(r + 12, 992);
    const std::string date = QDate::currentDate().toString("yyyyMMdd").toStdString() + " ";
    std::memcpy(r + 16, date.data(), 9);
    r[31] = firstRecords[53];
    std::memcpy(r + 32, firstRecords.data() + 32, 4);
    std::memcpy(r + 68, firstPassport.data() + 38, 2);
    std::memcpy(r + 70, firstPassport.data() + 42, 2);
    std::memcpy(r + 72, firstPassport.data() + 44, 4);
    r[76] = firstPassport[75];
    r[77] = 1;
    PutF64(r + 96, L0);
    std::memcpy(r + 176, firstRecords.data() + 88, 16);

    double corners[8] = {}, rect[4] = {};
    for (size_t i = 0; i < sheets.size(); ++i) {
        const F20SSheetSpec& s = sheets[i];
        const auto records = ReadAll(FindCompanion(passports[i], 's'));
        const auto passport = ReadAll(passports[i]);
        std::vector<unsigned char> rec(992, 0);
        unsigned char* p = rec.data();
        PutI32(p + 0, int32_t(i + 1));
        std::memcpy(p + 4, records.data() + 36, 4);
        PutI32(p + 12, 1);
        const std::vector<double>& pts = s.Objects[0].Points;
        const double bounds[4] = {pts[0], pts[1], pts[4], pts[5]};
        for (int k = 0; k < 4; ++k) PutF64(p + 16 + 8 * k, bounds[k]);
        std::memcpy(p + 100, records.data(), 16);
        std::memcpy(p + 120, passport.data() + 80, 32);
        std::memcpy(p + 152, s.Folder.data(), s.Folder.size());
        double south, west, north, east;
        const std::string item = fixtures::CornerItem(s.GeoCornersDeg);
        EXPECT_EQ(ParseCornerSemantics(item.data(), int(item.size()), south, west, north, east), 1);
        const double geo[8] = {south, west, north, west, north, east, south, east};
        for (int k = 0; k < 4; ++k) {
            double e = 0, n = 0;
            GeoToGauss(geo[2 * k], geo[2 * k + 1], s.AxialMeridian, e, n, 1, 1);
            PutF64(p + 416 + 16 * k, e);
            PutF64(p + 424 + 16 * k, n);
            PutF64(p + 480 + 16 * k, geo[2 * k]);
            PutF64(p + 488 + 16 * k, geo[2 * k + 1]);
        }
        const std::string names[4] = {s.BaseName + ".p06", s.BaseName + ".m06", s.BaseName + ".h06", mvr[i]};
        for (int k = 0; k < 4; ++k) std::memcpy(p + 544 + 64 * k, names[k].data(), names[k].size());
        out.insert(out.end(), rec.begin(), rec.end());

        if (i == 0) {
            std::copy(geo, geo + 8, corners);
        } else {
            corners[0] = std::min(corners[0], geo[0]);
            corners[1] = std::min(corners[1], geo[1]);
            corners[2] = std::max(corners[2], geo[2]);
            corners[3] = std::min(corners[3], geo[3]);
            corners[4] = std::max(corners[4], geo[4]);
            corners[5] = std::max(corners[5], geo[5]);
            corners[6] = std::min(corners[6], geo[6]);
            corners[7] = std::max(corners[7], geo[7]);
        }
        // The frame re-projected about the region's meridian.
        for (size_t k = 0; k + 1 < pts.size(); k += 2) {
            double x = pts[k], y = pts[k + 1];
            if (s.AxialMeridian != L0) {
                double B = 0, L = 0;
                MapFrameToGeo(x, y, s.AxialMeridian, 1, 1, 0, 0, 0, 1, B, L);
                GeoToMapFrame(B, L, L0, 1, 1, 0, 0, 0, 1, x, y);
            }
            if (i == 0 && k == 0) {
                rect[0] = rect[2] = x;
                rect[1] = rect[3] = y;
            }
            rect[0] = std::min(rect[0], x);
            rect[1] = std::min(rect[1], y);
            rect[2] = std::max(rect[2], x);
            rect[3] = std::max(rect[3], y);
        }
    }
    for (int k = 0; k < 8; ++k) PutF64(r + 112 + 8 * k, corners[k]);
    for (int k = 0; k < 4; ++k) PutF64(r + 192 + 8 * k, rect[k]);
    out.insert(out.begin(), head.begin(), head.end());
    return out;
}

TResFStore& Store() {
    static classifierstore::LoadedClassifier classifier("regions_classifier");
    return *classifier.store;
}

TEST(CreateReg, GoldenRegionOfTwoZones) {
    Creation c("create_golden");
    const std::vector<F20SSheetSpec> sheets = {
        ZoneSheet(c.dir.Path(), "N3712", 55.0, 41.75, 39.0),
        ZoneSheet(c.dir.Path(), "N3801", 55.0, 42.0, 45.0),
        ZoneSheet(c.dir.Path(), "N3724", 55.0 + 5.0 / 60, 41.75, 39.0),
    };
    std::vector<std::string> passports;
    for (const auto& s : sheets) passports.push_back(c.Write(s));
    fixtures::WriteAll(c.Path("WN3801.mvr"), {0});
    fixtures::WriteAll(c.Path("50000_tmp_nav.PNG"), kPngStart);
    const std::string rag = c.Path("50000.rag");

    c.user.nameLists.push_back({Q(passports[0]), Q(passports[1]), Q(passports[2])});
    c.user.names.push_back(Q(rag));
    c.Run();

    EXPECT_EQ(c.user.lastProposed, Q(rag));
    EXPECT_TRUE(c.user.Texts(Icon::Warning).isEmpty());
    EXPECT_TRUE(c.user.Texts(Icon::Critical).isEmpty());
    EXPECT_EQ(c.NameMap(), Q(passports[0]));
    EXPECT_FALSE(Exists(c.Path("50000_tmp_nav.PNG")));
    ASSERT_EQ(c.meridian.shown.size(), 1u);
    EXPECT_EQ(c.meridian.shown[0].Degrees, "42");

    // Accepted as shown: 42 degrees as the dialog reads it back.
    const auto golden = GoldenRegion(sheets, passports, 42.0 / kDegPerRad, {"", "WN3801.mvr", ""});
    const auto made = ReadAll(rag);
    ASSERT_EQ(made.size(), golden.size());
    for (size_t i = 0; i < made.size(); ++i)
        if (made[i] != golden[i]) {
            ADD_FAILURE() << "first difference at byte " << i << " (record "
                          << (i < 296 ? 0 : (i - 296) / 992 + 1) << ", offset "
                          << (i < 296 ? i : (i - 296) % 992) << ")";
            break;
        }
    // The date field: eight digits, a blank, three zero bytes.
    EXPECT_EQ(made[24], ' ');
    EXPECT_EQ(made[25] | made[26] | made[27], 0);

    EXPECT_EQ(c.Log(), kStars +
                           "\nСоздание Атласа\nN3712   \nN3801   \nN3724   \n"
                           "Сформирован паспорт региона \n" +
                           rag + "\n" + kStars + "\n");

    // The region loader opens it with all three sheets.
    FILE* f = std::fopen(rag.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    auto region = std::make_unique<TReg>(f, &Store(), rag);
    std::fclose(f);
    region->PassportFile = nullptr;
    TLoadHost host;
    host.Threads = 1;
    int result = 0;
    ASSERT_EQ(LoadRegion(host, region.get(), rag, &Store(), result), region.get());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(region->Size(), 3);
}

// Two sheets of zones 7 and 8 on the WGS-84 ellipsoid (code 9), in UTM (projection 15)
// and in Gauss-Kruger: the region takes the sheets' codes, the sheet records hold the
// corners projected about each sheet's meridian, the region rectangle and the loaded
// sheets are re-projected about 42 degrees. The expected values are PROJ's:
//   cs2cs +proj=longlat +ellps=WGS84 +to +proj=tmerc +lon_0=L0 +k=K +x_0=0 +y_0=0 +ellps=WGS84
// for the corners (B, L) south-west, north-west, north-east, south-east of the sheets at
// 55 N, 41.75 E (meridian 39) and 55 N, 42 E (meridian 45), 5' by 7.5' each. The
// projection truncates to whole centimetres.
TEST(CreateReg, RegionOfWgs84Sheets) {
    struct Row {
        const char* name;
        const char* projection;
        double west39[8];   // the western sheet about 39 degrees
        double east45[8];   // the eastern sheet about 45 degrees
        double about42[16]; // both about 42 degrees, western first
    } rows[] = {
        {"UTM", "15",
         {175890.3875, 6098250.2203, 175525.4713, 6107519.8680, 183501.6432, 6107841.1752, 183883.1597, 6098571.8690},
         {-191875.6321, 6098907.8251, -191477.5134, 6108176.7746, -183501.6432, 6107841.1752, -183883.1597,
          6098571.8690},
         {-15992.1156, 6094820.0008, -15958.9537, 6104093.2845, -7979.4834, 6104071.8723, -7996.0643, 6094798.5659,
          0.0, 6094791.4210, 0.0, 6104064.7350, 7979.4834, 6104071.8723, 7996.0643, 6094798.5659}},
        {"Gauss-Kruger", "01",
         {175960.7718, 6100690.4965, 175595.7096, 6109963.8536, 183575.0732, 6110285.2893, 183956.7424, 6101012.2739},
         {-191952.4131, 6101348.3645, -191554.1351, 6110621.0230, -183575.0732, 6110285.2893, -183956.7424,
          6101012.2739},
         {-15998.5150, 6097258.9043, -15965.3398, 6106535.8989, -7982.6765, 6106514.4781, -7999.2640, 6097237.4609,
          0.0, 6097230.3131, 0.0, 6106507.3379, 7982.6765, 6106514.4781, 7999.2640, 6097237.4609}},
    };
    constexpr double kCm = 0.011;  // a truncated centimetre
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Creation c("create_wgs84");
        // The frame object is the sheet's outline in its own zone, closed.
        auto sheet = [&](const char* base, double l0, double meridian, const double* corners) {
            F20SSheetSpec s = fixtures::SampleSheet(c.dir.Path(), base, corners[0], corners[1], 55.0, l0);
            s.OriginX = s.OriginY = 0.0;
            s.AxialMeridian = meridian * kDeg;
            s.Scale = 50000;
            s.Ellipsoid = "09";
            s.Projection = row.projection;
            s.Objects[0].Points = {corners[0], corners[1], corners[2], corners[3], corners[4],
                                   corners[5], corners[6], corners[7], corners[0], corners[1]};
            return s;
        };
        const std::vector<F20SSheetSpec> sheets = {sheet("N3712", 41.75, 39.0, row.west39),
                                                   sheet("N3801", 42.0, 45.0, row.east45)};
        std::vector<std::string> passports;
        for (const auto& s : sheets) passports.push_back(c.Write(s));
        const std::string rag = c.Path("50000.rag");
        c.user.nameLists.push_back({Q(passports[0]), Q(passports[1])});
        c.user.names.push_back(Q(rag));
        c.Run();
        ASSERT_TRUE(c.user.Texts(Icon::Warning).isEmpty());
        ASSERT_TRUE(c.user.Texts(Icon::Critical).isEmpty());
        ASSERT_EQ(c.meridian.shown.size(), 1u);
        EXPECT_EQ(c.meridian.shown[0].Degrees, "42");

        FILE* f = std::fopen(rag.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        TPasportReg0 region;
        ASSERT_TRUE(region.Read(f));
        EXPECT_EQ(std::string(region.Ellipsoid.data(), 2), "09");
        EXPECT_EQ(std::string(region.Projection.data(), 2), row.projection);
        // The sheet records: the corners about each sheet's own meridian.
        for (int i = 1; i <= 2; ++i) {
            TPasportReg1 rec;
            ASSERT_TRUE(rec.Read(f, i));
            const double* expected = i == 1 ? row.west39 : row.east45;
            for (int k = 0; k < 8; ++k) EXPECT_NEAR(rec.FrameCorners[k], expected[k], kCm) << i << " " << k;
        }
        // The region rectangle: both outlines about 42 degrees.
        double rect[4] = {row.about42[0], row.about42[1], row.about42[0], row.about42[1]};
        for (int k = 0; k < 16; k += 2) {
            rect[0] = std::min(rect[0], row.about42[k]);
            rect[1] = std::min(rect[1], row.about42[k + 1]);
            rect[2] = std::max(rect[2], row.about42[k]);
            rect[3] = std::max(rect[3], row.about42[k + 1]);
        }
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(region.Rect[k], rect[k], kCm) << k;

        // The loader re-projects each sheet about the region's meridian: the frame
        // object's points are those of PROJ about 42 degrees.
        auto loaded = std::make_unique<TReg>(f, &Store(), rag);
        std::fclose(f);
        loaded->PassportFile = nullptr;
        EXPECT_EQ(loaded->Param.Ellipsoid, 9);
        EXPECT_EQ(loaded->Param.Projection, row.projection[0] == '1' ? 15 : 1);
        TLoadHost host;
        host.Threads = 1;
        int result = 0;
        ASSERT_EQ(LoadRegion(host, loaded.get(), rag, &Store(), result), loaded.get());
        ASSERT_EQ(loaded->Size(), 2);
        for (int i = 0; i < 2; ++i) {
            auto* map = static_cast<TF20Map*>(loaded->At(i));
            const TVObj* frame = map->FindObjectByNumber(1);
            ASSERT_NE(frame, nullptr);
            const bool west = map->FileName.find("N3712") != std::string::npos;
            const double* expected = row.about42 + (west ? 0 : 8);
            // The frame's block as the loader wrote it back.
            const auto metric = ReadAll(FindCompanion(passports[west ? 0 : 1], 'm'));
            ASSERT_EQ(frame->MetricLength, 80u);
            ASSERT_LE(std::size_t(frame->MetricOffset) + 80, metric.size());
            std::vector<double> pts(10);
            for (std::size_t k = 0; k < 10; ++k)
                pts[k] = bytecodec::GetF64(metric.data() + frame->MetricOffset + 8 * k);
            for (int k = 0; k < 8; ++k) EXPECT_NEAR(pts[std::size_t(k)], expected[k], 2 * kCm) << i << " " << k;
        }
    }
}

TEST(CreateReg, DemoSheetsMakeARegionTheLoaderOpens) {
    ScratchDir base("create_demo");
    const DemoData demo = WriteDemoData(base.Path());
    ASSERT_TRUE(demo.ok);
    TScriptedPrompter user;
    ScriptedMeridian meridian;
    QStringList chosen;
    for (const auto& s : demo.sheets) chosen << Q(s);
    user.nameLists.push_back(chosen);
    const std::string rag = QFileInfo(Q(demo.sheets[0])).absolutePath().toStdString() + "/created.rag";
    user.names.push_back(Q(rag));
    TCreatPasportReg worker(Q(base.Path() + "/SetParam.ini"), &user, &meridian);
    worker.CreateReg();
    EXPECT_TRUE(user.Texts(Icon::Critical).isEmpty());
    ASSERT_EQ(fixtures::SizeOf(rag), long(296 + 992 * demo.sheets.size()));

    TResFStore store(demo.classifierIni, "");
    ASSERT_EQ(store.LoadMain(), 0);
    FILE* f = std::fopen(rag.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    auto region = std::make_unique<TReg>(f, &store, rag);
    std::fclose(f);
    region->PassportFile = nullptr;
    TLoadHost host;
    host.Threads = 1;
    int result = 0;
    ASSERT_EQ(LoadRegion(host, region.get(), rag, &store, result), region.get());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(region->Size(), int(demo.sheets.size()));
}

// Sheets whose files have Cyrillic names: their records hold the names in Windows-1251
// and the region opens with every sheet.
TEST(CreateReg, CyrillicSheetNamesOpen) {
    Creation c("create_cyrillic");
    std::vector<std::string> passports;
    for (int i = 0; i < 2; ++i)
        passports.push_back(
            c.Write(ZoneSheet(c.dir.Path(), "Лист" + std::to_string(i), 55, 37 + 0.125 * i, 39)));
    const std::string rag = c.Path("Район.rag");
    c.user.nameLists.push_back({Q(passports[0]), Q(passports[1])});
    c.user.names.push_back(Q(rag));
    c.Run();
    EXPECT_TRUE(c.user.Texts(Icon::Critical).isEmpty());
    EXPECT_TRUE(c.user.Texts(Icon::Warning).isEmpty());
    const auto bytes = ReadAll(rag);
    ASSERT_EQ(bytes.size(), 296u + 2 * 992u);
    TPasportReg1 first;
    first.FromBytes(bytes.data() + 296);
    EXPECT_EQ(first.GetFileName(), ToCp1251(QString::fromUtf8("Лист0.p06")));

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
    for (int i = 0; i < 2; ++i) EXPECT_GT(static_cast<CObjContainer*>(region.At(i))->Size(), 0) << i;
}

TEST(CreateReg, AnswersAndRefusals) {
    struct Case {
        const char* name;
        std::function<std::vector<std::string>(Creation&)> sheets;  // chosen files
        bool save;                                                  // answer the save dialog
        std::vector<std::pair<Icon, std::string>> boxes;
        std::string log;  // expected log after the creation; "" none written; "{first}" the first file's path
        int sheetCount;   // -1: no passport
    };
    const std::string created = "Сформирован паспорт региона \n{rag}\n" + kStars + "\n";
    const std::vector<Case> cases = {
        {"no files",
         [](Creation&) { return std::vector<std::string>{}; },
         true,
         {{Icon::Warning, "Не выбраны Файлы для создания паспорта района"}},
         "",
         -1},
        {"save cancelled",
         [](Creation& c) {
             return std::vector<std::string>{c.Write(ZoneSheet(c.dir.Path(), "N3701", 55, 37, 39))};
         },
         false,
         {{Icon::Warning, "Отмена создания района"}},
         "",
         -1},
        {"first sheet of another version",
         [](Creation& c) {
             const std::string p = c.Write(ZoneSheet(c.dir.Path(), "N3701", 55, 37, 39));
             auto b = ReadAll(FindCompanion(p, 's'));
             b[31] = '5';
             fixtures::WriteAll(FindCompanion(p, 's'), b);
             return std::vector<std::string>{p, c.Write(ZoneSheet(c.dir.Path(), "N3702", 55, 37.125, 39))};
         },
         true,
         {{Icon::Critical, GetErrorText(kErrMapFormat).toStdString()}},
         kStars + "\nСоздание Атласа\n{first}  " + GetErrorText(kErrMapFormat).toStdString() + "\n",
         -1},
        {"first sheet without its passport",
         [](Creation& c) {
             const std::string p = c.Write(ZoneSheet(c.dir.Path(), "N3701", 55, 37, 39));
             std::filesystem::remove(p);
             return std::vector<std::string>{p};
         },
         true,
         {{Icon::Critical, GetErrorText(kErrOpenPassport).toStdString()}},
         kStars + "\nСоздание Атласа\n{first}  " + GetErrorText(kErrOpenPassport).toStdString() + "\n",
         -1},
        {"second sheet of another coordinate system",
         [](Creation& c) {
             F20SSheetSpec other = ZoneSheet(c.dir.Path(), "N3702", 55, 37.125, 39);
             other.CoordSystem = '4';
             return std::vector<std::string>{c.Write(ZoneSheet(c.dir.Path(), "N3701", 55, 37, 39)),
                                             c.Write(other),
                                             c.Write(ZoneSheet(c.dir.Path(), "N3703", 55, 37.25, 39))};
         },
         // Left out, logged and told.
         true,
         {{Icon::Warning, GetErrorText(kErrCoordSystem).toStdString() + "\n{dir}/N3702.p06"}},
         kStars + "\nСоздание Атласа\nN3701   \nN3702  " + GetErrorText(kErrCoordSystem).toStdString() +
             "\nN3703   \n" + created,
         2},
        {"no sheet accepted",
         [](Creation& c) {
             F20SSheetSpec frameless = ZoneSheet(c.dir.Path(), "N3701", 55, 37, 39);
             frameless.Objects.erase(frameless.Objects.begin());
             return std::vector<std::string>{c.Write(frameless)};
         },
         true,
         {{Icon::Warning, GetErrorText(kErrReadFile).toStdString() + "\n{dir}/N3701.p06"}},
         kStars + "\nСоздание Атласа\nN3701  " + GetErrorText(kErrReadFile).toStdString() + "\n" + created,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Creation run("create_cases");
        const std::vector<std::string> files = c.sheets(run);
        QStringList chosen;
        for (const auto& f : files) chosen << Q(f);
        if (!chosen.isEmpty()) run.user.nameLists.push_back(chosen);
        const std::string rag = run.Path("region.rag");
        if (c.save) run.user.names.push_back(Q(rag));
        run.Run();

        std::vector<std::pair<Icon, std::string>> boxes;
        for (const auto& s : run.user.shown)
            if (s.icon != Icon::Question) boxes.push_back({s.icon, s.text.toStdString()});
        std::vector<std::pair<Icon, std::string>> expected = c.boxes;
        for (auto& box : expected)
            if (auto at = box.second.find("{dir}"); at != std::string::npos)
                box.second.replace(at, 5, run.dir.Path());
        EXPECT_EQ(boxes, expected);
        for (const auto& s : run.user.shown)
            if (s.icon != Icon::Question) {
                EXPECT_TRUE(s.title == "Создание паспорта района" || s.title == "Ошибка");
            }

        std::string log = c.log;
        if (auto at = log.find("{first}"); at != std::string::npos) log.replace(at, 7, files[0]);
        if (auto at = log.find("{rag}"); at != std::string::npos) log.replace(at, 5, rag);
        EXPECT_EQ(Exists(run.Path("report_load.txt")) ? run.Log() : std::string(), log);

        if (c.sheetCount < 0) {
            EXPECT_FALSE(Exists(rag));
        } else {
            ASSERT_TRUE(Exists(rag));
            EXPECT_EQ(fixtures::SizeOf(rag), 296 + 992 * c.sheetCount);
            EXPECT_EQ(bytecodec::GetI32(ReadAll(rag).data() + 8), c.sheetCount);
            EXPECT_EQ(run.meridian.shown.size(), c.sheetCount > 0 ? 1u : 0u);
        }
        EXPECT_EQ(run.NameMap(), files.empty() ? QString("NoMap") : Q(files[0]));
    }
}

std::vector<std::string> FolderFiles(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// The thumbnail beside a new region's passport goes only when it is a picture the map
// window could have written there: a file of the user's at that name, a link, another
// user's picture or a picture a window shows stays as it is. Before, any file of that
// name went.
TEST(CreateReg, OnlyTheWindowsOwnThumbnailGoes) {
    const std::vector<unsigned char> notes = {'m', 'y', ' ', 'n', 'o', 't', 'e', 's'};
    enum Kind { Thumbnail, UsersFile, LinkToAPicture, ShownPicture, OtherUsersPicture };
    const struct {
        const char* name;
        Kind kind;
        bool goes;
    } rows[] = {
        {"the window's thumbnail", Thumbnail, true},
        {"a file of the user's that is no picture", UsersFile, false},
        {"a link to a picture elsewhere", LinkToAPicture, false},
        {"a picture a window shows", ShownPicture, false},
        {"another user's picture", OtherUsersPicture, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.kind == OtherUsersPicture && !otheruser::CanTakeOtherAccounts()) continue;
        Creation c("create_thumbnail");
        const std::string sheet = c.Write(ZoneSheet(c.dir.Path(), "N3701", 55, 37, 39));
        const std::string thumb = c.Path("region_tmp_nav.PNG");
        const std::string elsewhere = c.Path("kept/picture.png");
        std::filesystem::create_directories(c.Path("kept"));
        fixtures::WriteAll(elsewhere, kPngStart);
        std::shared_ptr<THeldFile> shown;
        switch (row.kind) {
            case Thumbnail:
            case ShownPicture:
                fixtures::WriteAll(thumb, kPngStart);
                if (row.kind == ShownPicture) shown = THeldFile::Take(thumb, &c, THeldFile::Kind::Photo);
                break;
            case UsersFile:
                fixtures::WriteAll(thumb, notes);
                break;
            case LinkToAPicture:
                std::filesystem::create_symlink(elsewhere, thumb);
                break;
            case OtherUsersPicture:
                fixtures::WriteAll(thumb, kPngStart);
                ASSERT_EQ(::chown(thumb.c_str(), otheruser::kOther, otheruser::kOther), 0);
                break;
        }
        const bool wasLink = std::filesystem::is_symlink(thumb);
        const auto before = ReadAll(thumb);
        c.user.nameLists.push_back({Q(sheet)});
        c.user.names.push_back(Q(c.Path("region.rag")));
        c.Run();
        ASSERT_TRUE(Exists(c.Path("region.rag")));
        EXPECT_TRUE(c.user.Texts(Icon::Critical).isEmpty());
        if (row.goes) {
            EXPECT_EQ(std::filesystem::symlink_status(thumb).type(), std::filesystem::file_type::not_found);
            continue;
        }
        EXPECT_EQ(std::filesystem::is_symlink(thumb), wasLink);
        EXPECT_EQ(ReadAll(thumb), before);
        EXPECT_EQ(ReadAll(elsewhere), kPngStart);
    }
}

// Creating a region over an existing passport on a disk that fills up after N bytes of
// the new passport, for every N short of its size: the old passport stays byte for
// byte, nothing else is left in the folder, and the box names the passport and why.
TEST(CreateReg, FailedWriteKeepsTheOldPassport) {
    Creation c("create_full_disk");
    const std::vector<std::string> sheets = {c.Write(ZoneSheet(c.dir.Path(), "N3701", 55, 37, 39)),
                                             c.Write(ZoneSheet(c.dir.Path(), "N3702", 55, 37.125, 39)),
                                             c.Write(ZoneSheet(c.dir.Path(), "N3703", 55, 37.25, 39))};
    const std::string rag = c.Path("region.rag");
    fixtures::WriteAll(c.Path("region_tmp_nav.PNG"), kPngStart);
    c.user.nameLists.push_back({Q(sheets[0])});
    c.user.names.push_back(Q(rag));
    c.Run();
    const auto old = ReadAll(rag);
    ASSERT_EQ(old.size(), 296u + 992u);
    fixtures::WriteAll(c.Path("region_tmp_nav.PNG"), kPngStart);
    const std::vector<std::string> files = FolderFiles(c.dir.Path());
    // The region record is written first and again at the end.
    const long full = 296 + 992 * 3 + 296;
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));

    // Every write ends on a record boundary: around each, and a stride through the rest.
    for (long limit : regionstest::WriteLimits({296, 992, 992, 992, 296})) {
        SCOPED_TRACE(limit);
        TScriptedPrompter user;
        ScriptedMeridian meridian;
        user.nameLists.push_back({Q(sheets[0]), Q(sheets[1]), Q(sheets[2])});
        user.names.push_back(Q(rag));
        TCreatPasportReg worker(Q(c.settings), &user, &meridian);
        worker.PassportWriteLimit = limit;
        worker.CreateReg();
        EXPECT_EQ(worker.FileReg, nullptr);
        if (limit == full) {
            EXPECT_TRUE(user.Texts(Icon::Critical).isEmpty());
            EXPECT_EQ(fixtures::SizeOf(rag), 296 + 992 * 3);
            EXPECT_FALSE(Exists(c.Path("region_tmp_nav.PNG")));
            break;
        }
        ASSERT_EQ(ReadAll(rag), old);
        ASSERT_EQ(FolderFiles(c.dir.Path()), files);
        EXPECT_EQ(user.Texts(Icon::Critical),
                  QStringList{GetErrorText(kErrWriteFile) + "\n" + Q(rag) + "\n" + reason});
        EXPECT_TRUE(user.Texts(Icon::Warning).isEmpty());
        // The log tells the failure, not a region made.
        const std::string log = c.Log();
        EXPECT_EQ(log.substr(log.rfind("Создание Атласа")).find("Сформирован"), std::string::npos);
        EXPECT_NE(log.rfind(rag + "  " + GetErrorText(kErrWriteFile).toStdString()), std::string::npos);
    }
}

TEST(CreateReg, ProposedNameInTheFirstSheetsFolder) {
    struct Case {
        int scale;
        const char* name;
    } cases[] = {{50000, "50000.rag"}, {100000, "100000.rag"}, {5, " 5.rag"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Creation c("create_proposal");
        std::filesystem::create_directories(c.Path("sheets"));
        const std::string p = c.Write(ZoneSheet(c.Path("sheets"), "N3701", 55, 37, 39, k.scale));
        c.user.nameLists.push_back({Q(p)});
        c.Run();  // save cancelled
        EXPECT_EQ(c.user.lastProposed, Q(c.Path("sheets/") + k.name));
    }
}

}  // namespace

}  // namespace test_creation_cases
