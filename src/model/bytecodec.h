#pragma once
// Little-endian byte codecs for the system's binary records and node serialisation.
//
// Records on disk and on the wire are read and written field by field through these
// helpers, never by copying a struct as it lies in memory. Readers check every access
// against the bytes really there.

#include <cstdint>
#include <cstring>
#include <string>

namespace bytecodec {

inline void PutU8(unsigned char* p, uint8_t v) { p[0] = v; }
inline void PutU16(unsigned char* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void PutU32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void PutU64(unsigned char* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void PutI16(unsigned char* p, int16_t v) { PutU16(p, uint16_t(v)); }
inline void PutI32(unsigned char* p, int32_t v) { PutU32(p, uint32_t(v)); }
inline void PutF32(unsigned char* p, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    PutU32(p, u);
}
inline void PutF64(unsigned char* p, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    PutU64(p, u);
}

inline uint8_t GetU8(const unsigned char* p) { return p[0]; }
inline uint16_t GetU16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const unsigned char* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
inline uint64_t GetU64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
inline int16_t GetI16(const unsigned char* p) { return int16_t(GetU16(p)); }
inline int32_t GetI32(const unsigned char* p) { return int32_t(GetU32(p)); }
inline float GetF32(const unsigned char* p) {
    uint32_t u = GetU32(p);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}
inline double GetF64(const unsigned char* p) {
    uint64_t u = GetU64(p);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

// Writes fields one after another into a caller's buffer of `len` bytes, byte by
// byte, and stops as soon as the buffer is full: the model's serialisation rule.
// A length of 0 or less gives a full writer that writes nothing.
class SerialWriter {
public:
    SerialWriter(char* buf, int len) : buf_(reinterpret_cast<unsigned char*>(buf)), len_(len > 0 ? len : 0) {}

    bool Full() const { return pos_ >= len_; }
    int Pos() const { return pos_; }
    int Remaining() const { return len_ - pos_; }

    // Writes as many of the n bytes as fit; false when not all of them did.
    bool Bytes(const void* src, int n) {
        const unsigned char* s = static_cast<const unsigned char*>(src);
        for (int i = 0; i < n; ++i) {
            if (pos_ >= len_) return false;
            buf_[pos_++] = s[i];
        }
        return true;
    }
    bool U8(uint8_t v) { return Bytes(&v, 1); }
    bool I16(int16_t v) {
        unsigned char b[2];
        PutI16(b, v);
        return Bytes(b, 2);
    }
    bool U16(uint16_t v) {
        unsigned char b[2];
        PutU16(b, v);
        return Bytes(b, 2);
    }
    bool I32(int32_t v) {
        unsigned char b[4];
        PutI32(b, v);
        return Bytes(b, 4);
    }
    bool F64(double v) {
        unsigned char b[8];
        PutF64(b, v);
        return Bytes(b, 8);
    }
    // A text with its terminating zero, cut where the buffer ends.
    bool Text(const std::string& s) { return Bytes(s.c_str(), int(s.size()) + 1); }

private:
    unsigned char* buf_;
    int len_;
    int pos_ = 0;
};

// Reads fields from a buffer of `len` bytes; a field that does not fit whole is not
// read and leaves the reader exhausted.
class SerialReader {
public:
    SerialReader(const char* buf, int len)
        : buf_(reinterpret_cast<const unsigned char*>(buf)), len_(len > 0 ? len : 0) {}

    bool AtEnd() const { return pos_ >= len_; }
    int Pos() const { return pos_; }
    int Remaining() const { return len_ - pos_; }

    bool Bytes(void* dst, int n) {
        if (n < 0 || n > len_ - pos_) {
            pos_ = len_;
            return false;
        }
        std::memcpy(dst, buf_ + pos_, size_t(n));
        pos_ += n;
        return true;
    }
    bool U8(uint8_t& v) { return Bytes(&v, 1); }
    bool I16(int16_t& v) {
        unsigned char b[2];
        if (!Bytes(b, 2)) return false;
        v = GetI16(b);
        return true;
    }
    bool U16(uint16_t& v) {
        unsigned char b[2];
        if (!Bytes(b, 2)) return false;
        v = GetU16(b);
        return true;
    }
    bool I32(int32_t& v) {
        unsigned char b[4];
        if (!Bytes(b, 4)) return false;
        v = GetI32(b);
        return true;
    }
    bool F64(double& v) {
        unsigned char b[8];
        if (!Bytes(b, 8)) return false;
        v = GetF64(b);
        return true;
    }
    // A zero-terminated text; never reads past the buffer. Without a terminator the
    // text runs to the end of the buffer and false is returned.
    bool Text(std::string& s) {
        s.clear();
        while (pos_ < len_) {
            char c = char(buf_[pos_++]);
            if (c == '\0') return true;
            s.push_back(c);
        }
        return false;
    }

private:
    const unsigned char* buf_;
    int len_;
    int pos_ = 0;
};

}  // namespace bytecodec
