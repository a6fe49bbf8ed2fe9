/*
 * Lets the user complete the settings of a shape import and hands them to the converter. SetFiles
 * comes first: it stores the converter and the file list and decides which rows are shown. The two
 * file buttons then record their result in the converter's settingsPath and settingsMode: 0 for a
 * file to open, 1 for a file to save, -1 after a cancelled choice. on_accept passes on the
 * remaining widgets and closes the dialog only when mode 2 is set or a settings file is named.
 */
#include "import/shape/widgets/shp_input_data.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "import/shape/shp_f20s.h"
#include "model/tuserprompter.h"

shp_input_data::shp_input_data(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Входные данные"));
    auto* grid = new QGridLayout(this);
    // Hands the widget back, so that naming it and placing it in the grid fit in one expression.
    const auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    listWidget = new QListWidget(this);
    label_3 = new QLabel(QStringLiteral("Вид проекции входных данных"), this);
    comboBox = new QComboBox(this);
    checkBox = new QCheckBox(QStringLiteral("Импортировать  без характеристик"), this);
    pushButton_4 = new QPushButton(QStringLiteral("Указать файл настроек"), this);
    lineEdit = new QLineEdit(this);
    pushButton_5 = new QPushButton(QStringLiteral("Создать новый файл настроек"), this);
    lineEdit_2 = new QLineEdit(this);
    label_4 = new QLabel(QStringLiteral("Тип выходного эллипсоида"), this);
    label_5 = new QLabel(QStringLiteral("Номер зоны"), this);
    comboBox_ellips = new QComboBox(this);
    comboBox_ellips->addItems({QStringLiteral("CK-42"), QStringLiteral("WGS-84")});
    lineEdit_3 = new QLineEdit(this);
    pushButton = new QPushButton(QStringLiteral("Принять"), this);
    // Both boxes only display a path: the converter gets it from the file prompts, so text typed
    // here would never reach it.
    lineEdit->setReadOnly(true);
    lineEdit_2->setReadOnly(true);

    grid->addWidget(named(listWidget, "listWidget"), 0, 0, 1, 2);
    grid->addWidget(named(label_3, "label_3"), 1, 0);
    grid->addWidget(named(comboBox, "comboBox"), 1, 1);
    grid->addWidget(named(label_5, "label_5"), 2, 0);
    grid->addWidget(named(lineEdit_3, "lineEdit_3"), 2, 1);
    grid->addWidget(named(checkBox, "checkBox"), 3, 0, 1, 2);
    grid->addWidget(named(pushButton_4, "pushButton_4"), 4, 0);
    grid->addWidget(named(lineEdit, "lineEdit"), 4, 1);
    grid->addWidget(named(pushButton_5, "pushButton_5"), 5, 0);
    grid->addWidget(named(lineEdit_2, "lineEdit_2"), 5, 1);
    grid->addWidget(named(label_4, "label_4"), 6, 0);
    grid->addWidget(named(comboBox_ellips, "comboBox_ellips"), 6, 1);
    grid->addWidget(named(pushButton, "pushButton"), 7, 1);

    // The slot names do not match the object names (pushButton_4 goes to r0, pushButton_5 to r2),
    // so Qt's connection by name would not find these pairs.
    connect(pushButton_4, &QPushButton::clicked, this, &shp_input_data::on_pushButton_r0_clicked);
    connect(pushButton_5, &QPushButton::clicked, this, &shp_input_data::on_pushButton_r2_clicked);
    connect(pushButton, &QPushButton::clicked, this, &shp_input_data::on_accept);
    connect(comboBox, &QComboBox::currentIndexChanged, this, &shp_input_data::comboSelectItem);
}

// The converter must not be null here, and must outlive the dialog's use, since the slots go on
// working through the stored pointer.
void shp_input_data::SetFiles(shp_f20s* converter, const QStringList& files) {
    converter_ = converter;
    files_ = files;
    comboBox->clear();
    comboBox->addItems(shp_f20s::InputSystems());
    comboBox->setCurrentIndex(0);
    // Hiding comes after the list is filled, because filling it fires comboSelectItem. The path
    // boxes stay hidden until a file is chosen.
    for (QWidget* w : {static_cast<QWidget*>(label_3), static_cast<QWidget*>(comboBox),
                       static_cast<QWidget*>(lineEdit), static_cast<QWidget*>(lineEdit_2),
                       static_cast<QWidget*>(label_5), static_cast<QWidget*>(lineEdit_3)})
        w->hide();
    QStringList items;
    const bool unknown = converter_->ClassifyInputFiles(files, items);
    listWidget->clear();
    listWidget->addItems(items);
    const bool buttons = converter_->settingsMode != 2;
    pushButton_4->setVisible(buttons);
    pushButton_5->setVisible(buttons);
    label_3->setVisible(unknown);
    comboBox->setVisible(unknown);
}

// The index is a position in InputSystems(), so reordering that list would attach the zone number
// to another entry. Index 1 shows the zone row; 0, or -1 from an emptied list, hides it.
void shp_input_data::comboSelectItem(int index) {
    label_5->setVisible(index == 1);
    lineEdit_3->setVisible(index == 1);
}

QString shp_input_data::FirstFolder() const {
    return files_.isEmpty() ? QString() : QFileInfo(files_.first()).absolutePath();
}

QString shp_input_data::Filter() const {
    return tr("Файл настроек ") + "(*.ini);;" + tr("Все файлы") + "(*.*)";
}

void shp_input_data::Tell(const QString& text) {
    if (converter_ != nullptr && converter_->Prompter() != nullptr)
        converter_->Prompter()->Message(TUserPrompter::Icon::Information, QStringLiteral("shp_f20s"), text);
}

// The path is stored before it is tested, so cancelling also drops an earlier choice: settingsPath
// becomes empty, the mode -1, and on_accept refuses until a file is picked.
void shp_input_data::on_pushButton_r0_clicked() {
    if (converter_ == nullptr || converter_->Prompter() == nullptr) return;
    lineEdit_2->hide();
    const QString path =
        converter_->Prompter()->OpenFileName(tr("Укажите файл настроек "), FirstFolder(), Filter());
    converter_->settingsPath = path;
    if (path.isEmpty()) {
        converter_->settingsMode = -1;
        return;
    }
    lineEdit->setText(path);
    lineEdit->show();
    converter_->settingsMode = 0;
    converter_->ReadSettingsSystems(path, files_);
}

// The file is only named here, neither created nor read.
void shp_input_data::on_pushButton_r2_clicked() {
    if (converter_ == nullptr || converter_->Prompter() == nullptr) return;
    lineEdit->hide();
    const QString path =
        converter_->Prompter()->SaveFileName(tr("Сохранить файл как"), FirstFolder(), Filter());
    converter_->settingsPath = path;
    if (path.isEmpty()) {
        converter_->settingsMode = -1;
        return;
    }
    lineEdit_2->setText(path);
    lineEdit_2->show();
    converter_->settingsMode = 1;
}

void shp_input_data::on_accept() {
    if (converter_ == nullptr) return;
    // isHidden reports the state SetFiles set explicitly, so the projection index counts only when
    // the choice was offered. This call runs at every press, also when the dialog then stays open.
    converter_->ApplyInputChoice(checkBox->isChecked(), !comboBox->isHidden(), comboBox->currentIndex(),
                                 lineEdit_3->text(), comboBox_ellips->currentText());
    // A run that needs a settings file cannot go on without one named: the dialog
    // stays open also when known layers left mode 1 and nothing was chosen yet.
    if (converter_->settingsMode == -1 ||
        (converter_->settingsMode != 2 && converter_->settingsPath.isEmpty())) {
        Tell(tr("Укажите файл настроек"));
        return;
    }
    accept();
}
