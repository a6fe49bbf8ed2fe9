// The classifier texts the object information dialog and the search results read: the
// characteristics text, the class text and an object's semantics (the three pieces of
// one input) give rows, names and matches, never a crash.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "inspect/classlist.h"
#include "inspect/namesearch.h"
#include "inspect/objinfotext.h"

namespace {

std::vector<std::string> SampleInputs() {
    const std::string prizn =
        "Characteristics\n@\n4\tN\tHeight\n@\n77\tL\tSurface\n1\tasphalt\n2\tgravel\n\r\n@9\tS\tName\n@bad\n@\n";
    const std::string classes = "00000000:Classifier/\r\n31140000:River/\r\n41000000:Road/\n";
    return {
        fuzzsupport::Join({prizn, classes, "4:120/77:2/9:Don/"}),
        fuzzsupport::Join({"@\n\n", ":::\n/\n", "9:/18:3/"}),
        fuzzsupport::Join({"@x\ty\tz\n1\n@", "1234567:\n:/", "77:/9:a:b/"}),
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = fuzzsupport::Split(data, size, 3);
    const QVector<TPrizn> defs = ReadPriznText(QString::fromUtf8(parts[0].data(), qsizetype(parts[0].size())));
    const QString sem = QString::fromUtf8(parts[2].data(), qsizetype(parts[2].size()));
    (void)SemanticsRows(sem, defs);
    TClassList classes;
    for (int digits : {5, 7}) {
        classes.Parse(QString::fromUtf8(parts[1].data(), qsizetype(parts[1].size())), digits);
        for (const QString& code : classes.codes) (void)classes.NameOf(code);
    }
    for (const char* pattern : {"*", "a*", "*a", "a"}) (void)MatchName(parts[2], QString::fromLatin1(pattern));
    return 0;
}
