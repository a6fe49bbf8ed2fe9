/*
 * Reads a reference file front to back in one pass, checking each count and index before storage
 * is sized by it or a value is kept. The block comes first, because its three counts fix how long
 * the triangle, point and band sections are. Each band then carries its own count, checked as it
 * is reached. A refusal returns at once, leaving block and sections partly filled, so callers may
 * use them only after 1.
 */
#include "raster/refsections.h"

#include <QFile>

#include "model/regularfile.h"

int ReadRefSections(const QString& path, int32_t minTriangles, TRepPointBlock& block, TRefSections& s) {
    s = TRefSections{};
    // Only a regular file, never waited on (a pipe at the name would hang the window).
    QFile file;
    if (!OpenRegularFile(file, path, QIODevice::ReadOnly)) return -1;

    // Reads exactly `size` bytes into `buf`; false on a short read.
    auto readExact = [&file](std::vector<unsigned char>& buf, qint64 size) {
        buf.resize(static_cast<size_t>(size));
        return size == 0 || file.read(reinterpret_cast<char*>(buf.data()), size) == size;
    };
    auto remaining = [&file]() { return file.size() - file.pos(); };

    std::vector<unsigned char> buf;
    if (!readExact(buf, kRefBlockSize)) return -1;
    DecodeRepPointBlock(buf.data(), block);

    const int32_t n = block.PointCount;
    const int32_t triangleCount = block.TriangleCount;
    const int32_t bandCount = block.BandCount;
    if (n < 0 || n > kRefMaxPoints) return -9;
    // The point count is already within bounds, so 3 * n cannot overflow; 4 points allow at most
    // 12 triangles.
    if (triangleCount < minTriangles || triangleCount < 0 || triangleCount > 3 * n) return -9;
    if (bandCount < 0) return -9;
    // Summed in 64 bits, since bandCount has had no upper limit until this comparison with the
    // bytes left.
    const qint64 fixedSections = static_cast<qint64>(kRefTriangleSize) * triangleCount +
                                 static_cast<qint64>(kRefFitPointSize) * n +
                                 static_cast<qint64>(kRefBandSize) * bandCount;
    if (fixedSections > remaining()) return -9;

    if (!readExact(buf, static_cast<qint64>(kRefTriangleSize) * triangleCount)) return -1;
    s.triangles.resize(static_cast<size_t>(3) * triangleCount);
    for (size_t i = 0; i < s.triangles.size(); ++i) {
        s.triangles[i] = GetInt32LE(buf.data() + 4 * i);
        if (s.triangles[i] < 0 || s.triangles[i] >= n) return -9;
    }

    if (!readExact(buf, static_cast<qint64>(kRefFitPointSize) * n)) return -1;
    s.fitPoints.resize(static_cast<size_t>(2) * n);
    for (size_t i = 0; i < s.fitPoints.size(); ++i) s.fitPoints[i] = GetDoubleLE(buf.data() + 8 * i);

    s.bands.resize(static_cast<size_t>(bandCount));
    s.bandLists.resize(static_cast<size_t>(bandCount));
    for (int32_t j = 0; j < bandCount; ++j) {
        if (!readExact(buf, kRefBandSize)) return -1;
        DecodeRefBand(buf.data(), s.bands[j]);
        const int32_t count = s.bands[j].count;
        // Headers of the bands still to come are set aside, so a list cannot claim their bytes: at
        // j = 0 of 3 bands, two headers stay reserved.
        const qint64 bandsAfter = static_cast<qint64>(kRefBandSize) * (bandCount - 1 - j);
        if (count < 0 || count > triangleCount || 4 * static_cast<qint64>(count) > remaining() - bandsAfter) {
            return -9;
        }
        if (!readExact(buf, 4 * static_cast<qint64>(count))) return -1;
        s.bandLists[j].resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const int32_t t = GetInt32LE(buf.data() + 4 * i);
            if (t < 0 || t >= triangleCount) return -9;
            s.bandLists[j][i] = t;
        }
    }

    // Any byte left over announces the trailer, so a partial one gives -1; bytes beyond it are
    // ignored.
    if (remaining() > 0) {
        if (!readExact(buf, kRefCubicSize)) return -1;
        s.cubic.resize(kRefCubicCount);
        for (int k = 0; k < kRefCubicCount; ++k) s.cubic[k] = GetDoubleLE(buf.data() + 8 * k);
    }
    return 1;
}
