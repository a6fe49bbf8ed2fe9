// The object text-file reader of the edit engine: any bytes give objects, point lists
// or an error code in a memory-only map, never a crash.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editengine/objtextfile.h"
#include "editengine/tmapeditor.h"
#include "fuzzsupport.h"
#include "model/tf20map.h"
#include "model/tplane.h"

namespace {

// Inputs starting with 4 carry plain decimal coordinates, those with 1 three-part ones such as 55
// 30 0. The fourth has points straight after the $, with no code or text, and in the last one the
// second object's point has only two parts, 55 30.
std::vector<std::string> SampleInputs() {
    return {
        "4$31140000 2@9:Road/@6000000\t5412345.67\n6001000.5\t5500000\n",
        "1$31140000 2@9:A/@55 30 0\t37 45 30\n55 31 15.5\t37 47 0\n$10000001 1@/@-27 30 0\t37 0 0\n",
        "4\r\n$31140000 2\r\n@9:\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0/\r\n@6000000\t5500000\r\n\r\n",
        "4$6000000\t5412345.67\n$\r\n$6002000\t5500001\r\n",
        "1$31140000 2@9:a/@55 30 0\t37 45 30\n$31140000 2@9:b/@55 30\t37 45 30\n",
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::WriteInput("objects.txt", data, size);
    TF20Map map;
    map.StorageFlags = kMemoryOnlyFlags;
    // The plane is not deleted here: once inserted it stays with the map. It is in place and
    // active before either reader gets the map.
    auto* plane = new TPlane;
    plane->SetCode("30000000");
    map.Insert(plane, -1);
    plane->SetActive(true);

    TMapEditor engine(nullptr);
    (void)engine.CreateObjsFromTextFile(&map, QString::fromStdString(path));
    // The second reader takes the same file and the same map, with whatever the first call left in
    // it.
    std::vector<std::vector<TPnt>> lists;
    (void)engine.ReadPointListsFromTextFile(&map, QString::fromStdString(path), lists);
    // The parser also gets the bytes directly, with no file or map between, and the point-list
    // layout is forced whatever the text looks like.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)ParseObjTextFile(bytes, TObjTextLayout::PointLists);
    return 0;
}
