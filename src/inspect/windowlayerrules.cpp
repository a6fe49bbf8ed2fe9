/*
 * Holds the map-list logic that needs no widget: row texts, flags, style values, the menu's state
 * and the pixel work on cached images. The functions find a map's TParamMap or TMapStyle first and
 * fall back to a neutral result when there is none, so callers may pass a null map to the readers.
 * Storing a transparency or brightness changes the style alone; the matching Apply function
 * changes an image alone, and the caller pairs the two.
 */
#include "inspect/windowlayerrules.h"

#include <QImage>
#include <algorithm>

#include "mapwindow/qadminmaps.h"
#include "model/cp1251.h"
#include "model/pathtext.h"
#include "model/tf20map.h"
#include "model/tmap.h"
#include "model/tmapstyle.h"
#include "model/tobj.h"
#include "model/tparammap.h"
#include "model/treg.h"

// "/maps/a.x" becomes "a.x(/maps/a.x)". Without a slash lastIndexOf gives -1, so the text starts
// at 0 and the whole path stands in both places.
QString MapListRowText(const QString& path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return path.mid(slash + 1) + QLatin1Char('(') + path + QLatin1Char(')');
}

QString MapListFilePath(const TObj* map) {
    if (!map) return QString();
    if (map->Type == kObjRegion) {
        if (const auto* r = dynamic_cast<const TReg*>(map)) return PathText(r->GetFileName());
        return QString();
    }
    if (const auto* m = dynamic_cast<const TMap*>(map)) return PathText(m->GetFileName());
    return QString();
}

QString MapListRowTextOf(const TObj* map) {
    const QString path = MapListFilePath(map);
    const auto* m = dynamic_cast<const TF20Map*>(map);
    // The title replaces the path only for a map held in memory whose path has no slash; an empty
    // title falls through to the usual text.
    if (m && m->IsMemoryOnly() && !path.contains(QLatin1Char('/')) && !m->Title.empty())
        return FromCp1251(m->Title);
    return MapListRowText(path);
}

uint8_t MapListFlags(const TObj* map) {
    // The cast is needed for GetParamMap's parameter type; the flags are only read.
    const TParamMap* p = QAdminMaps::GetParamMap(const_cast<TObj*>(map));
    return p ? p->Flags : 0;
}

bool SetMapActive(TObj* map, bool active) {
    TParamMap* p = QAdminMaps::GetParamMap(map);
    if (!p) return false;
    if (active)
        p->Flags |= kParamActiveMap;
    else
        p->Flags &= uint8_t(~kParamActiveMap);
    return true;
}

TMapStyle* MapListStyle(TObj* map) {
    if (!map) return nullptr;
    switch (map->Type) {
        case kObjVectorMap:
        case kObjRaster:
        case kObjUserMap:
            // A TMap holds a pointer to its style, which may be null, while a region contains its
            // style, hence the address taken below.
            if (auto* m = dynamic_cast<TMap*>(map)) return m->Style;
            return nullptr;
        case kObjRegion:
            if (auto* r = dynamic_cast<TReg*>(map)) return &r->Style;
            return nullptr;
        default:
            return nullptr;
    }
}

uint8_t StoredTransparency(TObj* map) {
    const TMapStyle* s = MapListStyle(map);
    // 255 is full opacity, so a map without a style counts as opaque.
    return s ? s->Opacity() : 255;
}

bool StoreTransparency(TObj* map, uint8_t alpha) {
    // Rasters are refused here although MapListStyle would find their style.
    if (!map || map->Type == kObjRaster) return false;
    TMapStyle* s = MapListStyle(map);
    if (!s) return false;
    s->Opacity() = alpha;
    return true;
}

bool StoreBrightness(TObj* map, uint8_t step) {
    TMapStyle* s = MapListStyle(map);
    if (!s) return false;
    s->Brightness() = step;
    return true;
}

MapListMenuState MapListMenuFor(const TObj* map, int row, int rowCount) {
    MapListMenuState state;
    if (map) {
        const uint8_t flags = map->Type == kObjRaster ? 0 : MapListFlags(map);
        state.removeEnabled = (flags & (kParamMainMap | kParamActiveMap)) == 0;
        state.activeChecked = (MapListFlags(map) & kParamActiveMap) != 0;
    }
    // The end rows lose one direction each: of three rows, row 0 can only go down and row 2 only
    // up. A single row can do neither.
    state.downEnabled = row != rowCount - 1;
    state.upEnabled = row != 0;
    return state;
}

namespace {

// The cached images are ARGB32 (not premultiplied), so alpha can change alone.
void EnsureArgb32(QImage& image) {
    if (image.format() != QImage::Format_ARGB32) image = image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

void ApplyTransparency(QImage& image, int alpha) {
    if (image.isNull()) return;
    EnsureArgb32(image);
    // Clamping to at least 1 keeps a faded pixel apart from an empty one, which the loop skips, so
    // a later call can raise it again. With alpha 128, 0xFF102030 becomes 0x80102030.
    const QRgb a = QRgb(std::clamp(alpha, 1, 255)) << 24;
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = row[x];
            if (p & 0xFF000000u) row[x] = (p & 0x00FFFFFFu) | a;
        }
    }
}

// The step is added to the colours as they are now, so successive calls add up. With 10, (250,
// 100, 0) becomes (255, 110, 10); alpha is kept.
void ApplyBrightness(QImage& image, int step) {
    if (image.isNull()) return;
    EnsureArgb32(image);
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = row[x];
            const int r = qRed(p) + step;
            const int g = qGreen(p) + step;
            const int b = qBlue(p) + step;
            // (150, 50, 255) keeps its colour at every brightness.
            if ((p & 0x00FFFFFFu) == 0x009632FFu) continue;
            // A pixel is left as it is when all three sums reach 255, or all fall below 0: at -10,
            // (5, 5, 5) stays, whereas (5, 5, 20) becomes (0, 0, 10).
            if (r >= 255 && g >= 255 && b >= 255) continue;
            if (r < 0 && g < 0 && b < 0) continue;
            row[x] = qRgba(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255), qAlpha(p));
        }
    }
}
