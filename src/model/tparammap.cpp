#include "model/tparammap.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kEps = 1e-12;
constexpr double kZeroScaleCode = -6.0;
}  // namespace

void TParamMap::Reset() { *this = TParamMap(); }

bool TParamMap::SetScale(double v) {
    if (v < 0.0) {
        if (VisibleRect.IsDegenerate()) return false;
        // A zero-sized side of the visible rectangle gives no limit on that axis.
        double sx = VisibleRect.Width() > 0.0 ? ScreenRect.Width() / VisibleRect.Width() : HUGE_VAL;
        double sy = VisibleRect.Height() > 0.0 ? ScreenRect.Height() / VisibleRect.Height() : HUGE_VAL;
        PixelsPerUnit = std::min(sx, sy);
    } else if (v < kEps) {
        // No scale to resize the visible rectangle with: keep it and mark the scale unusable.
        PixelsPerUnit = v;
        CurrentScale = kZeroScaleCode;
        return false;
    } else {
        PixelsPerUnit = v;
        VisibleRect = TRectD(VisibleRect.x1, VisibleRect.y2 - ScreenRect.Height() / v,
                             VisibleRect.x1 + ScreenRect.Width() / v, VisibleRect.y2);
    }
    CurrentScale = PixelsPerUnit < kEps ? kZeroScaleCode : std::ceil(PixelsPerCm / PixelsPerUnit);
    return true;
}

double TParamMap::GetDisplayScale() const {
    return PixelsPerUnit < kEps ? kZeroScaleCode : PixelsPerCm / PixelsPerUnit;
}

int DetailLevelFor(int c, int n) {
    if (c <= 2 * n) return 4;
    if (c <= 4 * n) return 3;
    if (c <= 8 * n) return 2;
    if (c <= 16 * n) return 1;
    return 0;
}

int TParamMap::GetDetailLevel() const {
    double c = CurrentScale * 100.0;
    // Out-of-range scales (the -6 code, or absurd zooms) clamp instead of overflowing the int.
    c = std::clamp(c, -2147483648.0, 2147483647.0);
    return DetailLevelFor(int(c), NominalScale);
}
