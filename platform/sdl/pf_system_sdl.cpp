// Message boxes, local time, the millisecond clock and sleeping through SDL2.
#include "pf_system.h"
#include "pf_testhooks.h"
#include "pf_uptime.h"
#include "sdl/pf_sdl_internal.h"

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifdef TESSARA_KEEP_MODULES
// Sanitizer builds only: graphics and sound drivers that SDL loads keep memory until the
// process ends. Unloading them would leave the leak check with allocations from no known
// module, which no rule could tell from ours; kept loaded, their reports name the driver
// and the suppressions list can name exactly those drivers.
extern "C" int dlclose(void*) { return 0; }

// Leaks inside system libraries that no caller can avoid. Each names a library the engine
// never calls directly, or that library's own function, so no leak of ours can match.
extern "C" const char* __lsan_default_suppressions() {
    return
        // SDL's desktop integration keeps a D-Bus connection's memory after SDL_Quit.
        "leak:libdbus-1.so\n"
        // SDL_image's SVG reader keeps a small allocation when a file that starts like an
        // SVG fails to parse (any image name reaches it: decoders are chosen by content).
        "leak:IMG_LoadSizedSVG_RW\n"
        // SDL_mixer's FLAC reader makes its conversion stream in libFLAC's metadata
        // callback and loses it when a damaged file describes its stream twice.
        "leak:FLAC__stream_decoder_process_until_end_of_metadata\n";
}
#endif

namespace {

uint32_t g_ClockOffset = 0;

// Engine texts are 8-bit Latin-1; the box wants UTF-8.
std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// SDL's video drivers that show nothing on any screen.
bool IsHeadlessDriver(const char* driver) {
    return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0 ||
           SDL_strcasecmp(driver, "evdev") == 0;
}

// Headless drivers (and a machine without any display) have nobody to click OK, so a
// box there would either fail or wait forever.
bool BoxCanBeShown() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && IsHeadlessDriver(driver)) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetNumVideoDisplays() < 1) return false;
#if defined(_WIN32)
    return true;  // a Windows desktop is always there to click OK
#else
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
#endif
}

// Whether SDL_VIDEODRIVER names the driver (it may list several, separated by commas).
bool DriverAskedFor(const char* driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!asked) return false;
    const size_t length = SDL_strlen(driver);
    for (const char* at = asked; *at;) {
        const char* end = SDL_strchr(at, ',');
        const size_t n = end ? static_cast<size_t>(end - at) : SDL_strlen(at);
        if (n == length && SDL_strncasecmp(at, driver, n) == 0) return true;
        if (!end) break;
        at = end + 1;
    }
    return false;
}

}  // namespace

void PfClockSetOffsetForTest(int32_t offset) { g_ClockOffset = static_cast<uint32_t>(offset); }

bool PfSdlStartVideo() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && IsHeadlessDriver(driver) && !DriverAskedFor(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("No display could be opened");
        return false;
    }
    return true;
}

void PfSystemStart() {
#if defined(__GLIBC__)
    // The renderer allocates and frees buffers of megabytes every frame. By default the C
    // library hands such blocks back to the system at once and maps them afresh, so every
    // frame paid page faults and TLB flushes; keeping them costs no more than the peak.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS);
    // Video belongs to the screen, which also starts it when it opens; starting it
    // here gives the window events from the first pass. No display is no failure.
    PfSdlStartVideo();
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    PfRandomSeed(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count()));
}

void PfSystemShutdown() { SDL_Quit(); }

void PfMessageBox(const std::string& title, const std::string& text) {
    if (BoxCanBeShown()) {
        SDL_Window* parent = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetKeyboardFocus() : nullptr;
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, Latin1ToUtf8(title).c_str(),
                                     Latin1ToUtf8(text).c_str(), parent) == 0)
            return;
    }
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}

PfLiveHandleCounts PfLiveHandles() {
    return {PfSdlLiveImages(), PfSdlLiveSprites(), PfSdlLiveSounds(), PfSdlLiveTextures()};
}

PfDateTime PfLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm tm;
    std::memset(&tm, 0, sizeof tm);
#if defined(_WIN32)
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    return PfDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// A clock that moves only when told, for headless captures that must come out the same
// on every run whatever the machine's speed.
static bool g_ClockManual = false;
static uint32_t g_ClockManualNow = 0;

void PfClockSetManual(int32_t start) {
    g_ClockManual = true;
    g_ClockManualNow = static_cast<uint32_t>(start);
}

void PfClockAdvanceManual(int32_t milliseconds) { g_ClockManualNow += static_cast<uint32_t>(milliseconds); }

void PfClockSetReal() { g_ClockManual = false; }

void PfClockSetManualUptime(uint64_t uptimeMs) { PfClockSetManual(static_cast<int32_t>(PfClockFromUptime(uptimeMs))); }

// Milliseconds since the machine started, counting time spent suspended. Timers in fresh
// records hold 0, and several rules count on that 0 lying far in the past (a sound starts
// at once, the first life tick and rate check come in the first frame), so the clock
// cannot count from the program's own start.
static uint64_t MillisecondsSinceBoot() {
    uint64_t uptime = 0;
    return PfUptimeMilliseconds(uptime) ? uptime : SDL_GetTicks64();
}

// What is taken off the uptime, fixed at the first reading, so that the clock starts
// where PfClockFromUptime says and then runs on without a jump for the whole run.
static bool g_ClockBaseSet = false;
static uint64_t g_ClockBase = 0;

int32_t PfClock() {
    // Unsigned arithmetic wraps by definition; the conversion back is modular in C++20.
    if (g_ClockManual) return static_cast<int32_t>(g_ClockManualNow + g_ClockOffset);
    const uint64_t uptime = MillisecondsSinceBoot();
    if (!g_ClockBaseSet) {
        g_ClockBase = uptime - PfClockFromUptime(uptime);
        g_ClockBaseSet = true;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(uptime - g_ClockBase) + g_ClockOffset);
}

void PfSleep(int32_t milliseconds) {
    if (g_ClockManual) return;
    if (milliseconds > 0) SDL_Delay(static_cast<Uint32>(milliseconds));
}
