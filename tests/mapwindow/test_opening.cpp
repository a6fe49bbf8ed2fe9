// Opening further maps and matrices into a map window (user maps, a map loaded over a
// region, relief and terrain matrices), the cursor read-out and the coordinate pick-up
// window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "fixtures/matrixfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/qcopykoord.h"
#include "mapwindowtest.h"
#include "model/errortext.h"
#include "model/tf20map.h"
#include "model/tmtr.h"
#include "model/tparammap.h"
#include "model/tresfstore.h"

namespace test_opening_cases {

namespace {

using mwtest::Window;

// The store is built once, on the first call, and shared by later callers, because the folder and
// the store are function-local statics. The folder is declared first, so at exit it is destroyed
// after the store that was loaded from its files. Callers borrow the pointer and must not delete
// it.
TResFStore* ClassifierStore() {
    static fixtures::ScratchDir dir("opening_classifier");
    static std::unique_ptr<TResFStore> store = [] {
        const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path());
        auto s = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
        // These checks must be EXPECT: a fatal ASSERT leaves with a plain return, which does not
        // compile in a lambda that returns the store. A failed load is reported and the store is
        // still handed out.
        EXPECT_GE(s->LoadMain(), 0);
        EXPECT_GE(s->LoadOtoTexts(), 0);
        EXPECT_GE(s->LoadOtoLibs(), 0);
        return s;
    }();
    return store.get();
}

// A window showing a 10 km memory map in the zone of the sample sheets.
struct MapWindow : Window {
    MapWindow() {
        auto map = mwtest::MakeMap(0, 0, 10000, 10000);
        map->Param->AxialMeridian = fixtures::F20SSheetSpec().AxialMeridian;
        // Taken before release() empties the smart pointer.
        main = map.get();
        EXPECT_EQ(mwtest::Show(*view, map.release()), 1);
    }
    // Borrowed, for comparing identity and flags after further maps are opened.
    TF20Map* main = nullptr;
};

// Writes a user map file set of the sample sheet; returns its passport path.
QString UserMapFile(const std::string& folder, const std::string& base, const std::string& suffix,
                    bool upper = false, bool empty = false) {
    // Every file set starts from the same sample spec at 0, 0, so the sets differ only in what is
    // changed below. The base name keeps them apart in one folder.
    fixtures::F20SSheetSpec spec = fixtures::SampleSheet(folder, base, 0, 0);
    spec.Suffix = suffix;
    spec.UpperCaseExtension = upper;
    if (empty) spec.Objects.clear();
    return QString::fromStdString(fixtures::WriteF20SSheet(spec).Passport);
}

}  // namespace

// The steps run in order on one window, so each row sees the maps added by the rows above it.
TEST(OpenUserMap, KindsDuplicatesAndFailures) {
    fixtures::ScratchDir dir("opening_usermaps");
    MapWindow w;
    const QString tac = UserMapFile(dir.Path(), "tac", "pc");
    const QString data = UserMapFile(dir.Path(), "dat", "vc");
    const QString caps = UserMapFile(dir.Path(), "caps", "pc", true);
    const QString sheet = UserMapFile(dir.Path(), "sheet", "06");
    const QString hollow = UserMapFile(dir.Path(), "hollow", "pc", false, true);

    Window bare;
    // The file itself is good, as the first step below opens it; the error comes from the window
    // having no main map.
    EXPECT_EQ(bare.view->OpenUserMap(tac, ClassifierStore(), nullptr), kErrNoMainMap);

    // The order of rows matters: the two repeats fail only because the row before each has already
    // added that file. In a success row the code is unused, in a failure row the type is.
    struct Step {
        const char* name;
        QString file;
        int type;  // of the map added; 0 nothing added
        bool failure;
        int code;  // expected when failure
    } steps[] = {
        {"tactical user map", tac, kObjUserMap, false, 0},
        {"the same one again", tac, 0, true, kErrMapLoaded},
        {"user data map", data, kObjVectorMap, false, 0},
        {"the same user data map again", data, 0, true, kErrMapLoaded},
        {"upper-case suffix", caps, kObjUserMap, false, 0},
        {"a sheet is no user map", sheet, 0, true, kErrOpenFile},
        // The reader takes a file without object records for a failed read.
        {"a file without objects", hollow, 0, true, kErrReadFile},
        {"files that are not there", QString::fromStdString(dir.Path()) + "/none.ppc", 0, true, kErrOpenRecords},
    };
    for (const auto& s : steps) {
        // The count before the call serves twice: a failure must leave it unchanged, and after a
        // success it is the index of the new last map.
        const int before = w.view->adminMaps->Count();
        const int rc = w.view->OpenUserMap(s.file, ClassifierStore(), nullptr);
        if (s.failure) {
            EXPECT_EQ(rc, s.code) << s.name;
            EXPECT_EQ(w.view->adminMaps->Count(), before) << s.name;
            continue;
        }
        EXPECT_GT(rc, 0) << s.name;
        // This must be fatal, since GetMap(before) below needs the map to be there.
        ASSERT_EQ(w.view->adminMaps->Count(), before + 1) << s.name;
        auto* added = dynamic_cast<TF20Map*>(w.view->adminMaps->GetMap(before));
        ASSERT_NE(added, nullptr) << s.name;
        EXPECT_EQ(added->Type, s.type) << s.name;
        EXPECT_TRUE(added->IsMemoryOnly()) << s.name;
        EXPECT_EQ(w.view->adminMaps->GetActiveMap(), added) << s.name;
        // Masking both flags and comparing with one checks two things at once: the new map is
        // active and it is not the main map.
        EXPECT_EQ(added->Param->Flags & (kParamActiveMap | kParamMainMap), kParamActiveMap) << s.name;
        // Opening a user map moves the active flag away from the main map, which nevertheless
        // stays the main map.
        EXPECT_FALSE(w.main->Param->Flags & kParamActiveMap) << s.name;
        EXPECT_EQ(w.view->adminMaps->GetMainMap(), w.main) << s.name;
    }
}

TEST(AddLoadedMap, NeedsAnActiveRegion) {
    MapWindow w;
    auto loaded = mwtest::MakeMap(0, 0, 5000, 5000);
    mwtest::DialogCloser closer;
    // The active map here is an ordinary map, not a region, so the call is refused. The pointer is
    // passed with get() and the test keeps ownership; the successful call in the next test passes
    // it with release().
    EXPECT_EQ(w.view->AddLoadedMap("x.p06", loaded.get(), nullptr), kErrOpenFile);
    EXPECT_TRUE(closer.seen);
    EXPECT_EQ(closer.seenTitle, QString::fromUtf8("Ошибка"));
    EXPECT_EQ(closer.seenText, QString::fromUtf8("Не выполнено\n,Установите активной топокарту!"));
    // Only the window's own main map is counted, so the refused map was not inserted.
    EXPECT_EQ(w.view->adminMaps->Count(), 1);
}

TEST(AddLoadedMap, SheetGoesOverTheHiddenRegion) {
    Window w;
    auto region = mwtest::MakeRegion({TRectD(0, 0, 10000, 10000), TRectD(10000, 0, 20000, 10000)}, 100000);
    TReg* reg = region.get();
    ASSERT_EQ(mwtest::Show(*w.view, region.release()), 1);
    // The sheet lies inside the region's first rectangle: 2000 to 6000 on both axes, within 0 to
    // 10000.
    auto loaded = mwtest::MakeMap(2000, 2000, 6000, 6000, 25000);
    TF20Map* sheet = loaded.get();
    ASSERT_EQ(w.view->AddLoadedMap("x.p06", loaded.release(), nullptr), 1);
    EXPECT_EQ(w.view->adminMaps->GetActiveMap(), sheet);
    EXPECT_EQ(reg->Visible, 0);
    // Hiding the region does not cost it its role: it remains the main map while the sheet over it
    // becomes the active one.
    EXPECT_EQ(w.view->adminMaps->GetMainMap(), reg);
    EXPECT_FALSE(sheet->Param->Flags & kParamMainMap);
}

TEST(LoadMatrices, ReliefBySuffixMissingFilesAndClosing) {
    fixtures::ScratchDir dir("opening_matrices");
    const QString root = QString::fromStdString(dir.Path());
    // The folder must exist before the loop below writes t.mvm into it.
    QDir(root).mkdir("x_mvr");
    MatrixFixture m;
    m.SetGrid(4, 4, 100, 0, 400);
    m.Fill([](int r, int c) { return 100.0 + r + c; });
    for (const char* name : {"a.mvr", "b.mvr", "x_mvr/t.mvm", "broken.mvr"})
        ASSERT_TRUE(WriteMatrixFile((root + "/" + name).toStdString(), m));
    // The loop has just written a valid matrix under this name. Ten zero bytes replace it, so the
    // file exists but cannot be opened as a matrix.
    fixtures::WriteAll((root + "/broken.mvr").toStdString(), std::vector<unsigned char>(10, 0));

    Window w;
    // An empty list is an error, not a call that does nothing.
    EXPECT_EQ(w.view->LoadMatrices({}), kErrOpenFile);
    // A missing file stops the list; those before stay.
    EXPECT_EQ(w.view->LoadMatrices({root + "/a.mvr", root + "/c.mvm", root + "/b.mvr"}), kErrReadFile);
    // b.mvr stood after the missing file in the list, so it was not reached.
    EXPECT_EQ(w.view->GetMatrixNames(), QStringList{root + "/a.mvr"});
    // A terrain matrix in a folder whose name ends in mvr is not a relief matrix; a
    // file that does not open is skipped.
    EXPECT_EQ(w.view->LoadMatrices({root + "/x_mvr/t.mvm", "", root + "/broken.mvr", root + "/b.mvr"}), 1);
    // The relief matrices are a.mvr, kept from the earlier call, and b.mvr. The empty name and the
    // broken file add nothing, yet the call returns 1.
    EXPECT_EQ(w.view->reliefMatrices.size(), 2);
    EXPECT_EQ(w.view->otherMatrices.size(), 1);
    // Relief matrices are named before the others, although t.mvm was loaded ahead of b.mvr.
    EXPECT_EQ(w.view->GetMatrixNames(), (QStringList{root + "/a.mvr", root + "/b.mvr", root + "/x_mvr/t.mvm"}));
    EXPECT_EQ(w.view->readoutMatrix, w.view->reliefMatrices.first());

    // The spy is set up after the loads above, so it counts only what AddMatrices sends.
    QSignalSpy status(w.view.get(), &MapChild::SendStatusBar);
    w.view->AddMatrices({root + "/none.mvr"});
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status[0][0].toString(), QString::fromUtf8("Матрица не загружена"));
    EXPECT_EQ(status[0][1].toInt(), 0);

    w.view->CloseAllMatrices();
    EXPECT_TRUE(w.view->GetMatrixNames().isEmpty());
    // The read-out pointer referred to one of the closed matrices, so it has to be cleared with
    // them.
    EXPECT_EQ(w.view->readoutMatrix, nullptr);
}

TEST(ReportKoordinates, FieldsAndListenersByMapAndSystem) {
    Window empty;
    QSignalSpy none(empty.view.get(), &MapChild::SendStatusBar);
    empty.view->ReportKoordinates(QPointF(10, 10), ModeCoord::GeoSK42, true);
    // Without a map there is no message at all, even with the listeners' argument set to true.
    EXPECT_EQ(none.size(), 0);

    // A Gauss-Kruger map in zone 7 (axial meridian 39 degrees) around 55 N.
    Window w;
    auto map = mwtest::MakeMap(7400000, 6090000, 7410000, 6100000);
    // Dividing by the degrees in one radian gives the meridian in radians, about 0.681 for 39
    // degrees.
    map->Param->AxialMeridian = 39.0 / 57.29577951308238;
    map->Param->Ellipsoid = 1;
    map->Frame.X0 = -7000000;  // plain easting from the zoned one
    ASSERT_EQ(mwtest::Show(*w.view, map.release()), 1);
    const QPointF p(100, 100);

    QSignalSpy status(w.view.get(), &MapChild::SendStatusBar);
    QSignalSpy sent(w.view.get(), &MapChild::SendKoordinates);
    // With false as the last argument only the status bar is written, X to field 1 and Y to field
    // 2; SendKoordinates stays silent.
    w.view->ReportKoordinates(p, ModeCoord::MapOwn, false);
    ASSERT_EQ(status.size(), 2);
    EXPECT_TRUE(status[0][0].toString().startsWith("X= 74")) << status[0][0].toString().toStdString();
    EXPECT_EQ(status[0][1].toInt(), 1);
    EXPECT_TRUE(status[1][0].toString().startsWith("Y= 6")) << status[1][0].toString().toStdString();
    EXPECT_EQ(status[1][1].toInt(), 2);
    EXPECT_EQ(sent.size(), 0);

    // The same point read in SK-42 on an SK-42 map and after calling the map WGS-84:
    // the read-out moves by the datum shift, about 100 m here.
    w.view->ReportKoordinates(p, ModeCoord::GaussSK42, true);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][2].toInt(), 6);
    // Entries 0 and 1 of the status spy belong to the first call, so this call's X and Y are
    // entries 2 and 3. Listeners get the same texts as the status bar.
    EXPECT_EQ(sent[0][0].toString(), status[2][0].toString());
    EXPECT_EQ(sent[0][1].toString(), status[3][0].toString());
    // Drops the three characters of a prefix such as "X= " and the last two characters, leaving
    // the number. A text that does not parse gives 0.
    auto metres = [](const QString& text) { return text.mid(3).chopped(2).toDouble(); };
    w.view->refEllipsoid = 9;
    w.view->ReportKoordinates(p, ModeCoord::GaussSK42, true);
    const double moved = std::hypot(metres(sent[1][0].toString()) - metres(sent[0][0].toString()),
                                    metres(sent[1][1].toString()) - metres(sent[0][1].toString()));
    // Without a datum shift the distance would be 0. The upper bound catches a jump far beyond the
    // expected 100 m or so.
    EXPECT_GT(moved, 50.0);
    EXPECT_LT(moved, 300.0);

    // Codes outside 1 to 10 read as map coordinates and are sent as they came.
    w.view->ReportKoordinates(p, ModeCoord(42), true);
    EXPECT_EQ(sent[2][2].toInt(), 42);
    EXPECT_TRUE(sent[2][0].toString().startsWith("X= ")) << sent[2][0].toString().toStdString();
}

TEST(CopyKoord, ShowsTheSystemAndCopiesTheTexts) {
    Window w;
    QSignalSpy closed(w.view.get(), &MapChild::CopyKoordWClosed);
    w.view->copyKoordinate();
    // Each call makes a new window and copyDialog holds the latest one. QPointer turns null when
    // its window is deleted, which the end of the test relies on.
    QPointer<QCopyKoord> first = w.view->copyDialog;
    w.view->copyKoordinate();
    QPointer<QCopyKoord> second = w.view->copyDialog;
    ASSERT_TRUE(first && second);
    ASSERT_NE(first.data(), second.data());
    EXPECT_EQ(first->windowTitle(), QString::fromUtf8("Съем координат"));
    EXPECT_EQ(first->size(), QSize(275, 114));
    EXPECT_TRUE(first->ui.koordLabel->text().isEmpty());

    // Before a point: three blanks.
    first->copyKoord();
    EXPECT_EQ(QApplication::clipboard()->text(), "   ");

    // Systems without a name of their own give a single blank, not an empty text.
    struct Case {
        int system;
        const char* name;
    } cases[] = {
        {1, "карты"},
        {3, "Геодезическая (CK-42)"},
        {4, "Геодезическая (WGS-84)"},
        {6, "Прямоугольная Гаусса-Крюгера (CK-42)"},
        {10, "UTM (WGS84)"},
        {5, " "},
        {8, " "},
        {2, " "},
    };
    for (const auto& c : cases) {
        // The signal is emitted directly, so no map is needed. Both open windows must follow it,
        // not just the latest.
        emit w.view->SendKoordinates(QString::fromUtf8("B= 55° 45' 0.00''"), QString::fromUtf8("L= 37° 36' 0.00''"),
                                     c.system);
        for (QCopyKoord* d : {first.data(), second.data()}) {
            EXPECT_EQ(d->ui.koordLabel->text(), QString::fromUtf8(c.name)) << c.system;
            EXPECT_TRUE(d->ui.koordEditLine->isReadOnly());
        }
        second->copyKoord();
        EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("B= 55° 45' 0.00'' L= 37° 36' 0.00''"));
    }
    // The Latin C and K of "CK-42".
    EXPECT_EQ(QCopyKoord::SystemName(3).mid(15, 2), QString("CK"));

    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->close());
    // Closing does not delete the window at once. The loop turns until the zero timer quits it,
    // then the deferred deletions are delivered explicitly, and only after that can the pointer be
    // expected to be null.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // One signal for one closed window; the second is still open.
    EXPECT_EQ(closed.size(), 1);
}

}  // namespace test_opening_cases
