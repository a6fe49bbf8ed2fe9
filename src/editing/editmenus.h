#pragma once
// The context menus of a map window's right button: the selection menu and the group
// menu for a picked object outside the edit modes, and the point menu of code 1. Each
// is built afresh for every press, without parent, its actions its own children, and
// each item runs the window command of its slot name (TEditInput::menuCommands).

#include <QString>
#include <memory>
#include <vector>

class MapChild;
class QMenu;
class TEditInput;

// When an item is disabled.
enum class MenuRule { Never, SelectionEmpty, ClipboardFilled, ClipboardEmpty };

// One line of a menu table; a null text is a separator.
struct TMenuItem {
    const char* text;
    const char* slot;
    MenuRule disabledWhen;
};

const std::vector<TMenuItem>& SelectionMenuItems();
const std::vector<TMenuItem>& GroupMenuItems();
const std::vector<TMenuItem>& PointMenuItems();

// The menu of the table for the window's state; its items run input's commands.
std::unique_ptr<QMenu> BuildEditMenu(MapChild* window, const std::vector<TMenuItem>& items, const TEditInput& input);
