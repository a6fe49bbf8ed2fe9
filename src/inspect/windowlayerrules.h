#pragma once
// The rules of the map-list dock, free of widgets: what a row shows, which context
// menu entries a map allows, where a map keeps its display flags, transparency and
// brightness, and how transparency and brightness change a map's cached image.

#include <QString>
#include <cstdint>

class QImage;
class TMapStyle;
class TObj;

// Column 1 text of a map stored at path: the part after the last "/", then the whole
// path in brackets; "/maps/a.p06" gives "a.p06(/maps/a.p06)".
QString MapListRowText(const QString& path);

// The map's file path: a map's own, a region's passport path; empty for other nodes.
QString MapListFilePath(const TObj* map);
// Column 1 text of a map: MapListRowText of its path; a map kept in memory under a bare
// name (the operational map "VirtMap") shows its title, "Оперативная карта".
QString MapListRowTextOf(const TObj* map);

// The main (0x01) and active (0x02) bits of a map's view parameters (a region's own);
// 0 for a node without parameters.
uint8_t MapListFlags(const TObj* map);
// Sets or clears the active bit; false for a node without parameters.
bool SetMapActive(TObj* map, bool active);

// The display record holding a map's transparency and brightness: the map's own
// record for vector, raster and user maps, the region's for a region; null otherwise.
TMapStyle* MapListStyle(TObj* map);
// The stored transparency (255 opaque; 255 for a node without a record).
uint8_t StoredTransparency(TObj* map);
// Stores a transparency for vector and user maps and regions; a raster map keeps
// none. False when nothing was stored.
bool StoreTransparency(TObj* map, uint8_t alpha);
// Stores a brightness step for vector, raster and user maps and regions.
bool StoreBrightness(TObj* map, uint8_t step);

// The context menu of a row: which entries are enabled or checked.
struct MapListMenuState {
    bool removeEnabled = true;  // "Удалить"
    bool activeChecked = true;  // "Активная "
    bool upEnabled = true;      // "Переместить вверх "
    bool downEnabled = true;    // "Переместить вниз"
};
// A row's map may be removed when it is neither main nor active (a raster map counts
// as neither here); the first row cannot move up, the last cannot move down.
MapListMenuState MapListMenuFor(const TObj* map, int row, int rowCount);

// Transparency of a cached image (ARGB32; other formats are converted first): every
// pixel whose alpha is not 0 gets alpha, raised to 1 at least so that a drawn pixel
// never becomes background; colours are kept, background stays transparent.
void ApplyTransparency(QImage& image, int alpha);
// Brightness of a cached image by step: red, green and blue rise by step, clamped to
// 0 to 255, alpha kept; the pixel (150, 50, 255) and a pixel whose three channels plus
// the step are all at least 255 or all below 0 stay as they are.
void ApplyBrightness(QImage& image, int step);
