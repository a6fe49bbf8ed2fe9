#pragma once
// The label editor of the tactical object dialog: a small rich-text window that hands
// its character format and plain text back when it is closed. It stands in for the
// document subsystem's editor, which has the same constructor and signal.

#include <QTextCharFormat>
#include <QWidget>

class QFontComboBox;
class QTextEdit;

class TTextEdit : public QWidget {
    Q_OBJECT
public:
    TTextEdit(QTextCharFormat format, QString text, QWidget* parent = nullptr);

    QTextEdit* Editor() const { return edit_; }

signals:
    // The format at the cursor (its family from the font box when it has none) and the
    // plain text, sent when the window is closed.
    void SetParamFontP(const QTextCharFormat& format, QString text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QTextEdit* edit_ = nullptr;
    QFontComboBox* fontBox_ = nullptr;
};
