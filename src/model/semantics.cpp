/*
 * Reads and edits semantics strings by plain text search, scanning the string afresh on each call.
 * FindSemItem does the lookup for GetSemItem and AddSemValue, while the other functions search for
 * themselves. The slash that closes one item is also the boundary in front of the next, so
 * whatever is erased or appended has to leave one slash between items.
 */
#include "model/semantics.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

// Length of the value that starts at pos: up to the next '/' or the end of the string.
size_t ValueLength(const std::string& s, size_t pos) {
    if (pos >= s.size()) return 0;
    size_t q = s.find('/', pos);
    return (q == std::string::npos ? s.size() : q) - pos;
}

void DropLeadingSlash(std::string& code) {
    if (!code.empty() && code[0] == '/') code.erase(0, 1);
}

// The C library's decimal conversion of one list field: leading blanks skipped, stops
// at the first non-digit, no number gives 0. Values beyond int are clamped.
int FieldToInt(const std::string& field) {
    long v = std::strtol(field.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

}  // namespace

int FindSemItem(const std::string& sem, std::string code, int* len) {
    if (len) *len = -1;
    // The colon ends the code, so that "9" cannot match the start of "99:5/".
    if (code.find(':') == std::string::npos) code += ':';
    size_t pos = std::string::npos;
    if (sem.compare(0, code.size(), code) == 0) {
        pos = 0;
    } else {
        // The slash in front holds the match to an item boundary: in "9:5/18:ab/" the code "18"
        // gives p = 3, so position 4 and length 6, closing slash counted.
        size_t p = sem.find('/' + code);
        if (p == std::string::npos) return -1;
        pos = p + 1;
    }
    size_t q = sem.find('/', pos);
    if (q != std::string::npos && len) *len = int(q - pos + 1);
    return int(pos);
}

std::string GetSemItem(const std::string& sem, const std::string& code) {
    int len = -1;
    int pos = FindSemItem(sem, code, &len);
    if (pos < 0) return std::string();
    // Found but without a length: the last item lacks its closing slash, so it runs to the end of
    // the string.
    if (len < 0) return sem.substr(size_t(pos));
    return sem.substr(size_t(pos), size_t(len));
}

bool AddSemValue(std::string& sem, std::string code, const std::string& value) {
    if (FindSemItem(sem, code, nullptr) != -1) return false;
    if (code.find(':') == std::string::npos) code += ':';
    // No separator is put in front, so sem must be empty or end in a slash, or the new item runs
    // into the last one.
    sem += code;
    sem += value;
    sem += '/';
    return true;
}

bool ReplaceSemValue(std::string& sem, const std::string& code, const std::string& oldValue,
                     std::string newCode, const std::string& newValue) {
    if (code.empty()) return false;
    size_t p = sem.find(code);
    if (p == std::string::npos) return false;
    size_t vpos = p + code.size();
    size_t vlen = ValueLength(sem, vpos);
    if (!oldValue.empty() && sem.compare(vpos, vlen, oldValue) != 0) return false;
    // The item's leading slash goes and its closing one stays as the boundary: giving "/9:" the
    // value 5 turns "/9:1/18:2/" into "/18:2/", then "/18:2/9:5/".
    sem.erase(p, code.size() + vlen);
    DropLeadingSlash(newCode);
    sem += newCode;
    sem += newValue;
    sem += '/';
    return true;
}

void DeleteSemValue(const std::string& code, std::string& sem) {
    if (code.empty()) return;
    size_t p = sem.find(code);
    if (p == std::string::npos) return;
    size_t v = ValueLength(sem, p + code.size());
    // From just after the item's leading slash: its code (less that slash), its value
    // and its closing slash.
    sem.erase(p + 1, code.size() + v);
}

void GetSemValue(const std::string& sem, const std::string& code, std::string* value) {
    if (!value) return;
    value->clear();
    // With a slash in front of both, the first item can match too, and "9:" is not found inside
    // "19:".
    std::string s = (!sem.empty() && sem[0] == '/') ? sem : '/' + sem;
    std::string k = (!code.empty() && code[0] == '/') ? code : '/' + code;
    size_t p = s.find(k);
    if (p == std::string::npos) return;
    size_t vpos = p + k.size();
    size_t q = s.find('/', vpos);
    if (q == std::string::npos) return;
    *value = s.substr(vpos, q - vpos);
}

void AppendSemValue(std::string code, const std::string& value, std::string& sem) {
    if (!sem.empty()) {
        size_t last = sem.rfind('/');
        if (last == std::string::npos)
            sem.clear();
        else
            sem.erase(last + 1);
    }
    DropLeadingSlash(code);
    sem += code;
    sem += value;
    sem += '/';
}

void SetSemValue(std::string code, const std::string& value, std::string& sem) {
    // The added slash lets a code such as "/18:" match the first item as well, and comes off at
    // the end: setting it to 7 turns "18:2/9:1/" into "9:1/18:7/".
    std::string b = '/' + sem;
    if (!code.empty()) {
        size_t p = b.find(code);
        if (p != std::string::npos) {
            size_t v = ValueLength(b, p + code.size());
            b.erase(p + 1, code.size() + v);
        }
    }
    DropLeadingSlash(code);
    b += code;
    b += value;
    b += '/';
    sem = b.substr(1);
}

int GetSemIntList(const std::string& sem, const std::string& code, std::vector<int>& out) {
    if (code.empty()) return int(out.size());
    size_t p = sem.find(code);
    if (p == std::string::npos) return int(out.size());
    size_t vpos = p + code.size();
    std::string value = sem.substr(vpos, ValueLength(sem, vpos));
    size_t start = 0;
    while (true) {
        size_t comma = value.find(',', start);
        std::string field = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Each field adds one number, so an empty value gives a single 0 and "1,,3" gives 1, 0, 3,
        // after whatever out already held.
        out.push_back(FieldToInt(field));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return int(out.size());
}
