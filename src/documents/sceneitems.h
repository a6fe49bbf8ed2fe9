#pragma once
// What the text and picture items of a map window's scene share: their item types, the
// wheel that scales or rotates them, and their context menu.

#include <QGraphicsItem>
#include <QPoint>
#include <functional>

class QAction;
class QMenu;

// Item types of the text and picture items (Qt's user type + 3 and + 4).
constexpr int kTextItemType = QGraphicsItem::UserType + 3;
constexpr int kPixItemType = QGraphicsItem::UserType + 4;

// The factor of one wheel turn of `delta` eighths of a degree: 1 - delta / 12000, held
// within 0.01 and 10.
double ItemWheelFactor(int delta);
// The wheel on an item: in scale mode, unless exactly Ctrl is held, the item's
// transform is scaled by ItemWheelFactor; otherwise it is rotated by delta / 120 degrees.
void ApplyItemWheel(QGraphicsItem* item, bool scaleMode, int delta, Qt::KeyboardModifiers modifiers);

enum class ItemMenuChoice { None, Scale, Rotate, Copy, Paste, Delete, Edit };
// Selects the item alone and shows its menu at a screen point: "Масштабировать" and
// "Повернуть" (checked by the mode), "Копировать", "Вставить", "Удалить" and, with
// withEdit, "Редактировать". Answers the entry chosen.
ItemMenuChoice RunItemMenu(QGraphicsItem* item, bool scaleMode, bool withEdit, const QPoint& screenPos);
// How the menu is run: by default modally at the point. Tests choose an entry instead.
std::function<QAction*(QMenu& menu, const QPoint& screenPos)>& ItemMenuRunner();
