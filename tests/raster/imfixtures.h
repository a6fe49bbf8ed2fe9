#pragma once
// Small deterministic image files for the imaging tests, written through GDAL's own
// drivers (GTiff, PNG, JPEG, BMP) from a pattern, so that the reader under test is checked
// against files it did not write.

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Sample of band b (0-based) at column c, row r counted from the top.
uint8_t PatternSample(int b, int c, int r);

struct GdalFixture {
    std::string driver = "GTiff";
    int width = 5;
    int height = 4;
    int bands = 3;
    std::string type = "Byte";          // GDAL data type name
    std::vector<std::string> options;   // creation options
    std::vector<uint32_t> colourTable;  // 0xRRGGBB entries of band 1; empty for none
    std::function<uint8_t(int, int, int)> sample = PatternSample;
};

// Writes the fixture through a memory dataset and the driver's CreateCopy; true on success.
bool WriteGdalFixture(const QString& path, const GdalFixture& f);

// What `gdalinfo` says of a file (empty when the tool does not run).
QString GdalInfo(const QString& path);
