// "Создать район..." through the main window: a disk that fills up while the new passport
// is written leaves the old passport byte for byte and a box naming it and the reason, and
// the old region still opens; a sheet refused by the region is told to the user and the
// region opens with the others.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/brevane.h"
#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/mythreadloadw.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "regions/tpassportfile.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

#include "menuclicks.h"

namespace test_regioncommands_cases {

namespace {

using Icon = TUserPrompter::Icon;

// Bytes of a passport's region record and of each sheet record.
constexpr long long kRegionRecord = 296;
constexpr long long kSheetRecord = 992;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

std::vector<std::string> FolderFiles(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// The main window with a classifier, three sheets in a map folder and a scripted user;
// the meridian dialog is accepted as proposed.
struct RegionWindow {
    RegionWindow() : dir("app_regioncommands") {
        TestApp();
        set = fixtures::WriteClassifierSet(dir.Path() + "/classif");
        folder = dir.Path() + "/maps";
        std::filesystem::create_directories(folder);
        rag = folder + "/region.rag";
        w = std::make_unique<Brevane>();
        w->resourceStore = new TResFStore(set.iniPath, set.optionsPath);
        w->settingsPath = Q(dir.Path() + "/SetParam.ini");
        auto script = std::make_unique<TScriptedPrompter>();
        user = script.get();
        w->SetPrompter(std::move(script));
        w->show();
        dialogs.setInterval(5);
        QObject::connect(&dialogs, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++dialogsAccepted;
                if (onDialog)
                    onDialog(d);
                else
                    d->accept();
            }
        });
        dialogs.start();
    }
    ~RegionWindow() {
        SetPassportWriteLimitForTest(-1);
        w.reset();
    }

    std::string Sheet(const std::string& base, int i, char coordSystem = '3') {
        fixtures::F20SSheetSpec s =
            fixtures::SampleSheet(folder, base, 10000.0 * i, 0, 55.0, 37.0 + 0.125 * i);
        s.CoordSystem = coordSystem;
        return fixtures::WriteF20SSheet(s).Passport;
    }

    // "Создать район..." with the sheets chosen and the passport named `rag`.
    void Create(const std::vector<std::string>& sheets) {
        QStringList chosen;
        for (const std::string& s : sheets) chosen << Q(s);
        user->nameLists.push_back(chosen);
        user->names.push_back(Q(rag));
        QAction* act = w->ui.ActionByName(QStringLiteral("createRegAct"));
        ASSERT_NE(act, nullptr);
        act->trigger();
    }

    // Opens the passport in the window: its sheet count, -1 when no region was shown.
    int OpenedSheets() {
        w->StartMapLoad(Q(rag), {}, false, false);
        if (!WaitFor([&] { return !w->loadThread && !w->progressBar->isVisible(); })) return -1;
        MapChild* child = w->activeMapChild();
        if (!child) return -1;
        auto* region = dynamic_cast<TReg*>(child->adminMaps->GetMainMap());
        return region ? region->Size() : -1;
    }

    fixtures::ScratchDir dir;
    fixtures::ClassifierSet set;
    std::string folder, rag;
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* user = nullptr;
    QTimer dialogs;
    int dialogsAccepted = 0;
    // Answers the dialogs in place of accepting them, when set.
    std::function<void(QDialog*)> onDialog;
};

TEST(RegionCommands, FullDiskKeepsTheOldPassport) {
    RegionWindow r;
    ASSERT_GE(r.w->resourceStore->LoadMain(), 0);
    const std::vector<std::string> sheets = {r.Sheet("N3710", 0), r.Sheet("N3711", 1), r.Sheet("N3712", 2)};
    r.Create({sheets[0]});
    ASSERT_TRUE(r.user->Texts(Icon::Critical).isEmpty())
        << r.user->Texts(Icon::Critical).join("|").toStdString();
    const auto old = fixtures::ReadAll(r.rag);
    ASSERT_EQ(old.size(), std::size_t(kRegionRecord + kSheetRecord));
    const std::vector<std::string> files = FolderFiles(r.folder);

    // Room for the region record and one sheet record of the three.
    SetPassportWriteLimitForTest(kRegionRecord + kSheetRecord);
    r.Create(sheets);
    SetPassportWriteLimitForTest(-1);
    EXPECT_EQ(r.user->Texts(Icon::Critical),
              QStringList{GetErrorText(kErrWriteFile) + "\n" + Q(r.rag) + "\n" +
                          QString::fromLocal8Bit(std::strerror(ENOSPC))});
    EXPECT_EQ(fixtures::ReadAll(r.rag), old);
    EXPECT_EQ(FolderFiles(r.folder), files);  // no temporary left behind

    // The old region opens as it was, without a word.
    const std::size_t boxes = r.user->shown.size();
    EXPECT_EQ(r.OpenedSheets(), 1);
    EXPECT_EQ(r.user->shown.size(), boxes);
}

TEST(RegionCommands, SheetLeftOutIsShown) {
    RegionWindow r;
    ASSERT_GE(r.w->resourceStore->LoadMain(), 0);
    const std::vector<std::string> sheets = {r.Sheet("N3710", 0), r.Sheet("N3711", 1, '4'),
                                             r.Sheet("N3712", 2)};
    r.Create(sheets);
    EXPECT_TRUE(r.user->Texts(Icon::Critical).isEmpty())
        << r.user->Texts(Icon::Critical).join("|").toStdString();
    EXPECT_EQ(r.user->Texts(Icon::Warning), QStringList{GetErrorText(kErrCoordSystem) + "\n" + Q(sheets[1])});
    EXPECT_EQ(r.dialogsAccepted, 1);  // the meridian
    EXPECT_EQ(r.OpenedSheets(), 2);
}

// Each region command ends with a word: the passport made, the sheets attached (neither
// the SXF source beside them nor a tactical user map made over the region offered as a
// sheet), the passport unchanged, and removed with its last sheet.
TEST(RegionCommands, EachCommandSaysWhatItDid) {
    RegionWindow r;
    ASSERT_GE(r.w->resourceStore->LoadMain(), 0);
    const std::vector<std::string> sheets = {r.Sheet("N3710", 0), r.Sheet("N3711", 1)};
    {
        QFile source(Q(r.folder + "/K37007.SXF"));
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write("SXF");
    }
    const QString rag = QFileInfo(Q(r.rag)).absoluteFilePath();
    r.Create({sheets[0]});
    ASSERT_TRUE(r.user->Texts(Icon::Critical).isEmpty()) << r.user->Texts(Icon::Critical).join("|").toStdString();
    EXPECT_EQ(r.user->Texts(Icon::Information), QStringList{QString::fromUtf8("Сформирован паспорт региона\n") + rag});
    // "Создать пользовательскую карту..." without a map window: a set over the region
    // beside its sheets.
    r.user->names.push_back(Q(r.rag));
    r.user->names.push_back(Q(r.folder + "/situation.ppc"));
    r.w->ui.ActionByName(QStringLiteral("CreateUserMapAct"))->trigger();
    ASSERT_TRUE(QFile::exists(Q(r.folder + "/situation.spc")));

    // The list dialog: what it offers is kept; all of it, or nothing, is applied.
    QStringList offered;
    bool takeAll = true;
    r.onDialog = [&](QDialog* d) {
        auto* list = d->findChild<QListWidget*>();
        auto* apply = d->findChild<QPushButton*>();
        if (!list || !apply) {
            d->reject();
            return;
        }
        offered.clear();
        for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
        if (takeAll) list->selectAll();
        QTest::mouseClick(apply, Qt::LeftButton);
    };
    struct Step {
        const char* name;
        const char* action;
        bool takeAll;
        QString told;
    } steps[] = {
        {"attach", "addZapRegAct", true, QString::fromUtf8("Листы присоединены к паспорту района\n") + rag},
        {"remove nothing", "delZapRegAct", false, QString::fromUtf8("Паспорт района не изменен\n") + rag},
        {"remove all", "delZapRegAct", true,
         QString::fromUtf8("Удалены все листы, паспорт района удален\n") + rag},
    };
    for (const Step& s : steps) {
        takeAll = s.takeAll;
        r.user->names.push_back(Q(r.rag));
        const int before = int(r.user->Texts(Icon::Information).size());
        QAction* act = r.w->ui.ActionByName(QLatin1String(s.action));
        ASSERT_NE(act, nullptr) << s.name;
        act->trigger();
        EXPECT_TRUE(r.user->Texts(Icon::Critical).isEmpty()) << s.name;
        const QStringList told = r.user->Texts(Icon::Information);
        ASSERT_EQ(told.size(), before + 1) << s.name;
        EXPECT_EQ(told.last(), s.told) << s.name;
        if (QString(s.name) == "attach") {
            EXPECT_EQ(offered, QStringList{QStringLiteral("N3711.s06")});
        }
    }
    EXPECT_FALSE(QFile::exists(rag));
}

// "Добавить карту ..." and "Удалить карту..." given a file that is no region passport:
// the box says so and names it, and the file is left byte for byte.
TEST(RegionCommands, AFileThatIsNoRegionPassportIsLeftAsItIs) {
    RegionWindow r;
    ASSERT_GE(r.w->resourceStore->LoadMain(), 0);
    r.Sheet("N3710", 0);
    std::vector<unsigned char> noise(3000);
    uint32_t state = 99;
    for (unsigned char& b : noise) b = uint8_t((state = state * 1103515245u + 12345u) >> 16);
    const std::string file = r.folder + "/noise.rag";
    fixtures::WriteAll(file, noise);
    for (const char* action : {"addZapRegAct", "delZapRegAct"}) {
        SCOPED_TRACE(action);
        r.user->shown.clear();
        r.user->names.push_back(Q(file));
        ASSERT_TRUE(apptest::ChooseFromMenu(r.w->ui.menuBar, r.w->ui.ActionByName(QLatin1String(action))));
        EXPECT_EQ(r.user->Texts(Icon::Critical), QStringList{GetErrorText(kErrNotRegion) + "\n" + Q(file)});
        EXPECT_TRUE(r.user->Texts(Icon::Information).isEmpty());
        EXPECT_EQ(fixtures::ReadAll(file), noise);
    }
}

}  // namespace

}  // namespace test_regioncommands_cases
