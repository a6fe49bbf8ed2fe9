#include "editengine/objtextfile.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cmath>

#include "geodesy/projections.h"
#include "model/cp1251.h"
#include "model/errortext.h"

namespace {

const QRegularExpression& Blanks() {
    static const QRegularExpression re(QStringLiteral("\\s+"));
    return re;
}

bool ToNumber(const QString& text, double& value) {
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

// One point line: 1 and the point, 0 for a line passed over (one character or none),
// or the code that ends the reading.
int ParsePointLine(QString line, int coordKind, TTextPoint& point) {
    line.remove(QLatin1Char('\r'));
    if (line.size() <= 1) return 0;
    QStringList fields;
    for (const QString& f : line.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const QString t = f.trimmed();
        if (!t.isEmpty()) fields.push_back(t);
    }
    if (fields.size() < 2) return kErrPointCount;
    if (coordKind == 4) {
        if (!ToNumber(fields[0], point.first) || !ToNumber(fields[1], point.second)) return kErrFormat;
        return 1;
    }
    double b = 0, l = 0;
    int r = ParseDmsField(fields[0], b);
    if (r < 0) return r;
    r = ParseDmsField(fields[1], l);
    if (r < 0) return r;
    point.first = b / kDegPerRad;
    point.second = l / kDegPerRad;
    return 1;
}

// The point lines of a record part into points; 1 or the code that ends the reading.
int ParsePoints(const QString& part, int coordKind, std::vector<TTextPoint>& points) {
    for (const QString& line : part.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        TTextPoint p;
        const int r = ParsePointLine(line, coordKind, p);
        if (r < 0) return r;
        if (r > 0) points.push_back(p);
    }
    return 1;
}

// One object record; 1 with the record, 0 for a record passed over, or a code.
int ParseObjectRecord(const QString& item, int coordKind, TTextRecord& record) {
    const QStringList parts = item.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    if (parts.size() < 2) return 0;
    // Header, semantics and points are all needed to make an object.
    if (parts.size() < 3) return kErrPointCount;
    const QStringList words = parts[0].split(Blanks(), Qt::SkipEmptyParts);
    if (words.size() < 2) return kErrPointCount;
    record.code = ToCp1251(words[0]);
    record.kind = ToCp1251(words[1].left(1)).front();
    QString sem = parts[1].trimmed();
    sem.remove(QLatin1Char('\r'));
    if (sem.startsWith(QLatin1Char('/'))) sem.remove(0, 1);
    record.semantics = ToCp1251(sem);
    const int r = ParsePoints(parts[2], coordKind, record.points);
    if (r < 0) return r;
    // Every point line passed over leaves an object without metric.
    if (record.points.empty()) return kErrPointCount;
    return 1;
}

}  // namespace

int ParseDmsField(const QString& field, double& degrees) {
    const QStringList parts = field.split(Blanks(), Qt::SkipEmptyParts);
    if (parts.size() < 3) return kErrPointCount;
    double d = 0, m = 0, s = 0;
    if (!ToNumber(parts[0], d) || !ToNumber(parts[1], m) || !ToNumber(parts[2], s)) return kErrFormat;
    degrees = std::fabs(d) + m / 60.0 + s / 3600.0;
    if (parts[0].startsWith(QLatin1Char('-'))) degrees = -degrees;
    return 1;
}

TObjTextFile ParseObjTextFile(const QByteArray& bytes, TObjTextLayout layout) {
    TObjTextFile file;
    const qsizetype zero = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    // A text without any "$" holds no record: it is no object file.
    if (!text.contains(QLatin1Char('$'))) {
        file.result = kErrOpenFile;
        return file;
    }
    const QStringList items = text.split(QLatin1Char('$'), Qt::SkipEmptyParts);
    if (items.isEmpty()) {
        file.result = kErrOpenFile;
        return file;
    }
    bool ok = false;
    file.coordKind = items[0].trimmed().toInt(&ok);
    if (!ok || (file.coordKind != 1 && file.coordKind != 4)) {
        file.result = kErrNoOrientation;
        return file;
    }
    for (qsizetype i = 1; i < items.size(); ++i) {
        TTextRecord record;
        int r = 1;
        if (layout == TObjTextLayout::Objects)
            r = ParseObjectRecord(items[i], file.coordKind, record);
        else
            r = ParsePoints(items[i], file.coordKind, record.points);
        if (r < 0) {
            file.result = r;
            return file;
        }
        if (r > 0) file.records.push_back(std::move(record));
    }
    return file;
}
