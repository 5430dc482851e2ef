// Message boxes, date and time, the millisecond clock, sleep, random numbers and
// fault capture.
#pragma once
#include <cstdint>
#include <string>

void PfSystemStart();
void PfSystemShutdown();
// A box with a title, a text and OK, waiting until confirmed. Where no box can be
// shown (no display) the title and text go to standard error and the call returns.
void PfMessageBox(const std::string& title, const std::string& text);

// What the platform has to tell an author (a file it refused, and why) goes to the sink
// the engine installs, or to standard error before there is one.
void PfSetWarningSink(void (*sink)(const std::string& message));
void PfWarn(const std::string& message);

// How many handles of each kind are alive (textures: the pixel uploads sprites share),
// so that a long run can show that nothing piles up.
struct PfLiveHandleCounts {
    int32_t images, sprites, sounds, textures;
};
PfLiveHandleCounts PfLiveHandles();

struct PfDateTime {
    int32_t year, month, day, hour, minute, second;
};
PfDateTime PfLocalTime();

// Milliseconds since system start in a signed 32-bit number that wraps. Use the helpers
// below for arithmetic and comparisons so nothing overflows across the wrap. On a machine
// up for more than 12.4 days the count starts where PfClockFromUptime puts it, and runs
// on from there.
int32_t PfClock();
// The clock's reading at the start of a run on a machine up `uptimeMs` milliseconds:
// the uptime itself below 2^30 ms, else a value from 2^29 to 2^30 - 1.
uint32_t PfClockFromUptime(uint64_t uptimeMs);
inline int32_t ClockAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
// a is later than b (a > b) on the wrapping clock.
inline bool ClockLater(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) > 0;
}
void PfSleep(int32_t milliseconds);

// Uniform integer from 0 to max, both included; a negative max gives a value in max..-1.
void PfRandomSeed(uint64_t seed);
int32_t PfRandom(int32_t max);

// Fault capture. Access violations, division by zero, illegal instructions, bus errors
// and exceptions that escape a guarded call reach the installed handler, which does
// not return. The module and line are those of the last FAULT_MARK passed.
using PfFaultHandler = void (*)();
void PfFaultInstall(PfFaultHandler handler);
void PfFaultStart();
void PfFaultShutdown();
std::string PfFaultDescription();
std::string PfFaultModule();
int32_t PfFaultLine();
// Runs body; a fault inside it goes to the installed handler (in normal context, not
// inside a signal handler).
void PfFaultGuard(void (*body)());

struct PfFaultMarkRecord {
    const char* module;
    int32_t line;
};
extern volatile PfFaultMarkRecord g_PfFaultMark;
// Every engine source file defines FAULT_MODULE before including anything, e.g.
// #define FAULT_MODULE "SGFXCORE", and marks its procedures with FAULT_MARK().
#define FAULT_MARK()                         \
    do {                                     \
        g_PfFaultMark.module = FAULT_MODULE; \
        g_PfFaultMark.line = __LINE__;       \
    } while (0)
