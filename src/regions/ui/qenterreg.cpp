/*
 * Builds the dialog's table and buttons in code and keeps them in step with Zapas, the
 * TZapasReckoning member that holds the numbers. A preset fills the table and unlocks the start
 * controls; Enter then locks them, raises EnterActive and emits startReg. The finished outline
 * comes back through FinishReg, which lets Zapas reckon it with the ModeReg chosen by the radio
 * buttons. Cell edits go to Zapas first, and the proportional value it returns goes into the row's
 * other cell, with writing_ keeping that write from counting as another edit.
 */
#include "regions/ui/qenterreg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

QEnterReg::QEnterReg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QEnterReg"));
    setWindowTitle(tr("Расчет запаса топокарт"));

    tableWidget = new QTableWidget(TZapasReckoning::kRows, 2, this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    // Five scale titles from Zapas and the catalogue title make the six labels for the kRows table
    // rows, in the same order as the rows of Zapas.Table.
    QStringList rows;
    for (const QString& t : Zapas.RowTitles) rows << t;
    rows << tr("Каталоги координат");
    tableWidget->setVerticalHeaderLabels(rows);
    tableWidget->setHorizontalHeaderLabels({tr("Потребность (экз.)"), tr("Процент")});

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    Region = button("Region", tr("100 %"));
    Region_2 = button("Region_2", tr("50 %"));
    Region_5 = button("Region_5", tr("25 %"));
    Region_7 = button("Region_7", tr("100 % (резерв)"));
    Enter = button("Enter", tr("Ввод района"));
    Exit = button("Exit", tr("Выход"));

    shapeBox = new QGroupBox(tr("Форма района"), this);
    shapeBox->setObjectName(QStringLiteral("shapeBox"));
    Reg = new QRadioButton(tr("Многоугольник"), shapeBox);
    Reg->setObjectName(QStringLiteral("Reg"));
    Oval = new QRadioButton(tr("Круг"), shapeBox);
    Oval->setObjectName(QStringLiteral("Oval"));
    Sector = new QRadioButton(tr("Сектор"), shapeBox);
    Sector->setObjectName(QStringLiteral("Sector"));
    // Checked before the connections below exist, so Reg_clicked does not run here; ModeReg
    // already starts at 0, which is the polygon.
    Reg->setChecked(true);
    auto* shapes = new QVBoxLayout(shapeBox);
    shapes->addWidget(Reg);
    shapes->addWidget(Oval);
    shapes->addWidget(Sector);

    auto* presets = new QHBoxLayout;
    for (QPushButton* b : {Region, Region_2, Region_5, Region_7}) presets->addWidget(b);
    auto* actions = new QHBoxLayout;
    actions->addWidget(shapeBox);
    actions->addWidget(Enter);
    actions->addStretch();
    actions->addWidget(Exit);
    auto* main = new QVBoxLayout(this);
    main->addWidget(tableWidget);
    main->addLayout(presets);
    main->addLayout(actions);

    // The start controls wait for a preset.
    Enter->setEnabled(false);
    shapeBox->setEnabled(false);

    connect(Exit, &QPushButton::clicked, this, &QEnterReg::on_Exit_clicked);
    connect(Enter, &QPushButton::clicked, this, &QEnterReg::on_Enter_clicked);
    connect(Region, &QPushButton::clicked, this, &QEnterReg::on_Region_clicked);
    connect(Region_2, &QPushButton::clicked, this, &QEnterReg::on_Region_2_clicked);
    connect(Region_5, &QPushButton::clicked, this, &QEnterReg::on_Region_5_clicked);
    connect(Region_7, &QPushButton::clicked, this, &QEnterReg::on_Region_7_clicked);
    // toggled also fires for the button that loses its check, so one change of shape calls two
    // slots. Each slot acts only on checked == true, which makes the result independent of their
    // order.
    connect(Oval, &QRadioButton::toggled, this, &QEnterReg::Oval_clicked);
    connect(Sector, &QRadioButton::toggled, this, &QEnterReg::Sector_clicked);
    connect(Reg, &QRadioButton::toggled, this, &QEnterReg::Reg_clicked);
    connect(tableWidget, &QTableWidget::itemChanged, this, &QEnterReg::changeText);
}

// Writes one cell and its copy in Zapas.Table. Changing an item emits itemChanged synchronously,
// so writing_ must be up around the write; otherwise changeText would treat it as a user edit and
// rescale the neighbouring cell.
void QEnterReg::SetCell(int row, int column, const QString& text) {
    writing_ = true;
    QTableWidgetItem* item = tableWidget->item(row, column);
    // A new QTableWidget has no items, so the first write to a cell creates its item, which the
    // table then owns.
    if (!item)
        tableWidget->setItem(row, column, new QTableWidgetItem(text));
    else
        item->setText(text);
    Zapas.Table[row][column] = text;
    writing_ = false;
}

void QEnterReg::ApplyPreset(int percent, double factor, int color) {
    Zapas.Preset(percent, factor, color);
    for (int r = 0; r < TZapasReckoning::kRows; ++r) {
        SetCell(r, 0, Zapas.Table[r][0]);
        SetCell(r, 1, Zapas.Table[r][1]);
    }
    Enter->setEnabled(true);
    shapeBox->setEnabled(true);
}

void QEnterReg::on_Exit_clicked() { close(); }

// The controls stay locked until ApplyPreset enables them again, so each further area starts with
// a preset. EnterActive is set before the signal, so a receiver that asks OutlineWanted at once
// gets true.
void QEnterReg::on_Enter_clicked() {
    Enter->setEnabled(false);
    shapeBox->setEnabled(false);
    EnterActive = true;
    emit startReg();
}

void QEnterReg::Oval_clicked(bool checked) {
    if (checked) Zapas.ModeReg = 1;
}
void QEnterReg::Sector_clicked(bool checked) {
    if (checked) Zapas.ModeReg = 2;
}
void QEnterReg::Reg_clicked(bool checked) {
    if (checked) Zapas.ModeReg = 0;
}

void QEnterReg::on_Region_clicked() { ApplyPreset(100, 1.0, 12); }
void QEnterReg::on_Region_2_clicked() { ApplyPreset(50, 0.5, 10); }
void QEnterReg::on_Region_5_clicked() { ApplyPreset(25, 0.25, 3); }
void QEnterReg::on_Region_7_clicked() { ApplyPreset(100, 1.0, 14); }

void QEnterReg::changeText(QTableWidgetItem* item) {
    if (writing_ || !item) return;
    const int row = item->row(), column = item->column();
    if (row < 0 || row >= TZapasReckoning::kRows || column < 0 || column > 1) return;
    // The typed text is kept even when ChangeText finds no proportion; in that case the other cell
    // stays as it was.
    Zapas.Table[row][column] = item->text();
    QString other;
    // 1 - column names the partner cell: an edit in column 0 updates column 1 and the reverse.
    if (Zapas.ChangeText(row, column, item->text(), other)) SetCell(row, 1 - column, other);
}

void QEnterReg::FinishReg(const std::vector<TZapasReckoning::Point>& points, const TParamMap& mainMap) {
    const bool reckoned = Zapas.FinishReg(points, mainMap);
    // The request ends whether or not the outline was accepted, and before the signal, so a
    // receiver of updateVirtMap already finds EnterActive false.
    EnterActive = false;
    if (reckoned) emit updateVirtMap();
}

void QEnterReg::FinishReg(const QVector<QPointF>& points, const TParamMap& mainMap) {
    show();
    std::vector<TZapasReckoning::Point> scene;
    scene.reserve(std::size_t(points.size()));
    for (const QPointF& p : points) scene.emplace_back(p.x(), p.y());
    // The std::vector argument selects the other overload, so this call does not recurse.
    FinishReg(scene, mainMap);
}
