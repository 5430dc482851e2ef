// Helpers for the programs that run on the real SDL backend (tests and benchmarks): a
// headless screen, image files written through SDL2_image, key events pushed into SDL's
// queue and the sound sent to the disk audio driver's file. No test framework in here:
// the benchmarks use these too.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

// Starts the sprite services and opens a w x h screen, the desktop taken to be that size;
// true when all of it came up.
bool StartHeadlessScreen(int w, int h, const char* title = "TESSARA TEST");
// Ends the sprite services and gives the real desktop size back. The window stays: the
// next screen opened in the process takes its place.
void StopHeadlessScreen();
// StartHeadlessScreen for a benchmark program: the system service too, and only once per
// process, however many benchmarks ask.
bool OpenBenchScreen(int w, int h);

// Ends what the engine's start-up opened: the screen, the sprite, sound and input services.
void StopEngineServices();

// Writes a w x h image whose pixels are given as 0xAARRGGBB, in the format the path ends
// with: ".png", ".jpg" (quality 100), ".tga" (32-bit, rows from the top), else a 24-bit BMP.
bool SaveImage(const std::string& path, int w, int h, const std::function<uint32_t(int, int)>& pixel);
bool SaveSolidImage(const std::string& path, int w, int h, uint32_t argb);

// Pushes a key going down or up into SDL's event queue; SDL_PushEvent's result.
int PushKeyEvent(SDL_Scancode code, bool down);
// Pushes the mouse moving to (x, y) in window pixels, or a button (SDL_BUTTON_LEFT ...)
// going down or up there.
int PushMouseMotion(int x, int y);
int PushMouseButton(int x, int y, uint8_t button, bool down);

// SDL_AUDIODRIVER as it was when this was made; given back, and SDL_DISKAUDIOFILE dropped,
// when this goes. In between a test may point the sound anywhere.
struct SavedAudioDriver {
    SavedAudioDriver();
    ~SavedAudioDriver();
    SavedAudioDriver(const SavedAudioDriver&) = delete;
    SavedAudioDriver& operator=(const SavedAudioDriver&) = delete;
    std::string driver;
};
// From the next start of the sound service on, the mixed sound goes to `file` (16-bit
// samples, as the mixer makes them) through SDL's disk audio driver.
void UseDiskAudio(const std::string& file);
