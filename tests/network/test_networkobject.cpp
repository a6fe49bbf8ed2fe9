// The shared-object record: its packed little-endian layout, round trips, truncation at
// every field boundary and hostile lengths.

#include <gtest/gtest.h>

#include <QByteArray>

#include "model/bytecodec.h"
#include "network/networkobject.h"

namespace test_networkobject_cases {

namespace {

// A record with a non-default value in every field the tests look up by offset, so a skipped or
// swapped field shows. The coordinates are exact in binary, which lets the tests compare doubles
// with plain equality.
NetworkObject FullRecord() {
    NetworkObject r;
    r.header.id = 77;
    r.header.flag = 1;
    r.header.name = QString::fromUtf8("Танк 1");
    r.code = 15500000;
    r.type = NetGeomPolyline;
    r.points = {{55.5, 37.25, 120.0}, {55.75, 37.5, -3.5}};
    // The explicit length keeps the zero byte at index 2; without it the array would end there,
    // two bytes long.
    r.payload = QByteArray("\x01\x02\x00\x03", 4);
    r.number = 12;
    return r;
}

// Compares the fields that travel in the bytes, the two reserved ones included. localMap is left
// out, as the layout has no place for it.
void ExpectSame(const NetworkObject& a, const NetworkObject& b) {
    EXPECT_EQ(a.header.id, b.header.id);
    EXPECT_EQ(a.header.reserved1, b.header.reserved1);
    EXPECT_EQ(a.header.reserved2, b.header.reserved2);
    EXPECT_EQ(a.header.flag, b.header.flag);
    EXPECT_EQ(a.header.name, b.header.name);
    EXPECT_EQ(a.code, b.code);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.payload, b.payload);
    EXPECT_EQ(a.number, b.number);
}

// The codec reads unsigned bytes. The pointer is good only while the array lives and is not
// changed.
const unsigned char* U(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

}  // namespace

TEST(NetworkObject, DefaultRecordIs41Bytes) {
    NetworkObject r;
    const QByteArray b = r.ToBytes();
    // Fatal on a mismatch, because the reads below use raw offsets with no bounds check of their
    // own.
    ASSERT_EQ(b.size(), 41);
    EXPECT_EQ(r.GetSize(), 41);
    EXPECT_EQ(bytecodec::GetI32(U(b) + 0), -1);
    EXPECT_EQ(bytecodec::GetI32(U(b) + 4), 1);
    EXPECT_EQ(bytecodec::GetI32(U(b) + 8), 1);
    EXPECT_EQ(U(b)[12], 0);
    EXPECT_EQ(int64_t(bytecodec::GetU64(U(b) + 13)), 14000000);
    EXPECT_EQ(bytecodec::GetI32(U(b) + 21), 1);
    EXPECT_EQ(bytecodec::GetI32(U(b) + 25), 0);
    EXPECT_EQ(bytecodec::GetI32(U(b) + 29), -1);
    EXPECT_EQ(bytecodec::GetI32(U(b) + 33), 0);
    EXPECT_EQ(bytecodec::GetI32(U(b) + 37), 0);
}

TEST(NetworkObject, CyrillicNameCountsUtf8Bytes) {
    NetworkObject r;
    r.header.name = QString::fromUtf8("Ёж");  // two letters, four bytes
    const QByteArray b = r.ToBytes();
    ASSERT_EQ(b.size(), 45);
    EXPECT_EQ(bytecodec::GetI32(U(b) + 25), 4);
    EXPECT_EQ(b.mid(29, 4), QString::fromUtf8("Ёж").toUtf8());
}

TEST(NetworkObject, FullLayoutAndRoundTrip) {
    const NetworkObject r = FullRecord();
    const QByteArray b = r.ToBytes();
    const int n = 10;  // "Танк 1" in UTF-8
    // 41 fixed bytes, 10 of name, two points of three 8-byte doubles (48) and 4 of payload make
    // 103.
    ASSERT_EQ(b.size(), 41 + n + 48 + 4);
    EXPECT_EQ(bytecodec::GetI32(U(b) + 29 + n), 12);
    EXPECT_EQ(bytecodec::GetI32(U(b) + 33 + n), 2);
    EXPECT_EQ(bytecodec::GetF64(U(b) + 37 + n), 55.5);
    // 40 = 24 for the whole first point + 16 for two doubles of the second, so this is its third
    // coordinate.
    EXPECT_EQ(bytecodec::GetF64(U(b) + 37 + n + 40), -3.5);
    EXPECT_EQ(bytecodec::GetI32(U(b) + 37 + n + 48), 4);

    NetworkObject back;
    EXPECT_EQ(back.Deserialize(b.constData(), int(b.size())), int(b.size()));
    ExpectSame(back, r);
    const NetworkObject copy = r;
    ExpectSame(copy, r);
}

TEST(NetworkObject, SerializeStopsAtTheGivenSize) {
    const NetworkObject r = FullRecord();
    const QByteArray full = r.ToBytes();
    // Sizes may fall inside a field: 40 ends one byte into the number, which starts at 39 after
    // the 10-byte name. The largest is one less than the full size, so the guard byte at
    // buf.at(size) still exists.
    for (int size : {0, 1, 13, 29, 40, int(full.size()) - 1}) {
        QByteArray buf(full.size(), '\x55');
        EXPECT_EQ(r.Serialize(buf.data(), size), size) << size;
        EXPECT_EQ(buf.left(size), full.left(size)) << size;
        EXPECT_EQ(buf.at(size), '\x55') << size;
    }
}

// A buffer cut at each field boundary: the fields before it are read, the later ones
// keep the values they had.
TEST(NetworkObject, TruncationAtEveryFieldBoundary) {
    const NetworkObject r = FullRecord();
    const QByteArray b = r.ToBytes();
    const int n = 10;
    struct Row {
        const char* name;
        int cut;
        // Counts whole fields only, unlike Serialize, which fills a partial one. A length or count
        // is consumed even when the data after it is cut: "in name" stops at 29, just past the
        // name length.
        int consumed;
        bool idRead, codeRead, nameRead, numberRead;
        // Whole points read once the count is there. With 30 bytes after the count, one 24-byte
        // point fits and the 6 left over are not consumed.
        int points;
        bool payloadRead;
    };
    const Row rows[] = {
        {"in id", 3, 0, false, false, false, false, 0, false},
        {"after id", 4, 4, true, false, false, false, 0, false},
        {"after flag", 13, 13, true, false, false, false, 0, false},
        {"in code", 17, 13, true, false, false, false, 0, false},
        {"after code", 21, 21, true, true, false, false, 0, false},
        {"after name length", 29, 29, true, true, false, false, 0, false},
        {"in name", 29 + 5, 29, true, true, false, false, 0, false},
        {"after name", 29 + n, 29 + n, true, true, true, false, 0, false},
        {"after number", 33 + n, 33 + n, true, true, true, true, 0, false},
        {"after count", 37 + n, 37 + n, true, true, true, true, 0, false},
        {"in first point", 37 + n + 20, 37 + n, true, true, true, true, 0, false},
        {"in second point", 37 + n + 30, 37 + n + 24, true, true, true, true, 1, false},
        {"after points", 37 + n + 48, 37 + n + 48, true, true, true, true, 2, false},
        {"in payload", 41 + n + 48 + 2, 41 + n + 48, true, true, true, true, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NetworkObject got;
        // Old values that differ from the record's, three points against its two, so untouched
        // fields can be told from read ones.
        got.points = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
        got.payload = "old";
        EXPECT_EQ(got.Deserialize(b.constData(), row.cut), row.consumed);
        EXPECT_EQ(got.header.id, row.idRead ? 77 : -1);
        EXPECT_EQ(got.code, row.codeRead ? 15500000 : 14000000);
        EXPECT_EQ(got.header.name, row.nameRead ? r.header.name : QString());
        EXPECT_EQ(got.number, row.numberRead ? 12 : -1);
        // Reading the count already drops the old points, even if none follows; a cut before the
        // end of the count leaves all three.
        if (row.numberRead && row.cut >= 37 + n) EXPECT_EQ(got.points.size(), row.points);
        else EXPECT_EQ(got.points.size(), 3);
        EXPECT_EQ(got.payload, row.payloadRead ? r.payload : QByteArray("old"));
        // FromBytes accepts none of these cuts, even one that ends exactly on a field boundary
        // where Deserialize reports progress.
        EXPECT_FALSE(NetworkObject().FromBytes(b.constData(), row.cut));
    }
}

// Lengths from a hostile peer are checked against the bytes there, never allocated.
TEST(NetworkObject, HostileLengths) {
    const NetworkObject r = FullRecord();
    const QByteArray good = r.ToBytes();
    const int n = 10;
    struct Row {
        const char* name;
        int offset;
        int32_t value;
        int consumed;  // -1 refused
    };
    // A negative length refuses the whole record, while one that is too large stops the reading
    // where the data runs out. The count 0x40000000 times 24 bytes wraps to 0 in 32 bits, and
    // 0x7ffffff0 added to its offset passes the int maximum, so these rows also catch a bounds
    // check done in plain int. With the huge count both real points are read, then the 8 bytes
    // left are too few for a third.
    const Row rows[] = {
        {"negative name length", 25, -5, -1},
        {"name length past the end", 25, 0x7fffffff, 29},
        {"negative point count", 33 + n, -1, -1},
        {"point count past the end", 33 + n, 0x40000000, 37 + n + 48},
        {"negative payload length", 37 + n + 48, -2, -1},
        {"payload length past the end", 37 + n + 48, 0x7ffffff0, 41 + n + 48},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh copy for each row; data() detaches it before the write, so good stays intact and
        // only one field is wrong at a time.
        QByteArray b = good;
        bytecodec::PutI32(reinterpret_cast<unsigned char*>(b.data()) + row.offset, row.value);
        NetworkObject got;
        EXPECT_EQ(got.Deserialize(b.constData(), int(b.size())), row.consumed);
        EXPECT_FALSE(NetworkObject().FromBytes(b.constData(), int(b.size())));
        EXPECT_LE(got.points.size(), 3);
    }
}

}  // namespace test_networkobject_cases
