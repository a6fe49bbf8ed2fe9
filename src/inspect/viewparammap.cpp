/*
 * Lays out a form of nine label and field pairs and fills it with the parameters of one map. The
 * constructor creates the widgets from a table of rows, and FillParam later copies the texts
 * worked out by FillParamRows into them. Since just texts are copied, a change in the map shows
 * only after another FillParam call.
 */
#include "inspect/viewparammap.h"

#include <QLabel>
#include <QLineEdit>

#include "inspect/mapparamtext.h"

QViewParamMap::QViewParamMap(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QViewParamMapClass"));
    resize(430, 280);
    setWindowTitle(tr("Параметры карты"));
    // Each row holds the addresses of two member pointers, which lets one loop create the widgets
    // and still set the named members that FillParam uses.
    struct Row {
        QLabel** label;
        QLineEdit** edit;
        const char* labelName;
        const char* editName;
        const char* text;
        int labelWidth;
        bool richText;
    } rows[] = {
        {&label, &lineEdit, "label", "lineEdit", "Номенклатура ", 101, true},
        {&label_2, &lineEdit_2, "label_2", "lineEdit_2", "Масштаб ", 101, false},
        {&label_3, &lineEdit_3, "label_3", "lineEdit_3", "Осевой меридиан", 101, false},
        {&label_4, &lineEdit_4, "label_4", "lineEdit_4", "Тип эллипсоида", 101, false},
        {&label_5, &lineEdit_5, "label_5", "lineEdit_5", "Вид проекции", 101, false},
        {&label_6, &lineEdit_6, "label_6", "lineEdit_6", "Система координат", 111, false},
        {&label_7, &lineEdit_7, "label_7", "lineEdit_7", "Тип карты", 111, true},
        {&label_8, &lineEdit_8, "label_8", "lineEdit_8", "Имя карты", 111, false},
        {&label_9, &lineEdit_9, "label_9", "lineEdit_9", "Имя файла", 120, false},
    };
    // Rows are 20 high at a step of 30, so the ninth starts at 250 and ends at 270, inside the
    // dialog's height of 280. A tenth would need a taller form.
    int y = 10;
    for (const Row& r : rows) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(r.labelName));
        l->setGeometry(10, y, r.labelWidth, 20);
        const QString text = tr(r.text);
        if (r.richText) {
            l->setTextFormat(Qt::RichText);
            // The label reads its text as markup here, so the translated text is escaped before it
            // goes into the span.
            l->setText(QStringLiteral("<span style=\"font-size:8pt;\">%1</span>").arg(text.toHtmlEscaped()));
        } else {
            l->setText(text);
        }
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(r.editName));
        e->setGeometry(120, y, 300, 20);
        e->setReadOnly(true);
        e->clear();
        *r.label = l;
        *r.edit = e;
        y += 30;
    }
    // Slots are matched by the object names of child widgets, so this has to follow the loop that
    // names them; on_lineEdit_textChanged is tied to lineEdit this way.
    QMetaObject::connectSlotsByName(this);
}

void QViewParamMap::FillParam(TObj* node) {
    // The title and the file name belong to the two bottom rows, so the numbers of the fields do
    // not follow the order of these calls.
    const MapParamRows rows = FillParamRows(node);
    lineEdit_8->setText(rows.title);
    lineEdit_9->setText(rows.file);
    lineEdit->setText(rows.name);
    lineEdit_2->setText(rows.scale);
    lineEdit_3->setText(rows.meridian);
    lineEdit_4->setText(rows.ellipsoid);
    lineEdit_5->setText(rows.projection);
    lineEdit_6->setText(rows.coordSystem);
    lineEdit_7->setText(rows.mapType);
}

// The fields are read-only; what is typed there has no effect.
void QViewParamMap::on_lineEdit_textChanged(QString) {}
