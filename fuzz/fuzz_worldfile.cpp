// World files and transform files as the overlays read them: six numbers a line, and
// the extent of a transformed image from its block.

#include <QString>

#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "raster/imimage.h"
#include "raster/trepointblock.h"
#include "raster/worldfile.h"

namespace {

// The text seeds cover a full set of six numbers, a line that is no number, and blank lines around
// a padded one.
std::vector<std::string> SampleInputs() {
    const double coef[6] = {1.25, 0.0, 5512345.67, 0.0, -1.25, 6101000.0};
    const QByteArray world = WorldFileText(coef);
    std::vector<std::string> inputs{std::string(world.constData(), size_t(world.size())), "1\n2\nx\n4\n",
                                    std::string("\r\n\r\n 7 \n")};
    TRepPointBlock block{};
    block.GeoFlag = '1';
    block.DstX[2] = 1.0;
    // Sized before the call, because the encoder writes straight into the string's storage.
    std::string bytes(kRefBlockSize, '\0');
    EncodeRepPointBlock(block, reinterpret_cast<unsigned char*>(bytes.data()));
    inputs.push_back(bytes);
    return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = QString::fromStdString(fuzzsupport::WriteInput("world.tfw", data, size));
    // Zeroed because fewer than six numbers may be read, while the extent below is computed from
    // all six regardless.
    double values[6] = {0, 0, 0, 0, 0, 0};
    int32_t numbers = 0;
    // Any content must give 1, with a count from 0 to 6.
    if (ReadWorldFile(path, values, 6, &numbers) != 1 || numbers < 0 || numbers > 6) __builtin_trap();
    ImImage im;
    im.width = 10;
    im.height = 5;
    double rect[4] = {0, 0, 0, 0};
    WorldFileExtent(&im, values, 6, rect);
    // The same file is now read as a transform file; 0 and -2 are the only results accepted.
    const int rc = ReadIttExtent(path, rect);
    if (rc != 0 && rc != -2) __builtin_trap();
    return 0;
}
