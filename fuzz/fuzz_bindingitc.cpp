// The binding dialogs' load of a reference file (".itc"): the raster-map dialog and the
// photo dialog read the block, refit it (which writes the file again) and fill their
// tables with the points and their errors; a file that is no sound block changes
// nothing.

#include <QApplication>
#include <QString>
#include <QTableWidget>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "raster/photoui/qaddreppointimg.h"
#include "raster/reffixtures.h"
#include "raster/ui/qaddreppoint.h"

namespace {

std::vector<std::string> SampleInputs() {
    std::vector<std::string> inputs;
    ItcParts small = SmallValidParts();
    auto bytes = BuildItc(small);
    inputs.emplace_back(bytes.begin(), bytes.end());
    // The block alone, as the dialogs read it.
    inputs.emplace_back(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), kRefBlockSize));
    return inputs;
}

struct Dialogs {
    Dialogs() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "tervan_fuzz";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        const QString folder = QString::fromStdString(fuzzsupport::ScratchFolder());
        raster = std::make_unique<QAddRepPoint>(folder + "/map.tif");
        photo = std::make_unique<QAddRepPointImg>(folder + "/photo.tif");
    }
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QAddRepPoint> raster;
    std::unique_ptr<QAddRepPointImg> photo;
};

Dialogs& TheDialogs() {
    static Dialogs* d = new Dialogs;
    return *d;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    TheDialogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Dialogs& d = TheDialogs();
    // Each dialog gets the input as it is (the refit rewrites the file).
    const QString a = QString::fromStdString(fuzzsupport::WriteInput("raster.itc", data, size));
    const int r = d.raster->LoadRefFile(a);
    if (r != 0 && r != -2) std::abort();
    if (r == 0 &&
        d.raster->ui.table_Point->rowCount() + d.raster->ui.table_Point_2->rowCount() > kRefMaxPoints)
        std::abort();
    const QString b = QString::fromStdString(fuzzsupport::WriteInput("photo.itc", data, size));
    const int p = d.photo->LoadRefFile(b);
    if (p != 0 && p != -2) std::abort();
    return 0;
}
