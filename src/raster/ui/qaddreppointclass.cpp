/*
 * Builds the widget tree of the binding dialog on a grid of two columns: the coordinate entry tabs
 * and the button column on top, the tabs of tables and parameters across both below. Each control
 * is made, given an object name and stored in a member pointer in one expression. Qt's parent
 * chain owns the widgets, so the pointers are borrowed and hold only while the dialog lives.
 * setupUi connects no signals. The object names pair with slots such as on_pushButton_run_clicked,
 * in the pattern QMetaObject::connectSlotsByName looks for, so a renamed object also needs its
 * slot renamed.
 */
#include "raster/ui/qaddreppointclass.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Returns the pointer with its own type, so a call can create a widget, name it, assign it to a
// typed member and hand it to a layout at once.
template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* Title(QWidget* parent, const char* name, const QString& text) {
    return Named(new QLabel(text, parent), name);
}

// Both point tables come from here and so share one column order. AppendPointRow fills the cells
// in this order and LongitudesOf reads column 3, so moving a column means changing those too. The
// table starts with no rows.
QTableWidget* PointTable(QWidget* parent, const char* name) {
    auto* table = Named(new QTableWidget(0, 5, parent), name);
    // The form class is no QObject and has no tr of its own, so its texts are translated in the
    // context "QDialog".
    table->setHorizontalHeaderLabels({QDialog::tr("Растр X"), QDialog::tr("Растр Y"), QDialog::tr("Широта"),
                                      QDialog::tr("Долгота"), QDialog::tr("Ошибка (м)")});
    table->setToolTip(QDialog::tr("Ввод точек наблюдения"));
    // With this policy the table shows no menu itself but emits customContextMenuRequested, for
    // which each table has a slot in the dialog.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setFrameShape(QFrame::Box);
    table->setFrameShadow(QFrame::Raised);
    table->setGridStyle(Qt::SolidLine);
    return table;
}

}  // namespace

// Meant for one call per dialog: a widget accepts only one top-level layout, and a second call
// would also overwrite the member pointers.
void QAddRepPointClass::setupUi(QDialog* dialog) {
    // The dialog's own object name counts too: on_QAddRepPointClass_accepted is matched against
    // it.
    dialog->setObjectName(QStringLiteral("QAddRepPointClass"));
    dialog->resize(599, 390);
    dialog->setWindowTitle(QDialog::tr("Привязка растра"));
    auto* top = new QGridLayout(dialog);

    // Coordinate entry.
    tabWidget_point = Named(new QTabWidget(dialog), "tabWidget_point");
    // A page is made without a parent and belongs to the tab widget once addTab takes it. The
    // pages get indices by insertion: 0 degrees, 1 degrees-minutes-seconds, 2 radians, 3 metres.
    auto* degrees = new QWidget;
    auto* g1 = new QGridLayout(degrees);
    g1->addWidget(Title(degrees, "title_1", QDialog::tr("Широта")), 0, 0);
    g1->addWidget(lineEdit_lat = Named(new QLineEdit(degrees), "lineEdit_lat"), 0, 1);
    g1->addWidget(Title(degrees, "title_2", QDialog::tr("Долгота")), 1, 0);
    g1->addWidget(lineEdit_lon = Named(new QLineEdit(degrees), "lineEdit_lon"), 1, 1);
    tabWidget_point->addTab(degrees, QDialog::tr("Градусы"));

    auto* dms = new QWidget;
    auto* g2 = new QGridLayout(dms);
    // In the names of these fields x stands for latitude and y for longitude. Columns 1 to 3 take
    // degrees, minutes and seconds, so 55°30'36" is entered as 55, 30 and 36.
    g2->addWidget(Title(dms, "title_4", QDialog::tr("Широта")), 0, 0);
    g2->addWidget(lineEdit_x_g = Named(new QLineEdit(dms), "lineEdit_x_g"), 0, 1);
    g2->addWidget(lineEdit_x_m = Named(new QLineEdit(dms), "lineEdit_x_m"), 0, 2);
    g2->addWidget(lineEdit_x_s = Named(new QLineEdit(dms), "lineEdit_x_s"), 0, 3);
    g2->addWidget(Title(dms, "title_3", QDialog::tr("Долгота")), 1, 0);
    g2->addWidget(lineEdit_y_g = Named(new QLineEdit(dms), "lineEdit_y_g"), 1, 1);
    g2->addWidget(lineEdit_y_m = Named(new QLineEdit(dms), "lineEdit_y_m"), 1, 2);
    g2->addWidget(lineEdit_y_s = Named(new QLineEdit(dms), "lineEdit_y_s"), 1, 3);
    tabWidget_point->addTab(dms, QDialog::tr("Град мин сек"));

    auto* radians = new QWidget;
    auto* g3 = new QGridLayout(radians);
    g3->addWidget(Title(radians, "title_6", QDialog::tr("Широта")), 0, 0);
    g3->addWidget(lineEdit_x_r = Named(new QLineEdit(radians), "lineEdit_x_r"), 0, 1);
    g3->addWidget(Title(radians, "title_7", QDialog::tr("Долгота")), 1, 0);
    g3->addWidget(lineEdit_y_r = Named(new QLineEdit(radians), "lineEdit_y_r"), 1, 1);
    tabWidget_point->addTab(radians, QDialog::tr("Радианы"));

    auto* metres = new QWidget;
    auto* g4 = new QGridLayout(metres);
    g4->addWidget(Title(metres, "title_9", QDialog::tr("X ")), 0, 0);
    g4->addWidget(lineEdit_x = Named(new QLineEdit(metres), "lineEdit_x"), 0, 1);
    g4->addWidget(Title(metres, "title_8", QDialog::tr("Y")), 1, 0);
    g4->addWidget(lineEdit_y = Named(new QLineEdit(metres), "lineEdit_y"), 1, 1);
    tabWidget_point->addTab(metres, QDialog::tr("Метры"));
    top->addWidget(tabWidget_point, 0, 0);

    // The button column.
    auto* buttons = new QVBoxLayout;
    // The trailing space belongs to the source text by which a translation is looked up; trimming
    // it would lose the translation. The same holds for "X " and "снимок ".
    buttons->addWidget(pushButton_AddPoint = Named(new QPushButton(QDialog::tr("Указать точку "), dialog),
                                                   "pushButton_AddPoint"));
    buttons->addWidget(pushButton_AddPoint_List = Named(new QPushButton(QDialog::tr("Задать координаты"), dialog),
                                                        "pushButton_AddPoint_List"));
    // The three stretches of the column share its spare height equally, which keeps the point
    // buttons, the load button and the close button apart as the dialog grows.
    buttons->addStretch();
    buttons->addWidget(pushButton_Load = Named(new QPushButton(QDialog::tr("Загрузить опору из файла"), dialog),
                                               "pushButton_Load"));
    buttons->addStretch();
    buttons->addWidget(pushButton_Close = Named(new QPushButton(QDialog::tr("Закрыть"), dialog), "pushButton_Close"));
    buttons->addStretch();
    top->addLayout(buttons, 0, 1);

    // The point tables and the parameters.
    tabWidget = Named(new QTabWidget(dialog), "tabWidget");
    // Tab indices are what on_tabWidget_currentChanged receives: 0 frame points, 1 control points,
    // 2 parameters. Adding the first page makes it current, so currentChanged fires already during
    // setup, before a slot connected afterwards can hear it.
    auto* framePage = new QWidget;
    auto* v1 = new QVBoxLayout(framePage);
    v1->addWidget(table_Point_2 = PointTable(framePage, "table_Point_2"));
    tabWidget->addTab(framePage, QDialog::tr("Граница изображения"));

    auto* controlPage = new QWidget;
    auto* v2 = new QGridLayout(controlPage);
    // The table spans five columns because the row below it holds five widgets: a title and a
    // value, the fit's button, then another title and value.
    v2->addWidget(table_Point = PointTable(controlPage, "table_Point"), 0, 0, 1, 5);
    v2->addWidget(Title(controlPage, "title_middle", QDialog::tr("Средняя ошибка")), 1, 0);
    v2->addWidget(middle_o = Named(new QLabel(controlPage), "middle_o"), 1, 1);
    v2->addWidget(pushButton_run = Named(new QPushButton(QDialog::tr("Рассчитать коэффициенты"), controlPage),
                                         "pushButton_run"),
                  1, 2);
    v2->addWidget(Title(controlPage, "title_middle_sq", QDialog::tr("Среднеквадратическая ошибка")), 1, 3);
    v2->addWidget(middle_sq_o = Named(new QLabel(controlPage), "middle_sq_o"), 1, 4);
    // Both labels start without text; the frame keeps them visible as result fields until a fit
    // fills them.
    for (QLabel* value : {middle_o, middle_sq_o}) value->setFrameShape(QFrame::StyledPanel);
    // Under the button: what the sheet's frame still lacks.
    v2->addWidget(frameCornersNote = Named(new QLabel(controlPage), "frameCornersNote"), 2, 0, 1, 5);
    frameCornersNote->setAlignment(Qt::AlignCenter);
    tabWidget->addTab(controlPage, QDialog::tr("Опорные точки"));

    auto* params = new QWidget;
    auto* g5 = new QGridLayout(params);
    g5->addWidget(Title(params, "title_polinom", QDialog::tr("Степень полинома")), 0, 0);
    g5->addWidget(comboBox_polinom = Named(new QComboBox(params), "comboBox_polinom"), 0, 1);
    // The first item added to an empty combo box becomes current, so the form starts at degree 1,
    // the same value polinom starts with.
    comboBox_polinom->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    auto* meridian = Named(new QGroupBox(QDialog::tr("Осевой меридиан"), params), "groupBox_3");
    auto* mv = new QVBoxLayout(meridian);
    mv->addWidget(OS_m = Named(new QLineEdit(meridian), "OS_m"));
    // Spans rows 0 and 1, beside both the degree and the image type.
    g5->addWidget(meridian, 0, 2, 2, 1);
    g5->addWidget(Title(params, "title_vector", QDialog::tr("Тип изображения")), 1, 0);
    g5->addWidget(comboBox_type_image = Named(new QComboBox(params), "comboBox_type_image"), 1, 1);
    comboBox_type_image->addItems({QDialog::tr("растровая карта"), QDialog::tr("снимок ")});
    g5->addWidget(Title(params, "title_polinom_2", QDialog::tr("Цвет внешних полей")), 2, 0);
    g5->addWidget(comboBox_colour = Named(new QComboBox(params), "comboBox_colour"), 2, 1);
    comboBox_colour->addItems({QDialog::tr("не заполняется"), QDialog::tr("белый")});
    g5->addWidget(Title(params, "title_vector_2", QDialog::tr("Способ трансформирования")), 3, 0);
    g5->addWidget(comboBox_type_transform_raster = Named(new QComboBox(params), "comboBox_type_transform_raster"), 3,
                  1);
    comboBox_type_transform_raster->addItems({QDialog::tr("по опорным точкам"), QDialog::tr("по рамке листа карты")});
    auto* output = Named(new QGroupBox(QDialog::tr("Выходной файл"), params), "groupBox");
    auto* oh = new QHBoxLayout(output);
    oh->addWidget(lineE_FileNameMap = Named(new QLineEdit(output), "lineE_FileNameMap"));
    oh->addWidget(pushButton_File = Named(new QPushButton(QStringLiteral("..."), output), "pushButton_File"));
    // Spans all three columns of the page, leaving row 5 to the transform button.
    g5->addWidget(output, 4, 0, 1, 3);
    g5->addWidget(pushButton_transf = Named(new QPushButton(QDialog::tr("Трансформировать"), params),
                                            "pushButton_transf"),
                  5, 2);
    tabWidget->addTab(params, QDialog::tr("Параметры трансформирования"));
    top->addWidget(tabWidget, 1, 0, 1, 2);
}
