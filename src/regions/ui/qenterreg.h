#pragma once
// The dialog of accumulation areas: the table of copies and percentages per scale, the
// presets, the outline shape, Enter (which asks the map window for an outline) and the
// reckoning with its HTML report, which TZapasReckoning does. No command of the program
// opens it.

#include <QDialog>
#include <QStringList>

#include "regions/tmapregionoutline.h"
#include "regions/tzapasreckoning.h"

class QGroupBox;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;

class QEnterReg : public QDialog, public TMapRegionOutline {
    Q_OBJECT

public:
    explicit QEnterReg(QWidget* parent = nullptr);

    // An outline finished in the map window (scene points of its main map). Clears
    // EnterActive; emits updateVirtMap when the area was reckoned.
    void FinishReg(const std::vector<TZapasReckoning::Point>& points, const TParamMap& mainMap);

    // The map window's outline input (task 27): the dialog shows itself and reckons.
    bool OutlineWanted() const override { return EnterActive; }
    int OutlineShape() const override { return Zapas.ModeReg; }
    void FinishReg(const QVector<QPointF>& points, const TParamMap& mainMap) override;

    TZapasReckoning Zapas;
    bool EnterActive = false;

    QTableWidget* tableWidget = nullptr;
    QPushButton* Region = nullptr;
    QPushButton* Region_2 = nullptr;
    QPushButton* Region_5 = nullptr;
    QPushButton* Region_7 = nullptr;
    QGroupBox* shapeBox = nullptr;  // the Enter button's companion control
    QRadioButton* Reg = nullptr;
    QRadioButton* Oval = nullptr;
    QRadioButton* Sector = nullptr;
    QPushButton* Enter = nullptr;
    QPushButton* Exit = nullptr;

signals:
    void endReg();
    void startReg();
    void viewDocReg(QStringList);
    void updateVirtMap();

public slots:
    void on_Exit_clicked();
    void on_Enter_clicked();
    void Oval_clicked(bool checked);
    void Sector_clicked(bool checked);
    void Reg_clicked(bool checked);
    void on_Region_clicked();
    void on_Region_2_clicked();
    void on_Region_5_clicked();
    void on_Region_7_clicked();
    void changeText(QTableWidgetItem* item);

private:
    void ApplyPreset(int percent, double factor, int color);
    void SetCell(int row, int column, const QString& text);
    // True while the dialog writes cells itself: its own writes are no user edits.
    bool writing_ = false;
};
