// The raster-map binding dialog on the offscreen platform: typed coordinates, the axial
// meridian, the enable rules, the point menu, the fit and the load, the output file and
// the transformation, and every way of closing.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "model/timmap.h"
#include "raster/imimage.h"
#include "raster/qblock_pr.h"
#include "raster/trepointblock.h"
#include "raster/ui/qaddreppoint.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_addreppoint_cases {

namespace {

// Pixel position, then latitude and longitude in degrees. The order matters when comparing with a
// stored block, where longitude goes to DstX and latitude to DstY.
struct Row {
    double x, y, lat, lon;
};

// A sheet from 27.0 to 27.25 E and 54.0 to 54.1667 N on a 1000 x 800 raster: the frame
// clockwise from the north-west corner, then control points.
const std::vector<Row> kFrame = {
    {0, 0, 54.1666667, 27.0}, {1000, 0, 54.1666667, 27.25}, {1000, 800, 54.0, 27.25}, {0, 800, 54.0, 27.0}};
// These points do not lie exactly on the plane through the frame. At pixel (480, 410) the frame
// gives 27.12 E and about 54.08125 N, while the row says 54.08, so a fit of first degree leaves
// residuals that are not zero.
const std::vector<Row> kControl = {
    {250, 200, 54.12500321, 27.062512345}, {700, 550, 54.052079876, 27.174987654}, {480, 410, 54.08, 27.12}};

// Each test gets its own temporary folder, prompter and dialog. The raster "sheet.tif" is only a
// name here: no such file is created, and the dialog derives the reference file sheet.itc from it.
class AddRepPointTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the dialog is built, because Qt widgets cannot be created without a
        // QApplication.
        TestApp();
        dialog = std::make_unique<QAddRepPoint>(dir.filePath("sheet.tif"));
        dialog->SetPrompter(&prompter);
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QAddRepPoint& D() { return *dialog; }
    // Adds a row as a pick does: the pixel, the map point, then AddPickedPoint.
    void Pick(int tab, const Row& r) {
        // The tab has to be set first, since AddPickedPoint chooses the table by it: tab 0 adds to
        // the frame table, which is table_Point_2, tab 1 to the control table, which is
        // table_Point, and tab 2 adds no row.
        D().ui.tabWidget->setCurrentIndex(tab);
        D().pointX = r.x;
        D().pointY = r.y;
        D().pointLat = r.lat;
        D().pointLon = r.lon;
        D().AddPickedPoint();
    }
    // Gives 4 frame rows and 3 control rows. Where both tables are counted through, as in the
    // block, the markers and the residuals, indexes 0 to 3 are the frame and 4 to 6 the control
    // points.
    void PickSheet() {
        for (const Row& r : kFrame) Pick(0, r);
        for (const Row& r : kControl) Pick(1, r);
    }
    static QString Cell(QTableWidget* t, int row, int col) {
        return t->item(row, col) ? t->item(row, col)->text() : QString("<none>");
    }

    // Members are destroyed in reverse order, so the dialog goes before the prompter it points to
    // and before the folder its files are in. Keep the dialog last.
    QTemporaryDir dir;
    TScriptedPrompter prompter;
    std::unique_ptr<QAddRepPoint> dialog;
};

}  // namespace

// Checks the state before any user action: adding a point is possible, computing and transforming
// are not, and degree 1 and the meridian 27 are preset. The other tests start from this state.
TEST_F(AddRepPointTest, StartsAsTheFormSays) {
    EXPECT_EQ(D().itcFileName, Path("sheet.itc"));
    EXPECT_TRUE(D().ui.pushButton_AddPoint->isEnabled());
    EXPECT_FALSE(D().ui.pushButton_run->isEnabled());
    EXPECT_FALSE(D().ui.pushButton_transf->isEnabled());
    EXPECT_EQ(D().ui.tabWidget->currentIndex(), 0);
    EXPECT_EQ(D().ui.tabWidget_point->tabText(D().ui.tabWidget_point->currentIndex()), QString("Град мин сек"));
    EXPECT_EQ(D().ui.lineEdit_x->text(), "0");
    EXPECT_EQ(D().ui.comboBox_polinom->currentText(), "1");
    EXPECT_EQ(D().polinom, 1);
    EXPECT_EQ(D().osMeridian, 27.0);
    EXPECT_EQ(D().ui.table_Point->columnCount(), 5);
    EXPECT_EQ(D().ui.table_Point->horizontalHeaderItem(4)->text(), QString("Ошибка (м)"));
    EXPECT_EQ(D().ui.table_Point_2->columnWidth(2), 90);

    const struct {
        const char* raster;
        const char* itc;
    } names[] = {{"D/maps/sheet.old.tif", "D/maps/sheet.old.itc"},
                 {"D/maps/sheet", "D/maps/sheet.itc"},
                 {"D/maps.v2/sheet", "D/maps.v2/sheet.itc"}};
    // Only a dot in the last part of the path starts an extension. "D/maps.v2/sheet" keeps the dot
    // of its folder and gets ".itc" appended, and "sheet.old.tif" loses only ".tif".
    for (const auto& n : names) EXPECT_EQ(QAddRepPoint(n.raster).itcFileName, QString(n.itc)) << n.raster;
}

TEST_F(AddRepPointTest, TypedCoordinatesOnTheFourTabs) {
    struct Case {
        const char* name;
        int tab;
        std::vector<std::pair<QLineEdit*, const char*>> fields;
        double lat, lon;
    };
    auto& u = D().ui;
    // The order of the cases matters: the metres case expects the latitude and longitude that the
    // radians case left behind. In the second case -10 30 0 is -(10 + 30/60) = -10.5, the sign
    // covering the minutes too, and 27 15 36 is 27 + 0.25 + 0.01 = 27.26. In the last case "54,5"
    // with a comma reads as 0, not as 54.
    const std::vector<Case> cases = {
        {"degrees", 0, {{u.lineEdit_lat, "54.5"}, {u.lineEdit_lon, "27.25"}}, 54.5, 27.25},
        {"dms, negative degrees sign the value",
         1,
         {{u.lineEdit_x_g, "-10"}, {u.lineEdit_x_m, "30"}, {u.lineEdit_x_s, "0"},
          {u.lineEdit_y_g, "27"}, {u.lineEdit_y_m, "15"}, {u.lineEdit_y_s, "36"}},
         -10.5,
         27.26},
        {"radians", 2, {{u.lineEdit_x_r, "0.5"}, {u.lineEdit_y_r, "0.25"}}, 0.5 * kRefDegPerRad,
         0.25 * kRefDegPerRad},
        {"metres keep the last point", 3, {{u.lineEdit_x, "123"}, {u.lineEdit_y, "456"}}, 0.5 * kRefDegPerRad,
         0.25 * kRefDegPerRad},
        {"no number reads 0", 0, {{u.lineEdit_lat, "54,5"}, {u.lineEdit_lon, "abc"}}, 0.0, 0.0},
    };
    QSignalSpy updates(dialog.get(), &QAddRepPoint::SigUpdateWindows);
    // A typed point takes its pixel from pointX and pointY, here set as a pick on the raster would
    // set them. The table shows them with 2 decimals, 12.345 as "12.35", while latitude and
    // longitude get 12.
    D().pointX = 12.345;
    D().pointY = 67.891;
    int rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        u.tabWidget_point->setCurrentIndex(c.tab);
        for (const auto& [edit, text] : c.fields) edit->setText(QString::fromUtf8(text));
        u.pushButton_AddPoint_List->click();
        EXPECT_NEAR(D().pointLat, c.lat, 1e-12);
        EXPECT_NEAR(D().pointLon, c.lon, 1e-12);
        // Each click adds exactly one row at the end of the frame table, because the main tab is
        // still 0. An ASSERT is used since the cells of that row are read next.
        ASSERT_EQ(u.table_Point_2->rowCount(), ++rows);
        EXPECT_EQ(Cell(u.table_Point_2, rows - 1, 0), "12.35");
        EXPECT_EQ(Cell(u.table_Point_2, rows - 1, 1), "67.89");
        EXPECT_EQ(Cell(u.table_Point_2, rows - 1, 2), QString::number(c.lat, 'f', 12));
        EXPECT_EQ(Cell(u.table_Point_2, rows - 1, 3), QString::number(c.lon, 'f', 12));
        EXPECT_EQ(Cell(u.table_Point_2, rows - 1, 4), "0");
    }
    // One signal for each added row. The count is taken here because the click below adds another
    // point.
    EXPECT_EQ(updates.count(), static_cast<int>(cases.size()));
    // Outside the frame tab typed points are control points.
    u.tabWidget->setCurrentIndex(2);
    // On tab 2 a typed point still goes to the control table, whereas a pick made on that tab adds
    // no row at all.
    u.pushButton_AddPoint_List->click();
    EXPECT_EQ(u.table_Point->rowCount(), 1);
}

TEST_F(AddRepPointTest, AxialMeridianFromTypedPointsAndTheMenu) {
    auto& u = D().ui;
    u.tabWidget_point->setCurrentIndex(0);
    u.lineEdit_lat->setText("54");
    // Zones are 6 degrees wide with the meridian in the middle: 32.25 lies between 30 and 36,
    // which gives 33.
    u.lineEdit_lon->setText("32.25");
    u.pushButton_AddPoint_List->click();
    // The rows' own zone, not the starting 27.
    EXPECT_EQ(D().osMeridian, 33.0);
    EXPECT_EQ(u.OS_m->text(), "33");
    u.lineEdit_lon->setText("40");
    u.pushButton_AddPoint_List->click();
    // The zone of the middle of the frame points (36.125), a zone meridian.
    EXPECT_EQ(D().osMeridian, 39.0);
    EXPECT_EQ(u.OS_m->text(), "39");
    // The menu on the row at 40 degrees.
    D().on_table_Point_2_clicked(u.table_Point_2->model()->index(1, 0));
    D().osAct();
    EXPECT_EQ(D().osMeridian, 39.0);
    EXPECT_EQ(u.OS_m->text(), "39");
    // A cell that holds no number changes nothing, and counts in no proposal.
    u.table_Point_2->item(1, 3)->setText("east");
    D().on_table_Point_2_clicked(u.table_Point_2->model()->index(1, 0));
    D().osAct();
    EXPECT_EQ(D().osMeridian, 39.0);
    u.lineEdit_lon->setText("32.5");
    u.pushButton_AddPoint_List->click();
    EXPECT_EQ(u.OS_m->text(), "33");
    // A control point does not move the frame's meridian.
    Pick(1, {5, 5, 54.0, 44.9});
    EXPECT_EQ(u.OS_m->text(), "33");
    // Frame points picked on the map propose it too.
    Pick(0, {5, 5, 54.0, 44.9});
    EXPECT_EQ(D().osMeridian, 39.0);
    EXPECT_EQ(u.OS_m->text(), "39");
    // A meridian the user typed stands against later proposals.
    u.OS_m->selectAll();
    // Key clicks go through the field as a user's typing does and emit textEdited, which setText
    // does not. To test a typed meridian, do not replace them by setText.
    QTest::keyClicks(u.OS_m, "45");
    Pick(1, {6, 6, 54.0, 32.1});
    EXPECT_EQ(u.OS_m->text(), "45");
    // Three significant digits show every meridian in full.
    QAddRepPoint far(Path("far.tif"));
    far.ui.tabWidget_point->setCurrentIndex(0);
    far.ui.lineEdit_lon->setText("177.5");
    far.ui.pushButton_AddPoint_List->click();
    EXPECT_EQ(far.ui.OS_m->text(), "177");
}

TEST_F(AddRepPointTest, TypedMeridianIsReadBackBeforeTheFit) {
    auto& u = D().ui;
    PickSheet();
    EXPECT_EQ(u.OS_m->text(), "27");
    // NAN marks input that has to be refused. It compares unequal to everything, itself included,
    // so the loop tests it with isnan.
    const struct {
        const char* typed;
        double stored;  // degrees; NAN: refused
    } cases[] = {{"21", 21.0}, {" 33.5 ", 33.5}, {"abc", NAN}, {"400", NAN}, {"", NAN}};
    // The meridian of the last accepted fit. It goes from 21 to 33.5, and the three refused inputs
    // after that must all find 33.5 still in the file.
    double last = 27.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The prompter collects its messages, so the list is emptied to count only those of this
        // case.
        prompter.shown.clear();
        u.OS_m->selectAll();
        // The field is emptied by a key as a user would do it. For the last case nothing is typed
        // afterwards, and a field emptied this way is refused.
        QTest::keyClick(u.OS_m, Qt::Key_Delete);
        QTest::keyClicks(u.OS_m, c.typed);
        u.pushButton_run->click();
        QFile file(Path("sheet.itc"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TRepPointBlock b{};
        // The temporary array returned by read lives until the end of this statement, so its data
        // is valid while the block is decoded. The block stores the meridian in radians, hence the
        // factor in the checks below.
        DecodeRepPointBlock(reinterpret_cast<const unsigned char*>(file.read(kRefBlockSize).constData()), b);
        if (std::isnan(c.stored)) {
            ASSERT_EQ(prompter.shown.size(), 1u);
            EXPECT_TRUE(prompter.shown[0].text.startsWith("Неверно задан осевой меридиан"))
                << prompter.shown[0].text.toStdString();
            // Nothing is fitted: the file keeps the meridian of the last fit.
            EXPECT_DOUBLE_EQ(b.AxialMeridian * kRefDegPerRad, last);
        } else {
            EXPECT_TRUE(prompter.shown.empty());
            EXPECT_DOUBLE_EQ(b.AxialMeridian * kRefDegPerRad, c.stored);
            EXPECT_DOUBLE_EQ(D().osMeridian, c.stored);
            last = c.stored;
        }
    }
    // A loaded meridian keeps its precision: the field shows 3 digits, the file is read.
    u.OS_m->setText(QString());
    D().osMeridian = 123.456;
    u.pushButton_run->click();
    EXPECT_EQ(u.OS_m->text(), "123");
    QFile file(Path("sheet.itc"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TRepPointBlock b{};
    DecodeRepPointBlock(reinterpret_cast<const unsigned char*>(file.read(kRefBlockSize).constData()), b);
    EXPECT_DOUBLE_EQ(b.AxialMeridian * kRefDegPerRad, 123.456);
}

TEST_F(AddRepPointTest, EnableRulesOfPicksAndTheRowLimit) {
    auto& u = D().ui;
    QSignalSpy asks(dialog.get(), &QAddRepPoint::SigAddPointImage);
    // Asking for a pick sends the signal with 1 and disables the button until AddPickedPoint is
    // called, so a second request cannot start in between.
    u.pushButton_AddPoint->click();
    ASSERT_EQ(asks.count(), 1);
    EXPECT_EQ(asks.at(0).at(0).toInt(), 1);
    EXPECT_FALSE(u.pushButton_AddPoint->isEnabled());
    // The computation needs four rows in the two tables together. Three frame points are not
    // enough, and the fourth row may be a control point.
    for (int i = 0; i < 3; ++i) Pick(0, kFrame[i]);
    EXPECT_TRUE(u.pushButton_AddPoint->isEnabled());
    EXPECT_FALSE(u.pushButton_run->isEnabled());
    Pick(1, kFrame[3]);
    EXPECT_TRUE(u.pushButton_run->isEnabled());
    // A pick while the parameters are shown adds no row but frees the button.
    u.pushButton_AddPoint->click();
    Pick(2, kControl[0]);
    EXPECT_EQ(u.table_Point_2->rowCount() + u.table_Point->rowCount(), 4);
    EXPECT_TRUE(u.pushButton_AddPoint->isEnabled());
    // Deleting rows does not disable the computation.
    D().on_table_Point_clicked(u.table_Point->model()->index(0, 0));
    D().delAct();
    EXPECT_TRUE(u.pushButton_run->isEnabled());

    // The two tables hold 250 rows together; picks and typed points beyond add none.
    while (u.table_Point_2->rowCount() + u.table_Point->rowCount() < QAddRepPoint::kMaxRows) Pick(1, kControl[1]);
    Pick(0, kControl[2]);
    u.tabWidget_point->setCurrentIndex(0);
    // Longitude 20 would propose the meridian 21 if the row were added. That osMeridian stays 27
    // shows that a refused point leaves no trace there either.
    u.lineEdit_lon->setText("20");
    u.pushButton_AddPoint_List->click();
    EXPECT_EQ(u.table_Point_2->rowCount() + u.table_Point->rowCount(), 250);
    EXPECT_EQ(D().osMeridian, 27.0);
    // Fitting them writes 250 points.
    u.pushButton_run->click();
    ASSERT_TRUE(D().block);
    EXPECT_EQ(D().block->PointCount, 250);
}

TEST_F(AddRepPointTest, PointMenuActsOnTheTableLastClicked) {
    auto& u = D().ui;
    PickSheet();
    // No row clicked yet: no menu.
    D().on_table_Point_2_customContextMenuRequested(QPoint());
    EXPECT_TRUE(D().pointMenu.isNull());
    // A row of the frame table clicked, then the control table right-clicked: the menu
    // is for the frame row.
    D().on_table_Point_2_clicked(u.table_Point_2->model()->index(1, 0));
    D().on_table_Point_customContextMenuRequested(QPoint());
    ASSERT_FALSE(D().pointMenu.isNull());
    // The actions are found by position below: 0 deletes the row, 1 clears the table, 2 takes the
    // meridian. A change of their order has to be followed in this test.
    const QList<QAction*> actions = D().pointMenu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QString("Удалить точку "));
    EXPECT_EQ(actions[1]->text(), QString("Очистить все "));
    EXPECT_EQ(actions[2]->text(), QString("Осевой меридиан "));
    QSignalSpy updates(dialog.get(), &QAddRepPoint::SigUpdateWindows);
    actions[0]->trigger();
    D().pointMenu->close();
    EXPECT_EQ(u.table_Point_2->rowCount(), 3);
    EXPECT_EQ(Cell(u.table_Point_2, 1, 0), "1000.00");
    EXPECT_EQ(u.table_Point->rowCount(), 3);
    // The deletion resets the chosen row to -1. Otherwise a second deletion would hit the row that
    // moved up into its place.
    EXPECT_EQ(D().curRow, -1);
    EXPECT_EQ(updates.count(), 1);
    // The signal's argument is false while the binding goes on and true when it ends, as the
    // closing test at the end shows.
    EXPECT_FALSE(updates.at(0).at(0).toBool());
    // After a deletion the menu waits for a click.
    QApplication::processEvents();
    D().on_table_Point_customContextMenuRequested(QPoint());
    EXPECT_TRUE(D().pointMenu.isNull());

    // "Очистить все " empties the table last clicked and the error fields only.
    u.OS_m->setText("27");
    u.middle_o->setText("1.00");
    D().on_table_Point_clicked(u.table_Point->model()->index(2, 0));
    D().on_table_Point_customContextMenuRequested(QPoint());
    ASSERT_FALSE(D().pointMenu.isNull());
    D().pointMenu->actions()[1]->trigger();
    EXPECT_EQ(u.table_Point->rowCount(), 0);
    EXPECT_EQ(u.table_Point_2->rowCount(), 3);
    EXPECT_TRUE(u.OS_m->text().isEmpty());
    EXPECT_TRUE(u.middle_o->text().isEmpty());
    EXPECT_EQ(D().osMeridian, 27.0);
}

TEST_F(AddRepPointTest, MarkersFromBothTables) {
    PickSheet();
    std::vector<std::unique_ptr<PointOp>> ops;
    // A marker left from before. The size check then shows that FillPointsOp replaces the list
    // instead of adding to it.
    ops.push_back(std::make_unique<PointOp>(1, 9, 0, 0));
    D().FillPointsOp(ops);
    ASSERT_EQ(ops.size(), kFrame.size() + kControl.size());
    for (size_t i = 0; i < ops.size(); ++i) {
        const Row& r = i < kFrame.size() ? kFrame[i] : kControl[i - kFrame.size()];
        EXPECT_EQ(ops[i]->kind, 0);
        // Numbers start at 1 and run on through both tables, so the first control point is number
        // 5.
        EXPECT_EQ(ops[i]->number, static_cast<int>(i) + 1);
        // The positions come from the cells, which hold 2 decimals, so they may differ from the
        // pick by half a hundredth.
        EXPECT_NEAR(ops[i]->x, r.x, 0.005);
        EXPECT_NEAR(ops[i]->y, r.y, 0.005);
    }
    // A row without its first cell ends the list; a cell that is no number reads 0.
    D().ui.table_Point_2->item(1, 1)->setText("?");
    // takeItem hands the item over to the caller, who has to delete it. With the gap in row 1 of
    // the control table, row 0 is still taken but row 2 is not, although its cells are filled: 4 +
    // 1 markers.
    delete D().ui.table_Point->takeItem(1, 0);
    D().FillPointsOp(ops);
    ASSERT_EQ(ops.size(), kFrame.size() + 1);
    EXPECT_EQ(ops[1]->y, 0.0);
}

TEST_F(AddRepPointTest, ComputationWritesTheBlockByTheMappingTable) {
    auto& u = D().ui;
    PickSheet();
    // The fit is checked through the file it writes, decoded into a separate block, so the
    // encoding is covered together with the mapping from the tables.
    u.pushButton_run->click();
    ASSERT_TRUE(prompter.shown.empty()) << prompter.shown.front().text.toStdString();
    QFile file(Path("sheet.itc"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), kRefBlockSize);
    TRepPointBlock b{};
    DecodeRepPointBlock(reinterpret_cast<const unsigned char*>(bytes.constData()), b);
    EXPECT_EQ(b.PointCount, 7);
    EXPECT_EQ(b.FramePointCount, 4);
    EXPECT_EQ(b.Degree, 1);
    EXPECT_DOUBLE_EQ(b.AxialMeridian, 27.0 / kRefDegPerRad);
    EXPECT_EQ(b.Resolution, 70.0);
    EXPECT_EQ(b.Direction, '1');
    EXPECT_EQ(b.GeoFlag, '1');
    EXPECT_EQ(b.OuterField, '1');
    EXPECT_EQ(b.ImageKind, 'R');
    for (int i = 0; i < 7; ++i) {
        const Row& r = i < 4 ? kFrame[i] : kControl[i - 4];
        // Pixels pass through cells with 2 decimals and degrees through cells with 12, which sets
        // the two tolerances.
        EXPECT_NEAR(b.SrcX[i], r.x, 0.005) << i;
        EXPECT_NEAR(b.SrcY[i], r.y, 0.005) << i;
        EXPECT_NEAR(b.DstX[i], r.lon, 1e-12) << i;  // longitude third, latitude fourth
        EXPECT_NEAR(b.DstY[i], r.lat, 1e-12) << i;
    }
    // Residuals in metres with 2 decimals, each in its own row.
    std::vector<double> residuals;
    // The residuals come in the order of the block, frame points first, so number 4 belongs to row
    // 0 of the control table.
    D().blockPr->Residuals(residuals);
    ASSERT_EQ(residuals.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        QTableWidget* t = i < 4 ? u.table_Point_2 : u.table_Point;
        EXPECT_EQ(Cell(t, i < 4 ? i : i - 4, 4), QString::number(residuals[i], 'f', 2)) << i;
    }
    EXPECT_EQ(u.middle_sq_o->text(), QString::number(b.RmsError, 'g', 5));
    EXPECT_TRUE(u.middle_o->text().contains(QRegularExpression("^\\d+\\.\\d\\d$"))) << u.middle_o->text().toStdString();

    // "3" in the degree box reaches the block.
    u.comboBox_polinom->setCurrentIndex(2);
    EXPECT_EQ(D().polinom, 3);
    u.pushButton_run->click();
    EXPECT_EQ(D().block->Degree, 3);
}

TEST_F(AddRepPointTest, FramePointsTheFitAndTheTransformationNeed) {
    // Fewer than three frame points: nothing is fitted, and the user learns what is missing.
    for (int i = 0; i < 2; ++i) Pick(0, kFrame[i]);
    for (const Row& r : kControl) Pick(1, r);
    Pick(1, kFrame[2]);
    D().ui.pushButton_run->click();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].title, QString("ТЕРВАН"));
    EXPECT_EQ(prompter.shown[0].text,
              QString("Не выполнено: не хватает точек рамки листа, нужно не менее 3 (указано 2)"));
    EXPECT_FALSE(QFile::exists(Path("sheet.itc")));

    // Three: the fit is written, with the warning that the sheet cannot be transformed.
    prompter.shown.clear();
    // Row 3 of the control table is the corner entered there above. It is entered again as a frame
    // point, which makes 3 frame and 3 control points.
    D().ui.table_Point->removeRow(3);
    Pick(0, kFrame[2]);
    D().ui.pushButton_run->click();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QString("Коэффициенты рассчитаны, но трансформирование по рамке листа "
                                              "невозможно: нужны 4 угловые точки рамки листа (указано 3)"));
    EXPECT_TRUE(QFile::exists(Path("sheet.itc")));
    // Four: no warning.
    prompter.shown.clear();
    Pick(0, kFrame[3]);
    D().ui.pushButton_run->click();
    EXPECT_TRUE(prompter.shown.empty());

    // A fit that fails says why: the file not written, or points that give no fit.
    prompter.shown.clear();
    // The folder does not exist, so the fit itself succeeds and only writing its result fails.
    D().itcFileName = Path("absent/sheet.itc");
    D().ui.pushButton_run->click();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Не выполнено,ошибка при записи \n" + Path("absent/sheet.itc"));
    prompter.shown.clear();
    D().itcFileName = Path("sheet.itc");
    D().ui.table_Point_2->setRowCount(0);
    D().ui.table_Point->setRowCount(0);
    // Four rows satisfy both the row count and the frame count, but they are the same point four
    // times, which leaves the coefficients undetermined. This failure has to be found by the fit,
    // not by counting.
    for (int i = 0; i < 4; ++i) Pick(0, kFrame[0]);
    D().ui.pushButton_run->click();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.startsWith("Не выполнено: по этим точкам коэффициенты не рассчитываются"))
        << prompter.shown[0].text.toStdString();

    // Without a reference name nothing is computed.
    prompter.shown.clear();
    // The button is still enabled although there is no reference name, so the check has to be made
    // when it is clicked.
    D().itcFileName.clear();
    D().ui.pushButton_run->click();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QString("Не найден файл растра"));
}

// While the sheet has fewer than four frame points, the note under "Рассчитать
// коэффициенты" says so, however the frame points come and go.
TEST_F(AddRepPointTest, NoteUnderTheFitCountsTheFramePoints) {
    auto& u = D().ui;
    const QString lacking = QStringLiteral("Нужны 4 угловые точки рамки листа (указано %1)");
    EXPECT_EQ(u.frameCornersNote->text(), lacking.arg(0));
    // The steps act on one dialog in turn, and each expected note depends on the steps before it.
    // The third step also writes the sheet.itc that the last one loads.
    const struct {
        const char* step;
        std::function<void()> act;
        QString note;
    } steps[] = {
        {"three corners", [&] { for (int i = 0; i < 3; ++i) Pick(0, kFrame[i]); }, lacking.arg(3)},
        {"a control point", [&] { Pick(1, kControl[0]); }, lacking.arg(3)},
        {"the fourth corner, fitted", [&] { Pick(0, kFrame[3]), u.pushButton_run->click(); }, QString()},
        {"a corner deleted by the menu",
         [&] {
             // A click before each menu action, because a deletion leaves no row chosen and the
             // clearing two steps on would have nothing to act on.
             D().on_table_Point_2_clicked(u.table_Point_2->model()->index(0, 0));
             D().delAct();
         },
         lacking.arg(3)},
        {"the frame cleared by the menu",
         [&] {
             D().on_table_Point_2_clicked(u.table_Point_2->model()->index(0, 0));
             D().clrAct();
         },
         lacking.arg(0)},
        {"the fitted file loaded", [&] { ASSERT_EQ(D().LoadRefFile(Path("sheet.itc")), 0); }, QString()},
    };
    // A null QString compares equal to an empty one, so steps that expect QString() require the
    // note to be blank.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_EQ(u.frameCornersNote->text(), s.note);
    }
}

TEST_F(AddRepPointTest, LoadFillsTheTablesWithFiveSignificantDigits) {
    PickSheet();
    D().ui.pushButton_run->click();
    // Loaded under another name, so that the check of itcFileName shows the chosen file and not
    // the map.itc that the dialog derives from its raster.
    ASSERT_TRUE(QFile::copy(Path("sheet.itc"), Path("other.itc")));

    QAddRepPoint loader(Path("map.tif"));
    loader.SetPrompter(&prompter);
    QSignalSpy updates(&loader, &QAddRepPoint::SigUpdateWindows);
    auto image = ImImageCreate(20, 10, kImGray);
    TImMap node(image);
    loader.SetRastrMap(&node);
    // The scripted prompter answers the next file choice with the name queued here, so it has to
    // be queued before the click.
    prompter.names.push_back(Path("other.itc"));
    loader.ui.pushButton_Load->click();
    EXPECT_EQ(loader.itcFileName, Path("other.itc"));
    // Loading also stores the path in the raster's node, so the node has to be set before the
    // button is clicked.
    EXPECT_EQ(QString::fromStdString(node.Text), Path("other.itc"));
    EXPECT_EQ(updates.count(), 1);
    ASSERT_EQ(loader.ui.table_Point_2->rowCount(), 4);
    ASSERT_EQ(loader.ui.table_Point->rowCount(), 3);
    std::vector<double> residuals;
    // Calculated from the loaded block and compared with what the cells show: 5 significant digits
    // after a load, but 2 decimals after a computation, as the last check does for the same point.
    loader.blockPr->Residuals(residuals);
    for (int i = 0; i < 7; ++i) {
        QTableWidget* t = i < 4 ? loader.ui.table_Point_2 : loader.ui.table_Point;
        const int row = i < 4 ? i : i - 4;
        const Row& r = i < 4 ? kFrame[i] : kControl[i - 4];
        EXPECT_EQ(Cell(t, row, 4), QString::number(residuals[i], 'g', 5)) << i;
        EXPECT_EQ(Cell(t, row, 3), QString::number(r.lon, 'f', 12)) << i;
    }
    EXPECT_TRUE(loader.ui.pushButton_run->isEnabled());
    EXPECT_EQ(loader.ui.OS_m->text(), "27");
    EXPECT_EQ(loader.ui.comboBox_polinom->currentText(), "1");
    EXPECT_EQ(loader.ui.comboBox_colour->currentIndex(), 1);
    EXPECT_EQ(loader.ui.comboBox_type_image->currentIndex(), 0);
    // A computation shows the same residuals with 2 decimals.
    loader.ui.pushButton_run->click();
    EXPECT_EQ(Cell(loader.ui.table_Point, 0, 4), QString::number(residuals[4], 'f', 2));
}

TEST_F(AddRepPointTest, FilesThatAreNoReferenceBlockChangeNothing) {
    PickSheet();
    D().ui.pushButton_run->click();
    const QString before = D().itcFileName;
    // Writes the file and returns its full path, so the files come into being while the table of
    // cases below is built.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(Path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return Path(name);
    };
    QByteArray counts(kRefBlockSize + 100, '\0');
    // The size is sufficient here, so only the count can cause the refusal: 251 is one more than
    // the 250 rows the tables hold.
    counts[8112] = char(0xFB);  // 251 points
    const QByteArray foreign(kRefBlockSize * 2, 'x');
    const struct {
        QString name;
        int code;
    } cases[] = {{write("short.itc", QByteArray(100, '\0')), -2},
                 {write("counts.itc", counts), -2},
                 {write("foreign.txt", foreign), -2},
                 {Path("missing.itc"), -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QFile f(c.name);
        // The content before the attempt, compared afterwards to show that a refused file is not
        // written to. A missing file reads as empty both times, which also fits a file that was
        // not created.
        const QByteArray was = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        f.close();
        prompter.names.push_back(c.name);
        D().ui.pushButton_Load->click();
        EXPECT_EQ(D().itcFileName, before);
        EXPECT_EQ(D().ui.table_Point_2->rowCount(), 4);
        EXPECT_EQ(D().ui.table_Point->rowCount(), 3);
        QFile g(c.name);
        EXPECT_EQ(g.open(QIODevice::ReadOnly) ? g.readAll() : QByteArray(), was);
        // The button gives no result, so the file is loaded once more directly for its code: -1
        // when it cannot be opened, -2 when its content is no block.
        EXPECT_EQ(D().LoadRefFile(c.name), c.code);
    }
    // A cancelled choice does nothing.
    D().ui.pushButton_Load->click();
    EXPECT_EQ(D().itcFileName, before);
}

TEST_F(AddRepPointTest, OutputFileAndTransformation) {
    auto& u = D().ui;
    // A raster shared with the dialog: the node may go before the transformation.
    auto image = ImImageCreate(1000, 800, kImGray);
    // Consecutive rows start 4 values apart, since 1000 is 4 less than a multiple of 251, so
    // neighbouring rows differ.
    for (size_t i = 0; i < image->data.size(); ++i) image->data[i] = static_cast<uint8_t>(i % 251);
    auto node = std::make_unique<TImMap>(image);
    D().SetRastrMap(node.get());
    // From here the test holds the raster only through the node, so that resetting the node later
    // leaves the dialog's share as the one that keeps it alive.
    image.reset();
    PickSheet();
    u.pushButton_run->click();

    // A typed path enables the transformation, an empty one disables it.
    EXPECT_FALSE(u.pushButton_transf->isEnabled());
    QTest::keyClicks(u.lineE_FileNameMap, "kept");
    EXPECT_TRUE(u.pushButton_transf->isEnabled());
    u.lineE_FileNameMap->selectAll();
    QTest::keyClick(u.lineE_FileNameMap, Qt::Key_Delete);
    EXPECT_FALSE(u.pushButton_transf->isEnabled());
    // Cancelled: the field stays as it was.
    u.lineE_FileNameMap->setText("kept");
    u.pushButton_File->click();
    // The proposal is the raster's name with a T in front and no extension, in the raster's
    // folder.
    EXPECT_EQ(prompter.lastProposed, Path("Tsheet"));
    EXPECT_EQ(u.lineE_FileNameMap->text(), "kept");
    prompter.names.push_back(Path("Tsheet.tif"));
    u.pushButton_File->click();
    EXPECT_EQ(u.lineE_FileNameMap->text(), Path("Tsheet.tif"));
    ASSERT_TRUE(u.pushButton_transf->isEnabled());

    // The dialog is told before the node is destroyed, so it keeps no pointer to it. The
    // transformation below then has to work from the shared raster alone.
    D().SetRastrMap(nullptr);
    node.reset();
    prompter.shown.clear();
    u.pushButton_transf->click();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].title, QString("ТЕРВАН"));
    EXPECT_EQ(prompter.shown[0].text, QString("Трансформирование выполнено "));
    EXPECT_TRUE(QFile::exists(Path("Tsheet.tif")));
    EXPECT_TRUE(QFile::exists(Path("Tsheet.itt")));
    EXPECT_TRUE(QFile::exists(Path("Tsheet.tfw")));

    // Each failure with its reason.
    ASSERT_TRUE(QDir().mkpath(Path("taken.tif")));  // a folder where the output would go
    // The temporary QFile creates the file and closes it at the end of the statement, which leaves
    // an empty one: it can be opened but holds no block.
    QFile(Path("broken.itc")).open(QIODevice::WriteOnly);
    const struct {
        const char* name;
        QString reference, output;
        QString reason;
    } failures[] = {
        {"no format", Path("sheet.itc"), Path("Tsheet.png"), "выходной файл должен быть TIF или BMP"},
        {"output not written", Path("sheet.itc"), Path("taken.tif"),
         "не записан файл " + Path("taken.tif") + "\n" + QString::fromLocal8Bit(std::strerror(EISDIR))},
        {"reference missing", Path("missing.itc"), Path("T2.tif"), "не читается файл привязки " + Path("missing.itc")},
        {"reference empty", Path("broken.itc"), Path("T2.tif"), "не читается файл привязки " + Path("broken.itc")},
    };
    // The reference and the output are set anew for each case, so each fails for one reason only.
    // The button has to stay enabled after a failure for the next click to count.
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        prompter.shown.clear();
        D().itcFileName = f.reference;
        u.lineE_FileNameMap->setText(f.output);
        u.pushButton_transf->click();
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].icon, TUserPrompter::Icon::Warning);
        EXPECT_EQ(prompter.shown[0].text, QString("Трансформирование не выполнено,ошибка! \n") + f.reason)
            << prompter.shown[0].text.toStdString();
    }
    EXPECT_FALSE(QFile::exists(Path("T2.tif")));

    // Three frame points: the frame's corners are missing.
    prompter.shown.clear();
    // The cases above have changed the reference name. It is put back so that the next fit writes
    // sheet.itc again.
    D().itcFileName = Path("sheet.itc");
    D().ui.table_Point_2->removeRow(3);
    // The transformation reads the reference file, so removing the row is not enough: a new fit
    // has to write the 3 frame points. That fit gives its own warning, which is cleared before the
    // transformation is checked.
    u.pushButton_run->click();
    prompter.shown.clear();
    u.lineE_FileNameMap->setText(Path("T3.tif"));
    u.pushButton_transf->click();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text,
              QString("Трансформирование не выполнено,ошибка! \nнужны 4 угловые точки рамки листа (указано 3)"));
    EXPECT_FALSE(QFile::exists(Path("T3.tif")));
}

TEST_F(AddRepPointTest, EveryWayOfClosingEndsTheBindingOnce) {
    const struct {
        const char* name;
        std::function<void(QAddRepPoint&)> close;
    } ways[] = {
        {"button", [](QAddRepPoint& d) { d.ui.pushButton_Close->click(); }},
        {"title bar", [](QAddRepPoint& d) { d.close(); }},
        {"escape", [](QAddRepPoint& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    // Each way gets its own dialog, since a closed one has already ended its binding.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QAddRepPoint d(Path("sheet.tif"));
        d.SetPrompter(&prompter);
        d.show();
        std::vector<QString> order;
        // Both signals write into one list, so the check covers their order as well as their
        // number: the windows are updated with true before the end is reported.
        QObject::connect(&d, &QAddRepPoint::SigUpdateWindows,
                         [&](bool exit) { order.push_back(exit ? "hide" : "show"); });
        QObject::connect(&d, &QAddRepPoint::mySignalEnd, [&] { order.push_back("end"); });
        way.close(d);
        // A second close must add nothing to the list. Without that rule the owner would be told
        // twice that the binding has ended.
        d.close();
        EXPECT_EQ(order, (std::vector<QString>{"hide", "end"}));
        EXPECT_FALSE(d.blockPr);
    }
}

}  // namespace test_addreppoint_cases
