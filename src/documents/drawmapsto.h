#pragma once
// Drawing the maps of a map window anew from the model for a scene rectangle into a
// rectangle of any paint device (a printer page, a page image, a fragment image). The
// window's cached images are never used: the result has the device's own resolution.

#include <QRectF>

#include "render/drawtypes.h"

class QAdminMaps;
class QPaintDevice;

// Drawing flags of a printed page: fixed-size signs (204) for a user-map window, else 12.
inline DrawFlags PrintDrawFlags(bool userMapFlag) { return userMapFlag ? kDrawFixedSize : kDrawNormal; }

enum class TSceneToWorld {
    MainMap,  // every map through the main map's view (printing)
    OwnMap,   // every map through its own view (fragment images)
};

// Draws the visible vector maps, user maps, regions and raster maps of maps in display
// order (order byte 0 up to the number of maps); other kinds are skipped, as is a map
// whose bounds miss the source. The maps are drawn as on the screen and magnified by
// the whole part of sizeFactor (device pixels per screen pixel), so that they keep their
// screen weight and colours on any device; a raster map is its window image placed where
// the window shows it. Each map's view parameters are changed for the drawing and restored afterwards.
// Answers the number of maps drawn.
int DrawMapsToDevice(QPaintDevice* device, const QAdminMaps& maps, const QRectF& source, const QRectF& target,
                     DrawFlags flags, double sizeFactor, TSceneToWorld conversion);
