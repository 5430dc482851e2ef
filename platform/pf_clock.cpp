// Where the millisecond clock starts on a machine that has been up for a long time.
#include "pf_system.h"

// Timers in fresh records hold 0 (and the rate check starts at 1000), and every rule
// that reads them counts on that lying in the past: a sound starts at once, the first
// life tick and the first rate check come in the first frame. On the wrapping 32-bit
// clock, 0 is in the past only while the clock is positive, which it stops being after
// 24.9 days of uptime, and then for 24.9 days out of every 49.7. A machine that has
// been up longer therefore starts the clock as one up for between 6.2 and 12.4 days
// would: the same remainder of the uptime, far enough from both ends that a run of
// 12 days passes before the clock could turn negative. Below 12.4 days of uptime the
// clock is the uptime itself.
uint32_t PfClockFromUptime(uint64_t uptimeMs) {
    constexpr uint64_t kHalf = uint64_t{1} << 29;  // 6.2 days
    if (uptimeMs < 2 * kHalf) return static_cast<uint32_t>(uptimeMs);
    return static_cast<uint32_t>(kHalf + uptimeMs % kHalf);
}
