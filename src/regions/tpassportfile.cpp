/*
 * Fills the temporary stream of a replaced file with an old passport's bytes and, for tests, makes
 * its writes fail at a byte limit. Putting the result in place is left to the base class.
 */
#include "regions/tpassportfile.h"

#include <cerrno>
#include <vector>

#include "model/limitedstream.h"

namespace {

// The limit a test set for passports written without one of their own.
long long g_testWriteLimit = -1;

TWriteLimit LimitOf(long long writeLimit) {
    // A limit of 0 counts as set; a negative one falls back to the test's limit.
    const long long limit = writeLimit >= 0 ? writeLimit : g_testWriteLimit;
    return limit >= 0 ? FailAfterBytes(limit) : TWriteLimit();
}

}  // namespace

void SetPassportWriteLimitForTest(long long limit) { g_testWriteLimit = limit; }

TPassportFile::TPassportFile(const QString& target, long long writeLimit)
    : TReplacedFile(target, LimitOf(writeLimit)) {}

bool TPassportFile::CopyFrom(FILE* source) {
    FILE* stream = Stream();
    if (!stream || !source || std::fseek(source, 0, SEEK_SET) != 0) {
        if (source) NoteError(errno ? errno : EIO);
        return false;
    }
    std::vector<char> buf(64 * 1024);
    for (;;) {
        const std::size_t n = std::fread(buf.data(), 1, buf.size(), source);
        if (n > 0 && std::fwrite(buf.data(), 1, n, stream) != n) {
            NoteError(EIO);
            return false;
        }
        // A short read means end of file or a read error; ferror below tells them apart.
        if (n < buf.size()) break;
    }
    if (std::ferror(source)) {
        NoteError(EIO);
        return false;
    }
    return std::fflush(stream) == 0;
}
