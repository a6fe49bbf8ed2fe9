/*
 * Turns typed coordinates into map points. An entry is read from the open tab, converted to the
 * map's frame, tested against the extent and, when it passes, appended to points and shown as a
 * line in the list. The hand-over button works only after a point has been stored; pressing it
 * resets the list and the count and emits the signal, leaving points to the receiver. Read-out
 * texts from the map window fill the fields but store nothing by themselves.
 */
#include "editing/qaddpoint.h"

#include <QLocale>
#include <QStringList>

#include "geodesy/projections.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/trectd.h"
#include "ui_qaddpoint.h"

namespace {

// Gives the fewest digits that read back as the same double, so 55.0 shows as 55 and 30.25 as
// 30.25.
QString Shortest(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// The text of a read-out piece before its first mark ("55°" gives "55").
QString BeforeMark(const QString& piece, QChar mark) {
    const int at = int(piece.indexOf(mark));
    return at < 0 ? piece : piece.left(at);
}

}  // namespace

QAddPoint::QAddPoint(TMap* aMap, QWidget* parent)
    : QDialog(parent), map(aMap), ui(std::make_unique<Ui::QAddPointClass>()) {
    ui->setupUi(this);
    ui->lineEdit_x->setText(QStringLiteral("0"));
    ui->lineEdit_y->setText(QStringLiteral("0"));
    ui->pushButton->setEnabled(false);
    connect(ui->pushButton, &QPushButton::clicked, this, &QAddPoint::on_pushButton_end);
}

QAddPoint::~QAddPoint() = default;

double QAddPoint::FieldNumber(const QString& text) {
    // The C locale takes a dot as the decimal mark whatever the system language is. Group
    // separators are refused, so "1,234" counts as 0 instead of being read as 1234.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(text.trimmed(), &ok);
    return ok ? v : 0.0;
}

QString QAddPoint::DegreesLine(double Bd, double Bm, double Bs, double Ld, double Lm, double Ls) {
    const QString deg = QStringLiteral("°"), min = QStringLiteral("'");
    // Seconds keep two decimals, so 7.5 becomes 7.50, and two minute marks in a row form the sign
    // for seconds.
    const QString lat = tr("Lat= %1%2 %3%4 %5%6%7")
                            .arg(Shortest(Bd), deg, Shortest(Bm), min, QStringLiteral("%1").arg(Bs, 2, 'f', 2), min, min);
    const QString lon = tr("Lon= %1%2 %3%4 %5%6%7")
                            .arg(Shortest(Ld), deg, Shortest(Lm), min, QStringLiteral("%1").arg(Ls, 2, 'f', 2), min, min);
    return lat + QStringLiteral(" ") + lon;
}

QString QAddPoint::MetresLine(double X, double Y) {
    return tr("X= %1 m").arg(X, 0, 'f', 1) + QStringLiteral(" ") + tr("Y= %1 m").arg(Y, 0, 'f', 1);
}

bool QAddPoint::Store(double x, double y) {
    if (!map || !map->Param) return false;
    // Normalises a copy, so the map's own extent stays as it is.
    TRectD extent = map->Param->Extent;
    extent.Normalize();
    if (extent.ContainsPoint(x, y) == 0) return false;
    points.append(QPointF(x, y));
    ++pointCount;
    return true;
}

void QAddPoint::on_pushButton_AddPoint_List_clicked() {
    bool stored = false;
    QString line;
    if (map && map->Param) {
        const TParamMap& p = *map->Param;
        const TMapFrame& f = map->Frame;
        double x = 0, y = 0;
        if (ui->tabWidget_point->currentIndex() == 0) {
            const double Bd = FieldNumber(ui->lineEdit_x_g->text()), Bm = FieldNumber(ui->lineEdit_x_m->text()),
                         Bs = FieldNumber(ui->lineEdit_x_s->text());
            const double Ld = FieldNumber(ui->lineEdit_y_g->text()), Lm = FieldNumber(ui->lineEdit_y_m->text()),
                         Ls = FieldNumber(ui->lineEdit_y_s->text());
            line = DegreesLine(Bd, Bm, Bs, Ld, Lm, Ls);
            // Entries of 55, 30 and 36 make 55 + 0.5 + 0.01 = 55.51 degrees, which the division
            // turns into radians.
            const double B = (Bd + Bm / 60.0 + Bs / 3600.0) / kDegPerRad;
            const double L = (Ld + Lm / 60.0 + Ls / 3600.0) / kDegPerRad;
            if (GeoToMapFrame(B, L, p.AxialMeridian, p.Projection, p.Ellipsoid, f.X0, f.Y0, f.Sin, f.Cos, x, y) == 0)
                stored = Store(x, y);
        } else {
            const double X = FieldNumber(ui->lineEdit_x->text()), Y = FieldNumber(ui->lineEdit_y->text());
            line = MetresLine(X, Y);
            // No result is tested here, unlike in the degree branch: the extent test in Store
            // decides alone.
            GaussZonedToMapFrame(X, Y, p.AxialMeridian, f.X0, f.Y0, f.Sin, f.Cos, x, y);
            stored = Store(x, y);
        }
    }
    // Tests the count and not this entry, so a rejected entry leaves the button enabled for points
    // stored earlier.
    if (pointCount > 0) ui->pushButton->setEnabled(true);
    if (stored) ui->listWidget->addItem(line);
}

void QAddPoint::on_pushButton_Close_clicked() {
    ui->listWidget->clear();
    accept();
}

// The count and the button are reset before the signal goes out, so a directly connected receiver
// finds the dialog ready for the next series. The vector itself must survive until then.
void QAddPoint::on_pushButton_end() {
    ui->listWidget->clear();
    pointCount = 0;
    ui->pushButton->setEnabled(false);
    emit SigEndAddPoint();
}

void QAddPoint::mouseKoordinates(const QString xText, const QString yText, int system) {
    // Both texts carry a three-character prefix, which is cut before the numbers are taken apart.
    const QString x = xText.mid(3), y = yText.mid(3);
    if (system == 3 || system == 4) {
        const QStringList xs = x.split(QLatin1Char(' ')), ys = y.split(QLatin1Char(' '));
        // A text of another shape does not come from the read-out: the fields stay.
        if (xs.size() != 3 || ys.size() != 3) return;
        const QChar deg(0x00B0), min(QLatin1Char('\''));
        ui->lineEdit_x_g->setText(BeforeMark(xs[0], deg));
        ui->lineEdit_x_m->setText(BeforeMark(xs[1], min));
        // The cut is made at the first mark, so 12.50'' with its doubled mark still gives 12.50.
        ui->lineEdit_x_s->setText(BeforeMark(xs[2], min));
        ui->lineEdit_y_g->setText(BeforeMark(ys[0], deg));
        ui->lineEdit_y_m->setText(BeforeMark(ys[1], min));
        ui->lineEdit_y_s->setText(BeforeMark(ys[2], min));
    } else if (system == 9 || system == 10) {
        // Drops the one character that follows the number, since FieldNumber would turn a text
        // with a trailing letter into 0.
        ui->lineEdit_x->setText(x.left(x.size() - 1));
        ui->lineEdit_y->setText(y.left(y.size() - 1));
    }
}
