// The raster-map transformation's reading of a reference file (.itc, triangles optional)
// and its preparation: the frame, the corners, the fit and the triangle maps; small
// outputs are resampled too.

#include <QDir>
#include <QFile>
#include <QString>

#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "raster/imimage.h"
#include "raster/qblock_pr.h"
#include "raster/qrastr_map.h"
#include "raster/reffixtures.h"

namespace {

std::vector<std::string> SampleInputs() {
    std::vector<std::string> inputs;
    // A sheet fitted and triangulated as the binding dialog writes it.
    const QString path = QDir::temp().filePath(QStringLiteral("fuzz_rastrmap_initial.itc"));
    TRepPointBlock block = RasterExampleBlock();
    QBlock_Pr fit(path);
    fit.block = &block;
    if (fit.Fit() == 1) {
        const auto bytes = ReadBytes(path);
        inputs.emplace_back(bytes.begin(), bytes.end());
    }
    QFile::remove(path);
    // The same points without triangles.
    ItcParts bare;
    bare.block = RasterExampleBlock();
    bare.fitPoints.assign(2 * static_cast<size_t>(bare.block.PointCount), 0.0);
    const auto bytes = BuildItc(bare);
    inputs.emplace_back(bytes.begin(), bytes.end());
    return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::WriteInput("rastrmap.itc", data, size);
    const QString itc = QString::fromStdString(path);
    static const std::shared_ptr<ImImage> source = [] {
        auto im = ImImageCreate(64, 48, kImRGB);
        for (size_t i = 0; i < im->data.size(); ++i) im->data[i] = static_cast<uint8_t>(i * 7);
        return im;
    }();
    QRastr_Map transform(itc);
    if (transform.Prepare(*source) != 1) return 0;
    for (double fx : {-0.1, 0.0, 0.3, 0.5, 0.9, 1.0})
        for (double fy : {-0.1, 0.0, 0.4, 0.7, 1.0}) {
            const TRepPointBlock& out = transform.OutputBlock();
            const double e = out.CoefLin[2] - 500000.0 + fx * transform.OutWidth() * transform.PixelSize();
            const double n = out.CoefLin[5] - fy * transform.OutHeight() * transform.PixelSize();
            double x = 0.0, y = 0.0;
            transform.Predict(e, n, x, y);
            transform.CorrectByTriangle(e, n, x, y);
        }
    // Resampling only where the output stays small.
    if (static_cast<double>(transform.OutWidth()) * transform.OutHeight() <= 20000.0) {
        std::shared_ptr<ImImage> result;
        const QString outName = itc + QStringLiteral(".tif");
        QRastr_Map again(itc);
        again.Transform(*source, result, outName);
    }
    return 0;
}
