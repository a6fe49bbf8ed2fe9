// The one writer of sets written whole (user maps, layer saves, both converters): the
// commit with its roll-back at every step, what it keeps of the files it replaces, the
// names of what it leaves beside them, and a set held by a map.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "fixtures/f20sfixture.h"
#include "model/errortext.h"
#include "model/limitedstream.h"
#include "model/replacedfile.h"
#include "model/theldfile.h"
#include "model/toutputset.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/treg.h"
#include "model/tsethold.h"
#include "support/classifierstore.h"

namespace test_outputset_cases {

namespace {

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace

// A rename that fails half way through the commit brings the old set back whole, and
// the old files' permissions go to the new ones.
TEST(OutputSet, CommitRollsBackAndKeepsPermissions) {
    QTemporaryDir dir;
    const QStringList finals = {dir.filePath(QStringLiteral("a.s06")), dir.filePath(QStringLiteral("a.m06")),
                                dir.filePath(QStringLiteral("a.p06"))};
    Write(finals[0], "old s");
    Write(finals[2], "old p");  // no old metric file
    QFile::setPermissions(finals[0],
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);

    for (int failAt = 0; failAt < 3; ++failAt) {
        SCOPED_TRACE(failAt);
        TOutputSet set;
        ASSERT_TRUE(set.Create(finals));
        for (int i = 0; i < 3; ++i) Write(set.Temp(i), "new " + QByteArray::number(i));
        set.renameFault = [failAt](int n) { return n != failAt; };
        EXPECT_FALSE(set.Commit());
        EXPECT_EQ(set.ErrorFile(), finals[failAt]);
        EXPECT_FALSE(set.ErrorText().isEmpty());
        EXPECT_EQ(Read(finals[0]), "old s");
        EXPECT_FALSE(QFile::exists(finals[1]));
        EXPECT_EQ(Read(finals[2]), "old p");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << "no temporary, no backup";
    }

    TOutputSet set;
    ASSERT_TRUE(set.Create(finals));
    for (int i = 0; i < 3; ++i) Write(set.Temp(i), "new " + QByteArray::number(i));
    ASSERT_TRUE(set.Commit());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(finals[i]), "new " + QByteArray::number(i));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_EQ(QFile::permissions(finals[0]) &
                  (QFileDevice::WriteGroup | QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::ReadGroup);
}

// A final name taken by a folder, and a folder that does not exist, refuse the set at
// once; nothing is left behind.
TEST(OutputSet, CreateRefusesAndLeavesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a.h06")));
    TOutputSet set;
    EXPECT_FALSE(set.Create({dir.filePath(QStringLiteral("a.s06")), dir.filePath(QStringLiteral("a.h06"))}));
    EXPECT_EQ(set.ErrorFile(), dir.filePath(QStringLiteral("a.h06")));
    EXPECT_FALSE(set.IsActive());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_FALSE(set.Create({dir.filePath(QStringLiteral("none/a.s06"))}));
    EXPECT_EQ(set.ErrorFile(), dir.filePath(QStringLiteral("none/a.s06")));
}

namespace {

// The names of the files a folder holds, hidden ones included.
QStringList Names(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// An old set of four files with distinct contents; its finals in the writer's order.
QStringList OldSet(const QString& folder, const char* base = "u") {
    QStringList finals;
    for (const char* ext : {"spc", "hpc", "mpc", "ppc"}) {
        const QString name = folder + QLatin1Char('/') + QLatin1String(base) + QLatin1Char('.') + QLatin1String(ext);
        Write(name, QByteArray("old ") + ext);
        finals << name;
    }
    return finals;
}

// Each file of the set written through the set's own streams; false when a write failed.
bool WriteThroughStreams(TOutputSet& set) {
    for (int i = 0; i < set.Count(); ++i) {
        FILE* f = set.Open(i);
        if (!f) return false;
        const std::string text = "new content of file " + std::to_string(i);
        if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0) return false;
    }
    return true;
}

// What the program's file dialogs offer, as their filters say.
const char* const kDialogFilters[] = {"*.p**", "*.P**", "*.s**", "*.ppc", "*.pvc", "*.p06", "*.rag",
                                      "*.txt", "*.shp", "*.sxf", "*.SXF", "*.tif",  "*.png", "*.ini"};

}  // namespace

// A disk that fills up after any number of bytes of the new set: the old set stays byte
// for byte, nothing is left beside it, and the file that could not be written is named.
TEST(OutputSet, ADiskFillingUpAnywhereLeavesTheOldSet) {
    QTemporaryDir dir;
    const QStringList finals = OldSet(dir.path());
    QByteArrayList old;
    for (const QString& f : finals) old << Read(f);
    for (long long budget = 0; budget < 90; budget += 7) {
        SCOPED_TRACE(budget);
        SetFileWriteLimitForTest(FailAfterBytes(budget));
        TOutputSet set;
        ASSERT_TRUE(set.Create(finals));
        const bool written = WriteThroughStreams(set) && set.Commit();
        SetFileWriteLimitForTest({});
        if (written) break;
        for (int i = 0; i < finals.size(); ++i) EXPECT_EQ(Read(finals[i]), old[i]) << finals[i].toStdString();
        set.Discard();
        EXPECT_EQ(Names(dir.path()).size(), 4);
    }
    TOutputSet set;
    ASSERT_TRUE(set.Create(finals));
    ASSERT_TRUE(WriteThroughStreams(set));
    ASSERT_TRUE(set.Commit());
    EXPECT_EQ(Read(finals[0]), "new content of file 0");
    EXPECT_EQ(Names(dir.path()).size(), 4);
}

// A file of the old set that may not be replaced (immutable, as a careful user or an
// administrator makes one): the set is not written at all, the old one stays whole, and
// the box can name that file.
TEST(OutputSet, AFileThatMayNotBeReplacedLeavesTheOldSetWhole) {
    QTemporaryDir dir;
    const QStringList finals = OldSet(dir.path());
    const QByteArray metric = QFile::encodeName(finals[2]);
    if (std::system(("chattr +i '" + metric.toStdString() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no immutable files here";
    TOutputSet set;
    ASSERT_TRUE(set.Create(finals));
    ASSERT_TRUE(WriteThroughStreams(set));
    EXPECT_FALSE(set.Commit());
    std::system(("chattr -i '" + metric.toStdString() + "'").c_str());
    EXPECT_EQ(set.ErrorFile(), finals[2]);
    EXPECT_EQ(set.ErrorText(), SystemErrorText(EPERM));
    for (const QString& f : finals) EXPECT_TRUE(Read(f).startsWith("old ")) << f.toStdString();
    EXPECT_EQ(Names(dir.path()).size(), 4) << Names(dir.path()).join(' ').toStdString();
}

// The new files keep the old ones' owner and permissions, and a final name that is a
// symbolic link is written through: the link stays, the file it names is replaced.
TEST(OutputSet, KeepsOwnersAndWritesThroughLinks) {
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkdir(real));
    const QStringList targets = OldSet(real);
    QStringList finals;
    for (const QString& t : targets) {
        const QString link = dir.filePath(QFileInfo(t).fileName());
        ASSERT_TRUE(QFile::link(t, link));
        finals << link;
    }
    const bool chowned = ::chown(QFile::encodeName(targets[0]).constData(), 4321, 4321) == 0;
    ::chmod(QFile::encodeName(targets[0]).constData(), 0640);
    TOutputSet set;
    ASSERT_TRUE(set.Create(finals));
    ASSERT_TRUE(WriteThroughStreams(set));
    ASSERT_TRUE(set.Commit());
    for (int i = 0; i < finals.size(); ++i) {
        EXPECT_TRUE(QFileInfo(finals[i]).isSymLink()) << finals[i].toStdString();
        EXPECT_EQ(Read(targets[i]), "new content of file " + QByteArray::number(i));
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(targets[0]).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    if (chowned) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4321u);
    }
    EXPECT_EQ(Names(dir.path()).size(), 4) << "nothing beside the links";
    EXPECT_EQ(Names(real).size(), 4) << "nothing beside the files";
}

// What a write leaves beside the files while it runs is hidden and matches no filter of
// the program's file dialogs; a temporary another writer still has open stays, one left
// by a writer that is gone goes with the next write of the same file.
TEST(OutputSet, WhatAWriteLeavesBesideIsOfferedByNoDialog) {
    QTemporaryDir dir;
    const QStringList finals = OldSet(dir.path(), "plan.v2");
    TOutputSet running;
    ASSERT_TRUE(running.Create({dir.filePath(QStringLiteral("other.ppc"))}));
    ASSERT_TRUE(running.Open(0));
    {
        TOutputSet left;
        ASSERT_TRUE(left.Create(finals));
        ASSERT_TRUE(WriteThroughStreams(left));
        const QStringList beside = Names(dir.path());
        ASSERT_EQ(beside.size(), 4 + 4 + 1);
        for (const QString& name : beside) {
            if (finals.contains(dir.filePath(name))) continue;
            EXPECT_TRUE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
            for (const char* filter : kDialogFilters)
                EXPECT_FALSE(QDir::match(QString::fromLatin1(filter), name)) << name.toStdString() << " " << filter;
        }
        // Left as a writer killed in the middle leaves them: not removed, not unlocked.
        for (int i = 0; i < left.Count(); ++i) {
            const QString temp = left.Temp(i);
            ASSERT_TRUE(QFile::copy(temp, temp + QStringLiteral(".keep")));
        }
    }
    // Put back as the killed writer left them (its locks went with it).
    for (const QString& name : Names(dir.path()))
        if (name.endsWith(QLatin1String(".keep")))
            QFile::rename(dir.filePath(name), dir.filePath(name.chopped(5)));
    ASSERT_EQ(Names(dir.path()).size(), 4 + 4 + 1);

    TOutputSet next;
    ASSERT_TRUE(next.Create(finals));
    ASSERT_TRUE(WriteThroughStreams(next));
    ASSERT_TRUE(next.Commit());
    EXPECT_EQ(Names(dir.path()).size(), 4 + 1) << Names(dir.path()).join(' ').toStdString()
                                               << ": the running writer's temporary stays";
    running.Discard();
    EXPECT_EQ(Names(dir.path()).size(), 4);
}

namespace {

// Everything a folder holds, hidden files, links and folders too: a file by its bytes, a
// link by its target, a folder as such.
std::map<QString, QByteArray> Entries(const QString& folder) {
    std::map<QString, QByteArray> out;
    for (const QFileInfo& f :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (f.isSymLink())
            out[f.fileName()] = "-> " + QFile::encodeName(f.symLinkTarget());
        else if (f.isDir())
            out[f.fileName()] = "<folder>";
        else
            out[f.fileName()] = Read(f.filePath());
    }
    return out;
}

}  // namespace

// Files removed with a group (what a save of the workspace no longer names): a failure
// at any rename or removal leaves every old file where it was and nothing beside; the
// write done, the plain files of the group's folder are gone, with nothing beside, and
// every other name given stays as it lies: a link, a folder, a file of another folder, a
// file the group writes, a file a window shows, a name with nothing there.
TEST(OutputSet, FilesRemovedWithTheGroupGoOnlyWithIt) {
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkdir(other));
    const QStringList finals = {dir.filePath(QStringLiteral("w.ini")), dir.filePath(QStringLiteral("w.ini_a.adm"))};
    Write(finals[0], "old ini");
    Write(finals[1], "old list");
    const QString legend = dir.filePath(QStringLiteral("w.ini_a_tmp.lgd"));
    const QString list = dir.filePath(QStringLiteral("w.ini_b.adm"));
    Write(legend, "old legend");
    Write(list, "old list of a closed window");
    const QString target = dir.filePath(QStringLiteral("target.png"));
    Write(target, "a picture");
    Write(other + QStringLiteral("/w.ini_c_tmp.png"), "a picture elsewhere");
    Write(dir.filePath(QStringLiteral("shown_tmp.png")), "a picture a window shows");
    const auto shown = THeldFile::Take(QFile::encodeName(dir.filePath(QStringLiteral("shown_tmp.png"))).toStdString(),
                                       &dir, THeldFile::Kind::Raster);
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("link_tmp.png"))));
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("folder_tmp.png"))));
    const QStringList removed = {legend,
                                 list,
                                 dir.filePath(QStringLiteral("link_tmp.png")),
                                 dir.filePath(QStringLiteral("folder_tmp.png")),
                                 other + QStringLiteral("/w.ini_c_tmp.png"),
                                 dir.filePath(QStringLiteral("shown_tmp.png")),
                                 finals[1],
                                 dir.filePath(QStringLiteral("gone_tmp.png"))};
    const QVector<QByteArray> contents = {"new ini", "new list"};
    const auto before = Entries(dir.path());

    // Two renames, then two removals.
    for (int failAt = 0; failAt < 4; ++failAt) {
        SCOPED_TRACE(failAt);
        TOutputSet set;
        set.renameFault = [failAt](int n) { return n != failAt; };
        EXPECT_FALSE(set.WriteWhole(finals, contents, nullptr, {}, removed));
        EXPECT_EQ(set.ErrorFile(), failAt < 2 ? finals[failAt] : removed[failAt - 2]);
        EXPECT_EQ(Entries(dir.path()), before) << "the old files whole, nothing beside";
    }
    TOutputSet set;
    ASSERT_TRUE(set.WriteWhole(finals, contents, nullptr, {}, removed)) << set.ErrorText().toStdString();
    auto expected = before;
    expected.erase(QStringLiteral("w.ini_a_tmp.lgd"));
    expected.erase(QStringLiteral("w.ini_b.adm"));
    expected[QStringLiteral("w.ini")] = "new ini";
    expected[QStringLiteral("w.ini_a.adm")] = "new list";
    EXPECT_EQ(Entries(dir.path()), expected);
    EXPECT_EQ(Read(other + QStringLiteral("/w.ini_c_tmp.png")), "a picture elsewhere");
}

// A set a map holds is written whole only by that map, while no other map holds it and it
// is up to date: anything else is refused before a file is made. Once written, the writer
// is up to date with it and the set is known by its new records file.
TEST(OutputSet, ASetAMapHoldsIsWrittenOnlyByThatMap) {
    fixtures::ScratchDir dir("outputset_held");
    const fixtures::F20SSheetFiles sheet = fixtures::WriteF20SSheet(fixtures::SampleSheet(dir.Path(), "N3701", 0, 0));
    const QStringList finals = {QString::fromStdString(sheet.Records), QString::fromStdString(sheet.Metric),
                                QString::fromStdString(sheet.Semantics), QString::fromStdString(sheet.Passport)};
    auto own = TSetHold::Take(sheet.Passport);
    auto other = TSetHold::Take(sheet.Passport);
    const QStringList before = Names(QString::fromStdString(dir.Path()));
    for (TSetHold* writer : {static_cast<TSetHold*>(nullptr), own.get()}) {
        SCOPED_TRACE(writer ? "the map's own writer, another map showing the set" : "no map's writer");
        TOutputSet set;
        EXPECT_FALSE(set.Create(finals, writer));
        EXPECT_EQ(set.Refusal(), kErrMapHeldElsewhere);
        EXPECT_EQ(set.ErrorText(), GetErrorText(kErrMapHeldElsewhere));
        EXPECT_EQ(Names(QString::fromStdString(dir.Path())), before);
    }
    other.reset();
    TOutputSet set;
    ASSERT_TRUE(set.Create(finals, own.get()));
    ASSERT_TRUE(WriteThroughStreams(set));
    ASSERT_TRUE(set.Commit());
    EXPECT_TRUE(own->UpToDate());
    EXPECT_EQ(own->WriteRefusal(), 0);
    EXPECT_EQ(own->Key(), TSetHold::KeyOf(sheet.Passport)) << "known by the new records file";
    EXPECT_EQ(TSetHold::Holders(sheet.Passport), 1);

    // A map behind the set (another program wrote into it) may not write it whole either.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, sheet.Records.c_str(), times, 0), 0);
    TOutputSet again;
    EXPECT_FALSE(again.Create(finals, own.get()));
    EXPECT_EQ(again.Refusal(), kErrMapChangedByOtherProgram);
}

// A region opened while a set of one of its sheets is being written whole (an import
// into it): the region does not carry that sheet under the write, which puts its whole
// set in place afterwards.
TEST(OutputSet, ARegionOpenedDuringTheWriteLeavesTheSetToIt) {
    fixtures::ScratchDir dir("outputset_import");
    const fixtures::TwoSheetRegion r = fixtures::WriteTwoSheetRegion(dir.Path() + "/maps", 42.0);
    const fixtures::F20SSheetFiles& files = r.sheets[0];
    const QStringList finals = {QString::fromStdString(files.Records), QString::fromStdString(files.Metric),
                                QString::fromStdString(files.Semantics), QString::fromStdString(files.Passport)};
    const QByteArray records = Read(finals[0]);
    TOutputSet set;
    ASSERT_TRUE(set.Create(finals));
    ASSERT_TRUE(WriteThroughStreams(set));
    {
        static classifierstore::LoadedClassifier classifier("outputset_classifier");
        FILE* f = std::fopen(r.rag.c_str(), "rb");
        auto region = std::make_unique<TReg>(f, classifier.store.get(), r.rag);
        std::fclose(f);
        region->PassportFile = nullptr;
        int result = 0;
        ASSERT_EQ(LoadRegion(TLoadHost(), region.get(), r.rag, classifier.store.get(), result), region.get());
        auto* sheet = dynamic_cast<TF20Map*>(region->At(0));
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->ReadOnly);
        EXPECT_EQ(Read(finals[0]), records) << "carried under the write";
    }
    ASSERT_TRUE(set.Commit());
    EXPECT_EQ(Read(finals[0]), "new content of file 0");
}

}  // namespace test_outputset_cases
