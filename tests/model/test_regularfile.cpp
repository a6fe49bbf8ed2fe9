// Opening only a regular file, never waiting on what else lies at its name: what each kind
// of thing at a name gives (a descriptor that then waits for the disk as ever, or the
// reason), and the stream and QFile forms.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "model/regularfile.h"
#include "model/replacedfile.h"
#include "support/pipereleaser.h"

namespace test_regularfile_cases {

// Two tests pin down what the regular-file openers do with whatever lies at a path. The first
// builds one entry of each kind in a temporary folder and runs a table of paths through the
// descriptor form in both access modes, comparing the outcome and the filled-in refusal. The
// second takes one small file through the stream and QFile forms in turn, so each step there
// depends on the bytes the step before left on disk.
TEST(RegularFile, WhatLiesAtTheNameOpensOrIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("file"), pipe = dir.filePath("pipe"), folder = dir.filePath("folder");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("bytes");
    }
    // Nobody holds the other end of this pipe, so a plain blocking open for reading would hang
    // here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::link(file, dir.filePath("to-file")));
    ASSERT_TRUE(QFile::link(pipe, dir.filePath("to-pipe")));
    // Exactly one of opens, missing and notAFile is true in each row.
    const struct {
        const char* name;
        QString path;
        bool opens;
        bool missing;
        bool notAFile;
        QString why;
    } cases[] = {
        {"a file", file, true, false, false, QString()},
        {"a link to a file", dir.filePath("to-file"), true, false, false, QString()},
        {"nothing", dir.filePath("none"), false, true, false, QString::fromUtf8("файл не найден")},
        {"a file in no folder", dir.filePath("none/file"), false, true, false,
         QString::fromUtf8("файл не найден")},
        {"a named pipe", pipe, false, false, true, NotAFileText(S_IFIFO)},
        {"a link to a named pipe", dir.filePath("to-pipe"), false, false, true, NotAFileText(S_IFIFO)},
        {"a folder", folder, false, false, true, NotAFileText(S_IFDIR)},
        {"a device", "/dev/null", false, false, true, NotAFileText(S_IFCHR)},
        {"no name", QString(), false, true, false, QString::fromUtf8("файл не найден")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder cannot be opened for writing at all, yet the same reason is expected in both
        // modes.
        for (const int flags : {O_RDONLY, O_RDWR}) {
            TOpenRefusal refusal;
            // Seeded so that a successful open has to clear the text: rows that open expect an
            // empty reason.
            refusal.why = "unset";
            int fd = -1;
            int released = 0;
            {
                // Lives only round the open; the count is read before it goes out of scope.
                PipeReleaser releaser({QFile::encodeName(pipe).toStdString()});
                fd = OpenRegularFile(QFile::encodeName(c.path), flags, &refusal);
                released = releaser.Released();
            }
            EXPECT_EQ(released, 0) << "waited on the pipe";
            EXPECT_EQ(fd >= 0, c.opens);
            EXPECT_EQ(refusal.missing, c.missing);
            EXPECT_EQ(refusal.notAFile, c.notAFile);
            EXPECT_EQ(refusal.why.toStdString(), c.why.toStdString());
            if (fd < 0) continue;
            // Opened as asked, closed on exec, and its reads wait for the disk again.
            const int status = ::fcntl(fd, F_GETFL);
            EXPECT_EQ(status & O_NONBLOCK, 0);
            // Comparing with flags directly works because both values in the loop are bare access
            // modes.
            EXPECT_EQ(status & O_ACCMODE, flags);
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            ::close(fd);
        }
    }
}

TEST(RegularFile, StreamsAndQFilesReadWhatTheFileHolds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("file"), pipe = dir.filePath("pipe");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Without the Text flag the line ends reach the disk as written: 4 + 2 + 4 + 2 = 12 bytes.
        f.write("line\r\nnext\r\n");
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);

    FILE* read = OpenRegularStream(QFile::encodeName(file), "rb");
    ASSERT_NE(read, nullptr);
    char buf[32] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, read), 12u);
    std::fclose(read);
    // This mode keeps the contents, so the write below replaces just the first byte, turning
    // "line" into "Line".
    FILE* both = OpenRegularStream(QFile::encodeName(file), "r+b");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(std::fwrite("L", 1, 1, both), 1u);
    // Closing flushes the buffered byte, which the QFile below must see.
    std::fclose(both);
    TOpenRefusal refusal;
    // The mode would empty an existing file; the full text read further down shows that the
    // refusal left it whole.
    EXPECT_EQ(OpenRegularStream(QFile::encodeName(file), "w+b", &refusal), nullptr) << "only to read";
    EXPECT_EQ(OpenRegularStream(QFile::encodeName(pipe), "rb", &refusal), nullptr);
    EXPECT_TRUE(refusal.notAFile);

    QFile text;
    ASSERT_TRUE(OpenRegularFile(text, file, QIODevice::ReadOnly | QIODevice::Text));
    // Text mode drops each carriage return, so 12 bytes on disk read as 10.
    EXPECT_EQ(text.readAll(), QByteArray("Line\nnext\n"));
    // The QFile is still open on the regular file at this point, and after the refusal it must be
    // closed.
    EXPECT_FALSE(OpenRegularFile(text, pipe, QIODevice::ReadOnly, &refusal));
    EXPECT_FALSE(text.isOpen());
    EXPECT_EQ(refusal.why.toStdString(), NotAFileText(S_IFIFO).toStdString());
    EXPECT_TRUE(CheckRegularFile(file));
    EXPECT_FALSE(CheckRegularFile(pipe));
}

}  // namespace test_regularfile_cases
