#pragma once
// A numbered reference-point marker of geo-referencing as a map window shows it.

struct PointOp {
    PointOp() = default;
    PointOp(int kind_, int number_, double x_, double y_) : kind(kind_), number(number_), x(x_), y(y_) {}
    virtual ~PointOp() = default;

    int kind = 0;    // 0 image pixel, 1 geodetic point
    int number = 1;  // the label, from 1
    // Kind 0: pixel column and row, rows counted from the top of the picture. Kind 1:
    // latitude and longitude in radians.
    double x = 0.0;
    double y = 0.0;
};
