#pragma once
// A small rich-text editor in a window of its own: a text edit with a format tool bar
// (bold, italic, underline, colour, list style, font family and size). It edits the
// text of a text item on the map scene and the label of a tactical sign, and hands its
// result back only when it is closed: SetParamFontH with the text as HTML, then
// SetParamFontP with the plain text, both with the current character format. Closing
// hides the window; a receiver that releases it does so after the close has finished
// (deleteLater), since the second signal follows the first.

#include <QMainWindow>
#include <QColor>
#include <functional>
#include <QTextCharFormat>

class QAction;
class QComboBox;
class QFontComboBox;
class QTextEdit;

class TTextEdit : public QMainWindow {
    Q_OBJECT
public:
    TTextEdit(const QTextCharFormat& format, QString html, QWidget* parent = nullptr);

    QTextEdit* Editor() const { return textEdit; }
    QComboBox* StyleCombo() const { return comboStyle; }
    QFontComboBox* FontCombo() const { return comboFont; }
    QComboBox* SizeCombo() const { return comboSize; }
    QAction* BoldAction() const { return actionTextBold; }
    QAction* ItalicAction() const { return actionTextItalic; }
    QAction* UnderlineAction() const { return actionTextUnderline; }

    // Asks for the text colour; the dialog starts at `initial`. Tests answer it.
    std::function<QColor(const QColor& initial)> colorChooser;

signals:
    void SetParamFontH(QTextCharFormat format, QString html);
    void SetParamFontP(QTextCharFormat format, QString text);

public slots:
    void textBold();
    void textUnderline();
    void textItalic();
    void textFamily(const QString& family);
    void textSize(const QString& size);
    void textStyle(int styleIndex);
    void textColor();
    void currentCharFormatChanged(const QTextCharFormat& format);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetupTextActions();
    void MergeFormatOnWordOrSelection(const QTextCharFormat& format);
    void FontChanged(const QFont& font);
    void ColorChanged(const QColor& colour);

    QAction* actionTextColor = nullptr;
    QAction* actionTextBold = nullptr;
    QAction* actionTextUnderline = nullptr;
    QAction* actionTextItalic = nullptr;
    QComboBox* comboStyle = nullptr;
    QFontComboBox* comboFont = nullptr;
    QComboBox* comboSize = nullptr;
    QTextEdit* textEdit = nullptr;
};
