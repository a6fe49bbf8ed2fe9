/*
 * Keeps the entered and computed values in the dialog's own members and uses the text fields as a
 * view of them. The public slots store numbers first and then rewrite the matching fields through
 * the Show methods, while the edit slots parse one field into its member and emit the whole set of
 * values. Both signals and the clipboard text are built from the members, so a refused edit leaves
 * the last accepted number in use.
 */
#include "terrain/qanglepoint.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QIntValidator>
#include <QMimeData>

#include "ui_qanglepoint.h"

namespace {

// Numbers are shown and read in the C locale whatever the user's locale: the values
// are copied into other programs and typed back.
QString Fixed(double v, int decimals = 3) { return QString::number(v, 'f', decimals); }

}  // namespace

QAnglePoint::QAnglePoint(QWidget* parent, const QString& title, int mode)
    : QDialog(parent), pr_task(mode), ui(std::make_unique<Ui::QAnglePointClass>()) {
    ui->setupUi(this);
    setWindowTitle(title);
    for (QLineEdit* e : {ui->lineEditX_1, ui->lineEditX_2, ui->lineEditY_1, ui->lineEditY_2, ui->lineEdit_g,
                         ui->lineEdit_m, ui->lineEdit_s, ui->lineEdit_D})
        e->clear();
    // The dialog is the parent of both validators and deletes them with itself; the line edits do
    // not own them.
    degreeValidator = new QIntValidator(0, 360, this);
    minuteValidator = new QIntValidator(0, 60, this);
    ui->lineEdit_g->setValidator(degreeValidator);
    ui->lineEdit_m->setValidator(minuteValidator);
    ui->lineEdit_s->setValidator(minuteValidator);
    // The read-only fields are the results of the mode: the second point in mode 3, the angle and
    // the distance otherwise. Read-only stops typing but not setText, so the slots can still fill
    // them.
    if (mode == 3) {
        ui->lineEditX_2->setReadOnly(true);
        ui->lineEditY_2->setReadOnly(true);
    } else {
        for (QLineEdit* e : {ui->lineEdit_g, ui->lineEdit_m, ui->lineEdit_s, ui->lineEdit_D}) e->setReadOnly(true);
    }
    // The name is a member because CopyText puts the same word in front of the angle.
    angleName = mode == 2 ? tr("Угол ") : tr("Азимут ");
    ui->label_angle->setText(angleName + tr("(град, мин, сек)"));
}

// Defined here, where Ui::QAnglePointClass is complete; the header only declares it, and
// unique_ptr needs the full type to delete it.
QAnglePoint::~QAnglePoint() = default;

void QAnglePoint::ShowPoint1() {
    ui->lineEditX_1->setText(Fixed(gkx1));
    ui->lineEditY_1->setText(Fixed(gky1));
}

void QAnglePoint::ShowPoint2() {
    ui->lineEditX_2->setText(Fixed(gkx2));
    ui->lineEditY_2->setText(Fixed(gky2));
}

void QAnglePoint::ShowAngle() {
    ui->lineEdit_D->setText(Fixed(geoLine));
    ui->lineEdit_g->setText(QString::number(g));
    ui->lineEdit_m->setText(QString::number(m));
    ui->lineEdit_s->setText(Fixed(s));
}

// Puts the second point on the first, which agrees with the zero distance and angle. Only the
// first point's fields are rewritten.
void QAnglePoint::InitPoint1(double x, double y) {
    gkx1 = gkx2 = x;
    gky1 = gky2 = y;
    g = m = 0;
    s = geoLine = 0.0;
    ShowPoint1();
}

void QAnglePoint::slotInitPoint2(double x, double y) {
    gkx2 = x;
    gky2 = y;
    ShowPoint2();
}

void QAnglePoint::slotInitAllAzim(double x1, double y1, double x2, double y2, double line, int degrees, int minutes,
                                  double seconds) {
    gkx1 = x1;
    gky1 = y1;
    gkx2 = x2;
    gky2 = y2;
    ShowPoint1();
    ShowPoint2();
    slotInitAzim(line, degrees, minutes, seconds);
}

void QAnglePoint::slotInitAzim(double line, int degrees, int minutes, double seconds) {
    geoLine = line;
    g = degrees;
    m = minutes;
    s = seconds;
    ShowAngle();
}

void QAnglePoint::EmitAzim() { emit mySigEditAzim(QPointF(gkx1, gky1), geoLine, g, m, s); }

void QAnglePoint::EmitKoord() { emit mySigEditKoord(QPointF(gkx1, gky1), QPointF(gkx2, gky2), pr_task); }

void QAnglePoint::on_line_g_edit(const QString& text) {
    g = text.toInt();  // 0 when it is no number
    EmitAzim();
}

void QAnglePoint::on_line_m_edit(const QString& text) {
    m = text.toInt();
    EmitAzim();
}

void QAnglePoint::on_line_s_edit(const QString& text) {
    s = text.toDouble();
    EmitAzim();
}

void QAnglePoint::on_line_D_edit(const QString& text) {
    geoLine = text.toDouble();
    EmitAzim();
}

void QAnglePoint::EditCoordinate(const QString& text, double* field) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Written as a negation so that a NaN is refused too. The member then keeps its former value
    // and nothing is emitted, although the field still shows the typed text.
    if (!ok || !(v > 0.0)) return;
    *field = v;
    EmitKoord();
}

void QAnglePoint::on_lineX_1_edit(const QString& text) { EditCoordinate(text, &gkx1); }
void QAnglePoint::on_lineY_1_edit(const QString& text) { EditCoordinate(text, &gky1); }
void QAnglePoint::on_lineX_2_edit(const QString& text) { EditCoordinate(text, &gkx2); }
void QAnglePoint::on_lineY_2_edit(const QString& text) { EditCoordinate(text, &gky2); }

QString QAnglePoint::CopyText() const {
    const QString crlf = QStringLiteral("\r\n");
    const QString apostrophe = QStringLiteral("'");
    // With g = 45, m = 30 and s = 12.5 the angle part reads 45° 30' 12.500''; two apostrophes
    // stand for the seconds mark.
    return QStringLiteral("X1=") + Fixed(gkx1) + QStringLiteral(" Y1=") + Fixed(gky1) + crlf +
           QStringLiteral("X2=") + Fixed(gkx2) + QStringLiteral(" Y2=") + Fixed(gky2) + crlf + angleName +
           tr(" %1%2 %3%4 %5%6%7")
               .arg(QString::number(g), QString(QChar(176)), QString::number(m), apostrophe, Fixed(s), apostrophe,
                    apostrophe) +
           crlf + tr("Длина линии(м) %8").arg(Fixed(geoLine, 2));
}

void QAnglePoint::on_button_copy() {
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setText(CopyText());
    QApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

void QAnglePoint::closeEvent(QCloseEvent* event) {
    // Called first so that closing the window ends the dialog with the Rejected result.
    reject();
    QDialog::closeEvent(event);
}
