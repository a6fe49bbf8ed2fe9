// Serialised sizes that cannot fit a buffer, and serialised objects whose block fields
// claim more than a receiver accepts.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/f20sfixture.h"
#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/tf20map.h"
#include "model/totoobj.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "support/testpaths.h"

namespace test_serialsizes_cases {

namespace {

// The header (46), the font name's terminator and the first two fixed fields.
constexpr size_t kSemOffsetAt = 47, kSemLengthAt = 51, kMetricOffsetAt = 55, kMetricLengthAt = 59;

template <class T>
T* ObjectOfLength(uint32_t metric, uint32_t sem) {
    auto* o = new T;
    o->MetricLength = metric;
    o->SemLength = sem;
    return o;
}

std::vector<char> SerialOf(const TObj& o) {
    std::vector<char> buf(size_t(o.GetSerialSize()));
    buf.resize(size_t(o.Serialize(buf.data(), int(buf.size()))));
    return buf;
}

}  // namespace

// Block lengths taken from a map's records can add up past 2^31; the sums stop at
// INT32_MAX, a size no buffer is asked to have, instead of wrapping negative.
TEST(SerialSize, StopsAtIntMaxInsteadOfWrapping) {
    struct Case {
        const char* name;
        std::function<TObj*()> make;
        int size;
    };
    const Case cases[] = {
        {"vector object past 2^31", [] { return ObjectOfLength<TVObj>(0x7FFFFFF0u, 0x7FFFFFFFu); }, INT32_MAX},
        {"tactical object at the limit", [] { return ObjectOfLength<TOtoObj>(0xFFFFFFF0u, 0xFFFFFFFFu); },
         INT32_MAX},
        {"tactical object whose base fits", [] { return ObjectOfLength<TOtoObj>(INT32_MAX - 182, 0); }, INT32_MAX},
        {"plane of two large objects",
         [] {
             auto* p = new TPlane;
             p->Insert(ObjectOfLength<TVObj>(1'500'000'000u, 0), -1);
             p->Insert(ObjectOfLength<TOtoObj>(1'500'000'000u, 0), -1);
             return p;
         },
         INT32_MAX},
        {"map of two large planes",
         [] {
             auto* m = new TF20Map;
             for (int i = 0; i < 2; ++i) {
                 auto* p = new TPlane;
                 p->Insert(ObjectOfLength<TVObj>(1'200'000'000u, 0), -1);
                 m->Insert(p, -1);
             }
             return m;
         },
         INT32_MAX},
        {"small plane", [] {
             auto* p = new TPlane;
             p->Insert(new TOtoObj, -1);
             return p;
         },
         78 + 183},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TObj> node(c.make());
        EXPECT_EQ(node->GetSerialSize(), c.size) << c.name;
    }
}

// The block fields of a serialised object are the sender's; a receiver that keeps them
// must never be left with lengths no file or buffer can have. The first row is the
// buffer the object-deserialisation fuzz target found (kept under data/serial).
TEST(SerialSize, ReceivedBlockFieldsAreBounded) {
    std::vector<unsigned char> found = fixtures::ReadAll(testpaths::SourceDir() + "/data/serial/oto_sem_length_ffffffff.bin");
    ASSERT_EQ(found.size(), 183u);
    const std::vector<char> good = SerialOf(TOtoObj());
    ASSERT_EQ(good.size(), 183u);
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        int result;
    };
    const Case cases[] = {
        {"found: semantics length 0xFFFFFFFF", 0, 0, kErrFormat},
        {"semantics length past the limit", kSemLengthAt, uint32_t(kMaxSerialSemBytes) + 1, kErrFormat},
        {"semantics length at the limit", kSemLengthAt, uint32_t(kMaxSerialSemBytes), 183},
        {"semantics block wraps", kSemOffsetAt, 0xFFFFFFFFu, 183},  // with length 0: no block
        {"metric block wraps", kMetricOffsetAt, 0xFFFFFFF0u, 183},  // with length 0: no block
    };
    for (const Case& c : cases) {
        std::vector<char> buf = c.at ? good : std::vector<char>(found.begin(), found.end());
        if (c.at) bytecodec::PutU32(reinterpret_cast<unsigned char*>(buf.data()) + c.at, c.value);
        TOtoObj o;
        EXPECT_EQ(o.Deserialize(buf.data(), int(buf.size())), c.result) << c.name;
        EXPECT_LE(o.GetSerialSize(), 183 + kMaxSerialSemBytes) << c.name;
        EXPECT_EQ(TVObj::CheckSerial(buf.data(), int(buf.size()), kObjOto), c.result) << c.name;
    }
    // An offset that makes a non-empty block run past 2^32 is refused too.
    std::vector<char> wraps = good;
    auto* u = reinterpret_cast<unsigned char*>(wraps.data());
    bytecodec::PutU32(u + kSemOffsetAt, 0xFFFFFFF0u);
    bytecodec::PutU32(u + kSemLengthAt, 0x20u);
    EXPECT_EQ(TVObj::CheckSerial(wraps.data(), int(wraps.size()), kObjOto), kErrFormat);
    wraps = good;
    u = reinterpret_cast<unsigned char*>(wraps.data());
    bytecodec::PutU32(u + kMetricOffsetAt, 0xFFFFFFF0u);
    bytecodec::PutU32(u + kMetricLengthAt, 0x20u);
    wraps.insert(wraps.end() - 3, 0x20, '\0');  // the metric bytes are there
    EXPECT_EQ(TVObj::CheckSerial(wraps.data(), int(wraps.size()), kObjOto), kErrFormat);
}

}  // namespace test_serialsizes_cases
