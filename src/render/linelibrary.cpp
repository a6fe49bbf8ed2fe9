/*
 * Gives checked access to the borrowed bytes of a line library and unpacks one pattern at a time.
 * Attach must have returned 1 before a pattern can be read; a refused buffer leaves the view
 * empty. Patterns are read from the buffer at each call, so the bytes must outlive the view.
 */
#include "render/linelibrary.h"

#include "model/bytecodec.h"
#include "model/errortext.h"

using namespace bytecodec;

TLineStyleRec ReadLineStyleRec(const unsigned char* p) {
    TLineStyleRec r;
    r.Offset = GetI32(p);
    r.Length = GetI16(p + 4);
    r.Rows = int8_t(p[6]);
    r.CentreRow = int8_t(p[7]);
    return r;
}

int TLineLibrary::Attach(const char* data, int size) {
    data_ = nullptr;
    size_ = 0;
    lineCount_ = 0;
    if (!data || size < kLineHeaderSize) return kErrFormat;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    int64_t m = GetI32(p);
    // The header fills slot 0, so M = 2 needs 24 bytes; 64-bit arithmetic keeps a huge M from
    // wrapping past the test.
    if (m < 0 || int64_t(kLineRecordSize) * (m + 1) > size) return kErrFormat;
    data_ = p;
    size_ = size;
    lineCount_ = int(m);
    return 1;
}

int TLineLibrary::GetLine(int r, TLineStyleRec& rec, TLinePattern& pattern) const {
    if (!IsValid() || r < 1 || r > lineCount_) return kErrFormat;
    rec = ReadLineStyleRec(data_ + int64_t(kLineRecordSize) * r);
    const int length = rec.Length;
    const int rows = rec.Rows;
    if (length < 1 || rows < 1 || rows > kLinePatternMaxRows || length * rows > kLinePatternMaxBits)
        return kErrFormat;
    const int64_t areaStart = int64_t(kLineRecordSize) * (lineCount_ + 1);
    const int bytes = length * rows / 8;
    if (rec.Offset < 0 || areaStart + rec.Offset + bytes > size_) return kErrFormat;
    const unsigned char* bits = data_ + areaStart + rec.Offset;
    pattern.Length = length;
    pattern.Rows = rows;
    pattern.CentreRow = rec.CentreRow;
    pattern.Bits.reset();
    for (int i = 0; i < bytes * 8; ++i)
        if (bits[i / 8] & (0x80 >> (i % 8))) pattern.Bits.set(size_t(i));
    return 1;
}

int TLineLibrary::ResolveLineNumber(int number) const {
    if (number < 0) return 0;
    // The fixed numbers go first, or a small library would turn 316 into 1.
    if (number >= kFirstFixedLine && number <= kLastFixedLine) return number;
    if (number >= lineCount_ + kFirstLibraryLine) return 1;
    return number;
}
