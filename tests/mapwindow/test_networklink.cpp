// The window's calls to the exchange server reach the installed link, and only it.

#include <gtest/gtest.h>

#include "mapwindow/mapchild.h"
#include "mapwindowtest.h"
#include "model/tmap.h"
#include "model/tvobj.h"
#include "support/recordingnetworklink.h"

namespace test_networklink_cases {

using namespace mwtest;

TEST(MapChildNetwork, CallsGoToTheLinkAndTheReplyEndsTheRequest) {
    Window w;
    MapChild& v = *w.view;
    // Without a link nothing is sent, and a reply still ends the request.
    v.netMetricsRequest = true;
    v.sendMetricsNetwork({QPointF(1, 2)}, 1);
    EXPECT_FALSE(v.netMetricsRequest);

    TRecordingNetworkLink link;
    v.SetNetworkLink(&link);
    TVObj obj;
    TMap map;
    v.sendInsertObjectNetwork(&obj);
    v.sendInsertObjectNetwork(nullptr);
    v.sendDeleteObjectNetwork({});
    v.sendDeleteObjectNetwork({{&map, 7}, {&map, 9}});
    v.netMetricsRequest = true;
    v.sendMetricsNetwork({QPointF(1, 2), QPointF(3, 4)}, 2);

    ASSERT_EQ(link.inserted.size(), 1u);
    EXPECT_EQ(link.inserted[0], &obj);
    // A deletion that took nothing reaches the link too (the server hears of it).
    ASSERT_EQ(link.deleted.size(), 2u);
    EXPECT_TRUE(link.deleted[0].isEmpty());
    EXPECT_EQ(link.deleted[1], (QVector<TDeletedObject>{{&map, 7}, {&map, 9}}));
    ASSERT_EQ(link.replies.size(), 1u);
    EXPECT_EQ(link.replies[0].geometryType, 2);
    EXPECT_EQ(link.replies[0].points.size(), 2);
    EXPECT_FALSE(v.netMetricsRequest);
}

}  // namespace test_networklink_cases
