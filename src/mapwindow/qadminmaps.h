#pragma once
// The stack of maps of one map window (vector maps, user maps, raster maps and regions
// of sheets), bottom first, with one render cache per map kept parallel to it.
//
// The stack owns its maps and their caches: removing a map deletes both, and the
// destructor deletes everything. It answers which map is meant (main, active, user,
// memory-only, raster), keeps the union extent of its maps and the scene rectangle
// derived from it, and holds copies of the objects the last identify found.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>
#include <memory>
#include <vector>

#include "model/tplane.h"
#include "model/trectd.h"

class TImage;
class TObj;
class TParamMap;
class TResFStore;

// The file name of the window's operational map, which no file holds: a user map opened
// from its files, or made into them, answers to its whole path instead.
inline constexpr char kOperationalMapFile[] = "VirtMap";

class QAdminMaps {
public:
    QAdminMaps();
    QAdminMaps(const QAdminMaps&) = delete;
    QAdminMaps& operator=(const QAdminMaps&) = delete;
    virtual ~QAdminMaps();

    int Count() const { return int(maps.size()); }

    // Access by position; null (or -1) when out of range or absent.
    TObj* GetMap(int i) const;
    int IndexOfMap(TObj* map) const;
    TImage* GetImage(int i) const;
    TImage* GetImageOfMap(TObj* map) const;
    // The view parameters of a map: its own for vector, raster and user maps, the
    // embedded ones of a region; null for anything else.
    static TParamMap* GetParamMap(TObj* map);

    // Finders, scanning from the bottom of the stack.
    TObj* GetMainMap() const;  // never a user map
    TParamMap* GetMainParamMap() const;
    TResFStore* GetMainMapResources() const;  // null for a raster main map
    TObj* GetActiveMap() const;               // a region as the region itself
    TObj* GetActiveVectorMap() const;         // a region as its first sheet
    // An active vector or user map whatever the point; for an active region the first
    // sheet that holds the scene point.
    TObj* GetActiveMapAt(QPointF scenePoint) const;
    TObj* GetActiveUserMap() const;
    // The last active user map, else the first user map.
    TObj* GetUserMap() const;
    TObj* GetVirtualMap() const;  // the first memory-only vector or user map
    // The window's operational map: the first memory-only user map made by the window
    // itself (MapChild::CreateVirtMap) and held by no file. The exchange server's
    // objects go there and nowhere else.
    TObj* GetOperationalMap() const;
    static bool IsOperationalMap(const TObj* map);
    // The user map the window shows from its files (opened or made), never the
    // operational map: the last active one, else the first. Opening or making another
    // user map replaces this one.
    TObj* GetFileUserMap() const;
    TObj* GetActiveRasterMap() const;
    bool HasUserMapFile(QString path) const;

    // Placement: a negative index or one past the end appends, otherwise the entry
    // goes before index. Null is refused and index returned; else the first index
    // that holds the entry.
    int AddMap(TObj* map, int index);
    int AddImage(TImage* image, int index);
    int InsertMap(TImage* image, TObj* map, int index);
    // Deletes the image and the map at index: 0, -1 on an empty stack, -2 for an index
    // out of range.
    int RemoveMap(int index);
    // 1, or 0 (nothing changed) unless both indices hold a map and an image.
    int SwapMaps(int i, int j);
    // Exchanges the map with the last user map when that lies below it.
    void KeepUserMapOnTop(TObj* map);
    void RecalcExtents();

    // Identify in the active map: the number of hits afterwards (0 without one).
    int IdentifyAt(QPointF scenePoint, bool clear);
    // Whether a shown map other than the active one has an object at the point, which
    // the identify of the active map does not find; the hits stay as they were.
    bool ObjectOfOtherMapAt(QPointF scenePoint);
    void ClearHits() { hits.clear(); }
    // Hides every hit but keep.
    void HideOtherHits(TObj* keep);

    QVector<TImage*> images;  // owned, parallel to maps
    QVector<TObj*> maps;      // owned, index 0 at the bottom
    std::vector<std::shared_ptr<TObj>> hits;
    QRectF sceneRect;       // union extent in scene coordinates
    TRectD unionExtent;     // union of the maps' bounds in map coordinates
    double navScale = 1.0;  // a region: fit-to-buffer scale over the nominal scale

private:
    void ExtendUnion(const TObj* map, bool first);
    void IdentifyIn(TObj* map, QPointF scenePoint, const TDrawnHitTest& drawnHit);
};
