// Writes the demo data the README's run command starts the program on: the classifier
// set, its technological ini file and the options file in the program's base folder
// (the folder above the program's own), and a region of four sheets with its passport
// and relief matrix in its folder "Demo", and its first sheet as a raster map with its
// world file.
//
//   tervan_demodata <base folder>

#include <cstdio>
#include <string>

#include "demodata.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tervan_demodata <base folder>\n");
        return 2;
    }
    const DemoData demo = WriteDemoData(argv[1]);
    if (!demo.ok) {
        std::fprintf(stderr, "tervan_demodata: could not write the demo data into %s\n", argv[1]);
        return 1;
    }
    std::printf("Demo data written to %s: region %s (", argv[1], demo.regionPassport.c_str());
    for (size_t i = 0; i < demo.nomenclature.size(); ++i)
        std::printf("%s%s", i ? ", " : "", demo.nomenclature[i].c_str());
    std::printf("; %d objects), relief matrix %s, raster map %s\n", demo.objects, demo.matrix.c_str(),
                demo.raster.c_str());
    return 0;
}
