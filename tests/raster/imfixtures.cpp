/*
 * Builds an image with known samples in a GDAL memory dataset, copies it through the wanted driver
 * into a file, and can ask the gdalinfo tool about it. Samples, colour table and alpha mark all go
 * on the memory dataset first, because CreateCopy takes its content from there.
 */
#include "imfixtures.h"

#include <cpl_string.h>
#include <gdal.h>

#include <QFile>
#include <QProcess>

// The sum wraps modulo 256 when narrowed; band 1, column 2, row 3 gives 10 + 40 + 14 + 9 = 73.
uint8_t PatternSample(int b, int c, int r) {
    return uint8_t(10 + 40 * b + 7 * c + 3 * r);
}

bool WriteGdalFixture(const QString& path, const GdalFixture& f) {
    GDALAllRegister();
    GDALDriverH mem = GDALGetDriverByName("MEM");
    GDALDriverH out = GDALGetDriverByName(f.driver.c_str());
    if (!mem || !out) return false;
    const GDALDataType type = GDALGetDataTypeByName(f.type.c_str());
    GDALDatasetH ds = GDALCreate(mem, "", f.width, f.height, f.bands, type, nullptr);
    if (!ds) return false;
    bool ok = true;
    std::vector<uint16_t> row(size_t(f.width));
    for (int b = 0; b < f.bands && ok; ++b) {
        GDALRasterBandH band = GDALGetRasterBand(ds, b + 1);
        for (int r = 0; r < f.height && ok; ++r) {
            for (int c = 0; c < f.width; ++c) row[size_t(c)] = f.sample(b, c, r);
            // The buffer is declared as 16-bit and GDAL converts it to the band's own type.
            ok = GDALRasterIO(band, GF_Write, 0, r, f.width, 1, row.data(), f.width, 1, GDT_UInt16, 0, 0) ==
                 CE_None;
        }
        if (b == 0 && !f.colourTable.empty()) {
            GDALColorTableH table = GDALCreateColorTable(GPI_RGB);
            for (size_t i = 0; i < f.colourTable.size(); ++i) {
                const uint32_t v = f.colourTable[i];
                GDALColorEntry e{short((v >> 16) & 255), short((v >> 8) & 255), short(v & 255), 255};
                GDALSetColorEntry(table, int(i), &e);
            }
            GDALSetRasterColorTable(band, table);
            GDALDestroyColorTable(table);
        }
    }
    if (f.bands == 2 || f.bands == 4)
        GDALSetRasterColorInterpretation(GDALGetRasterBand(ds, f.bands), GCI_AlphaBand);
    char** options = nullptr;
    for (const std::string& o : f.options) options = CSLAddString(options, o.c_str());
    GDALDatasetH copy =
        ok ? GDALCreateCopy(out, QFile::encodeName(path).constData(), ds, FALSE, options, nullptr, nullptr)
           : nullptr;
    CSLDestroy(options);
    GDALClose(ds);
    if (!copy) return false;
    GDALClose(copy);
    // GDAL can write this sidecar when the dataset is closed, so the removal has to follow
    // GDALClose.
    QFile::remove(path + QStringLiteral(".aux.xml"));
    return true;
}

QString GdalInfo(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("gdalinfo"), {path});
    // False covers a tool that did not start as well as a run longer than 60 seconds.
    if (!p.waitForFinished(60000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
