#pragma once
// The coordinate pick-up window "Съем координат" of a map window: shows the texts of
// the last point the window reported through SendKoordinates, the name of their
// coordinate system, and copies the two texts to the clipboard.

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The dialog's form: its widgets by name, laid out as the form has them.
struct CopyKoordClass {
    QWidget* layoutWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* textLabel = nullptr;
    QLabel* koordLabel = nullptr;
    QLineEdit* koordEditLine = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* cancelButton = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class QCopyKoord : public QDialog {
    Q_OBJECT
public:
    explicit QCopyKoord(QWidget* parent = nullptr);
    ~QCopyKoord() override;

    // The name shown for a read-out system code; a single blank for codes without one.
    static QString SystemName(int system);

    CopyKoordClass ui;
    QString koordX;
    QString koordY;
    QString koordSystem;

signals:
    void CopyKoordClosed();

public slots:
    void copyKoord();
    void updateKoordinates(const QString& textx, const QString& texty, int system);
};
