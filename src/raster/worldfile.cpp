/*
 * Turns world-file text into numbers, numbers into a ground extent, and coefficients back into
 * text. ReadWorldFile yields six values in file order, which is the order WorldFileExtent indexes,
 * whereas WorldFileText takes them in the transform block's order and rearranges them.
 * ReadIttExtent fills the same kind of rectangle from a binary block instead.
 */
#include "raster/worldfile.h"

#include <QFile>
#include <memory>

#include "model/regularfile.h"
#include "raster/imimage.h"
#include "raster/trepointblock.h"

int32_t ReadWorldFile(const QString& fileName, double* values, int32_t count, int32_t* numbers,
                      QString* why) {
    if (numbers) *numbers = 0;
    if (why) why->clear();
    QFile f;
    TOpenRefusal refusal;
    if (!OpenRegularFile(f, fileName, QIODevice::ReadOnly | QIODevice::Text, &refusal)) {
        if (why && refusal.notAFile) *why = refusal.why;
        return -1;
    }
    int32_t read = 0;
    while (read < count && !f.atEnd()) {
        // A line longer than any number is still one line; its text is no number.
        const QByteArray line = f.readLine(4096);
        bool ok = false;
        const double v = QString::fromLatin1(line).trimmed().toDouble(&ok);
        // Text that does not parse still uses up a slot, so the values after it keep their
        // positions.
        values[read++] = ok ? v : 0.0;
        if (ok && numbers) ++*numbers;
        if (!line.endsWith('\n')) {
            // The rest of an over-long line belongs to it.
            while (!f.atEnd()) {
                const QByteArray rest = f.readLine(4096);
                // An empty result means the read failed short of the end; without this exit the
                // loop would spin.
                if (rest.endsWith('\n') || rest.isEmpty()) break;
            }
        }
    }
    return 1;
}

int32_t WorldFileExtent(const ImImage* im, const double* v, int32_t count, double rect[4]) {
    if (!im || count < 6) return -5;
    const double W = im->width, H = im->height;
    // With A = 2, E = -2, B = D = 0, C = 1000, F = 5000 and a 100 by 50 image, rect becomes 4900,
    // 1000, 100, 200.
    rect[0] = v[5] + v[3] * H;
    rect[1] = v[4] + v[2] * H;
    rect[2] = v[1] * W - v[3] * H;
    rect[3] = v[0] * W - v[2] * H;
    return 1;
}

int32_t ReadIttExtent(const QString& fileName, double rect[4]) {
    QFile f;
    if (!OpenRegularFile(f, fileName, QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.read(kRefBlockSize);
    // The decoder receives a bare pointer without a length, so the full block must be there first.
    if (bytes.size() < kRefBlockSize) return -2;
    auto block = std::make_unique<TRepPointBlock>();
    DecodeRepPointBlock(reinterpret_cast<const unsigned char*>(bytes.constData()), *block);
    if (block->GeoFlag == '1') {
        rect[0] = block->DstY[0];
        rect[1] = block->DstX[0];
        rect[2] = block->DstY[2] - block->DstY[0];
        rect[3] = block->DstX[2] - block->DstX[0];
    }
    return 0;
}

QString WorldFileLine(double value, int decimals) {
    if (value < 0.0) return QStringLiteral(" ") + QString::number(value, 'f', decimals);
    // -0.0 is not negative and is written as zero.
    if (value <= 1e-5) return QStringLiteral("  ") + QString::number(value == 0.0 ? 0.0 : value, 'f', 1);
    return QStringLiteral("  ") + QString::number(value, 'f', decimals);
}

QByteArray WorldFileText(const double coef[6]) {
    // Entry n is the coefficient written on line n: the second line takes coef[3], which is D.
    static const int order[6] = {0, 3, 1, 4, 2, 5};
    QByteArray text;
    for (int line = 0; line < 6; ++line) {
        text += WorldFileLine(coef[order[line]], line < 4 ? 12 : 6).toLatin1();
        text += "\r\n";
    }
    return text;
}
