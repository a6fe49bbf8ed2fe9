// Writes the demo data the README's run command starts the program on: the classifier
// set, its technological ini file and the options file in the program's base folder
// (the folder above the program's own), and a region of four sheets with its passport
// and relief matrix in its folder "Demo", and its first sheet as a raster map with its
// world file. Given a real SXF sheet, it also copies it into "Demo" and converts it
// there with the demo installation's code tables.
//
//   tervan_demodata <base folder> [<SXF sheet>]

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <string>

#include "demodata.h"
#include "sxfdemo.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tervan_demodata <base folder> [<SXF sheet>]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const std::string base = QDir(QString::fromLocal8Bit(argv[1])).absolutePath().toStdString();
    const DemoData demo = WriteDemoData(base);
    if (!demo.ok) {
        std::fprintf(stderr, "tervan_demodata: could not write the demo data into %s\n", base.c_str());
        return 1;
    }
    std::printf("Demo data written to %s: region %s (", base.c_str(), demo.regionPassport.c_str());
    for (size_t i = 0; i < demo.nomenclature.size(); ++i)
        std::printf("%s%s", i ? ", " : "", demo.nomenclature[i].c_str());
    std::printf("; %d objects), relief matrix %s, raster map %s\n", demo.objects, demo.matrix.c_str(),
                demo.raster.c_str());
    if (argc >= 3) {
        const SxfDemoSheet sheet = ConvertSxfDemoSheet(argv[2], base + "/Demo", demo.classifierIni);
        // The demo itself is written: the program starts without the real sheet.
        if (sheet.ok)
            std::printf("SXF sheet %s converted into %s\n", argv[2], sheet.passport.c_str());
        else
            std::fprintf(stderr, "tervan_demodata: the SXF sheet %s was not converted: %s\n", argv[2],
                         sheet.error.c_str());
    }
    return 0;
}
