// The object information dialog's texts and numbers.

#include "inspect/objinfotext.h"

#include "geodesy/projections.h"
#include "model/cobjcontainer.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tvobj.h"

// The order is that of the points from MetricRows: the dialog gives row r label r and point r.
const char* const kMetricRowLabels[5] = {
    "Координаты начала (м)", "Координаты конца (м)", "Координаты центра (м)", "Минимальная точка (м)",
    "Максимальная точка (м)",
};

QString KindText(char kind) {
    switch (kind) {
        case '1': return QStringLiteral("Точеный");
        case '2': return QStringLiteral("Линейный");
        case '3': return QStringLiteral("Площадной");
        case 'U': return QStringLiteral("Усл.линейный");
        case 'W':
        case 'w': return QStringLiteral("Вн.контур");
        case '4': return QStringLiteral("Простая");
        case '5': return QStringLiteral("Компактная");
        case '6': return QStringLiteral("В разрядку");
        default: return {};
    }
}

// Splits at '/' and then at ':', and drops pieces that do not give exactly two parts. In "7:2/8:"
// the first item stays, while the second has nothing after its colon, yields one part and is
// skipped. Without definitions no code could match, so the result is empty at once.
QVector<TSemRow> SemanticsRows(const QString& semantics, const QVector<TPrizn>& defs) {
    QVector<TSemRow> rows;
    if (defs.isEmpty()) return rows;
    const QStringList items = semantics.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const QStringList parts = item.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.size() != 2) continue;
        const QString& code = parts[0];
        const QString& value = parts[1];
        const TPrizn* def = nullptr;
        // If a code is described twice, the first definition wins.
        for (const TPrizn& d : defs)
            if (d.code == code) {
                def = &d;
                break;
            }
        if (!def) continue;
        TSemRow row;
        row.name = def->name.isEmpty() ? code : def->name;
        // The value doubles as the lookup's default, so one without a name is shown as it stands.
        // The report line below pairs this text with the code, not with the characteristic's name.
        row.value = def->values.value(value, value);
        row.report = code + QLatin1Char(' ') + row.value;
        rows.append(row);
    }
    return rows;
}

// Climbs from the object to its plane and on to the map, then converts in two steps, because the
// frame coordinates are tied to this map's own origin, rotation and axial meridian. ok is set only
// after both steps, so a caller sees every early return as a failure.
TZonedPoint MapPointToZoned(const TVObj& obj, double x, double y) {
    TZonedPoint out;
    const TPlane* plane = obj.OwnerPlane();
    const auto* map = plane ? dynamic_cast<const TMap*>(plane->Parent) : nullptr;
    if (!map || !map->Param) return out;
    const TParamMap param = *map->Param;
    double B = 0.0, L = 0.0;
    const TMapFrame& f = map->Frame;
    if (MapFrameToGeo(x, y, param.AxialMeridian, param.Projection, param.Ellipsoid, f.X0, f.Y0, f.Sin, f.Cos, B,
                      L) < 0)
        return out;
    if (GeoToGaussZoned(B, L, out.X, out.Y, param.Ellipsoid, param.Projection) < 0) return out;
    out.ok = true;
    return out;
}

QVector<TZonedPoint> MetricRows(const TVObj& obj) {
    const TRectD& b = obj.Bounds;
    const TPnt first = obj.GetFirstPnt();
    const TPnt last = obj.LastPnt;
    return {
        MapPointToZoned(obj, first.X, first.Y),
        MapPointToZoned(obj, last.X, last.Y),
        MapPointToZoned(obj, (b.x1 + b.x2) / 2.0, (b.y1 + b.y2) / 2.0),
        MapPointToZoned(obj, b.x1, b.y1),
        MapPointToZoned(obj, b.x2, b.y2),
    };
}

// Walks the plane once and includes the shown object itself if it is live. Lines of 30, 10 and 20
// give count 3, minimum 10, maximum 30 and total 60; the mean is left to StatisticsValues.
TLayerStats LayerStatistics(const TVObj& shown) {
    TLayerStats s;
    const TPlane* plane = shown.OwnerPlane();
    if (!plane) return s;
    for (int i = 0; i < int(plane->Children->size()); ++i) {
        const auto* obj = dynamic_cast<const TVObj*>(plane->At(i));
        // Edited objects leave their source deleted in the plane: only live ones count.
        if (!obj || obj->Number == 0 || obj->Deleted != 0) continue;
        if (obj->Kind != shown.Kind || !(obj->Code == shown.Code)) continue;
        ++s.count;
        // Kinds other than '2' and '3' have no measure here: they are counted and then skip the
        // sums, which leaves the minimum at its starting 1e12.
        double v = 0.0;
        if (shown.Kind == '2')
            v = obj->GetLength();
        else if (shown.Kind == '3')
            v = obj->AreaWithoutHoles();
        else
            continue;
        s.total += v;
        if (v < s.minimum) s.minimum = v;
        if (v > s.maximum) s.maximum = v;
    }
    return s;
}

// The number and order of the rows must match StatisticsValues, since the dialog pairs label and
// value by row index.
QStringList StatisticsLabels(char kind) {
    QStringList l{QStringLiteral("Количество объектов в слое")};
    if (kind == '2')
        l << QStringLiteral("Минимальная длина объекта") << QStringLiteral("Максимальная длина объекта")
          << QStringLiteral("Средняя длина объектов слоя") << QStringLiteral("Суммарная длина объектов слоя");
    else if (kind == '3')
        l << QStringLiteral("Минимальная площадь объекта") << QStringLiteral("Максимальная площадь объекта")
          << QStringLiteral("Средняя площадь объектов слоя") << QStringLiteral("Суммарная площадь объектов слоя");
    return l;
}

QStringList StatisticsValues(char kind, const TLayerStats& stats) {
    QStringList v{QString::number(stats.count)};
    // Areas arrive in square metres: 2500 is printed as 0.002500 square kilometres.
    auto area = [](double m2) { return QString::number(m2 / 1000000.0, 'f', 6) + QStringLiteral(" км кв."); };
    auto length = [](double m) { return QString::number(m, 'g', 2) + QStringLiteral(" м"); };
    if (kind != '2' && kind != '3') return v;
    auto fmt = [&](double x) { return kind == '3' ? area(x) : length(x); };
    // With nothing counted the mean would be 0 / 0 and the minimum would show its starting 1e12,
    // so these three stay empty and only the total is printed as zero.
    if (stats.count == 0) {
        v << QString() << QString() << QString() << fmt(0.0);
        return v;
    }
    v << fmt(stats.minimum) << fmt(stats.maximum) << fmt(stats.total / stats.count) << fmt(stats.total);
    return v;
}
