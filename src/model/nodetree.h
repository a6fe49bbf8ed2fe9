#pragma once
// Where a node lies in the tree of regions, maps, planes and objects.

#include "model/tobj.h"

// Whether the node is one of `nodes` or lies under one of them (in its plane, map or
// region): what goes with those nodes goes with it. False for a null node.
template <class Nodes>
bool LiesUnder(const TObj* node, const Nodes& nodes) {
    for (const TObj* p = node; p; p = p->Parent)
        for (const TObj* n : nodes)
            if (n == p) return true;
    return false;
}

// Whether the object or any of the maps lies under one of `nodes`: what a dialog or a
// task holding them must let go of when those nodes go.
template <class Maps, class Nodes>
bool HoldsAnyUnder(const TObj* object, const Maps& maps, const Nodes& nodes) {
    if (LiesUnder(object, nodes)) return true;
    for (const TObj* map : maps)
        if (LiesUnder(map, nodes)) return true;
    return false;
}
