#pragma once
// What a grid overlay paints, worked out without a painter: straight lines, small
// circles and texts in scene coordinates. The painters of the kilometre and degree
// grids fill one of these and draw it; tests and benchmarks read it directly.

#include <functional>
#include <string>
#include <vector>

class TMap;
class TMapFrame;
class TObj;
class TParamMap;

struct TGridLine {
    double X1 = 0.0, Y1 = 0.0, X2 = 0.0, Y2 = 0.0;
};

// A text drawn with its baseline starting at (X, Y). Texts drawn as one label share the
// label's index in TGridPicture::Labels; -1 for a text that is not part of one.
struct TGridText {
    double X = 0.0, Y = 0.0;
    std::string Text;
    int Label = -1;
};

// A label of a grid line, which may be left out where labels would overlap: its kind
// ('e' an easting at the line's north end, 'n' a northing at its east end), the zone
// of the line and the line's number (its value over the grid step).
struct TGridLabel {
    char Kind = 'e';
    int Zone = 0;
    long long Line = 0;
};

// What the size of a text drawn with the grid's font is: the font's ascent and descent
// and the advance width of a text.
struct TGridTextMetrics {
    int Ascent = 0;
    int Descent = 0;
    std::function<int(const std::string&)> Width;
};

// A circle inscribed in the square of side Size with its top-left corner at (X, Y).
struct TGridCircle {
    double X = 0.0, Y = 0.0, Size = 0.0;
};

struct TGridPicture {
    std::vector<TGridLine> Lines;      // pen width 2
    std::vector<TGridText> Texts;
    std::vector<TGridCircle> Circles;  // pen width 1
    std::vector<TGridLabel> Labels;
    void Clear() {
        Lines.clear();
        Texts.clear();
        Circles.clear();
        Labels.clear();
    }
};

// The sheet frame of a vector map, user map or region: four geodetic corners (B, L
// pairs, radians) south-west, north-west, north-east, south-east. A map's corners
// come from TMap::Corners (stored SW, SE, NW, NE), a region's from its region record.
// False for any other node, a region without its record, or corners that are not
// finite numbers on the globe (|B| at most 90 degrees, |L| at most 720 degrees).
bool GridFrameCorners(const TObj* map, double corners[8]);

// The view parameters of a vector map or user map, or a region's own; null otherwise.
const TParamMap* GridViewParams(const TObj* map);

// The map whose projection and frame place geodetic points on the screen: the map
// itself, or a region's first sheet; null for anything else or a region without sheets.
const TMap* GridProjectionMap(const TObj* map);
