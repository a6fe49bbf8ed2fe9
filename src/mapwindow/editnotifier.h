#pragma once
// The boxes through which a map window's edit engine speaks to the user: the warning
// of joining a group and the question before deleting a whole group.

#include "editengine/tmapeditor.h"

class QWidget;

class MapEditNotifier : public TEditNotifier {
public:
    // parent: the window the question is centred on (the warning has none).
    explicit MapEditNotifier(QWidget* parent) : parent_(parent) {}
    void Warning(const QString& title, const QString& text) override;
    // "Да" and "Нет", "Нет" the default and the escape button.
    bool Confirm(const QString& title, const QString& text) override;

private:
    QWidget* parent_;
};
