// The F20S sheet reader: opening, header counts, chunked reading, deleted records,
// planes, the sheet frame, styling and its write-back, re-projection to the region's
// meridian, user maps, and the write-back of changed display attributes.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "geodesy/projections.h"
#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/tfilef20s_v6.h"
#include "model/tf20map.h"
#include "model/tf20sheader.h"
#include "model/tf20sobjrec.h"
#include "model/totomap.h"
#include "model/totoobj.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"

namespace test_sheetreader_cases {

namespace {

using fixtures::F20SObjectSpec;
using fixtures::F20SSheetSpec;
using fixtures::ReadAll;
using fixtures::ScratchDir;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The classifier set, written and loaded once for the whole program.
TResFStore& Store() {
    static ScratchDir dir("reader_classifier");
    static std::unique_ptr<TResFStore> store = [] {
        const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path());
        auto s = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
        EXPECT_EQ(s->LoadMain(), 0);
        EXPECT_EQ(s->LoadOtoTexts(), 1);
        return s;
    }();
    return *store;
}

std::string Log(const std::string& folder) {
    const auto bytes = ReadAll(folder + "/report_load.txt");
    return std::string(bytes.begin(), bytes.end());
}

TF20SHeader HeaderOf(const std::string& records) {
    const auto bytes = ReadAll(records);
    TF20SHeader h;
    if (bytes.size() >= 120) h.FromBytes(bytes.data());
    return h;
}

TF20SObjRec RecordOf(const std::string& records, int n) {
    const auto bytes = ReadAll(records);
    TF20SObjRec r;
    if (bytes.size() >= size_t(n + 1) * 120) r.FromBytes(bytes.data() + size_t(n) * 120);
    return r;
}

void PatchHeader(const std::string& records, const std::function<void(TF20SHeader&)>& change) {
    auto bytes = ReadAll(records);
    TF20SHeader h;
    h.FromBytes(bytes.data());
    change(h);
    h.ToBytes(bytes.data());
    fixtures::WriteAll(records, bytes);
}

// A sheet read the way the single-sheet loader reads it.
struct Read {
    Read(const std::string& passport, double meridian = -1.0, bool restyle = true, TF20Map* into = nullptr)
        : reader(passport) {
        map.reset(into ? into : new TF20Map);
        open = reader.Open(passport, *map);
        if (open < 0) return;
        map->ReadCoordSystem();
        map->Store = &Store();
        map->FileName = passport;
        result = reader.ReadMap(passport, *map, &meridian, restyle);
        map->CloseFiles(true, false, false);
    }
    std::vector<TVObj*> Objects() const {
        std::vector<TVObj*> out;
        for (int i = 0; i < map->Size(); ++i)
            if (auto* p = dynamic_cast<TPlane*>(map->At(i)))
                for (int k = 0; k < p->Size(); ++k) out.push_back(static_cast<TVObj*>(p->At(k)));
        return out;
    }
    TVObj* ByNumber(int n) const {
        for (TVObj* o : Objects())
            if (o->Number == n) return o;
        return nullptr;
    }
    TFileF20S_v6 reader;
    std::unique_ptr<TF20Map> map;
    int open = 0;
    int result = 0;
};

F20SObjectSpec Line(int number, const char* code, std::vector<double> pts, std::string sem = {}) {
    F20SObjectSpec o;
    o.Number = number;
    o.Code = code;
    o.Kind = '2';
    o.Points = std::move(pts);
    o.Sem = std::move(sem);
    o.SignNumber = 99;
    o.LibraryKind = 7;
    return o;
}

TEST(SheetReader, SampleSheetWhole) {
    ScratchDir dir("reader_sample");
    F20SSheetSpec spec = fixtures::SampleSheet(dir.Path(), "N3701", 0, 0);
    spec.Objects.push_back(Line(10, "79100000", {1, 1, 2, 2}));
    F20SObjectSpec caption = Line(11, "91100000", {5, 5, 6, 6}, "9:River/X99:31140000/");
    caption.Kind = '4';
    spec.Objects.push_back(caption);
    spec.Objects.push_back(Line(12, "14000000", {0, 0, 1, 1}));  // a second frame: ignored
    const auto files = fixtures::WriteF20SSheet(spec);

    Read r(files.Passport);
    ASSERT_EQ(r.open, 1);
    ASSERT_EQ(r.result, 12);
    EXPECT_EQ(r.map->LastNumber, 12);
    EXPECT_EQ(r.Objects().size(), 12u);
    EXPECT_EQ(r.map->Scale, 25000);
    EXPECT_EQ(r.map->SheetName, spec.SheetName);

    // The frame object gives the sheet rectangle and the corners (a, b), (a, d), (c, b),
    // (c, d) from its corner item.
    const fixtures::SheetFrameInfo frame = fixtures::FrameOf(spec);
    EXPECT_EQ(r.map->SheetRect, TRectD(0.0, 0.0, 10000.0, 10000.0));
    const double* g = frame.GeoCorners;  // P1 (a, b), P3 (c, d)
    const double expected[8] = {g[0], g[1], g[0], g[5], g[4], g[1], g[4], g[5]};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(r.map->Corners[i], expected[i], 1e-9) << i;

    // Deleted record 6: a deleted object without bounds.
    TVObj* deleted = nullptr;
    for (TVObj* o : r.Objects())
        if (o->Deleted) deleted = o;
    ASSERT_NE(deleted, nullptr);
    EXPECT_EQ(deleted->Number, 0);
    EXPECT_TRUE(deleted->Bounds.IsEmpty());

    EXPECT_EQ(r.ByNumber(10)->Visible, 0);
    EXPECT_EQ(r.ByNumber(3)->Visible, 1);

    // Styles from the tables, written into the records; the header marks the sheet.
    TVObj* frameObj = r.ByNumber(1);
    EXPECT_EQ(frameObj->Style.SignNumber, 2);
    EXPECT_EQ(frameObj->Style.LibraryKind, 2);
    EXPECT_EQ(frameObj->Order, 1);
    const TF20SObjRec rec1 = RecordOf(files.Records, 1);
    EXPECT_EQ(rec1.SignNumber, 2);
    EXPECT_EQ(rec1.LibraryKind, 2);
    EXPECT_EQ(rec1.Order, 1);
    EXPECT_EQ(HeaderOf(files.Records).InUse, 1);
    TVObj* cap = r.ByNumber(11);
    EXPECT_EQ(cap->Style.PenWidth, 40);
    EXPECT_EQ(cap->Style.ColourIndex, 3);
    EXPECT_EQ(cap->FontName, "Arial Narrow");

    // Planes in drawing order, the identifier plane among them, invisible.
    uint8_t last = 0;
    TPlane* ident = nullptr;
    for (int i = 0; i < r.map->Size(); ++i) {
        auto* p = static_cast<TPlane*>(r.map->At(i));
        EXPECT_GE(p->Order, last);
        last = p->Order;
        if (p->Code == "Z0000000") ident = p;
    }
    ASSERT_NE(ident, nullptr);
    EXPECT_EQ(ident->Visible, 0);
    EXPECT_EQ(ident->Order, 9);
    EXPECT_EQ(ident->Size(), 0);
    TPlane* veget = r.map->FindPlaneByCode("70000000");
    ASSERT_NE(veget, nullptr);
    EXPECT_EQ(veget->Order, 1);
    EXPECT_EQ(veget->Style.PlaneFlags() & 0x40, 0);
    TPlane* hydro = r.map->FindPlaneByCode("30000000");
    ASSERT_NE(hydro, nullptr);
    EXPECT_EQ(hydro->Style.PlaneFlags() & 0x40, 0x40);
    EXPECT_EQ(hydro->Order, 2);
}

TEST(SheetReader, HeaderCounts) {
    struct Case {
        int lastNumber, records, expected;
    } cases[] = {{5, 4, 3}, {2, 4, 2}, {3, 4, 3}, {0, 4, 0}};
    for (const Case& c : cases) {
        ScratchDir dir("reader_count");
        F20SSheetSpec spec;
        spec.Folder = dir.Path();
        for (int i = 1; i < c.records; ++i) spec.Objects.push_back(Line(i, "31140000", {0, 0, 1, 1}));
        const auto files = fixtures::WriteF20SSheet(spec);
        PatchHeader(files.Records, [&](TF20SHeader& h) { h.LastNumber = c.lastNumber; });
        TF20Map map;
        TFileF20S_v6 reader;
        ASSERT_EQ(reader.Open(files.Passport, map), 1);
        double sheetMeridian = 0;
        bool inUse = true;
        EXPECT_EQ(map.ReadHeader(-1.0, sheetMeridian, inUse), c.expected) << c.lastNumber;
        EXPECT_FALSE(inUse);
        EXPECT_EQ(sheetMeridian, spec.AxialMeridian);
    }
}

TEST(SheetReader, HeaderOnlySheetFails) {
    ScratchDir dir("reader_empty");
    F20SSheetSpec spec;
    spec.Folder = dir.Path();
    const auto files = fixtures::WriteF20SSheet(spec);
    Read r(files.Passport);
    EXPECT_EQ(r.open, 1);
    EXPECT_EQ(r.result, kErrReadFile);
    EXPECT_NE(Log(dir.Path()).find("--------------------------------------------\nОшибка Нет доступа к файлам карты N3701\n"),
              std::string::npos);
    // The failed load leaves the header unmarked.
    EXPECT_EQ(HeaderOf(files.Records).InUse, 0);
}

TEST(SheetReader, OpenFailures) {
    struct Case {
        const char* name;
        char missing;
        int code;
        const char* logged;
    } cases[] = {
        {"records", 's', kErrOpenRecords, "Ошибка Не открывается файл справки "},
        {"metric", 'm', kErrOpenMetric, "Ошибка Не открывается файл метрики "},
        {"semantics", 'h', kErrOpenSemantics, "Ошибка Не открывается файл семантики "},
        {"short header", '2', kErrReadFile, "Ошибка Файл не читается!"},
        {"version", '5', kErrFormat, "Ошибка Не соответствует формату V.6"},
        // The set does not open from a file that is no passport: the file is no sheet.
        {"records of a text passport", 'T', kErrNotSheet, "Ошибка Файл не является паспортом листа карты "},
        {"version of a short passport", 'V', kErrNotSheet, "Ошибка Файл не является паспортом листа карты "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir("reader_open");
        F20SSheetSpec spec = fixtures::SampleSheet(dir.Path(), "N3701", 0, 0);
        const auto files = fixtures::WriteF20SSheet(spec);
        if (c.missing == 's') std::filesystem::remove(files.Records);
        if (c.missing == 'm') std::filesystem::remove(files.Metric);
        if (c.missing == 'h') std::filesystem::remove(files.Semantics);
        if (c.missing == '2') std::filesystem::resize_file(files.Records, 20);
        if (c.missing == '5') PatchHeader(files.Records, [](TF20SHeader& h) { SetFixed(h.Version, "05", '0'); });
        if (c.missing == 'T') {
            std::filesystem::remove(files.Records);
            const std::string text = "not a passport\n";
            fixtures::WriteAll(files.Passport, std::vector<unsigned char>(text.begin(), text.end()));
        }
        if (c.missing == 'V') {
            PatchHeader(files.Records, [](TF20SHeader& h) { SetFixed(h.Version, "05", '0'); });
            std::filesystem::resize_file(files.Passport, 100);
        }
        Read r(files.Passport);
        EXPECT_EQ(r.open, c.code);
        // A header that does not read names the records file itself, and why.
        const std::string named = c.missing == '2' ? files.Records + ": в файле 20 байт, меньше заголовка"
                                                   : files.Passport;
        EXPECT_NE(Log(dir.Path()).find(std::string(c.logged) + named), std::string::npos) << Log(dir.Path());
        if (c.code == kErrOpenRecords || c.code == kErrOpenMetric || c.code == kErrOpenSemantics) {
            EXPECT_EQ(r.map->RecFile, nullptr);
            EXPECT_EQ(r.map->MetricFile, nullptr);
        }
    }
}

TEST(SheetReader, ChunksOfAThousandRecords) {
    ScratchDir dir("reader_chunks");
    F20SSheetSpec spec;
    spec.Folder = dir.Path();
    for (int i = 1; i <= 2500; ++i) {
        F20SObjectSpec o = Line(i, i % 2 ? "31140000" : "62100000", {double(i), 0, double(i), 1});
        o.Deleted = i == 1000 || i == 1001;
        spec.Objects.push_back(o);
    }
    const auto files = fixtures::WriteF20SSheet(spec);
    Read r(files.Passport);
    ASSERT_EQ(r.result, 2500);
    EXPECT_EQ(r.Objects().size(), 2500u);
    int deleted = 0;
    for (TVObj* o : r.Objects()) deleted += o->Deleted;
    EXPECT_EQ(deleted, 2);
    // Styles reach the records of every chunk; deleted records are left as they were.
    const auto bytes = ReadAll(files.Records);
    ASSERT_EQ(bytes.size(), 2501u * 120);
    auto record = [&](int n) {
        TF20SObjRec rec;
        rec.FromBytes(bytes.data() + size_t(n) * 120);
        return rec;
    };
    for (int n : {1, 999, 1002, 1999, 2000, 2001, 2500}) {
        EXPECT_EQ(record(n).LibraryKind, 2) << n;
        EXPECT_EQ(record(n).SignNumber, n % 2 ? 2 : 15) << n;
    }
    EXPECT_EQ(record(1000).SignNumber, 99);
    // A deleted record does not count in the plane's largest metric.
    TPlane* hydro = r.map->FindPlaneByCode("30000000");
    ASSERT_NE(hydro, nullptr);
    EXPECT_EQ(hydro->MaxMetric, 32);
}

TEST(SheetReader, DeletedRecordsKeepOutOfSizes) {
    ScratchDir dir("reader_deleted");
    F20SSheetSpec spec;
    spec.Folder = dir.Path();
    F20SObjectSpec big = Line(1, "31140000", {0, 0, 1, 1, 2, 2, 3, 3, 4, 4});
    big.Deleted = true;
    spec.Objects.push_back(big);
    spec.Objects.push_back(Line(2, "31140000", {10, 10, 20, 20}));
    const auto files = fixtures::WriteF20SSheet(spec);
    Read r(files.Passport);
    ASSERT_EQ(r.result, 2);
    TPlane* hydro = r.map->FindPlaneByCode("30000000");
    ASSERT_NE(hydro, nullptr);
    EXPECT_EQ(hydro->MaxMetric, 32);
    EXPECT_EQ(hydro->Bounds, TRectD(10.0, 10.0, 20.0, 20.0));
    EXPECT_EQ(r.map->Bounds, TRectD(10.0, 10.0, 20.0, 20.0));
}

// A plane whose objects are all deleted has no bounds, and the map's bounds are those of
// its live objects: a plane left with the placeholder its objects were inserted with
// would stretch the map of a sheet far from the origin down to (1, 1).
TEST(SheetReader, APlaneOfDeletedObjectsAddsNothingToTheMap) {
    const double x0 = 7400000, y0 = 6100000;
    struct Row {
        const char* name;
        int deleted;        // records of the hydrography plane, all deleted
        bool deletedFirst;  // before the live object in the records file
    } rows[] = {
        {"one deleted after", 1, false},
        {"three deleted after", 3, false},
        {"two deleted before", 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchDir dir("reader_deleted_plane");
        F20SSheetSpec spec;
        spec.Folder = dir.Path();
        const F20SObjectSpec live = Line(0, "11140000", {x0, y0, x0 + 100, y0 + 100});
        if (!row.deletedFirst) spec.Objects.push_back(live);
        for (int i = 0; i < row.deleted; ++i) {
            F20SObjectSpec gone = Line(0, "31140000", {x0 + 10, y0 + 10, x0 + 20, y0 + 20});
            gone.Deleted = true;
            spec.Objects.push_back(gone);
        }
        if (row.deletedFirst) spec.Objects.push_back(live);
        const auto files = fixtures::WriteF20SSheet(spec);
        Read r(files.Passport);
        ASSERT_EQ(r.result, row.deleted + 1);
        TPlane* hydro = r.map->FindPlaneByCode("30000000");
        ASSERT_NE(hydro, nullptr);
        EXPECT_TRUE(hydro->Bounds.IsEmpty()) << hydro->Bounds.x1 << " " << hydro->Bounds.y1;
        EXPECT_EQ(r.map->Bounds, TRectD(x0, y0, x0 + 100, y0 + 100));
    }
}

TEST(SheetReader, PlaneListOfAHundredAndFiftyCodesIsRefused) {
    for (int codes : {149, 150}) {
        TResFStore store("", "");
        std::string text = "Planes\n$\n";
        for (int i = 0; i < codes; ++i) text += std::to_string(10000000 + i) + ":Слой:PLANE_" + std::to_string(i) + "\n";
        text += "@\n";
        TResF res;
        char* data = new char[text.size() + 1];
        std::memcpy(data, text.c_str(), text.size() + 1);
        res.Adopt(data, int32_t(text.size() + 1));
        res.Name = "Plane TextFile";
        store.Add("TABLIB", res);
        TFileF20S_v6 reader;
        EXPECT_EQ(reader.ReadPlaneList(store, false), codes == 150 ? 0 : 149);

        ScratchDir dir("reader_planes");
        F20SSheetSpec spec = fixtures::SampleSheet(dir.Path(), "N3701", 0, 0);
        const auto files = fixtures::WriteF20SSheet(spec);
        TF20Map map;
        TFileF20S_v6 logged(files.Passport);
        ASSERT_EQ(logged.Open(files.Passport, map), 1);
        map.Store = &store;
        double meridian = -1.0;
        const int r = logged.ReadMap(files.Passport, map, &meridian, true);
        if (codes == 150) {
            EXPECT_EQ(r, -22);
            EXPECT_NE(Log(dir.Path()).find("Ошибка при определении кодов слоев  \n"), std::string::npos);
        } else {
            EXPECT_EQ(r, 9);
        }
    }
}

TEST(SheetReader, PlaneByFirstDigitOfTheCode) {
    TResFStore store("", "");
    const std::string text = "Planes\n$\nA0A0A0A0:Первый:PLANE_A\nB1B1B1B1:Второй:PLANE_B\nZ0000000:Третий:PLANE_IDENT\n@\n";
    TResF res;
    char* data = new char[text.size() + 1];
    std::memcpy(data, text.c_str(), text.size() + 1);
    res.Adopt(data, int32_t(text.size() + 1));
    res.Name = "Plane TextFile";
    store.Add("TABLIB", res);

    ScratchDir dir("reader_plane_letter");
    F20SSheetSpec spec;
    spec.Folder = dir.Path();
    spec.Objects.push_back(Line(1, "31140000", {0, 0, 1, 1}));  // no plane code holds a '3'
    spec.Objects.push_back(Line(2, "11140000", {0, 0, 1, 1}));
    spec.Objects.push_back(Line(3, "30000000", {0, 0, 1, 1}));
    const auto files = fixtures::WriteF20SSheet(spec);
    TF20Map map;
    TFileF20S_v6 reader;
    ASSERT_EQ(reader.Open(files.Passport, map), 1);
    map.Store = &store;
    double meridian = -1.0;
    ASSERT_EQ(reader.ReadMap(files.Passport, map, &meridian, true), 3);
    EXPECT_EQ(map.FindObjectByNumber(1)->OwnerPlane()->Code, "A0A0A0A0");
    EXPECT_EQ(map.FindObjectByNumber(2)->OwnerPlane()->Code, "B1B1B1B1");
    EXPECT_EQ(map.FindObjectByNumber(3)->OwnerPlane(), map.FindObjectByNumber(1)->OwnerPlane());
    // The identifier plane takes the code at the index of "PLANE_IDENT".
    TPlane* ident = map.FindPlaneByCode("Z0000000");
    ASSERT_NE(ident, nullptr);
    EXPECT_EQ(ident->Order, 2);
    EXPECT_EQ(ident->Visible, 0);
    EXPECT_EQ(reader.LastPlaneLists().Codes.size(), 3u);
}

// An object the editor put into another layer (a road transferred into "Подписи")
// carries that layer's code as its second code, and the sheet read again puts it there;
// a second code that names no layer (0 as converters write it, or any other) leaves the
// object to the first digit of its code.
TEST(SheetReader, PlaneOfAnObjectMovedIsItsSecondCode) {
    const struct {
        const char* code;
        const char* code2;
        const char* plane;
    } rows[] = {
        {"61230000", "00000000", "60000000"},
        {"61230000", "90000000", "90000000"},
        {"61230000", "55000000", "60000000"},
        {"71100000", "70000000", "70000000"},
        {"31140000", "10000000", "10000000"},
    };
    ScratchDir dir("reader_plane_second");
    F20SSheetSpec spec;
    spec.Folder = dir.Path();
    int n = 0;
    for (const auto& row : rows) {
        F20SObjectSpec o = Line(++n, row.code, {0, 0, 1, 1});
        o.Code2 = row.code2;
        spec.Objects.push_back(o);
    }
    const auto files = fixtures::WriteF20SSheet(spec);
    Read r(files.Passport);
    ASSERT_EQ(r.result, n);
    for (int i = 0; i < n; ++i) {
        const TVObj* o = r.ByNumber(i + 1);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->OwnerPlane()->Code, rows[i].plane) << rows[i].code << " " << rows[i].code2;
    }
}

// Sheets on the 39th meridian, 55 degrees north, in plain Gauss-Kruger coordinates.
F20SSheetSpec MeridianSheet(const std::string& folder) {
    F20SSheetSpec spec = fixtures::SampleSheet(folder, "N3701", 10000, 6100000);
    spec.AxialMeridian = 39 * kDeg;
    spec.OriginX = 0.0;
    spec.OriginY = 0.0;
    return spec;
}

std::vector<double> MetricOf(const std::string& path) {
    const auto bytes = ReadAll(path);
    std::vector<double> v(bytes.size() / 8);
    for (size_t i = 0; i < v.size(); ++i) v[i] = bytecodec::GetF64(bytes.data() + 8 * i);
    return v;
}

// The carried blocks are appended to the metric file, the blocks they were carried from
// stay byte for byte, and the records and the header (meridian and metric size) point at
// the new ones.
TEST(SheetReader, ReprojectionAppendsBlocksAndPointsTheRecordsAtThem) {
    ScratchDir dir("reader_reproject");
    const F20SSheetSpec spec = MeridianSheet(dir.Path());
    const auto files = fixtures::WriteF20SSheet(spec);
    const auto metricBefore = ReadAll(files.Metric);
    const std::vector<double> before = MetricOf(files.Metric);
    const auto recordsBefore = ReadAll(files.Records);
    const double region = 42 * kDeg;

    Read r(files.Passport, region, false);
    ASSERT_EQ(r.result, 9);
    EXPECT_NE(Log(dir.Path()).find("Информация Значение осевого меридиана карты не соответствует Крн N3701 0.680678"),
              std::string::npos);
    const TF20SHeader header = HeaderOf(files.Records);
    EXPECT_EQ(header.AxialMeridian, region);
    const auto metricAfter = ReadAll(files.Metric);
    EXPECT_EQ(header.MetricSize, long(metricAfter.size()));
    ASSERT_GT(metricAfter.size(), metricBefore.size());
    EXPECT_TRUE(std::equal(metricBefore.begin(), metricBefore.end(), metricAfter.begin()));

    // Every point of a live object carried from the sheet's meridian to the region's,
    // into a new block; the deleted record keeps its block and its place.
    const std::vector<double> after = MetricOf(files.Metric);
    for (int n = 1; n <= 9; ++n) {
        TF20SObjRec old;
        old.FromBytes(recordsBefore.data() + size_t(n) * 120);
        const TF20SObjRec rec = RecordOf(files.Records, n);
        EXPECT_EQ(rec.MetricLength, old.MetricLength) << n;
        if (rec.Number == 0 || rec.MetricLength == 0) {
            EXPECT_EQ(rec.MetricOffset, old.MetricOffset) << n;
            continue;
        }
        EXPECT_GE(rec.MetricOffset, metricBefore.size()) << n;
        const size_t from = old.MetricOffset / 8, to = rec.MetricOffset / 8;
        for (size_t i = 0; i + 1 < rec.MetricLength / 8; i += 2) {
            double b = 0, l = 0, x = 0, y = 0;
            ASSERT_GE(MapFrameToGeo(before[from + i], before[from + i + 1], spec.AxialMeridian, 1, 1, 0, 0, 0, 1, b, l),
                      0);
            ASSERT_GE(GeoToMapFrame(b, l, region, 1, 1, 0, 0, 0, 1, x, y), 0);
            EXPECT_DOUBLE_EQ(after[to + i], x) << n;
            EXPECT_DOUBLE_EQ(after[to + i + 1], y) << n;
        }
        // The map reads the object where its record points.
        EXPECT_EQ(r.ByNumber(n)->MetricOffset, rec.MetricOffset) << n;
    }
    const TF20SObjRec rec = RecordOf(files.Records, 3);
    EXPECT_DOUBLE_EQ(rec.FirstPoint[0], after[rec.MetricOffset / 8]);
    EXPECT_EQ(r.ByNumber(3)->FirstPnt.X, rec.FirstPoint[0]);
    EXPECT_LT(rec.Bounds[0], 0.0);  // three degrees west of the new meridian

    // The sheet now lies on the region's meridian: a second load leaves it alone.
    const auto recordsAfter = ReadAll(files.Records);
    Read again(files.Passport, region, false);
    ASSERT_EQ(again.result, 9);
    EXPECT_EQ(ReadAll(files.Metric), metricAfter);
    EXPECT_EQ(ReadAll(files.Records), recordsAfter);
}

TEST(SheetReader, ReprojectionRefusesAMissingBlock) {
    ScratchDir dir("reader_reproject_bad");
    F20SSheetSpec spec = MeridianSheet(dir.Path());
    const auto files = fixtures::WriteF20SSheet(spec);
    // The last object's block points past the end of the metric file.
    auto records = ReadAll(files.Records);
    TF20SObjRec last;
    last.FromBytes(records.data() + 9 * 120);
    last.MetricOffset = uint32_t(fixtures::SizeOf(files.Metric));
    last.ToBytes(records.data() + 9 * 120);
    fixtures::WriteAll(files.Records, records);
    const auto metric = ReadAll(files.Metric);

    Read r(files.Passport, 42 * kDeg, false);
    EXPECT_EQ(r.result, kErrReadFile);
    // Nothing was rewritten: the sheet stays wholly on its own meridian.
    EXPECT_EQ(ReadAll(files.Metric), metric);
    EXPECT_EQ(ReadAll(files.Records), records);
    EXPECT_NE(Log(dir.Path()).find("Ошибка Метрика объекта не читается N3701 9"), std::string::npos);
}

TEST(SheetReader, ReprojectMetricResults) {
    ScratchDir dir("reader_block");
    const auto files = fixtures::WriteF20SSheet(MeridianSheet(dir.Path()));
    TF20Map map;
    TF20SObjRec rec;
    EXPECT_EQ(TF20Map::ReprojectMetric(map, rec, 39 * kDeg, 1, 1, 42 * kDeg), kErrOpenFile);
    map.MetricFile = OpenMapFile(files.Passport, "m", "r");
    EXPECT_EQ(TF20Map::ReprojectMetric(map, rec, 39 * kDeg, 1, 1, 42 * kDeg), 1);  // no metric
    rec.MetricOffset = 16;
    rec.MetricLength = 1u << 30;
    EXPECT_EQ(TF20Map::ReprojectMetric(map, rec, 39 * kDeg, 1, 1, 42 * kDeg), kErrReadFile);
    rec.MetricLength = 32;
    EXPECT_EQ(TF20Map::ReprojectMetric(map, rec, 39 * kDeg, 1, 1, 42 * kDeg), 1);
    EXPECT_EQ(TF20Map::ReprojectMetric(map, rec, 39 * kDeg, 1, 77, 42 * kDeg), kErrOpenFile);  // no such ellipsoid
}

TEST(SheetReader, NoMeridianNoReprojection) {
    ScratchDir dir("reader_keep");
    const auto files = fixtures::WriteF20SSheet(MeridianSheet(dir.Path()));
    const auto metric = ReadAll(files.Metric);
    Read r(files.Passport, -1.0, true);
    ASSERT_EQ(r.result, 9);
    EXPECT_EQ(ReadAll(files.Metric), metric);
    EXPECT_EQ(Log(dir.Path()).find("Информация"), std::string::npos);
}

// A record whose style the user set (marked in its byte 19, here with size step 3) keeps
// it whenever the sheet is styled from the classifier, and stays marked.
TEST(SheetReader, RestyleOnlyWhenAskedOrNew) {
    struct Case {
        uint8_t inUse;
        bool restyle;
        bool userStyle;
        int sign;
    } cases[] = {{0, false, false, 2}, {1, false, false, 99}, {1, true, false, 2},
                 {1, true, true, 99},  {0, false, true, 99},  {1, false, true, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inUse) + (c.restyle ? " restyle" : "") + (c.userStyle ? " user" : ""));
        ScratchDir dir("reader_restyle");
        F20SSheetSpec spec;
        spec.Folder = dir.Path();
        spec.InUse = c.inUse;
        spec.Objects.push_back(Line(1, "31140000", {0, 0, 1, 1}));
        const auto files = fixtures::WriteF20SSheet(spec);
        if (c.userStyle) {
            auto bytes = ReadAll(files.Records);
            bytes[120 + 19] = 0xF3;
            fixtures::WriteAll(files.Records, bytes);
        }
        Read r(files.Passport, -1.0, c.restyle);
        ASSERT_EQ(r.result, 1);
        EXPECT_EQ(r.ByNumber(1)->Style.SignNumber, c.sign);
        EXPECT_EQ(r.ByNumber(1)->Style.ChangeMark, c.userStyle ? kStyleChanged : 0);
        if (c.userStyle) EXPECT_EQ(r.ByNumber(1)->Style.SizeStep, 3);
        EXPECT_EQ(RecordOf(files.Records, 1).SignNumber, c.sign);
        EXPECT_EQ(ReadAll(files.Records).at(120 + 19), c.userStyle ? 0xF3 : 0) << "the mark stays";
        EXPECT_EQ(HeaderOf(files.Records).InUse, 1);
    }
}

TEST(SheetReader, UserMapCaptionsByCode) {
    ScratchDir dir("reader_user");
    F20SSheetSpec spec;
    spec.Folder = dir.Path();
    spec.Suffix = "pc";
    struct Row {
        const char* code;
        bool caption;
    } rows[] = {{"3990000000", false}, {"4000000000", true}, {"4039999999", true}, {"4040000000", false}};
    int n = 0;
    for (const Row& row : rows) {
        F20SObjectSpec o = Line(++n, row.code, {0, 0, 1, 1});
        o.Kind = '4';
        o.Code2 = "10400000";
        o.Deleted = true;  // a caption's deleted record is not even decoded
        spec.Objects.push_back(o);
    }
    // "Район сосредоточения", an area of the demo's tactical table (localisation 4).
    F20SObjectSpec live = Line(++n, "10130000", {0, 0, 5, 0, 5, 5, 0, 0});
    live.Kind = '3';
    live.Code2 = "10100000";
    spec.Objects.push_back(live);
    const auto files = fixtures::WriteF20SSheet(spec);
    Read r(files.Passport, -1.0, true, new TOtoMap);
    ASSERT_EQ(r.result, 5);
    for (int i = 0; i < 4; ++i) {
        TVObj* o = r.Objects()[size_t(i)];
        EXPECT_EQ(o->Code, rows[i].caption ? std::string("15500000") : std::string(rows[i].code)) << rows[i].code;
        EXPECT_TRUE(o->Deleted);
        EXPECT_NE(dynamic_cast<TOtoObj*>(o), nullptr);
    }
    // A live object styled from the tactical object table, in the plane of its second code.
    TVObj* line = r.ByNumber(5);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Style.LibraryKind, 13);
    EXPECT_EQ(line->Style.AuxCode, 4);
    EXPECT_EQ(line->Style.SignNumber, 1);
    EXPECT_EQ(line->Style.ColourIndex, 2);
    EXPECT_EQ(line->Order, 2);
    EXPECT_EQ(line->OwnerPlane()->Code, "10100000");
    EXPECT_EQ(line->OwnerPlane()->Attr2, 0);
}

TEST(SheetReader, TacticalTableStyles) {
    // Layer, code, localisation, required, possible, library kind, aux, sign, colour,
    // detail, order, font.
    const QStringList rows = {
        "101\t10120000\t3\t9:\t9\t12\t0\t15\t2\t0\t6\tArial",
        "101\t10120000\t3\t19:5,9\t9\t12\t1\t16\t3\t1\t7\tArial",
        "101\t10120000\t3\t19:6,7\t9\t12\t2\t17\t4\t2\t8\tArial",
        "102\t10130000\t3\t9:\t9\t13\t0\t18\t5\t0\t9\tArial",
        "101\t10120000\t3\t9:\t9\t12\t3\t99\t6\t0\t5\tArial",  // after a gap: never reached
        "short\trow",
    };
    struct Case {
        const char* name;
        const char* code;
        char kind;
        const char* sem;
        bool result;
        int library, sign, colour, order, width;
    } cases[] = {
        {"first of the rows, last wins", "10120000", '2', "9:a/", true, 12, 17, 4, 8, 0},
        {"code-19 condition met", "10120000", '2', "19:5/", true, 12, 16, 3, 7, 11},
        {"code-19 list value", "10120000", '2', "19:6/", true, 12, 17, 4, 8, 13},
        {"wrong localisation", "10120000", '1', "", false, 11, 225, 13, 0, 0},
        {"unknown code", "55500000", '3', "", false, 12, 2, 13, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TF20Map map;
        map.StorageFlags = kMemoryOnlyFlags;
        auto* plane = static_cast<TPlane*>(map.Insert(new TPlane, -1));
        auto* o = new TOtoObj;
        plane->Insert(o, -1);
        o->Code = c.code;
        o->Kind = c.kind;
        o->SemText = c.sem;
        o->SemLength = uint32_t(o->SemText.size());
        EXPECT_EQ(TFileF20S_v6::ApplyClassifierStyle(*o, rows), c.result);
        EXPECT_EQ(o->Style.LibraryKind, c.library);
        EXPECT_EQ(o->Style.SignNumber, c.sign);
        EXPECT_EQ(o->Style.ColourIndex, c.colour);
        EXPECT_EQ(o->Order, c.order);
        EXPECT_EQ(o->Style.ShadeIndex, c.width);
        if (c.result) {
            EXPECT_EQ(o->FontName, "Arial");
            EXPECT_EQ(o->Style.FontCode, c.sign & 0xFF);
        }
    }
}

TEST(SheetReader, WriteBackChangedAttributes) {
    ScratchDir dir("reader_writeback");
    const auto files = fixtures::WriteF20SSheet(fixtures::SampleSheet(dir.Path(), "N3701", 0, 0));
    Read r(files.Passport);
    ASSERT_EQ(r.result, 9);
    TVObj* o = r.ByNumber(3);
    o->Style.SignNumber = 321;
    o->Style.ChangeMark = kStyleChanged;
    TVObj* other = r.ByNumber(2);
    other->Style.SignNumber = 123;  // not marked: stays

    TFileF20S_v6 writer;
    EXPECT_EQ(writer.WriteBackAttributes(*r.map), 1);  // no change marks on the map
    EXPECT_NE(RecordOf(files.Records, 3).SignNumber, 321);
    r.map->StorageFlags = 0x05;
    EXPECT_EQ(writer.WriteBackAttributes(*r.map), 1);
    EXPECT_EQ(RecordOf(files.Records, 3).SignNumber, 321);
    EXPECT_NE(RecordOf(files.Records, 2).SignNumber, 123);

    r.map->FileName = dir.Path() + "/missing.p06";
    EXPECT_EQ(writer.WriteBackAttributes(*r.map), kErrOpenRecords);
}

}  // namespace

// A record whose metric or semantics block lies past the end of its file is damaged: it
// keeps its place but claims no bytes, is not shown, and the report names it. Its
// lengths adding up past 2^31 once made a user map's serialised size wrap. A user map's
// sign whose metric is whole but whose semantics lie past the end is shown without them;
// a sheet's object is not.
TEST(SheetReader, RecordsClaimingBytesPastTheirFilesAreDamaged) {
    struct Case {
        const char* name;
        uint32_t metricOffset, metricLength, semOffset, semLength;  // 0 length: keep the writer's
        const char* report;                                         // nullptr: nothing reported
        bool shown;                                                 // the object stays live
        bool sheet = false;                                         // a sheet, not a user map
    };
    const Case cases[] = {
        {"blocks in their files", 0, 0, 0, 0, nullptr, true},
        {"metric past the end", 16, 0x7FFFFFF0u, 0, 0, "Ошибка Метрика объекта не читается N3701 2", false},
        {"semantics past the end", 0, 0, 4, 0xFFFFFFF0u, "Ошибка Семантика объекта не читается N3701 2", true},
        {"semantics past the end of a sheet's", 0, 0, 4, 0xFFFFFFF0u, "Ошибка Семантика объекта не читается N3701 2",
         false, true},
        {"both past 2^31", 0, 0x7FFFFFF0u, 0, 0x7FFFFFFFu, "Ошибка Метрика объекта не читается N3701 2", false},
    };
    for (const Case& c : cases) {
        ScratchDir dir("reader_damaged_blocks");
        F20SSheetSpec spec;
        spec.Folder = dir.Path();
        spec.Suffix = c.sheet ? "06" : "pc";
        for (int n = 1; n <= 3; ++n) {
            F20SObjectSpec o = Line(n, "10130000", {0, 0, 5.0 * n, 5});
            o.Code2 = "10100000";
            o.Sem = "9:a/";
            spec.Objects.push_back(o);
        }
        const auto files = fixtures::WriteF20SSheet(spec);
        auto records = ReadAll(files.Records);
        TF20SObjRec rec;
        rec.FromBytes(records.data() + 2 * 120);
        const uint32_t metricLength = rec.MetricLength;
        if (c.metricLength) rec.MetricOffset = c.metricOffset, rec.MetricLength = c.metricLength;
        if (c.semLength) rec.SemOffset = c.semOffset, rec.SemLength = c.semLength;
        rec.ToBytes(records.data() + 2 * 120);
        fixtures::WriteAll(files.Records, records);

        Read r(files.Passport, -1.0, true, c.sheet ? new TF20Map : new TOtoMap);
        ASSERT_EQ(r.result, 3) << c.name;
        TVObj* damaged = r.ByNumber(2);
        ASSERT_NE(damaged, nullptr) << c.name;
        EXPECT_EQ(bool(damaged->Deleted), !c.shown) << c.name;
        EXPECT_FALSE(r.ByNumber(1)->Deleted) << c.name;
        EXPECT_FALSE(r.ByNumber(3)->Deleted) << c.name;
        if (c.report) {
            EXPECT_EQ(damaged->MetricLength, c.shown ? metricLength : 0u) << c.name;
            EXPECT_EQ(damaged->SemLength, 0u) << c.name;
            EXPECT_NE(Log(dir.Path()).find(c.report), std::string::npos) << c.name;
        }
        EXPECT_EQ(r.map->UnreadObjects, c.shown ? 0 : (c.report ? 1 : 0)) << c.name;
        EXPECT_EQ(r.map->BareObjects, c.shown && c.report ? 1 : 0) << c.name;
        // Whatever the records claim, the map's serialised size is what its files hold.
        EXPECT_LT(r.map->GetSerialSize(), 4096) << c.name;
    }
}

}  // namespace test_sheetreader_cases
