// The rich-text editor window: what its two closing signals carry, the format tool bar's
// slots on the selection, the size box's text, the list styles.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

#include "documents/ttextedit.h"
#include "support/testapp.h"

namespace test_ttextedit_cases {

namespace {

QTextCharFormat FormatWithFamily(const QString& family) {
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(14);
    return f;
}

// The format of the character after position `pos`.
QTextCharFormat FormatAt(QTextEdit* edit, int pos) {
    QTextCursor c(edit->document());
    // charFormat() describes the character before the cursor, so the cursor goes one past the
    // wanted character: position 1 for the character at index 0.
    c.setPosition(pos + 1);
    return c.charFormat();
}

void SelectAll(QTextEdit* edit) {
    QTextCursor c = edit->textCursor();
    // textCursor() returns a copy; the selection reaches the editor only through setTextCursor().
    c.select(QTextCursor::Document);
    edit->setTextCursor(c);
}

}  // namespace

TEST(TTextEdit, ClosingUnchangedSendsHtmlThenPlainWithTheGivenText) {
    TestApp();
    TTextEdit editor(FormatWithFamily(QStringLiteral("Serif")), QStringLiteral("<b>Рубеж</b> 1"));
    std::vector<std::string> order;
    QString html, plain;
    QTextCharFormat fh, fp;
    // The lambdas run directly inside the emission, so everything captured is filled in by the
    // time close() returns.
    QObject::connect(&editor, &TTextEdit::SetParamFontH, [&](QTextCharFormat f, QString t) {
        order.push_back("H");
        fh = f;
        html = t;
    });
    QObject::connect(&editor, &TTextEdit::SetParamFontP, [&](QTextCharFormat f, QString t) {
        order.push_back("P");
        fp = f;
        plain = t;
    });
    // Shown first because a widget that was never shown is hidden anyway, and the isHidden() check
    // below would prove nothing.
    editor.show();
    EXPECT_TRUE(editor.close());
    EXPECT_TRUE(editor.isHidden());
    ASSERT_EQ(order, (std::vector<std::string>{"H", "P"}));
    EXPECT_EQ(plain, QStringLiteral("Рубеж 1"));
    EXPECT_TRUE(html.contains(QStringLiteral("Рубеж"))) << html.toStdString();
    // The bold markup survives in the first signal as a font-weight style, while the second
    // carries the bare text.
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight"))) << html.toStdString();
    EXPECT_EQ(fh, fp);
}

TEST(TTextEdit, FormatWithoutFamilyGetsTheFontBoxFamily) {
    TestApp();
    struct Case {
        const char* name;
        QTextCharFormat format;
        bool hasFamily;
    } cases[] = {
        {"no family", QTextCharFormat(), false},
        {"given family", FormatWithFamily(QStringLiteral("Some Family")), true},
    };
    for (const Case& c : cases) {
        TTextEdit editor(c.format, QString());
        QSignalSpy h(&editor, &TTextEdit::SetParamFontH);
        QSignalSpy p(&editor, &TTextEdit::SetParamFontP);
        // The window was never shown, yet closing it must still send both signals once.
        editor.close();
        ASSERT_EQ(h.count(), 1) << c.name;
        ASSERT_EQ(p.count(), 1) << c.name;
        // The first at() picks the emission, the second the argument: 0 is the format, 1 would be
        // the text.
        const QTextCharFormat fh = h.at(0).at(0).value<QTextCharFormat>();
        const QStringList families = fh.fontFamilies().toStringList();
        ASSERT_EQ(families.size(), 1) << c.name;
        // Without a family of its own the format takes whatever the font box shows. That depends
        // on the machine's fonts, so it is read from the box and not written down here.
        if (c.hasFamily)
            EXPECT_EQ(families.front(), QStringLiteral("Some Family")) << c.name;
        else
            EXPECT_EQ(families.front(), editor.FontCombo()->currentText()) << c.name;
        EXPECT_EQ(p.at(0).at(0).value<QTextCharFormat>(), fh) << c.name;
    }
}

TEST(TTextEdit, FormatSlotsChangeTheSelection) {
    TestApp();
    TTextEdit editor(QTextCharFormat(), QStringLiteral("abc def"));
    QTextEdit* edit = editor.Editor();
    SelectAll(edit);

    editor.SizeCombo()->setEditText(QStringLiteral("abc"));
    editor.textSize(QStringLiteral("abc"));
    // Text that is no number stores a size of 0. An unset size reads as 0.0 too, so only
    // hasProperty() shows that the value was really written.
    EXPECT_TRUE(FormatAt(edit, 0).hasProperty(QTextFormat::FontPointSize));
    EXPECT_EQ(FormatAt(edit, 0).fontPointSize(), 0.0);
    editor.textSize(QStringLiteral("18"));
    // Index 5 is the "e" of "def": the second word is checked to show that the whole selection
    // changed.
    EXPECT_EQ(FormatAt(edit, 5).fontPointSize(), 18.0);

    // setChecked() does not emit triggered(), so the slot is called by hand after it. The order
    // matters because the slot applies the state the action has at that moment.
    editor.BoldAction()->setChecked(true);
    editor.textBold();
    EXPECT_EQ(FormatAt(edit, 2).fontWeight(), int(QFont::Bold));
    editor.ItalicAction()->setChecked(true);
    editor.textItalic();
    EXPECT_TRUE(FormatAt(edit, 2).fontItalic());
    editor.UnderlineAction()->setChecked(true);
    editor.textUnderline();
    EXPECT_TRUE(FormatAt(edit, 2).fontUnderline());
    editor.textFamily(QStringLiteral("Courier"));
    EXPECT_EQ(FormatAt(edit, 2).fontFamilies().toStringList(), QStringList{QStringLiteral("Courier")});

    // The colour dialog starts at green; a cancelled one changes nothing.
    QColor offered;
    editor.colorChooser = [&](const QColor& initial) {
        offered = initial;
        // An invalid colour is how a cancelled QColorDialog answers.
        return QColor();
    };
    editor.textColor();
    EXPECT_EQ(offered, QColor(Qt::green));
    EXPECT_FALSE(FormatAt(edit, 2).hasProperty(QTextFormat::ForegroundBrush));
    editor.colorChooser = [](const QColor&) { return QColor(Qt::red); };
    editor.textColor();
    EXPECT_EQ(FormatAt(edit, 2).foreground().color(), QColor(Qt::red));

    // Without a selection the word under the cursor takes the format.
    QTextCursor c = edit->textCursor();
    // setPosition() drops the selection and puts the cursor inside "def", which covers indexes 4
    // to 6. The bold then goes from index 5, while index 1 in "abc" keeps it.
    c.setPosition(5);
    edit->setTextCursor(c);
    editor.BoldAction()->setChecked(false);
    editor.textBold();
    EXPECT_EQ(FormatAt(edit, 5).fontWeight(), int(QFont::Normal));
    EXPECT_EQ(FormatAt(edit, 1).fontWeight(), int(QFont::Bold));
}

TEST(TTextEdit, ListStyles) {
    TestApp();
    struct Case {
        int index;
        QTextListFormat::Style style;
    } cases[] = {
        {1, QTextListFormat::ListDisc},       {2, QTextListFormat::ListCircle},
        {3, QTextListFormat::ListSquare},     {4, QTextListFormat::ListDecimal},
        {5, QTextListFormat::ListLowerAlpha}, {6, QTextListFormat::ListUpperAlpha},
        {7, QTextListFormat::ListLowerRoman}, {8, QTextListFormat::ListUpperRoman},
    };
    for (const Case& c : cases) {
        TTextEdit editor(QTextCharFormat(), QStringLiteral("line"));
        // itemText() is empty for an index out of range, so this shows that the box has an entry
        // for the style.
        ASSERT_EQ(editor.StyleCombo()->itemText(c.index).isEmpty(), false);
        QTextCursor cursor = editor.Editor()->textCursor();
        QTextBlockFormat indented;
        // Starting from a block indent of 2 makes the two effects visible: the list gets 2 + 1 = 3
        // and the block falls back to 0.
        indented.setIndent(2);
        cursor.setBlockFormat(indented);
        editor.Editor()->setTextCursor(cursor);
        editor.textStyle(c.index);
        QTextList* list = editor.Editor()->textCursor().currentList();
        ASSERT_NE(list, nullptr) << c.index;
        EXPECT_EQ(list->format().style(), c.style) << c.index;
        // One step further than the block, whose own indent goes.
        EXPECT_EQ(list->format().indent(), 3) << c.index;
        EXPECT_EQ(editor.Editor()->textCursor().blockFormat().indent(), 0) << c.index;
    }
    EXPECT_EQ(TTextEdit(QTextCharFormat(), QString()).StyleCombo()->itemText(8),
              QStringLiteral("Ordered List (Roman upper)"));

    // A block in a list keeps that list's format; "Standard" takes it out.
    TTextEdit editor(QTextCharFormat(), QStringLiteral("line"));
    editor.textStyle(4);
    // Read from the list rather than written as a number: what counts is that changing from style
    // 4 to style 8 does not add another indent step.
    const int indent = editor.Editor()->textCursor().currentList()->format().indent();
    editor.textStyle(8);
    ASSERT_NE(editor.Editor()->textCursor().currentList(), nullptr);
    EXPECT_EQ(editor.Editor()->textCursor().currentList()->format().indent(), indent);
    editor.textStyle(0);
    EXPECT_EQ(editor.Editor()->textCursor().currentList(), nullptr);
}

TEST(TTextEdit, ToolBarFollowsTheFormatAtTheCursor) {
    TestApp();
    // The braces are needed. With parentheses both arguments could be read as parameter types, and
    // the line would declare a function instead of an editor.
    TTextEdit editor{QTextCharFormat(), QString()};
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    f.setFontItalic(true);
    f.setFontPointSize(12);
    // Called directly with a format that no text in the editor has, so the tool bar state can only
    // come from this argument.
    editor.currentCharFormatChanged(f);
    EXPECT_TRUE(editor.BoldAction()->isChecked());
    EXPECT_TRUE(editor.ItalicAction()->isChecked());
    EXPECT_FALSE(editor.UnderlineAction()->isChecked());
    // The size is the number 12.0, and the box must show it without decimals.
    EXPECT_EQ(editor.SizeCombo()->currentText(), QStringLiteral("12"));
    EXPECT_EQ(editor.SizeCombo()->objectName(), QStringLiteral("comboSize"));
    EXPECT_FALSE(QIcon(QStringLiteral(":/Resources/textbold.png")).isNull());
}

}  // namespace test_ttextedit_cases
