// Fuzzes the SXF converter's code tables and the characteristic mapping: the input is
// the object code table, a zero byte, the characteristic table, a zero byte and the
// decoded characteristics of one object ("code:value/" items). An empty corpus folder
// gets the initial inputs first.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "import/sxf/qkonvsxf_f20m.h"

namespace {

// Each seed is laid out as the fuzz target cuts it: object table, zero byte, characteristic table,
// zero byte, decoded characteristics.
std::vector<std::string> InitialInputs() {
    // Built by length, since a zero byte written inside a literal would end the string there when
    // it is converted.
    const std::string z(1, '\0');
    return {
        "31120000*2=31120000*2\n31120000*2 7:1/=22222222*3 94:201/" + z + "@9=9\n@7=7\n1=2\n*=*\n@218=18" + z +
            "7:1/9:text/218:5/",
        "71000000*1=71000000*1 134:5/" + z + "@14=140\n@1=1\n5\n@31=19" + z + "1:5/31:45\xB0" "7'3\"/94:201/",
        "91000000*3 9:a/=91000000*4" + z + "@94=94\n201=5" + z + "9:a/94:201/5:x/",
    };
}

// Splits at each '\n' and keeps empty lines: "a\n" gives "a" and "", and empty text gives one
// empty line. At the last line end equals the size, so start moves past it and the loop stops.
QStringList Lines(std::string_view text) {
    QStringList out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        out << QString::fromUtf8(text.data() + start, int(end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, InitialInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const size_t a = in.find('\0');
    const size_t b = a == std::string_view::npos ? a : in.find('\0', a + 1);
    const std::string_view objects = in.substr(0, a);
    // With one zero byte only, b is npos and the count wraps to a huge number, which substr cuts
    // to the rest of the input.
    const std::string_view khar = a == std::string_view::npos ? std::string_view() : in.substr(a + 1, b - a - 1);
    const std::string_view sem = b == std::string_view::npos ? std::string_view() : in.substr(b + 1);

    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    const QStringList obj = Lines(objects), kh = Lines(khar);
    k.linesKtiObj.assign(obj.begin(), obj.end());
    k.linesKtiKhar.assign(kh.begin(), kh.end());
    k.IndexCodeTables();
    for (const char* key : {"31120000*2", "71000000*1", "91000000*3", "9*", ""}) {
        k.keySxf = QString::fromLatin1(key);
        // Every key starts again from the input's characteristics; the length is a separate field
        // and must be set along with the text.
        k.semSxf.assign(sem);
        k.lenSemSxf = int(k.semSxf.size());
        const int r = k.FindObjectCode();
        if (r < -3 || r > 0) std::abort();
        if (k.semTable.size() >= size_t(QKonvSXF_F20M::kSemTableSize)) std::abort();
        k.SpecialCodeKind();
    }
    for (char loc : {'0', '3', '5'}) {
        k.locSxf = loc;
        k.codeSxf = QStringLiteral("91111000");
        k.semSxf.assign(sem);
        k.lenSemSxf = int(k.semSxf.size());
        // Whatever the characteristics hold, the conversion has to return 0 and leave lenSemOut
        // equal to the size of semOut.
        if (k.ConvertCharacteristics() != 0) std::abort();
        if (k.lenSemOut != int(k.semOut.size())) std::abort();
    }
    k.CollectLabelRefs();
    if (k.labelRefs.size() > size_t(QKonvSXF_F20M::kMaxLabelRefs)) std::abort();
    return 0;
}
