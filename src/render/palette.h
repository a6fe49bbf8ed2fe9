#pragma once
// Colours of a classifier palette ("LogPal"): 4 bytes a colour, red, green, blue and one
// byte not read. Maps and planes borrow the palette's bytes with their colour count.

#include <QColor>

// Indices the renderer uses by number.
constexpr int kPaletteCentreLine = 0;
constexpr int kPaletteOutlineA = 3;
constexpr int kPaletteOutlineMap = 12;
constexpr int kPaletteOutlineUser = 13;
constexpr int kPaletteSecondColour = 15;

// The colour the palette cannot give: for a missing palette or an index outside it.
QColor PaletteDefaultColour(int alpha = 255);

// Colour `index` of a palette of `colourCount` colours, with the given alpha. An index
// outside 0 .. colourCount - 1, or no palette, answers the default colour: the palette
// is never read beyond the colours it holds.
QColor PaletteColour(const unsigned char* palette, int colourCount, int index, int alpha = 255);
