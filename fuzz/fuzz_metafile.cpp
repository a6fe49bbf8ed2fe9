// The ".Meta" reader of photo metadata: tie points and resolution from text lines.

#include <QBuffer>
#include <QByteArray>

#include <cmath>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "raster/photometa.h"

namespace {

std::vector<std::string> SampleInputs() {
    return {"Product scene\nEllipsoid_Code 7\nT_DATA_TARGET\nTiePoint_1 100 200 55.75 37.62\r\n"
            "TiePoint_2 3 4 51 31\nTiePoint_3 5 6\nTiePoint_10 9 9 59 39\nGround_Resolution 2.5 2.5 m\n",
            "TiePoint_1 1 2 3 4\nT_DATA_TARGET",
            "T_DATA_TARGET\nTiePoint_4\tnan inf -1e308 x\nGround_Resolution 1e999 a b\n"};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    TPhotoMetaState state;
    ReadMetaText(buffer, state);
    // Always the four tie points, and never a value that is not a number.
    if (state.rows.size() != 4 || state.ellipsoidCode != 1 || !std::isfinite(state.resolution)) __builtin_trap();
    for (const TPhotoMetaRow& r : state.rows)
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.lat) || !std::isfinite(r.lon))
            __builtin_trap();
    return 0;
}
