// The deserialisation of objects, planes and maps (the clipboard's and the exchange
// server's form). The first byte picks the node: 0 vector object, 1 tactical object,
// 2 plane, 3 tactical plane, 4 map; with bit 3 an object is read outside any map,
// otherwise everything is read into a memory-only map. What reads is serialised again
// into a buffer of the size it asks for and read back.

#include <memory>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "model/tf20map.h"
#include "model/totoobj.h"
#include "model/totoplane.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace {

constexpr int kMaxSerialBuffer = 1 << 26;

// A memory-only map with one plane; the node under test goes into it.
struct Tree {
    Tree() {
        map.StorageFlags = kMemoryOnlyFlags;
        plane = static_cast<TPlane*>(map.Insert(new TPlane, -1));
    }
    TF20Map map;
    TPlane* plane = nullptr;
};

// A new node of the kind, inside the tree where it can go; `owned` holds it when it
// is not (an object read outside any map, a tactical plane a vector map refuses).
TObj* NewNode(int kind, Tree& tree, bool outside, std::unique_ptr<TObj>& owned) {
    TObj* node = nullptr;
    switch (kind) {
    case 0: node = new TVObj; break;
    case 1: node = new TOtoObj; break;
    case 2: node = new TPlane; break;
    case 3: node = new TOtoPlane; break;
    default: return &tree.map;
    }
    CObjContainer* parent = kind <= 1 ? static_cast<CObjContainer*>(tree.plane) : &tree.map;
    if (outside || parent->Insert(node, -1) == nullptr) owned.reset(node);
    return node;
}

std::string Serial(const TObj& node) {
    const int size = node.GetSerialSize();
    if (size <= 0 || size > kMaxSerialBuffer) return {};
    std::string buf(size_t(size), '\0');
    buf.resize(size_t(std::max(0, node.Serialize(buf.data(), size))));
    return buf;
}

std::vector<std::string> SampleInputs() {
    Tree tree;
    const double xy[] = {0, 0, 10, 5, 20, 0, 0, 0};
    auto* line = static_cast<TVObj*>(tree.plane->Insert(new TVObj, -1));
    line->Code = "31140000";
    line->Kind = kKindLine;
    line->SetPoints(4, xy);
    line->SemText = "9:river/4:12/";
    auto* oto = static_cast<TOtoObj*>(tree.plane->Insert(new TOtoObj, -1));
    oto->Kind = kKindArea;
    oto->SetPoints(3, xy);
    oto->SemText = "98:2/";
    oto->Flag = 7;
    std::vector<std::string> inputs;
    inputs.push_back(std::string(1, '\0') + Serial(*line));
    inputs.push_back(std::string(1, '\1') + Serial(*oto));
    inputs.push_back(std::string(1, '\11') + Serial(*oto));
    inputs.push_back(std::string(1, '\2') + Serial(*tree.plane));
    inputs.push_back(std::string(1, '\4') + Serial(tree.map));
    return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > size_t(kMaxSerialBuffer)) return 0;
    const int kind = (data[0] & 7) % 5;
    const bool outside = (data[0] & 8) && kind <= 1;
    const char* buf = reinterpret_cast<const char*>(data + 1);
    const int len = int(size - 1);

    Tree tree;
    std::unique_ptr<TObj> owned;
    TObj* node = NewNode(kind, tree, outside, owned);
    const int used = node->Deserialize(buf, len);
    if (used > 0) {
        const std::string again = Serial(*node);
        Tree second;
        std::unique_ptr<TObj> ownedCopy;
        TObj* copy = NewNode(kind, second, outside, ownedCopy);
        copy->Deserialize(again.data(), int(again.size()));
    }
    return 0;
}
