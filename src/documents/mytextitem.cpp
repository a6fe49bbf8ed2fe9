/*
 * Shows a text on the scene and edits it in a separate TTextEdit window. Edit hands that window
 * the current HTML and font, and its SetParamFontH signal brings the result back through
 * GetParamFont, which also lets go of the editor. The plainText flag follows the content through
 * construction, pasting and editing, and decides the format Copy puts on the clipboard.
 */
#include "documents/mytextitem.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QMimeData>
#include <QTextCursor>

#include "documents/ttextedit.h"

MyTextItem::MyTextItem(const QString& text, bool plain, QGraphicsItem* parent)
    : QGraphicsTextItem(parent), plainText(plain) {
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIgnoresTransformations);
    if (plain)
        setPlainText(text);
    else
        setHtml(text);
    // Without text interaction a left drag moves the item instead of selecting characters in it.
    setTextInteractionFlags(Qt::NoTextInteraction);
}

MyTextItem::~MyTextItem() {
    // An editor still open on a deleted item goes with it (after its own events).
    if (editor) {
        // Disconnected first, because the editor outlives this destructor until the event loop
        // deletes it and must not signal a dying item.
        editor->disconnect(this);
        editor->deleteLater();
    }
}

void MyTextItem::ScaleMode(bool on) {
    scaleMode = on;
    emit scaleModeChanged(on);
}

void MyTextItem::RotateMode(bool on) {
    scaleMode = !on;
    emit scaleModeChanged(!on);
}

void MyTextItem::Cut() { emit delItem(); }

void MyTextItem::Copy() {
    auto* data = new QMimeData;
    if (plainText)
        data->setText(toPlainText());
    else
        data->setHtml(toHtml());
    // The clipboard takes ownership of data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void MyTextItem::Paste() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data) return;
    // HTML wins when the clipboard offers both forms; with neither, the item keeps its text and
    // its kind.
    if (data->hasHtml() && !data->html().isEmpty()) {
        setHtml(data->html());
        plainText = false;
    } else if (!data->text().isEmpty()) {
        setPlainText(data->text());
        plainText = true;
    }
}

void MyTextItem::Edit() {
    // One editor at a time: a second Edit brings the open one forward.
    if (editor) {
        editor->show();
        editor->raise();
        return;
    }
    html = toHtml();
    charFormat.setFont(font());
    // The editor has no parent to delete it, so GetParamFont or the destructor must.
    editor = new TTextEdit(charFormat, html, nullptr);
    editor->resize(600, 200);
    connect(editor, &TTextEdit::SetParamFontH, this, &MyTextItem::GetParamFont);
    editor->show();
}

void MyTextItem::GetParamFont(QTextCharFormat format, QString text) {
    charFormat = format;
    fontFamily = format.font().family();
    html = text;
    setHtml(html);
    // An edited item counts as HTML from here on, even if it began as plain text, so Copy keeps
    // its formatting.
    plainText = false;
    // The editor is still inside its close (SetParamFontP follows this signal): it is
    // released once that has finished.
    if (TTextEdit* closing = editor) {
        // Cleared at once, so that an Edit before the deferred deletion opens a new editor rather
        // than raising the closing one.
        editor = nullptr;
        closing->deleteLater();
    }
}

void MyTextItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setSelected(true);
        setAcceptDrops(true);
    }
    QGraphicsTextItem::mousePressEvent(event);
}

void MyTextItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    // Only the grabbed item moves, not the whole selection.
    if (scene()) scene()->clearSelection();
    QGraphicsTextItem::mouseMoveEvent(event);
}

void MyTextItem::focusOutEvent(QFocusEvent* event) {
    QTextCursor cursor = textCursor();
    // Drops the highlighted characters but keeps the cursor position, since the highlight would
    // otherwise stay after the focus has gone.
    cursor.clearSelection();
    setTextCursor(cursor);
    setSelected(false);
    QGraphicsTextItem::focusOutEvent(event);
}

void MyTextItem::wheelEvent(QGraphicsSceneWheelEvent* event) {
    // The vertical wheel only; a sideways turn scrolls the window.
    if (event->orientation() != Qt::Vertical) {
        event->ignore();
        return;
    }
    ApplyItemWheel(this, scaleMode, event->delta(), event->modifiers());
    event->accept();
}

void MyTextItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event) {
    event->accept();
    switch (RunItemMenu(this, scaleMode, true, event->screenPos())) {
        case ItemMenuChoice::Scale: ScaleMode(!scaleMode); break;
        // Both mode choices flip the flag: with scaleMode true, Rotate calls RotateMode(true),
        // which stores false, and Scale calls ScaleMode(false), which stores the same.
        case ItemMenuChoice::Rotate: RotateMode(scaleMode); break;
        case ItemMenuChoice::Copy: Copy(); break;
        case ItemMenuChoice::Paste: Paste(); break;
        case ItemMenuChoice::Delete: Cut(); break;
        case ItemMenuChoice::Edit: Edit(); break;
        case ItemMenuChoice::None: break;
    }
}
