#include "model/tsethold.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/regularfile.h"

// One set some map of the program holds.
struct TSetHold::Entry {
    std::string key;
    std::string records;  // the records file, as its name was found
    int holds = 0;
    uint64_t writes = 0;  // writes into the set while it was held
    std::vector<TSetHold*> holders;
    // Open on the records file while the set is held: the other copies' locks are on it.
    int fd = -1;
    bool writable = false;  // opened for writing: it can take an exclusive lock
    bool locking = false;   // the file system keeps the locks
    short holdLock = 0;     // the lock on the hold byte: F_RDLCK, or F_WRLCK while rewritten
    int lockRefused = 0;    // another copy kept the set from being locked when it was opened
    int edits = 0;          // edits under way: the edit byte is locked while any is
};

namespace {

// The bytes the locks are on: past the end of any records file, whose offsets are
// 32-bit, so that they never stand in the way of a program locking records.
constexpr off_t kHoldByte = 0x7FFFFFF0;
constexpr off_t kEditByte = 0x7FFFFFF1;
// How long a map being opened waits for another copy's rewrite of its set, and an edit
// for another copy's edit.
constexpr int kOpenWaitMs = 5000;
constexpr int kEditWaitMs = 2000;

}  // namespace

// The program's sets: loads take their holds on the load thread, windows write on the
// GUI thread.
struct TSetRegistry {
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<TSetHold::Entry>> sets;

    static TSetRegistry& Get() {
        static TSetRegistry registry;
        return registry;
    }
    static void Attach(TSetHold& hold, const std::shared_ptr<TSetHold::Entry>& e, const std::string& records);

};

namespace {

// The records file of the set of `path`, as it lies on disk.
std::string RecordsOf(const std::string& path) {
    const std::string records = FindCompanion(path, 's');
    return records.empty() ? path : records;
}

std::string IdentityKey(const struct stat& st) {
    return "i" + std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino));
}

std::string KeyOfRecords(const std::string& records) {
    struct stat st {};
    if (::stat(records.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return IdentityKey(st);
    return "p" + CanonicalPath(records);
}

TSetHold::Stamp StampOf(const std::string& records) {
    TSetHold::Stamp s;
    struct stat st {};
    if (::stat(records.c_str(), &st) != 0) return s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    return s;
}

}  // namespace

void TSetRegistry::Attach(TSetHold& hold, const std::shared_ptr<TSetHold::Entry>& e, const std::string& records) {
    hold.entry_ = e;
    ++e->holds;
    e->holders.push_back(&hold);
    hold.seen_ = e->writes;
    hold.records_ = records;
    hold.stamp_ = StampOf(records);
    hold.refused_ = e->lockRefused;
}

namespace {

// Sets the lock of `type` (F_RDLCK, F_WRLCK, F_UNLCK) on one byte of the open file,
// trying for `waitMs`: 0, EAGAIN while another holds a lock in the way, or the error of
// a file system that keeps no such locks.
int LockByte(int fd, short type, off_t byte, int waitMs) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    fl.l_pid = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EAGAIN && error != EACCES) return error;
        if (std::chrono::steady_clock::now() >= until) return EAGAIN;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Whether another open description holds a lock on the byte that an exclusive one would
// meet (for a file this program may only read, which takes no exclusive lock).
bool LockedElsewhere(int fd, off_t byte) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

// Opens the records file for its locks: for writing where it may be, else for reading.
// Only a regular file: what lies at its name and is no file (a pipe, a folder) is not
// opened, let alone waited on; it holds no set to lock.
int OpenForLocks(const std::string& records, bool* writable) {
    const QByteArray name = QByteArray::fromStdString(records);
    int fd = OpenRegularFile(name, O_RDWR);
    *writable = fd >= 0;
    if (fd < 0) fd = OpenRegularFile(name, O_RDONLY);
    return fd;
}

// Takes the set's hold byte exclusively on the entry's file for a whole rewrite, from a
// shared lock or none: 0, or kErrMapHeldByOtherProgram while another copy holds it.
int TakeExclusive(TSetHold::Entry& e) {
    if (e.fd < 0 || !e.locking) return 0;
    if (!e.writable) return LockedElsewhere(e.fd, kHoldByte) ? kErrMapHeldByOtherProgram : 0;
    const int r = LockByte(e.fd, F_WRLCK, kHoldByte, 0);
    if (r == EAGAIN) return kErrMapHeldByOtherProgram;
    if (r == 0) e.holdLock = F_WRLCK;
    return 0;
}

// Back to the shared lock of a held set (a conversion that never waits).
void BackToShared(TSetHold::Entry& e) {
    if (e.fd < 0 || e.holdLock != F_WRLCK) return;
    if (LockByte(e.fd, F_RDLCK, kHoldByte, 0) == 0) e.holdLock = F_RDLCK;
}

// Whether the entry's records file still is the file at its name (a rewrite by another
// copy puts a new one there).
bool StillThere(int fd, const std::string& records) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(records.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// The entry of a set not held yet: the records file opened and its hold byte locked
// (`type`), waiting `waitMs` for another copy's lock. *refused is set when the lock could
// not be had.
std::shared_ptr<TSetHold::Entry> NewEntry(const std::string& records, short type, int waitMs, int* refused) {
    auto e = std::make_shared<TSetHold::Entry>();
    e->records = records;
    for (int attempt = 0; attempt < 8; ++attempt) {
        e->fd = OpenForLocks(records, &e->writable);
        if (e->fd < 0) break;  // no file yet: nothing to lock
        short want = type;
        if (want == F_WRLCK && !e->writable) {
            // A file this program may only read: its rewrite is refused while another holds it.
            if (LockedElsewhere(e->fd, kHoldByte)) *refused = kErrMapHeldByOtherProgram;
            want = F_RDLCK;
        }
        const int r = LockByte(e->fd, want, kHoldByte, waitMs);
        if (r == 0) {
            e->locking = true;
            e->holdLock = want;
            // A copy that rewrote the set while this one waited put a new file there.
            if (StillThere(e->fd, records)) break;
            ::close(e->fd);
            e->fd = -1;
            continue;
        }
        if (r == EAGAIN) *refused = kErrMapHeldByOtherProgram;
        break;  // held by another copy, or a file system without such locks
    }
    struct stat st {};
    e->key = e->fd >= 0 && ::fstat(e->fd, &st) == 0 ? IdentityKey(st) : KeyOfRecords(records);
    return e;
}

void CloseEntry(TSetHold::Entry& e) {
    if (e.fd >= 0) ::close(e.fd);
    e.fd = -1;
}

// A set whose lock another copy's rewrite kept from it when it was first held: tried
// again, without waiting, for a map that opens it now (that copy may be done). The maps
// that read the set while it was rewritten stay refused.
void Relock(TSetHold::Entry& e) {
    if (e.lockRefused == 0 || e.fd < 0 || e.holdLock != 0) return;
    if (LockByte(e.fd, F_RDLCK, kHoldByte, 0) != 0) return;
    e.locking = true;
    e.holdLock = F_RDLCK;
    e.lockRefused = 0;
}

}  // namespace

bool TSetHold::Stamp::operator==(const Stamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
}

std::string TSetHold::KeyOf(const std::string& path) {
    if (path.empty()) return {};
    return KeyOfRecords(RecordsOf(path));
}

std::shared_ptr<TSetHold> TSetHold::Take(const std::string& path) {
    if (path.empty()) return nullptr;
    const std::string records = RecordsOf(path);
    std::shared_ptr<TSetHold> hold(new TSetHold);
    TSetRegistry& r = TSetRegistry::Get();
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::string key = KeyOfRecords(records);
        {
            std::lock_guard<std::mutex> guard(r.lock);
            auto it = r.sets.find(key);
            if (it != r.sets.end()) {
                Relock(*it->second);
                TSetRegistry::Attach(*hold, it->second, records);
                return hold;
            }
        }
        int refused = 0;
        std::shared_ptr<Entry> e = NewEntry(records, F_RDLCK, kOpenWaitMs, &refused);
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.sets.find(e->key);
        if (it != r.sets.end()) {
            // Another thread took it meanwhile: one entry a set.
            CloseEntry(*e);
            TSetRegistry::Attach(*hold, it->second, records);
            return hold;
        }
        if (e->key != key && attempt + 1 < 4) {
            // The file at the name changed while it was locked: known by the new one.
            CloseEntry(*e);
            continue;
        }
        e->lockRefused = refused;
        r.sets[e->key] = e;
        TSetRegistry::Attach(*hold, e, records);
        return hold;
    }
    return hold;
}

TSetHold::~TSetHold() {
    if (!entry_) return;
    TSetRegistry& r = TSetRegistry::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    Entry& e = *entry_;
    e.holders.erase(std::remove(e.holders.begin(), e.holders.end(), this), e.holders.end());
    if (editDepth_ > 0 && --e.edits == 0 && e.fd >= 0 && e.locking) LockByte(e.fd, F_UNLCK, kEditByte, 0);
    if (--e.holds <= 0) {
        CloseEntry(e);
        auto it = r.sets.find(e.key);
        if (it != r.sets.end() && it->second == entry_) r.sets.erase(it);
    }
}

void TSetHold::TakeFilesAsTheyAreForTest(const std::string& path) {
    const std::string key = KeyOf(path);
    TSetRegistry& r = TSetRegistry::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.sets.find(key);
    if (it == r.sets.end()) return;
    for (TSetHold* h : it->second->holders) h->stamp_ = StampOf(h->records_);
}

std::string TSetHold::Key() const {
    std::lock_guard<std::mutex> guard(TSetRegistry::Get().lock);
    return entry_ ? entry_->key : std::string();
}

int TSetHold::Holders(const std::string& path) {
    const std::string key = KeyOf(path);
    TSetRegistry& r = TSetRegistry::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.sets.find(key);
    return it == r.sets.end() ? 0 : it->second->holds;
}

std::string TSetHold::HeldRecordsOf(const std::string& path) {
    const std::string key = KeyOf(path);
    TSetRegistry& r = TSetRegistry::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.sets.find(key);
    return it == r.sets.end() ? std::string() : it->second->records;
}

namespace {

// Whether a holder may write its set now, as far as what it knows of the files goes.
int OwnBehind(const TSetHold::Entry& e, uint64_t seen, const std::string& records, const TSetHold::Stamp& stamp) {
    if (seen != e.writes) return kErrMapChangedElsewhere;
    if (!(StampOf(records) == stamp)) return kErrMapChangedByOtherProgram;
    return 0;
}

}  // namespace

int TSetHold::ReplaceRefusalLocked() const {
    const Entry& e = *entry_;
    // Another map of the program shows the set, read only or not: its picture of the set
    // would no longer be that of the files.
    if (e.holds > 1) return kErrMapHeldElsewhere;
    if (const int behind = OwnBehind(e, seen_, records_, stamp_)) return behind;
    // Another rewrite of the set is under way in this program.
    return e.holdLock == F_WRLCK ? kErrMapHeldElsewhere : 0;
}

int TSetHold::RewriteRefusalLocked() const {
    if (refused_ != 0) return refused_;
    return ReplaceRefusalLocked();
}

int TSetHold::RefuseReplacing(const std::string& path, const TSetHold* own) {
    const std::string records = RecordsOf(path);
    const std::string key = KeyOfRecords(records);
    TSetRegistry& r = TSetRegistry::Get();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.sets.find(key);
        if (it != r.sets.end()) {
            Entry& e = *it->second;
            if (own == nullptr || own->entry_ != it->second) return e.holds > 0 ? kErrMapHeldElsewhere : 0;
            if (const int refused = own->ReplaceRefusalLocked()) return refused;
            const int refused = TakeExclusive(e);
            BackToShared(e);
            return refused;
        }
    }
    // Held by no map of this program: by another copy? The exclusive lock is tried on a
    // description of this call's own, which goes with it.
    Entry probe;
    probe.fd = OpenForLocks(records, &probe.writable);
    probe.locking = true;
    const int refused = TakeExclusive(probe);
    CloseEntry(probe);
    return refused;
}

std::unique_ptr<TSetHold::Rewrite> TSetHold::BeginReplacing(const std::string& path, TSetHold* own, int* refused) {
    *refused = 0;
    const std::string records = RecordsOf(path);
    const std::string key = KeyOfRecords(records);
    TSetRegistry& r = TSetRegistry::Get();
    std::unique_ptr<Rewrite> rw(new Rewrite);
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.sets.find(key);
        if (it != r.sets.end() && own != nullptr && own->entry_ == it->second) {
            Entry& e = *it->second;
            if ((*refused = own->ReplaceRefusalLocked()) != 0) return nullptr;
            if ((*refused = TakeExclusive(e)) != 0) return nullptr;
            rw->entry_ = it->second;
            rw->own_ = own;
            own->seen_ = ++e.writes;
            return rw;
        }
        if (it != r.sets.end() && it->second->holds > 0) {
            *refused = kErrMapHeldElsewhere;
            return nullptr;
        }
    }
    // A writer that holds none of the set holds it for the write.
    std::shared_ptr<Entry> e = NewEntry(records, F_WRLCK, 0, refused);
    if (*refused != 0) {
        CloseEntry(*e);
        return nullptr;
    }
    std::shared_ptr<TSetHold> hold(new TSetHold);
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.sets.count(e->key) != 0) {
        CloseEntry(*e);
        *refused = kErrMapHeldElsewhere;
        return nullptr;
    }
    r.sets[e->key] = e;
    TSetRegistry::Attach(*hold, e, records);
    hold->seen_ = ++e->writes;
    rw->entry_ = e;
    rw->own_ = hold.get();
    rw->writerHold_ = std::move(hold);
    return rw;
}

int TSetHold::RefuseRewrite() const {
    TSetRegistry& r = TSetRegistry::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!entry_) return 0;
    if (const int refused = RewriteRefusalLocked()) return refused;
    const int refused = TakeExclusive(*entry_);
    BackToShared(*entry_);
    return refused;
}

std::unique_ptr<TSetHold::Rewrite> TSetHold::BeginRewrite(int* refused) {
    TSetRegistry& r = TSetRegistry::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    *refused = 0;
    if (!entry_) return nullptr;
    Entry& e = *entry_;
    *refused = RewriteRefusalLocked();
    if (*refused == 0) *refused = TakeExclusive(e);
    if (*refused != 0) return nullptr;
    std::unique_ptr<Rewrite> rw(new Rewrite);
    rw->entry_ = entry_;
    rw->own_ = this;
    seen_ = ++e.writes;
    return rw;
}

bool TSetHold::UpToDate() const {
    std::lock_guard<std::mutex> guard(TSetRegistry::Get().lock);
    return !entry_ || entry_->writes == seen_;
}

int TSetHold::WriteRefusal() const {
    std::lock_guard<std::mutex> guard(TSetRegistry::Get().lock);
    if (!entry_) return 0;
    if (editDepth_ > 0) return 0;
    return OwnBehind(*entry_, seen_, records_, stamp_);
}

int TSetHold::BeginEdit() {
    TSetRegistry& r = TSetRegistry::Get();
    int fd = -1;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (!entry_) return 0;
        if (editDepth_ > 0) {
            ++editDepth_;
            return 0;
        }
        Entry& e = *entry_;
        if (seen_ != e.writes) return kErrMapChangedElsewhere;
        if (e.edits++ == 0 && e.fd >= 0 && e.locking && e.writable) fd = e.fd;
        editDepth_ = 1;
    }
    auto undo = [&](int code) {
        std::lock_guard<std::mutex> guard(r.lock);
        editDepth_ = 0;
        if (--entry_->edits == 0 && fd >= 0) LockByte(fd, F_UNLCK, kEditByte, 0);
        return code;
    };
    // Another copy's edit of the set runs to its end first; then this one's check sees it.
    if (fd >= 0) {
        const int locked = LockByte(fd, F_WRLCK, kEditByte, kEditWaitMs);
        if (locked == EAGAIN) {
            fd = -1;
            return undo(kErrMapHeldByOtherProgram);
        }
        if (locked != 0) fd = -1;
    }
    if (!(StampOf(records_) == stamp_)) return undo(kErrMapChangedByOtherProgram);
    std::lock_guard<std::mutex> guard(r.lock);
    seen_ = ++entry_->writes;
    return 0;
}

void TSetHold::EndEdit() {
    TSetRegistry& r = TSetRegistry::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!entry_ || editDepth_ == 0) return;
    if (--editDepth_ > 0) return;
    Entry& e = *entry_;
    stamp_ = StampOf(records_);
    seen_ = ++e.writes;
    if (--e.edits == 0 && e.fd >= 0 && e.locking && e.writable) LockByte(e.fd, F_UNLCK, kEditByte, 0);
}

void TSetHold::NoteWrite() {
    std::lock_guard<std::mutex> guard(TSetRegistry::Get().lock);
    if (!entry_) return;
    seen_ = ++entry_->writes;
    stamp_ = StampOf(records_);
}

TSetHold::Rewrite::~Rewrite() {
    if (!done_ && entry_) {
        std::lock_guard<std::mutex> guard(TSetRegistry::Get().lock);
        BackToShared(*entry_);
    }
    if (newFd_ >= 0) ::close(newFd_);
}

bool TSetHold::Rewrite::LockNewRecords(int fd) {
    if (newFd_ >= 0) ::close(newFd_);
    newFd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (newFd_ < 0) return false;
    // A file nobody else has opened yet: the lock is had at once, or the file system
    // keeps none.
    const int r = LockByte(newFd_, F_WRLCK, kHoldByte, 0);
    if (r == EAGAIN) {
        ::close(newFd_);
        newFd_ = -1;
        return false;
    }
    return true;
}

void TSetHold::Rewrite::Done() {
    if (!entry_ || done_) return;
    TSetRegistry& r = TSetRegistry::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    Entry& e = *entry_;
    if (newFd_ >= 0) {
        // The new records file holds the set from now on; the old one is gone from its name.
        CloseEntry(e);
        e.fd = newFd_;
        newFd_ = -1;
        e.writable = true;
        e.locking = true;
        e.holdLock = F_WRLCK;
    }
    BackToShared(e);
    struct stat st {};
    const std::string key = e.fd >= 0 && ::fstat(e.fd, &st) == 0 ? IdentityKey(st) : KeyOfRecords(e.records);
    if (key != e.key) {
        auto it = r.sets.find(e.key);
        if (it != r.sets.end() && it->second == entry_) r.sets.erase(it);
        auto other = r.sets.find(key);
        if (other != r.sets.end()) {
            // Maps that began reading the new files before they were whole: they join this
            // set, out of date with it.
            std::shared_ptr<Entry> joined = other->second;
            for (TSetHold* h : joined->holders) {
                h->entry_ = entry_;
                h->seen_ = e.writes;  // behind the write noted below
                e.holders.push_back(h);
                ++e.holds;
            }
            joined->holders.clear();
            joined->holds = 0;
            CloseEntry(*joined);
            r.sets.erase(other);
        }
        e.key = key;
        r.sets[key] = entry_;
    }
    ++e.writes;
    if (own_ != nullptr) {
        own_->seen_ = e.writes;
        own_->stamp_ = StampOf(own_->records_);
    }
    done_ = true;
}
