// The workspace of the main window on the offscreen platform: saving open map and
// document windows, restoring them in a second main window from the saved images, the
// failures that must not stop a save or a restore, and the auto-save period.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <functional>

#include "app/brevane.h"
#include "app/startup.h"
#include "app/workspacefile.h"
#include "documents/documentinput.h"
#include "documents/mypixmapitem.h"
#include "documents/mytextitem.h"
#include "documents/textchild.h"
#include "editengine/tmapeditor.h"
#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "fixtures/matrixfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/mythreadloadw.h"
#include "model/tmap.h"
#include "model/tmapstyle.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tsethold.h"
#include "model/tvobj.h"
#include "scrollbarclicks.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

#include "appworld.h"
#include "desk.h"

namespace test_workspace_cases {

namespace {

using apptest::SpinUntil;
using apptest::Std;

// Answers every message box that comes up while it lives, keeping the texts.
struct BoxAnswerer {
    // Texts in the order the boxes came up, so a test can check both how many there were and which
    // came first.
    QStringList texts;
    QTimer timer;
    BoxAnswerer() {
        // The connection has no context object and captures this. The timer is a member, so the
        // connection ends with the answerer and no tick can reach a destroyed object.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // A message box run modally spins its own event loop, and the timer keeps firing
            // inside that loop. This is how the box gets accepted while the code that opened it is
            // still waiting. Modal widgets of other types are left alone.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        timer.start(20);
    }
};

// A program folder with its classifier, a user folder, and maps on disk: two regions
// named reg1 in different folders and a single sheet.
struct World : apptest::AppWorld {
    // Full paths of what the constructor writes: the passports of two regions and of one sheet,
    // and a text file.
    QString regionA, regionB, sheet, docFile;

    // Both regions have the base name reg1, so their saved lists and images would collide in the
    // one user folder unless the save tells them apart. The shift of 0.25 puts the second region
    // at another longitude.
    World() {
        regionA = WriteRegion("maps/a", 0.0);
        regionB = WriteRegion("maps/b", 0.25);
        QDir().mkpath(dir.filePath("maps/c"));
        const auto s = fixtures::SampleSheet(Std(dir.filePath("maps/c")), "N3701", 0, 0, 55.0, 38.0);
        sheet = QString::fromStdString(fixtures::WriteF20SSheet(s).Passport);
        docFile = dir.filePath("notes.txt");
        QFile f(docFile);
        if (f.open(QIODevice::WriteOnly)) f.write("first line\n");
    }

    QString WriteRegion(const QString& sub, double lonShift) {
        const QString folder = dir.filePath(sub);
        return apptest::WriteTwoSheetRegion(folder, folder + "/reg1.rag", lonShift);
    }

    // The program's own settings, which hold keys such as NameMtr and Mtr/0. They are kept apart
    // from UserSaveParam.ini in the user folder, which describes the windows.
    QString SettingsPath() const { return SettingsPathFor(folders.appDir, "UnName"); }
    // The path is cleaned because the tests compare it as text with the paths stored in the
    // workspace files.
    QString UserFile(const QString& name) const { return QDir::cleanPath(folders.userDir + "/" + name); }

    // Each call starts another main window on the same folders, so a second call stands for the
    // next start of the program. Declare the window after the World, so that it is destroyed
    // before the folders it works in.
    std::unique_ptr<Brevane> Window() { return StartWindow(); }
};

using apptest::OpenMap;

// Loads the file into a new document window and names the window by the file's canonical path,
// which the restore tests compare. When loading fails the result is null, but the created window
// is not removed here.
TextChild* OpenDocument(Brevane& w, const QString& file) {
    TextChild* doc = w.CreateTextChild();
    if (!doc->LoadFile(file)) return nullptr;
    doc->setAccessibleName(QFileInfo(file).canonicalFilePath());
    doc->show();
    return doc;
}

// Creation order does not change when another window is activated, so index i here corresponds to
// the group ChildWindow/child<i> in the workspace file as long as every window came back.
QList<QWidget*> Widgets(Brevane& w) {
    QList<QWidget*> out;
    for (QMdiSubWindow* sub : w.mdiArea->subWindowList(QMdiArea::CreationOrder)) out << sub->widget();
    return out;
}

// What a restored map window must show again.
struct SavedView {
    QString name;
    // Both rectangles come from the main map's parameters and are compared corner by corner.
    TRectD visible, offset;
    double pixelsPerUnit = 0;
    uint8_t opacity = 0;
    uint8_t visibleByte = 1;
    double navScale = 0;
    QPoint scroll;
};

// Reads the view from the main map, its parameters and the scroll bars. The window must already
// hold a main map, since the pointers are used without a check. Take the view after the last
// change and before the window is closed.
SavedView ViewOf(MapChild* child) {
    SavedView v;
    TObj* main = child->adminMaps->GetMainMap();
    TParamMap* p = QAdminMaps::GetParamMap(main);
    v.name = child->accessibleName();
    v.visible = p->VisibleRect;
    v.offset = p->OffsetRect;
    v.pixelsPerUnit = p->PixelsPerUnit;
    // The style is a member object in a region but a pointer in a sheet, so Type decides which
    // cast is valid before the opacity is read.
    v.opacity = main->Type == kObjRegion ? static_cast<TReg*>(main)->Style.Opacity()
                                         : static_cast<TMap*>(main)->Style->Opacity();
    v.visibleByte = main->Visible;
    v.navScale = child->adminMaps->navScale;
    v.scroll = QPoint(child->horizontalScrollBar()->value(), child->verticalScrollBar()->value());
    return v;
}

void ExpectSameView(const SavedView& a, const SavedView& b) {
    SCOPED_TRACE(a.name.toStdString());
    EXPECT_EQ(a.name, b.name);
    // Only the first element spells out std::pair. The type of the whole list is deduced from it,
    // and the other braces convert to that type, so the first one must keep its explicit type.
    for (auto [x, y] : {std::pair{a.visible.x1, b.visible.x1},
                        {a.visible.y1, b.visible.y1},
                        {a.visible.x2, b.visible.x2},
                        {a.visible.y2, b.visible.y2},
                        {a.offset.x1, b.offset.x1},
                        {a.offset.y1, b.offset.y1},
                        {a.offset.x2, b.offset.x2},
                        {a.offset.y2, b.offset.y2}})
        EXPECT_DOUBLE_EQ(x, y);
    // The scale gets a relative tolerance: for 0.5 pixels per unit the two values may differ by
    // 5e-10. The rectangles above must agree to within a few units in the last place.
    EXPECT_NEAR(a.pixelsPerUnit, b.pixelsPerUnit, 1e-9 * a.pixelsPerUnit);
    EXPECT_EQ(a.opacity, b.opacity);
    EXPECT_EQ(a.visibleByte, b.visibleByte);
    EXPECT_DOUBLE_EQ(a.navScale, b.navScale);
    EXPECT_EQ(a.scroll, b.scroll);
}

// Starts the restore as a program start does and pumps events until it ends. The function returns
// void because ASSERT_TRUE can only be used in such a function.
void Restore(Brevane& w) {
    w.readMapSettings();
    // Both conditions are needed: the restore must have run through its windows and the thread
    // loading a map must be gone. Reading the views earlier could catch a window that is still
    // being filled.
    ASSERT_TRUE(SpinUntil([&] { return !w.IsRestoringWorkspace() && w.loadThread == nullptr; }));
    // One more pass delivers events that the last step of the restore left in the queue, before
    // the caller looks at the windows.
    QCoreApplication::processEvents();
}

TEST(Workspace, SavesAndRestoresMapAndDocumentWindows) {
    TestApp();
    World world;
    std::vector<SavedView> saved;
    {
        // The inner block destroys the first main window before the second is started, so whatever
        // the second one shows must come from the files.
        auto w = world.Window();
        ASSERT_NE(w, nullptr);
        MapChild* a = OpenMap(*w, world.regionA);
        // The document is opened between the maps on purpose. The windows become child0 (region
        // A), child1 (document), child2 (region B) and child3 (sheet), which shows that the
        // numbering is shared by both kinds.
        TextChild* doc = OpenDocument(*w, world.docFile);
        MapChild* b = OpenMap(*w, world.regionB);
        MapChild* s = OpenMap(*w, world.sheet);
        ASSERT_TRUE(a && b && s && doc);
        // Views that differ from a fresh opening.
        static_cast<TReg*>(a->adminMaps->GetMainMap())->Style.Opacity() = 100;
        a->adminMaps->GetMainMap()->Visible = 0;
        b->adminMaps->navScale = 0.125;
        // The two bars get different fractions of their ranges, a half and a third, so that each
        // direction is checked with a position of its own.
        b->horizontalScrollBar()->setValue(b->horizontalScrollBar()->maximum() / 2);
        b->verticalScrollBar()->setValue(b->verticalScrollBar()->maximum() / 3);
        // Appending marks the document as changed, and that is what makes the save write it back
        // to its file.
        doc->append("second line");
        // Region B is neither the first nor the last window opened, so finding it active after the
        // restore cannot be an effect of creation order.
        w->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(b->parentWidget()));
        w->ui.navigatorAct->setChecked(true);
        w->ui.objectEditorAct->setChecked(true);
        QSettings(world.SettingsPath(), QSettings::IniFormat).setValue("NameMap", "NoMap");
        // The views are taken once all the changes above are made. They are kept in the order a,
        // b, s, which the comparison after the second start relies on.
        for (MapChild* c : {a, b, s}) saved.push_back(ViewOf(c));

        // Saving is only finished once WaitWorkspaceSaved returns 1, so the files may be read
        // after that call and not before.
        w->SaveWorkspace();
        EXPECT_EQ(w->WaitWorkspaceSaved(), 1);
        // The document changed and was written back.
        QFile f(world.docFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("second line"));
    }

    // The files: one list per window, lists and images of the two reg1 apart.
    QSettings ini(world.UserFile("UserSaveParam.ini"), QSettings::IniFormat);
    EXPECT_TRUE(ini.value("Date").toString().endsWith(' '));
    EXPECT_EQ(ini.value("ChildWindow/numchild").toInt(), 4);
    EXPECT_EQ(ini.value("ChildWindow/child1/type").toString(), "doc");
    EXPECT_EQ(ini.value("ChildWindow/child3/filename").toString(), world.sheet);
    EXPECT_TRUE(ini.value("ChildWindow/child2/activ").toBool());
    EXPECT_TRUE(ini.value("ChildWindow/checkNavigator").toBool());
    EXPECT_TRUE(ini.value("Time_end").isValid());
    // All lists go to the one user folder. The first reg1 keeps the plain name and the second gets
    // the suffix _2, otherwise it would overwrite the first.
    const QString listA = ini.value("ChildWindow/child0/admin").toString();
    const QString listB = ini.value("ChildWindow/child2/admin").toString();
    EXPECT_EQ(listA, world.UserFile("reg1.adm"));
    EXPECT_EQ(listB, world.UserFile("reg1_2.adm"));
    QStringList entries;
    // A list with one map has five entries: the role main_map, the passport, the picture of the
    // window, the picture for the navigator, and the legend file. Without text or picture items
    // the last entry is "UnName".
    ASSERT_EQ(WorkspaceFile::ReadMapList(listA, &entries), 5);
    EXPECT_EQ(entries, QStringList({"main_map", world.regionA, world.UserFile("reg1_tmp.png"),
                                    world.UserFile("reg1_tmp_nav.png"), "UnName"}));
    ASSERT_EQ(WorkspaceFile::ReadMapList(listB, &entries), 5);
    // The image names follow the name of the list, not that of the map: reg1_2.adm goes with
    // reg1_2_tmp.png.
    EXPECT_EQ(entries[2], world.UserFile("reg1_2_tmp.png"));
    ASSERT_EQ(WorkspaceFile::ReadMapList(world.UserFile("N3701.adm"), &entries), 5);
    EXPECT_EQ(entries[0], "main_map");
    EXPECT_EQ(entries[1], world.sheet);
    for (const char* image : {"reg1_tmp.png", "reg1_tmp_nav.png", "reg1_2_tmp.png", "N3701_tmp.png"})
        EXPECT_FALSE(QImage(world.UserFile(image)).isNull()) << image;

    // The remembered height matrices go to every restored map window.
    MatrixFixture relief;
    // Only the names of the matrices are compared later, so a small grid with simple heights is
    // enough, and the same grid serves for both files.
    relief.SetGrid(4, 4, 100, 0.0, 400.0);
    relief.Fill([](int r, int c) { return double(r + c); });
    const QString reliefFile = world.dir.filePath("relief.mvr");
    ASSERT_TRUE(WriteMatrixFile(Std(reliefFile), relief));
    // A terrain matrix remembered after an entry left empty: the entries close up.
    const QString terrainFile = world.dir.filePath("terrain.mvm");
    ASSERT_TRUE(WriteMatrixFile(Std(terrainFile), relief));
    {
        // The settings object lives in a block of its own, so its changes are written out before
        // the second main window starts and reads them.
        QSettings s(world.SettingsPath(), QSettings::IniFormat);
        s.setValue("NameMtr", reliefFile);
        s.setValue("Mtr/MaxNum", 2);
        s.setValue("Mtr/0", "");
        s.setValue("Mtr/1", terrainFile);
    }

    // The second start: every window again, in the same order, drawn from the images.
    auto w = world.Window();
    ASSERT_NE(w, nullptr);
    Restore(*w);
    const QList<QWidget*> widgets = Widgets(*w);
    ASSERT_EQ(widgets.size(), 4);
    auto* doc = qobject_cast<TextChild*>(widgets[1]);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->toPlainText().contains("second line"));
    EXPECT_EQ(doc->accessibleName(), QFileInfo(world.docFile).canonicalFilePath());
    // Positions of the map windows among the four restored ones. Position 1 is the document, so
    // saved[1] belongs to widgets[2] and saved[2] to widgets[3].
    const int mapIndex[3] = {0, 2, 3};
    for (int i = 0; i < 3; ++i) {
        auto* child = qobject_cast<MapChild*>(widgets[mapIndex[i]]);
        ASSERT_NE(child, nullptr);
        // A count of zero shows that the window was filled from the saved pictures and no map was
        // drawn.
        EXPECT_EQ(child->renderCount, 0);
        EXPECT_EQ(child->adminMaps->Count(), 1);
        ExpectSameView(saved[i], ViewOf(child));
        // The matrix from NameMtr comes first, then the numbered Mtr entries without the empty
        // one.
        EXPECT_EQ(child->GetMatrixNames(), QStringList({reliefFile, terrainFile}));
        EXPECT_EQ(child->windowTitle(), QString::fromUtf8("Окно Карты") + (i == 2 ? world.sheet
                                                                           : i    ? world.regionB
                                                                                  : world.regionA));
    }
    EXPECT_TRUE(w->mtrRemembered);
    EXPECT_TRUE(w->ui.delMatrAct->isEnabled());
    // Two entries were stored, "" and the terrain file. After the restore the terrain file has
    // moved from Mtr/1 to Mtr/0 and MaxNum has dropped from 2 to 1.
    EXPECT_EQ(QSettings(world.SettingsPath(), QSettings::IniFormat).value("Mtr/0").toString(), terrainFile);
    EXPECT_EQ(QSettings(world.SettingsPath(), QSettings::IniFormat).value("Mtr/MaxNum").toInt(), 1);
    // The window that was active is active again, with its docks and tool bars.
    EXPECT_EQ(w->mdiArea->activeSubWindow()->widget(), widgets[2]);
    EXPECT_TRUE(w->ui.navigatorAct->isChecked());
    EXPECT_TRUE(w->ui.objectEditorAct->isChecked());
    // The layers action was not checked before the save. Finding it unchecked here shows that the
    // restore brings back the saved states and does not simply switch everything on.
    EXPECT_FALSE(w->ui.layersAct->isChecked());
}

TEST(Workspace, TextAndPictureItemsComeBackFromTheLegendFile) {
    TestApp();
    World world;
    {
        auto w = world.Window();
        ASSERT_NE(w, nullptr);
        MapChild* a = OpenMap(*w, world.regionA);
        MapChild* s = OpenMap(*w, world.sheet);
        ASSERT_TRUE(a && s);
        TDocumentInput::CreateTextItem(a, {40, 50}, QStringLiteral("Высота 210"), true);
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(QColor(1, 2, 3));
        // The picture is rotated as well as placed, so the legend file has to carry the transform
        // and not just the position.
        TDocumentInput::CreatePixItem(a, {70, 80}, QPixmap::fromImage(image))->setTransform(QTransform().rotate(10));
        w->SaveWorkspace();
        EXPECT_EQ(w->WaitWorkspaceSaved(), 1);
    }
    QStringList entries;
    ASSERT_EQ(WorkspaceFile::ReadMapList(world.UserFile("reg1.adm"), &entries), 5);
    EXPECT_EQ(entries[4], world.UserFile("reg1_tmp.lgd"));
    // The legend name in the list is only useful if the file was written too, so its existence is
    // checked apart from the entry.
    EXPECT_TRUE(QFile::exists(world.UserFile("reg1_tmp.lgd")));
    // A window without items keeps "UnName".
    ASSERT_EQ(WorkspaceFile::ReadMapList(world.UserFile("N3701.adm"), &entries), 5);
    EXPECT_EQ(entries[4], "UnName");

    auto w = world.Window();
    ASSERT_NE(w, nullptr);
    Restore(*w);
    const QList<QWidget*> widgets = Widgets(*w);
    ASSERT_EQ(widgets.size(), 2);
    auto* a = qobject_cast<MapChild*>(widgets[0]);
    auto* s = qobject_cast<MapChild*>(widgets[1]);
    ASSERT_TRUE(a && s);
    const QList<QGraphicsItem*> items = TDocumentInput::SceneItems(a);
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(TDocumentInput::SceneItems(s).isEmpty());
    // The order of the items in the scene is not assumed. Each one is recognised by its type and
    // compared with what was created for that type.
    for (QGraphicsItem* item : items) {
        if (item->type() == kTextItemType) {
            EXPECT_EQ(static_cast<MyTextItem*>(item)->toPlainText(), QStringLiteral("Высота 210"));
            EXPECT_EQ(item->pos(), QPointF(40, 50));
        } else {
            EXPECT_EQ(item->pos(), QPointF(70, 80));
            EXPECT_EQ(item->transform(), QTransform().rotate(10));
        }
    }
}

TEST(Workspace, TheSameMapInTwoWindowsComesBackTwiceWithItsOwnViews) {
    TestApp();
    World world;
    std::vector<SavedView> saved;
    {
        auto w = world.Window();
        ASSERT_NE(w, nullptr);
        MapChild* first = OpenMap(*w, world.regionA);
        MapChild* second = OpenMap(*w, world.regionA);
        ASSERT_TRUE(first && second);
        // Only the second window gets this opacity. The comparison at the end therefore fails if
        // the two windows are mixed up or share one saved style.
        static_cast<TReg*>(second->adminMaps->GetMainMap())->Style.Opacity() = 7;
        // The handle dragged to the bar's end, as the user scrolls there: the view drawn
        // there is what the window saves and shows again.
        QScrollBar* bar = second->horizontalScrollBar();
        const QPoint handle = apptest::PartCentre(bar, QStyle::SC_ScrollBarSlider);
        QTest::mousePress(bar, Qt::LeftButton, {}, handle);
        // Moving by the full width of the bar takes the pointer past its end wherever the handle
        // was, and the bar stops at its maximum. The press has to come first, as without it the
        // move would not drag the handle.
        QTest::mouseMove(bar, handle + QPoint(bar->width(), 0));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, handle + QPoint(bar->width(), 0));
        ASSERT_EQ(bar->value(), bar->maximum());
        // The first window is zoomed about the centre of what it shows, so both windows differ
        // from a fresh opening and from each other.
        first->ZoomAtPoint(2.0, first->GetVisibleSceneRect().center());
        w->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
        for (MapChild* c : {first, second}) saved.push_back(ViewOf(c));
        w->SaveWorkspace();
        ASSERT_EQ(w->WaitWorkspaceSaved(), 1);
    }
    QSettings ini(world.UserFile("UserSaveParam.ini"), QSettings::IniFormat);
    EXPECT_EQ(ini.value("ChildWindow/child0/admin").toString(), world.UserFile("reg1.adm"));
    EXPECT_EQ(ini.value("ChildWindow/child1/admin").toString(), world.UserFile("reg1_2.adm"));
    QStringList entries;
    // The list is named after the window's place among equal base names, so even one and the same
    // passport gets two lists and two sets of images.
    ASSERT_EQ(WorkspaceFile::ReadMapList(world.UserFile("reg1_2.adm"), &entries), 5);
    EXPECT_EQ(entries[2], world.UserFile("reg1_2_tmp.png"));

    auto w = world.Window();
    ASSERT_NE(w, nullptr);
    Restore(*w);
    const QList<QWidget*> widgets = Widgets(*w);
    ASSERT_EQ(widgets.size(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* child = qobject_cast<MapChild*>(widgets[i]);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->renderCount, 0);
        ExpectSameView(saved[i], ViewOf(child));
    }
    // Each window has a map of its own.
    EXPECT_NE(qobject_cast<MapChild*>(widgets[0])->adminMaps->GetMainMap(),
              qobject_cast<MapChild*>(widgets[1])->adminMaps->GetMainMap());
    EXPECT_EQ(w->mdiArea->activeSubWindow()->widget(), widgets[1]);
}

TEST(Workspace, SavingDoesNotRewriteUnchangedDocumentsNorStopAtAnEmptyWindow) {
    TestApp();
    World world;
    auto w = world.Window();
    ASSERT_NE(w, nullptr);
    TextChild* doc = OpenDocument(*w, world.docFile);
    ASSERT_NE(doc, nullptr);
    w->CreateMapChild();  // no map in it
    ASSERT_NE(OpenMap(*w, world.regionA), nullptr);
    // The file changes on disk after it was opened: an unchanged window leaves it alone.
    {
        // Opening for writing only empties the file, so the text on disk no longer has anything in
        // common with what the window loaded. A save that wrote the window back would show in the
        // comparison below.
        QFile f(world.docFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("written elsewhere\n");
    }
    w->SaveWorkspace();
    EXPECT_EQ(w->WaitWorkspaceSaved(), 1);
    QFile f(world.docFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("written elsewhere\n"));

    QSettings ini(world.UserFile("UserSaveParam.ini"), QSettings::IniFormat);
    // The empty window is counted but has no keys of its own. The numbers therefore keep a gap at
    // child1, and the region stays child2 instead of moving up.
    EXPECT_EQ(ini.value("ChildWindow/numchild").toInt(), 3);
    EXPECT_FALSE(ini.childGroups().isEmpty());
    EXPECT_FALSE(ini.contains("ChildWindow/child1/type"));  // the empty window
    EXPECT_EQ(ini.value("ChildWindow/child2/filename").toString(), world.regionA);
    // Settings that do not belong to a single window are still written, so the empty window did
    // not cut the save short.
    EXPECT_TRUE(ini.contains("ChildWindow/showEditItemsBar"));
    EXPECT_TRUE(ini.contains("Time_end"));
}

TEST(Workspace, AnEmptyWorkspaceIsSavedAndNotRestored) {
    TestApp();
    World world;
    auto w = world.Window();
    ASSERT_NE(w, nullptr);
    // The remembered matrix is only a name here. The test checks whether the key survives, and no
    // such file is created.
    QSettings(world.SettingsPath(), QSettings::IniFormat).setValue("NameMtr", "/m/relief.mvr");
    w->SaveWorkspace();
    EXPECT_EQ(w->WaitWorkspaceSaved(), 1);
    QSettings ini(world.UserFile("UserSaveParam.ini"), QSettings::IniFormat);
    // The listed keys must all be present and the total must be 15, the length of the list, so
    // together the checks rule out any further key. A key added to the save has to be added here
    // and counted.
    const QStringList keys = ini.allKeys();
    for (const char* key :
         {"Date", "Time", "Time_end", "ChildWindow/mdiAreastates", "ChildWindow/numchild",
          "ChildWindow/showLayers", "ChildWindow/showWindowLayers", "ChildWindow/showNavigator",
          "ChildWindow/showSpecsituation", "ChildWindow/checkLayers", "ChildWindow/checkWindowLayers",
          "ChildWindow/checkNavigator", "ChildWindow/checkSpecsituation", "ChildWindow/showEditBar",
          "ChildWindow/showEditItemsBar"})
        EXPECT_TRUE(keys.contains(key)) << key;
    EXPECT_EQ(keys.size(), 15);
    EXPECT_EQ(ini.value("ChildWindow/numchild").toInt(), 0);
    // With numchild at 0 there is nothing to bring back, and the restore reports this by returning
    // false.
    EXPECT_FALSE(w->RestoreWorkspace(world.UserFile("UserSaveParam.ini")));
    // Without a workspace the remembered matrices are forgotten.
    w->readMapSettings();
    EXPECT_FALSE(QSettings(world.SettingsPath(), QSettings::IniFormat).contains("NameMtr"));
}

TEST(Workspace, WithoutAProgramFolderNothingIsSaved) {
    TestApp();
    Brevane w;  // never started: no folders
    w.CreateTextChild();
    w.SaveWorkspace();
    // The result -1 tells a save that did not take place from a finished one, for which the other
    // tests expect 1.
    EXPECT_EQ(w.WaitWorkspaceSaved(), -1);
    EXPECT_FALSE(QFileInfo::exists(w.WorkspaceFilePath()));
}

TEST(Workspace, OneWindowThatCannotComeBackDoesNotStopTheOthers) {
    TestApp();
    World world;
    {
        auto w = world.Window();
        ASSERT_NE(w, nullptr);
        // The windows are child0 (sheet), child1 (document), child2 (region A) and child3 (region
        // B). Two of the three that will fail come before the one that must survive, and one comes
        // after it.
        ASSERT_NE(OpenMap(*w, world.sheet), nullptr);
        ASSERT_NE(OpenDocument(*w, world.docFile), nullptr);
        ASSERT_NE(OpenMap(*w, world.regionA), nullptr);
        ASSERT_NE(OpenMap(*w, world.regionB), nullptr);
        w->SaveWorkspace();
        ASSERT_EQ(w->WaitWorkspaceSaved(), 1);
    }
    // The sheet is gone, the document too, and the second region's list is damaged.
    for (const char* suffix : {"p06", "s06", "m06", "h06"})
        QFile::remove(QFileInfo(world.sheet).path() + "/N3701." + suffix);
    QFile::remove(world.docFile);
    {
        // Region B was opened after region A, so the list with the suffix _2 is its own, and
        // region A's reg1.adm stays whole.
        QFile list(world.UserFile("reg1_2.adm"));
        ASSERT_TRUE(list.open(QIODevice::ReadWrite));
        // Cutting three bytes off the end leaves a file that exists and can be opened but is
        // refused as a list.
        list.resize(list.size() - 3);
    }
    QSettings(world.SettingsPath(), QSettings::IniFormat).setValue("NameMtr", "/m/relief.mvr");

    auto w = world.Window();
    ASSERT_NE(w, nullptr);
    // The answerer must be alive before the restore starts. Otherwise the first message box would
    // wait for a user and the test would hang.
    BoxAnswerer answers;
    Restore(*w);
    const QList<QWidget*> widgets = Widgets(*w);
    ASSERT_EQ(widgets.size(), 1);
    auto* child = qobject_cast<MapChild*>(widgets[0]);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->accessibleName(), QFileInfo(world.regionA).canonicalFilePath());
    EXPECT_EQ(child->renderCount, 0);
    // The damaged list, named with its window and why, then the unreadable document.
    ASSERT_EQ(answers.texts.size(), 2);
    // The message names the workspace file, then the window by its region, the damaged list and
    // the reason. The strings are compared as std::string so that a mismatch is printed as
    // readable text.
    EXPECT_EQ(answers.texts[0].toStdString(),
              (QStringLiteral("Не все окна восстановлены из файла ") + w->WorkspaceFilePath() +
               QStringLiteral(":\nокно карты ") + world.regionB + QStringLiteral(": список карт ") +
               world.UserFile("reg1_2.adm") + QStringLiteral(" - файл поврежден: это не список карт"))
                  .toStdString());
    // The restore went on, so the remembered matrices stay.
    EXPECT_TRUE(QSettings(world.SettingsPath(), QSettings::IniFormat).contains("NameMtr"));
    // No override cursor may be left behind, even though several windows failed on the way.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Workspace, ClosingSavesAndMissingImagesAreRenderedAgain) {
    TestApp();
    World world;
    {
        auto w = world.Window();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(OpenMap(*w, world.regionA), nullptr);
        // Nothing here calls SaveWorkspace or waits for it, and the file is read straight after
        // close. Closing the main window must therefore both start the save and see it finished.
        EXPECT_TRUE(w->close());
        QSettings ini(world.UserFile("UserSaveParam.ini"), QSettings::IniFormat);
        EXPECT_EQ(ini.value("ChildWindow/numchild").toInt(), 1);
        EXPECT_EQ(ini.value("ChildWindow/child0/filename").toString(), world.regionA);
    }
    // Only the window's picture is removed. The list still names it, so the restore meets a
    // missing file and has to draw the map from its own files.
    ASSERT_TRUE(QFile::remove(world.UserFile("reg1_tmp.png")));
    auto w = world.Window();
    ASSERT_NE(w, nullptr);
    Restore(*w);
    ASSERT_EQ(w->mdiArea->subWindowList().size(), 1);
    auto* child = qobject_cast<MapChild*>(w->mdiArea->subWindowList().first()->widget());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->adminMaps->Count(), 1);
    EXPECT_GT(child->renderCount, 0);
}

// Sets the modification time of each file.
void SetFileTimes(const QStringList& files, const QDateTime& when) {
    // Pass only files that exist: they are opened for reading and writing, which keeps their
    // contents but would create a missing one. The time can only be set on an open file.
    for (const QString& name : files) {
        QFile f(name);
        if (f.open(QIODevice::ReadWrite)) f.setFileTime(when, QFileDevice::FileModificationTime);
        // The maps holding the set would take the new times for another program's write.
        TSetHold::TakeFilesAsTheyAreForTest(QFile::encodeName(name).toStdString());
    }
}

// The four files of each sheet of a region and its passport.
QStringList RegionFiles(const TReg& region) {
    // The region's own passport comes first, then four files for each sheet. Members of the region
    // that are not sheets are skipped.
    QStringList out{QString::fromStdString(region.GetFileName())};
    for (int i = 0; i < region.Size(); ++i)
        if (auto* sheet = dynamic_cast<const TMap*>(region.At(i))) {
            const QString passport = QString::fromStdString(sheet->GetFileName());
            // For a passport ending in N3701.p06 the stem ends in "N3701." and the suffix is "06",
            // so the four names end in p06, s06, m06 and h06. This relies on an extension of one
            // letter and two digits.
            const QString stem = passport.left(passport.size() - 3), suffix = passport.right(2);
            for (char letter : {'p', 's', 'm', 'h'}) out << stem + QLatin1Char(letter) + suffix;
        }
    return out;
}

// Deletes the area of each sheet of the window's region through the edit engine (the
// two sheets of the sample region draw theirs on the same place) and draws the change.
bool DeleteTheAreas(MapChild* child) {
    // If the main map is not a region the cast gives null, the loop does not run and the result is
    // false.
    auto* region = dynamic_cast<TReg*>(child->adminMaps->GetMainMap());
    for (int i = 0; region && i < region->Size(); ++i) {
        auto* sheet = dynamic_cast<TMap*>(region->At(i));
        TVObj* area = nullptr;
        // Looks through the sheet's planes and stops at the first one that holds object number 4.
        for (int k = 0; sheet && k < sheet->Size() && !area; ++k)
            if (auto* plane = dynamic_cast<TPlane*>(sheet->At(k))) area = plane->FindObjectByNumber(4);
        // Gives up before anything is redrawn if a sheet lacks the object or the engine does not
        // report exactly one deletion. Deletions already made on earlier sheets are not taken
        // back.
        if (!area || child->editEngine->DeleteObjs({area}) != 1) return false;
    }
    child->RefreshMap();
    return region != nullptr;
}

// The program saved its workspace (as the auto-save does), the region was edited after
// that, and the program ended without "Выход" (it was killed, or it crashed): started
// again, it shows the region as its files hold it, drawn at the view saved (zoomed out),
// not the saved picture, which is older than the files, in the window nor in the
// navigator.
// Without an edit since the save the saved pictures are shown as they are, undrawn.
TEST(Workspace, APictureOlderThanTheMapsFilesIsNotShownAtStart) {
    // The untouched pass is the counterpart of the edited one: it shows that the saved pictures
    // are still used when they are current, so redrawing at every start would fail. Each pass
    // builds a fresh World.
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited after the save" : "untouched since the save");
        TestApp();
        World world;
        QImage saved, last;
        {
            auto w = world.Window();
            ASSERT_NE(w, nullptr);
            MapChild* child = OpenMap(*w, world.regionA);
            ASSERT_NE(child, nullptr);
            auto* region = dynamic_cast<TReg*>(child->adminMaps->GetMainMap());
            ASSERT_NE(region, nullptr);
            // The files are older than anything the program writes now.
            SetFileTimes(RegionFiles(*region), QDateTime::currentDateTime().addSecs(-7200));
            // The view saved is not the one a map opens with.
            child->ZoomAtPoint(0.5, child->GetVisibleSceneRect().center());
            saved = desk::ViewImage(child);
            w->SaveWorkspace();
            ASSERT_EQ(w->WaitWorkspaceSaved(), 1);
            // The times must end up in the order map files, pictures, edit: two hours ago, ten
            // minutes ago, now. Without moving the pictures back, the save and the edit could fall
            // too close together for file times to tell them apart.
            if (edited) {
                // Some minutes after the save, the area of each sheet is deleted.
                SetFileTimes({world.UserFile("reg1_tmp.png"), world.UserFile("reg1_tmp_nav.png")},
                             QDateTime::currentDateTime().addSecs(-600));
                ASSERT_TRUE(DeleteTheAreas(child));
            }
            // In the edited pass this is the picture after the deletion, and in the other it
            // should equal the saved one. The next start is compared with one or the other.
            last = desk::ViewImage(child);
            if (edited) ASSERT_NE(last, saved) << "the deletion is drawn";
            // Ended without "Выход": nothing more is saved.
            w->mdiArea->closeAllSubWindows();
        }

        auto w = world.Window();
        ASSERT_NE(w, nullptr);
        Restore(*w);
        ASSERT_EQ(w->mdiArea->subWindowList().size(), 1);
        auto* child = qobject_cast<MapChild*>(w->mdiArea->subWindowList().first()->widget());
        ASSERT_NE(child, nullptr);
        const QImage first = desk::ViewImage(child);
        const TImage* image = child->adminMaps->GetImageOfMap(child->adminMaps->GetMainMap());
        ASSERT_TRUE(image && image->navImage);
        // QImage compares the format as well as the pixels, and a loaded PNG may have another
        // format than the picture in memory. Both sides are therefore brought to ARGB32 first.
        const QImage savedNav = QImage(world.UserFile("reg1_tmp_nav.png")).convertToFormat(QImage::Format_ARGB32);
        const bool savedNavShown = image->navImage->convertToFormat(QImage::Format_ARGB32) == savedNav;
        if (edited) {
            EXPECT_GT(child->renderCount, 0);
            EXPECT_TRUE(first == last) << "the first picture is what the files hold";
            EXPECT_FALSE(savedNavShown) << "the navigator shows what the files hold";
        } else {
            EXPECT_EQ(child->renderCount, 0) << "the saved pictures are shown";
            EXPECT_TRUE(first == saved);
            EXPECT_TRUE(savedNavShown);
        }
    }
}

// The overview the navigator shows, kept beside the region's passport when the region
// was first drawn, is drawn again from the files once they have changed: the region
// opened again after an edit shows the edit in the navigator too.
TEST(Workspace, AnOverviewOlderThanTheMapsFilesIsDrawnAgain) {
    TestApp();
    World world;
    auto w = world.Window();
    ASSERT_NE(w, nullptr);
    MapChild* child = OpenMap(*w, world.regionA);
    ASSERT_NE(child, nullptr);
    auto* region = dynamic_cast<TReg*>(child->adminMaps->GetMainMap());
    ASSERT_NE(region, nullptr);
    // This is the overview kept next to the region's passport, a different file from the navigator
    // picture that a workspace save puts into the user folder.
    const QString beside = MapChild::NavImageFileName(world.regionA);
    ASSERT_TRUE(QFile::exists(beside));
    SetFileTimes(RegionFiles(*region), QDateTime::currentDateTime().addSecs(-7200));
    // The overview is made newer than the map files, so it counts as current until the deletion
    // below writes them again.
    SetFileTimes({beside}, QDateTime::currentDateTime().addSecs(-600));
    // A deep copy is needed because the window that owns the image is closed before the
    // comparison.
    const QImage before = child->adminMaps->GetImageOfMap(region)->navImage->copy();

    ASSERT_TRUE(DeleteTheAreas(child));
    // The window is closed so that the next opening reads the region from its files and has to
    // decide anew whether the kept overview is still good.
    w->mdiArea->closeAllSubWindows();
    child = OpenMap(*w, world.regionA);
    ASSERT_NE(child, nullptr);
    const TImage* image = child->adminMaps->GetImageOfMap(child->adminMaps->GetMainMap());
    ASSERT_TRUE(image && image->navImage);
    EXPECT_NE(*image->navImage, before) << "the overview shows the deletion";
    // The old time was set from an earlier clock reading minus 600 seconds, so it cannot be later
    // than the limit computed here. Only a file written again passes.
    EXPECT_GT(QFileInfo(beside).lastModified(), QDateTime::currentDateTime().addSecs(-600)) << "and is kept anew";
}

TEST(Workspace, AProfileChosenInTheDialogIsRestored) {
    TestApp();
    World world;
    {
        auto w = world.Window();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(OpenMap(*w, world.sheet), nullptr);
        w->SaveWorkspace();
        ASSERT_EQ(w->WaitWorkspaceSaved(), 1);
    }
    const QString profile = world.dir.filePath("profile.ini");
    // The file is moved, not copied, so nothing is left at the default place and the window can
    // only come from the chosen profile. The lists and images it refers to stay in the user
    // folder.
    ASSERT_TRUE(QFile::rename(world.UserFile("UserSaveParam.ini"), profile));

    auto w = world.Window();
    ASSERT_NE(w, nullptr);
    // The chooser is answered from a script: nothing waits for a dialog.
    auto script = std::make_unique<TScriptedPrompter>();
    // The window takes over the prompter, so a plain pointer is kept to look at the dialogs shown.
    // It may be used only while the window holds that prompter.
    TScriptedPrompter* chooser = script.get();
    chooser->names.push_back(profile);
    w->SetPrompter(std::move(script));
    w->loadOptions();
    ASSERT_EQ(chooser->shown.size(), 1u);
    EXPECT_EQ(chooser->shown[0].title, QString::fromUtf8("Открыть  файл"));
    // The same wait as in Restore, written out here because loadOptions has already started the
    // restore and that helper would start another through readMapSettings.
    ASSERT_TRUE(SpinUntil([&] { return !w->IsRestoringWorkspace() && w->loadThread == nullptr; }));
    ASSERT_EQ(w->mdiArea->subWindowList().size(), 1);
    EXPECT_EQ(w->mdiArea->subWindowList().first()->widget()->accessibleName(),
              QFileInfo(world.sheet).canonicalFilePath());
}

TEST(Workspace, AutoSavePeriodComesFromSaveTimer) {
    TestApp();
    World world;
    auto w = world.Window();
    ASSERT_NE(w, nullptr);
    // The period is read from the classifier's options file, which each case below replaces.
    const QString options = QString::fromStdString(world.classifier.optionsPath);
    // SaveTimer is in minutes and its fraction is dropped: 2.9 gives 2 minutes, or 120000 ms. The
    // result is at least one minute, so 0.5 and 0 both give 60000 ms. Without the key the period
    // is 15 minutes, or 900000 ms.
    const struct {
        const char* text;
        int ms;
    } cases[] = {
        {"[OPTIONS]\nSaveTimer=2.9\n", 120000},
        {"[OPTIONS]\nSaveTimer=0.5\n", 60000},
        {"[OPTIONS]\nSaveTimer=0\n", 60000},
        {"[OPTIONS]\nFontHeight=48\n", 900000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QFile f(options);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        // The file is closed before the call so that the text is on disk when the options are read
        // again.
        f.close();
        w->AutoSaveProcess();
        // Each call also saves the workspace. Waiting here ends that save before the next case
        // starts another.
        EXPECT_EQ(w->WaitWorkspaceSaved(), 1);
        EXPECT_TRUE(w->autoSaveTimer.isActive());
        EXPECT_EQ(w->autoSaveTimer.interval(), c.ms);
    }
    // A missing options file must give the same 15 minutes as a file without the key.
    QFile::remove(options);
    w->AutoSaveProcess();
    EXPECT_EQ(w->autoSaveTimer.interval(), 900000);
    // Waits for the last save, so that it does not run on while the window and the folders are
    // being destroyed.
    w->WaitWorkspaceSaved();
}

}  // namespace

}  // namespace test_workspace_cases
