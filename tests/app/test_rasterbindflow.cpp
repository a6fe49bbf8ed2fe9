// A scanned sheet bound and transformed as the user does it: "Открыть снимок", "Привязка
// растра...", each pair by the dialog's point button, a click on the raster and a click on
// the map, "Рассчитать коэффициенты", an output path typed and "Трансформировать"; the
// world file and the raster's corners read back (gdalinfo). Also where the map clicks of a
// binding go, and that ending one binding dialog ends the other.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGraphicsItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "app/brevane.h"
#include "fixtures/f20sfixture.h"
#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/replacedfile.h"
#include "model/timmap.h"
#include "model/tparammap.h"
#include "raster/imimage.h"
#include "raster/photoui/qaddreppointimg.h"
#include "raster/qblock_pr.h"
#include "raster/qcoor_pr.h"
#include "raster/trastrimage.h"
#include "raster/trepointblock.h"
#include "raster/ui/qaddreppoint.h"
#include "raster/ui/qaddreppointclass.h"
#include "raster/worldfile.h"
#include "support/fittedreference.h"
#include "support/scriptedprompter.h"
#include "support/smalldisk.h"
#include "support/testapp.h"
#include "support/typedfilenames.h"

#include "appworld.h"
#include "filedialoganswers.h"
#include "menuclicks.h"

namespace test_rasterbindflow_cases {

namespace {

constexpr double kRad = 57.29577951308238;
// The sheet: 54°40' to 55° north, 32° to 32°30' east, zone 6 (axial meridian 33°).
constexpr double kSouth = 54.0 + 40.0 / 60.0, kNorth = 55.0, kWest = 32.0, kEast = 32.5;
constexpr double kMeridian = 33.0;

struct Corner {
    const char* name;
    double lat, lon;  // degrees
    QPointF pixel;    // where the scan shows it
};
// Round the frame clockwise from the north-west, as the frame points must run.
const Corner kCorners[4] = {{"north-west", kNorth, kWest, {20, 20}},
                            {"north-east", kNorth, kEast, {280, 20}},
                            {"south-east", kSouth, kEast, {280, 340}},
                            {"south-west", kSouth, kWest, {20, 340}}};
const Corner kMiddle = {"middle", (kSouth + kNorth) / 2, (kWest + kEast) / 2, {150, 180}};

// A 1:100 000 sheet (20' by 30') whose frame object runs along its geodetic corners in the
// plane of the axial meridian, as the demo data's sheets lie.
fixtures::F20SSheetSpec SheetSpec(const QString& folder, const std::string& base, double west = kWest,
                                  double meridian = kMeridian, double south = kSouth) {
    const double east = west + 0.5, north = south + 20.0 / 60.0;
    auto plane = [meridian](double lat, double lon) {
        double e = 0, n = 0;
        GeoToGauss(lat / kRad, lon / kRad, meridian / kRad, e, n, 1, 1);
        return std::make_pair(e, n);
    };
    const auto sw = plane(south, west), nw = plane(north, west), ne = plane(north, east),
               se = plane(south, east);
    fixtures::F20SSheetSpec spec = fixtures::SampleSheet(apptest::Std(folder), base, sw.first, sw.second, south, west);
    spec.OriginX = spec.OriginY = 0.0;
    spec.Scale = 100000;
    spec.AxialMeridian = meridian / kRad;
    const double corners[8] = {south, west, north, west, north, east, south, east};
    for (int i = 0; i < 8; ++i) spec.GeoCornersDeg[i] = corners[i];
    spec.Objects[0].Points = {sw.first, sw.second, nw.first, nw.second, ne.first, ne.second,
                              se.first, se.second, sw.first, sw.second};
    spec.Objects[0].Sem = fixtures::CornerItem(corners);
    return spec;
}

QString WriteSheet(const QString& folder, const std::string& base) {
    return QString::fromStdString(fixtures::WriteF20SSheet(SheetSpec(folder, base)).Passport);
}

// The "scan": 300 x 360 pixels, grey shades, the frame's corners at kCorners' pixels.
QString WriteScan(const QString& path) {
    auto im = ImImageCreate(300, 360, kImGray);
    for (size_t i = 0; i < im->data.size(); ++i) im->data[i] = static_cast<uint8_t>(40 + (i * 7) % 200);
    return ImFileSave(path, "TIFF", *im) == 1 ? path : QString();
}

QPointF PixelScene(MapChild* raster, QPointF pixel) {
    const auto* map = dynamic_cast<const TImMap*>(raster->adminMaps->GetActiveRasterMap());
    QPointF scene;
    if (map && map->Raster && map->Param) ImagePixelToScene(*map->Raster, pixel, scene, map->Param->PixelsPerUnit);
    return scene;
}

void ClickScene(MapChild* window, QPointF scene) {
    QTest::mouseClick(window->viewport(), Qt::LeftButton, Qt::NoModifier, window->mapFromScene(scene));
}

QPointF GeoScene(MapChild* map, double lat, double lon) {
    double x = 0, y = 0;
    map->GeoToScene(lat / kRad, lon / kRad, &x, &y);
    return {x, y};
}

void ShowTab(QTabWidget* tabs, int index) {
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

MapChild* WindowOf(Brevane& w, const QString& file) {
    QMdiSubWindow* sub = w.FindMapWindow(file);
    return sub ? qobject_cast<MapChild*>(sub->widget()) : nullptr;
}

struct Bench : apptest::AppWorld {
    QString sheet, other, scan;
    TScriptedPrompter* script = nullptr;
    std::unique_ptr<Brevane> w;
    MapChild* raster = nullptr;

    Bench() {
        const QString maps = dir.filePath("maps");
        QDir().mkpath(maps);
        sheet = WriteSheet(maps, "N3629");
        other = WriteSheet(maps, "N3629B");
        QDir().mkpath(dir.filePath("scan"));
        scan = WriteScan(dir.filePath("scan/N3629_scan.tif"));
        auto prompter = std::make_unique<TScriptedPrompter>();
        script = prompter.get();
        w = StartWindow(std::move(prompter));
    }
    // "Открыть снимок (растровую карту)..." on the scan.
    bool OpenScan() {
        apptest::FileDialogAnswers answers({scan});
        w->openRastr();
        QMdiSubWindow* sub = w->FindMapWindow(scan);
        raster = sub ? qobject_cast<MapChild*>(sub->widget()) : nullptr;
        return raster != nullptr;
    }
    QAddRepPoint* OpenDialog() {
        w->ui.bindingRastrAct->trigger();
        return w->repPointDialog.data();
    }
    // The sheet in its map window (`map`), the scan in its raster window and the binding
    // dialog on the scan; null when one of them does not come.
    QAddRepPoint* BindOver(const QString& sheetFile, MapChild*& map) {
        map = apptest::LoadMap(*w, sheetFile) ? WindowOf(*w, sheetFile) : nullptr;
        return map && OpenScan() ? OpenDialog() : nullptr;
    }
    // One pair as the user picks it: the point button, the raster, the map.
    void Pick(QAddRepPoint* d, MapChild* map, const Corner& c) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(d->ui.pushButton_AddPoint, Qt::LeftButton);
        ASSERT_EQ(raster->imageMode, 3);
        ClickScene(raster, PixelScene(raster, c.pixel));
        ASSERT_EQ(map->imageMode, 4) << "the map waits for the point";
        // Scrolled to, as the user scrolls to the corner before clicking it; a corner on
        // the scene's edge is clicked on the last pixel inside the view.
        const QPointF at = GeoScene(map, c.lat, c.lon);
        map->centerOn(at);
        QApplication::processEvents();
        const QPoint exact = map->mapFromScene(at);
        const QPoint inside(std::clamp(exact.x(), 0, map->viewport()->width() - 1),
                            std::clamp(exact.y(), 0, map->viewport()->height() - 1));
        ASSERT_LE((exact - inside).manhattanLength(), 2) << "the point lies in the view";
        QTest::mouseClick(map->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
    }
    // The frame corners of a sheet half a degree wide from `west`, clockwise from the
    // north-west as the scan shows them, then a control point in its middle.
    void PickSheet(QAddRepPoint* d, MapChild* map, double south, double north, double west) {
        const double east = west + 0.5;
        const Corner corners[4] = {{"north-west", north, west, {20, 20}},
                                   {"north-east", north, east, {280, 20}},
                                   {"south-east", south, east, {280, 340}},
                                   {"south-west", south, west, {20, 340}}};
        for (const Corner& corner : corners) Pick(d, map, corner);
        ShowTab(d->ui.tabWidget, 1);
        Pick(d, map, {"middle", (south + north) / 2, (west + east) / 2, {150, 180}});
    }
    // The scan bound over the sheet and fitted: its frame and control point picked and
    // "Рассчитать коэффициенты" clicked, which says nothing. Null (the test failed) when
    // the dialog did not come or the fit said something.
    QPointer<QAddRepPoint> FittedOverSheet() {
        MapChild* map = nullptr;
        QPointer<QAddRepPoint> d = w ? BindOver(sheet, map) : nullptr;
        if (!d) {
            ADD_FAILURE() << "no binding dialog";
            return nullptr;
        }
        PickSheet(d, map, kSouth, kNorth, kWest);
        script->shown.clear();
        QTest::mouseClick(d->ui.pushButton_run, Qt::LeftButton);
        if (!script->shown.empty()) {
            ADD_FAILURE() << "the fit said: " << script->shown.front().text.toStdString();
            return nullptr;
        }
        return d;
    }
};

QString Shown(const TScriptedPrompter& s) {
    QString all;
    for (const auto& m : s.shown) all += m.text + QStringLiteral(" | ");
    return all;
}

// The six lines of a world file.
std::vector<double> WorldFile(const QString& path) {
    std::vector<double> values;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return values;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) values.push_back(line.trimmed().toDouble());
    return values;
}

// How far a world file's corner may lie from the sheet's when the corners were clicked on
// the map: two screen pixels of the map window and two pixels of the output.
double ClickTolerance(MapChild* map, double meridian, double outputPixel) {
    double B0 = 0, L0 = 0, B1 = 0, L1 = 0;
    const QPointF p0 = map->mapToScene(QPoint(100, 100)), p1 = map->mapToScene(QPoint(101, 100));
    if (!map->SceneToGeo(p0.x(), p0.y(), &B0, &L0) || !map->SceneToGeo(p1.x(), p1.y(), &B1, &L1)) return 0.0;
    double e0 = 0, n0 = 0, e1 = 0, n1 = 0;
    GeoToGaussKras(B0, L0, meridian / kRad, e0, n0);
    GeoToGaussKras(B1, L1, meridian / kRad, e1, n1);
    return 2.0 * std::hypot(e1 - e0, n1 - n0) + 2.0 * outputPixel;
}

// Zoned easting and northing of a point by PROJ (Gauss-Kruger on the Krassowsky ellipsoid
// about the zone's meridian, false easting zone * 1000000 + 500000).
bool ProjZoned(int zone, double lat, double lon, double& easting, double& northing) {
    const QString cs2cs = QStandardPaths::findExecutable("cs2cs");
    if (cs2cs.isEmpty()) return false;
    QProcess proc;
    proc.start(cs2cs, {"-f", "%.4f", "+proj=longlat", "+ellps=krass", "+no_defs", "+to", "+proj=tmerc", "+lat_0=0",
                       QString("+lon_0=%1").arg(6 * zone - 3), "+k=1", QString("+x_0=%1").arg(zone * 1000000 + 500000),
                       "+y_0=0", "+ellps=krass", "+units=m", "+no_defs"});
    if (!proc.waitForStarted()) return false;
    proc.write(QStringLiteral("%1 %2\n").arg(lon, 0, 'f', 12).arg(lat, 0, 'f', 12).toLatin1());
    proc.closeWriteChannel();
    if (!proc.waitForFinished(60000)) return false;
    const QStringList out = QString::fromLatin1(proc.readAllStandardOutput()).simplified().split(' ');
    bool okE = false, okN = false;
    if (out.size() >= 2) easting = out[0].toDouble(&okE), northing = out[1].toDouble(&okN);
    return okE && okN;
}

// The meridian typed over the text of "Осевой меридиан" (on its tab), as the user types it.
void TypeMeridian(QAddRepPoint* d, const char* meridian) {
    ShowTab(d->ui.tabWidget, 2);
    d->ui.OS_m->setFocus();
    QTest::keyClick(d->ui.OS_m, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d->ui.OS_m, meridian);
}

// "Трансформировать" into `out` (typed into the empty output field), the files of an
// earlier run replaced with "Да"; the message it ends with, or all the messages when it is
// not one.
std::string TransformInto(Bench& b, QAddRepPoint* d, const QString& out) {
    ShowTab(d->ui.tabWidget, 2);
    if (d->ui.lineE_FileNameMap->text().isEmpty()) {
        d->ui.lineE_FileNameMap->setFocus();
        QTest::keyClicks(d->ui.lineE_FileNameMap, out);
    }
    b.script->shown.clear();
    b.script->answers = {true};
    QTest::mouseClick(d->ui.pushButton_transf, Qt::LeftButton);
    b.script->answers.clear();
    // The question about the files replaced is no message the transformation ends with.
    auto& shown = b.script->shown;
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [](const TScriptedPrompter::Shown& s) {
                                   return s.icon == TUserPrompter::Icon::Question;
                               }),
                shown.end());
    return (shown.size() == 1 ? shown[0].text : Shown(*b.script)).toStdString();
}

// The upper-left corner of a world file against the sheet's by PROJ in the zone: within
// two clicked pixels of the map and two of the output.
void ExpectUpperLeftBy(MapChild* map, const std::vector<double>& tfw, int zone, double meridian, double south,
                       double north, double west, double east) {
    ASSERT_EQ(tfw.size(), 6u);
    EXPECT_EQ(std::floor(tfw[4] / 1e6), double(zone)) << "the zone in the world file: " << tfw[4];
    double minE = 1e18, maxN = -1e18;
    for (double lat : {south, north})
        for (double lon : {west, east}) {
            double e = 0, n = 0;
            ASSERT_TRUE(ProjZoned(zone, lat, lon, e, n));
            minE = std::min(minE, e), maxN = std::max(maxN, n);
        }
    const double tolerance = ClickTolerance(map, meridian, tfw[0]);
    EXPECT_GT(tolerance, 0.0);
    EXPECT_LT(tolerance, 400.0);
    EXPECT_NEAR(tfw[4], minE, tolerance) << "upper-left easting";
    EXPECT_NEAR(tfw[5], maxN, tolerance) << "upper-left northing";
}

}  // namespace

// The four frame corners clicked in any order, round the frame either way or across it
// (NW, NE, SW, SE), each order after the table's "Очистить все ": "Рассчитать
// коэффициенты" takes them round the frame by their coordinates, the table shows them in
// that order from the corner clicked first, the reference file holds the frame so and
// triangulated, and "Трансформировать" writes the sheet where PROJ puts it. Before, every
// order but clockwise ended in "Не выполнено,ошибка при записи" with the folder writable
// (and after "Очистить все " the emptied meridian field refused every fit).
TEST(RasterBindFlow, FrameCornersInAnyOrderAreTakenRoundTheFrame) {
    TestApp();
    ASSERT_FALSE(QStandardPaths::findExecutable("cs2cs").isEmpty()) << "cs2cs (PROJ) is needed";
    // Indices into kCorners, which go round clockwise from the north-west.
    const struct {
        const char* name;
        int order[4];
    } rows[] = {
        {"round the frame clockwise: NW, NE, SE, SW", {0, 1, 2, 3}},
        {"round the frame counter-clockwise: NW, SW, SE, NE", {0, 3, 2, 1}},
        {"across the frame: NW, NE, SW, SE", {0, 1, 3, 2}},
        {"across the frame: SE, NW, SW, NE", {2, 0, 3, 1}},
    };
    Bench b;
    MapChild* map = nullptr;
    QPointer<QAddRepPoint> d = b.w ? b.BindOver(b.sheet, map) : nullptr;
    ASSERT_TRUE(d);
    ShowTab(d->ui.tabWidget, 1);
    b.Pick(d, map, kMiddle);
    QTableWidget* frame = d->ui.table_Point_2;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The frame of the row before cleared with the table's "Очистить все ".
        if (frame->rowCount() > 0) {
            ShowTab(d->ui.tabWidget, 0);
            const QPoint first = frame->visualItemRect(frame->item(0, 1)).center();
            QTest::mouseClick(frame->viewport(), Qt::LeftButton, {}, first);
            apptest::MenuChoice choice(QStringLiteral("Очистить все"));
            apptest::RightClick(frame->viewport(), first, choice);
            // The point menu comes up without waiting for its choice.
            ASSERT_TRUE(apptest::SpinUntil([&] { return choice.chosen && frame->rowCount() == 0; }, 10000))
                << choice.shown.join('|').toStdString();
        }
        ASSERT_EQ(frame->rowCount(), 0);
        ShowTab(d->ui.tabWidget, 0);
        for (int k : row.order) b.Pick(d, map, kCorners[k]);
        ASSERT_EQ(frame->rowCount(), 4);
        EXPECT_EQ(d->ui.OS_m->text(), QString("33")) << "the meridian proposed again after the table was cleared";
        ShowTab(d->ui.tabWidget, 1);
        b.script->shown.clear();
        QTest::mouseClick(d->ui.pushButton_run, Qt::LeftButton);
        EXPECT_TRUE(b.script->shown.empty()) << Shown(*b.script).toStdString();

        const TRepPointBlock ref = ReadReferenceBlock(b.dir.filePath("scan/N3629_scan.itc"));
        ASSERT_EQ(ref.PointCount, 5) << "the reference file is written";
        EXPECT_EQ(ref.FramePointCount, 4);
        EXPECT_GE(ref.TriangleCount, 2) << "the frame is triangulated";
        for (int i = 0; i < 4; ++i) {
            const Corner& c = kCorners[(row.order[0] + i) % 4];
            SCOPED_TRACE(c.name);
            EXPECT_NEAR(d->ui.table_Point_2->item(i, 2)->text().toDouble(), c.lat, 0.01);
            EXPECT_NEAR(d->ui.table_Point_2->item(i, 3)->text().toDouble(), c.lon, 0.01);
            EXPECT_NEAR(d->ui.table_Point_2->item(i, 0)->text().toDouble(), c.pixel.x(), 1.5) << "the pixel goes along";
            EXPECT_NEAR(ref.DstX[i], c.lon, 0.01);
            EXPECT_NEAR(ref.DstY[i], c.lat, 0.01);
        }

        EXPECT_EQ(TransformInto(b, d, b.dir.filePath("scan/TN3629.tif")), "Трансформирование выполнено ");
        ExpectUpperLeftBy(map, WorldFile(b.dir.filePath("scan/TN3629.tfw")), 6, kMeridian, kSouth, kNorth, kWest,
                          kEast);
    }
}

// "Трансформировать" into a folder whose own disk filled up: the user is told which file
// was not written and the disk's "No space left on device", and nothing is left there.
// Before, only "не записан файл …/TN3629_scan.tif".
TEST(RasterBindFlow, ATransformOnAFullDiskSaysWhy) {
    TestApp();
    Bench b;
    QPointer<QAddRepPoint> d = b.FittedOverSheet();
    ASSERT_TRUE(d);
    const QString folder = b.dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    smalldisk::SmallDisk disk(folder);
    ASSERT_TRUE(disk.Mounted()) << disk.Error().toStdString();
    ASSERT_TRUE(disk.Fill());
    const QString out = folder + "/TN3629_scan.tif";
    EXPECT_EQ(TransformInto(b, d, out), ("Трансформирование не выполнено,ошибка! \nне записан файл " + out +
                                         "\n" + SystemErrorText(ENOSPC))
                                            .toStdString());
    EXPECT_EQ(disk.Names(), QStringList{"fill"}) << "nothing left on the full disk";
}

// A meridian typed into "Осевой меридиан" after the fit and then "Трансформировать",
// without "Рассчитать коэффициенты": the coefficients are fitted on it first, the reference
// file carries it and the raster lands in its zone; a western zone meridian counts as its
// zone's (-3 is zone 60's 357, which the dialog proposes for a sheet just west of
// Greenwich). Before, the file's meridian was used under "Трансформирование выполнено"
// while the field showed the typed one, and -3 was refused as no zone's.
TEST(RasterBindFlow, TypedMeridianIsFittedBeforeTheTransformation) {
    TestApp();
    ASSERT_FALSE(QStandardPaths::findExecutable("cs2cs").isEmpty()) << "cs2cs (PROJ) is needed";
    struct Typed {
        const char* text;
        double meridian;
        int zone;
    };
    const struct {
        const char* name;
        const char* base;
        double west, meridian;  // the sheet, its meridian as the dialog proposes it
        std::vector<Typed> typed;  // in turn, each followed by "Трансформировать" alone
    } rows[] = {
        {"N-36 sheet", "N3629", 32.0, 33.0, {{"39", 39.0, 7}}},
        {"sheet west of Greenwich", "W0001", -1.0, 357.0, {{"-3", -3.0, 60}, {"357", 357.0, 60}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Bench b;
        ASSERT_TRUE(b.w);
        const QString sheet = QString::fromStdString(
            fixtures::WriteF20SSheet(SheetSpec(b.dir.filePath("maps"), row.base, row.west, row.meridian)).Passport);
        MapChild* map = nullptr;
        QPointer<QAddRepPoint> d = b.BindOver(sheet, map);
        ASSERT_TRUE(d);
        b.PickSheet(d, map, kSouth, kNorth, row.west);
        ASSERT_EQ(d->ui.OS_m->text(), QString::number(row.meridian));
        b.script->shown.clear();
        QTest::mouseClick(d->ui.pushButton_run, Qt::LeftButton);
        ASSERT_TRUE(b.script->shown.empty()) << Shown(*b.script).toStdString();
        const QString out = b.dir.filePath(QStringLiteral("scan/T%1.tif").arg(row.base));
        ASSERT_EQ(TransformInto(b, d, out), "Трансформирование выполнено ");

        for (const Typed& typed : row.typed) {
            SCOPED_TRACE(typed.text);
            TypeMeridian(d, typed.text);
            EXPECT_EQ(TransformInto(b, d, out), "Трансформирование выполнено ");
            EXPECT_EQ(d->ui.OS_m->text(), QString::fromLatin1(typed.text)) << "the field shows the meridian used";
            EXPECT_NEAR(ReadReferenceBlock(b.dir.filePath("scan/N3629_scan.itc")).AxialMeridian * kRad,
                        typed.meridian, 1e-9);
            ExpectUpperLeftBy(map, WorldFile(b.dir.filePath(QStringLiteral("scan/T%1.tfw").arg(row.base))), typed.zone,
                              typed.meridian, kSouth, kNorth, row.west, row.west + 0.5);
        }
    }
}

// A sheet bound by its four frame corners and a control point, all clicked, is written in
// the zone that holds it: one whose west edge lies on a zone boundary in the zone east of
// it, one whose east edge lies there in the zone west of it. The world file's upper-left
// corner is the sheet's by PROJ.
TEST(RasterBindFlow, BoundSheetIsWrittenInTheZoneThatHoldsIt) {
    TestApp();
    ASSERT_FALSE(QStandardPaths::findExecutable("cs2cs").isEmpty()) << "cs2cs (PROJ) is needed";
    const double south = 55.0 + 40.0 / 60.0, north = 56.0;
    const struct {
        const char* name;
        const char* base;
        double west;
        int zone;
    } cases[] = {
        {"N-36-001, west edge on the boundary of zones 5 and 6", "N3601", 30.0, 6},
        {"N-36-005, inside zone 6", "N3605", 32.0, 6},
        {"N-35-012, east edge on the boundary of zones 5 and 6", "N3512", 29.5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        ASSERT_TRUE(b.w);
        const double meridian = 6 * c.zone - 3, east = c.west + 0.5;
        const QString sheet = QString::fromStdString(
            fixtures::WriteF20SSheet(SheetSpec(b.dir.filePath("maps"), c.base, c.west, meridian, south)).Passport);
        MapChild* map = nullptr;
        QPointer<QAddRepPoint> d = b.BindOver(sheet, map);
        ASSERT_TRUE(d);
        b.script->shown.clear();

        b.PickSheet(d, map, south, north, c.west);
        ASSERT_EQ(d->ui.table_Point_2->rowCount(), 4);
        EXPECT_EQ(d->ui.OS_m->text(), QString::number(meridian));
        QTest::mouseClick(d->ui.pushButton_run, Qt::LeftButton);
        EXPECT_TRUE(b.script->shown.empty()) << Shown(*b.script).toStdString();

        ShowTab(d->ui.tabWidget, 2);
        const QString out = b.dir.filePath(QString("scan/T%1.tif").arg(c.base));
        d->ui.lineE_FileNameMap->setFocus();
        QTest::keyClicks(d->ui.lineE_FileNameMap, out);
        QTest::mouseClick(d->ui.pushButton_transf, Qt::LeftButton);
        ASSERT_EQ(b.script->shown.size(), 1u) << Shown(*b.script).toStdString();
        EXPECT_EQ(b.script->shown[0].text, QString("Трансформирование выполнено "));

        ExpectUpperLeftBy(map, WorldFile(b.dir.filePath(QString("scan/T%1.tfw").arg(c.base))), c.zone, meridian, south,
                          north, c.west, east);
    }
}

TEST(RasterBindFlow, SheetBoundByMouseTransformsIntoItsZone) {
    TestApp();
    Bench b;
    ASSERT_TRUE(b.w);
    MapChild* map = nullptr;
    QPointer<QAddRepPoint> d = b.BindOver(b.sheet, map);
    ASSERT_TRUE(d);
    b.script->shown.clear();

    // Three frame corners: under the grey button stands what the sheet lacks.
    for (int i = 0; i < 3; ++i) b.Pick(d, map, kCorners[i]);
    ShowTab(d->ui.tabWidget, 1);
    EXPECT_FALSE(d->ui.pushButton_run->isEnabled());
    ASSERT_TRUE(d->ui.frameCornersNote->isVisible());
    EXPECT_EQ(d->ui.frameCornersNote->text(), QString("Нужны 4 угловые точки рамки листа (указано 3)"));
    const QRect note = d->ui.frameCornersNote->geometry(), button = d->ui.pushButton_run->geometry();
    EXPECT_GE(note.top(), button.bottom()) << "the note stands under the button";
    EXPECT_GE(note.width(), d->ui.frameCornersNote->sizeHint().width()) << "the note shows whole";
    // A control point in the middle.
    b.Pick(d, map, kMiddle);
    ASSERT_EQ(d->ui.table_Point_2->rowCount(), 3);
    ASSERT_EQ(d->ui.table_Point->rowCount(), 1);
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(d->ui.table_Point_2->item(row, 3)->text().toDouble(), kCorners[row].lon, 0.01) << row;
    // The meridian of the rows' zone, not a default.
    EXPECT_EQ(d->ui.OS_m->text(), QString("33"));

    // The fit is made, with the reason why the sheet cannot be transformed yet.
    ASSERT_TRUE(d->ui.pushButton_run->isEnabled());
    QTest::mouseClick(d->ui.pushButton_run, Qt::LeftButton);
    ASSERT_EQ(b.script->shown.size(), 1u) << Shown(*b.script).toStdString();
    EXPECT_EQ(b.script->shown[0].title, QString("ТЕРВАН"));
    EXPECT_TRUE(b.script->shown[0].text.contains("нужны 4 угловые точки рамки листа (указано 3)"))
        << b.script->shown[0].text.toStdString();
    const QString itc = b.dir.filePath("scan/N3629_scan.itc");
    {
        QFile f(itc);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.read(kRefBlockSize);
        ASSERT_EQ(bytes.size(), kRefBlockSize);
        TRepPointBlock block{};
        DecodeRepPointBlock(reinterpret_cast<const unsigned char*>(bytes.constData()), block);
        EXPECT_NEAR(block.AxialMeridian * kRad, 33.0, 1e-12);
        EXPECT_EQ(block.FramePointCount, 3);
    }

    // The fourth corner, then the fit again: no warning.
    ShowTab(d->ui.tabWidget, 0);
    b.Pick(d, map, kCorners[3]);
    ASSERT_EQ(d->ui.table_Point_2->rowCount(), 4);
    EXPECT_TRUE(d->ui.frameCornersNote->text().isEmpty());
    QTest::mouseClick(d->ui.pushButton_run, Qt::LeftButton);
    ASSERT_EQ(b.script->shown.size(), 1u) << Shown(*b.script).toStdString();

    // A typed output path makes the transformation usable.
    ShowTab(d->ui.tabWidget, 2);
    EXPECT_FALSE(d->ui.pushButton_transf->isEnabled());
    const QString out = b.dir.filePath("scan/TN3629.tif");
    d->ui.lineE_FileNameMap->setFocus();
    QTest::keyClicks(d->ui.lineE_FileNameMap, out);
    ASSERT_TRUE(d->ui.pushButton_transf->isEnabled());
    QTest::mouseClick(d->ui.pushButton_transf, Qt::LeftButton);
    ASSERT_EQ(b.script->shown.size(), 2u) << Shown(*b.script).toStdString();
    EXPECT_EQ(b.script->shown[1].text, QString("Трансформирование выполнено "));
    ASSERT_TRUE(QFile::exists(out));
    ASSERT_TRUE(QFile::exists(b.dir.filePath("scan/TN3629.itt")));

    // The sheet's extent on the plane of zone 6, as the world file writes it.
    double minE = 1e18, maxE = -1e18, minN = 1e18, maxN = -1e18;
    for (const Corner& c : kCorners) {
        double e = 0, n = 0;
        GeoToGaussKras(c.lat / kRad, c.lon / kRad, kMeridian / kRad, e, n);
        minE = std::min(minE, e), maxE = std::max(maxE, e), minN = std::min(minN, n), maxN = std::max(maxN, n);
    }
    minE += 6500000.0, maxE += 6500000.0;
    // The corners were clicked on the map: a screen pixel of the map window, plus a pixel
    // of the output, is how far they may lie from the sheet's.
    const std::vector<double> tfw = WorldFile(b.dir.filePath("scan/TN3629.tfw"));
    ASSERT_EQ(tfw.size(), 6u);
    const double tolerance = ClickTolerance(map, kMeridian, tfw[0]);
    ASSERT_GT(tolerance, 0.0);
    EXPECT_EQ(std::floor(tfw[4] / 1e6), 6.0) << "zone 6 in the world file: " << tfw[4];
    EXPECT_NEAR(tfw[4], minE, tolerance);
    EXPECT_NEAR(tfw[5], maxN, tolerance);

    const QString gdalinfo = QStandardPaths::findExecutable("gdalinfo");
    ASSERT_FALSE(gdalinfo.isEmpty()) << "gdalinfo (GDAL) is needed";
    QProcess info;
    info.start(gdalinfo, {"-json", out});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QJsonObject corners = QJsonDocument::fromJson(info.readAllStandardOutput()).object()["cornerCoordinates"].toObject();
    const QJsonArray ul = corners["upperLeft"].toArray(), lr = corners["lowerRight"].toArray();
    ASSERT_EQ(ul.size(), 2);
    ASSERT_EQ(lr.size(), 2);
    EXPECT_NEAR(ul[0].toDouble(), minE, tolerance);
    EXPECT_NEAR(ul[1].toDouble(), maxN, tolerance);
    EXPECT_NEAR(lr[0].toDouble(), maxE, tolerance);
    EXPECT_NEAR(lr[1].toDouble(), minN, tolerance);
    EXPECT_LT(tolerance, 400.0);
}

// The map point of a pair is taken in the window the user clicks, also when the map
// opened last is gone.
TEST(RasterBindFlow, MapClicksGoToTheWindowClicked) {
    TestApp();
    Bench b;
    ASSERT_TRUE(b.w);
    Brevane& w = *b.w;
    ASSERT_TRUE(apptest::LoadMap(w, b.sheet));
    ASSERT_TRUE(apptest::LoadMap(w, b.other));
    MapChild* first = WindowOf(w, b.sheet);
    ASSERT_TRUE(first);
    ASSERT_TRUE(b.OpenScan());
    QPointer<QAddRepPoint> d = b.OpenDialog();
    ASSERT_TRUE(d);

    // The map opened last closed: the first map takes the point.
    QMdiSubWindow* last = w.FindMapWindow(b.other);
    ASSERT_TRUE(last);
    last->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w.FindMapWindow(b.other));
    b.Pick(d, first, kCorners[0]);
    ASSERT_EQ(d->ui.table_Point_2->rowCount(), 1);
    EXPECT_NEAR(d->ui.table_Point_2->item(0, 2)->text().toDouble(), kCorners[0].lat, 0.01);
    EXPECT_EQ(first->imageMode, 0);
    // The binding's map is now the window clicked.
    EXPECT_EQ(w.FindMapWindow(w.mapFileName), first->parentWidget());

    // With no map window left the status bar says how to go on.
    first->parentWidget()->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(d->ui.pushButton_AddPoint, Qt::LeftButton);
    ClickScene(b.raster, PixelScene(b.raster, kCorners[1].pixel));
    EXPECT_EQ(w.statusField0->text(), QString("Вводите координаты точки"));
    EXPECT_EQ(b.raster->imageMode, 0);
}

// A map click beside the sheet is no map point: the status bar says so, no row is added
// and the map still waits for the same pair's point, which the next click on the sheet
// gives, paired with the pixel picked before.
TEST(RasterBindFlow, MapClickBesideTheSheetKeepsThePairWaiting) {
    TestApp();
    Bench b;
    ASSERT_TRUE(b.w);
    Brevane& w = *b.w;
    MapChild* map = nullptr;
    QPointer<QAddRepPoint> d = b.BindOver(b.sheet, map);
    ASSERT_TRUE(d);

    QTest::mouseClick(d->ui.pushButton_AddPoint, Qt::LeftButton);
    ClickScene(b.raster, PixelScene(b.raster, kCorners[1].pixel));
    ASSERT_EQ(map->imageMode, 4);
    // Zoomed out with the wheel until the whole sheet shows with room south of it; the
    // click lands there, where no sheet lies.
    int notches = 0;
    auto shown = [&] { return map->mapFromScene(map->sceneRect()).boundingRect(); };
    while (shown().bottom() + 20 >= map->viewport()->height() && notches++ < 30) {
        const QPointF at = map->viewport()->rect().center();
        QWheelEvent wheel(at, map->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(map->viewport(), &wheel);
        QApplication::processEvents();
    }
    ASSERT_LT(shown().bottom() + 20, map->viewport()->height());
    const QPoint beside(shown().center().x(), shown().bottom() + 10);
    QTest::mouseClick(map->viewport(), Qt::LeftButton, Qt::NoModifier, beside);
    EXPECT_EQ(d->ui.table_Point_2->rowCount(), 0);
    EXPECT_EQ(w.statusField0->text(), QString("Точка за пределами карты. Вводите точку на карте"));
    EXPECT_EQ(map->imageMode, 4) << "the map still waits for the point";
    EXPECT_FALSE(d->ui.pushButton_AddPoint->isEnabled()) << "the pair is not over";

    // A click on the sheet ends the pair: the pixel picked before with that map point.
    QTest::mouseClick(map->viewport(), Qt::LeftButton, Qt::NoModifier,
                      map->mapFromScene(GeoScene(map, kMiddle.lat, kMiddle.lon)));
    ASSERT_EQ(d->ui.table_Point_2->rowCount(), 1);
    EXPECT_NEAR(d->ui.table_Point_2->item(0, 0)->text().toDouble(), kCorners[1].pixel.x(), 1.5);
    EXPECT_NEAR(d->ui.table_Point_2->item(0, 1)->text().toDouble(), kCorners[1].pixel.y(), 1.5);
    EXPECT_NEAR(d->ui.table_Point_2->item(0, 2)->text().toDouble(), kMiddle.lat, 0.01);
    EXPECT_NEAR(d->ui.table_Point_2->item(0, 3)->text().toDouble(), kMiddle.lon, 0.01);
    EXPECT_EQ(map->imageMode, 0);
    EXPECT_TRUE(d->ui.pushButton_AddPoint->isEnabled());
}

// Whichever binding dialog ends, both are closed.
TEST(RasterBindFlow, EndingOneBindingDialogEndsBoth) {
    TestApp();
    Bench b;
    ASSERT_TRUE(b.w);
    Brevane& w = *b.w;
    ASSERT_TRUE(b.OpenScan());
    for (bool photoEnds : {true, false}) {
        SCOPED_TRACE(photoEnds ? "photo dialog ends" : "raster-map dialog ends");
        w.ui.bindingImageAct->trigger();
        w.ui.bindingRastrAct->trigger();
        QPointer<QAddRepPointImg> photo = w.repPointImgDialog;
        QPointer<QAddRepPoint> rastr = w.repPointDialog;
        ASSERT_TRUE(photo && rastr);
        if (photoEnds)
            QTest::mouseClick(photo->pushButton_Close, Qt::LeftButton);
        else
            QTest::mouseClick(rastr->ui.pushButton_Close, Qt::LeftButton);
        EXPECT_TRUE(w.repPointImgDialog.isNull());
        EXPECT_TRUE(w.repPointDialog.isNull());
        ASSERT_TRUE(apptest::SpinUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return photo.isNull() && rastr.isNull();
        }, 20000));
    }
}

// A meridian that is not a zone's own (30, midway between the meridians 27 and 33 of
// zones 5 and 6) cannot place the sheet: its world file would carry zone 5's false
// easting on eastings reckoned from 30 degrees, some 190 km from the sheet. Typed into
// "Осевой меридиан" and fitted, or loaded with a reference file written on it, it is
// refused by "Трансформировать" with the reason, and nothing is written; such a file still
// loads. 33 typed and fitted again transforms into zone 6.
TEST(RasterBindFlow, MeridianBetweenZonesIsRefusedAndNothingIsWritten) {
    TestApp();
    Bench b;
    MapChild* map = nullptr;
    QPointer<QAddRepPoint> d = b.w ? b.BindOver(b.sheet, map) : nullptr;
    ASSERT_TRUE(d);
    for (const Corner& c : kCorners) b.Pick(d, map, c);
    ShowTab(d->ui.tabWidget, 1);
    b.Pick(d, map, kMiddle);
    ASSERT_EQ(d->ui.table_Point_2->rowCount(), 4);
    ASSERT_EQ(d->ui.OS_m->text(), QString("33"));

    const QString itc = b.dir.filePath("scan/N3629_scan.itc"), old = b.dir.filePath("scan/old.itc");
    const QString out = b.dir.filePath("scan/TN3629.tif");
    const QStringList written = {out, b.dir.filePath("scan/TN3629.itt"), b.dir.filePath("scan/TN3629.tfw")};
    // Each output file's checksum, "none" for a file not there.
    auto files = [&] {
        std::vector<std::string> sums;
        for (const QString& f : written) {
            QFile file(f);
            sums.push_back(
                file.open(QIODevice::ReadOnly)
                    ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex().toStdString()
                    : std::string("none"));
        }
        return sums;
    };
    // The meridian typed over the field's text and fitted.
    auto fitOn = [&](const char* meridian) {
        TypeMeridian(d, meridian);
        ShowTab(d->ui.tabWidget, 1);
        QTest::mouseClick(d->ui.pushButton_run, Qt::LeftButton);
    };
    // "Трансформировать"; the message it ends with.
    auto transform = [&] { return TransformInto(b, d, out); };
    const QString refused = QString(
        "Трансформирование не выполнено,ошибка! \nневерный осевой меридиан 30 в файле привязки %1: "
        "нужен осевой меридиан шестиградусной зоны (3, 9, 15 ... 357, например 27, 33 или 39); "
        "рассчитайте коэффициенты с ним заново");

    fitOn("30");
    ASSERT_TRUE(QFile::exists(itc));
    ASSERT_TRUE(QFile::copy(itc, old));
    EXPECT_EQ(transform(), refused.arg(itc).toStdString());
    EXPECT_EQ(files(), std::vector<std::string>(3, "none"));

    fitOn("33");
    EXPECT_EQ(transform(), "Трансформирование выполнено ");
    const std::vector<double> tfw = WorldFile(written[2]);
    ASSERT_EQ(tfw.size(), 6u);
    EXPECT_EQ(std::floor(tfw[4] / 1e6), 6.0) << "zone 6 in the world file: " << tfw[4];
    const std::vector<std::string> done = files();

    // The file written on 30 loads as before, and is refused in its turn.
    b.script->names = {old};
    QTest::mouseClick(d->ui.pushButton_Load, Qt::LeftButton);
    EXPECT_EQ(d->ui.table_Point_2->rowCount(), 4);
    EXPECT_EQ(d->ui.table_Point->rowCount(), 1);
    EXPECT_EQ(d->ui.OS_m->text(), QString("30"));
    EXPECT_EQ(transform(), refused.arg(old).toStdString());
    EXPECT_EQ(files(), done) << "the files of the last transformation were rewritten";
}

// "Трансформировать" of a bound scan into a name beside which the world file and reference
// block of another raster lie in capitals (a folder copied from Windows): one question
// names both; "Нет" writes nothing at all, "Да" writes the image and replaces both where
// they lie, adding no file of another spelling. Before, they stayed beside a world file
// of the new name, and one of them was replaced with no question wherever the case agreed.
TEST(RasterBindFlow, TransformAsksAboutTheFilesItReplaces) {
    TestApp();
    Bench b;
    QPointer<QAddRepPoint> d = b.FittedOverSheet();
    ASSERT_TRUE(d);

    const QString itt = b.dir.filePath("scan/TN3629.ITT"), tfw = b.dir.filePath("scan/TN3629.TFW");
    const QByteArray oldItt(512, '\x07'), oldTfw(36, '1');
    for (const auto& [file, bytes] : {std::pair{itt, oldItt}, std::pair{tfw, oldTfw}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString out = b.dir.filePath("scan/TN3629.bmp");
    ShowTab(d->ui.tabWidget, 2);
    d->ui.lineE_FileNameMap->setFocus();
    QTest::keyClicks(d->ui.lineE_FileNameMap, out);
    auto bytesOf = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Да" : "Нет");
        b.script->shown.clear();
        b.script->answers = {replace};
        QTest::mouseClick(d->ui.pushButton_transf, Qt::LeftButton);
        ASSERT_FALSE(b.script->shown.empty());
        EXPECT_EQ(b.script->shown[0].icon, TUserPrompter::Icon::Question);
        EXPECT_EQ(b.script->shown[0].text,
                  QString("Файлы уже существуют:\n%1\n%2\nЗаменить их?").arg(itt, tfw));
        EXPECT_FALSE(QFile::exists(b.dir.filePath("scan/TN3629.itt")) ||
                     QFile::exists(b.dir.filePath("scan/TN3629.tfw")))
            << "no file of another spelling";
        if (!replace) {
            EXPECT_EQ(b.script->shown.size(), 1u) << Shown(*b.script).toStdString();
            EXPECT_FALSE(QFile::exists(out));
            EXPECT_EQ(bytesOf(itt), oldItt);
            EXPECT_EQ(bytesOf(tfw), oldTfw);
            continue;
        }
        EXPECT_EQ(b.script->shown.back().text, QString("Трансформирование выполнено "));
        EXPECT_TRUE(QFile::exists(out));
        const TRepPointBlock block = ReadReferenceBlock(itt);
        EXPECT_GT(block.PointCount, 0) << "the new block";
        EXPECT_EQ(bytesOf(tfw), WorldFileText(block.CoefLin)) << "its world file";
    }
}

// "Трансформировать" of a bound scan into a name whose image, world file and reference
// block lie in the folder, the name typed into Qt's save dialog of the output's button:
// one question names the three; "Нет" leaves the dialog open for another name, "Да" takes
// it, and the transformation asks nothing more about them and replaces them. Before, Qt
// asked about the image, and "Трансформировать" asked again about all three.
TEST(RasterBindFlow, TransformAsksOnceAboutTheFilesItReplaces) {
    using namespace typednames;
    TestApp();
    Bench b;
    QPointer<QAddRepPoint> d = b.FittedOverSheet();
    ASSERT_TRUE(d);
    // The dialog's own boxes and Qt's file dialog, as the program shows them.
    d->SetPrompter(nullptr);

    const QString out = b.dir.filePath("scan/TN3629.tif"), itt = b.dir.filePath("scan/TN3629.itt"),
                  tfw = b.dir.filePath("scan/TN3629.tfw");
    auto bytesOf = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const std::vector<std::pair<QString, QByteArray>> old = {
        {out, "the old image"}, {itt, QByteArray(512, '\x07')}, {tfw, QByteArray(36, '1')}};
    for (const auto& [file, bytes] : old) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString question = QString("Файлы уже существуют:\n%1\n%2\n%3\nЗаменить их?").arg(out, itt, tfw);

    ShowTab(d->ui.tabWidget, 2);
    TypedFileNames choice({TypeName(out), PressButton(QStringLiteral("Нет")), TypeName(out),
                           PressButton(QStringLiteral("Да"))});
    QTest::mouseClick(d->ui.pushButton_File, Qt::LeftButton);
    EXPECT_TRUE(choice.Done()) << choice.unexpected.join('|').toStdString();
    EXPECT_EQ(choice.boxes, QStringList({question, question}));
    EXPECT_EQ(choice.dialogTitles.size(), 2) << "the dialog stays after Нет";
    EXPECT_EQ(choice.unexpected, QStringList());
    EXPECT_EQ(d->ui.lineE_FileNameMap->text(), out);
    for (const auto& [file, bytes] : old) EXPECT_EQ(bytesOf(file), bytes) << "nothing written yet";

    TypedFileNames transform({PressButton(QStringLiteral("OK"))});
    QTest::mouseClick(d->ui.pushButton_transf, Qt::LeftButton);
    EXPECT_TRUE(transform.Done()) << transform.unexpected.join('|').toStdString();
    EXPECT_EQ(transform.unexpected, QStringList()) << "no second question";
    EXPECT_EQ(transform.boxes, QStringList({QString("Трансформирование выполнено ")}));
    for (const auto& [file, bytes] : old)
        EXPECT_NE(bytesOf(file), bytes) << file.toStdString() << " replaced";
    const TRepPointBlock block = ReadReferenceBlock(itt);
    EXPECT_GT(block.PointCount, 0) << "the new block";
    EXPECT_EQ(bytesOf(tfw), WorldFileText(block.CoefLin)) << "its world file";
}

// "Трансформировать" of a bound scan before "Рассчитать коэффициенты", into a name beside
// which files of the output lie: no reference file has been written, and that is said
// at once, with no question about the files, which stay as they were. Before, the user
// was asked to replace them, and then told the reference file does not read.
TEST(RasterBindFlow, TransformBeforeTheFitSaysWhatIsMissingBeforeAsking) {
    TestApp();
    Bench b;
    MapChild* map = nullptr;
    QPointer<QAddRepPoint> d = b.w ? b.BindOver(b.sheet, map) : nullptr;
    ASSERT_TRUE(d);
    b.PickSheet(d, map, kSouth, kNorth, kWest);
    const QString itc = b.dir.filePath("scan/N3629_scan.itc");
    ASSERT_FALSE(QFile::exists(itc));
    const QString out = b.dir.filePath("scan/TN3629.tif"), tfw = b.dir.filePath("scan/TN3629.tfw");
    for (const QString& file : {out, tfw}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own");
    }
    ShowTab(d->ui.tabWidget, 2);
    d->ui.lineE_FileNameMap->setFocus();
    QTest::keyClicks(d->ui.lineE_FileNameMap, out);
    ASSERT_TRUE(d->ui.pushButton_transf->isEnabled());
    b.script->shown.clear();
    b.script->answers = {true};
    QTest::mouseClick(d->ui.pushButton_transf, Qt::LeftButton);
    ASSERT_EQ(b.script->shown.size(), 1u) << Shown(*b.script).toStdString();
    EXPECT_EQ(b.script->shown[0].icon, TUserPrompter::Icon::Warning);
    EXPECT_EQ(b.script->shown[0].text,
              QString("Трансформирование не выполнено,ошибка! \nне читается файл привязки %1").arg(itc));
    for (const QString& file : {out, tfw}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("the user's own")) << file.toStdString();
    }
    EXPECT_FALSE(QFile::exists(b.dir.filePath("scan/TN3629.itt")));
}

// In a window whose maps lie in two zones the transfer cross stands where the main map
// draws the pixel's place.
TEST(RasterBindFlow, TransferMarkerInTheMainMapsZone) {
    TestApp();
    Bench b;
    ASSERT_TRUE(b.w);
    Brevane& w = *b.w;
    const QString maps = b.dir.filePath("maps");
    // A region of a zone-6 sheet, and a zone-7 sheet east of it added to its window.
    const fixtures::F20SSheetSpec west = SheetSpec(maps, "W6");
    fixtures::WriteF20SSheet(west);
    const QString rag = maps + "/region.rag";
    fixtures::WriteRegionPassport(apptest::Std(rag), {west});
    const QString east =
        QString::fromStdString(fixtures::WriteF20SSheet(SheetSpec(maps, "E7", 36.0, 39.0)).Passport);
    ASSERT_TRUE(apptest::LoadMap(w, rag));
    MapChild* map = w.activeMapChild();
    ASSERT_TRUE(map);
    {
        apptest::FileDialogAnswers answers({east});
        w.addMap();
        ASSERT_TRUE(apptest::SpinUntil([&] { return w.loadThread == nullptr && map->adminMaps->Count() == 2; }, 60000));
    }
    const TParamMap* main = map->adminMaps->GetMainParamMap();
    const auto* active = dynamic_cast<const TMap*>(map->adminMaps->GetActiveVectorMap());
    ASSERT_TRUE(main && active && active->Param);
    ASSERT_NEAR(main->AxialMeridian * kRad, 33.0, 1e-9);
    ASSERT_NEAR(active->Param->AxialMeridian * kRad, 39.0, 1e-9) << "the active map lies in zone 7";
    ASSERT_EQ(w.mapFileName, rag);

    // The scan's converter: its corners a tenth of a degree apart inside the zone-6 sheet.
    ASSERT_TRUE(b.OpenScan());
    const QString itc = b.dir.filePath("scan/N3629_scan.itc");
    WriteFittedReference(itc, 300, 360, 32.2, 32.3, kMeridian, 54.9, 54.8);
    auto converter = std::make_shared<QCoor_Pr>(itc);
    ASSERT_EQ(converter->ReadRefFile(), 1);
    b.raster->coorPr = converter;

    // "Динамический маркер" in the raster window, then a press on the scan.
    w.mdiArea->setActiveSubWindow(w.FindMapWindow(b.scan));
    w.ui.dynamicMarkAct->setChecked(true);
    w.markerslot();
    ASSERT_EQ(map->markerMode, 3);
    QSignalSpy sent(b.raster, &MapChild::SendPointTransf);
    ClickScene(b.raster, PixelScene(b.raster, QPointF(150, 180)));
    ASSERT_EQ(sent.count(), 1);
    const QPointF pixel = sent.at(0).at(1).toPointF();
    const double in[2] = {pixel.x(), pixel.y()};
    double lonLat[2] = {0, 0};
    converter->PixelToGeo(in, lonLat);
    EXPECT_NEAR(lonLat[0], 32.25, 0.01);
    EXPECT_NEAR(lonLat[1], 54.85, 0.01);

    // Where the region's sheet lies: its plane is that of the meridian 33.
    double e = 0, n = 0, sx = 0, sy = 0;
    GeoToGauss(lonLat[1] / kRad, lonLat[0] / kRad, kMeridian / kRad, e, n, 1, 1);
    map->MapToScene(e, n, &sx, &sy);
    ASSERT_TRUE(map->markerItem);
    EXPECT_NEAR(map->markerItem->pos().x(), sx, 0.5);
    EXPECT_NEAR(map->markerItem->pos().y(), sy, 0.5);
    EXPECT_NE(w.statusField2->text(), QString("За пределами карты"));
}

}  // namespace test_rasterbindflow_cases
