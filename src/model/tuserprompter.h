#pragma once
// The questions and boxes that workers below the window layer put to the user: file and
// folder choosers and message boxes. The program answers them with Qt dialogs
// (TDialogPrompter in model/ui, a widget library below every dialog that asks); tests
// answer from a script, so every operation that asks something runs headless. The layers
// that use it link no widgets.

#include <QString>
#include <QStringList>

#include <functional>

class TUserPrompter {
public:
    enum class Icon { Information, Warning, Critical, Question };

    virtual ~TUserPrompter() = default;

    // Choosers answer an empty name (or list) when the user cancels.
    virtual QString OpenFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QStringList OpenFileNames(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString SaveFileName(const QString& title, const QString& proposed, const QString& filter) = 0;
    virtual QString ExistingFolder(const QString& title, const QString& folder) = 0;

    // The files a command writes for a name its save chooser returns (the members of the
    // map set it makes of the name), as they lie on disk; none for a name the command
    // refuses, which it tells itself.
    using FilesOfName = std::function<QStringList(const QString& chosen)>;
    // A save chooser for such a command: what may be replaced is the files `filesOf` gives
    // for the name, not the name as typed (which may be no file of them, as "roads.shp" is
    // none of the set "roads.shp.s16"). Before a name is taken the user is asked about
    // those of them that exist, each named, and about nothing else; "Нет" leaves the
    // chooser open for another name where it can stay, else ends it. `agreed` takes the
    // files the user agreed to replace. This default asks after SaveFileName, which is
    // taken to have asked about the name it returns itself.
    virtual QString SaveFileNameOf(const QString& title, const QString& proposed, const QString& filter,
                                   const FilesOfName& filesOf, QStringList* agreed);

    // A modal box with an OK button.
    virtual void Message(Icon icon, const QString& title, const QString& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Ask(const QString& title, const QString& text) = 0;
    // A box with the given buttons in order: the index of the button pressed. Escape and
    // the window's close button answer escapeButton; with -1 there is none, and the box
    // closes only through one of its buttons. Without a box of its own a prompter asks
    // Yes/No: Yes is the first button, No the second.
    virtual int Choose(const QString& title, const QString& text, const QStringList& buttons,
                       int escapeButton = -1) {
        (void)buttons;
        (void)escapeButton;
        return Ask(title, text) ? 0 : 1;
    }
    // A line of text with a proposed value; false when cancelled.
    virtual bool InputText(const QString& title, const QString& label, QString& value) = 0;
    // One item of a list, the item `current` proposed; false when cancelled. Prompters
    // that show no list answer the proposed item.
    virtual bool ChooseItem(const QString& title, const QString& label, const QStringList& items, int current,
                            QString& choice) {
        (void)title;
        (void)label;
        choice = items.value(current);
        return true;
    }
};
