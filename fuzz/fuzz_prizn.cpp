// The classifier texts the characteristics dialog and the tactical builder read: a
// characteristics text and an object-types text (the two pieces of one input) give
// definitions and type lines, never a crash.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editing/tprizn.h"
#include "fuzzsupport.h"
#include "model/tresf.h"

namespace {

std::vector<std::string> SampleInputs() {
    const std::string prizn = "Characteristics\n\n9\tS\tName\n\n19\tL\tLine kind\n3\tdashed\n4\tdotted@\n98\tN\tGroup";
    const std::string types = "Objects\n$\n101\t10110000\t1\t19:4,9\t9,98\t11\t0\t22\t2\t0\t10\tPost\r\n@\n";
    return {
        fuzzsupport::Join({prizn, types}),
        fuzzsupport::Join({"@\n\t\t\n\r\n", "$@$\n\t\t\t\t\t\t\t\t\t\t\t\t\n@"}),
        fuzzsupport::Join({"a\tb\tc\td\n1\tx\n\n", "$\n1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11"}),
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = fuzzsupport::Split(data, size, 2);
    // The first piece as a resource of the store, read up to its first NUL byte.
    TResF resource;
    char* bytes = new char[parts[0].size() + 1];
    std::copy(parts[0].begin(), parts[0].end(), bytes);
    bytes[parts[0].size()] = '\0';
    resource.Adopt(bytes, int32_t(parts[0].size() + 1));
    const QVector<TPrizn> prizns = ReadPriznText(ResourceText(resource));
    bool found = false;
    const QVector<ObjTypeLine> lines =
        ReadObjTypeLines(QString::fromUtf8(parts[1].data(), qsizetype(parts[1].size())), &found);
    for (const TPrizn& p : prizns) {
        if (!p.valueType.isNull()) (void)FindObjTypeLine(lines, p.valueType, p.code);
    }
    for (const ObjTypeLine& line : lines) (void)(line.SignNumber() + line.Name().size() + line.Required().size());
    return 0;
}
