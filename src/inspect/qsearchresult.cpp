// The search results window.

#include "inspect/qsearchresult.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/waitcursor.h"
#include "model/errortext.h"
#include "model/tmap.h"
#include "model/tobj.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "model/ui/tdialogprompter.h"
#include "model/userfiles.h"

// Shows a list of found objects as a table and lets the user pick, remove and save entries.
// FillTable turns each object into one row and hands the rows to the model, which serves them to
// the view. Row i stands for entry i of foundList, and showing and deleting both rely on that
// match, so a change to the list has to be followed by a refill. Chosen objects go into showList
// before FindShowSign is emitted. Deleted ones leave both lists before their memory is freed.
// Saving writes the model's rows, not the selection.
QVariant TSearchResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const TSearchRow& r = rows_[index.row()];
    // An invalid row shows blank cells but keeps its place, so the rows after it still match their
    // entries in the found list.
    if (!r.valid) return {};
    // The tooltip repeats the cell's value, which makes a text cut off by a narrow column
    // readable.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        case 0: return r.number;
        case 1: return r.code;
        case 2: return r.x;
        case 3: return r.y;
        case 4: return r.name;
        case 5: return r.type;
        default: return {};
    }
}

QVariant TSearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Row numbers come from the position and start at 1: section 0 shows 1. They therefore close
    // up again after a deletion.
    if (orientation == Qt::Vertical) return section + 1;
    const QStringList h = SearchHeaderTexts();
    return section >= 0 && section < h.size() ? QVariant(h[section]) : QVariant();
}

void TSearchResultModel::SetRows(QVector<TSearchRow> rows) {
    // The swap has to sit between the two reset calls: attached views then drop their indexes and
    // selection, which would otherwise point into the old rows.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

namespace {

QPushButton* Button(QWidget* parent, const char* name, const QString& text, const QString& tip) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    return b;
}

// The map a found entry belongs to (the parent of its plane), or null.
TObj* MapOf(const TObj* entry) {
    // Climbs two levels, from entry to plane to map. Only the first parent is checked here; a
    // plane without a parent yields null, which callers must expect.
    if (!entry || !entry->Parent) return nullptr;
    return entry->Parent->Parent;
}

}  // namespace

// Keeps the pointer to the found list without owning it, so the list must outlive the window or
// foundList must be reset. The table stays empty until FillTable is called.
QSearchResult::QSearchResult(QWidget* parent, QVector<TObj*>* found) : QDialog(parent), foundList(found) {
    setObjectName(QStringLiteral("QSearchResultClass"));
    setWindowTitle(tr("Результаты поиска"));
    resize(618, 321);
    auto* v3 = new QVBoxLayout(this);
    v3->setObjectName(QStringLiteral("verticalLayout_3"));
    v3->setSpacing(6);
    v3->setContentsMargins(11, 11, 11, 11);

    model = new TSearchResultModel(this);
    tableWidget = new QTableView(this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setModel(model);
    tableWidget->setMinimumSize(600, 100);
    QFont font = tableWidget->font();
    font.setPointSize(8);
    font.setKerning(false);
    tableWidget->setFont(font);
    tableWidget->setToolTip(tr("Список найденных объектов"));
    tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Each click toggles one row without a modifier key. Whole-row selection matters too, because
    // the show and delete slots ask isRowSelected, which is true only for a fully selected row.
    tableWidget->setSelectionMode(QAbstractItemView::MultiSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row heights spare the view from measuring contents, which counts with long lists.
    tableWidget->verticalHeader()->setDefaultSectionSize(18);
    v3->addWidget(tableWidget);

    auto* h3 = new QHBoxLayout;
    h3->setObjectName(QStringLiteral("horizontalLayout_3"));
    h3->setSpacing(6);
    auto* v1 = new QVBoxLayout;
    v1->setObjectName(QStringLiteral("verticalLayout"));
    v1->setSpacing(0);
    pushButtonFindNext = Button(this, "pushButtonFindNext", QStringLiteral(">>"), tr("Показать объект на карте"));
    pushButtonFindPrev = Button(this, "pushButtonFindPrev", QStringLiteral("<<"), tr("Показать объект на карте"));
    v1->addWidget(pushButtonFindNext);
    v1->addWidget(pushButtonFindPrev);
    h3->addLayout(v1);
    auto* v2 = new QVBoxLayout;
    v2->setObjectName(QStringLiteral("verticalLayout_2"));
    v2->setSpacing(6);
    auto* h1 = new QHBoxLayout;
    h1->setObjectName(QStringLiteral("horizontalLayout"));
    h1->setSpacing(6);
    h1->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButtonSave = Button(this, "pushButtonSave", tr("Сохранить.."), tr("Сохранение результатов поиска в файл"));
    pushButtonOnOff = Button(this, "pushButtonOnOff", tr("Выделить все"), tr("Выделение/Снятие выделения"));
    pushButtonFind = Button(this, "pushButtonFind", tr("Показать"), tr("Показать объект на карте"));
    h1->addWidget(pushButtonSave);
    h1->addWidget(pushButtonOnOff);
    h1->addWidget(pushButtonFind);
    v2->addLayout(h1);
    v2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    h3->addLayout(v2);
    v3->addLayout(h3);
    auto* h2 = new QHBoxLayout;
    h2->setObjectName(QStringLiteral("horizontalLayout_2"));
    h2->setSpacing(6);
    h2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButtonClose = Button(this, "pushButtonClose", tr("Выход"), tr("Завершение работы с панелью"));
    h2->addWidget(pushButtonClose);
    v3->addLayout(h2);

    // Explicit connections: nothing relies on slot names.
    connect(pushButtonClose, &QPushButton::clicked, this, &QSearchResult::on_pushButtonClose_clicked);
    connect(pushButtonOnOff, &QPushButton::clicked, this, &QSearchResult::on_pushButtonOnOff_clicked);
    connect(pushButtonFind, &QPushButton::clicked, this, &QSearchResult::on_pushButtonFind_clicked);
    connect(pushButtonSave, &QPushButton::clicked, this, &QSearchResult::on_pushButtonSave_clicked);
    connect(tableWidget, &QWidget::customContextMenuRequested, this, &QSearchResult::slotMenu);

    pushButtonFindNext->hide();
    pushButtonFindPrev->hide();
    pushButtonSave->show();
}

void QSearchResult::LoadClassNames(TObj* map) {
    QString text;
    // Reads into a local first, so a failed read leaves the previous classText in place.
    if (ReadClassText(map, &text)) classText = text;
}

// Rows are built in the order of the given list. The slots look entries up in foundList by row
// number, so they need the same list passed here. A null list leaves the table as it is.
void QSearchResult::FillTable(QVector<TObj*>* found) {
    if (!found) return;
    // The lists are read again when they disagree, or when the found objects belong to
    // another map than the one they were read for.
    TObj* map = found->isEmpty() ? nullptr : MapOf(found->first());
    // The first entry decides for the whole list. With an empty list map is null, and the class
    // lists and report folder stay as they were.
    if (map && (classes.Empty() || !classes.Agree() || map != classMap)) {
        // Emptied first, so a parent that is not a TMap leaves no folder of an earlier map behind;
        // the save question then proposes a bare file name.
        reportFolder.clear();
        if (auto* m = dynamic_cast<TMap*>(map))
            reportFolder = QFileInfo(QString::fromStdString(m->FileName)).absolutePath() + QLatin1Char('/');
        LoadClassNames(map);
        classes.Parse(classText, 7);
        // Kept only to be compared with the next map; it is not dereferenced here.
        classMap = map;
    }
    WaitCursor wait;
    QVector<TSearchRow> rows;
    rows.reserve(found->size());
    for (TObj* entry : *found) rows.append(SearchRowOf(entry, classes));
    // The rows are handed over in one go, so the view resets once instead of once per entry.
    model->SetRows(std::move(rows));
    const int w = tableWidget->geometry().width();
    // Shares of the table's width for columns 1 to 5, adding up to 1. At a width of 1000 they give
    // 150, 150, 150, 250 and 300 pixels. Column 0 has no share because it is hidden below.
    const double share[6] = {0.0, 0.15, 0.15, 0.15, 0.25, 0.3};
    for (int c = 1; c < 6; ++c) tableWidget->setColumnWidth(c, int(share[c] * w));
    tableWidget->setColumnHidden(0, true);
    pushButtonFind->setEnabled(true);
    // The caption, the selection and allSelected describe one state and must change together;
    // after a refill nothing is selected.
    pushButtonOnOff->setText(tr("Выделить все"));
    tableWidget->clearSelection();
    allSelected = false;
}

void QSearchResult::FoundListChanged() {
    if (!foundList) return;
    // Runs backwards so that a removal does not shift entries still to be checked. Only pointer
    // values are compared, so entries already deleted elsewhere do no harm here.
    for (int i = int(showList.size()) - 1; i >= 0; --i)
        if (!foundList->contains(showList[i])) showList.remove(i);
    FillTable(foundList);
}

// Callers must take the objects out of foundList first and pass each pointer once, since every one
// is deleted. Dropping it from showList beforehand keeps that list free of dangling pointers.
void QSearchResult::ReleaseEntries(const QVector<TObj*>& removed) {
    for (TObj* obj : removed) {
        showList.removeAll(obj);
        delete obj;
    }
}

void QSearchResult::on_pushButtonFind_clicked() {
    showList.clear();
    if (!foundList) return;
    QItemSelectionModel* sel = tableWidget->selectionModel();
    const QVector<TSearchRow>& rows = model->Rows();
    // Stops at the shorter of the two lists: with 5 rows but 3 entries left, rows 3 and 4 are
    // skipped instead of reading past the end.
    for (int i = 0; i < rows.size() && i < foundList->size(); ++i)
        if (rows[i].valid && sel->isRowSelected(i, QModelIndex())) showList.append((*foundList)[i]);
    // Emitted even when no row was chosen; receivers must cope with an empty showList.
    emit FindShowSign(0);
}

void QSearchResult::on_tableWidget_itemClicked(QTableWidgetItem*) {}

void QSearchResult::on_pushButtonOnOff_clicked() {
    // The flag records the last press of this button, not the actual selection. If the user
    // selects all and then unmarks one row by hand, the next press clears the rest.
    if (allSelected) {
        pushButtonOnOff->setText(tr("Выделить все"));
        tableWidget->clearSelection();
        allSelected = false;
    } else {
        pushButtonOnOff->setText(tr("Очистить все"));
        tableWidget->clearSelection();
        tableWidget->selectAll();
        allSelected = true;
    }
}

// The passed position is ignored and the menu opens at the cursor. Its delete action works on the
// selected rows, not on the row under the mouse.
void QSearchResult::slotMenu(QPoint) {
    if (model->rowCount() < 1) return;
    QMenu menu(this);
    connect(menu.addAction(tr("Удалить")), &QAction::triggered, this, &QSearchResult::slotdel);
    connect(menu.addAction(tr("Удалить все ")), &QAction::triggered, this, &QSearchResult::slotclr);
    menu.exec(QCursor::pos());
}

void QSearchResult::slotdel() {
    if (!foundList) return;
    QItemSelectionModel* sel = tableWidget->selectionModel();
    QVector<TObj*> removed;
    // Goes from the end so that removing an entry leaves the lower indexes valid: with rows 1 and
    // 4 selected, 4 goes first and 1 still names the right entry.
    for (int i = std::min(int(model->rowCount()), int(foundList->size())) - 1; i >= 0; --i) {
        if (!sel->isRowSelected(i, QModelIndex())) continue;
        removed.append((*foundList)[i]);
        foundList->remove(i);
    }
    // The objects are freed only after the loop, when the found list no longer holds them; the
    // refill then brings rows and entries back into step.
    ReleaseEntries(removed);
    FillTable(foundList);
}

void QSearchResult::slotclr() {
    if (!foundList) return;
    // The copy keeps the pointers for ReleaseEntries, because clear() drops them from the shared
    // list.
    const QVector<TObj*> removed = *foundList;
    foundList->clear();
    ReleaseEntries(removed);
    FillTable(foundList);
}

void QSearchResult::on_pushButtonClose_clicked() {
    done(0);
    // Needed because done() hides the window without going through closeEvent, which emits the
    // signal for a close event.
    emit CloseSearchResultSign();
}

void QSearchResult::closeEvent(QCloseEvent* event) {
    emit CloseSearchResultSign();
    event->accept();
}

void QSearchResult::Warn(const QString& text) {
    // The box-based prompter lives on the stack and serves only when no other was set.
    TDialogPrompter boxes(this);
    TUserPrompter* p = prompter ? prompter : &boxes;
    p->Message(TUserPrompter::Icon::Warning, tr("Внимание"), text);
}

void QSearchResult::on_pushButtonSave_clicked() {
    if (model->rowCount() == 0) {
        Warn(tr("Нет данных для сохранения!"));
        return;
    }
    TDialogPrompter boxes(this);
    TUserPrompter* p = prompter ? prompter : &boxes;
    const QString name = p->SaveFileName(tr("Сохранить результаты поиска в файл"),
                                         reportFolder + QStringLiteral("Search_Result.html"),
                                         tr("HTML-") + tr("файлы ") + QStringLiteral("(*.html)"));
    // An empty name means no file was chosen; the user is told and nothing is written.
    if (name.isEmpty()) {
        Warn(tr("Не указан HTML-документ для сохранения!"));
        return;
    }
    // Not over a file a window shows (a member of a map set, a region's passport...).
    const auto* window = qobject_cast<const MapChild*>(parentWidget());
    if (const int refused = window ? window->RefuseWritingOver(name) : RefuseWritingOverShownSet(name)) {
        Warn(ShownSetRefusalText(refused, name));
        return;
    }
    // Taken from the table's rows, so the report covers the list as last filled. The lines stay in
    // the member after the write.
    reportLines = SearchReportLines(model->Rows());
    QString reason;
    if (!WriteHtmlReport(name, reportLines, &reason)) Warn(WriteFailureText(name, reason));
}
