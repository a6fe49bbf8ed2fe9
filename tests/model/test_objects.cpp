// Vector and tactical objects: defaults, copies, the serialised form and its checks,
// the metric of memory-only objects, hit tests, area, length and rectangles.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fixtures/f20sfixture.h"
#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/tf20map.h"
#include "model/totoobj.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_objects_cases {

namespace {

// A map with one plane; memory-only unless told otherwise.
struct Tree {
    // An object added to the plane takes the number after lastNumber: 1 by default, 51 when 50 is
    // passed. Flags of 0 make the map file-backed, although no file is opened here.
    explicit Tree(uint32_t flags = kMemoryOnlyFlags, int lastNumber = 0) {
        map.StorageFlags = flags;
        map.LastNumber = lastNumber;
        plane = static_cast<TPlane*>(map.Insert(new TPlane, -1));
    }
    // The plane numbers the object during Insert, so Number is already valid in the pointer
    // returned.
    template <typename T = TVObj>
    T* Add() {
        return static_cast<T*>(plane->Insert(new T, -1));
    }
    TF20Map map;
    TPlane* plane = nullptr;
};

// The values are mostly distinct and differ from the defaults, so a field that is lost or swapped
// shows up. Number, MetricLength, the points and SemText are left to the caller. The length of
// "Arial" is built into the byte offsets of SerialLayout and kFixedAt, so another font name means
// changing those too.
void FillFields(TVObj& o) {
    o.FontName = "Arial";
    o.SemOffset = 40;
    o.SemLength = 12;
    o.MetricOffset = 64;
    o.Extent = TRectD(1.0, 2.0, 30.0, 40.0);
    o.LinkNumber = 17;
    o.Kind = kKindLine;
    o.LinkStatus = '1';
    o.LinkFlags = 1;
    o.Extra = -5;
    o.Status = '2';
    o.Orientation = '1';
    o.FirstPnt = TPnt(1.0, 2.0);
    o.LastPnt = TPnt(30.0, 40.0);
    o.Style.Init(2);
    o.Style.Byte7 = 0x33;
    o.Code = "31140000";
    o.Code2 = "12345678";
    o.Order = 4;
}

// GetSerialSize is an upper bound: it counts SemLength even where no text can be read. The buffer
// is therefore cut to the bytes Serialize reports, and callers may take its size as the true
// length.
std::vector<char> SerialOf(const TObj& o) {
    std::vector<char> buf(size_t(o.GetSerialSize()));
    int n = o.Serialize(buf.data(), int(buf.size()));
    buf.resize(size_t(n));
    return buf;
}

// Three points as x, y pairs, 48 bytes of metric. The first and last match the FirstPnt, LastPnt
// and Extent that FillFields sets.
const std::vector<double> kLine = {1.0, 2.0, 10.0, 20.0, 30.0, 40.0};

// Block offsets and lengths are left out, as they belong to the map that holds the object. Points
// and semantics text are not compared either, so a caller that needs them checks them separately.
void ExpectSameFields(const TVObj& a, const TVObj& b) {
    EXPECT_EQ(a.Type, b.Type);
    EXPECT_EQ(a.FontName, b.FontName);
    EXPECT_EQ(a.Extent, b.Extent);
    EXPECT_EQ(a.Number, b.Number);
    EXPECT_EQ(a.LinkNumber, b.LinkNumber);
    EXPECT_EQ(a.Kind, b.Kind);
    EXPECT_EQ(a.LinkStatus, b.LinkStatus);
    EXPECT_EQ(a.LinkFlags, b.LinkFlags);
    EXPECT_EQ(a.Extra, b.Extra);
    EXPECT_EQ(a.Status, b.Status);
    EXPECT_EQ(a.Orientation, b.Orientation);
    EXPECT_EQ(a.FirstPnt, b.FirstPnt);
    EXPECT_EQ(a.LastPnt, b.LastPnt);
    EXPECT_EQ(a.Style, b.Style);
    EXPECT_EQ(a.Code, b.Code);
    EXPECT_EQ(a.Code2, b.Code2);
    EXPECT_EQ(a.Order, b.Order);
}

// The vector is sized from Size() and then trimmed to the number of points GetPoints delivers, so
// a short read gives a shorter vector and not trailing zeros that look like points.
std::vector<double> PointsOf(const TVObj& o) {
    std::vector<double> xy(size_t(o.Size()) * 2);
    xy.resize(size_t(o.GetPoints(xy.data())) * 2);
    return xy;
}

TEST(VectorObject, Defaults) {
    TVObj v;
    TOtoObj t;
    // Both are read through the base type because a tactical object must start with the same
    // shared fields; only Type, Flag and Form are checked on their own.
    for (const TVObj* o : {static_cast<const TVObj*>(&v), static_cast<const TVObj*>(&t)}) {
        EXPECT_EQ(o->Number, -1);
        EXPECT_EQ(o->Kind, '0');
        EXPECT_EQ(o->Code, "15500000");
        EXPECT_EQ(o->Code2, "00000000");
        EXPECT_EQ(o->Order, 0);
        EXPECT_EQ(o->Visible, 1);
        EXPECT_EQ(o->Style, TSignStyle());
        EXPECT_EQ(o->MetricLength, 0u);
    }
    EXPECT_EQ(v.Type, kObjVector);
    EXPECT_EQ(t.Type, kObjOto);
    EXPECT_EQ(t.Flag, 0);
    EXPECT_EQ(t.Form, 1);
}

TEST(VectorObject, SerialSize) {
    struct Case {
        const char* name;
        std::string font, code, code2, semText;
        uint32_t metric, semLength;
        int size;
    };
    // 165 bytes are fixed and each text adds its length: two codes of 8 give 181. The semantics
    // part counts the larger of SemText and SemLength: "abc" against 8 adds 8, ten characters
    // against 8 add 10.
    const Case cases[] = {
        {"new object", "", "15500000", "00000000", "", 0, 0, 181},
        {"font and metric", "Arial", "15500000", "00000000", "", 48, 0, 181 + 5 + 48},
        {"sem length wins", "", "1", "", "abc", 0, 8, 165 + 1 + 8},
        {"sem text wins", "", "", "", "0123456789", 0, 8, 165 + 10},
    };
    for (const Case& c : cases) {
        TVObj o;
        o.FontName = c.font;
        o.Code = c.code;
        o.Code2 = c.code2;
        o.SemText = c.semText;
        o.MetricLength = c.metric;
        o.SemLength = c.semLength;
        EXPECT_EQ(o.GetSerialSize(), c.size) << c.name;
        TOtoObj t;
        t.FontName = c.font;
        t.Code = c.code;
        t.Code2 = c.code2;
        t.SemText = c.semText;
        t.MetricLength = c.metric;
        t.SemLength = c.semLength;
        // A tactical object takes two bytes more than a vector object with the same fields.
        EXPECT_EQ(t.GetSerialSize(), c.size + 2) << c.name;
    }
}

TEST(VectorObject, SerialLayout) {
    TVObj o;
    FillFields(o);
    o.Number = 9;
    std::vector<char> b = SerialOf(o);
    // The size counts the 12 bytes of semantics a map would give; outside one the text
    // is empty.
    ASSERT_EQ(int(b.size()), o.GetSerialSize() - 12);
    const auto* u = reinterpret_cast<const unsigned char*>(b.data());
    // From here p follows the layout: the node header, then the font name with its terminator,
    // then the fixed fields addressed relative to p.
    int p = kNodeHeaderSize;
    EXPECT_EQ(std::string(b.data() + p), "Arial");
    // Five letters of "Arial" and the zero byte after them.
    p += 6;
    EXPECT_EQ(bytecodec::GetU32(u + p), 40u);       // sem offset
    EXPECT_EQ(bytecodec::GetU32(u + p + 4), 12u);   // sem length
    EXPECT_EQ(bytecodec::GetU32(u + p + 8), 64u);   // metric offset
    EXPECT_EQ(bytecodec::GetU32(u + p + 12), 0u);   // metric length
    EXPECT_EQ(bytecodec::GetF64(u + p + 16), 1.0);  // extent x1
    EXPECT_EQ(bytecodec::GetI32(u + p + 48), 9);    // number
    EXPECT_EQ(bytecodec::GetI32(u + p + 52), 17);   // link number
    EXPECT_EQ(b[size_t(p + 56)], kKindLine);
    // The fields are packed without padding, so this integer starts at the odd offset 59 and the
    // first point at 65. They are read through bytecodec because a direct cast would be
    // misaligned. The two end points take 32 bytes, which puts the style at 65 + 32 = 97.
    EXPECT_EQ(bytecodec::GetI32(u + p + 59), -5);   // extra
    EXPECT_EQ(bytecodec::GetF64(u + p + 65), 1.0);  // first point x
    EXPECT_EQ(u[p + 97 + 7], 0x33);                 // style byte 7
    EXPECT_EQ(u[p + 97 + 8], 2);                    // style library kind
    // The code starts after the 18 bytes from 97 to 115. Building the string from a pointer stops
    // at the terminator, so this also proves that one was written.
    EXPECT_EQ(std::string(b.data() + p + 115), "31140000");
    // Outside a map the semantics text is empty: the last byte is its terminator.
    EXPECT_EQ(b.back(), '\0');
}

TEST(VectorObject, RoundTripInMemoryOnlyMap) {
    struct Case {
        const char* name;
        bool tactical;
        std::string sem;
        std::vector<double> points;
    };
    const Case cases[] = {
        {"vector object", false, "9:river/", kLine},
        {"tactical object", true, "9:unit/98:2/", kLine},
        {"no points, no text", false, "", {}},
        {"one point", true, "", {5.0, 6.0}},
    };
    for (const Case& c : cases) {
        Tree from;
        TVObj* src = c.tactical ? from.Add<TOtoObj>() : from.Add<TVObj>();
        FillFields(*src);
        // A memory-only object has no blocks in any file.
        src->SemOffset = src->SemLength = src->MetricOffset = 0;
        // In a memory-only map this also sets MetricLength, 16 bytes a point: the three points of
        // kLine give 48, which is the six doubles times 8.
        src->SetPoints(int(c.points.size() / 2), c.points.data());
        src->SemText = c.sem;
        if (c.tactical) {
            static_cast<TOtoObj*>(src)->Flag = 7;
            static_cast<TOtoObj*>(src)->Form = 6;
        }
        EXPECT_EQ(src->MetricLength, c.points.size() * 8) << c.name;
        std::vector<char> buf = SerialOf(*src);
        ASSERT_LE(int(buf.size()), src->GetSerialSize()) << c.name;

        // The counter starts at 50 so that the receiver's first number, 51, differs from the
        // sender's 1; the comparison of numbers after Deserialize then shows which of the two was
        // kept.
        Tree to(kMemoryOnlyFlags, 50);
        TVObj* dst = c.tactical ? to.Add<TOtoObj>() : to.Add<TVObj>();
        EXPECT_EQ(dst->Number, 51);
        // The return value is the number of bytes consumed, here the whole buffer. It is asserted
        // because the checks that follow mean nothing for an object that was refused.
        ASSERT_EQ(dst->Deserialize(buf.data(), int(buf.size())), int(buf.size())) << c.name;
        ExpectSameFields(*src, *dst);
        EXPECT_EQ(PointsOf(*dst), c.points) << c.name;
        EXPECT_EQ(dst->Count, int(c.points.size() / 2)) << c.name;
        EXPECT_EQ(dst->MetricLength, c.points.size() * 8) << c.name;
        // The text is fetched through ReadSem and not from the field, so the path the rest of the
        // model reads by is covered too.
        std::string sem;
        dst->ReadSem(sem);
        EXPECT_EQ(sem, c.sem) << c.name;
        if (c.tactical) {
            EXPECT_EQ(static_cast<TOtoObj*>(dst)->Flag, 7);
            EXPECT_EQ(static_cast<TOtoObj*>(dst)->Form, 6);
        }
        // A memory-only map keeps the sender's number and counts past it.
        EXPECT_EQ(dst->Number, src->Number);
        // And the object serialises again to the same bytes.
        EXPECT_EQ(SerialOf(*dst), buf) << c.name;
    }
}

// A received object in a file-backed map takes the number the plane gave it, the next
// free record, never the sender's: stored or not, its record is never another's.
TEST(VectorObject, NumberOfReceivedObject) {
    Tree from;
    TVObj* src = from.Add<TVObj>();
    FillFields(*src);
    src->Number = 3;
    std::vector<char> exact = SerialOf(*src);
    // The two buffers differ by one byte after the semantics text. That byte asks for the object
    // to be stored; its value does not matter, as 0x7F here and zero in the test with real files
    // both do it.
    std::vector<char> trailing = exact;
    trailing.push_back('\x7F');

    struct Case {
        const char* name;
        const std::vector<char>* buf;
        int32_t number;
    };
    const Case cases[] = {
        {"exact size: not stored", &exact, 11},
        {"byte after the text: stored", &trailing, 11},
    };
    for (const Case& c : cases) {
        Tree to(0, 10);  // file-backed, last number 10
        TVObj* dst = to.Add<TVObj>();
        ASSERT_EQ(dst->Number, 11);
        // Both rows expect exact.size(): the extra byte is looked at but never counted as
        // consumed.
        EXPECT_EQ(dst->Deserialize(c.buf->data(), int(c.buf->size())), int(exact.size())) << c.name;
        EXPECT_EQ(dst->Number, c.number) << c.name;
        // Insert already moved the counter from 10 to 11. Deserialize must not move it again, nor
        // pull it towards the sender's 3.
        EXPECT_EQ(to.map.LastNumber, 11) << c.name;
        EXPECT_EQ(dst->Count, 0) << c.name;  // no points held for a file-backed map
    }
}

// The same with real map files: the received object's record goes to the next free
// index and the record of the object that has the sender's number stays as it was.
TEST(VectorObject, ReceivedObjectInFileBackedMap) {
    fixtures::ScratchDir dir("objects_received");
    fixtures::F20SSheetSpec spec;
    spec.Folder = dir.Path();
    for (int n = 1; n <= 3; ++n) {
        fixtures::F20SObjectSpec o;
        o.Number = n;
        o.Points = {1000.0 * n, 2000.0, 1000.0 * n + 10, 2010.0};
        o.Sem = "9:obj/";
        spec.Objects.push_back(o);
    }
    const fixtures::F20SSheetFiles files = fixtures::WriteF20SSheet(spec);
    const std::vector<unsigned char> before = fixtures::ReadAll(files.Records);
    // Records are 120 bytes and the header takes the first place, so three objects make four
    // records and the record of object n starts at n * 120.
    ASSERT_EQ(before.size(), 4u * 120);

    TF20Map map;
    map.FileName = files.Passport;
    // No loader runs here, so the counter is set by hand to the highest number in the files; left
    // at 0 it would hand out numbers that are in use.
    map.LastNumber = 3;
    map.MetricFile = OpenMapFile(files.Passport, "m", "r");
    map.SemFile = OpenMapFile(files.Passport, "h", "r");
    ASSERT_TRUE(map.MetricFile && map.SemFile);
    TPlane* plane = static_cast<TPlane*>(map.Insert(new TPlane, -1));

    Tree from;
    TVObj* src = from.Add<TVObj>();
    FillFields(*src);
    src->Number = 2;  // the sender's number names an object of this map too
    src->SetPoints(3, kLine.data());
    src->SemText = "9:new/";
    std::vector<char> buf = SerialOf(*src);
    const long metricBefore = fixtures::SizeOf(files.Metric);

    // Not stored (nothing follows the text): no file grows, the number is a free one.
    TVObj* quiet = static_cast<TVObj*>(plane->Insert(new TVObj, -1));
    ASSERT_EQ(quiet->Deserialize(buf.data(), int(buf.size())), int(buf.size()));
    EXPECT_EQ(quiet->Number, 4);
    // Object 4 has no record in the file, so switching its record off must neither write one nor
    // touch those of others.
    quiet->SetRecordActive(0);
    EXPECT_EQ(fixtures::ReadAll(files.Records), before);

    // Stored: its record lands at its own number.
    buf.push_back('\0');
    TVObj* stored = static_cast<TVObj*>(plane->Insert(new TVObj, -1));
    // One less than the buffer, since the byte that asks for storing is not consumed.
    ASSERT_EQ(stored->Deserialize(buf.data(), int(buf.size())), int(buf.size()) - 1);
    EXPECT_EQ(stored->Number, 5);
    std::vector<unsigned char> after = fixtures::ReadAll(files.Records);
    // Number 4 went to the object that was not stored, so this one is 5 and its record starts at
    // 600. The file grows from 480 to 720 bytes, with the place of record 4 kept as a gap.
    ASSERT_EQ(after.size(), 6u * 120);
    EXPECT_EQ(bytecodec::GetI32(after.data() + 5 * 120), 5);
    // The metric is appended, so its offset is the old end of the file and the blocks of the other
    // objects keep their places.
    EXPECT_EQ(stored->MetricOffset, uint32_t(metricBefore));
    EXPECT_EQ(stored->MetricLength, 48u);
    EXPECT_EQ(fixtures::SizeOf(files.Metric), metricBefore + 48);
    // The length needs the middle point: the path through all three is about 48.4, while the
    // straight line between the ends is about 47.8. Agreement therefore shows that the metric was
    // stored and read back whole.
    EXPECT_DOUBLE_EQ(stored->GetLength(), src->GetLength());
    std::string sem;
    ASSERT_EQ(stored->ReadSem(sem), 1);
    // Six characters come back as eight: the stored text is padded with blanks, which a reader of
    // the file has to expect.
    EXPECT_EQ(sem, "9:new/  ");

    // Changes to the received objects never touch the records of objects 1 to 3.
    EXPECT_EQ(stored->SetRecordActive(0), 1);
    after = fixtures::ReadAll(files.Records);
    // Bytes 120 to 480 are the records of objects 1 to 3. The header record before them is not
    // part of the comparison.
    EXPECT_EQ(std::vector<unsigned char>(after.begin() + 120, after.begin() + 4 * 120),
              std::vector<unsigned char>(before.begin() + 120, before.begin() + 4 * 120));
    // Switching a record off puts zero in its number, the first four bytes, and leaves the record
    // in its place.
    EXPECT_EQ(bytecodec::GetI32(after.data() + 5 * 120), 0);
}

TEST(VectorObject, CopiesAreDeep) {
    Tree t;
    TVObj* o = t.Add<TVObj>();
    FillFields(*o);
    o->Kind = kKindText;
    o->SetPoints(3, kLine.data());
    // The caller owns the clone, hence the unique_ptr, even though its Parent still names the
    // plane of the source.
    std::unique_ptr<TObj> c(o->Clone());
    TVObj* copy = dynamic_cast<TVObj*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Type, kObjVector);
    EXPECT_EQ(copy->FontName, "Arial");
    EXPECT_EQ(copy->Parent, t.plane);
    EXPECT_EQ(copy->Count, 3);
    EXPECT_EQ(copy->Bounds, o->Bounds);
    // If the two shared one points vector, the original would now read 99.
    copy->At(0)->X = 99.0;
    EXPECT_EQ(o->At(0)->X, 1.0);

    TOtoObj tac;
    tac.Flag = 2;
    tac.Form = 11;
    // Cloning through the base pointer must give a tactical object again, with Flag and Form; a
    // copy cut down to TVObj would lose both.
    std::unique_ptr<TObj> tc(tac.Clone());
    ASSERT_EQ(tc->Type, kObjOto);
    EXPECT_EQ(static_cast<TOtoObj*>(tc.get())->Form, 11);
    EXPECT_EQ(static_cast<TOtoObj*>(tc.get())->Flag, 2);
}

TEST(VectorObject, PointAccess) {
    TVObj o;
    o.SetPoints(3, kLine.data());
    EXPECT_EQ(o.Bounds, TRectD(1.0, 2.0, 30.0, 40.0));
    EXPECT_EQ(o.Count, 3);
    EXPECT_EQ(o.At(-1), nullptr);
    EXPECT_EQ(o.At(3), nullptr);
    ASSERT_NE(o.At(2), nullptr);
    // IndexOf compares coordinates and not addresses: a separate point with equal values is found
    // at 1, and one that is off by 1e-7 is not, so there is no tolerance.
    TPnt same(10.0, 20.0), other(10.0, 20.0000001);
    EXPECT_EQ(o.IndexOf(&same), 1);
    EXPECT_EQ(o.IndexOf(&other), -1);
    EXPECT_EQ(o.IndexOf(nullptr), -1);
    // A count that claims more points than are held never reaches past them.
    o.Count = 10;
    EXPECT_EQ(o.At(5), nullptr);
    o.FreePoints();
    EXPECT_EQ(o.Count, 0);
    // Bounds outlive the points: freeing them empties the vector but leaves the last known
    // rectangle.
    EXPECT_EQ(o.Bounds, TRectD(1.0, 2.0, 30.0, 40.0));
}

// In a memory-only map the metric is the points: its length follows every change of
// them, and reading it fills exactly that many bytes.
TEST(VectorObject, MemoryOnlyMetricFollowsPoints) {
    Tree t;
    TVObj* o = t.Add<TVObj>();
    struct Step {
        const char* name;
        void (*act)(TVObj&);
        int points;
    };
    // The steps act on one object in turn, so each count builds on the row before: 0, 3, 4, 5, 4,
    // 4, 0, 2, 0. A row moved or added changes the counts expected below it. Remove with false
    // leaves the point in the list, so the count stays at 4.
    const Step steps[] = {
        {"set three", [](TVObj& v) { v.SetPoints(3, kLine.data()); }, 3},
        {"insert one", [](TVObj& v) { v.Insert(new TPnt(7, 8), -1); }, 4},
        {"insert copy", [](TVObj& v) { TPnt p(1, 1); v.InsertCopy(&p, 0); }, 5},
        {"remove one", [](TVObj& v) { v.Remove(0, true); }, 4},
        {"remove without erase", [](TVObj& v) { v.Remove(0, false); }, 4},
        {"clear", [](TVObj& v) { v.Clear(); }, 0},
        {"set two", [](TVObj& v) { v.SetPoints(2, kLine.data()); }, 2},
        {"free", [](TVObj& v) { v.FreePoints(); }, 0},
    };
    for (const Step& s : steps) {
        s.act(*o);
        EXPECT_EQ(o->MetricLength, uint32_t(16 * s.points)) << s.name;
        std::vector<char> buf(size_t(o->GetSerialSize()));
        // Equality holds because this object has no SemLength without text behind it;
        // GetSerialSize is then exact and not just an upper bound.
        EXPECT_EQ(o->Serialize(buf.data(), int(buf.size())), int(buf.size())) << s.name;
    }
}

TEST(VectorObject, SerializeNeverWritesPastLen) {
    Tree t;
    TOtoObj* o = t.Add<TOtoObj>();
    FillFields(*o);
    o->SetPoints(3, kLine.data());
    o->SemText = "9:x/";
    const int full = int(SerialOf(*o).size());
    for (int len = 0; len <= full; ++len) {
        // Eight guard bytes follow the allowed length. A write past len lands in them and is seen
        // by value, even without a sanitizer.
        std::vector<char> buf(size_t(len) + 8, '\x5A');
        int n = o->Serialize(buf.data(), len);
        // A buffer that is too short is filled to its end and the return value equals len, so the
        // result alone does not tell a caller that the object was cut off.
        EXPECT_EQ(n, len) << len;
        for (size_t i = size_t(len); i < buf.size(); ++i) ASSERT_EQ(buf[i], '\x5A') << "len " << len;
    }
}

// --- refused input ---

std::vector<char> ValidBuffer(bool tactical) {
    // The tree lives only in this function; the bytes returned are complete, so the receiving test
    // builds a fresh tree of its own.
    Tree t;
    TVObj* o = tactical ? t.Add<TOtoObj>() : t.Add<TVObj>();
    FillFields(*o);
    o->SetPoints(3, kLine.data());
    o->SemText = "9:abc/";
    return SerialOf(*o);
}

// Where the fields of the buffer from ValidBuffer lie.
constexpr int kFontAt = kNodeHeaderSize;
// Holds only while FillFields uses a font name of five letters.
constexpr int kFixedAt = kFontAt + 6;  // after "Arial"
// Three 4-byte fields come first: semantics offset, semantics length and metric offset.
constexpr int kMetricLengthAt = kFixedAt + 12;

TEST(VectorObjectInput, MalformedBuffersAreRefused) {
    struct Case {
        const char* name;
        void (*spoil)(std::vector<char>&);
    };
    // Each row breaks one thing in a buffer that is otherwise valid, so a refusal can be traced to
    // a single check. The second type row sets a higher byte, which a test of the first byte alone
    // would let through.
    const Case cases[] = {
        {"empty", [](std::vector<char>& b) { b.clear(); }},
        {"header only", [](std::vector<char>& b) { b.resize(kNodeHeaderSize); }},
        {"wrong type", [](std::vector<char>& b) { b[0] = 3; }},
        {"type with high bytes", [](std::vector<char>& b) { b[1] = 1; }},
        {"metric not whole points",
         [](std::vector<char>& b) {
             // 40 bytes are two points and a half; a length must divide by 16.
             bytecodec::PutU32(reinterpret_cast<unsigned char*>(b.data()) + kMetricLengthAt, 40);
         }},
        {"metric past the end",
         [](std::vector<char>& b) {
             // 4800 divides by 16, being 300 points, so only the comparison with the end of the
             // buffer can refuse it.
             bytecodec::PutU32(reinterpret_cast<unsigned char*>(b.data()) + kMetricLengthAt, 4800);
         }},
        {"metric huge",
         [](std::vector<char>& b) {
             // This also divides by 16, but as a signed 32-bit number it is -16, so a sum or
             // comparison done in int would take it for a small length.
             bytecodec::PutU32(reinterpret_cast<unsigned char*>(b.data()) + kMetricLengthAt, 0xFFFFFFF0u);
         }},
        {"font without terminator", [](std::vector<char>& b) { b.resize(kFontAt + 3); }},
        {"text without terminator", [](std::vector<char>& b) { b.pop_back(); }},
    };
    for (bool tactical : {false, true}) {
        for (const Case& c : cases) {
            std::vector<char> buf = ValidBuffer(tactical);
            c.spoil(buf);
            Tree t;
            TVObj* o = tactical ? t.Add<TOtoObj>() : t.Add<TVObj>();
            // A marker that no buffer contains: if it survives, the checks ran before any field
            // was assigned and a refused buffer leaves the object as it was.
            o->Code = "untouched";
            EXPECT_EQ(o->Deserialize(buf.data(), int(buf.size())), kErrFormat) << c.name;
            EXPECT_EQ(o->Code, "untouched") << c.name;
            EXPECT_EQ(o->Number, 1) << c.name;
            EXPECT_EQ(o->Count, 0) << c.name;
            EXPECT_EQ(o->MetricLength, 0u) << c.name;
        }
    }
}

TEST(VectorObjectInput, EveryTruncationIsRefused) {
    for (bool tactical : {false, true}) {
        std::vector<char> buf = ValidBuffer(tactical);
        // The loop stops one byte short of the whole buffer, whose last byte is the terminator of
        // the text, so even losing that alone must be refused.
        for (size_t len = 0; len < buf.size(); ++len) {
            // A copy of exactly len bytes, so the sanitizer sees any read past it.
            std::vector<char> cut(buf.begin(), buf.begin() + long(len));
            Tree t;
            TVObj* o = tactical ? t.Add<TOtoObj>() : t.Add<TVObj>();
            ASSERT_EQ(o->Deserialize(cut.data(), int(cut.size())), kErrFormat) << len;
            EXPECT_EQ(o->Count, 0);
        }
    }
}

TEST(VectorObjectInput, RandomDamageNeverCrashes) {
    // The fixed seed makes each run damage the same bytes, so a failing round can be repeated.
    std::mt19937 rng(12345);
    for (bool tactical : {false, true}) {
        const std::vector<char> good = ValidBuffer(tactical);
        for (int round = 0; round < 3000; ++round) {
            std::vector<char> buf = good;
            int flips = 1 + int(rng() % 4);
            for (int f = 0; f < flips; ++f) buf[rng() % buf.size()] = char(rng());
            // About a third of the rounds also lose their tail, down to nothing at all. The cut
            // comes after the damage because the line above takes a remainder by the size, which
            // must not be zero.
            if (rng() % 3 == 0) buf.resize(rng() % buf.size());
            Tree t;
            TVObj* o = tactical ? t.Add<TOtoObj>() : t.Add<TVObj>();
            int r = o->Deserialize(buf.data(), int(buf.size()));
            // Damage may hit a byte whose value is free, so acceptance is allowed; what is never
            // allowed is another error code, zero, or a count beyond the buffer.
            ASSERT_TRUE(r == kErrFormat || (r > 0 && r <= int(buf.size()))) << r;
            if (r > 0) {
                // An accepted object must agree with itself: the metric length matches the points
                // held, and writing it again stays within the size it announces.
                EXPECT_EQ(o->MetricLength, uint32_t(o->Count) * 16);
                std::vector<char> again(size_t(o->GetSerialSize()));
                EXPECT_LE(o->Serialize(again.data(), int(again.size())), int(again.size()));
            }
        }
    }
}

// --- geometry ---

TVObj ObjectWith(char kind, const std::vector<double>& xy) {
    // The object stands outside any map, so the metric length, end points and extent are set by
    // hand to agree with the points. At least one x, y pair is needed, since the first and last
    // pairs are read without a check.
    TVObj o;
    o.Kind = kind;
    o.SetPoints(int(xy.size() / 2), xy.data());
    o.MetricLength = uint32_t(xy.size() * 8);
    o.FirstPnt = TPnt(xy[0], xy[1]);
    o.LastPnt = TPnt(xy[xy.size() - 2], xy[xy.size() - 1]);
    o.Extent = o.Bounds;
    return o;
}

TEST(VectorObjectGeometry, HitTest) {
    const std::vector<double> point = {100, 100};
    const std::vector<double> line = {0, 0, 100, 0};
    const std::vector<double> square = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
    // Four corners without the repeated first point that the square has, so a hit on the left side
    // at (0, 5) needs the edge from the last corner back to the first.
    const std::vector<double> textBox = {0, 0, 10, 0, 10, 10, 0, 10};
    const std::vector<double> cond = {0, 0, 100, 0};
    struct Case {
        const char* name;
        char kind;
        const std::vector<double>* metric;
        double tol, x, y;
        bool hit;
    };
    // The rows sit on both sides of each reach. A point is hit within 4 tolerances on each axis, a
    // box and not a circle: (104, 104) is 5.7 away and still hits. A line reaches 1.2 tolerances,
    // so at 10 the value 11.9 hits and 12.1 misses. Areas take their border but nothing beyond it.
    // Kind U reaches 4 tolerances, 20 at a tolerance of 5.
    const Case cases[] = {
        {"point 3.9 tol away", '1', &point, 1.0, 103.9, 100, true},
        {"point 4.1 tol away", '1', &point, 1.0, 104.1, 100, false},
        {"point on the square's corner", '1', &point, 1.0, 104, 104, true},
        {"line 11.9 beside", '2', &line, 10.0, 50, 11.9, true},
        {"line 12.1 beside", '2', &line, 10.0, 50, 12.1, false},
        {"line past its end", '2', &line, 10.0, 111.0, 0, true},
        {"compact text as a line", '5', &line, 10.0, 50, -11.0, true},
        {"area inside", '3', &square, 1.0, 5, 5, true},
        {"area on its border", '3', &square, 1.0, 10, 5, true},
        {"area outside but near", '3', &square, 1.0, 12, 5, false},
        {"inner contour inside", 'W', &square, 1.0, 1, 9, true},
        {"text ring closed by itself", '4', &textBox, 1.0, 5, 5, true},
        {"text ring's closing edge", '4', &textBox, 1.0, 0, 5, true},
        {"template caption inside its box", '7', &textBox, 1.0, 5, 5, true},
        {"template caption's closing edge", '7', &textBox, 1.0, 0, 5, true},
        {"template caption beside its box", '7', &textBox, 1.0, 12, 5, false},
        {"conditional line within 4 tol", 'U', &cond, 5.0, 50, 19.0, true},
        {"conditional line as a line", 'U', &cond, 5.0, 50, 7.0, true},
        {"conditional line beyond", 'U', &cond, 5.0, 50, 21.0, false},
        {"unknown kind", 'C', &line, 10.0, 50, 0, false},
        {"outside the inflated extent", '2', &line, 1.0, 50, 5, false},
    };
    for (const Case& c : cases) {
        TVObj o = ObjectWith(c.kind, *c.metric);
        EXPECT_EQ(o.HitTest(TPnt(c.x, c.y), c.tol), c.hit) << c.name;
        EXPECT_EQ(o.Count, int(c.metric->size() / 2)) << c.name;  // points untouched
    }
    // One point is no line and no area.
    for (char kind : {'2', '3', '4', '7'}) {
        // The click lies exactly on the single point, so only the number of points can cause the
        // refusal.
        TVObj o = ObjectWith(kind, {5, 5});
        EXPECT_FALSE(o.HitTest(TPnt(5, 5), 1.0)) << kind;
    }
}

TEST(VectorObjectGeometry, AreaAndLength) {
    struct Case {
        const char* name;
        std::vector<double> metric;
        double area, length;
    };
    // Neither measure closes the ring. Without the repeated first point the square loses a side of
    // 10 in length, and its area falls to 50, that of the triangle of its first three corners.
    const Case cases[] = {
        {"closed square", {0, 0, 10, 0, 10, 10, 0, 10, 0, 0}, 100.0, 40.0},
        {"square without closing point", {0, 0, 10, 0, 10, 10, 0, 10}, 50.0, 30.0},
        {"two points", {0, 0, 3, 4}, 0.0, 5.0},
        {"one point", {7, 7}, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        TVObj o = ObjectWith('3', c.metric);
        EXPECT_DOUBLE_EQ(o.GetArea(), c.area) << c.name;
        EXPECT_DOUBLE_EQ(o.GetLength(), c.length) << c.name;
        // A memory-only object keeps its points after measuring.
        Tree t;
        // The same figures are measured again inside a memory-only map, where the points are the
        // only copy of the metric and dropping them after use would lose the object's shape.
        TVObj* m = t.Add<TVObj>();
        m->SetPoints(int(c.metric.size() / 2), c.metric.data());
        m->FirstPnt = TPnt(c.metric[0], c.metric[1]);
        m->LastPnt = TPnt(c.metric[c.metric.size() - 2], c.metric.back());
        EXPECT_DOUBLE_EQ(m->GetArea(), c.area) << c.name;
        EXPECT_DOUBLE_EQ(m->GetLength(), c.length) << c.name;
        EXPECT_EQ(m->Count, int(c.metric.size() / 2)) << c.name;
    }
    // Two end points give the length without any metric to read.
    TVObj bare;
    // 32 bytes stand for two points while none are held, so the 5 can come only from FirstPnt and
    // LastPnt.
    bare.MetricLength = 32;
    bare.FirstPnt = TPnt(0, 0);
    bare.LastPnt = TPnt(3, 4);
    EXPECT_DOUBLE_EQ(bare.GetLength(), 5.0);
}

TEST(VectorObjectGeometry, BuildRectangle) {
    struct Case {
        const char* name;
        TPnt base, second;
        int width, length;
        TPnt second2, third, fourth;
    };
    // The second point gives only the direction; its distance of 10 is ignored in favour of the
    // length. Along x it becomes (20 + 0.5, 0 + 0.5), and the third point adds the width of 5. The
    // half is added to both coordinates whatever the direction, so -20 becomes -19.5, while the
    // fourth point has none. The width goes to the left of the direction: +y for +x, -x for +y.
    const Case cases[] = {
        {"along x", {0, 0}, {10, 0}, 5, 20, {20.5, 0.5}, {20.5, 5.5}, {0, 5}},
        {"along -x", {0, 0}, {-10, 0}, 5, 20, {-19.5, 0.5}, {-19.5, -4.5}, {0, -5}},
        {"along y", {0, 0}, {0, 10}, 5, 20, {0.5, 20.5}, {-4.5, 20.5}, {-5, 0}},
    };
    for (const Case& c : cases) {
        TVObj o;
        o.SetPoints(3, kLine.data());
        // The second point is both input and output, so each case works on a copy and the table
        // stays unchanged.
        TPnt second = c.second, third, fourth;
        o.BuildRectangle(c.base, c.width, c.length, &second, &third, &fourth);
        // Building the rectangle drops the three points the object held before.
        EXPECT_EQ(o.Count, 0) << c.name;
        EXPECT_NEAR(second.X, c.second2.X, 1e-9) << c.name;
        EXPECT_NEAR(second.Y, c.second2.Y, 1e-9) << c.name;
        EXPECT_NEAR(third.X, c.third.X, 1e-9) << c.name;
        EXPECT_NEAR(third.Y, c.third.Y, 1e-9) << c.name;
        EXPECT_NEAR(fourth.X, c.fourth.X, 1e-9) << c.name;
        EXPECT_NEAR(fourth.Y, c.fourth.Y, 1e-9) << c.name;
    }
    // No direction: nothing is divided by zero.
    TVObj o;
    // Base and second point coincide, so the direction has zero length.
    TPnt second(3, 3), third, fourth;
    o.BuildRectangle(TPnt(3, 3), 5, 20, &second, &third, &fourth);
    EXPECT_FALSE(std::isnan(third.X));
}

TEST(VectorObject, RecountMetric) {
    struct Case {
        const char* name;
        int points;
        uint32_t metricLength;
        int result;
        uint32_t after;
    };
    // Objects outside any map recount the points they hold.
    const Case cases[] = {
        {"length disagrees", 3, 0, 48, 48},
        {"length agrees", 3, 48, 48, 48},
        {"nothing to load", 0, 32, 1, 32},
    };
    for (const Case& c : cases) {
        TVObj o;
        o.SetPoints(c.points, kLine.data());
        // Set after SetPoints, so that the length under test is the one the recount starts from.
        o.MetricLength = c.metricLength;
        EXPECT_EQ(o.RecountMetric(), c.result) << c.name;
        EXPECT_EQ(o.MetricLength, c.after) << c.name;
    }
}

TEST(VectorObject, ResetZeroesEveryField) {
    TVObj o;
    FillFields(o);
    o.SetPoints(3, kLine.data());
    o.SemText = "9:a/";
    // A reset object is not a new one: Number becomes 0 and not -1, and both codes become empty
    // where the constructor gives "15500000" and "00000000". Kind and LinkStatus go to the
    // character '0', not to a zero byte.
    o.Reset();
    EXPECT_EQ(o.Count, 0);
    EXPECT_EQ(o.Number, 0);
    EXPECT_EQ(o.LinkNumber, 0);
    EXPECT_TRUE(o.Code.empty());
    EXPECT_TRUE(o.Code2.empty());
    EXPECT_TRUE(o.SemText.empty());
    EXPECT_EQ(o.Kind, '0');
    EXPECT_EQ(o.LinkStatus, '0');
    EXPECT_EQ(o.FirstPnt, TPnt());
    EXPECT_EQ(o.SemLength, 0u);
}

}  // namespace

}  // namespace test_objects_cases
