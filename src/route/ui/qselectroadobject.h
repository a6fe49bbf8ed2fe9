#pragma once
// "Выбор объектов как препятствия": the caller lists the objects the last search marked
// as hindering in listWidget and reads which rows the user selected.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class QSelectRoadObject : public QDialog {
    Q_OBJECT

public:
    explicit QSelectRoadObject(QWidget* parent = nullptr);

    QLabel* label = nullptr;
    QListWidget* listWidget = nullptr;
    QPushButton* OKPushButton = nullptr;
    QPushButton* cancelPushButton = nullptr;

public slots:
    void on_cancelPushButton_clicked();
    void on_OKPushButton_clicked();
};
