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
    auto hold = THeldFile::Take(held, &owner);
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
    EXPECT_EQ(THeldFile::Take("", &owner), nullptr);
}

// A file not on disk yet (a document about to be saved) is held by its name, also once it
// is written; a held file replaced under its name (a document saved whole) is held still,
// and the old file, kept by a hard link elsewhere, is no longer the one shown.
TEST(HeldFiles, HeldByItsNameWhateverLiesThere) {
    ScratchDir dir("heldfiles_byname");
    fs::create_directory_symlink(dir.Path(), dir.Path() + "/link");
    const std::string later = dir.Path() + "/later.txt";
    int owner = 0;
    auto future = THeldFile::Take(later, &owner);
    EXPECT_TRUE(Held(dir.Path() + "/link/later.txt")) << "not written yet";
    Write(later, "now written");
    EXPECT_TRUE(Held(later));
    EXPECT_TRUE(Held(dir.Path() + "/link/later.txt"));

    const std::string doc = dir.Path() + "/notes.txt";
    Write(doc, "old text");
    auto hold = THeldFile::Take(doc, &owner);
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
        raster->FileHolds.push_back(THeldFile::Take(f, static_cast<const TObj*>(raster.get())));
    int thisWindow = 0, otherWindow = 0, document = 0, otherDocument = 0;
    auto matrixHold = THeldFile::Take(matrix, &thisWindow);
    auto docHold = THeldFile::Take(doc, &document);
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

// A hold goes with its holder: a region's passport with the region, a raster's files with
// its node, and a clone of the node holds nothing.
TEST(HeldFiles, AHoldGoesWithItsHolder) {
    ScratchDir dir("heldfiles_release");
    const std::string rag = dir.Path() + "/region.rag";
    std::unique_ptr<TReg> region = Region(dir.Path(), rag);
    const std::string world = dir.Path() + "/scan.tfw";
    Write(world, "world");
    auto raster = std::make_unique<TImMap>(nullptr);
    raster->FileHolds.push_back(THeldFile::Take(world, static_cast<const TObj*>(raster.get())));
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
                auto a = THeldFile::Take(files[size_t(t)], &files[size_t(t)]);
                auto b = THeldFile::Take(files[size_t(t)], &files[size_t(t)]);
                if (THeldFile::OwnersOf(files[size_t(t)]).size() != 2) ++wrong;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    for (const std::string& f : files) EXPECT_FALSE(Held(f)) << f;
}

}  // namespace test_heldfiles_cases
