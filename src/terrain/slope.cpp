/*
 * Computes the slope at a point and paints it as a round compass rose. SetPoint does the work: it
 * asks the matrices for the values, settles the rose's orientation, writes the tool tip, prepares
 * a blank image and requests a repaint; paintEvent then draws the rose into that image and copies
 * it to the widget. The constructor must collect the matrices before it calls SetPoint, which
 * reads them.
 */
#include "terrain/slope.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "geodesy/projections.h"
#include "model/relief.h"
#include "model/tmtr.h"

namespace {

constexpr int kSide = 110;

}  // namespace

Slope::Slope(const QVector<TMtr*>* list, TPnt point, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setMinimumSize(kSide, kSide);
    resize(kSide, kSide);
    adjustSize();
    // Null entries are dropped here, so the later loops can use each pointer without a test. The
    // order is kept and decides which of several overlapping matrices gives the orientation.
    if (list)
        for (TMtr* m : *list)
            if (m) matrices.push_back(m);
    orientMatrix = ChooseOrientMatrix(point);
    auto* exit = new QAction(tr("В&ыход"), this);
    connect(exit, &QAction::triggered, this, &QWidget::close);
    addAction(exit);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    SetPoint(point);
}

QSize Slope::sizeHint() const {
    return QSize(kSide, kSide);
}

TMtr* Slope::ChooseOrientMatrix(const TPnt& point) const {
    // The containment test comes first, so a height is asked for only inside a matrix.
    for (TMtr* m : matrices)
        if (m->ContainsGeo(point.X, point.Y) && !m->IsNoData(m->HeightAtGeo(point.X, point.Y))) return m;
    return nullptr;
}

double Slope::RoseAngleOf(const TMtr& m) {
    // Latitude and longitude pairs at header bytes 56/64 and 104/112.
    double e1 = 0.0, n1 = 0.0, e2 = 0.0, n2 = 0.0;
    // Kept56 starts at header byte 56, so index 6 lies at 56 + 6 * 8 = 104.
    GeoToGauss(m.Kept56[0], m.Kept56[1], m.AxialMeridian, e1, n1, m.EllipsoidCode, m.ProjectionCode);
    GeoToGauss(m.Kept56[6], m.Kept56[7], m.AxialMeridian, e2, n2, m.EllipsoidCode, m.ProjectionCode);
    const double dE = e1 - e2, dN = n1 - n2;
    if (std::fabs(dE) < 1e-12) return 0.0;
    if (std::fabs(dN) < 1e-12) return 90.0;
    // The angle from the east-west axis, 0 to 90 degrees; the signs then turn it into the bearing
    // from the first point to the second. With dE = -3 and dN = -4, a is 53.13 and the result
    // 36.87, a direction north-east.
    const double a = std::acos(std::fabs(dE) / std::hypot(dE, dN)) * kDegPerRad;
    if (dE < 0) return dN < 0 ? 90.0 - a : 90.0 + a;
    return dN > 0 ? 270.0 - a : 270.0 + a;
}

int Slope::SetPoint(TPnt point) {
    const double count = double(matrices.size());
    status = MtrListSlopeAt(matrices.data(), &count, &point.X, &point.Y, &steepness, &aspect);
    // An indicator first used where no matrix had data takes its orientation at the
    // first point that has some.
    if (!orientMatrix) orientMatrix = ChooseOrientMatrix(point);
    // Until some point has had data there is no orientation, so the image stays null and
    // paintEvent shows no rose.
    if (!orientMatrix) return status;
    roseAngle = RoseAngleOf(*orientMatrix);

    const QString steep = QString::number(steepness, 'f', 2);
    if (status == 0)
        setToolTip(tr(" крутизна склона -  %1 град.").arg(steep) + QLatin1Char('\n') +
                   tr(" экспозиция - %1 град.").arg(QString::number(aspect, 'f', 2)));
    else if (status == 2)
        setToolTip(tr(" крутизна склона -  %1 град.\n экспозиция не определена").arg(steep));
    else
        setToolTip(tr("склон частично или полностью за пределами матрицы"));

    // A fresh image removes the former rose, since DrawRose paints over what is there.
    image = QImage(kSide, kSide, QImage::Format_ARGB32);
    image.fill(QColor(247, 243, 223));
    gradient = QLinearGradient(0, 0, kSide, kSide);
    gradient.setColorAt(0, Qt::yellow);
    gradient.setColorAt(1, Qt::darkYellow);
    backBrush = QBrush(gradient);
    update();
    return status;
}

void Slope::DrawRose(QPainter* p) const {
    const int W = width(), H = height();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setBrush(backBrush);
    p->setPen(QPen());
    p->drawEllipse(QRect(0, 0, W, H));

    p->translate(W / 2, H / 2);
    // From here on labels, arrow and ticks turn together about the centre. A rose angle of 90
    // leaves the picture upright.
    p->rotate(roseAngle - 90.0);
    QFont font(QStringLiteral("Times"), 10, QFont::Bold);
    p->setFont(font);
    const QFontMetrics fm(font);
    const int h = fm.height(), s = fm.descent();
    const QString north = tr("N"), east = tr("90"), south = tr("180"), west = tr("270");
    p->setPen(Qt::blue);
    p->drawText(QPointF(-fm.horizontalAdvance(north) / 2, h - s - H / 2), north);
    p->setPen(Qt::black);
    p->drawText(QPointF(W - 2 - W / 2 - fm.horizontalAdvance(east), h / 2 - s), east);
    p->drawText(QPointF(-fm.horizontalAdvance(south) / 2, H - H / 2 - s), south);
    p->drawText(QPointF(1 - W / 2, h / 2 - s), west);

    p->setPen(Qt::NoPen);
    p->setBrush(QBrush(Qt::darkRed, Qt::SolidPattern));
    // Without a known aspect a plain disc takes the place of the arrow.
    if (status != 0) p->drawEllipse(QRectF(-10, -10, 20, 20));
    p->save();
    // The arrow is laid out for a side of 200. At a side of 110 the factor is 0.55, so its tip at
    // 67 lies about 37 pixels from the centre.
    const double k = std::min(W, H) / 200.0;
    p->scale(k, k);
    if (status == 0) {
        // At aspect 0 the arrow points to the N label and turns clockwise from there. The save and
        // restore around it keep this turn and the scale away from the ticks.
        p->rotate(aspect);
        const QPointF arrow[3] = {QPointF(9, 8), QPointF(-9, 8), QPointF(0, -67)};
        p->drawConvexPolygon(arrow, 3);
    }
    p->restore();

    p->setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Twelve steps of 30 degrees from straight down; the label directions get no tick.
    for (int step = 0; step < 12; ++step) {
        if (step % 3 != 0) p->drawLine(QLine(0, H / 2 - 10, 0, H / 2 - 4));
        p->rotate(30.0);
    }
}

void Slope::paintEvent(QPaintEvent*) {
    if (!image.isNull()) {
        // The inner block ends this painter before the image is drawn to the widget.
        QPainter rose(&image);
        DrawRose(&rose);
    }
    QPainter p(this);
    p.drawImage(0, 0, image);
}

void Slope::resizeEvent(QResizeEvent* event) {
    const int W = width(), H = height(), d = std::min(W, H);
    // The largest centred circle: a widget of 120 by 110 gets a circle of 110 starting at x = 5.
    // Outside it the widget is neither drawn nor clickable.
    setMask(QRegion(W / 2 - d / 2, H / 2 - d / 2, d, d, QRegion::Ellipse));
    QWidget::resizeEvent(event);
}

void Slope::mousePressEvent(QMouseEvent* event) {
    // An accepted event is not passed on to the parent widget, so a click on the indicator does
    // not also act there.
    event->accept();
    if (event->button() != Qt::LeftButton) close();
}

void Slope::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}
