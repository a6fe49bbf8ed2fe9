// The Shapefile converter's dBASE header, field table and record reader (with its test
// of a record that shows the table misread, the binary values of Visual FoxPro's field
// kinds, its nulls and Varchar lengths in "_NullFlags", and the test of a record that
// holds values) on arbitrary table bytes, and the lines and settings keys it makes of
// the field table (names shared or missing, fields whose values are not read).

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
    for (int i = 0; i < conv.dbfFieldCount; ++i) {
        conv.dbfFields[std::size_t(i)].code = uint16_t(i + 1);
        shp_f20s::FieldSettingsKey(conv.dbfFieldNames, i);
    }
    conv.FieldNameLines();
    conv.UnreadFieldsLine();
    conv.dbfPos = conv.dbfDataStart + 1;
    QStringList values;
    for (int i = 0; i < 1000 && conv.dbfPos < uint32_t(size); ++i) {
        conv.DbfRecordMisread(conv.dbfPos);
        if (conv.ReadDbfRecord(values) != 0) break;
    }
    for (int i = -1; i < 4; ++i) conv.DbfRecordHasValues(i);
    return 0;
}
