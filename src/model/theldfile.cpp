#include "model/theldfile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>

#include <sys/stat.h>

#include "model/f20sfiles.h"

namespace {

// The holds of the program: windows take theirs on the GUI thread, the load thread a
// region's.
struct TRegistry {
    std::mutex lock;
    std::vector<const THeldFile*> holds;

    static TRegistry& Get() {
        static TRegistry registry;
        return registry;
    }
};

// The device and inode of the file at `path` (a link followed); false when there is none.
bool IdentityOf(const std::string& path, dev_t* device, ino_t* inode) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    *device = st.st_dev;
    *inode = st.st_ino;
    return true;
}

}  // namespace

std::shared_ptr<THeldFile> THeldFile::Take(const std::string& path, const void* owner, Kind kind) {
    if (path.empty()) return nullptr;
    std::shared_ptr<THeldFile> hold(new THeldFile);
    hold->path_ = CanonicalPath(path);
    hold->owner_ = owner;
    hold->kind_ = kind;
    TRegistry& r = TRegistry::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    r.holds.push_back(hold.get());
    return hold;
}

THeldFile::~THeldFile() {
    TRegistry& r = TRegistry::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    r.holds.erase(std::remove(r.holds.begin(), r.holds.end(), this), r.holds.end());
}

std::vector<const void*> THeldFile::OwnersOf(const std::string& path) {
    std::vector<const void*> owners;
    for (const Holder& holder : HoldersOf(path)) owners.push_back(holder.owner);
    return owners;
}

std::vector<THeldFile::Holder> THeldFile::HoldersOf(const std::string& path) {
    std::vector<Holder> holders;
    if (path.empty()) return holders;
    const std::string canonical = CanonicalPath(path);
    dev_t device = 0;
    ino_t inode = 0;
    const bool exists = IdentityOf(path, &device, &inode);
    TRegistry& r = TRegistry::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const THeldFile* hold : r.holds) {
        // The file by the name it is held by now: one put in its place since (a document
        // saved) is still the one the holder shows.
        bool same = hold->path_ == canonical;
        dev_t heldDevice = 0;
        ino_t heldInode = 0;
        if (!same && exists && IdentityOf(hold->path_, &heldDevice, &heldInode))
            same = heldDevice == device && heldInode == inode;
        if (same) holders.push_back({hold->owner_, hold->kind_, hold->path_});
    }
    return holders;
}
