// Object input from text files: the reader's records and results, and the objects and
// point lists made from them in a map.

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <fstream>

#include "editengine/mapfixture.h"
#include "editengine/objtextfile.h"
#include "editengine/tmapeditor.h"
#include "geodesy/projections.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_textfile_cases {

using namespace edittest;

namespace {

// Binary mode keeps the line ends exactly as the case gives them; text mode would turn \n into
// \r\n on some platforms and blur the CRLF cases.
std::string WriteText(const fixtures::ScratchDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.Path() + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

QString Q(const std::string& path) { return QString::fromStdString(path); }

// Makes the plane 30000000 the only active one and returns it, so that a test can check where its
// objects went. The fixture must hold that plane, as the pointer is used unchecked.
TPlane* ActivateLines(MapFixture& f) {
    for (int i = 0; i < f.Map().Count; ++i) static_cast<TPlane*>(f.Map().At(i))->SetActive(false);
    TPlane* lines = f.Map().FindPlaneByCode("30000000");
    lines->SetActive(true);
    return lines;
}

// Map coordinates are the plain easting and the northing about the axial meridian.
void PlainFrame(MapFixture& f, double axialDeg) {
    // A default frame takes any shift of the fixture's own out of the expected numbers.
    f.Map().Frame = TMapFrame();
    // The parameter is kept in radians: 27 degrees become about 0.4712.
    f.Map().Param->AxialMeridian = axialDeg / kDegPerRad;
}

// Both lists are flat, X and Y in turn. The size assertion guards the indexing below, but it
// leaves only this helper; the calling test goes on.
void ExpectPoints(const std::vector<double>& got, const std::vector<double>& want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << i;
}

// The example of the format: a line object in zoned rectangular coordinates.
const std::string kExample = "4$31140000 2@9:Road/@6000000\t5412345.67\n6001000.5\t5500000\n";

}  // namespace

// Covers the outer structure: the kind before the first $, records parted by $, and three parts
// within a record parted by @. On an error the records read before it are kept, which is why some
// failing rows still expect 1.
TEST(ObjTextParse, ResultTable) {
    struct Case {
        const char* name;
        std::string text;
        int result;
        size_t records;
    };
    // One complete record with a single point, used as the valid neighbour in the rows below.
    const std::string rec = "31140000 2@9:a/@6000000\t5500000\n";
    // A record with no @ is passed over, but one with a header and no usable points ends the
    // reading with kErrPointCount. Lines of one character do not count as points, so a record made
    // up of them has none. The zero byte is added through std::string(1, '\0'), because a string
    // literal would be cut there when converted.
    const Case cases[] = {
        {"the example", kExample, 1, 1},
        {"empty", "", kErrOpenFile, 0},
        {"no $ at all", "4", kErrOpenFile, 0},
        {"only $", "$$$", kErrOpenFile, 0},
        {"kind 2", "2$" + rec, kErrNoOrientation, 0},
        {"kind not a number", "x$" + rec, kErrNoOrientation, 0},
        {"kind with CRLF around", "\r\n4\r\n$" + rec, 1, 1},
        {"empty items dropped", "4$$" + rec + "$$" + rec + "$", 1, 2},
        {"record of one part passed over", "4$junk$" + rec, 1, 1},
        {"record without point part", "4$" + rec + "$31140000 2@9:a/", kErrPointCount, 1},
        {"header of one word", "4$" + rec + "$31140000@9:a/@1\t2\n", kErrPointCount, 1},
        {"point line of one field", "4$" + rec + "$31140000 2@9:a/@6000000\n", kErrPointCount, 1},
        {"only one-character lines", "4$31140000 2@9:a/@x\n\r\n5\n", kErrPointCount, 0},
        {"coordinate not a number", "4$31140000 2@9:a/@60x0\t5500000\n", kErrFormat, 0},
        {"coordinate not finite", "4$31140000 2@9:a/@inf\t5500000\n", kErrFormat, 0},
        {"cut at a zero byte", "4$" + rec + std::string(1, '\0') + "$garbage", 1, 1},
        {"short DMS after the first object", "1$31140000 2@9:a/@55 30 0\t37 45 30\n$31140000 2@@55 30\t37 45 30\n",
         kErrPointCount, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // fromStdString copies by length, so the zero byte and what follows it do reach the
        // parser.
        const TObjTextFile file = ParseObjTextFile(QByteArray::fromStdString(c.text), TObjTextLayout::Objects);
        EXPECT_EQ(file.result, c.result);
        EXPECT_EQ(file.records.size(), c.records);
    }
}

TEST(ObjTextParse, RecordFieldsAndCrlf) {
    struct Case {
        const char* name;
        std::string text;
        std::string semantics;
    };
    // The variants of one record differ in line ends and in the semantics part. The parser takes
    // off one leading slash and turns the UTF-8 text of the file into Windows-1251.
    const Case cases[] = {
        {"plain", "4$31140000 2@9:Road/@6000000\t5500000\n6000100\t5500100\n", "9:Road/"},
        {"leading slash removed", "4$31140000 2@/9:Road/@6000000\t5500000\n6000100\t5500100\n", "9:Road/"},
        {"slash alone is no semantics", "4$31140000 2@/@6000000\t5500000\n6000100\t5500100\n", ""},
        {"CRLF everywhere", "4\r\n$31140000 2\r\n@9:Road/\r\n@6000000\t5500000\r\n6000100\t5500100\r\n\r\n", "9:Road/"},
        {"Cyrillic semantics", "4$31140000 2@9:Дорога/@6000000\t5500000\n6000100\t5500100\n", Cp1251("9:Дорога/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TObjTextFile file = ParseObjTextFile(QByteArray::fromStdString(c.text), TObjTextLayout::Objects);
        ASSERT_EQ(file.result, 1);
        ASSERT_EQ(file.records.size(), 1u);
        const TTextRecord& r = file.records[0];
        EXPECT_EQ(r.code, "31140000");
        EXPECT_EQ(r.kind, '2');
        EXPECT_EQ(r.semantics, c.semantics);
        ASSERT_EQ(r.points.size(), 2u);
        // The record keeps the fields in file order, the northing first, and still unconverted.
        // The second point is the one that follows a line end, where a stray carriage return would
        // do harm.
        EXPECT_EQ(r.points[1].first, 6000100.0);
        EXPECT_EQ(r.points[1].second, 5500100.0);
    }
}

TEST(ObjTextParse, DmsFieldTable) {
    struct Case {
        const char* field;
        int result;
        double degrees;
    };
    // 55 30 36 is 55 + 30/60 + 36/3600 = 55.51. The minus sign applies to the whole value, so -27
    // 30 0 is -27.5 and not -26.5. In -0 30 0 the degrees alone are zero, so the sign has to be
    // taken from the text.
    const Case cases[] = {
        {"55 30 0", 1, 55.5},
        {"  55   30  36 ", 1, 55.51},
        {"-27 30 0", 1, -27.5},
        {"-0 30 0", 1, -0.5},
        {"55 30", kErrPointCount, 0},
        {"55", kErrPointCount, 0},
        {"55 x 0", kErrFormat, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        double d = 0;
        EXPECT_EQ(ParseDmsField(QString::fromUtf8(c.field), d), c.result);
        // The value is compared only on success; after an error the test makes no demand on d.
        if (c.result == 1) { EXPECT_NEAR(d, c.degrees, 1e-12); }
    }
}

class TextInput : public ::testing::TestWithParam<Storage> {
protected:
    // A folder of its own for each test run, so the same file name can be used in several tests.
    fixtures::ScratchDir dir{"textinput"};
};

// Kind 4 on a map of axial meridian 27 degrees (zone 5): the easting 412345.67 of the
// zoned Y lies 87654.33 m west of the meridian; the northing is taken as it is.
TEST_P(TextInput, ExampleObjectWestOfTheMeridian) {
    MapFixture f(GetParam());
    TPlane* lines = ActivateLines(f);
    PlainFrame(f, 27);
    TMapEditor engine(&Store());
    // A marker value: clearing the list or adding the new object's number to it would both show in
    // the check at the end.
    engine.touchedNumbers = {77};
    const int last = f.Map().LastNumber;
    ASSERT_EQ(engine.CreateObjsFromTextFile(&f.Map(), Q(WriteText(dir, "road.txt", kExample))), 1);

    TVObj* obj = f.Obj(last + 1);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->OwnerPlane(), lines);
    EXPECT_EQ(obj->Code, "31140000");
    // Code comes from the record, while Code2 is the code of the active plane that took the
    // object.
    EXPECT_EQ(obj->Code2, "30000000");
    EXPECT_EQ(obj->Kind, '2');
    EXPECT_EQ(obj->Orientation, 0);
    // The text gives no style at all, so the engine has to supply these values itself.
    EXPECT_EQ(obj->Style.ColourIndex, 11);
    EXPECT_EQ(obj->Style.SignNumber, 30);
    EXPECT_EQ(obj->Style.AuxCode, 2);
    EXPECT_EQ(obj->Style.LibraryKind, 2);
    EXPECT_EQ(obj->Style.StyleFlags, 12);
    EXPECT_EQ(obj->Order, 2);
    // The file gives the northing first, map points have the easting first. For 5412345.67 the
    // leading 5 is the zone, and 412345.67 - 500000 = -87654.33; 5500000 lies on the meridian and
    // gives 0.
    ExpectPoints(f.Points(last + 1), {-87654.33, 6000000, 0, 6001000.5}, 1e-6);
    EXPECT_EQ(f.Text(last + 1), "/9:Road/");
    EXPECT_GE(lines->MaxMetric, 32);
    // The bounds of the plane must have grown to take in the new westernmost point.
    EXPECT_LE(lines->Bounds.x1, -87654.33);
    // No undo record, and the numbers for the peers are left alone.
    EXPECT_EQ(engine.JournalSize(), 0);
    EXPECT_EQ(engine.touchedNumbers, std::vector<int32_t>{77});
    // Only the file storage has files to compare with memory.
    if (GetParam() == Storage::File) {
        EXPECT_TRUE(f.FilesMatchMemory(false));
    }
}

// Degree-minute-second points on the sheet's axial meridian of 39 degrees. Expected map
// points made once with PROJ:
//   printf "37.7583333333333333 55.5\n37.7833333333333333 55.5209722222222222\n37 -27.5\n" |
//   cs2cs -f "%.4f" +proj=longlat +ellps=krass +no_defs +to +proj=tmerc +lat_0=0 +lon_0=39
//     +k=1 +x_0=0 +y_0=0 +units=m +ellps=krass +no_defs
//   -> -78467.3289 6153702.9457 / -76846.6658 6156009.7600 / -197650.7892 -3044681.4672
TEST_P(TextInput, DegreesMinutesSecondsAgainstProj) {
    MapFixture f(GetParam());
    ActivateLines(f);
    PlainFrame(f, 39);
    TMapEditor engine(&Store());
    const int last = f.Map().LastNumber;
    // Kind 1 gives latitude and then longitude. Both longitudes lie west of 39 degrees, so X is
    // negative; the second object lies south of the equator, so its Y is negative too. Its lone
    // slash stands for no semantics.
    const std::string text =
        "1$31140000 2@9:A/@55 30 0\t37 45 30\n55 31 15.5\t37 47 0\n"
        "$10000001 1@/@-27 30 0\t37 0 0\n";
    ASSERT_EQ(engine.CreateObjsFromTextFile(&f.Map(), Q(WriteText(dir, "dms.txt", text))), 1);
    // The projection keeps whole centimetres.
    ExpectPoints(f.Points(last + 1), {-78467.3289, 6153702.9457, -76846.6658, 6156009.7600}, 0.02);
    ExpectPoints(f.Points(last + 2), {-197650.7892, -3044681.4672}, 0.02);
    EXPECT_EQ(f.Obj(last + 2)->Kind, '1');
    EXPECT_EQ(f.Obj(last + 2)->SemLength, 0u);
    EXPECT_EQ(f.Obj(last + 2)->Style.LibraryKind, 1);
}

// Runs whole files through the engine and checks the result together with the number of objects
// made. The two are independent: an error in a later record does not take back objects already
// created.
TEST_P(TextInput, FileResultTable) {
    struct Case {
        const char* name;
        std::string text;  // "<missing>": no file
        bool readOnly;
        int result;
        int created;
    };
    // In the second row the first record is complete and becomes an object; only then does the
    // short latitude of the next one stop the reading, hence an error with created = 1.
    const Case cases[] = {
        {"first item 2", "2$31140000 2@9:a/@6000000\t5500000\n", false, kErrNoOrientation, 0},
        {"short DMS in the second record", "1$31140000 2@9:a/@55 30 0\t37 45 30\n$31140000 2@9:b/@55 30\t37 45 30\n",
         false, kErrPointCount, 1},
        {"empty file", "", false, kErrOpenFile, 0},
        {"no $", "4\n", false, kErrOpenFile, 0},
        {"missing file", "<missing>", false, kErrOpenFile, 0},
        {"read-only file is read", kExample, true, 1, 1},
        {"CRLF", "4\r\n$31140000 2\r\n@9:Road/\r\n@6000000\t5500000\r\n6000100\t5500100\r\n", false, 1, 1},
        {"one-character lines passed over", "4$31140000 2@9:a/@6000000\t5500000\r\n\r\n5\n6000100\t5500100\n", false,
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new map for each row, so that objects of one case cannot affect the next.
        MapFixture f(GetParam());
        ActivateLines(f);
        PlainFrame(f, 27);
        TMapEditor engine(&Store());
        const int last = f.Map().LastNumber;
        // Nothing is written under this name, so it stands for the file that does not exist.
        std::string path = dir.Path() + "/none.txt";
        if (c.text != "<missing>") path = WriteText(dir, std::string(c.name) + ".txt", c.text);
        // Reading must work without write access, so the engine may not open the file for both.
        if (c.readOnly) QFile::setPermissions(Q(path), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        EXPECT_EQ(engine.CreateObjsFromTextFile(&f.Map(), Q(path)), c.result);
        // Numbers are handed out one by one, so the rise of LastNumber is the count of objects
        // made.
        EXPECT_EQ(f.Map().LastNumber - last, c.created);
        for (int n = last + 1; n <= f.Map().LastNumber; ++n) {
            const std::string t = f.Text(n);
            EXPECT_EQ(t.find('\r'), std::string::npos) << n;
            EXPECT_EQ(f.Obj(n)->Code, "31140000");
        }
        // Write access is given back so that the scratch folder can be removed; some platforms
        // refuse to delete a read-only file.
        if (c.readOnly) QFile::setPermissions(Q(path), QFile::ReadOwner | QFile::WriteOwner);
    }
}

// The same text succeeds in other tests, so the error here comes from the lack of an active plane
// alone. It shares its code with a file that cannot be opened.
TEST_P(TextInput, NoActivePlane) {
    MapFixture f(GetParam());
    for (int i = 0; i < f.Map().Count; ++i) static_cast<TPlane*>(f.Map().At(i))->SetActive(false);
    TMapEditor engine(&Store());
    const int last = f.Map().LastNumber;
    EXPECT_EQ(engine.CreateObjsFromTextFile(&f.Map(), Q(WriteText(dir, "road.txt", kExample))), kErrOpenFile);
    EXPECT_EQ(f.Map().LastNumber, last);
}

TEST_P(TextInput, PointListsThreeRecordsOneEmpty) {
    MapFixture f(GetParam());
    PlainFrame(f, 27);
    TMapEditor engine(&Store());
    std::vector<std::vector<TPnt>> lists;
    lists.push_back({TPnt(1, 1)});  // appended to, never replaced
    // The middle record holds nothing but a line end. Here it yields an empty list and keeps its
    // place, whereas the object layout drops empty items.
    const std::string text = "4$6000000\t5412345.67\n6001000.5\t5500000\n$\r\n$6002000\t5500001\r\n";
    const int last = f.Map().LastNumber;
    EXPECT_EQ(engine.ReadPointListsFromTextFile(&f.Map(), Q(WriteText(dir, "lists.txt", text)), lists), 1);
    // The list that was there before and three new ones.
    ASSERT_EQ(lists.size(), 4u);
    ASSERT_EQ(lists[1].size(), 2u);
    // Compared with a tolerance because the subtraction of 500000 from a decimal fraction rounds;
    // the northing is passed through and can be compared exactly.
    EXPECT_NEAR(lists[1][0].X, -87654.33, 1e-6);
    EXPECT_EQ(lists[1][0].Y, 6000000.0);
    EXPECT_EQ(lists[1][1].X, 0.0);
    EXPECT_TRUE(lists[2].empty());
    ASSERT_EQ(lists[3].size(), 1u);
    EXPECT_EQ(lists[3][0].X, 1.0);
    // Reading point lists makes no objects in the map.
    EXPECT_EQ(f.Map().LastNumber, last);

    // A short degree field ends the reading with the lists before it kept.
    lists.clear();
    // The second record has no seconds in its latitude. The third is complete, but reading has
    // already stopped, so one list remains.
    const std::string dms = "1$55 30 0\t37 45 30\n$55 30\t37 45 30\n$55 30 0\t37 45 30\n";
    EXPECT_EQ(engine.ReadPointListsFromTextFile(&f.Map(), Q(WriteText(dir, "dms.txt", dms)), lists), kErrPointCount);
    EXPECT_EQ(lists.size(), 1u);
    EXPECT_EQ(engine.ReadPointListsFromTextFile(&f.Map(), Q(dir.Path() + "/none.txt"), lists), kErrOpenFile);
}

// Runs on file storage only, since the failure is brought about in the writing of the semantics.
TEST(TextInputFailures, FailedSemanticsWriteIsReported) {
    MapFixture f(Storage::File);
    ActivateLines(f);
    PlainFrame(f, 27);
    TMapEditor engine(&Store());
    fixtures::ScratchDir dir("textfail");
    const int last = f.Map().LastNumber;
    // Set after the map and the text file are ready, so that only the creation meets the failure.
    f.FailSemanticsWrites();
    EXPECT_LT(engine.CreateObjsFromTextFile(&f.Map(), Q(WriteText(dir, "road.txt", kExample))), 0);
    // Restored before the checks, so that nothing later in the test runs into the forced failure.
    f.RestoreWrites();
    // The object stays stored without its semantics, as after any failed semantics write.
    ASSERT_NE(f.Obj(last + 1), nullptr);
    EXPECT_EQ(f.Obj(last + 1)->SemLength, 0u);
}

// Storage::File and Storage::Memory must give the same results, so the whole fixture runs on both.
INSTANTIATE_TEST_SUITE_P(Storage, TextInput, ::testing::Values(Storage::File, Storage::Memory),
                         [](const auto& info) { return std::string(StorageName(info.param)); });

}  // namespace test_textfile_cases
