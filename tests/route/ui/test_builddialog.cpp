// The build dialog: its poll of the worker thread's record, the end of a build in all its
// forms, saving the graph, one build at a time, and the dialog or the window going away
// while a build runs.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <cerrno>
#include <cstring>

#include "mapwindow/mapchild.h"
#include "model/errortext.h"
#include "model/limitedstream.h"
#include "model/tmap.h"
#include "route/troadgraph.h"
#include "route/ui/qcalc.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/qcreateroadgraf.h"
#include "route/ui/routeuitest.h"
#include "route/ui/troadbuildstate.h"

namespace test_builddialog_cases {

using routeui::RouteUiTest;
using routeui::Spin;
using Icon = TUserPrompter::Icon;

namespace {

class BuildDialog : public RouteUiTest {};

std::vector<std::string> Titles(const TScriptedPrompter& p) {
    std::vector<std::string> out;
    for (const auto& s : p.shown) out.push_back(s.title.toStdString());
    return out;
}

}  // namespace

// The end of a build as the poll sees it: the result the thread handed over put in place,
// the signal, the box and whether the dialog stays. The result is set by hand once the
// (empty) build's thread is done, for the results a real build cannot make on demand.
TEST_F(BuildDialog, PollEndsOnTheThreadsResult) {
    struct Case {
        const char* name;
        int nodes;  // of the result handed over; -1 leaves the empty build's own
        bool signal;
        const char* title;
        const char* text;
        bool stays;
    };
    const Case cases[] = {
        {"built, save cancelled", 3, true, "Сохранить файл графа дорожной сети", "", true},
        {"no node made", 0, false, "Предупреждение",
         "По данной карте, с заданными параметрами\nсоздать граф дорожной сети не удалось", false},
        {"thread ended below 100.5 (no maps)", -1, false, "Предупреждение",
         "По данной карте, с заданными параметрами\nсоздать граф дорожной сети не удалось", false},
    };
    auto map = std::make_unique<TMap>();
    map->Type = kObjVectorMap;
    map->SetFileName(folder + "/N1.p06");
    for (const Case& c : cases) {
        routeui::ResetRecord();
        prompter.shown.clear();
        auto p = std::shared_ptr<TUserPrompter>(&prompter, [](TUserPrompter*) {});
        QCreateRoadGraf build({}, map.get(), p);
        build.show();
        QSignalSpy ended(&build, &QCreateRoadGraf::endWork);
        // Hold the poll off until the result is set.
        build.CreateRoad->click();
        ASSERT_TRUE(TRoadBuildState::Running());
        QCalc* calc = build.findChild<QCalc*>();
        ASSERT_TRUE(calc);
        ASSERT_TRUE(calc->wait(60000));
        TRoadGraph& g = TRoadGraph::Instance();
        EXPECT_EQ(g.graphReady, 0) << c.name << ": the thread put nothing in place";
        if (c.nodes >= 0) {
            calc->result = TRoadBuildResult();
            calc->result.graph.nodes.resize(size_t(c.nodes));
            calc->result.graph.nodeCount = c.nodes;
            calc->result.graph.rects.assign(1, TRectD(0, 0, 10, 10));
            calc->result.maps = {map->GetFileName()};
        }
        ASSERT_TRUE(Spin([&] { return ended.count() > 0; })) << c.name;
        EXPECT_EQ(ended.first().first().toBool(), c.signal) << c.name;
        EXPECT_FALSE(TRoadBuildState::Running()) << c.name;
        EXPECT_TRUE(build.CreateRoad->isEnabled()) << c.name;
        ASSERT_EQ(prompter.shown.size(), 1u) << c.name;
        EXPECT_EQ(prompter.shown[0].title, c.title) << c.name;
        EXPECT_EQ(prompter.shown[0].text, c.text) << c.name;
        EXPECT_EQ(build.isVisible(), c.stays) << c.name;
        EXPECT_EQ(build.timerId, 0) << c.name;
        // Put in place on the window's thread: a graph made, or nothing.
        EXPECT_EQ(g.graphReady, c.signal ? 1 : 0) << c.name;
        EXPECT_EQ(g.nodeCount, c.signal ? c.nodes : 0) << c.name;
        EXPECT_EQ(g.graphMaps, c.signal ? std::vector<std::string>{map->GetFileName()} : std::vector<std::string>{})
            << c.name;
    }
}

// A real build over the window's sheet, saved under the proposed name, then loaded back.
TEST_F(BuildDialog, BuildSavesUnderTheMapsNameAndCloses) {
    MapChild* child = Open(WriteSheet("N1", 0, 0));
    ASSERT_TRUE(child);
    QCalcShortWay* route = RouteDialog(child);
    ASSERT_TRUE(route);
    EXPECT_FALSE(route->calcButton->isEnabled());
    QCreateRoadGraf* build = OpenBuildDialog(route);
    ASSERT_TRUE(build);
    EXPECT_EQ(QCreateRoadGraf::DefaultGraphName(route->routeObject),
              QDir(QString::fromStdString(folder)).canonicalPath() + "/N1");
    const QString grf = QString::fromStdString(folder) + "/roads.grf";
    prompter.names.push_back(grf);
    ASSERT_TRUE(BuildAndWait(build));
    EXPECT_EQ(prompter.lastProposed, QCreateRoadGraf::DefaultGraphName(route->routeObject));
    EXPECT_TRUE(QFileInfo::exists(grf));
    EXPECT_FALSE(build->isVisible());
    EXPECT_EQ(build->progressBar->value(), 100);
    const TRoadGraph& g = TRoadGraph::Instance();
    EXPECT_GT(g.nodeCount, 0);
    EXPECT_EQ(g.crossCodes.count, 7);
    EXPECT_EQ(g.mergeTolerance, 5);
    // The route dialog that opened it has its graph buttons now.
    EXPECT_TRUE(route->calcButton->isEnabled());
    EXPECT_TRUE(route->SaveRGButton->isEnabled());
    EXPECT_TRUE(route->setP1Button->isEnabled());
    EXPECT_TRUE(prompter.Texts(Icon::Warning).isEmpty());
}

TEST_F(BuildDialog, RegionProposesTheRegionsName) {
    const fixtures::F20SSheetSpec a = routeui::RoadSheet(folder, "A1", 0, 0);
    const fixtures::F20SSheetSpec b = routeui::RoadSheet(folder, "B1", 10000, 0, 0);
    fixtures::WriteF20SSheet(a);
    fixtures::WriteF20SSheet(b);
    const std::string rag = folder + "/area.v1.rag";
    fixtures::WriteRegionPassport(rag, {a, b});
    MapChild* child = Open(QString::fromStdString(rag));
    ASSERT_TRUE(child);
    QCalcShortWay* route = RouteDialog(child);
    ASSERT_TRUE(route);
    ASSERT_EQ(route->routeMaps.size(), 2);
    EXPECT_EQ(route->routeObject->Type, kObjRegion);
    // The base name runs up to the first dot.
    EXPECT_EQ(QCreateRoadGraf::DefaultGraphName(route->routeObject),
              QDir(QString::fromStdString(folder)).canonicalPath() + "/area");
}

TEST_F(BuildDialog, CancelledSaveKeepsGraphAndDialog) {
    MapChild* child = Open(WriteSheet("N1", 0, 0));
    QCalcShortWay* route = RouteDialog(child);
    ASSERT_TRUE(route);
    QCreateRoadGraf* build = OpenBuildDialog(route);
    ASSERT_TRUE(BuildAndWait(build));  // no name scripted: the chooser is cancelled
    EXPECT_TRUE(build->isVisible());
    EXPECT_EQ(TRoadGraph::Instance().graphReady, 1);
    EXPECT_GT(TRoadGraph::Instance().nodeCount, 0);
    // The route dialog can still save it.
    const QString grf = QString::fromStdString(folder) + "/later.grf";
    prompter.names.push_back(grf);
    route->SaveRGButton->click();
    EXPECT_TRUE(QFileInfo::exists(grf));
}

TEST_F(BuildDialog, UnwritableFolderWarnsAndKeepsTheDialog) {
    MapChild* child = Open(WriteSheet("N1", 0, 0));
    QCalcShortWay* route = RouteDialog(child);
    ASSERT_TRUE(route);
    QCreateRoadGraf* build = OpenBuildDialog(route);
    const QString bad = QString::fromStdString(folder) + "/no such folder/roads.grf";
    prompter.names.push_back(bad);
    ASSERT_TRUE(BuildAndWait(build));
    EXPECT_TRUE(build->isVisible());
    EXPECT_EQ(Titles(prompter).back(), "Ошибка");
    const QString told = WriteFailureText(bad, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(prompter.shown.back().text, told);
    // The same from the route dialog's "Сохранить граф дорог".
    prompter.names.push_back(bad);
    route->SaveRGButton->click();
    EXPECT_EQ(prompter.shown.back().title, "Ошибка");
    EXPECT_EQ(prompter.shown.back().text, told);
}

// A graph saved over an old ".grf" on a disk that fills up, from the build dialog and from
// the route dialog's "Сохранить граф дорог": the old file stays byte for byte and the box
// names the file and why. Before, a full disk could replace it by a short file, told only
// as a file that did not open.
TEST_F(BuildDialog, FullDiskKeepsTheOldGraphFile) {
    MapChild* child = Open(WriteSheet("N1", 0, 0));
    QCalcShortWay* route = RouteDialog(child);
    ASSERT_TRUE(route);
    QCreateRoadGraf* build = OpenBuildDialog(route);
    const QString grf = QString::fromStdString(folder) + "/roads.grf";
    const QByteArray old(300, 'g');
    {
        QFile f(grf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    auto read = [&] {
        QFile f(grf);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString told = WriteFailureText(grf, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    prompter.names.push_back(grf);
    SetFileWriteLimitForTest(FailAfterBytes(100));
    const bool built = BuildAndWait(build);
    SetFileWriteLimitForTest({});
    ASSERT_TRUE(built);
    EXPECT_TRUE(build->isVisible());
    EXPECT_EQ(prompter.shown.back().text, told);
    EXPECT_EQ(read(), old);
    prompter.names.push_back(grf);
    SetFileWriteLimitForTest(FailAfterBytes(0));
    route->SaveRGButton->click();
    SetFileWriteLimitForTest({});
    EXPECT_EQ(prompter.shown.back().text, told);
    EXPECT_EQ(read(), old);
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList({".tervan~*"}, QDir::Files | QDir::Hidden),
              QStringList());
}

// The progress of a build over two sheets reaches about half after the first sheet.
TEST_F(BuildDialog, ProgressIsAboutHalfAfterTheFirstOfTwoSheets) {
    MapChild* a = Open(WriteSheet("A1", 0, 0));
    ASSERT_TRUE(a);
    QCalcShortWay* route = RouteDialog(a);
    ASSERT_TRUE(route);
    TRoadGraph& g = TRoadGraph::Instance();
    g.roadCodes.Clear();
    g.roadCodes.Add("61200000");
    g.roadCodes.Add("61300000");
    g.progress.store(0.0);
    g.BuildTiles(*route->routeMaps[0], g.roadCodes, 2);
    EXPECT_NEAR(g.progress.load(), 50.0, 0.5);
}

// While one build runs, every dialog refuses what would touch the record or start another
// build; once its end is handled they all take it again.
TEST_F(BuildDialog, RunningBuildRefusesActionsInEveryWindow) {
    MapChild* a = Open(WriteSheet("A1", 0, 0));
    MapChild* b = Open(WriteSheet("B1", 20000, 0));
    ASSERT_TRUE(a && b);
    QCalcShortWay* routeA = RouteDialog(a);
    QCalcShortWay* routeB = RouteDialog(b);
    ASSERT_TRUE(routeA && routeB);
    routeA->EndCreateRoadGraf(true);
    routeB->EndCreateRoadGraf(true);
    QCreateRoadGraf* buildA = OpenBuildDialog(routeA);
    QCreateRoadGraf* buildB = OpenBuildDialog(routeB);
    ASSERT_TRUE(buildA && buildB);
    QSignalSpy ended(buildA, &QCreateRoadGraf::endWork);
    buildA->CreateRoad->click();
    for (QCalcShortWay* r : {routeA, routeB}) {
        EXPECT_FALSE(r->LoadRGButton->isEnabled());
        EXPECT_FALSE(r->SaveRGButton->isEnabled());
        EXPECT_FALSE(r->calcButton->isEnabled());
        EXPECT_TRUE(r->setP1Button->isEnabled());
    }
    EXPECT_FALSE(buildA->CreateRoad->isEnabled());
    EXPECT_FALSE(buildB->CreateRoad->isEnabled());
    // A click that reaches the slot anyway does nothing: no chooser, no second thread.
    buildB->on_CreateRoad_clicked();
    routeB->on_LoadRGButton_clicked();
    routeB->on_SaveRGButton_clicked();
    routeB->on_calcButton_clicked();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(buildB->findChildren<QCalc*>().size(), 0);
    // A route dialog made meanwhile starts refusing too.
    MapChild* c = Open(WriteSheet("C1", 40000, 0));
    if (TRoadBuildState::Running()) {
        QCalcShortWay* routeC = RouteDialog(c);
        ASSERT_TRUE(routeC);
        EXPECT_FALSE(routeC->LoadRGButton->isEnabled());
    }
    ASSERT_TRUE(Spin([&] { return ended.count() > 0; }));
    for (QCalcShortWay* r : {routeA, routeB}) {
        EXPECT_TRUE(r->LoadRGButton->isEnabled());
        EXPECT_TRUE(r->calcButton->isEnabled());
    }
    EXPECT_TRUE(buildB->CreateRoad->isEnabled());
}

// "Отменить" while the build runs only hides the dialog: the end is still handled.
TEST_F(BuildDialog, CancelWhileRunningStillHandlesTheEnd) {
    MapChild* child = Open(WriteSheet("N1", 0, 0));
    QCalcShortWay* route = RouteDialog(child);
    QCreateRoadGraf* build = OpenBuildDialog(route);
    QSignalSpy ended(build, &QCreateRoadGraf::endWork);
    const QString grf = QString::fromStdString(folder) + "/hidden.grf";
    prompter.names.push_back(grf);
    build->CreateRoad->click();
    build->pushButton_2->click();
    EXPECT_FALSE(build->isVisible());
    ASSERT_TRUE(Spin([&] { return ended.count() > 0; }));
    EXPECT_TRUE(ended.first().first().toBool());
    EXPECT_TRUE(QFileInfo::exists(grf));
}

// Closing the map window while its build runs: the build stops, the window's maps go
// only after its thread has ended, the graph loaded before stays, and another build can
// start.
TEST_F(BuildDialog, ClosingTheWindowWhileItsBuildRuns) {
    MapChild* keep = Open(WriteSheet("K1", 50000, 0));
    ASSERT_TRUE(keep);
    QCalcShortWay* keepRoute = RouteDialog(keep);
    QCreateRoadGraf* first = OpenBuildDialog(keepRoute);
    ASSERT_TRUE(BuildAndWait(first));
    TRoadGraph& g = TRoadGraph::Instance();
    const int nodesBefore = g.nodeCount;
    ASSERT_GT(nodesBefore, 0);

    MapChild* child = Open(WriteSheet("N1", 0, 0, 2000));
    QCalcShortWay* route = RouteDialog(child);
    QCreateRoadGraf* build = OpenBuildDialog(route);
    const QPointer<QCreateRoadGraf> watch(build);
    build->CreateRoad->click();
    ASSERT_TRUE(TRoadBuildState::Running());
    QElapsedTimer closing;
    closing.start();
    for (QMdiSubWindow* sub : window->mdiArea->subWindowList())
        if (sub->widget() == child) sub->close();
    // The closed sub window goes by a deferred delete, which only the event loop's own
    // run would carry out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(Spin([&] { return watch.isNull(); }, 60000));
    // The build was asked to stop: no whole build of the big sheet is waited for.
    EXPECT_LT(closing.elapsed(), 20000);
    EXPECT_FALSE(TRoadBuildState::Running());
    EXPECT_FALSE(g.stopRequested.load());
    // The other window builds again.
    QCreateRoadGraf* again = OpenBuildDialog(keepRoute);
    EXPECT_TRUE(again->CreateRoad->isEnabled());
    ASSERT_TRUE(BuildAndWait(again));
    EXPECT_EQ(g.nodeCount, nodesBefore);
}

}  // namespace test_builddialog_cases

namespace test_builddialog_cases {

// The sheet of a running build leaves the window (removed from its stack): the build is
// asked to stop and waited for before the sheet goes, the build dialog and the route
// dialog let go of the sheet and close, the user is told the build stopped and why, and
// another build can start.
TEST_F(BuildDialog, TheSheetOfARunningBuildLeavingTheWindowStopsIt) {
    MapChild* child = Open(WriteSheet("N1", 0, 0, 2000));
    ASSERT_TRUE(child);
    QCalcShortWay* route = RouteDialog(child);
    QCreateRoadGraf* build = OpenBuildDialog(route);
    ASSERT_TRUE(route && build);
    TObj* sheet = route->routeObject;
    ASSERT_NE(sheet, nullptr);
    QSignalSpy ended(build, &QCreateRoadGraf::endWork);
    build->CreateRoad->click();
    ASSERT_TRUE(TRoadBuildState::Running());
    QElapsedTimer dropping;
    dropping.start();
    child->DropEntriesOf({sheet});
    EXPECT_LT(dropping.elapsed(), 20000) << "a whole build of the big sheet was waited for";
    // Nothing reads the sheet any more: it could go now.
    QCalc* calc = build->findChild<QCalc*>();
    EXPECT_TRUE(!calc || calc->isFinished());
    EXPECT_FALSE(TRoadBuildState::Running());
    EXPECT_TRUE(build->buildMaps.isEmpty());
    EXPECT_EQ(build->buildObject, nullptr);
    EXPECT_FALSE(build->isVisible());
    EXPECT_TRUE(route->routeMaps.isEmpty());
    EXPECT_EQ(route->routeObject, nullptr);
    EXPECT_FALSE(route->isVisible());
    ASSERT_TRUE(Spin([&] { return !prompter.shown.empty(); }));
    EXPECT_EQ(prompter.shown.back().text, QString("Построение графа дорожной сети прервано: карта закрыта"));
    EXPECT_EQ(ended.count(), 0) << "a stopped build is no build ended";

    // The command again gives the dialog the window's sheet, and a build runs whole.
    QCalcShortWay* again = RouteDialog(child);
    ASSERT_EQ(again, route);
    EXPECT_EQ(route->routeObject, sheet);
    // The closed dialog goes as the next one is made (which may take its address).
    const QPointer<QCreateRoadGraf> closed(build);
    route->CreateRGButton->click();
    ASSERT_EQ(route->buildDialogs.size(), 1);
    QCreateRoadGraf* next = route->buildDialogs.last();
    EXPECT_TRUE(closed.isNull());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->buildObject, sheet);
    EXPECT_TRUE(next->CreateRoad->isEnabled());
}

}  // namespace test_builddialog_cases
