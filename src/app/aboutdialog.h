#pragma once
// The about box: product name, version, build date and maker.

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_2 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label = nullptr;
};
