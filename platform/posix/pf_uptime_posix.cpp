// How long the machine has been up, on POSIX.
#include <time.h>

#include "pf_uptime.h"

bool PfUptimeMilliseconds(uint64_t& milliseconds) {
#ifdef CLOCK_BOOTTIME
    const clockid_t since_boot = CLOCK_BOOTTIME;
#else
    const clockid_t since_boot = CLOCK_MONOTONIC;  // since boot too, less any time asleep
#endif
    struct timespec ts;
    if (clock_gettime(since_boot, &ts) != 0) return false;
    milliseconds = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return true;
}
