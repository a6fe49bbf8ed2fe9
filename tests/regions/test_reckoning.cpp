// Accumulation areas and the reckoning of topographic map stock: outlines, the table's
// proportions, the counting rules and the HTML report.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "geodesy/formatnomenclature.h"
#include "mapbound/tsheetcover.h"
#include "model/tparammap.h"
#include "regions/tzapasreckoning.h"
#include "model/cp1251.h"
#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include "regions/ui/qenterreg.h"
#include "support/testapp.h"

namespace test_reckoning_cases {

namespace {

using Point = TZapasReckoning::Point;
constexpr double kRad = 3.14159265358979323846 / 180.0;

// A square area of geodetic points (degrees in, radians out), closed.
std::vector<Point> Square(double b0, double l0, double b1, double l1) {
    // Latitude, longitude pairs from the south-west corner north, then east, then south.
    // CalcZapasTK takes them in radians.
    return {{b0 * kRad, l0 * kRad}, {b1 * kRad, l0 * kRad}, {b1 * kRad, l1 * kRad}, {b0 * kRad, l1 * kRad},
            {b0 * kRad, l0 * kRad}};
}

// Direction counts degrees from the +x axis towards +y, so (0, -1) is 270 rather than -90. The
// zero vector has no direction and gives -1, which cannot be mistaken for a real one.
TEST(ZapasOutline, DirectionAndTurnAngle) {
    struct Case {
        double dx, dy, deg;
    } cases[] = {{1, 0, 0}, {1, 1, 45}, {0, 1, 90}, {-1, 0, 180}, {0, -1, 270}, {1, -1, 315}, {0, 0, -1}};
    // (The degrees per radian of the direction rule are a little off the exact value.)
    for (const Case& c : cases) EXPECT_NEAR(TZapasReckoning::Direction(c.dx, c.dy), c.deg, 1e-5) << c.dx << "," << c.dy;
    // Counter-clockwise from the direction of B to that of A about the vertex.
    EXPECT_NEAR(TZapasReckoning::TurnAngle({1, 0}, {0, 0}, {0, 1}), 270.0, 1e-9);
    // A lies at 90 degrees and B at 0, so the turn is 90 - 0. With the two exchanged it is 0 - 90,
    // brought back into range by adding 360: 270.
    EXPECT_NEAR(TZapasReckoning::TurnAngle({0, 1}, {0, 0}, {1, 0}), 90.0, 1e-9);
    EXPECT_NEAR(TZapasReckoning::TurnAngle({1, 0}, {0, 0}, {-1, 0}), 180.0, 1e-9);
}

TEST(ZapasOutline, OvalAndSector) {
    const auto oval = TZapasReckoning::BuildShapeOutline({{10, 20}, {15, 20}}, 1);
    // One point per degree from 359 down to 0 makes 360, and the first is repeated to close the
    // outline. The second input point sets the radius: 15 - 10 = 5.
    ASSERT_EQ(oval.size(), 361u);
    EXPECT_EQ(oval.front(), oval.back());
    EXPECT_NEAR(oval[1].first, 10 + 5 * std::cos(358 * kRad), 1e-9);  // from 359 down
    EXPECT_NEAR(oval[359].first, 15.0, 1e-9);                          // 0 degrees

    // A quarter from east (P1) to north (P2) about the centre.
    const auto sector = TZapasReckoning::BuildShapeOutline({{0, 0}, {0, 10}, {10, 0}}, 2);
    // The outline is the centre, P1, the arc, the exact end point and the centre again: 2 + 90 + 1
    // + 1 = 94 points. The length is asserted first because the lines below index into the
    // outline.
    ASSERT_GE(sector.size(), 4u);
    EXPECT_EQ(sector.front(), Point(0, 0));
    EXPECT_EQ(sector[1], Point(0, 10));
    EXPECT_EQ(sector.back(), Point(0, 0));
    // 90 degrees down to 0: the arc runs 89 .. 0, then the exact end point at 0.
    EXPECT_EQ(sector.size(), 2u + 90u + 1u + 1u);
    EXPECT_NEAR(sector[sector.size() - 2].first, 10.0, 1e-9);

    // Too few points are refused.
    EXPECT_TRUE(TZapasReckoning::BuildShapeOutline({{0, 0}}, 1).empty());
    EXPECT_TRUE(TZapasReckoning::BuildShapeOutline({{0, 0}, {1, 1}}, 2).empty());
}

TEST(ZapasTable, ChangeTextKeepsTheProportion) {
    TZapasReckoning z;
    // Preset takes the percentage, the matching factor and the colour. The full need of a 1:50 000
    // sheet is 10, so a factor of 0.5 puts 5 in column 0 beside the 50 in column 1.
    z.Preset(50, 0.5, 10);
    EXPECT_EQ(z.Table[0][0], "5");
    EXPECT_EQ(z.Table[0][1], "50");
    EXPECT_EQ(z.ColorReg, 10);
    struct Case {
        int row, column;
        const char* text;
        bool changes;
        const char* other;
    } cases[] = {
        {0, 0, "10", true, "100"}, {0, 1, "25", true, "2.5"}, {0, 0, "0", false, ""},
        {0, 1, "abc", false, ""},  {0, 2, "5", false, ""},   {6, 0, "5", false, ""},
    };
    // An edited cell moves its neighbour in the row's ratio of 5 to 50: a need of 10 gives 10 * 50
    // / 5 = 100 percent, and 25 percent gives 25 * 5 / 50 = 2.5. Zero and text are refused, as are
    // column 2 and row 6, which lie outside the table of 6 rows by 2 columns.
    for (const Case& c : cases) {
        QString other;
        EXPECT_EQ(z.ChangeText(c.row, c.column, c.text, other), c.changes) << c.text;
        if (c.changes) {
            EXPECT_EQ(other, c.other);
        }
    }
    // A need or percentage of 0 has no proportion: the other cell stays.
    z.Preset(0, 0.0, 3);
    QString other = "kept";
    EXPECT_FALSE(z.ChangeText(1, 0, "4", other));
    EXPECT_FALSE(z.ChangeText(1, 1, "4", other));
    EXPECT_EQ(other, "kept");
}

TEST(ZapasReckoning, SheetListsAgreeWithTheSheetCover) {
    TZapasReckoning z;
    z.Preset(100, 1.0, 12);
    const auto area = Square(54.9, 36.9, 55.4, 37.8);
    z.CalcZapasTK(area);
    std::vector<TCoverPoint> outline;
    // TSheetCover takes arc seconds: 54.9 degrees go in as 197640.
    for (const Point& p : area) outline.push_back({p.first / kRad * 3600, p.second / kRad * 3600});
    for (int row = 0; row < TZapasReckoning::kScaleRows; ++row) {
        TSheetCover cover;
        cover.CoverRegion(outline, TZapasReckoning::kScales[row]);
        // Multisets, so that a sheet listed twice shows as a difference; plain sets would hide it.
        std::multiset<QString> expected, counted;
        for (const auto& code : cover.Codes)
            expected.insert(FormatNomenclature(TZapasReckoning::kScales[row], QString::fromStdString(code)));
        // SheetsByScale keeps the sheets of all scales in one container under a key per row, so
        // equal_range picks out one scale.
        auto range = z.SheetsByScale.equal_range(TZapasReckoning::KeyOfRow(row));
        for (auto it = range.first; it != range.second; ++it) counted.insert(it->second);
        EXPECT_EQ(counted, expected) << row;
        EXPECT_EQ(z.CountNom[row], int(expected.size()));
    }
    // Two empty lists would agree as well, so the area must be large enough to cover several
    // sheets.
    EXPECT_GT(z.CountNom[0], 4);
}

TEST(ZapasReckoning, CountingRules) {
    // At 0.02 degree each way the area lies within a single sheet of every scale, so a count in
    // the blocks below is 1 or 0.
    const auto area = Square(55.04, 37.04, 55.06, 37.06);
    {
        SCOPED_TRACE("same area twice, same preset");
        TZapasReckoning z;
        z.Preset(100, 1.0, 12);
        z.CalcZapasTK(area);
        EXPECT_EQ(z.CountNom, (std::array<int, 5>{1, 1, 1, 1, 1}));
        z.CalcZapasTK(area);
        // The sheets already have their full need from the first area, so none is counted again.
        // Catalogues are not tied to sheets: the second area adds its 2 regardless, and
        // RegionCount rises too.
        EXPECT_EQ(z.CountNom, (std::array<int, 5>{0, 0, 0, 0, 0}));
        EXPECT_EQ(z.TotalReg, (std::array<int, 6>{0, 0, 0, 0, 0, 2}));
        EXPECT_EQ(z.RegionCount, 2);
    }
    {
        SCOPED_TRACE("50 % then 100 %");
        TZapasReckoning z;
        z.Preset(50, 0.5, 10);
        z.CalcZapasTK(area);
        z.Preset(100, 1.0, 12);
        z.CalcZapasTK(area);
        EXPECT_EQ(z.CountNom, (std::array<int, 5>{1, 1, 1, 1, 1}));
        // A sheet gets what the higher demand leaves open. At 100 % it needs 10 copies, 5 were
        // reckoned at 50 %, so 5 are added and its SheetNeed ends at 10.
        EXPECT_EQ(z.Need[0], 5.0);  // 10 - 5
        EXPECT_EQ(z.Need[4], 1.0);  // 2 - 1
        // Both areas together: 5 + 5, 4 + 4, 3 + 3, 2 + 2, 1 + 1, and the catalogues in full, 1 +
        // 2.
        EXPECT_EQ(z.TotalAll, (std::array<int, 6>{10, 8, 6, 4, 2, 3}));
        EXPECT_EQ(z.SheetNeed.at("N-37-27-В"), 10);
    }
    {
        SCOPED_TRACE("north of 84 degrees reckoned at 84");
        TZapasReckoning north, at84;
        north.Preset(100, 1.0, 12);
        at84.Preset(100, 1.0, 12);
        // The northern edge is cut from 86 to 84 degrees, so both reckonings must end with the
        // same sheets.
        north.CalcZapasTK(Square(83.0, 30.0, 86.0, 31.0));
        at84.CalcZapasTK(Square(83.0, 30.0, 84.0, 31.0));
        EXPECT_EQ(north.SheetsByScale, at84.SheetsByScale);
        EXPECT_EQ(north.CountNom, at84.CountNom);
    }
}

TEST(ZapasReckoning, OutlinesWithTooFewPointsAreNotReckoned) {
    TZapasReckoning z;
    z.Preset(100, 1.0, 12);
    TParamMap param;
    // Two vertices with the repeated first: nothing happens.
    EXPECT_FALSE(z.FinishReg({{0, 0}, {10, 0}, {0, 0}}, param));
    // ModeReg picks the shape: 1 is an oval, 2 a sector, and the initial value a polygon drawn
    // vertex by vertex. Each has its own least number of points.
    z.ModeReg = 1;
    EXPECT_FALSE(z.FinishReg({{0, 0}}, param));
    z.ModeReg = 2;
    EXPECT_FALSE(z.FinishReg({{0, 0}, {1, 0}}, param));
    // A refused outline must leave no trace, neither a counted area nor a piece of the report.
    EXPECT_EQ(z.RegionCount, 0);
    EXPECT_TRUE(z.ReportText.isEmpty());
    // Three vertices (four points) are reckoned.
    z.CalcZapasTK({{55.04 * kRad, 37.04 * kRad},
                   {55.06 * kRad, 37.04 * kRad},
                   {55.06 * kRad, 37.06 * kRad},
                   {55.04 * kRad, 37.04 * kRad}});
    EXPECT_EQ(z.RegionCount, 1);
    EXPECT_EQ(z.CountNom[0], 1);
}

// The report of one area within single sheets of every scale, as the layout lists it.
std::string AreaPart(int n, int percent, const char* needs[6], const char* totals[6]) {
    std::string s = "<tr>\n<th colspan=7>\nРайон № " + std::to_string(n) + " (" + std::to_string(percent) +
                    "%)\n</th>\n</tr>\n<tr>\n<td>\nПотребность( экз.)\n</td>\n";
    for (int i = 0; i < 6; ++i) s += std::string("<td>\n") + needs[i] + "\n</td>\n";
    s += "</tr>\n<tr>\n<td>\nКоличество номенклатур\n</td>\n";
    // One sheet for each of the five scales; catalogues have no sheets, hence the 0 here and the
    // empty name cell further down.
    for (int i = 0; i < 5; ++i) s += "<td>\n1\n</td>\n";
    s += "<td>\n0\n</td>\n</tr>\n<tr>\n<td rowspan=1>\nНоменклатуры\n</td>\n";
    for (const char* name : {"N-37-27-В", "N-37-27", "N-37-VIII", "N-37-А", "N-37"})
        s += std::string("<td>\n") + name + "\n</td>\n";
    s += "<td>\n\n</td>\n</tr>\n<tr>\n<td>\nВсего( тыс. экз.)\n</td>\n";
    for (int i = 0; i < 6; ++i) s += std::string("<td>\n") + totals[i] + "\n</td>\n";
    s += "</tr>\n";
    return s;
}

TEST(ZapasReport, GoldenReportOfTwoAreas) {
    TZapasReckoning z;
    const auto area = Square(55.04, 37.04, 55.06, 37.06);
    z.Preset(50, 0.5, 10);
    z.CalcZapasTK(area);
    z.Preset(100, 1.0, 12);
    z.CalcZapasTK(area);
    // CalcZapasTK has written a part for each area; the call with -1 closes the report with the
    // grand total and the end tags.
    z.WriteZapasReport(-1);

    std::string head =
        "<html>\n<body>\n<header>\n<h1 align=center style=color:Black>\nРасчет запаса топографических карт\n</h1>\n"
        "</header>\n<table border=1 width=100% cellpadding=5>\n<tr>\n<td rowspan=2>\nРасчетные показатели\n</td>\n"
        "<th colspan=5>\nКарты масштабов\n</th>\n<td rowspan=2>\nКаталоги координат\n</td>\n</tr>\n<tr>\n";
    for (const char* t : {"1:50 000", "1:100 000", "1:200 000", "1:500 000", "1:1 000 000"})
        head += std::string("<td>\n") + t + "\n</td>\n";
    head += "</tr>\n";
    const char* needs1[6] = {"5", "4", "3", "2", "1", "1"};
    const char* totals1[6] = {"5", "4", "3", "2", "1", "1"};
    // The second area needs 10, but its sheet already has 5, so this part shows the other 5. Its
    // catalogues count in full, 2.
    const char* needs2[6] = {"5", "4", "3", "2", "1", "2"};
    const char* totals2[6] = {"5", "4", "3", "2", "1", "2"};
    std::string closing = "<tr>\n<td>\nИТОГО( тыс. экз.)\n</td>\n";
    for (const char* t : {"10", "8", "6", "4", "2", "3"}) closing += std::string("<td>\n") + t + "\n</td>\n";
    closing += "</tr>\n</table>\n</body>\n</html>\n";
    EXPECT_EQ(z.ReportText.toStdString(),
              head + AreaPart(1, 50, needs1, totals1) + AreaPart(2, 100, needs2, totals2) + closing);
}

// Only the 1:50 000 count sets the nomenclature rows: with no 1:50 000 sheet counted the
// block reads "<td rowspan=0>" and holds its one first row, and the sheets of other
// scales beyond that are not listed.
TEST(ZapasReport, FiftyThousandCountSetsTheNomenclatureRows) {
    TZapasReckoning z;
    z.Preset(100, 1.0, 12);
    const auto area = Square(55.1, 37.2, 55.5, 38.3);
    z.CalcZapasTK(area);
    ASSERT_GT(z.CountNom[0], z.CountNom[1]);
    const QString first = z.ReportText;
    EXPECT_TRUE(first.contains("<td rowspan=" + QString::number(z.CountNom[0]) + ">\n"));
    // As many rows as 1:50 000 sheets, each opened once after the count row.
    const QString block = first.mid(first.indexOf("Номенклатуры"));
    // The first row is opened before the word the block starts at, so the block holds one row
    // opening fewer than there are sheets.
    EXPECT_EQ(block.left(block.indexOf("<tr>\n<td>\nВсего")).count("<tr>\n"), z.CountNom[0] - 1);

    // The same area again, the 1:50 000 row asking nothing more, the others more.
    for (int row = 1; row < 5; ++row) z.Table[row][0] = QString::number(z.NormZapas[row] * 2);
    // The report grows with each area; emptied, it holds the second area's part alone for the
    // searches below.
    z.ReportText.clear();
    z.CalcZapasTK(area);
    EXPECT_EQ(z.CountNom[0], 0);
    ASSERT_GT(z.CountNom[1], 1);
    EXPECT_TRUE(z.ReportText.contains("<td rowspan=0>\nНоменклатуры\n</td>\n"));
    const QString again = z.ReportText.mid(z.ReportText.indexOf("Номенклатуры"));
    EXPECT_EQ(again.left(again.indexOf("<tr>\n<td>\nВсего")).count("<tr>\n"), 0);
    // Of the 1:100 000 sheets counted, only the last stands in the one row.
    std::vector<QString> listed, unlisted;
    for (auto [it, end] = z.SheetsByScale.equal_range(4); it != end; ++it)
        (std::next(it) == end ? listed : unlisted).push_back(it->second);
    ASSERT_EQ(listed.size(), 1u);
    // The line breaks make the match a whole cell: N-37-27 by itself would also be found inside
    // N-37-27-В.
    EXPECT_TRUE(again.contains("\n" + listed[0] + "\n"));
    for (const QString& name : unlisted)
        EXPECT_FALSE(z.ReportText.contains("\n" + name + "\n")) << name.toStdString();
}

}  // namespace

namespace {

TEST(ZapasAreaObject, MadeInTheAccumulationPlane) {
    TZapasReckoning z;
    z.Preset(50, 0.5, 10);
    // The object is made in the map MapVirt points to; without one there is nowhere to put it and
    // the result is null.
    EXPECT_EQ(z.CreateRegionObject({{0, 0}, {10, 0}, {10, 10}, {0, 0}}), nullptr);  // no MapVirt

    TF20Map map;
    map.StorageFlags = kMemoryOnlyFlags;
    map.Scale = 25000;
    map.Bounds = TRectD(0, 0, 5000, 4000);
    map.Param->NominalScale = 25000;
    map.Param->Extent = map.Bounds;
    map.Param->VisibleRect = map.Bounds;
    map.Param->SetScale(25000);
    z.MapVirt = &map;
    const std::vector<Point> outline = {{0, 0}, {100, 0}, {100, 100}, {0, 0}};
    TVObj* obj = z.CreateRegionObject(outline);
    ASSERT_NE(obj, nullptr);
    TPlane* plane = map.FindPlaneByCode("9T000000");
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(FromCp1251(plane->Name), QString::fromUtf8("Районы накопления"));
    EXPECT_EQ(plane->Size(), 1);
    EXPECT_EQ(obj->Code, "94400000");
    EXPECT_EQ(obj->Kind, kKindArea);
    EXPECT_EQ(FromCp1251(obj->FontName), QString::fromUtf8("Район накопления"));
    EXPECT_EQ(obj->Style.ColourIndex, 10);
    EXPECT_EQ(obj->Style.SignNumber, 10);
    EXPECT_EQ(obj->Style.LibraryKind, 2);
    // Four points of two 8-byte doubles each, 64 bytes. The plane's largest metric has to be at
    // least that, as checked next.
    EXPECT_EQ(obj->MetricLength, 4u * 16u);
    EXPECT_GE(plane->MaxMetric, 64);
    EXPECT_EQ(obj->Visible, 1);
    // A second area goes into the same plane.
    ASSERT_NE(z.CreateRegionObject(outline), nullptr);
    // Found by its code again, the plane takes the second object; a new plane per area would leave
    // this count at 1.
    EXPECT_EQ(plane->Size(), 2);
}

}  // namespace

namespace {

TEST(QEnterRegDialog, PresetsEnterAndProportions) {
    TestApp();
    QEnterReg dialog;
    EXPECT_EQ(dialog.tableWidget->rowCount(), 6);
    EXPECT_EQ(dialog.tableWidget->columnCount(), 2);
    EXPECT_EQ(dialog.tableWidget->verticalHeaderItem(0)->text(), "1:50 000");
    EXPECT_EQ(dialog.tableWidget->verticalHeaderItem(5)->text(), QString::fromUtf8("Каталоги координат"));
    EXPECT_FALSE(dialog.Enter->isEnabled());

    dialog.Region_2->click();
    EXPECT_EQ(dialog.tableWidget->item(0, 0)->text(), "5");
    EXPECT_EQ(dialog.tableWidget->item(0, 1)->text(), "50");
    EXPECT_EQ(dialog.Zapas.ColorReg, 10);
    EXPECT_TRUE(dialog.Enter->isEnabled());

    // A user edit keeps the row in proportion, once: the dialog's own write is no edit.
    dialog.tableWidget->item(0, 0)->setText("10");
    EXPECT_EQ(dialog.tableWidget->item(0, 1)->text(), "100");
    EXPECT_EQ(dialog.Zapas.Table[0][0], "10");
    dialog.tableWidget->item(1, 1)->setText("0");  // no proportion: the need stays
    EXPECT_EQ(dialog.tableWidget->item(1, 0)->text(), "4");

    QSignalSpy started(&dialog, &QEnterReg::startReg);
    dialog.Oval->click();
    EXPECT_EQ(dialog.Zapas.ModeReg, 1);
    dialog.Enter->click();
    EXPECT_EQ(started.count(), 1);
    // Entering starts the outline and switches the button off, so a second one cannot be started
    // from it meanwhile.
    EXPECT_TRUE(dialog.EnterActive);
    EXPECT_FALSE(dialog.Enter->isEnabled());

    QSignalSpy updated(&dialog, &QEnterReg::updateVirtMap);
    TParamMap param;
    TMapRegionOutline& outline = dialog;  // as the map window sees it
    EXPECT_TRUE(outline.OutlineWanted());
    EXPECT_EQ(outline.OutlineShape(), 1);
    // The mode is still oval, so a single point is refused. The dialog leaves entry mode all the
    // same, but sends no updateVirtMap.
    outline.FinishReg(QVector<QPointF>{{0, 0}}, param);  // an oval needs two points
    EXPECT_FALSE(dialog.EnterActive);
    EXPECT_FALSE(outline.OutlineWanted());
    EXPECT_EQ(updated.count(), 0);
}

}  // namespace

}  // namespace test_reckoning_cases
