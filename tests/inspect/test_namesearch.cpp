// The search by name without a window: the matcher, the candidates of vector maps,
// user maps and regions, the rows of the results table and the HTML report.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fixtures/f20sfixture.h"
#include "inspect/classlist.h"
#include "inspect/namesearch.h"
#include "inspect/searchreport.h"
#include "model/cp1251.h"
#include "model/loadmap.h"
#include "model/timmap.h"
#include "model/treg.h"
#include "inspect/searchfixture.h"

namespace test_namesearch_cases {

using namespace searchtest;

namespace {

struct MatchCase {
    const char* name;
    const char* sem;
    const char* pattern;
    bool match;
};

}  // namespace

TEST(MatchName, PatternsAgainstNames) {
    const MatchCase cases[] = {
        {"star first contains", "9:Малая река/", "*река", true},
        {"star first ignores case", "9:Река Быстрая/", "*река", true},
        {"star last needs the start", "9:Малая река/", "река*", false},
        {"star last begins", "9:Река Быстрая/", "река*", true},
        {"inner star begins with the rest", "9:Река Быстрая/", "ре*ка", true},
        {"inner star not at start", "9:Малая река/", "ре*ка", false},
        {"plain must be equal", "9:Малая река/", "река", false},
        {"plain equal is not contained", "9:Река Быстрая/", "река", false},
        {"plain equal ignoring Cyrillic case", "9:РЕКА/", "река", true},
        {"lower and upper Cyrillic letters", "9:ёлкино/", "ЁЛКИНО", true},
        {"star alone takes the empty name", "9:/", "*", true},
        {"empty name is not a plain text", "9:/", "река", false},
        {"no item 9", "4:120/", "*", false},
        {"item 9 after others", "4:120/9:Дон/", "дон", true},
        {"code 19 is not 9", "19:Дон/", "*", false},
        {"no semantics", "", "*", false},
        {"blank padding of storage", "9:Дон/    ", "Дон", true},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(MatchName(Cp1251(c.sem), QString::fromUtf8(c.pattern)), c.match) << c.name;
}

// One plane of a vector map with every kind of candidate and non-candidate.
TEST(SearchByName, CandidatesOfAVectorMapAndAUserMap) {
    for (bool user : {false, true}) {
        auto map = Map(user);
        TPlane* plane = layertest::AddPlane(*map, "90000000", "Надписи");
        Add(*plane, "11000001", '1', "9:Дон/");
        Add(*plane, "21000002", '2', "9:Дон/");
        Add(*plane, "31000003", '3', "9:Дон/");
        Add(*plane, "41000004", 'U', "9:Дон/");
        Add(*plane, "91000005", '4', "9:Дон/");        // a name text
        Add(*plane, "91000006", '5', "9:Дон/18:3/");   // a caption of another object
        Add(*plane, "31000007", '6', "9:Дон/");        // a text not of a name code
        Add(*plane, "31000008", 'W', "9:Дон/");        // an inner contour
        Add(*plane, "21000009", '2', "4:12/");         // no name
        Add(*plane, "21000010", '2', "");              // no semantics
        Add(*plane, "21000011", '2', "9:Дон/")->Deleted = 1;
        Add(*plane, "21000012", '2', "9:Дон/")->Number = 0;
        Add(*plane, "21000013", '2', "9:Днепр/");      // another name
        QVector<TObj*> found;
        SearchByName(map.get(), QStringLiteral("дон"), &found);
        const std::vector<std::string> expected =
            user ? std::vector<std::string>{"11000001", "21000002", "31000003", "41000004", "91000005", "91000006",
                                            "31000007", "31000008"}
                 : std::vector<std::string>{"11000001", "21000002", "31000003", "41000004", "91000005"};
        EXPECT_EQ(Codes(found), expected) << (user ? "user map" : "vector map");
        // The copies know their plane, are not in it, and keep the number.
        ASSERT_FALSE(found.isEmpty());
        EXPECT_EQ(found[0]->Parent, plane);
        EXPECT_NE(found[0], plane->At(0));
        Release(found);
    }
}

TEST(SearchByName, RegionsRastersNullAndRepeats) {
    std::vector<std::unique_ptr<TF20Map>> sheets;
    for (const char* code : {"11000001", "11000002"}) {
        auto sheet = Map();
        TPlane* p = layertest::AddPlane(*sheet, "10000000", "Точки");
        Add(*p, code, '1', "9:Река Быстрая/");
        Add(*p, "11000009", '1', "9:Озеро/");
        sheets.push_back(std::move(sheet));
    }
    auto region = layertest::MemoryRegion(std::move(sheets));
    QVector<TObj*> found;
    SearchByName(region.get(), QStringLiteral("река*"), &found);
    EXPECT_EQ(Codes(found), (std::vector<std::string>{"11000001", "11000002"})) << "sheets in order";
    // A second search appends: every object is listed twice.
    SearchByName(region.get(), QStringLiteral("река*"), &found);
    EXPECT_EQ(found.size(), 4);
    Release(found);

    TImMap raster(nullptr);
    SearchByName(&raster, QStringLiteral("*"), &found);
    SearchByName(nullptr, QStringLiteral("*"), &found);
    EXPECT_TRUE(found.isEmpty());
}

// A file-backed sheet: the semantics come from the sheet's semantics file, padded.
TEST(SearchByName, FileBackedSheetReadsItsSemanticsFile) {
    fixtures::ScratchDir dir("search_sheet");
    fixtures::F20SSheetSpec spec;
    spec.Folder = dir.Path();
    fixtures::F20SObjectSpec a;
    a.Number = 1;
    a.Code = "31140000";
    a.Kind = '2';
    a.Points = {0, 0, 100, 0};
    a.Sem = Cp1251("9:Малая река/");
    fixtures::F20SObjectSpec b = a;
    b.Number = 2;
    b.Sem = Cp1251("9:Река Быстрая/");
    fixtures::F20SObjectSpec gone = a;
    gone.Number = 3;
    gone.Deleted = true;
    spec.Objects = {a, b, gone};
    const auto files = fixtures::WriteF20SSheet(spec);
    int result = 0;
    std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost{}, files.Passport, &layertest::Store(), result));
    ASSERT_EQ(result, 1);
    QVector<TObj*> found;
    SearchByName(map.get(), QStringLiteral("*РЕКА"), &found);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(static_cast<TVObj*>(found[0])->Number, 1);
    EXPECT_EQ(static_cast<TVObj*>(found[1])->Number, 2);
    Release(found);
}

TEST(ClassList, FirstCodeHasNoNameAndCodesOfAnyLength) {
    TClassList list;
    list.Parse(QStringLiteral("00000000:Классификатор/\r\n31140000:Река/\r\n41000000:Дорога/\n"), 7);
    EXPECT_EQ(list.NameOf(QStringLiteral("00000000")), QString());
    EXPECT_EQ(list.NameOf(QStringLiteral("31140000")), QStringLiteral("Река"));
    EXPECT_EQ(list.NameOf(QStringLiteral("41000000")), QStringLiteral("Дорога"));
    EXPECT_EQ(list.NameOf(QStringLiteral("99999999")), QString());
    EXPECT_TRUE(list.Agree());
}

// The row of each entry: hidden number, code, centre in zoned coordinates, item 9 and
// the class name.
TEST(SearchRowOf, CentreNameAndType) {
    auto map = Map();
    map->Frame.X0 = 1000.0;
    map->Frame.Sin = 0.5;
    map->Frame.Cos = 0.8660254037844386;
    TPlane* plane = layertest::AddPlane(*map, "30000000", "Гидрография");
    TVObj* river = Add(*plane, "31140000", '2', "4:1/9:Малая река/", {100, 200, 300, 600});
    river->Number = 7;
    TVObj* unknown = Add(*plane, "77777777", '2', "4:1/", {0, 0, 10, 10});
    TClassList classes;
    classes.Parse(QStringLiteral("00000000:Классификатор/\n31140000:Реки/\n"), 7);

    const TSearchRow row = SearchRowOf(river, classes);
    ASSERT_TRUE(row.valid);
    EXPECT_EQ(row.number, QStringLiteral("7"));
    EXPECT_EQ(row.code, QStringLiteral("31140000"));
    // Centre (200, 400): X = 200 sin + 400 cos + y0; Y = 200 cos - 400 sin + x0 + 7500000.
    EXPECT_EQ(row.x, QStringLiteral("6100446.410"));
    EXPECT_EQ(row.y, QStringLiteral("7500973.205"));
    EXPECT_EQ(row.name, QStringLiteral("Малая река"));
    EXPECT_EQ(row.type, QStringLiteral("Реки"));

    const TSearchRow other = SearchRowOf(unknown, classes);
    EXPECT_EQ(other.name, QString());
    EXPECT_EQ(other.type, QStringLiteral("Не определен"));

    TVObj orphan;
    EXPECT_FALSE(SearchRowOf(&orphan, classes).valid);
    EXPECT_FALSE(SearchRowOf(nullptr, classes).valid);
}

TEST(WriteHtmlReport, GoldenWithEscaping) {
    fixtures::ScratchDir dir("search_report");
    const QString path = QString::fromStdString(dir.Path()) + QStringLiteral("/Search_Result.html");
    TSearchRow a{"1", "31140000", "6100446.410", "7501173.205", "Малая река", "Реки", true};
    TSearchRow b{"2", "71000000", "1.000", "2.000", "A<B & \"C\"", "Не определен", true};
    ASSERT_TRUE(WriteHtmlReport(path, SearchReportLines({a, b})));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") +
        QStringLiteral(
            "<html>\n<body>\n<header>\n<h1 align=center style=color:Black>\nПеречень объектов\n</h1>\n</header>\n"
            "<table border=1 width=100% cellpadding=5>\n<tr>\n<td>\n№\n</td>\n"
            "<td>\nКод объекта\n</td>\n<td>\nX\n</td>\n<td>\nY\n</td>\n<td>\nНаименование\n</td>\n"
            "<td>\nТип объекта\n</td>\n</tr>\n"
            "<tr>\n<td>\n1\n</td>\n<td>\n31140000\n</td>\n<td>\n6100446.410\n</td>\n<td>\n7501173.205\n</td>\n"
            "<td>\nМалая река\n</td>\n<td>\nРеки\n</td>\n</tr>\n"
            "<tr>\n<td>\n2\n</td>\n<td>\n71000000\n</td>\n<td>\n1.000\n</td>\n<td>\n2.000\n</td>\n"
            "<td>\nA&lt;B &amp; &quot;C&quot;\n</td>\n<td>\nНе определен\n</td>\n</tr>\n"
            "</table>\n</body>\n</html>\n")
            .toUtf8();
    EXPECT_EQ(bytes, expected);
}

TEST(WriteHtmlReport, UnwritableFileIsAFailure) {
    fixtures::ScratchDir dir("search_report_fail");
    // A folder in the way of the file.
    const QString path = QString::fromStdString(dir.Path());
    EXPECT_FALSE(WriteHtmlReport(path, {QStringLiteral("a\tb")}));
    EXPECT_FALSE(WriteHtmlReport(path + QStringLiteral("/missing/x.html"), {QStringLiteral("a")}));
}

}  // namespace test_namesearch_cases
