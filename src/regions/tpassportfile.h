#pragma once
// A region passport written whole and then put in place of the old one, as every file
// the program replaces is (TReplacedFile): the old passport stays byte for byte until
// the new one is whole and synced.
//
// Tests give a write limit: the stream then fails every write beyond that many bytes
// with "no space left on device", as a full disk does.

#include <QString>

#include <cstdio>

#include "model/replacedfile.h"

class TPassportFile : public TReplacedFile {
public:
    // target: the passport to write. writeLimit: bytes the stream accepts before it
    // fails (negative: no limit of its own).
    explicit TPassportFile(const QString& target, long long writeLimit = -1);

    // Copies the bytes of an open file (from its start) into the temporary, which is
    // left positioned at its end. False when a read or write failed.
    bool CopyFrom(FILE* source);
};

// Tests: the write limit of every passport written without a limit of its own, so a full
// disk can be played through the program's own commands (negative: none, as in use).
void SetPassportWriteLimitForTest(long long limit);
