// The Shapefile converter's dBASE header, field table and record reader (with its test
// of a record that shows the table misread) on arbitrary table bytes.

#include <cstddef>
#include <cstdint>

#include "shapefuzzsupport.h"
#include "import/shape/shp_f20s.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString base = FuzzLayerBase();
    const QByteArray shape = EmptyShapeFile();
    FuzzWrite(base + ".shp", shape.constData(), shape.size());
    FuzzWrite(base + ".shx", shape.constData(), shape.size());
    FuzzWrite(base + ".dbf", reinterpret_cast<const char*>(data), qint64(size));

    TSilentPrompter prompter;
    shp_f20s conv(&prompter);
    if (conv.OpenShapeFiles(base + ".shp") != 0) return 0;
    conv.dbfPos = conv.dbfDataStart + 1;
    QStringList values;
    for (int i = 0; i < 1000 && conv.dbfPos < uint32_t(size); ++i) {
        conv.DbfRecordMisread(conv.dbfPos);
        if (conv.ReadDbfRecord(values) != 0) break;
    }
    return 0;
}
