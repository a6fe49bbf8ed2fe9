#pragma once
// The in-memory image of the imaging layer and its file access: the record the
// geo-referencing reads (8-bit planes, rows stored from the bottom of the picture up),
// reading the first image of a file, and saving as "TIFF" or "BMP".
//
// Files are read through GDAL, except BMP files with the V4/V5 headers our own writer
// uses, which GDAL does not open; TIFF is written through GDAL, BMP by our own writer.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Colour spaces (low byte of color_space).
constexpr int32_t kImRGB = 0;
constexpr int32_t kImMap = 1;  // palette
constexpr int32_t kImGray = 2;
constexpr int32_t kImBinary = 3;  // samples 0 or non-zero
// Rows stored from the top; never set on images read from files.
constexpr int32_t kImTopDown = 0x400;

// Sample types.
constexpr int32_t kImByte = 0;
constexpr int32_t kImUShort = 1;
constexpr int32_t kImInt = 2;
constexpr int32_t kImFloat = 3;
constexpr int32_t kImCFloat = 4;

// The most pixels one image may have: the planes and the display image of a bigger one
// are refused before anything is allocated.
constexpr int64_t kImMaxPixels = int64_t(1) << 31;

struct ImImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t color_space = kImRGB;
    int32_t data_type = kImByte;
    int32_t has_alpha = 0;
    // The planes one after another: sample (plane p, row r, column c) is byte
    // p * width * height + r * width + c; row 0 is the bottom row.
    std::vector<uint8_t> data;

    int ColorPlanes() const { return (color_space & 0xFF) == kImRGB ? 3 : 1; }
    int PlaneCount() const { return ColorPlanes() + (has_alpha > 0 ? 1 : 0); }
    size_t PlaneSize() const { return size_t(width) * size_t(height); }
    uint8_t* Plane(int p) { return data.data() + size_t(p) * PlaneSize(); }
    const uint8_t* Plane(int p) const { return data.data() + size_t(p) * PlaneSize(); }
};

// A new zeroed 8-bit image; null when the size is not positive, above kImMaxPixels, the
// colour space is not RGB, grey or bilevel, or the memory cannot be had.
std::shared_ptr<ImImage> ImImageCreate(int32_t width, int32_t height, int32_t colorSpace);
// Appends a zeroed alpha plane (nothing when there is one); false when the memory cannot be had.
bool ImImageAddAlpha(ImImage& image);

// What a file's first image is, known also when it is refused.
struct ImFileHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t color_space = kImRGB;
    int32_t data_type = kImByte;
    int32_t has_alpha = 0;
};

// Reads the first image of a file. 1 read; -1 the file does not exist or is no image
// file this layer knows; -4 the image is too big (kImMaxPixels) or its memory cannot be
// had; -5 the samples are not 8-bit, there are more than 4 bands, or the image has a
// colour table other than black and white or a grey ramp (palette); -6 the file opens
// but its pixels do not read (damaged, truncated). The header is filled whenever the
// file opens.
//
// Bands: 1 grey, 2 grey + alpha, 3 RGB, 4 RGB + alpha. One-bit samples and a two-entry
// black and white table are bilevel with white non-zero; a 256-entry grey ramp is grey.
//
// Only a regular file is read, never waited on; *why (when given) tells, with -1, what
// lies at the name when it is no file (a folder, a pipe, a device), and is empty
// otherwise. No file beside the image (a world file, an overview, a header) is opened.
int ImFileRead(const QString& path, std::shared_ptr<ImImage>& out, ImFileHeader* header = nullptr,
               QString* why = nullptr);

// Saves the image under the format's exact upper-case name: "TIFF" (LZW, alpha as one
// unassociated extra sample, 1 bit a sample for bilevel images including the alpha,
// BigTIFF when needed) or "BMP" (RGB 32 bits with an alpha mask in a V4 header when it
// has alpha, else 24 bits; grey 8 bits with a grey palette; bilevel 1 bit). 1 written;
// -1 another format name, an image this layer cannot save, or a file that cannot be
// written (then nothing is left under the name, and *error, when given, takes the
// system's error number of why the file was not written; 0 for the other failures).
int ImFileSave(const QString& path, const char* format, const ImImage& image, int* error = nullptr);

// Our BMP codec, also reached by the fuzz target. ImBmpDecode reads uncompressed 1-, 8-,
// 24- and 32-bit BMP bytes (32 bits with BI_RGB or byte-aligned BI_BITFIELDS masks), with
// any info header of 40 bytes or more; results as ImFileRead.
int ImBmpDecode(const uint8_t* bytes, size_t size, std::shared_ptr<ImImage>& out, ImFileHeader* header);
// Whether the bytes start a BMP whose info header is a V4 or V5 one (108 bytes or more).
bool ImIsBmpV4(const uint8_t* bytes, size_t size);
// Writes a BMP of the image; 1 or -1 (*error as for ImFileSave).
int ImBmpWrite(const QString& path, const ImImage& image, int* error = nullptr);
