// The object information dialog as the user meets it in the map window: "Справка" of
// the right-click menu on an identified object lists the characteristics given with
// "Семантика" (before and after the sheet is opened again) in columns that show them
// whole, and the dialog that a pick on several objects brings up shows its buttons and
// steps to the next object.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QFontMetrics>
#include <QTest>
#include <utility>
#include <vector>

#include "desk.h"
#include "editing/qqorharobj.h"
#include "inspect/qdialogobjinfo.h"
#include "mapwindow/qadminmaps.h"
#include "model/cp1251.h"
#include "model/tmap.h"
#include "model/tvobj.h"
#include "menuclicks.h"

namespace test_objectinfo_cases {

namespace {

using apptest::DialogAnswer;
using apptest::MenuChoice;

// The rows of the dialog's "Семантика" tab: name and value.
using Rows = std::vector<std::pair<QString, QString>>;

Rows SemanticsTab(const QDialogObjInfo& dialog) {
    Rows rows;
    const QTableWidget* t = dialog.tabWid_sem;
    for (int r = 0; r < t->rowCount(); ++r) {
        const QTableWidgetItem* name = t->item(r, 0);
        const QTableWidgetItem* value = t->item(r, 1);
        rows.emplace_back(name ? name->text() : QString(), value ? value->text() : QString());
    }
    return rows;
}

// The cells of a table whose text the user cannot read whole: cut off by its column or
// by the table's room.
QStringList CutCells(const QTableWidget* t) {
    QStringList cut;
    int total = 0;
    for (int c = 0; c < t->columnCount(); ++c) total += t->columnWidth(c);
    if (total > t->viewport()->width()) cut << QStringLiteral("columns wider than the table");
    const QFontMetrics metrics(t->font());
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c)
            if (const QTableWidgetItem* item = t->item(r, c);
                item && metrics.horizontalAdvance(item->text()) + 6 > t->columnWidth(c))
                cut << item->text();
    return cut;
}

// The desk's sample sheet with its forest (object 4) of the classifier's forest code,
// whose type takes characteristic 9, written into a folder of its own.
struct ForestDesk : desk::Desk {
    QString forestSheet;
    const double x0 = 0, y0 = 0;
    ForestDesk() {
        const QString folder = QFileInfo(sheet).path() + QStringLiteral("/forest");
        QDir().mkpath(folder);
        fixtures::F20SSheetSpec s = fixtures::SampleSheet(apptest::Std(folder), "N3705", x0, y0);
        for (fixtures::F20SObjectSpec& o : s.Objects)
            if (o.Number == 4 || o.Number == 5) o.Code = "71100000";
        forestSheet = QString::fromStdString(fixtures::WriteF20SSheet(s).Passport);
    }
    // A point inside the forest, clear of its inner contour and its caption.
    QPointF InForest() const { return At(x0 + 5000, y0 + 6500); }
    TVObj* Forest() const {
        auto* map = dynamic_cast<TMap*>(Child()->adminMaps->GetActiveMap());
        return map ? map->FindObjectByNumber(4) : nullptr;
    }
    // "Справка" of the right-click menu on the forest identified with "Идентификация";
    // the rows its "Семантика" tab shows, and the cells of it and of "Метрика" cut off.
    Rows Reference(QStringList* cut = nullptr) {
        if (Child()->modeFun != ModeFun::PickObjects) Act("identObjAct")->trigger();
        Click(InForest());
        EXPECT_EQ(Child()->currentObj ? static_cast<TVObj*>(Child()->currentObj.get())->Number : 0, 4);
        Rows rows;
        DialogAnswer<QDialogObjInfo> info([&rows, cut](QDialogObjInfo& d) {
            rows = SemanticsTab(d);
            if (!cut) return;
            *cut << CutCells(d.tabWid_sem);
            QTabBar* tabs = d.tabWidget->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            *cut << CutCells(d.tabWid_met);
        });
        MenuChoice choice(QStringLiteral("Справка "));
        Click(InForest(), Qt::RightButton);
        EXPECT_TRUE(choice.chosen) << choice.shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(info.answered, 1);
        return rows;
    }
};

}  // namespace

// Characteristic 9 given to a forest with "Семантика" ("Добавить", the characteristic
// chosen and its value typed, "Сохранить") is listed by "Справка", in the session and
// after the sheet is opened again from its files.
TEST(ObjectInfo, ReferenceListsTheCharacteristicsGivenWithSemantics) {
    ForestDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Open(d.forestSheet), nullptr);
    ASSERT_NE(d.Forest(), nullptr);
    ASSERT_EQ(d.Forest()->Code.str(), "71100000");

    d.said->names = {QStringLiteral("9 - Собственное название"), QStringLiteral("Боровой")};
    DialogAnswer<QQorHarObj> semantics([](QQorHarObj& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("pushButton_ADD")), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("pushButton_Ok")), Qt::LeftButton);
    });
    d.Act("edmapChangeSemObjAct")->trigger();
    d.Click(d.InForest());
    ASSERT_EQ(semantics.answered, 1);
    std::string stored;
    d.Forest()->ReadSem(stored);
    ASSERT_NE(FromCp1251(stored).indexOf(QStringLiteral("9:Боровой/")), -1) << stored;

    const Rows expected = {{QStringLiteral("Собственное название"), QStringLiteral("Боровой")}};
    QStringList cut;
    EXPECT_EQ(d.Reference(&cut), expected);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('|')).toStdString();

    d.w->mdiArea->closeAllSubWindows();
    QApplication::processEvents();
    ASSERT_NE(d.Open(d.forestSheet), nullptr);
    EXPECT_EQ(d.Reference(), expected) << "after the sheet is opened again";
}

// A pick on the forest's inner contour hits the contour and the forest: the dialog that
// lets the user choose shows every button with its picture, and the wide one steps to the
// next object.
TEST(ObjectInfo, ChooserButtonsShowAndStepToTheNextObject) {
    ForestDesk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Open(d.forestSheet), nullptr);

    struct Seen {
        QStringList blankButtons;
        QString first, afterNext;
        bool prevBefore = true, prevAfter = false;
    } seen;
    DialogAnswer<QDialogObjInfo> chooser([&seen](QDialogObjInfo& dialog) {
        for (QPushButton* b : {dialog.pushButton_Vibor, dialog.pushButton_Save, dialog.pushButton_prev,
                               dialog.pushButton_next}) {
            // What the button shows: its text, or the visible pixels of its icon.
            const QImage icon = b->icon().pixmap(b->iconSize()).toImage();
            int drawn = 0;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x) drawn += qAlpha(icon.pixel(x, y)) > 0;
            if (b->text().isEmpty() && drawn == 0) seen.blankButtons << b->objectName();
        }
        seen.first = dialog.lineEd_nom->text();
        seen.prevBefore = dialog.pushButton_prev->isEnabled();
        QTest::mouseClick(dialog.pushButton_next, Qt::LeftButton);
        seen.afterNext = dialog.lineEd_nom->text();
        seen.prevAfter = dialog.pushButton_prev->isEnabled();
    });
    if (d.Child()->modeFun != ModeFun::PickObjects) d.Act("identObjAct")->trigger();
    d.Click(d.At(d.x0 + 3000, d.y0 + 7500));
    ASSERT_EQ(chooser.answered, 1) << "the pick hits the inner contour and the forest";
    EXPECT_TRUE(seen.blankButtons.isEmpty()) << seen.blankButtons.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(seen.prevBefore);
    EXPECT_FALSE(seen.first.isEmpty());
    EXPECT_FALSE(seen.afterNext.isEmpty());
    EXPECT_NE(seen.afterNext, seen.first) << "the next object is shown";
    EXPECT_TRUE(seen.prevAfter);
}

}  // namespace test_objectinfo_cases
