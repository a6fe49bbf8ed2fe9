/*
 * Shows an object's characteristics as table rows and turns the edited rows back into one string
 * of "code:value/" items. The input texts are first split into lookup containers, from which one
 * of two fills builds the rows: from the classifier for a new object, from the stored string for
 * an existing one. Each row carries its value code and status in hidden columns, and the handlers
 * for editing, deleting and filtering work from those cells, so the table is the working state.
 * Closing through either button rebuilds semString from the table. Questions and warnings go to
 * the prompter when one is set, otherwise to Qt's own dialogs.
 */
#include "editing/qqorharobj.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QTableWidget>

#include "model/tuserprompter.h"
#include "ui_qqorharobj.h"

namespace {

// A function-local static is built on first use, so a runner can be installed at any moment, even
// during the start-up of other static objects.
QQorHarObj::Runner& InstalledRunner() {
    static QQorHarObj::Runner runner;
    return runner;
}

// Characters that would end a value and start another item or a code inside it.
bool ForgesItems(const QString& value) {
    return value.contains(QLatin1Char('/')) || value.contains(QLatin1Char(':'));
}

// The size, title and label every input dialog of the table editor shares.
void SetUpInputDialog(QInputDialog& dialog, const QString& title, const QString& label) {
    dialog.resize(400, 190);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
}

}  // namespace

QQorHarObj::QQorHarObj(QString code, char kind, QString name, QString required, QString possible,
                       const QVector<TPrizn>* priznList, QString semantics, bool newObject, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::QQorHarObjDialog>()) {
    ui->setupUi(this);
    curPrizn = TPrizn();
    requiredText = required;
    possibleText = possible;
    prizns = priznList;
    if (newObject) {
        semString.clear();
        ui->radioButPoss->setChecked(true);
    } else {
        semString = semantics;
        ui->radioButAll->setChecked(true);
    }
    ui->lineEdit_KLKObj->setText(code);
    ui->lineEdit_CRLObj->setText(KindText(kind));
    ui->lineEdit_NameObj->setText(name);
    // Needs semString, requiredText and possibleText set above, and must run before either fill,
    // because both fills look up the containers it builds.
    ParseInput();
    if (newObject)
        FillFromClassifier();
    else
        FillFromSemantics();
    // Orders by number, since AppendRow stores the codes as integers: 9 comes before 10.
    ui->tabWid_sem->sortByColumn(kColCode, Qt::AscendingOrder);
}

QQorHarObj::~QQorHarObj() = default;

int QQorHarObj::Run() {
    // An installed runner takes the place of the modal loop: it receives the dialog itself, and
    // what it returns is handed on as the dialog's result.
    if (InstalledRunner()) return InstalledRunner()(*this);
    return exec();
}

void QQorHarObj::SetRunner(Runner runner) { InstalledRunner() = std::move(runner); }

QString QQorHarObj::KindText(char kind) {
    switch (kind) {
        case '1': return QStringLiteral("дискретный");
        case '2': return QStringLiteral("линейный");
        case '3': return QStringLiteral("площадной");
        case '4':
        case '5':
        case '6': return QStringLiteral("подпись");
        case 'C': return QStringLiteral("шаблон");
        case 'U': return QStringLiteral("условно-линейный");
        case 'W': return QStringLiteral("внутренний контур объекта");
        default: return QStringLiteral("не определен");
    }
}

void QQorHarObj::ParseInput() {
    serviceCodes = {"5", "18", "91", "92", "98", "133", "139"};
    semValues.clear();
    // "5:10/19:3/" gives 5 with value 10 and 19 with value 3. A part without a colon is skipped,
    // and whatever follows a second colon is dropped.
    for (const QString& part : semString.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QStringList pieces = part.split(QLatin1Char(':'));
        if (pieces.size() >= 2) semValues.insert(pieces[0], pieces[1]);
    }
    requiredValues.clear();
    // "12:3,15" gives 12 with the prescribed value 3 and 15 with an empty value, meaning that the
    // code is required but its value is free. Empty parts are kept, so an empty text leaves one
    // entry with an empty code.
    for (const QString& item : requiredText.split(QLatin1Char(','))) {
        const QStringList pieces = item.split(QLatin1Char(':'));
        requiredValues.insert(pieces[0], pieces.size() > 1 ? pieces[1] : QString());
    }
    possibleCodes = possibleText.split(QLatin1Char(','));
}

// Besides the index, a hit leaves a copy of the entry in curPrizn, which the callers read straight
// afterwards. A miss returns -1 and leaves curPrizn at its former content, so the result has to be
// tested first.
int QQorHarObj::FindPrizn(const QString& code) {
    if (prizns == nullptr) return -1;
    for (int i = 0; i < prizns->size(); ++i) {
        if ((*prizns)[i].code == code) {
            curPrizn = (*prizns)[i];
            return i;
        }
    }
    return -1;
}

// The classifier's map leads from value code to text. A value that is not listed there, such as
// free text or a number, is shown as it stands.
QString QQorHarObj::ValueDisplay(const TPrizn& prizn, const QString& value) {
    const auto it = prizn.values.constFind(value);
    return it != prizn.values.constEnd() ? it.value() : value;
}

void QQorHarObj::SetupHeader() {
    QTableWidget* t = ui->tabWid_sem;
    t->clear();
    // clear() empties cells and headers but keeps the dimensions, so the rows are removed
    // separately and the labels set again below.
    t->setRowCount(0);
    t->setColumnCount(5);
    t->setHorizontalHeaderLabels({tr("Код"), tr("Наименование"), tr("Значение"), tr("Зн_код"), tr("Статус")});
    const int width = t->width();
    // A table 800 pixels wide gets columns of 79, 320 and 400.
    t->setColumnWidth(kColCode, int(0.1 * width - 1));
    t->setColumnWidth(kColName, int(0.4 * width));
    t->setColumnWidth(kColValue, int(0.5 * width));
    t->verticalHeader()->hide();
    // Hidden, not left out: BuildResult writes the value code, and the status drives deletion,
    // editing and the filter.
    t->setColumnHidden(kColValueCode, true);
    t->setColumnHidden(kColStatus, true);
}

void QQorHarObj::AppendRow(const QString& code, const QString& name, const QString& value, const QString& valueCode,
                           int status) {
    QTableWidget* t = ui->tabWid_sem;
    const bool sorting = t->isSortingEnabled();
    // With sorting on, the row could move as soon as the cell of the sort column is set, and the
    // remaining cells would land in another row. The former setting comes back once the row is
    // complete.
    t->setSortingEnabled(false);
    const int row = t->rowCount();
    t->insertRow(row);
    // Read-only cells: values change only through EditValue.
    auto cell = [](QTableWidgetItem* item) {
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        return item;
    };
    auto* codeItem = new QTableWidgetItem;
    codeItem->setData(Qt::DisplayRole, code.toInt());  // numeric sorting; not a number shows 0
    t->setItem(row, kColCode, cell(codeItem));
    t->setItem(row, kColName, cell(new QTableWidgetItem(name)));
    t->setItem(row, kColValue, cell(new QTableWidgetItem(value)));
    t->setItem(row, kColValueCode, cell(new QTableWidgetItem(valueCode)));
    // Stored as decimal text, which readers turn back with Cell(...).toInt().
    t->setItem(row, kColStatus, cell(new QTableWidgetItem(QString::number(status))));
    t->setSortingEnabled(sorting);
}

// Offers a new object the classifier entries that are required or possible, in classifier order.
// Required is looked up first, so a code in both lists gets its required status and its prescribed
// value, if it has one.
void QQorHarObj::FillFromClassifier() {
    SetupHeader();
    if (prizns == nullptr) return;
    for (const TPrizn& p : *prizns) {
        const auto req = requiredValues.constFind(p.code);
        if (req != requiredValues.constEnd()) {
            const QString v = req.value();
            // A required item "19:3" makes the row fixed with value code 3, while a bare "19"
            // makes it required with an empty value.
            int status = v.isEmpty() ? kPriznRequired : kPriznFixed;
            if (serviceCodes.contains(p.code)) status = kPriznService;
            AppendRow(p.code, p.name, ValueDisplay(p, v), v, status);
        } else if (possibleCodes.contains(p.code)) {
            AppendRow(p.code, p.name, QString(), QString(), kPriznPossible);
        }
    }
}

// Makes rows only for codes present in the stored string; a required code missing there is not
// added, but can be picked in on_pushButton_ADD_clicked.
void QQorHarObj::FillFromSemantics() {
    SetupHeader();
    for (auto it = semValues.constBegin(); it != semValues.constEnd(); ++it) {
        const QString& c = it.key();
        const QString& v = it.value();
        // A part such as ":5" is parsed into an empty code, which has no place in the table.
        if (c.isEmpty()) continue;
        // Codes the classifier lacks still get a row with their raw value, so that BuildResult
        // writes them back and they are not lost.
        if (FindPrizn(c) < 0) {
            AppendRow(c, tr("Не определен"), v, v, kPriznUnknown);
            continue;
        }
        int status;
        const auto req = requiredValues.constFind(c);
        if (req != requiredValues.constEnd())
            status = req.value().isEmpty() ? kPriznRequired : kPriznFixed;
        else if (possibleCodes.contains(c))
            status = kPriznPossible;
        else
            status = kPriznOther;
        // Comes last, because the service status overrides whatever the required and possible
        // lists gave.
        if (serviceCodes.contains(c)) status = kPriznService;
        AppendRow(c, curPrizn.name, ValueDisplay(curPrizn, v), v, status);
    }
}

void QQorHarObj::Warn(const QString& text) {
    if (prompter_) {
        prompter_->Message(TUserPrompter::Icon::Warning, tr("Внимание"), text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, tr("Внимание"), text, QMessageBox::Ok);
    box.exec();
}

QString QQorHarObj::ProtectedText(const QString& code, const QString& name, int status) const {
    const QString why = status == kPriznService ? tr("Характеристика содержит ПЛС.")
                                                 : tr("Характеристика влияет на вид объекта.");
    return QLatin1Char('<') + code + QStringLiteral(" - ") + name + QStringLiteral(">\n") + why + QLatin1Char('\n') +
           tr("Не подлежит удалению!!!");
}

// Returns whether the user accepted; chosen may be filled on cancel too, so it counts only after
// true. A negative current means no preselection in the Qt dialog, while the prompter is given
// index 0.
bool QQorHarObj::ChooseFromList(const QString& title, const QString& label, const QStringList& items, int current,
                                QString& chosen) {
    if (prompter_) return prompter_->ChooseItem(title, label, items, current < 0 ? 0 : current, chosen);
    QInputDialog dialog(this);
    SetUpInputDialog(dialog, title, label);
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    dialog.setComboBoxItems(items);
    if (current >= 0) dialog.setTextValue(items[current]);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    chosen = dialog.textValue();
    return accepted;
}

// Returns 0 when the caller may go on with valueCode and valueName, and -1 on cancel, on an
// unknown code or on a refused text. The two references change only when a new value is accepted.
int QQorHarObj::EditValue(const QString& code, const QString& name, int status, QString& valueCode,
                          QString& valueName) {
    if (FindPrizn(code) < 0) {
        Warn(tr("Указанная характеристика отсутствует в классификаторе"));
        return -1;
    }
    const QString title = code + QStringLiteral(" - ") + name;
    // An entry without a list of values takes free text; the others let the user pick from the
    // list below.
    if (curPrizn.values.isEmpty()) {
        const QString label = tr("Введите значение:");
        QString t = valueName;
        bool accepted;
        if (prompter_) {
            accepted = prompter_->InputText(title, label, t);
        } else {
            QInputDialog dialog(this);
            SetUpInputDialog(dialog, title, label);
            dialog.setInputMode(QInputDialog::TextInput);
            dialog.setTextEchoMode(QLineEdit::Normal);
            dialog.setTextValue(valueName);
            accepted = dialog.exec() == QDialog::Accepted;
            t = dialog.textValue();
        }
        if (!accepted) return -1;
        // A fixed or service value cannot be emptied: the warning is shown and the old value
        // stays. For other statuses an empty text is accepted, and BuildResult then leaves the
        // item out.
        if (t.isEmpty() && (status == kPriznFixed || status == kPriznService)) {
            Warn(ProtectedText(code, name, status));
            return 0;
        }
        // For code 5 the text "a/19:4" would be written as "5:a/19:4/" and read back as two items.
        if (ForgesItems(t)) {
            Warn(tr("Значение не может содержать знаки \"/\" и \":\""));
            return -1;
        }
        // Free text has no separate code, so the hidden cell and the visible one hold the same
        // string.
        valueCode = valueName = t;
        return 0;
    }

    const QString label = tr("Укажите значение:");
    const QStringList names = curPrizn.values.values();  // ascending order of the value codes
    QString n;
    // When the present value matches no listed text, indexOf gives -1 and nothing is preselected.
    if (!ChooseFromList(title, label, names, names.indexOf(valueName), n)) return -1;
    valueName = n;
    valueCode.clear();
    // Leads from the chosen text back to its code. If two codes share a text, the lowest in the
    // map's order is taken.
    for (auto it = curPrizn.values.constBegin(); it != curPrizn.values.constEnd(); ++it) {
        if (it.value() == n) {
            valueCode = it.key();
            break;
        }
    }
    return 0;
}

int QQorHarObj::RowCount() const { return ui->tabWid_sem->rowCount(); }

QString QQorHarObj::Cell(int row, Column column) const {
    const QTableWidgetItem* item = ui->tabWid_sem->item(row, column);
    return item ? item->text() : QString();
}

bool QQorHarObj::RowHidden(int row) const { return ui->tabWid_sem->isRowHidden(row); }

// Writes the rows in their present table order, including those the filter hides. Rows holding 10
// for code 5, nothing for code 7 and 3 for code 19 give "5:10/19:3/".
void QQorHarObj::BuildResult() {
    semString.clear();
    for (int row = 0; row < RowCount(); ++row) {
        const QString valueCode = Cell(row, kColValueCode);
        if (valueCode.isEmpty()) continue;
        semString += Cell(row, kColCode) + QLatin1Char(':') + valueCode + QLatin1Char('/');
    }
}

void QQorHarObj::on_pushButton_Ok_clicked() {
    BuildResult();
    accept();
}

void QQorHarObj::on_pushButton_Cancel_clicked() {
    // semString is rebuilt on cancel too, so a caller must look at the dialog's result before
    // using it.
    BuildResult();
    reject();
}

// Acts on the first row whose name cell is selected and then returns, so one press removes at most
// one row and the shift of the row numbers after removeRow does no harm.
void QQorHarObj::on_pushButton_DEL_clicked() {
    QTableWidget* t = ui->tabWid_sem;
    for (int row = 0; row < t->rowCount(); ++row) {
        const QTableWidgetItem* nameItem = t->item(row, kColName);
        if (nameItem == nullptr || !nameItem->isSelected()) continue;
        if (Cell(row, kColStatus).toInt() == kPriznFixed)
            Warn(ProtectedText(Cell(row, kColCode), Cell(row, kColName), kPriznFixed));
        else
            t->removeRow(row);
        return;
    }
    Warn(tr("Нет выделенного элемента для удаления!"));
}

void QQorHarObj::on_pushButton_ADD_clicked() {
    QTableWidget* t = ui->tabWid_sem;
    t->clearSelection();
    QStringList candidates = requiredValues.keys();
    candidates += possibleCodes;
    // What is left are the required and possible codes that have no row yet.
    for (int row = 0; row < t->rowCount(); ++row) candidates.removeOne(Cell(row, kColCode));
    const QString nothing = tr("Нет характеристик для добавления!");
    if (candidates.isEmpty()) {
        Warn(nothing);
        return;
    }
    QStringList entries;
    if (prizns) {
        for (const TPrizn& p : *prizns) {
            if (candidates.isEmpty()) break;
            // Codes are offered only when the classifier knows them, as EditValue needs the entry.
            // Taking each match out lets the loop stop early once no candidate remains.
            if (candidates.removeOne(p.code)) entries << p.code + QStringLiteral(" - ") + p.name;
        }
    }
    // The earlier test is not enough: candidates may still hold codes absent from the classifier,
    // or the empty string that ParseInput keeps from an empty list.
    if (entries.isEmpty()) {
        Warn(nothing);
        return;
    }
    const QString title = tr("Добавить характеристику");
    const QString label = tr("Укажите характеристику:");
    QString chosen;
    if (!ChooseFromList(title, label, entries, -1, chosen)) return;
    // Undoes the joining above: "19 - Width" gives code 19 and name Width.
    const QStringList pieces = chosen.split(QStringLiteral(" - "), Qt::SkipEmptyParts);
    const QString code = pieces.value(0);
    const QString name = pieces.value(1);
    int status = 0;
    if (possibleCodes.contains(code))
        status = kPriznPossible;
    else if (requiredValues.contains(code))
        status = requiredValues.value(code).isEmpty() ? kPriznRequired : kPriznFixed;
    QString valueCode, valueName;
    if (EditValue(code, name, status, valueCode, valueName) != 0) return;
    t->setSortingEnabled(false);
    AppendRow(code, name, valueName, valueCode, status);
    // Switching sorting on sorts at once by the header's current column, which moves the new row
    // from the end to its place.
    t->setSortingEnabled(true);
}

void QQorHarObj::on_tabWid_sem_itemClicked(QTableWidgetItem* item) {
    if (item == nullptr) return;
    // Makes the hidden status cell current, so no visible cell of the clicked row keeps the focus
    // frame.
    ui->tabWid_sem->setCurrentItem(ui->tabWid_sem->item(item->row(), kColStatus));
}

void QQorHarObj::on_tabWid_sem_itemDoubleClicked(QTableWidgetItem* item) {
    if (item == nullptr) return;
    const int row = item->row();
    const QString code = Cell(row, kColCode);
    const QString name = Cell(row, kColName);
    QString valueName = Cell(row, kColValue);
    QString valueCode = Cell(row, kColValueCode);
    const int status = Cell(row, kColStatus).toInt();
    // Works on copies of the cell texts, so a cancelled or refused edit leaves the row as it was.
    if (EditValue(code, name, status, valueCode, valueName) != 0) return;
    ui->tabWid_sem->item(row, kColValue)->setText(valueName);
    ui->tabWid_sem->item(row, kColValueCode)->setText(valueCode);
}

// Relies on the numeric order of the status constants: renumbering them changes which rows each
// radio button shows. Rows are only hidden and stay part of the result.
void QQorHarObj::ShowRowsUpTo(int maxStatus) {
    for (int row = 0; row < RowCount(); ++row) ui->tabWid_sem->setRowHidden(row, Cell(row, kColStatus).toInt() > maxStatus);
}

void QQorHarObj::on_radioButImp_toggled(bool checked) {
    // Changing the choice toggles two buttons, the one switched off and the one switched on; only
    // the latter sets the filter.
    if (checked) ShowRowsUpTo(kPriznRequired);
}

void QQorHarObj::on_radioButPoss_toggled(bool checked) {
    if (checked) ShowRowsUpTo(kPriznPossible);
}

void QQorHarObj::on_radioButAll_toggled(bool checked) {
    if (checked) ShowRowsUpTo(kPriznUnknown);
}
