// The landing-site search on the demo region as the program shows it: the generated
// sheets loaded as a region with its relief matrix, a search over its middle, and every
// site checked against the objects of the sheets read back from their files.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdio>

#include "demodata.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/geometry.h"
#include "model/loadmap.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "support/scriptedprompter.h"
#include "terrain/paramsearcharea.h"
#include "terrain/tppoisk_set.h"

namespace test_sitesdemo_cases {

namespace {

TEST(SiteSearchDemo, SitesOfTheDemoRegionAvoidEveryObstacle) {
    fixtures::ScratchDir dir("sitesdemo");
    const DemoData demo = WriteDemoData(dir.Path() + "/base");
    ASSERT_TRUE(demo.ok);
    TResFStore store(demo.classifierIni, dir.Path() + "/base/tervan_options.ini");
    ASSERT_EQ(store.LoadMain(), 0);
    FILE* f = std::fopen(demo.regionPassport.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    auto region = std::make_unique<TReg>(f, &store, demo.regionPassport);
    std::fclose(f);
    region->PassportFile = nullptr;
    int result = 0;
    ASSERT_EQ(LoadRegion(TLoadHost{}, region.get(), demo.regionPassport, &store, result), region.get());
    ASSERT_EQ(result, 1);
    region->Param.Flags |= kParamMainMap | kParamActiveMap;
    TReg* shown = region.get();

    MapChild view(&store, QString());
    view.resize(400, 300);
    TScriptedPrompter prompter;
    view.prompter = &prompter;
    ASSERT_EQ(view.LoadMap(QString::fromStdString(demo.regionPassport), region.release(), nullptr, {}, {}, false, 0),
              1);
    ASSERT_EQ(view.LoadMatrices({QString::fromStdString(demo.matrix)}), 1);

    // The whole region in view (sheets out of view block nothing, as the rectangle is
    // dragged over what is shown), a 12 km square in its middle, 250 m sites, slopes up
    // to 8 degrees.
    shown->Param.VisibleRect = shown->Bounds;
    const TRectD b = shown->Bounds;
    const double cx = (b.x1 + b.x2) / 2, cy = (b.y1 + b.y2) / 2;
    const TRectD rect(cx - 6000, cy - 6000, cx + 6000, cy + 6000);
    Tppoisk_set::DialogRunner() = [](ParamSearchArea* d) {
        d->lineEdit->setText("250");
        d->lineEdit_2->setText("250");
        d->lineEdit_3->setText("8");
        d->pushButton_2->click();
        return d->result();
    };
    view.setTaskMode(ModeFunTask::SearchSites);
    view.SearchSites(rect);
    Tppoisk_set::DialogRunner() = nullptr;
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown.back().text, "Площадки построены");

    auto* target = dynamic_cast<TMap*>(view.adminMaps->GetVirtualMap());
    ASSERT_NE(target, nullptr);
    TPlane* sites = target->FindPlaneByCode("T1000000");
    ASSERT_NE(sites, nullptr);
    ASSERT_GT(sites->Size(), 10);
    // Fewer than every cell: the region's objects block some.
    EXPECT_LT(sites->Size(), 48 * 48);

    std::vector<std::array<double, 4>> boxes;  // west, south, east, north
    for (int i = 0; i < sites->Size(); ++i) {
        double xy[10] = {};
        ASSERT_EQ(dynamic_cast<TVObj*>(sites->At(i))->ReadMetric(xy, sizeof xy), 80);
        boxes.push_back({xy[0], xy[5], xy[2], xy[1]});
    }
    const char* permitted[kSiteClassesTicked];
    for (int i = 0; i < kSiteClassesTicked; ++i) permitted[i] = SiteClassTable[size_t(i)].code;
    const char* neverBlocking[] = {"21100000", "21200000", "21300000", "21400000"};
    int checkedObjects = 0;
    for (int s = 0; s < shown->Size(); ++s) {
        auto* sheet = dynamic_cast<TMap*>(shown->At(s));
        for (int p = 0; sheet && p < sheet->Size(); ++p) {
            auto* plane = dynamic_cast<TPlane*>(sheet->At(p));
            if (!plane || (!plane->GetCode().empty() && plane->GetCode()[0] > '8')) continue;
            for (int k = 0; k < plane->Size(); ++k) {
                auto* o = dynamic_cast<TVObj*>(plane->At(k));
                if (!o || o->Deleted || o->MetricLength == 0) continue;
                const std::string code = o->Code.str();
                const bool area = o->Kind == '3' || o->Kind == 'W';
                if (o->Kind == '2' && Tppoisk_set::CodeMatches(code, neverBlocking, 4)) continue;
                if (area && Tppoisk_set::CodeMatches(code, permitted, kSiteClassesTicked)) continue;
                if (o->Kind != '1' && o->Kind != '2' && !area) continue;
                std::vector<double> xy(o->MetricLength / 8);
                const int read = o->ReadMetric(xy.data(), int(xy.size() * 8));
                ASSERT_GT(read, 0);
                xy.resize(size_t(read) / 8);
                ++checkedObjects;
                const int n = int(xy.size());
                for (const auto& box : boxes) {
                    // No vertex of an obstacle inside a site, no site inside an area.
                    for (int v = 0; v + 1 < n; v += 2) {
                        ASSERT_FALSE(xy[size_t(v)] > box[0] && xy[size_t(v)] < box[2] && xy[size_t(v) + 1] > box[1] &&
                                     xy[size_t(v) + 1] < box[3])
                            << code << " " << o->Kind << " has a vertex in a site";
                    }
                    if (area) {
                        ASSERT_EQ(PointInPolygon(xy.data(), &n, (box[0] + box[2]) / 2, (box[1] + box[3]) / 2), -1)
                            << code << " holds a site";
                    }
                }
            }
        }
    }
    EXPECT_GT(checkedObjects, 20);
}

}  // namespace

}  // namespace test_sitesdemo_cases
