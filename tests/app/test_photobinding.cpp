// "Привязка снимка...": the photo binding dialog opened on the photo of the raster window,
// its refusals, one dialog at a time, and every way of ending it leaving nothing behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <cmath>

#include "app/brevane.h"
#include "mapwindow/mapchild.h"
#include "model/replacedfile.h"
#include "raster/imimage.h"
#include "raster/photoui/qaddreppointimg.h"
#include "raster/qcoor_pr.h"
#include "support/fittedreference.h"
#include "support/scriptedprompter.h"
#include "support/smalldisk.h"
#include "support/testapp.h"

#include "appworld.h"

namespace test_photobinding_cases {

namespace {

struct PhotoWorld : apptest::AppWorld {
    QString photo;
    PhotoWorld() {
        QDir().mkpath(dir.filePath("img"));
        photo = dir.filePath("img/scene.01.tif");
        auto im = ImImageCreate(12, 8, kImRGB);
        std::fill(im->data.begin(), im->data.end(), uint8_t(90));
        ImFileSave(photo, "TIFF", *im);
        WriteFittedReference(dir.filePath("img/scene.01.itc"), 12, 8, 37.0, 37.1, 39.0);
    }
};

// The photo in a raster window of its own, as "Открыть снимок (растровую карту)..." makes it.
MapChild* OpenPhoto(Brevane& w, const QString& photo) {
    MapChild* child = w.CreateMapChild();
    if (!child || !child->OpenRastrForBinding(photo, w.resourceStore)) return nullptr;
    w.ShowRastrWindow(child, photo);
    return child;
}

// The main window started with a scripted prompter (`script`), the photo in its raster
// window and "Привязка снимка..." opened on it; null when one of them does not come.
QAddRepPointImg* BindPhoto(PhotoWorld& world, std::unique_ptr<Brevane>& w, TScriptedPrompter*& script) {
    auto prompter = std::make_unique<TScriptedPrompter>();
    script = prompter.get();
    w = world.StartWindow(std::move(prompter));
    if (!w || !OpenPhoto(*w, world.photo)) return nullptr;
    w->ui.bindingImageAct->setChecked(true);
    w->bindingImage();
    return w->repPointImgDialog;
}

void DeliverDeletes() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace

TEST(PhotoBinding, RefusedWithoutAPhotoInItsWindow) {
    TestApp();
    PhotoWorld world;
    auto prompter = std::make_unique<TScriptedPrompter>();
    TScriptedPrompter* script = prompter.get();
    auto w = world.StartWindow(std::move(prompter));
    ASSERT_TRUE(w);

    w->bindingImage();
    // A remembered photo whose window has gone is refused the same way.
    w->rastrFileName = world.photo;
    w->bindingImage();
    ASSERT_EQ(script->shown.size(), 2u);
    for (const auto& box : script->shown) {
        EXPECT_EQ(box.title, QString("ТЕРВАН"));
        EXPECT_EQ(box.text, QString("Нет открытого снимка"));
        EXPECT_EQ(box.icon, TUserPrompter::Icon::Warning);
    }
    EXPECT_FALSE(w->repPointImgDialog);
}

TEST(PhotoBinding, OneDialogOnThePhotoAndEveryEndLetsItGo) {
    TestApp();
    PhotoWorld world;
    auto prompter = std::make_unique<TScriptedPrompter>();
    TScriptedPrompter* script = prompter.get();
    auto w = world.StartWindow(std::move(prompter));
    ASSERT_TRUE(w);
    MapChild* raster = OpenPhoto(*w, world.photo);
    ASSERT_TRUE(raster);
    w->coorPr = std::make_shared<QCoor_Pr>(QDir(world.dir.filePath("img")).filePath("scene.01.itc"));
    ASSERT_EQ(w->coorPr->ReadRefFile(), 1);

    enum Way { Button, TitleBar, Escape };
    for (Way way : {Button, TitleBar, Escape}) {
        SCOPED_TRACE(int(way));
        w->ui.bindingImageAct->setChecked(true);
        w->bindingImage();
        QPointer<QAddRepPointImg> dialog = w->repPointImgDialog;
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QString("Привязка по опорным точкам"));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->coorPr, w->coorPr);
        EXPECT_TRUE(dialog->rastrMap);
        EXPECT_TRUE(dialog->rastrImage);
        EXPECT_EQ(dialog->itcFileName, world.dir.filePath("img/scene.01.itc"));
        EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
        // No second dialog while one is open.
        w->bindingImage();
        EXPECT_EQ(w->repPointImgDialog, dialog);

        if (way == Button)
            dialog->pushButton_Close->click();
        else if (way == TitleBar)
            dialog->close();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        DeliverDeletes();
        EXPECT_FALSE(dialog);
        EXPECT_FALSE(w->repPointImgDialog);
        EXPECT_FALSE(w->ui.bindingImageAct->isChecked());
    }
    EXPECT_TRUE(script->shown.empty());
    // The converter handed to the dialogs is still the window's.
    double in[2] = {6, 4}, out[2] = {0, 0};
    w->coorPr->PixelToGeo(in, out);
    EXPECT_NEAR(out[0], 37.05, 1e-3);
}

// A photo's reference file written on the meridian 30, between zones 5 and 6, is refused
// by "Трансформировать" with the reason: the world file would carry zone 5's false
// easting on eastings reckoned from 30 degrees. Nothing is written.
TEST(PhotoBinding, TransformRefusesAMeridianBetweenZones) {
    TestApp();
    PhotoWorld world;
    WriteFittedReference(world.dir.filePath("img/scene.01.itc"), 12, 8, 29.9, 30.0, 30.0);
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* script = nullptr;
    QPointer<QAddRepPointImg> dialog = BindPhoto(world, w, script);
    ASSERT_TRUE(dialog);
    const QString out = world.dir.filePath("img/Tscene.tif");
    script->names = {out};
    QTest::mouseClick(dialog->pushButton_File, Qt::LeftButton);
    ASSERT_TRUE(dialog->pushButton_transf->isEnabled());
    script->shown.clear();
    QTest::mouseClick(dialog->pushButton_transf, Qt::LeftButton);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(
        script->shown[0].text.toStdString(),
        QString(
            "Не выполнено,ошибка! \nневерный осевой меридиан 30 в файле привязки %1: нужен осевой меридиан "
            "шестиградусной зоны (3, 9, 15 ... 357, например 27, 33 или 39); рассчитайте коэффициенты с ним "
            "заново")
            .arg(world.dir.filePath("img/scene.01.itc"))
            .toStdString());
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(world.dir.filePath("img/Tscene.tfw")));
    dialog->pushButton_Close->click();
    DeliverDeletes();
}

// "Трансформировать" of a photo without its reference file (no "Рассчитать коэффициенты"
// yet): the refusal names the file that is missing, before anything is asked or written.
// Before, it said "Не выполнено,ошибка! " alone.
TEST(PhotoBinding, TransformWithoutAReferenceFileNamesIt) {
    TestApp();
    PhotoWorld world;
    const QString itc = world.dir.filePath("img/scene.01.itc");
    ASSERT_TRUE(QFile::remove(itc));
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* script = nullptr;
    QPointer<QAddRepPointImg> dialog = BindPhoto(world, w, script);
    ASSERT_TRUE(dialog);
    const QString out = world.dir.filePath("img/Tscene.tif");
    script->names = {out};
    QTest::mouseClick(dialog->pushButton_File, Qt::LeftButton);
    ASSERT_TRUE(dialog->pushButton_transf->isEnabled());
    script->shown.clear();
    QTest::mouseClick(dialog->pushButton_transf, Qt::LeftButton);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, QString("Не выполнено,ошибка! \nне читается файл привязки %1").arg(itc));
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(itc));
    dialog->pushButton_Close->click();
    DeliverDeletes();
}

// A meridian typed into "Осевой меридиан" of a loaded reference file and then
// "Трансформировать", without "Рассчитать коэффициенты": the points are fitted on it first,
// so the reference file carries it and the photo lands in its zone (a western zone
// meridian, -3, is zone 60's). Before, the photo was transformed on the file's meridian
// while the field showed the typed one.
TEST(PhotoBinding, TypedMeridianIsFittedBeforeTheTransformation) {
    TestApp();
    const struct {
        const char* name;
        double west, meridian;  // the photo's reference file
        const char* typed;
        double typedMeridian;
        int typedZone;
    } rows[] = {
        {"39 fitted, 33 typed", 37.0, 39.0, "33", 33.0, 6},
        {"357 fitted, -3 typed", -0.6, 357.0, "-3", -3.0, 60},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PhotoWorld world;
        const QString itc = world.dir.filePath("img/scene.01.itc");
        WriteFittedReference(itc, 12, 8, row.west, row.west + 0.1, row.meridian, 55.1, 55.0, '1');
        std::unique_ptr<Brevane> w;
        TScriptedPrompter* script = nullptr;
        QPointer<QAddRepPointImg> dialog = BindPhoto(world, w, script);
        ASSERT_TRUE(dialog);
        script->names = {itc};
        QTest::mouseClick(dialog->pushButton_Load, Qt::LeftButton);
        ASSERT_EQ(dialog->table_Point->rowCount(), 4);
        ASSERT_EQ(dialog->OS_m->text(), QString::number(row.meridian));

        dialog->OS_m->setFocus();
        QTest::keyClick(dialog->OS_m, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->OS_m, row.typed);
        const QString out = world.dir.filePath("img/Tscene.tif");
        script->names = {out};
        QTest::mouseClick(dialog->pushButton_File, Qt::LeftButton);
        script->shown.clear();
        script->choices = {1};  // "Продолжить" at the resolution proposed
        QTest::mouseClick(dialog->pushButton_transf, Qt::LeftButton);
        ASSERT_FALSE(script->shown.empty());
        EXPECT_EQ(script->shown.back().text, QString("Трансформирование выполнено "));
        EXPECT_EQ(dialog->OS_m->text(), QString::fromLatin1(row.typed)) << "the field shows the meridian used";
        EXPECT_NEAR(ReadReferenceBlock(itc).AxialMeridian * 57.29577951308238, row.typedMeridian, 1e-9);
        const TRepPointBlock written = ReadReferenceBlock(world.dir.filePath("img/Tscene.itt"));
        ASSERT_EQ(written.PointCount, 4);
        EXPECT_EQ(std::floor(written.CoefLin[2] / 1e6), double(row.typedZone))
            << "the zone of the world file: " << written.CoefLin[2];
        dialog->pushButton_Close->click();
        DeliverDeletes();
    }
}

// "Трансформировать" into a folder whose own disk filled up: the user is told which file
// was not written and the disk's "No space left on device", and nothing is left there.
// Before, "Не выполнено,ошибка! " alone.
TEST(PhotoBinding, ATransformOnAFullDiskSaysWhy) {
    TestApp();
    PhotoWorld world;
    const QString itc = world.dir.filePath("img/scene.01.itc");
    WriteFittedReference(itc, 12, 8, 37.0, 37.1, 39.0, 55.1, 55.0, '1');
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* script = nullptr;
    QPointer<QAddRepPointImg> dialog = BindPhoto(world, w, script);
    ASSERT_TRUE(dialog);
    script->names = {itc};
    QTest::mouseClick(dialog->pushButton_Load, Qt::LeftButton);
    ASSERT_EQ(dialog->table_Point->rowCount(), 4);
    const QString folder = world.dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    smalldisk::SmallDisk disk(folder);
    ASSERT_TRUE(disk.Mounted()) << disk.Error().toStdString();
    ASSERT_TRUE(disk.Fill());
    const QString out = folder + "/Tscene.tif";
    script->names = {out};
    QTest::mouseClick(dialog->pushButton_File, Qt::LeftButton);
    script->shown.clear();
    script->choices = {1};  // "Продолжить" at the resolution proposed
    QTest::mouseClick(dialog->pushButton_transf, Qt::LeftButton);
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(
        script->shown.back().text.toStdString(),
        ("Не выполнено,ошибка! \nне записан файл " + out + "\n" + SystemErrorText(ENOSPC)).toStdString());
    EXPECT_EQ(disk.Names(), QStringList{"fill"}) << "nothing left on the full disk";
    dialog->pushButton_Close->click();
    DeliverDeletes();
}

}  // namespace test_photobinding_cases
