// The sign, line and brush libraries with the palette, decoded and drawn: one input
// split into the four files (fuzzsupport::Split). Every sign is drawn as a point sign
// and as a vector sign in each placement, lines of the library and the fixed numbers,
// and every brush pattern under each outline style.

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "fuzzsupport.h"
#include "render/brushlibrary.h"
#include "render/drawtypes.h"
#include "render/linelibrary.h"
#include "render/linetypes.h"
#include "render/signlibrary.h"
#include "render/signs.h"

namespace {

std::vector<std::string> SampleInputs() {
    return {fuzzsupport::Join({fixtures::MapSignLibrary(), fixtures::MapLineLibrary(), fixtures::MapBrushLibrary(),
                               fixtures::MapPalette()}),
            fuzzsupport::Join({fixtures::TacticalSignLibrary(), fixtures::TacticalLineLibrary(),
                               fixtures::TacticalBrushLibrary(), fixtures::MapPalette()})};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    fuzzsupport::EnsureGui();
    // The font machinery sets itself up on the first text drawn, outside every input.
    QImage warm(16, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&warm);
    painter.drawText(0, 12, QStringLiteral("Ab"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzzsupport::Split(data, size, 4);
    const TSignLibrary signs(parts[0].data(), int(parts[0].size()));
    const TLineLibrary lines(parts[1].data(), int(parts[1].size()));
    const TBrushLibrary brushes(parts[2].data(), int(parts[2].size()));
    const TPaletteRef palette{reinterpret_cast<const unsigned char*>(parts[3].data()), int(parts[3].size() / 4)};

    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QPointF line[] = {{4, 4}, {40, 10}, {20, 44}, {4, 4}};
    TSignStyle style;
    style.Init(1);
    style.ColourIndex = uint8_t(size % 40);
    const int signCount = std::min(signs.SignCount(), 12);
    for (int n = 1; n <= signCount; ++n) {
        style.SignNumber = int16_t(n);
        style.AuxCode = 0;
        DrawPointSign(&painter, {24, 24}, style, palette, signs, 1.0, "4:12/9:text/", 1.0);
        for (int mode : {0, 1, 2, 10, 11, 12}) {
            style.AuxCode = int16_t(mode);
            DrawVectorSign(&painter, {10, 30}, {38, 20}, style, palette, signs, "4:12/", 1.0, 1.0, 1.0);
        }
    }
    style.Init(2);
    const int lineCount = std::min(lines.LineCount(), 12);
    for (int n = 0; n < lineCount + 2; ++n) {
        style.SignNumber = int16_t(kFirstLibraryLine + n);
        style.AuxCode = int16_t(n);
        DrawLineStyle(&painter, line, 4, style, palette, lines, 1.0, 1.0);
    }
    style.Init(3);
    const int brushCount = std::min(brushes.PatternCount(), 12);
    for (int n = 1; n <= brushCount; ++n)
        for (int outline = 0; outline < 10; outline += 3) {
            style.SignNumber = int16_t(n);
            style.AuxCode = int16_t(outline);
            DrawHatchFill(&painter, line, 4, style, palette, brushes);
        }
    return 0;
}
