/*
 * Turns wheel movements and the context menu of a scene item into transforms and an answer.
 * Nothing here stores the scale or rotate mode: the caller passes it in, and RunItemMenu only
 * reports the chosen entry, leaving the action to the caller.
 */
#include "documents/sceneitems.h"

#include <QAction>
#include <QGraphicsScene>
#include <QMenu>
#include <QObject>
#include <QTransform>
#include <algorithm>

// A delta of 120 gives 0.99 and -120 gives 1.01. The lower bound keeps the factor positive: 24000
// would give -1.0 and mirror the item, but is held at 0.01.
double ItemWheelFactor(int delta) { return std::clamp(1.0 - delta / 12000.0, 0.01, 10.0); }

void ApplyItemWheel(QGraphicsItem* item, bool scaleMode, int delta, Qt::KeyboardModifiers modifiers) {
    if (scaleMode && modifiers != Qt::ControlModifier) {
        const double f = ItemWheelFactor(delta);
        // The true argument combines the step with the item's present transform, so successive
        // turns add up.
        item->setTransform(QTransform::fromScale(f, f), true);
    } else {
        item->setTransform(QTransform().rotate(delta / 120.0, Qt::ZAxis), true);
    }
}

std::function<QAction*(QMenu&, const QPoint&)>& ItemMenuRunner() {
    static std::function<QAction*(QMenu&, const QPoint&)> runner = [](QMenu& menu, const QPoint& at) {
        return menu.exec(at);
    };
    return runner;
}

ItemMenuChoice RunItemMenu(QGraphicsItem* item, bool scaleMode, bool withEdit, const QPoint& screenPos) {
    if (QGraphicsScene* scene = item->scene()) scene->clearSelection();
    item->setSelected(true);
    QMenu menu;
    QAction* scale = menu.addAction(QObject::tr("Масштабировать"));
    scale->setCheckable(true);
    scale->setChecked(scaleMode);
    QAction* rotate = menu.addAction(QObject::tr("Повернуть"));
    rotate->setCheckable(true);
    rotate->setChecked(!scaleMode);
    menu.addSeparator();
    QAction* copy = menu.addAction(QObject::tr("Копировать"));
    QAction* paste = menu.addAction(QObject::tr("Вставить"));
    QAction* remove = menu.addAction(QObject::tr("Удалить"));
    QAction* edit = nullptr;
    if (withEdit) {
        menu.addSeparator();
        edit = menu.addAction(QObject::tr("Редактировать"));
    }
    // The menu owns its actions and dies with this function, so the chosen pointer is turned into
    // an enum value here.
    QAction* chosen = ItemMenuRunner()(menu, screenPos);
    if (!chosen) return ItemMenuChoice::None;
    if (chosen == scale) return ItemMenuChoice::Scale;
    if (chosen == rotate) return ItemMenuChoice::Rotate;
    if (chosen == copy) return ItemMenuChoice::Copy;
    if (chosen == paste) return ItemMenuChoice::Paste;
    if (chosen == remove) return ItemMenuChoice::Delete;
    if (edit && chosen == edit) return ItemMenuChoice::Edit;
    return ItemMenuChoice::None;
}
