#include "raster/photometa.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

#include "geodesy/geodetic.h"
#include "model/regularfile.h"
#include "raster/trepointblock.h"

double PhotoMetaNumber(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

namespace {

// The height the metadata positions are taken at when they are moved to SK-42.
constexpr double kMetaShiftHeight = 298.0;

QStringList Tokens(const QString& line) {
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    return line.split(kBlanks, Qt::SkipEmptyParts);
}

void AppendRow(TPhotoMetaState& state) {
    if (state.rows.size() < size_t(kPhotoMetaMaxRows)) state.rows.push_back(state.current);
}

}  // namespace

void ReadMetaText(QIODevice& in, TPhotoMetaState& state) {
    bool target = false;
    QString ellipsoidLine, resolutionLine, tieLines[4];
    const QString tieKeys[4] = {QStringLiteral("TiePoint_1"), QStringLiteral("TiePoint_2"),
                                QStringLiteral("TiePoint_3"), QStringLiteral("TiePoint_4")};
    while (!in.atEnd()) {
        const QByteArray bytes = in.readLine();
        if (bytes.isEmpty() && in.atEnd()) break;
        const QString line = QString::fromLatin1(bytes);
        if (!target) {
            target = line.contains(QLatin1String("T_DATA_TARGET"));
            continue;
        }
        // A later line with the same key replaces an earlier one; keys are substrings, so
        // "TiePoint_10" counts as tie point 1.
        if (line.contains(QLatin1String("Ellipsoid_Code"))) ellipsoidLine = line;
        for (int k = 0; k < 4; ++k)
            if (line.contains(tieKeys[k])) tieLines[k] = line;
        if (line.contains(QLatin1String("Ground_Resolution"))) resolutionLine = line;
    }
    // The file's ellipsoid code is read past: its positions are taken as SK-42.
    state.ellipsoidCode = 1;
    const QStringList resolution = Tokens(resolutionLine);
    if (resolution.size() > 3) state.resolution = PhotoMetaNumber(resolution[1]);
    state.rows.clear();
    for (const QString& tieLine : tieLines) {
        const QStringList t = Tokens(tieLine);
        if (t.size() >= 5) {
            state.current.x = PhotoMetaNumber(t[1]);
            state.current.y = PhotoMetaNumber(t[2]);
            state.current.lat = PhotoMetaNumber(t[3]);
            state.current.lon = PhotoMetaNumber(t[4]);
        }
        AppendRow(state);
    }
}

namespace {

// A DIMAP file line by line. Leading blanks are passed over, so that a tag indented in the
// file stands at the start of its line as the reader expects.
class DimapLines {
public:
    explicit DimapLines(QIODevice& in) : in_(in) {}

    // The next line without its line end; false (and an empty line) at the end of the file.
    bool Next() {
        line.clear();
        if (in_.atEnd()) return false;
        QByteArray bytes = in_.readLine();
        if (bytes.isEmpty() && in_.atEnd()) return false;
        while (!bytes.isEmpty() && (bytes.endsWith('\n') || bytes.endsWith('\r'))) bytes.chop(1);
        qsizetype blanks = 0;
        while (blanks < bytes.size() && (bytes[blanks] == ' ' || bytes[blanks] == '\t')) ++blanks;
        line = QString::fromLatin1(bytes.constData() + blanks, bytes.size() - blanks);
        return true;
    }

    // Reads lines up to and including the first that contains key; false when none does.
    bool SkipTo(QLatin1String key) {
        while (Next())
            if (line.contains(key)) return true;
        return false;
    }

    // The line split at '<' and '>', empty parts dropped: an opening tag, its value and the
    // closing tag give the value as part 1.
    QStringList Parts() const {
        static const QRegularExpression kBrackets(QStringLiteral("[<>]"));
        return line.split(kBrackets, Qt::SkipEmptyParts);
    }

    QString line;

private:
    QIODevice& in_;
};

// The name of the first horizontal system of the coordinate reference system, or empty.
QString DimapSystemName(DimapLines& lines) {
    QString name;
    if (!lines.SkipTo(QLatin1String("<Coordinate_Reference_System>")) || !lines.Next()) return name;
    bool more = true;
    while (more && name.isEmpty() && !lines.line.contains(QLatin1String("</Coordinate_Reference_System>"))) {
        more = lines.Next();
        if (!more || !lines.line.contains(QLatin1String("<Horizontal_CS>"))) continue;
        // The system's block is read to its end whether or not its name comes early.
        more = lines.Next();
        while (more && !lines.line.contains(QLatin1String("</Horizontal_CS>"))) {
            if (name.isEmpty() && lines.line.contains(QLatin1String("<HORIZONTAL_CS_NAME>"))) {
                const QStringList parts = lines.Parts();
                if (parts.size() >= 3) name = parts[1];
            }
            more = lines.Next();
        }
    }
    return name;
}

// The rows of the frame's vertices and scene centre, each with exactly four values.
void DimapFramePoints(DimapLines& lines, TPhotoMetaState& state) {
    if (!lines.SkipTo(QLatin1String("<Dataset_Frame>"))) return;
    bool more = lines.Next();
    while (more && !lines.line.contains(QLatin1String("</Dataset_Frame>"))) {
        if (lines.line.contains(QLatin1String("<Vertex>")) ||
            lines.line.contains(QLatin1String("<Scene_Center>"))) {
            more = lines.Next();
            int values = 0;
            while (more && !lines.line.contains(QLatin1String("</Vertex>")) &&
                   !lines.line.startsWith(QLatin1String("</Scene_Center>"))) {
                double* target = nullptr;
                if (lines.line.contains(QLatin1String("<FRAME_LON>")))
                    target = &state.current.lon;
                else if (lines.line.contains(QLatin1String("<FRAME_LAT>")))
                    target = &state.current.lat;
                else if (lines.line.contains(QLatin1String("<FRAME_ROW>")))
                    target = &state.current.y;
                else if (lines.line.contains(QLatin1String("<FRAME_COL>")))
                    target = &state.current.x;
                if (target) {
                    const QStringList parts = lines.Parts();
                    if (parts.size() >= 3) {
                        *target = PhotoMetaNumber(parts[1]);
                        ++values;
                    }
                }
                more = lines.Next();
            }
            // A missing or repeated value adds no row.
            if (values == 4) {
                if (state.ellipsoidCode == 9) {
                    double b = state.current.lat / kRefDegPerRad, l = state.current.lon / kRefDegPerRad,
                           h = 0.0;
                    DatumShift(b, l, kMetaShiftHeight, b, l, h, kShiftWgs84ToSk42);
                    state.current.lat = b * kRefDegPerRad;
                    state.current.lon = l * kRefDegPerRad;
                }
                AppendRow(state);
            }
            if (!more) break;
        }
        more = lines.Next();
    }
}

}  // namespace

void ReadDimapText(QIODevice& in, TPhotoMetaState& state) {
    state.rows.clear();
    const qint64 start = in.pos();
    {
        DimapLines lines(in);
        state.ellipsoidCode = DimapSystemName(lines).contains(QLatin1String("WGS 84")) ? 9 : 1;
    }
    if (!in.seek(start)) return;
    DimapLines lines(in);
    DimapFramePoints(lines, state);
}

int ReadMetaFileInto(const QString& path, TPhotoMetaState& state) {
    QFile file;
    if (!OpenRegularFile(file, path, QIODevice::ReadOnly | QIODevice::Text)) return -1;
    ReadMetaText(file, state);
    return 0;
}

int ReadDimapFileInto(const QString& path, TPhotoMetaState& state) {
    QFile file;
    if (!OpenRegularFile(file, path, QIODevice::ReadOnly)) return -1;
    ReadDimapText(file, state);
    return 0;
}
