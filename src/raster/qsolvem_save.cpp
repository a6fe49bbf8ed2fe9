// The output of both transformations: the image, its transform file and its world file,
// written as one group.

#include <QByteArray>

#include <cerrno>
#include <cstdio>

#include "model/errortext.h"
#include "model/replacedfile.h"
#include "model/toutputset.h"
#include "model/userfiles.h"
#include "raster/imimage.h"
#include "raster/qsolvem.h"
#include "raster/trepointblock.h"
#include "raster/worldfile.h"

namespace {

// The writer's format for the extension of outName, or null.
const char* FormatOf(const QString& outName) {
    const int dot = outName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? outName.mid(dot + 1) : QString();
    if (extension == QLatin1String("tif") || extension == QLatin1String("TIF")) return "TIFF";
    if (extension == QLatin1String("bmp") || extension == QLatin1String("BMP")) return "BMP";
    // Other extensions (jpg, png among them) name no format we write.
    return nullptr;
}

bool WriteAll(FILE* f, const QByteArray& bytes) {
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
}

}  // namespace

QStringList TransformedOutputFiles(const QString& outName) {
    if (!FormatOf(outName)) return {};
    const QString base = outName.left(outName.lastIndexOf(QLatin1Char('.')));
    return {FileOnDisk(outName), FileOnDisk(base + QStringLiteral(".itt")),
            FileOnDisk(base + QStringLiteral(".tfw"))};
}

QString TransformedOutputRefusal(const QString& outName, const QVector<TObj*>& here) {
    for (const QString& file : TransformedOutputFiles(outName))
        if (const int refused = RefuseWritingOverShownSet(file, here))
            return RefusalReason(refused, file) + QLatin1Char('\n') + RefusedFile(file);
    return QString();
}

int QSolveM::SaveTransformed(const ImImage& image, const QString& outName, const TRepPointBlock& block,
                             QString* failedFile, QString* reason) const {
    if (failedFile) failedFile->clear();
    if (reason) reason->clear();
    const char* format = FormatOf(outName);
    if (!format) return -1;
    const QStringList finals = TransformedOutputFiles(outName);

    TOutputSet group;
    auto failed = [&](const QString& file, const QString& why) {
        group.Discard();
        if (failedFile) *failedFile = file;
        if (reason) *reason = why;
        return -1;
    };
    if (!group.Create(finals)) return failed(group.ErrorFile(), group.ErrorText());
    // The image library writes the raster by its name: why it failed is its error number.
    int error = 0;
    if (ImFileSave(group.Temp(0), format, image, &error) != 1)
        return failed(finals[0], error != 0 ? SystemErrorText(error) : QString());

    QByteArray blockBytes(kRefBlockSize, '\0');
    EncodeRepPointBlock(block, reinterpret_cast<unsigned char*>(blockBytes.data()));
    // The text already ends its lines in CR LF, as the world-file readers of other
    // programs expect.
    const QByteArray contents[] = {blockBytes, WorldFileText(block.CoefLin)};
    for (int i = 1; i <= 2; ++i) {
        FILE* f = group.Open(i);
        if (!f) return failed(group.ErrorFile(), group.ErrorText());
        if (!WriteAll(f, contents[i - 1])) {
            // The stream keeps why its write failed.
            const QString why = group.NoteFailedWrite() ? group.ErrorText() : SystemErrorText(EIO);
            return failed(finals[i], why);
        }
    }
    if (!group.Commit()) return failed(group.ErrorFile(), group.ErrorText());
    return 1;
}
