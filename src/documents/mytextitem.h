#pragma once
// A text item on a map window's scene: plain text or HTML that the user moves with the
// mouse, scales or rotates with the wheel, copies, pastes, deletes and edits in the
// rich-text editor. It keeps its size on the screen while the view zooms; the window
// scales it with the map itself.

#include <QGraphicsTextItem>
#include <QPointer>
#include <QTextCharFormat>

#include "documents/sceneitems.h"
#include "documents/ttextedit.h"

class MyTextItem : public QGraphicsTextItem {
    Q_OBJECT
public:
    enum { Type = kTextItemType };
    MyTextItem(const QString& text, bool plain, QGraphicsItem* parent = nullptr);
    ~MyTextItem() override;
    int type() const override { return Type; }

    bool IsPlainText() const { return plainText; }
    bool IsScaleMode() const { return scaleMode; }
    // The editor opened by Edit, until it has been closed.
    TTextEdit* Editor() const { return editor; }

signals:
    void scaleModeChanged(bool scaleMode);
    void delItem();

public slots:
    void ScaleMode(bool on);
    void RotateMode(bool on);
    void GetParamFont(QTextCharFormat format, QString html);
    void Cut();
    void Paste();
    void Copy();
    void Edit();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    bool scaleMode = true;
    bool plainText = true;
    QPointer<TTextEdit> editor;
    QString html;
    QTextCharFormat charFormat;
    QString fontFamily;
};
