#pragma once
// The list dialog of the region-passport commands: one item per name, extended selection,
// and "Применить", which hands the selected names to the caller's list. Closing the
// window rejects it.

#include <QDialog>
#include <QStringList>

class QGridLayout;
class QHBoxLayout;
class QListWidget;
class QPushButton;

class QSelectNameFileList : public QDialog {
    Q_OBJECT

public:
    // `names` are shown in their order; `output` receives the chosen ones.
    QSelectNameFileList(const QStringList& names, QStringList* output, QWidget* parent = nullptr);

    QGridLayout* gridLayout = nullptr;
    QListWidget* listWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* pushButton = nullptr;

public slots:
    // Appends the selected items' texts, in the order the list reports its selection, and
    // accepts the dialog.
    void form_list();

private:
    QStringList* output_;
};
