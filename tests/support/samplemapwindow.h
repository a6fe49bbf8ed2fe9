#pragma once
// The map window the tactical and network window tests share: 400 by 300, boxes answered
// by a scripted prompter, and its main map the sample sheet "N37" (55 N, 37 E, 1:25000)
// shown from memory: its bounds, corners and scale, the file name set but nothing read.

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <memory>
#include <string>

#include "mapwindow/mapchild.h"
#include "model/tf20map.h"
#include "model/tmapstyle.h"
#include "model/tparammap.h"
#include "model/tresfstore.h"
#include "support/scriptedprompter.h"

namespace samplewindow {

inline constexpr double kDeg = 1.0 / 57.29577951308238;

inline std::unique_ptr<MapChild> MakeWindow(TResFStore* store, TScriptedPrompter* prompter) {
    auto view = std::make_unique<MapChild>(store, QString());
    view->resize(400, 300);
    view->prompter = prompter;
    return view;
}

// Loads the sheet "N37" of folder (folder + "/N37.p06") into view as its main and active
// map; the map, which the window owns.
inline TF20Map* LoadSampleMainMap(MapChild* view, TResFStore* store, const std::string& folder) {
    auto map = std::make_unique<TF20Map>();
    map->SetFileName(folder + "/N37.p06");
    map->SheetName = "0N37001131000000";
    map->Scale = 25000;
    map->Bounds = TRectD(0.0, 0.0, 10000.0, 10000.0);
    map->SheetRect = map->Bounds;
    const double corners[8] = {55 * kDeg, 37 * kDeg, 55.08 * kDeg, 37 * kDeg,
                               55.08 * kDeg, 37.125 * kDeg, 55 * kDeg, 37.125 * kDeg};
    std::copy(corners, corners + 8, map->Corners);
    map->Store = store;
    map->Style->Init(store);
    map->Param->NominalScale = 25000;
    map->Param->AxialMeridian = 39 * kDeg;
    map->Param->Extent = map->Bounds;
    map->Param->VisibleRect = map->Bounds;
    map->Param->Flags = kParamMainMap | kParamActiveMap;
    TF20Map* main = map.get();
    EXPECT_EQ(view->LoadMap(QString(), map.release(), nullptr, {}, {}, false, 0), 1);
    return main;
}

}  // namespace samplewindow
