/*
 * Drives the engine through SDL with nobody at the screen. Starting a screen sets a desktop size
 * override that the matching stop clears, and the benchmark path puts the same start behind a flag
 * kept for the whole process. Solid images go through the general image writer, which picks an
 * encoder by the path's ending. Sound is steered by environment variables alone, so their old
 * state has to be saved before they are changed.
 */
#include "headless.h"

#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "test_support.h"

#include <SDL_image.h>

#include <cstdlib>

bool StartHeadlessScreen(int w, int h, const char* title) {
    PfSetDesktopOverride(w, h);
    if (!PfSpritesStart() || !PfSprites3DStart()) return false;
    return PfOpenScreen(w, h, 32, title) != 0;
}

void StopHeadlessScreen() {
    PfSprites3DShutdown();
    PfSpritesShutdown();
    PfSetDesktopOverride(0, 0);
}

bool OpenBenchScreen(int w, int h) {
    // Set only on success, so a failed start is tried again. Once it is set the size is ignored:
    // asking for 640 x 480 and then 800 x 600 keeps the first screen.
    static bool open = false;
    if (open) return true;
    PfSystemStart();
    open = StartHeadlessScreen(w, h, "TESSARA BENCH");
    return open;
}

void StopEngineServices() {
    PfCloseScreen();
    PfSprites3DShutdown();
    PfSpritesShutdown();
    PfSoundShutdown();
    PfInputShutdown();
}

namespace {
// SDL2_image writes no TGA; the bytes are simple enough to lay down here.
void SaveTga(SDL_Surface* s, const std::string& path) {
    std::string bytes(18, '\0');
    bytes[2] = 2;  // uncompressed true colour
    // Sizes go low byte first: a width of 300 is stored as 44, then 1.
    bytes[12] = char(s->w & 255);
    bytes[13] = char(s->w >> 8);
    bytes[14] = char(s->h & 255);
    bytes[15] = char(s->h >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;  // 8 alpha bits, rows from the top
    for (int y = 0; y < s->h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const uint32_t p = row[x];
            // Blue, green, red, alpha: 0xFF102030 goes out as the bytes 30 20 10 FF.
            bytes += char(p & 255);
            bytes += char((p >> 8) & 255);
            bytes += char((p >> 16) & 255);
            bytes += char(p >> 24);
        }
    }
    WriteWholeFile(path, bytes);
}
}  // namespace

bool SaveImage(const std::string& path, int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] = pixel(x, y);
    // The match is case-sensitive, so "shot.PNG" gets BMP bytes, as does a path without a dot.
    const size_t dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    int rc = 0;
    if (ext == ".png") {
        rc = IMG_SavePNG(s, path.c_str());
    } else if (ext == ".jpg") {
        rc = IMG_SaveJPG(s, path.c_str(), 100);
    } else if (ext == ".tga") {
        SaveTga(s, path);
    } else {
        // Dropping the alpha channel first is what makes the BMP 24-bit.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
        rc = SDL_SaveBMP(rgb, path.c_str());
        SDL_FreeSurface(rgb);
    }
    SDL_FreeSurface(s);
    return rc == 0;
}

bool SaveSolidImage(const std::string& path, int w, int h, uint32_t argb) {
    return SaveImage(path, w, h, [argb](int, int) { return argb; });
}

int PushKeyEvent(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // The keycode stays 0, so a receiver must go by the scancode.
    e.key.keysym.scancode = code;
    return SDL_PushEvent(&e);
}

// The window the engine draws in, so that the position is read as in it.
static Uint32 DrawnWindow() {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    return w ? SDL_GetWindowID(w) : 0;
}

int PushMouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = DrawnWindow();
    e.motion.x = x;
    e.motion.y = y;
    return SDL_PushEvent(&e);
}

int PushMouseButton(int x, int y, uint8_t button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.windowID = DrawnWindow();
    e.button.x = x;
    e.button.y = y;
    return SDL_PushEvent(&e);
}

SavedAudioDriver::SavedAudioDriver() {
    const char* d = std::getenv("SDL_AUDIODRIVER");
    // Copied, because a later setenv may invalidate the pointer from getenv; an empty string
    // stands for unset.
    driver = d ? d : "";
}

SavedAudioDriver::~SavedAudioDriver() {
    if (driver.empty())
        unsetenv("SDL_AUDIODRIVER");
    else
        setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    unsetenv("SDL_DISKAUDIOFILE");
}

void UseDiskAudio(const std::string& file) {
    // The 1 overwrites a value that is already there.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
}
