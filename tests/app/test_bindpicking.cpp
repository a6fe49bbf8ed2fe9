// Picking reference points for the binding dialogs through the main window (raster window
// pixel, then map point, into both dialogs, with numbered markers in both windows) and the
// transfer marker that follows a raster pixel on the map.

#include <gtest/gtest.h>

#include <QDir>
#include <QGraphicsItem>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/brevane.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/timmap.h"
#include "model/tparammap.h"
#include "raster/imimage.h"
#include "raster/photoui/qaddreppointimg.h"
#include "raster/pointop.h"
#include "raster/qblock_pr.h"
#include "raster/qcoor_pr.h"
#include "raster/trastrimage.h"
#include "raster/ui/qaddreppoint.h"
#include "raster/ui/qaddreppointclass.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

#include "appworld.h"

namespace test_bindpicking_cases {

namespace {

// A reference file of a 12 x 8 photo: left edge at `west`, right at `west` + 0.1, top at
// `north`, bottom 0.1 below; ground pairs stored as GeoFlag says ('1' longitude first).
void WriteReference(const QString& itc, double west, double north, char geoFlag = '1') {
    auto block = std::make_unique<TRepPointBlock>();
    *block = TRepPointBlock{};
    block->Direction = '1';
    block->GeoFlag = geoFlag;
    block->ImageKind = 'S';
    block->AxialMeridian = 39.0 / 57.29577951308238;
    const double pts[4][4] = {{0, 0, west, north},
                              {12, 0, west + 0.1, north},
                              {0, 8, west, north - 0.1},
                              {12, 8, west + 0.1, north - 0.1}};
    for (int i = 0; i < 4; ++i) {
        block->SrcX[i] = pts[i][0];
        block->SrcY[i] = pts[i][1];
        block->DstX[i] = geoFlag == '1' ? pts[i][2] : pts[i][3];
        block->DstY[i] = geoFlag == '1' ? pts[i][3] : pts[i][2];
    }
    block->PointCount = 4;
    block->Degree = 1;
    block->BandCount = 8;
    QBlock_Pr fit(itc);
    fit.block = block.get();
    ASSERT_EQ(fit.Fit(), 1);
}

std::shared_ptr<QCoor_Pr> Converter(const QString& itc) {
    auto c = std::make_shared<QCoor_Pr>(itc);
    return c->ReadRefFile() == 1 ? c : nullptr;
}

struct Bench : apptest::AppWorld {
    QString sheet, photo;
    TScriptedPrompter* script = nullptr;
    std::unique_ptr<Brevane> w;
    MapChild* map = nullptr;
    MapChild* raster = nullptr;
    Bench() {
        QDir().mkpath(dir.filePath("maps"));
        sheet = QString::fromStdString(
            fixtures::WriteF20SSheet(fixtures::SampleSheet(apptest::Std(dir.filePath("maps")), "N3720", 7400000.0,
                                                           6100000.0))
                .Passport);
        QDir().mkpath(dir.filePath("img"));
        photo = dir.filePath("img/scene.tif");
        auto im = ImImageCreate(12, 8, kImRGB);
        std::fill(im->data.begin(), im->data.end(), uint8_t(90));
        ImFileSave(photo, "TIFF", *im);
        WriteReference(dir.filePath("img/scene.itc"), 37.0, 55.1);
        auto prompter = std::make_unique<TScriptedPrompter>();
        script = prompter.get();
        w = StartWindow(std::move(prompter));
        if (!w || !apptest::LoadMap(*w, sheet)) return;
        map = w->activeMapChild();
        raster = w->CreateMapChild();
        if (!raster || !raster->OpenRastrForBinding(photo, w->resourceStore)) {
            raster = nullptr;
            return;
        }
        w->ShowRastrWindow(raster, photo);
    }
    bool Ready() const {
        return w && map && raster && !w->mapFileName.isEmpty() && !w->rastrFileName.isEmpty();
    }
    QString Field(int i) const {
        QLabel* f[] = {w->statusField0, w->statusField1, w->statusField2};
        return f[i]->text();
    }
};

}  // namespace

TEST(BindPicking, OnePairReachesBothDialogsAndTheMarkers) {
    TestApp();
    Bench b;
    ASSERT_TRUE(b.Ready());
    Brevane& w = *b.w;
    w.bindingImage();
    w.bindingRastrMap();
    QPointer<QAddRepPointImg> photo = w.repPointImgDialog;
    QPointer<QAddRepPoint> rastr = w.repPointDialog;
    ASSERT_TRUE(photo && rastr);

    // The photo dialog's point button: the raster window picks a pixel (mode 3).
    photo->on_pushButton_AddPoint_clicked();
    EXPECT_EQ(b.raster->imageMode, 3);
    EXPECT_EQ(b.map->imageMode, 0);
    EXPECT_EQ(w.activeMapChild(), b.raster);
    EXPECT_EQ(b.Field(0), QString("Вводите точку на снимке"));
    EXPECT_TRUE(w.ui.bindingImageAct->isChecked());
    EXPECT_FALSE(w.ui.bindingRastrAct->isChecked());

    // The pixel goes to both dialogs (the raster window's press has ended its mode); the
    // map window picks next (mode 4).
    b.raster->imageMode = 0;
    w.GetRepPoint(3, QPointF(5, 6));
    EXPECT_DOUBLE_EQ(photo->pointX, 5);
    EXPECT_DOUBLE_EQ(photo->pointY, 6);
    EXPECT_DOUBLE_EQ(rastr->pointX, 5);
    EXPECT_DOUBLE_EQ(rastr->pointY, 6);
    EXPECT_EQ(b.map->imageMode, 4);
    EXPECT_EQ(w.activeMapChild(), b.map);
    EXPECT_FALSE(w.ui.bindingImageAct->isChecked());
    EXPECT_TRUE(w.ui.bindingRastrAct->isChecked());

    // The map point: the photo dialog takes the pair first, then the raster-map dialog,
    // whose markers are the raster window's last.
    std::vector<QString> order;
    QObject::connect(photo, &QAddRepPointImg::SigUpdateWindows, [&] { order.push_back("photo"); });
    w.GetRepPoint(4, QPointF(55.05, 37.05));
    ASSERT_EQ(photo->table_Point->rowCount(), 1);
    EXPECT_EQ(photo->table_Point->item(0, 2)->text().toDouble(), 55.05);
    EXPECT_EQ(rastr->ui.table_Point_2->rowCount() + rastr->ui.table_Point->rowCount(), 1);
    EXPECT_EQ(b.Field(0), QString(" "));
    ASSERT_EQ(b.map->pointOps.size(), 1u);
    EXPECT_EQ(b.map->pointOps[0]->kind, 1);
    EXPECT_NEAR(b.map->pointOps[0]->x * 57.29577951308238, 55.05, 1e-9);
    EXPECT_TRUE(b.map->showPointOps);
    ASSERT_EQ(b.raster->pointOps.size(), 1u);
    EXPECT_EQ(b.raster->pointOps[0]->kind, 0);
    EXPECT_DOUBLE_EQ(b.raster->pointOps[0]->x, 5);
    EXPECT_TRUE(b.raster->showPointOps);
    EXPECT_EQ(w.activeMapChild(), b.raster);
    // The photo dialog's converter (none yet) is the windows' and the main window's.
    EXPECT_EQ(w.coorPr, photo->coorPr);

    // Other modes are ignored.
    w.GetRepPoint(7, QPointF(1, 1));
    EXPECT_EQ(photo->table_Point->rowCount(), 1);

    // Without a remembered map file the pixel is stored and the open map window still
    // waits for the map point; the raster window never does.
    w.mapFileName.clear();
    b.map->imageMode = 0;
    w.GetRepPoint(3, QPointF(8, 9));
    EXPECT_DOUBLE_EQ(photo->pointX, 8);
    EXPECT_EQ(b.map->imageMode, 4);
    EXPECT_EQ(b.raster->imageMode, 0);
    // A map point asked for (cou 0) goes there too.
    b.map->imageMode = 0;
    w.AddRepPoint(0);
    EXPECT_EQ(b.map->imageMode, 4);
    EXPECT_EQ(b.raster->imageMode, 0);

    // "Привязка снимка..." checked only in mode 3, "Привязка растра..." in mode 4.
    const struct {
        int mode;
        bool image, rastr, bright;
    } actions[] = {{3, true, false, false}, {4, false, true, false}, {8, false, false, false}, {0, false, false, false}};
    for (const auto& c : actions) {
        b.raster->SetImageMode(c.mode);
        EXPECT_EQ(b.raster->imageMode, c.mode);
        EXPECT_EQ(w.ui.bindingImageAct->isChecked(), c.image) << c.mode;
        EXPECT_EQ(w.ui.bindingRastrAct->isChecked(), c.rastr) << c.mode;
        EXPECT_EQ(w.ui.brightImageAct->isChecked(), c.bright) << c.mode;
    }
}

namespace {

// Clicks the window's viewport at a scene point.
void ClickScene(MapChild* window, QPointF scene) {
    QTest::mouseClick(window->viewport(), Qt::LeftButton, Qt::NoModifier, window->mapFromScene(scene));
}

// The scene point of an image pixel in the raster window.
QPointF PixelScene(MapChild* raster, QPointF pixel) {
    const auto* map = dynamic_cast<const TImMap*>(raster->adminMaps->GetActiveRasterMap());
    QPointF scene;
    if (map && map->Raster && map->Param) ImagePixelToScene(*map->Raster, pixel, scene, map->Param->PixelsPerUnit);
    return scene;
}

}  // namespace

// One pair picked as the user picks it: "Привязка растра...", the dialog's point button, a
// click on the raster, a click on the map. The pixel and the map point's latitude and
// longitude make one row of the dialog, and the raster window shows its numbered marker.
TEST(BindPicking, ClicksInBothWindowsMakeARowOfTheRasterMapDialog) {
    TestApp();
    Bench b;
    ASSERT_TRUE(b.Ready());
    Brevane& w = *b.w;
    w.ui.bindingRastrAct->trigger();
    QPointer<QAddRepPoint> rastr = w.repPointDialog;
    ASSERT_TRUE(rastr);

    QTest::mouseClick(rastr->ui.pushButton_AddPoint, Qt::LeftButton);
    ASSERT_EQ(b.raster->imageMode, 3);
    ClickScene(b.raster, PixelScene(b.raster, QPointF(5.5, 6.5)));
    EXPECT_NEAR(rastr->pointX, 5.5, 0.6);
    EXPECT_NEAR(rastr->pointY, 6.5, 0.6);
    ASSERT_EQ(b.map->imageMode, 4) << "the map window waits for the map point";

    const QPointF onMap = b.map->mapToScene(b.map->viewport()->rect().center());
    double B = 0, L = 0;
    ASSERT_TRUE(b.map->SceneToGeo(onMap.x(), onMap.y(), &B, &L));
    ClickScene(b.map, onMap);
    QTableWidget* table = rastr->ui.table_Point_2;
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_NEAR(table->item(0, 0)->text().toDouble(), rastr->pointX, 0.01);
    EXPECT_NEAR(table->item(0, 2)->text().toDouble(), B * 57.29577951308238, 1e-6);
    EXPECT_NEAR(table->item(0, 3)->text().toDouble(), L * 57.29577951308238, 1e-6);
    ASSERT_EQ(b.raster->pointOps.size(), 1u);
    EXPECT_TRUE(b.raster->showPointOps);
    EXPECT_EQ(b.map->imageMode, 0);
    EXPECT_EQ(b.raster->imageMode, 0);
}

// The same pick with both dialogs open reaches both, the photo dialog first.
TEST(BindPicking, ClicksReachEveryOpenDialog) {
    TestApp();
    Bench b;
    ASSERT_TRUE(b.Ready());
    Brevane& w = *b.w;
    w.ui.bindingImageAct->trigger();
    w.ui.bindingRastrAct->trigger();
    QPointer<QAddRepPointImg> photo = w.repPointImgDialog;
    QPointer<QAddRepPoint> rastr = w.repPointDialog;
    ASSERT_TRUE(photo && rastr);

    QTest::mouseClick(photo->pushButton_AddPoint, Qt::LeftButton);
    ClickScene(b.raster, PixelScene(b.raster, QPointF(3.5, 2.5)));
    ClickScene(b.map, b.map->mapToScene(b.map->viewport()->rect().center()));
    ASSERT_EQ(photo->table_Point->rowCount(), 1);
    ASSERT_EQ(rastr->ui.table_Point_2->rowCount(), 1);
    EXPECT_EQ(photo->table_Point->item(0, 2)->text(), rastr->ui.table_Point_2->item(0, 2)->text());
    EXPECT_NEAR(photo->table_Point->item(0, 0)->text().toDouble(), 3.5, 0.6);
    EXPECT_EQ(b.map->pointOps.size(), 1u);
}

TEST(BindPicking, DialogsClosedDuringAPickGetNothing) {
    TestApp();
    Bench b;
    ASSERT_TRUE(b.Ready());
    Brevane& w = *b.w;
    w.bindingImage();
    w.bindingRastrMap();
    w.AddRepPoint(1);
    ASSERT_EQ(b.raster->imageMode, 3);
    // Both dialogs go while the pixel is being picked: ending one ends the other.
    w.repPointImgDialog->close();
    EXPECT_FALSE(w.repPointDialog);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_FALSE(w.repPointImgDialog);
    ASSERT_FALSE(w.repPointDialog);
    b.raster->pointOps.clear();
    w.GetRepPoint(3, QPointF(5, 6));
    w.GetRepPoint(4, QPointF(55.05, 37.05));
    w.UpdateWindowsPointsOp(false);
    w.UpdatePointsRastrOp(true);
    EXPECT_TRUE(b.raster->pointOps.empty());
    EXPECT_TRUE(b.map->pointOps.empty());
}

TEST(BindPicking, MarkersFromTheWindowsConverter) {
    TestApp();
    Bench b;
    ASSERT_TRUE(b.Ready());
    MapChild& m = *b.map;
    // Without a converter nothing changes, not even the visibility.
    m.coorPr.reset();
    m.pointOps.push_back(std::make_unique<PointOp>(0, 1, 2.0, 3.0));
    m.showPointOps = true;
    m.RefreshVecPointsImage(true);
    m.RefreshVecPointsMap(true);
    EXPECT_EQ(m.pointOps.size(), 1u);
    EXPECT_TRUE(m.showPointOps);

    for (char flag : {'1', '2'}) {
        SCOPED_TRACE(flag);
        const QString itc = b.dir.filePath(QString("img/flag%1.itc").arg(flag));
        WriteReference(itc, 37.0, 55.1, flag);
        m.coorPr = Converter(itc);
        ASSERT_TRUE(m.coorPr);
        m.RefreshVecPointsMap(false);
        ASSERT_EQ(m.pointOps.size(), 4u);
        const PointOp& last = *m.pointOps[3];
        EXPECT_EQ(last.kind, 1);
        EXPECT_EQ(last.number, 4);
        EXPECT_NEAR(last.x * 57.29577951308238, 55.0, 1e-9);  // latitude
        EXPECT_NEAR(last.y * 57.29577951308238, 37.1, 1e-9);  // longitude
        EXPECT_TRUE(m.showPointOps);
        m.RefreshVecPointsImage(true);
        ASSERT_EQ(m.pointOps.size(), 4u);
        EXPECT_EQ(m.pointOps[3]->kind, 0);
        EXPECT_DOUBLE_EQ(m.pointOps[3]->x, 12);
        EXPECT_FALSE(m.showPointOps);
    }
    m.showPointOps = true;
    m.EndPointMode(true);
    EXPECT_FALSE(m.showPointOps);
    EXPECT_EQ(b.Field(0), QString(" "));
}

TEST(BindPicking, TransferMarkerFollowsThePixel) {
    TestApp();
    Bench b;
    ASSERT_TRUE(b.Ready());
    Brevane& w = *b.w;
    MapChild& m = *b.map;
    // The raster window's converter puts pixel (0, 0) at latitude 55.5, the map's middle
    // at some pixel inside.
    const QString itc = b.dir.filePath("img/lat.itc");
    WriteReference(itc, 37.3, 55.5);
    b.raster->coorPr = Converter(itc);
    ASSERT_TRUE(b.raster->coorPr);

    QSignalSpy fromMap(&m, &MapChild::SendPointTransf);
    QSignalSpy fromRaster(b.raster, &MapChild::SendPointTransf);
    w.mdiArea->setActiveSubWindow(w.FindMapWindow(w.rastrFileName));
    w.ui.dynamicMarkAct->setChecked(true);
    w.markerslot();
    EXPECT_EQ(b.raster->markerMode, 2);
    EXPECT_EQ(m.markerMode, 3);
    EXPECT_EQ(w.coorPr, b.raster->coorPr);
    EXPECT_EQ(m.coorPr, b.raster->coorPr);
    ASSERT_TRUE(m.markerItem);
    EXPECT_EQ(m.markerItem->pos(), QPointF(0, 0));
    EXPECT_EQ(m.markerItem->scene(), m.scene);

    // Pixel (0, 0): "Lat= 55° 30' 0''"; far outside the sheet.
    w.TransfRepPoint(2, QPointF(0, 0));
    EXPECT_EQ(b.Field(1), QString("Lat= 55° 30' 0''"));
    EXPECT_EQ(b.Field(2), QString("За пределами карты"));

    // A point outside the main map's extent leaves the cross where it is.
    {
        const QPointF at = m.markerItem->pos();
        EXPECT_FALSE(m.ShowTransfMarker(55.5, 37.3));
        EXPECT_EQ(m.markerItem->pos(), at);
        // Only the map side places it.
        m.markerMode = 1;
        EXPECT_FALSE(m.ShowTransfMarker(55.5, 37.3));
        m.markerMode = 3;
    }
    const QPointF before = m.markerItem->pos();
    // While a map point is picked the cross stays, the read-out still comes.
    m.imageMode = 4;
    w.TransfRepPoint(2, QPointF(0, 8));
    EXPECT_EQ(m.markerItem->pos(), before);
    EXPECT_EQ(b.Field(1), QString("Lat= 55° 24' 0''"));
    EXPECT_NE(b.Field(2), QString("За пределами карты"));
    m.imageMode = 0;

    // Switched off from the raster window: the map's cross goes through one forwarding.
    fromMap.clear();
    fromRaster.clear();
    w.ui.dynamicMarkAct->setChecked(false);
    w.markerslot();
    EXPECT_EQ(fromRaster.count(), 1);
    EXPECT_EQ(fromMap.count(), 0);
    EXPECT_FALSE(m.markerItem);
    EXPECT_EQ(m.markerMode, 0);
    // Twice, from the map window without a cross: one forwarding, then the end.
    w.mdiArea->setActiveSubWindow(w.FindMapWindow(w.mapFileName));
    w.markerslot();
    EXPECT_EQ(fromMap.count(), 1);
    EXPECT_FALSE(m.markerItem);
    // A transfer without converter does nothing.
    w.coorPr.reset();
    w.statusField1->setText("kept");
    w.TransfRepPoint(2, QPointF(1, 1));
    EXPECT_EQ(b.Field(1), QString("kept"));
}

}  // namespace test_bindpicking_cases
