// The boxes of the map window's edit engine: the group question answers "Да" or "Нет",
// "Нет" being the default and the escape; the window's engine has them from the start.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "editengine/tmapeditor.h"
#include "mapwindow/editnotifier.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/mapwindowtest.h"

namespace test_editnotifier_cases {

namespace {

struct Seen {
    QStringList buttons;
    QString defaultText, title, text;
};

// Answers the next message box by pressing the button with that text (empty: Escape).
void AnswerNextBox(const QString& press, Seen* seen) {
    QTimer::singleShot(0, [press, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        seen->title = box->windowTitle();
        seen->text = box->text();
        for (QAbstractButton* b : box->buttons()) seen->buttons << b->text();
        if (box->defaultButton()) seen->defaultText = box->defaultButton()->text();
        if (press.isEmpty()) {
            box->escapeButton()->click();
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (b->text() == press) b->click();
    });
}

}  // namespace

TEST(EditNotifier, GroupQuestionAnswersYesOrNo) {
    const QString yes = QString::fromUtf8("Да"), no = QString::fromUtf8("Нет");
    struct Row {
        QString press;
        bool answer;
    } rows[] = {{yes, true}, {no, false}, {QString(), false}};
    for (const Row& r : rows) {
        MapEditNotifier notifier(nullptr);
        Seen seen;
        AnswerNextBox(r.press, &seen);
        EXPECT_EQ(notifier.Confirm(QString::fromUtf8("Удаление"), QString::fromUtf8("Объект в группе.Удалять всю группу?")),
                  r.answer)
            << r.press.toStdString();
        EXPECT_EQ(seen.title, QString::fromUtf8("Удаление"));
        EXPECT_TRUE(seen.buttons.contains(yes));
        EXPECT_TRUE(seen.buttons.contains(no));
        EXPECT_EQ(seen.defaultText, no);
    }
}

TEST(EditNotifier, WindowOwnsAnEngineWithItsBoxes) {
    mwtest::Window w;
    ASSERT_NE(w.view->editEngine, nullptr);
    EXPECT_NE(w.view->editNotifier, nullptr);
    EXPECT_EQ(w.view->editEngine->gripIndex, -1);
    w.view->ReloadOptions();
    EXPECT_DOUBLE_EQ(w.view->editEngine->FontHeight, 48);
}

}  // namespace test_editnotifier_cases
