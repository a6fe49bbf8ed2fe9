#include "raster/photoui/qaddreppointimg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/timmap.h"
#include "model/ui/tdialogprompter.h"
#include "model/userfiles.h"
#include "raster/imimage.h"
#include "raster/pointop.h"
#include "raster/qblock_pr.h"
#include "raster/qcoor_pr.h"
#include "raster/qsolvem.h"
#include "raster/qtransfrm.h"
#include "raster/refpointinput.h"

double PhotoZoneMeridian(double longitude) {
    if (!std::isfinite(longitude) || std::fabs(longitude) > 1e9) longitude = 0.0;
    // Whole arc seconds, the fraction dropped towards zero.
    const auto s = static_cast<int64_t>(longitude * 3600.0);
    int64_t zone = s / 21600 - ((s % 21600 != 0 && s < 0) ? 1 : 0);  // floor
    if (s % 21600 != 0) ++zone;
    double m = 6.0 * double(zone) - 6.0;
    if (m < 0.0) m += 360.0;
    return m + 3.0;
}

namespace {

const char* const kTitle = "ТЕРВАН";

}  // namespace

QAddRepPointImg::QAddRepPointImg(const QString& photoFileName, QWidget* parent) : TPointBindingDialog(parent) {
    BuildForm();
    itcFileName = ReferenceNameOf(photoFileName);
    pushButton_AddPoint->setEnabled(true);
    pushButton_AddPoint_List->setEnabled(false);
    pushButton_run->setEnabled(false);
    pushButton_transf->setEnabled(false);
    lineEdit_x->setText(QStringLiteral("0"));
    lineEdit_y->setText(QStringLiteral("0"));
    lineEdit_resolut_v->setText(QString::number(resolution, 'f', 2));
    tabWidget_point->setCurrentIndex(0);
}

QAddRepPointImg::~QAddRepPointImg() {
    table_Point->setRowCount(0);
    // coorPr is shared: the main window and the photo window keep theirs.
}

void QAddRepPointImg::BuildForm() {
    setObjectName(QStringLiteral("QAddRepPointImgClass"));
    setWindowTitle(tr("Привязка снимка"));
    resize(568, 526);
    setModal(false);
    auto* top = new QVBoxLayout(this);

    auto* group2 = new QGroupBox(tr("Привязка по опорным точкам"), this);
    group2->setObjectName(QStringLiteral("groupBox_2"));
    auto* g2 = new QGridLayout(group2);
    tabWidget_point = new QTabWidget(group2);
    tabWidget_point->setObjectName(QStringLiteral("tabWidget_point"));
    auto edit = [](QWidget* parent, const char* name) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto label = [](QWidget* parent, const QString& text, const char* name) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    {
        auto* tab = new QWidget;
        auto* l = new QGridLayout(tab);
        l->addWidget(label(tab, tr("Широта"), "title_4"), 0, 0);
        l->addWidget(lineEdit_x_g = edit(tab, "lineEdit_x_g"), 0, 1);
        l->addWidget(lineEdit_x_m = edit(tab, "lineEdit_x_m"), 0, 2);
        l->addWidget(lineEdit_x_s = edit(tab, "lineEdit_x_s"), 0, 3);
        l->addWidget(label(tab, tr("Долгота"), "title_3"), 1, 0);
        l->addWidget(lineEdit_y_g = edit(tab, "lineEdit_y_g"), 1, 1);
        l->addWidget(lineEdit_y_m = edit(tab, "lineEdit_y_m"), 1, 2);
        l->addWidget(lineEdit_y_s = edit(tab, "lineEdit_y_s"), 1, 3);
        tabWidget_point->addTab(tab, tr("Град мин сек"));
    }
    // A tab of two rows, each a label and one field.
    auto twoFieldTab = [&](const QString& title, const QString& text1, const char* label1, QLineEdit*& field1,
                           const char* name1, const QString& text2, const char* label2, QLineEdit*& field2,
                           const char* name2) {
        auto* tab = new QWidget;
        auto* l = new QGridLayout(tab);
        l->addWidget(label(tab, text1, label1), 0, 0);
        l->addWidget(field1 = edit(tab, name1), 0, 1);
        l->addWidget(label(tab, text2, label2), 1, 0);
        l->addWidget(field2 = edit(tab, name2), 1, 1);
        tabWidget_point->addTab(tab, title);
    };
    twoFieldTab(tr("Градусы"), tr("Широта"), "title_1", lineEdit_lat, "lineEdit_lat", tr("Долгота"), "title_2",
                lineEdit_lon, "lineEdit_lon");
    twoFieldTab(tr("Радианы"), tr("Широта"), "title_6", lineEdit_x_r, "lineEdit_x_r", tr("Долгота"), "title_7",
                lineEdit_y_r, "lineEdit_y_r");
    twoFieldTab(tr("Метры"), tr("X "), "title_9", lineEdit_x, "lineEdit_x", tr("Y"), "title_8", lineEdit_y,
                "lineEdit_y");
    g2->addWidget(tabWidget_point, 0, 0);
    auto* buttons = new QVBoxLayout;
    auto button = [](QWidget* parent, const QString& text, const char* name) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    buttons->addWidget(pushButton_Load = button(group2, tr("Загрузить опору из файла"), "pushButton_Load"));
    buttons->addWidget(pushButton_AddPoint = button(group2, tr("Указать точку "), "pushButton_AddPoint"));
    buttons->addWidget(pushButton_AddPoint_List = button(group2, tr("Задать координаты"), "pushButton_AddPoint_List"));
    buttons->addStretch();
    g2->addLayout(buttons, 0, 1);

    table_Point = new QTableWidget(0, 5, group2);
    table_Point->setObjectName(QStringLiteral("table_Point"));
    table_Point->setHorizontalHeaderLabels(
        {tr("Снимок X"), tr("Снимок Y"), tr("Широта"), tr("Долгота"), tr("Ошибка (м)")});
    table_Point->setToolTip(tr("Ввод точек наблюдения"));
    // The platform's dialog font at 7 points (the font the form names is a Windows one).
    QFont tableFont = font();
    tableFont.setPointSize(7);
    table_Point->setFont(tableFont);
    table_Point->setContextMenuPolicy(Qt::CustomContextMenu);
    table_Point->setFrameShape(QFrame::Box);
    table_Point->setFrameShadow(QFrame::Raised);
    table_Point->setMidLineWidth(1);
    table_Point->setGridStyle(Qt::SolidLine);
    const int widths[5] = {70, 70, 90, 90, 70};
    for (int c = 0; c < 5; ++c) table_Point->setColumnWidth(c, widths[c]);
    g2->addWidget(table_Point, 1, 0, 1, 2);
    top->addWidget(group2);

    auto* errors = new QGridLayout;
    errors->addWidget(label(this, tr(" Разрешение (метр/пиксел)"), "title_middle_2"), 0, 0);
    errors->addWidget(label(this, tr(" Средняя ошибка"), "title_middle"), 1, 0);
    errors->addWidget(label(this, tr(" Среднеквадратическая ошибка"), "title_middle_sq"), 2, 0);
    lineEdit_resolut_v = edit(this, "lineEdit_resolut_v");
    lineEdit_resolut_v->setToolTip(tr("Разрешение"));
    errors->addWidget(lineEdit_resolut_v, 0, 1);
    middle_o = label(this, QString(), "middle_o");
    middle_o->setFrameShape(QFrame::StyledPanel);
    middle_sq_o = label(this, QString(), "middle_sq_o");
    middle_sq_o->setFrameShape(QFrame::StyledPanel);
    errors->addWidget(middle_o, 1, 1);
    errors->addWidget(middle_sq_o, 2, 1);
    errors->addWidget(pushButton_run = button(this, tr("Рассчитать коэффициенты"), "pushButton_run"), 0, 2, 3, 1);
    top->addLayout(errors);

    auto* group4 = new QGroupBox(tr("Трансформирование снимка"), this);
    group4->setObjectName(QStringLiteral("groupBox_4"));
    auto* g4 = new QGridLayout(group4);
    g4->addWidget(label(group4, tr("Степень полинома"), "title_polinom"), 0, 0);
    comboBox_polinom = new QComboBox(group4);
    comboBox_polinom->setObjectName(QStringLiteral("comboBox_polinom"));
    comboBox_polinom->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    g4->addWidget(comboBox_polinom, 0, 1);
    g4->addWidget(label(group4, tr("Цвет внешних полей"), "title_polinom_2"), 0, 2);
    comboBox_colour = new QComboBox(group4);
    comboBox_colour->setObjectName(QStringLiteral("comboBox_colour"));
    comboBox_colour->addItems({tr("не заполняется"), tr("белый")});
    g4->addWidget(comboBox_colour, 0, 3);
    g4->addWidget(label(group4, tr("Разрешение выходное (метр/пиксел)"), "title_polinom_4"), 1, 0);
    g4->addWidget(lineEdit_resolut_w = edit(group4, "lineEdit_resolut_w"), 1, 1);
    g4->addWidget(label(group4, tr("Осевой меридиан"), "title_polinom_3"), 1, 2);
    g4->addWidget(OS_m = edit(group4, "OS_m"), 1, 3);
    auto* fileBox = new QGroupBox(tr("Выходной файл"), group4);
    fileBox->setObjectName(QStringLiteral("groupBox"));
    auto* fl = new QHBoxLayout(fileBox);
    fl->addWidget(lineE_FileNameMap = edit(fileBox, "lineE_FileNameMap"));
    fl->addWidget(pushButton_File = button(fileBox, tr("..."), "pushButton_File"));
    fl->addWidget(pushButton_transf = button(fileBox, tr("Трансформировать"), "pushButton_transf"));
    g4->addWidget(fileBox, 2, 0, 1, 4);
    top->addWidget(group4);
    top->addWidget(pushButton_Close = button(this, tr("Закрыть"), "pushButton_Close"));

    connect(pushButton_File, &QPushButton::clicked, this, &QAddRepPointImg::on_pushButton_File_clicked);
    connect(table_Point, &QTableWidget::clicked, this, &QAddRepPointImg::on_table_Point_clicked);
    connect(table_Point, &QTableWidget::customContextMenuRequested, this,
            &QAddRepPointImg::on_table_Point_customContextMenuRequested);
    connect(pushButton_AddPoint_List, &QPushButton::clicked, this,
            &QAddRepPointImg::on_pushButton_AddPoint_List_clicked);
    // Qt 6 has no currentIndexChanged(QString): the text of the chosen item comes with currentTextChanged.
    connect(comboBox_polinom, &QComboBox::currentTextChanged, this,
            &QAddRepPointImg::on_comboBox_polinom_currentIndexChanged);
    connect(pushButton_Close, &QPushButton::clicked, this, &QAddRepPointImg::on_pushButton_Close_clicked);
    connect(pushButton_AddPoint, &QPushButton::clicked, this, &QAddRepPointImg::on_pushButton_AddPoint_clicked);
    connect(pushButton_Load, &QPushButton::clicked, this, &QAddRepPointImg::on_pushButton_Load_clicked);
    connect(pushButton_transf, &QPushButton::clicked, this, &QAddRepPointImg::on_pushButton_transf_clicked);
    connect(pushButton_run, &QPushButton::clicked, this, &QAddRepPointImg::on_pushButton_run_clicked);
}

void QAddRepPointImg::Warn(const QString& text) {
    if (prompter) {
        prompter->Message(TUserPrompter::Icon::Warning, tr(kTitle), text);
        return;
    }
    TDialogPrompter boxes(this);
    boxes.Message(TUserPrompter::Icon::Warning, tr(kTitle), text);
}

double QAddRepPointImg::CellNumber(int row, int col) const {
    const QTableWidgetItem* item = table_Point->item(row, col);
    return item ? PhotoMetaNumber(item->text()) : 0.0;
}

void QAddRepPointImg::ShowMeridian() { OS_m->setText(QString::number(osMeridian, 'g', 3)); }

void QAddRepPointImg::ProposeMeridian() {
    if (ProposeAxialMeridian(LongitudesOf(table_Point), osMeridian)) ShowMeridian();
}

bool QAddRepPointImg::AddRow() {
    // The block holds 250 points: a row past them could never be fitted.
    if (table_Point->rowCount() >= kRefMaxPoints) return false;
    AppendPointRow(table_Point, QStringLiteral("0.00"));
    return true;
}

void QAddRepPointImg::UpdateRunButton(int threshold) {
    pushButton_run->setEnabled(table_Point->rowCount() >= threshold);
}

void QAddRepPointImg::AddPickedPoint() {
    AddRow();
    ProposeMeridian();
    pushButton_AddPoint->setEnabled(true);
    pushButton_AddPoint_List->setEnabled(false);
    UpdateRunButton(4);
}

void QAddRepPointImg::on_pushButton_AddPoint_clicked() {
    emit SigAddPointImage(1);
    pushButton_AddPoint_List->setEnabled(true);
    pushButton_AddPoint->setEnabled(false);
    if (table_Point->rowCount() > 3) pushButton_run->setEnabled(true);
}

void QAddRepPointImg::on_pushButton_AddPoint_List_clicked() {
    auto number = [](const QLineEdit* e) { return PhotoMetaNumber(e->text()); };
    // Degrees, minutes and seconds; a minus on the degrees signs the whole value.
    auto dms = [&number](const QLineEdit* g, const QLineEdit* m, const QLineEdit* s) {
        const double deg = number(g);
        const double rest = number(m) / 60.0 + number(s) / 3600.0;
        const bool negative = deg < 0.0 || g->text().trimmed().startsWith(QLatin1Char('-'));
        return negative ? -(std::fabs(deg) + rest) : deg + rest;
    };
    switch (tabWidget_point->currentIndex()) {
        case 0:
            pointLat = dms(lineEdit_x_g, lineEdit_x_m, lineEdit_x_s);
            pointLon = dms(lineEdit_y_g, lineEdit_y_m, lineEdit_y_s);
            break;
        case 1:
            pointLat = number(lineEdit_lat);
            pointLon = number(lineEdit_lon);
            break;
        case 2:
            pointLat = number(lineEdit_x_r) * kRefDegPerRad;
            pointLon = number(lineEdit_y_r) * kRefDegPerRad;
            break;
        default:
            // The plane coordinates of the "Метры" tab are not read.
            break;
    }
    AddRow();
    ProposeMeridian();
    pushButton_AddPoint_List->setEnabled(false);
    pushButton_AddPoint->setEnabled(true);
    UpdateRunButton(3);
    emit SigUpdateWindows(false);
}

void QAddRepPointImg::on_comboBox_polinom_currentIndexChanged(const QString& text) {
    polinom = static_cast<int>(PhotoMetaNumber(text));
}

void QAddRepPointImg::on_table_Point_clicked(const QModelIndex& index) { curRow = index.row(); }

void QAddRepPointImg::on_table_Point_customContextMenuRequested(const QPoint&) {
    if (curRow >= 0) ShowPointMenu();
}

void QAddRepPointImg::ShowPointMenu() {
    QMenu menu(this);
    menu.addAction(tr("Удалить точку "), this, &QAddRepPointImg::delAct);
    menu.addAction(tr("Очистить все "), this, &QAddRepPointImg::clrAct);
    menu.addAction(tr("Осевой меридиан "), this, &QAddRepPointImg::osAct);
    menu.exec(QCursor::pos());
}

void QAddRepPointImg::delAct() {
    if (curRow >= 0 && curRow < table_Point->rowCount()) table_Point->removeRow(curRow);
    curRow = -1;
    pushButton_run->setEnabled(table_Point->rowCount() > 3);
    emit SigUpdateWindows(false);
}

void QAddRepPointImg::clrAct() {
    for (int row = table_Point->rowCount() - 1; row >= 0; --row) table_Point->removeRow(row);
    OS_m->clear();
    // The field emptied with the table is no meridian typed.
    OS_m->setModified(false);
    middle_o->clear();
    middle_sq_o->clear();
    pushButton_run->setEnabled(false);
    emit SigUpdateWindows(false);
}

void QAddRepPointImg::osAct() {
    const QTableWidgetItem* item = curRow >= 0 ? table_Point->item(curRow, ColLon) : nullptr;
    if (!item) return;
    bool ok = false;
    const double lon = item->text().toDouble(&ok);
    if (!ok || !std::isfinite(lon)) return;
    osMeridian = PhotoZoneMeridian(lon);
    ShowMeridian();
}

bool QAddRepPointImg::FitFromTable() {
    if (!block) block = std::make_unique<TRepPointBlock>();
    *block = TRepPointBlock{};
    const int rows = std::min(table_Point->rowCount(), kRefMaxPoints);
    for (int i = 0; i < rows; ++i)
        PutBlockPoint(i, CellNumber(i, ColX), CellNumber(i, ColY), CellNumber(i, ColLat), CellNumber(i, ColLon));
    PutBlockSettings(rows, rows, 'S', resolution);
    bool fitted = false;
    if (rows < 3) {
        // Nothing is fitted, and the file keeps what it held.
        Warn(tr("Не выполнено: не хватает опорных точек, нужно не менее 3 (указано %1)").arg(rows));
    } else {
        QBlock_Pr fit(itcFileName);
        fit.block = block.get();
        // Each refusal with its own reason: only -1 is a failed write.
        if (const int result = fit.Fit(); result < 1) {
            Warn(FitFailureText(result, tr("Не выполнено,ошибка записи "), itcFileName));
        } else {
            ShowResiduals(fit);
            fitted = true;
        }
    }
    // A new converter from whatever the file now holds; the old one lives on with its
    // other holders until the main window takes the new one.
    auto converter = std::make_shared<QCoor_Pr>(itcFileName);
    if (converter->ReadRefFile() < 0)
        coorPr.reset();
    else
        coorPr = std::move(converter);
    return fitted;
}

void QAddRepPointImg::ShowResiduals(const QBlock_Pr& fit) {
    std::vector<double> residuals;
    fit.Residuals(residuals);
    middle_sq_o->setText(QString::number(block->RmsError, 'g', 5));
    double sum = 0.0;
    const int n = std::min<int>(block->PointCount, int(residuals.size()));
    for (int i = 0; i < n; ++i) {
        TakeBlockPoint(i, block->GeoFlag);
        if (QTableWidgetItem* item = table_Point->item(i, ColError))
            item->setText(QString::number(residuals[size_t(i)], 'f', 2));
        else if (i < table_Point->rowCount())
            table_Point->setItem(i, ColError, new QTableWidgetItem(QString::number(residuals[size_t(i)], 'f', 2)));
        sum += residuals[size_t(i)];
    }
    if (block->PointCount > 0) middle_o->setText(QString::number(sum / block->PointCount, 'f', 2));
}

void QAddRepPointImg::on_pushButton_run_clicked() { ComputeCoefficients(); }

bool QAddRepPointImg::ComputeCoefficients() {
    if (itcFileName.isEmpty()) {
        Warn(tr("Не найден файл снимка"));
        return false;
    }
    // A meridian the user typed is the one fitted.
    if (const QString refused = TakeTypedMeridian(OS_m); !refused.isEmpty()) {
        Warn(refused);
        return false;
    }
    const bool fitted = FitFromTable();
    // The value typed here reaches the block at the next fit.
    resolution = PhotoMetaNumber(lineEdit_resolut_v->text());
    ShowMeridian();
    if (coorPr) emit SigUpdateWindows(false);
    return fitted;
}

void QAddRepPointImg::FillPointsOp(std::vector<std::unique_ptr<PointOp>>* list) const {
    if (!list) return;
    list->clear();
    for (int row = 0; row < table_Point->rowCount(); ++row) {
        if (!table_Point->item(row, ColX)) break;
        list->push_back(std::make_unique<PointOp>(0, row + 1, CellNumber(row, ColX), CellNumber(row, ColY)));
    }
}

void QAddRepPointImg::FillMapPointsOp(std::vector<std::unique_ptr<PointOp>>* list) const {
    if (!list) return;
    list->clear();
    for (int row = 0; row < table_Point->rowCount(); ++row) {
        if (!table_Point->item(row, ColLat)) break;
        list->push_back(std::make_unique<PointOp>(1, row + 1, CellNumber(row, ColLat) / kRefDegPerRad,
                                                  CellNumber(row, ColLon) / kRefDegPerRad));
    }
}

void QAddRepPointImg::FillFromRows(const TPhotoMetaState& state) {
    table_Point->setRowCount(0);
    for (const TPhotoMetaRow& r : state.rows) {
        pointX = r.x;
        pointY = r.y;
        pointLat = r.lat;
        pointLon = r.lon;
        AddRow();
    }
    pointX = state.current.x;
    pointY = state.current.y;
    pointLat = state.current.lat;
    pointLon = state.current.lon;
    ellipsoidCode = state.ellipsoidCode;
    resolution = state.resolution;
}

int QAddRepPointImg::ReadMetaFile(const QString& path) { return ReadMetadata(path, ReadMetaFileInto); }

int QAddRepPointImg::ReadDimapFile(const QString& path) { return ReadMetadata(path, ReadDimapFileInto); }

int QAddRepPointImg::ReadMetadata(const QString& path, int (*reader)(const QString&, TPhotoMetaState&)) {
    TPhotoMetaState state;
    state.current = {pointX, pointY, pointLat, pointLon};
    state.ellipsoidCode = ellipsoidCode;
    state.resolution = resolution;
    if (reader(path, state) < 0) return -1;
    FillFromRows(state);
    return 0;
}

void QAddRepPointImg::EndBinding() {
    if (ended) return;
    ended = true;
    emit SigUpdateWindows(true);
    emit mySignalEnd();
}

void QAddRepPointImg::on_pushButton_Close_clicked() {
    EndBinding();
    close();
}

void QAddRepPointImg::closeEvent(QCloseEvent* event) {
    EndBinding();
    event->accept();
}

void QAddRepPointImg::reject() { close(); }

void QAddRepPointImg::on_QAddRepPointClass_accepted() {
    table_Point->setRowCount(0);
    accept();
}

void QAddRepPointImg::on_tabWidget_currentChanged(int) {}

void QAddRepPointImg::on_pushButton_Load_clicked() {
    const QString name = Prompter(this).OpenFileName(
        tr("Открыть файл опорных точек "), QFileInfo(itcFileName).absolutePath(),
        tr("текущий файл опоры (*.itc *.ITC);;Meta-файл (*.Meta);;DIM-файл (*.DIM *.dim);;All Files(*.*)"));
    if (name.isEmpty()) return;
    // The reference file written from metadata sits beside it: the name up to and
    // including the dot of its extension, then "itc".
    const QString beside = name.left(name.lastIndexOf(QLatin1Char('.')) + 1) + QStringLiteral("itc");
    int result = 0;
    QString refPath;
    if (name.endsWith(QLatin1String(".itc")) || name.endsWith(QLatin1String(".ITC"))) {
        result = LoadRefFile(name);
        refPath = name;
    } else if (name.endsWith(QLatin1String(".Meta"))) {
        result = ReadMetaFile(name);
        refPath = beside;
    } else if (name.endsWith(QLatin1String(".DIM")) || name.endsWith(QLatin1String(".dim"))) {
        result = ReadDimapFile(name);
        refPath = beside;
    } else {
        return;
    }
    if (result >= 0) {
        ProposeMeridian();
        itcFileName = refPath;
        FitFromTable();
        if (rastrMap) rastrMap->Text = QFile::encodeName(itcFileName).toStdString();
    }
    pushButton_run->setEnabled(table_Point->rowCount() > 3);
    if (coorPr) emit SigUpdateWindows(false);
}

int QAddRepPointImg::LoadRefFile(const QString& name) {
    if (!block) block = std::make_unique<TRepPointBlock>();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.read(kRefBlockSize);
    file.close();
    TRepPointBlock read{};
    if (bytes.size() == kRefBlockSize)
        DecodeRepPointBlock(reinterpret_cast<const unsigned char*>(bytes.constData()), read);
    // A block whose counts or codes are out of range is treated as a short file: nothing
    // is shown and nothing is refitted (the fit would write over it).
    if (bytes.size() < kRefBlockSize || !IsSoundBlock(read, true)) {
        block.reset();
        return -2;
    }
    *block = read;
    table_Point->setRowCount(0);
    auto fit = std::make_unique<QBlock_Pr>(name);
    fit->block = block.get();
    TakeBlockSettings();
    if (block->Resolution > 0.0) resolution = block->Resolution;
    // The fit's result does not stop the load: the table shows the file's points anyway.
    fit->Fit();
    std::vector<double> residuals;
    fit->Residuals(residuals);
    middle_sq_o->setText(QString::number(block->RmsError, 'g', 5));
    lineEdit_resolut_v->setText(QString::number(resolution, 'f', 2));
    double sum = 0.0;
    for (int i = 0; i < block->PointCount; ++i) {
        TakeBlockPoint(i, coordOrder);
        if (!AddRow()) break;
        const double r = i < int(residuals.size()) ? residuals[size_t(i)] : 0.0;
        sum += r;
        table_Point->item(table_Point->rowCount() - 1, ColError)->setText(QString::number(r, 'g', 5));
    }
    if (block->PointCount > 0) middle_o->setText(QString::number(sum / block->PointCount, 'g', 5));
    if (block->PointCount > 3) pushButton_run->setEnabled(true);
    ShowMeridian();
    const int degree = polinom;
    comboBox_polinom->setCurrentIndex(comboBox_polinom->findText(QString::number(degree)));
    polinom = comboBox_polinom->currentIndex() < 0 ? 0 : degree;
    comboBox_colour->setCurrentIndex(colourCode - '0');
    return 0;
}

void QAddRepPointImg::on_pushButton_File_clicked() {
    const QFileInfo itc(itcFileName);
    const QString proposed = itc.absolutePath() + QStringLiteral("/T") + itc.fileName().section(QLatin1Char('.'), 0, 0);
    const QString filter = tr("TIF файлы ") + QStringLiteral("(*.tif);;") + tr("BMP файлы ") +
                           QStringLiteral("(*.bmp);;") + tr("JPG файлы ") + QStringLiteral("(*.jpg);;") +
                           tr("PNG файлы ") + QStringLiteral("(*.png)");
    const QString name =
        ChooseOutput(Prompter(this), tr("Сохранить трансформированный файл"), proposed, filter);
    // A cancelled chooser leaves the field as it was.
    if (name.isEmpty()) return;
    if (!itcFileName.isEmpty()) pushButton_transf->setEnabled(true);
    lineE_FileNameMap->setText(QFileInfo(name).absoluteFilePath());
}

void QAddRepPointImg::on_pushButton_transf_clicked() {
    const QString outName = lineE_FileNameMap->text();
    if (outName.isEmpty()) return;
    // Not over a file the program shows (this window's photo, a region's passport,
    // another raster's world file): told before anything is fitted or asked.
    if (const QString refusal = TransformedOutputRefusal(outName, ShownHere()); !refusal.isEmpty()) {
        Warn(tr("Не выполнено,ошибка! ") + QLatin1Char('\n') + refusal);
        return;
    }
    // The transformation reads the reference file: a meridian typed since the last fit is
    // first fitted into it, so the photo lands on the meridian the field shows.
    if (OS_m->isModified()) {
        if (table_Point->rowCount() == 0) {
            Warn(tr("Не выполнено,ошибка! ") + QLatin1Char('\n') +
                 tr("осевой меридиан %1 применяется при расчете коэффициентов, а точек для расчета нет")
                     .arg(OS_m->text().trimmed()));
            return;
        }
        if (!ComputeCoefficients()) return;
    }
    QTransfrm transformer(itcFileName);
    QString t = lineEdit_resolut_w->text();
    bool ok = false;
    double r = t.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(r)) r = 0.0;
    std::shared_ptr<ImImage> image = rastrImage;
    double proposal = 0.0;
    // Without a prepared grid nothing can be transformed: a failed proposal, like a
    // resolution of 0 or less, ends the press as a failed transformation.
    const int proposed = image ? transformer.ProposeResolution(*image, proposal) : -1;
    if (proposed < 1) {
        const TRepPointBlock* read = transformer.ReferenceBlock();
        if (read && !IsZoneAxialMeridian(read->AxialMeridian))
            Warn(tr("Не выполнено,ошибка! ") + QLatin1Char('\n') +
                 WrongMeridianText(read->AxialMeridian, itcFileName));
        else if (image && proposed == -1)
            // No reference file yet ("Рассчитать коэффициенты" writes it), or one that
            // does not read: said before anything is asked or written.
            Warn(tr("Не выполнено,ошибка! ") + QLatin1Char('\n') +
                 tr("не читается файл привязки %1").arg(itcFileName));
        else
            Warn(tr("Не выполнено,ошибка! "));
        return;
    }
    if (!keepResolution) {
        t = QString::number(proposal, 'f', 2);
        lineEdit_resolut_w->setText(t);
        r = proposal;
    }
    if (!(r > 0.0)) {
        Warn(tr("Не выполнено,ошибка! "));
        return;
    }
    std::shared_ptr<ImImage> result;
    TUserPrompter& ask = Prompter(nullptr);
    if (transformer.TryOutputSize(*image, result, r) < 0) {
        const int button = ask.Choose(tr("Трансформирование"),
                                      tr(" Не выполнено") + QLatin1Char('\n') + tr(" при  разрешения %1").arg(t) +
                                          QLatin1Char('\n') + tr(" Увеличьте значение разрешения результир.снимка"),
                                      {tr("Продолжить"), tr("Отменить")});
        if (button == 0) keepResolution = true;
        return;
    }
    if (ask.Choose(tr("Трансформирование"), tr(" Разрешение результир.снимка %1\n ").arg(t),
                   {tr("Изменить"), tr("Продолжить")}) == 0) {
        keepResolution = true;
        return;
    }
    // The photo, its world file and its reference block replace those that exist only
    // with a "yes" that names them all, given once.
    if (!OutputReplacingAgreed(ask, outName)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int done = transformer.Transform(*image, result, outName, r);
    QApplication::restoreOverrideCursor();
    if (done > 0)
        Prompter(this).Message(TUserPrompter::Icon::Information, tr(kTitle), tr("Трансформирование выполнено "));
    else if (!transformer.FailedFile().isEmpty())
        // The file not written and why, as the raster map's transformation tells it.
        Warn(tr("Не выполнено,ошибка! ") + QLatin1Char('\n') +
             tr("не записан файл %1").arg(transformer.FailedFile()) +
             (transformer.FailedReason().isEmpty() ? QString()
                                                   : QStringLiteral("\n") + transformer.FailedReason()));
    else
        Warn(tr("Не выполнено,ошибка! "));
    keepResolution = false;
}

TUserPrompter& QAddRepPointImg::Prompter(QWidget* parent) {
    if (prompter) return *prompter;
    ownBoxes = std::make_unique<TDialogPrompter>(parent);
    return *ownBoxes;
}
