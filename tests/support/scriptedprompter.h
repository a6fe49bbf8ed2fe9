#pragma once
// Answers TUserPrompter's questions from a script, in order, and records every box shown,
// so operations that ask the user run headless in tests. A question with no scripted
// answer left is answered as if cancelled.

#include <deque>
#include <functional>
#include <vector>

#include "model/tuserprompter.h"

class TScriptedPrompter : public TUserPrompter {
public:
    struct Shown {
        Icon icon;
        QString title;
        QString text;
    };

    // Answers for the choosers and InputText (an empty string means cancel), in order.
    std::deque<QString> names;
    // Answers for OpenFileNames, in order (an empty list means cancel).
    std::deque<QStringList> nameLists;
    // Answers for Ask, in order.
    std::deque<bool> answers;
    // Answers for Choose, by the index of the button pressed, in order; with none left
    // the chooser below answers, and without one Choose is answered as Ask is (Yes the
    // first button, No the second).
    std::deque<int> choices;
    // Answers Choose by what it asks (the text and the buttons) once `choices` is empty:
    // for questions whose order the test does not fix.
    std::function<int(const QString& text, const QStringList& buttons)> chooser;
    // What was shown or asked, in order: boxes, questions and chooser titles.
    std::vector<Shown> shown;

    QString OpenFileName(const QString& title, const QString&, const QString&) override { return NextName(title); }
    QStringList OpenFileNames(const QString& title, const QString&, const QString&) override
    {
        shown.push_back({Icon::Question, title, QString()});
        if (nameLists.empty())
            return {};
        QStringList list = nameLists.front();
        nameLists.pop_front();
        return list;
    }
    QString SaveFileName(const QString& title, const QString& proposed, const QString&) override
    {
        lastProposed = proposed;
        return NextName(title);
    }
    QString ExistingFolder(const QString& title, const QString&) override { return NextName(title); }
    void Message(Icon icon, const QString& title, const QString& text) override { shown.push_back({icon, title, text}); }
    bool Ask(const QString& title, const QString& text) override
    {
        shown.push_back({Icon::Question, title, text});
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int Choose(const QString& title, const QString& text, const QStringList& buttons, int escapeButton = -1) override
    {
        lastButtons = buttons;
        if (choices.empty() && chooser) {
            shown.push_back({Icon::Question, title, text});
            return chooser(text, buttons);
        }
        if (choices.empty())
            return TUserPrompter::Choose(title, text, buttons, escapeButton);
        shown.push_back({Icon::Question, title, text});
        const int choice = choices.front();
        choices.pop_front();
        return choice;
    }
    // The buttons of the last Choose.
    QStringList lastButtons;
    bool InputText(const QString& title, const QString& label, QString& value) override
    {
        shown.push_back({Icon::Question, title, label});
        if (names.empty() || names.front().isEmpty()) {
            if (!names.empty())
                names.pop_front();
            return false;
        }
        value = names.front();
        names.pop_front();
        return true;
    }

    // Answers ChooseItem from `names` like InputText (an empty string means cancel);
    // the items offered last are kept.
    bool ChooseItem(const QString& title, const QString& label, const QStringList& items, int, QString& choice) override
    {
        shown.push_back({Icon::Question, title, label});
        lastItems = items;
        if (names.empty() || names.front().isEmpty()) {
            if (!names.empty())
                names.pop_front();
            return false;
        }
        choice = names.front();
        names.pop_front();
        return true;
    }
    QStringList lastItems;

    // The name the last save chooser proposed.
    QString lastProposed;

    // Texts of the boxes shown with the given icon.
    QStringList Texts(Icon icon) const
    {
        QStringList out;
        for (const Shown& s : shown)
            if (s.icon == icon)
                out << s.text;
        return out;
    }

private:
    QString NextName(const QString& title)
    {
        shown.push_back({Icon::Question, title, QString()});
        if (names.empty())
            return {};
        QString name = names.front();
        names.pop_front();
        return name;
    }
};
