// The Shapefile converter's technological tables: one input split into "KL_KODI.TXT",
// "ATRIBUTI_F20S.TXT", "SHP_F20S(height).TXT", "NAME_SLOI.TXT" and a layer name
// (fuzzsupport::Split), loaded as a run loads them, then the code items of each shape
// kind taken as the settings dialog takes them, the attribute items identified, and the
// layer name looked up among the predefined layers.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "import/shape/shp_f20s.h"

namespace {

std::vector<std::string> SampleInputs() {
    return {
        fuzzsupport::Join({"311100002: \xd0\x94\xd0\xbe\xd1\x80\xd0\xbe\xd0\xb3\xd0\xb0\n41100000"
                           "1: \xd0\x9a\xd0\xbe\xd0\xbb\xd0\xbe\xd0\xb4\xd0\xb5\xd1\x86\n#31120000"
                           "2: Road\n#71100000"
                           "3: Lake\n#",
                           "NAME /9:\nHEIGHT /6:\nCODE\n", "31120000*2 6:120#41100000*1 4:5.5#",
                           "roads=31120000 2*\nrivers=31410000 2*lakes=71100000 3*", "roads"}),
        fuzzsupport::Join({"no sections", "", "", "=*", "="}),
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = fuzzsupport::Split(data, size, 5);
    const std::string folder = fuzzsupport::ScratchFolder() + "/tables";
    static const bool made = [&] {
        std::filesystem::create_directories(folder);
        return true;
    }();
    (void)made;
    const char* const names[] = {"KL_KODI.TXT", "ATRIBUTI_F20S.TXT", "SHP_F20S(height).TXT", "NAME_SLOI.TXT"};
    for (int i = 0; i < 4; ++i)
        if (!fuzzsupport::WriteFile(folder + "/" + names[i], parts[size_t(i)])) return 0;

    shp_f20s conv(nullptr);
    if (conv.LoadTables(QString::fromStdString(folder)) != 0) std::abort();
    for (const QString* codes : {&conv.pointCodes, &conv.lineCodes, &conv.areaCodes})
        for (const QString& item : shp_f20s::CodeItems(*codes)) conv.TakeCodeItem(item);
    for (const QString& item : shp_f20s::CodeItems(conv.attrTable)) {
        (void)shp_f20s::AttributeItemCode(item);
        const QString named = shp_f20s::IdentifyAttribute(item, QStringLiteral("9:"));
        if (shp_f20s::AttributeItemCode(named) < 0) std::abort();
        (void)shp_f20s::UnidentifyAttribute(named);
    }
    const QString layer = QString::fromUtf8(parts[4].data(), qsizetype(parts[4].size()));
    for (const QString& name : {layer, shp_f20s::LayerBaseName(layer), QStringLiteral("roads"), QString()})
        (void)conv.PredefinedEntry(name);
    return 0;
}
