/*
 * Builds a login dialog and settles who is logging in. The combo box and the name field mirror
 * each other: picking an entry copies it into the field, and typing moves the combo box to the
 * matching entry. Either button leaves its outcome in the public fields before closing with
 * accept(), so the caller reads them once the dialog ends.
 */
#include "app/qloginuser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

QLoginUser::QLoginUser(const QList<TPerson>& list, QWidget* parent) : QDialog(parent), persons(list) {
    setWindowTitle(tr("Вход в систему"));
    comboBoxName = new QComboBox(this);
    comboBoxName->setObjectName(QStringLiteral("comboBoxName"));
    lineEditName = new QLineEdit(this);
    lineEditName->setObjectName(QStringLiteral("lineEditName"));
    lineEditPass = new QLineEdit(this);
    lineEditPass->setObjectName(QStringLiteral("lineEditPass"));
    lineEditPass->setEchoMode(QLineEdit::Password);
    checkBox = new QCheckBox(tr("Запомнить"), this);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    pushButtonLogin = new QPushButton(tr("Вход"), this);
    pushButtonLogin->setObjectName(QStringLiteral("pushButtonLogin"));
    pushButtonUnNameLogin = new QPushButton(tr("Без регистрации"), this);
    pushButtonUnNameLogin->setObjectName(QStringLiteral("pushButtonUnNameLogin"));

    auto* form = new QFormLayout;
    form->addRow(tr("Пользователь"), comboBoxName);
    form->addRow(tr("Имя"), lineEditName);
    form->addRow(tr("Пароль"), lineEditPass);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pushButtonLogin);
    buttons->addWidget(pushButtonUnNameLogin);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(checkBox);
    layout->addLayout(buttons);

    // Keeps the order of persons, so an index in the combo box is also an index into names.
    for (const TPerson& p : persons) names.append(p.name);
    comboBoxName->addItems(names);
    // addItems() selects the first entry by itself; this clears it. Both run before the slots are
    // connected, otherwise the first name would land in lineEditName.
    comboBoxName->setCurrentIndex(-1);
    // Connects the on_<object>_<signal> slots through the object names set above, so renaming an
    // object silently cuts off its slot.
    QMetaObject::connectSlotsByName(this);
    // textEdited fires for typing only, not for setText(), so filling the field from the combo box
    // does not come back here.
    connect(lineEditName, &QLineEdit::textEdited, this, &QLoginUser::onChangeText);
}

void QLoginUser::on_pushButtonLogin_clicked() {
    const QString name = lineEditName->text();
    const QString pass = lineEditPass->text();
    if (name.isEmpty() || pass.isEmpty()) {
        QMessageBox::critical(nullptr, QObject::tr("Ошибка"), tr("Не все поля заполнены!"), QMessageBox::Ok);
    } else {
        // Entries sharing a name are tried in turn until the password fits one.
        for (const TPerson& p : persons) {
            if (p.name == name && TListPersons::CheckPassword(pass, p.pass)) {
                rights = p.positions;
                break;
            }
        }
        // Still -1 when no entry matched; the dialog then stays open for another try.
        if (rights < 0) {
            QMessageBox::critical(nullptr, QObject::tr("Ошибка"),
                                  tr("<Имя пользователя> и/или <Пароль> введены некорректно!"), QMessageBox::Ok);
        } else {
            userName = name;
            password = pass;
            accepted = true;
        }
    }
    checked = checkBox->isChecked();
    if (accepted) accept();
}

void QLoginUser::on_pushButtonUnNameLogin_clicked() {
    userName = QStringLiteral("UnName");
    password.clear();
    rights = 0;
    accepted = true;
    checked = checkBox->isChecked();
    accept();
}

void QLoginUser::on_comboBoxName_currentIndexChanged(int index) {
    if (index >= 0) {
        lineEditName->setText(comboBoxName->currentText());
        lineEditPass->setFocus();
    }
    // Also runs for index -1, so a password typed for one entry does not carry over when the
    // selection is dropped.
    lineEditPass->clear();
}

void QLoginUser::onChangeText() {
    if (names.isEmpty()) return;
    // An unlisted name gives -1, which deselects the entry but leaves the typed text alone.
    comboBoxName->setCurrentIndex(names.indexOf(lineEditName->text()));
}
