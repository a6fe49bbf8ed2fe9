// The two dialogs of the Shapefile import on the offscreen platform: their controls
// after preparation and what their buttons leave in the converter. Nothing is executed
// modally; every box goes to the scripted prompter.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "import/shape/shp_f20s.h"
#include "import/shape/widgets/shp_input_data.h"
#include "import/shape/widgets/shp_settings.h"
#include "shapetestsupport.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_dialogs_cases {

using Icon = TUserPrompter::Icon;

namespace {

// One line feature with two properties, so the layer has two attributes and counts as a line
// layer. The MultiPoint layer below is the kind preparation refuses.
const char* const kLine = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"NAME":"a","WIDTH":3},"geometry":{"type":"LineString","coordinates":[[37.6,55.7],[37.7,55.8]]}}]})";
const char* const kMulti = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"ID":1},"geometry":{"type":"MultiPoint","coordinates":[[37.6,55.7]]}}]})";

// Member order matters. TestApp() must run before the dialog, a widget, is built, and conv takes
// the address of prompter. Destruction goes in reverse, so the dialog goes before the converter
// and the converter before its prompter.
struct SettingsDialog {
    QApplication* app = TestApp();
    QTemporaryDir dir;
    TScriptedPrompter prompter;
    shp_f20s conv{&prompter};
    shp_settings dialog;
    int prepared = 0;

    // Both tables must be in the converter before SetLayer, which fills the lists from them. The
    // layer is written into the fixture's own temporary folder, and the return value is kept for
    // the test to check.
    explicit SettingsDialog(const char* json = kLine) {
        conv.lineCodes = QString::fromUtf8("311200002: Дорога\n311351002: Тропа");
        conv.attrTable = QString::fromUtf8("9:Название/ 100:Ширина /");
        dialog.layerPath = shapetest::OgrLayer(dir.path(), "roads", QString::fromUtf8(json));
        prepared = dialog.SetLayer(&conv);
    }
    void Select(QListWidget* list, int row) { list->setCurrentRow(row); }
};

}  // namespace

TEST(ShapeSettingsDialog, PreparedFromTheLayer) {
    SettingsDialog d;
    // An assertion rather than an expectation: the item() calls below would dereference null if
    // the lists had not been filled.
    ASSERT_EQ(d.prepared, 0);
    EXPECT_EQ(d.dialog.listWidget->count(), 2);  // the last line without a line feed too
    EXPECT_EQ(d.dialog.listWidget->item(1)->text(), QString::fromUtf8("311351002: Тропа"));
    ASSERT_EQ(d.dialog.listWidget_2->count(), 2);
    EXPECT_EQ(d.dialog.listWidget_2->item(0)->text(), "NAME");
    EXPECT_EQ(d.dialog.listWidget_3->count(), 2);
    // The table text is "9:Название/ 100:Ширина /": the blanks around the second entry are
    // dropped, and the closing slash starts no third one.
    EXPECT_EQ(d.dialog.listWidget_3->item(1)->text(), QString::fromUtf8("100:Ширина"));
    EXPECT_TRUE(d.dialog.listWidget_3->isEnabled());
    // The dialog is never shown, so isVisible() would be false for every control. isHidden() tells
    // the ones hidden on purpose.
    EXPECT_TRUE(d.dialog.comboBox->isHidden());
    EXPECT_TRUE(d.dialog.label->isHidden());
    EXPECT_TRUE(d.dialog.textEdit->toPlainText().startsWith(QString::fromUtf8("Линейные объекты слоя ")));

    // A MultiPoint layer is refused with -2, but its shape type, 8 in the Shapefile format, is
    // still left in the converter. A file that is not there gives -1 instead.
    SettingsDialog multi(kMulti);
    EXPECT_EQ(multi.prepared, -2);
    EXPECT_EQ(multi.conv.shapeType, 8);
    shp_settings missing;
    missing.layerPath = d.dir.path() + "/none.shp";
    EXPECT_EQ(missing.SetLayer(&d.conv), -1);
}

TEST(ShapeSettingsDialog, IdentifyUndoAndAccept) {
    SettingsDialog d;
    ASSERT_EQ(d.prepared, 0);
    auto& w = d.dialog;
    // Nothing chosen: the boxes name what is missing.
    w.pushButton_3->click();
    // With a characteristic chosen, the same button now gets as far as the missing attribute. Each
    // click shows one box, so three clicks give the three texts below in order.
    d.Select(w.listWidget_3, 0);
    w.pushButton_3->click();
    w.listWidget_2->setCurrentRow(-1);
    w.pushButton_4->click();
    EXPECT_EQ(d.prompter.Texts(Icon::Information),
              (QStringList{QString::fromUtf8("Укажите характеристику формата F20S"),
                           QString::fromUtf8("Укажите атрибут шейпфайла"),
                           QString::fromUtf8("Укажите атрибут шейпфайла")}));

    d.Select(w.listWidget_2, 0);
    w.pushButton_3->click();
    d.Select(w.listWidget_3, 1);
    w.pushButton_3->click();  // identified already: keeps the first
    EXPECT_EQ(w.listWidget_2->item(0)->text(), QString::fromUtf8("NAME /9:Название"));
    // Undo takes the characteristic off but leaves the blank before its slash, hence the two
    // blanks in "NAME  /100:Ширина". Row 1 of listWidget_3 is still current, so identifying again
    // takes 100, not 9.
    w.pushButton_4->click();
    w.pushButton_3->click();
    EXPECT_EQ(w.listWidget_2->item(0)->text(), QString::fromUtf8("NAME  /100:Ширина"));

    // Accepting without a code stays open, the height and codes already taken.
    w.lineEdit->setText("25,5");
    w.pushButton->click();
    EXPECT_EQ(d.prompter.Texts(Icon::Information).last(),
              QString::fromUtf8("Укажите классификационный код в формате F20S для объектов шейпфайла"));
    // Rejected is also the result of a dialog not yet finished, so here it means only that the
    // click did not accept.
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(d.conv.maxHeight, "25,5");
    // The code is the number before the colon of "100:Ширина". The second attribute was never
    // identified and stays 0.
    EXPECT_EQ(d.conv.dbfFields[0].code, 100);
    EXPECT_EQ(d.conv.dbfFields[1].code, 0);

    // The chosen line "311351002: Тропа" is split: its first eight digits become the object code
    // 31135100, and the ninth, 2, becomes the kind in xarLoc.
    d.Select(w.listWidget, 1);
    w.pushButton->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(d.conv.objCode, "31135100");
    EXPECT_EQ(d.conv.xarLoc[0], '2');
    EXPECT_EQ(d.conv.dialogAnswer, 0);
}

TEST(ShapeSettingsDialog, LeavingEndsTheRun) {
    SettingsDialog d;
    // Leaving also closes the dialog as Accepted. Only dialogAnswer, -1 here against 0 after a
    // real acceptance, tells the two apart.
    d.dialog.pushButton_2->click();
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(d.conv.dialogAnswer, -1);
}

TEST(ShapeInputDialog, StatesAfterSetFiles) {
    TestApp();
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    // Entries end with '*' and start with the layer's name, so rivers.shp and lakes.shp are
    // predefined and roads.shp is not.
    conv.layerTable = "rivers=31410000/x*lakes=71111000/y*";
    struct Row {
        const char* name;
        QStringList files;
        // One entry per file; -1 marks a layer whose coordinate system is unknown.
        std::vector<int> projections;
        int mode;
        bool combo, buttons;
    };
    // The projection combo appears as soon as one layer's system is unknown, and the settings file
    // buttons as soon as one layer is not predefined. The two conditions are independent, which is
    // why the first row has the combo without the buttons.
    const Row rows[] = {
        {"all predefined, one known", {"/d/rivers.shp", "/d/lakes.shp"}, {0, -1}, 2, true, false},
        {"unknown layers", {"/d/roads.shp"}, {-1}, -1, true, true},
        {"all known", {"/d/roads.shp", "/d/rivers.shp"}, {15, 0}, 1, false, true},
    };
    for (const Row& r : rows) {
        // The converter is shared by the rows, so its layers are replaced for each one, with as
        // many as there are files, before SetFiles looks at them.
        conv.layers.assign(std::size_t(r.files.size()), TShpLayer{});
        for (std::size_t j = 0; j < r.projections.size(); ++j) {
            // The ellipsoid is set even where the projection is -1: the missing projection alone
            // makes the system unknown.
            conv.layers[j].ellipsoid = 9;
            conv.layers[j].projection = r.projections[j];
        }
        shp_input_data dialog;
        dialog.SetFiles(&conv, r.files);
        EXPECT_EQ(conv.settingsMode, r.mode) << r.name;
        EXPECT_EQ(!dialog.comboBox->isHidden(), r.combo) << r.name;
        EXPECT_EQ(!dialog.label_3->isHidden(), r.combo) << r.name;
        EXPECT_EQ(!dialog.pushButton_4->isHidden(), r.buttons) << r.name;
        EXPECT_EQ(!dialog.pushButton_5->isHidden(), r.buttons) << r.name;
        EXPECT_TRUE(dialog.lineEdit_3->isHidden()) << r.name;
        EXPECT_EQ(dialog.comboBox->count(), 4) << r.name;
        EXPECT_EQ(dialog.listWidget->count(), r.files.size()) << r.name;
        // Accepting without a settings file stays open unless every layer is predefined.
        conv.settingsPath.clear();
        // With the path cleared, mode 1 is refused just like -1; only mode 2 needs no settings
        // file.
        dialog.pushButton->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, r.mode == 2) << r.name;
    }
}

TEST(ShapeInputDialog, ChoicesGoIntoTheConverter) {
    TestApp();
    QTemporaryDir dir;
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    const QStringList files = {dir.path() + "/roads.shp", dir.path() + "/tracks.shp"};
    // Default layers have no known system, so the combo and the zone entered below apply to both
    // of them.
    conv.layers.assign(2, TShpLayer{});
    shp_input_data dialog;
    dialog.SetFiles(&conv, files);

    // Accepting with no settings file stays open.
    dialog.pushButton->click();
    EXPECT_EQ(prompter.Texts(Icon::Information), QStringList{QString::fromUtf8("Укажите файл настроек")});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    // UTM shows the zone; zone 37 gives 7 to every layer; WGS-84 output.
    dialog.comboBox->setCurrentIndex(1);
    EXPECT_FALSE(dialog.lineEdit_3->isHidden());
    // UTM counts zones from 180° W, and zone 31 is the first east of Greenwich. Zone 37 is
    // therefore the seventh from Greenwich: 37 - 30 = 7.
    dialog.lineEdit_3->setText("37");
    dialog.comboBox_ellips->setCurrentIndex(1);
    // This box turns the attribute import off, which is the importXar of 0 checked below.
    dialog.checkBox->setChecked(true);
    // A cancelled save chooser leaves no choice; a named file makes a new one.
    dialog.pushButton_5->click();
    EXPECT_EQ(conv.settingsMode, -1);
    prompter.names.push_back(dir.path() + "/new.ini");
    dialog.pushButton_5->click();
    EXPECT_EQ(conv.settingsMode, 1);
    EXPECT_EQ(conv.settingsPath, dir.path() + "/new.ini");
    EXPECT_FALSE(dialog.lineEdit_2->isHidden());
    dialog.pushButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    for (const TShpLayer& l : conv.layers) {
        EXPECT_EQ(l.ellipsoid, 9);
        EXPECT_EQ(l.projection, 15);
        EXPECT_EQ(l.zone, 7);
    }
    EXPECT_EQ(conv.outEllipsoid, 9);
    EXPECT_EQ(conv.importXar, 0);

    // An existing file gives the systems of the layers it names.
    const QString ini = dir.path() + "/old.ini";
    {
        // The inner scope matters: the destructor of QSettings writes the file out before the
        // dialog reads it.
        QSettings s(ini, QSettings::IniFormat);
        s.beginWriteArray("MySettings");
        s.setArrayIndex(0);
        // The entry is keyed by the layer's full path, with the object code behind the '='. Only
        // roads.shp is named, so the second layer must stay without a match.
        s.setValue("name_Shapefile", dir.path() + "/roads.shp=31120000");
        s.setValue("elipsoid", 1);
        s.setValue("tip_proj", 1);
        s.endArray();
    }
    // Fresh layers drop the UTM choice made above, so the systems checked at the end can come only
    // from the file.
    conv.layers.assign(2, TShpLayer{});
    conv.layers[0].fileName = files[0];
    conv.layers[1].fileName = files[1];
    shp_input_data again;
    again.SetFiles(&conv, files);
    prompter.names.push_back(ini);
    // This button picks an existing file, giving mode 0 and showing lineEdit; pushButton_5 named a
    // new one, giving mode 1 and showing lineEdit_2.
    again.pushButton_4->click();
    EXPECT_EQ(conv.settingsMode, 0);
    EXPECT_FALSE(again.lineEdit->isHidden());
    EXPECT_EQ(conv.layers[0].ellipsoid, 1);
    EXPECT_EQ(conv.layers[0].projection, 1);
    // State 1 marks a layer found in the settings file, -1 one that the file does not name.
    EXPECT_EQ(conv.layers[0].state, 1);
    EXPECT_EQ(conv.layers[1].state, -1);
}

}  // namespace test_dialogs_cases
