#pragma once
// A numbered reference-point marker of geo-referencing as the map window shows it.

struct PointOp {
    int kind = 0;    // 0 image pixel, 1 geodetic
    int number = 1;  // from 1
    // Pixel x and y (kind 0), or latitude and longitude in radians (kind 1).
    double x = 0.0;
    double y = 0.0;
};
