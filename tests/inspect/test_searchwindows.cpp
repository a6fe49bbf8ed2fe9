// The search windows on a map window, offscreen: the dialog's messages, repeated
// searches, the results table and its commands, the report file, the class lists,
// centring a shown object, and found entries whose layer or map goes away while they
// blink.

#include <gtest/gtest.h>

#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <cerrno>
#include <cstring>

#include "fixtures/f20sfixture.h"
#include "inspect/qsearchnamedialog.h"
#include "inspect/qsearchresult.h"
#include "inspect/searchfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/maprenderer.h"
#include "mapwindow/qadminmaps.h"
#include "model/totomap.h"
#include "model/tparammap.h"
#include "model/tviewtransform.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_searchwindows_cases {

using namespace searchtest;

namespace {

// Maps are not drawn: the tests look at the window's lists, not at pixels.
class NoDraw : public TMapRenderer {
public:
    bool DrawMap(QPainter*, TObj*, int, QProgressBar*, double) override { return true; }
    bool DrawUserMap(QPainter*, TObj*, int, bool, double) override { return true; }
};

struct SearchWindow {
    SearchWindow() {
        TestApp();
        // Held by pointer and built here, after TestApp(), because a widget cannot be created
        // before the application object.
        view = std::make_unique<MapChild>(&layertest::Store(), QString());
        view->SetRenderer(&renderer);
        view->prompter = &prompter;
        // Notes the number of objects and the flags of each call instead of painting; the blink
        // test reads both phases from this record.
        view->SetObjectListDrawer([this](QPainter*, const QVector<TObj*>& objs, int flags, double, double) {
            drawn.push_back({int(objs.size()), flags});
            return true;
        });
        view->resize(800, 600);
        auto m = Map();
        // Kept because release() below hands the map to the window. From then on map, rivers and
        // roads are borrowed pointers.
        map = m.get();
        rivers = layertest::AddPlane(*map, "30000000", "Гидрография");
        roads = layertest::AddPlane(*map, "60000000", "Дороги");
        Add(*rivers, "31140000", '2', "9:Малая река/", {1000, 1000, 2000, 1000});
        Add(*rivers, "31140000", '2', "9:Река Быстрая/", {3000, 1000, 4000, 1000});
        // Lies about 200000 units from the other objects and so outside the first view, which the
        // centring test relies on.
        Add(*roads, "69999999", '2', "9:Старая река/", {200000, 200000, 201000, 200000});
        Add(*roads, "69999999", '2', "9:Тракт/", {5000, 1000, 6000, 1000});
        // The proposed name of the report is built from the map's folder, so this path keeps the
        // proposal inside the scratch folder.
        map->FileName = folder.Path() + "/N3701.p06";
        EXPECT_EQ(view->LoadMap(QString(), m.release(), nullptr, {}, {}, false, 0), 1);
        view->show();
    }
    // The window points to the renderer and the prompter, and its drawer writes to the drawn list,
    // so it is destroyed while these members still exist.
    ~SearchWindow() { view.reset(); }
    // Types the pattern into the dialog and presses "Найти".
    void Find(const QString& pattern) {
        // The search goes through the dialog's own field and button. findByName() must be called
        // first, since this pointer is used unchecked.
        view->searchNameDialog->lineEditName->setText(pattern);
        view->searchNameDialog->pushButtonOK->click();
    }
    QStringList Texts() const {
        QStringList out;
        for (const auto& s : prompter.shown) out << s.title + QLatin1Char('|') + s.text;
        return out;
    }
    // Adds to the present selection, as no Clear flag is given. The index is taken from column 1,
    // column 0 being hidden, and the Rows flag widens it to the whole row.
    void SelectRows(std::initializer_list<int> rows) {
        QTableView* t = view->searchResult->tableWidget;
        for (int r : rows)
            t->selectionModel()->select(t->model()->index(r, 1),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList Names() const {
        QStringList out;
        for (const TSearchRow& r : view->searchResult->model->Rows()) out << r.name;
        return out;
    }

    fixtures::ScratchDir folder{"search_window"};
    NoDraw renderer;
    TScriptedPrompter prompter;
    std::vector<std::pair<int, int>> drawn;
    std::unique_ptr<MapChild> view;
    TF20Map* map = nullptr;
    TPlane* rivers = nullptr;
    TPlane* roads = nullptr;
};

}  // namespace

TEST(SearchDialog, MessagesAndRepeatedSearches) {
    SearchWindow w;
    // Both windows exist after this call, but just the dialog is shown; the results wait until
    // something is found.
    w.view->findByName();
    ASSERT_NE(w.view->searchNameDialog, nullptr);
    ASSERT_NE(w.view->searchResult, nullptr);
    EXPECT_EQ(w.view->modeFunTask, ModeFunTask::FindByName);
    EXPECT_TRUE(w.view->searchNameDialog->isVisible());
    EXPECT_FALSE(w.view->searchResult->isVisible());

    w.Find(QString());
    w.Find(QStringLiteral("нет такой"));
    EXPECT_EQ(w.Texts(), (QStringList{QStringLiteral("Сообщение|Не определено условие поиска!"),
                                      QStringLiteral("Внимание!!!|Не найдены объекты по заданному условию!")}));

    // The leading star lets the word stand anywhere and case is ignored, so "Река Быстрая" is
    // found although the word opens the name with a capital.
    w.Find(QStringLiteral("*река"));
    EXPECT_EQ(w.view->foundObjs.size(), 3);
    EXPECT_TRUE(w.view->searchResult->isVisible());
    EXPECT_EQ(w.Names(), (QStringList{QStringLiteral("Малая река"), QStringLiteral("Река Быстрая"),
                                      QStringLiteral("Старая река")}));
    // Nothing new found while earlier entries remain: no message, the list stays.
    w.Find(QStringLiteral("нет такой"));
    EXPECT_EQ(w.prompter.shown.size(), 2u);
    EXPECT_EQ(w.view->searchResult->model->rowCount(), 3);
    // The same search again lists every object twice.
    w.Find(QStringLiteral("река*"));
    // New finds are appended without a check for duplicates: "река*" matches "Река Быстрая", which
    // the earlier search had already listed.
    EXPECT_EQ(w.Names().count(QStringLiteral("Река Быстрая")), 2);

    w.view->searchNameDialog->pushButtonCancel->click();
    EXPECT_EQ(w.view->modeFunTask, ModeFunTask::NoTask);
    EXPECT_TRUE(w.view->searchResult->isVisible()) << "closing the dialog leaves the results";
}

TEST(SearchResult, DeleteSelectAllShowAndClear) {
    SearchWindow w;
    w.view->findByName();
    w.Find(QStringLiteral("*"));
    QSearchResult* r = w.view->searchResult;
    ASSERT_EQ(r->model->rowCount(), 4);
    EXPECT_TRUE(r->tableWidget->isColumnHidden(0));
    // Row 3 is the object with code 69999999, which has no name in the class list; this text
    // stands in the type column instead.
    EXPECT_EQ(r->model->Rows()[3].type, QStringLiteral("Не определен"));

    // Two rows that are not neighbours: once row 0 is gone the old row 2 has become row 1, so
    // deleting by the old index would take "Тракт" instead of "Старая река".
    w.SelectRows({0, 2});
    r->slotdel();
    EXPECT_EQ(w.Names(), (QStringList{QStringLiteral("Река Быстрая"), QStringLiteral("Тракт")}));
    EXPECT_EQ(w.view->foundObjs.size(), 2);

    r->pushButtonOnOff->click();
    EXPECT_EQ(r->pushButtonOnOff->text(), QStringLiteral("Очистить все"));
    r->pushButtonFind->click();
    // The show list holds the very pointers of the found list, so it has to be emptied whenever
    // the found objects go.
    EXPECT_EQ(r->showList, w.view->foundObjs) << "every row handed over";
    EXPECT_EQ(w.view->selectedObjs.size(), 2);
    r->pushButtonOnOff->click();
    EXPECT_EQ(r->pushButtonOnOff->text(), QStringLiteral("Выделить все"));
    EXPECT_TRUE(r->tableWidget->selectionModel()->selectedRows().isEmpty());

    // Clearing the list drops the show list too; the selection keeps its own copies.
    r->slotclr();
    EXPECT_EQ(r->model->rowCount(), 0);
    EXPECT_TRUE(w.view->foundObjs.isEmpty());
    EXPECT_TRUE(r->showList.isEmpty());
    EXPECT_EQ(w.view->selectedObjs.size(), 2);
    r->pushButtonSave->click();
    EXPECT_EQ(w.Texts().last(), QStringLiteral("Внимание|Нет данных для сохранения!"));
}

TEST(SearchResult, SavingTheReport) {
    SearchWindow w;
    w.view->findByName();
    w.Find(QStringLiteral("*река"));
    QSearchResult* r = w.view->searchResult;
    const QString folder = QString::fromStdString(w.folder.Path());
    const QString file = folder + QStringLiteral("/found.html");
    // One answer for each save: no name, a folder that cannot be opened for writing, and a usable
    // path. The first two give one warning each, the third adds none.
    w.prompter.names = {QString(), folder, file};
    r->pushButtonSave->click();
    EXPECT_EQ(w.prompter.lastProposed, folder + QStringLiteral("/Search_Result.html"));
    r->pushButtonSave->click();
    r->pushButtonSave->click();
    QStringList boxes;
    for (const auto& s : w.prompter.shown)
        if (s.icon == TUserPrompter::Icon::Warning) boxes << s.text;
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("Не указан HTML-документ для сохранения!"),
                                  QStringLiteral("Ошибка записи в файл\n") + folder + QLatin1Char('\n') +
                                      QString::fromLocal8Bit(std::strerror(EISDIR))}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The byte order mark has to come before the markup, so that a reader takes the Cyrillic text
    // for UTF-8.
    EXPECT_TRUE(f.readAll().startsWith("\xEF\xBB\xBF<html>\n"));
    EXPECT_EQ(r->reportLines.size(), 4);
}

// The class names follow the map of the found objects.
TEST(SearchResult, ClassListsFollowTheMap) {
    TestApp();
    auto vector = Map();
    TPlane* p = layertest::AddPlane(*vector, "30000000", "Гидрография");
    Add(*p, "31120000", '3', "9:Озеро/");
    auto user = Map(true);
    TPlane* q = layertest::AddPlane(*user, "10100000", "Свои войска");
    Add(*q, "10110000", '1', "9:КП/");
    QVector<TObj*> found;
    // The list holds clones owned by the test, which deletes them itself before it puts others in.
    found.append(p->At(0)->Clone());
    QSearchResult r(nullptr, &found);
    r.FillTable(&found);
    EXPECT_EQ(r.model->Rows()[0].type, QStringLiteral("Озеро"));
    qDeleteAll(found);
    found = {q->At(0)->Clone()};
    // The table was last filled for another map. The class names have to be looked up again for
    // the map of these objects, where 10110000 has its name.
    r.FillTable(&found);
    EXPECT_EQ(r.model->Rows()[0].type, QStringLiteral("Командный пункт"));
    qDeleteAll(found);
    found.clear();
    // An empty list has no object to take a map from; the old rows must go all the same.
    r.FillTable(&found);
    EXPECT_EQ(r.model->rowCount(), 0);
}

TEST(SearchResult, OneShownObjectOutsideTheViewIsCentred) {
    SearchWindow w;
    w.view->findByName();
    w.Find(QStringLiteral("*река"));
    QSearchResult* r = w.view->searchResult;
    const TParamMap* param = w.view->adminMaps->GetMainParamMap();
    ASSERT_NE(param, nullptr);
    // Turns the first point of a found row into scene coordinates with the main map's parameters,
    // so that it can be compared with the visible scene rectangle.
    auto scenePoint = [&](int row) {
        const TPnt p = static_cast<TVObj*>(w.view->foundObjs[row])->GetFirstPnt();
        double x = 0, y = 0;
        TViewTransform(*param).MapToScreenScrolled(p.X, p.Y, &x, &y);
        return QPointF(x, y);
    };
    const QPointF far = scenePoint(2);
    ASSERT_FALSE(w.view->GetVisibleSceneRect().contains(far)) << "the fixture puts row 2 outside the view";
    const int h0 = w.view->horizontalScrollBar()->value();
    const int v0 = w.view->verticalScrollBar()->value();

    // Two objects: no scrolling.
    w.SelectRows({1, 2});
    r->pushButtonFind->click();
    EXPECT_EQ(w.view->horizontalScrollBar()->value(), h0);
    EXPECT_EQ(w.view->verticalScrollBar()->value(), v0);

    // SelectRows only adds, so without this rows 1 and 2 would both stay selected and the view
    // would not scroll.
    r->tableWidget->clearSelection();
    w.SelectRows({2});
    r->pushButtonFind->click();
    const QRectF view = w.view->GetVisibleSceneRect();
    EXPECT_TRUE(view.contains(far));
    // Scroll bars take whole numbers, so the point cannot be expected exactly in the centre; 2
    // units of deviation are allowed.
    EXPECT_NEAR(view.center().x(), far.x(), 2.0);
    EXPECT_NEAR(view.center().y(), far.y(), 2.0);
}

// Under AddressSanitizer: a layer deleted and a map emptied while found objects blink
// and the results window is open.
TEST(SearchResult, EntriesOfRemovedLayersAndMapsAreDropped) {
    SearchWindow w;
    w.view->findByName();
    w.Find(QStringLiteral("*"));
    QSearchResult* r = w.view->searchResult;
    r->pushButtonOnOff->click();
    r->pushButtonFind->click();
    ASSERT_TRUE(w.view->blinkTimer.isActive());
    // Waits for both phases of the blink to be drawn, however slowly the timer ticks.
    const bool blinked = QTest::qWaitFor(
        [&] {
            bool highlighted = false, plain = false;
            for (const auto& [n, flags] : w.drawn) {
                // Bit 0x20 marks the highlighted phase, flags of exactly 12 the plain one. The
                // wait ends when both are on record, in either order, or after 20 seconds.
                highlighted |= (flags & 0x20) != 0;
                plain |= flags == 12;
            }
            return highlighted && plain;
        },
        20000);
    EXPECT_TRUE(blinked) << "the shown objects blink";

    // The layers dock's handler runs before the plane goes.
    w.view->DropEntriesOf({w.rivers});
    w.map->Remove(w.map->IndexOf(w.rivers), true);
    EXPECT_EQ(w.Names(), (QStringList{QStringLiteral("Старая река"), QStringLiteral("Тракт")}));
    EXPECT_EQ(r->showList, w.view->foundObjs);
    EXPECT_EQ(w.view->selectedObjs.size(), 2);
    // Lets the blink timer run on with the plane gone, so that an entry left behind would be
    // touched and reported by AddressSanitizer.
    QTest::qWait(450);
    r->FillTable(r->foundList);
    r->pushButtonOnOff->click();
    r->pushButtonFind->click();

    // The whole map goes.
    w.view->DropEntriesOf({w.map});
    EXPECT_EQ(r->model->rowCount(), 0);
    EXPECT_TRUE(r->showList.isEmpty());
    EXPECT_TRUE(w.view->selectedObjs.isEmpty());
    // The timer need not stop at once, so the test polls it for up to 20 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.view->blinkTimer.isActive(); }, 20000))
        << "an emptied selection ends the blink";
    // With no rows left the button has nothing to hand over, and the selection must stay empty.
    r->pushButtonFind->click();
    EXPECT_TRUE(w.view->selectedObjs.isEmpty());
}

}  // namespace test_searchwindows_cases
