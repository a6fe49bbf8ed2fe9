#pragma once
// The login dialog: checks a user name and password against the user list, or logs
// in anonymously as "UnName".

#include <QDialog>
#include <QList>
#include <QStringList>

#include "app/tlistpersons.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class QLoginUser : public QDialog {
    Q_OBJECT
public:
    explicit QLoginUser(const QList<TPerson>& persons, QWidget* parent = nullptr);

    QString userName;
    QString password;  // as typed; never shown or logged
    int rights = -1;   // positions count; 0 anonymous; negative while nobody logged in
    bool accepted = false;
    bool checked = false;

    QComboBox* comboBoxName = nullptr;
    QLineEdit* lineEditName = nullptr;
    QLineEdit* lineEditPass = nullptr;
    QCheckBox* checkBox = nullptr;
    QPushButton* pushButtonLogin = nullptr;
    QPushButton* pushButtonUnNameLogin = nullptr;

    QStringList names;
    QList<TPerson> persons;

public slots:
    void on_pushButtonLogin_clicked();
    void on_pushButtonUnNameLogin_clicked();
    void on_comboBoxName_currentIndexChanged(int index);
    void onChangeText();
};
