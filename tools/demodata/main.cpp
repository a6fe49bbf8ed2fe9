// Writes the demo data the README's run command starts the program on: the classifier
// set, its technological ini file and the options file in the program's base folder
// (the folder above the program's own).
//
//   tervan_demodata <base folder>

#include <cstdio>
#include <string>

#include "fixtures/classifierfixture.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tervan_demodata <base folder>\n");
        return 2;
    }
    const std::string base = argv[1];
    fixtures::ClassifierSetOptions options;
    options.iniName = "tervanw.ini";
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(base, options);
    if (!set.ok) {
        std::fprintf(stderr, "tervan_demodata: could not write the classifier set into %s\n", base.c_str());
        return 1;
    }
    std::printf("Demo classifier written to %s\n", set.folder.c_str());
    return 0;
}
