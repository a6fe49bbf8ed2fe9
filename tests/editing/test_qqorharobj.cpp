// The characteristics dialog: its rows in both modes, statuses and filters, the
// buttons and their messages, value edits (refusals included) and the result string.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "editing/qqorharobj.h"
#include "support/scriptedprompter.h"

namespace test_qqorharobj_cases {

namespace {

// InputText of "<empty>" accepts an empty text (the scripted prompter takes "" for
// a cancel).
class Prompter : public TScriptedPrompter {
public:
    // Takes the marker off the queue itself and still records the question in shown, so a case
    // sees the same trail of prompts as for any typed answer. Without the marker the queue is left
    // untouched for the base class.
    bool InputText(const QString& title, const QString& label, QString& value) override {
        if (!names.empty() && names.front() == "<empty>") {
            names.pop_front();
            shown.push_back({Icon::Question, title, label});
            value.clear();
            return true;
        }
        return TScriptedPrompter::InputText(title, label, value);
    }
    QStringList Warnings() const { return Texts(Icon::Warning); }
};

// The value type follows from the list alone: 'L' when values are given, 'S' when they are not, so
// a case cannot build a definition whose type and list disagree.
TPrizn Def(const char* code, const char* name, QMap<QString, QString> values = {}) {
    TPrizn p;
    p.code = code;
    p.name = name;
    p.valueType = values.isEmpty() ? QChar('S') : QChar('L');
    p.values = values;
    return p;
}

// Static because the dialog receives the address of this list, which has to outlive the dialogs
// built on it. Code 555 is left out on purpose: the cases use it as a code the classifier does not
// know.
const QVector<TPrizn>& Classifier() {
    static const QVector<TPrizn> list = {
        Def("4", "Height", {{"1", "one"}, {"2", "two"}}),
        Def("9", "Name"),
        Def("18", "Number"),
        Def("31", "Width"),
        Def("77", "Cover", {{"1", "asphalt"}, {"2", "gravel"}}),
    };
    return list;
}

// The prompter is declared before the dialog, so it is destroyed after it and the pointer given to
// SetPrompter stays valid for the dialog's whole life.
struct Dialog {
    Prompter prompter;
    std::unique_ptr<QQorHarObj> d;
    Dialog(QString required, QString possible, QString semantics, bool newObject) {
        d = std::make_unique<QQorHarObj>("10110000", '1', "Post", required, possible, &Classifier(), semantics,
                                         newObject);
        d->SetPrompter(&prompter);
    }
    // Rows are looked up by code because deleting and adding shift them. The first match wins when
    // a code occurs twice, and -1 means no row. The helpers below pass -1 on unchecked, so a case
    // must name a code that is in the table.
    int Row(const QString& code) const {
        for (int r = 0; r < d->RowCount(); ++r)
            if (d->Cell(r, QQorHarObj::kColCode) == code) return r;
        return -1;
    }
    // Walks the table by RowCount, so rows hidden by a filter are listed too.
    QStringList Codes() const {
        QStringList out;
        for (int r = 0; r < d->RowCount(); ++r) out << d->Cell(r, QQorHarObj::kColCode);
        return out;
    }
    QString Status(const QString& code) const { return d->Cell(Row(code), QQorHarObj::kColStatus); }
    // Calls the slot directly with the value cell, so the window need not be shown and no mouse
    // position has to be worked out.
    void DoubleClick(const QString& code) {
        d->on_tabWid_sem_itemDoubleClicked(W<QTableWidget>("tabWid_sem")->item(Row(code), QQorHarObj::kColValue));
    }
    void Select(const QString& code) { W<QTableWidget>("tabWid_sem")->selectRow(Row(code)); }
    template <class T>
    T* W(const char* name) const {
        // The name must match the widget's objectName. ASSERT_NE cannot be used in a function that
        // returns a value, so a wrong name is reported here and the null pointer goes on to the
        // caller.
        T* widget = d->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The string is read after the click because pressing OK is what brings the table's edits into
    // semString. It also accepts the dialog, so a case calls this last.
    QString Save() {
        W<QPushButton>("pushButton_Ok")->click();
        return d->semString;
    }
};

}  // namespace

// With both code lists empty the rows come from the semantics string alone. The "9:/" case has one
// row yet saves nothing, which shows that empty values are dropped on saving and not on loading.
TEST(QQorHarObj, ExistingObjectResult) {
    struct Case {
        const char* semantics;
        int rows;
        const char* result;
    } cases[] = {
        {"9:abc/18:2/", 2, "9:abc/18:2/"},  // numeric code order, not text order
        {"9:/", 1, ""},                     // a row with an empty value is left out
        {"9:a:b/", 1, "9:a/"},              // text after a second colon is ignored
        {"nocolon/9:x/", 1, "9:x/"},        // an item without a colon is dropped
        {"009:x/", 1, "9:x/"},              // leading zeros go with the numeric code
        {"9:a/9:b/", 1, "9:b/"},            // a later item replaces an earlier one
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        Dialog w("", "", c.semantics, false);
        EXPECT_EQ(w.d->RowCount(), c.rows) << c.semantics;
        EXPECT_EQ(w.Save(), c.result) << c.semantics;
        EXPECT_EQ(w.d->result(), QDialog::Accepted);
    }
}

TEST(QQorHarObj, Header) {
    Dialog w("", "", "9:x/", false);
    EXPECT_EQ(w.d->windowTitle(), "Характеристики объекта");
    EXPECT_EQ(w.W<QLineEdit>("lineEdit_KLKObj")->text(), "10110000");
    EXPECT_EQ(w.W<QLineEdit>("lineEdit_NameObj")->text(), "Post");
    EXPECT_EQ(w.W<QLineEdit>("lineEdit_CRLObj")->text(), "дискретный");
    // An existing object opens with all rows shown; a new one opens on the "possible" filter, as
    // NewObjectRows checks.
    EXPECT_TRUE(w.W<QRadioButton>("radioButAll")->isChecked());
    // Kinds '4' and '6' share one text, and '0' gets the text for an undefined kind.
    const struct {
        char kind;
        const char* text;
    } kinds[] = {{'1', "дискретный"}, {'2', "линейный"}, {'3', "площадной"}, {'4', "подпись"}, {'6', "подпись"},
                 {'C', "шаблон"}, {'U', "условно-линейный"}, {'W', "внутренний контур объекта"}, {'0', "не определен"}};
    for (const auto& k : kinds) EXPECT_EQ(QQorHarObj::KindText(k.kind), k.text) << k.kind;
    QTableWidget* t = w.W<QTableWidget>("tabWid_sem");
    // The hidden columns still hold data: Cell reads the value code and the status from them, and
    // most cases here depend on that.
    EXPECT_TRUE(t->isColumnHidden(QQorHarObj::kColValueCode));
    EXPECT_TRUE(t->isColumnHidden(QQorHarObj::kColStatus));
    EXPECT_EQ(t->horizontalHeaderItem(0)->text(), "Код");
    // No cell is edited in place.
    EXPECT_FALSE(t->item(0, QQorHarObj::kColValue)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(t->item(0, QQorHarObj::kColCode)->flags() & Qt::ItemIsEditable);
}

// In new-object mode the rows come from the two code lists and the passed semantics are not used:
// 9 gets a row but not the value "ignored". Code 555 gets no row because the classifier lacks it.
TEST(QQorHarObj, NewObjectRows) {
    // 77 is required but not possible, 555 required and unknown to the classifier.
    Dialog w("4:1,9,555", "31", "9:ignored/", true);
    EXPECT_TRUE(w.W<QRadioButton>("radioButPoss")->isChecked());
    EXPECT_EQ(w.Codes(), QStringList({"4", "9", "31"}));
    // "4:1" carries a value after the colon, which makes the row status 1 and fills it with code
    // 1, shown as "one". Plain "9" is required without a value and becomes status 3.
    EXPECT_EQ(w.Status("4"), "1");
    EXPECT_EQ(w.d->Cell(w.Row("4"), QQorHarObj::kColValue), "one");
    EXPECT_EQ(w.Status("9"), "3");
    EXPECT_EQ(w.Status("31"), "4");
    // Rows 9 and 31 have no value yet, so only the prefilled 4 reaches the result.
    EXPECT_EQ(w.Save(), "4:1/");

    // A required service code is status 2.
    Dialog s("18:5", "", "", true);
    // "18:5" has a value after the colon just like "4:1" above, yet it does not become status 1:
    // the service status takes precedence.
    EXPECT_EQ(s.Status("18"), "2");
}

// One row for each status from 1 to 6. Code 18 is in neither list and is still 2; 77 is in neither
// list but known to the classifier, giving 5; 555 is unknown to it, giving 6 and a placeholder
// name.
TEST(QQorHarObj, StatusesAndFilters) {
    Dialog w("4:1,9", "31", "4:1/9:x/18:3/31:y/77:2/555:w/", false);
    const struct {
        const char* code;
        const char* status;
        const char* name;
        const char* value;
    } rows[] = {{"4", "1", "Height", "one"}, {"9", "3", "Name", "x"},   {"18", "2", "Number", "3"},
                {"31", "4", "Width", "y"},   {"77", "5", "Cover", "gravel"}, {"555", "6", "Не определен", "w"}};
    ASSERT_EQ(w.d->RowCount(), 6);
    for (const auto& r : rows) {
        const int row = w.Row(r.code);
        // Stops here when a row is missing, since the reads below would otherwise be made with row
        // -1.
        ASSERT_GE(row, 0) << r.code;
        EXPECT_EQ(w.Status(r.code), r.status) << r.code;
        EXPECT_EQ(w.d->Cell(row, QQorHarObj::kColName), r.name) << r.code;
        EXPECT_EQ(w.d->Cell(row, QQorHarObj::kColValue), r.value) << r.code;
        EXPECT_FALSE(w.d->RowHidden(row)) << r.code;
    }

    // A filter hides the rows whose status is above its limit. With 3 the codes 4, 9 and 18 stay,
    // 4 adds 31, and 6 shows the whole table.
    const struct {
        QRadioButton* button;
        int maxShown;
    } filters[] = {{w.W<QRadioButton>("radioButImp"), 3}, {w.W<QRadioButton>("radioButPoss"), 4}, {w.W<QRadioButton>("radioButAll"), 6}};
    for (const auto& f : filters) {
        // setChecked emits toggled but not clicked, so the filter has to react to the change of
        // state and not just to a mouse click.
        f.button->setChecked(true);
        for (int row = 0; row < w.d->RowCount(); ++row)
            EXPECT_EQ(w.d->RowHidden(row), w.d->Cell(row, QQorHarObj::kColStatus).toInt() > f.maxShown)
                << f.button->text().toStdString() << " row " << row;
    }
}

// One dialog goes through the whole sequence and is saved at the very end, so a refused edit that
// left a trace would show up in the final string.
TEST(QQorHarObj, ValueEdits) {
    Dialog w("4:1,9", "31", "4:1/9:x/18:3/31:y/77:2/555:w/", false);

    // A free value.
    w.prompter.names = {"Lake"};
    w.DoubleClick("9");
    EXPECT_EQ(w.prompter.shown.back().title, "9 - Name");
    EXPECT_EQ(w.prompter.shown.back().text, "Введите значение:");
    EXPECT_EQ(w.d->Cell(w.Row("9"), QQorHarObj::kColValue), "Lake");

    // A value from the list: the name chosen, its code stored.
    w.prompter.names = {"asphalt"};
    w.DoubleClick("77");
    // The choice offers the value names, not their codes; the chosen "asphalt" then has to be
    // turned back into code 1 for the hidden column.
    EXPECT_EQ(w.prompter.lastItems, QStringList({"asphalt", "gravel"}));
    EXPECT_EQ(w.d->Cell(w.Row("77"), QQorHarObj::kColValue), "asphalt");
    EXPECT_EQ(w.d->Cell(w.Row("77"), QQorHarObj::kColValueCode), "1");

    // Refusals keep the value.
    struct Refusal {
        // The answer for 555 stays in the queue because the refusal comes before any question.
        // Assigning names anew in each round throws it away. In "x/98:5" the separators would make
        // the saved string read back as value x plus a second item with code 98.
        const char* code;
        const char* typed;
        QString message;
    } refusals[] = {
        {"18", "<empty>", "<18 - Number>\nХарактеристика содержит ПЛС.\nНе подлежит удалению!!!"},
        {"555", "never asked", "Указанная характеристика отсутствует в классификаторе"},
        {"31", "x/98:5", "Значение не может содержать знаки \"/\" и \":\""},
        {"31", "a:b", "Значение не может содержать знаки \"/\" и \":\""},
    };
    for (const Refusal& r : refusals) {
        // The value code is compared because it is what gets stored; the visible text could look
        // right while the code had changed.
        const QString before = w.d->Cell(w.Row(r.code), QQorHarObj::kColValueCode);
        w.prompter.names = {r.typed};
        // Emptied so that the last message checked below belongs to this refusal and not to an
        // earlier one.
        w.prompter.shown.clear();
        w.DoubleClick(r.code);
        ASSERT_FALSE(w.prompter.Warnings().isEmpty()) << r.code;
        EXPECT_EQ(w.prompter.Warnings().back(), r.message) << r.code;
        EXPECT_EQ(w.prompter.shown.back().title, "Внимание");
        EXPECT_EQ(w.d->Cell(w.Row(r.code), QQorHarObj::kColValueCode), before) << r.code;
    }
    w.prompter.names.clear();

    // A status 1 value emptied.
    Dialog f("9:abc", "", "9:abc/", false);
    // "9:abc" in the required list makes row 9 status 1, so emptying it is refused with another
    // message than the service code gets.
    f.prompter.names = {"<empty>"};
    f.DoubleClick("9");
    EXPECT_EQ(f.prompter.Warnings(),
              QStringList({"<9 - Name>\nХарактеристика влияет на вид объекта.\nНе подлежит удалению!!!"}));
    EXPECT_EQ(f.Save(), "9:abc/");

    // Cancelling the input changes nothing.
    Dialog c("", "", "9:x/", false);
    c.prompter.names = {""};
    c.DoubleClick("9");
    EXPECT_EQ(c.Save(), "9:x/");

    // Only 9 and 77 differ from the string the dialog was opened with: the two accepted edits.
    EXPECT_EQ(w.Save(), "4:1/9:Lake/18:3/31:y/77:1/555:w/");
}

TEST(QQorHarObj, DeleteButton) {
    Dialog w("4:1,9", "31", "4:1/18:3/31:y/555:w/", false);
    // Nothing is selected when the dialog opens, so the first press has no row to work on.
    w.W<QPushButton>("pushButton_DEL")->click();
    EXPECT_EQ(w.prompter.Warnings(), QStringList({"Нет выделенного элемента для удаления!"}));

    w.Select("4");
    w.W<QPushButton>("pushButton_DEL")->click();
    EXPECT_EQ(w.prompter.Warnings().back(), "<4 - Height>\nХарактеристика влияет на вид объекта.\nНе подлежит удалению!!!");
    EXPECT_GE(w.Row("4"), 0);

    // Code 18 can be removed with the button, although emptying its value by a double click is
    // refused in ValueEdits.
    for (const char* code : {"18", "555"}) {  // a service row and one the classifier lacks
        w.Select(code);
        w.W<QPushButton>("pushButton_DEL")->click();
        EXPECT_EQ(w.Row(code), -1) << code;
    }
    // The count stays at the two earlier warnings: neither deletion in the loop raised one.
    EXPECT_EQ(w.prompter.Warnings().size(), 2);
    EXPECT_EQ(w.Save(), "4:1/31:y/");
}

// A new object already has a row for each listed code, so there is nothing to offer until 31 is
// deleted.
TEST(QQorHarObj, AddButton) {
    Dialog w("4:1,9", "31", "", true);
    w.W<QPushButton>("pushButton_ADD")->click();
    EXPECT_EQ(w.prompter.Warnings(), QStringList({"Нет характеристик для добавления!"}));

    w.Select("31");
    w.W<QPushButton>("pushButton_DEL")->click();
    // The limit of this filter is 3 and the added row has status 4, so it would vanish if the
    // filter were applied again after adding.
    w.W<QRadioButton>("radioButImp")->setChecked(true);
    // Adding asks twice and takes both answers in order: first the choice, written as "code -
    // name", then the value.
    w.prompter.names = {"31 - Width", "7"};
    w.W<QPushButton>("pushButton_ADD")->click();
    EXPECT_EQ(w.prompter.lastItems, QStringList({"31 - Width"}));
    ASSERT_GE(w.Row("31"), 0);
    EXPECT_EQ(w.Status("31"), "4");
    EXPECT_FALSE(w.d->RowHidden(w.Row("31"))) << "added under \"Обязательные\", still shown";
    EXPECT_EQ(w.Save(), "4:1/31:7/");

    // Listed as required and as possible: offered again, added as possible.
    Dialog both("9", "9", "9:a/", false);
    both.prompter.names = {"9 - Name", "b"};
    both.W<QPushButton>("pushButton_ADD")->click();
    EXPECT_EQ(both.prompter.lastItems, QStringList({"9 - Name"}));
    // Loading merges repeated codes, adding does not: two rows with code 9 stand side by side and
    // both are saved. Row("9") would find just the first, hence the count.
    EXPECT_EQ(both.d->RowCount(), 2);
    EXPECT_EQ(both.Save(), "9:a/9:b/");

    // Unknown required codes are never offered; a cancelled choice adds nothing.
    Dialog unknown("555", "", "", true);
    unknown.W<QPushButton>("pushButton_ADD")->click();
    EXPECT_EQ(unknown.prompter.Warnings(), QStringList({"Нет характеристик для добавления!"}));
    Dialog cancel("", "31", "", false);
    cancel.prompter.names = {""};
    // The single queued answer cancels the choice, so the question for a value is not reached and
    // no row appears.
    cancel.W<QPushButton>("pushButton_ADD")->click();
    EXPECT_EQ(cancel.d->RowCount(), 0);
}

// Both ways out reject the dialog but leave different strings. The Cancel button writes the table
// as it stands, here without the deleted 18, while reject() leaves semString as it was on opening.
TEST(QQorHarObj, CancelAgainstClose) {
    Dialog cancelled("", "", "9:a/18:2/", false);
    cancelled.Select("18");
    cancelled.W<QPushButton>("pushButton_DEL")->click();
    cancelled.W<QPushButton>("pushButton_Cancel")->click();
    EXPECT_EQ(cancelled.d->result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.d->semString, "9:a/") << "the table as edited";

    Dialog closed("", "", "9:a/18:2/", false);
    closed.Select("18");
    closed.W<QPushButton>("pushButton_DEL")->click();
    closed.d->reject();  // the window's close button and Escape
    EXPECT_EQ(closed.d->semString, "9:a/18:2/");

    Dialog fresh("9", "", "9:a/", true);
    // The "9:a/" passed in is not handed back: a new object does not take over the given
    // semantics, even when nothing is saved.
    fresh.d->reject();
    EXPECT_EQ(fresh.d->semString, "") << "new-object mode starts empty";
}

}  // namespace test_qqorharobj_cases
