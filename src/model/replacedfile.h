#pragma once
// A file the program writes whole and then puts in place of the old one: the records
// file of a sheet whose load changed it, a region passport, the navigator's picture
// beside a map, and each file of a set written whole (TOutputSet).
//
// The new content goes into a temporary file of a unique name beside the target (the
// target's own folder, after following a symbolic link), which keeps the old file's
// permissions and, where the system lets it, its owner, through a stream that keeps why
// a write failed and passes the tests' write limit (FileWriteLimit). Only when every
// byte is written, flushed and synced does the temporary take the target's name, in one
// rename; on any failure the old file stays byte for byte and the temporary is removed.
//
// Temporaries are hidden files whose names no file dialog of the program offers (no
// extension of a map file, passport or picture in them): ".tervan~<the target's
// mark>~XXXXXX.tmp". One left behind by a copy of the program that was killed goes with
// the next write of the same target; one a writer still has open is left alone (it is
// locked while it lives).

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>

#include "model/limitedstream.h"

class TReplacedFile {
public:
    // limit: the writes the temporary's stream lets through (tests' seam); none given,
    // the limit the tests set for every file the program writes (FileWriteLimit).
    explicit TReplacedFile(const QString& target, TWriteLimit limit = {});
    virtual ~TReplacedFile();
    TReplacedFile(const TReplacedFile&) = delete;
    TReplacedFile& operator=(const TReplacedFile&) = delete;

    // Creates the temporary, empty, for whoever writes it by its name (TempName): false
    // when it cannot be made (Reason tells why). Temporaries of the target left behind
    // go first.
    bool Make();
    // Make, with a stream over the temporary open for reading and writing, or null
    // (Reason tells why). The stream belongs to this object: close it only through
    // Commit, Finish or Discard.
    FILE* Open();
    // The stream of Open over a temporary already made.
    FILE* OpenStream();
    // Flushes, syncs and closes the temporary and renames it over the target. False when
    // any step failed: the target is then as it was and the temporary is gone.
    bool Commit();
    // Commit in two steps, for a set of files that goes in place only when every one of
    // them is whole: Finish flushes, syncs and closes the stream, and the temporary stays
    // beside the target, still open (Fd); Place then renames it over the target. Each is
    // false when it failed: the target is then as it was and the temporary is gone.
    bool Finish();
    bool Place();
    // Closes and removes the temporary (nothing when none is open).
    void Discard();

    const QString& Target() const { return target_; }
    // Where the content goes: the target, or the file its symbolic link names.
    const QString& Placed() const { return placed_; }
    // The temporary's name while there is one, else empty.
    const QString& TempName() const { return temp_; }
    // The temporary's open descriptor from Make until Place or Discard, else -1.
    int Fd() const { return fd_; }
    // Whether the temporary could not be made because the folder takes no new file
    // (permissions, a read-only medium), not because a write failed.
    bool RefusedByFolder() const;
    // The system's words for the failure (no space, permission, ...); empty when nothing
    // failed.
    QString Reason() const;
    // Keeps the first failure's error number.
    void NoteError(int error) {
        if (error_ == 0) error_ = error;
    }

protected:
    // The temporary's open stream, or null.
    FILE* Stream() const { return stream_; }

private:
    QString target_;
    TWriteLimit limit_;
    QString placed_;
    QString temp_;
    FILE* stream_ = nullptr;
    int fd_ = -1;
    int error_ = 0;
    bool refused_ = false;
};

// The name of a file beside `placed` (a file the program replaces, by its real name)
// that no file dialog of the program offers, for a temporary ("tmp") or the old file
// kept until a set is in place ("old"): the pattern for mkstemps, whose six X a unique
// part replaces.
QString HiddenSideName(const QString& placed, const char* kind);
// The start of the names of what writes of the file `fileName` (a name without its folder,
// as the file system holds it) leave beside it: ".tervan~<mark>~", the mark 16 hex
// digits of a hash of the name.
QByteArray SideNamePrefix(const QByteArray& fileName);
// Removes what writes of `placed` left behind: temporaries no writer has open any more,
// and old files kept by a set's write that did not end. Call it only while holding the
// set (or the file) against other writers, and for a member of a set only once the
// set's journals were acted on (TOutputSet::Create does so): until then the old files'
// second names may be the only copy of the old set.
void RemoveLeftSideFiles(const QString& placed);

// Removes the side file `path` (a temporary, a journal being written) unless the writer
// that made it still lives: it keeps it locked. With `owner` given, only a file of that
// user goes (another user's journal acts on that user's files alone).
void RemoveUnheldSideFile(const QByteArray& path, std::optional<uid_t> owner = std::nullopt);
// The same for the side file `name` of the folder open as `folder` (a descriptor, or
// AT_FDCWD for a path): looked at, locked and removed there, never through a link.
void RemoveUnheldSideFileAt(int folder, const QByteArray& name, std::optional<uid_t> owner = std::nullopt);

// Writes `bytes` as the whole new content of `target`: true when it is in place; else
// *reason (when given) tells why and *refusedByFolder whether the folder takes no file.
bool ReplaceFileWith(const QString& target, const QByteArray& bytes, QString* reason = nullptr,
                     bool* refusedByFolder = nullptr);

// Copies the file `source` into the open stream `to` and flushes it: false when a read or
// the write fails.
bool CopyFileInto(const std::string& source, FILE* to);

// Writes all of `bytes` at the descriptor's place: 0, or the system's error number (a
// write that takes nothing counts as a full disk).
int WriteAll(int fd, const QByteArray& bytes);

// The folder a write of `target` puts its file and temporary in: the folder of the file
// its symbolic link names, else its own (TReplacedFile::Placed).
QString PlacedFolder(const QString& target);

// The system's words for an error number, as the program shows them.
QString SystemErrorText(int error);

// Why something of the kind `mode` (st_mode) that lies at a file's name is not taken as
// the file, in the user's words: a folder, or a device, pipe or socket.
QString NotAFileText(mode_t mode);
