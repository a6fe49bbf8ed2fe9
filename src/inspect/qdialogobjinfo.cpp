// The object information dialog.

#include "inspect/qdialogobjinfo.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>

#include "inspect/inspectresources.h"
#include "inspect/objinfotext.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/waitcursor.h"
#include "model/cp1251.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "render/drawobject.h"

namespace {

// NoFocus keeps the keyboard away from the field: neither a click nor Tab can put the cursor in
// it, so it serves as a display without being set read-only.
QLineEdit* Field(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    QFont f = e->font();
    f.setPointSize(10);
    e->setFont(f);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setPointSize(8);
    l->setFont(f);
    return l;
}

// Lays an empty table out over the whole page. It starts without rows; the fill methods add them
// for each object and set the header labels again.
QTableWidget* Table(QWidget* tab, const char* grid, const char* name, int columns) {
    auto* g = new QGridLayout(tab);
    g->setObjectName(QLatin1String(grid));
    g->setSpacing(6);
    g->setContentsMargins(11, 11, 11, 11);
    auto* t = new QTableWidget(0, columns, tab);
    t->setObjectName(QLatin1String(name));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->addWidget(t, 0, 0);
    return t;
}

// A null second text leaves the cell without an item, to be set later, as the statistics rows
// need; an empty but non-null text still creates one. Rows take two thirds of the default height:
// 30 pixels become 20.
void AddRow(QTableWidget* t, const QString& a, const QString& b) {
    const int r = t->rowCount();
    t->insertRow(r);
    t->setRowHeight(r, 2 * t->verticalHeader()->defaultSectionSize() / 3);
    t->setItem(r, 0, new QTableWidgetItem(a));
    if (!b.isNull()) t->setItem(r, 1, new QTableWidgetItem(b));
}

// Two steps up: an object's parent is its plane, and the plane's parent the map. Null comes back
// when a link is missing or the top node is not a TMap, and FillInfo relies on that as its check.
TMap* MapOf(TObj* obj) {
    if (!obj || !obj->Parent) return nullptr;
    return dynamic_cast<TMap*>(obj->Parent->Parent);
}

}  // namespace

QDialogObjInfo::QDialogObjInfo(QWidget* parent) : QDialog(parent) {
    InitInspectResources();
    setObjectName(QStringLiteral("QDialogObjInfoClass"));
    setWindowTitle(tr("Информация об объекте"));
    resize(392, 524);
    setMinimumSize(392, 524);
    setWindowIcon(QIcon(QStringLiteral(":/Brevane/Resources/info.png")));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);

    // The frame only reserves the place and supplies the geometry. The symbol is painted by the
    // dialog itself, beneath this child widget, so giving the frame a filled background would hide
    // it.
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setMinimumSize(130, 130);
    frame->setMaximumSize(170, 170);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    grid->addWidget(frame, 0, 0, 5, 3);

    grid->addWidget(Label(this, "label_1", tr("Код")), 0, 3);
    grid->addWidget(lineEd_klk = Field(this, "lineEd_klk"), 0, 4);
    grid->addWidget(Label(this, "label_2", tr("Номер")), 1, 3);
    grid->addWidget(lineEd_nom = Field(this, "lineEd_nom"), 1, 4);
    lineEd_nom->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(Label(this, "label_3", tr("Тип")), 2, 3);
    grid->addWidget(lineEd_tip = Field(this, "lineEd_tip"), 2, 4);
    // This label and label_5 are kept as members because FillInfo rewrites them to suit the kind
    // of object.
    grid->addWidget(label_4 = Label(this, "label_4", tr("Периметр")), 3, 3);
    grid->addWidget(lineEd_dl = Field(this, "lineEd_dl"), 3, 4);
    grid->addWidget(label_5 = Label(this, "label_5", tr("Площадь")), 4, 3);
    grid->addWidget(lineEd_area = Field(this, "lineEd_area"), 4, 4);
    grid->addWidget(Label(this, "label", tr("Наименование объекта")), 5, 0, 1, 2);
    lineEd_nam = new QLineEdit(this);
    lineEd_nam->setObjectName(QStringLiteral("lineEd_nam"));
    lineEd_nam->setReadOnly(true);
    grid->addWidget(lineEd_nam, 5, 2, 1, 3);
    grid->addWidget(Label(this, "label_6", tr("Слой")), 6, 0, 1, 2);
    lineEd_nam_sloy = new QLineEdit(this);
    lineEd_nam_sloy->setObjectName(QStringLiteral("lineEd_nam_sloy"));
    lineEd_nam_sloy->setReadOnly(true);
    grid->addWidget(lineEd_nam_sloy, 6, 2, 1, 3);

    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setMinimumSize(345, 20);
    auto* tab = new QWidget;
    auto* tab2 = new QWidget;
    auto* tab3 = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    tab2->setObjectName(QStringLiteral("tab_2"));
    tab3->setObjectName(QStringLiteral("tab_3"));
    tabWid_sem = Table(tab, "gridLayout_3", "tabWid_sem", 2);
    tabWid_sem->setMinimumSize(340, 20);
    tabWid_sem->setShowGrid(false);
    tabWid_met = Table(tab2, "gridLayout", "tabWid_met", 3);
    tabWid_stat = Table(tab3, "gridLayout_4", "tabWid_stat", 2);
    tabWid_stat->setShowGrid(false);
    tabWidget->addTab(tab, tr("Семантика"));
    tabWidget->addTab(tab2, tr("Метрика   "));
    tabWidget->addTab(tab3, tr("Статистика"));
    tabWidget->setCurrentIndex(0);
    grid->addWidget(tabWidget, 7, 0, 1, 5);

    auto button = [this](const char* name, const char* icon, const QString& tip) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(QIcon(QStringLiteral(":/Brevane/Resources/") + QLatin1String(icon)));
        b->setToolTip(tip);
        return b;
    };
    grid->addWidget(pushButton_Vibor = button("pushButton_Vibor", "h_point.png", tr("Выбрать")), 8, 0);
    grid->addWidget(pushButton_Save = button("pushButton_Save", "save.png", QString()), 8, 1);
    grid->addWidget(pushButton_prev = button("pushButton_prev", "prev.png", tr("Предыдущий")), 8, 3);
    grid->addWidget(pushButton_next = button("pushButton_next", "next.png", tr("Следующий")), 8, 4);

    // Qt 6 has no selected(QString) of the tab widget: the index change drives it.
    connect(tabWidget, &QTabWidget::currentChanged, this, [this](int) { on_tabWidget_selected(QString()); });
    // The buttons are connected by hand although the slots have names of the on_object_signal
    // form; adding QMetaObject::connectSlotsByName could make one click run a slot twice.
    connect(pushButton_Vibor, &QPushButton::clicked, this, &QDialogObjInfo::on_pushButton_Vibor_clicked);
    connect(pushButton_Save, &QPushButton::clicked, this, &QDialogObjInfo::on_pushButton_Save_clicked);
    connect(pushButton_prev, &QPushButton::clicked, this, &QDialogObjInfo::on_pushButton_prev_clicked);
    connect(pushButton_next, &QPushButton::clicked, this, &QDialogObjInfo::on_pushButton_next_clicked);
}

// The list holds bare pointers that the dialog does not own: the objects must stay alive until
// ForgetObjects or the next SetObjList. curObj is set by FillInfo, and only if the object at index
// can be shown.
void QDialogObjInfo::SetObjList(QVector<TObj*> objs, int index) {
    curIndex = index;
    objList = objs;
    pushButton_Save->setEnabled(true);
    FillInfo(objList, index);
}

// The dialog outlives the call that showed it, so it must not keep pointers to objects the caller
// may delete. With the list empty, a later paintEvent stops before drawing a symbol.
void QDialogObjInfo::ForgetObjects() {
    objList.clear();
    curObj = nullptr;
    curIndex = 0;
    update();
}

// A failed read is only logged; the caller carries on with whatever classText then holds.
void QDialogObjInfo::LoadClassText(TMap* map) {
    if (!ReadClassText(map, &classText)) qDebug() << "Не назначен текстовый ресурс Class.txt";
}

void QDialogObjInfo::LoadPriznText(TMap* map) {
    if (!ReadPriznText(map, &priznText)) qDebug() << "Не назначен текстовый ресурс Prizn_F20s.txt";
}

// Needs LoadClassText first. The whole text is parsed again on each call, and the resulting parts,
// codes and names replace those kept in the members.
QString QDialogObjInfo::ClassName(const QString& code) {
    TClassList list;
    list.Parse(classText, 5);
    classTokens = list.parts;
    classCodes = list.codes;
    classNames = list.names;
    return list.NameOf(code);
}

// Shows one object and rebuilds the report alongside: each section appends its lines as it fills
// its fields, so the order of the steps is the order of the report. The checks come before any
// change, and an index out of range or an object without a map leaves the previous object on
// display with curIndex and curObj still in step.
void QDialogObjInfo::FillInfo(const QVector<TObj*>& objs, int index) {
    if (index < 0 || index >= objs.size()) return;
    auto* obj = dynamic_cast<TVObj*>(objs[index]);
    TMap* map = MapOf(obj);
    if (!obj || !obj->Parent || !map) return;
    curIndex = index;
    // Has to be set before FillMetric, which takes its object from here and not from a parameter.
    curObj = obj;
    reportList.clear();

    const int n = int(objs.size());
    // Of three objects, index 0 enables only "next", index 1 both buttons and index 2 only
    // "previous".
    pushButton_prev->setEnabled(index > 0);
    pushButton_next->setEnabled(index < n - 1);

    {
        // Blocks only the tab widget's own signal: the page still changes, but
        // on_tabWidget_selected does not run in the middle of a fill. Going back to the first page
        // also means that the statistics of the new object are computed when the user opens their
        // tab again.
        const QSignalBlocker quiet(tabWidget);
        tabWidget->setCurrentIndex(0);
    }
    for (QTableWidget* t : {tabWid_sem, tabWid_met, tabWid_stat}) {
        // clear() removes items and header labels but keeps the row count, hence the separate
        // reset and the new labels in each fill method.
        t->clear();
        t->setRowCount(0);
    }
    // Length and area are set for some kinds only, so without this a point object would show the
    // numbers of the object before it.
    for (QLineEdit* e : {lineEd_area, lineEd_dl, lineEd_klk, lineEd_nam, lineEd_nom, lineEd_tip}) e->clear();

    lineEd_nom->setText(QString::number(obj->Number));
    reportList << tr("Номер объекта ") + QString::number(obj->Number);
    const QString code = FromCp1251(obj->Code.str());
    lineEd_klk->setText(code);
    reportList << tr("Код объекта ") + code;
    const QString kind = KindText(obj->Kind);
    lineEd_tip->setText(kind);
    reportList << tr("Тип объекта ") + kind;

    const char k = obj->Kind;
    // Lines show a length here; areas and contours ('3', 'W', 'w') show the same measure as a
    // perimeter and get an area below.
    if (k == '2' || k == '3' || k == 'W' || k == 'w') {
        const QString len = QString::number(obj->GetLength(), 'f', 2);
        if (k == '2') {
            label_4->setText(tr("Длина"));
            label_5->clear();
            lineEd_area->clear();
            reportList << tr("Длина ") + len;
        } else {
            label_4->setText(tr("Периметр"));
            reportList << tr("Периметр ") + len;
        }
        lineEd_dl->setText(len);
    }
    if (k == '3' || k == 'W' || k == 'w') {
        // Square metres to square kilometres with six decimals, so the last digit stands for one
        // square metre: 2500 gives 0.002500.
        const QString area = QString::number(obj->AreaWithoutHoles() / 1000000.0, 'f', 6) + tr(" км кв.");
        lineEd_area->setText(area);
        label_5->setText(tr("Площадь"));
        reportList << tr("Площадь ") + area;
    }

    FillMetric();

    lineEd_nam_sloy->setText(FromCp1251(static_cast<TPlane*>(obj->Parent)->GetName()));
    QString name = FromCp1251(obj->FontName.str());
    // The object's own name has priority. The class text is read from the map and searched by code
    // only when that name is empty.
    if (name.isEmpty()) {
        LoadClassText(map);
        name = ClassName(code);
    }
    lineEd_nam->setText(name);
    reportList << tr("Наименование объекта: ") + name;

    FillSemantics(obj);
    // Only the labels are written now; the values wait until the statistics tab is opened, because
    // they need a walk over the whole layer.
    FillStatisticsRows(k);
    tabWidget->show();
    update();
}

void QDialogObjInfo::FillMetric() {
    auto* obj = static_cast<TVObj*>(curObj);
    tabWid_met->setRowCount(0);
    tabWid_met->setHorizontalHeaderLabels({QStringLiteral(" "), QStringLiteral("X"), QStringLiteral("Y")});
    tabWid_met->verticalHeader()->hide();
    FitColumns();
    const QVector<TZonedPoint> points = MetricRows(*obj);
    // The bound is the length of both kMetricRowLabels and the result of MetricRows; a row added
    // to one must be added to the other and counted here.
    for (int r = 0; r < 5; ++r) {
        tabWid_met->insertRow(r);
        tabWid_met->setRowHeight(r, 2 * tabWid_met->verticalHeader()->defaultSectionSize() / 3);
        tabWid_met->setItem(r, 0, new QTableWidgetItem(tr(kMetricRowLabels[r])));
        const QString x = QString::number(points[r].X, 'f', 2);
        const QString y = QString::number(points[r].Y, 'f', 2);
        tabWid_met->setItem(r, 1, new QTableWidgetItem(x));
        tabWid_met->setItem(r, 2, new QTableWidgetItem(y));
    }
    // Rows 3 and 4 are the minimum and maximum corners of the bounds, so the report gets X and Y
    // of the minimum, then of the maximum. The texts are taken from the cells and therefore carry
    // the same two decimals.
    reportList << tr("Габариты объекта ") << tabWid_met->item(3, 1)->text() << tabWid_met->item(3, 2)->text()
               << tabWid_met->item(4, 1)->text() << tabWid_met->item(4, 2)->text();
}

// Reads the characteristic descriptions afresh for each object, since neighbours in the list may
// belong to different maps. The semantics are decoded before SemanticsRows splits them; an object
// without any keeps just the header.
void QDialogObjInfo::FillSemantics(TObj* obj) {
    LoadPriznText(MapOf(obj));
    tabWid_sem->clear();
    tabWid_sem->setRowCount(0);
    tabWid_sem->setHorizontalHeaderLabels({tr("Название"), tr("Значение")});
    tabWid_sem->verticalHeader()->hide();
    FitColumns();
    std::string raw;
    static_cast<TVObj*>(obj)->ReadSem(raw);
    const QString sem = FromCp1251(raw).trimmed();
    if (sem.isEmpty()) return;
    // The two forms of ReadPriznText work in sequence: the one in LoadPriznText fetches the text
    // for the map, this one parses it into definitions.
    for (const TSemRow& row : SemanticsRows(sem, ReadPriznText(priznText))) {
        AddRow(tabWid_sem, row.name, row.value);
        reportList << row.report;
    }
}

void QDialogObjInfo::FitColumns() {
    // The three tables lie in pages of one size; the semantics table's is the one laid
    // out whatever tab is current. Its room is known only once the dialog has been laid
    // out, after the first fill, so the columns are fitted again when it is shown or
    // resized: fitted before, the values were cut off or squeezed to a few letters.
    const int w = tabWid_sem->viewport()->width();
    // The divisions are whole-numbered, so the columns never add up to more than w. At 340 pixels
    // the semantics table gets 169 + 169, the metric table 170 + 85 + 85 and the statistics table
    // 224 + 112.
    tabWid_sem->setColumnWidth(0, w / 2 - 1);
    tabWid_sem->setColumnWidth(1, w / 2 - 1);
    tabWid_met->setColumnWidth(0, 2 * (w / 4));
    tabWid_met->setColumnWidth(1, w / 4);
    tabWid_met->setColumnWidth(2, w / 4);
    tabWid_stat->setColumnWidth(1, w / 3 - 1);
    tabWid_stat->setColumnWidth(0, 2 * (w / 3 - 1));
}

void QDialogObjInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FitColumns();
}

void QDialogObjInfo::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitColumns();
}

void QDialogObjInfo::FillStatisticsRows(char kind) {
    tabWid_stat->clear();
    tabWid_stat->setRowCount(0);
    tabWid_stat->setHorizontalHeaderLabels({QStringLiteral(" "), tr("Значение")});
    tabWid_stat->verticalHeader()->hide();
    FitColumns();
    // The null text leaves the value cell without an item until on_tabWidget_selected sets it.
    for (const QString& label : StatisticsLabels(kind)) AddRow(tabWid_stat, label, QString());
}

// Does the work that is put off until a tab is opened: the metric tab adds the object's points to
// the report, the statistics tab computes its values. The argument is ignored; the page is read
// from the widget.
void QDialogObjInfo::on_tabWidget_selected(QString) {
    const int tab = tabWidget->currentIndex();
    if (tab == 1) {
        if (curIndex < 0 || curIndex >= objList.size() || !objList[curIndex]) return;
        auto* obj = dynamic_cast<TVObj*>(objList[curIndex]);
        if (obj && obj->MetricLength > 0) {
            // MetricLength counts bytes, and a coordinate is a double of 8 bytes, so 32 bytes make
            // room for four numbers.
            std::vector<double> xy(obj->MetricLength / 8);
            const int got = obj->ReadMetric(xy.data(), int(xy.size() * sizeof(double)));
            // Uses what was really read, not what was asked for. 32 bytes give i = 0 and 2, that
            // is two pairs; the i + 1 test drops an odd number at the end, and a zero or negative
            // result adds nothing.
            for (int i = 0; i + 1 < got / 8; i += 2)
                reportList << QStringLiteral("%1 %2").arg(xy[size_t(i)], 0, 'f', 2).arg(xy[size_t(i) + 1], 0, 'f', 2);
        }
    } else if (tab == 2) {
        auto* obj = dynamic_cast<TVObj*>(curObj);
        if (!obj || !obj->Parent) return;
        // Lives to the end of this branch, covering the walk over the layer that LayerStatistics
        // makes.
        WaitCursor wait;
        const QStringList values = StatisticsValues(obj->Kind, LayerStatistics(*obj));
        // Rows and values both come from the kind of the current object, one or five of each; the
        // second test keeps the loop inside the table should they differ.
        for (int r = 0; r < values.size() && r < tabWid_stat->rowCount(); ++r)
            tabWid_stat->setItem(r, 1, new QTableWidgetItem(values[r]));
    }
    update();
}

// curIndex is left to FillInfo, which advances it only when the next object can be shown.
void QDialogObjInfo::on_pushButton_next_clicked() {
    if (objList.isEmpty()) return;
    if (curIndex + 1 < objList.size()) {
        FillInfo(objList, curIndex + 1);
        update();
    }
}

void QDialogObjInfo::on_pushButton_prev_clicked() {
    if (objList.isEmpty()) return;
    if (curIndex > 0) {
        pushButton_prev->setEnabled(true);
        FillInfo(objList, curIndex - 1);
        update();
    }
}

// The signal goes out while the dialog is still open; accept() then ends exec() with Accepted,
// which ChooseObject takes as the sign that curObj was picked.
void QDialogObjInfo::on_pushButton_Vibor_clicked() {
    emit SendCurrentObj(curObj);
    accept();
}

// Passes a pointer to the member itself, so a receiver that wants to keep the lines has to copy
// them: the next FillInfo clears the list.
void QDialogObjInfo::on_pushButton_Save_clicked() { emit SendReportList(&reportList); }

void QDialogObjInfo::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The list is empty after ForgetObjects, so a reused dialog paints no symbol until it is given
    // objects again.
    if (curIndex < 0 || curIndex >= objList.size() || !objList[curIndex]) return;
    auto* obj = dynamic_cast<TVObj*>(objList[curIndex]);
    if (!obj) return;
    QPainter painter(this);
    const QRectF r = frame->geometry();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.fillRect(r, Qt::white);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawRect(r);
    // Set after the white ground and the border, so the border keeps its full width while a symbol
    // larger than the frame is cut off at its edge.
    painter.setClipRect(r);
    DrawVObject(&painter, obj, 12, 0.6, 1.4, r.center().x(), r.center().y(), 1.0);
}

// Shows the objects modally, starting with the first, and blocks until the dialog closes. *chosen
// is written only on acceptance and then points to one of the given objects, not to a copy.
bool TObjInfoChooser::ChooseObject(MapChild* window, const QVector<TObj*>& objects, TObj** chosen) {
    if (!window || objects.isEmpty()) return false;
    QDialogObjInfo* dialog = DialogOf(window);
    dialog->SetObjList(objects, 0);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // Must come before ForgetObjects, which resets curObj to null.
    if (accepted && chosen) *chosen = dialog->curObj;
    dialog->ForgetObjects();
    return accepted;
}

// One dialog per window, found again among its direct children. The signals are connected only on
// creation; connecting on each use would deliver a choice or a report several times. As a child,
// the dialog is deleted together with the window.
QDialogObjInfo* TObjInfoChooser::DialogOf(MapChild* window) {
    if (auto* d = window->findChild<QDialogObjInfo*>(QString(), Qt::FindDirectChildrenOnly)) return d;
    auto* dialog = new QDialogObjInfo(window);
    QObject::connect(dialog, &QDialogObjInfo::SendCurrentObj, window, &MapChild::GetCurrentObj);
    QObject::connect(dialog, &QDialogObjInfo::SendReportList, window, &MapChild::slotSaveReport);
    return dialog;
}

// The chooser is created on the first call and shared by all callers, who must not delete it.
TObjInfoChooser* ObjInfoChooser() {
    static TObjInfoChooser chooser;
    return &chooser;
}
