// The map-list dock: rows, thumbnails, the eye, the context menu, transparency,
// activation, removal, moving and the parameters dialog, on stacks built in memory.

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

#include "inspect/viewparammap.h"
#include "inspect/windowlayer.h"
#include "inspect/windowlayerrules.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/tf20map.h"
#include "model/timmap.h"
#include "model/tmapstyle.h"
#include "model/totomap.h"
#include "model/tparammap.h"
#include "model/treg.h"
#include "support/testapp.h"

namespace test_windowlayer_cases {

namespace {

// A map of the kind given, its cached image filled with colour (the left half drawn,
// the right half background).
TObj* NewMap(int type, uint8_t flags, const std::string& path) {
    TObj* node = nullptr;
    switch (type) {
        case kObjUserMap: node = new TOtoMap; break;
        case kObjRaster: node = new TImMap(nullptr); break;
        // A region's Param is a member object, not a pointer, so it is filled here and returned
        // before the cast to TMap below.
        case kObjRegion: {
            auto* r = new TReg;
            r->FileName = path;
            r->Param.Flags = flags;
            return r;
        }
        // Any kind not listed above, kObjVectorMap included, becomes a TF20Map.
        default: node = new TF20Map; break;
    }
    // The cast is unchecked. It holds because the kinds that reach this line are all TMap classes;
    // a new kind that is not one needs its own return, as the region has.
    auto* m = static_cast<TMap*>(node);
    m->FileName = path;
    m->Param->Flags = flags;
    return m;
}

TImage* NewImage(QColor colour) {
    auto* image = new QImage(8, 8, QImage::Format_ARGB32);
    // White with alpha 0. Tests tell background from drawing by this zero alpha, which
    // transparency changes must leave as it is.
    image->fill(0x00FFFFFFu);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) image->setPixel(x, y, colour.rgba());
    // The second QImage shares pixels with the first only until one of them is written to; Qt then
    // separates them, so recolouring one leaves the other intact.
    return new TImage(image, QRectF(0, 0, 8, 8), new QImage(*image));
}

// The application comes before any widget.
struct AppFirst {
    AppFirst() { TestApp(); }
};

// The application is started from a base class because bases are constructed before members. A
// call in this constructor's body would come too late, after the dock widget had been built.
struct ListFixture : AppFirst {
    ListFixture() {
        dock.adminMaps = &stack;
    }
    TObj* Add(int type, uint8_t flags, const std::string& path, QColor colour = Qt::red) {
        TObj* m = NewMap(type, flags, path);
        // Index -1 appends, so the order of the Add calls gives both the stack index and the table
        // row: the first map is 0, the second 1.
        stack.InsertMap(NewImage(colour), m, -1);
        return m;
    }
    // A click on the name cell of a row, as the user makes it.
    void Choose(int row) {
        // Column 1 is the name cell and column 0 the eye. The handler is called directly, so no
        // window has to be shown, and the dock's commands then act on this row.
        dock.layerWidget->setCurrentCell(row, 1);
        dock.changeIcon(dock.layerWidget->item(row, 1));
    }
    QString RowText(int row) const { return dock.layerWidget->item(row, 1)->text(); }
    // Declared before dock and therefore destroyed after it, since the dock keeps a pointer to
    // this stack.
    QAdminMaps stack;
    windowlayer dock;
};

// QIcon has no comparison of its own. Rendering at one fixed size and format makes two icons
// comparable pixel by pixel.
QImage IconImage(const QIcon& icon) { return icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32); }

TEST(MapListRules, RowText) {
    // The text is the part after the last slash, followed by the whole path in brackets. A path
    // without a slash is its own file name, and an empty path leaves just the brackets.
    EXPECT_EQ(MapListRowText(QStringLiteral("/maps/a.p06")), QStringLiteral("a.p06(/maps/a.p06)"));
    EXPECT_EQ(MapListRowText(QStringLiteral("C:/maps/a.p06")), QStringLiteral("a.p06(C:/maps/a.p06)"));
    EXPECT_EQ(MapListRowText(QStringLiteral("a.p06")), QStringLiteral("a.p06(a.p06)"));
    EXPECT_EQ(MapListRowText(QString()), QStringLiteral("()"));
}

TEST(MapListRules, MenuEnablement) {
    TF20Map main;
    main.Param->Flags = kParamMainMap;
    TF20Map active;
    active.Param->Flags = kParamActiveMap;
    TOtoMap user;
    user.Param->Flags = 0;
    TImMap rasterMain(nullptr);
    // Both bits are set, yet the table below expects removal to be enabled for this raster. The
    // active tick still follows its bit, so being a raster lifts the ban on removal but does not
    // hide the tick.
    rasterMain.Param->Flags = kParamMainMap | kParamActiveMap;
    struct Case {
        const char* name;
        const TObj* map;
        // Moving depends on position alone: up needs row > 0 and down needs row < count - 1. Row 0
        // of 3 can only go down, row 2 only up, and row 0 of 1 neither way.
        int row, count;
        bool remove, checked, up, down;
    } cases[] = {
        {"main, first row", &main, 0, 3, false, false, false, true},
        {"active, last row", &active, 2, 3, false, true, true, false},
        {"plain user map, middle", &user, 1, 3, true, false, true, true},
        {"raster counts as neither main nor active", &rasterMain, 1, 3, true, true, true, true},
        {"only row", &user, 0, 1, true, false, false, false},
    };
    for (const Case& c : cases) {
        const MapListMenuState s = MapListMenuFor(c.map, c.row, c.count);
        EXPECT_EQ(s.removeEnabled, c.remove) << c.name;
        EXPECT_EQ(s.activeChecked, c.checked) << c.name;
        EXPECT_EQ(s.upEnabled, c.up) << c.name;
        EXPECT_EQ(s.downEnabled, c.down) << c.name;
    }
}

TEST(MapListRules, StoredValuesByKind) {
    // No stack takes these nodes, so the test owns and deletes them.
    std::unique_ptr<TObj> vector(NewMap(kObjVectorMap, 1, "v"));
    std::unique_ptr<TObj> raster(NewMap(kObjRaster, 0, "r"));
    std::unique_ptr<TObj> region(NewMap(kObjRegion, 1, "g"));
    // The result tells whether this kind of map can keep the value at all.
    EXPECT_TRUE(StoreTransparency(vector.get(), 40));
    EXPECT_EQ(StoredTransparency(vector.get()), 40);
    // A raster map keeps no transparency, but brightness.
    EXPECT_FALSE(StoreTransparency(raster.get(), 40));
    // With nothing stored, the answer is 255, fully opaque.
    EXPECT_EQ(StoredTransparency(raster.get()), 255);
    EXPECT_TRUE(StoreBrightness(raster.get(), 30));
    EXPECT_EQ(MapListStyle(raster.get())->Brightness(), 30);
    EXPECT_TRUE(StoreTransparency(region.get(), 90));
    EXPECT_EQ(static_cast<TReg*>(region.get())->Style.Opacity(), 90);
    EXPECT_EQ(MapListFilePath(region.get()), QStringLiteral("g"));
}

TEST(MapListDock, RowsIconsThumbnailsAndActiveBackground) {
    ListFixture f;
    f.Add(kObjVectorMap, kParamMainMap, "/maps/a.p06", Qt::red);
    TObj* user = f.Add(kObjUserMap, kParamActiveMap, "/maps/u.ppc", Qt::blue);
    // Set before the rows are built, because the eye icon of a new row is chosen from Visible.
    user->Visible = 0;
    f.dock.initwindowlayers();
    ASSERT_EQ(f.dock.layerWidget->rowCount(), 2);
    EXPECT_EQ(f.dock.mapCount, 2);
    EXPECT_EQ(f.RowText(0), QStringLiteral("a.p06(/maps/a.p06)"));
    EXPECT_EQ(f.RowText(1), QStringLiteral("u.ppc(/maps/u.ppc)"));
    EXPECT_EQ(IconImage(f.dock.layerWidget->item(0, 0)->icon()), IconImage(QIcon(":/Brevane/Resources/eye.png")));
    EXPECT_EQ(IconImage(f.dock.layerWidget->item(1, 0)->icon()), IconImage(QIcon(":/Brevane/Resources/no_eye.png")));
    // Guards the two comparisons above: if the resources failed to load, both sides would be null
    // images and compare equal.
    EXPECT_FALSE(IconImage(QIcon(":/Brevane/Resources/eye.png")).isNull());
    // The whole cached image stretched over 36 x 36: drawn left half, white right half.
    const QImage thumb = f.dock.layerWidget->item(1, 1)->icon().pixmap(36, 36).toImage();
    // Scaling 8 pixels to 36 is a factor of 4.5, so the four drawn columns end at x = 18. Sampling
    // at 5 and 30 stays clear of that edge.
    EXPECT_EQ(QColor(thumb.pixel(5, 18)), QColor(Qt::blue));
    EXPECT_EQ(QColor(thumb.pixel(30, 18)), QColor(Qt::white));
    // The active map's row gets a white brush; the other row has no brush at all.
    EXPECT_EQ(f.dock.layerWidget->item(1, 1)->background().color(), QColor(Qt::white));
    EXPECT_EQ(f.dock.layerWidget->item(0, 1)->background().style(), Qt::NoBrush);
    EXPECT_FALSE(f.dock.transparentSlider->isEnabled());
}

TEST(MapListDock, EmptyStackLeavesTheTableAlone) {
    ListFixture f;
    f.Add(kObjVectorMap, kParamMainMap, "/maps/a.p06");
    f.dock.initwindowlayers();
    QAdminMaps empty;
    // The table keeps its old row while the stack is now empty, so a row may refer to a map that
    // is no longer there. The commands below have to check the row against the stack first.
    f.dock.adminMaps = &empty;
    f.dock.initwindowlayers();
    EXPECT_EQ(f.dock.layerWidget->rowCount(), 1);
    EXPECT_EQ(f.RowText(0), QStringLiteral("a.p06(/maps/a.p06)"));
    // Commands on rows the stack no longer holds do nothing.
    f.Choose(0);
    f.dock.delMap();
    f.dock.activMap();
    f.dock.paramMap();
    EXPECT_TRUE(f.dock.findChildren<QViewParamMap*>().isEmpty());
}

TEST(MapListDock, TwoEyeClicksHideAndShowWithARerender) {
    ListFixture f;
    TObj* map = f.Add(kObjVectorMap, kParamMainMap | kParamActiveMap, "/maps/a.p06");
    f.dock.initwindowlayers();
    f.dock.show();
    // The click below needs a laid-out, visible table, so the test stops here if the window never
    // appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.dock));
    QSignalSpy spy(&f.dock, &windowlayer::UpdateWindow);
    QTableWidgetItem* eye = f.dock.layerWidget->item(0, 0);
    const QPoint centre = f.dock.layerWidget->visualItemRect(eye).center();
    // Item views receive mouse events through their viewport, and visualItemRect is given in
    // viewport coordinates, so the click is sent there and not to the table itself.
    QTest::mouseClick(f.dock.layerWidget->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(map->Visible, 0);
    EXPECT_EQ(IconImage(eye->icon()), IconImage(QIcon(":/Brevane/Resources/no_eye.png")));
    // The 500 ms pause keeps the two clicks from being taken as a double click.
    QTest::mouseClick(f.dock.layerWidget->viewport(), Qt::LeftButton, {}, centre, 500);
    EXPECT_EQ(map->Visible, 1);
    EXPECT_EQ(IconImage(eye->icon()), IconImage(QIcon(":/Brevane/Resources/eye.png")));
    ASSERT_EQ(spy.count(), 2);
    // The argument tells the listener what kind of update is needed: the eye sends 1, while
    // removing a user map sends 2 and a transparency change sends 0.
    EXPECT_EQ(spy[0][0].toInt(), 1);
    EXPECT_EQ(spy[1][0].toInt(), 1);
}

TEST(MapListDock, ContextMenuFollowsTheRowAndForgetsTheChoice) {
    ListFixture f;
    f.Add(kObjVectorMap, kParamMainMap, "/maps/a.p06");
    f.Add(kObjUserMap, 0, "/maps/u.ppc");
    f.Add(kObjUserMap, kParamActiveMap, "/maps/w.ppc");
    f.dock.initwindowlayers();
    struct Seen {
        bool remove, checked, up, down, brightInMenu;
    };
    std::vector<Seen> seen;
    // The dock hands its menu to this callback, so the test need not open a popup that waits for
    // input. The action states are read inside the call, while they are set for the row in
    // question.
    f.dock.menuRunner = [&](QMenu* menu, QPoint) {
        seen.push_back({f.dock.delAct->isEnabled(), f.dock.activAct->isChecked(), f.dock.upAct->isEnabled(),
                        f.dock.downAct->isEnabled(), menu->actions().contains(f.dock.brightAct)});
    };
    // Without a chosen name cell and off the rows no menu comes up.
    emit f.dock.layerWidget->customContextMenuRequested(QPoint(1, 10000));
    EXPECT_TRUE(seen.empty());
    // A right click on a row is the menu of that row, chosen before or not.
    for (int row = 0; row < 3; ++row) {
        // Row 1 is left unchosen. The previous menu has already cleared the choice, so its menu
        // must find the row from the click position alone.
        if (row != 1) f.Choose(row);
        const QRect cell = f.dock.layerWidget->visualItemRect(f.dock.layerWidget->item(row, 1));
        emit f.dock.layerWidget->customContextMenuRequested(cell.center());
        // The choice is dropped once the menu is done, so a later command cannot act on a row left
        // over from it.
        EXPECT_EQ(f.dock.chosenItem, nullptr);
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].remove);  // main
    EXPECT_FALSE(seen[0].up);
    EXPECT_TRUE(seen[1].remove);
    EXPECT_FALSE(seen[1].checked);
    EXPECT_TRUE(seen[1].up && seen[1].down);
    EXPECT_FALSE(seen[2].remove);  // active
    EXPECT_TRUE(seen[2].checked);
    EXPECT_FALSE(seen[2].down);
    // Brightness is not offered for a vector map.
    EXPECT_FALSE(seen[0].brightInMenu);
}

TEST(MapListDock, MainMapIsNeverRemoved) {
    ListFixture f;
    f.Add(kObjVectorMap, kParamMainMap | kParamActiveMap, "/maps/a.p06");
    f.Add(kObjUserMap, 0, "/maps/u.ppc");
    f.dock.initwindowlayers();
    QSignalSpy removed(&f.dock, &windowlayer::mapRemoved);
    f.Choose(0);
    // Called directly, past the disabled menu entry, so delMap has to refuse by itself.
    f.dock.delMap();
    EXPECT_EQ(f.stack.Count(), 2);
    EXPECT_EQ(removed.count(), 0);
}

TEST(MapListDock, RemovingAUserMapTellsEveryoneFirst) {
    ListFixture f;
    f.Add(kObjVectorMap, kParamMainMap | kParamActiveMap, "/maps/a.p06");
    TObj* user = f.Add(kObjUserMap, 0, "/maps/u.ppc");
    f.dock.initwindowlayers();
    // A hit is put in beforehand so that the empty list checked after the removal proves that
    // delMap clears it.
    f.stack.hits.push_back(std::make_shared<TF20Map>());
    std::vector<QString> order;
    bool presentWhenTold = false;
    QObject::connect(&f.dock, &windowlayer::mapRemoved, [&](TObj* map) {
        // Listeners get mapRemoved while the map is still in the stack, here at index 1, and can
        // still look it up and let go of it. Announcing it after the removal would break them.
        presentWhenTold = map == user && f.stack.IndexOfMap(map) == 1;
        order.push_back(QStringLiteral("removed"));
    });
    QObject::connect(&f.dock, &windowlayer::UpdateWindow,
                     [&](int n) { order.push_back(QStringLiteral("window %1").arg(n)); });
    QObject::connect(&f.dock, &windowlayer::UpdateScene, [&] { order.push_back(QStringLiteral("scene")); });
    QObject::connect(&f.dock, &windowlayer::DeleteUserMap, [&] { order.push_back(QStringLiteral("user")); });
    f.Choose(1);
    f.dock.delMap();
    EXPECT_TRUE(presentWhenTold);
    EXPECT_EQ(f.stack.Count(), 1);
    EXPECT_TRUE(f.stack.hits.empty());
    // The order is part of the contract: first the removal notice, then the window update with 2,
    // then the scene, and the user map signal last.
    const std::vector<QString> expected = {"removed", "window 2", "scene", "user"};
    EXPECT_EQ(order, expected);
}

TEST(MapListDock, RemovingARegionRepaintsOnly) {
    ListFixture f;
    f.Add(kObjVectorMap, kParamMainMap | kParamActiveMap, "/maps/a.p06");
    f.Add(kObjRegion, 0, "/maps/r.rag");
    f.dock.initwindowlayers();
    QSignalSpy window(&f.dock, &windowlayer::UpdateWindow);
    QSignalSpy user(&f.dock, &windowlayer::DeleteUserMap);
    f.Choose(1);
    f.dock.delMap();
    EXPECT_EQ(f.stack.Count(), 1);
    ASSERT_EQ(window.count(), 1);
    // A region needs just the update with 0, and DeleteUserMap is not sent, unlike the user map
    // case, which sends 2 and that signal.
    EXPECT_EQ(window[0][0].toInt(), 0);
    EXPECT_EQ(user.count(), 0);
}

TEST(MapListDock, MovingSwapsDrawingOrderAndRows) {
    ListFixture f;
    TObj* a = f.Add(kObjVectorMap, kParamMainMap | kParamActiveMap, "/maps/a.p06");
    TObj* u = f.Add(kObjUserMap, 0, "/maps/u.ppc");
    TObj* w = f.Add(kObjUserMap, 0, "/maps/w.ppc");
    // Taken before the move to show that the image travels with its map; otherwise a map would be
    // drawn with its neighbour's picture.
    TImage* uImage = f.stack.GetImage(1);
    f.dock.initwindowlayers();
    // The dock listens to its own signal here, so an UpdateScene rebuilds the table from the stack
    // and the row texts follow the new order.
    QObject::connect(&f.dock, &windowlayer::UpdateScene, &f.dock, &windowlayer::initwindowlayers);
    QSignalSpy window(&f.dock, &windowlayer::UpdateWindow);
    // Starting from a, u, w, moving row 1 up gives u, a, w. Row 1 is then a, and moving it down
    // gives u, w, a.
    f.Choose(1);
    f.dock.dragTopMap();
    EXPECT_EQ(f.stack.GetMap(0), u);
    EXPECT_EQ(f.stack.GetMap(1), a);
    EXPECT_EQ(f.stack.GetImage(0), uImage);
    EXPECT_EQ(f.RowText(0), QStringLiteral("u.ppc(/maps/u.ppc)"));
    EXPECT_EQ(f.RowText(1), QStringLiteral("a.p06(/maps/a.p06)"));
    f.Choose(1);
    f.dock.dragBottomMap();
    EXPECT_EQ(f.stack.GetMap(1), w);
    EXPECT_EQ(f.stack.GetMap(2), a);
    EXPECT_EQ(f.RowText(2), QStringLiteral("a.p06(/maps/a.p06)"));
    // Past the ends nothing changes.
    f.Choose(2);
    f.dock.dragBottomMap();
    f.Choose(0);
    f.dock.dragTopMap();
    EXPECT_EQ(f.stack.GetMap(0), u);
    EXPECT_EQ(f.stack.GetMap(2), a);
    // The total covers all four commands, including the two at the ends that changed nothing.
    EXPECT_EQ(window.count(), 4);
}

TEST(MapListDock, TransparencyFromTheSliderAndBack) {
    ListFixture f;
    f.Add(kObjVectorMap, kParamMainMap | kParamActiveMap, "/maps/a.p06");
    TObj* user = f.Add(kObjUserMap, 0, "/maps/u.ppc", QColor(10, 20, 30));
    f.dock.initwindowlayers();
    QSignalSpy window(&f.dock, &windowlayer::UpdateWindow);
    f.Choose(1);
    f.dock.transparentMap();
    EXPECT_TRUE(f.dock.transparentSlider->isEnabled());
    EXPECT_TRUE(f.dock.label->isEnabled());
    // The slider takes over the map's stored value when the command starts. The single
    // UpdateWindow counted below shows that this alone causes no repaint.
    EXPECT_EQ(f.dock.transparentSlider->value(), 255);
    f.dock.transparentSlider->setValue(1);
    // The pointer is kept through both slider changes, so the pixels must be changed in place;
    // replacing the image object would leave it dangling.
    const QImage* image = f.stack.GetImage(1)->image;
    EXPECT_EQ(image->pixel(0, 0), qRgba(10, 20, 30, 1));
    // Background pixels keep alpha 0 at every setting. Were they given the slider value, 255 would
    // turn them into opaque white over the maps beneath.
    EXPECT_EQ(qAlpha(image->pixel(7, 7)), 0);
    EXPECT_EQ(StoredTransparency(user), 1);
    ASSERT_EQ(window.count(), 1);
    EXPECT_EQ(window[0][0].toInt(), 0);
    f.dock.transparentSlider->setValue(255);
    // Going from 1 back to 255 restores the exact colour, because the change touches alpha alone
    // and leaves red, green and blue as they were.
    EXPECT_EQ(image->pixel(0, 0), qRgba(10, 20, 30, 255));
    EXPECT_EQ(qAlpha(image->pixel(7, 7)), 0);
    // A click elsewhere ends the transparency command.
    f.Choose(0);
    EXPECT_FALSE(f.dock.transparentSlider->isEnabled());
}

TEST(MapListDock, BrightnessChangesTheImageAndStoresTheStep) {
    ListFixture f;
    TObj* raster = f.Add(kObjRaster, 0, "/maps/r.tif", QColor(240, 10, 20));
    f.dock.initwindowlayers();
    f.Choose(0);
    f.dock.changeBrightness(30);
    // The step is added to each colour channel and capped: 240 + 30 stops at 255, 10 becomes 40
    // and 20 becomes 50. Alpha stays 255.
    EXPECT_EQ(f.stack.GetImage(0)->image->pixel(0, 0), qRgba(255, 40, 50, 255));
    EXPECT_EQ(MapListStyle(raster)->Brightness(), 30);
}

TEST(MapListDock, ActivationMovesTheActiveBit) {
    ListFixture f;
    TObj* main = f.Add(kObjVectorMap, kParamMainMap | kParamActiveMap, "/maps/a.p06");
    TObj* user = f.Add(kObjUserMap, 0, "/maps/u.ppc");
    f.dock.initwindowlayers();
    QSignalSpy scene(&f.dock, &windowlayer::UpdateScene);
    // DeleteUserMap is also sent on activation, when no map goes away, so a listener cannot take
    // it as proof of a removal.
    QSignalSpy menus(&f.dock, &windowlayer::DeleteUserMap);
    f.dock.activMap();  // nothing chosen: nothing happens
    EXPECT_EQ(scene.count(), 0);
    f.Choose(1);
    f.dock.activMap();
    // The main map loses just the active bit and keeps its main bit, so exactly one of the two
    // maps is active afterwards.
    EXPECT_EQ(MapListFlags(main), kParamMainMap);
    EXPECT_EQ(MapListFlags(user), kParamActiveMap);
    EXPECT_EQ(scene.count(), 1);
    EXPECT_EQ(menus.count(), 1);
}

TEST(MapListDock, ParametersOpenOneDialogPerRequest) {
    ListFixture f;
    f.Add(kObjVectorMap, kParamMainMap | kParamActiveMap, "/maps/a.p06");
    f.Add(kObjRegion, 0, "/maps/r.rag");
    f.dock.initwindowlayers();
    f.Choose(1);
    f.dock.paramMap();
    f.Choose(0);
    f.dock.paramMap();
    // Each request creates a new child dialog of the dock, and findChildren lists them in order of
    // creation: the region first, then the vector map.
    const auto dialogs = f.dock.findChildren<QViewParamMap*>();
    ASSERT_EQ(dialogs.size(), 2);
    for (QViewParamMap* d : dialogs) {
        EXPECT_TRUE(d->isVisible());
        // A closed dialog deletes itself, so repeated requests do not pile up hidden children
        // under the dock.
        EXPECT_TRUE(d->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_FALSE(d->isModal());
    }
    EXPECT_EQ(dialogs[0]->lineEdit_9->text(), QStringLiteral("/maps/r.rag"));
    EXPECT_EQ(dialogs[1]->lineEdit_9->text(), QStringLiteral("/maps/a.p06"));
}

}  // namespace

}  // namespace test_windowlayer_cases
