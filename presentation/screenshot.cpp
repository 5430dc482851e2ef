#define FAULT_MODULE "gui"
// Screenshots touch nothing of the world: no global of it is written, so a run with and
// without them behaves the same.
#include "screenshot.h"

#include <cstdio>

#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_system.h"

std::string TakeScreenshot() {
    FAULT_MARK();
    if (!PfScreenIsOpen() || !PfMakeFolder("screenshots")) return std::string();
    const PfDateTime t = PfLocalTime();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "screenshots/%04d-%02d-%02d_%02d-%02d-%02d", static_cast<int>(t.year),
                  static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour),
                  static_cast<int>(t.minute), static_cast<int>(t.second));
    // Several in one second are numbered; an existing file is never written over.
    std::string path = std::string(stamp) + ".png";
    for (int n = 2; n < 1000; ++n) {
        const int32_t existing = PfFileOpenRead(path);
        if (existing == 0) break;
        PfFileClose(existing);
        path = std::string(stamp) + "-" + std::to_string(n) + ".png";
    }
    return PfSaveScreenPng(PfResolvePath(path)) ? path : std::string();
}

static bool g_ScreenshotAsked = false;  // written here only

void RequestScreenshot() { g_ScreenshotAsked = true; }

std::string TakeRequestedScreenshot() {
    if (!g_ScreenshotAsked) return std::string();
    g_ScreenshotAsked = false;
    return TakeScreenshot();
}
