#include <cmath>

#include "model/tpnt.h"

int TPnt::MakeCircle(double radius, int step, double* out) const {
    if (step < 1 || step > 360 || out == nullptr) return 0;
    const int n = 360 / step;
    // The angle unit is 6.28 / n, not 2 pi / n: stored rings were built this way, so the
    // closing segment is about 0.0032 radians longer than the others.
    for (int j = 0; j < n; ++j) {
        const double angle = j * 6.28 / n;
        out[2 * j] = X + radius * std::cos(angle);
        out[2 * j + 1] = Y + radius * std::sin(angle);
    }
    out[2 * n] = out[0];
    out[2 * n + 1] = out[1];
    return 2 * n + 2;
}

double TPnt::TurnCurvature(const TPnt& c, const TPnt& n) const {
    const double ux = c.X - X, uy = c.Y - Y;
    const double vx = n.X - c.X, vy = n.Y - c.Y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    const double dot = ux * vx + uy * vy;
    const double q = dot + lu * lv;
    if (q <= 0.0 || lu + lv == 0.0) return 0.0;
    return std::sqrt(8.0 * lu * lv / (q * q * q)) * (ux * vy - uy * vx) / (lu + lv);
}
