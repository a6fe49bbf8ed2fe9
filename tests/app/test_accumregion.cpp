// "Ввод района" of the accumulation-area dialog over a real map window: the dialog asks for
// an outline, the window collects its points with the mouse and hands the finished outline
// to the dialog, which reckons the sheets that cover it into its report.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/mapmodes.h"
#include "model/tresfstore.h"
#include "regions/ui/qenterreg.h"
#include "support/samplemapwindow.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_accumregion_cases {

namespace {

void Mouse(MapChild& v, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    QMouseEvent e(type, QPointF(at), QPointF(v.viewport()->mapToGlobal(at)), button,
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(v.viewport(), &e);
}

struct AccumWindow {
    fixtures::ScratchDir dir{"accumregion"};
    std::unique_ptr<TResFStore> store;
    TScriptedPrompter prompter;
    std::unique_ptr<MapChild> view;

    AccumWindow() {
        TestApp();
        const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/classif", {});
        store = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
        store->LoadMain();
        view = samplewindow::MakeWindow(store.get(), &prompter);
        samplewindow::LoadSampleMainMap(view.get(), store.get(), dir.Path());
    }
    ~AccumWindow() { view.reset(); }
};

TEST(AccumRegionInput, TheWindowHandsTheEnteredOutlineToTheDialog) {
    struct Case {
        const char* name;
        int shape;  // 0 polygon, 1 oval, 2 sector
        std::vector<QPoint> clicks;
    } cases[] = {
        {"polygon", 0, {{50, 50}, {350, 50}, {350, 250}, {50, 250}}},
        {"oval", 1, {{200, 150}, {300, 150}}},
        {"sector", 2, {{200, 150}, {300, 150}, {200, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AccumWindow w;
        QEnterReg dialog;
        w.view->SetRegionOutlineInput(&dialog);
        dialog.Region->click();  // "100 %": the start controls wait for a preset
        QRadioButton* shapes[] = {dialog.Reg, dialog.Oval, dialog.Sector};
        shapes[c.shape]->click();
        QSignalSpy started(&dialog, &QEnterReg::startReg);
        QSignalSpy reckoned(&dialog, &QEnterReg::updateVirtMap);
        dialog.Enter->click();  // "Ввод района"
        ASSERT_EQ(started.count(), 1);
        w.view->setTaskMode(ModeFunTask::AccumRegion);

        for (QPoint p : c.clicks) {
            Mouse(*w.view, QEvent::MouseMove, p, Qt::NoButton);
            Mouse(*w.view, QEvent::MouseButtonPress, p, Qt::LeftButton);
        }
        EXPECT_TRUE(dialog.EnterActive);
        EXPECT_EQ(reckoned.count(), 0);
        Mouse(*w.view, QEvent::MouseButtonPress, c.clicks.back(), Qt::RightButton);

        EXPECT_FALSE(dialog.EnterActive);
        EXPECT_EQ(reckoned.count(), 1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(w.view->inputPoints.isEmpty());
        // The sample sheet's plane bounds lie within 10 km north of the equator in zone 37:
        // reckoned through the main map's parameters, the area falls on sheet A-37.
        EXPECT_EQ(dialog.Zapas.CountNom[4], 1);
        EXPECT_TRUE(dialog.Zapas.ReportText.contains("<td>\nA-37\n</td>"))
            << dialog.Zapas.ReportText.toStdString();

        // The outline is handed over once: clicks after it enter nothing.
        Mouse(*w.view, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
        EXPECT_TRUE(w.view->inputPoints.isEmpty());
        w.view->SetRegionOutlineInput(nullptr);
    }
}

}  // namespace

}  // namespace test_accumregion_cases
