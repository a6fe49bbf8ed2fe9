// Sheet records of a region passport: which sheets are accepted, what their records
// hold, and how the frame object is found.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/tpasportreg1.h"
#include "regionstest.h"

namespace test_sheetrecords_cases {

namespace {

using fixtures::F20SSheetSpec;
using fixtures::ScratchDir;
using regionstest::OpenWorker;

// Patches little-endian int32 values into a file.
void PatchI32(const std::string& path, long offset, int32_t value) {
    // Reads the whole file, changes four bytes and writes it back, so it must run before a test
    // opens the file. The offset has to leave four bytes within it.
    auto bytes = fixtures::ReadAll(path);
    bytecodec::PutI32(bytes.data() + offset, value);
    fixtures::WriteAll(path, bytes);
}

// Offset of a field of the frame object's record (object 1) in the records file.
long FrameField(int field) { return 120 + field; }

// prepare writes the sheet, spoils it and names the file to hand in, which lets a case fail on the
// name as well as on the content of the files.
struct RefusalCase {
    const char* name;
    std::function<std::string(ScratchDir&, F20SSheetSpec&)> prepare;  // returns the file handed in
    int result;
};

TEST(AddZap, RefusalsLeaveTheRegionAsItWas) {
    auto write = [](F20SSheetSpec& s) { return fixtures::WriteF20SSheet(s); };
    const std::vector<RefusalCase> cases = {
        {"no dot", [&](ScratchDir& d, F20SSheetSpec& s) { write(s); return d.Path() + "/N3701"; }, kErrObjectType},
        {"empty name", [&](ScratchDir&, F20SSheetSpec&) { return std::string(); }, kErrObjectType},
        {"no records file",
         [&](ScratchDir&, F20SSheetSpec& s) {
             // The passport is handed in while another file is gone: the files of a sheet share a
             // base name, so the name of one leads to the others.
             auto f = write(s);
             std::filesystem::remove(f.Records);
             return f.Passport;
         },
         kErrOpenRecords},
        {"no passport file",
         [&](ScratchDir&, F20SSheetSpec& s) {
             auto f = write(s);
             std::filesystem::remove(f.Passport);
             return f.Records;
         },
         kErrOpenPassport},
        {"no semantics file",
         [&](ScratchDir&, F20SSheetSpec& s) {
             auto f = write(s);
             std::filesystem::remove(f.Semantics);
             return f.Passport;
         },
         kErrOpenSemantics},
        {"no metric file",
         [&](ScratchDir&, F20SSheetSpec& s) {
             auto f = write(s);
             std::filesystem::remove(f.Metric);
             return f.Passport;
         },
         kErrOpenMetric},
        {"short header",
         [&](ScratchDir&, F20SSheetSpec& s) {
             auto f = write(s);
             // The header takes 120 bytes, as object 1 starts there; 100 cut it short.
             std::filesystem::resize_file(f.Records, 100);
             return f.Passport;
         },
         kErrReadFile},
        {"short passport",
         [&](ScratchDir&, F20SSheetSpec& s) {
             auto f = write(s);
             std::filesystem::resize_file(f.Passport, 100);
             return f.Passport;
         },
         kErrReadFile},
        {"other coordinate system, other version",
         [&](ScratchDir&, F20SSheetSpec& s) {
             s.CoordSystem = '4';
             auto f = write(s);
             auto b = fixtures::ReadAll(f.Records);
             // Byte 31 alone gives the map format error, as the next case shows. With the
             // coordinate system wrong too, that one is reported, so it takes precedence.
             b[31] = '5';
             fixtures::WriteAll(f.Records, b);
             return f.Passport;
         },
         kErrCoordSystem},
        {"version 05",
         [&](ScratchDir&, F20SSheetSpec& s) {
             auto f = write(s);
             auto b = fixtures::ReadAll(f.Records);
             b[31] = '5';
             fixtures::WriteAll(f.Records, b);
             return f.Passport;
         },
         kErrMapFormat},
        {"no frame object",
         [&](ScratchDir&, F20SSheetSpec& s) {
             s.Objects.erase(s.Objects.begin());
             return write(s).Passport;
         },
         kErrReadFile},
        {"frame beyond the highest object number",
         [&](ScratchDir&, F20SSheetSpec& s) {
             auto f = write(s);
             // The header keeps the highest object number at offset 36. Set to 0, it puts even
             // object 1, the frame, out of reach.
             PatchI32(f.Records, 36, 0);
             return f.Passport;
         },
         kErrReadFile},
        {"long folder",
         [&](ScratchDir& d, F20SSheetSpec& s) {
             // Two parts of 150 bytes, because common file systems refuse a single name above 255;
             // together they are too long for the record's folder field.
             s.Folder = d.Path() + "/" + std::string(150, 'a') + "/" + std::string(150, 'b');
             std::filesystem::create_directories(s.Folder);
             return write(s).Passport;
         },
         kErrObjectType},
        {"long name",
         [&](ScratchDir&, F20SSheetSpec& s) {
             s.BaseName = std::string(60, 'N');  // 64 bytes with ".p06"
             return write(s).Passport;
         },
         kErrObjectType},
        {"long matrix name",
         [&](ScratchDir& d, F20SSheetSpec& s) {
             s.BaseName = std::string(59, 'N');  // the name fits (63 bytes), "W...mvr" (64) does not
             // The matrix file has to exist for its name to matter: 1 + 59 + 4 = 64 bytes is one
             // too many, while the sheet's own name has 59 + 4 = 63.
             fixtures::WriteAll(d.Path() + "/W" + s.BaseName + ".mvr", {0});
             return write(s).Passport;
         },
         kErrObjectType},
        {"name Windows-1251 cannot hold",
         [&](ScratchDir&, F20SSheetSpec& s) {
             s.BaseName = "N\xE4\xB8\xAD";  // a CJK character in UTF-8
             return write(s).Passport;
         },
         kErrObjectType},
        {"negative semantics length",
         [&](ScratchDir&, F20SSheetSpec& s) {
             auto f = write(s);
             // In the frame's record, offsets 64 and 68 hold the position and length of its
             // metric, 72 and 76 those of its semantics. The sheet is otherwise sound, so the
             // refusal comes from the length alone.
             PatchI32(f.Records, FrameField(76), -8);
             return f.Passport;
         },
         kErrReadFile},
        {"semantics beyond the file",
         [&](ScratchDir&, F20SSheetSpec& s) {
             auto f = write(s);
             // Close to the int32 limit, so that adding a position to it in 32 bits could overflow
             // and make the end look small.
             PatchI32(f.Records, FrameField(76), 0x7ffffff0);
             return f.Passport;
         },
         kErrReadFile},
        {"semantics offset beyond the file",
         [&](ScratchDir&, F20SSheetSpec& s) {
             auto f = write(s);
             // Read as signed this is -16, read as unsigned almost 4 GiB; either way it lies
             // outside the file.
             PatchI32(f.Records, FrameField(72), int32_t(0xfffffff0u));
             return f.Passport;
         },
         kErrReadFile},
        {"negative metric length",
         [&](ScratchDir&, F20SSheetSpec& s) {
             auto f = write(s);
             PatchI32(f.Records, FrameField(68), -16);
             return f.Passport;
         },
         kErrReadFile},
        {"metric beyond the file",
         [&](ScratchDir&, F20SSheetSpec& s) {
             auto f = write(s);
             // The length stays valid and the position goes to 1 GiB, far behind the end of the
             // small file.
             PatchI32(f.Records, FrameField(64), 1 << 30);
             return f.Passport;
         },
         kErrReadFile},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir("addzap_refused");
        F20SSheetSpec spec = fixtures::SampleSheet(dir.Path(), "N3701", 0, 0);
        const std::string file = c.prepare(dir, spec);
        OpenWorker w(dir.Path() + "/r.rag");
        const TPasportReg0 before = *w.worker.PasportReg;
        EXPECT_EQ(w.worker.AddZap(QString::fromStdString(file)), c.result);
        EXPECT_EQ(w.worker.CountMaps, 0);
        EXPECT_TRUE(w.worker.FrameList.empty());
        EXPECT_FALSE(w.worker.RegionCornersSet);
        EXPECT_EQ(std::memcmp(before.Corners, w.worker.PasportReg->Corners, sizeof before.Corners), 0);
        // The file still has just the region record: a refusal writes no sheet record, not even a
        // part of one.
        EXPECT_EQ(FileSizeOf(w.worker.FileReg), TPasportReg0::kSize);
    }
}

TEST(AddZap, RecordOfAReadOnlySheetInAWindowsCopy) {
    ScratchDir dir("addzap_record");
    F20SSheetSpec spec = fixtures::SampleSheet(dir.Path(), "N3701", 1000, 2000);
    // On a case-sensitive file system the sheet's files now have to be found without regard to the
    // case of the extension, and recorded as they stand on disk.
    spec.UpperCaseExtension = true;
    spec.Title = "A title of more than thirty-two bytes";
    const auto files = fixtures::WriteF20SSheet(spec);
    fixtures::WriteAll(dir.Path() + "/WN3701.MVR", {0});
    fixtures::WriteAll(dir.Path() + "/WN3701.mvo", {0});
    // Without write permission an attempt to open a sheet file for writing normally fails, so this
    // guards the rule that adding a sheet opens its files for reading.
    for (const std::string& f : {files.Passport, files.Records, files.Metric, files.Semantics})
        ::chmod(f.c_str(), 0444);

    OpenWorker w(dir.Path() + "/r.rag");
    ASSERT_EQ(w.worker.AddZap(QString::fromStdString(files.Records)), 1);
    EXPECT_EQ(w.worker.CountMaps, 1);
    ASSERT_EQ(FileSizeOf(w.worker.FileReg), TPasportReg0::kSize + TPasportReg1::kSize);
    TPasportReg1 rec;
    ASSERT_TRUE(rec.Read(w.worker.FileReg, 1));
    EXPECT_EQ(rec.Position, 1);
    EXPECT_EQ(rec.ObjectCount, 9);
    EXPECT_EQ(rec.FrameNumber, 1);
    EXPECT_EQ(rec.SheetRect[0], 1000.0);
    // Index 0 is the smallest x, 1000, and index 3 the largest y, 2000 + 10000.
    EXPECT_EQ(rec.SheetRect[3], 12000.0);
    EXPECT_EQ(rec.GetSheetName(), std::string("0N37001131000000"));
    // The title field holds 32 bytes and the rest is cut off: what stays ends with the blank after
    // "thirty-two".
    EXPECT_EQ(rec.GetTitle(), std::string("A title of more than thirty-two ").substr(0, 32));
    EXPECT_EQ(rec.GetFolder(), dir.Path());
    EXPECT_EQ(rec.GetFileName(), "N3701.S06");
    EXPECT_EQ(FixedUntilZero(rec.MetricName), "N3701.M06");
    EXPECT_EQ(FixedUntilZero(rec.SemName), "N3701.H06");
    // The two matrix files present are recorded with their own letter case, .MVR and .mvo; for the
    // two that do not exist the name stays empty.
    EXPECT_EQ(FixedUntilZero(rec.MvrName), "WN3701.MVR");
    EXPECT_EQ(FixedUntilZero(rec.MvmName), "");
    EXPECT_EQ(FixedUntilZero(rec.MvsName), "");
    EXPECT_EQ(FixedUntilZero(rec.MvoName), "WN3701.mvo");
    const fixtures::SheetFrameInfo frame = fixtures::FrameOf(spec);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(rec.GeoCorners[i], frame.GeoCorners[i], 1e-12) << i;
    // Unused parts of the record are zero bytes.
    unsigned char bytes[TPasportReg1::kSize];
    rec.ToBytes(bytes);
    // These offsets belong to no field; unless cleared, they would carry stray memory into the
    // region file.
    for (int i : {8, 48, 99, 116, 119}) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(w.worker.FrameList.size(), 1u);
    EXPECT_EQ(w.worker.FrameList[0].Points.size(), 10u);
}

TEST(AddZap, OnlySheetsWithCornersSetTheRegionCorners) {
    ScratchDir dir("addzap_corners");
    F20SSheetSpec bare = fixtures::SampleSheet(dir.Path(), "N3700", 0, 0, 54.0, 36.0);
    // Without a 19: item the semantics give no corners. The sheet lies south-west of the others,
    // at 54 and 36 degrees, so it would show in c[0] and c[1] if it were counted.
    bare.Objects[0].Sem = "9:frame/";
    F20SSheetSpec a = fixtures::SampleSheet(dir.Path(), "N3701", 0, 0, 55.0, 37.0);
    F20SSheetSpec b = fixtures::SampleSheet(dir.Path(), "N3702", 0, 0, 55.1, 37.2);
    const std::string pBare = fixtures::WriteF20SSheet(bare).Passport;
    const std::string pa = fixtures::WriteF20SSheet(a).Passport;
    const std::string pb = fixtures::WriteF20SSheet(b).Passport;

    OpenWorker w(dir.Path() + "/r.rag");
    ASSERT_EQ(w.worker.AddZap(QString::fromStdString(pBare)), 1);
    EXPECT_FALSE(w.worker.RegionCornersSet);
    ASSERT_EQ(w.worker.AddZap(QString::fromStdString(pa)), 1);
    // The same sheet again makes a record of its own. Coming between the two sheets with corners,
    // it also shows that the corners gathered so far are not reset.
    ASSERT_EQ(w.worker.AddZap(QString::fromStdString(pBare)), 1);
    ASSERT_EQ(w.worker.AddZap(QString::fromStdString(pb)), 1);
    EXPECT_EQ(w.worker.CountMaps, 4);

    const fixtures::SheetFrameInfo frameA = fixtures::FrameOf(a), frameB = fixtures::FrameOf(b);
    const double* fa = frameA.GeoCorners;
    const double* fb = frameB.GeoCorners;
    const double* c = w.worker.PasportReg->Corners;
    // Corners are latitude, longitude pairs in the order south-west, north-west, north-east,
    // south-east. N3701 lies furthest to the south-west and N3702 to the north-east, so the region
    // takes one corner from each.
    EXPECT_NEAR(c[0], fa[0], 1e-12);  // south-west B
    EXPECT_NEAR(c[1], fa[1], 1e-12);  // south-west L
    EXPECT_NEAR(c[4], fb[4], 1e-12);  // north-east B
    EXPECT_NEAR(c[5], fb[5], 1e-12);  // north-east L

    TPasportReg1 rec;
    ASSERT_TRUE(rec.Read(w.worker.FileReg, 1));
    for (double v : rec.GeoCorners) EXPECT_EQ(v, 0.0);
    for (double v : rec.FrameCorners) EXPECT_EQ(v, 0.0);
    ASSERT_TRUE(rec.Read(w.worker.FileReg, 4));
    EXPECT_EQ(rec.Position, 4);
}

// The plane corners of a sheet record are projected about the sheet's meridian in the
// region's ellipsoid and projection, as the region record names them. The expected
// values are PROJ's for the corners of a sheet at 55 N, 41.75 E, 5' by 7.5', about 39 E:
//   cs2cs +proj=longlat +ellps=E +to +proj=tmerc +lon_0=39 +k=K +x_0=0 +y_0=0 +ellps=E
// (E krass or WGS84, K 1 for Gauss-Kruger and 0.9996 for UTM); the projection truncates
// to whole centimetres.
TEST(AddZap, CornersInTheRegionsEllipsoidAndProjection) {
    struct Row {
        const char* name;
        const char* ellipsoid;
        const char* projection;
        int codeEllipsoid, codeProjection;
        // The UTM row is the WGS-84 Gauss-Kruger row times 0.9996, for example 175960.77 * 0.9996
        // = 175890.39.
        double corners[8];  // south-west, north-west, north-east, south-east
    } rows[] = {
        {"Krassowsky, Gauss-Kruger", "01", "01", 1, 1,
         {175963.6945, 6100797.4324, 175598.6261, 6110070.9465, 183578.1222, 6110392.3876, 183959.7979, 6101119.2152}},
        {"WGS-84, Gauss-Kruger", "09", "01", 9, 1,
         {175960.7718, 6100690.4965, 175595.7096, 6109963.8536, 183575.0732, 6110285.2893, 183956.7424, 6101012.2739}},
        {"WGS-84, UTM", "09", "15", 9, 15,
         {175890.3875, 6098250.2203, 175525.4713, 6107519.8680, 183501.6432, 6107841.1752, 183883.1597, 6098571.8690}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchDir dir("addzap_wgs84");
        F20SSheetSpec spec = fixtures::SampleSheet(dir.Path(), "N3712", 0, 0, 55.0, 41.75);
        // The sheet's west edge is 2.75 degrees east of this meridian, hence an x of some 176 km;
        // no false easting of 500 km is added, in UTM either.
        spec.AxialMeridian = 39.0 * regionstest::kDeg;
        spec.Ellipsoid = row.ellipsoid;
        spec.Projection = row.projection;
        const std::string passport = fixtures::WriteF20SSheet(spec).Passport;

        OpenWorker w(dir.Path() + "/r.rag");
        // The codes are fixed-width text filled up with the character 0. SetCodesFromRegion turns
        // them into the numbers checked below, so it has to follow both assignments and precede
        // AddZap.
        SetFixed(w.worker.PasportReg->Ellipsoid, row.ellipsoid, '0');
        SetFixed(w.worker.PasportReg->Projection, row.projection, '0');
        w.worker.SetCodesFromRegion();
        EXPECT_EQ(w.worker.CodeEllipsoid, row.codeEllipsoid);
        EXPECT_EQ(w.worker.CodeProjection, row.codeProjection);
        // AddZap numbers the new record from CountMaps, so 0 makes it record 1.
        w.worker.CountMaps = 0;
        ASSERT_EQ(w.worker.AddZap(QString::fromStdString(passport)), 1);
        TPasportReg1 rec;
        ASSERT_TRUE(rec.Read(w.worker.FileReg, 1));
        // Truncation to centimetres takes off up to 0.01, hence a tolerance just above it.
        for (int k = 0; k < 8; ++k) EXPECT_NEAR(rec.FrameCorners[k], row.corners[k], 0.011) << k;
        EXPECT_NEAR(regionstest::Deg(rec.GeoCorners[0]), 55.0, 1e-9);
        EXPECT_NEAR(regionstest::Deg(rec.GeoCorners[1]), 41.75, 1e-9);
    }
}

// ReadSheetFrame over the files of one sheet.
struct FrameRead {
    explicit FrameRead(const F20SSheetSpec& spec) {
        const auto f = fixtures::WriteF20SSheet(spec);
        records = OpenMapFile(f.Passport, "s", "ro");
        metric = OpenMapFile(f.Passport, "m", "ro");
        semantics = OpenMapFile(f.Passport, "h", "ro");
        passport = OpenMapFile(f.Passport, "p", "ro");
    }
    // The struct owns the four handles: reads have to end before it goes, and it must not be
    // copied, as both copies would close the same files.
    ~FrameRead() {
        for (FILE* f : {records, metric, semantics, passport}) std::fclose(f);
    }
    bool Read(TCreatPasportReg& w, int count, TPasportReg1& rec, bool& corners) {
        // 0.5 is the meridian to be stored with the frame, a value the test can recognise in Losqk
        // afterwards.
        return w.ReadSheetFrame(records, metric, semantics, passport, count, 0.5, rec, &corners);
    }
    FILE *records, *metric, *semantics, *passport;
};

TEST(ReadSheetFrame, FindsTheFirstLiveFrameRecord) {
    ScratchDir dir("sheetframe");
    struct Case {
        const char* name;
        std::function<void(F20SSheetSpec&)> change;
        int count;  // object count handed in; 0 the header's
        bool found;
        int32_t number;
        size_t points;
        bool corners;
    } cases[] = {
        {"sample", [](F20SSheetSpec&) {}, 0, true, 1, 10, true},
        {"deleted frames before it",
         [](F20SSheetSpec& s) {
             // The deleted copy takes number 1 and the live frame moves to 11, so the search must
             // pass over a record that is a frame in all but its deleted mark.
             fixtures::F20SObjectSpec dead = s.Objects[0];
             dead.Deleted = true;
             s.Objects[0].Number = 11;
             dead.Number = 1;
             s.Objects.push_back(dead);
         },
         0, true, 11, 10, true},
        {"frame as the last of 5000 records",
         [](F20SSheetSpec& s) {
             // The frame gives up number 1 and comes back as 5000 behind thousands of other
             // objects, enough to catch a search that stops after a first block of records.
             fixtures::F20SObjectSpec frame = s.Objects[0];
             s.Objects.erase(s.Objects.begin());
             for (int n = 10; n < 5000; ++n) {
                 fixtures::F20SObjectSpec o;
                 o.Number = n;
                 o.Code = "31120000";
                 o.Points = {1.0 * n, 2.0};
                 s.Objects.push_back(o);
             }
             frame.Number = 5000;
             s.Objects.push_back(frame);
         },
         0, true, 5000, 10, true},
        {"frame beyond the count handed in", [](F20SSheetSpec&) {}, -1, false, 0, 0, false},
        {"no 19: item", [](F20SSheetSpec& s) { s.Objects[0].Sem = "9:frame/"; }, 0, true, 1, 10, false},
        {"no semantics", [](F20SSheetSpec& s) { s.Objects[0].Sem.clear(); }, 0, true, 1, 10, false},
        {"metric length 0", [](F20SSheetSpec& s) { s.Objects[0].Points.clear(); }, 0, true, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        F20SSheetSpec spec = fixtures::SampleSheet(dir.Path(), "N3701", 0, 0);
        c.change(spec);
        FrameRead files(spec);
        int32_t last = 0;
        for (const auto& o : spec.Objects) last = std::max(last, o.Number);
        TCreatPasportReg w(QString(), nullptr, nullptr);
        TPasportReg1 rec;
        // Starts as true, so a false must have been written by the call, also where no frame is
        // found.
        bool corners = true;
        // In the table 0 stands for the highest number in the sheet, so -1 is used for a real
        // count of 0, with which even record 1 lies beyond the search.
        const int count = c.count == 0 ? last : c.count == -1 ? 0 : c.count;
        ASSERT_EQ(files.Read(w, count, rec, corners), c.found);
        // The corners come from the semantics and not from the metric: a frame with no points
        // still has them, one with no 19: item has none.
        EXPECT_EQ(corners, c.corners);
        if (!c.found) {
            EXPECT_TRUE(w.FrameList.empty());
            continue;
        }
        EXPECT_EQ(rec.FrameNumber, c.number);
        ASSERT_EQ(w.FrameList.size(), 1u);
        // A metric length of 0 still adds a frame, with its meridian but no points; SetLosqk
        // accepts such frames and leaves the rectangle alone.
        EXPECT_EQ(w.FrameList[0].Points.size(), c.points);
        EXPECT_EQ(w.FrameList[0].Losqk, 0.5);
        if (!c.corners) {
            for (double v : rec.GeoCorners) EXPECT_EQ(v, 0.0);
        }
    }
}

TEST(ReadSheetFrame, OnlyWholePointsOfAnOddMetricLength) {
    ScratchDir dir("sheetframe_odd");
    const auto f = fixtures::WriteF20SSheet(fixtures::SampleSheet(dir.Path(), "N3701", 0, 0));
    // 5 * 16 - 3 = 77 bytes hold four whole points and 13 bytes of a fifth. The remainder is
    // dropped, and four points make the 8 doubles expected below. The patch precedes the opening
    // so that the reader sees it.
    PatchI32(f.Records, FrameField(68), 5 * 16 - 3);
    FILE* files[4] = {OpenMapFile(f.Passport, "s", "ro"), OpenMapFile(f.Passport, "m", "ro"),
                      OpenMapFile(f.Passport, "h", "ro"), OpenMapFile(f.Passport, "p", "ro")};
    TCreatPasportReg w(QString(), nullptr, nullptr);
    TPasportReg1 rec;
    EXPECT_TRUE(w.ReadSheetFrame(files[0], files[1], files[2], files[3], 9, 0.0, rec));
    for (FILE* file : files) std::fclose(file);
    ASSERT_EQ(w.FrameList.size(), 1u);
    EXPECT_EQ(w.FrameList[0].Points.size(), 8u);
}

}  // namespace

}  // namespace test_sheetrecords_cases
