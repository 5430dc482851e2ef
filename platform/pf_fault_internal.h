// What the fault capture of every system shares: the record of the last fault and the
// installed handler. The record is filled inside a signal or exception handler, so it is
// plain arrays written without allocation. Private to the platform layer.
#pragma once
#include <cstdint>

#include "pf_system.h"

extern PfFaultHandler g_PfFaultHandler;
// "KIND at address 0x...", with the module and line of the last mark.
void PfFaultRecordAt(const char* kind, uintptr_t address);
// Runs BODY inside a guard. An exception that escapes it is recorded ("UNHANDLED
// EXCEPTION: what" or "UNKNOWN EXCEPTION") and true is returned: the guard then runs the
// handler as for a hardware fault.
bool PfFaultRunBody(void (*body)());
