#pragma once
// Ends the test program with a failure when a step that must never block (a read of a
// pipe or a device named where a file is expected) has not come back in time: a hang
// becomes a failed test that says what hung, not a shard that waits for its time limit.
// The time is no measure of speed; it is far beyond what the step takes on the slowest
// build.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
public:
    Watchdog(std::string what, int seconds) : what_(std::move(what)) {
        thread_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) return;
            std::fprintf(stderr, "FAILED: %s did not come back within %d s\n", what_.c_str(), seconds);
            std::fflush(stderr);
            std::_Exit(3);
        });
    }
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};
