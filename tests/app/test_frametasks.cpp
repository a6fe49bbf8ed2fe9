// The tasks that take a rectangle dragged in the map window, as the user meets them:
// "Поиск площадок" run again over a smaller rectangle shows the new sites alone, the
// first run's gone from the window at once; "Идентификация по рамке" says what it found,
// or why it had nothing to search, in place of its prompt.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <string>
#include <vector>

#include "desk.h"
#include "filedialoganswers.h"
#include "fixtures/classifierfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "menuclicks.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "terrain/paramsearcharea.h"
#include "terrain/tppoisk_set.h"

namespace test_frametasks_cases {

namespace {

// The map brushes with the landing sites' own (number 30) added as a solid fill, so that
// the sites the search makes are drawn as the program draws them.
std::string BrushesWithSites() {
    fixtures::BrushLibraryWriter w;
    fixtures::AddMapBrushes(w);
    int number = 0;
    while (number < 29) number = w.Add({"#"});
    w.Add({"########", "########", "########", "########", "########", "########", "########", "########"});
    return w.Bytes();
}

// The site search's parameters answered as the user types them: 200 m by 200 m, slopes
// up to 8 degrees, and the dialog's "OK".
struct SiteParameters {
    SiteParameters() {
        Tppoisk_set::DialogRunner() = [](ParamSearchArea* dialog) {
            dialog->lineEdit->setText(QStringLiteral("200"));
            dialog->lineEdit_2->setText(QStringLiteral("200"));
            dialog->lineEdit_3->setText(QStringLiteral("8"));
            QTest::mouseClick(dialog->pushButton_2, Qt::LeftButton);
            return dialog->result();
        };
    }
    ~SiteParameters() { Tppoisk_set::DialogRunner() = nullptr; }
};

// The pixels of `area` (viewport points) that differ between the two images.
int DifferingIn(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.valid(x, y) && b.valid(x, y) && a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

}  // namespace

// "Поиск площадок" over a large part of the sheet's window, then again over a small
// part of it: the window shows the second run's sites alone. Outside the small
// rectangle it is as before any search, without waiting for a zoom to draw it anew.
TEST(FrameTasks, ASecondSiteSearchLeavesNoSiteOfTheFirstDrawn) {
    desk::Desk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_TRUE(fixtures::WriteBytes(d.world.classifier.files.at("LIB/Brush LibFile"), BrushesWithSites()));
    d.Restart();  // the program starts with the brushes as they are now
    ASSERT_NE(d.w, nullptr);
    d.w->resize(1000, 700);
    MapChild* child = d.Open(d.sheet);
    ASSERT_NE(child, nullptr);
    const QImage before = d.Shot();
    const QRect large(100, 100, 600, 400), small(100, 100, 150, 120);
    // The part of the large rectangle the second search leaves alone, clear of the small
    // one's edge.
    const QRect outside(small.right() + 20, large.top(), large.right() - small.right() - 20, large.height());

    SiteParameters parameters;
    auto search = [&](const QRect& area) {
        d.said->answers.push_back(true);  // on without the relief
        EXPECT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("searchSitesAct")));
        d.Drag(child->mapToScene(area.topLeft()), child->mapToScene(area.bottomRight()));
        auto* map = dynamic_cast<TMap*>(child->adminMaps->GetVirtualMap());
        TPlane* sites = map ? map->FindPlaneByCode("T1000000") : nullptr;
        return sites ? sites->Size() : -1;
    };
    const int first = search(large);
    ASSERT_GT(first, 0) << d.Boxes().join('|').toStdString();
    const QImage firstShown = d.Shot();
    ASSERT_GT(DifferingIn(before, firstShown, outside), 100) << "the first run's sites are drawn";

    const int second = search(small);
    ASSERT_GE(second, 0) << d.Boxes().join('|').toStdString();
    ASSERT_LT(second, first);
    const QImage secondShown = d.Shot();
    EXPECT_EQ(DifferingIn(before, secondShown, outside), 0) << "a site of the first run is still drawn";
}

// "Идентификация по рамке" and a frame dragged with the mouse: in a window with no user
// map the status bar says why nothing was searched; with one, what the search found.
// Either way the prompt for the frame is gone and the command's check mark is off.
TEST(FrameTasks, IdentificationByAFrameSaysWhatItFoundOrWhyNot) {
    const struct {
        const char* name;
        bool userMap;
        const char* said;  // status field 0
    } rows[] = {
        {"no user map", false, "Нет открытой пользовательской карты"},
        {"a user map with nothing in the frame", true, "Объектов не найдено в пользовательской карте"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        desk::Desk d;
        ASSERT_NE(d.w, nullptr);
        MapChild* child = d.Open(d.rag);
        ASSERT_NE(child, nullptr);
        if (row.userMap) {
            d.said->names.push_back(QFileInfo(d.rag).path() + QStringLiteral("/situation.ppc"));
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
            ASSERT_NE(child->adminMaps->GetActiveUserMap(), nullptr) << d.Boxes().join('|').toStdString();
        }
        QAction* ident = d.Act("IdentObjsAct");
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, ident));
        ASSERT_EQ(d.Field(0), QString::fromUtf8("Введите прямоугольник рамки региона"));
        ASSERT_TRUE(ident->isChecked());

        d.Drag(child->mapToScene(QPoint(20, 20)), child->mapToScene(QPoint(900, 600)));
        QApplication::processEvents();
        EXPECT_EQ(d.Field(0).toStdString(), std::string(row.said));
        EXPECT_FALSE(ident->isChecked());
        EXPECT_EQ(child->modeFunTask, ModeFunTask::NoTask);
    }
}

}  // namespace test_frametasks_cases
