/*
 * Measures what a painter drew by testing pixels one at a time. A test starts from a white canvas,
 * draws on it, and hands the image to a scanning function with a colour predicate that decides
 * which pixels count.
 */
#include "test_render_support.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>

namespace rendertest {

void EnsureGui() {
    if (QCoreApplication::instance() != nullptr) return;
    // QGuiApplication keeps using argc and argv after its constructor returns, so they are static.
    static int argc = 1;
    static char name[] = "test_render";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

QImage White(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

int Count(const QImage& image, const std::function<bool(QRgb)>& match) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (match(image.pixel(x, y))) ++n;
    return n;
}

QRect Box(const QImage& image, const std::function<bool(QRgb)>& match) {
    // Starts null, and uniting with a null rectangle gives the other one. Matches at (2,3) and
    // (5,4) yield x 2, y 3, width 4, height 2.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (match(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

bool Ink(QRgb c) { return (c & 0xFFFFFF) != 0xFFFFFF; }

std::function<bool(QRgb)> Is(const QColor& colour) {
    const QRgb want = colour.rgb() & 0xFFFFFF;
    return [want](QRgb c) { return (c & 0xFFFFFF) == want; };
}

std::function<bool(QRgb)> Near(const QColor& colour, int tolerance) {
    return [colour, tolerance](QRgb c) {
        return std::abs(qRed(c) - colour.red()) <= tolerance && std::abs(qGreen(c) - colour.green()) <= tolerance &&
               std::abs(qBlue(c) - colour.blue()) <= tolerance;
    };
}

int VerticalRun(const QImage& image, int x, int y, const std::function<bool(QRgb)>& match) {
    // The pixel itself must match and lie inside the image. With matches in rows 4 to 7 and y = 5
    // the result is 4.
    if (!match(image.pixel(x, y))) return 0;
    int top = y, bottom = y;
    while (top > 0 && match(image.pixel(x, top - 1))) --top;
    while (bottom + 1 < image.height() && match(image.pixel(x, bottom + 1))) ++bottom;
    return bottom - top + 1;
}

}  // namespace rendertest
