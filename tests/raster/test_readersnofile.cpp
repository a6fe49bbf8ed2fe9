// The readers of images and of the files that place and bind them, at names where lies
// something that is no file: a named pipe is never waited on and a folder never read,
// each refused as a file that does not open, the image's reader saying why. An image
// beside whose name pipes lie (at its world file, overview, mask, metadata) is read without
// a look at them.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imfixtures.h"
#include "model/replacedfile.h"
#include "raster/imimage.h"
#include "raster/photometa.h"
#include "raster/refsections.h"
#include "raster/trepointblock.h"
#include "raster/worldfile.h"
#include "support/pipereleaser.h"
#include "support/notafile.h"

namespace test_readersnofile_cases {

namespace {

using notafile::Kind;

}  // namespace

TEST(ReadersAtWhatIsNoFile, RefuseWithoutWaiting) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        // The reader's result at the name; `why` gets its reason where it tells one.
        std::function<int(const QString&, QString* why)> read;
        bool tellsWhy;
    } readers[] = {
        {"an image",
         [](const QString& p, QString* why) {
             std::shared_ptr<ImImage> im;
             return ImFileRead(p, im, nullptr, why);
         },
         true},
        {"a world file",
         [](const QString& p, QString* why) {
             double v[6] = {};
             return ReadWorldFile(p, v, 6, nullptr, why);
         },
         true},
        {"a transform file's extent",
         [](const QString& p, QString*) {
             double rect[4] = {};
             return ReadIttExtent(p, rect);
         },
         false},
        {"a reference file",
         [](const QString& p, QString*) {
             TRepPointBlock block{};
             TRefSections sections;
             return ReadRefSections(p, 0, block, sections);
         },
         false},
        {"a photo's metadata",
         [](const QString& p, QString*) {
             TPhotoMetaState state;
             return ReadMetaFileInto(p, state);
         },
         false},
        {"a photo's DIMAP file",
         [](const QString& p, QString*) {
             TPhotoMetaState state;
             return ReadDimapFileInto(p, state);
         },
         false},
    };
    const std::vector<notafile::KindRow> kinds = notafile::Kinds();
    int n = 0;
    for (const auto& reader : readers) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(reader.name) + " at " + kind.name);
            const QString path = dir.filePath(QStringLiteral("f%1.x").arg(n++));
            ASSERT_TRUE(notafile::PutAt(path, kind.kind));
            QString why = "unset";
            int rc = 0;
            int released = 0;
            {
                PipeReleaser releaser({QFile::encodeName(path).toStdString()});
                rc = reader.read(path, &why);
                released = releaser.Released();
            }
            EXPECT_EQ(released, 0) << "waited on the pipe";
            EXPECT_EQ(rc, -1);
            if (reader.tellsWhy) EXPECT_EQ(why.toStdString(), kind.reason.toStdString());
        }
    }
    // A missing image is no image, without a reason: the callers tell it as before.
    std::shared_ptr<ImImage> im;
    QString why = "unset";
    EXPECT_EQ(ImFileRead(dir.filePath("missing.tif"), im, nullptr, &why), -1);
    EXPECT_EQ(why.toStdString(), "");
}

// Every format the image dialogs offer, with a pipe at each name a reader might look for
// beside it (world files of every spelling, overviews, masks, metadata and side headers):
// the image reads whole, and no pipe is opened.
TEST(ReadersAtWhatIsNoFile, AnImageIsReadWithoutLookingBesideIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* driver;
        const char* suffix;
    } formats[] = {{"GTiff", "tif"}, {"PNG", "png"}, {"JPEG", "jpg"}, {"BMP", "bmp"}};
    for (const auto& format : formats) {
        SCOPED_TRACE(format.driver);
        const QString folder = dir.filePath(format.driver);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString image = folder + "/scan." + format.suffix;
        GdalFixture fixture;
        fixture.driver = format.driver;
        ASSERT_TRUE(WriteGdalFixture(image, fixture));
        std::vector<std::string> pipes;
        for (const char* beside :
             {"scan.tfw", "scan.tifw", "scan.wld", "scan.pgw", "scan.jgw", "scan.bpw", "scan.tab", "scan.IMD",
              "scan.RPB", "scan_rpc.txt", "scan.xml", "scan.hdr", "scan.aux"}) {
            pipes.push_back(QFile::encodeName(folder + "/" + beside).toStdString());
            ASSERT_EQ(::mkfifo(pipes.back().c_str(), 0644), 0) << beside;
        }
        for (const char* after : {".ovr", ".msk", ".aux.xml", ".aux"}) {
            pipes.push_back(QFile::encodeName(image + after).toStdString());
            ASSERT_EQ(::mkfifo(pipes.back().c_str(), 0644), 0) << after;
        }
        std::shared_ptr<ImImage> im;
        int rc = 0;
        int released = 0;
        {
            PipeReleaser releaser(pipes);
            rc = ImFileRead(image, im);
            released = releaser.Released();
        }
        EXPECT_EQ(released, 0) << "a pipe beside the image was opened";
        ASSERT_EQ(rc, 1);
        EXPECT_EQ(im->width, fixture.width);
        EXPECT_EQ(im->height, fixture.height);
    }
}

}  // namespace test_readersnofile_cases
