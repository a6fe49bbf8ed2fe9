// Semantics strings: item boundaries, byte lengths in Windows-1251, missing items,
// replace, delete and append.

#include <gtest/gtest.h>

#include <QTextCodec>

#include "model/cp1251.h"
#include "model/semantics.h"

namespace test_semantics_cases {

namespace {

// Windows-1251 bytes of a UTF-8 literal: the form map files hold.
std::string W(const char* utf8) { return Cp1251(utf8); }

TEST(Cp1251, OneBytePerCyrillicLetterAndRoundTrip) {
    std::string bytes = W("Мост");
    // Four letters give four bytes, where UTF-8 would take eight; the byte positions in the tests
    // below depend on this.
    EXPECT_EQ(bytes.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xCC);
    EXPECT_EQ(FromCp1251(bytes), QString::fromUtf8("Мост"));
    // A character that Windows-1251 lacks becomes a question mark, so such text does not survive a
    // round trip.
    EXPECT_EQ(ToCp1251(QString::fromUtf8("漢")), "?");
    EXPECT_EQ(FromCp866(ToCp866(QString::fromUtf8("Река"))), QString::fromUtf8("Река"));
}

// FromCp1251 decodes through a byte table: every byte, alone and among others (with the
// zero byte, which the codec decodes itself), gives what the codec gives.
TEST(Cp1251, EveryByteDecodesAsTheCodecDecodesIt) {
    QTextCodec* codec = QTextCodec::codecForName("Windows-1251");
    ASSERT_NE(codec, nullptr);
    std::string all;
    // The counter is an int because a byte-wide one would wrap before reaching 256 and the loop
    // would not end.
    for (int b = 0; b < 256; ++b) {
        const char c = char(b);
        EXPECT_EQ(FromCp1251(&c, 1), codec->toUnicode(&c, 1)) << "byte " << b;
        all.push_back(c);
    }
    // The length is passed explicitly, since the first byte is zero and would end a C string at
    // once.
    EXPECT_EQ(FromCp1251(all), codec->toUnicode(all.data(), int(all.size())));
    // Without the zero byte the whole run can go through the table, so both ways of decoding a
    // long string are compared with the codec.
    EXPECT_EQ(FromCp1251(all.substr(1)), codec->toUnicode(all.data() + 1, int(all.size()) - 1));
}

TEST(Semantics, FindSemItem) {
    // pos and len count bytes. In the first row "91:5,6/" takes 7 bytes, so the item starts at 7,
    // and "9:Мост/" is 2 + 4 + 1 = 7 long, closing slash included. The code 9 must not match the
    // start of 91, nor 19: the end of 219:. An item without a closing slash has a position but
    // length -1; an absent one gives -1 for both.
    struct Case {
        const char* name;
        std::string sem;
        std::string code;
        int pos;
        int len;
    } cases[] = {
        {"not the item of 91", W("91:5,6/9:Мост/"), "9", 7, 7},
        {"first item, code with colon", W("9:Мост/18:12/"), "9:", 0, 7},
        {"no match inside a longer code", "219:4/", "19:", -1, -1},
        {"no closing slash", "9:A/18:3", "18", 4, -1},
        {"link code", "9:A/X99:31120000/", "X99", 4, 13},
        {"leading slash form", "/9:A/214:2/", "214:", 5, 6},
        {"absent", "9:A/", "18", -1, -1},
    };
    for (const auto& c : cases) {
        // A value no row expects, so the call must write the length even when nothing is found.
        int len = 99;
        EXPECT_EQ(FindSemItem(c.sem, c.code, &len), c.pos) << c.name;
        EXPECT_EQ(len, c.len) << c.name;
    }
}

TEST(Semantics, GetSemItemAndValue) {
    EXPECT_EQ(GetSemItem(W("9:Мост/18:12/"), "18"), "18:12/");
    // GetSemItem returns an unterminated item up to the end, whereas GetSemValue below gives an
    // empty value for one.
    EXPECT_EQ(GetSemItem("9:A/18:12", "18"), "18:12");  // unterminated: to the end
    EXPECT_EQ(GetSemItem("9:A/", "18"), "");

    struct Case {
        const char* name;
        std::string sem, code, value;
    } cases[] = {
        {"second item", "9:A/19:B/", "19:", "B"},
        {"unterminated gives empty", "19:B", "19:", ""},
        {"first item", "9:A/19:B/", "9:", "A"},
        {"slash form", "/9:A/19:B/", "/9:", "A"},
        {"absent", "9:A/", "18:", ""},
        {"value with colons and commas", "19:1:2,3/", "19:", "1:2,3"},
    };
    for (const auto& c : cases) {
        // The old content must be overwritten even when the item is absent. Only a slash ends a
        // value, so colons and commas inside it are kept.
        std::string v = "stale";
        GetSemValue(c.sem, c.code, &v);
        EXPECT_EQ(v, c.value) << c.name;
    }
}

TEST(Semantics, AddSemValue) {
    std::string sem = "9:A/";
    // The code is given without its colon, which AddSemValue writes along with the closing slash.
    EXPECT_TRUE(AddSemValue(sem, "214", "3"));
    EXPECT_EQ(sem, "9:A/214:3/");
    // An existing code is refused and its value kept; changing it is the work of SetSemValue or
    // ReplaceSemValue.
    EXPECT_FALSE(AddSemValue(sem, "214", "4"));
    EXPECT_EQ(sem, "9:A/214:3/");
}

TEST(Semantics, AppendSemValue) {
    // Everything after the last slash is cut before the new item goes on: "9:A/18:3" loses "18:3",
    // and "garbage", which has no slash, is lost whole. The leading slash of the code is not
    // doubled, nor written at the start of an empty string.
    struct Case {
        const char* name;
        std::string sem, code, value, expected;
    } cases[] = {
        {"trailing blanks dropped", "9:A/   ", "/94:", "5", "9:A/94:5/"},
        {"no slash at all", "garbage", "/94:", "5", "94:5/"},
        {"empty string", "", "94:", "5", "94:5/"},
        {"unterminated tail dropped", "9:A/18:3", "94:", "1", "9:A/94:1/"},
    };
    for (const auto& c : cases) {
        std::string sem = c.sem;
        AppendSemValue(c.code, c.value, sem);
        EXPECT_EQ(sem, c.expected) << c.name;
    }
}

TEST(Semantics, SetSemValue) {
    // The old item is taken out and the new one appended, so the order changes: setting 9 in
    // "9:A/18:3/" gives "18:3/9:B/". The code "/9:" also finds an item at the very start, where no
    // slash precedes it.
    struct Case {
        const char* name;
        std::string sem, code, value, expected;
    } cases[] = {
        {"moves to the end", "9:A/18:3/", "/9:", "B", "18:3/9:B/"},
        {"absent appends", "9:A/", "/18:", "3", "9:A/18:3/"},
        {"empty string", "", "/9:", "X", "9:X/"},
        {"middle item", W("9:Мост/18:3/94:1/"), "/18:", "4", W("9:Мост/94:1/18:4/")},
    };
    for (const auto& c : cases) {
        std::string sem = c.sem;
        SetSemValue(c.code, c.value, sem);
        EXPECT_EQ(sem, c.expected) << c.name;
    }
}

TEST(Semantics, DeleteSemValue) {
    // Of the two slashes around a deleted item one stays, so its neighbours remain separated. An
    // unterminated item is removed to the end of the string.
    struct Case {
        const char* name;
        std::string sem, code, expected;
    } cases[] = {
        {"middle", "/9:A/18:3/94:1/", "/18:", "/9:A/94:1/"},
        {"last", "/9:A/18:3/", "/18:", "/9:A/"},
        {"absent", "/9:A/", "/18:", "/9:A/"},
        {"unterminated", "/9:A/18:3", "/18:", "/9:A/"},
    };
    for (const auto& c : cases) {
        std::string sem = c.sem;
        DeleteSemValue(c.code, sem);
        EXPECT_EQ(sem, c.expected) << c.name;
    }
}

TEST(Semantics, ReplaceSemValue) {
    std::string sem = "/9:A/214:2/";
    // The empty third argument accepts any present value; a filled one must equal it.
    EXPECT_TRUE(ReplaceSemValue(sem, "/214:", "", "/214:", "5"));
    EXPECT_EQ(sem, "/9:A/214:5/");
    // The item holds 5, not 3, so the call returns false and leaves the string as it was.
    EXPECT_FALSE(ReplaceSemValue(sem, "/214:", "3", "/214:", "7"));
    EXPECT_EQ(sem, "/9:A/214:5/");
    EXPECT_TRUE(ReplaceSemValue(sem, "/214:", "5", "/214:", "6"));
    EXPECT_EQ(sem, "/9:A/214:6/");
    // The replaced item moves to the end.
    std::string moved = "/9:A/18:3/94:1/";
    EXPECT_TRUE(ReplaceSemValue(moved, "/9:", "", "/9:", "B"));
    EXPECT_EQ(moved, "/18:3/94:1/9:B/");
    // A code that is absent is not appended, unlike with SetSemValue.
    EXPECT_FALSE(ReplaceSemValue(moved, "/77:", "", "/77:", "1"));
}

TEST(Semantics, GetSemIntList) {
    // Each comma-separated field gives one number: "x" gives 0 and "8z" gives 8. An empty value
    // still counts as one zero field, while an absent code adds nothing.
    struct Case {
        const char* name;
        std::string sem, code;
        std::vector<int> expected;
    } cases[] = {
        {"empty field is zero", "91:12,,30/", "91:", {12, 0, 30}},
        {"blanks and junk", "9:A/91: 7,x,8z/", "91:", {7, 0, 8}},
        {"absent", "9:A/", "91:", {}},
        {"unterminated", "91:1,2", "91:", {1, 2}},
        {"empty value", "91:/", "91:", {0}},
    };
    for (const auto& c : cases) {
        // The seed shows that numbers are appended and the list is not cleared; the returned
        // number equals the list's length with the seed counted, so an absent code returns 1 here.
        std::vector<int> out = {42};
        int n = GetSemIntList(c.sem, c.code, out);
        EXPECT_EQ(n, int(c.expected.size()) + 1) << c.name;
        EXPECT_EQ(std::vector<int>(out.begin() + 1, out.end()), c.expected) << c.name;
    }
}

}  // namespace

}  // namespace test_semantics_cases
