// formmtr <map folder> [3]: builds the height matrices of the folder's elevation
// rasters. Mode 3, the only one, writes relief matrices of float cells. The log goes
// to the standard output and to "formmtr.log" in the folder.

#include <cstdio>
#include <fstream>
#include <string>

#include "formmtr.h"

int main(int argc, char** argv) {
    if (argc < 2 || (argc > 2 && std::string(argv[2]) != "3")) {
        std::fprintf(stderr, "usage: formmtr <map folder> [3]\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::ofstream file(folder + "/formmtr.log", std::ios::app);
    const int built = formmtr::ConvertFolder(folder, [&file](const std::string& line) {
        std::printf("%s\n", line.c_str());
        if (file) file << line << '\n';
    });
    return built >= 0 ? 0 : 1;
}
