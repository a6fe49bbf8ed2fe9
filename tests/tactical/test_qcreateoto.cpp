// The tactical object dialog offscreen: its state after a fill, the views, the search,
// choosing objects and the requests it sends.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

#include <memory>

#include "model/cp1251.h"
#include "model/tobjinfo.h"
#include "model/totomap.h"
#include "support/testapp.h"
#include "support/typing.h"
#include "tactical/otorequest.h"
#include "tactical/ui/qcreateoto.h"
#include "documents/ttextedit.h"
#include "tacticaltest.h"

namespace test_qcreateoto_cases {

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Gives each test a fresh dialog, the fixture store and a map of scale 1:100000. The dialog starts
// unfilled; a test that needs objects calls Fill first.
class CreateOtoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt requires the application object before any widget is constructed, so this has to come
        // before the dialog is made.
        TestApp();
        store = tactest::FixtureStore("dialog");
        ASSERT_NE(store, nullptr);
        map.Scale = 100000;
        dlg = std::make_unique<QCreateOTO>();
    }
    template <class W>
    W* Child(const char* name) {
        W* w = dlg->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Init answers 1 for a completed fill, -1 without a store and -3 without a palette. An ASSERT
    // inside a helper leaves only the helper, so the test itself runs on after a failed fill.
    void Fill() { ASSERT_EQ(dlg->Init(store.get(), &map), 1); }
    // Clicks the object of row r in the shown view.
    void Choose(int r) {
        // Both views show the same model, so the row means the same object in either; only the
        // slot differs. The slots are called directly, without a mouse event.
        if (Child<QRadioButton>("radioButtonSpis")->isChecked())
            dlg->on_listView_Obj_clicked(dlg->ShownModel()->index(r, 0));
        else
            dlg->on_tableView_Obj_clicked(dlg->ShownModel()->index(r, 0));
    }
    // Replaces a line edit's text as a user's typing does.
    void Type(const char* name, const QString& text) { testtyping::TypeOver(Child<QLineEdit>(name), text); }
    QStringList ShownCodes() {
        // Reads the code from the first column's item through kRoleCode and not from its text, so
        // it works the same for the icon list, the table and the search results.
        QStringList codes;
        for (int r = 0; r < dlg->ShownModel()->rowCount(); ++r)
            codes.append(dlg->ShownModel()->item(r)->data(kRoleCode).toString());
        return codes;
    }

    // The dialog is handed plain pointers to the store and the map. Members are destroyed in
    // reverse order, so declaring the dialog last makes it go first.
    std::unique_ptr<TResFStore> store;
    TOtoMap map;
    std::unique_ptr<QCreateOTO> dlg;
};

TEST_F(CreateOtoTest, BeforeTheFirstFillNothingIsShown) {
    const TObjInfo& info = dlg->ObjInfo();
    EXPECT_EQ(info.num, 0);
    EXPECT_EQ(info.lib, 11);
    EXPECT_EQ(info.scalable, 1);
    EXPECT_EQ(info.typesh, 1);
    EXPECT_EQ(info.weight, 50);
    EXPECT_EQ(info.textHeight, 40);
    // QSize(-1, -1) is the value of a default-constructed QSize: no preview size has been worked
    // out yet.
    EXPECT_EQ(dlg->PreviewSize(), QSize(-1, -1));
    EXPECT_EQ(dlg->ShownModel(), nullptr);
    EXPECT_EQ(dlg->windowTitle(), "QCreateOTO");
    EXPECT_EQ(Child<QComboBox>("comboBox_sposob")->count(), 7);
    EXPECT_EQ(Child<QComboBox>("comboBox_podp")->itemText(3), U("Снизу"));
    QSignalSpy sent(dlg.get(), &QCreateOTO::ReturnObjInfo);
    // An invalid index is all a click could deliver while no model exists. The slots, and the
    // typed search after them, have to return without choosing or sending anything.
    dlg->on_listView_Obj_clicked(QModelIndex());
    dlg->on_listView_Obj_doubleClicked(QModelIndex());
    Type("lineEdit_Kode", "101");
    EXPECT_EQ(dlg->ShownModel(), nullptr);
    EXPECT_EQ(sent.count(), 0);
}

TEST_F(CreateOtoTest, InitAnswersWithoutStoreAndWithoutPalette) {
    // Without a store Init stops before it writes any field, so the class line stays empty.
    EXPECT_EQ(dlg->Init(nullptr, &map), -1);
    EXPECT_TRUE(Child<QLineEdit>("lineEdit_klass")->text().isEmpty());

    auto noPalette = tactest::EmptyStore();
    // Copies everything a fill needs except the palette, so that -3 can only come from the missing
    // palette.
    noPalette->Add("TABLIBQOR", *store->Find("TABLIBQOR", "Plane_SpecUz"));
    noPalette->Add("TABLIBQOR", *store->Find("TABLIBQOR", "ObjQor TextFile"));
    EXPECT_EQ(dlg->Init(noPalette.get(), &map), -3);
    // This fill gets further than the one without a store: the class file name and the scale are
    // already written when the palette is found missing, while the layers and the object count are
    // not.
    EXPECT_EQ(Child<QLineEdit>("lineEdit_klass")->text(), "obj_qor.txt");
    EXPECT_EQ(Child<QLineEdit>("lineEdit_base_scale")->text(), "1:100000");
    EXPECT_EQ(dlg->LayerModel(), nullptr);
    EXPECT_TRUE(Child<QLineEdit>("lineEdit_obj_cou")->text().isEmpty());

    // A fill that worked is kept by a later one that finds no palette.
    Fill();
    // The failed call must leave the earlier models alone: the four layers and the count of 10 are
    // those of the fill before it.
    EXPECT_EQ(dlg->Init(noPalette.get(), &map), -3);
    EXPECT_EQ(dlg->LayerModel()->rowCount(), 4);
    EXPECT_EQ(Child<QLineEdit>("lineEdit_obj_cou")->text(), "10");
}

TEST_F(CreateOtoTest, StateAfterAFill) {
    Fill();
    EXPECT_EQ(Child<QTabWidget>("tabWidget")->currentWidget()->objectName(), "tab_2");
    QStandardItemModel* layers = dlg->LayerModel();
    ASSERT_EQ(layers->rowCount(), 4);
    EXPECT_EQ(layers->headerData(0, Qt::Horizontal).toString(), U("Название"));
    EXPECT_EQ(layers->headerData(1, Qt::Horizontal).toString(), U("Количество"));
    EXPECT_EQ(layers->item(0, 0)->text(), U("Свои войска"));
    EXPECT_EQ(layers->item(0, 0)->toolTip(), U("Свои войска"));
    // The counts are per layer, 4 for the first row, whereas lineEdit_obj_cou below counts the
    // objects of the whole table, 10.
    EXPECT_EQ(layers->item(0, 1)->text(), "4");
    EXPECT_EQ(layers->item(3, 1)->text(), "2");
    EXPECT_EQ(Child<QTableView>("tablePlane")->currentIndex().row(), 0);
    EXPECT_TRUE(Child<QRadioButton>("radioButtonSpis")->isChecked());
    EXPECT_FALSE(Child<QListView>("listView_Obj")->isHidden());
    EXPECT_TRUE(Child<QTableView>("tableView_Obj")->isHidden());
    EXPECT_EQ(Child<QListView>("listView_Obj")->model(), dlg->ShownModel());
    // The fill chooses the first object by itself, which is why the code and name fields below are
    // filled without a click.
    EXPECT_EQ(Child<QListView>("listView_Obj")->currentIndex().row(), 0);
    EXPECT_EQ(Child<QListView>("listView_Obj")->gridSize(), QSize(42, 42));
    ASSERT_EQ(dlg->ShownModel()->rowCount(), 4);
    // The icon, the grid cell and PreviewSize have to agree on 42 by 42, so that a picture exactly
    // fills its cell.
    EXPECT_EQ(dlg->ShownModel()->item(0)->data(Qt::DecorationRole).value<QImage>().size(), QSize(42, 42));
    EXPECT_EQ(dlg->PreviewSize(), QSize(42, 42));
    EXPECT_EQ(Child<QLineEdit>("lineEdit_Kode")->text(), "10110000");
    EXPECT_EQ(Child<QLineEdit>("lineEdit_Name")->text(), U("Командный пункт"));
    EXPECT_EQ(Child<QLineEdit>("lineEdit_plane_cou")->text(), "4");
    EXPECT_EQ(Child<QLineEdit>("lineEdit_obj_cou")->text(), "10");
    EXPECT_EQ(Child<QLineEdit>("lineEdit_cou_har")->text(), "10");
    EXPECT_FALSE(Child<QPushButton>("Button_OK_Podp")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("Button_OK")->isEnabled());

    // Another layer row.
    dlg->on_tablePlane_clicked(layers->index(1, 0));
    // Only the objects of the second layer remain, and its first one becomes the chosen object, so
    // the code field follows the layer change.
    EXPECT_EQ(ShownCodes(), QStringList({"10210000", "10220000"}));
    EXPECT_EQ(Child<QLineEdit>("lineEdit_Kode")->text(), "10210000");
}

TEST_F(CreateOtoTest, ListChoiceShowsTheTableView) {
    Fill();
    dlg->on_tablePlane_clicked(dlg->LayerModel()->index(2, 0));
    // A real click would also make the row current in the view. Calling the slot bypasses the
    // view, so the row is selected here before the views are switched.
    Child<QTableView>("tablePlane")->selectRow(2);
    Child<QRadioButton>("radioButtonTabl")->setChecked(true);
    EXPECT_TRUE(Child<QListView>("listView_Obj")->isHidden());
    EXPECT_FALSE(Child<QTableView>("tableView_Obj")->isHidden());
    QStandardItemModel* shown = dlg->ShownModel();
    ASSERT_EQ(Child<QTableView>("tableView_Obj")->model(), shown);
    ASSERT_EQ(shown->columnCount(), 3);
    EXPECT_EQ(shown->headerData(0, Qt::Horizontal).toString(), " Код    ");
    EXPECT_EQ(shown->headerData(1, Qt::Horizontal).toString(), U("Объект"));
    EXPECT_EQ(shown->item(0, 0)->text(), "10310000");
    EXPECT_EQ(shown->item(1, 1)->text(), U("Минное поле"));
    // The table's pictures are 75 wide, against 42 in the icon list, so switching views needs
    // other images and not just another view on the same ones.
    EXPECT_EQ(shown->item(0, 2)->data(Qt::DecorationRole).value<QImage>().size(), QSize(75, 42));
    EXPECT_EQ(Child<QTableView>("tableView_Obj")->currentIndex().row(), 0);
    // The name column is six times as wide as the code column; the test checks the ratio because
    // the width itself depends on the view's size.
    EXPECT_EQ(Child<QTableView>("tableView_Obj")->columnWidth(1), 6 * (Child<QTableView>("tableView_Obj")->columnWidth(0)));
}

TEST_F(CreateOtoTest, SearchByCodeAndNameAcrossLayers) {
    Fill();
    // The first layer is the current one and has no such code. Both hits lie in the second layer,
    // so the search goes through the whole table.
    Type("lineEdit_Kode", "102");
    EXPECT_EQ(ShownCodes(), QStringList({"10210000", "10220000"}));
    // The first hit is made current, yet the field keeps the typed "102" and does not change to
    // "10210000"; otherwise the user could not go on typing.
    EXPECT_EQ(Child<QLineEdit>("lineEdit_Kode")->text(), "102");
    EXPECT_EQ(Child<QListView>("listView_Obj")->currentIndex().row(), 0);

    // Typed in capitals, it still finds "Командный пункт", so the search by name ignores case.
    Type("lineEdit_Name", U("ПУНКТ"));
    EXPECT_EQ(ShownCodes(), QStringList({"10110000", "10210000"}));
    EXPECT_EQ(Child<QLineEdit>("lineEdit_Name")->text(), U("ПУНКТ"));
    // The code field got the code search's text back, not a search of its own.
    EXPECT_EQ(Child<QLineEdit>("lineEdit_Kode")->text(), "102");

    // An empty text matches every object, so all ten appear and not just the four of the current
    // layer.
    Type("lineEdit_Name", QString());
    EXPECT_EQ(ShownCodes().size(), 10);

    // In the table view the found items are the one-column icon items.
    Child<QRadioButton>("radioButtonTabl")->setChecked(true);
    Type("lineEdit_Kode", "4020");
    EXPECT_EQ(ShownCodes(), QStringList({"4020000000"}));
    EXPECT_EQ(dlg->ShownModel()->columnCount(), 1);
    EXPECT_EQ(Child<QTableView>("tableView_Obj")->model(), dlg->ShownModel());
    EXPECT_EQ(Child<QTableView>("tableView_Obj")->currentIndex().row(), 0);
}

TEST_F(CreateOtoTest, ChoosingAnObjectFillsTheRecordAndResetsTheMethod) {
    Fill();
    // Moves the method away from its first item before an object is chosen, so that the reset to 0
    // checked below is a real change.
    Child<QComboBox>("comboBox_sposob")->setCurrentIndex(2);  // "Круг"
    Choose(1);  // 101 10120000: line kind 12, sign 15, colour 2, localisation 3, shape 3
    EXPECT_EQ(Child<QComboBox>("comboBox_sposob")->currentIndex(), 0);
    const TObjInfo& info = dlg->ObjInfo();
    EXPECT_EQ(info.code, "10120000");
    // The line kind, sign number, colour and shape are taken from the object's row when it is
    // chosen, before any request is sent.
    EXPECT_EQ(info.lib, 12);
    EXPECT_EQ(info.num, 15);
    EXPECT_EQ(info.color, 2);
    EXPECT_EQ(info.local, 3);
    EXPECT_EQ(info.typesh, 3);
    EXPECT_EQ(info.detail, 0);
    EXPECT_EQ(info.semRequired, "9:");
    EXPECT_EQ(info.semPossible, "9");
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(Child<QLineEdit>("lineEdit_Kode")->text(), "10120000");
    EXPECT_EQ(Child<QLineEdit>("lineEdit_Name")->text(), U("Рубеж обороны"));
    // Choosing shows the name in its field but does not copy it into the record.
    EXPECT_EQ(info.name, "");  // the name goes with "Нанести знак"
}

TEST_F(CreateOtoTest, PlaceSignSendsTheMethodOfEveryItem) {
    Fill();
    QSignalSpy sent(dlg.get(), &QCreateOTO::ReturnObjInfo);
    QSignalSpy closed(dlg.get(), &QCreateOTO::MinCloseDlgOto);
    // The oper codes do not follow the order of the list: item 0 sends 3, item 1 sends 8 and item
    // 2 sends 6. Reordering the combo box would require the same change here.
    const int opers[] = {3, 8, 6, 7, 9, 10, 11};
    for (int i = 0; i < 7; ++i) {
        Child<QComboBox>("comboBox_sposob")->setCurrentIndex(i);
        // Alternating the box gives scalable 0, 1, 0 and so on, so each request has to read the
        // box afresh and cannot reuse the last value.
        Child<QCheckBox>("checkBox_scale")->setChecked(i % 2 == 1);
        dlg->on_Button_OK_clicked();
        EXPECT_EQ(dlg->ObjInfo().oper, opers[i]) << i;
        EXPECT_EQ(dlg->ObjInfo().scalable, i % 2) << i;
    }
    EXPECT_EQ(sent.count(), 7);
    EXPECT_EQ(closed.count(), 7);
    // The signal carries a pointer to the dialog's own record, not a copy. A receiver has to read
    // it while the signal is delivered, as the next request changes the same record.
    EXPECT_EQ(sent[0][0].value<const TObjInfo*>(), &dlg->ObjInfo());
}

// A window that cannot enter the chosen sign refuses the request while it is sent:
// "Нанести знак" then leaves the dock open; the next request closes it again.
TEST_F(CreateOtoTest, RefusedRequestKeepsTheDockOpen) {
    Fill();
    QSignalSpy closed(dlg.get(), &QCreateOTO::MinCloseDlgOto);
    bool refuse = true;
    // The connection is direct, so the function runs inside the emit. The refusal is therefore
    // known before on_Button_OK_clicked decides whether to ask for the dock to close.
    QObject::connect(dlg.get(), &QCreateOTO::ReturnObjInfo, dlg.get(), [&] {
        if (refuse) dlg->RefuseRequest();
    });
    dlg->on_Button_OK_clicked();
    EXPECT_EQ(closed.count(), 0);
    refuse = false;
    dlg->on_Button_OK_clicked();
    EXPECT_EQ(closed.count(), 1);
}

// Which drawing method and sign shape the map window has an input for.
TEST(SignInputRules, MethodAndShape) {
    // With method 3 the shape decides: 1 to 9 and 12 have an input, while 0, 13 and -1 have none.
    // The methods 1 and 6 to 11 are accepted with shape 0 or 13 as well, and method 0 is accepted
    // with shape 6 but not with 0.
    const struct {
        int oper, typesh;
        bool input;
    } cases[] = {
        {3, 0, false},  {3, 1, true},   {3, 2, true},  {3, 3, true},   {3, 4, true},   {3, 5, true},
        {3, 6, true},   {3, 7, true},   {3, 8, true},  {3, 9, true},   {3, 12, true},  {3, 13, false},
        {3, -1, false}, {8, 0, true},   {6, 0, true},  {7, 13, true},  {9, 0, true},   {10, 0, true},
        {11, 0, true},  {1, 5, true},   {0, 0, false}, {0, 6, true},   {2, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SignInputHasRule(c.oper, c.typesh), c.input) << c.oper << " " << c.typesh;
    // The name is passed with a space at either end, and the expected message has none inside the
    // quotation marks, so the refusal trims it.
    const QString why = SignInputRefusal(U(" Пункт связи "), "10150000", 3, 0);
    EXPECT_TRUE(why.startsWith(U("Знак «Пункт связи» (10150000) не может быть нанесен способом «Полилиния»")))
        << why.toStdString();
    EXPECT_TRUE(why.contains(U("тип знака 0"))) << why.toStdString();
}

// Every sign of the demo's table can be entered by the default method, "Полилиния",
// and its localisation is the one its shape makes: two-point signs 2, lines 3, areas 4,
// captions 5.
TEST_F(CreateOtoTest, EveryDemoSignHasAnInput) {
    Fill();
    // A fatal check, because with an empty table the loop below would pass without testing
    // anything.
    ASSERT_EQ(dlg->Catalog().Objects().size(), 10u);
    for (const TTacticalObjectRow& row : dlg->Catalog().Objects()) {
        EXPECT_TRUE(SignInputHasRule(3, row.typesh)) << row.code.toStdString();
        // Shapes other than 3, 4 and 5 keep this 2. The object 10120000, with shape 3, has to have
        // localisation 3.
        int local = 2;
        if (row.typesh == 3) local = 3;
        if (row.typesh == 4) local = 4;
        if (row.typesh == 5) local = 5;
        EXPECT_EQ(row.local, local) << row.code.toStdString();
    }
}

TEST_F(CreateOtoTest, PlaceSignWithEachLabelPlacement) {
    Fill();
    QSignalSpy sent(dlg.get(), &QCreateOTO::ReturnObjInfo);
    QSignalSpy closed(dlg.get(), &QCreateOTO::MinCloseDlgOto);
    QComboBox* podp = Child<QComboBox>("comboBox_podp");
    QPushButton* ok = Child<QPushButton>("Button_OK");
    QPushButton* okPodp = Child<QPushButton>("Button_OK_Podp");

    // "Справа" with abc: the object with its label in the editor's initial font.
    Choose(0);
    // Unlike typing, setText does not emit textEdited. The name is changed while the chosen object
    // stays 10110000, as the code checked below shows.
    Child<QLineEdit>("lineEdit_Name")->setText(U("КП-1"));
    Child<QLineEdit>("lineEdit_text")->setText("abc");
    podp->setCurrentIndex(kLabelRight);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(okPodp->isEnabled());
    dlg->on_Button_OK_clicked();
    // A reference to the live record, so every later check through it sees the state after the
    // latest request.
    const TObjInfo& info = dlg->ObjInfo();
    EXPECT_EQ(info.text, "abc");
    // No editor has been opened, so these are the initial label settings: Arial, size 18, weight
    // 50, upright, colour 0.
    EXPECT_EQ(info.family, "Arial");
    EXPECT_EQ(info.textHeight, 18);
    EXPECT_EQ(info.weight, 50);
    EXPECT_EQ(info.italic, 0);
    EXPECT_EQ(info.textColor, 0);
    EXPECT_EQ(info.oper, 3);
    EXPECT_EQ(info.code, "10110000");
    EXPECT_EQ(info.name, ToCp1251(U("КП-1")));
    EXPECT_EQ(closed.count(), 1);

    // "Нет подписи": the typed text is not sent, the earlier label fields stay.
    Child<QLineEdit>("lineEdit_text")->setText("xyz");
    podp->setCurrentIndex(kLabelNone);
    dlg->on_Button_OK_clicked();
    // The field now says "xyz", but without a placement the label part of the record is not
    // touched and still holds "abc" from the request before.
    EXPECT_EQ(info.text, "abc");
    EXPECT_EQ(info.typesh, 9);
    EXPECT_EQ(closed.count(), 2);

    // "Снизу" sends the text as "Справа" does.
    podp->setCurrentIndex(kLabelBelow);
    dlg->on_Button_OK_clicked();
    EXPECT_EQ(info.text, "xyz");
    EXPECT_EQ(closed.count(), 3);

    // "Произвольно" with a text: only "Нанести подпись", which sends a label alone.
    podp->setCurrentIndex(kLabelFree);
    EXPECT_FALSE(ok->isEnabled());
    // With a text present, "Произвольно" swaps the two buttons: the sign button goes off and the
    // label button comes on.
    EXPECT_TRUE(okPodp->isEnabled());
    dlg->on_Button_OK_Podp_clicked();
    // Sign number 0, shape 5 and method 1 together make the request for a label alone, whatever
    // object is chosen.
    EXPECT_EQ(info.num, 0);
    EXPECT_EQ(info.typesh, 5);
    EXPECT_EQ(info.oper, 1);
    EXPECT_EQ(info.box, 0);
    EXPECT_EQ(info.text, "xyz");
    EXPECT_EQ(sent.count(), 4);
    EXPECT_EQ(closed.count(), 4);

    // "Произвольно" chosen while the text was empty: "Нанести знак" sends the same label
    // request, and the dock stays open; without a text nothing is sent.
    podp->setCurrentIndex(kLabelNone);
    // The text is emptied before the placement is chosen, since the buttons depend on whether
    // there is a text at that moment: with "xyz" the sign button went off above, here it stays on.
    Child<QLineEdit>("lineEdit_text")->clear();
    podp->setCurrentIndex(kLabelFree);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(okPodp->isEnabled());
    dlg->on_Button_OK_clicked();
    EXPECT_EQ(sent.count(), 4);
    Child<QLineEdit>("lineEdit_text")->setText(U("Высота"));
    // Choosing 10120000 puts its sign 15 and shape 3 into the record. The label request then has
    // to overwrite them, which the checks for 0 and 5 below show.
    Choose(1);
    dlg->on_Button_OK_clicked();
    EXPECT_EQ(sent.count(), 5);
    // The request count rose to 5 while the close count stayed at 4: a label sent through the sign
    // button does not ask for the dock to close.
    EXPECT_EQ(closed.count(), 4);
    EXPECT_EQ(info.num, 0);
    EXPECT_EQ(info.typesh, 5);
    EXPECT_EQ(info.oper, 1);
    EXPECT_EQ(info.text, ToCp1251(U("Высота")));

    // "Нанести подпись" acts only with "Произвольно".
    podp->setCurrentIndex(kLabelRight);
    // The text is still there, so it is the placement alone that stops the request.
    dlg->on_Button_OK_Podp_clicked();
    EXPECT_EQ(sent.count(), 5);
}

TEST_F(CreateOtoTest, LabelColourFontAndEditor) {
    Fill();
    struct Case {
        const char* name;
        QColor colour;
        // Depends on the rows before it, as a colour that is not recognised keeps the last result.
        // Dark red follows blue and stays 9; placed after red it would stay 12. Rows cannot be
        // reordered without changing these numbers.
        int expected;
    } cases[] = {
        {"blue", QColor(0, 0, 255), 9},     {"dark red keeps blue", QColor(100, 0, 0), 9},
        {"red", QColor(255, 0, 0), 12},     {"magenta", QColor(255, 0, 255), 13},
        {"green keeps magenta", QColor(0, 255, 0), 0}, {"black", QColor(0, 0, 0), 0},
        {"dark blue keeps black", QColor(0, 0, 100), 0},
    };
    // Green has red 0 and blue 0: it counts as black.
    for (const Case& c : cases) {
        QTextCharFormat f;
        f.setForeground(c.colour);
        dlg->GetParamFont(f, "t");
        EXPECT_EQ(dlg->LabelColor(), c.expected) << c.name;
    }

    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Times New Roman")});
    // The record takes the whole part of the size: 12.7 becomes 12 and is not rounded up to 13.
    f.setFontPointSize(12.7);
    // Bold has to reach the record as 75, on the scale where the initial normal weight is 50,
    // whatever number the Qt enum uses.
    f.setFontWeight(QFont::Bold);
    f.setFontItalic(true);
    f.setForeground(QColor(0, 0, 255));
    dlg->GetParamFont(f, U("Рубеж"));
    EXPECT_EQ(Child<QLineEdit>("lineEdit_text")->text(), U("Рубеж"));
    // A placement is needed here, because with "Нет подписи" the request would leave the label
    // fields of the record as they were.
    Child<QComboBox>("comboBox_podp")->setCurrentIndex(kLabelRight);
    dlg->on_Button_OK_clicked();
    const TObjInfo& info = dlg->ObjInfo();
    EXPECT_EQ(info.family, "Times New Roman");
    EXPECT_EQ(info.textHeight, 12);
    EXPECT_EQ(info.weight, 75);
    EXPECT_EQ(info.italic, 1);
    EXPECT_EQ(info.textColor, 9);
    EXPECT_EQ(info.text, ToCp1251(U("Рубеж")));

    // The editor: made on the first click, the same one later, its text back on close.
    dlg->on_Button_Text_clicked();
    TTextEdit* editor = dlg->TextEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->size(), QSize(550, 150));
    EXPECT_EQ(editor->Editor()->toPlainText(), U("Рубеж"));
    editor->Editor()->setPlainText(U("Новый"));
    // Closing is what hands the text back: the line edit changes without any button. The editor is
    // only hidden, so the next click shows the same object again.
    editor->close();
    EXPECT_EQ(Child<QLineEdit>("lineEdit_text")->text(), U("Новый"));
    EXPECT_TRUE(editor->isHidden());
    dlg->on_Button_Text_clicked();
    EXPECT_EQ(dlg->TextEditor(), editor);
    editor->close();
    // A fill forgets it.
    Fill();
    EXPECT_EQ(dlg->TextEditor(), nullptr);
}

TEST_F(CreateOtoTest, DoubleClickPlacesTheSign) {
    Fill();
    QSignalSpy sent(dlg.get(), &QCreateOTO::ReturnObjInfo);
    QSignalSpy closed(dlg.get(), &QCreateOTO::MinCloseDlgOto);
    // No object is chosen beforehand. The double click does the whole sequence itself: it chooses
    // row 2, copies its name into the record, sends the request and asks for the dock to close.
    dlg->on_listView_Obj_doubleClicked(dlg->ShownModel()->index(2, 0));
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(dlg->ObjInfo().code, "10130000");
    EXPECT_EQ(dlg->ObjInfo().name, ToCp1251(U("Район сосредоточения")));
}

// A store whose tactical sign 1 has the bounds -60, -30, 60, 30 and whose table holds
// objects of sign numbers 1, -1 and 2 (beyond the library's one sign).
std::unique_ptr<TResFStore> FrameStore(const TResFStore& fixture) {
    auto s = tactest::EmptyStore();
    // The palette is borrowed from the fixture because Init answers -3 without one; the layer, the
    // objects and the library are made here.
    s->Add("PALITRA", *fixture.Find("PALITRA", "LogPal"));
    s->Add("TABLIBQOR", tactest::Resource("Plane_SpecUz", "$\n1:Знаки\n@", true));
    // The eighth column is the sign number: 1 for A1, -1 for A2, 2 for A3 and 0 for A4. The rest
    // of the row is the same apart from the code and name, so only the number can cause a
    // difference.
    s->Add("TABLIBQOR", tactest::Resource("ObjQor TextFile",
                                          "$\n1\tA1\t1\t9:\t9\t11\t0\t1\t2\t0\t10\tЗнак\n"
                                          "1\tA2\t1\t9:\t9\t11\t0\t-1\t2\t0\t10\tМинус\n"
                                          "1\tA3\t1\t9:\t9\t11\t0\t2\t2\t0\t10\tЗа концом\n"
                                          "1\tA4\t1\t9:\t9\t11\t0\t0\t2\t0\t10\tЗаголовок\n@",
                                          true));
    fixtures::SignLibraryWriter w;
    w.BeginSign(-60, -30, 60, 30);
    w.Line(1, 2, {-60, 0}, {60, 0});
    w.EndSign();
    s->Add("LIBQOR", tactest::Resource("SignQor LibFile", w.Bytes(), false));
    return s;
}

TEST_F(CreateOtoTest, SignFrameOnlyFromRealSignRecords) {
    auto frames = FrameStore(*store);
    ASSERT_EQ(dlg->Init(frames.get(), &map), 1);
    // Reads the record again on each call and copies the four numbers into a vector, which gtest
    // can compare and print as a whole.
    auto frameOf = [&] {
        const int16_t* f = dlg->ObjInfo().frame;
        return std::vector<int>{f[0], f[1], f[2], f[3]};
    };
    Choose(0);
    dlg->on_Button_OK_clicked();
    // The sign's bounds are divided by 6 and the vertical ones change sign: -60 gives -10, -30
    // gives 5, 60 gives 10 and 30 gives -5.
    EXPECT_EQ(frameOf(), (std::vector<int>{-10, 5, 10, -5}));
    // Sign numbers -1, 2 (past the count) and 0 (the header) read nothing: the frame stays.
    for (int r : {1, 2, 3}) {
        // The frame from sign 1 is still in the record and is not zero, so a number that was
        // wrongly read or a frame that was cleared would show up here.
        Choose(r);
        dlg->on_Button_OK_clicked();
        EXPECT_EQ(frameOf(), (std::vector<int>{-10, 5, 10, -5})) << r;
    }
    // Other library kinds never touch it.
    Fill();
    Choose(1);  // kind 12
    dlg->on_Button_OK_clicked();
    EXPECT_EQ(frameOf(), (std::vector<int>{-10, 5, 10, -5}));
    // The fixture's sign 1 (-30, -36, 30, 36).
    Choose(0);
    dlg->on_Button_OK_clicked();
    // The same rule with other bounds: -30 gives -5, -36 gives 6, 30 gives 5 and 36 gives -6. It
    // also shows that the frame can still change after the requests that left it alone.
    EXPECT_EQ(frameOf(), (std::vector<int>{-5, 6, 5, -6}));
}

}  // namespace

}  // namespace test_qcreateoto_cases
