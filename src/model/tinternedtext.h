#pragma once
// A short text drawn from a small set (classifier codes, font names), held as a 4-byte
// index into one process-wide table of the distinct texts seen so far.
//
// A map object carries three such texts; as std::string members they took 96 bytes of
// every object, while a region of a million objects uses a few thousand distinct codes.
// The table only grows: a text once interned stays for the process's lifetime, so the
// references handed out stay valid. Interning and reading are safe from any thread;
// reading takes no lock.
//
// The type stands in for the std::string it replaced: it converts to const
// std::string&, compares with texts, and answers the read-only string operations the
// callers use.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class TInternedText {
public:
    static constexpr std::size_t npos = std::string::npos;

    TInternedText() = default;  // the empty text
    explicit TInternedText(std::string_view text) : id_(Intern(text)) {}
    explicit TInternedText(const std::string& text) : id_(Intern(text)) {}
    explicit TInternedText(const char* text) : id_(Intern(text ? std::string_view(text) : std::string_view())) {}
    TInternedText(const TInternedText&) = default;
    TInternedText& operator=(const TInternedText&) = default;
    TInternedText& operator=(std::string_view text) {
        id_ = Intern(text);
        return *this;
    }
    TInternedText& operator=(const std::string& text) { return *this = std::string_view(text); }
    TInternedText& operator=(const char* text) {
        return *this = (text ? std::string_view(text) : std::string_view());
    }

    const std::string& str() const { return Text(id_); }
    operator const std::string&() const { return Text(id_); }

    const char* c_str() const { return str().c_str(); }
    const char* data() const { return str().data(); }
    std::size_t size() const { return str().size(); }
    std::size_t length() const { return str().size(); }
    bool empty() const { return id_ == 0; }
    char operator[](std::size_t i) const { return str()[i]; }
    std::string::const_iterator begin() const { return str().begin(); }
    std::string::const_iterator end() const { return str().end(); }
    std::string substr(std::size_t pos = 0, std::size_t n = npos) const { return str().substr(pos, n); }
    std::size_t find(std::string_view s, std::size_t pos = 0) const { return str().find(s, pos); }
    std::size_t find(char c, std::size_t pos = 0) const { return str().find(c, pos); }
    int compare(std::string_view s) const { return str().compare(s); }
    int compare(std::size_t pos, std::size_t n, std::string_view s) const { return str().compare(pos, n, s); }
    void clear() { id_ = 0; }

    // Equal texts have equal indices.
    friend bool operator==(const TInternedText& a, const TInternedText& b) { return a.id_ == b.id_; }
    friend bool operator==(const TInternedText& a, std::string_view b) { return std::string_view(a.str()) == b; }
    friend bool operator==(const TInternedText& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const TInternedText& a, const char* b) { return a.str() == b; }
    friend auto operator<=>(const TInternedText& a, std::string_view b) { return std::string_view(a.str()) <=> b; }
    friend std::string operator+(const TInternedText& a, std::string_view b) {
        std::string r = a.str();
        r += b;
        return r;
    }
    friend std::string operator+(std::string_view a, const TInternedText& b) {
        std::string r(a);
        r += b.str();
        return r;
    }
    friend std::string operator+(const TInternedText& a, char b) { return a.str() + b; }
    friend std::string operator+(const TInternedText& a, const TInternedText& b) { return a.str() + b.str(); }

    // Number of distinct texts interned so far, the empty one included.
    static std::size_t TableSize();

private:
    static uint32_t Intern(std::string_view text);
    static const std::string& Text(uint32_t id);

    uint32_t id_ = 0;
};

inline std::string& operator+=(std::string& a, const TInternedText& b) { return a += b.str(); }

// Streams print the text, as they printed the string.
std::ostream& operator<<(std::ostream& s, const TInternedText& t);
