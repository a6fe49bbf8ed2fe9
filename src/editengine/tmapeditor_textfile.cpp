// Object input from text files: objects made in the map's active plane from the
// records of a file, and point lists read for the tactical-object builder.

#include <QFile>

#include <algorithm>

#include "editengine/objtextfile.h"
#include "editengine/polyline.h"
#include "editengine/recordsscope.h"
#include "editengine/tmapeditor.h"
#include "geodesy/projections.h"
#include "model/errortext.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace {

// The whole file, read only; empty when it does not open or cannot be read.
QByteArray ReadWholeFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    // An error during readAll can leave part of the data in bytes, so the check after the read
    // keeps a cut-off file from being parsed as a whole one.
    if (file.error() != QFileDevice::NoError) return {};
    return bytes;
}

// Whether the map's parameters convert the file's coordinates into its frame.
bool CanConvert(const TMap* map, int coordKind) {
    if (map == nullptr || map->Param == nullptr) return false;
    double a = 0, f = 0;
    // Kind 4 passes without looking at the ellipsoid; for other kinds the lookup must succeed.
    // Only its success counts here, a and f are dropped.
    return coordKind == 4 || EllipsoidParams(map->Param->Ellipsoid, a, f);
}

// Dereferences the map and its Param unchecked, so callers run CanConvert first. The result is
// flat, x then y: 3 points give 6 doubles.
std::vector<double> ToMapPoints(const TMap* map, int coordKind, const std::vector<TTextPoint>& points) {
    const TParamMap& p = *map->Param;
    const TMapFrame& fr = map->Frame;
    std::vector<double> xy;
    xy.reserve(points.size() * 2);
    for (const TTextPoint& t : points) {
        double u = 0, v = 0;
        if (coordKind == 4)
            GaussZonedToMapFrame(t.first, t.second, p.AxialMeridian, fr.X0, fr.Y0, fr.Sin, fr.Cos, u, v);
        else
            GeoToMapFrame(t.first, t.second, p.AxialMeridian, p.Projection, p.Ellipsoid, fr.X0, fr.Y0, fr.Sin, fr.Cos,
                          u, v);
        xy.push_back(u);
        xy.push_back(v);
    }
    return xy;
}

}  // namespace

int TMapEditor::CreateObjsFromTextFile(TMap* map, const QString& fileName) {
    // Without an active plane the file is not even read. An unreadable file arrives below as empty
    // bytes and ends in the same kErrOpenFile.
    if (map == nullptr || map->GetActivePlane() == nullptr) return kErrOpenFile;
    return CreateObjsFromText(map, ReadWholeFile(fileName));
}

int TMapEditor::ReadPointListsFromTextFile(TMap* map, const QString& fileName, std::vector<std::vector<TPnt>>& lists) {
    return ReadPointListsFromText(map, ReadWholeFile(fileName), lists);
}

int TMapEditor::CreateObjsFromText(TMap* map, const QByteArray& bytes) {
    if (const int refused = RefuseReadOnly(map)) return refused;
    TPlane* plane = map ? map->GetActivePlane() : nullptr;
    if (plane == nullptr || bytes.isEmpty()) return kErrOpenFile;
    const TObjTextFile file = ParseObjTextFile(bytes, TObjTextLayout::Objects);
    // Only these two results stop the input. With any other, the parsed records still become
    // objects and the result is returned at the end.
    if (file.result == kErrOpenFile || file.result == kErrNoOrientation) return file.result;
    if (!CanConvert(map, file.coordKind)) return kErrNoOrientation;

    RecordsScope files(map);
    for (const TTextRecord& rec : file.records) {
        const std::vector<double> pts = ToMapPoints(map, file.coordKind, rec.points);
        auto* obj = new TVObj;
        // The object goes into the plane before its points are written. If the plane does not take
        // it, it still belongs to this loop and is deleted here; later failures must go through
        // the plane instead.
        if (plane->Insert(obj, -1) == nullptr) {
            delete obj;
            return kErrOpenFile;
        }
        obj->Code = rec.code;
        obj->Kind = rec.kind;
        SetObjBoundsFromPoints(pts.data(), int(pts.size()), obj);
        obj->Orientation = 0;
        obj->Code2 = plane->GetCode();
        obj->SetSignStyle(11, 30, 2, 2);
        // The length is in bytes, 16 for each point of two doubles: 3 points are 6 doubles, so 6 /
        // 2 * 16 = 48.
        int r = obj->WriteNew(pts.data(), int(pts.size() / 2) * 16, std::string(), 0);
        // Only the failing object is taken out. Those made from earlier records stay, so the map's
        // bounds are recomputed before leaving.
        if (r < 0) {
            RemoveCopy(obj);
            map->RecalcBounds();
            return r;
        }
        if (!rec.semantics.empty()) {
            std::string sem = rec.semantics;
            r = obj->WriteSem(sem, int(sem.size()));
            if (r < 0) {
                map->RecalcBounds();
                return r;
            }
        }
        obj->ExtendBounds(TRectD(), false);
        plane->ExtendBounds(obj->Bounds, true);
        // Only ever raised here, so it covers the longest metric added.
        plane->MaxMetric = std::max<int32_t>(plane->MaxMetric, int32_t(obj->MetricLength));
    }
    map->RecalcBounds();
    return file.result;
}

// Changes nothing in the map, hence no read-only check; a null map is turned away by CanConvert.
// Lists are appended to what the caller passes in, and an early return leaves them untouched.
int TMapEditor::ReadPointListsFromText(TMap* map, const QByteArray& bytes, std::vector<std::vector<TPnt>>& lists) {
    if (bytes.isEmpty()) return kErrOpenFile;
    const TObjTextFile file = ParseObjTextFile(bytes, TObjTextLayout::PointLists);
    if (file.result == kErrOpenFile || file.result == kErrNoOrientation) return file.result;
    if (!CanConvert(map, file.coordKind)) return kErrNoOrientation;
    for (const TTextRecord& rec : file.records) {
        const std::vector<double> pts = ToMapPoints(map, file.coordKind, rec.points);
        std::vector<TPnt> list;
        list.reserve(pts.size() / 2);
        for (size_t i = 0; i + 1 < pts.size(); i += 2) list.emplace_back(pts[i], pts[i + 1]);
        lists.push_back(std::move(list));
    }
    return file.result;
}
