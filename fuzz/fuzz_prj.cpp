// The projection-file reader of the Shapefile import: any bytes give a layer system or
// leave it unknown, never a crash.

#include <cstddef>
#include <cstdint>

#include "import/shape/shp_f20s.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TShpLayer layer;
    shp_f20s::ParsePrjText(QByteArray(reinterpret_cast<const char*>(data), int(size)), layer);
    return 0;
}
