#pragma once
// Converts between map points, screen points and geodetic coordinates for one map.
//
// Built on the stack from a map's parameters whenever points must be converted.
// Screen y grows downwards; the north edge of the visible rectangle is the top.

#include "model/tmapframe.h"
#include "model/tparammap.h"

class TViewTransform {
public:
    explicit TViewTransform(const TParamMap& param) : Param(param) {}
    TViewTransform(const TParamMap& param, const TMapFrame& frame) : Param(param), Frame(frame) {}

    void MapToScreen(double x, double y, double* sx, double* sy) const;
    // With the scroll offset: the map window's scene coordinates.
    void MapToScreenScrolled(double x, double y, double* sx, double* sy) const;
    // The inverse of MapToScreenScrolled: 0, or -6 (outputs untouched) at zero scale.
    int ScreenToMap(double sx, double sy, double* x, double* y) const;
    // Latitude and longitude in radians through the map frame and the inverse
    // projection: that function's result, or -6 (outputs untouched) at zero scale.
    int ScreenToGeo(double sx, double sy, double* b, double* l) const;

    TParamMap Param;
    TMapFrame Frame;
};
