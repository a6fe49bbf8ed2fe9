#include "model/iniread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>

namespace iniread {

namespace {

// Resources are held with an int32 size that also counts a terminating zero.
constexpr off_t kMaxFileSize = INT32_MAX - 1;

int ReadRegularFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    if (path.empty()) return kReadNotOpen;
    // Non-blocking open so that a FIFO cannot hang the reader before it is refused.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return kReadNotOpen;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
        ::close(fd);
        return kReadNotOpen;
    }
    bytes.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            bytes.clear();
            return kReadNotOpen;
        }
        if (n == 0) break;
        if (bytes.size() + size_t(n) > size_t(kMaxFileSize)) {
            ::close(fd);
            bytes.clear();
            return kReadNotOpen;
        }
        bytes.append(buf, size_t(n));
    }
    ::close(fd);
    return kReadOk;
}

}  // namespace

int ReadTextFile(const std::string& path, std::string& text) {
    std::string raw;
    int rc = ReadRegularFile(path, raw);
    text.clear();
    if (rc != kReadOk) return rc;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text.push_back(raw[i]);
    }
    return kReadOk;
}

int ReadBinaryFile(const std::string& path, std::string& bytes) { return ReadRegularFile(path, bytes); }

bool FindValue(const std::string& text, const std::string& section, const std::string& key, std::string& value) {
    size_t sec = text.find(section);
    if (sec == std::string::npos) return false;
    size_t k = text.find(key, sec);
    if (k == std::string::npos) return false;
    size_t eq = text.find('=', k);
    if (eq == std::string::npos) return false;
    size_t end = text.find('\n', eq + 1);
    value = text.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
    return true;
}

bool FindOption(const std::string& text, const std::string& key, std::string& value) {
    if (key.empty()) return false;
    const size_t sec = text.find("OPTIONS");
    if (sec == std::string::npos) return false;
    // The section's lines: from the line after its header to the next section header.
    size_t line = text.find('\n', sec);
    if (line == std::string::npos) return false;
    ++line;
    size_t end = text.find("\n[", line - 1);
    if (end == std::string::npos) end = text.size();
    while (line < end) {
        size_t eol = text.find('\n', line);
        if (eol == std::string::npos || eol > end) eol = end;
        const size_t k = text.find_first_not_of(" \t", line);
        // The whole key at the start of a line, then blanks or "=": a key never matches
        // the beginning of a longer one, nor anything outside the section.
        if (k != std::string::npos && k < eol && text.compare(k, key.size(), key) == 0) {
            const size_t after = k + key.size();
            const size_t eq = text.find_first_not_of(" \t", after);
            if (eq < eol && text[eq] == '=') {
                const size_t stop = text.find_first_of("\t\n \\", eq + 1);
                value = text.substr(eq + 1, (stop == std::string::npos || stop > eol ? eol : stop) - eq - 1);
                return true;
            }
        }
        line = eol + 1;
    }
    return false;
}

double LeadingDecimal(const std::string& s) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const size_t start = i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
            end = j;
        }
    }
    // from_chars takes no leading '+' and ignores the locale; a lone "." or "5." is fine.
    std::string part = s.substr(start, end - start);
    if (part[0] == '.') part.insert(part.begin(), '0');
    double v = 0.0;
    auto res = std::from_chars(part.data(), part.data() + part.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Beyond a double: a huge magnitude, or nothing left of a tiny one.
        size_t e = part.find_first_of("eE");
        v = (e != std::string::npos && part[e + 1] == '-') ? 0.0 : HUGE_VAL;
    } else if (res.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -v : v;
}

}  // namespace iniread
