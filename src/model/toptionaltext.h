#pragma once
// A text that most holders leave empty, kept out of line: an empty one costs a null
// pointer (8 bytes instead of the 32 of a std::string), a set one a string on the heap.
//
// It stands in for the std::string member it replaced (the semantics text of an object,
// used only by memory-only maps): it converts to const std::string&, takes texts by
// assignment, and answers the string operations its callers use.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class TOptionalText {
public:
    TOptionalText() = default;
    TOptionalText(const TOptionalText& other) { *this = other; }
    TOptionalText(TOptionalText&&) noexcept = default;
    TOptionalText& operator=(const TOptionalText& other) {
        if (this != &other) *this = std::string_view(other.str());
        return *this;
    }
    TOptionalText& operator=(TOptionalText&&) noexcept = default;
    TOptionalText& operator=(std::string_view text) {
        if (text.empty())
            text_.reset();
        else if (text_)
            text_->assign(text.data(), text.size());
        else
            text_ = std::make_unique<std::string>(text);
        return *this;
    }
    TOptionalText& operator=(const std::string& text) { return *this = std::string_view(text); }
    TOptionalText& operator=(std::string&& text) {
        if (text.empty())
            text_.reset();
        else
            text_ = std::make_unique<std::string>(std::move(text));
        return *this;
    }
    TOptionalText& operator=(const char* text) { return *this = (text ? std::string_view(text) : std::string_view()); }

    const std::string& str() const { return text_ ? *text_ : Empty(); }
    operator const std::string&() const { return str(); }

    const char* c_str() const { return str().c_str(); }
    const char* data() const { return str().data(); }
    std::size_t size() const { return text_ ? text_->size() : 0; }
    std::size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    char operator[](std::size_t i) const { return str()[i]; }
    std::string::const_iterator begin() const { return str().begin(); }
    std::string::const_iterator end() const { return str().end(); }
    std::string substr(std::size_t pos = 0, std::size_t n = std::string::npos) const { return str().substr(pos, n); }
    void clear() { text_.reset(); }

    friend bool operator==(const TOptionalText& a, const TOptionalText& b) { return a.str() == b.str(); }
    friend bool operator==(const TOptionalText& a, std::string_view b) { return std::string_view(a.str()) == b; }
    friend bool operator==(const TOptionalText& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const TOptionalText& a, const char* b) { return a.str() == b; }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }
    std::unique_ptr<std::string> text_;
};
