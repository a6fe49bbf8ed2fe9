#pragma once
// The quick-edit menu of a map window: no parent, it owns its actions, which call the
// window's func... commands. In every code but 15 only "Выполнить " and "Отменить "
// are enabled. MapChild::ContextMenuQwicEditObj runs it at the cursor.

#include <QMenu>
#include <memory>

class MapChild;

std::unique_ptr<QMenu> BuildQuickEditMenu(MapChild* window);
