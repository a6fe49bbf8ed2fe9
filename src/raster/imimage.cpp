#include "raster/imimage.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>

#include <QFile>
#include <cstring>
#include <mutex>
#include <new>

#include <sys/stat.h>

#include "model/regularfile.h"
#include "model/scratchfolder.h"

namespace {

void InitGdal() {
    static std::once_flag once;
    std::call_once(once, [] {
        // No ".aux.xml" files beside the images we read or write.
        CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
        GDALAllRegister();
    });
}

// GDAL's messages go nowhere while this layer works: every failure is a result code.
struct QuietGdal {
    QuietGdal() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~QuietGdal() { CPLPopErrorHandler(); }
};

struct DatasetCloser {
    GDALDatasetH h;
    ~DatasetCloser() {
        if (h) GDALClose(h);
    }
};

int32_t ImDataType(GDALDataType t) {
    switch (t) {
        case GDT_Byte:
            return kImByte;
        case GDT_UInt16:
            return kImUShort;
        case GDT_Int16:
        case GDT_UInt32:
        case GDT_Int32:
            return kImInt;
        case GDT_Float32:
        case GDT_Float64:
            return kImFloat;
        default:
            return kImCFloat;
    }
}

bool IsWhite(const GDALColorEntry* e) {
    return e->c1 == 255 && e->c2 == 255 && e->c3 == 255;
}
bool IsBlack(const GDALColorEntry* e) {
    return e->c1 == 0 && e->c2 == 0 && e->c3 == 0;
}

// How a band's colour table is taken: none, a bilevel table (index -> 0 or 1), a grey
// ramp, or a palette this layer refuses.
enum class TableKind { None, Bilevel, Grey, Palette };

TableKind ClassifyTable(GDALRasterBandH band, uint8_t lut[256]) {
    GDALColorTableH table = GDALGetRasterColorTable(band);
    if (!table) return TableKind::None;
    const int n = GDALGetColorEntryCount(table);
    if (GDALGetPaletteInterpretation(table) != GPI_RGB) return TableKind::Palette;
    if (n == 2) {
        const GDALColorEntry* e0 = GDALGetColorEntry(table, 0);
        const GDALColorEntry* e1 = GDALGetColorEntry(table, 1);
        if ((IsBlack(e0) && IsWhite(e1)) || (IsWhite(e0) && IsBlack(e1))) {
            std::memset(lut, 0, 256);
            lut[0] = IsWhite(e0) ? 1 : 0;
            lut[1] = IsWhite(e1) ? 1 : 0;
            return TableKind::Bilevel;
        }
        return TableKind::Palette;
    }
    if (n == 256) {
        for (int i = 0; i < n; ++i) {
            const GDALColorEntry* e = GDALGetColorEntry(table, i);
            if (e->c1 != i || e->c2 != i || e->c3 != i) return TableKind::Palette;
        }
        return TableKind::Grey;
    }
    return TableKind::Palette;
}

bool IsOneBit(GDALRasterBandH band) {
    const char* nbits = GDALGetMetadataItem(band, "NBITS", "IMAGE_STRUCTURE");
    return nbits && std::strcmp(nbits, "1") == 0;
}

bool StartsLikeBmpV4(QFile& f) {
    const QByteArray head = f.read(18);
    return f.seek(0) && ImIsBmpV4(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()));
}

int ReadBmpFile(QFile& f, std::shared_ptr<ImImage>& out, ImFileHeader* header) {
    // Only the image is read into memory, never more than the file holds.
    const qint64 size = f.size();
    if (size <= 0) return -6;
    uchar* map = f.map(0, size);
    if (map) {
        const int rc = ImBmpDecode(map, size_t(size), out, header);
        f.unmap(map);
        return rc;
    }
    const QByteArray bytes = f.readAll();
    if (bytes.size() != size) return -6;
    return ImBmpDecode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), out,
                       header);
}

// The image library is handed the open image by the name of its descriptor: it reads the
// very file that was checked to be a regular file, and finds nothing beside it. What lies
// beside the image in its folder (a pipe or a folder at the name of its world file, an
// overview or a header) is never opened by it, let alone waited on; the program reads the
// world file itself. Without /proc, the image's own name.
int ReadGdal(const QFile& file, const QString& path, std::shared_ptr<ImImage>& out, ImFileHeader* header) {
    InitGdal();
    QuietGdal quiet;
    QByteArray name = "/proc/self/fd/" + QByteArray::number(file.handle());
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) name = QFile::encodeName(path);
    DatasetCloser ds{
        GDALOpenEx(name.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr)};
    if (!ds.h) return -1;
    ImFileHeader h;
    const int bands = GDALGetRasterCount(ds.h);
    h.width = GDALGetRasterXSize(ds.h);
    h.height = GDALGetRasterYSize(ds.h);
    if (bands >= 1) h.data_type = ImDataType(GDALGetRasterDataType(GDALGetRasterBand(ds.h, 1)));
    for (int b = 2; b <= bands; ++b) {
        const int32_t t = ImDataType(GDALGetRasterDataType(GDALGetRasterBand(ds.h, b)));
        if (t != kImByte) h.data_type = t;
    }
    h.color_space = bands >= 3 ? kImRGB : kImGray;
    h.has_alpha = (bands == 2 || bands == 4) ? 1 : 0;
    uint8_t lut[256];
    TableKind table = TableKind::None;
    if (bands >= 1) {
        GDALRasterBandH first = GDALGetRasterBand(ds.h, 1);
        table = ClassifyTable(first, lut);
        if (bands <= 2) {
            if (table == TableKind::Palette)
                h.color_space = kImMap;
            else if (table == TableKind::Bilevel || IsOneBit(first))
                h.color_space = kImBinary;
        }
    }
    if (header) *header = h;
    if (bands < 1 || bands > 4 || h.data_type != kImByte || h.color_space == kImMap) return -5;
    if (h.width <= 0 || h.height <= 0) return -6;
    if (int64_t(h.width) * int64_t(h.height) > kImMaxPixels) return -4;

    std::shared_ptr<ImImage> im = ImImageCreate(h.width, h.height, h.color_space);
    if (!im || (h.has_alpha && !ImImageAddAlpha(*im))) return -4;
    // All bands in one pass (a pixel-interleaved file is decoded once), rows from the
    // bottom up: the buffer starts at the top row's place and steps back one row per line.
    const GSpacing w = h.width;
    uint8_t* top = im->Plane(0) + size_t(h.height - 1) * size_t(h.width);
    if (GDALDatasetRasterIOEx(ds.h, GF_Read, 0, 0, h.width, h.height, top, h.width, h.height, GDT_Byte, bands,
                              nullptr, 1, -w, GSpacing(im->PlaneSize()), nullptr) != CE_None)
        return -6;
    if (h.color_space == kImBinary && table == TableKind::Bilevel) {
        uint8_t* plane = im->Plane(0);
        for (size_t i = 0; i < im->PlaneSize(); ++i) plane[i] = lut[plane[i]];
    }
    if (h.has_alpha && IsOneBit(GDALGetRasterBand(ds.h, bands))) {
        // A one-bit alpha sample is full or none.
        uint8_t* alpha = im->Plane(bands - 1);
        for (size_t i = 0; i < im->PlaneSize(); ++i) alpha[i] = alpha[i] ? 255 : 0;
    }
    out = std::move(im);
    return 1;
}

int SaveTiff(const QString& path, const ImImage& image, int* error) {
    InitGdal();
    QuietGdal quiet;
    // Only this write's failures count, those GDAL reports as the file is closed too.
    CPLErrorReset();
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (!driver) return -1;
    const int cs = image.color_space & 0xFF;
    const int bands = image.PlaneCount();
    char** options = nullptr;
    options = CSLSetNameValue(options, "COMPRESS", "LZW");
    options = CSLSetNameValue(options, "BIGTIFF", "IF_SAFER");
    // Strips are compressed on every processor: the save runs on the GUI thread.
    options = CSLSetNameValue(options, "NUM_THREADS", "ALL_CPUS");
    options = CSLSetNameValue(options, "PHOTOMETRIC", cs == kImRGB ? "RGB" : "MINISBLACK");
    if (image.has_alpha > 0) options = CSLSetNameValue(options, "ALPHA", "NON-PREMULTIPLIED");
    if (cs == kImBinary) options = CSLSetNameValue(options, "NBITS", "1");
    const QByteArray name = QFile::encodeName(path);
    GDALDatasetH ds =
        GDALCreate(driver, name.constData(), image.width, image.height, bands, GDT_Byte, options);
    CSLDestroy(options);
    if (!ds) {
        *error = WriteFailureCauseAt(QFileInfo(path).absolutePath());
        return -1;
    }
    // All bands in one pass, so that no compressed block is written twice.
    const uint8_t* planes = image.data.data();
    std::vector<uint8_t> bits;
    if (cs == kImBinary) {
        // One-bit samples take 0 or 1: every non-zero sample (the alpha's too) is 1.
        try {
            bits.resize(size_t(bands) * image.PlaneSize());
        } catch (const std::bad_alloc&) {
            GDALClose(ds);
            QFile::remove(path);
            return -1;
        }
        for (size_t i = 0; i < bits.size(); ++i) bits[i] = planes[i] ? 1 : 0;
        planes = bits.data();
    }
    const GSpacing w = image.width;
    const bool topDown = (image.color_space & kImTopDown) != 0;
    const uint8_t* first = topDown ? planes : planes + size_t(image.height - 1) * size_t(image.width);
    bool ok =
        GDALDatasetRasterIOEx(ds, GF_Write, 0, 0, image.width, image.height, const_cast<uint8_t*>(first),
                              image.width, image.height, GDT_Byte, bands, nullptr, 1, topDown ? w : -w,
                              GSpacing(image.PlaneSize()), nullptr) == CE_None;
    GDALFlushCache(ds);
    if (CPLGetLastErrorType() == CE_Failure) ok = false;
    // What the close writes may fail too (the directory, the last strips).
    GDALClose(ds);
    if (CPLGetLastErrorType() == CE_Failure) ok = false;
    if (!ok) {
        // GDAL keeps no error number of the system: the disk tells why, when it is the
        // cause.
        *error = WriteFailureCauseAt(QFileInfo(path).absolutePath());
        QFile::remove(path);
        return -1;
    }
    return 1;
}

}  // namespace

std::shared_ptr<ImImage> ImImageCreate(int32_t width, int32_t height, int32_t colorSpace) {
    const int cs = colorSpace & 0xFF;
    if (width <= 0 || height <= 0 || int64_t(width) * int64_t(height) > kImMaxPixels) return nullptr;
    if (cs != kImRGB && cs != kImGray && cs != kImBinary) return nullptr;
    try {
        auto im = std::make_shared<ImImage>();
        im->width = width;
        im->height = height;
        im->color_space = colorSpace;
        im->data.assign(size_t(im->ColorPlanes()) * im->PlaneSize(), 0);
        return im;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

bool ImImageAddAlpha(ImImage& image) {
    if (image.has_alpha > 0) return true;
    try {
        image.data.resize(image.data.size() + image.PlaneSize(), 0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    image.has_alpha = 1;
    return true;
}

int ImFileRead(const QString& path, std::shared_ptr<ImImage>& out, ImFileHeader* header, QString* why) {
    out.reset();
    if (why) why->clear();
    // A missing path is told before any reader looks at it. Only a regular file is read,
    // never waited on: a pipe at the name would keep the window (and a start that
    // restores it) waiting for ever. What lies there and is no file is told with why.
    QFile file;
    TOpenRefusal refusal;
    if (path.isEmpty() || !OpenRegularFile(file, path, QIODevice::ReadOnly, &refusal)) {
        if (why && refusal.notAFile) *why = refusal.why;
        return -1;
    }
    if (StartsLikeBmpV4(file)) return ReadBmpFile(file, out, header);
    return ReadGdal(file, path, out, header);
}

int ImFileSave(const QString& path, const char* format, const ImImage& image, int* error) {
    int ignored = 0;
    if (!error) error = &ignored;
    *error = 0;
    if (!format) return -1;
    const int cs = image.color_space & 0xFF;
    if (image.width <= 0 || image.height <= 0 || image.data_type != kImByte ||
        (cs != kImRGB && cs != kImGray && cs != kImBinary) ||
        image.data.size() < size_t(image.PlaneCount()) * image.PlaneSize())
        return -1;
    if (std::strcmp(format, "TIFF") == 0) return SaveTiff(path, image, error);
    if (std::strcmp(format, "BMP") == 0) return ImBmpWrite(path, image, error);
    return -1;
}
