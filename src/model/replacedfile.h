#pragma once
// A file the program writes whole and then puts in place of the old one: the records
// file of a sheet whose load changed it, the navigator's picture beside a map.
//
// The new content goes into a temporary file of a unique name beside the target (the
// target's own folder, after following a symbolic link), through a stream that keeps
// why a write failed and passes the tests' write limit (FileWriteLimit). Only when
// every byte is written, flushed and synced does the temporary take the target's name,
// in one rename; on any failure the old file stays byte for byte and the temporary is
// removed.

#include <QByteArray>
#include <QString>

#include <cstdio>

#include "model/limitedstream.h"

class TReplacedFile {
public:
    // limit: the writes the temporary's stream lets through (tests' seam); none given,
    // the limit the tests set for every file the program writes (FileWriteLimit).
    explicit TReplacedFile(const QString& target, TWriteLimit limit = {});
    ~TReplacedFile();
    TReplacedFile(const TReplacedFile&) = delete;
    TReplacedFile& operator=(const TReplacedFile&) = delete;

    // Creates the temporary, empty and open for writing: its stream, or null (Reason
    // tells why). The stream belongs to this object: close it only through Commit or
    // Discard.
    FILE* Open();
    // Flushes, syncs and closes the temporary and renames it over the target. False when
    // any step failed: the target is then as it was and the temporary is gone.
    bool Commit();
    // Commit in two steps, for a set of files that goes in place only when every one of
    // them is whole: Finish flushes, syncs and closes the temporary, which stays beside
    // the target; Place then renames it over the target. Each is false when it failed:
    // the target is then as it was and the temporary is gone.
    bool Finish();
    bool Place();
    // Closes and removes the temporary (nothing when none is open).
    void Discard();

    const QString& Target() const { return target_; }
    // Whether the temporary could not be made because the folder takes no new file
    // (permissions, a read-only medium), not because a write failed.
    bool RefusedByFolder() const;
    // The system's words for the failure (no space, permission, ...); empty when nothing
    // failed.
    QString Reason() const;

protected:
    // The temporary's open stream, or null.
    FILE* Stream() const { return stream_; }
    // Keeps the first failure's error number.
    void NoteError(int error) {
        if (error_ == 0) error_ = error;
    }

private:
    QString target_;
    TWriteLimit limit_;
    QString placed_;  // where the content goes: the target, or the file its link names
    QString temp_;
    FILE* stream_ = nullptr;
    int fd_ = -1;
    int error_ = 0;
    bool refused_ = false;
};

// Writes `bytes` as the whole new content of `target`: true when it is in place; else
// *reason (when given) tells why and *refusedByFolder whether the folder takes no file.
bool ReplaceFileWith(const QString& target, const QByteArray& bytes, QString* reason = nullptr,
                     bool* refusedByFolder = nullptr);

// The system's words for an error number, as the program shows them.
QString SystemErrorText(int error);
