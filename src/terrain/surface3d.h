#pragma once
// What the 3D terrain view draws, worked out without OpenGL: the 32-band height
// palette, the view's own copy of a matrix window, the triangle strips of the surface
// with their normals, colours and texture coordinates, the camera and its navigation,
// and the signs standing on the surface. The view compiles the strips into display
// lists and draws the signs; everything here is plain arithmetic.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QVector3D>
#include <cstdint>
#include <map>
#include <vector>

class TMtr;

// Height of a cell without data: its vertices are transparent and dropped.
constexpr float kNoHeight = -32768.0f;
// A window with more rows or columns than this is sampled down to fit.
constexpr int kMaxSurfaceSide = 1024;

// Upper bound of a band to its colour, 32 bands from the lowest to the highest height.
using THeightPalette = std::map<double, QColor>;
THeightPalette BuildPalette(double minHeight, double maxHeight);
// The colour of the first band whose bound is at or above v; heights above the last
// bound take the last band's colour.
QColor PaletteColour(const THeightPalette& palette, double v);

// The view's copy of a window of a matrix: rows `row0` .. `row1` - 1 and columns
// `col0` .. `col1` - 1 of the matrix, every `step`-th row and column, as floats
// (kNoHeight where the matrix has no data), with the scene extent of the window.
struct TSurfaceGrid {
    std::vector<float> cells;  // rows x columns of the copy, row-major
    int rows = 0, columns = 0;
    int row0 = 0, row1 = 0, col0 = 0, col1 = 0;  // the window in matrix cells
    int step = 1;
    float minHeight = 0.0f, maxHeight = 0.0f;
    float invCell = 1.0f;  // heights are drawn in units of one (sampled) cell
    int x0 = 0, x1 = 0, z0 = 0, z1 = 0;

    float At(int i, int j) const { return cells[size_t(i) * columns + j]; }
    // Scene height of a value.
    float Height(float v) const { return (v - minHeight) * invCell; }
};

// Copies the window (clamped to the matrix) into grid. Each side longer than
// kMaxSurfaceSide is sampled with the smallest common step that makes both fit. The
// lowest and highest heights come from the matrix header; a header without a range
// gives the range of the copied cells. False when the clamped window has fewer than
// two rows or columns or the matrix has no cells.
bool MakeSurfaceGrid(const TMtr& matrix, int row0, int row1, int col0, int col1, TSurfaceGrid& grid);

// The normal of the vertex at cell (i, j) of the copy, at scene point p, from the
// ring of its eight neighbours inside the window and with data.
QVector3D VertexNormal(const TSurfaceGrid& grid, int i, int j, QVector3D p);

struct TSurfaceVertex {
    QVector3D position;
    QVector3D normal;        // as handed to OpenGL (y already negated)
    bool hasNormal = false;  // a vertex without data keeps the previous normal
    float colour[4] = {1, 1, 1, 1};
    float s = 0.0f, t = 0.0f;
};

// The triangle strips of the surface: `strips` strips of `perStrip` vertices each.
struct TSurfaceStrips {
    std::vector<TSurfaceVertex> vertices;
    int strips = 0;
    int perStrip = 0;
};

// Look of the surface: 0 grid, 1 texture, 2 palette.
enum TSurfaceMode { kSurfaceGrid = 0, kSurfaceTexture = 1, kSurfacePalette = 2 };

// The strips for a mode: the neutral colour for the grid and texture looks, the
// palette colours for the palette look.
TSurfaceStrips FillSurface(const TSurfaceGrid& grid, int mode, const THeightPalette& palette);

// Camera of the view and its navigation.
struct TCamera3D {
    float camX = 0.0f, camY = -30.0f, camZ = 0.0f;
    float pitch = 0.0f, yaw = 0.0f;
    float vScale = 3.0f;

    // Start position for a window of rows x columns.
    void Setup(int rows, int columns);
    // A wheel turn of delta eighths of a degree (120 a notch).
    void Wheel(int delta);
    // A mouse move from `from` to `to` over a widget of w x h; turns only with the
    // left button held, clamps and wraps always.
    void Drag(QPoint from, QPoint to, int w, int h, bool leftHeld);
    // The navigation keys; false for a key that changes nothing.
    bool Key(int key);
};

// One sign standing on the surface. Created with the matrix cell under it (x column,
// y height, z row); PlaceSign turns that into scene coordinates.
struct TBillboard {
    unsigned texture = 0;  // GL texture name, while the view's context lives
    QImage image;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float scale = 0.5f;
    float width = 0.0f, height = 0.0f;
    float angle = 0.0f;
    int16_t auxCode = 0;
};

void PlaceSign(const TSurfaceGrid& grid, TBillboard& sign);
// The quad of a sign in its own frame (before the turn and the scale), corners in the
// order of the texture coordinates (0, 0), (0, 1), (1, 1), (1, 0).
void SignQuad(const TBillboard& sign, QVector3D corners[4]);
