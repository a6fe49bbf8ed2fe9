#pragma once
// Types shared by the map painters: the drawing flags, a borrowed palette and the
// progress hook of the drawing driver.

#include <QColor>
#include <cstdint>

#include "render/palette.h"

// The one-byte flag set passed down the renderer. Each plane and each object ORs its
// own style flags into it.
using DrawFlags = uint8_t;
enum DrawFlag : uint8_t {
    kDrawPlaneOpacity = 0x04,  // with kDrawLibraries: every object takes its plane's opacity
    kDrawLibraries = 0x08,     // draw with the sign libraries; clear: plain geometry
    kDrawOutline = 0x20,       // outline highlight in a fixed palette colour
    kDrawAntialias = 0x40,     // in a plane's flags: antialiasing; with 0x80: fixed sign size
    kDrawFixedSign = 0x80,     // with 0x40 in the caller's flags: user-map sign factor 1.25
};
// Flags the callers pass: ordinary drawing, and the fixed-sign-size mode of a window.
constexpr DrawFlags kDrawNormal = 0x0C;
constexpr DrawFlags kDrawFixedSize = 0xCC;
inline bool HasFixedSignSize(DrawFlags f) { return (f & 0xC0) == 0xC0; }

// A palette borrowed from the resource store: 4 bytes a colour, Count colours.
struct TPaletteRef {
    const unsigned char* Data = nullptr;
    int Count = 0;
    // Colour `index` with the alpha; an index the palette does not hold (255, the sign's
    // own colours, included) gives the default colour, never a read past the palette.
    QColor Colour(int index, int alpha = 255) const { return PaletteColour(Data, Count, index, alpha); }
};

// Progress of a map drawing, one step per plane. The window passes an adapter of its
// progress bar; a value beyond the range is the adapter's to ignore.
class TDrawProgress {
public:
    virtual ~TDrawProgress() = default;
    virtual void SetRange(int minimum, int maximum) = 0;
    virtual void SetValue(int value) = 0;
    virtual int Value() const = 0;
};
