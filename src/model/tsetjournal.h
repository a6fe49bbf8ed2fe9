#pragma once
// The journal of a group of files written whole (TOutputSet): what the next reader or
// writer of the files needs to undo the write when it was cut between its renames by a
// kill, a crash or a power cut, as a rollback journal does. A group is an F20S set (its
// members and its protocol) or any other group one writer makes at once (a transformed
// image with its transform and world files).
//
// A group goes in place by one rename a file. Between the first rename and the last the
// folder holds old and new files side by side, which a reader takes for one group (a new
// header over the old records puts the frame kilometres off; a new image over the old
// world file lays it 155 km off at the wrong scale), and the old files' second names are
// then the only copy of the old group. So before the first rename the writer writes the
// journal beside the files and syncs it and the folder: for each file its name, its new
// content's temporary, the second name the old file is about to get, and what the new
// file is (device, inode, size, modification time). Each reader of the group (the
// loader, the set's readers, the raster readers) and each whole write of it first acts
// on the journals a write that did not end left; the old files' second names go only
// once the journal says every rename was made, or once it was acted on.
//
// A cut write is undone, not finished:
// - a writer whose rename fails (a full disk, a file that may not be replaced) already
//   brings the old group back; a write cut by a kill is undone the same way, by the same
//   code, so the journal never has to change its direction half way;
// - the user was never told that the new group was written (the write ended before its
//   message), so the old group is the one they last saw written, and the command that
//   wrote the new one can be run again;
// - undoing needs only the old files' second names, which exist before the first rename
//   and are removed by nothing else;
// - only what is still the write's own is undone: a file at a final name that is not
//   exactly the new file the write put there (the user has copied or moved a file of
//   their own there since) stays, and the old file is kept beside it under a visible
//   name ("<name>_old.<ext>"), both told to the user. A new file put where there was
//   none is removed only when it is the write's own.
//
// On disk, beside the group's real lead file (a set's records file, else the group's
// first file; through a symbolic link), hidden files no file dialog of the program
// offers:
//   ".tervan~<mark>~XXXXXX.jnt"  being written: no rename has begun, it only goes;
//   ".tervan~<mark>~XXXXXX.jnl"  the renames may have begun: the write is undone;
//   ".tervan~<mark>~XXXXXX.jnd"  every rename was made: the old files' second names go.
// The mark is that of the lead's name in lower case, so that every spelling finds its
// journals. A journal is written and synced under its ".jnt" name and locked before it
// takes its ".jnl" name, so a ".jnl" that does not read whole was damaged on the disk:
// it goes with the write's temporaries and the old files' second names stay. A writer
// keeps its journal locked (flock) while it lives: a journal that is locked is never
// acted on.
//
// A journal is outside input: it is read in full against its length and check sum, and
// acted on only when every name in it is a plain name of the journal's own folder of
// the shape a writer gives it (for a set, the members of the records file's set and its
// protocol; their temporaries and their old files' second names, each marked with its
// file's name).
//
// What a journal proves of a file (its device, inode, size and time) anyone can read, so
// a journal acts only on files its own writer made: the journal's owner is its writer.
// The user running the program wrote their own journals, whose writes may have replaced
// files of other users (a map folder operators share): those are acted on as they are.
// Another user's journal is acted on only when every file it would remove, replace or
// move (a final, an old file's second name, a temporary) is that user's, looked at before
// the first step and again at each step; else, or when it cannot be read, or when the
// folder refuses its first step (one with the sticky bit lets only a file's owner rename
// it), it is not acted on at all: nothing is touched, the reading goes on with the files
// as they lie, and the user is told which journal, whose, and why, and that its owner can
// remove it. One acted on that the folder does not let this user remove is told the same
// way, its files whole. So another user's journal keeps its files from being read only
// while its writer lives (it holds it locked), or when its undo failed half way.
//
// A recovery holds the group's folder open from its first look to its last step, and
// every look and every step (a file removed, put back, kept beside, the journal removed)
// goes through that folder by a plain name, never through a link: what a check looked at
// lies in the folder its step acts in. The folder must be the one its path named when the
// recovery began, and still be so before the first step of each journal: another folder
// put under the path meanwhile (a user swapping his folder with a link to one of the
// user's) stops the reading there, told as an undo that failed, and nothing outside the
// folder held is touched. A writer's own undo goes through the same code.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TSetJournal {
    enum class Kind : uint8_t { Set = 0, Group = 1 };
    struct Entry {
        QByteArray final;       // the file's name in the group's folder
        QByteArray temp;        // the temporary holding its new content
        QByteArray kept;        // the second name of the old file; empty when there was none
        uint64_t newInode = 0;  // the new file's inode
        // What else the new file was as it went in place (version 2; 0 in version 1):
        // a file at the final name that differs in any of them is not the write's own.
        uint64_t newDevice = 0;
        uint64_t newSize = 0;
        int64_t newModifiedNs = 0;
    };
    int version = 2;
    Kind kind = Kind::Set;
    QByteArray lead;  // a set's records file's name; a group's first file's
    std::vector<Entry> entries;
};

// Notes in `e` what the new file opened as `st` is as it goes in place (its device,
// inode, size and modification time): a rollback undoes only that very file.
void NoteNewFile(TSetJournal::Entry* e, const struct stat& st);

// At most this many files in one journal, and bytes in a journal file: a workspace of
// many windows writes its ini with a map list, two pictures and a legend for each of their
// maps as one group, hundreds of files; each entry takes at most three names of 255 bytes
// and its numbers.
constexpr int kSetJournalMaxEntries = 4096;
constexpr int kSetJournalMaxBytes = 4 * 1024 * 1024;
// How long a reading of a set or group waits for another copy of the program that writes
// it, unless the tests set another wait (negative: this one again).
constexpr int kSetWriteWaitMs = 5000;
int SetWriteWaitMs();
void SetSetWriteWaitForTest(int ms);

QByteArray EncodeSetJournal(const TSetJournal& journal);
// The journal in `bytes`: false unless they are one whole journal (its length and check
// sum) whose names all have the shapes SetJournalNamesFit asks.
bool DecodeSetJournal(const QByteArray& bytes, TSetJournal* journal);
// Whether every name of the journal is a plain file name of the shape a writer gives it.
bool SetJournalNamesFit(const TSetJournal& journal);
// Whether `name` may be written in the set of the records file `records` (both plain
// names): a member of it (its letter 's', 'm', 'h' or 'p' and the set's suffix) or its
// protocol ("txt"), with the records file's base name, whatever the case of its letters.
bool IsSetFileName(const QByteArray& records, const QByteArray& name);

// Where the journals of the group whose lead file is `lead` (a set's records file's
// path, or a group's first file's) lie: the real folder of the file (through symbolic
// links) and its real name. False for a path that names no folder.
bool SetJournalPlace(const std::string& lead, QString* folder, QByteArray* name);
// The name of a journal of the group whose lead is `name` in `folder`, for mkostemps (its
// six X replaced, four characters of suffix), under its ".jnl" name.
QByteArray SetJournalPattern(const QString& folder, const QByteArray& name);
// The journal after every rename of its write was made: its name in the done state.
QByteArray SetJournalDoneName(const QByteArray& path);

// What undoing a cut write did, for the user.
struct TUndoneWrite {
    QStringList restored;  // finals the old file is back at
    QStringList removed;   // new files removed where there was none before
    // Finals that were no longer the write's own: each stays, and the old file is kept
    // beside it under the name given.
    struct Kept {
        QString final;
        QString kept;
        QString owner;  // whose the file kept is when it is not the running user's (UserText), else empty
    };
    std::vector<Kept> keptBoth;
};

// Undoes the write the journal tells of in `folder` (a real path, held open while it
// acts): every old file back at its name from its second name where the final is still
// the write's own (else kept beside it), every new file put where there was none removed
// when it is the write's own, then the temporaries that no live writer holds. 0, or the
// error number of the step that failed (*file then names the file, or the folder when it
// could not be held). `done`, when given, gathers what was done.
int UndoSetWrite(const QString& folder, const TSetJournal& journal, QString* file, TUndoneWrite* done = nullptr);
// The old files' second names and the temporaries no live writer holds removed: the
// write is complete.
void RemoveSetWriteLeftovers(const QString& folder, const TSetJournal& journal);
// Syncs a folder, so that names made and removed in it are on the disk.
void SyncSetFolder(const QString& folder);

// A journal of another user that a reading left as it lies (or acted on, but could not
// remove), for the user.
struct TForeignJournal {
    QString journal;     // the journal file
    QString owner;       // its owner: the user's name, else the number
    QString reason;      // why it was not acted on, or not removed
    bool acted = false;  // acted on, only its removal failed
};

// What a reading or a whole write found of writes of its group that did not end.
struct TSetRecovery {
    int error = 0;      // the error number of a step that failed, 0 when none did
    QString file;       // the file that step failed on
    bool busy = false;  // a journal was left to a writer that is still at work
    int undone = 0;     // the journals acted on
    TUndoneWrite done;  // what the undone writes were
    std::vector<TForeignJournal> foreign;  // other users' journals left as they lie
};

// What the user is told of the writes a reading undid (nothing when none was, or when
// only the leftovers of a finished write went), and of the journals of other users it
// left: one text each.
QStringList SetRecoveryTexts(const TSetRecovery& r);
// Whether the files of a reading that found `r` may be read now: false when the undo
// failed or another copy is writing them. *told is what the user is to be told either
// way: why not (SetRecoveryFailureText), or what the undo did (SetRecoveryTexts), empty
// when there is nothing to tell.
bool RecoveredWhole(const TSetRecovery& r, QString* told);
// Why the files cannot be read now, for the user: the file and the reason of an undo that
// failed, or that another copy is writing them; empty when neither.
QString SetRecoveryFailureText(const TSetRecovery& r);

// Before anything reads the set of `path` (any member's name): every journal a cut write
// of the set left is acted on, with the set held against every other writer in this
// program and in other copies. While something else holds the set and a journal is
// there, it waits up to `waitMs` for that write to end; a set still held after the wait
// is left as it is (busy); a negative wait is SetWriteWaitMs. Where no journal lies
// beside the set, it only looks.
TSetRecovery RecoverSetWrites(const std::string& path, int waitMs = -1);
// The same for a writer that holds the set already (TOutputSet), by its records file.
TSetRecovery RecoverHeldSetWrites(const std::string& records);
// Before anything reads a file that a group write makes (an image and the transform and
// world files beside it, by the image's name), or writes the group again: every journal
// a cut write of the group whose lead is `lead` left is acted on. A journal its writer
// still holds is waited for up to `waitMs`; still held after the wait, the group is left
// as it is (busy).
TSetRecovery RecoverGroupWrites(const QString& lead, int waitMs = -1);

// Whether `folder` holds a journal of any write (under way, cut, or done): while it does,
// an old file's second name there may be the only copy of it.
bool FolderHasSetJournals(const QString& folder);

// What a cut first write left in `folder` that no reader reaches, gone: every journal
// whose lead file is not in place (a new set or profile whose write was cut before it
// was; nothing opens it) acted on as its reader would, and every temporary of the
// running user's that no live writer holds. For the start of the program in the user's
// folder (its real folder, held open while it acts). What was undone and the journals
// left are as a reading tells them.
TSetRecovery RecoverUnreachedWrites(const QString& folder);
