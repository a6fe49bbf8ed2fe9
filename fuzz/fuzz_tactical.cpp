// The texts of the tactical classifier: the layer list and the object table read by the
// tactical object dialog (with the item models and previews of every layer), the style
// of received objects from the table, and the width codes of characteristics.

#include <QStandardItemModel>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "fuzzsupport.h"
#include "model/totoobj.h"
#include "model/tresf.h"
#include "model/tresfstore.h"
#include "tactical/tacticalcatalog.h"
#include "tactical/tacticaltable.h"

namespace {

// Wraps bytes as a named resource. The buffer is one byte longer than the text for a closing zero,
// and the size given to Adopt counts it: 3 bytes of text give 4. The buffer is not freed here.
TResF Text(const std::string& key, const std::string& bytes) {
    TResF r;
    char* data = new char[bytes.size() + 1];
    std::copy(bytes.begin(), bytes.end(), data);
    data[bytes.size()] = '\0';
    r.Adopt(data, int32_t(bytes.size() + 1));
    r.Name = key;
    return r;
}

// The parts are joined in the order the fuzz target reads them: layer list, object table,
// characteristics text.
std::vector<std::string> SampleInputs() {
    return {fuzzsupport::Join({fixtures::PlaneSpecUzTable(), fixtures::ObjQorTable(), "19:5,640:3"}),
            fuzzsupport::Join({"$\n1:Группа 2\n1:Тыл\n@", "$\n1\tA\t5\t9119:,19:\t9\t14\t6\t270\t24\t0\t1\tX\r\n@",
                               "9119:4"})};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureGui();
    // Built once and reused by every run, so only the input's parts differ from one run to the
    // next.
    static const std::string palette = fixtures::MapPalette();
    static const std::string signs = fixtures::TacticalSignLibrary();
    static const std::string lines = fixtures::TacticalLineLibrary();
    static const std::string brushes = fixtures::TacticalBrushLibrary();
    // Parts 0 to 2 are indexed below without a check, so Split has to give three even for a short
    // input.
    const std::vector<std::string> parts = fuzzsupport::Split(data, size, 3);

    TResFStore store("", "");
    store.Add("TABLIBQOR", Text("Plane_SpecUz", parts[0]));
    store.Add("TABLIBQOR", Text("ObjQor TextFile", parts[1]));
    TResF pal = Text("LogPal", palette);
    store.Add("PALITRA", pal);
    store.Add("LIBQOR", Text("SignQor LibFile", signs));
    store.Add("LIBQOR", Text("LineQor LibFile", lines));
    store.Add("LIBQOR", Text("BrushQor LibFile", brushes));

    // Declared after the store it points to, so it is destroyed first. The store must be set
    // before the loads.
    TTacticalCatalog catalog;
    catalog.SetStore(&store);
    catalog.LoadPalette();
    catalog.LoadLayers();
    catalog.LoadObjectTable();
    QString code, name;
    // At most four layers are built, which bounds the time of a run when the input lists many.
    for (int i = 0; i < int(catalog.Layers().size()) && i < 4; ++i) {
        std::unique_ptr<QStandardItemModel> table(catalog.BuildObjectTableModel(i, QSize(42, 42), code, name));
        std::unique_ptr<QStandardItemModel> icons(catalog.BuildObjectIconModel(i, QSize(42, 42), code, name));
    }

    // The table is tried twice, framed here by "$" and "@" and then as it came, so an input
    // without the marks also gets a framed reading.
    const std::string table = "$" + parts[1] + "@";
    TOtoObj obj;
    obj.Code = parts[2].substr(0, 16);
    (void)SetOtoObjFromTable(table.c_str(), obj);
    (void)SetOtoObjFromTable(parts[1].c_str(), obj);
    // The empty separator is tried too, as an edge case.
    for (const char* sep : {",", "/", ""}) {
        (void)WidthCodeFrom19(parts[2], sep);
        (void)WidthCodeFrom640(parts[2], sep);
        (void)WidthCodeFrom790(parts[2], sep);
    }
    return 0;
}
