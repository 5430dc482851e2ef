// How long the machine has been up, on Windows: the tick count goes on while the machine
// sleeps, as the engine's clock expects.
#include <windows.h>

#include "pf_uptime.h"

bool PfUptimeMilliseconds(uint64_t& milliseconds) {
    milliseconds = GetTickCount64();
    return true;
}
