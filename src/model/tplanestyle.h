#pragma once
// The display record of a plane, in memory only. It never owns its palette: the bytes
// belong to the resource store, which outlives every map.

#include <cstdint>

class TPlaneStyle {
public:
    static constexpr int kByteCount = 8;
    // Value of the active marker while the plane is the one editing works on.
    static constexpr uint8_t kActiveMarker = 127;
    // Plane flag that turns antialiasing on.
    static constexpr uint8_t kAntialias = 0x40;

    // The record of a new plane: opacity 255, detail level 5, the rest 0, no palette.
    TPlaneStyle();
    TPlaneStyle(const TPlaneStyle&) = default;
    // Copies every field, the palette pointer included (not the palette).
    TPlaneStyle& operator=(const TPlaneStyle&) = default;

    // Opacity: overwritten with the map's opacity each time the plane is drawn.
    uint8_t& Opacity() { return Bytes[1]; }
    uint8_t Opacity() const { return Bytes[1]; }
    // 127 while the plane is active, else 0.
    uint8_t& ActiveMarker() { return Bytes[2]; }
    uint8_t ActiveMarker() const { return Bytes[2]; }
    // ORed into the drawing flags of the plane's objects.
    uint8_t& PlaneFlags() { return Bytes[4]; }
    uint8_t PlaneFlags() const { return Bytes[4]; }
    // The map's detail level, set just before the plane is drawn.
    uint8_t& DetailLevel() { return Bytes[5]; }
    uint8_t DetailLevel() const { return Bytes[5]; }

    // Bytes 0, 3, 6 and 7 are carried without meaning.
    uint8_t Bytes[kByteCount] = {};
    // 4 bytes a colour: red, green, blue and one unused byte. Borrowed.
    const unsigned char* Palette = nullptr;
    int32_t ColourCount = 0;
};
