#include "model/tsethold.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "model/errortext.h"
#include "model/f20sfiles.h"

namespace {

struct Entry {
    int holds = 0;
    uint64_t writes = 0;  // writes into the set while it was held
};

// Loads take their holds on the load thread, windows write on the GUI thread.
std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<std::string, Entry>& Sets() {
    static std::unordered_map<std::string, Entry> sets;
    return sets;
}

// The canonical path of `path`: resolved whole where it exists, else its folder resolved
// and the name kept.
std::string Canonical(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (::realpath(folder.empty() ? "/" : folder.c_str(), resolved) != nullptr)
        return std::string(resolved) + (resolved[1] == '\0' ? "" : "/") + name;
    return path;
}

}  // namespace

std::string TSetHold::KeyOf(const std::string& path) {
    if (path.empty()) return {};
    const std::string records = FindCompanion(path, 's');
    return Canonical(records.empty() ? path : records);
}

std::shared_ptr<TSetHold> TSetHold::Take(const std::string& path) {
    std::string key = KeyOf(path);
    if (key.empty()) return nullptr;
    std::lock_guard<std::mutex> guard(Lock());
    Entry& e = Sets()[key];
    ++e.holds;
    return std::shared_ptr<TSetHold>(new TSetHold(std::move(key), e.writes));
}

TSetHold::~TSetHold() {
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Sets().find(key_);
    if (it != Sets().end() && --it->second.holds <= 0) Sets().erase(it);
}

int TSetHold::Holders(const std::string& path) {
    const std::string key = KeyOf(path);
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Sets().find(key);
    return it == Sets().end() ? 0 : it->second.holds;
}

int TSetHold::RefuseReplacing(const std::string& path, const TSetHold* own) {
    const std::string key = KeyOf(path);
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Sets().find(key);
    if (it == Sets().end()) return 0;
    if (own != nullptr && own->key_ == key)
        return own->seen_ != it->second.writes ? kErrMapChangedElsewhere : 0;
    return it->second.holds > 0 ? kErrMapHeldElsewhere : 0;
}

void TSetHold::NoteWrittenElsewhere(const std::string& path) {
    const std::string key = KeyOf(path);
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Sets().find(key);
    if (it != Sets().end()) ++it->second.writes;
}

int TSetHold::RefuseRewrite() const {
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Sets().find(key_);
    if (it == Sets().end()) return 0;
    if (it->second.holds > 1) return kErrMapHeldElsewhere;
    return it->second.writes != seen_ ? kErrMapChangedElsewhere : 0;
}

bool TSetHold::UpToDate() const {
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Sets().find(key_);
    return it == Sets().end() || it->second.writes == seen_;
}

void TSetHold::NoteWrite() {
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Sets().find(key_);
    if (it == Sets().end()) return;
    seen_ = ++it->second.writes;
}
