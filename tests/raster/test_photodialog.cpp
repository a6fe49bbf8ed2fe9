// The photo binding dialog on the offscreen platform: its buttons, typed coordinates, the
// point menu, the fit from the table into the reference file, the markers, the metadata
// readers through the dialog and every way of ending it.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "geodesy/projections.h"
#include "raster/photoui/qaddreppointimg.h"
#include "raster/pointop.h"
#include "raster/qcoor_pr.h"
#include "raster/trepointblock.h"
#include "reffixtures.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_photodialog_cases {

namespace {

// Drives QAddRepPointImg without a main window: the tests set the picked pixel and coordinates
// that a window would hand over, then call the dialog's slots or send it real mouse and key
// events. Rows gathered in the table go through the fit into the reference file, and the tests
// decode that file to see what was stored. Messages land in the scripted prompter, while signal
// spies count the requests to redraw or to end. Member order matters here: the dialog is destroyed
// first, while the prompter it points to and its directory still exist.
struct Dialog {
    QTemporaryDir dir;
    TScriptedPrompter script;
    std::unique_ptr<QAddRepPointImg> d;
    // The application object has to exist before any widget is built, so TestApp comes before
    // make_unique.
    Dialog() {
        TestApp();
        d = std::make_unique<QAddRepPointImg>(dir.filePath("scene.01.tif"));
        d->prompter = &script;
    }
    // A missing item gives a text of its own, so it cannot be mistaken for a cell that is present
    // but empty.
    QString Cell(int row, int col) const {
        const QTableWidgetItem* item = d->table_Point->item(row, col);
        return item ? item->text() : QString("<none>");
    }
    // Stands in for a pick in the main window: the button asks for a point, the fields receive the
    // answer, and AddPickedPoint turns them into a row. The fields have to be set before that last
    // call.
    void Pick(double x, double y, double lat, double lon) {
        d->on_pushButton_AddPoint_clicked();
        d->pointX = x;
        d->pointY = y;
        d->pointLat = lat;
        d->pointLon = lon;
        d->AddPickedPoint();
    }
    // The pixel still comes from the fields, but latitude and longitude go in as text on tab 1, in
    // degrees with 9 decimals, and the dialog parses them itself.
    void Type(double x, double y, double lat, double lon) {
        d->on_pushButton_AddPoint_clicked();
        d->pointX = x;
        d->pointY = y;
        d->tabWidget_point->setCurrentIndex(1);
        d->lineEdit_lat->setText(QString::number(lat, 'f', 9));
        d->lineEdit_lon->setText(QString::number(lon, 'f', 9));
        d->on_pushButton_AddPoint_List_clicked();
    }
    // Clicking a cell sets the current row that the menu actions delAct and osAct work on.
    void Select(int row) { d->on_table_Point_clicked(d->table_Point->model()->index(row, 0)); }
};

// Pixels of a 400 x 300 photo north-up at 2 m a pixel, at 55 degrees near longitude 37.6, with
// their latitude and longitude (degrees, SK-42, axial meridian 39).
RefPoint PhotoPoint(double x, double y) {
    // Photo rows grow downwards while northing grows upwards, hence the minus on y. Pixel (130,
    // 70) lies at -90000 + 260 = -89740 m and 6100000 - 140 = 6099860 m. The conversion works in
    // radians, and the result holds longitude before latitude.
    double B = 0, L = 0;
    GaussToGeoKras(-90000.0 + 2.0 * x, 6100000.0 - 2.0 * y, B, L, 39.0 / kRefDegPerRad);
    return {x, y, L * kRefDegPerRad, B * kRefDegPerRad};
}

}  // namespace

TEST(PhotoDialog, ConstructionNamesTheReferenceFileAndSetsTheForm) {
    TestApp();
    struct Case {
        const char* photo;
        const char* itc;
    };
    // Just a dot after the last slash starts an extension: scene.01.tif loses .tif alone, and the
    // dot in the folder v1.2 is left as it is.
    const Case cases[] = {{"D:/photo/scene.01.tif", "D:/photo/scene.01.itc"},
                          {"D:/photo/scene", "D:/photo/scene.itc"},
                          {"/data/v1.2/scene", "/data/v1.2/scene.itc"}};
    for (const Case& c : cases) {
        QAddRepPointImg d(c.photo);
        EXPECT_EQ(d.itcFileName, QString(c.itc));
    }
    QAddRepPointImg d("scene.tif");
    // A new dialog lets the user do one thing first, pick a point; entering coordinates, computing
    // and transforming have to wait.
    EXPECT_TRUE(d.pushButton_AddPoint->isEnabled());
    EXPECT_FALSE(d.pushButton_AddPoint_List->isEnabled());
    EXPECT_FALSE(d.pushButton_run->isEnabled());
    EXPECT_FALSE(d.pushButton_transf->isEnabled());
    EXPECT_EQ(d.lineEdit_resolut_v->text(), QString("30.00"));
    EXPECT_EQ(d.lineEdit_x->text(), QString("0"));
    EXPECT_EQ(d.tabWidget_point->currentIndex(), 0);
    EXPECT_EQ(d.tabWidget_point->tabText(3), QString("Метры"));
    EXPECT_EQ(d.table_Point->columnCount(), 5);
    EXPECT_EQ(d.table_Point->horizontalHeaderItem(4)->text(), QString("Ошибка (м)"));
    EXPECT_EQ(d.table_Point->font().pointSize(), 7);
    EXPECT_EQ(d.comboBox_polinom->currentText(), QString("1"));
    EXPECT_EQ(d.polinom, 1);
    // The degree is the list index plus 1, so index 2 gives 3 and an empty selection, -1, gives 0.
    d.comboBox_polinom->setCurrentIndex(2);
    EXPECT_EQ(d.polinom, 3);
    d.comboBox_polinom->setCurrentIndex(-1);
    EXPECT_EQ(d.polinom, 0);
}

TEST(PhotoDialog, ButtonsFollowPicksTypedRowsAndTheMenu) {
    Dialog t;
    QAddRepPointImg& d = *t.d;
    QSignalSpy asks(&d, &QAddRepPointImg::SigAddPointImage);
    QSignalSpy updates(&d, &QAddRepPointImg::SigUpdateWindows);

    // "Задать координаты" only between "Указать точку " and the next row.
    d.on_pushButton_AddPoint_clicked();
    ASSERT_EQ(asks.count(), 1);
    // The argument 1 goes with the request for a pick.
    EXPECT_EQ(asks.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(d.pushButton_AddPoint_List->isEnabled());
    EXPECT_FALSE(d.pushButton_AddPoint->isEnabled());
    d.AddPickedPoint();
    EXPECT_FALSE(d.pushButton_AddPoint_List->isEnabled());
    EXPECT_TRUE(d.pushButton_AddPoint->isEnabled());

    // Picked rows enable the computation at 4, typed rows at 3.
    t.Pick(1, 1, 55, 37);
    t.Pick(2, 2, 55, 37);
    // The bare AddPickedPoint above made the first row, so there are three rows here and the next
    // pick makes the fourth.
    EXPECT_FALSE(d.pushButton_run->isEnabled());
    t.Pick(3, 3, 55, 37);
    EXPECT_TRUE(d.pushButton_run->isEnabled());
    // Row 1 holds the pick at (1, 1). Once it is gone the pick at (2, 2) moves up into its place,
    // the current row is reset to -1, and three picked rows are again too few.
    t.Select(1);
    d.delAct();
    EXPECT_EQ(d.table_Point->rowCount(), 3);
    EXPECT_EQ(d.curRow, -1);
    EXPECT_FALSE(d.pushButton_run->isEnabled());
    EXPECT_EQ(t.Cell(1, 0), QString("2.00"));
    d.clrAct();
    EXPECT_EQ(d.table_Point->rowCount(), 0);
    t.Type(1, 1, 55, 37);
    t.Type(2, 2, 55, 37);
    EXPECT_FALSE(d.pushButton_run->isEnabled());
    t.Type(3, 3, 55, 37);
    EXPECT_TRUE(d.pushButton_run->isEnabled());
    // A row has an error cell from the start, at zero until a fit fills it.
    EXPECT_EQ(t.Cell(2, 4), QString("0.00"));

    // "Очистить все " empties the table and the error fields, keeping the meridian the
    // rows at 37 degrees proposed.
    d.middle_o->setText("1.00");
    // 37 degrees lies in the zone from 36 to 42, whose middle is 39.
    EXPECT_DOUBLE_EQ(d.osMeridian, 39.0);
    d.clrAct();
    EXPECT_EQ(d.table_Point->rowCount(), 0);
    EXPECT_FALSE(d.pushButton_run->isEnabled());
    EXPECT_TRUE(d.OS_m->text().isEmpty());
    EXPECT_TRUE(d.middle_o->text().isEmpty());
    EXPECT_DOUBLE_EQ(d.osMeridian, 39.0);
    // Typed rows, the deletion and both clears each redrew the markers.
    EXPECT_EQ(updates.count(), 6);
    // Picked rows add nothing to the count: 3 typed rows, 1 deletion and 2 clears make the 6. The
    // false argument sets these redraws apart from the one sent when the dialog ends.
    for (const auto& args : updates) EXPECT_FALSE(args.at(0).toBool());

    // At most one block's rows.
    for (int i = 0; i < kRefMaxPoints; ++i) ASSERT_TRUE(d.AddRow());
    // The table was empty before the loop, so it is now exactly full. AddRow reports that by
    // returning false, and a further pick is dropped without a new row.
    EXPECT_FALSE(d.AddRow());
    t.Pick(9, 9, 1, 1);
    EXPECT_EQ(d.table_Point->rowCount(), kRefMaxPoints);
}

// The cases build on each other: rows pile up in one dialog, so the meridian expected for a case
// depends on the longitudes of the rows before it.
TEST(PhotoDialog, TypedCoordinatesOnEachTab) {
    Dialog t;
    QAddRepPointImg& d = *t.d;
    struct Case {
        const char* name;
        int tab;
        const char* a[3];  // latitude fields
        const char* b[3];  // longitude fields
        double lat, lon;
        double meridian;
    };
    // The sign is taken from the text of the degrees, so "-0" with 30 minutes gives -0.5, while a
    // minus on the minutes just subtracts: 55 - 0.5 = 54.5. In the same way 40 30 36 is 40 + 0.5 +
    // 0.01 = 40.51. Text that is no number, such as "x37", counts as 0.
    const Case cases[] = {
        {"a minus on the degrees signs the whole value", 0, {"-10", "30", "0"}, {"40", "30", "36"}, -10.5, 40.51, 39},
        {"positive degrees add minutes and seconds", 0, {"55", "-30", "0"}, {"20", "0", "0"}, 54.5, 20.0, 33},
        {"minus zero", 0, {"-0", "30", "0"}, {"20", "0", "0"}, -0.5, 20.0, 33},
        {"degrees", 1, {"55.25", "", ""}, {"x37", "", ""}, 55.25, 0.0, 21},
        {"radians", 2, {"1", "", ""}, {"0.5", "", ""}, kRefDegPerRad, 0.5 * kRefDegPerRad, 21},
        {"metres keep the last point", 3, {"", "", ""}, {"", "", ""}, kRefDegPerRad, 0.5 * kRefDegPerRad, 21},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.tabWidget_point->setCurrentIndex(c.tab);
        if (c.tab == 0) {
            d.lineEdit_x_g->setText(c.a[0]), d.lineEdit_x_m->setText(c.a[1]), d.lineEdit_x_s->setText(c.a[2]);
            d.lineEdit_y_g->setText(c.b[0]), d.lineEdit_y_m->setText(c.b[1]), d.lineEdit_y_s->setText(c.b[2]);
        } else if (c.tab == 1) {
            d.lineEdit_lat->setText(c.a[0]), d.lineEdit_lon->setText(c.b[0]);
        } else if (c.tab == 2) {
            d.lineEdit_x_r->setText(c.a[0]), d.lineEdit_y_r->setText(c.b[0]);
        }
        // The slot is called directly, so it runs although the button is disabled without a
        // preceding request for a pick.
        d.on_pushButton_AddPoint_List_clicked();
        EXPECT_NEAR(d.pointLat, c.lat, 1e-12);
        EXPECT_NEAR(d.pointLon, c.lon, 1e-12);
        EXPECT_EQ(t.Cell(row, 2), QString::number(c.lat, 'f', 12));
        // The zone of the middle of the rows typed so far (20.255 once 0 joins 20 and 40.51).
        EXPECT_DOUBLE_EQ(d.osMeridian, c.meridian);
        // The middle is halfway between the extremes, not the mean. After the third row the
        // longitudes are 40.51, 20 and 20: halfway is 30.255, in the zone of 33, whereas the mean
        // of about 26.8 would give 27.
        EXPECT_EQ(d.OS_m->text(), QString::number(c.meridian));
        ++row;
    }
    // A new dialog's "Метры" row carries 0 and 0.
    Dialog fresh;
    // A dialog that has typed rows keeps its last point, as the "metres" case shows, so the
    // starting zeros can be seen only in a new one.
    fresh.d->tabWidget_point->setCurrentIndex(3);
    fresh.d->on_pushButton_AddPoint_List_clicked();
    EXPECT_EQ(fresh.Cell(0, 2), QString("0.000000000000"));
    EXPECT_EQ(fresh.Cell(0, 3), QString("0.000000000000"));
}

// Points typed at 32.1 to 32.4 degrees east lie in the zone of the meridian 33: the dialog
// proposes it and the fit writes it, whatever meridian the dialog started from.
TEST(PhotoDialog, TypedPointsProposeTheMeridianOfTheirZone) {
    Dialog t;
    QAddRepPointImg& d = *t.d;
    // Real mouse and key events follow, so the window has to be on screen first. Unlike a direct
    // slot call, a click on a disabled button does nothing, which makes this test cover the
    // enabling of the buttons too.
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTabBar* tabs = d.tabWidget_point->tabBar();
    const struct {
        double x, y;
        const char *lat, *lon;
    } typed[] = {{0, 0, "55.2", "32.1"}, {300, 0, "55.2", "32.4"}, {0, 200, "55.0", "32.1"}};
    for (const auto& p : typed) {
        QTest::mouseClick(d.pushButton_AddPoint, Qt::LeftButton);
        // The pixel the user picks on the photo, as the main window hands it over.
        d.pointX = p.x;
        d.pointY = p.y;
        // The click goes to the centre of the tab itself, so the page is switched the way a user
        // would do it.
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
        for (auto [field, text] : {std::pair{d.lineEdit_lat, p.lat}, std::pair{d.lineEdit_lon, p.lon}}) {
            field->setFocus();
            // Selecting the old text makes the typed keys replace it; otherwise the second point
            // would be appended to the first one's digits.
            field->selectAll();
            QTest::keyClicks(field, text);
        }
        QTest::mouseClick(d.pushButton_AddPoint_List, Qt::LeftButton);
        EXPECT_EQ(d.OS_m->text(), QString("33")) << p.lon;
    }
    ASSERT_EQ(d.table_Point->rowCount(), 3);
    ASSERT_TRUE(d.pushButton_run->isEnabled());
    QTest::mouseClick(d.pushButton_run, Qt::LeftButton);
    // An empty list of messages means that the fit was accepted; a failed one would have told its
    // reason here.
    EXPECT_TRUE(t.script.shown.empty());
    TRepPointBlock b{};
    const std::vector<unsigned char> bytes = ReadBytes(d.itcFileName);
    // The length is checked first because the decoder receives a bare pointer and cannot tell
    // where the buffer ends.
    ASSERT_GE(bytes.size(), size_t(kRefBlockSize));
    DecodeRepPointBlock(bytes.data(), b);
    // The block keeps the meridian in radians, the dialog in degrees.
    EXPECT_DOUBLE_EQ(b.AxialMeridian * kRefDegPerRad, 33.0);
    EXPECT_EQ(d.OS_m->text(), QString("33"));
}

TEST(PhotoDialog, ZoneMeridiansAndTheMenu) {
    // Zones are 6 degrees wide and a longitude on a border belongs to the zone west of it: 24
    // gives 21 and 0 gives 357. Western results are written from 0 to 360, so -10.7 lies in the
    // zone around -9 and gives 351. NaN ends up with the same meridian as 0.
    const double cases[][2] = {{27.5, 27}, {24.0, 21}, {0.0, 357}, {-3.0, 357}, {177.5, 177}, {-10.7, 351},
                               {37.6, 39}, {NAN, 357}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(PhotoZoneMeridian(c[0]), c[1]) << c[0];

    Dialog t;
    QAddRepPointImg& d = *t.d;
    t.Pick(1, 1, 55, 177.5);
    t.Pick(2, 2, 55, 20);
    t.Select(0);
    // The menu takes the selected row alone: 177.5 gives 177, while the middle of both rows,
    // 98.75, would give 99.
    d.osAct();
    EXPECT_DOUBLE_EQ(d.osMeridian, 177.0);
    EXPECT_EQ(d.OS_m->text(), QString("177"));
    // A cell that is no number, and a menu after "Очистить все ", change nothing.
    d.table_Point->item(1, 3)->setText("east");
    t.Select(1);
    d.osAct();
    EXPECT_DOUBLE_EQ(d.osMeridian, 177.0);
    d.clrAct();
    // Unlike delAct, clrAct leaves the current row as it was, so osAct has to cope with an index
    // that no longer has a row behind it.
    EXPECT_EQ(d.curRow, 1);
    d.osAct();
    EXPECT_DOUBLE_EQ(d.osMeridian, 177.0);
}

TEST(PhotoDialog, FitFromTheTableWritesTheBlockAndShowsTheErrors) {
    Dialog t;
    QAddRepPointImg& d = *t.d;
    QSignalSpy updates(&d, &QAddRepPointImg::SigUpdateWindows);
    // Without a reference name nothing is fitted.
    d.itcFileName.clear();
    // With an empty name the run stops at a message, before anything is written.
    d.on_pushButton_run_clicked();
    ASSERT_EQ(t.script.shown.size(), 1u);
    EXPECT_EQ(t.script.shown[0].title, QString("ТЕРВАН"));
    EXPECT_EQ(t.script.shown[0].text, QString("Не найден файл снимка"));
    EXPECT_FALSE(QFile::exists(t.dir.filePath("scene.01.itc")));
    d.itcFileName = t.dir.filePath("scene.01.itc");

    const std::vector<RefPoint> pts = {PhotoPoint(0, 0),     PhotoPoint(400, 0),  PhotoPoint(400, 300),
                                       PhotoPoint(0, 300),   PhotoPoint(130, 70), PhotoPoint(250, 220)};
    // Pick takes latitude first, while RefPoint keeps it in dy, after the longitude in dx, hence
    // the swapped order.
    for (const RefPoint& p : pts) t.Pick(p.sx, p.sy, p.dy, p.dx);
    // One row off by about 10 m gives visible errors.
    d.table_Point->item(5, 0)->setText("255.00");
    // The fit has to use the meridian that PhotoPoint used to make the coordinates.
    d.osMeridian = 39.0;
    d.comboBox_polinom->setCurrentIndex(0);
    d.lineEdit_resolut_v->setText("2.5");
    d.on_pushButton_run_clicked();
    // Still the one message from the refused run, so this fit went through silently.
    EXPECT_EQ(t.script.shown.size(), 1u);

    const std::vector<unsigned char> bytes = ReadBytes(d.itcFileName);
    ASSERT_GE(bytes.size(), size_t(kRefBlockSize));
    TRepPointBlock b{};
    DecodeRepPointBlock(bytes.data(), b);
    EXPECT_EQ(b.PointCount, 6);
    EXPECT_EQ(b.FramePointCount, 6);
    EXPECT_EQ(b.ImageKind, 'S');
    EXPECT_EQ(b.Degree, 1);
    EXPECT_EQ(b.GeoFlag, '1');
    EXPECT_EQ(b.Direction, '1');
    EXPECT_EQ(b.OuterField, '1');
    EXPECT_DOUBLE_EQ(b.AxialMeridian, 39.0 / kRefDegPerRad);
    // The typed resolution reaches the block one fit late.
    EXPECT_DOUBLE_EQ(b.Resolution, 30.0);
    // The fit reads the table and not the picked values: the cell edited to 255.00 arrives in the
    // block.
    EXPECT_DOUBLE_EQ(b.SrcX[5], 255.0);
    EXPECT_DOUBLE_EQ(b.SrcY[2], 300.0);
    // Cells hold 12 decimals, so rounding shifts a value by at most 5e-13, inside the tolerance.
    // Point coordinates stay in degrees, although the meridian in the same block is in radians.
    EXPECT_NEAR(b.DstX[1], pts[1].dx, 1e-12);  // longitude
    EXPECT_NEAR(b.DstY[1], pts[1].dy, 1e-12);  // latitude

    // Errors with 2 decimals, the mean of them, the root-mean-square with 5 significant digits.
    double sum = 0.0;
    for (int i = 0; i < 6; ++i) {
        const QString cell = t.Cell(i, 4);
        EXPECT_EQ(cell.section('.', 1).size(), 2) << cell.toStdString();
        sum += cell.toDouble();
    }
    EXPECT_GT(t.Cell(5, 4).toDouble(), 1.0);
    // Each cell is rounded by up to 0.005, so the mean of the cells may differ slightly from the
    // mean the dialog shows.
    EXPECT_NEAR(d.middle_o->text().toDouble(), sum / 6, 0.01);
    EXPECT_EQ(d.middle_sq_o->text(), QString::number(b.RmsError, 'g', 5));
    EXPECT_EQ(d.OS_m->text(), QString("39"));
    // The current point is the last row's.
    EXPECT_DOUBLE_EQ(d.pointX, 255.0);
    EXPECT_NEAR(d.pointLat, pts[5].dy, 1e-12);
    // A converter from the file, handed over by SigUpdateWindows(false).
    ASSERT_TRUE(d.coorPr);
    // One signal in all: neither the six picks nor the run refused for its missing name sent any.
    ASSERT_EQ(updates.count(), 1);
    EXPECT_FALSE(updates.at(0).at(0).toBool());
    // The second run writes the 2.5 typed before the first one.
    d.on_pushButton_run_clicked();
    DecodeRepPointBlock(ReadBytes(d.itcFileName).data(), b);
    EXPECT_DOUBLE_EQ(b.Resolution, 2.5);

    // A converter a window still holds stays usable when the dialog replaces it.
    std::shared_ptr<QCoor_Pr> held = d.coorPr;
    d.comboBox_polinom->setCurrentIndex(1);
    d.on_pushButton_run_clicked();
    ASSERT_TRUE(d.coorPr);
    // While held keeps the old converter alive its address cannot be used again, so different
    // pointers really mean a new object.
    EXPECT_NE(d.coorPr.get(), held.get());
    double in[2] = {200, 150}, out[2] = {0, 0};
    // Pixel x and y go in and longitude comes out first, in degrees. The tolerance is wide because
    // the fit includes the displaced row.
    held->PixelToGeo(in, out);
    EXPECT_NEAR(out[0], PhotoPoint(200, 150).dx, 1e-3);

    // A failed fit is told with its reason; the converter still comes from the file on disk
    // (the last one).
    std::shared_ptr<QCoor_Pr> before = d.coorPr;
    t.Select(0);
    while (d.table_Point->rowCount() > 2) {
        // A deletion resets the current row to -1, so the row has to be selected again each time
        // round.
        t.Select(0);
        d.delAct();
    }
    d.on_pushButton_run_clicked();
    ASSERT_EQ(t.script.shown.size(), 2u);
    EXPECT_EQ(t.script.shown[1].text, QString("Не выполнено: не хватает опорных точек, нужно не менее 3 (указано 2)"));
    ASSERT_TRUE(d.coorPr);
    // Even a failed run builds its converter anew from the file. The 6 points below show that the
    // failed fit left the earlier block in place.
    EXPECT_NE(d.coorPr.get(), before.get());
    EXPECT_EQ(d.coorPr->Block()->PointCount, 6);
    // With no file there, no converter at all.
    QFile::remove(d.itcFileName);
    // The converter from the previous run is dropped too, so no outdated one is left in use.
    d.on_pushButton_run_clicked();
    EXPECT_FALSE(d.coorPr);
}

TEST(PhotoDialog, MarkersFromTheTable) {
    Dialog t;
    QAddRepPointImg& d = *t.d;
    t.Pick(10.5, 20, 55.5, 37.25);
    t.Pick(30, 40.25, 55.75, 37.5);
    t.Pick(50, 60, 56, 38);
    // A null list has to be accepted and ignored.
    d.FillPointsOp(nullptr);
    std::vector<std::unique_ptr<PointOp>> image, map;
    // An old marker is put in first: a size of 3 afterwards shows that the list is replaced, not
    // extended.
    image.push_back(std::make_unique<PointOp>(1, 99, 0, 0));
    d.FillPointsOp(&image);
    d.FillMapPointsOp(&map);
    ASSERT_EQ(image.size(), 3u);
    ASSERT_EQ(map.size(), 3u);
    // Kind 0 marks the photo and kind 1 the map; numbers start at 1, so row 1 carries number 2.
    EXPECT_EQ(image[0]->kind, 0);
    EXPECT_EQ(image[1]->number, 2);
    EXPECT_DOUBLE_EQ(image[0]->x, 10.5);
    EXPECT_DOUBLE_EQ(image[1]->y, 40.25);
    EXPECT_EQ(map[2]->kind, 1);
    EXPECT_EQ(map[2]->number, 3);
    // Map markers take latitude as x and longitude as y, both turned from degrees into radians.
    EXPECT_DOUBLE_EQ(map[0]->x, 55.5 / kRefDegPerRad);
    EXPECT_DOUBLE_EQ(map[1]->y, 37.5 / kRefDegPerRad);
    // A missing cell ends the list; a cell that is no number counts as 0.
    delete d.table_Point->takeItem(1, 0);
    // takeItem hands the item over to the caller, so the test has to delete it.
    delete d.table_Point->takeItem(2, 2);
    d.table_Point->item(0, 3)->setText("?");
    d.FillPointsOp(&image);
    d.FillMapPointsOp(&map);
    // The two lists read different columns. The missing pixel cell in row 1 leaves one photo
    // marker, while the map list goes on to row 2, where the latitude is missing, and keeps two.
    EXPECT_EQ(image.size(), 1u);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_DOUBLE_EQ(map[0]->y, 0.0);
}

TEST(PhotoDialog, MetadataFilesFillTheTable) {
    Dialog t;
    QAddRepPointImg& d = *t.d;
    t.Pick(1, 2, 3, 4);
    // A file that cannot be opened returns -1 and leaves the existing row alone.
    EXPECT_EQ(d.ReadMetaFile(t.dir.filePath("none.Meta")), -1);
    EXPECT_EQ(d.table_Point->rowCount(), 1);
    QFile meta(t.dir.filePath("scene.Meta"));
    ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
    meta.write("T_DATA_TARGET\nTiePoint_1 100 200 55.75 37.62\nGround_Resolution 2.5 2.5 m\n");
    // Closing flushes the text, so the dialog reads the whole file.
    meta.close();
    EXPECT_EQ(d.ReadMetaFile(meta.fileName()), 0);
    // A single tie point line produces four rows, and they replace the row picked before: cell (0,
    // 0) is now 100.00 and no longer 1.00.
    ASSERT_EQ(d.table_Point->rowCount(), 4);
    EXPECT_EQ(t.Cell(0, 0), QString("100.00"));
    EXPECT_EQ(t.Cell(3, 3), QString("37.620000000000"));
    EXPECT_DOUBLE_EQ(d.resolution, 2.5);
    EXPECT_DOUBLE_EQ(d.pointLon, 37.62);

    QFile dim(t.dir.filePath("scene.DIM"));
    ASSERT_TRUE(dim.open(QIODevice::WriteOnly));
    dim.write("<Dimap_Document>\n  <Coordinate_Reference_System>\n    <GEO_TABLES>EPSG</GEO_TABLES>\n"
              "    <Horizontal_CS>\n"
              "      <HORIZONTAL_CS_NAME>WGS 84</HORIZONTAL_CS_NAME>\n    </Horizontal_CS>\n"
              "  </Coordinate_Reference_System>\n  <Dataset_Frame>\n    <Vertex>\n"
              "      <FRAME_LON>37.5</FRAME_LON>\n      <FRAME_LAT>55.8</FRAME_LAT>\n"
              "      <FRAME_ROW>1</FRAME_ROW>\n      <FRAME_COL>2</FRAME_COL>\n    </Vertex>\n"
              "  </Dataset_Frame>\n</Dimap_Document>\n");
    dim.close();
    EXPECT_EQ(d.ReadDimapFile(dim.fileName()), 0);
    // The four rows of the previous file are gone. The first column is the pixel x, taken from
    // FRAME_COL, so it shows 2.00 and not the 1 of FRAME_ROW.
    ASSERT_EQ(d.table_Point->rowCount(), 1);
    EXPECT_EQ(d.ellipsoidCode, 9);
    EXPECT_EQ(t.Cell(0, 0), QString("2.00"));
    // The latitude is converted on the way in, not copied: it has to differ from the 55.8 in the
    // file by more than 1e-5 degrees, about a metre on the ground.
    EXPECT_GT(std::fabs(t.Cell(0, 2).toDouble() - 55.8), 1e-5);
}

TEST(PhotoDialog, EveryWayOfEndingSignalsOnce) {
    TestApp();
    enum Way { Button, TitleBar, Escape };
    for (Way way : {Button, TitleBar, Escape}) {
        SCOPED_TRACE(int(way));
        // The dialog is created with new because WA_DeleteOnClose makes it delete itself. The
        // guarded pointer turns null when that happens, so the test can ask whether it still
        // exists.
        auto* d = new QAddRepPointImg("scene.tif");
        d->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QAddRepPointImg> guard(d);
        QSignalSpy updates(d, &QAddRepPointImg::SigUpdateWindows);
        QSignalSpy ends(d, &QAddRepPointImg::mySignalEnd);
        // The markers are hidden before the end is told.
        QObject::connect(d, &QAddRepPointImg::mySignalEnd, [&] { EXPECT_EQ(updates.count(), 1); });
        d->show();
        if (way == Button)
            d->pushButton_Close->click();
        else if (way == TitleBar)
            d->close();
        else
            QTest::keyClick(d, Qt::Key_Escape);
        ASSERT_EQ(updates.count(), 1);
        // True marks the final update, in contrast to the false sent by edits and fits.
        EXPECT_TRUE(updates.at(0).at(0).toBool());
        EXPECT_EQ(ends.count(), 1);
        // If the dialog still exists, a second close must not tell the end again.
        if (guard) {
            guard->close();
            EXPECT_EQ(ends.count(), 1);
        }
        // A deferred deletion waits for an event loop, and none runs here, so the pending
        // deletions are carried out by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(guard);
    }
}

}  // namespace test_photodialog_cases
