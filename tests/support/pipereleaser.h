#pragma once
// Keeps a test going when the program waits on a named pipe it should never have opened:
// while it lives, each pipe is opened for writing (without waiting) every few
// milliseconds and closed at once. That open succeeds only while a reader has the pipe
// open, and then wakes a reader that waits in open() for a writer; it reads an end of
// file and goes on. Released() counts those wakings: the program's waiting on the pipe,
// which in use would have been for ever, is the test's finding, and the other tests of
// the program still run. Nothing here is timed: a program that never opens the pipe is
// never counted, however slow it is. PipeDrain does the same for a program that opens a
// pipe to write into it.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class PipeReleaser {
public:
    explicit PipeReleaser(std::vector<std::string> pipes) : pipes_(std::move(pipes)) {
        thread_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            while (!done_) {
                for (const std::string& pipe : pipes_) {
                    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd < 0) continue;
                    ++released_;
                    ::close(fd);
                }
                cv_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; });
            }
        });
    }
    ~PipeReleaser() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    PipeReleaser(const PipeReleaser&) = delete;
    PipeReleaser& operator=(const PipeReleaser&) = delete;

    // How often a reader had a pipe open and was let go.
    int Released() const { return released_.load(); }

private:
    std::vector<std::string> pipes_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::atomic<int> released_{0};
    std::thread thread_;
};

// Holds a pipe open for reading and writing while it lives: a program that opens it to
// write is not kept waiting in open() for a reader, as it would be for ever in use, and
// what it writes is read off as it comes (so its writes never wait either) and counted.
// Written() is the test's finding: the program wrote into a pipe it should never have
// opened. Nothing here is timed.
class PipeDrain {
public:
    explicit PipeDrain(const std::string& pipe) : fd_(::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {
        thread_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            while (!done_) {
                Drain();
                cv_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; });
            }
        });
    }
    ~PipeDrain() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    PipeDrain(const PipeDrain&) = delete;
    PipeDrain& operator=(const PipeDrain&) = delete;

    bool Open() const { return fd_ >= 0; }
    // The bytes written into the pipe so far.
    long Written() {
        std::lock_guard<std::mutex> lock(mutex_);
        Drain();
        return written_;
    }

private:
    void Drain() {
        char buf[4096];
        for (ssize_t n = 0; fd_ >= 0 && (n = ::read(fd_, buf, sizeof buf)) > 0;) written_ += long(n);
    }

    int fd_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    long written_ = 0;
    std::thread thread_;
};
