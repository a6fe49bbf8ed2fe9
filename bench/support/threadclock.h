#pragma once
// The thread's CPU time as a std::chrono clock, for both sides of a ratio against another
// library: the machines the benchmarks run on are often shared, and time spent waiting
// for a core says nothing about either side.

#include <chrono>
#include <cstdint>
#include <ctime>

struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec));
    }
};
