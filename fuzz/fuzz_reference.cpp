// The reference files of the geo-referencing (.itc): read, then pixels converted
// through the file's polynomial and triangles in and around its points.

#include <QString>

#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "raster/qcoor_pr.h"
#include "raster/reffixtures.h"

namespace {

std::vector<std::string> SampleInputs() {
    std::vector<std::string> inputs;
    ItcParts small = SmallValidParts();
    auto bytes = BuildItc(small);
    inputs.emplace_back(bytes.begin(), bytes.end());
    small.cubic.clear();
    bytes = BuildItc(small);
    inputs.emplace_back(bytes.begin(), bytes.end());
    return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::WriteInput("reference.itc", data, size);
    QCoor_Pr coor(QString::fromStdString(path));
    if (coor.ReadRefFile() != 1) return 0;
    for (double x : {-5.0, 0.0, 3.0, 10.0, 1e6})
        for (double y : {-5.0, 0.0, 4.0, 10.0}) {
            const double in[2] = {x, y};
            double out[2] = {0, 0};
            coor.PixelToGeo(in, out);
        }
    return 0;
}
