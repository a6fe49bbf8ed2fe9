// The demo region takes a road graph and a route: its roads and bridges carry codes the
// type tables admit.

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <vector>

#include "demodata.h"
#include "mapwindow/mapchild.h"
#include "route/troadgraph.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/qcreateroadgraf.h"
#include "route/ui/routeuitest.h"

namespace test_demoroute_cases {

using routeui::RouteUiTest;

namespace {

class DemoRoute : public RouteUiTest {};

}  // namespace

TEST_F(DemoRoute, RegionBuildsAGraphAndARoute) {
    const DemoData demo = WriteDemoData(folder + "/base");
    ASSERT_TRUE(demo.ok);
    MapChild* child = Open(QString::fromStdString(demo.regionPassport));
    ASSERT_TRUE(child);
    QCalcShortWay* route = RouteDialog(child);
    ASSERT_TRUE(route);
    ASSERT_EQ(route->routeMaps.size(), 4);
    QCreateRoadGraf* build = OpenBuildDialog(route);
    QSignalSpy ended(build, &QCreateRoadGraf::endWork);
    ASSERT_TRUE(BuildAndWait(build));
    ASSERT_TRUE(ended.first().first().toBool());
    TRoadGraph& g = TRoadGraph::Instance();
    ASSERT_GT(g.nodeCount, 10);
    // The bridges are recorded where they cross the roads.
    EXPECT_GT(g.crossCount, 0);

    // A route from the first node to the farthest node its network reaches.
    std::vector<int> seen(size_t(g.nodeCount), 0);
    std::vector<int> queue{0};
    seen[0] = 1;
    for (size_t k = 0; k < queue.size(); ++k) {
        const TRoadNode& n = g.nodes[size_t(queue[k])];
        for (int64_t e = n.edges; e >= 0 && e < n.edges + n.edgeCount; ++e) {
            const int to = g.edges[size_t(e)].to;
            if (to >= 0 && to < g.nodeCount && !seen[size_t(to)]) {
                seen[size_t(to)] = 1;
                queue.push_back(to);
            }
        }
    }
    const TRoadNode first = g.nodes.front();
    int farthest = 0;
    for (int i : queue)
        if (std::hypot(g.nodes[size_t(i)].x - first.x, g.nodes[size_t(i)].y - first.y) >
            std::hypot(g.nodes[size_t(farthest)].x - first.x, g.nodes[size_t(farthest)].y - first.y))
            farthest = i;
    const double distance = std::hypot(g.nodes[size_t(farthest)].x - first.x, g.nodes[size_t(farthest)].y - first.y);
    ASSERT_GT(distance, 5000.0) << queue.size();
    TRoadEnds& ends = g.EndsFor(route->RouteMapFiles());
    ends.startX = first.x;
    ends.startY = first.y;
    ends.endX = g.nodes[size_t(farthest)].x;
    ends.endY = g.nodes[size_t(farthest)].y;
    ends.startSet = ends.endSet = 1;
    prompter.shown.clear();
    route->calcButton->click();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(g.pathReady, 1);
    EXPECT_GE(g.pathLength, distance);
    EXPECT_TRUE(route->SizeStr->text().endsWith(" км"));
}

// Roads run on across the sheets and the two main roads meet, so two points picked on
// the demo's roads almost always have a route: one network holds nearly every junction.
TEST_F(DemoRoute, RoadsFormOneNetworkAcrossTheSheets) {
    const DemoData demo = WriteDemoData(folder + "/base");
    ASSERT_TRUE(demo.ok);
    MapChild* child = Open(QString::fromStdString(demo.regionPassport));
    ASSERT_TRUE(child);
    QCreateRoadGraf* build = OpenBuildDialog(RouteDialog(child));
    ASSERT_TRUE(BuildAndWait(build));
    const TRoadGraph& g = TRoadGraph::Instance();
    std::vector<int> component(size_t(g.nodeCount), -1);
    int largest = 0;
    for (int start = 0; start < g.nodeCount; ++start) {
        if (component[size_t(start)] >= 0) continue;
        std::vector<int> queue{start};
        component[size_t(start)] = start;
        for (size_t k = 0; k < queue.size(); ++k) {
            const TRoadNode& n = g.nodes[size_t(queue[k])];
            for (int64_t e = n.edges; e >= 0 && e < n.edges + n.edgeCount; ++e) {
                const int to = g.edges[size_t(e)].to;
                if (to >= 0 && to < g.nodeCount && component[size_t(to)] < 0) {
                    component[size_t(to)] = start;
                    queue.push_back(to);
                }
            }
        }
        largest = std::max(largest, int(queue.size()));
    }
    EXPECT_GE(largest, g.nodeCount * 9 / 10) << g.nodeCount;
}

}  // namespace test_demoroute_cases
