/*
 * Maps points between map, screen and geodetic coordinates by scaling and shifting between the
 * visible and screen rectangles; the geodetic way goes through ScreenToMap first.
 */
#include "model/tviewtransform.h"

#include "geodesy/projections.h"

namespace {
constexpr double kEps = 1e-12;
constexpr int kZeroScale = -6;
}  // namespace

void TViewTransform::MapToScreen(double x, double y, double* sx, double* sy) const {
    // With scale 2, y2 = 100 and a screen top of 10, y = 90 lands at (100 - 90) * 2 + 10 = 30.
    const double s = Param.PixelsPerUnit;
    *sx = (x - Param.VisibleRect.x1) * s + Param.ScreenRect.x1;
    *sy = (Param.VisibleRect.y2 - y) * s + Param.ScreenRect.y1;
}

void TViewTransform::MapToScreenScrolled(double x, double y, double* sx, double* sy) const {
    MapToScreen(x, y, sx, sy);
    *sx += Param.OffsetRect.x1;
    *sy += Param.OffsetRect.y1;
}

int TViewTransform::ScreenToMap(double sx, double sy, double* x, double* y) const {
    const double s = Param.PixelsPerUnit;
    // Written negated so that a NaN scale is refused too, along with negative ones.
    if (!(s >= kEps)) return kZeroScale;
    *x = (sx - Param.OffsetRect.x1 - Param.ScreenRect.x1) / s + Param.VisibleRect.x1;
    *y = (Param.ScreenRect.y1 - (sy - Param.OffsetRect.y1)) / s + Param.VisibleRect.y2;
    return 0;
}

int TViewTransform::ScreenToGeo(double sx, double sy, double* b, double* l) const {
    double x = 0.0, y = 0.0;
    if (ScreenToMap(sx, sy, &x, &y) != 0) return kZeroScale;
    double B = 0.0, L = 0.0;
    int rc = MapFrameToGeo(x, y, Param.AxialMeridian, Param.Projection, Param.Ellipsoid, Frame.X0, Frame.Y0,
                           Frame.Sin, Frame.Cos, B, L);
    // A negative result leaves the caller's outputs untouched.
    if (rc >= 0) {
        *b = B;
        *l = L;
    }
    return rc;
}
