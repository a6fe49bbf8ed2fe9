// The task log "report_execute.txt": a date line each time logging is switched on,
// the report lines of the object information dialog beside the main map's file (a
// sheet's or a region's passport), and a folder where the log cannot be written.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "documentstest.h"
#include "documents/documentinput.h"
#include "fixtures/f20sfixture.h"
#include "model/treg.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_tasklog_cases {

namespace {

// A file that cannot be opened gives an empty list, so a missing log and an empty one look alike
// here. Text ending in a line break splits into one extra empty element, which is dropped: "a\n"
// splits into "a" and "" and comes back as just "a". Only one such element goes, so a blank line
// written at the end of the log still counts.
QStringList Lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

class TaskLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        store = fixtures::MakeRenderStore();
        dir = std::make_unique<fixtures::ScratchDir>("tasklog");
        folder = QString::fromStdString(dir->Path());
        log = folder + "/report_execute.txt";
    }
    // The window keeps raw pointers to the fixture's store, input and prompter, so it must be gone
    // before the fixture is. A window local to the test body satisfies that.
    std::unique_ptr<MapChild> Window(const QString& mapFile) {
        auto w = doctest::MakeWindow(store.get(), 250.0, mapFile.toStdString());
        w->SetDocumentInput(&input);
        w->prompter = &prompter;
        return w;
    }
    std::unique_ptr<TResFStore> store;
    std::unique_ptr<fixtures::ScratchDir> dir;
    QString folder, log;
    TDocumentInput input;
    TScriptedPrompter prompter;
};

}  // namespace

TEST_F(TaskLogTest, OneDateLinePerSwitchOn) {
    auto w = Window(folder + "/map.p06");
    w->setAccessibleName(folder + "/map.p06");
    // The shape is two digits, two digits and four digits with colons, one blank, then the time,
    // as in "01:02:2024 10:20:30". The pattern is anchored at both ends, so a trailing blank like
    // the one the report lines carry would not match.
    const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(w->OpenReportData(true)) << n;
        EXPECT_NE(TDocumentInput::TaskLog(w.get()), nullptr);
        // The result is false after switching off as well, so it tells whether the log is now
        // open, not whether the call succeeded.
        EXPECT_FALSE(w->OpenReportData(false)) << n;
        EXPECT_EQ(TDocumentInput::TaskLog(w.get()), nullptr);
        const QStringList lines = Lines(log);
        // Round n must leave exactly n lines: reopening appends instead of truncating, and
        // switching off writes nothing.
        ASSERT_EQ(lines.size(), n);
        for (const QString& line : lines) EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
    }
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(TaskLogTest, ReportLinesWithTheirBlanks) {
    auto w = Window(folder + "/map.p06");
    QStringList empty;
    w->slotSaveReport(&empty);
    EXPECT_FALSE(QFile::exists(log));  // an empty list writes nothing, not even the blank line

    QStringList report = {QStringLiteral("Объект: Дорога"), QStringLiteral("Код: 31120000"), QString()};
    w->slotSaveReport(&report);
    w->slotSaveReport(&report);
    // A line of one blank comes before the report and each entry gets a blank at its end. Three
    // entries therefore make four lines, and the empty last entry turns into a line holding a
    // single blank.
    const QStringList once = {QStringLiteral(" "), QStringLiteral("Объект: Дорога "), QStringLiteral("Код: 31120000 "),
                              QStringLiteral(" ")};
    EXPECT_EQ(Lines(log), once + once);

    // While logging is on both go into the same file, in order.
    w->setAccessibleName(folder + "/map.p06");
    ASSERT_TRUE(w->OpenReportData(true));
    QStringList more = {QStringLiteral("ещё")};
    w->slotSaveReport(&more);
    w->OpenReportData(false);
    const QStringList lines = Lines(log);
    // Eight lines from the two saves above, one date line from switching on, two from the new
    // report. The date line has index 8, so mid(9) starts at the new report.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.mid(9), (QStringList{QStringLiteral(" "), QStringLiteral("ещё ")}));
}

TEST_F(TaskLogTest, RegionWindowWritesBesideItsPassport) {
    // Opening a file for writing does not create its directory, so the folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(folder + "/region"));
    auto w = std::make_unique<MapChild>(store.get(), QString());
    w->SetDocumentInput(&input);
    fixtures::MemoryMap sheet(store.get());
    std::vector<std::unique_ptr<TF20Map>> sheets;
    sheets.emplace_back(sheet.Release());
    std::unique_ptr<TReg> region = fixtures::MakeRegion(std::move(sheets), store.get());
    // Name, flag and bounds are set while the unique_ptr still holds the region: release() below
    // leaves it null.
    region->FileName = (folder + "/region/reg1.rag").toStdString();
    region->Param.Flags |= kParamMainMap;
    region->Bounds = TRectD(0, 0, 100, 100);
    w->adminMaps->InsertMap(new TImage(new QImage(4, 4, QImage::Format_ARGB32), QRectF(0, 0, 4, 4), nullptr),
                            region.release(), -1);
    QStringList report = {QStringLiteral("строка")};
    w->slotSaveReport(&report);
    EXPECT_EQ(Lines(folder + "/region/report_execute.txt"), (QStringList{QStringLiteral(" "), QStringLiteral("строка ")}));
    EXPECT_FALSE(QFile::exists(log));

    // A window without a main map writes nothing anywhere.
    auto empty = std::make_unique<MapChild>(store.get(), QString());
    empty->SetDocumentInput(&input);
    empty->slotSaveReport(&report);
    // A log name without a folder would end up in the current directory, so a stray file is looked
    // for there.
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/report_execute.txt"));
}

TEST_F(TaskLogTest, UnwritableFolderShowsTheWarning) {
    struct Case {
        const char* name;
        QString file;
    } cases[] = {
        {"missing folder", QStringLiteral("/nonexistent/folder/map.p06")},
        {"window without file", QString()},
    };
    for (const Case& c : cases) {
        auto w = Window(folder + "/map.p06");
        // The window is built on a map in the writable folder and only its accessible name
        // changes, so the failure shows that OpenReportData takes the folder from that name.
        w->setAccessibleName(c.file);
        // The prompter belongs to the fixture and serves both cases, so the first case's message
        // must go before the second is counted.
        prompter.shown.clear();
        EXPECT_FALSE(w->OpenReportData(true)) << c.name;
        EXPECT_EQ(TDocumentInput::TaskLog(w.get()), nullptr) << c.name;
        ASSERT_EQ(prompter.shown.size(), 1u) << c.name;
        EXPECT_EQ(prompter.shown[0].icon, TUserPrompter::Icon::Warning) << c.name;
        EXPECT_EQ(prompter.shown[0].title, QStringLiteral("ТЕРВАН")) << c.name;
        // The opening line is the same in both cases and leaves out the folder. The reason after
        // the line break is not compared, only the full stop that ends it.
        EXPECT_TRUE(prompter.shown[0].text.startsWith(QStringLiteral("Не открывается файл /report_execute.txt:\n")))
            << prompter.shown[0].text.toStdString();
        EXPECT_TRUE(prompter.shown[0].text.endsWith(QLatin1Char('.'))) << c.name;
    }
}

}  // namespace test_tasklog_cases
