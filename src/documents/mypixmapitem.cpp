/*
 * Keeps a picture on the scene whose wheel turns depend on one flag, scaleMode: the wheel handler
 * passes it to ApplyItemWheel, the menu's Scale and Rotate choices change it, and the mode setters
 * signal the new value. Copy and Paste exchange the pixmap with the clipboard as an image. Delete
 * only emits delItem, so removal is up to the connected receiver.
 */
#include "documents/mypixmapitem.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneWheelEvent>
#include <QImage>

MyPixMapItem::MyPixMapItem(const QPixmap& pixmap, QGraphicsItem* parent) : QGraphicsPixmapItem(pixmap, parent) {
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIgnoresTransformations);
}

void MyPixMapItem::ScaleMode(bool on) {
    scaleMode = on;
    emit scaleModeChanged(on);
}

void MyPixMapItem::RotateMode(bool on) {
    // Rotating is stored as scaleMode false, so the signal too carries the inverse of on.
    scaleMode = !on;
    emit scaleModeChanged(!on);
}

void MyPixMapItem::CutIt() { emit delItem(); }

void MyPixMapItem::Copy() { QApplication::clipboard()->setImage(pixmap().toImage()); }

void MyPixMapItem::Paste() {
    const QImage image = QApplication::clipboard()->image();
    // A clipboard without an image gives a null QImage, and the present picture then stays.
    if (!image.isNull()) setPixmap(QPixmap::fromImage(image));
}

void MyPixMapItem::wheelEvent(QGraphicsSceneWheelEvent* event) {
    // The vertical wheel only; a sideways turn scrolls the window.
    if (event->orientation() != Qt::Vertical) {
        event->ignore();
        return;
    }
    ApplyItemWheel(this, scaleMode, event->delta(), event->modifiers());
    event->accept();
}

void MyPixMapItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event) {
    event->accept();
    switch (RunItemMenu(this, scaleMode, false, event->screenPos())) {
        case ItemMenuChoice::Scale: ScaleMode(!scaleMode); break;
        case ItemMenuChoice::Rotate: RotateMode(scaleMode); break;
        case ItemMenuChoice::Copy: Copy(); break;
        case ItemMenuChoice::Paste: Paste(); break;
        case ItemMenuChoice::Delete: CutIt(); break;
        case ItemMenuChoice::Edit: case ItemMenuChoice::None: break;
    }
}
