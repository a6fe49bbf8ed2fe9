// The context menus of the right button: which menu a press shows, its items in order
// with their separators and enable rules, and the command each item runs.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "editing/editmenus.h"
#include "editing/editwindow.h"
#include "mapwindow/qadminmaps.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_editmenus_cases {

namespace {

using edtest::EditWindow;

// Records every menu shown (items as texts, "—" a separator, "!" in front of a disabled
// item) and chooses the item named by `choose`, if any.
class MenuInput : public TEditInput {
public:
    // Takes the place of showing the menu on screen: it reads the finished menu, runs the chosen
    // action and returns at once, so RightPress comes back with the command already carried out.
    QAction* RunMenu(QMenu* menu, QPoint) override {
        QStringList items;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) {
                items << QString::fromUtf8("—");
                // A separator has an empty text, so without this skip it would match an empty
                // choose and be triggered as if it were an item.
                continue;
            }
            items << (a->isEnabled() ? QString() : QStringLiteral("!")) + a->text();
            // A disabled item is not chosen even when its text matches, so a test that names one
            // gets no command, just as a user would.
            if (a->text() == choose && a->isEnabled()) chosen = a;
            EXPECT_EQ(a->parent(), menu) << "the menu owns its actions";
        }
        // A menu without a parent is not freed together with the window; its lifetime is in the
        // hands of the code that built it.
        EXPECT_EQ(menu->parent(), nullptr);
        // Recorded before the trigger, so the list is complete whatever the command then does to
        // the window.
        shown << items;
        // trigger() emits the same signal as a click, so the connection between item and command
        // is tested too.
        if (chosen) chosen->trigger();
        return chosen;
    }
    // One list per menu shown, the newest last; an empty outer list means that no menu came up.
    QList<QStringList> shown;
    // Compared with the whole item text, trailing spaces included. Left empty, it matches no item
    // and the menu closes without a choice.
    QString choose;
};

QStringList Utf8(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) out << QString::fromUtf8(t);
    return out;
}

// The menus as the user sees them, every item enabled.
const QStringList& SelectionMenu() {
    // The trailing spaces are part of the texts and differ between items: "Перемещение " has one,
    // "Вырезка" has none. The list is static so that the test tables can keep its address.
    static const QStringList menu = Utf8({"Группирование",
                                          "Разгруппирование",
                                          "—",
                                          "Замена знака",
                                          "—",
                                          "Перемещение ",
                                          "Перемещение в точку",
                                          "Изменить направление цифрования",
                                          "—",
                                          "Удаление ",
                                          "—",
                                          "Вырезка",
                                          "—",
                                          "Копирование ",
                                          "—",
                                          "Вставка в точку",
                                          "Вставка(тиражирование)",
                                          "Перенос в активный слой",
                                          "—",
                                          "Модификация ",
                                          "—",
                                          "Справка ",
                                          "—",
                                          "Отмена ",
                                          "—",
                                          "Масштаб +",
                                          "Масштаб -",
                                          "—",
                                          "Сохранить шаблон",
                                          "—",
                                          "Выделение объектов одного типа"});
    return menu;
}
const QStringList& GroupMenu() {
    // Some commands are worded differently here than in the selection menu: "Вырезание" for
    // "Вырезка", and "Разгруппирование " with a trailing space. Texts cannot be carried over from
    // one list to the other.
    static const QStringList menu = Utf8({"Показать группу",
                                          "—",
                                          "Вставка объекта в группу",
                                          "—",
                                          "Удаление объекта из группы",
                                          "—",
                                          "Разгруппирование ",
                                          "—",
                                          "Копирование ",
                                          "Вырезание",
                                          "Вставка(тиражирование) ",
                                          "Вставка в точку",
                                          "—",
                                          "Справка ",
                                          "—",
                                          "Перемещение группы",
                                          "—",
                                          "Удаление группы",
                                          "—",
                                          "Отмена ",
                                          "—",
                                          "Сохранить шаблон"});
    return menu;
}
const QStringList& PointMenu() {
    static const QStringList menu =
        Utf8({"Вставить точку ", "—", "Удалить точку ", "—", "Продолжить модификацию ", "—",
              "Отменить модификацию ", "—", "Закончить модификацию "});
    return menu;
}

QStringList WithDisabled(const QStringList& menu, const QStringList& disabled) {
    // Adds the "!" that RunMenu writes before a disabled item. A text in disabled that is not in
    // the menu is silently ignored, so the spelling and spaces must match exactly.
    QStringList out;
    for (const QString& item : menu) out << (disabled.contains(item) ? "!" + item : item);
    return out;
}

TEST(EditMenus, ItemsOrderSeparatorsAndEnableRules) {
    struct Row {
        const char* name;
        int current;
        bool selection;
        bool clipboard;
        const QStringList* menu;
        // A held clipboard enables pasting into a point but disables cut and copy. With an empty
        // one, the group menu disables both paste items, while the selection menu keeps
        // "Вставка(тиражирование)" enabled. Grouping needs a selection besides the current object.
        QStringList disabled;
    } rows[] = {
        {"ungrouped, nothing held", 14, false, false, &SelectionMenu(),
         Utf8({"Группирование", "Вставка в точку"})},
        {"ungrouped, selection", 14, true, false, &SelectionMenu(), Utf8({"Вставка в точку"})},
        {"ungrouped, clipboard", 14, true, true, &SelectionMenu(), Utf8({"Вырезка", "Копирование "})},
        {"group head, nothing held", 11, false, false, &GroupMenu(),
         Utf8({"Вставка(тиражирование) ", "Вставка в точку"})},
        {"group member, clipboard", 12, false, true, &GroupMenu(), Utf8({"Копирование ", "Вырезание"})},
    };
    for (const Row& r : rows) {
        // Declared before the window, so it is destroyed after it: the window holds the address of
        // input for as long as it lives.
        MenuInput input;
        EditWindow w;
        w.v().SetEditInput(&input);
        w.SetCurrent(r.current);
        // Object 16 is not the current object 14, so the selection holds something beyond the
        // current object.
        if (r.selection) w.v().selectedObjs.append(w.LiveObj(16)->Clone());
        // The clipboard entry refers to the live object through a TObjRef, whereas the selection
        // holds a clone.
        if (r.clipboard) w.Engine().clipboard.push_back({TObjRef::Of(w.LiveObj(16)), 1});
        // The press falls on the same spot in every row, so the different menus come from the
        // current object and not from the position.
        w.RightPress(w.At(9500, 9500));
        // Stops the test before index 0 is read if no menu came up, and also rejects a second menu
        // from the same press.
        ASSERT_EQ(input.shown.size(), 1) << r.name;
        EXPECT_EQ(input.shown[0], WithDisabled(*r.menu, r.disabled)) << r.name;
    }
}

TEST(EditMenus, WhenAMenuIsShown) {
    struct Row {
        const char* name;
        ModeEditTask mode;
        bool current;
        bool selection;
        const QStringList* menu;  // null: none
    } rows[] = {
        {"no current object", ModeEditTask::NoEdit, false, true, nullptr},
        {"code 1 with a selection", ModeEditTask::ModifPoint, false, true, &PointMenu()},
        {"code 1 without a selection", ModeEditTask::ModifPoint, true, false, nullptr},
        {"code 2", ModeEditTask::MoveTurnObj, true, true, nullptr},
        {"code 28", ModeEditTask::PasteObjPoint, true, false, nullptr},
    };
    for (const Row& r : rows) {
        MenuInput input;
        EditWindow w;
        w.v().SetEditInput(&input);
        if (r.current) w.SetCurrent(14);
        if (r.selection) w.v().selectedObjs.append(w.LiveObj(14)->Clone());
        // Assigned directly, so the press meets just the state the row describes, without the
        // set-up that setEditMode would run.
        w.v().modeEditTask = r.mode;
        // Step 2 is where a pick in ModifPoint leaves the window, so the code 1 rows look like an
        // edit under way.
        w.v().editStep = 2;
        w.RightPress(w.At(9500, 9500));
        if (!r.menu) {
            EXPECT_TRUE(input.shown.isEmpty()) << r.name;
        } else {
            ASSERT_EQ(input.shown.size(), 1) << r.name;
            EXPECT_EQ(input.shown[0], *r.menu) << r.name;
        }
        // Holds for the first row alone: the right press shows no menu there but still has an
        // effect, as it empties the selection.
        if (r.mode == ModeEditTask::NoEdit && !r.current)
            EXPECT_TRUE(w.v().selectedObjs.isEmpty()) << "a selection without a current object is dropped";
    }
}

TEST(EditMenus, EveryItemReachesItsCommand) {
    // The lookup below uses at(), which throws for an unknown text, so an item added to any of the
    // three menus needs an entry here. Texts that differ by a trailing space are separate keys,
    // and several may lead to one command: both "Вырезка" and "Вырезание" run editcutobjs.
    const std::map<QString, const char*> commandOf{
        {"Группирование", "editcreatgrop"},
        {"Разгруппирование", "editnocreatgrop"},
        {"Замена знака", "editreplaceSign"},
        {"Перемещение ", "editmove"},
        {"Перемещение в точку", "editmovetoPoint"},
        {"Изменить направление цифрования", "editchangeroute"},
        {"Удаление ", "editdel"},
        {"Вырезка", "editcutobjs"},
        {"Копирование ", "editcopyobjs"},
        {"Вставка в точку", "editpasteobjspoint"},
        {"Вставка(тиражирование)", "editpasteobjs"},
        {"Перенос в активный слой", "editduplicat"},
        {"Модификация ", "editmodif"},
        {"Справка ", "editsprav"},
        {"Отмена ", "editcansel"},
        {"Масштаб +", "editscalePlus"},
        {"Масштаб -", "editscaleMinus"},
        {"Сохранить шаблон", "editsaveScablon"},
        {"Выделение объектов одного типа", "editSelectObjOfOneType"},
        {"Показать группу", "visualObjGroup"},
        {"Вставка объекта в группу", "insObjInGroup"},
        {"Удаление объекта из группы", "delObjOfGroupObj"},
        {"Разгруппирование ", "editnocreatgrop"},
        {"Вырезание", "editcutobjs"},
        {"Вставка(тиражирование) ", "editpasteobjs"},
        {"Перемещение группы", "editmove"},
        {"Удаление группы", "editdel"},
        {"Вставить точку ", "insAct"},
        {"Удалить точку ", "delAct"},
        {"Продолжить модификацию ", "contAct"},
        {"Отменить модификацию ", "canselAct"},
        {"Закончить модификацию ", "endAct"},
    };
    MenuInput input;
    EditWindow w;
    QStringList ran;
    for (const auto& [text, slot] : commandOf) {
        const QString name = QString::fromLatin1(slot);
        // The handler replaces the command and just notes its name, so the objects stay unchanged
        // from item to item. name is captured by value because it ends with the loop round; ran is
        // captured by reference so that all handlers write to one list.
        input.menuCommands[name] = [&ran, name](MapChild*) { ran << name; };
    }
    w.v().SetEditInput(&input);
    // The current object and the mode together bring up the wanted menu: 14 the selection menu, 11
    // the group menu, and 14 in ModifPoint the point menu.
    struct Menu {
        const QStringList* items;
        int current;
        ModeEditTask mode;
    } menus[] = {{&SelectionMenu(), 14, ModeEditTask::NoEdit},
                 {&GroupMenu(), 11, ModeEditTask::NoEdit},
                 {&PointMenu(), 14, ModeEditTask::ModifPoint}};
    for (const Menu& m : menus) {
        for (const QString& item : *m.items) {
            if (item == QString::fromUtf8("—")) continue;
            // Emptied for each item, so that a command noted earlier cannot pass for this one.
            ran.clear();
            w.v().ClearSelection();
            w.Engine().clipboard.clear();
            // Items disabled with an empty clipboard or selection are chosen with both held.
            w.v().selectedObjs.append(w.LiveObj(14)->Clone());
            // The clipboard is filled for paste items alone, because holding it disables cut and
            // copy. "Вставить точку " does not start with "Вставка", so it runs with an empty
            // clipboard.
            if (item.startsWith(QString::fromUtf8("Вставка")))
                w.Engine().clipboard.push_back({TObjRef::Of(w.LiveObj(14)), 1});
            w.SetCurrent(m.current);
            w.v().modeEditTask = m.mode;
            w.v().editStep = 2;
            input.choose = item;
            w.RightPress(w.At(9500, 9500));
            // Comparing the whole list proves that the command ran once and that no other ran with
            // it.
            EXPECT_EQ(ran, QStringList{QString::fromLatin1(commandOf.at(item))}) << item.toStdString();
        }
    }
}

// The program's own commands behind the items.
TEST(EditMenus, ItemsRunTheWindowsCommands) {
    // menuCommands is left empty in this test, so the items reach the window's real commands and
    // their effects can be checked.
    MenuInput input;
    EditWindow w;
    w.v().SetEditInput(&input);

    w.SetCurrent(14);
    input.choose = QString::fromUtf8("Копирование ");
    w.RightPress(w.At(9500, 9500));
    ASSERT_EQ(w.Engine().clipboard.size(), 1u);
    EXPECT_EQ(w.Engine().clipboard[0].source.number, 14);

    // Object 14 is still current after the copy, so the same menu opens again. Cancel then empties
    // both the clipboard and the current object.
    input.choose = QString::fromUtf8("Отмена ");
    w.RightPress(w.At(9500, 9500));
    EXPECT_TRUE(w.Engine().clipboard.empty());
    EXPECT_EQ(w.v().currentObj, nullptr);

    // The cancel left no current object, and without one no menu would open, so one is set again
    // here.
    w.SetCurrent(16);
    input.choose = QString::fromUtf8("Удаление ");
    w.RightPress(w.At(9500, 9500));
    EXPECT_FALSE(w.Live(16));
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::NoEdit);

    // Deleting 16 did not touch 14, which can therefore be edited next.
    w.SetCurrent(14);
    input.choose = QString::fromUtf8("Модификация ");
    w.RightPress(w.At(9500, 9500));
    // The new mode decides what the following right press shows: the point menu instead of the
    // selection menu.
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::ModifPoint);
    input.choose = QString::fromUtf8("Удалить точку ");
    w.RightPress(w.At(9500, 9500));
    EXPECT_EQ(input.shown.last(), PointMenu());
    // Choosing to delete a point removes nothing yet; it moves from step 2 to step 3 and prompts
    // for the point.
    EXPECT_EQ(w.v().editStep, 3);
    EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Удалите точку "));

    // A menu closed without a choice changes nothing.
    input.choose.clear();
    w.RightPress(w.At(9500, 9500));
    EXPECT_EQ(w.v().editStep, 3);
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::ModifPoint);
}

}  // namespace

}  // namespace test_editmenus_cases
