// SXF labels (localisation 3) into F20S text objects: the texts read from the metric or
// item 9, a box of four points for every part, the text kind, and item 179 for the
// caption codes.

#include <cmath>

#include "import/sxf/qkonvsxf_f20m.h"
#include "model/bytecodec.h"

namespace {

const QString kReadSourceError =
    QStringLiteral("Прерван процесс конвертирования: Ошибка чтения исходного файла!");

// Four points of a part's box at `base` from its one or two anchor points there.
void MakeBox(std::vector<double>& pts, size_t base, int anchors, double h, double w, int textLength) {
    // The box overwrites its own anchors, so they are copied out first. Eight doubles must exist
    // from `base`; LabelPointsToPlane reserves them.
    double* p = pts.data() + base;
    // Two equal anchors give no direction, so they are treated as one.
    if (anchors >= 2 && p[0] == p[2] && p[1] == p[3]) anchors = 1;
    const double x0 = p[0], y0 = p[1];
    if (anchors == 1) {
        const double len = w * textLength;
        // The box runs along the first axis: anchor (100, 200), h 10, w 8 and 5 characters end at
        // the opposite corner (140, 210).
        const double box[8] = {x0, y0, x0 + len, y0, x0 + len, y0 + h, x0, y0 + h};
        std::copy(box, box + 8, p);
        return;
    }
    const double x1 = p[2], y1 = p[3];
    const double d = std::hypot(x1 - x0, y1 - y0);
    // The unit normal to the left of the line from anchor 1 to anchor 2. For (0, 0) and (30, 40)
    // it is (-0.8, 0.6), and h 10 puts the upper corners at (22, 46) and (-8, 6).
    const double nx = d > 0.0 ? -(y1 - y0) / d : 0.0, ny = d > 0.0 ? (x1 - x0) / d : 0.0;
    const double box[8] = {x0, y0, x1, y1, x1 + h * nx, y1 + h * ny, x0 + h * nx, y0 + h * ny};
    std::copy(box, box + 8, p);
}

}  // namespace

// Expects the main part already normalised in metricRaw, with nPoints and posMetric set for it.
// Returns the size of the output points, 16 bytes each, or a negative code.
int QKonvSXF_F20M::ConvertLabelMetric(int format) {
    objOutsideSheet = 0;
    lenLabelText = 0;
    const bool real = pasport.HasRealCoordinates();
    const bool textInMetric = recHead.HasTextInMetric();
    const int subCount = recHead.SubObjectCount;
    const int mainPoints = nPoints;
    int h = 0;
    // The character height is in the units the boxes are built in, ground or device. At scale
    // 10000 and textScale 2 it is int(22.5) = 22, and the width is then 17.
    if (real)
        h = int(double(scale) * textScale / 1000.0 + 2.5);
    else if (nPoints < 4)
        h = int(double(deviceResolution) * textScale / 1000.0 + 2.5);
    const int w = h == 0 ? 0 : int(h * 0.75 + 0.5);
    std::string texts = "9:";  // the accumulator: bounded by kLabelTextSize
    bool textCut = false;
    bool single = !(kindF20S == '4' && subCount == 0);
    bool metricText = false;

    // One part's text behind its metric at `pos`: the length byte, the text, a zero.
    // Returns the length byte, or -1 after a short read (aborted).
    auto readText = [&](qint64 pos) -> int {
        unsigned char n = 0;
        if (!ReadSource(pos, &n, 1)) return -1;
        std::string text(n, '\0');
        if (n > 0 && !ReadSource(pos + 1, text.data(), n)) return -1;
        if (pasport.TextEncoding == 0 || format == 3) text = Dos866ToWin1251(text);
        while (text.size() > 1 && static_cast<unsigned char>(text.back()) < 32) text.pop_back();
        // Holds the text of the part read last; only the accumulator is cut to the limit below.
        labelText = text;
        lenLabelText = int(text.size());
        if (lenLabelText > 1) single = false;
        metricText = true;
        const size_t room = size_t(kLabelTextSize - 1) - std::min(texts.size(), size_t(kLabelTextSize - 1));
        if (text.size() > room) {
            if (!textCut)
                WriteObjectRemark(QStringLiteral("тексты подписи длиннее %1 байт, лишнее отброшено")
                                      .arg(kLabelTextSize - 1));
            textCut = true;
            text.resize(room);
        }
        texts += text;
        // The raw length, not the trimmed one, because the caller steps through the file by it.
        return n;
    };

    // Main text.
    int rawLength = 0;
    if (textInMetric) {
        rawLength = readText(posRecord + lenMetricRead + lenRecordHead);
        if (rawLength < 0) {
            AbortConversion(kReadSourceError);
            return -2;
        }
    } else {
        const int at = FindSemCode(semOut, "9:");
        if (at < 0) {
            WriteObjectRemark(QStringLiteral("объект типа 'подпись' не имеет текста"));
        } else {
            // Skips "9:" and measures up to the slash: "9:ABC/" gives 3.
            const size_t start = size_t(at) + 2;
            size_t end = semOut.find('/', start);
            if (end == std::string::npos) end = semOut.size();
            lenLabelText = int(end - start);
        }
    }

    // Main part.
    int outside = LabelPointsToPlane(0, mainPoints);
    if (outside < 0) return outside;
    nPoints = mainPoints;
    if (nPoints == 1 || nPoints == 2) {
        // Taken before nPoints becomes 4. When every anchor lies outside, the whole box counts as
        // four outside points, to match the comparison at the end.
        const bool allOutside = outside == nPoints;
        MakeBox(points, 0, nPoints, h, w, lenLabelText);
        nPoints = 4;
        if (allOutside && !real) outside = 4;
    }

    // Subobjects, each a box of four points.
    for (int s = 0; s < subCount; ++s) {
        // Steps over the previous part's length byte, text and closing zero: 5 characters take 7
        // bytes. ReadSubobjectMetric then stops at the next length byte. It also overwrites
        // metricRaw, so the part before must already be in `points`.
        if (textInMetric) posMetric += rawLength + 2;
        if (const int r = ReadSubobjectMetric(); r < 0) return r;
        const int count = std::max<int>(0, subPoints);
        if (textInMetric) {
            rawLength = readText(posMetric);
            if (rawLength < 0) {
                AbortConversion(kReadSourceError);
                return -2;
            }
        } else {
            lenLabelText = 0;
        }
        if (count == 0) {
            // The text has been read by now, so rawLength still leads to the next part.
            WriteObjectRemark(QStringLiteral("часть подписи %1 без точек пропущена").arg(s + 1));
            continue;
        }
        const int anchors = std::min(count, 2);
        const int out = LabelPointsToPlane(nPoints, anchors);
        if (out < 0) return out;
        MakeBox(points, size_t(2 * nPoints), anchors, h, w, lenLabelText);
        if (!real && out == anchors) outside += 4;
        nPoints += 4;
    }

    // Output coordinates.
    if (const int r = LabelPointsToOutput(); r < 0) return r;
    FillExtentAndEnds();

    // The second test wins: up to four points without subobjects are always '4'.
    if (subCount > 0 || single) kindF20S = '6';
    if (nPoints <= 4 && subCount == 0) kindF20S = '4';
    lenSemOut = int(semOut.size());

    if ((codeF20S == QLatin1String("92000000") || codeF20S == QLatin1String("93000000")) && metricText) {
        // The accumulator already begins with "9:", so the prefix "17" makes the item "179:AB/"
        // for the text AB.
        semOut += "17" + texts + "/";
        lenSemOut = int(semOut.size());
    }
    if (outside > 0) WriteObjectRemark(QStringLiteral("метрика исходного объекта выходит за пределы листа"));
    // Flagged only when no point is left inside.
    if (outside >= nPoints) objOutsideSheet = 1;
    return nPoints * 16;
}
