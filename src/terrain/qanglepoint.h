#pragma once
// The azimuth dialog of tasks 15 and 16: two points in zoned plane coordinates (X the
// northing, Y the zoned easting, also inside a QPointF), the distance between them in
// metres and the angle in degrees, minutes and seconds. The map window computes; the
// dialog only shows what it is given and sends every edit the user types.
//
// Modes (pr_task): 1 the azimuth of two points, 2 the directional angle of two points
// (both send mySigEditKoord), 3 the point by azimuth and distance (sends mySigEditAzim).

#include <QDialog>
#include <QPointF>
#include <QString>
#include <memory>

class QIntValidator;

namespace Ui {
class QAnglePointClass;
}

class QAnglePoint : public QDialog {
    Q_OBJECT

public:
    QAnglePoint(QWidget* parent, const QString& title, int mode);
    ~QAnglePoint() override;

    // The clipboard text of on_button_copy: four lines joined by CR LF, no final break.
    QString CopyText() const;

    int g = 0;
    int m = 0;
    double s = 0.0;
    double geoLine = 0.0;
    double gkx1 = 0.0, gky1 = 0.0;
    double gkx2 = 0.0, gky2 = 0.0;
    int pr_task = 0;
    QString angleName;

    std::unique_ptr<Ui::QAnglePointClass> ui;

public slots:
    void InitPoint1(double gkx1, double gky1);
    void slotInitPoint2(double gkx2, double gky2);
    void slotInitAllAzim(double gkx1, double gky1, double gkx2, double gky2, double geoLine, int g, int m, double s);
    void slotInitAzim(double geoLine, int g, int m, double s);

signals:
    void mySigEditAzim(QPointF pt1, double geoLine, int g, int m, double s);
    void mySigEditKoord(QPointF pt1, QPointF pt2, int pr_task);
    // Declared for the window's connection; the dialog itself never sends it.
    void myCloseDlg();

private slots:
    void on_line_g_edit(const QString& text);
    void on_line_m_edit(const QString& text);
    void on_line_s_edit(const QString& text);
    void on_line_D_edit(const QString& text);
    void on_lineX_1_edit(const QString& text);
    void on_lineY_1_edit(const QString& text);
    void on_lineX_2_edit(const QString& text);
    void on_lineY_2_edit(const QString& text);
    void on_button_copy();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowPoint1();
    void ShowPoint2();
    void ShowAngle();
    void EmitAzim();
    void EmitKoord();
    // A typed coordinate: stored and sent only when it reads as a number above 0.
    void EditCoordinate(const QString& text, double* field);

    QIntValidator* degreeValidator = nullptr;
    QIntValidator* minuteValidator = nullptr;
};
