/*
 * Turns constant item tables into right-button menus and runs the window command the user picks.
 * Each ContextMenu method of the input hands one table to Show, which has a new QMenu built, runs
 * it and destroys it on return. While building, the window's selection and clipboard decide which
 * items are greyed, and each slot name is looked up in menuCommands for the function to connect.
 * That name is the only link between a table row and its command, so both places must spell it
 * alike.
 */
#include "editing/editmenus.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "editengine/tmapeditor.h"
#include "editing/teditinput.h"
#include "mapwindow/mapchild.h"

namespace {

// BuildEditMenu tests only the null text and moves on, so the null slot is never read.
constexpr TMenuItem kSeparator{nullptr, nullptr, MenuRule::Never};

// Evaluated once per row while the menu is being built; a change of selection or clipboard shows
// up only in the next menu.
bool Disabled(const MapChild* w, MenuRule rule) {
    // A window without an edit engine counts as having an empty clipboard, so the paste rows are
    // greyed instead of the engine being dereferenced.
    const bool clipboardEmpty = !w->editEngine || w->editEngine->clipboard.empty();
    switch (rule) {
        case MenuRule::SelectionEmpty:
            return w->selectedObjs.isEmpty();
        // The reverse of ClipboardEmpty: with one object in the clipboard, rows under this rule
        // are greyed and rows under ClipboardEmpty are usable; with none it is the other way
        // round.
        case MenuRule::ClipboardFilled:
            return !clipboardEmpty;
        case MenuRule::ClipboardEmpty:
            return clipboardEmpty;
        // Leaves the switch for the common "enabled" answer. Without a default label, a compiler
        // that warns about switches can point out a new rule not handled here.
        case MenuRule::Never:
            break;
    }
    return false;
}

// The menu must outlive RunMenu: a chosen action fires inside that call, so its command has
// finished before the unique_ptr deletes the menu and its actions.
void Show(TEditInput* input, MapChild* w, const std::vector<TMenuItem>& items, QPoint at) {
    std::unique_ptr<QMenu> menu = BuildEditMenu(w, items, *input);
    input->RunMenu(menu.get(), at);
}

// Runs a window command by its name.
template <void (MapChild::*Slot)()>
void Run(MapChild* w) {
    (w->*Slot)();
}

}  // namespace

// Built on the first call and shared afterwards, so the reference stays valid. The captions,
// trailing spaces included, are the source strings given to tr(); trimming one would part it from
// a translation stored under the old text.
const std::vector<TMenuItem>& SelectionMenuItems() {
    static const std::vector<TMenuItem> items{
        {"Группирование", "editcreatgrop", MenuRule::SelectionEmpty},
        {"Разгруппирование", "editnocreatgrop", MenuRule::Never},
        kSeparator,
        {"Замена знака", "editreplaceSign", MenuRule::Never},
        kSeparator,
        {"Перемещение ", "editmove", MenuRule::Never},
        {"Перемещение в точку", "editmovetoPoint", MenuRule::Never},
        {"Изменить направление цифрования", "editchangeroute", MenuRule::Never},
        kSeparator,
        {"Удаление ", "editdel", MenuRule::Never},
        kSeparator,
        {"Вырезка", "editcutobjs", MenuRule::ClipboardFilled},
        kSeparator,
        {"Копирование ", "editcopyobjs", MenuRule::ClipboardFilled},
        kSeparator,
        {"Вставка в точку", "editpasteobjspoint", MenuRule::ClipboardEmpty},
        // It copies the selection itself before pasting.
        {"Вставка(тиражирование)", "editpasteobjs", MenuRule::Never},
        {"Перенос в активный слой", "editduplicat", MenuRule::Never},
        kSeparator,
        {"Модификация ", "editmodif", MenuRule::Never},
        kSeparator,
        {"Справка ", "editsprav", MenuRule::Never},
        kSeparator,
        {"Отмена ", "editcansel", MenuRule::Never},
        kSeparator,
        {"Масштаб +", "editscalePlus", MenuRule::Never},
        {"Масштаб -", "editscaleMinus", MenuRule::Never},
        kSeparator,
        {"Сохранить шаблон", "editsaveScablon", MenuRule::Never},
        kSeparator,
        {"Выделение объектов одного типа", "editSelectObjOfOneType", MenuRule::Never},
    };
    return items;
}

// Several rows reuse slots of the selection menu under other captions: "editmove" reads
// "Перемещение группы" here yet runs the same command. The rules can differ too: "editpasteobjs"
// is greyed here on an empty clipboard, but stays enabled in the selection menu.
const std::vector<TMenuItem>& GroupMenuItems() {
    static const std::vector<TMenuItem> items{
        {"Показать группу", "visualObjGroup", MenuRule::Never},
        kSeparator,
        {"Вставка объекта в группу", "insObjInGroup", MenuRule::Never},
        kSeparator,
        {"Удаление объекта из группы", "delObjOfGroupObj", MenuRule::Never},
        kSeparator,
        {"Разгруппирование ", "editnocreatgrop", MenuRule::Never},
        kSeparator,
        {"Копирование ", "editcopyobjs", MenuRule::ClipboardFilled},
        {"Вырезание", "editcutobjs", MenuRule::ClipboardFilled},
        {"Вставка(тиражирование) ", "editpasteobjs", MenuRule::ClipboardEmpty},
        {"Вставка в точку", "editpasteobjspoint", MenuRule::ClipboardEmpty},
        kSeparator,
        {"Справка ", "editsprav", MenuRule::Never},
        kSeparator,
        {"Перемещение группы", "editmove", MenuRule::Never},
        kSeparator,
        {"Удаление группы", "editdel", MenuRule::Never},
        kSeparator,
        {"Отмена ", "editcansel", MenuRule::Never},
        kSeparator,
        {"Сохранить шаблон", "editsaveScablon", MenuRule::Never},
    };
    return items;
}

// No row depends on the selection or clipboard, so the whole menu is enabled whenever it opens.
const std::vector<TMenuItem>& PointMenuItems() {
    static const std::vector<TMenuItem> items{
        {"Вставить точку ", "insAct", MenuRule::Never},
        kSeparator,
        {"Удалить точку ", "delAct", MenuRule::Never},
        kSeparator,
        {"Продолжить модификацию ", "contAct", MenuRule::Never},
        kSeparator,
        {"Отменить модификацию ", "canselAct", MenuRule::Never},
        kSeparator,
        {"Закончить модификацию ", "endAct", MenuRule::Never},
    };
    return items;
}

// Reads the window and the input without changing them; a command runs only when its action is
// triggered. Rows keep the order of the table.
std::unique_ptr<QMenu> BuildEditMenu(MapChild* window, const std::vector<TMenuItem>& items, const TEditInput& input) {
    auto menu = std::make_unique<QMenu>();
    for (const TMenuItem& item : items) {
        if (!item.text) {
            menu->addSeparator();
            continue;
        }
        // The menu is made the parent because addAction() does not take ownership of an action
        // passed to it; this way the action is deleted together with the menu.
        auto* action = new QAction(MapChild::tr(item.text), menu.get());
        action->setEnabled(!Disabled(window, item.disabledWhen));
        const auto command = input.menuCommands.find(QString::fromLatin1(item.slot));
        // A slot name without an entry in menuCommands gives an item that is shown but not
        // connected to a command.
        if (command != input.menuCommands.end()) {
            // Copied so that the lambda holds its own function and does not depend on the map
            // entry or on this loop's locals.
            std::function<void(MapChild*)> run = command->second;
            // The window is the context object, so Qt drops the connection if the window is
            // destroyed and the captured pointer is not used after that.
            QObject::connect(action, &QAction::triggered, window, [window, run] { run(window); });
        }
        menu->addAction(action);
    }
    return menu;
}

// ---------------------------------------------------------------------------------------
// The menus of the edit input

TEditInput::TEditInput()
    : menuCommands{
          {"editcutobjs", Run<&MapChild::editcutobjs>},
          {"editcopyobjs", Run<&MapChild::editcopyobjs>},
          {"editpasteobjspoint", Run<&MapChild::editpasteobjspoint>},
          {"editpasteobjs", Run<&MapChild::editpasteobjs>},
          {"editdel", Run<&MapChild::editdel>},
          {"editduplicat", Run<&MapChild::editduplicat>},
          {"editmove", Run<&MapChild::editmove>},
          {"editmovetoPoint", Run<&MapChild::editmovetoPoint>},
          {"editSelectObjOfOneType", Run<&MapChild::editSelectObjOfOneType>},
          {"editchangeroute", Run<&MapChild::editchangeroute>},
          {"editscalePlus", Run<&MapChild::editscalePlus>},
          {"editscaleMinus", Run<&MapChild::editscaleMinus>},
          {"editsprav", Run<&MapChild::editsprav>},
          {"editmodif", Run<&MapChild::editmodif>},
          {"editcansel", Run<&MapChild::editcansel>},
          {"insAct", Run<&MapChild::insAct>},
          {"delAct", Run<&MapChild::delAct>},
          {"contAct", Run<&MapChild::contAct>},
          {"canselAct", Run<&MapChild::canselAct>},
          {"endAct", Run<&MapChild::endAct>},
          {"editcreatgrop", Run<&MapChild::editcreatgrop>},
          {"editnocreatgrop", Run<&MapChild::editnocreatgrop>},
          {"visualObjGroup", Run<&MapChild::visualObjGroup>},
          {"insObjInGroup", Run<&MapChild::insObjInGroup>},
          {"delObjOfGroupObj", Run<&MapChild::delObjOfGroupObj>},
          {"editsaveScablon", Run<&MapChild::editsaveScablon>},
          {"editreplaceSign", Run<&MapChild::editreplaceSign>},
      } {}

// Blocks in the menu's own event loop until it closes, and returns null when it is dismissed. Show
// can ignore the result because the triggered signal has already run the command.
QAction* TEditInput::RunMenu(QMenu* menu, QPoint globalPos) { return menu->exec(globalPos); }

// Opens at the point it is given, unlike the other two menus, which ask for the cursor position.
void TEditInput::ContextMenuEdit(MapChild* window, QPoint globalPos) {
    Show(this, window, SelectionMenuItems(), globalPos);
}

// The point passed in is ignored; the menu opens where the cursor is at the moment of the call, in
// global coordinates.
void TEditInput::ContextMenuGroupObj(MapChild* window, QPoint) {
    Show(this, window, GroupMenuItems(), QCursor::pos());
}

void TEditInput::ContextMenuPoint(MapChild* window, QPoint) {
    Show(this, window, PointMenuItems(), QCursor::pos());
}
