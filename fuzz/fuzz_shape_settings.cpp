// Fuzzes the Shapefile import's layer settings file (ini format, array "MySettings"):
// the entry count, the look-up of a layer's entry, the systems read for the input
// dialog, the completing pass that appends an entry for a layer still unknown, and the
// settling of a layer for conversion. A damaged or hostile file ends each step with
// its result and its message; no crash, hang, leak or sanitizer report.

#include <QFile>
#include <QSettings>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "import/shape/shp_dialogs.h"
#include "import/shape/shp_f20s.h"
#include "silentprompter.h"

namespace {

// Answers the layer settings dialog for a layer still unknown with a code.
class RunDialogs : public TShpDialogs {
public:
    bool InputData(shp_f20s&, const QStringList&) override { return true; }
    int LayerSettings(shp_f20s& c, const QString&) override {
        c.objCode = QStringLiteral("31120000");
        c.xarLoc[0] = '2';
        c.maxHeight = QStringLiteral("12");
        return 1;
    }
    void ErrorMessage(const QString&) override {}
};

std::vector<std::string> InitialInputs() {
    return {
        "[MySettings]\n1\\name_Shapefile=/d/roads.shp=31120000\n1\\xar_loc=2\n1\\elipsoid=9\n1\\tip_proj=15\n"
        "1\\zona_UTM=37\n1\\attr_Shapefile_NAME=NAME=9\n1\\attr_Shapefile_Max_h=Max_h=30\n"
        "2\\name_Shapefile=/d/mainroads.shp=31130000\n2\\elipsoid=1\n2\\tip_proj=1\nsize=2\n",
        "[MySettings]\n1\\name_Shapefile=/d/roads.shp=31120000\nsize=200000000\n",
        "[MySettings]\nsize=-5\n1\\name_Shapefile==\n",
        "[General]\nMySettings\\size=1\n[MySettings]\n1\\name_Shapefile=roads\n1\\attr_Shapefile_W=W="
        "99999999\n",
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, InitialInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const std::string path = fuzzsupport::WriteInput("settings.ini", data, size);
    const QString ini = QString::fromStdString(path);
    const QStringList files = {QStringLiteral("/d/roads.shp"), QStringLiteral("/d/rivers.shp"),
                               QStringLiteral("/d/lakes.shp")};

    TSilentPrompter prompter;
    shp_f20s conv(&prompter);
    conv.layerTable = QStringLiteral("rivers=31410000/x*\n");
    conv.layers.assign(size_t(files.size()), TShpLayer{});
    for (int i = 0; i < files.size(); ++i) conv.layers[size_t(i)].fileName = files[i];
    {
        QSettings settings(ini, QSettings::IniFormat);
        conv.SettingsEntryCount(settings);
        conv.FindSettingsEntry(settings, QStringLiteral("roads"));
    }
    conv.ReadSettingsSystems(ini, files);
    conv.settingsPath = ini;
    conv.settingsMode = 0;
    for (TShpLayer& l : conv.layers) l.state = -1;
    RunDialogs dialogs;
    conv.CompleteFromSettings(files, dialogs);
    conv.dbfFieldCount = 2;
    conv.dbfFieldNames = {QStringLiteral("NAME"), QStringLiteral("W")};
    QSettings settings(ini, QSettings::IniFormat);
    for (int k = 0; k < files.size(); ++k) conv.SettleLayer(k, &settings);
    return 0;
}
