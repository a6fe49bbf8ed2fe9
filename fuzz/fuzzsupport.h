#pragma once
// What the fuzz targets share: splitting one input into the several files a reader
// takes, writing the initial inputs of a target's corpus, a scratch folder for readers
// that open files by name, and a GUI application for the targets that draw.
//
// Header only: every target is one file plus this header.

#include <QGuiApplication>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fuzzsupport {

// An input split into `parts` pieces: parts - 1 little-endian uint32 lengths, then the
// pieces in turn; a length running past the end is cut, the last piece is the rest.
inline std::vector<std::string> Split(const uint8_t* data, size_t size, int parts) {
    std::vector<size_t> lengths;
    size_t pos = 0;
    for (int i = 0; i + 1 < parts; ++i) {
        uint32_t n = 0;
        for (int b = 0; b < 4; ++b)
            if (pos < size) n |= uint32_t(data[pos++]) << (8 * b);
        lengths.push_back(n);
    }
    std::vector<std::string> out;
    for (int i = 0; i < parts; ++i) {
        const size_t left = size - pos;
        const size_t n = i + 1 < parts ? std::min<size_t>(lengths[size_t(i)], left) : left;
        out.emplace_back(reinterpret_cast<const char*>(data) + pos, n);
        pos += n;
    }
    return out;
}

// The input that Split takes apart into `pieces`.
inline std::string Join(const std::vector<std::string>& pieces) {
    std::string out;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        const uint32_t n = uint32_t(pieces[i].size());
        for (int b = 0; b < 4; ++b) out.push_back(char((n >> (8 * b)) & 0xFF));
    }
    for (const std::string& p : pieces) out += p;
    return out;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline std::string ReadFile(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

// A folder of this process under the system's temporary folder, removed at exit.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() /
                          ("tervan_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("tervan_fuzz_" + std::to_string(::getpid())),
                                        ec);
        });
        return path.string();
    }();
    return folder;
}

// The input written whole into the scratch folder under the given name; its path.
inline std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = ScratchFolder() + "/" + name;
    WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));
    return path;
}

// Called from LLVMFuzzerInitialize: when the first corpus folder named on the command
// line holds no file yet, the inputs made by `make` are written into it.
inline void WriteInitialInputs(int* argc, char*** argv, const std::function<std::vector<std::string>()>& make) {
    if (!argc || !argv) return;
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (!arg || arg[0] == '-') continue;
        std::error_code ec;
        if (!std::filesystem::is_directory(arg, ec)) return;
        if (!std::filesystem::is_empty(arg, ec)) return;
        int k = 0;
        for (const std::string& input : make())
            WriteFile((std::filesystem::path(arg) / ("initial_" + std::to_string(++k))).string(), input);
        return;
    }
}

// One GUI application on the offscreen platform, for the targets that paint.
inline void EnsureGui() {
    if (QCoreApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "tervan_fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

}  // namespace fuzzsupport
