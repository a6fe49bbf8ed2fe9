// The Shapefile converter's shape record reader on arbitrary shape file bytes.

#include <cstddef>
#include <cstdint>

#include "shapefuzzsupport.h"
#include "import/shape/shp_f20s.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once per process, so each input overwrites the same layer's files.
    static const QString base = FuzzLayerBase();
    FuzzWrite(base + ".shp", reinterpret_cast<const char*>(data), qint64(size));
    FuzzWrite(base + ".shx", "", 0);
    const QByteArray table = OneFieldTable();
    FuzzWrite(base + ".dbf", table.constData(), table.size());

    TSilentPrompter prompter;
    shp_f20s conv(&prompter);
    if (conv.OpenShapeFiles(base + ".shp") != 0) return 0;
    // Records start right after the 100-byte main header of a shape file.
    conv.shpPos = 100;
    const qint64 fileSize = conv.shpFile->size();
    TShpShape shape;
    while (conv.shpPos < fileSize) {
        const uint32_t before = conv.shpPos;
        const int read = conv.ReadShapeRecord(shape);
        // A record with too many parts is passed over and reading goes on; any other nonzero
        // result ends the run. Requiring the position to grow bounds the loop, even when a
        // record's length would leave it in place or move it back.
        if ((read != 0 && read != shp_f20s::kTooManyParts) || conv.shpPos <= before) break;
    }
    return 0;
}
