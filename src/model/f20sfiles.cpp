/*
 * Finds, opens and accesses the files of a map set, whose members share a name and differ in the
 * first letter of the extension. CompanionName builds a member's name from the path of another,
 * FindOnDisk matches it to the spelling in the folder, and OpenMapFile opens the result. The
 * remaining helpers read, write and append at given offsets of an open stream; they move its
 * position, so callers should not rely on where it stands between calls.
 */
#include "model/f20sfiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

#include "model/regularfile.h"

namespace {

std::mutex readOnlyFolderLock;
std::string readOnlyFolder;

// The comparison is purely textual, and the slash after the prefix is required: the folder "/a/b"
// covers "/a/b/x" but not "/a/bc/x".
bool InReadOnlyFolder(const std::string& path) {
    std::lock_guard<std::mutex> guard(readOnlyFolderLock);
    return !readOnlyFolder.empty() && path.size() > readOnlyFolder.size() &&
           path.compare(0, readOnlyFolder.size(), readOnlyFolder) == 0 && path[readOnlyFolder.size()] == '/';
}

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter because tolower is undefined for negative values other than EOF, which
        // a plain char may hold.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool IsAscii(const std::string& s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// File names equal ignoring case, Cyrillic letters included (sets copied from Windows,
// whose file system ignores case, may differ from their records in any letter).
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (IsAscii(a) && IsAscii(b)) return SameIgnoringAsciiCase(a, b);
    // Folding byte by byte cannot match letters encoded in several bytes, so the names are decoded
    // to Unicode before comparing.
    const QString qa = QFile::decodeName(QByteArray(a.data(), qsizetype(a.size())));
    const QString qb = QFile::decodeName(QByteArray(b.data(), qsizetype(b.size())));
    return qa.compare(qb, Qt::CaseInsensitive) == 0;
}

}  // namespace

// Only the first letter of the extension changes: "dir/a.s20" with 'm' gives "dir/a.m20". The
// extension needs at least three characters, and any beyond the third are dropped. A dot in a
// folder name, as in "dir.d/file", does not count; such paths give an empty name.
std::string CompanionName(const std::string& path, char letter) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return {};
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > dot) return {};
    if (path.size() < dot + 4) return {};
    std::string name = path.substr(0, dot + 1);
    name.push_back(letter);
    name.push_back(path[dot + 2]);
    name.push_back(path[dot + 3]);
    return name;
}

std::string FindCompanion(const std::string& path, char letter) {
    const std::string name = CompanionName(path, letter);
    return name.empty() ? name : FindOnDisk(name);
}

std::string CanonicalPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    // realpath fails for a file that does not exist yet, so its folder is resolved instead and the
    // name put back. For "/new" the folder part is empty and stands for the root; the test of
    // resolved[1] then keeps the result from becoming "//new".
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (::realpath(folder.empty() ? "/" : folder.c_str(), resolved) != nullptr)
        return std::string(resolved) + (resolved[1] == '\0' ? "" : "/") + name;
    return path;
}

// Only the last component is matched ignoring case; the folder part must be spelled as on disk.
// When nothing matches, the name comes back unchanged, so a result does not prove that the file
// exists, and a caller creating a file can still use it.
std::string FindOnDisk(const std::string& name) {
    if (name.empty()) return name;
    std::error_code ec;
    const std::filesystem::path exact(name);
    if (std::filesystem::exists(exact, ec)) return name;

    const std::size_t slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : name.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    std::filesystem::directory_iterator it(folder.empty() ? std::string("/") : folder, ec);
    if (ec) return name;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string candidate = it->path().filename().string();
        if (SameIgnoringCase(candidate, file)) {
            return slash == std::string::npos ? candidate : name.substr(0, slash + 1) + candidate;
        }
    }
    return name;
}

std::vector<std::string> PartlySharedMembers(const std::string& path) {
    std::vector<std::pair<std::string, nlink_t>> members;
    for (const char letter : {'s', 'm', 'h'}) {
        const std::string name = FindCompanion(path, letter);
        struct stat st {};
        if (!name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) members.emplace_back(name, st.st_nlink);
    }
    // Link counts of 2, 2 and 1 differ, so the first two names are returned; 2, 2 and 2 give an
    // empty list, since the members are then shared alike. Members that are absent or not regular
    // files are left out of the comparison.
    bool alike = true;
    for (const auto& m : members) alike = alike && m.second == members.front().second;
    std::vector<std::string> shared;
    if (alike) return shared;
    for (const auto& m : members)
        if (m.second > 1) shared.push_back(m.first);
    return shared;
}

// Mode "r" opens for reading and writing in place, "ro" for reading only, and "w" creates or
// truncates. Bad arguments give null with the refusal already reset, so a caller never sees one
// from an earlier call.
FILE* OpenMapFile(const std::string& path, const char* letter, const char* mode, TOpenRefusal* refusal) {
    if (refusal) *refusal = TOpenRefusal();
    if (letter == nullptr || mode == nullptr || std::strlen(letter) != 1) return nullptr;
    const char l = letter[0];
    if (l != 's' && l != 'm' && l != 'h' && l != 'p') return nullptr;
    const char* how = nullptr;
    if (std::strcmp(mode, "r") == 0) how = "r+b";
    else if (std::strcmp(mode, "ro") == 0) how = "rb";
    else if (std::strcmp(mode, "w") == 0) how = "w+b";
    else return nullptr;
    const std::string name = FindCompanion(path, l);
    if (name.empty()) return nullptr;
    // The plus sign is the second character of both writable modes and absent from "rb", so
    // reading stays possible in the read-only folder.
    if (how[1] == '+' && InReadOnlyFolder(name)) {
        errno = EROFS;
        return nullptr;
    }
    // A member read (and written in place) is opened only as a regular file; a set made
    // anew creates or truncates its files.
    FILE* f = how[0] == 'w' ? std::fopen(name.c_str(), how)
                            : OpenRegularStream(QByteArray::fromStdString(name), how, refusal);
    if (f != nullptr && std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

bool InReadOnlyFolderForTest(const std::string& path) { return InReadOnlyFolder(path); }

void SetReadOnlyFolderForTest(const std::string& folder) {
    std::lock_guard<std::mutex> guard(readOnlyFolderLock);
    // InReadOnlyFolder expects the slash right after the stored prefix, so trailing ones are
    // stripped: "/ro/" is kept as "/ro". An empty folder turns the check off.
    readOnlyFolder = folder;
    while (readOnlyFolder.size() > 1 && readOnlyFolder.back() == '/') readOnlyFolder.pop_back();
}

// True only for a regular file that could be opened, has an extension beginning with 'p' in either
// case, and lacks the passport's size or version. A file that is missing or cannot be opened gives
// false, so false does not mean that the file is a passport.
bool IsNoPassportFile(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot) || dot + 1 >= path.size()) return false;
    if (std::tolower(static_cast<unsigned char>(path[dot + 1])) != 'p') return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec)) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    // The passport record's version, as the set's writers put it.
    constexpr long kPassportRecord = 144;
    unsigned char version[2] = {};
    const bool passport = FileSizeOf(f) >= kPassportRecord && ReadFileAt(f, 72, version, sizeof version) &&
                          version[0] == '0' && version[1] == '6';
    std::fclose(f);
    return !passport;
}

bool F20SVersionOk(FILE* records) {
    unsigned char head[32];
    if (!ReadFileAt(records, 0, head, sizeof head)) return false;
    // The version is two text digits, not a binary number. A file shorter than 32 bytes has
    // already been turned down by the read.
    return head[30] == '0' && head[31] == '6';
}

long FileSizeOf(FILE* f) {
    if (f == nullptr || std::fseek(f, 0, SEEK_END) != 0) return -1;
    return std::ftell(f);
}

bool ReadFileAt(FILE* f, long offset, void* buf, std::size_t n) {
    if (f == nullptr || offset < 0 || std::fseek(f, offset, SEEK_SET) != 0) return false;
    if (n == 0) return true;
    // A short read gives false but may have filled part of the buffer.
    return std::fread(buf, 1, n, f) == n;
}

bool WriteFileAt(FILE* f, long offset, const void* buf, std::size_t n) {
    if (f == nullptr || offset < 0 || std::fseek(f, offset, SEEK_SET) != 0) return false;
    if (n > 0 && std::fwrite(buf, 1, n, f) != n) {
        std::clearerr(f);
        return false;
    }
    // Flushing here brings a failed write, such as on a full disk, to the caller now instead of at
    // a later call or at closing. The error flag is cleared so that it does not linger on the
    // stream for later operations.
    if (std::fflush(f) != 0) {
        std::clearerr(f);
        return false;
    }
    return true;
}

bool AppendToFile(FILE* f, const void* buf, std::size_t n, uint32_t* offset, uint32_t* end) {
    const long size = FileSizeOf(f);
    if (size < 0) return false;
    const unsigned long long newSize = static_cast<unsigned long long>(size) + n;
    // The sum is formed in 64 bits and checked before anything is written: 2147483000 bytes plus
    // 1000 exceeds 2147483647, so the append is refused and the file stays as it was.
    if (newSize > std::numeric_limits<int32_t>::max()) return false;
    if (!WriteFileAt(f, size, buf, n)) return false;
    if (offset) *offset = uint32_t(size);
    if (end) *end = uint32_t(newSize);
    return true;
}

// Rounds up to a multiple of 4: for 5 the remainder is 1 and 3 is added, giving 8, while 8 stays
// 8.
int SemBlockLength(int length) {
    if (length <= 0) return 0;
    const int r = length % 4;
    return r == 0 ? length : length + (4 - r);
}

int PadSemText(std::string& sem, int length) {
    if (length <= 0) return 0;
    const int block = SemBlockLength(length);
    // Two steps are needed because the first cuts off text beyond length. "ABCDEFG" with length 5
    // becomes "ABCDE" and then gets three blanks; resizing straight to 8 would keep the "FG".
    sem.resize(std::size_t(length), ' ');
    sem.resize(std::size_t(block), ' ');
    return block;
}
