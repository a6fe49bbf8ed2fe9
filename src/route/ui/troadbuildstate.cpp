/*
 * Exposes the graph record's build flag as a QObject that signals its changes.
 */
#include "route/ui/troadbuildstate.h"

#include "route/troadgraph.h"

TRoadBuildState& TRoadBuildState::Instance() {
    static TRoadBuildState state;
    return state;
}

bool TRoadBuildState::Running() { return TRoadGraph::Instance().buildRunning.load() != 0; }

void TRoadBuildState::SetRunning(bool running) {
    // The exchange returns the old value, so setting true twice emits once.
    const int32_t was = TRoadGraph::Instance().buildRunning.exchange(running ? 1 : 0);
    if ((was != 0) != running) emit runningChanged(running);
}
