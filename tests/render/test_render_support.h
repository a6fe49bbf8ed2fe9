#pragma once
// Small renders for the map painters' tests: white images, pixel probes and the
// bounding boxes of what was drawn.

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>

namespace rendertest {

// Creates the process's QGuiApplication when none exists (fonts need one).
void EnsureGui();

// A white ARGB32 image.
QImage White(int width, int height);

// Pixels matching the predicate, and their bounding box (null when none).
int Count(const QImage& image, const std::function<bool(QRgb)>& match);
QRect Box(const QImage& image, const std::function<bool(QRgb)>& match);

// Any pixel that is not white.
bool Ink(QRgb c);
// Exactly this colour, alpha ignored.
std::function<bool(QRgb)> Is(const QColor& colour);
// Within `tolerance` of this colour in every channel (antialiased edges excluded).
std::function<bool(QRgb)> Near(const QColor& colour, int tolerance);

// The run of matching pixels across column x through row y: its length in pixels.
int VerticalRun(const QImage& image, int x, int y, const std::function<bool(QRgb)>& match);

}  // namespace rendertest
