/*
 * Plans a kilometre grid as data, then paints it. DrawGrid copies the map's view parameters, has
 * PlanKmGrid fill a picture of lines and texts, and touches the painter only once planning has
 * returned 1. DrawZoneGrid takes the same route for one zone, but it relies on the parameters a
 * previous DrawGrid stored and on the pen and font the painter already has.
 */
#include "render/qsetkakm.h"

#include <QFont>
#include <QFontMetrics>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QString>

#include <algorithm>
#include <utility>

#include "mapbound/gridpicture.h"
#include "mapbound/kmgrid.h"
#include "render/setkabl.h"

namespace {

// Whole pixels for a line end; far-off ends are held inside the int range.
int Pixel(double v) {
    // The cast drops the fraction towards zero, so 12.9 gives 12 and -12.9 gives -12.
    return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9));
}

}  // namespace

QSetkaKM::QSetkaKM(TObj* map, QPainter* painter, int scale, QObject* parent) : QObject(parent) {
    DrawGrid(map, painter, scale);
}

QSetkaKM::~QSetkaKM() = default;

int QSetkaKM::DrawGrid(TObj* map, QPainter* painter, int scale) {
    const TParamMap* param = GridViewParams(map);
    if (!param || !painter) return 0;
    mapParam = *param;
    TGridPicture picture;
    const int result = PlanKmGrid(map, scale, picture);
    if (result != 1) return result;
    SetStyle(painter);
    Paint(painter, std::move(picture));
    return result;
}

int QSetkaKM::DrawZoneGrid(QPainter* painter, const double visible[10], const double* polygon, double L0,
                           double step, int count, int zone, int labelFlag) {
    // The count is in doubles, not points: four of them make the two coordinate pairs of a
    // shortest chain.
    if (!painter || !polygon || count < 4) return 0;
    TGridPicture picture;
    PlanKmZoneGrid(mapParam, visible, std::vector<double>(polygon, polygon + count), L0, step, zone, labelFlag,
                   picture);
    Paint(painter, std::move(picture));
    return 0;
}

void QSetkaKM::SetStyle(QPainter* painter) {
    painter->setPen(QPen(QColor(Qt::darkMagenta), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setFont(QFont("Times", 14, QFont::Bold));
}

// The picture is taken by value because thinning changes its texts; callers move theirs in and
// must not use it afterwards.
void QSetkaKM::Paint(QPainter* painter, TGridPicture picture) {
    for (const TGridLine& l : picture.Lines) painter->drawLine(QLine(Pixel(l.X1), Pixel(l.Y1), Pixel(l.X2), Pixel(l.Y2)));
    // Every line is drawn; labels that would run together at small scales are thinned,
    // so that each one drawn can be read.
    ThinKmGridLabels(picture, GridTextMetrics(QFontMetrics(painter->font(), painter->device())));
    for (const TGridText& t : picture.Texts)
        painter->drawText(QPoint(Pixel(t.X), Pixel(t.Y)), QString::fromLatin1(t.Text.c_str()));
}
