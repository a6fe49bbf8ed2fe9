// The classifier store and its style tables. One input split into four pieces
// (fuzzsupport::Split): the technological ini file, a sign/line/fill style table, the
// text style table, and an object ("code", a new line, the kind character, a new line,
// its semantics). The store is loaded from the ini (its names looked up in a folder that
// holds a whole classifier set), asked for every section's resources; the object is
// styled from both tables, once through the hashed index and once by the plain search,
// which must agree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "fuzzsupport.h"
#include "model/tclassstyleindex.h"
#include "model/tresf.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"

namespace {

const fixtures::ClassifierSet& Classifier() {
    static const fixtures::ClassifierSet set =
        fixtures::WriteClassifierSet(fuzzsupport::ScratchFolder() + "/set");
    return set;
}

std::vector<std::string> SampleInputs() {
    const fixtures::ClassifierSet& set = Classifier();
    auto file = [&](const char* key) {
        const auto it = set.files.find(key);
        return it == set.files.end() ? std::string() : fuzzsupport::ReadFile(it->second);
    };
    const std::string ini = fuzzsupport::ReadFile(set.iniPath);
    return {
        fuzzsupport::Join(
            {ini, file("TABLIB/Sign TextFile"), file("TABLIB/Text TextFile"), "41100000\n1\n9:A/"}),
        fuzzsupport::Join(
            {ini, file("TABLIB/Line TextFile"), file("TABLIB/Text TextFile"), "31120000\n2\n4:12/"}),
        fuzzsupport::Join(
            {"[TABLIB]\nSign TextFile=/dev/null\n", "1234567812 5 6/4:1-9/", "X99:", "12345678\n1\n"}),
    };
}

TResF TableOf(const std::string& text) {
    TResF t;
    char* data = new char[text.size() + 1];
    std::copy(text.begin(), text.end(), data);
    data[text.size()] = '\0';
    t.Adopt(data, int32_t(text.size() + 1));
    return t;
}

// The same look-ups through the hashed index and the plain search.
void Compare(const TClassStyleIndex& hashed, const TClassStyleIndex& plain, const std::string& code,
             char kind, const std::string& item) {
    if (hashed.FindStyleLine(code, kind) != plain.FindStyleLine(code, kind)) std::abort();
    const auto a = hashed.FindCaptionStyle(code, item);
    const auto b = plain.FindCaptionStyle(code, item);
    if (a.valuesAt != b.valuesAt || a.complete != b.complete) std::abort();
    for (std::string_view key :
         {std::string_view(code), std::string_view(code).substr(0, 5), std::string_view(item)})
        if (hashed.FirstOccurrence(key) != plain.Text().find(key)) std::abort();
}

void Style(const TResF& table, const TClassStyleIndex& index, const std::string& code, char kind,
           const std::string& sem, bool text) {
    TVObj obj;
    obj.Code = code;
    obj.Kind = kind;
    obj.SemOffset = 0;
    obj.SemLength = uint32_t(sem.size());
    if (text) {
        (void)obj.ApplyTextStyle(index, &sem);
        (void)obj.ApplyTextStyle(&table);
    } else {
        (void)obj.ApplyClassStyle(index, &sem);
        (void)obj.ApplyClassStyle(&table);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Classifier();
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = fuzzsupport::Split(data, size, 4);

    // The store, its names resolved in the folder of a whole set.
    const std::string ini = fuzzsupport::ScratchFolder() + "/fuzzed.ini";
    if (!fuzzsupport::WriteFile(ini, parts[0])) return 0;
    TResFStore store(ini, Classifier().optionsPath);
    store.SetResourceFolder(Classifier().folder);
    (void)store.LoadMain();
    (void)store.LoadOtoLibs();
    (void)store.LoadOtoTexts();
    for (const char* section : {"TABLIB", "LIB", "PALITRA", "SPRAV", "KTI", "TABLIBQOR", "LIBQOR", "NONE"}) {
        const int n = store.Count(section);
        if (n < 0 || (n > 0 && store.First(section) == nullptr)) std::abort();
    }
    for (char kind : {'1', '2', '3', '4', 'W', '\0'})
        for (bool tactical : {false, true}) (void)store.GetTextResource(kind, tactical);
    for (int lib : {0, 1, 2, 3, 11, 12, 13, 99}) (void)store.GetLibResource(lib);

    // The object: code, kind and semantics.
    const std::string& spec = parts[3];
    const size_t first = spec.find('\n');
    const std::string code = spec.substr(0, first);
    const size_t second = first == std::string::npos ? std::string::npos : spec.find('\n', first + 1);
    const char kind = first != std::string::npos && first + 1 < spec.size() ? spec[first + 1] : '1';
    const std::string sem = second == std::string::npos ? std::string() : spec.substr(second + 1);

    const TResF signs = TableOf(parts[1]);
    const TResF texts = TableOf(parts[2]);
    for (const TResF* table : {&signs, &texts}) {
        const TClassStyleIndex hashed(table, true);
        const TClassStyleIndex plain(table, false);
        Compare(hashed, plain, code, kind, sem);
        Style(*table, hashed, code, kind, sem, table == &texts);
    }
    return 0;
}
