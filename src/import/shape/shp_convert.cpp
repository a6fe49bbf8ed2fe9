// Shape record conversion: every Point, PolyLine and Polygon record of a layer becomes
// F20S objects in the output map's coordinates, with their contour links.

#include <algorithm>
#include <climits>
#include <cmath>

#include "geodesy/geodetic.h"
#include "geodesy/projections.h"
#include "import/shape/shp_f20s.h"
#include "model/bytecodec.h"
#include "model/f20sfiles.h"

namespace {

// Twice the signed area of a ring of x, y pairs; negative for a clockwise ring.
double SignedArea(const double* xy, int count) {
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        sum += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    return sum;
}

// Whether a point lies inside a ring (even-odd rule).
bool InsideRing(double x, double y, const double* xy, int count) {
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

bool SameMeridian(double a, double b) {
    return std::fabs(a - b) < 1e-12;
}

}  // namespace

int shp_f20s::UseLayer(int k) {
    if (k < 0 || k >= int(layers.size())) return -1;
    const TShpLayer& layer = layers[std::size_t(k)];
    currentLayer = k;
    ellipsoid = layer.ellipsoid;
    projection = layer.projection;
    zone = layer.zone;
    falseEasting = layer.falseEasting;
    layerMeridian = layer.axialMeridian;
    return 0;
}

bool shp_f20s::TransformKnown() const {
    if (outEllipsoid != 1 && outEllipsoid != 9) return false;
    if (ellipsoid == 1) return projection == 0 || projection == 1;
    if (ellipsoid == 9) return projection == 0 || projection == 15;
    return false;
}

int shp_f20s::TransformPoint(double a, double b, double& x, double& y) const {
    if (!TransformKnown()) return -1;
    const int outProjection = outEllipsoid == 9 ? 15 : 1;
    const double H = kDefaultShiftHeight;
    // A projected layer keeps its coordinates only when its meridian is the output's;
    // otherwise it goes through geodetic coordinates. A layer whose meridian is not
    // known is taken to be on the output's.
    const double L0 = axialMeridian;
    const double layerL0 = layerMeridian == -1.0 ? L0 : layerMeridian;
    double B = 0, L = 0, east = 0, north = 0;
    if (projection == 0) {
        B = a / kDegPerRad;
        L = b / kDegPerRad;
    } else {
        east = b - falseEasting;
        north = a;
        if (ellipsoid == outEllipsoid && SameMeridian(layerL0, L0)) {
            GaussToMapFrame(east, north, mapFrameX0, mapFrameY0, mapFrameSin, mapFrameCos, x, y);
            return 0;
        }
        if (GaussToGeo(east, north, B, L, layerL0, ellipsoid, projection) != 0) return -1;
    }
    if (ellipsoid != outEllipsoid) {
        double B2 = 0, L2 = 0, H2 = 0;
        DatumShift(B, L, H, B2, L2, H2, ellipsoid == 9 ? kShiftWgs84ToSk42 : kShiftSk42ToWgs84);
        B = B2;
        L = L2;
    }
    return GeoToMapFrame(B, L, L0, outProjection, outEllipsoid, mapFrameX0, mapFrameY0, mapFrameSin,
                         mapFrameCos, x, y) == 0
               ? 0
               : -1;
}

bool shp_f20s::IsCaptionLayer() const {
    for (const char* code : {"91000000", "91100000", "92000000", "93000000"})
        if (objCode.contains(QLatin1String(code))) return true;
    return false;
}

int shp_f20s::WriteMetric(const std::vector<double>& xy) {
    std::vector<unsigned char> bytes(xy.size() * 8);
    for (std::size_t i = 0; i < xy.size(); ++i) bytecodec::PutF64(bytes.data() + 8 * i, xy[i]);
    if (!Put(metricFile, metricPos, bytes.data(), bytes.size())) {
        ErrorMessage(kWriteError, metricFileName);
        return -1;
    }
    metricLen = int32_t(bytes.size());
    return 0;
}

int shp_f20s::ReadShapes(const std::function<void(int)>& progress, int& progressOut, int progressBase) {
    if (!TransformKnown()) {
        Report(tr(" Система координат шейпфайла не обрабатывается ") + shpName);
        return -2;
    }
    const qint64 size = InputSize(shpFile.get());
    const qint64 announced = AnnouncedLength();
    shpPos = 100;
    recordsRead = recordsSkipped = recordsDeleted = recordsMismatched = 0;
    recordsTooManyParts = recordsMisread = recordsEmptyWithValues = 0;
    replacedChars = unreadChars = 0;
    countedRecord_ = -1;
    const char layerKind = xarLoc[0];
    // dBASE record k belongs to shape record k, whatever either holds.
    for (qint64 index = 0; qint64(shpPos) < size; ++index) {
        // A file cut inside a record ends with the records before it (ShortfallLine
        // tells the loss).
        if (RecordCutOff(shpPos, announced)) break;
        TShpShape shape;
        const int read = ReadShapeRecord(shape);
        if (read != 0 && read != kTooManyParts) return -1;
        // A position beyond what the offsets can hold is one no record is read at.
        dbfPos = uint32_t(std::min<qint64>(DbfRecordValues(index), UINT32_MAX));
        progressOut = progressBase + int(shpPos);
        if (read == kTooManyParts) {
            ++recordsTooManyParts;
            if (progress) progress(progressOut);
            continue;
        }
        // A record deleted from the table is deleted from the layer, shape and all.
        if (DbfRecordDeleted(index)) {
            ++recordsDeleted;
            if (progress) progress(progressOut);
            continue;
        }
        const bool converted = shape.type == 1 || shape.type == 3 || shape.type == 5;
        // A record of another type than the layer's would be stored under the code and
        // kind chosen for the layer's type (lines as points, say): it is left out.
        if (converted && shape.type != shapeType) {
            ++recordsMismatched;
            if (progress) progress(progressOut);
            continue;
        }
        if (shape.type == 0 || converted)
            ++recordsRead;
        else
            ++recordsSkipped;
        xarLoc[0] = layerKind;
        xarLoc[1] = 0;
        int objects = 0;
        if (shape.type == 1)
            objects = ConvertPoint(shape);
        else if (shape.type == 3)
            objects = ConvertPolyLine(shape);
        else if (shape.type == 5)
            objects = ConvertPolygon(shape);
        if (objects < 0) return -1;
        // A Null shape, or one without a point, gives no object: a record whose table
        // row holds values is a feature of the layer left out, and is told.
        if (objects == 0 && (shape.type == 0 || converted) && DbfRecordHasValues(index))
            ++recordsEmptyWithValues;
        if (progress) progress(progressOut);
    }
    return 0;
}

QString shp_f20s::ShortfallLine() {
    const qint64 announced = AnnouncedLength();
    if (announced < 0) return {};
    const qint64 size = InputSize(shpFile.get());
    const uint32_t dbfRecords = bytecodec::GetU32(dbfHeader + 4);
    // Records deleted from the table were read, and left out as they should be; those
    // of another type than the layer's, and those of too many parts, are told by lines
    // of their own.
    const uint32_t read = uint32_t(recordsRead + recordsDeleted + recordsMismatched + recordsTooManyParts);
    if (read == dbfRecords && announced == size && recordsSkipped == 0) return {};
    QString line = tr(" Слой %1 прочитан не полностью: прочитано записей %2 из %3 по файлу dBASE; "
                      "длина файла %4 байт, по заголовку %5 байт")
                       .arg(shpName)
                       .arg(read)
                       .arg(dbfRecords)
                       .arg(size)
                       .arg(announced);
    if (recordsSkipped > 0) line += tr("; пропущено записей неизвестного типа: %1").arg(recordsSkipped);
    return line;
}

QString shp_f20s::MismatchedRecordsLine() const {
    if (recordsMismatched <= 0) return {};
    return tr(" Слой %1: записей, тип шейпа которых отличается от типа %2 в заголовке файла, пропущено: %3")
        .arg(shpName, ShapeTypeName(shapeType))
        .arg(recordsMismatched);
}

QString shp_f20s::EmptyShapesLine() const {
    if (recordsEmptyWithValues <= 0) return {};
    return tr(" Слой %1: записей без геометрии (пустой шейп), значения которых в файле dBASE %2 не вошли в "
              "модель: %3")
        .arg(shpName, dbfName)
        .arg(recordsEmptyWithValues);
}

QString shp_f20s::TypeNotConverted(int32_t type) {
    return tr("шейпы типа %1 не преобразуются").arg(ShapeTypeName(type));
}

QString shp_f20s::ShapeTypeName(int32_t type) {
    static const struct {
        int32_t type;
        const char* name;
    } kNames[] = {{0, "Null Shape"},   {1, "Point"},      {3, "PolyLine"},   {5, "Polygon"},
                  {8, "MultiPoint"},   {11, "PointZ"},    {13, "PolyLineZ"}, {15, "PolygonZ"},
                  {18, "MultiPointZ"}, {21, "PointM"},    {23, "PolyLineM"}, {25, "PolygonM"},
                  {28, "MultiPointM"}, {31, "MultiPatch"}};
    for (const auto& known : kNames)
        if (known.type == type) return QString::fromLatin1(known.name);
    return QString::number(type);
}

namespace {

// Field numbers (from 1) as a list: "3" or "2, 5".
QString FieldNumbers(const std::vector<int>& indices) {
    QStringList numbers;
    for (const int i : indices) numbers << QString::number(i + 1);
    return numbers.join(QStringLiteral(", "));
}

}  // namespace

QString shp_f20s::UnreadFieldsLine() const {
    QStringList fields;
    for (int i = 0; i < dbfFieldCount && i < dbfFieldNames.size(); ++i) {
        const TDbfField& field = dbfFields[std::size_t(i)];
        if (field.code == 0 || KindOf(field) != FieldKind::kUnread) continue;
        fields << tr("\"%1\" (тип %2, длина %3)")
                      .arg(dbfFieldNames[i], QLatin1String(field.type))
                      .arg(field.length);
    }
    if (fields.isEmpty()) return {};
    return tr(" Слой %1: значения полей файла dBASE %2 не читаются и не записаны: %3")
        .arg(shpName, dbfName, fields.join(QStringLiteral(", ")));
}

QStringList shp_f20s::FieldNameLines() const {
    QStringList lines;
    const int count = std::min<int>(dbfFieldCount, int(dbfFieldNames.size()));
    std::vector<bool> told(std::size_t(std::max(0, count)), false);
    // A system field ("_NullFlags") is no field of the user's: it is never offered.
    const auto system = [&](int i) { return KindOf(dbfFields[std::size_t(i)]) == FieldKind::kSystem; };
    for (int i = 0; i < count; ++i) {
        if (told[std::size_t(i)] || system(i)) continue;
        const QString name = dbfFieldNames[i].simplified();
        std::vector<int> same{i};
        for (int j = i + 1; j < count; ++j)
            if (!system(j) && dbfFieldNames[j].simplified() == name) {
                same.push_back(j);
                told[std::size_t(j)] = true;
            }
        const QString which =
            same.size() == 1 ? tr("поле %1").arg(FieldNumbers(same)) : tr("поля %1").arg(FieldNumbers(same));
        if (name.isEmpty())
            lines << tr(" Слой %1: в файле dBASE %2 %3 без имени").arg(shpName, dbfName, which);
        else if (same.size() > 1)
            lines << tr(" Слой %1: в файле dBASE %2 %3 с одним именем \"%4\"")
                         .arg(shpName, dbfName, which, name);
    }
    return lines;
}

QString shp_f20s::TooManyPartsLine(const QString& path, int count) {
    if (count <= 0) return {};
    return tr(" Слой %1: записей, в которых больше %2 частей, пропущено: %3")
        .arg(path)
        .arg(kMaxParts)
        .arg(count);
}

QString shp_f20s::MisreadRecordsLine() const {
    if (recordsMisread <= 0) return {};
    return tr(" Слой %1: записей файла dBASE %2, не согласующихся с описаниями его полей: %3; их значения "
              "не записаны")
        .arg(shpName, dbfName)
        .arg(recordsMisread);
}

QString shp_f20s::UnreadLayerLine(const QString& path, const QString& reason) {
    if (reason.isEmpty()) return tr(" Слой %1 не прочитан: ни одна его запись не вошла в модель").arg(path);
    return tr(" Слой %1 не прочитан: %2; ни одна его запись не вошла в модель").arg(path, reason);
}

int shp_f20s::ConvertPoint(const TShpShape& shape) {
    metricLen = 0;
    double x = 0, y = 0;
    if (TransformPoint(shape.xy[1], shape.xy[0], x, y) != 0) return -1;
    std::vector<double> metric;
    if (IsCaptionLayer()) {
        metric = {x, y, x + 400, y, x + 400, y + 80, x, y + 80};
        objBounds[0] = x, objBounds[1] = y, objBounds[2] = x + 400, objBounds[3] = y + 80;
        lastPoint[0] = x, lastPoint[1] = y + 80;
        xarLoc[0] = '4';
    } else {
        metric = {x, y};
        objBounds[0] = objBounds[2] = x;
        objBounds[1] = objBounds[3] = y;
        lastPoint[0] = x, lastPoint[1] = y;
    }
    firstPoint[0] = x, firstPoint[1] = y;
    if (WriteMetric(metric) != 0) return -1;
    areaFlag = '0';
    holesFlag = '0';
    contourType = 0;
    linkNumber = 0;
    linkAux = 0;
    if (MakeSemantics(QString(), 0) < 0) return -1;
    if (WriteObjRecord() < 0) return -1;
    return 1;
}

int shp_f20s::ConvertPolyLine(const TShpShape& shape) {
    metricLen = 0;
    if (shape.PointCount() == 0) return 0;
    const uint32_t recordPos = dbfPos;
    int written = 0;
    for (int p = 0; p < shape.PartCount(); ++p) {
        const int from = shape.parts[std::size_t(p)], to = shape.parts[std::size_t(p) + 1];
        // A part without points gives no object.
        if (to <= from) continue;
        std::vector<double> metric;
        double last[2] = {0, 0};
        for (int i = from; i < to; ++i) {
            double x = 0, y = 0;
            if (TransformPoint(shape.xy[2 * std::size_t(i) + 1], shape.xy[2 * std::size_t(i)], x, y) != 0)
                return -1;
            last[0] = x, last[1] = y;
            if (metric.empty()) {
                objBounds[0] = objBounds[2] = x;
                objBounds[1] = objBounds[3] = y;
                firstPoint[0] = x, firstPoint[1] = y;
            } else if (x == metric[metric.size() - 2] && y == metric.back()) {
                continue;  // consecutive duplicates are dropped
            } else {
                objBounds[0] = std::min(objBounds[0], x), objBounds[1] = std::min(objBounds[1], y);
                objBounds[2] = std::max(objBounds[2], x), objBounds[3] = std::max(objBounds[3], y);
            }
            metric.push_back(x);
            metric.push_back(y);
        }
        if (IsCaptionLayer()) {
            const double x = objBounds[0], y = objBounds[1];
            metric = {x, y, x + 400, y, x + 400, y + 80, x, y + 80};
            objBounds[2] = x + 400, objBounds[3] = y + 80;
            firstPoint[0] = x, firstPoint[1] = y;
            lastPoint[0] = x, lastPoint[1] = y + 80;
            xarLoc[0] = '4';
        } else {
            lastPoint[0] = last[0], lastPoint[1] = last[1];
        }
        if (WriteMetric(metric) != 0) return -1;
        areaFlag = '0';
        holesFlag = '0';
        contourType = 0;
        linkNumber = 0;
        linkAux = 0;
        // Every part carries the attributes of the same dBASE record.
        dbfPos = recordPos;
        if (MakeSemantics(QString(), 0) < 0) return -1;
        if (WriteObjRecord() < 0) return -1;
        ++written;
    }
    return written;
}

int shp_f20s::WriteContour(const std::vector<double>& xy, char kind, char area, char holes, uint8_t type,
                           int32_t link, const QString& extra, int mode) {
    objBounds[0] = objBounds[2] = xy[0];
    objBounds[1] = objBounds[3] = xy[1];
    for (std::size_t i = 2; i < xy.size(); i += 2) {
        objBounds[0] = std::min(objBounds[0], xy[i]), objBounds[1] = std::min(objBounds[1], xy[i + 1]);
        objBounds[2] = std::max(objBounds[2], xy[i]), objBounds[3] = std::max(objBounds[3], xy[i + 1]);
    }
    firstPoint[0] = lastPoint[0] = xy[0];
    firstPoint[1] = lastPoint[1] = xy[1];
    if (WriteMetric(xy) != 0) return -1;
    xarLoc[0] = kind;
    areaFlag = area;
    holesFlag = holes;
    contourType = type;
    linkNumber = link;
    linkAux = 0;
    if (MakeSemantics(extra, mode) < 0) return -1;
    if (WriteObjRecord() < 0) return -1;
    metricLen = 0;
    return 0;
}

int shp_f20s::ConvertPolygon(const TShpShape& shape) {
    metricLen = 0;
    const char layerKind = xarLoc[0];
    // The rings with points, in map coordinates; a part without points is skipped.
    // Orientation and containment are decided in the layer's own coordinates.
    std::vector<std::vector<double>> rings;
    std::vector<int> ringFrom, ringCount;
    std::vector<double> areas;
    for (int k = 0; k < shape.PartCount(); ++k) {
        const int from = shape.parts[std::size_t(k)], to = shape.parts[std::size_t(k) + 1];
        if (to <= from) continue;
        std::vector<double> ring;
        ring.reserve(std::size_t(to - from) * 2);
        for (int i = from; i < to; ++i) {
            double x = 0, y = 0;
            if (TransformPoint(shape.xy[2 * std::size_t(i) + 1], shape.xy[2 * std::size_t(i)], x, y) != 0)
                return -1;
            ring.push_back(x);
            ring.push_back(y);
        }
        ringFrom.push_back(from);
        ringCount.push_back(to - from);
        areas.push_back(SignedArea(shape.xy.data() + 2 * from, to - from));
        rings.push_back(std::move(ring));
    }
    if (rings.empty()) return 0;

    // Outer rings run clockwise in the published format. With at most one of them the
    // first ring is the outer contour and every other ring an inner one; with several,
    // each outer ring takes the inner rings that lie in it (the smallest outer ring
    // that holds an inner one's first vertex; the first outer ring when none does).
    std::vector<std::vector<int>> groups;
    std::vector<int> outers;
    for (std::size_t i = 0; i < rings.size(); ++i)
        if (areas[i] < 0) outers.push_back(int(i));
    if (outers.size() <= 1) {
        groups.emplace_back();
        for (std::size_t i = 0; i < rings.size(); ++i) groups.back().push_back(int(i));
    } else {
        for (int o : outers) groups.emplace_back(1, o);
        for (std::size_t h = 0; h < rings.size(); ++h) {
            if (areas[h] < 0) continue;
            const double hx = shape.xy[2 * std::size_t(ringFrom[h])],
                         hy = shape.xy[2 * std::size_t(ringFrom[h]) + 1];
            int owner = 0;
            double best = -1;
            for (std::size_t o = 0; o < outers.size(); ++o) {
                const std::size_t r = std::size_t(outers[o]);
                if (!InsideRing(hx, hy, shape.xy.data() + 2 * ringFrom[r], ringCount[r])) continue;
                if (best < 0 || std::fabs(areas[r]) < best) {
                    owner = int(o);
                    best = std::fabs(areas[r]);
                }
            }
            groups[std::size_t(owner)].push_back(int(h));
        }
    }

    const uint32_t recordPos = dbfPos;
    int written = 0;
    for (const std::vector<int>& group : groups) {
        // Every outer contour carries the attributes of the shape's dBASE record.
        dbfPos = recordPos;
        const int32_t n = objNumber;
        const int holes = int(group.size()) - 1;
        const std::vector<double>& outer = rings[std::size_t(group[0])];
        if (holes == 0) {
            if (WriteContour(outer, layerKind, '1', '0', 0, 0, QString(), 0) != 0) return -1;
            ++written;
            continue;
        }
        QString outerText = "91:";
        for (int i = 1; i <= holes; ++i) outerText += (i > 1 ? "," : "") + QString::number(n + i);
        outerText += "/";
        const QString innerText = "91:" + QString::number(n) + "/";
        if (WriteContour(outer, layerKind, '1', '1', 8, n + 1, outerText, 1) != 0) return -1;
        for (int i = 1; i <= holes; ++i)
            if (WriteContour(rings[std::size_t(group[std::size_t(i)])], 'W', '1', '0', 16, n, innerText, 2) !=
                0)
                return -1;
        written += holes + 1;
    }
    return written;
}
