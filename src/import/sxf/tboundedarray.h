#pragma once
// A fixed-capacity array with a size: the converter's fixed work buffers (sheet
// corners, frame outline and edges, label links). Whatever would not fit is refused
// by the result of the call, so input from a file can never write past the end; the
// caller turns a refusal into a protocol line.

#include <array>
#include <cstddef>

template <class T, std::size_t N>
class TBoundedArray {
public:
    static constexpr std::size_t kCapacity = N;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    static constexpr std::size_t capacity() { return N; }
    void clear() { size_ = 0; }

    // False (and nothing changed) when the array is full.
    bool push_back(const T& value) {
        if (size_ >= N) return false;
        data_[size_++] = value;
        return true;
    }
    // False (size unchanged) for a size beyond the capacity; new elements are T().
    bool resize(std::size_t n) {
        if (n > N) return false;
        for (std::size_t i = size_; i < n; ++i) data_[i] = T();
        size_ = n;
        return true;
    }
    // Removes the first element; false when empty.
    bool pop_front() {
        if (size_ == 0) return false;
        for (std::size_t i = 1; i < size_; ++i) data_[i - 1] = data_[i];
        --size_;
        return true;
    }

    // Element i of the used part, or nullptr beyond it.
    T* at(std::size_t i) { return i < size_ ? &data_[i] : nullptr; }
    const T* at(std::size_t i) const { return i < size_ ? &data_[i] : nullptr; }
    // Unchecked access inside the used part, for loops bounded by size().
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }

private:
    std::array<T, N> data_{};
    std::size_t size_ = 0;
};
