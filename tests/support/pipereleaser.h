#pragma once
// Keeps a test going when the program waits on a named pipe it should never have opened:
// while it lives, each pipe is opened for writing (without waiting) every few
// milliseconds and closed at once. That open succeeds only while a reader has the pipe
// open, and then wakes a reader that waits in open() for a writer; it reads an end of
// file and goes on. Released() counts those wakings: the program's waiting on the pipe,
// which in use would have been for ever, is the test's finding, and the other tests of
// the program still run. Nothing here is timed: a program that never opens the pipe is
// never counted, however slow it is.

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
