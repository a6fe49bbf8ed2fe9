/*
 * A small window for entering a label, with a toolbar for font, size, weight, slant and colour.
 * The toolbar widgets push their changes straight into the text and into the editor's current
 * format, and closing the window sends that format together with the plain text. Nothing is sent
 * before then, so a receiver has to be connected while the window is still open.
 */
#include "tactical/ui/ttextedit.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

TTextEdit::TTextEdit(QTextCharFormat format, QString text, QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(tr("Ввод Текста"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    fontBox_ = new QFontComboBox(this);
    auto* size = new QSpinBox(this);
    size->setRange(1, 200);
    auto* bold = new QToolButton(this);
    bold->setText(tr("Ж"));
    bold->setCheckable(true);
    auto* italic = new QToolButton(this);
    italic->setText(tr("К"));
    italic->setCheckable(true);
    auto* colour = new QToolButton(this);
    colour->setText(tr("Цвет..."));
    bar->addWidget(fontBox_);
    bar->addWidget(size);
    bar->addWidget(bold);
    bar->addWidget(italic);
    bar->addWidget(colour);
    layout->addLayout(bar);
    edit_ = new QTextEdit(this);
    layout->addWidget(edit_);

    const QFont font = format.font();
    fontBox_->setCurrentFont(font);
    size->setValue(qMax(1, int(format.fontPointSize())));
    edit_->setCurrentCharFormat(format);
    edit_->setPlainText(text);
    // With a selection, setCurrentCharFormat formats the selected text itself, so the text just
    // set gets the given format; moving to the end drops the selection again.
    edit_->selectAll();
    edit_->setCurrentCharFormat(format);
    edit_->moveCursor(QTextCursor::End);

    auto merge = [this](const QTextCharFormat& f) {
        QTextCursor c = edit_->textCursor();
        // Without a selection the change covers the whole text. c is a copy, so the visible cursor
        // stays put; the second merge also reaches text typed next and the format sent on closing.
        if (!c.hasSelection()) c.select(QTextCursor::Document);
        c.mergeCharFormat(f);
        edit_->mergeCurrentCharFormat(f);
    };
    // Connected only after the starting values are set, so filling the controls merges nothing
    // into the text.
    connect(fontBox_, &QFontComboBox::currentFontChanged, this, [merge](const QFont& f) {
        QTextCharFormat fmt;
        fmt.setFontFamilies({f.family()});
        merge(fmt);
    });
    connect(size, &QSpinBox::valueChanged, this, [merge](int v) {
        QTextCharFormat fmt;
        fmt.setFontPointSize(v);
        merge(fmt);
    });
    connect(bold, &QToolButton::toggled, this, [merge](bool on) {
        QTextCharFormat fmt;
        fmt.setFontWeight(on ? QFont::Bold : QFont::Normal);
        merge(fmt);
    });
    connect(italic, &QToolButton::toggled, this, [merge](bool on) {
        QTextCharFormat fmt;
        fmt.setFontItalic(on);
        merge(fmt);
    });
    connect(colour, &QToolButton::clicked, this, [this, merge] {
        const QColor c = QColorDialog::getColor(edit_->currentCharFormat().foreground().color(), this);
        if (!c.isValid()) return;
        QTextCharFormat fmt;
        fmt.setForeground(c);
        merge(fmt);
    });
}

void TTextEdit::closeEvent(QCloseEvent* event) {
    QTextCharFormat format = edit_->currentCharFormat();
    if (!format.hasProperty(QTextFormat::FontFamilies)) format.setFontFamilies({fontBox_->currentFont().family()});
    emit SetParamFontP(format, edit_->toPlainText());
    event->accept();
}
