// Our BMP codec: the writer of transformed rasters (RGB with alpha in 32 bits behind a
// V4 header, so the outer field stays transparent) and the reader that opens what the
// writer makes, since GDAL does not open V4/V5 headers.

#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "model/scratchfolder.h"
#include "raster/imimage.h"

namespace {

// Reading and writing share the little-endian helpers and the stride rule below, so both sides
// agree on the byte layout. The decoder checks the headers first, settles the colour space and
// channel positions or palette meaning, checks size and data range, and only then allocates planes
// and unpacks rows. The encoder runs the other way: it derives depth, header and palette sizes
// from the image, builds the head in memory, then writes one padded row at a time. Both keep the
// picture as separate planes of one byte per sample, with rows normally bottom-up.
constexpr size_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kV4Header = 108;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

// Bytes are assembled by shifts, so the result depends neither on the host's byte order nor on the
// alignment of p. The caller must have checked that the bytes exist.
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t I32(const uint8_t* p) {
    return int32_t(U32(p));
}

void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The byte of a 32-bit pixel a mask selects: 0..3, -1 for no mask, -2 for a mask that is
// not one whole byte.
int MaskByte(uint32_t mask) {
    // For example, 0x00FF0000 gives 2, while a 5-bit mask such as 0x7C00 gives -2.
    if (mask == 0) return -1;
    for (int k = 0; k < 4; ++k)
        if (mask == (0xFFu << (8 * k))) return k;
    return -2;
}

// Bytes of one row, padded to a multiple of four. Five pixels at 24 bits are 120 bits: (120 + 31)
// / 32 = 4 words, so 16 bytes. The 64-bit arithmetic keeps large widths from overflowing.
uint64_t Stride(int64_t width, int bpp) {
    return ((uint64_t(width) * uint64_t(bpp) + 31) / 32) * 4;
}

}  // namespace

// Tests the header's size field at offset 14, so later, longer headers such as V5 pass as well.
// The 18 bytes cover the 14-byte file header and that field.
bool ImIsBmpV4(const uint8_t* bytes, size_t size) {
    return size >= 18 && bytes[0] == 'B' && bytes[1] == 'M' && U32(bytes + 14) >= kV4Header;
}

// Returns 1 on success, -1 when the data is no BMP, -4 when the picture is too large or its planes
// cannot be made, -5 for an unsupported layout and -6 for inconsistent headers or short data.
// `out` is emptied at the start and set only on success. `header` may be null; it is filled once
// the layout is known, so it can be valid even when the result is an error.
int ImBmpDecode(const uint8_t* b, size_t size, std::shared_ptr<ImImage>& out, ImFileHeader* header) {
    out.reset();
    if (size < kFileHeader + 4 || b[0] != 'B' || b[1] != 'M') return -1;
    const uint32_t dataOffset = U32(b + 10);
    const uint32_t infoSize = U32(b + 14);
    // From here the fields up to info + 39 can be read without further checks. The subtraction
    // cannot wrap, because size is at least 18.
    if (infoSize < kInfoHeader || infoSize > size - kFileHeader) return -6;
    const uint8_t* info = b + kFileHeader;
    const int32_t width = I32(info + 4);
    const int32_t rawHeight = I32(info + 8);
    const int bpp = U16(info + 14);
    const uint32_t compression = U32(info + 16);
    const uint32_t colours = U32(info + 32);
    // INT32_MIN is refused because its negation below does not fit in 32 bits.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return -6;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;

    ImFileHeader h;
    h.width = width;
    h.height = height;
    size_t at = kFileHeader + infoSize;  // masks or palette follow the info header

    // Channel bytes of a 32-bit pixel: blue, green, red, alpha.
    int channel[4] = {0, 1, 2, -1};
    uint8_t lut[256] = {};
    if (bpp == 32 || bpp == 24) {
        h.color_space = kImRGB;
        if (bpp == 32 && (compression == kBiBitfields || compression == kBiAlphaBitfields)) {
            uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
            // Headers of 56 bytes or more hold four masks, those of 52 hold three, both starting
            // at info + 40. A shorter header has its masks right behind it, which must be checked
            // against the file size.
            const int inHeader = infoSize >= 56 ? 4 : (infoSize >= 52 ? 3 : 0);
            const int follow = inHeader ? 0 : (compression == kBiAlphaBitfields ? 4 : 3);
            if (follow && at + size_t(follow) * 4 > size) return -6;
            for (int i = 0; i < 4; ++i) {
                if (i < inHeader)
                    masks[i] = U32(info + 40 + 4 * i);
                else if (i < follow)
                    masks[i] = U32(b + at + 4 * i);
            }
            at += size_t(follow) * 4;
            const int red = MaskByte(masks[0]), green = MaskByte(masks[1]), blue = MaskByte(masks[2]);
            const int alpha = MaskByte(masks[3]);
            // A colour mask is required, but an alpha mask may be absent (-1): the picture is then
            // read without alpha.
            if (red < 0 || green < 0 || blue < 0 || alpha == -2) return -5;
            channel[0] = blue;
            channel[1] = green;
            channel[2] = red;
            channel[3] = alpha;
        } else if (compression == kBiRgb) {
            // Without bitfields the fourth byte counts as alpha only if the header has an alpha
            // mask that names it; otherwise it is ignored.
            if (bpp == 32 && infoSize >= 56 && MaskByte(U32(info + 52)) == 3) channel[3] = 3;
        } else {
            return -5;
        }
        h.has_alpha = channel[3] >= 0 ? 1 : 0;
    } else if (bpp == 1 || bpp == 8) {
        if (compression != kBiRgb) return -5;
        // A colour count of zero means the full palette: 2 entries at 1 bit, 256 at 8 bits.
        const uint32_t n = colours ? colours : (1u << bpp);
        if (n > (1u << bpp) || at + size_t(n) * 4 > size) return -6;
        const uint8_t* pal = b + at;
        auto grey = [&](uint32_t i, int v) {
            return pal[4 * i] == v && pal[4 * i + 1] == v && pal[4 * i + 2] == v;
        };
        // Only a full palette whose entry i is grey level i lets the indices be copied as grey
        // values unchanged.
        bool ramp = n == 256;
        for (uint32_t i = 0; ramp && i < n; ++i) ramp = grey(i, int(i));
        const bool blackWhite = n == 2 && ((grey(0, 0) && grey(1, 255)) || (grey(0, 255) && grey(1, 0)));
        if (ramp) {
            h.color_space = kImGray;
        } else if (blackWhite) {
            h.color_space = kImBinary;
            // The plane holds 1 for white whichever way round the palette is. With white first,
            // index 0 becomes 1 and index 1 becomes 0.
            lut[0] = grey(0, 255) ? 1 : 0;
            lut[1] = grey(1, 255) ? 1 : 0;
        } else {
            h.color_space = kImMap;
        }
    } else {
        // 4- and 16-bit and compressed pictures are not made by our writer.
        if (header) *header = h;
        return -5;
    }
    // Filled before the refusals below, so a caller learns the size and colour space of a palette
    // picture or an oversized one that is not decoded.
    if (header) *header = h;
    if (h.color_space == kImMap) return -5;
    // This bound also keeps the stride times height product below within 64 bits.
    if (int64_t(width) * int64_t(height) > kImMaxPixels) return -4;
    const uint64_t stride = Stride(width, bpp);
    if (dataOffset > size || stride * uint64_t(height) > uint64_t(size - dataOffset)) return -6;

    std::shared_ptr<ImImage> im = ImImageCreate(width, height, h.color_space);
    if (!im || (h.has_alpha && !ImImageAddAlpha(*im))) return -4;
    const int bytesPerPixel = bpp / 8;
    for (int32_t fileRow = 0; fileRow < height; ++fileRow) {
        const uint8_t* src = b + dataOffset + uint64_t(fileRow) * stride;
        // Planes keep the bottom row first. In a top-down file of height 3, file row 0 goes to
        // plane row 2.
        const size_t row = size_t(topDown ? height - 1 - fileRow : fileRow) * size_t(width);
        if (h.color_space == kImRGB) {
            uint8_t* r = im->Plane(0) + row;
            uint8_t* g = im->Plane(1) + row;
            uint8_t* bl = im->Plane(2) + row;
            uint8_t* a = h.has_alpha ? im->Plane(3) + row : nullptr;
            for (int32_t c = 0; c < width; ++c, src += bytesPerPixel) {
                bl[c] = src[channel[0]];
                g[c] = src[channel[1]];
                r[c] = src[channel[2]];
                if (a) a[c] = src[channel[3]];
            }
        } else if (bpp == 8) {
            uint8_t* dst = im->Plane(0) + row;
            if (h.color_space == kImGray)
                std::memcpy(dst, src, size_t(width));
            else
                for (int32_t c = 0; c < width; ++c) dst[c] = lut[src[c]];
        } else {
            uint8_t* dst = im->Plane(0) + row;
            // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted right by 5.
            for (int32_t c = 0; c < width; ++c) dst[c] = lut[(src[c >> 3] >> (7 - (c & 7))) & 1];
        }
    }
    out = std::move(im);
    return 1;
}

// Returns 1 on success and -1 on failure. `error` may be null; it stays 0 when the picture is too
// big for the format and gets a cause only when the file operations fail.
int ImBmpWrite(const QString& path, const ImImage& image, int* error) {
    int ignored = 0;
    if (!error) error = &ignored;
    *error = 0;
    // The low byte is the colour space proper; flags such as kImTopDown are tested on the whole
    // value.
    const int cs = image.color_space & 0xFF;
    const bool rgb = cs == kImRGB;
    const bool alpha = rgb && image.has_alpha > 0;
    const int bpp = rgb ? (alpha ? 32 : 24) : (cs == kImGray ? 8 : 1);
    const uint32_t infoSize = alpha ? kV4Header : kInfoHeader;
    const uint32_t paletteSize = bpp == 8 ? 256 * 4 : (bpp == 1 ? 2 * 4 : 0);
    const uint64_t stride = Stride(image.width, bpp);
    // With alpha the pixels start at 14 + 108 = 122, for plain RGB at 54, for grey at 14 + 40 +
    // 1024 = 1078 and for two colours at 62.
    const uint64_t dataOffset = kFileHeader + infoSize + paletteSize;
    const uint64_t fileSize = dataOffset + stride * uint64_t(image.height);
    // The format counts its sizes in 32 bits.
    if (fileSize > 0xFFFFFFFFull) return -1;

    // Zero-filled, so header fields not set below, and the palette's black entry, are already
    // right.
    std::vector<uint8_t> head(dataOffset, 0);
    head[0] = 'B';
    head[1] = 'M';
    Put32(&head[2], uint32_t(fileSize));
    Put32(&head[10], uint32_t(dataOffset));
    uint8_t* info = &head[kFileHeader];
    Put32(info, infoSize);
    Put32(info + 4, uint32_t(image.width));
    Put32(info + 8, uint32_t(image.height));  // bottom-up
    Put16(info + 12, 1);
    Put16(info + 14, uint16_t(bpp));
    Put32(info + 16, alpha ? kBiBitfields : kBiRgb);
    Put32(info + 20, uint32_t(stride * uint64_t(image.height)));
    Put32(info + 24, 2835);  // 72 dots per inch
    Put32(info + 28, 2835);
    Put32(info + 32, paletteSize / 4);
    if (alpha) {
        // Red, green, blue and alpha masks for the byte order blue, green, red, alpha that the row
        // loop writes.
        Put32(info + 40, 0x00FF0000u);
        Put32(info + 44, 0x0000FF00u);
        Put32(info + 48, 0x000000FFu);
        Put32(info + 52, 0xFF000000u);
        Put32(info + 56, 0x73524742u);  // 'sRGB'
    }
    uint8_t* pal = info + infoSize;
    if (bpp == 8)
        for (int i = 0; i < 256; ++i) pal[4 * i] = pal[4 * i + 1] = pal[4 * i + 2] = uint8_t(i);
    // Entry 1 is white and entry 0 stays black, matching the set bits written for nonzero samples.
    if (bpp == 1) pal[4] = pal[5] = pal[6] = 255;

    QFile f(path);
    // QFile keeps no error number of the system: the disk tells why, when it is the cause.
    const auto failed = [&] {
        *error = WriteFailureCauseAt(QFileInfo(path).absolutePath());
        return -1;
    };
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return failed();
    bool ok = f.write(reinterpret_cast<const char*>(head.data()), qint64(head.size())) == qint64(head.size());
    std::vector<uint8_t> line(stride, 0);
    const bool topDown = (image.color_space & kImTopDown) != 0;
    for (int32_t r = 0; ok && r < image.height; ++r) {
        // BMP rows run from the bottom up, as the planes do unless they are flagged top-down.
        const size_t row = size_t(topDown ? image.height - 1 - r : r) * size_t(image.width);
        // The 1-bit branch only sets bits, so those of the previous row must be cleared first.
        std::fill(line.begin(), line.end(), 0);
        if (rgb) {
            const uint8_t* red = image.Plane(0) + row;
            const uint8_t* green = image.Plane(1) + row;
            const uint8_t* blue = image.Plane(2) + row;
            const uint8_t* a = alpha ? image.Plane(3) + row : nullptr;
            uint8_t* d = line.data();
            for (int32_t c = 0; c < image.width; ++c) {
                *d++ = blue[c];
                *d++ = green[c];
                *d++ = red[c];
                if (a) *d++ = a[c];
            }
        } else if (bpp == 8) {
            std::memcpy(line.data(), image.Plane(0) + row, size_t(image.width));
        } else {
            const uint8_t* s = image.Plane(0) + row;
            // Pixel 10 sets 0x80 >> 2 = 0x20 in byte 1.
            for (int32_t c = 0; c < image.width; ++c)
                if (s[c]) line[size_t(c) >> 3] |= uint8_t(0x80 >> (c & 7));
        }
        ok = f.write(reinterpret_cast<const char*>(line.data()), qint64(line.size())) == qint64(line.size());
    }
    // Closing flushes buffered data, so a full disk may show only here; the error is therefore
    // checked afterwards.
    f.close();
    if (!ok || f.error() != QFileDevice::NoError) {
        // The cause is taken before the partial file is removed, since removal frees space and
        // could hide a full disk.
        failed();
        QFile::remove(path);
        return -1;
    }
    return 1;
}
