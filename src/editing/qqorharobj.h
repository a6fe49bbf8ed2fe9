#pragma once
// The modal dialog "Характеристики объекта": the characteristics (semantics string) of
// one object, edited against the classifier's definitions and the object type's
// required and possible characteristics. Existing-object mode shows what the object
// carries; new-object mode what its type requires or allows. The dialog only edits a
// string: the caller reads semString after it closes.
//
// Values are changed only through EditValue (double click, "Добавить"); no cell is
// edited in place, and a typed value holding "/" or ":" is refused, since it would
// forge further items of the semantics string.

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

#include "editing/tprizn.h"

namespace Ui {
class QQorHarObjDialog;
}
class QTableWidgetItem;
class TUserPrompter;

// The status of a row: 1 required with a prescribed value, 2 service characteristic,
// 3 required without a prescribed value, 4 possible, 5 known to the classifier but
// neither required nor possible, 6 not in the classifier.
enum PriznStatus { kPriznFixed = 1, kPriznService = 2, kPriznRequired = 3, kPriznPossible = 4, kPriznOther = 5,
                   kPriznUnknown = 6 };

class QQorHarObj : public QDialog {
    Q_OBJECT
public:
    enum Column { kColCode = 0, kColName = 1, kColValue = 2, kColValueCode = 3, kColStatus = 4 };

    QQorHarObj(QString code, char kind, QString name, QString requiredText, QString possibleText,
               const QVector<TPrizn>* prizns, QString semantics, bool newObject, QWidget* parent = nullptr);
    ~QQorHarObj() override;

    // Runs the dialog modally; tests install a runner that plays the user instead.
    int Run();
    using Runner = std::function<int(QQorHarObj&)>;
    static void SetRunner(Runner runner);

    // Boxes and input dialogs go through the prompter when one is set (not owned).
    void SetPrompter(TUserPrompter* prompter) { prompter_ = prompter; }

    // The text of "Характер локализации" for a kind character.
    static QString KindText(char kind);

    // The first definition of exactly that code (copied into curPrizn), or -1.
    int FindPrizn(const QString& code);
    // Asks for a new value of the characteristic: 0 accepted (valueCode and valueName
    // changed unless the change was refused), -1 cancelled, unknown to the classifier or
    // refused as a forged value.
    int EditValue(const QString& code, const QString& name, int status, QString& valueCode, QString& valueName);

    // The table, for the callers' and the tests' reading.
    int RowCount() const;
    QString Cell(int row, Column column) const;
    bool RowHidden(int row) const;

    TPrizn curPrizn;
    QString requiredText;
    QString possibleText;
    QString semString;
    QStringList possibleCodes;
    QMap<QString, QString> requiredValues;
    QMap<QString, QString> semValues;
    const QVector<TPrizn>* prizns = nullptr;
    QStringList serviceCodes;

public slots:
    void on_pushButton_Ok_clicked();
    void on_pushButton_Cancel_clicked();
    void on_pushButton_DEL_clicked();
    void on_pushButton_ADD_clicked();
    void on_tabWid_sem_itemClicked(QTableWidgetItem* item);
    void on_tabWid_sem_itemDoubleClicked(QTableWidgetItem* item);
    void on_radioButImp_toggled(bool checked);
    void on_radioButPoss_toggled(bool checked);
    void on_radioButAll_toggled(bool checked);

private:
    void SetupHeader();
    void ParseInput();
    void FillFromClassifier();
    void FillFromSemantics();
    // Appends one whole row with sorting suspended.
    void AppendRow(const QString& code, const QString& name, const QString& value, const QString& valueCode,
                   int status);
    // The value name of v in the definition, or v itself.
    static QString ValueDisplay(const TPrizn& prizn, const QString& value);
    void BuildResult();
    void ShowRowsUpTo(int maxStatus);
    void Warn(const QString& text);
    // A choice from a list through the prompter or a list dialog; current is the entry
    // offered first (-1: none, the first is taken). False when cancelled.
    bool ChooseFromList(const QString& title, const QString& label, const QStringList& items, int current,
                        QString& chosen);
    QString ProtectedText(const QString& code, const QString& name, int status) const;

    std::unique_ptr<Ui::QQorHarObjDialog> ui;
    TUserPrompter* prompter_ = nullptr;
};
