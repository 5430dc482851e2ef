// The recording double of the platform layer: graphics, 2D drawing, sound, input and
// system services without SDL, for logic tests that need no screen. It keeps the state
// a real device would have, appends every call to g_PfCalls and lets the test script
// the clock, the keys, the mouse, the joystick and the desktop.
//
// Handles: images, sprites and sounds share one counter starting at 1, so a handle of
// one kind is never valid as another kind (an image handle passed to PfSpriteDraw draws
// nothing). Released records stay inspectable with valid == false.
//
// Recorded calls (op: fields). Colours are in rgb as PfRgb(r, g, b) of the raw values.
//   SystemStart, SystemShutdown, MessageBox: text = title + "\n" + text, Sleep: a = ms
//   SpritesStart, Sprites3DStart, SpritesShutdown, Sprites3DShutdown
//   SetDesktopOverride: a = width, b = height
//   OpenScreen: a = width, b = height, c = depth, e = result, text = title; CloseScreen
//   BeginScene, EndScene, Clear: a = r, b = g, c = b, rgb; Flip: a = sync
//   ImageLoad: a = new handle (0 on failure), text = path as given
//   ImageFromScreen: a = x, b = y, c = width, d = height, e = new handle (0 on failure)
//   ImageFree: a; ImageSetTransparent: a = image, rgb
//   SpriteCreate: a = image, b = new sprite (0 on failure); SpriteFree: a
//   SpriteZoom: a = sprite, b = width, c = height; SpriteTurn: a = sprite, f = degrees
//   SpriteCorners: a = sprite (the corners are in the sprite's state)
//   SpriteDraw: a = sprite, b = x, c = y, d = opacity & 255, e = the sprite's image
//   Blend: a = source, b = destination (recorded even when out of range and ignored)
//   Filtering: a = value as given
//   2DBegin, 2DEnd, TextTransparent: a; Text: a = x, b = y, rgb, text
//   Box: a = x, b = y, c = width, d = height, rgb, e = filled; Pixel: a = x, b = y, rgb
//   SoundStart, SoundShutdown, SoundLoad: a = new handle (0 on failure), text = path
//   SoundFree: a; SoundPlay: a = sound, b = loop; SoundStop: a; SoundVolume: a, b = as given
//   KeyboardStart, MouseStart, JoystickStart: a = result, InputShutdown,
//   KeyboardRead, MouseRead, JoystickRead
// Operations on a handle that is not valid do nothing and record nothing, as they have
// no effect on the real devices either. Shutting a service down releases what it holds:
// PfSpritesShutdown every image, PfSprites3DShutdown every sprite, PfSoundShutdown every
// sound; PfCloseScreen keeps them. Pure queries (validity, sizes, the clock, the
// input tests, the desktop query, the local time) are not recorded.
//
// Images: PfImageLoad takes the file through PfResolvePath and reads only its header.
//   PNG (signature and IHDR)      -> the IHDR width and height
//   BMP ("BM")                    -> width and |height| of the info header
//   TGA (".tga" name, known type) -> width and height of the header
//   JPEG (FF D8 FF), TIFF         -> 1 x 1 (their size is not read)
//   missing, empty, a folder, a zero or negative size, anything else -> 0
// PfImageFromScreen works with or without an open screen. The double has no pixels:
// PfReadPixels and PfSaveScreenPng return false. PfTextLineHeight is 16.
//
// Sound: PfSoundLoad succeeds for an existing non-empty file, started or not. A played
// sound stays playing until stopped (the double has no time inside a sound).
//
// Input: scripted keys, focus, mouse and joystick take effect at the next PfKeyboardRead,
// PfMouseRead and PfJoystickRead, the way a real device is sampled. The mouse is kept
// inside the screen while one is open. PfQuitRequested answers the script at once.
//
// Clock: starts at 0 and moves only by PfSleep, the Set/Advance calls below and, when
// set, a fixed time per synchronised flip.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pf_system.h"

struct PfCall {
    std::string op;
    int32_t a = 0, b = 0, c = 0, d = 0, e = 0;
    int32_t rgb = 0;
    float f = 0.0f;
    std::string text;
};
extern std::vector<PfCall> g_PfCalls;

// The colour as recorded: r * 65536 + g * 256 + b (0xRRGGBB for channels in 0..255).
inline int32_t PfRgb(int32_t r, int32_t g, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(r) * 65536u + static_cast<uint32_t>(g) * 256u +
                                static_cast<uint32_t>(b));
}

// Forgets every call, handle and scripted value: clock 0, no keys, focus on, mouse at
// (0, 0), no joystick, no quit, screen closed and opening, desktop 1024 x 768 x 32,
// local time 2024-03-05 07:08:09, no time per flip. Also clears g_PfKeyboard.
void PfDoubleReset();

// Calls with the given op, in order, and their number.
std::vector<PfCall> PfDoubleCalls(const std::string& op);
size_t PfDoubleCount(const std::string& op);

// Scripting.
void PfDoubleSetClock(int32_t ms);
void PfDoubleAdvanceClock(int32_t ms);
// Each PfFlip with sync nonzero advances the clock by ms (0: flips take no time).
void PfDoubleSetFlipTime(int32_t ms);
void PfDoubleSetLocalTime(const PfDateTime& time);
void PfDoubleSetKey(int32_t scanCode, bool down);  // scan codes outside 0..255 are ignored
void PfDoubleSetFocus(bool focused);
void PfDoubleSetMouse(int32_t x, int32_t y);
// Button 1 to 7 held or not; wheel steps taken before the next PfMouseRead.
void PfDoubleSetMouseButton(int32_t button, bool down);
void PfDoubleAddMouseWheel(int32_t steps);
// Axes are reported as given, limited to -1..+1; buttons lists the held button numbers.
// Without a joystick PfJoystickStart returns 0 and reads give 0 axes and no buttons.
void PfDoubleSetJoystick(bool present, int32_t axisX, int32_t axisY, const std::vector<int32_t>& buttons = {});
void PfDoubleSetQuit(bool quit);
void PfDoubleSetScreenOpenFails(bool fails);
void PfDoubleSetDesktop(int32_t width, int32_t height, int32_t depth);

// Inspection. A handle that never existed gives a record with valid == false and zeros.
struct PfDoubleImage {
    bool valid = false;
    int32_t width = 0, height = 0;
    int32_t transparent = -1;  // PfRgb of the transparent colour, -1 when none is set
    std::string path;          // as passed to PfImageLoad; "" for a screen copy
};
struct PfDoubleSprite {
    bool valid = false;
    int32_t image = 0;
    int32_t width = 0, height = 0;  // the zoomed size (the image size until zoomed)
    float angle = 0.0f;             // accumulated degrees
    // Relative to the drawing position: top-left, top-right, bottom-right, bottom-left,
    // as x, y pairs.
    float corners[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int32_t transparent = -1;  // the image's transparent colour when the sprite was made
};
struct PfDoubleSound {
    bool valid = false, playing = false, looped = false;
    int32_t volume = 100;
    std::string path;
};
struct PfDoubleScreen {
    bool open = false;
    int32_t width = 0, height = 0, depth = 0;
    std::string title;
    bool inScene = false, in2D = false;
    int32_t blendSource = 5, blendDestination = 6;
    int32_t filtering = 0;  // 0 nearest, 1 bilinear
    int32_t textTransparent = 0;
    bool pictureKept = true;  // as PfSetPictureKept last set it; kept when the screen opens
};
PfDoubleImage PfDoubleImageState(int32_t image);
PfDoubleSprite PfDoubleSpriteState(int32_t sprite);
PfDoubleSound PfDoubleSoundState(int32_t sound);
PfDoubleScreen PfDoubleScreenState();
// Handles currently valid, to find leaks.
int32_t PfDoubleLiveImages();
int32_t PfDoubleLiveSprites();
int32_t PfDoubleLiveSounds();
