/*
 * Lets the user tie a raster to ground coordinates: points gathered in two tables are fitted into
 * a reference block, and the raster is then transformed through the reference file. Frame points
 * fill the block first and control points follow, with frameRows marking the border, so turning a
 * block index into a table row relies on that order. ComputeCoefficients goes from tables to
 * block, LoadRefFile from file to block to tables, and both hand the block to blockPr as a raw
 * pointer. The transformation works from the file named by itcFileName, so a fit must have been
 * written there first. The close button, reject and closeEvent all end in EndBinding.
 */
#include "raster/ui/qaddreppoint.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <cmath>
#include <new>

#include "model/timmap.h"
#include "model/ui/tdialogprompter.h"
#include "model/userfiles.h"
#include "raster/imimage.h"
#include "raster/qrastr_map.h"
#include "raster/qsolvem.h"
#include "raster/refpointinput.h"

namespace {

const QString kTitle = QStringLiteral("ТЕРВАН");

QString CellText(const QTableWidget* table, int row, int column) {
    // A cell that was never given an item yields a null pointer, which is read here as empty text.
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

QAddRepPoint::QAddRepPoint(const QString& rasterPath, QWidget* parent) : TPointBindingDialog(parent) {
    // This creates the widgets, so it has to come before any use of ui.
    ui.setupUi(this);
    const int widths[5] = {70, 70, 90, 90, 70};
    for (QTableWidget* table : {ui.table_Point_2, ui.table_Point})
        for (int c = 0; c < 5; ++c) table->setColumnWidth(c, widths[c]);
    ui.pushButton_AddPoint->setEnabled(true);
    // Computing stays off until UpdateRunButton or a loaded file finds enough points, and
    // transforming until UpdateTransformButton finds an output name.
    ui.pushButton_run->setEnabled(false);
    ui.pushButton_transf->setEnabled(false);
    itcFileName = ReferenceNameOf(rasterPath);
    curTable = ui.table_Point_2;
    ui.lineEdit_x->setText(QStringLiteral("0"));
    ui.lineEdit_y->setText(QStringLiteral("0"));
    ui.tabWidget->setCurrentIndex(0);
    ui.tabWidget_point->setCurrentIndex(1);

    connect(ui.pushButton_File, &QPushButton::clicked, this, &QAddRepPoint::on_pushButton_File_clicked);
    connect(ui.tabWidget, &QTabWidget::currentChanged, this, &QAddRepPoint::on_tabWidget_currentChanged);
    connect(ui.table_Point_2, &QWidget::customContextMenuRequested, this,
            &QAddRepPoint::on_table_Point_2_customContextMenuRequested);
    connect(ui.table_Point_2, &QAbstractItemView::clicked, this, &QAddRepPoint::on_table_Point_2_clicked);
    connect(ui.table_Point, &QAbstractItemView::clicked, this, &QAddRepPoint::on_table_Point_clicked);
    connect(ui.table_Point, &QWidget::customContextMenuRequested, this,
            &QAddRepPoint::on_table_Point_customContextMenuRequested);
    connect(ui.pushButton_AddPoint_List, &QPushButton::clicked, this,
            &QAddRepPoint::on_pushButton_AddPoint_List_clicked);
    // Qt 6 has no currentIndexChanged(QString): the item's text comes with its own signal.
    connect(ui.comboBox_polinom, &QComboBox::currentTextChanged, this,
            &QAddRepPoint::on_comboBox_polinom_currentIndexChanged);
    connect(ui.pushButton_Close, &QPushButton::clicked, this, &QAddRepPoint::on_pushButton_Close_clicked);
    connect(ui.pushButton_AddPoint, &QPushButton::clicked, this, &QAddRepPoint::on_pushButton_AddPoint_clicked);
    connect(ui.pushButton_Load, &QPushButton::clicked, this, &QAddRepPoint::on_pushButton_Load_clicked);
    connect(ui.pushButton_transf, &QPushButton::clicked, this, &QAddRepPoint::on_pushButton_transf_clicked);
    connect(this, &QDialog::accepted, this, &QAddRepPoint::on_QAddRepPointClass_accepted);
    connect(ui.pushButton_run, &QPushButton::clicked, this, &QAddRepPoint::on_pushButton_run_clicked);
    // A typed output path serves as well as a chosen one.
    connect(ui.lineE_FileNameMap, &QLineEdit::textChanged, this, &QAddRepPoint::UpdateTransformButton);
    // The note under "Рассчитать коэффициенты" follows the frame points however they come
    // and go.
    connect(ui.table_Point_2->model(), &QAbstractItemModel::rowsInserted, this, &QAddRepPoint::ShowFrameCornersNote);
    connect(ui.table_Point_2->model(), &QAbstractItemModel::rowsRemoved, this, &QAddRepPoint::ShowFrameCornersNote);
    // The row signals connected above have not fired yet, so the first state of the note is set by
    // hand.
    ShowFrameCornersNote();
}

QAddRepPoint::~QAddRepPoint() {
    // Removing rows fires rowsRemoved and with it ShowFrameCornersNote. Done here, that happens
    // while the label and this object's members still exist.
    ui.table_Point_2->setRowCount(0);
    ui.table_Point->setRowCount(0);
}

void QAddRepPoint::SetRastrMap(TImMap* map) {
    rastrMap = map;
    if (map) rastrImage = map->Raster;
}

TUserPrompter* QAddRepPoint::Prompter() {
    // A prompter that has been set takes precedence. Otherwise one TDialogPrompter is built at
    // first need and kept in ownPrompter, so callers must not delete the result.
    if (prompter) return prompter;
    if (!ownPrompter) ownPrompter = std::make_unique<TDialogPrompter>(this);
    return ownPrompter.get();
}

int QAddRepPoint::RowCount() const { return ui.table_Point_2->rowCount() + ui.table_Point->rowCount(); }

bool QAddRepPoint::AddRow(QTableWidget* table) {
    // The block holds kMaxRows points: more rows could never be written.
    if (RowCount() >= kMaxRows) return false;
    AppendPointRow(table, QStringLiteral("0"));
    return true;
}

// Three significant digits are enough for a whole meridian such as 177. setText also clears the
// field's modified flag, so a value shown from here does not count as typed by the user.
void QAddRepPoint::ShowMeridian() { ui.OS_m->setText(QString::number(osMeridian, 'g', 3)); }

void QAddRepPoint::ProposeMeridian() {
    // A meridian the user typed is never replaced by a proposed one. The modified flag tells them
    // apart, since only editing by hand sets it.
    if (ui.OS_m->isModified()) return;
    // The sheet is where its frame is; control points speak for it only until a frame
    // point is given.
    std::vector<double> longitudes = LongitudesOf(ui.table_Point_2);
    if (longitudes.empty()) longitudes = LongitudesOf(ui.table_Point);
    if (!ProposeAxialMeridian(longitudes, osMeridian)) return;
    ShowMeridian();
}

bool QAddRepPoint::TakeTypedMeridian() {
    // The base class answers with the reason for a refusal, and empty text means the meridian was
    // accepted. The message is shown here, so a caller only has to stop on false.
    const QString refused = TPointBindingDialog::TakeTypedMeridian(ui.OS_m);
    if (refused.isEmpty()) return true;
    Prompter()->Message(TUserPrompter::Icon::Warning, kTitle, refused);
    return false;
}

void QAddRepPoint::UpdateTransformButton() {
    // Only the two names are checked here. Whether the reference file exists and can serve is
    // found by PrepareFault after the click.
    ui.pushButton_transf->setEnabled(!ui.lineE_FileNameMap->text().trimmed().isEmpty() && !itcFileName.isEmpty());
}

void QAddRepPoint::ShowFrameCornersNote() {
    QString text;
    if (imageType == 'R' && ui.table_Point_2->rowCount() < 4) {
        text = FrameCornersText(ui.table_Point_2->rowCount());
        // FrameCornersText starts in lower case because other messages append it after a colon or
        // on a line of its own. Here it stands as a sentence.
        text[0] = text[0].toUpper();
    }
    ui.frameCornersNote->setText(text);
}

void QAddRepPoint::UpdateRunButton(bool frameRowsCount) {
    // frameRows is the frame count of the last load or fit, not of the table as it stands now, so
    // the caller chooses whether it may enable the button. Two frame and two control points also
    // do, as RowCount is then 4.
    ui.pushButton_run->setEnabled(RowCount() > 3 || (frameRowsCount && frameRows > 3));
}

void QAddRepPoint::AddPickedPoint() {
    const int tab = ui.tabWidget->currentIndex();
    // Tab 0 feeds the frame table and tab 1 the control table. When AddRow refuses because the
    // tables are full, no new meridian is proposed.
    if ((tab == 0 && AddRow(ui.table_Point_2)) || (tab == 1 && AddRow(ui.table_Point))) ProposeMeridian();
    // on_pushButton_AddPoint_clicked switched the button off while the pick was awaited, so it
    // comes back even if no row was added.
    ui.pushButton_AddPoint->setEnabled(true);
    UpdateRunButton(false);
}

void QAddRepPoint::FillPointsOp(std::vector<std::unique_ptr<PointOp>>& list) const {
    list.clear();
    // The numbering starts at 1 and runs on through both tables: after 4 frame rows the first
    // control point is number 5.
    int number = 1;
    for (const QTableWidget* table : {ui.table_Point_2, ui.table_Point}) {
        for (int row = 0; row < table->rowCount(); ++row) {
            // A row without its first cell ends the whole list, not just this table, and the
            // points gathered so far are kept.
            if (!table->item(row, 0)) return;
            list.push_back(std::make_unique<PointOp>(0, number++, ReadNumber(CellText(table, row, 0)),
                                                     ReadNumber(CellText(table, row, 1))));
        }
    }
}

void QAddRepPoint::on_pushButton_AddPoint_clicked() {
    emit SigAddPointImage(1);
    // One pick is asked for at a time: the button stays off until AddPickedPoint or the list
    // button switches it on again.
    ui.pushButton_AddPoint->setEnabled(false);
}

void QAddRepPoint::on_pushButton_AddPoint_List_clicked() {
    // Each input form that is read leaves decimal degrees in pointLat and pointLon, so the code
    // after the switch need not know which tab was used.
    switch (ui.tabWidget_point->currentIndex()) {
    case 0:
        pointLat = ReadNumber(ui.lineEdit_lat->text());
        pointLon = ReadNumber(ui.lineEdit_lon->text());
        break;
    case 1:
        pointLat = DmsToDegrees(ui.lineEdit_x_g->text(), ui.lineEdit_x_m->text(), ui.lineEdit_x_s->text());
        pointLon = DmsToDegrees(ui.lineEdit_y_g->text(), ui.lineEdit_y_m->text(), ui.lineEdit_y_s->text());
        break;
    case 2:
        // Radians are turned into degrees: 0.5 gives about 28.648.
        pointLat = ReadNumber(ui.lineEdit_x_r->text()) * kRefDegPerRad;
        pointLon = ReadNumber(ui.lineEdit_y_r->text()) * kRefDegPerRad;
        break;
    default:
        break;  // plane metres are shown but not read
    }
    // With the limit checked here, the AddRow below cannot refuse, and full tables leave the
    // meridian, the buttons and the windows untouched.
    if (RowCount() >= kMaxRows) return;
    AddRow(ui.tabWidget->currentIndex() == 0 ? ui.table_Point_2 : ui.table_Point);
    ProposeMeridian();
    ui.pushButton_AddPoint->setEnabled(true);
    UpdateRunButton(true);
    emit SigUpdateWindows(false);
}

void QAddRepPoint::on_comboBox_polinom_currentIndexChanged(const QString& text) {
    // The degree is the item's text, not its position. LoadRefFile relies on the same when it
    // looks up the item by the number in polinom, so the items must stay plain numbers.
    polinom = static_cast<int32_t>(ReadNumber(text));
}

void QAddRepPoint::on_tabWidget_currentChanged(int) {}

void QAddRepPoint::on_table_Point_2_clicked(const QModelIndex& index) {
    curTable = ui.table_Point_2;
    // curTable and curRow together name the row that the menu actions work on, so they are set as
    // a pair. A curRow of -1 means that no row is chosen.
    curRow = index.row();
}

void QAddRepPoint::on_table_Point_clicked(const QModelIndex& index) {
    curTable = ui.table_Point;
    curRow = index.row();
}

void QAddRepPoint::on_table_Point_2_customContextMenuRequested(const QPoint&) {
    if (curRow >= 0) ShowPointMenu();
}

void QAddRepPoint::on_table_Point_customContextMenuRequested(const QPoint&) {
    if (curRow >= 0) ShowPointMenu();
}

void QAddRepPoint::ShowPointMenu() {
    // Shown without waiting: the choice arrives through the actions' slots.
    auto* menu = new QMenu(this);
    // popup returns at once, so the menu has to outlive this call. It deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(tr("Удалить точку ")), &QAction::triggered, this, &QAddRepPoint::delAct);
    connect(menu->addAction(tr("Очистить все ")), &QAction::triggered, this, &QAddRepPoint::clrAct);
    connect(menu->addAction(tr("Осевой меридиан ")), &QAction::triggered, this, &QAddRepPoint::osAct);
    pointMenu = menu;
    menu->popup(QCursor::pos());
}

void QAddRepPoint::delAct() {
    // The row was remembered at an earlier click and the table may have shrunk since, hence the
    // check against the present row count.
    if (curTable && curRow >= 0 && curRow < curTable->rowCount()) curTable->removeRow(curRow);
    // Forgotten after the removal, because the next point has moved up into this index and a
    // second delete would take it unasked.
    curRow = -1;
    emit SigUpdateWindows(false);
}

void QAddRepPoint::clrAct() {
    // Rows go from the last to the first, so a removal does not shift the indexes of those still
    // to go.
    if (curTable)
        for (int row = curTable->rowCount() - 1; row >= 0; --row) curTable->removeRow(row);
    ui.OS_m->clear();
    // The field emptied with the table is no meridian typed: the next points propose one
    // again, and the fit is not refused for an empty meridian.
    ui.OS_m->setModified(false);
    ui.middle_o->clear();
    ui.middle_sq_o->clear();
    emit SigUpdateWindows(false);
}

void QAddRepPoint::osAct() {
    if (!curTable || curRow < 0) return;
    // Column 3 holds the longitude in degrees. If the cell is missing or its text cannot be read
    // as a number, the meridian stays as it was.
    const QTableWidgetItem* cell = curTable->item(curRow, 3);
    double longitude = 0.0;
    if (!cell || !ReadNumber(cell->text(), longitude)) return;
    osMeridian = AxialMeridianOfLongitude(longitude);
    ShowMeridian();
}

// Returns 0 on success, -1 when the file cannot be opened and -2 when it is too short or its block
// is not sound.
int QAddRepPoint::LoadRefFile(const QString& name) {
    if (!block) block.reset(new TRepPointBlock{});
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.read(kRefBlockSize);
    if (bytes.size() < kRefBlockSize) return -2;
    // Decoding goes into a separate block, so a file that is turned away leaves the current block
    // and both tables as they were.
    auto read = std::make_unique<TRepPointBlock>();
    DecodeRepPointBlock(reinterpret_cast<const unsigned char*>(bytes.constData()), *read);
    // A file that is no reference block is neither shown nor refitted (the fit would
    // write over it).
    if (!IsSoundBlock(*read, false)) return -2;
    *block = *read;

    ui.table_Point_2->setRowCount(0);
    ui.table_Point->setRowCount(0);
    blockPr = std::make_unique<QBlock_Pr>(name);
    blockPr->block = block.get();

    TakeBlockSettings();
    // frameRows must be set before PutResiduals, which uses it to choose the table for each point.
    // imageType is needed by then too, as every inserted frame row refreshes the corner note.
    frameRows = block->FramePointCount;
    imageType = block->ImageKind;

    // The fit comes before PutResiduals, which takes the residuals from blockPr and the root mean
    // square error from the block.
    blockPr->Fit();
    PutResiduals(true, 'g', 5);
    if (frameRows > 3) ui.pushButton_run->setEnabled(true);
    ShowMeridian();
    ui.comboBox_polinom->setCurrentIndex(ui.comboBox_polinom->findText(QString::number(polinom)));
    // The colour is kept as a digit character, and its value is the item's index: '2' selects item
    // 2.
    ui.comboBox_colour->setCurrentIndex(colourCode - '0');
    ui.comboBox_type_image->setCurrentIndex(imageType == 'R' ? 0 : 1);
    ShowFrameCornersNote();
    return 0;
}

void QAddRepPoint::on_pushButton_Load_clicked() {
    const QString name = Prompter()->OpenFileName(tr("Открыть файл опоры "), QFileInfo(itcFileName).absolutePath(),
                                                  tr("itc-file (*.itc *.ITC);;All Files(*.*)"));
    if (name.isEmpty()) return;
    // The new name is adopted only after a successful load, so a failed one leaves itcFileName
    // pointing at the earlier reference file.
    if (LoadRefFile(name) != 0) return;
    itcFileName = name;
    // Text is a byte string, so the path is converted to the encoding that the file system uses
    // for names.
    if (rastrMap) rastrMap->Text = QFile::encodeName(name).toStdString();
    emit SigUpdateWindows(false);
}

void QAddRepPoint::on_pushButton_run_clicked() { ComputeCoefficients(); }

bool QAddRepPoint::ComputeCoefficients() {
    if (itcFileName.isEmpty()) {
        Prompter()->Message(TUserPrompter::Icon::Warning, kTitle, tr("Не найден файл растра"));
        return false;
    }
    // This check and the one on frame points come before the block is cleared, so a refusal leaves
    // the previous fit in place.
    if (!TakeTypedMeridian()) return false;
    // A raster map sheet is triangulated inside its frame: without three frame points
    // nothing can be fitted, and the old reference file stays.
    const int frameCount = ui.table_Point_2->rowCount();
    if (imageType == 'R' && frameCount < 3) {
        Prompter()->Message(TUserPrompter::Icon::Warning, kTitle,
                            tr("Не выполнено: не хватает точек рамки листа, нужно не менее 3 (указано %1)")
                                .arg(frameCount));
        return false;
    }
    // Writing the field also clears its modified flag, so a later transformation does not fit
    // again for the same meridian.
    ShowMeridian();
    if (!block) block.reset(new TRepPointBlock{});
    *block = TRepPointBlock{};
    // Built after the block exists, since the next line hands it the block's address. The block
    // has just been reset, so slots past the last point hold zeros and not points of an earlier
    // fit.
    blockPr = std::make_unique<QBlock_Pr>(itcFileName);
    blockPr->block = block.get();
    frameRows = frameCount;

    int i = 0;
    for (const QTableWidget* table : {ui.table_Point_2, ui.table_Point}) {
        // The index i is not restarted for the second table: with 4 frame rows, control row 0 goes
        // into slot 4. The bound keeps it inside the block's 250 slots.
        for (int row = 0; row < table->rowCount() && i < kRefMaxPoints; ++row, ++i) {
            PutBlockPoint(i, ReadNumber(CellText(table, row, 0)), ReadNumber(CellText(table, row, 1)),
                          ReadNumber(CellText(table, row, 2)), ReadNumber(CellText(table, row, 3)));
        }
    }
    // After the loops i is the number of points stored, and it goes into the block's settings as
    // such.
    PutBlockSettings(i, frameRows, imageType, 70.0);
    // The frame is triangulated inside its outline: corners entered in any order are
    // taken round the frame, and the table shows them in that order.
    std::vector<int32_t> former;
    if (OrderFrameRound(*block, former)) PutFrameRowsInOrder(former);

    // Zero or a negative result is a failure, and its value selects the text of the message.
    if (const int fit = blockPr->Fit(); fit <= 0) {
        Prompter()->Message(TUserPrompter::Icon::Warning, kTitle,
                            FitFailureText(fit, tr("Не выполнено,ошибка при записи "), itcFileName));
        return false;
    }
    // Residuals are written only after the frame rows have been reordered. They are placed by
    // block index, so in the old order they would land beside other points.
    ShowResiduals();
    // The fit serves the converter; the transformation also needs the frame's corners.
    int32_t corners[4] = {};
    if (imageType == 'R' && !FindFrameCorners(*block, corners))
        Prompter()->Message(TUserPrompter::Icon::Warning, kTitle,
                            tr("Коэффициенты рассчитаны, но трансформирование по рамке листа невозможно: ") +
                                FrameCornersText(frameRows));
    return true;
}

void QAddRepPoint::PutFrameRowsInOrder(const std::vector<int32_t>& former) {
    QTableWidget* table = ui.table_Point_2;
    bool moved = false;
    // former[i] is the earlier row of the point now in slot i. If each entry equals its index,
    // nothing moved, and the table, the chosen row and the windows are left alone.
    for (size_t i = 0; i < former.size(); ++i) moved = moved || former[i] != static_cast<int32_t>(i);
    if (!moved || static_cast<int>(former.size()) > table->rowCount()) return;
    // Every cell is taken out before any is put back. takeItem hands over the item without
    // deleting it, whereas setItem on an occupied cell would destroy the item there before it
    // could be moved.
    std::vector<std::vector<QTableWidgetItem*>> rows(former.size());
    for (size_t row = 0; row < former.size(); ++row)
        for (int c = 0; c < table->columnCount(); ++c) rows[row].push_back(table->takeItem(static_cast<int>(row), c));
    // With former = {0, 2, 1, 3}, new row 1 receives the cells of old row 2 and new row 2 those of
    // old row 1. setItem gives the items back to the table.
    for (size_t row = 0; row < former.size(); ++row)
        for (int c = 0; c < table->columnCount(); ++c)
            table->setItem(static_cast<int>(row), c, rows[static_cast<size_t>(former[row])][static_cast<size_t>(c)]);
    // The remembered index may now stand for another point, so the menu must not act on it.
    if (curTable == table) curRow = -1;
    // The markers on the raster are numbered by the rows.
    emit SigUpdateWindows(false);
}

void QAddRepPoint::ShowResiduals() {
    // Without a fit or a loaded file there is nothing to show, and PutResiduals uses both pointers
    // unchecked.
    if (!blockPr || !block) return;
    PutResiduals(false, 'f', 2);
}

// With appendRows the tables are filled from the block, as after a load. Without it the rows must
// already stand in block order and only their residual cells change.
void QAddRepPoint::PutResiduals(bool appendRows, char format, int precision) {
    std::vector<double> residuals;
    blockPr->Residuals(residuals);
    ui.middle_sq_o->setText(QString::number(block->RmsError, 'g', 5));
    double sum = 0.0;
    for (int i = 0; i < block->PointCount; ++i) {
        // AddRow is given no point of its own, so point i has to be taken from the block first.
        TakeBlockPoint(i, coordOrder);
        QTableWidget* table = i < frameRows ? ui.table_Point_2 : ui.table_Point;
        if (appendRows) AddRow(table);
        // A new row is the last of its table. An existing one follows from the block index: with
        // frameRows = 4, point 5 is control row 1.
        const int row = appendRows ? table->rowCount() - 1 : (i < frameRows ? i : i - frameRows);
        // A point without a residual counts as zero but still takes part in the mean below.
        const double r = i < static_cast<int>(residuals.size()) ? residuals[i] : 0.0;
        sum += r;
        if (QTableWidgetItem* cell = table->item(row, 4)) cell->setText(QString::number(r, format, precision));
    }
    // The mean is taken over all points of both tables, and an empty block shows 0 instead of
    // dividing by zero.
    ui.middle_o->setText(
        QString::number(block->PointCount > 0 ? sum / block->PointCount : 0.0, format, precision));
}

void QAddRepPoint::on_pushButton_File_clicked() {
    const QFileInfo itc(itcFileName);
    // The proposed name is the reference file's name up to its first dot with a T in front, in the
    // same folder: /maps/sheet.12.itc gives /maps/Tsheet.
    const QString proposed = itc.absolutePath() + QStringLiteral("/T") + itc.fileName().section(QLatin1Char('.'), 0, 0);
    const QString filter = tr("TIF файлы ") + QStringLiteral("(*.tif);;") + tr("BMP файлы ") +
                           QStringLiteral("(*.bmp);;") + tr("JPG файлы ") + QStringLiteral("(*.jpg);;") +
                           tr("PNG файлы ") + QStringLiteral("(*.png)");
    const QString chosen = ChooseOutput(*Prompter(), tr("Сохранить файл"), proposed, filter);
    // A cancelled choice leaves the output as it was.
    if (chosen.isEmpty()) return;
    ui.lineE_FileNameMap->setText(QFileInfo(chosen).absoluteFilePath());
    UpdateTransformButton();
}

void QAddRepPoint::on_pushButton_transf_clicked() {
    const QString outName = ui.lineE_FileNameMap->text().trimmed();
    // Not over a file the program shows (this window's raster, a region's passport,
    // another raster's world file): told before anything is fitted or asked.
    if (const QString refusal = TransformedOutputRefusal(outName, ShownHere()); !refusal.isEmpty()) {
        Prompter()->Message(TUserPrompter::Icon::Warning, kTitle,
                            tr("Трансформирование не выполнено,ошибка! ") + QStringLiteral("\n") + refusal);
        return;
    }
    // The transformation reads the reference file: a meridian typed since the last fit is
    // first fitted into it, as "Рассчитать коэффициенты" does, so the raster lands on the
    // meridian the field shows.
    if (ui.OS_m->isModified()) {
        // A typed meridian takes effect only through a fit, so without points the request is
        // refused, not carried out on the old meridian.
        if (RowCount() == 0) {
            Prompter()->Message(TUserPrompter::Icon::Warning, kTitle,
                                tr("Трансформирование не выполнено,ошибка! ") + QStringLiteral("\n") +
                                    tr("осевой меридиан %1 применяется при расчете коэффициентов, а точек для "
                                       "расчета нет")
                                        .arg(ui.OS_m->text().trimmed()));
            return;
        }
        // ComputeCoefficients has already told the user why it failed, so no second message
        // follows.
        if (!ComputeCoefficients()) return;
    }
    int result = -1;
    QString reason;
    // Created only after a possible refit, because it works from the file which that refit writes.
    QRastr_Map transform(itcFileName);
    // The order of the branches matters: PrepareFault dereferences rastrImage, so a missing raster
    // must be caught first. Each refusal leaves result at -1 and its reason for the common message
    // at the end.
    if (!rastrImage) {
        reason = tr("нет открытого растра");
    } else if (outName.isEmpty()) {
        reason = tr("не задан выходной файл");
    } else if (reason = PrepareFault(transform); !reason.isEmpty()) {
        // What the transformation lacks (a reference file not written yet by "Рассчитать
        // коэффициенты", one that cannot serve, a raster it cannot take) is found before
        // the user is asked about files that would then not be replaced.
    } else if (!OutputReplacingAgreed(*Prompter(), outName)) {
        // The raster, its world file and its reference block replace those that exist
        // only with a "yes" that names them all, given once.
        return;
    } else {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Transform hands back the new image through this pointer, but it is not used here and is
        // let go at the end of the branch. The output file is what remains.
        std::shared_ptr<ImImage> image;
        result = transform.Transform(*rastrImage, image, outName);
        QGuiApplication::restoreOverrideCursor();
        if (result <= 0) reason = TransformFaultText(transform);
    }
    if (result > 0)
        Prompter()->Message(TUserPrompter::Icon::Information, kTitle, tr("Трансформирование выполнено "));
    else
        Prompter()->Message(TUserPrompter::Icon::Warning, kTitle,
                            tr("Трансформирование не выполнено,ошибка! ") + QStringLiteral("\n") + reason);
}

QString QAddRepPoint::PrepareFault(QRastr_Map& transform) const {
    try {
        // Only a result of 1 means ready, reported as empty text. The caller must have made sure
        // that rastrImage is not null.
        if (transform.Prepare(*rastrImage) == 1) return QString();
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an ordinary refusal, so the exception does not travel up
        // through the event loop.
        return tr("недостаточно памяти");
    }
    return TransformFaultText(transform);
}

QString QAddRepPoint::FrameCornersText(int framePoints) {
    return tr("нужны 4 угловые точки рамки листа (указано %1)").arg(framePoints);
}

QString QAddRepPoint::TransformFaultText(const QRastr_Map& transform) const {
    // The texts reflect the last Prepare or Transform call on this object. None leads to empty
    // text, which PrepareFault's caller takes as no obstacle.
    switch (transform.Fault()) {
    case TransformFault::ReferenceUnreadable:
        return tr("не читается файл привязки %1").arg(itcFileName);
    case TransformFault::ReferenceUnsound:
        return tr("файл привязки %1 поврежден").arg(itcFileName);
    case TransformFault::FrameCorners:
        return FrameCornersText(transform.FramePoints());
    case TransformFault::FrameExtent:
        return tr("точки рамки листа не охватывают площади");
    case TransformFault::AxialMeridian:
        return WrongMeridianText(transform.AxialMeridian(), itcFileName);
    case TransformFault::SourceImage:
        return tr("растр не 8-битный");
    case TransformFault::NoMemory:
        return tr("недостаточно памяти");
    case TransformFault::OutputFormat:
        return tr("выходной файл должен быть TIF или BMP");
    case TransformFault::OutputNotWritten:
        // The reason follows on its own line only when there is one, so the message does not end
        // in an empty line.
        if (transform.FailedReason().isEmpty()) return tr("не записан файл %1").arg(transform.FailedFile());
        return tr("не записан файл %1").arg(transform.FailedFile()) + QLatin1Char('\n') +
               transform.FailedReason();
    case TransformFault::None:
        break;
    }
    return QString();
}

void QAddRepPoint::on_QAddRepPointClass_accepted() { ui.table_Point->setRowCount(0); }

void QAddRepPoint::EndBinding() {
    // One closing can arrive here several times: the button calls this and then close(), which
    // leads to closeEvent, and QDialog's own handler there calls reject. The flag lets the signals
    // go out once.
    if (ended) return;
    ended = true;
    // Released before the signals, so receivers run when the fit object is already gone. The block
    // itself stays with the dialog.
    blockPr.reset();
    emit SigUpdateWindows(true);
    emit mySignalEnd();
}

void QAddRepPoint::on_pushButton_Close_clicked() {
    EndBinding();
    close();
}

void QAddRepPoint::reject() {
    // The Escape key reaches reject without passing through closeEvent, so the binding has to be
    // ended here as well.
    EndBinding();
    QDialog::reject();
}

void QAddRepPoint::closeEvent(QCloseEvent* event) {
    EndBinding();
    QDialog::closeEvent(event);
}
