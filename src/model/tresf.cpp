/*
 * Gives each byte array a single owner: copying duplicates the bytes, moving hands the pointer
 * over, and release is by delete[].
 */
#include "model/tresf.h"

#include <cstring>
#include <utility>

TResF::TResF(const TResF& other) : Name(other.Name) {
    // A source with no bytes leaves Data null and Size 0, and only its name is copied.
    if (other.Data && other.Size > 0) {
        Data = new char[size_t(other.Size)];
        std::memcpy(Data, other.Data, size_t(other.Size));
        Size = other.Size;
    }
}

TResF& TResF::operator=(const TResF& other) {
    if (this != &other) {
        // The copy is complete before the old bytes go, so a failed allocation leaves this object
        // unchanged.
        TResF copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TResF::TResF(TResF&& other) noexcept
    : Data(std::exchange(other.Data, nullptr)), Size(std::exchange(other.Size, 0)), Name(std::move(other.Name)) {}

TResF& TResF::operator=(TResF&& other) noexcept {
    if (this != &other) {
        delete[] Data;
        Data = std::exchange(other.Data, nullptr);
        Size = std::exchange(other.Size, 0);
        Name = std::move(other.Name);
    }
    return *this;
}

TResF::~TResF() { delete[] Data; }

TResF* TResF::Clone() const { return new TResF(*this); }

void TResF::Clear() {
    delete[] Data;
    Data = nullptr;
    Size = 0;
    Name.clear();
}

void TResF::Adopt(char* data, int32_t size) {
    delete[] Data;
    Data = data;
    Size = data ? size : 0;
}
