// Our BMP reader (the V4/V5 files GDAL does not open): decoded from bytes, and a decoded
// image turned into the loader's display image.

#include <QString>

#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "raster/imimage.h"
#include "raster/trastrimage.h"

namespace {

// Feeds arbitrary bytes to ImBmpDecode and traps when its return code and the image it hands back
// disagree. An image that passes goes on to TRastrImage::FillQImage, so the display conversion
// runs on whatever the decoder accepts. The starting inputs are small images written by ImBmpWrite
// and read back.
std::vector<std::string> SampleInputs() {
    std::vector<std::string> inputs;
    const struct {
        int colorSpace;
        bool alpha;
        int width;
    } kinds[] = {{kImRGB, true, 5}, {kImRGB, false, 3}, {kImGray, false, 7}, {kImBinary, false, 10}};
    int n = 0;
    for (const auto& k : kinds) {
        auto im = ImImageCreate(k.width, 3, k.colorSpace);
        if (k.alpha) ImImageAddAlpha(*im);
        // The cast keeps the low byte, so values wrap: i = 7 gives 259, stored as 3.
        for (size_t i = 0; i < im->data.size(); ++i) im->data[i] = uint8_t(i * 37);
        const std::string path = fuzzsupport::ScratchFolder() + "/initial" + std::to_string(n++) + ".bmp";
        if (ImBmpWrite(QString::fromStdString(path), *im) == 1) inputs.push_back(fuzzsupport::ReadFile(path));
    }
    return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<ImImage> im;
    ImFileHeader header;
    const int rc = ImBmpDecode(data, size, im, &header);
    if (rc != 1) {
        // A refused file must leave the pointer null.
        if (im) __builtin_trap();
        return 0;
    }
    // The null test comes first because the size test dereferences im.
    if (!im || im->data.size() != size_t(im->PlaneCount()) * im->PlaneSize()) __builtin_trap();
    TRastrImage loader;
    loader.FillQImage(*im);
    return 0;
}
