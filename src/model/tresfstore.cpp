/*
 * Loads the files an ini file names into seven in-memory lists, one per section, and answers
 * lookups by section and key. A load walks a table of entries; for each, LoadResource reads the
 * ini value, resolves it to a path, reads the file into a TResF and hands it to Add, which keeps a
 * copy. The lookups by object kind and library kind are fixed mappings onto Find. Relative names
 * depend on the resource folder, so it has to be set before the loads that rely on it.
 */
#include "model/tresfstore.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "model/iniread.h"

namespace {

// Also the default LoadResource passes to ReadIniValue, so a missing key, an unreadable ini file
// and the literal value NoFound give the same result there.
const char* const kNoFound = "NoFound";

struct KindNameEntry {
    int code;
    const char* name;
};

const KindNameEntry kKindNames[] = {
    {kResFSignText, "Sign TextFile"},       {kResFLineText, "Line TextFile"},
    {kResFBrushText, "Brush TextFile"},     {kResFTextText, "Text TextFile"},
    {kResFSignLib, "Sign LibFile"},         {kResFLineLib, "Line LibFile"},
    {kResFBrushLib, "Brush LibFile"},       {kResFPalette, "LogPal"},
    {kResFClassText, "Class TextFile"},     {kResFPriznText, "Prizn TextFile"},
    {kResFPlaneText, "Plane TextFile"},     {kResFClassQorText, "ClassQor TextFile"},
    {kResFPriznQorText, "PriznQor TextFile"}, {kResFObjQorText, "ObjQor TextFile"},
    {kResFSignQorLib, "SignQor LibFile"},   {kResFLineQorLib, "LineQor LibFile"},
    {kResFBrushQorLib, "BrushQor LibFile"}, {kResFPlaneQorText, "PlaneQor TextFile"},
};

}  // namespace

TResFStore::TResFStore(std::string technologicalIniPath, std::string optionsPath)
    : iniPath_(std::move(technologicalIniPath)), optionsPath_(std::move(optionsPath)) {}

// Stops at the first entry that fails and returns that entry's own code, whichever way
// LoadResource failed. Entries loaded before it stay in the store: if "Line TextFile" fails in
// LoadMain, the result is -13 and "Sign TextFile" is already present. The success value is a
// parameter because LoadMain reports 0 and the tactical loads report 1.
int TResFStore::LoadTable(const LoadEntry* entries, int count, int success) {
    for (int i = 0; i < count; ++i) {
        const LoadEntry& e = entries[i];
        if (LoadResource(iniPath_, e.section, e.key, e.kind) < 0) return e.code;
    }
    return success;
}

int TResFStore::LoadMain() {
    // "Plane TextFile" and "Prizn TextFile" each occur under two sections. They do not collide,
    // since names are compared only within one section's list.
    static const LoadEntry kMain[] = {
        {"TABLIB", "Sign TextFile", 'T', kResFSignText},
        {"TABLIB", "Line TextFile", 'T', kResFLineText},
        {"TABLIB", "Brush TextFile", 'T', kResFBrushText},
        {"TABLIB", "Text TextFile", 'T', kResFTextText},
        {"TABLIB", "Plane TextFile", 'T', kResFPlaneText},
        {"LIB", "Sign LibFile", 'B', kResFSignLib},
        {"LIB", "Line LibFile", 'B', kResFLineLib},
        {"LIB", "Brush LibFile", 'B', kResFBrushLib},
        {"PALITRA", "LogPal", 'B', kResFPalette},
        {"SPRAV", "Class TextFile", 'T', kResFClassText},
        {"SPRAV", "Prizn TextFile", 'T', kResFPriznText},
        {"KTI", "Plane TextFile", 'T', kResFKtiPlaneText},
        {"KTI", "Obj TextFile", 'T', kResFKtiObjText},
        {"KTI", "Prizn TextFile", 'T', kResFKtiPriznText},
    };
    return LoadTable(kMain, int(std::size(kMain)), 0);
}

int TResFStore::LoadOtoLibs() {
    static const LoadEntry kLibs[] = {
        {"LIBQOR", "SignQor LibFile", 'B', kResFSignQorLib},
        {"LIBQOR", "LineQor LibFile", 'B', kResFLineQorLib},
        {"LIBQOR", "BrushQor LibFile", 'B', kResFBrushQorLib},
    };
    return LoadTable(kLibs, int(std::size(kLibs)), 1);
}

int TResFStore::LoadOtoTexts() {
    // The SPRAV rows join the list that LoadMain also fills; their keys differ from the main ones,
    // so both sets can be held together.
    static const LoadEntry kTexts[] = {
        {"TABLIBQOR", "PlaneQor TextFile", 'T', kResFPlaneQorText},
        {"TABLIBQOR", "Plane_SpecUz", 'T', kResFPlaneSpecUz},
        {"TABLIBQOR", "ObjQor TextFile", 'T', kResFObjQorText},
        {"SPRAV", "ClassQor TextFile", 'T', kResFClassQorText},
        {"SPRAV", "PriznQor TextFile", 'T', kResFPriznQorText},
    };
    return LoadTable(kTexts, int(std::size(kTexts)), 1);
}

std::string TResFStore::ResolveResourcePath(const std::string& value) const {
    std::string path = value;
    // Done before the test for a leading '/', so a name that starts with a backslash also counts
    // as absolute. With the folder "/opt/res", the value "bin\..\Classif\a.txt" becomes
    // "/opt/res/Classif/a.txt".
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && path[0] != '/' && !resourceFolder_.empty()) {
        std::string folder = resourceFolder_;
        if (folder.back() != '/') folder.push_back('/');
        path = folder + path;
    }
    // ".." is taken by name, as Windows did, not through the folder it stands after: a
    // name such as "bin/../Classif" then also works when the link "bin" leads elsewhere.
    return path.empty() ? path : std::filesystem::path(path).lexically_normal().string();
}

std::string TResFStore::ResolveIniPath(const std::string& section, const std::string& key,
                                       const std::string& defaultValue) const {
    std::string value = ReadIniValue(section, key, defaultValue, iniPath_);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!value.empty() && blank(value.back())) value.pop_back();
    // The blanks must go before the path is resolved: a leading one would make an absolute name
    // look relative and put the resource folder in front of it.
    value.erase(0, std::size_t(std::find_if_not(value.begin(), value.end(), blank) - value.begin()));
    const std::string path = ResolveResourcePath(value);
    // Returned empty rather than made absolute, so the caller can tell that neither the ini file
    // nor the default named anything.
    if (path.empty()) return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // If the absolute path cannot be formed, the resolved path is returned as it stands.
    std::string out = error ? path : absolute.lexically_normal().string();
    // The length test keeps the root folder "/" from becoming an empty string.
    if (out.size() > 1 && out.back() == '/') out.pop_back();  // a folder named with its slash
    return out;
}

int TResFStore::LoadResource(const std::string& iniPath, const std::string& section, const std::string& key,
                             char kind) {
    std::string value = ReadIniValue(section, key, kNoFound, iniPath);
    if (value == kNoFound) return -1;
    TResF resource;
    std::string path = ResolveResourcePath(value);
    // Both readers' failure codes become -2 below, which keeps them apart from the -1 of a key
    // without a value.
    int rc = kind == 'T' ? ReadTextFile(path, key, resource) : ReadBinaryFile(path, key, resource);
    if (rc < 0) return -2;
    // The file is read before Add looks for a duplicate, so loading a key again costs a read but
    // leaves the stored bytes as they were.
    Add(section, resource);
    return 0;
}

int TResFStore::ReadTextFile(const std::string& path, const std::string& key, TResF& out) {
    std::string text;
    if (iniread::ReadTextFile(path, text) != iniread::kReadOk) return -1;
    if (text.empty()) return -1;
    // One byte more than the text, for the closing zero: a file of "abc" gives Size 4.
    char* data = new char[text.size() + 1];
    std::memcpy(data, text.data(), text.size());
    data[text.size()] = '\0';
    out.Adopt(data, int32_t(text.size() + 1));
    out.Name = key;
    return 0;
}

int TResFStore::ReadBinaryFile(const std::string& path, const std::string& key, TResF& out) {
    std::string bytes;
    if (iniread::ReadBinaryFile(path, bytes) != iniread::kReadOk) return -1;
    if (bytes.size() < 2) return -2;
    char* data = new char[bytes.size()];
    std::memcpy(data, bytes.data(), bytes.size());
    out.Adopt(data, int32_t(bytes.size()));
    out.Name = key;
    return 0;
}

const TResFStore::SectionList* TResFStore::List(const std::string& section) const {
    if (section == "TABLIB") return &tablib_;
    if (section == "LIB") return &lib_;
    if (section == "TABLIBQOR") return &tablibQor_;
    if (section == "LIBQOR") return &libQor_;
    if (section == "KTI") return &kti_;
    if (section == "SPRAV") return &sprav_;
    if (section == "PALITRA") return &palitra_;
    return nullptr;
}

TResFStore::SectionList* TResFStore::List(const std::string& section) {
    // The cast to const selects the other overload; without it this function would call itself
    // without end. Casting const away again is valid because the store is not const here.
    return const_cast<SectionList*>(static_cast<const TResFStore*>(this)->List(section));
}

TResFStore::SectionList::~SectionList() {
    // Relaxed loads are enough because no reader or writer may still be using the store when it is
    // destroyed. Pointers handed out by Find and First end with it.
    Node* n = head_.load(std::memory_order_relaxed);
    while (n) {
        Node* next = n->next.load(std::memory_order_relaxed);
        delete n;
        n = next;
    }
}

void TResFStore::SectionList::Append(std::shared_ptr<TResF> res) {
    auto* node = new Node;
    // The node is filled before it is linked: a reader that follows the link with an acquire load
    // then sees the whole resource. tail_ needs no atomic, as only appends touch it and they run
    // under the store's lock.
    node->res = std::move(res);
    if (tail_)
        tail_->next.store(node, std::memory_order_release);
    else
        head_.store(node, std::memory_order_release);
    tail_ = node;
    // Raised after the link is stored, so a reader that sees a count of n can also reach n nodes.
    size_.fetch_add(1, std::memory_order_release);
}

bool TResFStore::Add(const std::string& section, const TResF& resource) {
    SectionList* list = List(section);
    if (!list) return false;
    // The copy is made outside the lock; readers never wait.
    auto copy = std::make_shared<TResF>(resource);
    // The search for the name and the append share one lock; otherwise two threads could both miss
    // the name and add it twice. The first resource stored wins, and a later copy is dropped.
    std::lock_guard<std::mutex> guard(lock_);
    for (const SectionList::Node* n = list->Head(); n; n = n->next.load(std::memory_order_acquire))
        if (n->res->Name == resource.Name) return true;
    list->Append(std::move(copy));
    return true;
}

// Walks the list without the lock, so an entry being appended at that moment may be missed. The
// pointer leads to the stored resource itself, shared with other threads, so its bytes must not be
// changed through it.
TResF* TResFStore::Find(const std::string& section, const std::string& key) const {
    const SectionList* list = List(section);
    if (!list) return nullptr;
    for (const SectionList::Node* n = list->Head(); n; n = n->next.load(std::memory_order_acquire))
        if (n->res->Name == key) return n->res.get();
    return nullptr;
}

TResF* TResFStore::First(const std::string& section) const {
    const SectionList* list = List(section);
    if (!list) return nullptr;
    const SectionList::Node* n = list->Head();
    return n ? n->res.get() : nullptr;
}

int TResFStore::Count(const std::string& section) const {
    const SectionList* list = List(section);
    return list ? list->Size() : 0;
}

// The tactical flag overrides the kind. Null means either a kind with no table or a table that has
// not been loaded.
TResF* TResFStore::GetTextResource(char kind, bool tactical) const {
    if (tactical) return Find("TABLIBQOR", "ObjQor TextFile");
    switch (kind) {
    case '1':
    case 'U':
    case 'u':
        return Find("TABLIB", "Sign TextFile");
    case '2':
        return Find("TABLIB", "Line TextFile");
    case '3':
    case 'W':
        return Find("TABLIB", "Brush TextFile");
    case '4':
    case '5':
    case '6':
        return Find("TABLIB", "Text TextFile");
    default:
        return nullptr;
    }
}

// A tactical library has the number of its map counterpart plus 10: 2 gives "Line LibFile" and 12
// gives "LineQor LibFile".
TResF* TResFStore::GetLibResource(int libraryKind) const {
    switch (libraryKind) {
    case 1: return Find("LIB", "Sign LibFile");
    case 2: return Find("LIB", "Line LibFile");
    case 3: return Find("LIB", "Brush LibFile");
    case 11: return Find("LIBQOR", "SignQor LibFile");
    case 12: return Find("LIBQOR", "LineQor LibFile");
    case 13: return Find("LIBQOR", "BrushQor LibFile");
    default: return nullptr;
    }
}

std::string TResFStore::KindName(int code) {
    for (const auto& e : kKindNames)
        if (e.code == code) return e.name;
    return kNoFound;
}

std::string TResFStore::ReadIniValue(const std::string& section, const std::string& key,
                                     const std::string& defaultValue, const std::string& path) {
    std::string text;
    if (iniread::ReadTextFile(path, text) != iniread::kReadOk) return defaultValue;
    std::string value;
    // A value that is found is returned as it is, even when empty; only a failed search gives the
    // default.
    if (!iniread::FindValue(text, section, key, value)) return defaultValue;
    return value;
}

float TResFStore::ReadOption(const std::string& key, float defaultValue) const {
    if (optionsPath_.empty()) return defaultValue;
    std::string text;
    if (iniread::ReadTextFile(optionsPath_, text) != iniread::kReadOk) return defaultValue;
    std::string value;
    // Unlike ReadIniValue, an option with an empty value also takes the default.
    if (!iniread::FindOption(text, key, value) || value.empty()) return defaultValue;
    double v = iniread::LeadingDecimal(value);
    // A magnitude beyond a float is held at the largest float rather than overflowing.
    constexpr double kMax = 3.4028234663852886e38;
    // Has to come before the conversion, which is undefined for a double outside the float range:
    // 1e40 becomes about 3.4e38, and -1e40 the same with a minus sign.
    v = std::clamp(v, -kMax, kMax);
    return float(v);
}
