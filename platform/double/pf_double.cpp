// The recording double: every platform service the engine draws, plays and reads with,
// kept as plain tables so logic tests can script the inputs and inspect the outputs.
#include "pf_double.h"
#include "pf_testhooks.h"

#include "pf_draw2d.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_image_header.h"
#include "pf_input.h"
#include "pf_keystate.h"
#include "pf_sound.h"
#include "pf_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

// The log of service calls, in the order they were made. Record appends to it, and callers that
// also need text, a colour or a float fill them in on back() straight afterwards, so nothing may
// be recorded in between. What the calls leave behind is kept separately in g_Double; a test can
// check either the calls or the resulting state.
std::vector<PfCall> g_PfCalls;

namespace {

const PfDateTime kDefaultTime = {2024, 3, 5, 7, 8, 9};

// Everything a test can script and everything the services change, held in one value so that
// PfDoubleReset can restore it with a single assignment. Scripted device values and sampled ones
// are separate fields: a change by a test reaches the engine only at the next read of that device.
struct DoubleState {
    // Images, sprites and sounds draw from this one counter. It starts at 1 because 0 is what a
    // failed load or create returns.
    int32_t nextHandle = 1;
    // Freed entries stay in their table with valid set to false, so a test can still inspect them
    // afterwards.
    std::map<int32_t, PfDoubleImage> images;
    std::map<int32_t, PfDoubleSprite> sprites;
    std::map<int32_t, PfDoubleSound> sounds;
    PfDoubleScreen screen;

    int32_t clock = 0;
    // Milliseconds that a synchronised flip adds to the clock; 0 leaves time standing still.
    int32_t flipTime = 0;
    PfDateTime localTime = kDefaultTime;
    int32_t desktopWidth = 1024, desktopHeight = 768, desktopDepth = 32;
    // While set, the override sizes replace the desktop's width and height, but not its depth.
    bool desktopOverridden = false;
    int32_t overrideWidth = 0, overrideHeight = 0;
    bool screenOpenFails = false;
    bool quit = false;

    // Scripted devices, and what the last read of each device sampled.
    uint8_t keys[256] = {};
    bool focused = true;
    int32_t mouseX = 0, mouseY = 0;
    int32_t sampledMouseX = 0, sampledMouseY = 0;
    // Indexed by button number, 1 to 7; entry 0 is not used.
    bool mouseButtons[8] = {};
    bool sampledMouseButtons[8] = {};
    // Steps add up in wheel until PfMouseRead moves the sum to sampledWheel.
    int32_t wheel = 0, sampledWheel = 0;
    bool joystickPresent = false;
    int32_t joyX = 0, joyY = 0;
    std::vector<int32_t> joyButtons;
    int32_t sampledJoyX = 0, sampledJoyY = 0;
    std::vector<int32_t> sampledJoyButtons;
};

DoubleState g_Double;

void Record(const std::string& op, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0, int32_t e = 0) {
    PfCall call;
    call.op = op;
    call.a = a;
    call.b = b;
    call.c = c;
    call.d = d;
    call.e = e;
    g_PfCalls.push_back(std::move(call));
}

// The colour and text go onto the entry that Record has just appended.
void RecordColour(const std::string& op, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t rgb,
                  const std::string& text = std::string()) {
    Record(op, a, b, c, d, e);
    g_PfCalls.back().rgb = rgb;
    g_PfCalls.back().text = text;
}

// After INT32_MAX the count goes back to 1, which avoids signed overflow and keeps 0 and negative
// numbers from being handed out.
int32_t NewHandle() {
    int32_t h = g_Double.nextHandle;
    g_Double.nextHandle = (h == INT32_MAX) ? 1 : h + 1;
    return h;
}

// Gives null for an unknown handle, a freed one, and 0. The pointer goes straight into the map, so
// writes through it change the stored state; a std::map keeps it valid while other entries are
// added.
PfDoubleImage* LiveImage(int32_t image) {
    auto it = g_Double.images.find(image);
    return (it != g_Double.images.end() && it->second.valid) ? &it->second : nullptr;
}
PfDoubleSprite* LiveSprite(int32_t sprite) {
    auto it = g_Double.sprites.find(sprite);
    return (it != g_Double.sprites.end() && it->second.valid) ? &it->second : nullptr;
}
PfDoubleSound* LiveSound(int32_t sound) {
    auto it = g_Double.sounds.find(sound);
    return (it != g_Double.sounds.end() && it->second.valid) ? &it->second : nullptr;
}

template <typename Table>
int32_t CountLive(const Table& table) {
    int32_t n = 0;
    for (const auto& entry : table) n += entry.second.valid ? 1 : 0;
    return n;
}

// Marks entries as released instead of erasing them, so their last state stays readable while
// CountLive drops to 0.
template <typename Table>
void ReleaseAll(Table& table) {
    for (auto& entry : table) entry.second.valid = false;
}

// Corners are x, y pairs clockwise from the top left, relative to the sprite itself. A 32 by 16
// sprite gives (0,0), (32,0), (32,16), (0,16).
void UprightCorners(PfDoubleSprite& s) {
    float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    float c[8] = {0, 0, w, 0, w, h, 0, h};
    std::memcpy(s.corners, c, sizeof c);
}

// ---- Image headers ---------------------------------------------------------------

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
    // Only s is folded to lower case, so tail must be given in lower case: "A.TGA" matches ".tga".
    // The size test keeps the index below from wrapping around on short names.
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = s[s.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

// The size an image file would decode to, read from its header only; false when the
// file would not load. A JPEG or TIFF whose size cannot be found is taken as 1 by 1.
bool ImageFileSize(const std::string& path, int32_t* width, int32_t* height) {
    FILE* f = PfOpenRegularFile(path);
    if (!f) return false;
    // The file name is used as a hint because TGA files have no signature at their start to
    // recognise them by.
    PfImageHeader h = PfReadImageHeader(f, EndsWithNoCase(path, ".tga"));
    std::fclose(f);
    if ((h.kind == PfImageKind::Jpeg || h.kind == PfImageKind::Tiff) && (h.width <= 0 || h.height <= 0))
        h.width = h.height = 1;
    // The range is tested before the casts to int32, which could otherwise change the value. On
    // failure the two outputs are left untouched.
    if (h.kind == PfImageKind::Unknown || h.width <= 0 || h.height <= 0 || h.width > INT32_MAX || h.height > INT32_MAX)
        return false;
    *width = static_cast<int32_t>(h.width);
    *height = static_cast<int32_t>(h.height);
    return true;
}

}  // namespace

// ---- Test API --------------------------------------------------------------------

void PfDoubleReset() {
    g_PfCalls.clear();
    // Handles start again from 1 and all tables are emptied, so handles from before the reset are
    // no longer known. The present hook is stored outside g_Double and stays installed.
    g_Double = DoubleState();
    // The sampled keys and the focus live in g_PfKeyboard, which the assignment above does not
    // reach.
    PfKeyboardReset();
}

// Returns copies in call order, which stay usable after the log grows or is cleared.
std::vector<PfCall> PfDoubleCalls(const std::string& op) {
    std::vector<PfCall> out;
    for (const PfCall& c : g_PfCalls)
        if (c.op == op) out.push_back(c);
    return out;
}

size_t PfDoubleCount(const std::string& op) {
    return static_cast<size_t>(
        std::count_if(g_PfCalls.begin(), g_PfCalls.end(), [&](const PfCall& c) { return c.op == op; }));
}

void PfDoubleSetClock(int32_t ms) { g_Double.clock = ms; }
void PfDoubleAdvanceClock(int32_t ms) { g_Double.clock = ClockAdd(g_Double.clock, ms); }
// A negative time becomes 0, so a flip cannot be scripted to turn the clock back.
void PfDoubleSetFlipTime(int32_t ms) { g_Double.flipTime = std::max(ms, 0); }
void PfDoubleSetLocalTime(const PfDateTime& time) { g_Double.localTime = time; }

void PfDoubleSetKey(int32_t scanCode, bool down) {
    // The table has 256 entries; codes outside 0 to 255 are ignored.
    if (scanCode < 0 || scanCode > 255) return;
    g_Double.keys[scanCode] = down ? 1 : 0;
}
void PfDoubleSetFocus(bool focused) { g_Double.focused = focused; }
void PfDoubleSetMouse(int32_t x, int32_t y) {
    g_Double.mouseX = x;
    g_Double.mouseY = y;
}
void PfDoubleSetMouseButton(int32_t button, bool down) {
    if (button >= 1 && button < 8) g_Double.mouseButtons[button] = down;
}
// Steps accumulate: 2 and then -1 before a read are sampled as 1.
void PfDoubleAddMouseWheel(int32_t steps) { g_Double.wheel += steps; }
void PfDoubleSetJoystick(bool present, int32_t axisX, int32_t axisY, const std::vector<int32_t>& buttons) {
    g_Double.joystickPresent = present;
    // An axis is reduced to a direction: 500 becomes 1, -20 becomes -1, and 0 stays 0.
    g_Double.joyX = std::clamp(axisX, -1, 1);
    g_Double.joyY = std::clamp(axisY, -1, 1);
    g_Double.joyButtons = buttons;
}
void PfDoubleSetQuit(bool quit) { g_Double.quit = quit; }
void PfDoubleSetScreenOpenFails(bool fails) { g_Double.screenOpenFails = fails; }
void PfDoubleSetDesktop(int32_t width, int32_t height, int32_t depth) {
    g_Double.desktopWidth = width;
    g_Double.desktopHeight = height;
    g_Double.desktopDepth = depth;
}

// Returns a copy. A freed image still reports its size and path with valid false, whereas an
// unknown handle gives a default-built one.
PfDoubleImage PfDoubleImageState(int32_t image) {
    auto it = g_Double.images.find(image);
    return it != g_Double.images.end() ? it->second : PfDoubleImage();
}
PfDoubleSprite PfDoubleSpriteState(int32_t sprite) {
    auto it = g_Double.sprites.find(sprite);
    return it != g_Double.sprites.end() ? it->second : PfDoubleSprite();
}
PfDoubleSound PfDoubleSoundState(int32_t sound) {
    auto it = g_Double.sounds.find(sound);
    if (it != g_Double.sounds.end()) return it->second;
    // The volume is set explicitly, so an unknown handle reads as 0 whatever a new PfDoubleSound
    // starts with.
    PfDoubleSound none;
    none.volume = 0;
    return none;
}
PfDoubleScreen PfDoubleScreenState() { return g_Double.screen; }
int32_t PfDoubleLiveImages() { return CountLive(g_Double.images); }
int32_t PfDoubleLiveSprites() { return CountLive(g_Double.sprites); }
int32_t PfDoubleLiveSounds() { return CountLive(g_Double.sounds); }
// The first three counts come from the tables; no table stands behind the fourth, so it is 0.
PfLiveHandleCounts PfLiveHandles() { return {PfDoubleLiveImages(), PfDoubleLiveSprites(), PfDoubleLiveSounds(), 0}; }

// ---- System ----------------------------------------------------------------------

void PfSystemStart() { Record("SystemStart"); }
void PfSystemShutdown() { Record("SystemShutdown"); }

void PfMessageBox(const std::string& title, const std::string& text) {
    Record("MessageBox");
    // The title and the text share one field, parted by a line break, so a test should compare
    // against both together.
    g_PfCalls.back().text = title + "\n" + text;
}

// The time stands still until a test sets another, which keeps results that depend on the date
// repeatable.
PfDateTime PfLocalTime() { return g_Double.localTime; }
int32_t PfClock() { return g_Double.clock; }

// Returns at once and moves the scripted clock instead of waiting. Zero and negative times are
// logged but leave the clock alone.
void PfSleep(int32_t milliseconds) {
    Record("Sleep", milliseconds);
    if (milliseconds > 0) g_Double.clock = ClockAdd(g_Double.clock, milliseconds);
}

// ---- Screen and 3D sprites -------------------------------------------------------

int32_t PfSpritesStart() {
    Record("SpritesStart");
    return 1;
}
int32_t PfSprites3DStart() {
    Record("Sprites3DStart");
    return 1;
}
// Shutting a service down releases what it still holds, as the real one does.
void PfSpritesShutdown() {
    Record("SpritesShutdown");
    // Sprites keep their own entries and stay valid, but PfSpriteDraw ignores them once their
    // image is gone.
    ReleaseAll(g_Double.images);
}
void PfSprites3DShutdown() {
    Record("Sprites3DShutdown");
    ReleaseAll(g_Double.sprites);
}

void PfDesktopQuery(int32_t* width, int32_t* height, int32_t* depth) {
    // Each output may be null when the caller does not need it.
    if (width) *width = g_Double.desktopOverridden ? g_Double.overrideWidth : g_Double.desktopWidth;
    if (height) *height = g_Double.desktopOverridden ? g_Double.overrideHeight : g_Double.desktopHeight;
    if (depth) *depth = g_Double.desktopDepth;
}

// A size that is not positive removes the override.
void PfSetDesktopOverride(int32_t width, int32_t height) {
    Record("SetDesktopOverride", width, height);
    // Both sides must be positive, so 800 by 0 also ends the override. The stored sizes are then
    // ignored, because PfDesktopQuery looks at the flag first.
    g_Double.desktopOverridden = width > 0 && height > 0;
    g_Double.overrideWidth = width;
    g_Double.overrideHeight = height;
}

// The double has no windows: a window reports its size as the desktop, as an override.
void PfSetWindowMode(int32_t width, int32_t height) {
    Record("SetWindowMode", width, height);
    g_Double.desktopOverridden = width > 0 && height > 0;
    g_Double.overrideWidth = width;
    g_Double.overrideHeight = height;
}

int32_t PfOpenScreen(int32_t width, int32_t height, int32_t depth, const std::string& title) {
    // A scripted failure is still logged, with 0 as its last number, and leaves the state of an
    // earlier screen as it was.
    int32_t ok = g_Double.screenOpenFails ? 0 : 1;
    Record("OpenScreen", width, height, depth, 0, ok);
    g_PfCalls.back().text = title;
    if (ok) {
        PfDoubleScreen& s = g_Double.screen;
        s.open = true;
        s.width = width;
        s.height = height;
        s.depth = depth;
        s.title = title;
        // Opening a screen turns this back on, so a PfSetPictureKept(0) from before does not carry
        // over.
        s.pictureKept = true;
    }
    return ok;
}

void PfCloseScreen() {
    Record("CloseScreen");
    // The size, depth and title remain readable after closing; just the flags are cleared.
    g_Double.screen.open = false;
    g_Double.screen.inScene = false;
    g_Double.screen.in2D = false;
}

int32_t PfScreenIsOpen() { return g_Double.screen.open ? 1 : 0; }

void PfBeginScene() {
    Record("BeginScene");
    g_Double.screen.inScene = true;
    // Every scene begins with blend factors 5 and 6, so a PfSetBlend made in one scene does not
    // last into the next.
    g_Double.screen.blendSource = 5;
    g_Double.screen.blendDestination = 6;
}
void PfEndScene() {
    Record("EndScene");
    g_Double.screen.inScene = false;
}

void PfClear(int32_t r, int32_t g, int32_t b) { RecordColour("Clear", r, g, b, 0, 0, PfRgb(r, g, b)); }

void PfSetPictureKept(int32_t kept) {
    // Without an open screen the request is dropped. It is not logged either way, so tests have to
    // look at the screen state.
    if (g_Double.screen.open) g_Double.screen.pictureKept = kept != 0;
}

static void (*g_DoublePresentHook)() = nullptr;
void PfSetPresentHook(void (*hook)()) { g_DoublePresentHook = hook; }

void PfFlip(int32_t sync) {
    // The hook runs before the flip is recorded, so whatever it draws appears ahead of "Flip" in
    // the log.
    if (g_DoublePresentHook) g_DoublePresentHook();
    Record("Flip", sync);
    // With a flip time of 16 and the clock at 100, a synchronised flip moves it to 116; one with
    // sync 0 leaves it at 100.
    if (sync) g_Double.clock = ClockAdd(g_Double.clock, g_Double.flipTime);
}

int32_t PfLargestImageSide() { return 16384; }

// Takes the size from the file's header without decoding any pixels. A failed load is logged too,
// with handle 0. The state and the log keep the path as the caller wrote it, not as it was
// resolved.
int32_t PfImageLoad(const std::string& path) {
    int32_t width = 0, height = 0, handle = 0;
    if (ImageFileSize(PfResolvePath(path), &width, &height)) {
        handle = NewHandle();
        PfDoubleImage& img = g_Double.images[handle];
        img.valid = true;
        img.width = width;
        img.height = height;
        img.path = path;
    }
    Record("ImageLoad", handle);
    g_PfCalls.back().text = path;
    return handle;
}

int32_t PfImageValid(int32_t image) { return LiveImage(image) ? 1 : 0; }

void PfImageFree(int32_t image) {
    PfDoubleImage* img = LiveImage(image);
    // Freeing a dead handle leaves no entry, so the number of "ImageFree" calls equals the number
    // of images actually freed one by one.
    if (!img) return;
    Record("ImageFree", image);
    img->valid = false;
}

int32_t PfImageWidth(int32_t image) {
    PfDoubleImage* img = LiveImage(image);
    return img ? img->width : 0;
}
int32_t PfImageHeight(int32_t image) {
    PfDoubleImage* img = LiveImage(image);
    return img ? img->height : 0;
}

void PfImageSetTransparent(int32_t image, int32_t r, int32_t g, int32_t b) {
    PfDoubleImage* img = LiveImage(image);
    if (!img) return;
    RecordColour("ImageSetTransparent", image, 0, 0, 0, 0, PfRgb(r, g, b));
    img->transparent = PfRgb(r, g, b);
}

int32_t PfImageFromScreen(int32_t x, int32_t y, int32_t width, int32_t height) {
    int32_t handle = 0;
    // An empty or negative area creates nothing and returns 0, yet the attempt is logged. A
    // captured image has a size but no path.
    if (width > 0 && height > 0) {
        handle = NewHandle();
        PfDoubleImage& img = g_Double.images[handle];
        img.valid = true;
        img.width = width;
        img.height = height;
    }
    Record("ImageFromScreen", x, y, width, height, handle);
    return handle;
}

int32_t PfSpriteCreate(int32_t image) {
    int32_t handle = 0;
    // The sprite copies the image's size and transparent colour now; a later PfImageSetTransparent
    // does not reach sprites that already exist. A dead image gives handle 0.
    if (PfDoubleImage* img = LiveImage(image)) {
        handle = NewHandle();
        PfDoubleSprite& s = g_Double.sprites[handle];
        s.valid = true;
        s.image = image;
        s.width = img->width;
        s.height = img->height;
        s.transparent = img->transparent;
        UprightCorners(s);
    }
    Record("SpriteCreate", image, handle);
    return handle;
}

int32_t PfSpriteValid(int32_t sprite) { return LiveSprite(sprite) ? 1 : 0; }

void PfSpriteFree(int32_t sprite) {
    PfDoubleSprite* s = LiveSprite(sprite);
    if (!s) return;
    Record("SpriteFree", sprite);
    s->valid = false;
}

void PfSpriteZoom(int32_t sprite, int32_t width, int32_t height) {
    PfDoubleSprite* s = LiveSprite(sprite);
    if (!s) return;
    Record("SpriteZoom", sprite, width, height);
    s->width = width;
    s->height = height;
    // The corners become upright again at the new size, while the angle is kept: after a turn by
    // 30 and a zoom, a further turn by 15 places the corners at 45 degrees.
    UprightCorners(*s);
}

void PfSpriteTurn(int32_t sprite, float degrees) {
    PfDoubleSprite* s = LiveSprite(sprite);
    if (!s) return;
    Record("SpriteTurn", sprite);
    g_PfCalls.back().f = degrees;
    // Turns add up, and the corners are worked out afresh from the upright rectangle and the total
    // angle, so rounding does not build up in them. This also replaces corners given through
    // PfSpriteSetCorners.
    s->angle += degrees;
    // With y pointing down, the usual rotation matrix turns clockwise on the screen.
    double rad = static_cast<double>(s->angle) * 3.14159265358979323846 / 180.0;
    double cs = std::cos(rad), sn = std::sin(rad);
    double cx = s->width / 2.0, cy = s->height / 2.0;
    double px[4] = {0.0, static_cast<double>(s->width), static_cast<double>(s->width), 0.0};
    double py[4] = {0.0, 0.0, static_cast<double>(s->height), static_cast<double>(s->height)};
    for (size_t i = 0; i < 4; ++i) {
        double dx = px[i] - cx, dy = py[i] - cy;
        // Each corner turns about the sprite's centre. For 100 by 50 turned by 90 degrees the
        // centre is (50,25), and the top-left corner has dx = -50, dy = -25. It moves to x = 50 +
        // 25 = 75 and y = 25 - 50 = -25, becoming the upper right one.
        s->corners[2 * i] = static_cast<float>(cx + dx * cs - dy * sn);
        s->corners[2 * i + 1] = static_cast<float>(cy + dx * sn + dy * cs);
    }
}

void PfSpriteSetCorners(int32_t sprite, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                        float y4) {
    PfDoubleSprite* s = LiveSprite(sprite);
    if (!s) return;
    // The log names just the sprite; the coordinates themselves are found in its state. The angle
    // and size are left alone, so a later turn or zoom overwrites these corners.
    Record("SpriteCorners", sprite);
    float c[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    std::memcpy(s->corners, c, sizeof c);
}

void PfSpriteDraw(int32_t sprite, int32_t x, int32_t y, int32_t opacity) {
    PfDoubleSprite* s = LiveSprite(sprite);
    // Both the sprite and the image it was made from must be live. Otherwise the draw leaves no
    // entry, which is how a test can tell that nothing would have been shown.
    if (!s || !LiveImage(s->image)) return;
    // Only the low eight bits of the opacity are logged: 255 stays 255, 256 becomes 0, and -1
    // becomes 255.
    Record("SpriteDraw", sprite, x, y, static_cast<int32_t>(static_cast<uint32_t>(opacity) & 255u), s->image);
}

void PfSetBlend(int32_t source, int32_t destination) {
    Record("Blend", source, destination);
    // The call is logged even when it is refused. One factor outside 1 to 13 keeps both old
    // factors, so a pair is not half changed.
    if (source < 1 || source > 13 || destination < 1 || destination > 13) return;
    g_Double.screen.blendSource = source;
    g_Double.screen.blendDestination = destination;
}

void PfSetFiltering(int32_t bilinear) {
    Record("Filtering", bilinear);
    g_Double.screen.filtering = bilinear ? 1 : 0;
}

bool PfReadPixels(int32_t, int32_t, int32_t, int32_t, std::vector<uint32_t>& out) {
    // The double holds no pixels, so the caller gets an empty buffer along with the failure and
    // cannot mistake old contents for a picture.
    out.clear();
    return false;
}

bool PfSaveScreenPng(const std::string&) { return false; }

// ---- 2D drawing ------------------------------------------------------------------

void Pf2DBegin() {
    Record("2DBegin");
    g_Double.screen.in2D = true;
}
void Pf2DEnd() {
    Record("2DEnd");
    g_Double.screen.in2D = false;
}
void PfTextTransparent(int32_t on) {
    Record("TextTransparent", on);
    g_Double.screen.textTransparent = on ? 1 : 0;
}
void PfDrawText(int32_t x, int32_t y, const std::string& text, int32_t r, int32_t g, int32_t b) {
    RecordColour("Text", x, y, 0, 0, 0, PfRgb(r, g, b), text);
}
void PfDrawBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b, int32_t filled) {
    RecordColour("Box", x, y, width, height, filled, PfRgb(r, g, b));
}
void PfDrawPixel(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    RecordColour("Pixel", x, y, 0, 0, 0, PfRgb(r, g, b));
}
int32_t PfTextLineHeight() { return 16; }

// ---- Sound -----------------------------------------------------------------------

int32_t PfSoundStart() {
    Record("SoundStart");
    return 1;
}
void PfSoundShutdown() {
    Record("SoundShutdown");
    ReleaseAll(g_Double.sounds);
}

int32_t PfSoundLoad(const std::string& path) {
    int32_t handle = 0;
    std::error_code ec;
    std::string resolved = PfResolvePath(path);
    // The overloads with an error code report trouble without throwing, so a missing file simply
    // leads to handle 0.
    if (std::filesystem::is_regular_file(resolved, ec)) {
        uintmax_t size = std::filesystem::file_size(resolved, ec);
        // Any regular file that is not empty loads; its contents are not looked at, so tests can
        // use a dummy file as a sound.
        if (!ec && size > 0) {
            handle = NewHandle();
            PfDoubleSound& s = g_Double.sounds[handle];
            s.valid = true;
            s.path = path;
        }
    }
    Record("SoundLoad", handle);
    g_PfCalls.back().text = path;
    return handle;
}

int32_t PfSoundValid(int32_t sound) { return LiveSound(sound) ? 1 : 0; }

void PfSoundFree(int32_t sound) {
    PfDoubleSound* s = LiveSound(sound);
    if (!s) return;
    Record("SoundFree", sound);
    s->valid = false;
    // PfSoundPlaying already reports 0 for a freed sound; this also clears the flag in the state
    // that PfDoubleSoundState still returns.
    s->playing = false;
}

void PfSoundPlay(int32_t sound, int32_t loop) {
    PfDoubleSound* s = LiveSound(sound);
    if (!s) return;
    Record("SoundPlay", sound, loop);
    // Time does not end a sound here: even one without loop counts as playing until it is stopped
    // or freed, or the sound service is shut down.
    s->playing = true;
    s->looped = loop != 0;
}

void PfSoundStop(int32_t sound) {
    PfDoubleSound* s = LiveSound(sound);
    if (!s) return;
    Record("SoundStop", sound);
    s->playing = false;
}

void PfSoundVolume(int32_t sound, int32_t volume) {
    PfDoubleSound* s = LiveSound(sound);
    if (!s) return;
    Record("SoundVolume", sound, volume);
    // The log keeps the requested volume and the state the limited one: 150 is logged as 150 and
    // stored as 100.
    s->volume = std::clamp(volume, 0, 100);
}

int32_t PfSoundPlaying(int32_t sound) {
    PfDoubleSound* s = LiveSound(sound);
    return (s && s->playing) ? 1 : 0;
}

// ---- Input -----------------------------------------------------------------------

int32_t PfKeyboardStart() {
    Record("KeyboardStart", 1);
    // Starting clears the sampled keys, not the scripted ones, so a key a test already holds down
    // shows up at the next PfKeyboardRead.
    PfKeyboardReset();
    return 1;
}
int32_t PfMouseStart() {
    Record("MouseStart", 1);
    return 1;
}
int32_t PfJoystickStart() {
    // Presence is what the test scripted, and it is returned as the result, so 0 stands for no
    // joystick.
    int32_t present = g_Double.joystickPresent ? 1 : 0;
    Record("JoystickStart", present);
    return present;
}
void PfMouseShutdown() { Record("MouseShutdown"); }
void PfKeyboardShutdown() {
    Record("KeyboardShutdown");
    PfKeyboardReset();
}
void PfJoystickShutdown() { Record("JoystickShutdown"); }
void PfInputShutdown() {
    Record("InputShutdown");
    PfKeyboardReset();
}

void PfKeyboardRead() {
    Record("KeyboardRead");
    // A snapshot of all keys; later PfDoubleSetKey calls wait for the next read. The length is
    // that of the target, so g_Double.keys must be at least as long.
    std::memcpy(g_PfKeyboard.sampled, g_Double.keys, sizeof g_PfKeyboard.sampled);
    g_PfKeyboard.focused = g_Double.focused;
}

void PfMouseRead() {
    Record("MouseRead");
    int32_t x = g_Double.mouseX, y = g_Double.mouseY;
    const PfDoubleScreen& s = g_Double.screen;
    // An open screen confines the pointer: at a width of 1024, x is held within 0 to 1023. The
    // inner max keeps the upper limit from dropping below 0, since std::clamp needs its limits in
    // order. The scripted position itself is not changed.
    if (s.open) {
        x = std::clamp(x, 0, std::max(s.width - 1, 0));
        y = std::clamp(y, 0, std::max(s.height - 1, 0));
    }
    g_Double.sampledMouseX = x;
    g_Double.sampledMouseY = y;
    std::memcpy(g_Double.sampledMouseButtons, g_Double.mouseButtons, sizeof g_Double.mouseButtons);
    g_Double.sampledWheel = g_Double.wheel;
    // The steps are used up by this read, so a second read without new steps samples 0.
    g_Double.wheel = 0;
}

void PfJoystickRead() {
    Record("JoystickRead");
    // Presence is checked on every read, so a joystick removed by a test reads as centred with no
    // buttons held, though its scripted values are kept.
    bool present = g_Double.joystickPresent;
    g_Double.sampledJoyX = present ? g_Double.joyX : 0;
    g_Double.sampledJoyY = present ? g_Double.joyY : 0;
    if (present)
        g_Double.sampledJoyButtons = g_Double.joyButtons;
    else
        g_Double.sampledJoyButtons.clear();
}

int32_t PfMouseX() { return g_Double.sampledMouseX; }
int32_t PfMouseY() { return g_Double.sampledMouseY; }
int32_t PfMouseButton(int32_t button) {
    // The range is tested before the array is indexed; numbers outside 1 to 7 read as not pressed.
    return button >= 1 && button < 8 && g_Double.sampledMouseButtons[button] ? 1 : 0;
}
int32_t PfMouseWheel() { return g_Double.sampledWheel; }
int32_t PfJoyAxisX() { return g_Double.sampledJoyX; }
int32_t PfJoyAxisY() { return g_Double.sampledJoyY; }

// The list holds the numbers of the pressed buttons in any order: with {3, 1}, button 3 gives 1
// and button 2 gives 0.
int32_t PfJoyButton(int32_t button) {
    if (button < 1) return 0;
    const std::vector<int32_t>& held = g_Double.sampledJoyButtons;
    return std::find(held.begin(), held.end(), button) != held.end() ? 1 : 0;
}

// The request stays up over any number of queries until it is forgotten, reset or set to false by
// a test.
int32_t PfQuitRequested() { return g_Double.quit ? 1 : 0; }
void PfForgetQuitRequest() { g_Double.quit = false; }

// The double has no SDL keyboard to translate from.
