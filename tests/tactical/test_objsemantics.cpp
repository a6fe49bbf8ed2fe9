// Edit code 25 on objects of a user map: the characteristics dialog gets the object
// type's lists, its result is written back, and item 19 sets the line style.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "editing/qqorharobj.h"
#include "model/cp1251.h"
#include "tacticalwindow.h"

namespace test_objsemantics_cases {

using namespace tactest;

namespace {

// Records are separated by an empty line, and the lines after a record's head are its values: item
// 19 has the values 3 and 4. The three records are what the dialog test counts as prizns.
const char* kPrizn =
    "9\tS\tName\n\n"
    "19\tL\tLine kind\n3\tdashed\n4\tdotted\n\n"
    "98\tN\tGroup\n";  // no closing empty line: the last record still counts
// All four lines share the code 10110000 and the kind 1. The first one supplies the dialog's
// lists; the others differ in their 19:n entry, and the one that matches the entered item 19
// supplies the sign number from its eighth column, 21, 22 or 0.
const char* kObjTypes =
    "Objects\n$\n"
    "101\t10110000\t1\t9\t9,19,98\t11\t0\t1\t2\t0\t10\tPost\n"
    "101\t10110000\t1\t19:3,9\t9\t11\t0\t21\t2\t0\t10\tPost dashed\n"
    "101\t10110000\t1\t19:4,9\t9\t11\t0\t22\t2\t0\t10\tPost dotted\n"
    "101\t10110000\t1\t19:5\t9\t11\t0\t0\t2\t0\t10\tPost without sign\n"
    "@\n";

// The dialog's arguments as the runner saw them.
struct Seen {
    // Counts runs of the dialog, so that 0 shows it was never opened.
    int runs = 0;
    QString name, required, possible, semantics;
    int prizns = 0;
};

// A tactical window whose user works with a small store holding just the two texts above, and
// whose dialog is answered by a function instead of a person.
struct SemanticsWindow : TacticalWindow {
    std::unique_ptr<TResFStore> own = EmptyStore();
    Seen seen;
    SemanticsWindow() {
        own->Add("SPRAV", Resource("PriznQor TextFile", kPrizn, true));
        own->Add("TABLIBQOR", Resource("ObjQor TextFile", kObjTypes, true));
        user->Store = own.get();
    }
    // The runner is set on the class, not on one dialog, and captures this window. Left in place,
    // it would be called by a later dialog after the window is gone.
    ~SemanticsWindow() { QQorHarObj::SetRunner({}); }

    // The user's part: accepted or not, with this result string.
    void Answer(bool accept, QString result) {
        QQorHarObj::SetRunner([this, accept, result](QQorHarObj& d) {
            ++seen.runs;
            seen.name = d.findChild<QLineEdit*>("lineEdit_NameObj")->text();
            seen.required = d.requiredText;
            seen.possible = d.possibleText;
            // Read before the answer overwrites semString below; in the other order the test would
            // see its own result instead of the object's text.
            seen.semantics = d.semString;
            // -1 marks a dialog that was given no list, as distinct from an empty one.
            seen.prizns = d.prizns ? d.prizns->size() : -1;
            // The result is stored even when the dialog is refused, so the cancel case shows that
            // the editor looks at the return code and not at the text.
            d.semString = result;
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }
    std::string Sem(TOtoObj* obj) {
        std::string s;
        obj->ReadSem(s);
        // Keeps the text up to and including the last slash: "9:Old/xx" becomes "9:Old/". Without
        // a slash find_last_of returns npos, npos + 1 wraps to 0 and the result is empty.
        return s.substr(0, s.find_last_of('/') + 1);
    }
    // Puts the view in the state the edit starts from: the mode of edit code 25 and a clone as the
    // current object, which the view owns. The edit itself gets the original, and that is the
    // object the tests check.
    void Run(TOtoObj* obj) {
        view->modeEditTask = ModeEditTask::ChangeSemObj;
        view->currentObj.reset(obj->Clone());
        view->EditObjSemantics(obj);
    }
};

}  // namespace

TEST(EditObjSemantics, DialogGetsTheObjectTypesLists) {
    SemanticsWindow w;
    ASSERT_NE(w.user, nullptr);
    TOtoObj* obj = w.AddObject("10110000", '1', "9:Old/98:2/");
    w.Answer(true, "9:New/");
    w.Run(obj);
    EXPECT_EQ(w.seen.runs, 1);
    EXPECT_EQ(w.seen.name, "Post");
    EXPECT_EQ(w.seen.required, "9");
    EXPECT_EQ(w.seen.possible, "9,19,98");
    EXPECT_EQ(w.seen.semantics, "9:Old/98:2/");
    EXPECT_EQ(w.seen.prizns, 3);
    EXPECT_EQ(w.Sem(obj), "9:New/");
    EXPECT_EQ(w.view->modeEditTask, ModeEditTask::NoEdit);
    // A completed edit ends the mode and also releases the clone made by Run.
    EXPECT_EQ(w.view->currentObj, nullptr);

    // Another kind: no line matches; the font name stands for the name.
    TOtoObj* line = w.AddObject("10110000", '2', "9:x/");
    line->FontName = Cp1251("Шрифт");
    w.Run(line);
    EXPECT_EQ(w.seen.name, "Шрифт");
    EXPECT_EQ(w.seen.required, "");
    EXPECT_EQ(w.seen.possible, "");
}

TEST(EditObjSemantics, Results) {
    struct Case {
        const char* name;
        const char* before;
        bool accept;
        const char* result;
        const char* after;
        // ShadeIndex gets a value derived from item 19, not the number itself: 3 gives 10, 4 gives
        // 5, 5 gives 11, and text that is no number gives 0. Results without item 19 leave it at
        // 99.
        int shade;  // 99: untouched
        int sign;   // 7: untouched
    } cases[] = {
        {"cancel writes nothing", "9:Old/", false, "9:New/", "9:Old/", 99, 7},
        {"two characters keep the old text", "9:Old/", true, "9:", "9:Old/", 99, 7},
        {"item 19 = 4 sets byte 5 and the sign", "9:Old/", true, "9:Old/19:4/", "9:Old/19:4/", 5, 22},
        {"item 19 as the first item", "9:Old/", true, "19:4/9:Old/", "19:4/9:Old/", 5, 22},
        {"item 19 = 3", "9:Old/", true, "19:3/", "19:3/", 10, 21},
        {"sign number 0 is not taken", "9:Old/", true, "19:5/", "19:5/", 11, 7},
        {"item 19 not a number", "9:Old/", true, "19:x/", "19:x/", 0, 7},
        {"a tail after the last item is dropped", "9:Old/xx", true, "", "9:Old/", 99, 7},
    };
    for (const Case& c : cases) {
        SemanticsWindow w;
        TOtoObj* obj = w.AddObject("10110000", '1', c.before);
        // The sign 7 and the shade 99 below are values no case would produce, so finding them
        // afterwards means the field was not written.
        obj->Style.SignNumber = 7;
        obj->Style.ShadeIndex = 99;
        w.Answer(c.accept, c.result);
        w.Run(obj);
        EXPECT_EQ(w.Sem(obj), c.after) << c.name;
        EXPECT_EQ(obj->Style.ShadeIndex, c.shade) << c.name;
        EXPECT_EQ(obj->Style.SignNumber, c.sign) << c.name;
        EXPECT_EQ(w.view->modeEditTask, ModeEditTask::NoEdit) << c.name;
    }
}

TEST(EditObjSemantics, MissingPiecesEndSilently) {
    SemanticsWindow w;
    TOtoObj* obj = w.AddObject("10110000", '1', "9:Old/");
    w.Answer(true, "9:New/");
    // An object outside any layer, and a store without the object-types text.
    TOtoObj loose;
    w.Run(&loose);
    auto bare = EmptyStore();
    bare->Add("SPRAV", Resource("PriznQor TextFile", kPrizn, true));
    // This store has the list of items but lacks the object types, so the second run fails for
    // that reason alone.
    w.user->Store = bare.get();
    w.Run(obj);
    EXPECT_EQ(w.seen.runs, 0);
    // The mode was set by Run, and an edit that ends early does not reset it, unlike a completed
    // or cancelled one.
    EXPECT_EQ(w.view->modeEditTask, ModeEditTask::ChangeSemObj) << "edit code 25 stays";
    EXPECT_EQ(w.Sem(obj), "9:Old/");
    // The local store is destroyed before the window, because it was declared later. Putting the
    // old pointer back keeps the window from being torn down with a dangling one.
    w.user->Store = w.own.get();
}

}  // namespace test_objsemantics_cases
