#pragma once
// One loaded classifier file: its bytes, their count and the key name under which the
// technological ini file names it.

#include <cstdint>
#include <string>

class TResF {
public:
    TResF() = default;
    // Deep copies: a new array of Size bytes and the name.
    TResF(const TResF& other);
    TResF& operator=(const TResF& other);
    TResF(TResF&& other) noexcept;
    TResF& operator=(TResF&& other) noexcept;
    ~TResF();

    // A new heap copy; the caller owns it.
    TResF* Clone() const;
    // Frees the bytes and empties the name.
    void Clear();
    // Takes over a heap array made with new[] of `size` bytes.
    void Adopt(char* data, int32_t size);

    // Owned; null when empty. A text resource ends in a zero byte counted in Size.
    char* Data = nullptr;
    int32_t Size = 0;
    std::string Name;
};
