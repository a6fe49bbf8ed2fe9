/*
 * Looks up a colour by index in a borrowed byte palette, answering black for a bad lookup and
 * clamping alpha either way.
 */
#include "render/palette.h"

#include <algorithm>

QColor PaletteDefaultColour(int alpha) { return QColor(0, 0, 0, std::clamp(alpha, 0, 255)); }

QColor PaletteColour(const unsigned char* palette, int colourCount, int index, int alpha) {
    if (!palette || index < 0 || index >= colourCount) return PaletteDefaultColour(alpha);
    const unsigned char* c = palette + 4 * index;
    return QColor(c[0], c[1], c[2], std::clamp(alpha, 0, 255));
}
