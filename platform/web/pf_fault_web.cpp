// Fault capture in a web page. A WebAssembly trap (an access out of bounds, a division by
// zero) is no signal a program can catch: the browser stops the engine and the page says
// so. What a guard still catches is an exception that escapes the guarded call, which then
// runs the installed handler as on every system.
#include <cstdlib>

#include "pf_fault_internal.h"
#include "pf_system.h"

void PfFaultStart() {}

void PfFaultShutdown() {}

void PfFaultGuard(void (*body)()) {
    if (!body || !PfFaultRunBody(body)) return;
    if (g_PfFaultHandler) g_PfFaultHandler();
    // No handler, or one that came back: the fault stays fatal.
    std::abort();
}
