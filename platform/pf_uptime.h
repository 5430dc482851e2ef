// How long the machine has been up, which each system reads its own way. Private to the
// platform layer.
#pragma once
#include <cstdint>

// Milliseconds since the machine started, counting time spent suspended where the system
// can; false when it cannot be read.
bool PfUptimeMilliseconds(uint64_t& milliseconds);
