// Region passports (.rag): the region and sheet records byte for byte at their
// offsets, a region read from its passport, and damaged passports.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/f20sfixture.h"
#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/tf20map.h"
#include "model/tpasportreg0.h"
#include "model/tpasportreg1.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "support/testpaths.h"

namespace test_passport_cases {

namespace {

// Builds small regions of sample sheets in a scratch folder and compares the raw bytes of a
// passport, the records TPasportReg0 and TPasportReg1 read and write, and the TReg built from the
// same file. The tests that change a passport take its bytes, patch them at fixed offsets, write
// the file back and only then open it, because a TReg reads its passport while it is constructed.
// The literal offsets rest on one layout: a region record of 296 bytes, then sheet records of 992
// bytes with no gap between them.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// A scratch region of sheets in one row: sheet i starts at 10000 * i and lies 7.5 minutes of
// longitude east of the one before, so neighbours share an edge. The specs stay at hand because
// the tests take their expected values from them. The folder is declared first, so it exists
// before the paths are built from it.
struct Region {
    explicit Region(int sheets) : dir("rag") {
        for (int i = 0; i < sheets; ++i) {
            auto spec = fixtures::SampleSheet(dir.Path(), "N370" + std::to_string(i + 1), 10000.0 * i, 0.0, 55.0,
                                              37.0 + 7.5 / 60.0 * i);
            spec.Title = "Sheet " + std::to_string(i + 1);
            fixtures::WriteF20SSheet(spec);
            specs.push_back(spec);
        }
        rag = dir.Path() + "/region.rag";
        fixtures::WriteRegionPassport(rag, specs);
    }
    // The file is closed as soon as the constructor returns, so whatever a test then sees in the
    // region was taken from the passport by that time. A file that cannot be opened reaches TReg
    // as a null pointer, which it accepts, hence the check before closing.
    std::unique_ptr<TReg> Open() const {
        FILE* f = std::fopen(rag.c_str(), "rb");
        auto reg = std::make_unique<TReg>(f, nullptr, rag);
        if (f) std::fclose(f);
        return reg;
    }

    fixtures::ScratchDir dir;
    std::vector<fixtures::F20SSheetSpec> specs;
    std::string rag;
};

// Positions count from 1: record n starts at 296 + (n - 1) * 992, so the third lies at 296 + 1984
// = 2280.
TEST(RegionPassport, SheetRecordsLieAtTheirOffsets) {
    EXPECT_EQ(TPasportReg1::OffsetOf(1), 296);
    EXPECT_EQ(TPasportReg1::OffsetOf(2), 1288);
    EXPECT_EQ(TPasportReg1::OffsetOf(3), 2280);

    Region r(3);
    const auto bytes = fixtures::ReadAll(r.rag);
    ASSERT_EQ(bytes.size(), size_t(296 + 3 * 992));
    EXPECT_EQ(bytecodec::GetI32(bytes.data() + 4), 296);
    EXPECT_EQ(bytecodec::GetI32(bytes.data() + 8), 3);
    EXPECT_EQ(bytecodec::GetI32(bytes.data() + 12), 992);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const unsigned char* rec = bytes.data() + 296 + (i - 1) * 992;
        EXPECT_EQ(bytecodec::GetI32(rec + 0), i);           // position
        EXPECT_EQ(bytecodec::GetI32(rec + 12), 1);          // frame object number
        EXPECT_EQ(bytecodec::GetF64(rec + 16), 10000.0 * (i - 1));
        // The file name is read up to its zero byte, while the title below is compared over
        // exactly the 7 characters of "Sheet 1", so that check says nothing about what follows the
        // title in its field.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec + 544)), "N370" + std::to_string(i) + ".p06");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec + 120), 7), "Sheet " + std::to_string(i));
    }
}

// Reads every record and writes it to a second file, which must equal the first. A byte that a
// record did not keep, even one no other test looks at, would show up here.
TEST(RegionPassport, RecordsRoundTripByteForByte) {
    Region r(2);
    const auto bytes = fixtures::ReadAll(r.rag);
    FILE* f = std::fopen(r.rag.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    TPasportReg0 region;
    ASSERT_TRUE(region.Read(f));
    TPasportReg1 first, second;
    ASSERT_TRUE(first.Read(f, 1));
    ASSERT_TRUE(second.Read(f, 2));
    TPasportReg1 missing;
    // Two sheets leave nothing at position 3, and positions below 1 are no sheet: by the offset
    // formula 0 would give 296 - 992 = -696, before the start of the file.
    EXPECT_FALSE(missing.Read(f, 3));
    EXPECT_FALSE(missing.Read(f, 0));
    EXPECT_FALSE(missing.Read(f, -1));
    std::fclose(f);

    fixtures::ScratchDir out("rag_out");
    const std::string copy = out.Path() + "/copy.rag";
    FILE* w = std::fopen(copy.c_str(), "w+b");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(region.Write(w));
    ASSERT_TRUE(first.Append(w));
    // The copy is appended in place of the second record, so the comparison of the files also
    // proves that Clone carries over all 992 bytes.
    std::unique_ptr<TPasportReg1> clone(second.Clone());
    ASSERT_TRUE(clone->Append(w));
    std::fclose(w);
    EXPECT_EQ(fixtures::ReadAll(copy), bytes);
}

// An unset text field holds either the character '0' or zero bytes, depending on the field, and
// both kinds must come out as written here for new passports to keep the format. The strings are
// built with an explicit length because a plain C string would end at the first zero byte and hide
// the rest of the field.
TEST(RegionPassport, NewRecordsHoldZerosAndZeroCharacters) {
    unsigned char r0[TPasportReg0::kSize];
    TPasportReg0().ToBytes(r0);
    EXPECT_EQ(bytecodec::GetI32(r0 + 8), 0);
    EXPECT_EQ(r0[31], '0');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r0 + 36), 32), std::string(32, '0'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r0 + 68), 6), "000000");
    EXPECT_EQ(r0[76], '0');
    EXPECT_EQ(r0[77], '0');
    // These 72 bytes run from 224 to 296, the end of the region record.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r0 + 224), 72), std::string(72, '0'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r0 + 16), 12), std::string(12, '\0'));
    EXPECT_EQ(bytecodec::GetF64(r0 + 96), 0.0);

    unsigned char r1[TPasportReg1::kSize];
    TPasportReg1().ToBytes(r1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r1 + 48), 32), std::string(32, '0'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r1 + 80), 20), std::string(20, '\0'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r1 + 100), 20), std::string(20, '0'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r1 + 120), 296), std::string(296, '0'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r1 + 544), 448), std::string(448, '\0'));
}

// Text longer than its slot is cut so that the closing zero still fits: 100 characters leave 63
// and 400 leave 263.
TEST(RegionPassport, NamesAreCutToTheirSlots) {
    TPasportReg1 r;
    SetZeroTerminated(r.FileName, std::string(100, 'n'));
    SetZeroTerminated(r.Folder, std::string(400, 'f'));
    EXPECT_EQ(r.GetFileName().size(), 63u);
    EXPECT_EQ(r.GetFolder().size(), 263u);
}

TEST(RegionPassport, RegionIsBuiltFromItsPassport) {
    Region r(3);
    auto reg = r.Open();
    ASSERT_NE(reg->Passport, nullptr);
    EXPECT_EQ(reg->Type, kObjRegion);
    EXPECT_EQ(reg->Size(), 3);
    EXPECT_EQ(reg->FileName, r.rag);
    EXPECT_EQ(reg->Param.NominalScale, 25000);
    EXPECT_EQ(reg->Param.CoordSystem, 3);
    EXPECT_EQ(reg->Param.Projection, 1);
    EXPECT_DOUBLE_EQ(reg->Param.AxialMeridian, r.specs[0].AxialMeridian);
    // Three sheets 10000 wide side by side give 30000 by 10000. The visible part and the region's
    // bounds start out as the same rectangle.
    EXPECT_EQ(reg->Param.Extent, TRectD(0.0, 0.0, 30000.0, 10000.0));
    EXPECT_EQ(reg->Param.VisibleRect, reg->Param.Extent);
    EXPECT_EQ(reg->Bounds, reg->Param.Extent);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* map = dynamic_cast<TF20Map*>(reg->At(i));
        ASSERT_NE(map, nullptr);
        // The sheets point to the region's own style and parameters rather than to copies, so a
        // change made in the region reaches all of its sheets.
        EXPECT_EQ(map->Style, &reg->Style);
        EXPECT_EQ(map->Param, &reg->Param);
        EXPECT_EQ(map->Title, "Sheet " + std::to_string(i + 1));
        EXPECT_EQ(map->SheetName, std::string("0N37001131000000", 16));
        EXPECT_EQ(map->Scale, 25000);
        EXPECT_EQ(map->SheetRect, TRectD(10000.0 * i, 0.0, 10000.0 * (i + 1), 10000.0));
        // (a, b), (a, d), (c, b), (c, d): latitudes a < c, longitudes b < d
        const double a = 55.0 * kDeg, c = (55.0 + 5.0 / 60.0) * kDeg;
        // Corners are in radians. For the second sheet, i = 1, the longitudes run from 37.125 to
        // 37.25 degrees, and the latitudes are the same for the whole row.
        const double b = (37.0 + 7.5 / 60.0 * i) * kDeg, d = (37.0 + 7.5 / 60.0 * (i + 1)) * kDeg;
        const double want[8] = {a, b, a, d, c, b, c, d};
        for (int k = 0; k < 8; ++k) EXPECT_NEAR(map->Corners[k], want[k], 1e-12) << k;
    }
}

TEST(RegionPassport, SheetNameKeepsItsZeroBytes) {
    Region r(1);
    auto bytes = fixtures::ReadAll(r.rag);
    // The name sits 100 bytes into the first sheet record, at 396 in the file. Its 8 characters
    // are followed by 8 zero bytes, and all 16 must survive: a reader that stopped at the first
    // zero would return a name of size 8.
    std::memcpy(bytes.data() + 296 + 100, "N-37-001\0\0\0\0\0\0\0\0", 16);
    fixtures::WriteAll(r.rag, bytes);
    auto reg = r.Open();
    auto* map = dynamic_cast<TMap*>(reg->At(0));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->SheetName.size(), 16u);
    EXPECT_EQ(map->SheetName, std::string("N-37-001\0\0\0\0\0\0\0\0", 16));
}

// The codes are digits stored as characters, two for the ellipsoid at 68, two for the projection
// at 70 and one for the coordinate system at 31. Zeros stand for "not set" and are read as 1, 1
// and 3, the same result as the last case spells out; a new record holds zeros there, so it gets
// these values too.
TEST(RegionPassport, CodesOfTheRegionRecord) {
    struct Case {
        const char* projection;
        const char* ellipsoid;
        char coord;
        int projectionCode, ellipsoidCode, coordCode;
    } cases[] = {
        {"15", "09", '6', 15, 9, 6},
        {"00", "00", '0', 1, 1, 3},
        {"01", "01", '3', 1, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.projection);
        Region r(1);
        auto bytes = fixtures::ReadAll(r.rag);
        std::memcpy(bytes.data() + 70, c.projection, 2);
        std::memcpy(bytes.data() + 68, c.ellipsoid, 2);
        bytes[31] = uint8_t(c.coord);
        fixtures::WriteAll(r.rag, bytes);
        auto reg = r.Open();
        EXPECT_EQ(reg->Param.Projection, c.projectionCode);
        EXPECT_EQ(reg->Param.Ellipsoid, c.ellipsoidCode);
        EXPECT_EQ(reg->Param.CoordSystem, c.coordCode);
    }
}

// Calling ApplyPasport again drops changes made to the scale and extent since opening and sets
// them from the passport, although the file itself has long been closed.
TEST(RegionPassport, ApplyPasportTakesTheViewAgain) {
    Region r(2);
    auto reg = r.Open();
    reg->Param.NominalScale = 1;
    reg->Param.Extent = TRectD(1.0, 1.0, 2.0, 2.0);
    reg->ApplyPasport();
    EXPECT_EQ(reg->Param.NominalScale, 25000);
    EXPECT_EQ(reg->Param.Extent, TRectD(0.0, 0.0, 20000.0, 10000.0));
    EXPECT_EQ(reg->Param.VisibleRect, reg->Param.Extent);
}

// The number of sheets made is bounded by the whole records the file holds, not by the count it
// claims. With 296 + 992 + 500 bytes and a count of 2, only one record is complete, so one sheet
// is made while DeclaredSheets still says 2. A negative count is taken as 0.
TEST(RegionPassport, DamagedPassports) {
    struct Case {
        const char* name;
        size_t keep;           // bytes kept of a two-sheet passport
        int32_t count;         // sheet count written into the region record, -2: as written
        bool hasPassport;
        int sheets;
        int namedSheets;       // sheets whose record was read
        int declared;          // TReg::DeclaredSheets
        int result;            // TReg::Result
    } cases[] = {
        {"region record only, no sheets", 296, 0, true, 0, 0, 0, 1},
        {"two sheets", 296 + 2 * 992, -2, true, 2, 2, 2, 1},
        {"bytes after the records", 296 + 2 * 992 + 10, -2, true, 2, 2, 2, 1},
        // A count above the records the file holds gives the sheets of those records.
        {"count above the records there", 296 + 2 * 992, 3, true, 2, 2, 3, 1},
        {"last sheet record cut", 296 + 992 + 500, -2, true, 1, 1, 2, 1},
        {"every sheet record cut", 296 + 500, -2, true, 0, 0, 2, 1},
        {"65535 sheets, no records", 296, 65535, true, 0, 0, 65535, 1},
        {"region record cut", 200, -2, false, 0, 0, 0, kErrReadFile},
        {"empty file", 0, -2, false, 0, 0, 0, kErrNotRegion},
        {"negative count", 296 + 2 * 992, -7, true, 0, 0, 0, 1},
        {"absurd count", 296 + 2 * 992, 0x7FFFFFFF, true, 2, 2, 0x7FFFFFFF, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Region r(2);
        auto bytes = fixtures::ReadAll(r.rag);
        // The count goes in before the file is cut, while the region record is still whole.
        // Because -2 means "leave it", the negative case uses -7. Growing the bytes afterwards, as
        // the case with 10 extra ones does, pads them with zeros.
        if (c.count != -2 && bytes.size() >= 12) bytecodec::PutI32(bytes.data() + 8, c.count);
        bytes.resize(c.keep);
        fixtures::WriteAll(r.rag, bytes);
        auto reg = r.Open();
        EXPECT_EQ(reg->Passport != nullptr, c.hasPassport);
        EXPECT_EQ(reg->Result, c.result);
        EXPECT_EQ(reg->Size(), c.sheets);
        EXPECT_EQ(reg->DeclaredSheets, c.declared);
        EXPECT_EQ(reg->HeldSheets, c.sheets);
        int named = 0;
        for (int i = 0; i < reg->Size(); ++i) {
            auto* map = dynamic_cast<TMap*>(reg->At(i));
            ASSERT_NE(map, nullptr);
            if (map->SheetName == std::string("0N37001131000000", 16)) ++named;
            else
                EXPECT_EQ(map->SheetName, "");  // the default record keeps no name
        }
        EXPECT_EQ(named, c.namedSheets);
    }
}

// A file that is no region passport gives no region, nor sheet names: its region record
// lacks the record sizes every passport writer puts at 4 and 12, or it is too short for
// the record and does not begin with them. A passport's own bytes with either size
// changed are refused the same way.
TEST(RegionPassport, AFileThatIsNoRegionPassportGivesNoRegion) {
    Region r(2);
    const std::vector<unsigned char> good = fixtures::ReadAll(r.rag);
    std::vector<unsigned char> noise(good.size());
    uint32_t state = 7;
    // The generator starts from a fixed state and wraps in 32 bits, so each run gets the same
    // noise. The bytes come from bits 16 to 23, as the low bits of such a generator repeat after
    // short periods.
    for (unsigned char& b : noise) b = uint8_t((state = state * 1103515245u + 12345u) >> 16);
    // Works on a fresh copy of the good passport each time, so a case differs from it in that one
    // size alone.
    auto withSize = [&](int at, int32_t value) {
        std::vector<unsigned char> bytes = good;
        bytecodec::PutI32(bytes.data() + at, value);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int result;
        std::vector<std::string> names;
    } cases[] = {
        {"the passport", good, 1, {"N3701.p06", "N3702.p06"}},
        {"random bytes", noise, kErrNotRegion, {}},
        {"a sheet's passport", fixtures::ReadAll(r.dir.Path() + "/N3701.p06"), kErrNotRegion, {}},
        {"record size 0", withSize(4, 0), kErrNotRegion, {}},
        {"sheet record size 1000", withSize(12, 1000), kErrNotRegion, {}},
        {"too short to be one", std::vector<unsigned char>(noise.begin(), noise.begin() + 200), kErrNotRegion, {}},
        {"empty", {}, kErrNotRegion, {}},
        // A passport cut short is a damaged passport: it begins with the record sizes.
        {"cut in its region record", std::vector<unsigned char>(good.begin(), good.begin() + 200), kErrReadFile, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::WriteAll(r.rag, c.bytes);
        auto reg = r.Open();
        EXPECT_EQ(reg->Result, c.result);
        EXPECT_EQ(reg->Passport != nullptr, c.result == 1);
        EXPECT_EQ(reg->Size(), int(c.names.size()));
        // The names are also read straight from the file by path, without a TReg, and both ways
        // must agree on what counts as a passport; a file that does not exist gives an empty list.
        EXPECT_EQ(PassportSheetNames(r.rag), c.names);
        for (int i = 0; i < reg->Size(); ++i) EXPECT_EQ(SheetRecordName(reg->At(i)), c.names[std::size_t(i)]);
    }
    EXPECT_EQ(PassportSheetNames(r.dir.Path() + "/none.rag"), std::vector<std::string>());
}

// The passport the region-passport fuzz target found: it claims 65535 sheets and holds
// none. It once made 65535 sheets, each insert recomputing the region's bounds; it makes
// none, and since its region record lacks the record size every writer puts at 4, it is
// refused as no region passport at all.
TEST(RegionPassport, FoundPassportClaimingSheetsItDoesNotHold) {
    FILE* f = std::fopen((testpaths::SourceDir() + "/data/region/claims_65535_sheets.rag").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    TReg reg(f, nullptr, "claims_65535_sheets.rag");
    std::fclose(f);
    EXPECT_EQ(reg.Passport, nullptr);
    EXPECT_EQ(reg.Result, kErrNotRegion);
    EXPECT_EQ(reg.Size(), 0);
    EXPECT_EQ(reg.DeclaredSheets, 0);
}

// Inserting sheets costs no pass over the sheets already there: the bounds are
// recomputed by no insert, with or without a sheet's bounds, and still come out right.
TEST(RegionPassport, InsertingSheetsNeverRecomputesTheBounds) {
    // Counts the calls and still passes them on, so the region behaves as it would without the
    // counter.
    struct CountingReg : TReg {
        void RecalcBounds() override {
            ++recomputed;
            TReg::RecalcBounds();
        }
        int recomputed = 0;
    };
    CountingReg reg;
    for (int i = 0; i < 1000; ++i) {
        auto* map = new TF20Map;
        // Only the sheets 7, 107 and so on up to 907 have bounds, each one unit wide. Their union
        // runs from 7 to 908, and a sheet without bounds must not pull it towards zero.
        if (i % 100 == 7) map->Bounds = TRectD(double(i), 0.0, i + 1.0, 2.0);
        // Every third sheet goes in at the front and the others with index -1, so the bounds may
        // not depend on where a sheet is inserted.
        ASSERT_EQ(reg.Insert(map, i % 3 == 0 ? 0 : -1), map);
        EXPECT_EQ(map->Parent, &reg);
    }
    EXPECT_EQ(reg.recomputed, 0);
    EXPECT_EQ(reg.Size(), 1000);
    EXPECT_EQ(reg.Count, 1000);
    EXPECT_EQ(reg.Bounds, TRectD(7.0, 0.0, 908.0, 2.0));
    // Maps of other types are still refused.
    TPlane plane;
    EXPECT_EQ(reg.Insert(&plane, -1), nullptr);
}

// A file that could not be opened is a read error, unlike an empty file, which is reported as no
// region passport.
TEST(RegionPassport, NullFileGivesAnEmptyRegion) {
    TReg reg(nullptr, nullptr, "x.rag");
    EXPECT_EQ(reg.Passport, nullptr);
    EXPECT_EQ(reg.Result, kErrReadFile);
    EXPECT_EQ(reg.Size(), 0);
    TMap map;
    EXPECT_EQ(map.LoadPasport(nullptr, 1), -2);
}

}  // namespace

}  // namespace test_passport_cases
