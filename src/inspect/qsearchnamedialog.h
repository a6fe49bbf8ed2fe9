#pragma once
// The search by name dialog: one line for the pattern, "Найти" asks the map window to
// search, "Выход" closes. The search itself is namesearch.h's.

#include <QDialog>
#include <QString>
#include <QVector>
#include <string>

class QLineEdit;
class QPushButton;
class TObj;
class TUserPrompter;

class QSearchNameDialog : public QDialog {
    Q_OBJECT
public:
    explicit QSearchNameDialog(QWidget* parent);

    static void SearchByName(TObj* node, QString pattern, QVector<TObj*>* found);
    static bool MatchName(std::string semantics, QString pattern);

    bool patternMissing = false;
    QString pattern;
    // When set (not owned), the warning goes through it.
    TUserPrompter* prompter = nullptr;

    QLineEdit* lineEditName = nullptr;
    QPushButton* pushButtonOK = nullptr;
    QPushButton* pushButtonCancel = nullptr;

signals:
    void FormSearchByNameSign();
    void CloseSearchNameDialogSign();

public slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;
};
