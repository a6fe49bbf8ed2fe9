// The 46-byte node header: layout, short buffers, and never writing past the buffer.

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "model/bytecodec.h"
#include "model/tobj.h"

namespace test_serialization_cases {

namespace {

// Supplies the overrides needed to create a node and adds no data, so Serialize and Deserialize
// run as inherited from TObj.
class Bare : public TObj {
public:
    void Clear() override {}
    TObj* Clone() const override { return new Bare(*this); }
    void RecalcBounds() override {}
    void AddCount(int) override {}
};

// Deleted and Visible differ from each other, and so do the four bounds, so a swapped pair of
// fields shows up in the checks.
Bare Sample() {
    Bare b;
    b.Type = kObjPlane;
    b.Bounds = TRectD(1.5, -2.0, 3.25, 4.0);
    b.Count = 7;
    b.Deleted = 1;
    b.Order = 3;
    b.Visible = 0;
    return b;
}

// Offsets follow from the field widths: a 4-byte type, four 8-byte doubles up to 36, two 4-byte
// integers up to 44, then two single bytes, 46 in all.
TEST(NodeHeader, LayoutIsLittleEndianWithoutPadding) {
    Bare b = Sample();
    std::array<char, 64> buf{};
    ASSERT_EQ(b.Serialize(buf.data(), int(buf.size())), kNodeHeaderSize);
    const auto* p = reinterpret_cast<const unsigned char*>(buf.data());
    EXPECT_EQ(bytecodec::GetI32(p + 0), kObjPlane);
    EXPECT_EQ(bytecodec::GetF64(p + 4), 1.5);
    EXPECT_EQ(bytecodec::GetF64(p + 12), -2.0);
    EXPECT_EQ(bytecodec::GetF64(p + 20), 3.25);
    EXPECT_EQ(bytecodec::GetF64(p + 28), 4.0);
    EXPECT_EQ(bytecodec::GetI32(p + 36), 7);
    EXPECT_EQ(bytecodec::GetI32(p + 40), 1);
    EXPECT_EQ(p[44], 3);
    EXPECT_EQ(p[45], 0);
    // The array starts zeroed, so this byte just after the header shows that nothing was written
    // there.
    EXPECT_EQ(buf[46], 0);
}

TEST(NodeHeader, RoundTrip) {
    Bare b = Sample();
    char buf[kNodeHeaderSize];
    ASSERT_EQ(b.Serialize(buf, kNodeHeaderSize), kNodeHeaderSize);
    Bare r;
    ASSERT_EQ(r.Deserialize(buf, kNodeHeaderSize), kNodeHeaderSize);
    EXPECT_EQ(r.Type, b.Type);
    EXPECT_EQ(r.Bounds, b.Bounds);
    EXPECT_EQ(r.Count, b.Count);
    EXPECT_EQ(r.Deleted, b.Deleted);
    EXPECT_EQ(r.Order, b.Order);
    EXPECT_EQ(r.Visible, b.Visible);
}

// A short buffer gets a cut header, not a refusal: length 10 yields the first 10 bytes, and zero
// or negative lengths yield none.
TEST(NodeHeader, NeverWritesPastTheGivenLength) {
    struct Case {
        const char* name;
        int len;
        int written;
    } cases[] = {
        {"ten bytes", 10, 10},  {"one byte", 1, 1},       {"zero length", 0, 0},
        {"negative length", -5, 0}, {"exact", 46, 46},     {"larger", 60, 46},
    };
    for (const auto& c : cases) {
        // Guard bytes around the window the caller allows.
        std::array<char, 80> buf;
        buf.fill('\x5A');
        int len = c.len;
        EXPECT_EQ(Sample().Serialize(buf.data() + 8, len), c.written) << c.name;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(buf[i], '\x5A') << c.name;
        // Starts at the count written, not the length allowed: for length 60 the guard must be
        // intact from index 8 + 46 = 54.
        for (size_t i = 8 + size_t(c.written); i < buf.size(); ++i) EXPECT_EQ(buf[i], '\x5A') << c.name << " at " << i;
    }
}

// Reading is all or nothing, unlike writing: 45 bytes return 0 and the node keeps its defaults.
TEST(NodeHeader, ShortBufferLeavesNodeUnchanged) {
    char buf[kNodeHeaderSize];
    Sample().Serialize(buf, kNodeHeaderSize);
    Bare r;
    EXPECT_EQ(r.Deserialize(buf, kNodeHeaderSize - 1), 0);
    EXPECT_EQ(r.Type, kObjNone);
    EXPECT_EQ(r.Order, 1);
    EXPECT_EQ(r.Deserialize(buf, -3), 0);
}

TEST(SerialReader, TextNeverRunsPastBuffer) {
    const char unterminated[3] = {'a', 'b', 'c'};
    bytecodec::SerialReader r(unterminated, 3);
    std::string s;
    // False reports the missing terminator, yet the bytes are delivered and consumed, so the
    // integer read below fails too.
    EXPECT_FALSE(r.Text(s));
    EXPECT_EQ(s, "abc");
    EXPECT_TRUE(r.AtEnd());
    int32_t v = 0;
    EXPECT_FALSE(r.I32(v));
}

TEST(SerialWriter, TextIsCutAtTheBuffer) {
    char buf[4] = {1, 1, 1, 1};
    // The writer is told of 3 of the 4 bytes; the last one is a guard.
    bytecodec::SerialWriter w(buf, 3);
    EXPECT_FALSE(w.Text("hello"));
    EXPECT_EQ(std::string(buf, 3), "hel");
    EXPECT_EQ(buf[3], 1);
}

}  // namespace

}  // namespace test_serialization_cases
