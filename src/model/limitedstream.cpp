/*
 * Wraps a file descriptor in a stdio stream through glibc's fopencookie, so that each write can be
 * cut short on request. The callbacks make the plain system calls and note the first failure in
 * the Cookie, which lives from OpenLimitedStream to CookieClose. Apart from that, one process-wide
 * limit is kept behind a mutex, and FileWriteLimit gives out a function that consults it.
 */
#include "model/limitedstream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <utility>

namespace {

struct Cookie {
    int fd = -1;
    TWriteLimit limit;
    int* error = nullptr;

    void Fail(int code) {
        // The first error stays, since later ones are often only its consequences. The pointed-to
        // int must outlive the stream, because closing can still write to it.
        if (error && *error == 0) *error = code;
    }
};

ssize_t CookieRead(void* c, char* buf, size_t size) {
    auto* k = static_cast<Cookie*>(c);
    for (;;) {
        const ssize_t n = ::read(k->fd, buf, size);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        k->Fail(errno);
        return -1;
    }
}

ssize_t CookieWrite(void* c, const char* buf, size_t size) {
    auto* k = static_cast<Cookie*>(c);
    size_t allowed = size;
    // The answer is held within 0..size: for a write of 100 bytes, 130 counts as 100 and -5 as 0.
    if (k->limit) allowed = size_t(std::clamp<long long>(k->limit((long long)size), 0, (long long)size));
    size_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::write(k->fd, buf + done, allowed - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            k->Fail(errno);
            // A cookie write must not return a negative value; stdio recognises the failure by the
            // short count.
            return ssize_t(done);
        }
        done += size_t(n);
    }
    if (done < size) {
        // What a full disk answers.
        errno = ENOSPC;
        k->Fail(ENOSPC);
    }
    return ssize_t(done);
}

int CookieSeek(void* c, off64_t* offset, int whence) {
    auto* k = static_cast<Cookie*>(c);
    const off64_t at = ::lseek64(k->fd, *offset, whence);
    if (at < 0) {
        k->Fail(errno);
        return -1;
    }
    *offset = at;
    return 0;
}

int CookieClose(void* c) {
    std::unique_ptr<Cookie> k(static_cast<Cookie*>(c));
    if (k->fd >= 0 && ::close(k->fd) != 0) {
        k->Fail(errno);
        return -1;
    }
    return 0;
}

std::mutex& FileLimitLock() {
    static std::mutex m;
    return m;
}

TWriteLimit& FileLimit() {
    static TWriteLimit limit;
    return limit;
}

}  // namespace

TWriteLimit FailAfterBytes(long long budget) {
    // Copies of a std::function share this counter, so the budget is spent jointly. With a budget
    // of 10, two writes of 6 bytes get 6 and 4, and later ones get 0.
    auto left = std::make_shared<long long>(budget);
    return [left](long long requested) {
        const long long allowed = std::min(requested, std::max<long long>(0, *left));
        *left -= allowed;
        return allowed;
    };
}

FILE* OpenLimitedStream(int fd, const char* mode, TWriteLimit limit, int* error) {
    auto* cookie = new Cookie{fd, std::move(limit), error};
    FILE* stream = ::fopencookie(cookie, mode, {CookieRead, CookieWrite, CookieSeek, CookieClose});
    if (!stream) {
        // Without a stream nobody will call the close callback, so the descriptor and the cookie
        // are released here. The error is noted first, as closing may change errno.
        cookie->Fail(errno);
        CookieClose(cookie);
    }
    return stream;
}

void SetFileWriteLimitForTest(TWriteLimit limit) {
    std::lock_guard<std::mutex> guard(FileLimitLock());
    FileLimit() = std::move(limit);
}

TWriteLimit FileWriteLimit() {
    {
        std::lock_guard<std::mutex> guard(FileLimitLock());
        if (!FileLimit()) return {};
    }
    // The workers of a region load write at the same time: the test's limit counts one
    // write at a time.
    return [](long long requested) {
        // The limit is looked up at each call, so one removed meanwhile lets everything through.
        // It runs with the lock held and must not itself set or ask for the file limit, or it
        // would deadlock.
        std::lock_guard<std::mutex> guard(FileLimitLock());
        return FileLimit() ? FileLimit()(requested) : requested;
    };
}
