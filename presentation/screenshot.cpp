#define FAULT_MODULE "gui"
// Screenshots touch nothing of the world: no global of it is written, so a run with and
// without them behaves the same.
#include "screenshot.h"

#include <cstdio>

#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_system.h"

namespace {

// The screen as a PNG in `folder`, made if missing; the file written, "" on failure.
std::string ShotInto(const std::string& folder) {
    if (!PfMakeFolder(folder)) return std::string();
    const PfDateTime t = PfLocalTime();
    char name[64];
    std::snprintf(name, sizeof name, "/%04d-%02d-%02d_%02d-%02d-%02d", static_cast<int>(t.year),
                  static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour),
                  static_cast<int>(t.minute), static_cast<int>(t.second));
    const std::string stamp = folder + name;
    // Several in one second are numbered; an existing file is never written over.
    std::string path = stamp + ".png";
    for (int n = 2;; ++n) {
        const int32_t existing = PfFileOpenRead(path);
        if (existing == 0) break;
        PfFileClose(existing);
        if (n == 1000) return std::string();  // every name of this second is taken
        path = stamp + "-" + std::to_string(n) + ".png";
    }
    return PfSaveScreenPng(PfResolvePath(path)) ? path : std::string();
}

}  // namespace

std::string TakeScreenshot() {
    FAULT_MARK();
    if (!PfScreenIsOpen()) return std::string();
    std::string path = ShotInto("screenshots");
    // An installed world is read-only: its shots go to the user's pictures instead.
    if (path.empty()) {
        const std::string pictures = PfPicturesFolder();
        if (!pictures.empty()) path = ShotInto(pictures);
    }
    return path;
}

static bool g_ScreenshotAsked = false;  // written here only

void RequestScreenshot() { g_ScreenshotAsked = true; }

std::string TakeRequestedScreenshot() {
    if (!g_ScreenshotAsked) return std::string();
    g_ScreenshotAsked = false;
    return TakeScreenshot();
}
