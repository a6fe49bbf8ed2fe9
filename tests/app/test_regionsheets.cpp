// A region open in a map window whose passport loses a sheet through "Файл" → "Район" →
// "Удалить карту...": the window shows what the files hold at once, and the program
// started again after "Выход" shows it so at start, not a picture of the region as it
// was.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/brevane.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/treg.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

#include "appworld.h"
#include "desk.h"
#include "menuclicks.h"

namespace test_regionsheets_cases {

namespace {

using apptest::SpinUntil;
using apptest::Std;

// Three sample sheets side by side, west, middle and east; the middle one's forest (the
// area of the sample sheet) is what the tests look for, and the west sheet's empty corner
// gives the colour of the paper.
struct ThreeSheets {
    desk::OwnSettingsFolder settings;
    apptest::AppWorld world;
    QString folder, rag;
    std::vector<fixtures::F20SSheetSpec> specs;

    ThreeSheets() {
        TestApp();
        folder = world.dir.filePath("maps");
        QDir().mkpath(folder);
        for (int i = 0; i < 3; ++i) {
            auto s = fixtures::SampleSheet(Std(folder), "N37" + std::to_string(10 + i), 10000.0 * i, 0, 55.0,
                                           37.0 + 0.125 * i);
            // The forests of the west and east sheets, with their inner contours and captions,
            // lie 5 km further south: nothing of them is where the middle one's lies.
            for (fixtures::F20SObjectSpec& o : s.Objects)
                if (i != 1 && (o.Number == 4 || o.Number == 5 || o.Number == 7))
                    for (std::size_t k = 1; k < o.Points.size(); k += 2) o.Points[k] -= 5000.0;
            fixtures::WriteF20SSheet(s);
            specs.push_back(s);
        }
        rag = folder + "/region.rag";
        fixtures::WriteRegionPassport(Std(rag), specs);
    }
};

// A point on the outline of the middle sheet's forest (its west edge), and a point of the
// west sheet where nothing is drawn.
constexpr double kForestX = 12000.0, kForestY = 7500.0;
constexpr double kPaperX = 8000.0, kPaperY = 5000.0;

// Whether the middle sheet's forest is in a picture: a pixel about its outline is not the
// colour of the paper. `origin` is the scene point of the picture's top left corner.
bool ForestIn(MapChild* child, const QImage& picture, QPointF origin) {
    auto at = [&](double x, double y) {
        double sx = 0, sy = 0;
        child->MapToScene(x, y, &sx, &sy);
        return (QPointF(sx, sy) - origin).toPoint();
    };
    const QPoint forest = at(kForestX, kForestY);
    const QPoint paper = at(kPaperX, kPaperY);
    EXPECT_TRUE(picture.valid(forest) && picture.valid(paper)) << "the forest and the paper beside it are in it";
    if (!picture.valid(paper)) return false;
    for (int y = forest.y() - 3; y <= forest.y() + 3; ++y)
        for (int x = forest.x() - 3; x <= forest.x() + 3; ++x)
            if (picture.valid(x, y) && picture.pixel(x, y) != picture.pixel(paper)) return true;
    return false;
}

// In the view, as the user sees it.
bool ForestShown(MapChild* child) {
    return ForestIn(child, desk::ViewImage(child), child->mapToScene(QPoint(0, 0)));
}

// In the picture the window holds of its region, of which the view shows a part: at a new
// start, the saved picture or the one drawn from the files.
bool ForestInThePicture(MapChild* child) {
    const TImage* image = child->adminMaps->GetImageOfMap(child->adminMaps->GetMainMap());
    if (!image || !image->image) return false;
    return ForestIn(child, image->image->convertToFormat(QImage::Format_ARGB32), image->rect.topLeft());
}

// The view zoomed out about the middle of the forest and the paper, as the user brings
// both into it.
void ViewForestAndPaper(MapChild* child) {
    double sx = 0, sy = 0;
    child->MapToScene((kForestX + kPaperX) / 2, (kForestY + kPaperY) / 2, &sx, &sy);
    child->ZoomAtPoint(0.5, QPointF(sx, sy));
}

// "Файл" → "Район" → "Удалить карту...", the passport chosen and the sheet picked in the
// list of its sheets, "Применить".
void RemoveFromThePassport(Brevane& w, TScriptedPrompter& said, const QString& rag, const QString& sheetName) {
    said.names.push_back(rag);
    QStringList offered;
    apptest::DialogAnswer<QDialog> list([&](QDialog& d) {
        auto* names = d.findChild<QListWidget*>();
        auto* apply = d.findChild<QPushButton*>();
        ASSERT_TRUE(names && apply);
        for (int i = 0; i < names->count(); ++i) {
            offered << names->item(i)->text();
            if (names->item(i)->text() == sheetName)
                QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                                  names->visualItemRect(names->item(i)).center());
        }
        QTest::mouseClick(apply, Qt::LeftButton);
    });
    ASSERT_TRUE(apptest::ChooseFromMenu(w.ui.menuBar, w.ui.delZapRegAct));
    ASSERT_EQ(list.answered, 1);
    EXPECT_TRUE(offered.contains(sheetName)) << offered.join("|").toStdString();
}

// "Выход" with any question on the way answered "Да", and the program started again on
// the same folders, its workspace restored.
std::unique_ptr<Brevane> ExitAndStartAgain(std::unique_ptr<Brevane> w, apptest::AppWorld& world) {
    EXPECT_TRUE(apptest::ExitFromMenu(*w));
    for (QMdiSubWindow* sub : w->mdiArea->subWindowList())
        if (auto* child = qobject_cast<MapChild*>(sub->widget())) child->prompter = nullptr;
    w.reset();
    return world.StartRestored(std::make_unique<TScriptedPrompter>());
}

}  // namespace

// The middle sheet removed with "Удалить карту..." while the region is open: the window
// draws the region without it at once, and the program started again after "Выход"
// shows the region without it from the first picture on (before, the saved picture kept
// the sheet drawn until the first zoom, where clicks picked nothing).
TEST(RegionSheets, ASheetRemovedFromAnOpenRegionIsDrawnNoMore) {
    ThreeSheets files;
    auto script = std::make_unique<TScriptedPrompter>();
    TScriptedPrompter* said = script.get();
    auto w = files.world.StartWindow(std::move(script));
    ASSERT_NE(w, nullptr);
    MapChild* child = apptest::OpenMap(*w, files.rag);
    ASSERT_NE(child, nullptr);
    child->prompter = said;
    ViewForestAndPaper(child);
    ASSERT_TRUE(ForestShown(child));

    RemoveFromThePassport(*w, *said, files.rag, QStringLiteral("N3711.p06"));
    EXPECT_EQ(said->Texts(TUserPrompter::Icon::Critical), QStringList());
    EXPECT_EQ(said->Texts(TUserPrompter::Icon::Information),
              QStringList{QString::fromUtf8("Листы удалены из паспорта района\n") + QFileInfo(files.rag).absoluteFilePath()});
    EXPECT_FALSE(ForestShown(child)) << "the window at once";

    w = ExitAndStartAgain(std::move(w), files.world);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->mdiArea->subWindowList().size(), 1);
    MapChild* again = w->activeMapChild();
    ASSERT_NE(again, nullptr);
    auto* region = dynamic_cast<TReg*>(again->adminMaps->GetMainMap());
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->Size(), 2);
    EXPECT_FALSE(ForestInThePicture(again)) << "the first picture of the new start";
    w->mdiArea->closeAllSubWindows();
}

}  // namespace test_regionsheets_cases
