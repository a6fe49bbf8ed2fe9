#pragma once
// Shared pieces of the 3D view tests: the X11 platform with the program's OpenGL format
// (set before the application exists), matrices as files, and pixels read back from a
// shown view.

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "model/tmtr.h"
#include "terrain/q3dview.h"

namespace view3dtest {

// A matrix of rows x columns cells of `cell` metres opened from a scratch file.
std::unique_ptr<TMtr> OpenMatrix(int rows, int columns, const std::function<double(int, int)>& f, double low,
                                 double high, int cell = 100);

// Shows the view at the size, waits until it is exposed and reads its frame.
QImage ShowAndGrab(q3DView& view, int w = 200, int h = 200);

struct Rgba {
    int r, g, b, a;
};
// The raw bytes of a pixel of a grabbed frame (no premultiplication undone).
Rgba PixelOf(const QImage& frame, int x, int y);

// The top-level 3D views open now.
QList<q3DView*> OpenViews();

}  // namespace view3dtest
