// "Масштаб +" as the user works it: a click on the map zooms in about the clicked point,
// which stays in view (under the cursor where the view allows it).

#include <gtest/gtest.h>

#include "desk.h"

namespace test_zoomtool_cases {

using desk::Desk;

TEST(ZoomTool, ClickedPointStaysInView) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.sheet);
    ASSERT_NE(child, nullptr);
    d.Act("scalePlusAct")->trigger();
    ASSERT_EQ(child->modeFun, ModeFun::ZoomIn);
    // Points near the corners and the middle of what the window shows.
    const QRectF view = child->GetVisibleSceneRect();
    const QPointF corners[] = {view.topLeft() + QPointF(30, 30), view.bottomRight() - QPointF(30, 30),
                               view.center(), QPointF(view.right() - 30, view.top() + 30)};
    for (const QPointF& at : corners) {
        double mx = 0, my = 0;
        child->SceneToMap(at.x(), at.y(), &mx, &my);
        const double before = child->displayScale;
        d.Click(at);
        QApplication::processEvents();
        ASSERT_LT(child->displayScale, before) << "zoomed in";
        double sx = 0, sy = 0;
        child->MapToScene(mx, my, &sx, &sy);
        EXPECT_TRUE(child->GetVisibleSceneRect().contains(QPointF(sx, sy)))
            << "map point " << mx << " " << my << " at " << sx << " " << sy << ", view "
            << child->GetVisibleSceneRect().x() << " " << child->GetVisibleSceneRect().y() << " "
            << child->GetVisibleSceneRect().width() << " " << child->GetVisibleSceneRect().height();
        child->SetNominalScale();
        QApplication::processEvents();
    }
}

}  // namespace test_zoomtool_cases
