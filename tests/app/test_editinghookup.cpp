// Every map window the main window makes gets the edit set-up and the edit mouse.

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <memory>

#include "app/brevane.h"
#include "mapwindow/mapchild.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_editinghookup_cases {

TEST(EditingHookUp, NewMapWindowsRunTheEditSetUp) {
    TestApp();
    auto w = std::make_unique<Brevane>();
    w->show();
    MapChild* child = w->CreateMapChild();
    ASSERT_NE(child, nullptr);
    w->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(child->parentWidget()));
    TScriptedPrompter prompter;
    child->prompter = &prompter;

    // A picking mode takes view tool 3.
    QSignalSpy edit(child, &MapChild::changeEditMode);
    w->ui.ActionByName(QStringLiteral("modifPointAct"))->trigger();
    EXPECT_EQ(int(child->modeEditTask), 1);
    EXPECT_EQ(child->modeFun, ModeFun::PickObjects);

    // Intersection points need a relief matrix: refused with its text.
    edit.clear();
    w->ui.ActionByName(QStringLiteral("edmapPointInputAct"))->trigger();
    QList<int> modes;
    for (const auto& args : edit) modes << args.at(0).toInt();
    EXPECT_EQ(modes, (QList<int>{24, 0}));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QString::fromUtf8("Нет матрицы высот рельефа"));
    EXPECT_EQ(int(child->modeEditTask), 0);

    child->prompter = nullptr;
    w->mdiArea->closeAllSubWindows();
    w.reset();
}

}  // namespace test_editinghookup_cases
