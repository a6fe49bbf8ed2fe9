// Puts one tool icon together: the base picture scaled to the icon's size and, when
// given, a badge over its lower right quarter (an added map shows the theme's "add"
// sign, an opened one its folder). Both come as PNG files rendered by make_icons.sh.
//
//   make_icons <out.png> <size> <base.png> [<badge.png>]

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_icons <out.png> <size> <base.png> [<badge.png>]\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    const QImage base(QString::fromLocal8Bit(argv[3]));
    if (size <= 0 || base.isNull()) return 1;
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, size, size), base);
    if (argc > 4) {
        const QImage badge(QString::fromLocal8Bit(argv[4]));
        if (badge.isNull()) return 1;
        const int b = size * 9 / 16;
        p.drawImage(QRect(size - b, size - b, b, b), badge);
    }
    p.end();
    return icon.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
