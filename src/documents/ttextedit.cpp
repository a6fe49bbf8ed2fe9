/*
 * Keeps a rich-text editor and its format tool bar in step, and hands the text over on closing. A
 * tool bar control calls its slot, which builds a format holding one property and merges it into
 * the text. In the other direction, the editor reports the format at its cursor, and FontChanged
 * and ColorChanged show it on the tool bar. Both directions need the tool bar's widgets, so they
 * are created before the editor.
 */
#include "documents/ttextedit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPixmap>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>

// Q_INIT_RESOURCE may not be used inside a namespace, so it has a function of its own at file
// scope. It registers the icons even when the resource is linked from a static library.
static void InitDocumentResources() { Q_INIT_RESOURCE(documents); }

namespace {

// The list styles of the style combo's entries 1 to 8; any other index is a disc.
QTextListFormat::Style ListStyleOf(int index) {
    switch (index) {
        case 2: return QTextListFormat::ListCircle;
        case 3: return QTextListFormat::ListSquare;
        case 4: return QTextListFormat::ListDecimal;
        case 5: return QTextListFormat::ListLowerAlpha;
        case 6: return QTextListFormat::ListUpperAlpha;
        case 7: return QTextListFormat::ListLowerRoman;
        case 8: return QTextListFormat::ListUpperRoman;
        default: return QTextListFormat::ListDisc;
    }
}

// A format can carry its family as a list or as a single name, so either property counts.
bool HasFamily(const QTextCharFormat& format) {
    return format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontFamily);
}

}  // namespace

TTextEdit::TTextEdit(const QTextCharFormat& format, QString html, QWidget* parent) : QMainWindow(parent) {
    InitDocumentResources();
    setWindowTitle(tr("Ввод Текста") + QStringLiteral("[*]"));
    // This goes first because the slot connected below writes to the combo boxes and actions made
    // here.
    SetupTextActions();

    textEdit = new QTextEdit(this);
    connect(textEdit, &QTextEdit::currentCharFormatChanged, this, &TTextEdit::currentCharFormatChanged);
    setCentralWidget(textEdit);
    textEdit->setFocus();

    textEdit->setCurrentCharFormat(format);
    // The tool bar is filled directly from the given format, without relying on a signal from the
    // editor.
    FontChanged(format.font());
    ColorChanged(format.foreground().color());
    if (!html.isEmpty()) textEdit->setHtml(html);
    // Connected after the initial text is in place; the next line takes over the state the
    // document has by then.
    connect(textEdit->document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
    setWindowModified(textEdit->document()->isModified());
}

void TTextEdit::SetupTextActions() {
    QToolBar* bar = addToolBar(tr("Format Actions"));

    actionTextBold = new QAction(QIcon(QStringLiteral(":/Resources/textbold.png")), tr("&Bold"), this);
    actionTextBold->setShortcut(Qt::CTRL | Qt::Key_B);
    QFont bold;
    bold.setBold(true);
    actionTextBold->setFont(bold);
    actionTextBold->setCheckable(true);
    connect(actionTextBold, &QAction::triggered, this, &TTextEdit::textBold);
    bar->addAction(actionTextBold);

    actionTextItalic = new QAction(QIcon(QStringLiteral(":/Resources/textitalic.png")), tr("&Italic"), this);
    actionTextItalic->setShortcut(Qt::CTRL | Qt::Key_I);
    QFont italic;
    italic.setItalic(true);
    actionTextItalic->setFont(italic);
    actionTextItalic->setCheckable(true);
    connect(actionTextItalic, &QAction::triggered, this, &TTextEdit::textItalic);
    bar->addAction(actionTextItalic);

    actionTextUnderline = new QAction(QIcon(QStringLiteral(":/Resources/textunder.png")), tr("&Underline"), this);
    actionTextUnderline->setShortcut(Qt::CTRL | Qt::Key_U);
    actionTextUnderline->setPriority(QAction::LowPriority);
    QFont underline;
    underline.setUnderline(true);
    actionTextUnderline->setFont(underline);
    actionTextUnderline->setCheckable(true);
    connect(actionTextUnderline, &QAction::triggered, this, &TTextEdit::textUnderline);
    bar->addAction(actionTextUnderline);

    QPixmap swatch(16, 16);
    swatch.fill(Qt::black);
    actionTextColor = new QAction(QIcon(swatch), tr("&Цвет..."), this);
    connect(actionTextColor, &QAction::triggered, this, &TTextEdit::textColor);
    bar->addAction(actionTextColor);

    comboStyle = new QComboBox(bar);
    bar->addWidget(comboStyle);
    comboStyle->addItems({QStringLiteral("Standard"), QStringLiteral("Bullet List (Disc)"),
                          QStringLiteral("Bullet List (Circle)"), QStringLiteral("Bullet List (Square)"),
                          QStringLiteral("Ordered List (Decimal)"), QStringLiteral("Ordered List (Alpha lower)"),
                          QStringLiteral("Ordered List (Alpha upper)"), QStringLiteral("Ordered List (Roman lower)"),
                          QStringLiteral("Ordered List (Roman upper)")});
    // activated and textActivated report a user's choice but not a change made by code, as
    // triggered does for the actions. FontChanged can therefore set the controls without
    // formatting the text again.
    connect(comboStyle, &QComboBox::activated, this, &TTextEdit::textStyle);

    comboFont = new QFontComboBox(bar);
    bar->addWidget(comboFont);
    connect(comboFont, &QComboBox::textActivated, this, &TTextEdit::textFamily);

    comboSize = new QComboBox(bar);
    comboSize->setObjectName(QStringLiteral("comboSize"));
    bar->addWidget(comboSize);
    comboSize->setEditable(true);
    for (int size : QFontDatabase::standardSizes()) comboSize->addItem(QString::number(size));
    connect(comboSize, &QComboBox::textActivated, this, &TTextEdit::textSize);
    // A size missing from the standard list gives index -1, which leaves no entry selected.
    comboSize->setCurrentIndex(QFontDatabase::standardSizes().indexOf(QApplication::font().pointSize()));
}

void TTextEdit::textBold() {
    QTextCharFormat fmt;
    // Qt toggles a checkable action before it emits triggered, so isChecked is already the wanted
    // state.
    fmt.setFontWeight(actionTextBold->isChecked() ? QFont::Bold : QFont::Normal);
    MergeFormatOnWordOrSelection(fmt);
}

void TTextEdit::textUnderline() {
    QTextCharFormat fmt;
    fmt.setFontUnderline(actionTextUnderline->isChecked());
    MergeFormatOnWordOrSelection(fmt);
}

void TTextEdit::textItalic() {
    QTextCharFormat fmt;
    fmt.setFontItalic(actionTextItalic->isChecked());
    MergeFormatOnWordOrSelection(fmt);
}

void TTextEdit::textFamily(const QString& family) {
    QTextCharFormat fmt;
    fmt.setFontFamilies({family});
    MergeFormatOnWordOrSelection(fmt);
}

void TTextEdit::textSize(const QString& size) {
    // A typed text that is no number sets the size 0, as the size box always has.
    QTextCharFormat fmt;
    fmt.setFontPointSize(size.toDouble());
    MergeFormatOnWordOrSelection(fmt);
}

void TTextEdit::textStyle(int styleIndex) {
    QTextCursor cursor = textEdit->textCursor();
    if (styleIndex == 0) {
        // The block's format without an object index takes it out of its list (a
        // merged index 0 would tie it to whatever text object has that number).
        QTextBlockFormat bfmt = cursor.blockFormat();
        bfmt.setObjectIndex(-1);
        cursor.setBlockFormat(bfmt);
        return;
    }
    // The edit block makes the indent change and the new list a single undo step.
    cursor.beginEditBlock();
    QTextBlockFormat blockFmt = cursor.blockFormat();
    QTextListFormat listFmt;
    if (cursor.currentList()) {
        listFmt = cursor.currentList()->format();
    } else {
        // The block's indent moves into the list, so the two do not add up: a block with indent 2
        // gets a list with indent 3 and keeps 0 itself. A block already in a list takes over that
        // list's format instead.
        listFmt.setIndent(blockFmt.indent() + 1);
        blockFmt.setIndent(0);
        cursor.setBlockFormat(blockFmt);
    }
    listFmt.setStyle(ListStyleOf(styleIndex));
    // The blocks of the cursor move to a new list, so other entries of a former list keep their
    // style.
    cursor.createList(listFmt);
    cursor.endEditBlock();
}

void TTextEdit::textColor() {
    const QColor col = colorChooser ? colorChooser(QColor(Qt::green)) : QColorDialog::getColor(Qt::green, this);
    // A cancelled dialog answers an invalid colour, and the text stays as it was.
    if (!col.isValid()) return;
    QTextCharFormat fmt;
    fmt.setForeground(col);
    MergeFormatOnWordOrSelection(fmt);
    ColorChanged(col);
}

void TTextEdit::currentCharFormatChanged(const QTextCharFormat& format) {
    FontChanged(format.font());
    ColorChanged(format.foreground().color());
}

void TTextEdit::MergeFormatOnWordOrSelection(const QTextCharFormat& format) {
    QTextCursor cursor = textEdit->textCursor();
    // The word is selected in a copy of the cursor, so the selection the user sees does not
    // change.
    if (!cursor.hasSelection()) cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    // Merging into the editor's current format as well makes the text typed next follow the
    // choice, even where the cursor touches no word.
    textEdit->mergeCurrentCharFormat(format);
}

void TTextEdit::FontChanged(const QFont& font) {
    // QFontInfo names the family really used for drawing, so a font that is not installed shows as
    // its substitute.
    comboFont->setCurrentIndex(comboFont->findText(QFontInfo(font).family()));
    comboSize->setCurrentIndex(comboSize->findText(QString::number(font.pointSize())));
    // Any weight above normal checks the button, demi-bold included.
    actionTextBold->setChecked(font.weight() > QFont::Normal);
    actionTextItalic->setChecked(font.italic());
    actionTextUnderline->setChecked(font.underline());
}

void TTextEdit::ColorChanged(const QColor& colour) {
    QPixmap swatch(16, 16);
    swatch.fill(colour);
    actionTextColor->setIcon(QIcon(swatch));
}

void TTextEdit::closeEvent(QCloseEvent* event) {
    // Text and format are read before the first signal, so both signals describe the same state
    // whatever a receiver does to the editor.
    const QString html = textEdit->toHtml();
    const QString plain = textEdit->toPlainText();
    QTextCharFormat format = textEdit->currentCharFormat();
    // A format without a family would leave the receiver to its default font, so the family shown
    // in the combo box is filled in.
    if (!HasFamily(format)) format.setFontFamilies({comboFont->currentText()});
    emit SetParamFontH(format, html);
    emit SetParamFontP(format, plain);
    event->accept();
}
