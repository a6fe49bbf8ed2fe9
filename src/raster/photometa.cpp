#include "raster/photometa.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <cmath>

#include "geodesy/geodetic.h"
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

bool Named(const QXmlStreamReader& xml, const char* name) { return xml.name() == QLatin1String(name); }

// The name of the first horizontal system of the first coordinate reference system, or empty.
QString DimapSystemName(QXmlStreamReader& xml) {
    int crsDepth = 0, csDepth = 0;
    bool crsSeen = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (crsDepth > 0) ++crsDepth;
            if (csDepth > 0) ++csDepth;
            if (crsDepth == 0 && !crsSeen && Named(xml, "Coordinate_Reference_System")) {
                crsDepth = 1;
                crsSeen = true;
            } else if (crsDepth > 0 && csDepth == 0 && Named(xml, "Horizontal_CS")) {
                csDepth = 1;
            } else if (csDepth > 0 && Named(xml, "HORIZONTAL_CS_NAME")) {
                const QString name = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                if (csDepth > 0) --csDepth;
                if (crsDepth > 0) --crsDepth;
                if (!name.isEmpty()) return name;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (csDepth > 0) --csDepth;
            if (crsDepth > 0) {
                --crsDepth;
                if (crsDepth == 0) return QString();  // only the first system counts
            }
        }
    }
    return QString();
}

void DimapFramePoints(QXmlStreamReader& xml, TPhotoMetaState& state) {
    int frameDepth = 0, blockDepth = 0, values = 0;
    bool frameSeen = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (frameDepth == 0) {
                if (!frameSeen && Named(xml, "Dataset_Frame")) {
                    frameDepth = 1;
                    frameSeen = true;
                }
                continue;
            }
            ++frameDepth;
            if (blockDepth == 0) {
                if (Named(xml, "Vertex") || Named(xml, "Scene_Center")) {
                    blockDepth = 1;
                    values = 0;
                }
                continue;
            }
            ++blockDepth;
            double* target = nullptr;
            if (Named(xml, "FRAME_LON"))
                target = &state.current.lon;
            else if (Named(xml, "FRAME_LAT"))
                target = &state.current.lat;
            else if (Named(xml, "FRAME_ROW"))
                target = &state.current.y;
            else if (Named(xml, "FRAME_COL"))
                target = &state.current.x;
            if (!target) continue;
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            // readElementText consumed the end tag.
            --blockDepth;
            --frameDepth;
            if (text.isEmpty()) continue;  // an empty tag carries no value
            *target = PhotoMetaNumber(text);
            ++values;
        } else if (token == QXmlStreamReader::EndElement) {
            if (frameDepth == 0) continue;
            --frameDepth;
            if (blockDepth > 0 && --blockDepth == 0 && values == 4) {
                if (state.ellipsoidCode == 9) {
                    double b = state.current.lat / kRefDegPerRad, l = state.current.lon / kRefDegPerRad, h = 0.0;
                    DatumShift(b, l, kMetaShiftHeight, b, l, h, kShiftWgs84ToSk42);
                    state.current.lat = b * kRefDegPerRad;
                    state.current.lon = l * kRefDegPerRad;
                }
                AppendRow(state);
            }
            if (frameDepth == 0) return;  // only the first frame counts
        }
    }
}

}  // namespace

void ReadDimapText(QIODevice& in, TPhotoMetaState& state) {
    state.rows.clear();
    const qint64 start = in.pos();
    {
        QXmlStreamReader xml(&in);
        const QString name = DimapSystemName(xml);
        state.ellipsoidCode = name.contains(QLatin1String("WGS 84")) ? 9 : 1;
    }
    if (!in.seek(start)) return;
    QXmlStreamReader xml(&in);
    DimapFramePoints(xml, state);
}

int ReadMetaFileInto(const QString& path, TPhotoMetaState& state) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
    ReadMetaText(file, state);
    return 0;
}

int ReadDimapFileInto(const QString& path, TPhotoMetaState& state) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    ReadDimapText(file, state);
    return 0;
}
