#pragma once
// A stdio stream over a file descriptor whose writes pass a test's limit, as a full disk
// would refuse them: the seam through which the tests fail a write after any number of
// bytes. Without a limit it is a plain stream over the descriptor.

#include <cstdio>
#include <functional>

// Given the bytes a write is about to put down, the number it may; fewer makes the write
// fail as on a full disk (the bytes allowed are written, then "No space left on device").
// Null: no limit.
using TWriteLimit = std::function<long long(long long requested)>;

// A limit that lets `budget` bytes through over all the writes it sees, then fails.
TWriteLimit FailAfterBytes(long long budget);

// Opens a stream in `mode` ("w+", "r+") over `fd`, which it owns from then on (fclose
// closes it, and so does a failed open). The first system error of a read, write, seek
// or close, or ENOSPC where the limit refused bytes, goes into *error when given.
FILE* OpenLimitedStream(int fd, const char* mode, TWriteLimit limit, int* error = nullptr);

// Tests: the limit of every write of the files a map's opening keeps (the load report,
// the files a load writes into a sheet's set, the navigator's picture), so that a full
// disk can be played through the program's own commands. Null: none, as in use.
void SetFileWriteLimitForTest(TWriteLimit limit);
// The limit those writes pass: null without one; calls of it from several threads are
// taken one at a time.
TWriteLimit FileWriteLimit();
