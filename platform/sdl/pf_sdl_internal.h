// What the parts of the SDL backend share and nothing above the platform sees: the screen
// (window and renderer, which draw into a back-buffer texture, or straight into the window
// while the picture need not be kept), the hand-over between the graphics part and the 2D
// part, which batches its own quads, and the map between SDL's key names and the engine's
// scan codes.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <cstdio>

// Null while no screen is open.
SDL_Renderer* PfSdlRenderer();
SDL_Window* PfSdlWindow();
// Size of the back buffer; 0 while no screen is open.
int32_t PfSdlScreenWidth();
int32_t PfSdlScreenHeight();

// The 2D part keeps its text and boxes in a batch until something else draws or reads
// the back buffer. When it first draws it hands the screen two operations: drawing out
// its batch, which every other operation on the back buffer runs first so the order of
// drawing is kept, and letting go of its textures and font before the renderer goes
// away. The graphics part (screen, images, sprites) runs them through PfSdlFlush2D and
// PfSdlRelease2D, so it never calls up into the 2D part; until the 2D part has drawn, both
// do nothing.
void PfSdlSet2DHandlers(void (*flush)(), void (*release)());
void PfSdlFlush2D();
void PfSdlRelease2D();

// Queries for tests: the texture a sprite draws with (null when none), and how many
// decoded pixel blocks and textures are alive.
SDL_Texture* PfSdlSpriteTexture(int32_t sprite);
int32_t PfSdlLivePixelBlocks();
int32_t PfSdlLiveTextures();
int32_t PfSdlLiveImages();
int32_t PfSdlLiveSprites();
int32_t PfSdlLiveSounds();

// Starts SDL's video (one more reference, as SDL_InitSubSystem counts them). SDL falls
// back on its headless drivers when no display answers; those are taken only when they
// were asked for by name, since a program started on a desktop would otherwise run on
// with no window at all. False, with video not started, when there is no display.
bool PfSdlStartVideo();

// Map between SDL scancodes and DirectInput scan codes (0 where none).
int32_t PfScanCodeFromSdl(int32_t sdlScancode);
int32_t PfSdlFromScanCode(int32_t scanCode);

// SDL's stream over an open file, which closes the file with it. SDL's own SDL_RWFromFP is
// missing from its Windows builds, where a C runtime's FILE may not cross into its DLL; the
// reads here stay on this side. Null when it cannot be made, and the file then stays open.
SDL_RWops* PfSdlStreamFromFile(std::FILE* file);
