/*
 * Measures distances and directions between points. The two segment functions share one
 * projection: DistanceToSegment is NearestOnSegment without the foot.
 */
#include <cmath>

#include "model/tpnt.h"

double TPnt::Distance(const TPnt& other) const {
    return std::hypot(X - other.X, Y - other.Y);
}

double TPnt::AzimuthTo(TPnt a, TPnt b, double* distance) {
    double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    if (std::fabs(dx) < 1e-12 && std::fabs(dy) < 1e-12) return 0.0;
    *distance = std::sqrt(dx * dx + dy * dy);
    // A point straight along the second axis gives exactly pi/2 or 3*pi/2.
    if (std::fabs(dx) < 1e-12) dx = 0.0;
    double angle = std::atan2(dy, dx);
    // atan2 answers from -pi to pi, so a negative angle moves up one turn: -pi/2 becomes 3*pi/2.
    if (angle < 0) angle += 2.0 * M_PI;
    return angle;
}

double TPnt::NearestOnSegment(const TPnt& end, const TPnt& q, TPnt* foot) const {
    const double abx = end.X - X, aby = end.Y - Y;
    const double len2 = abx * abx + aby * aby;
    TPnt nearest = *this;
    // A segment shorter than 1e-6 counts as its start point, which also keeps len2 from dividing
    // by zero.
    if (len2 >= 1e-12) {
        if ((q.X - X) * abx + (q.Y - Y) * aby <= 0) {
            nearest = *this;
        } else if ((q.X - end.X) * -abx + (q.Y - end.Y) * -aby <= 0) {
            nearest = end;
        } else {
            // For (0, 0) to (10, 0) and q (4, 3), r is 40 / 100 = 0.4 and the foot (4, 0).
            const double r = ((q.X - X) * abx + (q.Y - Y) * aby) / len2;
            nearest = TPnt(X + abx * r, Y + aby * r);
        }
    }
    if (foot) *foot = nearest;
    return q.Distance(nearest);
}

double TPnt::DistanceToSegment(const TPnt& end, const TPnt& q) const {
    return NearestOnSegment(end, q, nullptr);
}
