// A road-graph build runs on its own thread while the user goes on working in the map
// window: zooms, moves and deletes a road, chooses obstacles, clears or deletes the roads'
// layer in "Слои карты". The build reads the roads as they were when "Создать" was pressed:
// its graph is the one built with the window left alone, and nothing the window frees or
// moves meanwhile is read (under the checked build a read of a freed layer ends the
// program).

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <functional>
#include <numeric>

#include "app/brevane.h"
#include "app/menuclicks.h"
#include "inspect/dialoglayer.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/mapmodes.h"
#include "mapwindow/qadminmaps.h"
#include "model/cp1251.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"
#include "route/roadgeometry.h"
#include "route/troadgraph.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/qcreateroadgraf.h"
#include "route/ui/qselectroadobject.h"
#include "route/ui/routeuitest.h"
#include "route/ui/troadbuildstate.h"

namespace test_buildwhileediting_cases {

using routeui::Spin;

namespace {

// What tells two graphs apart: their counts and the summed length of their edges.
struct Figures {
    int32_t nodes = 0, edges = 0, crosses = 0;
    double length = 0.0;
    bool operator==(const Figures&) const = default;
};

Figures GraphFigures() {
    const TRoadGraph& g = TRoadGraph::Instance();
    Figures f{g.nodeCount, g.edgeCount, g.crossCount, 0.0};
    for (const TRoadEdge& e : g.edges) f.length += e.length;
    return f;
}

std::ostream& operator<<(std::ostream& out, const Figures& f) {
    return out << f.nodes << " nodes, " << f.edges << " edges, " << f.crosses << " crossings, " << f.length
               << " m";
}

class BuildWhileEditing : public routeui::RouteUiTest {
protected:
    // A region of two road sheets side by side written afresh under `name` (the second
    // sheet without its motorway when told); its passport.
    std::string WriteRegion(const std::string& name, bool withoutSecondMotorway = false) {
        const std::string at = folder + "/" + name;
        QDir().mkpath(QString::fromStdString(at));
        const fixtures::F20SSheetSpec a = routeui::RoadSheet(at, "A1", 0, 0, 400);
        fixtures::F20SSheetSpec b = routeui::RoadSheet(at, "B1", 10000, 0, 400);
        if (withoutSecondMotorway)
            std::erase_if(b.Objects, [](const fixtures::F20SObjectSpec& o) { return o.Code == "61210000"; });
        fixtures::WriteF20SSheet(a);
        fixtures::WriteF20SSheet(b);
        const std::string rag = at + "/roads.rag";
        fixtures::WriteRegionPassport(rag, {a, b});
        return rag;
    }
    // The region opened in a map window; the route dialog and its build dialog opened on
    // it.
    bool OpenRag(const std::string& rag) {
        child = Open(QString::fromStdString(rag));
        route = child ? RouteDialog(child) : nullptr;
        build = route ? OpenBuildDialog(route) : nullptr;
        if (build) window->layerDialog->SetPrompter(&prompter);
        return build != nullptr;
    }
    bool OpenRegion(const std::string& name) { return OpenRag(WriteRegion(name)); }
    void CloseAll() {
        window->layerDialog->SetPrompter(nullptr);
        window->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
        child = nullptr;
        route = nullptr;
        build = nullptr;
    }

    // "Создать" clicked; the build's end handled (the save chooser cancelled).
    QSignalSpy* Start() {
        ended = std::make_unique<QSignalSpy>(build, &QCreateRoadGraf::endWork);
        QTest::mouseClick(build->CreateRoad, Qt::LeftButton);
        return ended.get();
    }
    bool Ended() { return Spin([&] { return ended->count() > 0; }); }
    bool EndedWell() { return Ended() && ended->front().front().toBool(); }

    TMap* Sheet(int i) const {
        auto* region = dynamic_cast<TReg*>(child->adminMaps->GetMainMap());
        return region && i < region->Size() ? dynamic_cast<TMap*>(region->At(i)) : nullptr;
    }
    // The motorway of sheet i (along y 5000 of the sheet, the first road of the sheet),
    // as the sheet now holds it: a move puts a new object in place of the old one, which
    // is kept marked deleted.
    TVObj* Motorway(int i) const {
        TMap* sheet = Sheet(i);
        for (int p = 0; sheet && p < sheet->Size(); ++p)
            if (auto* plane = dynamic_cast<TPlane*>(sheet->At(p)))
                for (int o = 0; o < plane->Size(); ++o)
                    if (auto* v = dynamic_cast<TVObj*>(plane->At(o)); v && !v->Deleted && v->Code.str() == "61210000")
                        return v;
        return nullptr;
    }
    // The viewport point of a map point, scrolled into view.
    QPoint ViewPoint(double x, double y) const {
        double sx = 0.0, sy = 0.0;
        child->MapToScene(x, y, &sx, &sy);
        child->centerOn(QPointF(sx, sy));
        QApplication::processEvents();
        return child->mapFromScene(QPointF(sx, sy));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(window.get(), key, mods);
        QApplication::processEvents();
    }
    // "Идентификация" (Ctrl+A), and a click on sheet i's motorway, away from every other
    // object: true when it is picked.
    bool PickMotorway(int i) {
        TVObj* road = Motorway(i);
        if (!road) return false;
        if (child->modeFun != ModeFun::PickObjects) Key(Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, ViewPoint(10000.0 * i + 7000, 5000));
        QApplication::processEvents();
        const auto* picked = dynamic_cast<const TVObj*>(child->currentObj.get());
        return picked && picked->OwnerMap() == road->OwnerMap() && picked->Number == road->Number;
    }
    // Ctrl and the wheel over the middle of the view, notches up (in) or down (out).
    void Wheel(int notches) {
        const QPoint at = child->viewport()->rect().center();
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent e(QPointF(at), QPointF(child->viewport()->mapToGlobal(at)), QPoint(),
                          QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
            QApplication::sendEvent(child->viewport(), &e);
            QApplication::processEvents();
        }
    }
    // A command of the roads' layer in "Слои карты", answered "Да".
    bool LayerCommand(const QString& entry) {
        TVObj* road = Motorway(0);
        if (!road || !road->OwnerPlane()) return false;
        const QString layer = FromCp1251(road->OwnerPlane()->GetName()).simplified();
        if (!window->ui.layersAct->isChecked() && !apptest::ChooseFromMenu(window->ui.menuBar, window->ui.layersAct))
            return false;
        window->layersDock->raise();
        QApplication::processEvents();
        QTreeWidget* tree = window->layerDialog->Tree();
        const QList<QTreeWidgetItem*> rows = tree->findItems(layer, Qt::MatchExactly);
        if (rows.size() != 1) return false;
        tree->scrollToItem(rows.front());
        prompter.answers.push_back(true);
        apptest::MenuChoice choice(entry);
        apptest::RightClick(tree->viewport(), tree->visualItemRect(rows.front()).center(), choice);
        QApplication::processEvents();
        return choice.chosen;
    }

    MapChild* child = nullptr;
    QCalcShortWay* route = nullptr;
    QCreateRoadGraf* build = nullptr;
    std::unique_ptr<QSignalSpy> ended;
};

}  // namespace

// Each act done while the build is held before it reads the first sheet, and again before
// the second (the first one read already), then the build let go: the graph is the one
// built with the window left alone, and the build ends as a success.
TEST_F(BuildWhileEditing, TheGraphIsThatOfTheRoadsAsTheyWereAtCreate) {
    ASSERT_TRUE(OpenRegion("alone"));
    Start();
    ASSERT_TRUE(EndedWell());
    const Figures alone = GraphFigures();
    ASSERT_GT(alone.nodes, 0);
    CloseAll();

    const struct {
        const char* name;
        std::function<bool()> act;
    } acts[] = {
        {"zoomed in and out",
         [this] {
             Wheel(3);
             Wheel(-5);
             return true;
         }},
        {"a motorway moved with 6 and 5",
         [this] {
             if (!PickMotorway(1)) return false;
             const std::vector<double> before = ReadObjectPoints(*Motorway(1));
             for (Qt::Key key : {Qt::Key_6, Qt::Key_6, Qt::Key_5}) QTest::keyClick(child, key);
             return Motorway(1) && ReadObjectPoints(*Motorway(1)) != before;
         }},
        {"a motorway deleted with Delete",
         [this] {
             if (!PickMotorway(1)) return false;
             prompter.answers.push_back(true);
             QTest::keyClick(child, Qt::Key_Delete);
             return Motorway(1) == nullptr;
         }},
        {"objects chosen as obstacles",
         [this] {
             apptest::DialogAnswer<QSelectRoadObject> answer([](QSelectRoadObject& d) {
                 d.listWidget->selectAll();
                 QTest::mouseClick(d.OKPushButton, Qt::LeftButton);
             });
             QTest::mouseClick(route->AddObjPushButton, Qt::LeftButton);
             return answer.answered == 1;
         }},
        {"the roads' layer cleared",
         [this] { return LayerCommand(QStringLiteral("Очистить ")) && !Motorway(1); }},
        {"the roads' layer deleted",
         [this] { return LayerCommand(QStringLiteral("Удалить ")) && !Motorway(1); }},
    };
    int n = 0;
    for (const auto& act : acts)
        for (int holdAt : {0, 1}) {
            SCOPED_TRACE(std::string(act.name) + " before sheet " + std::to_string(holdAt) + " was read");
            ASSERT_TRUE(OpenRegion("case" + std::to_string(n++)));
            routeui::BuildHold hold(holdAt);
            Start();
            ASSERT_TRUE(Spin([&] { return hold.Held(); }, 60000));
            const bool acted = act.act();
            hold.Release();
            ASSERT_TRUE(acted) << "the act did not come about";
            ASSERT_TRUE(EndedWell());
            EXPECT_EQ(GraphFigures(), alone);
            CloseAll();
            TRoadGraph::Instance().beforeSheetRead = nullptr;
        }
}

// A road deleted in the window (Delete on the picked motorway) is on no map: the graph
// built afterwards is that of the region written without it, and so is the graph built
// once the region is opened again from its files, which keep its record marked deleted.
TEST_F(BuildWhileEditing, ADeletedRoadIsNoRoadOfTheGraph) {
    ASSERT_TRUE(OpenRag(WriteRegion("without", true)));
    Start();
    ASSERT_TRUE(EndedWell());
    const Figures without = GraphFigures();
    CloseAll();

    const std::string rag = WriteRegion("deleted");
    ASSERT_TRUE(OpenRag(rag));
    ASSERT_TRUE(PickMotorway(1));
    prompter.answers.push_back(true);
    QTest::keyClick(child, Qt::Key_Delete);
    ASSERT_EQ(Motorway(1), nullptr);
    Start();
    ASSERT_TRUE(EndedWell());
    EXPECT_EQ(GraphFigures(), without);
    CloseAll();

    ASSERT_TRUE(OpenRag(rag));
    ASSERT_EQ(Motorway(1), nullptr);
    Start();
    ASSERT_TRUE(EndedWell());
    EXPECT_EQ(GraphFigures(), without);
}

// The window zooms and draws all the time a build runs: every drawing reads the roads'
// points from the sheets' files while the build reads them too. The graph is the one
// built with the window left alone, every time.
TEST_F(BuildWhileEditing, DrawingMeanwhileChangesNothing) {
    ASSERT_TRUE(OpenRegion("alone"));
    Start();
    ASSERT_TRUE(EndedWell());
    const Figures alone = GraphFigures();
    CloseAll();
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_TRUE(OpenRegion("drawn" + std::to_string(run)));
        Start();
        int zooms = 0;
        while (ended->count() == 0 && zooms < 100000) {
            Wheel(zooms % 4 < 2 ? 1 : -1);
            child->viewport()->repaint();
            ++zooms;
        }
        ASSERT_TRUE(EndedWell());
        EXPECT_GT(zooms, 0);
        EXPECT_EQ(GraphFigures(), alone);
        CloseAll();
    }
}

}  // namespace test_buildwhileediting_cases
