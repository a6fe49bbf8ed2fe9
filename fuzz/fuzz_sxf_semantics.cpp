// Fuzzes the decoding of SXF characteristics blocks into semantics text, with the
// single-item routines on the decoded text. Initial inputs (well-formed blocks of every
// characteristic type) go into an empty corpus
// folder first.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "import/sxf/qkonvsxf_f20m.h"

namespace {

void Head(std::string& b, uint16_t code, uint8_t type, uint8_t scale) {
    b.push_back(char(code & 0xFF));
    b.push_back(char(code >> 8));
    b.push_back(char(type));
    b.push_back(char(scale));
}

std::vector<std::string> InitialInputs() {
    std::vector<std::string> out;
    std::string b;
    Head(b, 9, 0, 3);
    b += std::string("\x8f\xe0\xa8\0", 4);
    out.push_back(b);
    b.clear();
    Head(b, 2, 2, 0xFE);
    b += std::string("\xd2\x04", 2);
    Head(b, 4, 4, 0);
    b += std::string("\x01\x00\x00\x00", 4);
    Head(b, 5, 8, 0);
    b += std::string("\x00\x00\x00\x00\x00\x00\x29\x40", 8);
    out.push_back(b);
    b.clear();
    Head(b, 6, 128, 255);
    b += "0005hello";
    Head(b, 10, 126, 2);
    b += std::string("a/\0", 3);
    Head(b, 220, 1, 0);
    b.push_back('\x1b');
    out.push_back(b);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, InitialInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    static QKonvSXF_F20M converter({}, QString(), nullptr, nullptr);
    // A copy of exactly the input's bytes, so that any read past the block is caught.
    std::vector<char> block(data, data + size);
    std::string text;
    int length = int(size);
    converter.SemanticsToText(block.empty() ? nullptr : block.data(), text, length);
    if (length != int(text.size())) std::abort();
    for (const char* pattern : {"9:", "214:", "7:", "218:"}) {
        converter.GetSemCodeValue(text, pattern);
        std::string copy = text;
        converter.DeleteSemCode(copy, pattern);
    }
    return 0;
}
