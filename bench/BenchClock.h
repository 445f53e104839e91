// The clocks of the benchmarks: the wall time since a moment, and the CPU
// time of the calling thread, which leaves out the simulator's threads in
// the same process.
#pragma once

#include <chrono>
#include <ctime>

namespace trevio::bench {

using Clock = std::chrono::steady_clock;

inline double usSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

inline double threadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

}  // namespace trevio::bench
