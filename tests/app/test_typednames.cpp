// A name typed without its extension in the program's real save dialog, beside a file of
// that name with the extension: the dialog asks about that file before anything is
// written, "Нет" keeps it byte for byte (the dialog stays, and is then cancelled), and
// "Да" lets the command write it. Driven from the main window's menus, the name typed
// into Qt's own dialog and Return pressed, as a user does.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>
#include <functional>
#include <map>
#include <memory>

#include "desk.h"
#include "documents/documentinput.h"
#include "mapwindow/qadminmaps.h"
#include "menuclicks.h"
#include "model/ui/tdialogprompter.h"
#include "support/typedfilenames.h"

namespace test_typednames_cases {

namespace {

using desk::Desk;
using namespace typednames;

using desk::FolderBytes;

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The desk with the program's own prompter: Qt's file dialogs and boxes, as the user
// has them.
struct RealDialogsDesk : Desk {
    RealDialogsDesk() {
        if (!w) return;
        w->SetPrompter(std::make_unique<TDialogPrompter>(w.get()));
        said = nullptr;
    }
    MapChild* OpenOwn(const QString& file) {
        if (!apptest::LoadMap(*w, file)) return nullptr;
        MapChild* child = w->activeMapChild();
        if (child) child->prompter = nullptr;
        QApplication::processEvents();
        return child;
    }
};

// The command from the menu where it has an entry there, else from its tool bar button.
bool Command(RealDialogsDesk& d, const char* action) {
    QAction* a = d.Act(action);
    if (!a) return false;
    if (apptest::ChooseFromMenu(d.w->ui.menuBar, a)) return true;
    for (QToolButton* button : apptest::ToolButtonsOf(*d.w, a))
        if (button->isVisible() && button->isEnabled()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    return false;
}

}  // namespace

TEST(TypedNames, ANameTypedWithoutItsExtensionIsAskedAboutBeforeItsFileIsReplaced) {
    struct Case {
        const char* name;
        const char* action;
        const char* typed;   // in the maps' folder
        const char* asked;   // the file the dialog's question names
        // Makes what the command needs and the user's file(s) it must not replace.
        std::function<void(RealDialogsDesk&, const QString& folder)> prepare;
    };
    const Case cases[] = {
        {"a new user map over a user map set", "CreateUserMapAct", "u2", "u2.ppc",
         [](RealDialogsDesk& d, const QString& folder) {
             ASSERT_NE(d.OpenOwn(d.rag), nullptr);
             fixtures::F20SSheetSpec old = fixtures::SampleSheet(apptest::Std(folder), "u2", 0, 0);
             old.Suffix = "pc";
             old.Title = "Old situation";
             fixtures::WriteF20SSheet(old);
         }},
        {"the program's settings over a profile", "saveAct", "prof", "prof.ini",
         [](RealDialogsDesk& d, const QString& folder) {
             ASSERT_NE(d.OpenOwn(d.sheet), nullptr);
             WriteFile(folder + "/prof.ini", "[Profile]\nmine=1\n");
         }},
        {"a legend over a legend", "saveGraphicReportAct", "leg", "leg.lgd",
         [](RealDialogsDesk& d, const QString& folder) {
             MapChild* child = d.OpenOwn(d.sheet);
             ASSERT_NE(child, nullptr);
             TDocumentInput::CreateTextItem(child, {10, 20}, QStringLiteral("подпись"), true);
             // The document's tool bar, shown as the user shows it: "Редактор объектов",
             // then its "Редактор  отчетного документа".
             ASSERT_TRUE(Command(d, "objectEditorAct"));
             ASSERT_TRUE(Command(d, "editItemsAct"));
             WriteFile(folder + "/leg.lgd", "the user's own legend");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool agree : {false, true}) {
            SCOPED_TRACE(agree ? "Да" : "Нет");
            RealDialogsDesk d;
            ASSERT_NE(d.w, nullptr);
            const QString folder = QFileInfo(d.rag).path();
            c.prepare(d, folder);
            if (::testing::Test::HasFatalFailure()) return;
            const auto before = FolderBytes(folder);
            const QString asked = QString::fromLatin1(c.asked);
            ASSERT_TRUE(before.count(asked));
            std::deque<Step> steps = {TypeName(folder + QLatin1Char('/') + QLatin1String(c.typed))};
            if (agree) {
                steps.push_back(PressButton(QStringLiteral("Да")));
            } else {
                steps.push_back(PressButton(QStringLiteral("Нет")));
                steps.push_back(CancelDialog());
            }
            TypedFileNames answers(steps);
            ASSERT_TRUE(Command(d, c.action));
            for (int i = 0; i < 20 && !answers.Done(); ++i) QApplication::processEvents();
            EXPECT_TRUE(answers.Done()) << answers.unexpected.join('|').toStdString();
            ASSERT_FALSE(answers.boxes.isEmpty()) << answers.unexpected.join('|').toStdString();
            EXPECT_TRUE(answers.boxes.front().contains(asked)) << answers.boxes.front().toStdString();
            const auto after = FolderBytes(folder);
            if (!agree) {
                EXPECT_TRUE(after == before) << "every file of the folder byte for byte";
                EXPECT_EQ(answers.unexpected, QStringList());
            } else {
                EXPECT_NE(after.at(asked), before.at(asked)) << "written once the user agreed";
            }
        }
    }
}

}  // namespace test_typednames_cases
