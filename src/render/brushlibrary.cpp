/*
 * Reads fill patterns straight from a borrowed byte block, which must outlive the view. Attach
 * checks the record table once; GetPattern checks each bitmap when it is asked for and unpacks it
 * into one bool per pixel.
 */
#include "render/brushlibrary.h"

#include "model/bytecodec.h"
#include "model/errortext.h"

using namespace bytecodec;

TBrushRec ReadBrushRec(const unsigned char* p) {
    TBrushRec r;
    r.Offset = GetI32(p);
    r.Width = GetI16(p + 4);
    // The height is a signed byte, so 128 and above turn negative and GetPattern refuses them.
    r.Height = int8_t(p[6]);
    return r;
}

int TBrushLibrary::Attach(const char* data, int size) {
    data_ = nullptr;
    size_ = 0;
    patternCount_ = 0;
    if (!data || size < kBrushHeaderSize) return kErrFormat;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    int64_t k = GetI32(p);
    // K + 1 because the header fills slot 0: K = 3 needs 32 bytes. The 64-bit product cannot
    // overflow.
    if (k < 0 || int64_t(kBrushRecordSize) * (k + 1) > size) return kErrFormat;
    data_ = p;
    size_ = size;
    patternCount_ = int(k);
    return 1;
}

int TBrushLibrary::GetPattern(int p, TBrushRec& rec, TBrushPattern& pattern) const {
    if (!IsValid() || p < 1 || p > patternCount_) return kErrFormat;
    // rec is filled before the size checks, so it changes even when they fail; pattern does not.
    rec = ReadBrushRec(data_ + int64_t(kBrushRecordSize) * p);
    const int w = rec.Width;
    const int h = rec.Height;
    if (w < 1 || h < 1 || w * h > kBrushMaxPixels) return kErrFormat;
    const int stride = (w + 7) / 8;
    const int64_t areaStart = int64_t(kBrushRecordSize) * (patternCount_ + 1);
    if (rec.Offset < 0 || areaStart + rec.Offset + int64_t(stride) * h > size_) return kErrFormat;
    const unsigned char* bits = data_ + areaStart + rec.Offset;
    pattern.Width = w;
    pattern.Height = h;
    pattern.Painted.assign(size_t(w * h), false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixel x = 10 is in byte 1 of its row under mask 0x20.
            const unsigned char b = static_cast<unsigned char>(~bits[y * stride + x / 8]);
            pattern.Painted[size_t(y * w + x)] = (b & (0x80 >> (x % 8))) != 0;
        }
    return 1;
}

int TBrushLibrary::ResolvePatternNumber(int p, bool& outlineForced) const {
    outlineForced = false;
    if (patternCount_ < 1) return 0;
    if (p <= 0 || p > patternCount_) {
        outlineForced = true;
        return patternCount_;
    }
    return p;
}
