#pragma once
// The one writer of files written whole as a set over files the user may already have:
// a new user map, a layer saved into a user map, a converted Shapefile or SXF file with
// its protocol.
//
// Every file is written under a temporary name beside the file it replaces (see
// TReplacedFile: the old file's permissions and owner, through a symbolic link, the
// tests' write limit) and put in place only when every file of the set is written and on
// the disk: the temporaries are renamed over the final names one by one, the old files
// kept under a second name until the last rename succeeded. A failure at any step, the
// renames included, leaves the old set byte for byte and nothing of the new one behind,
// so a full disk, a folder the user may not write or a file that may not be replaced
// never costs a good set. The files of a group are renamed within one folder (the real
// folder of a set's records file, else of the first file), and before the first rename
// the write's journal is written and synced beside them (TSetJournal), for a set and for
// any other group alike: a write cut by a kill, a crash or a power cut is undone by the
// next reading or write of the group (RecoverSetWrites, RecoverGroupWrites by the first
// file's name), and the old files' second names go only once the journal says every
// rename was made.
//
// The set is held for the whole write (TSetHold::BeginReplacing): a set that a map of
// another window or another copy of the program holds is not written over, a map's own
// set only while the map is up to date with it; no carry of a region meets the set half
// written, and once it is in place every other map of the set is out of date with it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "model/limitedstream.h"
#include "model/tsethold.h"

class TReplacedFile;

class TOutputSet {
public:
    TOutputSet();
    TOutputSet(const TOutputSet&) = delete;
    TOutputSet& operator=(const TOutputSet&) = delete;
    ~TOutputSet();

    // One empty temporary file per final name, in the final name's folder (the folder of
    // the file a symbolic link names). The finals that are members of an F20S set
    // (extension 's', 'm', 'h' or 'p' and two more characters) name the set that is held.
    // False when the set may not be written (Refusal: a map of another window or program
    // holds it, or `own`, the writer's map of it, is out of date), a temporary cannot be
    // made, a final name is taken by something other than a file, its folder is on a
    // read-only medium, or its real file lies in another folder than the set's (or, for a
    // set, has a name of another set); nothing is then left behind and ErrorFile/ErrorText
    // say which file and why. What a write of the set that was cut left is undone first.
    // `limit`: the writes the set's streams (Open) let through, the tests' seam; none
    // given, the limit the tests set for every file the program writes.
    bool Create(const QStringList& finals, TSetHold* own = nullptr, TWriteLimit limit = {});

    int Count() const { return int(files_.size()); }
    bool IsActive() const { return !files_.empty(); }
    // The name file i is written under until the set is put in place.
    QString Temp(int i) const;
    QString Final(int i) const { return finals_.value(i); }
    // A stream over temporary i, open for reading and writing, or null (ErrorFile and
    // ErrorText then say why). It belongs to the set: Commit and Discard close it.
    FILE* Open(int i);
    // The final name of the file that failed and the system's reason; Refusal is the code
    // of a refusal by the hold (0 for a failure of the disk), and CreateFailed tells a
    // file that could not be made from one that could not be written.
    const QString& ErrorFile() const { return errorFile_; }
    const QString& ErrorText() const { return errorText_; }
    int Refusal() const { return refusal_; }
    bool CreateFailed() const { return createFailed_; }
    // After a write through a stream failed: the file whose stream met the error, with
    // the system's words for it (ErrorFile, ErrorText); false when none did.
    bool NoteFailedWrite();

    // Files of the group that the commit removes with it (companions an earlier write of
    // the group left and this one no longer has): each is set aside under a second name
    // as an old file that is replaced, the journal naming it, and goes once the group is
    // in place, so that a failure or a cut anywhere brings it back with the old files and
    // a finished write leaves it nowhere. Only a plain file (not a symbolic link, folder
    // or device) of the group's folder that is none of the finals is removed; any other
    // name, and one that is not there, is left as it lies. Call after Create.
    void RemoveWith(const QStringList& files) { removed_ = files; }

    // Puts the files `which` (all when empty) in place; their writers have closed them.
    // Each is synced to the disk first. False when one cannot be: every file already put
    // in place is then rolled back to the old one (or removed when there was none) and
    // nothing of the set is left. The files not put in place are discarded in any case.
    // The files of RemoveWith go after the last rename, within the same journal.
    bool Commit(std::vector<int> which = {});

    // Removes every temporary not put in place, lets the set go and forgets it.
    void Discard();

    // The whole write of files whose contents are at hand: Create, each of `contents`
    // written into the temporary of its final and checked, then Commit in `order` (all
    // in turn when empty), `removed` going with it (RemoveWith). False, ErrorFile and
    // ErrorText saying which file and why, nothing of the new files left and every file
    // of `removed` in place, when any step failed.
    bool WriteWhole(const QStringList& finals, const QVector<QByteArray>& contents, TSetHold* own = nullptr,
                    std::vector<int> order = {}, const QStringList& removed = {});

    // Test seam: asked before the n-th rename of a commit (from 0); false refuses it.
    std::function<bool(int n)> renameFault;
    // Test seam: the points of a commit where the tests stop the writer, as a kill or a
    // power cut does, each with its number from 0: the journal written but not synced,
    // synced, the n-th old file given its second name, before the n-th rename (the
    // removals of RemoveWith counted on after the renames), after the last one, the
    // journal marked done, the n-th second name removed.
    enum class Point { JournalWritten, JournalSynced, OldKept, Rename, Renamed, Complete, KeptRemoved };
    std::function<void(Point, int n)> atPoint;

private:
    void Fail(const QString& file, int error, bool creating);
    void Fail(const QString& file, const QString& reason, bool creating);

    void At(Point point, int n) const {
        if (atPoint) atPoint(point, n);
    }

    std::vector<std::unique_ptr<TReplacedFile>> files_;
    QStringList finals_;
    QStringList removed_;  // RemoveWith
    QString folder_;         // the real folder every file is renamed in
    QByteArray leadName_;  // a set's records file there, else the first file: names the journals
    int records_ = -1;  // the set's records file among the files, or -1
    std::unique_ptr<TSetHold::Rewrite> rewrite_;
    QString errorFile_;
    QString errorText_;
    int refusal_ = 0;
    bool createFailed_ = false;
};

// Whether `name` is a member of an F20S set by its extension: 's', 'm', 'h' or 'p' (either
// case) and two more characters.
bool IsF20SSetMember(const QString& name);
