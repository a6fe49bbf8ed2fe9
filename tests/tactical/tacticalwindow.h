#pragma once
// A map window over a sample sheet with its memory-only operational map (the user map
// tactical objects go into), boxes answered by a scripted prompter and the exchange
// server's messages recorded.

#include <QPointF>
#include <memory>
#include <string>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/tf20map.h"
#include "model/tmapstyle.h"
#include "model/totomap.h"
#include "model/totoobj.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "support/recordingnetworklink.h"
#include "support/samplemapwindow.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"
#include "tacticaltest.h"

namespace tactest {

struct TacticalWindow {
    fixtures::ScratchDir dir{"tacticalwindow"};
    std::unique_ptr<TResFStore> store;
    TScriptedPrompter prompter;
    TRecordingNetworkLink network;
    std::unique_ptr<MapChild> view;
    TF20Map* main = nullptr;
    TOtoMap* user = nullptr;

    explicit TacticalWindow(bool withUserMap = true, const fixtures::ClassifierSetOptions& options = {}) {
        TestApp();
        const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/classif", options);
        store = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
        store->LoadMain();
        view = samplewindow::MakeWindow(store.get(), &prompter);
        view->SetNetworkLink(&network);
        main = samplewindow::LoadSampleMainMap(view.get(), store.get(), dir.Path());
        if (withUserMap) user = view->CreateVirtMap(main, true);
    }
    ~TacticalWindow() { view.reset(); }

    // The layer "Обстановка" of the operational map.
    TPlane* Layer() const { return user ? user->FindPlaneByCode("T0000000") : nullptr; }

    // A tactical object stored in the layer with one point and the semantics text.
    TOtoObj* AddObject(const char* code, char kind, const std::string& sem) {
        auto* obj = new TOtoObj;
        obj->Code = code;
        obj->Kind = kind;
        Layer()->Insert(obj, -1);
        const double xy[2] = {100.0, 200.0};
        obj->WriteNew(xy, 16, sem, int(sem.size()));
        return obj;
    }
};

}  // namespace tactest
