#pragma once
// CPU time for the benchmarks that time themselves: CLOCK_PROCESS_CPUTIME_ID counts every
// thread of the process (the default), CLOCK_THREAD_CPUTIME_ID only the calling one. Unlike
// wall time, it leaves out the time the process waits for a core on a loaded machine.

#include <ctime>

namespace zelk::bench {

inline double cpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace zelk::bench
