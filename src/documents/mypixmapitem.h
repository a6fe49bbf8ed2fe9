#pragma once
// A picture item on a map window's scene: an image that the user moves with the mouse,
// scales or rotates with the wheel, copies, pastes over and deletes. It keeps its size
// on the screen while the view zooms; the window scales it with the map itself.

#include <QGraphicsPixmapItem>
#include <QObject>

#include "documents/sceneitems.h"

class MyPixMapItem : public QObject, public QGraphicsPixmapItem {
    Q_OBJECT
public:
    enum { Type = kPixItemType };
    explicit MyPixMapItem(const QPixmap& pixmap, QGraphicsItem* parent = nullptr);
    int type() const override { return Type; }

    bool IsScaleMode() const { return scaleMode; }

signals:
    void scaleModeChanged(bool scaleMode);
    void delItem();

public slots:
    void ScaleMode(bool on);
    void RotateMode(bool on);
    void CutIt();
    void Paste();
    void Copy();

protected:
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    bool scaleMode = true;
};
