// The matrix builder's output as the program reads it back when the builder ends: its
// lines turned into the count, the matrices and the reasons, and the message for the user.

#include <QString>

#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "terrain/matrixbuildreport.h"

namespace {

std::vector<std::string> SampleInputs() {
    return {"skipped N-36-029.p06: not a raster GDAL reads\n"
            "built a.mvr from a.tif: 12 x 17 cells of 30 m\n"
            "skipped lonlat.tif: not a transverse Mercator projection\n"
            "skipped c.tif: cannot write /maps/c.mvr\n"
            "matrices built: 1\n",
            "cannot read the folder /maps\n", "matrices built: -3\nskipped x\nbuilt \n"};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TMatrixBuildReport report =
        TMatrixBuildReport::Read(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    bool failed = false;
    for (int code : {0, 1, -1}) (void)report.Message(QStringLiteral("/maps"), code, &failed);
    return 0;
}
