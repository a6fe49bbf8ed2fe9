// Draws the program's tool icons: a rounded tile with a short label, coloured by the
// file name, so every icon is distinct and the set is the program's own.
// Build and run: bash tools/make_icons.sh

#include <QCryptographicHash>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) return 2;
    QDir out(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const QString spec = QString::fromUtf8(argv[i]);  // file=label
        const QString file = spec.section('=', 0, 0);
        const QString label = spec.section('=', 1);
        const QByteArray h = QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Md5);
        const QColor base = QColor::fromHsv((uchar(h[0]) * 360) / 256, 140, 170);
        QImage img(32, 32, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
        p.fillPath(tile, base);
        p.setPen(QPen(base.darker(160), 1.5));
        p.drawPath(tile);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setBold(true);
        f.setPixelSize(label.size() > 2 ? 10 : 14);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, label);
        p.end();
        img.save(out.filePath(file), "PNG");
    }
    return 0;
}
