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
