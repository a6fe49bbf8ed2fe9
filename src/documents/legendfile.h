#pragma once
// The legend file (".lgd") of a map window's text and picture items, without any
// window: a Qt 4.8 data stream (big-endian, doubles as 64-bit IEEE 754) of an int32
// count N and N records, each an int32 kind (1 plain text, 2 HTML, 3 picture), the text
// or the image (a PNG behind a non-null marker), the scene position (two doubles), the
// transform (nine doubles) and the display-scale ratio at saving time (a double, -1.0
// when the window had no main map).

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <QVector>

struct TLegendRecord {
    enum Kind { PlainText = 1, HtmlText = 2, Picture = 3 };
    int kind = PlainText;
    QString text;  // kinds 1 and 2
    QImage image;  // kind 3
    QPointF pos;
    QTransform transform;
    double ratio = -1.0;
};

namespace legendfile {

constexpr int kMalformed = -9;
// The pictures together would decode to more than kMaxPicturePixels.
constexpr int kTooLarge = -4;
// The most pixels the pictures of one legend may decode to together (128 MB in 32-bit
// colour, as much as the image reader allows one picture): a few photos, or many
// pictures of an ordinary size. A PNG of a few hundred kilobytes can claim a picture of
// a quarter gigabyte, so the sizes are read from each picture's header before it is
// decoded.
constexpr qint64 kMaxPicturePixels = 32LL * 1024 * 1024;
// The most a legend file is read of: its pictures' PNGs take hardly more than their
// pixels (128 MB together at most), and as much again is left for the texts. A larger
// file is no legend, and is not read into memory.
constexpr qint64 kMaxFileBytes = qint64(256) << 20;

QByteArray Encode(const QVector<TLegendRecord>& records);
// The records of a whole legend file: their number, or kMalformed when the bytes are not
// one (a field cut short, a negative count, fewer records than the count, a kind other
// than 1, 2 and 3, an unreadable image, a position, transform or ratio that is not a
// finite number), or kTooLarge when its pictures claim more than kMaxPicturePixels.
// Nothing is given back from a malformed or refused file.
int Decode(const QByteArray& bytes, QVector<TLegendRecord>* records);

}  // namespace legendfile
