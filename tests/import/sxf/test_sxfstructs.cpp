// The SXF passport, descriptor and record header read from bytes the test writer made,
// the element-type rules of the flag words, and the structures of a real sheet.

#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <string>

#include "import/sxf/sxfstructs.h"
#include "support/sxfwriter.h"
#include "support/testpaths.h"

namespace test_sxfstructs_cases {

namespace {

// The pointer borrows the string's buffer, so the string must outlive it, and nothing checks the
// offset against the size. With at = 400 it points just past the passport, where the descriptor
// begins.
const unsigned char* U(const std::string& s, size_t at = 0) {
    return reinterpret_cast<const unsigned char*>(s.data()) + at;
}

// The passport tests, the descriptor test and the golden record header test start from this file.
// Fields not set here, such as the nomenclature, the scale and the device corners, keep the values
// of DeviceSheet100k, so changing that preset changes what these tests must expect.
sxfw::File GoldenFile() {
    sxfw::File f;
    f.passport = sxfw::DeviceSheet100k();
    f.passport.creationDate = "20240115";
    f.passport.sheetName = "\xcb\xc0\xc7\xc0\xd0\xc5\xc2\xd1\xca\xce\xc5";  // ЛАЗАРЕВСКОЕ, Windows-1251
    f.passport.textEncoding = 0;
    f.passport.byte98 = 7;
    f.passport.classifierCode = 0x1234;
    f.passport.ellipsoid = 1;
    f.passport.heightSystem = 2;
    f.passport.projection = 1;
    f.passport.coordSystem = 3;
    f.passport.planUnit = 65;
    f.passport.heightUnit = 5;
    f.passport.frameKind = 6;
    f.passport.mapKind = 1;
    f.passport.parallel1 = 0.1;
    f.passport.parallel2 = 0.2;
    f.passport.reliefHeight = 20.0;
    f.dataState = 3;
    sxfw::Record r;
    r.code = 31120000;
    // 65537 is 0x10001, one bit above the low 16 bits. A reader that took only two bytes would
    // return 1 and fail the header test.
    r.ownNumber = 65537;
    r.localisation = 1;
    r.element = 'l';
    r.points = {{1000, 1000}, {2000, 3000}};
    // The contour repeats its first point at the end, so it takes three points in the metric, not
    // two.
    r.subobjects = {sxfw::Subobject{{{1100, 1100}, {1200, 1200}, {1100, 1100}}, ""}};
    r.semantics = sxfw::SemBlock().Int(4, 4, 17).Bytes();
    f.records = {r};
    return f;
}

}  // namespace

TEST(SxfPassport, Golden40ReadFieldByField) {
    const std::string bytes = sxfw::Encode(GoldenFile());
    // 452 is the 400-byte passport plus the 52-byte descriptor. The assertion stops the test
    // before a structure could be read past the end of the string.
    ASSERT_GE(bytes.size(), 452u);
    TSxfPassport p;
    p.FromBytes(U(bytes));
    EXPECT_EQ(p.Identifier, kSxfFileIdent);
    // The raw bytes are compared as well as the constant: if reader and constant shared a wrong
    // byte order, the check above would still pass. The length 4 takes in the zero byte after the
    // letters.
    EXPECT_EQ(std::memcmp(bytes.data(), "SXF\0", 4), 0);
    EXPECT_EQ(p.Length, 400);
    EXPECT_EQ(p.Edition, kSxfEdition40);
    // Exactly eight characters are taken by count, so the comparison does not rely on a zero byte
    // after the date.
    EXPECT_EQ(std::string(p.CreationDate.data(), 8), "20240115");
    EXPECT_EQ(p.NomenclatureText(), "0.K-37-007");
    EXPECT_EQ(p.Scale, 100000);
    EXPECT_EQ(p.SheetNameText(), "\xcb\xc0\xc7\xc0\xd0\xc5\xc2\xd1\xca\xce\xc5");
    EXPECT_EQ(p.Flags, 0x07);
    EXPECT_FALSE(p.HasRealCoordinates());
    EXPECT_EQ(p.TextEncoding, 0);
    EXPECT_EQ(p.Byte98, 7);
    EXPECT_EQ(p.ClassifierCode, 0x1234);
    EXPECT_DOUBLE_EQ(p.RectCorners[0], 4836871.4);
    EXPECT_DOUBLE_EQ(p.RectCorners[7], 7540327.6);
    // Angles are held in radians: 0.68068 is 39 degrees and 0.76794 is 44 degrees.
    EXPECT_DOUBLE_EQ(p.GeoCorners[1], 0.6806784082777885);
    EXPECT_DOUBLE_EQ(p.GeoCorners[4], 0.767944870877505);
    EXPECT_EQ(p.Ellipsoid, 1);
    EXPECT_EQ(p.HeightSystem, 2);
    EXPECT_EQ(p.Projection, 1);
    EXPECT_EQ(p.CoordSystem, 3);
    EXPECT_EQ(p.PlanUnit, 65);
    EXPECT_EQ(p.HeightUnit, 5);
    EXPECT_EQ(p.FrameKind, 6);
    EXPECT_EQ(p.MapKind, 1);
    EXPECT_EQ(std::string(p.SurveyDate.data(), 8), "20000101");
    EXPECT_EQ(p.Source252, 1);
    EXPECT_EQ(p.Source253, 2);
    EXPECT_DOUBLE_EQ(p.ReliefHeight, 20.0);
    EXPECT_EQ(p.DeviceResolution, 20000);
    const int32_t device[8] = {1000, 1000, 8407, 1000, 8432, 9021, 1024, 9066};
    // The corner index is printed on failure, since eight similar comparisons share this line.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p.DeviceCorners[i], device[i]) << i;
    EXPECT_EQ(p.FrameCode, 91000000);
    EXPECT_DOUBLE_EQ(p.Parallel1, 0.1);
    EXPECT_DOUBLE_EQ(p.Parallel2, 0.2);
    // 57.29577951308238 is the number of degrees in a radian, so the expected meridian is 39
    // degrees, about 0.68068 radians.
    EXPECT_DOUBLE_EQ(p.AxialMeridian, 39.0 / 57.29577951308238);

    // Written back, the 400 bytes are what was read.
    unsigned char out[TSxfPassport::kSize];
    // The buffer starts uninitialised, so ToBytes has to write every one of the 400 bytes,
    // including those that no expectation above names, for the comparison to hold.
    p.ToBytes(out);
    EXPECT_EQ(std::memcmp(out, bytes.data(), TSxfPassport::kSize), 0);
}

TEST(SxfPassport, TextsAreReadUpToTheirWidthWithoutZeroByte) {
    sxfw::File f = GoldenFile();
    // Both texts fill all 32 bytes, which leaves no room for a zero byte. A reader that searched
    // for a terminator without a limit would run on into the next field.
    f.passport.nomenclature = std::string(32, 'N');
    f.passport.sheetName = std::string(32, 'S');
    const std::string bytes = sxfw::Encode(f);
    TSxfPassport p;
    p.FromBytes(U(bytes));
    EXPECT_EQ(p.NomenclatureText(), std::string(32, 'N'));
    EXPECT_EQ(p.SheetNameText(), std::string(32, 'S'));
    EXPECT_EQ(p.Scale, 100000);  // the field after the nomenclature is untouched
}

TEST(SxfPassport, ClearEmptiesEveryField) {
    const std::string bytes = sxfw::Encode(GoldenFile());
    TSxfPassport p;
    p.FromBytes(U(bytes));
    // The passport is filled first so that Clear has something to erase. The result is checked
    // through ToBytes, which also covers fields added later, as long as they are written out.
    p.Clear();
    unsigned char out[TSxfPassport::kSize];
    p.ToBytes(out);
    for (int i = 0; i < TSxfPassport::kSize; ++i) ASSERT_EQ(out[i], 0) << i;
}

TEST(SxfDescriptor, Golden40ReadFieldByField) {
    sxfw::File f = GoldenFile();
    // The count is set by hand and need not agree with the contents: the file still holds one
    // record. The descriptor reports the stored number and does not count records.
    f.recordCount = 4067;
    const std::string bytes = sxfw::Encode(f);
    TSxfDescriptor d;
    d.FromBytes(U(bytes, 400));
    EXPECT_EQ(d.Identifier, kSxfDataIdent);
    EXPECT_EQ(d.Length, 52);
    EXPECT_EQ(FixedUntilZero(d.Nomenclature), "0.K-37-007");
    EXPECT_EQ(d.RecordCount, 4067);
    EXPECT_EQ(d.DataState(), 3);
    EXPECT_EQ(d.Reserved, 0);
    unsigned char out[TSxfDescriptor::kSize];
    d.ToBytes(out);
    EXPECT_EQ(std::memcmp(out, bytes.data() + 400, TSxfDescriptor::kSize), 0);

    f.dataState = 2;
    const std::string refused = sxfw::Encode(f);
    // The same object is read a second time, so FromBytes must replace the old state 3. It accepts
    // state 2 without complaint; the structure only reports the value, and acting on it is left to
    // the caller.
    d.FromBytes(U(refused, 400));
    EXPECT_EQ(d.DataState(), 2);
}

TEST(SxfRecordHeader, Golden32ReadFieldByField) {
    const sxfw::File f = GoldenFile();
    const std::string bytes = sxfw::EncodeRecord(f.records[0]);
    TSxfRecordHeader h;
    h.FromBytes(U(bytes));
    // Metric: 2 points of two int32, a subobject head and 3 points.
    const int metric = 2 * 8 + 4 + 3 * 8;
    EXPECT_EQ(h.Identifier, kSxfRecordIdent);
    // The metric is 16 + 4 + 24 = 44 bytes. With the 32-byte header and 8 bytes of characteristics
    // the record is 84 bytes long, so RecordLength counts the header too.
    EXPECT_EQ(h.RecordLength, 32 + metric + 8);
    EXPECT_EQ(h.RecordLength, int32_t(bytes.size()));
    EXPECT_EQ(h.MetricLength, metric);
    EXPECT_EQ(h.Code, 31120000u);
    EXPECT_EQ(h.OwnNumber, 65537);
    EXPECT_EQ(h.Localisation(), 1);
    EXPECT_TRUE(h.HasSemantics());
    EXPECT_FALSE(h.IsIncrement());
    EXPECT_FALSE(h.Is3D());
    EXPECT_FALSE(h.HasTextInMetric());
    EXPECT_TRUE(h.HasExtraMetric());
    EXPECT_EQ(h.SubObjectCount, 1);
    // Only the main contour is counted here. The three points of the subobject add to MetricLength
    // but not to PointCount.
    EXPECT_EQ(h.PointCount, 2);
    EXPECT_EQ(h.Element().type, 'l');
    unsigned char out[TSxfRecordHeader::kSize];
    h.ToBytes(out);
    EXPECT_EQ(std::memcmp(out, bytes.data(), TSxfRecordHeader::kSize), 0);
}

TEST(SxfRecordHeader, ElementTypeFromTheFlagWords) {
    // Three bits decide the layout: 0x0400 in the first word selects the wider element, 0x0004 in
    // the second selects floating point, and 0x0002 adds a height. With 0x0400 and 0x0006 the type
    // is a double with height, 3 * 8 = 24 bytes. A 16-bit point with height takes 2 + 2 + 4 = 8
    // bytes, so PointBytes is not simply the element size times the number of coordinates.
    struct Row {
        const char* name;
        uint16_t flags1, flags2;
        char type;
        int size, pointBytes;
    };
    const Row rows[] = {
        {"int16", 0x0000, 0x0000, 's', 2, 4},
        {"int32", 0x0400, 0x0000, 'l', 4, 8},
        {"float", 0x0000, 0x0004, 'f', 4, 8},
        {"double", 0x0400, 0x0004, 'd', 8, 16},
        {"int16 3D: the height takes 4 bytes", 0x0000, 0x0002, 's', 2, 8},
        {"int32 3D", 0x0400, 0x0002, 'l', 4, 12},
        {"float 3D", 0x0000, 0x0006, 'f', 4, 12},
        {"double 3D", 0x0400, 0x0006, 'd', 8, 24},
        {"other bits do not count", 0x0203, 0xFF01, 's', 2, 4},
        {"the real sheet's words", 0x0201, 0xFF04, 'f', 4, 8},
    };
    for (const Row& r : rows) {
        TSxfRecordHeader h;
        h.Flags1 = r.flags1;
        h.Flags2 = r.flags2;
        EXPECT_EQ(h.Element().type, r.type) << r.name;
        EXPECT_EQ(h.Element().size, r.size) << r.name;
        EXPECT_EQ(h.PointBytes(), r.pointBytes) << r.name;
    }
}

TEST(SxfRecordHeader, WriterSetsTheFlagsOfEveryElementType) {
    // All eight combinations of element and dimension pass through both writer and reader, so a
    // flag set wrongly on one side shows up here.
    for (char el : {'s', 'l', 'f', 'd'}) {
        for (bool is3d : {false, true}) {
            sxfw::Record r;
            r.element = el;
            r.is3d = is3d;
            r.increments = true;
            // A height is given even for flat records. The length check below proves that the
            // writer leaves it out when is3d is false.
            r.points = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
            const std::string bytes = sxfw::EncodeRecord(r);
            TSxfRecordHeader h;
            h.FromBytes(U(bytes));
            EXPECT_EQ(h.Element().type, el);
            EXPECT_EQ(h.Is3D(), is3d);
            EXPECT_TRUE(h.IsIncrement());
            // Increments take as much room as full points: three flat 16-bit points give 12 bytes,
            // three double points with height give 72.
            EXPECT_EQ(h.MetricLength, 3 * h.PointBytes()) << el << is3d;
        }
    }
}

// The real sheet: the passport and descriptor fields GDAL also reports, and a walk over
// all record headers that ends exactly at the end of the file.
TEST(SxfRealSheet, StructuresOfK37007) {
    QFile file(QString::fromStdString(testpaths::SharedDataDir() + "/sxf/K37007.SXF"));
    // A missing sheet skips the test, so the suite can still pass on a machine without the shared
    // data.
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "real SXF sheet not found: " << testpaths::SharedDataDir();
    const QByteArray all = file.readAll();
    // The size is passed explicitly because the binary data contains zero bytes, which would
    // otherwise cut the string short.
    const std::string bytes(all.constData(), size_t(all.size()));
    ASSERT_GE(bytes.size(), 452u);
    TSxfPassport p;
    p.FromBytes(U(bytes));
    EXPECT_EQ(p.Identifier, kSxfFileIdent);
    EXPECT_EQ(p.Length, 400);
    EXPECT_EQ(p.Edition, kSxfEdition40);
    EXPECT_EQ(p.NomenclatureText(), "0.K-37-007");
    EXPECT_EQ(p.Scale, 100000);
    EXPECT_EQ(std::string(p.CreationDate.data(), 8), "20030901");
    EXPECT_FALSE(p.HasRealCoordinates());
    EXPECT_EQ(p.DeviceResolution, 20000);
    EXPECT_EQ(p.FrameCode, 91000000);
    EXPECT_EQ(p.DeviceCorners[0], 6400);
    EXPECT_EQ(p.DeviceCorners[1], 6400);
    EXPECT_NEAR(p.RectCorners[0], 4836871.405, 1e-3);
    EXPECT_NEAR(p.RectCorners[1], 7500000.0, 1e-3);
    EXPECT_NEAR(p.AxialMeridian * 57.29577951308238, 39.1, 0.01);

    TSxfDescriptor d;
    d.FromBytes(U(bytes, 400));
    EXPECT_EQ(d.Identifier, kSxfDataIdent);
    EXPECT_EQ(d.Length, 52);
    EXPECT_EQ(d.DataState(), 3);
    EXPECT_EQ(d.RecordCount, 4067);

    size_t pos = 452;
    int records = 0, floats = 0, labels = 0;
    // The loop runs only while a whole header is left. A shorter tail, or a last record reaching
    // past the end, leaves pos different from the file size and fails the check after the loop.
    while (pos + TSxfRecordHeader::kSize <= bytes.size()) {
        TSxfRecordHeader h;
        h.FromBytes(U(bytes, pos));
        ASSERT_EQ(h.Identifier, kSxfRecordIdent) << "record " << records;
        // Together with the contour check below, this guarantees that each step moves forward by
        // at least 32 bytes. Without it a damaged length of zero would keep the loop on one record
        // forever.
        ASSERT_GE(h.RecordLength, 32 + h.MetricLength);
        // The main contour fits in the metric.
        ASSERT_LE(int(h.PointCount) * h.PointBytes(), h.MetricLength) << "record " << records;
        if (h.Element().type == 'f') ++floats;
        if (h.Localisation() == 3) ++labels;
        pos += size_t(h.RecordLength);
        ++records;
    }
    EXPECT_EQ(pos, bytes.size());
    EXPECT_EQ(records, d.RecordCount);
    EXPECT_EQ(floats, 4066);  // one record stores doubles
    EXPECT_EQ(labels, 416);
}

}  // namespace test_sxfstructs_cases
