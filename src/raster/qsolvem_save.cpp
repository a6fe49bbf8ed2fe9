// The output of both transformations: the image, its transform file and its world file.

#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "raster/imimage.h"
#include "raster/qsolvem.h"
#include "raster/trepointblock.h"
#include "raster/worldfile.h"

namespace {

// A name beside the target that no other output shares.
QString TemporaryName(const QString& target) {
    return target + QStringLiteral(".part~");
}

// Puts a complete temporary file in the target's place, replacing an older file.
bool Publish(const QString& temporary, const QString& target) {
    const QByteArray from = QFile::encodeName(temporary), to = QFile::encodeName(target);
    if (std::rename(from.constData(), to.constData()) == 0) return true;
    QFile::remove(temporary);
    return false;
}

bool WriteWhole(const QString& target, const QByteArray& bytes, QIODevice::OpenMode mode) {
    const QString temporary = TemporaryName(target);
    QFile f(temporary);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | mode)) return false;
    const bool ok = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    if (!ok || f.error() != QFileDevice::NoError) {
        QFile::remove(temporary);
        return false;
    }
    return Publish(temporary, target);
}

}  // namespace

int QSolveM::SaveTransformed(const ImImage& image, const QString& outName, const TRepPointBlock& block,
                             QString* failedFile) const {
    auto failed = [failedFile](const QString& file) {
        if (failedFile) *failedFile = file;
        return -1;
    };
    if (failedFile) failedFile->clear();
    const int dot = outName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? outName.mid(dot + 1) : QString();
    const char* format = nullptr;
    if (extension == QLatin1String("tif") || extension == QLatin1String("TIF"))
        format = "TIFF";
    else if (extension == QLatin1String("bmp") || extension == QLatin1String("BMP"))
        format = "BMP";
    // Other extensions (jpg, png among them) name no format we write: nothing is written.
    if (!format) return -1;

    const QString temporary = TemporaryName(outName);
    if (ImFileSave(temporary, format, image) != 1) {
        QFile::remove(temporary);
        return failed(outName);
    }
    if (!Publish(temporary, outName)) return failed(outName);

    const QString base = outName.left(dot);
    QByteArray blockBytes(kRefBlockSize, '\0');
    EncodeRepPointBlock(block, reinterpret_cast<unsigned char*>(blockBytes.data()));
    if (!WriteWhole(base + QStringLiteral(".itt"), blockBytes, QIODevice::NotOpen))
        return failed(base + QStringLiteral(".itt"));
    // The text already ends its lines in CR LF, as the world-file readers of other
    // programs expect.
    if (!WriteWhole(base + QStringLiteral(".tfw"), WorldFileText(block.CoefLin), QIODevice::NotOpen))
        return failed(base + QStringLiteral(".tfw"));
    return 1;
}
