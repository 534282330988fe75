/*
 * Asks the kernel for this process's resident memory, the present figure from /proc and the peak
 * from getrusage, each in KiB and 0 when the call fails.
 */
#include "autoplay/ProcessMemory.h"

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace zelk::autoplay {

std::int64_t residentKiB() {
    // /proc/self/statm: total and resident pages.
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) {
        return 0;
    }
    long long total = 0;
    long long resident = 0;
    const int read = std::fscanf(file, "%lld %lld", &total, &resident);
    std::fclose(file);
    if (read != 2) {
        return 0;
    }
    // With 4096-byte pages, 300 resident pages give 300 * 4 = 1200.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::int64_t peakResidentKiB() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        return 0;
    }
    return usage.ru_maxrss; // KiB on Linux
}

} // namespace zelk::autoplay
