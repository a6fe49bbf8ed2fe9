#pragma once
// The keyboard point input: points typed as latitude and longitude (degrees, minutes,
// seconds) or as zoned plane metres, each converted at once into the map's own
// coordinates and kept when it lies on the map. "Выполнить" hands them over through
// SigEndAddPoint; the receiver reads and clears `points`. While the dialog is open the
// map window's left presses fill its fields (mouseKoordinates).
//
// The dialog only reads its map. Fields that are no number count as 0.

#include <QDialog>
#include <QPointF>
#include <QString>
#include <QVector>
#include <memory>

class TMap;

namespace Ui {
class QAddPointClass;
}

class QAddPoint : public QDialog {
    Q_OBJECT

public:
    // The map converts the entries (not owned; null stores nothing).
    QAddPoint(TMap* map, QWidget* parent);
    ~QAddPoint() override;

    // A field's number in the C locale; a text that is no number gives 0.
    static double FieldNumber(const QString& text);
    // The list line of an entry in degrees, minutes and seconds.
    static QString DegreesLine(double Bd, double Bm, double Bs, double Ld, double Lm, double Ls);
    // The list line of an entry in metres.
    static QString MetresLine(double X, double Y);

    QVector<QPointF> points;  // map coordinates, in entry order
    int pointCount = 0;       // stored since the last "Выполнить"
    TMap* map = nullptr;
    std::unique_ptr<Ui::QAddPointClass> ui;

signals:
    void SigEndAddPoint();

public slots:
    // The window's read-out texts and its coordinate system: geodetic SK-42 and WGS-84
    // (3, 4) fill the degree fields, UTM (9, 10) the metre fields, others nothing.
    void mouseKoordinates(const QString xText, const QString yText, int system);
    void on_pushButton_AddPoint_List_clicked();
    void on_pushButton_Close_clicked();

public:
    // "Выполнить", connected by hand (a plain member, so that the by-name connection of
    // the form does not look for a signal "end").
    void on_pushButton_end();

private:
    // Keeps the map point when the map's extent holds it (edges included).
    bool Store(double x, double y);
};
