#pragma once
// Which map sets the program's maps hold, and whether a map's picture of its set is still
// that of the files: between the windows of this program and between copies of it.
//
// Each window reads a set into a model of its own, and writes into the set from that
// model: a new record at the number the model takes for the next one, the header with
// the counts it knows, an object's record with what it read. Two models of one set
// cannot both be right once either has written: a record written from the other would
// bring back an object this one deleted, drop one it added, or put it on the meridian
// the files had before a carry. So every map read from a set for a window holds the
// set, and writes only while it is up to date with it: nothing has written into the set
// since this map read it or last wrote itself. Such a map refuses its edits with the
// reason (kErrMapChangedElsewhere for another window, kErrMapChangedByOtherProgram for
// anything else). What rewrites a set (the carry to a region's meridian, a set written
// whole) leaves a set alone that another map holds (kErrMapHeldElsewhere,
// kErrMapHeldByOtherProgram).
//
// Within the program the holds are counted here. Between copies of it (one machine, or
// operators on a shared map folder) they are advisory locks on the records file, taken
// on the file's open description, so that nothing stays behind a copy that was killed,
// and programs that take none go on opening the files as before:
// - a map holding the set keeps a shared lock on one byte past any record;
// - a carry or a whole rewrite takes that byte exclusively, and is refused while another
//   copy holds it; a new records file put in place is locked before it gets its name;
// - each edit takes a second byte exclusively for its check and its write, and the check
//   finds whether the records file is still the one this map read or last wrote (its
//   identity, size and modification time).
//
// A set is known by the device and inode of its records file, so hard links and bind
// mounts of it are one set, as are any member of it in any spelling; a set that has no
// records file yet by the canonical path it will have.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <sys/types.h>

class TSetHold {
public:
    struct Entry;
    class Rewrite;

    // A new hold on the set of `path` (any member of the set); null when the path names
    // no set the program can tell. Refused() tells when the set could not be locked
    // against other copies (one is rewriting it): the map then takes no edit.
    static std::shared_ptr<TSetHold> Take(const std::string& path);
    // The key of the set of `path`: its records file's device and inode where it exists,
    // else the canonical path it would have. Empty for no path.
    static std::string KeyOf(const std::string& path);
    // The holds the program's maps have on the set of `path` now.
    static int Holders(const std::string& path);
    // The records file of the set of `path` by the name the maps holding it found it
    // under (the set as they show it); empty when no map holds the set.
    static std::string HeldRecordsOf(const std::string& path);
    // Whether the set of `path` may be written whole by a writer holding `own` (null: one
    // that holds no set): 0, or the code refusing it. A writer holding the set may while
    // it is up to date; the other holders are out of date after it. A writer holding
    // another set or none may not while any map holds the set. No other copy of the
    // program may hold it (kErrMapHeldByOtherProgram).
    static int RefuseReplacing(const std::string& path, const TSetHold* own);
    // A whole write of the set of `path` (its records file's name) by a writer holding
    // `own` (null: none), held from here until it ends: refused as RefuseReplacing says
    // (*refused), else it keeps the set from every other writer, in this program and in
    // other copies, until it is done or dropped.
    static std::unique_ptr<Rewrite> BeginReplacing(const std::string& path, TSetHold* own, int* refused);

    // Tests: the holders of the set of `path` take its files as they are now as what they
    // read (tests move the files' times back, which no write of a map does).
    static void TakeFilesAsTheyAreForTest(const std::string& path);

    TSetHold(const TSetHold&) = delete;
    TSetHold& operator=(const TSetHold&) = delete;
    ~TSetHold();

    std::string Key() const;
    // Why the set could not be held against other copies at the take, or 0.
    int Refused() const { return refused_; }
    // Whether this holder may rewrite its set under every other: 0 while no other map
    // holds it and this one is up to date, else the code. What changes the set beyond
    // what another window's model can follow (a carry to another meridian) asks this.
    int RefuseRewrite() const;
    // The rewrite of this holder's set (the carry): refused as RefuseRewrite says.
    std::unique_ptr<Rewrite> BeginRewrite(int* refused);
    // No other holder in this program has written into the set since this one was taken
    // or last wrote.
    bool UpToDate() const;
    // The code refusing an edit now, or 0: another window or another program has written
    // into the set since this holder read it or last wrote.
    int WriteRefusal() const;
    // One edit: its check (WriteRefusal), with the set kept from other copies' edits
    // until EndEdit, and the write noted as it begins and again as it ends, so that every
    // other holder is out of date, a load that read the set meanwhile included; EndEdit
    // takes what the files are now as this holder's own. Edits nest.
    int BeginEdit();
    void EndEdit();
    // This holder wrote into the set: it stays up to date, every other one is not.
    void NoteWrite();

    // What a records file is: a write by anyone changes it.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        bool operator==(const Stamp& o) const;
    };

private:
    TSetHold() = default;
    // Under the registry's lock, as far as this program knows: why this holder may not
    // write its set whole now (it is behind the files, or another rewrite is under way),
    // and why it may not rewrite it under every other holder (held elsewhere as well).
    int ReplaceRefusalLocked() const;
    int RewriteRefusalLocked() const;
    std::shared_ptr<Entry> entry_;
    uint64_t seen_ = 0;  // the set's write count as this holder knows it (under the lock)
    std::string records_;  // the records file by the name this holder reached it
    Stamp stamp_;          // the records file as this holder last read or wrote it
    int refused_ = 0;
    int editDepth_ = 0;
    friend class Rewrite;
    friend struct TSetRegistry;
};

// A whole write of a set under way (BeginReplacing, BeginRewrite). Until Done it keeps
// the set from other writers; dropped without Done, the set stays held as before by
// its holders and nothing is noted.
class TSetHold::Rewrite {
public:
    ~Rewrite();
    Rewrite(const Rewrite&) = delete;
    Rewrite& operator=(const Rewrite&) = delete;
    // The new records file, open as `fd`, is about to be put in place of the old one:
    // it is locked against other copies before it has the name (false when it cannot
    // be; the caller then leaves the set as it is).
    bool LockNewRecords(int fd);
    // The files are as they will stay: every other holder is out of date, the writer's
    // own hold is up to date with them, and the lock goes over to a new records file.
    void Done();

private:
    friend class TSetHold;
    Rewrite() = default;
    std::shared_ptr<Entry> entry_;
    TSetHold* own_ = nullptr;                // the writer's hold, when it has one
    std::shared_ptr<TSetHold> writerHold_;   // held for a writer that had none
    int newFd_ = -1;                         // the new records file, locked
    bool done_ = false;
};
