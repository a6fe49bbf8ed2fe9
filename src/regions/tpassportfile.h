#pragma once
// A region passport written whole and then put in place of the old one.
//
// The new passport is written into a temporary file of a unique name in the target's
// folder (never a name some other file may already have), through a stream that
// records why a write failed. Only when every byte is written, flushed and synced does
// the temporary take the target's name in one step; on any failure the old passport
// stays byte for byte and the temporary is removed.
//
// Tests give a write limit: the stream then fails every write beyond that many bytes
// with "no space left on device", as a full disk does.

#include <QString>

#include <cstdio>

class TPassportFile {
public:
    // target: the passport to write. writeLimit: bytes the stream accepts before it
    // fails (negative: no limit).
    explicit TPassportFile(const QString& target, long long writeLimit = -1);
    ~TPassportFile();
    TPassportFile(const TPassportFile&) = delete;
    TPassportFile& operator=(const TPassportFile&) = delete;

    // Creates the temporary, empty and open for reading and writing: its stream, or null
    // (Reason tells why). The stream belongs to this object: close it only through
    // Commit or Discard.
    FILE* Open();
    // Copies the bytes of an open file (from its start) into the temporary, which is
    // left positioned at its end. False when a read or write failed.
    bool CopyFrom(FILE* source);
    // Flushes, syncs and closes the temporary and renames it over the target. False
    // when any step failed: the target is then as it was and the temporary is gone.
    bool Commit();
    // Closes and removes the temporary (nothing when none is open).
    void Discard();

    const QString& Target() const { return target_; }
    // The system's words for the last failure (no space, permission, ...); empty when
    // nothing failed.
    QString Reason() const;

private:
    QString target_;
    QString temp_;
    long long limit_;
    FILE* stream_ = nullptr;
    int fd_ = -1;
    int error_ = 0;
};

// Tests: the write limit of every passport written without a limit of its own, so a full
// disk can be played through the program's own commands (negative: none, as in use).
void SetPassportWriteLimitForTest(long long limit);
