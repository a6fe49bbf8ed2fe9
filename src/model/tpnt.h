#pragma once
// A model point: x east, y north, metres of the map's plane system.
//
// A plain value without virtual functions (nothing derives from it): every map object
// carries two of them, and a table pointer would add 8 bytes to each.

class TRectD;

class TPnt {
public:
    TPnt() = default;
    TPnt(double x, double y) : X(x), Y(y) {}
    TPnt(const TPnt&) = default;
    TPnt& operator=(const TPnt&) = default;
    ~TPnt() = default;

    int GetSerialSize() const { return 16; }
    void Clear() { X = Y = 0.0; }

    // Exact equality of both coordinates: a NaN never equals anything.
    bool operator==(const TPnt& other) const { return X == other.X && Y == other.Y; }
    bool operator!=(const TPnt& other) const { return !(*this == other); }

    TPnt* Clone() const { return new TPnt(*this); }
    // The degenerate rectangle (x, y, x, y).
    TRectD GetRect() const;
    // A counterclockwise ring of 360 / step vertices around this point plus the closing
    // copy; returns the doubles written (0 for a step outside 1..360).
    int MakeCircle(double radius, int step, double* out) const;
    // Signed curvature at c of the path this -> c -> n: positive for a left turn.
    double TurnCurvature(const TPnt& c, const TPnt& n) const;

    double Distance(const TPnt& other) const;
    // Direction from a to b in [0, 2*pi), from the first axis towards the second;
    // *distance = |b - a|. Points closer than 1e-12 in both axes give 0 and leave
    // *distance alone.
    static double AzimuthTo(TPnt a, TPnt b, double* distance);
    // Distance from q to the segment from this point to end.
    double DistanceToSegment(const TPnt& end, const TPnt& q) const;
    // The same, writing the nearest point of the segment to *foot.
    double NearestOnSegment(const TPnt& end, const TPnt& q, TPnt* foot) const;

    double X = 0.0;
    double Y = 0.0;
};
