// The demo data is the same in every build: the release build the run command makes
// (g++, optimised) and the checked build of the tests (clang with the sanitizers) write
// the same files, byte for byte. The test compares the files the writer writes with the
// digest both builds gave; it runs in either build (the demo data writer alone, without
// the program). Before, the hills of the demo region were placed by two random draws
// passed as the arguments of one call, whose order is the compiler's: g++ wrote a region
// of 329 objects, clang one of 316 with other hills and settlements.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>

#include <map>

#include "demodata.h"
#include "fixtures/f20sfixture.h"

namespace test_demodigest_cases {

namespace {

// The digest of the demo data (SHA-256, hexadecimal) and its number of objects, as the
// release build with g++ and the checked build with clang both write it. A change of the
// demo data on purpose changes them: take the new ones from this test's failure, after
// checking that both builds give them.
constexpr const char* kDigest = "a00416465ac540247e5361ebfa991124f9b3d458d581a148d1a0079afca65945";
constexpr int kObjects = 316;

QGuiApplication* App() {
    static int argc = 1;
    static char name[] = "test_demodata";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app;
}

// The base folder's path taken out of a text that names it where it stands in a
// fixed field padded with zeros (the region passport's folder of its sheets): the rest
// of the text moves to the front of the field, and the field keeps its length.
void TakeOutOfFields(QByteArray& bytes, const QByteArray& path) {
    for (qsizetype at = bytes.indexOf(path); at >= 0; at = bytes.indexOf(path, at + 1)) {
        qsizetype end = bytes.indexOf('\0', at);
        if (end < 0) end = bytes.size();
        const QByteArray rest = bytes.mid(at + path.size(), end - at - path.size());
        bytes.replace(at, end - at, rest + QByteArray(path.size(), '\0'));
    }
}

// Every file the writer wrote under the base folder, by its path relative to it, with
// the base folder's own path taken out of its bytes: ini texts name it (it becomes
// "<base>"), the region passport holds it in fixed fields (TakeOutOfFields). The default
// user's folder is left out: the workspace holds the time it was written.
std::map<QString, QByteArray> WrittenFiles(const QString& base) {
    const QByteArray path = QDir(base).absolutePath().toUtf8();
    std::map<QString, QByteArray> files;
    QDirIterator it(base, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString name = QDir(base).relativeFilePath(file);
        if (name.startsWith(QStringLiteral("UnName/"))) continue;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        QByteArray bytes = f.readAll();
        if (name.endsWith(QStringLiteral(".ini")))
            bytes.replace(path, "<base>");
        else
            TakeOutOfFields(bytes, path);
        files[name] = bytes;
    }
    return files;
}

QByteArray Digest(const std::map<QString, QByteArray>& files) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto& [name, bytes] : files) {
        hash.addData(name.toUtf8() + '\0' + QByteArray::number(bytes.size()) + '\0');
        hash.addData(bytes);
    }
    return hash.result().toHex();
}

}  // namespace

TEST(DemoData, EveryBuildWritesTheSameFiles) {
    App();
    // The digest does not hang on the folder: a folder of a longer name gives the same.
    {
        fixtures::ScratchDir longer("demo_digest_in_a_folder_of_a_longer_name");
        ASSERT_TRUE(WriteDemoData(longer.Path()).ok);
        EXPECT_EQ(Digest(WrittenFiles(QString::fromStdString(longer.Path()))).toStdString(), kDigest);
    }
    fixtures::ScratchDir dir("demo_digest");
    const DemoData demo = WriteDemoData(dir.Path());
    ASSERT_TRUE(demo.ok);
    const std::map<QString, QByteArray> files = WrittenFiles(QString::fromStdString(dir.Path()));
    // The region, its matrix and raster, the classifier and the import tables are all in.
    for (const char* name : {"Demo/region.rag", "Demo/relief.mvr", "Demo/N-36-041.s06", "Demo/N-36-041_scan.tif",
                             "Classif/Class_F20s.txt", "tervanw.ini"})
        EXPECT_EQ(files.count(QString::fromLatin1(name)), 1u) << name;
    // The base folder named nowhere else.
    const QByteArray path = QDir(QString::fromStdString(dir.Path())).absolutePath().toUtf8();
    for (const auto& [name, bytes] : files) EXPECT_FALSE(bytes.contains(path)) << name.toStdString();

    // On a difference, each file's own digest, to compare with another build's.
    std::string each;
    for (const auto& [name, bytes] : files)
        each += QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString() + "  " +
                name.toStdString() + "\n";
    EXPECT_EQ(demo.objects, kObjects);
    EXPECT_EQ(Digest(files).toStdString(), kDigest) << each;
}

}  // namespace test_demodigest_cases
