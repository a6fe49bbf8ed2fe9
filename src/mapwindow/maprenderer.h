#pragma once
// What a map window asks of the map renderer: drawing one map node into its render
// image. A window uses the library's renderer unless it is handed another one (a
// benchmark or a test counts the calls through its own).

// Every map a window draws gets the ordinary drawing flags and sign size; what the
// window finds under a click is tested against that drawing.
constexpr int kWindowDrawFlags = 12;
constexpr double kWindowSignFactor = 1.0;

class QPainter;
class QProgressBar;
class TObj;

class TMapRenderer {
public:
    virtual ~TMapRenderer() = default;
    // A vector map plane by plane (stepping bar per plane when given), a user map, or
    // a region sheet by sheet; the drawing result (false for a region).
    virtual bool DrawMap(QPainter* painter, TObj* map, int flags, QProgressBar* bar, double factor) = 0;
    // All planes of a user map.
    virtual bool DrawUserMap(QPainter* painter, TObj* map, int flags, bool log, double factor) = 0;
};

// The renderer of the map drawing library, shared by every window.
TMapRenderer* DefaultMapRenderer();
