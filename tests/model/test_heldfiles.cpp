// The files the program holds besides map sets (a region's passport, a raster's image and
// world file, a matrix, a document) and the refusal a writer of a user-named file meets
// over them: one file by any of its names, the holder's window told apart from another,
// a document's own file written back, and a hold gone with its holder.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/f20sfixture.h"
#include "model/errortext.h"
#include "model/replacedfile.h"
#include "model/theldfile.h"
#include "model/timmap.h"
#include "model/treg.h"
#include "model/tsethold.h"
#include "model/userfiles.h"

namespace test_heldfiles_cases {

namespace {

using fixtures::ScratchDir;
namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

QString Q(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

bool Held(const std::string& path) { return !THeldFile::OwnersOf(path).empty(); }

// A region of one sample sheet in `folder`, read from its passport as a load reads it.
std::unique_ptr<TReg> Region(const std::string& folder, const std::string& rag) {
    const fixtures::F20SSheetSpec sheet = fixtures::SampleSheet(folder, "N3701", 0, 0);
    fixtures::WriteF20SSheet(sheet);
    fixtures::WriteRegionPassport(rag, {sheet});
    FILE* f = std::fopen(rag.c_str(), "rb");
    auto region = std::make_unique<TReg>(f, nullptr, rag);
    std::fclose(f);
    region->PassportFile = nullptr;
    return region;
}

}  // namespace

// A file held is the one file by every name that reaches it; other files, and names of
// files not there, are not it.
TEST(HeldFiles, OneFileByAnyOfItsNames) {
    ScratchDir dir("heldfiles_names");
    const std::string held = dir.Path() + "/region.rag";
    Write(held, "passport");
    Write(dir.Path() + "/other.rag", "another passport");
    fs::create_directory_symlink(dir.Path(), dir.Path() + "/link");
    fs::create_symlink(held, dir.Path() + "/alias.rag");
    fs::create_directory(dir.Path() + "/copies");
    fs::create_hard_link(held, dir.Path() + "/copies/region.rag");
    int owner = 0;
    auto hold = THeldFile::Take(held, &owner, THeldFile::Kind::Passport);
    ASSERT_NE(hold, nullptr);
    const struct {
        const char* name;
        std::string path;
        bool same;
    } cases[] = {
        {"its own name", held, true},
        {"a dotted path", dir.Path() + "/./region.rag", true},
        {"a doubled slash", dir.Path() + "//region.rag", true},
        {"through a linked folder", dir.Path() + "/link/region.rag", true},
        {"a symbolic link to it", dir.Path() + "/alias.rag", true},
        {"a hard link in another folder", dir.Path() + "/copies/region.rag", true},
        {"another file", dir.Path() + "/other.rag", false},
        {"a file not there", dir.Path() + "/new.rag", false},
        {"no name", "", false},
    };
    for (const auto& c : cases) {
        const std::vector<const void*> owners = THeldFile::OwnersOf(c.path);
        EXPECT_EQ(owners == std::vector<const void*>{&owner}, c.same) << c.name;
        EXPECT_EQ(owners.empty(), !c.same) << c.name;
    }
    EXPECT_EQ(THeldFile::Take("", &owner, THeldFile::Kind::Document), nullptr);
}

// A file not on disk yet (a document about to be saved) is held by its name, also once it
// is written; a held file replaced under its name (a document saved whole) is held still,
// and the old file, kept by a hard link elsewhere, is no longer the one shown.
TEST(HeldFiles, HeldByItsNameWhateverLiesThere) {
    ScratchDir dir("heldfiles_byname");
    fs::create_directory_symlink(dir.Path(), dir.Path() + "/link");
    const std::string later = dir.Path() + "/later.txt";
    int owner = 0;
    auto future = THeldFile::Take(later, &owner, THeldFile::Kind::Document);
    EXPECT_TRUE(Held(dir.Path() + "/link/later.txt")) << "not written yet";
    Write(later, "now written");
    EXPECT_TRUE(Held(later));
    EXPECT_TRUE(Held(dir.Path() + "/link/later.txt"));

    const std::string doc = dir.Path() + "/notes.txt";
    Write(doc, "old text");
    auto hold = THeldFile::Take(doc, &owner, THeldFile::Kind::Document);
    fs::create_hard_link(doc, dir.Path() + "/old.txt");
    EXPECT_TRUE(Held(dir.Path() + "/old.txt")) << "one file before the save";
    ASSERT_TRUE(ReplaceFileWith(Q(doc), "new text"));
    EXPECT_TRUE(Held(doc));
    EXPECT_FALSE(Held(dir.Path() + "/old.txt")) << "the file the save put aside";
}

// What a writer of a file the user names is told: the passport of a region, the image and
// world file of a raster, a matrix held for a window, a document; as shown in the
// writer's own window, or held by another; a document writing its own file is not
// refused, nor is a file nobody holds.
TEST(HeldFiles, AWriterIsRefusedWhatAWindowShows) {
    ScratchDir dir("heldfiles_refusal");
    const std::string rag = dir.Path() + "/region.rag";
    std::unique_ptr<TReg> region = Region(dir.Path(), rag);
    ASSERT_EQ(region->Result, 1);
    const std::string image = dir.Path() + "/scan.tif", world = dir.Path() + "/scan.tfw";
    const std::string matrix = dir.Path() + "/relief.mvr", doc = dir.Path() + "/notes.txt";
    for (const std::string& f : {image, world, matrix, doc}) Write(f, f);
    auto raster = std::make_unique<TImMap>(nullptr);
    for (const std::string& f : {image, world})
        raster->FileHolds.push_back(
            THeldFile::Take(f, static_cast<const TObj*>(raster.get()), THeldFile::Kind::Raster));
    int thisWindow = 0, otherWindow = 0, document = 0, otherDocument = 0;
    auto matrixHold = THeldFile::Take(matrix, &thisWindow, THeldFile::Kind::Matrix);
    auto docHold = THeldFile::Take(doc, &document, THeldFile::Kind::Document);
    TObj* regionNode = region.get();
    TObj* rasterNode = raster.get();

    const struct {
        const char* name;
        std::string file;
        QVector<TObj*> here;
        const void* window;
        const void* own;
        int code;
    } rows[] = {
        {"the passport of a region shown here", rag, {regionNode}, nullptr, nullptr, kErrMapShownHere},
        {"the passport, by another window", rag, {rasterNode}, &otherWindow, nullptr, kErrMapHeldElsewhere},
        {"the passport, by a writer of no window", rag, {}, nullptr, nullptr, kErrMapHeldElsewhere},
        {"a raster's world file shown here", world, {regionNode, rasterNode}, nullptr, nullptr, kErrMapShownHere},
        {"a raster's image, by another window", image, {regionNode}, nullptr, nullptr, kErrMapHeldElsewhere},
        {"a matrix of the writer's window", matrix, {regionNode}, &thisWindow, nullptr, kErrMapShownHere},
        {"a matrix of another window", matrix, {regionNode}, &otherWindow, nullptr, kErrMapHeldElsewhere},
        {"a document's own save", doc, {}, nullptr, &document, 0},
        {"another document's file", doc, {}, nullptr, &otherDocument, kErrMapHeldElsewhere},
        {"a file nobody holds", dir.Path() + "/free.txt", {regionNode}, &thisWindow, nullptr, 0},
        {"the passport by a document of its own", rag, {}, nullptr, &document, kErrMapHeldElsewhere},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RefuseWritingOverShownSet(Q(row.file), row.here, row.window, row.own), row.code) << row.name;
        EXPECT_EQ(RefuseWritingOverHeldFile(Q(row.file), row.here, row.window, row.own), row.code) << row.name;
    }

    // A set writer's files: the first of them held, and why.
    QString which;
    EXPECT_EQ(RefuseWritingOverHeldFiles({Q(dir.Path() + "/u.spc"), Q(world), Q(rag)}, &which), kErrMapHeldElsewhere);
    EXPECT_EQ(which, Q(world));
    which.clear();
    EXPECT_EQ(RefuseWritingOverHeldFiles({Q(dir.Path() + "/u.spc"), Q(dir.Path() + "/u.hpc")}, &which), 0);
    EXPECT_EQ(which, QString());
}

// What a writer refused a file the program holds is told, with the writer working for no
// window: what holds the file (a map set by the code's text, any other file by what it is
// open as) and the file as it is shown, whether the name typed is the file itself, a hard
// link to it, a symbolic link to it or the name in other letters. A symbolic link to a
// set's passport is refused as the passport is: a writer replaces what a link leads to.
// Before, every file was "Карта открыта для редактирования в другом окне" and named as
// typed, and the link to the passport was written through.
TEST(HeldFiles, ARefusalSaysWhatHoldsTheFileAndNamesTheFileShown) {
    ScratchDir dir("heldfiles_texts");
    const std::string shown = dir.Path() + "/shown", links = dir.Path() + "/links";
    fs::create_directory(shown);
    fs::create_directory(links);
    const std::string rag = shown + "/region.rag";
    std::unique_ptr<TReg> region = Region(shown, rag);
    ASSERT_EQ(region->Result, 1);
    const fixtures::F20SSheetFiles set =
        fixtures::WriteF20SSheet(fixtures::SampleSheet(shown, "N3702", 0, 0));
    auto setHold = TSetHold::Take(set.Passport);
    ASSERT_NE(setHold, nullptr);
    const std::string scan = shown + "/scan.tif", world = shown + "/scan.tfw";
    const std::string photo = shown + "/photo.tif", itt = shown + "/photo.itt";
    const std::string matrix = shown + "/relief.mvr", doc = shown + "/notes.txt";
    for (const std::string& f : {scan, world, photo, itt, matrix, doc}) Write(f, f);
    auto raster = std::make_unique<TImMap>(nullptr);
    for (const std::string& f : {scan, world})
        raster->FileHolds.push_back(
            THeldFile::Take(f, static_cast<const TObj*>(raster.get()), THeldFile::Kind::Raster));
    auto photoNode = std::make_unique<TImMap>(nullptr);
    for (const std::string& f : {photo, itt})
        photoNode->FileHolds.push_back(
            THeldFile::Take(f, static_cast<const TObj*>(photoNode.get()), THeldFile::Kind::Photo));
    int window = 0, document = 0;
    auto matrixHold = THeldFile::Take(matrix, &window, THeldFile::Kind::Matrix);
    auto docHold = THeldFile::Take(doc, &document, THeldFile::Kind::Document);

    const QString elsewhere = QString::fromUtf8("Карта открыта для редактирования в другом окне");
    const struct {
        const char* name;
        std::string file;
        const char* said;  // null: a set's member, told by the code's text
        // A hard link to it is refused: one to a set's passport is a file of no set (a
        // writer puts its file in the link's place, the passport stays).
        bool byHardLink;
    } targets[] = {
        {"a set's records file", set.Records, nullptr, true},
        {"a set's passport", set.Passport, nullptr, false},
        {"a region's passport", rag, "Файл открыт как паспорт района", true},
        {"a raster's image", scan, "Файл открыт как растр", true},
        {"a raster's world file", world, "Файл открыт как растр", true},
        {"a photo's image", photo, "Файл открыт как снимок", true},
        {"a photo's transform file", itt, "Файл открыт как снимок", true},
        {"a height matrix", matrix, "Файл открыт как матрица высот", true},
        {"a document", doc, "Файл открыт как документ", true},
    };
    int n = 0;
    for (const auto& t : targets) {
        SCOPED_TRACE(t.name);
        const std::string base = fs::path(t.file).filename().string();
        const std::string upper = shown + "/" + QString::fromStdString(base).toUpper().toStdString();
        const std::string hard = links + "/h" + std::to_string(n) + "_" + base;
        const std::string soft = links + "/s" + std::to_string(n) + "_" + base;
        ++n;
        fs::create_hard_link(t.file, hard);
        fs::create_symlink(t.file, soft);
        const QString reason = t.said ? QString::fromUtf8(t.said) : elsewhere;
        const struct {
            const char* name;
            std::string typed;
            bool refused;
        } spellings[] = {
            {"typed as itself", t.file, true},
            // A set is replaced under the names it has, whatever the letters typed; another
            // file in other letters is another file.
            {"in other letters", upper, t.said == nullptr},
            {"a hard link", hard, t.byHardLink},
            {"a symbolic link", soft, true},
        };
        for (const auto& s : spellings) {
            SCOPED_TRACE(s.name);
            const int code = RefuseWritingOverShownSet(Q(s.typed));
            if (!s.refused) {
                EXPECT_EQ(code, 0);
                continue;
            }
            EXPECT_EQ(code, kErrMapHeldElsewhere);
            EXPECT_EQ(RefusalReason(code, Q(s.typed)), reason);
            EXPECT_EQ(RefusedFile(Q(s.typed)), Q(t.file));
            EXPECT_EQ(ShownSetRefusalText(code, Q(s.typed)),
                      QStringLiteral("Не выполнено\n") + reason + QLatin1Char('\n') + Q(t.file));
        }
    }
    // Another code keeps its own text, and a file nobody holds is named as it lies.
    EXPECT_EQ(RefusalReason(kErrMapHeldByOtherProgram, Q(scan)), GetErrorText(kErrMapHeldByOtherProgram));
    EXPECT_EQ(RefusalReason(kErrMapHeldElsewhere, Q(shown + "/free.txt")), elsewhere);
    EXPECT_EQ(RefusedFile(Q(links + "/free.txt")), Q(links + "/free.txt"));
}

// A hold goes with its holder: a region's passport with the region, a raster's files with
// its node, and a clone of the node holds nothing.
TEST(HeldFiles, AHoldGoesWithItsHolder) {
    ScratchDir dir("heldfiles_release");
    const std::string rag = dir.Path() + "/region.rag";
    std::unique_ptr<TReg> region = Region(dir.Path(), rag);
    const std::string world = dir.Path() + "/scan.tfw";
    Write(world, "world");
    auto raster = std::make_unique<TImMap>(nullptr);
    raster->FileHolds.push_back(
        THeldFile::Take(world, static_cast<const TObj*>(raster.get()), THeldFile::Kind::Raster));
    std::unique_ptr<TObj> clone(raster->Clone());
    EXPECT_EQ(RefuseWritingOverShownSet(Q(rag)), kErrMapHeldElsewhere);
    EXPECT_EQ(RefuseWritingOverShownSet(Q(world)), kErrMapHeldElsewhere);
    region.reset();
    raster.reset();
    EXPECT_EQ(RefuseWritingOverShownSet(Q(rag)), 0);
    EXPECT_EQ(RefuseWritingOverShownSet(Q(world)), 0) << "the clone holds nothing";

    // A file that is no region passport gives no region, and holds nothing.
    const std::string notRegion = dir.Path() + "/profile.rag";
    Write(notRegion, "[Profile]\n");
    FILE* f = std::fopen(notRegion.c_str(), "rb");
    TReg refused(f, nullptr, notRegion);
    std::fclose(f);
    EXPECT_EQ(refused.Result, kErrNotRegion);
    EXPECT_EQ(RefuseWritingOverShownSet(Q(notRegion)), 0);
}

// Holds taken and dropped on several threads at once (the load thread takes a region's
// while windows take theirs) while a writer asks: each answer counts the holds of its
// own file, and none is left when they are all dropped.
TEST(HeldFiles, HoldsOfManyThreads) {
    ScratchDir dir("heldfiles_threads");
    constexpr int kThreads = 6, kRounds = 300;
    std::vector<std::string> files;
    for (int t = 0; t < kThreads; ++t) {
        files.push_back(dir.Path() + "/f" + std::to_string(t) + ".txt");
        Write(files.back(), "x");
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                auto a = THeldFile::Take(files[size_t(t)], &files[size_t(t)], THeldFile::Kind::Document);
                auto b = THeldFile::Take(files[size_t(t)], &files[size_t(t)], THeldFile::Kind::Document);
                if (THeldFile::OwnersOf(files[size_t(t)]).size() != 2) ++wrong;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    for (const std::string& f : files) EXPECT_FALSE(Held(f)) << f;
}

}  // namespace test_heldfiles_cases
