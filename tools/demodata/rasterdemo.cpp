/*
 * Draws one sheet's objects into an image in memory and writes it out as a TIFF plus a world file.
 * Colours and pens are picked from the leading digits of the object code. The drawing works in
 * pixels with row 0 in the north; the rows are then turned over into the three colour planes, and
 * the world file ties the picture to the zone's plane coordinates.
 */
#include "rasterdemo.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cmath>

#include "raster/imimage.h"
#include "raster/worldfile.h"

namespace {

QColor AreaColour(const std::string& code) {
    if (code.rfind("71", 0) == 0) return QColor(170, 215, 150);
    if (code.rfind("72", 0) == 0) return QColor(205, 235, 180);
    if (code.rfind("31", 0) == 0) return QColor(150, 200, 240);
    if (code.rfind("41", 0) == 0) return QColor(240, 190, 120);
    return QColor(220, 220, 220);
}

// Widths are in pixels, since the painter has no scaling set. Among the codes starting with 22,
// only 22200000 gets the thicker 1.5 line; an unknown code gets solid black.
QPen LinePen(const std::string& code) {
    if (code.rfind("31", 0) == 0) return QPen(QColor(40, 110, 220), 2.0);
    if (code.rfind("22", 0) == 0) return QPen(QColor(170, 100, 40), code == "22200000" ? 1.5 : 0.8);
    if (code.rfind("62", 0) == 0) return QPen(QColor(20, 20, 20), 2.0, Qt::DashLine);
    if (code.rfind("61", 0) == 0) return QPen(QColor(210, 60, 30), 2.5);
    if (code.rfind("81", 0) == 0) return QPen(QColor(150, 60, 160), 1.5, Qt::DashDotLine);
    return QPen(QColor(0, 0, 0), 2.0);
}

}  // namespace

bool WriteSheetRaster(const fixtures::F20SSheetSpec& sheet, double x1, double y1, double x2, double y2,
                      double metres, int zone, const std::string& path) {
    // Rounding up keeps a partly covered last column or row: 1005 m at 10 m a pixel gives 101
    // pixels. metres must be positive; an empty or reversed rectangle ends as false below.
    const int w = int(std::ceil((x2 - x1) / metres)), h = int(std::ceil((y2 - y1) / metres));
    if (w <= 0 || h <= 0) return false;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Image rows run down while y runs north, so y is measured from y2: with y2 = 1000 and 10
        // m a pixel, y = 970 lands on row 3.
        auto at = [&](double x, double y) { return QPointF((x - x1) / metres, (y2 - y) / metres); };
        // Areas under lines, points on top.
        for (int pass = 0; pass < 3; ++pass)
            for (const fixtures::F20SObjectSpec& o : sheet.Objects) {
                const std::vector<double>& v = o.Points;
                // Guarantees at least one point, which line.first() relies on in the last pass.
                if (v.size() < 2) continue;
                QPolygonF line;
                for (size_t i = 0; i + 1 < v.size(); i += 2) line << at(v[i], v[i + 1]);
                if (pass == 0 && o.Kind == '3') {
                    p.setPen(Qt::NoPen);
                    p.setBrush(AreaColour(o.Code));
                    p.drawPolygon(line);
                } else if (pass == 1 && (o.Kind == '2' || o.Kind == 'U')) {
                    p.setPen(LinePen(o.Code));
                    p.setBrush(Qt::NoBrush);
                    p.drawPolyline(line);
                } else if (pass == 2 && o.Kind == '1') {
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(60, 60, 60));
                    p.drawEllipse(line.first(), 2.5, 2.5);
                }
            }
    }
    // The imaging layer keeps its rows from the bottom up.
    auto im = ImImageCreate(w, h, kImRGB);
    if (!im) return false;
    for (int r = 0; r < h; ++r) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(r));
        // The top image row goes to the last plane row: with h = 100, r = 0 is stored as row 99.
        const size_t row = size_t(h - 1 - r) * size_t(w);
        for (int c = 0; c < w; ++c) {
            im->Plane(0)[row + c] = uint8_t(qRed(line[c]));
            im->Plane(1)[row + c] = uint8_t(qGreen(line[c]));
            im->Plane(2)[row + c] = uint8_t(qBlue(line[c]));
        }
    }
    const QString file = QString::fromStdString(path);
    if (ImFileSave(file, "TIFF", *im) != 1) return false;
    // A, B, C, D, E, F: the upper-left corner of the picture, rows running south.
    const double coef[6] = {metres, 0.0, zone * 1000000.0 + 500000.0 + x1, 0.0, -metres, y2};
    // The world file sits beside the picture under the same name, so path needs an extension:
    // relief.tif gives relief.tfw.
    QFile world(file.left(file.lastIndexOf('.')) + QStringLiteral(".tfw"));
    if (!world.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray text = WorldFileText(coef);
    return world.write(text) == text.size();
}
