#pragma once
// The journal of a set written whole (TOutputSet): what the next opening or write of the
// set needs to undo the write when it was cut between its renames by a kill, a crash or
// a power cut, as a rollback journal does.
//
// A set goes in place by one rename a file. Between the first rename and the last the
// folder holds old and new files side by side, which a reader takes for one set (a new
// header over the old records puts the frame kilometres off), and the old files' second
// names are then the only copy of the old set. So before the first rename the writer
// writes the journal beside the set and syncs it and the folder: for each file its
// name, its new content's temporary and the second name the old file is about to get.
// Each opening of the set (the loader, the set's readers) and each whole write of it
// first acts on the journals a write that did not end left; the old files' second names
// go only once the journal says every rename was made, or once it was acted on.
//
// A cut write is undone, not finished:
// - a writer whose rename fails (a full disk, a file that may not be replaced) already
//   brings the old set back; a write cut by a kill is undone the same way, by the same
//   code, so the journal never has to change its direction half way;
// - the user was never told that the new set was written (the write ended before its
//   message), so the old set is the one they last saw written, and the command that
//   wrote the new one can be run again;
// - undoing needs only the old files' second names, which exist before the first rename
//   and are removed by nothing else; a new file put where there was none is removed only
//   when it is the very file the write made (its inode).
//
// On disk, beside the set's real records file (through a symbolic link), a hidden file
// no file dialog of the program offers:
//   ".tervan~<mark>~XXXXXX.jnl"  the renames may have begun: the write is undone;
//   ".tervan~<mark>~XXXXXX.jnd"  every rename was made: the old files' second names go.
// The mark is that of the records file's name in lower case, so that every spelling of
// the set finds its journals. A journal that does not read whole was cut before it was
// synced, so no rename had begun: it goes with the write's temporaries, and the old set
// stands. A writer keeps its journal locked (flock) while it lives: a journal that is
// locked is never acted on.
//
// A journal is outside input: it is read in full against its length and check sum, and
// acted on only when every name in it is a plain name of the journal's own folder of
// the shape a writer gives it (the members of the records file's set and its protocol,
// their temporaries and their old files' second names, each marked with its file's name).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

struct TSetJournal {
    struct Entry {
        QByteArray final;       // the file's name in the set's folder
        QByteArray temp;        // the temporary holding its new content
        QByteArray kept;        // the second name of the old file; empty when there was none
        uint64_t newInode = 0;  // the temporary's inode
    };
    QByteArray records;  // the name of the set's records file
    std::vector<Entry> entries;
};

// At most this many files in one journal, and bytes in a journal file.
constexpr int kSetJournalMaxEntries = 8;
constexpr int kSetJournalMaxBytes = 16384;
// How long an opening of a set waits for another copy of the program that writes it.
constexpr int kSetWriteWaitMs = 5000;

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

// Where the journals of the set of `records` (a records file's path) lie: the real
// folder of the records file (through symbolic links) and its real name. False for a
// path that names no folder.
bool SetJournalPlace(const std::string& records, QString* folder, QByteArray* name);
// The name of a new journal of the set whose records file is `name` in `folder`, for
// mkostemps (its six X replaced, four characters of suffix).
QByteArray SetJournalPattern(const QString& folder, const QByteArray& name);
// The journal after every rename of its write was made: its name in the done state.
QByteArray SetJournalDoneName(const QByteArray& path);

// Undoes the write the journal tells of in `folder`: every old file back at its name
// from its second name, every new file put where there was none removed, then the
// temporaries that no live writer holds. 0, or the error number of the step that failed
// (*file then names the file).
int UndoSetWrite(const QString& folder, const TSetJournal& journal, QString* file);
// The old files' second names and the temporaries no live writer holds removed: the
// write is complete.
void RemoveSetWriteLeftovers(const QString& folder, const TSetJournal& journal);
// Syncs a folder, so that names made and removed in it are on the disk.
void SyncSetFolder(const QString& folder);

// What an opening or a whole write of a set found of writes of it that did not end.
struct TSetRecovery {
    int error = 0;      // the error number of a step that failed, 0 when none did
    QString file;       // the file that step failed on
    bool busy = false;  // a journal was left to a writer that is still at work
    int undone = 0;     // the journals acted on
};

// Before anything reads the set of `path` (any member's name): every journal a cut write
// of the set left is acted on, with the set held against every other writer in this
// program and in other copies. While something else holds the set and a journal is
// there, it waits up to `waitMs` for that write to end; a set still held after the wait
// is left as it is (busy). Where no journal lies beside the set, it only looks.
TSetRecovery RecoverSetWrites(const std::string& path, int waitMs = kSetWriteWaitMs);
// The same for a writer that holds the set already (TOutputSet), by its records file.
TSetRecovery RecoverHeldSetWrites(const std::string& records);
