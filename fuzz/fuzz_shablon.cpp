// Object templates (ini files with the array OBJ and its nested arrays POINT): read as
// the template command reads them, and what reads placed as a group of new objects in a
// memory-only map. Counts the file cannot hold are refused, never read.

#include <QPointF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editengine/tmapeditor.h"
#include "fuzzsupport.h"
#include "model/tf20map.h"
#include "model/tplane.h"

namespace {

std::vector<std::string> SampleInputs() {
    TShablonObj point;
    point.code = "41100000";
    point.kindLetter = "1";
    point.semantics = "9:\xCA\xEE\xEB\xEE\xE4\xE5\xF6/";
    point.points = {{0, 0}};
    TShablonObj line = point;
    line.kindLetter = "2";
    line.fontName = "Arial Narrow";
    line.auxCode = -300;
    line.points = {{-10, -5}, {0, 0}, {12.5, 7.25}};
    const std::string path = fuzzsupport::ScratchFolder() + "/initial.ini";
    std::vector<std::string> out;
    for (const std::vector<TShablonObj>& set : {std::vector<TShablonObj>{point}, {point, line, line}}) {
        TMapEditor::WriteShablonIni(QString::fromStdString(path), set);
        out.push_back(fuzzsupport::ReadFile(path));
    }
    out.push_back("[OBJ]\nsize=200000000\n1\\X=10\n");
    out.push_back("[OBJ]\nsize=1\n1\\POINT\\size=3\n1\\POINT\\1\\X=1e308\n1\\POINT\\2\\Y=-inf\n");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = QString::fromStdString(fuzzsupport::WriteInput("template.ini", data, size));
    std::vector<TShablonObj> records(1);
    const int n = TMapEditor::ReadShablonIni(path, records);
    // A refused file adds nothing; an accepted one adds what it counts, no more than its
    // bytes can hold.
    if (n < 0 && records.size() != 1) std::abort();
    if (n >= 0 && records.size() != size_t(1 + n)) std::abort();
    size_t points = 0;
    for (const TShablonObj& r : records) points += r.points.size();
    if (records.size() - 1 + points > size / 5) std::abort();
    if (n <= 0) return 0;

    TF20Map map;
    map.StorageFlags = kMemoryOnlyFlags;
    auto* plane = new TPlane;
    plane->SetCode("30000000");
    map.Insert(plane, -1);
    plane->SetActive(true);
    TMapEditor engine(nullptr);
    (void)engine.CreateObjFromShablon(&map, QPointF(10.0, 20.0), path);
    return 0;
}
