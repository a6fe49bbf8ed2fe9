// The object information dialog: the characteristics parser, the statistics of a
// layer, and the dialog offscreen with a classifier whose characteristics text is
// written by the test.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "inspect/objinfotext.h"
#include "inspect/qdialogobjinfo.h"
#include "inspect/searchfixture.h"
#include "mapwindow/mapchild.h"
#include "model/cp1251.h"
#include "model/tresfstore.h"
#include "support/testapp.h"

namespace test_objinfo_cases {

using namespace searchtest;

namespace {

// Characteristics records after '@' lines, as the classifier's file lays them out.
const char* const kPrizn =
    "Характеристики объектов\n"
    "@\n4\tN\tАбсолютная   высота\n"
    "@\n77\tL\tПокрытие дороги\n1\tасфальт\n2\tгравий\n\r\n"
    "@9\tS\tСобственное название\n"
    "@bad\theader\n"
    "@\n";

// A store whose characteristics text is kPrizn.
TResFStore& PriznStore() {
    // The folder is declared before the store, so at exit it is destroyed after it. The lambda
    // runs once and replaces the characteristics file before LoadMain reads it; later callers
    // share this one store. EXPECT is used because ASSERT cannot leave a function that returns a
    // value.
    static fixtures::ScratchDir dir("objinfo_classifier");
    static std::unique_ptr<TResFStore> store = [] {
        const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path());
        EXPECT_TRUE(fixtures::WriteBytes(set.files.at("SPRAV/Prizn TextFile"), kPrizn));
        auto s = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
        EXPECT_EQ(s->LoadMain(), 0);
        return s;
    }();
    return *store;
}

}  // namespace

TEST(ObjInfoText, KindTexts) {
    const std::pair<char, const char*> cases[] = {
        {'1', "Точеный"},    {'2', "Линейный"},   {'3', "Площадной"}, {'U', "Усл.линейный"},
        {'W', "Вн.контур"},  {'w', "Вн.контур"},  {'4', "Простая"},   {'5', "Компактная"},
        {'6', "В разрядку"}, {'C', ""},           {'0', ""},
    };
    // A kind without a name, such as 'C' or '0', gives an empty text, and both cases of the letter
    // W give the same one. The kind is streamed so that a failure names it.
    for (const auto& [kind, text] : cases) EXPECT_EQ(KindText(kind), QString::fromUtf8(text)) << kind;
}

TEST(ObjInfoText, CharacteristicsAndSemanticsRows) {
    const QVector<TPrizn> defs = ReadPriznText(QString::fromUtf8(kPrizn));
    // Five '@' marks give three definitions: the "bad" header has just two fields and nothing
    // follows the last mark. The count is asserted because the lines below index into the result.
    ASSERT_EQ(defs.size(), 3);
    EXPECT_EQ(defs[0].code, QStringLiteral("4"));
    EXPECT_EQ(defs[0].name, QStringLiteral("Абсолютная высота")) << "inner blanks simplified";
    // Comparing the whole map also shows that the line with a lone carriage return after value 2
    // is not taken for a value.
    EXPECT_EQ(defs[1].values, (QMap<QString, QString>{{QStringLiteral("1"), QStringLiteral("асфальт")},
                                                      {QStringLiteral("2"), QStringLiteral("гравий")}}));
    EXPECT_EQ(defs[2].code, QStringLiteral("9")) << "a header right after '@'";

    struct Case {
        const char* name;
        const char* sem;
        QStringList reports;
    };
    // An item is code:value closed by '/'. Its report line is the code and the value's name if the
    // definition lists one (77:2 gives "77 гравий"), else the value as stored (77:5 gives "77 5").
    // A dropped item does not stop those after it: "55:7/4:1/" still gives "4 1".
    const Case cases[] = {
        {"values and value names", "4:120/77:2/9:Дон/", {"4 120", "77 гравий", "9 Дон"}},
        {"undescribed code hidden", "55:7/4:1/", {"4 1"}},
        {"value code without a line", "77:5/", {"77 5"}},
        {"code without value", "77:/4:3/", {"4 3"}},
        {"second colon in the value", "9:a:b/4:3/", {"4 3"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        QStringList reports;
        for (const TSemRow& r : SemanticsRows(QString::fromUtf8(c.sem), defs)) reports << r.report;
        EXPECT_EQ(reports, c.reports) << c.name;
    }
    // The row keeps apart what the report line joins: the name of the characteristic and the
    // decoded value, both without the code.
    const QVector<TSemRow> rows = SemanticsRows(QStringLiteral("77:1/"), defs);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].name, QStringLiteral("Покрытие дороги"));
    EXPECT_EQ(rows[0].value, QStringLiteral("асфальт"));
    // Without definitions every code counts as undescribed, so the result is empty rather than a
    // list of raw codes.
    EXPECT_TRUE(SemanticsRows(QStringLiteral("4:1/"), {}).isEmpty()) << "no characteristics text";
}

// The classifier's own characteristics text closes each record with an empty line and
// has no '@' at all: its characteristics are named all the same, as the characteristics
// dialog names them.
TEST(ObjInfoText, SemanticsRowsOfTheClassifiersText) {
    const QVector<TPrizn> defs = ReadPriznText(QString::fromStdString(fixtures::PriznTable()));
    struct Case {
        const char* sem;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"9:Боровой/", "Собственное название", "Боровой"},
        {"77:3/", "Покрытие дороги", "грунт"},
        {"94:301/", "Цвет подписи", "синий"},
        {"214:12/", "Размер подписи", "12"},
    };
    for (const Case& c : cases) {
        const QVector<TSemRow> rows = SemanticsRows(QString::fromUtf8(c.sem), defs);
        ASSERT_EQ(rows.size(), 1) << c.sem;
        EXPECT_EQ(rows[0].name, QString::fromUtf8(c.name)) << c.sem;
        EXPECT_EQ(rows[0].value, QString::fromUtf8(c.value)) << c.sem;
    }
}

// Only live objects of the same code and kind count; n = 0 leaves the mean empty.
TEST(ObjInfoText, LayerStatistics) {
    auto map = Map();
    TPlane* p = layertest::AddPlane(*map, "20000000", "Линии");
    TVObj* shown = Add(*p, "22100000", '2', "", {0, 0, 100, 0});
    Add(*p, "22100000", '2', "", {0, 0, 300, 0});
    // Each object left out differs from the counted ones in one respect: deleted, number 0,
    // another code, another kind. The length of 1000 would show in the maximum and the total if
    // such a line were counted.
    Add(*p, "22100000", '2', "", {0, 0, 1000, 0})->Deleted = 1;
    Add(*p, "22100000", '2', "", {0, 0, 1000, 0})->Number = 0;
    Add(*p, "22200000", '2', "", {0, 0, 1000, 0});
    Add(*p, "22100000", '1', "", {0, 0});
    const TLayerStats s = LayerStatistics(*shown);
    EXPECT_EQ(s.count, 2);
    // The order is count, smallest, largest, mean, total: lengths 100 and 300 give a mean of 200
    // and a total of 400. Lengths are written with one significant digit, so 100 reads "1e+02 м".
    EXPECT_EQ(StatisticsValues('2', s),
              (QStringList{"2", QStringLiteral("1e+02 м"), QStringLiteral("3e+02 м"), QStringLiteral("2e+02 м"),
                           QStringLiteral("4e+02 м")}));

    TPlane* a = layertest::AddPlane(*map, "30000000", "Площади");
    // The outline repeats its first point at the end. 1000 by 1000 metres is 1 square kilometre
    // and 2000 by 1500 is 3, which gives the mean 2 and the total 4.
    TVObj* lake = Add(*a, "31120000", '3', "", {0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0});
    Add(*a, "31120000", '3', "", {0, 0, 2000, 0, 2000, 1500, 0, 1500, 0, 0});
    EXPECT_EQ(StatisticsValues('3', LayerStatistics(*lake)),
              (QStringList{"2", QStringLiteral("1.000000 км кв."), QStringLiteral("3.000000 км кв."),
                           QStringLiteral("2.000000 км кв."), QStringLiteral("4.000000 км кв.")}));

    // A copy whose source was deleted since.
    std::unique_ptr<TObj> copy(lake->Clone());
    // The copy was taken before this flag is set, so it is not marked deleted itself. The count is
    // 0 all the same, because the objects in the layer are counted and not the one passed in.
    lake->Deleted = 1;
    a->At(1)->Deleted = 1;
    const TLayerStats none = LayerStatistics(*static_cast<TVObj*>(copy.get()));
    EXPECT_EQ(none.count, 0);
    // With nothing counted the smallest, largest and mean stay empty, as a mean would need a
    // division by 0; the total is still written, as zero.
    EXPECT_EQ(StatisticsValues('3', none),
              (QStringList{"0", QString(), QString(), QString(), QStringLiteral("0.000000 км кв.")}));
    EXPECT_EQ(StatisticsLabels('1').size(), 1);
}

namespace {

// The plane and the three objects are borrowed from the map. The map is declared before the dialog
// and so outlives it, which matters because the dialog keeps bare pointers to the objects it is
// given.
struct InfoDialog {
    InfoDialog() {
        TestApp();
        map = Map();
        // The dialog finds the classifier's texts through the object's map, so the store has to be
        // set before SetObjList is called.
        map->Store = &PriznStore();
        lines = layertest::AddPlane(*map, "20000000", Cp1251("Гидрография"));
        line = Add(*lines, "31140000", '2', "4:120/77:2/", {350000, 0, 350100, 0});
        // Different numbers let the number field tell which object is shown. They must not be 0,
        // or the object would drop out of the layer statistics.
        line->Number = 11;
        area = Add(*lines, "31120000", '3', "9:Озеро/", {0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0});
        area->Number = 12;
        point = Add(*lines, "21100000", '1', "", {10, 10});
        point->Number = 13;
    }
    // A cell without an item reads as empty text, so a test may ask for a row before the tab has
    // been filled.
    QString Stat(int row) const {
        QTableWidgetItem* it = dialog.tabWid_stat->item(row, 1);
        return it ? it->text() : QString();
    }
    std::unique_ptr<TF20Map> map;
    TPlane* lines = nullptr;
    TVObj* line = nullptr;
    TVObj* area = nullptr;
    TVObj* point = nullptr;
    QDialogObjInfo dialog{nullptr};
};

}  // namespace

TEST(QDialogObjInfo, FieldsLabelsAndBrowsing) {
    InfoDialog d;
    QDialogObjInfo& g = d.dialog;
    g.SetObjList({d.line, d.area, d.point}, 0);
    EXPECT_EQ(g.lineEd_nom->text(), QStringLiteral("11"));
    EXPECT_EQ(g.lineEd_klk->text(), QStringLiteral("31140000"));
    EXPECT_EQ(g.lineEd_tip->text(), QStringLiteral("Линейный"));
    EXPECT_EQ(g.label_4->text(), QStringLiteral("Длина"));
    EXPECT_EQ(g.label_5->text(), QString());
    EXPECT_EQ(g.lineEd_dl->text(), QStringLiteral("100.00"));
    EXPECT_EQ(g.lineEd_area->text(), QString());
    EXPECT_EQ(g.lineEd_nam_sloy->text(), QStringLiteral("Гидрография"));
    EXPECT_EQ(g.lineEd_nam->text(), QStringLiteral("Река")) << "the class name of the fixture";
    EXPECT_FALSE(g.pushButton_prev->isEnabled());
    EXPECT_TRUE(g.pushButton_next->isEnabled());
    EXPECT_EQ(g.tabWid_stat->rowCount(), 5);

    g.pushButton_next->click();
    EXPECT_EQ(g.curObj, d.area);
    EXPECT_EQ(g.label_4->text(), QStringLiteral("Периметр"));
    EXPECT_EQ(g.label_5->text(), QStringLiteral("Площадь"));
    // For the square with sides of 1000 the perimeter is 4 * 1000 = 4000 and the area 1000 * 1000
    // square metres, or 1 square kilometre.
    EXPECT_EQ(g.lineEd_dl->text(), QStringLiteral("4000.00"));
    EXPECT_EQ(g.lineEd_area->text(), QStringLiteral("1.000000 км кв."));
    EXPECT_TRUE(g.pushButton_prev->isEnabled());
    EXPECT_TRUE(g.pushButton_next->isEnabled());

    // A point after an area keeps the labels; its length field stays empty.
    g.pushButton_next->click();
    EXPECT_EQ(g.label_4->text(), QStringLiteral("Периметр"));
    EXPECT_EQ(g.lineEd_dl->text(), QString());
    EXPECT_EQ(g.lineEd_tip->text(), QStringLiteral("Точеный"));
    EXPECT_FALSE(g.pushButton_next->isEnabled());
    EXPECT_EQ(g.tabWid_stat->rowCount(), 1);
    // The button is disabled at the last entry, and click() on a disabled button does nothing, so
    // browsing cannot run past the end of the list.
    g.pushButton_next->click();
    EXPECT_EQ(g.curObj, d.point);

    g.SetObjList({d.point}, 0);
    EXPECT_FALSE(g.pushButton_prev->isEnabled());
    EXPECT_FALSE(g.pushButton_next->isEnabled());
}

// The metric rows in zoned coordinates: the line starts in the next zone (8), the
// golden values from PROJ (cs2cs, Krassowsky, central meridian 45, false easting
// 8500000).
TEST(QDialogObjInfo, MetricRowsAndReportLines) {
    InfoDialog d;
    QDialogObjInfo& g = d.dialog;
    g.SetObjList({d.line}, 0);
    ASSERT_EQ(g.tabWid_met->rowCount(), 5);
    EXPECT_EQ(g.tabWid_met->item(0, 0)->text(), QStringLiteral("Координаты начала (м)"));
    EXPECT_EQ(g.tabWid_met->item(4, 0)->text(), QStringLiteral("Максимальная точка (м)"));
    // Column 1 holds the northing, column 2 the easting with the zone number 8 in front. The
    // tolerance is 2 cm.
    EXPECT_NEAR(g.tabWid_met->item(0, 1)->text().toDouble(), 6086476.4542, 0.02);
    EXPECT_NEAR(g.tabWid_met->item(0, 2)->text().toDouble(), 8465266.2187, 0.02);

    const QStringList head{QStringLiteral("Номер объекта 11"), QStringLiteral("Код объекта 31140000"),
                           QStringLiteral("Тип объекта Линейный"), QStringLiteral("Длина 100.00"),
                           QStringLiteral("Габариты объекта ")};
    ASSERT_GE(g.reportList.size(), 12);
    EXPECT_EQ(g.reportList.mid(0, 5), head);
    // The bounding lines of the report repeat the cell texts of table rows 3 and 4, so they are
    // compared with the table and not with fixed numbers.
    EXPECT_EQ(g.reportList.mid(5, 4),
              (QStringList{g.tabWid_met->item(3, 1)->text(), g.tabWid_met->item(3, 2)->text(),
                           g.tabWid_met->item(4, 1)->text(), g.tabWid_met->item(4, 2)->text()}));
    // Taking everything from index 9 on also fixes the length: 5 + 4 + 3 = 12 lines and no more.
    EXPECT_EQ(g.reportList.mid(9),
              (QStringList{QStringLiteral("Наименование объекта: Река"), QStringLiteral("4 120"),
                           QStringLiteral("77 гравий")}));
    ASSERT_EQ(g.tabWid_sem->rowCount(), 2);
    EXPECT_EQ(g.tabWid_sem->item(0, 0)->text(), QStringLiteral("Абсолютная высота"));
    EXPECT_EQ(g.tabWid_sem->item(1, 1)->text(), QStringLiteral("гравий"));

    // The metric tab appends the stored points at every selection.
    const int before = int(g.reportList.size());
    // The detour through tab 0 is needed: setCurrentIndex signals only a change, so choosing tab 1
    // twice in a row would count once. Two visits to a line of two points append four report
    // lines, in stored coordinates and not in the converted ones of the table.
    g.tabWidget->setCurrentIndex(1);
    g.tabWidget->setCurrentIndex(0);
    g.tabWidget->setCurrentIndex(1);
    EXPECT_EQ(g.reportList.mid(before),
              (QStringList{QStringLiteral("350000.00 0.00"), QStringLiteral("350100.00 0.00"),
                           QStringLiteral("350000.00 0.00"), QStringLiteral("350100.00 0.00")}));

    QSignalSpy saved(&g, &QDialogObjInfo::SendReportList);
    g.pushButton_Save->click();
    ASSERT_EQ(saved.size(), 1);
}

TEST(QDialogObjInfo, StatisticsTab) {
    InfoDialog d;
    QDialogObjInfo& g = d.dialog;
    // A second line of the same code and kind, 300 long beside the 100 of the first: count 2,
    // total 400.
    Add(*d.lines, "31140000", '2', "", {0, 0, 300, 0});
    g.SetObjList({d.line}, 0);
    EXPECT_EQ(d.Stat(0), QString()) << "filled only when the tab is chosen";
    g.tabWidget->setCurrentIndex(2);
    EXPECT_EQ(d.Stat(0), QStringLiteral("2"));
    EXPECT_EQ(d.Stat(4), QStringLiteral("4e+02 м"));

    // Cloned before the originals are marked, the copy stands for a found entry whose source is
    // gone: it can still be shown, but its layer has nothing left to count.
    std::unique_ptr<TObj> copy(d.line->Clone());
    for (int i = 0; i < d.lines->Size(); ++i) d.lines->At(i)->Deleted = 1;
    g.SetObjList({copy.get()}, 0);
    g.tabWidget->setCurrentIndex(2);
    EXPECT_EQ(d.Stat(0), QStringLiteral("0"));
    EXPECT_EQ(d.Stat(3), QString()) << "no mean of nothing";
}

TEST(QDialogObjInfo, MissingClassifierTextsAndUnusableEntries) {
    InfoDialog d;
    TResFStore empty("", "");
    // Swapping the store on the map is enough, as the dialog reaches it through the object.
    d.map->Store = &empty;
    QDialogObjInfo g(nullptr);
    g.SetObjList({d.line}, 0);
    EXPECT_EQ(g.lineEd_nam->text(), QString());
    // The line carries two characteristics, but without definitions neither is listed. The class
    // code comes from the object itself and is still shown.
    EXPECT_EQ(g.tabWid_sem->rowCount(), 0);
    EXPECT_EQ(g.lineEd_klk->text(), QStringLiteral("31140000"));

    // An entry without plane or map, or none at all, leaves the dialog as it was.
    TVObj orphan;
    // Kept for comparison: a refused entry must neither clear the report nor append to it.
    const QStringList report = g.reportList;
    g.SetObjList({&orphan}, 0);
    g.SetObjList({nullptr}, 0);
    EXPECT_EQ(g.curObj, d.line);
    EXPECT_EQ(g.reportList, report);
    g.repaint();
}

TEST(QDialogObjInfo, ChooserSelectsTheShownObject) {
    InfoDialog d;
    MapChild window(&layertest::Store(), QString());
    QDialogObjInfo* dialog = TObjInfoChooser::DialogOf(&window);
    EXPECT_EQ(TObjInfoChooser::DialogOf(&window), dialog) << "one dialog per window";
    // ChooseObject does not return until the dialog is closed, so the clicks are queued beforehand
    // and run inside its event loop. The first moves from the line to the area, the second accepts
    // the area.
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->pushButton_next->click();
        dialog->pushButton_Vibor->click();
    });
    TObj* chosen = nullptr;
    EXPECT_TRUE(ObjInfoChooser()->ChooseObject(&window, {d.line, d.area}, &chosen));
    EXPECT_EQ(chosen, d.area);
    // Not the window's own hit: the window takes a copy of the object shown.
    ASSERT_NE(window.currentObj, nullptr);
    EXPECT_NE(window.currentObj.get(), d.area);
    EXPECT_EQ(dynamic_cast<TVObj*>(window.currentObj.get())->Number, d.area->Number);
    // The dialog stays with its window between calls, so pointers kept here could outlast the
    // objects behind them.
    EXPECT_TRUE(dialog->objList.isEmpty()) << "the dialog lets go of the objects it was given";
    EXPECT_EQ(dialog->curObj, nullptr);
    QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    EXPECT_FALSE(ObjInfoChooser()->ChooseObject(&window, {d.line}, &chosen));
}

}  // namespace test_objinfo_cases
