// "Открыть карту..." on a disk without room, through the main window: the load report and
// the navigator's picture that cannot be written are named in one box and no empty or
// cut picture is left; a region whose sheets must be carried to its meridian is not
// opened, is told why by file, and its sets stay byte for byte, so that once there is
// room it opens carried once.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QProgressBar>
#include <QSettings>

#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/brevane.h"
#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "fixtures/shownobjects.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/limitedstream.h"
#include "model/loadmap.h"
#include "model/mythreadloadw.h"
#include "model/tf20map.h"
#include "model/tf20sheader.h"
#include "model/tpasportreg0.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

#include "filedialoganswers.h"
#include "menuclicks.h"

namespace test_fulldiskopening_cases {

namespace {

using Icon = TUserPrompter::Icon;
using Files = std::map<std::string, std::vector<unsigned char>>;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

QString Q(const std::string& s) { return QString::fromStdString(s); }

QString NoSpace() { return QString::fromLocal8Bit(std::strerror(ENOSPC)); }

// Every file of a folder but the load report, byte for byte.
Files Snapshot(const std::string& folder) {
    Files out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename();
        if (e.is_regular_file() && name != "report_load.txt") out[name] = fixtures::ReadAll(e.path());
    }
    return out;
}

using fixtures::Shown;
using fixtures::ShownOf;

// Two sheets on 39 degrees in a folder with their region passport, the region on
// `meridianDeg`.
struct RegionFolder : fixtures::TwoSheetRegion {
    RegionFolder(const std::string& parent, const std::string& name, double meridianDeg)
        : fixtures::TwoSheetRegion(fixtures::WriteTwoSheetRegion(parent + "/" + name, meridianDeg)) {}
};

// The main window with the generated classifier and a scripted user, shown.
struct Window {
    Window() : dir("app_fulldisk") {
        TestApp();
        set = fixtures::WriteClassifierSet(dir.Path() + "/classif");
        w = std::make_unique<Brevane>();
        w->resourceStore = new TResFStore(set.iniPath, set.optionsPath);
        EXPECT_GE(w->resourceStore->LoadMain(), 0);
        w->settingsPath = Q(dir.Path() + "/SetParam.ini");
        auto script = std::make_unique<TScriptedPrompter>();
        user = script.get();
        w->SetPrompter(std::move(script));
        w->show();
    }
    ~Window() {
        SetFileWriteLimitForTest({});
        w->mdiArea->closeAllSubWindows();
        w.reset();
    }
    // "Открыть карту..." from the menu, the file chosen in the dialog; the window the
    // map came in, or null when none came.
    MapChild* Open(const std::string& file) {
        const int windows = int(w->mdiArea->subWindowList().size());
        const std::size_t boxes = user->shown.size();
        {
            apptest::FileDialogAnswers answers({Q(file)});
            EXPECT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.ActionByName(QStringLiteral("openMapAct"))));
            // Until the load has ended and its finish handler ran: the window came, or a
            // box told why not.
            // (A failed load's thread stays until the next load.)
            apptest::SpinUntil([&] {
                return (!w->loadThread || w->loadThread->isFinished()) &&
                       (int(w->mdiArea->subWindowList().size()) > windows || user->shown.size() > boxes);
            }, 60000);
            for (int i = 0; i < 20; ++i) QApplication::processEvents();
        }
        if (int(w->mdiArea->subWindowList().size()) == windows) return nullptr;
        return w->activeMapChild();
    }
    // The boxes shown since `from`.
    std::vector<TScriptedPrompter::Shown> Boxes(std::size_t from) const {
        return {user->shown.begin() + long(std::min(from, user->shown.size())), user->shown.end()};
    }

    fixtures::ScratchDir dir;
    fixtures::ClassifierSet set;
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* user = nullptr;
};

// Moves a file's modification time back by a day.
void MakeOlder(const std::string& file) {
    const QDateTime when = QFileInfo(Q(file)).lastModified().addDays(-1);
    timeval times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    ::utimes(file.c_str(), times);
}

}  // namespace

TEST(FullDiskOpening, TheReportAndTheNavigatorPictureAreNamed) {
    struct Case {
        const char* name;
        bool olderPicture;  // a picture from before, older than the map's files
    } cases[] = {{"no picture yet", false}, {"an older picture", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window m;
        RegionFolder r(m.dir.Path(), "maps", 39.0);
        // Opened once with room: the sheets carry their styles and are marked loaded,
        // so opening them again writes nothing into their sets.
        ASSERT_NE(m.Open(r.rag), nullptr);
        m.w->mdiArea->closeAllSubWindows();
        const std::string picture = r.folder + "/region_tmp_nav.PNG";
        ASSERT_TRUE(QImage(Q(picture)).width() > 0);
        if (c.olderPicture)
            MakeOlder(picture);
        else
            std::filesystem::remove(picture);
        const Files before = Snapshot(r.folder);
        const auto report = fixtures::ReadAll(r.folder + "/report_load.txt");

        const std::size_t boxes = m.user->shown.size();
        SetFileWriteLimitForTest(FailAfterBytes(0));
        MapChild* child = m.Open(r.rag);
        SetFileWriteLimitForTest({});
        EXPECT_NE(child, nullptr);
        const auto told = m.Boxes(boxes);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].icon, Icon::Warning);
        EXPECT_EQ(told[0].title, QString::fromUtf8("ТЕРВАН"));
        EXPECT_EQ(told[0].text, WriteFailureText(Q(r.folder + "/report_load.txt"), NoSpace()) + "\n" +
                                    WriteFailureText(Q(picture), NoSpace()));
        // Nothing was cut short: the report and the picture are as they were (none, or
        // the old one whole), and nothing is left beside them.
        EXPECT_EQ(fixtures::ReadAll(r.folder + "/report_load.txt"), report);
        EXPECT_EQ(Snapshot(r.folder), before);

        // With room again the picture is written and nothing is told.
        m.w->mdiArea->closeAllSubWindows();
        MakeOlder(picture);
        const std::size_t later = m.user->shown.size();
        EXPECT_NE(m.Open(r.rag), nullptr);
        EXPECT_TRUE(m.Boxes(later).empty());
        EXPECT_TRUE(QImage(Q(picture)).width() > 0);
    }
}

TEST(FullDiskOpening, ACarryCutShortIsToldAndTheRegionOpensCarriedOnceLater) {
    Window m;
    // Where a clean carry puts every object.
    RegionFolder reference(m.dir.Path(), "reference", 42.0);
    std::vector<Shown> expected;
    {
        FILE* f = std::fopen(reference.rag.c_str(), "rb");
        TReg region(f, m.w->resourceStore, reference.rag);
        std::fclose(f);
        region.PassportFile = nullptr;
        int result = 0;
        ASSERT_EQ(LoadRegion(TLoadHost(), &region, reference.rag, m.w->resourceStore, result), &region);
        expected = ShownOf(region);
    }
    ASSERT_EQ(expected.size(), 2u);

    struct Case {
        const char* name;
        std::function<TWriteLimit(const RegionFolder&)> limit;
        char refused;  // the file of each sheet named: 'm' metric, 's' records
        bool reportNamed;
    } cases[] = {
        {"no room at all", [](const RegionFolder&) { return FailAfterBytes(0); }, 'm', true},
        {"no room for the records files",
         [](const RegionFolder& r) {
             // A new records file is written in one piece of its whole size.
             const long long records = fixtures::SizeOf(r.sheets[0].Records);
             return TWriteLimit([records](long long n) { return n == records ? n / 2 : n; });
         },
         's', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegionFolder r(m.dir.Path(), std::string("region_") + c.refused, 42.0);
        const Files before = Snapshot(r.folder);

        const std::size_t boxes = m.user->shown.size();
        SetFileWriteLimitForTest(c.limit(r));
        EXPECT_EQ(m.Open(r.rag), nullptr);
        SetFileWriteLimitForTest({});
        const auto told = m.Boxes(boxes);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].icon, Icon::Critical);
        const QString text = told[0].text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("Не выполнено\n,Район не загружен\nКарта не загружена: ") +
                                    Q(r.rag)))
            << text.toStdString();
        for (const auto& sheet : r.sheets)
            EXPECT_TRUE(text.contains(WriteFailureText(Q(c.refused == 'm' ? sheet.Metric : sheet.Records), NoSpace())))
                << text.toStdString();
        EXPECT_EQ(text.contains(WriteFailureText(Q(r.folder + "/report_load.txt"), NoSpace())), c.reportNamed)
            << text.toStdString();
        EXPECT_EQ(Snapshot(r.folder), before);

        // With room, the region opens with every object carried once.
        const std::size_t later = m.user->shown.size();
        MapChild* child = m.Open(r.rag);
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(m.Boxes(later).empty());
        auto* region = dynamic_cast<TReg*>(child->adminMaps->GetMainMap());
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(ShownOf(*region), expected);
        for (const auto& sheet : r.sheets) {
            TF20SHeader header;
            header.FromBytes(fixtures::ReadAll(sheet.Records).data());
            EXPECT_EQ(header.AxialMeridian, 42.0 * kDeg);
        }
        m.w->mdiArea->closeAllSubWindows();
        const Files carried = Snapshot(r.folder);
        ASSERT_NE(m.Open(r.rag), nullptr);
        EXPECT_EQ(Snapshot(r.folder), carried);
        m.w->mdiArea->closeAllSubWindows();
    }
}

}  // namespace test_fulldiskopening_cases
