// Object templates: saved, read back and compared as records (not as file text), and
// placed again as groups.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "editengine/mapfixture.h"
#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "model/errortext.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_shablon_cases {

using namespace edittest;

namespace {

// A hex escape takes in all hex digits that follow it. Here each one ends at a backslash or the
// slash, but a letter from a to f typed after one would be swallowed.
const std::string kWell = "9:\xCA\xEE\xEB\xEE\xE4\xE5\xF6/";  // "Колодец" in Windows-1251

// Leaves exactly one plane active, the one new objects go to. The result of FindPlaneByCode is
// used unchecked, so the fixture must hold a plane with this code.
void ActivateLines(MapFixture& f) {
    for (int i = 0; i < f.Map().Count; ++i) static_cast<TPlane*>(f.Map().At(i))->SetActive(false);
    f.Map().FindPlaneByCode("30000000")->SetActive(true);
}

QString PathIn(const fixtures::ScratchDir& dir, const char* name) {
    return QString::fromStdString(dir.Path()) + "/" + name;
}

}  // namespace

// Each TEST_P below runs once per storage kind, with the map kept in files or in memory.
class Templates : public ::testing::TestWithParam<Storage> {};

// Points are stored relative to an origin taken from the selection. For a single point that origin
// is the point itself, so 0, 0 is expected whatever its place on the map.
TEST_P(Templates, OnePointIsSavedAtTheOrigin) {
    MapFixture f(GetParam());
    fixtures::ScratchDir dir("edit_shablon");
    TMapEditor engine(&Store());
    Selection sel;
    f.Select(sel, {2});
    const QString file = PathIn(dir, "point.ini");
    ASSERT_EQ(engine.SaveShablon(sel.items, file), 1);
    std::vector<TShablonObj> back;
    // The result of a successful read is the number of records, while saving returns a plain 1.
    ASSERT_EQ(TMapEditor::ReadShablonIni(file, back), 1);
    EXPECT_EQ(back[0].code, "41100000");
    EXPECT_EQ(back[0].kindLetter, "1");
    EXPECT_EQ(back[0].semantics, kWell);  // the caption link is dropped
    ASSERT_EQ(back[0].points.size(), 1u);
    EXPECT_DOUBLE_EQ(back[0].points[0].first, 0);
    EXPECT_DOUBLE_EQ(back[0].points[0].second, 0);
    // The file keeps the Cyrillic text in UTF-8.
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // Looks at the raw bytes, since reading the text back through ReadShablonIni would not show
    // which encoding the file uses.
    EXPECT_TRUE(raw.readAll().contains(QString::fromUtf8("Колодец").toUtf8()));
}

TEST_P(Templates, PartsListIsDroppedLikeGroupsAndCaptions) {
    MapFixture f(GetParam());
    fixtures::ScratchDir dir("edit_shablon");
    TMapEditor engine(&Store());
    Selection sel;
    f.Select(sel, {4, 11});
    const QString file = PathIn(dir, "area.ini");
    ASSERT_EQ(engine.SaveShablon(sel.items, file), 1);
    std::vector<TShablonObj> back;
    ASSERT_EQ(TMapEditor::ReadShablonIni(file, back), 2);
    // The records keep the order of the selection, object 4 and then 11. Of their semantics only
    // key 9 is left; the entries that refer to other objects by number would point to the wrong
    // ones after placing.
    EXPECT_EQ(back[0].semantics, "9:Lake/");
    EXPECT_EQ(back[1].semantics, "9:Head/");
}

// Saves a group of three and places it twice from the same file. Each placement must make new
// objects whose links name each other and not the originals.
TEST_P(Templates, ThreeObjectsComeBackAsAGroupEachTime) {
    MapFixture f(GetParam());
    ActivateLines(f);
    fixtures::ScratchDir dir("edit_shablon");
    TMapEditor engine(&Store());
    Selection sel;
    f.Select(sel, {11, 12, 15});
    const QString file = PathIn(dir, "group.ini");
    ASSERT_EQ(engine.SaveShablon(sel.items, file), 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Read anew in each round, because the round before has raised it by three.
        const int last = f.Map().LastNumber;
        ASSERT_EQ(engine.CreateObjFromShablon(&f.Map(), f.Scene(kX0 + 2000, kY0 + 2000), file), 1);
        // Numbers are given in record order, with the head first. If last is 20, the head is 21
        // with the link entry 98:22,23, and objects 22 and 23 both carry 98:21.
        const int head = last + 1, a = last + 2, b = last + 3;
        EXPECT_EQ(f.Text(head), "/9:Head/98:" + std::to_string(a) + "," + std::to_string(b) + "/");
        EXPECT_EQ(f.Text(a), "/98:" + std::to_string(head) + "/");
        EXPECT_EQ(f.Text(b), "/9:M15/98:" + std::to_string(head) + "/");
        // Masked, because other flag bits may be set beside the group bit.
        EXPECT_EQ(f.Obj(head)->LinkFlags & kGroupHead, kGroupHead);
        EXPECT_EQ(f.Obj(head)->LinkStatus, '1');
        EXPECT_EQ(f.Obj(b)->LinkFlags & kGroupMember, kGroupMember);
        EXPECT_EQ(f.Obj(head)->Type, kObjOto);
        const TOtkatRec* rec = engine.NewestOtkat();
        EXPECT_EQ(rec->thirdNumber, head);
        EXPECT_TRUE(f.FilesMatchMemory(false));
    }
    // One journal record per placement, although each placement makes three objects.
    EXPECT_EQ(engine.JournalSize(), 2);
    // Undoes the second placement as a whole. Its objects are marked deleted but stay in the map
    // and keep their numbers, which is why they can still be looked up from LastNumber.
    ASSERT_EQ(engine.Otkat(&f.Map()), 1);
    const int last = f.Map().LastNumber;
    for (int n : {last - 2, last - 1, last}) EXPECT_EQ(f.Obj(n)->Deleted, 1) << n;
}

// Writes and reads records without a map. Negative values and a font name with a space would
// expose a reader that drops a sign or cuts the text at a blank.
TEST_P(Templates, StyleValuesSurviveTheFile) {
    fixtures::ScratchDir dir("edit_shablon");
    TShablonObj r;
    r.code = "31120000";
    r.kindLetter = "2";
    r.fontName = "Arial Narrow";
    r.auxCode = 300;
    r.signNumber = -5;
    r.heightValue = -32768;
    r.libraryKind = 255;
    r.styleFlags = 12;
    r.semantics = kWell;
    r.points = {{0.5, -1.25}, {100, 200}};
    // A record with nothing filled in must still count as one, or the records after it would move
    // up.
    TShablonObj empty;
    const QString file = PathIn(dir, "style.ini");
    ASSERT_EQ(TMapEditor::WriteShablonIni(file, {r, empty}), 1);
    std::vector<TShablonObj> back;
    ASSERT_EQ(TMapEditor::ReadShablonIni(file, back), 2);
    EXPECT_EQ(back[0].auxCode, 300);
    EXPECT_EQ(back[0].signNumber, -5);
    EXPECT_EQ(back[0].heightValue, -32768);
    EXPECT_EQ(back[0].libraryKind, 255);
    EXPECT_EQ(back[0].fontName, "Arial Narrow");
    EXPECT_EQ(back[0].semantics, kWell);
    EXPECT_EQ(back[0].points, r.points);
    EXPECT_EQ(back[1].semantics, "");
    EXPECT_TRUE(back[1].points.empty());
}

TEST_P(Templates, EmptySemanticsMakesAnObjectWithoutSemantics) {
    MapFixture f(GetParam());
    ActivateLines(f);
    fixtures::ScratchDir dir("edit_shablon");
    TShablonObj r;
    r.code = "31120000";
    r.kindLetter = "2";
    r.points = {{0, 0}, {10, 10}};
    const QString file = PathIn(dir, "one.ini");
    ASSERT_EQ(TMapEditor::WriteShablonIni(file, {r}), 1);
    TMapEditor engine(&Store());
    const int last = f.Map().LastNumber;
    ASSERT_EQ(engine.CreateObjFromShablon(&f.Map(), f.Scene(kX0 + 1000, kY0 + 1000), file), 1);
    EXPECT_EQ(f.Text(last + 1), "/");
    // Template points are offsets from the place given: with the target at kX0 + 1000, the offset
    // 10 lands at kX0 + 1010.
    EXPECT_EQ(f.Points(last + 1), (std::vector<double>{kX0 + 1000, kY0 + 1000, kX0 + 1010, kY0 + 1010}));
    EXPECT_TRUE(f.FilesMatchMemory(false));
}

// A file that does not exist and an ini file of another kind give the same code, and neither
// leaves an object or a journal record behind.
TEST_P(Templates, MissingForeignOrUnwritableFiles) {
    MapFixture f(GetParam());
    ActivateLines(f);
    fixtures::ScratchDir dir("edit_shablon");
    TMapEditor engine(&Store());
    const int last = f.Map().LastNumber;
    EXPECT_EQ(engine.CreateObjFromShablon(&f.Map(), QPointF(), PathIn(dir, "missing.ini")), kErrOpenFile);
    const QString foreign = PathIn(dir, "foreign.ini");
    {
        // The inner scope closes the file, so its text is on disk before the engine opens it.
        QFile out(foreign);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[General]\nSaveTimer=15\n");
    }
    EXPECT_EQ(engine.CreateObjFromShablon(&f.Map(), QPointF(), foreign), kErrOpenFile);
    EXPECT_EQ(f.Map().LastNumber, last);
    EXPECT_EQ(engine.JournalSize(), 0);

    Selection sel;
    f.Select(sel, {14});
    // A "folder" that is a plain file: the template cannot be written there.
    EXPECT_EQ(engine.SaveShablon(sel.items, foreign + "/t.ini"), kErrWriteFile);
    // With no plane active the foreign file is still answered with the same code.
    for (int i = 0; i < f.Map().Count; ++i) static_cast<TPlane*>(f.Map().At(i))->SetActive(false);
    EXPECT_EQ(engine.CreateObjFromShablon(&f.Map(), QPointF(), foreign), kErrOpenFile);
}

// Counts that the file's bytes cannot hold are refused before anything is read (a
// 28-byte file that counted 200 000 000 objects once ran for minutes through half a
// gigabyte); the list given is left as it was.
TEST(TemplateFile, CountsBeyondTheFileAreRefused) {
    fixtures::ScratchDir dir("edit_shablon_counts");
    // result is either the number of records read or an error code.
    struct Row {
        const char* name;
        QByteArray text;
        int result;
    };
    // The third row counts 10 points in each of two objects, 20 in a file of 84 bytes, and is
    // refused for the sum. A negative count is no error but reads as no records.
    const Row rows[] = {
        {"objects", "[OBJ]\nsize=200000000\n1\\X=10\n", kErrFormat},
        {"points of one object", "[OBJ]\nsize=1\n1\\POINT\\size=200000000\n", kErrFormat},
        {"points of all objects together",
         "[OBJ]\nsize=2\n1\\POINT\\size=10\n2\\POINT\\size=10\n1\\NAME=Arial Narrow Arial Narrow Arial\n",
         kErrFormat},
        {"negative count", "[OBJ]\nsize=-5\n", 0},
        {"objects without keys, as many as fit", "[OBJ]\nsize=2\n", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = PathIn(dir, "counts.ini");
        QFile out(file);
        // All rows share one file name, so the text of the row before must be cut off.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(row.text);
        out.close();
        // The list starts with one record of its own, to show that reading appends and that a
        // refusal leaves the list alone.
        std::vector<TShablonObj> records(1);
        records[0].code = "10000000";
        EXPECT_EQ(TMapEditor::ReadShablonIni(file, records), row.result);
        // An error code counts as nothing added: a result of 2 gives a list of 3, kErrFormat
        // leaves it at 1.
        EXPECT_EQ(records.size(), size_t(1 + std::max(row.result, 0)));
        EXPECT_EQ(records[0].code, "10000000");
    }
    // A real template of many points reads whole.
    TShablonObj many;
    // Two such records make 4000 points, which the check on counts must let through. The negated
    // second value would show swapped or unsigned coordinates.
    for (int i = 0; i < 2000; ++i) many.points.push_back({double(i), -double(i)});
    const QString file = PathIn(dir, "many.ini");
    ASSERT_EQ(TMapEditor::WriteShablonIni(file, {many, many}), 1);
    std::vector<TShablonObj> back;
    ASSERT_EQ(TMapEditor::ReadShablonIni(file, back), 2);
    EXPECT_EQ(back[1].points, many.points);
}

TEST_P(Templates, DamagedTemplateMakesNothingAndSaysWhy) {
    MapFixture f(GetParam());
    ActivateLines(f);
    fixtures::ScratchDir dir("edit_shablon");
    const QString file = PathIn(dir, "damaged.ini");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[OBJ]\nsize=200000000\n1\\X=10\n");
    }
    // 6 + 15 + 7 bytes. The size also shows that the line ends were written as given, with no
    // carriage returns added.
    ASSERT_EQ(QFileInfo(file).size(), 28);
    TMapEditor engine(&Store());
    const int last = f.Map().LastNumber;
    // The reader's own code reaches the caller of the placing call, so a damaged file can be told
    // from one that could not be opened.
    EXPECT_EQ(engine.CreateObjFromShablon(&f.Map(), f.Scene(kX0 + 1000, kY0 + 1000), file), kErrFormat);
    EXPECT_EQ(f.Map().LastNumber, last);
    EXPECT_EQ(engine.JournalSize(), 0);
}

// The lambda names each run after its storage kind instead of a bare index. GoogleTest accepts
// only letters, digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(Storage, Templates, ::testing::Values(Storage::File, Storage::Memory),
                         [](const auto& info) { return std::string(StorageName(info.param)); });

}  // namespace test_shablon_cases
