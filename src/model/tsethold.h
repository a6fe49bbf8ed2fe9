#pragma once
// Which map sets the program's maps hold, process-wide, and whether a map's picture of
// its set is still that of the files.
//
// Each window reads a set into a model of its own, and writes into the set from that
// model: a new record at the number the model takes for the next one, the header with
// the counts it knows, an object's record with what it read. Two models of one set
// cannot both be right once either has written: a record written from the other would
// bring back an object this one deleted, drop one it added, or put it on the meridian
// the files had before a carry. So every map read from a set for a window holds the
// set, and writes only while it is up to date with it: no other holder has written into
// the set since this map read it or last wrote itself. A write makes every other holder
// out of date, and such a holder refuses its edits with the reason
// (kErrMapChangedElsewhere). What rewrites a set (the carry to a region's meridian, a
// set written whole) leaves a set alone that another map holds (kErrMapHeldElsewhere).
//
// A set is known by the canonical path of its records file, so any member of the set,
// in any spelling that reaches the same file, names it. Other programs are not kept
// out: nothing is locked on disk.

#include <cstdint>
#include <memory>
#include <string>

class TSetHold {
public:
    // A new hold on the set of `path` (any member of the set); null when the path names
    // no set the program can tell.
    static std::shared_ptr<TSetHold> Take(const std::string& path);
    // The key of the set of `path`: the canonical path of its records file as it is on
    // disk (or as it would be named, where it does not exist yet). Empty for no path.
    static std::string KeyOf(const std::string& path);
    // The holds on the set of `path` now.
    static int Holders(const std::string& path);
    // Whether the set of `path` may be written whole by a writer holding `own` (null: one
    // that holds no set): 0, or the code refusing it. A writer holding the set may while
    // it is up to date (kErrMapChangedElsewhere); the other holders are out of date after
    // it. A writer holding another set or none may not while any map holds the set
    // (kErrMapHeldElsewhere).
    static int RefuseReplacing(const std::string& path, const TSetHold* own);
    // After the set of `path` was written by a writer holding none of it: every holder
    // it may have found meanwhile is out of date.
    static void NoteWrittenElsewhere(const std::string& path);

    TSetHold(const TSetHold&) = delete;
    TSetHold& operator=(const TSetHold&) = delete;
    ~TSetHold();

    const std::string& Key() const { return key_; }
    // Whether this holder may change its set under every other: 0 while no other map
    // holds it and this one is up to date, else kErrMapHeldElsewhere or
    // kErrMapChangedElsewhere. What changes the set beyond what another window's model
    // can follow (a carry to another meridian) asks this.
    int RefuseRewrite() const;
    // No other holder has written into the set since this one was taken or last wrote.
    bool UpToDate() const;
    // This holder writes into the set: it stays up to date, every other one is not.
    void NoteWrite();

private:
    TSetHold(std::string key, uint64_t seen) : key_(std::move(key)), seen_(seen) {}
    const std::string key_;
    uint64_t seen_;  // the set's write count as this holder knows it (under the lock)
};
