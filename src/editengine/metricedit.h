#pragma once
// Helpers of the metric edits shared with the measuring tasks.

#include "model/tpnt.h"

// The point at `distance` from base, perpendicular to the direction a -> b: a positive
// distance lies to the left of a -> b (x east, y north), a negative one to the right.
// A nearly horizontal direction (|dy| < 0.001) moves base along y only. With a == b
// there is no direction and base itself is returned.
TPnt PerpendicularPoint(TPnt a, TPnt b, TPnt base, double distance);
