// Keyboard, mouse and joystick through SDL2 events. The event queue is drained here and
// nowhere else; the state it leaves is sampled once per pass by the read calls, as with a
// polled device. A key pressed and let go between two samples still counts as held in
// the next sample, so a short tap on a slow frame is not lost.
#include "pf_input.h"
#include "pf_keystate.h"
#include "sdl/pf_sdl_internal.h"

#include <SDL.h>
#include <cstring>

namespace {

struct ScanCodePair {
    SDL_Scancode sdl;
    uint8_t dik;
};

// Every key of a standard 105-key keyboard, plus the common extra keys. Where two SDL
// codes share a DirectInput code, the first listed is the one mapped back.
// The table is laid out by keyboard rows, which the formatter would undo.
// clang-format off
const ScanCodePair kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C}, {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F14, 0x65}, {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70}, {SDL_SCANCODE_INTERNATIONAL1, 0x73},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79}, {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_AUDIOPREV, 0x90}, {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_MUTE, 0xA0}, {SDL_SCANCODE_CALCULATOR, 0xA1}, {SDL_SCANCODE_AUDIOPLAY, 0xA2},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4}, {SDL_SCANCODE_VOLUMEDOWN, 0xAE}, {SDL_SCANCODE_VOLUMEUP, 0xB0},
    {SDL_SCANCODE_AC_HOME, 0xB2}, {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_SYSREQ, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC}, {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_POWER, 0xDE}, {SDL_SCANCODE_SLEEP, 0xDF},
    {SDL_SCANCODE_AC_SEARCH, 0xE5}, {SDL_SCANCODE_AC_BOOKMARKS, 0xE6}, {SDL_SCANCODE_AC_REFRESH, 0xE7},
    {SDL_SCANCODE_AC_STOP, 0xE8}, {SDL_SCANCODE_AC_FORWARD, 0xE9}, {SDL_SCANCODE_AC_BACK, 0xEA},
    {SDL_SCANCODE_COMPUTER, 0xEB}, {SDL_SCANCODE_MAIL, 0xEC}, {SDL_SCANCODE_MEDIASELECT, 0xED},
};
// clang-format on

struct InputState {
    bool down[SDL_NUM_SCANCODES];  // key state as the events left it, by SDL scancode
    // Went down since the last sample. A tap shorter than one frame (a slow frame, or a
    // quick finger) still counts as held in the next sample instead of being lost.
    bool pressedSinceSample[SDL_NUM_SCANCODES];
    bool focused;
    bool quitRequested;
    int32_t mouseX, mouseY;  // last position reported, window pixels
    uint32_t mouseWindow;    // window of the last mouse event, 0 = unknown
    int32_t sampledMouseX, sampledMouseY;
    bool buttonDown[8];  // by SDL button number, as the events left them
    bool buttonPressedSinceSample[8];
    bool sampledButtons[8];
    int32_t wheel, sampledWheel;  // steps since the last sample; steps in the last sample
    SDL_Joystick* joystick;
    SDL_JoystickID joystickId;
    int32_t axisX, axisY;  // -1, 0, +1 as sampled
    uint8_t buttons[256];  // 1 = held as sampled, by SDL button number
    bool startedEvents;
    bool startedJoystick;
};

InputState FreshInput() {
    InputState s = {};
    s.focused = true;  // a new window has the focus until told otherwise
    return s;
}

InputState g_Input = FreshInput();

struct ScanCodeTables {
    uint8_t toDik[SDL_NUM_SCANCODES];
    uint16_t toSdl[256];
};

const ScanCodeTables& Tables() {
    static const ScanCodeTables tables = [] {
        ScanCodeTables t;
        std::memset(&t, 0, sizeof t);
        for (const ScanCodePair& p : kScanCodes) {
            t.toDik[p.sdl] = p.dik;
            if (t.toSdl[p.dik] == 0) t.toSdl[p.dik] = static_cast<uint16_t>(p.sdl);
        }
        return t;
    }();
    return tables;
}

void EnsureEvents() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) g_Input.startedEvents = true;
    }
}

void ReleaseAllKeys() {
    std::memset(g_Input.down, 0, sizeof g_Input.down);
    std::memset(g_Input.pressedSinceSample, 0, sizeof g_Input.pressedSinceSample);
}

void HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: g_Input.quitRequested = true; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int code = e.key.keysym.scancode;
        if (code > SDL_SCANCODE_UNKNOWN && code < SDL_NUM_SCANCODES) {
            g_Input.down[code] = (e.type == SDL_KEYDOWN);
            if (e.type == SDL_KEYDOWN) g_Input.pressedSinceSample[code] = true;
        }
        break;
    }
    case SDL_MOUSEMOTION:
        g_Input.mouseX = e.motion.x;
        g_Input.mouseY = e.motion.y;
        g_Input.mouseWindow = e.motion.windowID;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The click's own place, so a click without a motion before it lands where it was made.
        g_Input.mouseX = e.button.x;
        g_Input.mouseY = e.button.y;
        g_Input.mouseWindow = e.button.windowID;
        if (e.button.button < 8) {
            g_Input.buttonDown[e.button.button] = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.type == SDL_MOUSEBUTTONDOWN) g_Input.buttonPressedSinceSample[e.button.button] = true;
        }
        break;
    case SDL_MOUSEWHEEL: g_Input.wheel += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y; break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Keys let go elsewhere never send their up event here.
            g_Input.focused = false;
            ReleaseAllKeys();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            g_Input.focused = true;
        }
        break;
    case SDL_JOYDEVICEREMOVED:
        if (g_Input.joystick && e.jdevice.which == g_Input.joystickId) {
            SDL_JoystickClose(g_Input.joystick);
            g_Input.joystick = nullptr;
        }
        break;
    default: break;
    }
}

void DrainEvents() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

// The window the mouse position refers to: the one named by the last motion event,
// else the one with the mouse or the keyboard.
SDL_Window* MouseWindow() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
    SDL_Window* w = g_Input.mouseWindow ? SDL_GetWindowFromID(g_Input.mouseWindow) : nullptr;
    if (!w) w = SDL_GetMouseFocus();
    if (!w) w = SDL_GetKeyboardFocus();
    return w;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

int32_t AxisDirection(Sint16 raw) {
    // Scale the device range to -1000..1000 and read beyond half deflection.
    int32_t v = static_cast<int32_t>(raw) * 1000 / 32767;
    if (v < -1000) v = -1000;
    if (v < -500) return -1;
    if (v > 500) return 1;
    return 0;
}

}  // namespace

int32_t PfScanCodeFromSdl(int32_t sdlScancode) {
    if (sdlScancode <= 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
    return Tables().toDik[sdlScancode];
}

int32_t PfSdlFromScanCode(int32_t scanCode) {
    if (scanCode <= 0 || scanCode > 255) return 0;
    return Tables().toSdl[scanCode];
}

int32_t PfKeyboardStart() {
    EnsureEvents();
    PfKeyboardReset();
    ReleaseAllKeys();
    g_Input.focused = true;
    return 1;
}

int32_t PfMouseStart() {
    EnsureEvents();
    int x = 0, y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetMouseState(&x, &y);
    g_Input.mouseX = x;
    g_Input.mouseY = y;
    g_Input.sampledMouseX = x;
    g_Input.sampledMouseY = y;
    return 1;
}

int32_t PfJoystickStart() {
    EnsureEvents();
    if (!g_Input.startedJoystick) {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return 0;
        g_Input.startedJoystick = true;
    }
    if (!g_Input.joystick && SDL_NumJoysticks() > 0) {
        g_Input.joystick = SDL_JoystickOpen(0);
        if (g_Input.joystick) g_Input.joystickId = SDL_JoystickInstanceID(g_Input.joystick);
    }
    return g_Input.joystick ? 1 : 0;
}

void PfMouseShutdown() {
    std::memset(g_Input.buttonDown, 0, sizeof g_Input.buttonDown);
    std::memset(g_Input.buttonPressedSinceSample, 0, sizeof g_Input.buttonPressedSinceSample);
    std::memset(g_Input.sampledButtons, 0, sizeof g_Input.sampledButtons);
    g_Input.wheel = g_Input.sampledWheel = 0;
    g_Input.mouseX = g_Input.mouseY = 0;
    g_Input.sampledMouseX = g_Input.sampledMouseY = 0;
    g_Input.mouseWindow = 0;
}

void PfKeyboardShutdown() {
    ReleaseAllKeys();
    PfKeyboardReset();
}

void PfJoystickShutdown() {
    if (g_Input.joystick) SDL_JoystickClose(g_Input.joystick);
    if (g_Input.startedJoystick) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    g_Input.joystick = nullptr;
    g_Input.startedJoystick = false;
    g_Input.axisX = g_Input.axisY = 0;
    std::memset(g_Input.buttons, 0, sizeof g_Input.buttons);
}

void PfInputShutdown() {
    PfMouseShutdown();
    PfKeyboardShutdown();
    PfJoystickShutdown();
    if (g_Input.startedEvents) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    g_Input = FreshInput();
}

void PfKeyboardRead() {
    DrainEvents();
    const ScanCodeTables& t = Tables();
    std::memset(g_PfKeyboard.sampled, 0, sizeof g_PfKeyboard.sampled);
    g_PfKeyboard.focused = g_Input.focused;
    if (!g_Input.focused) return;
    for (int code = 1; code < SDL_NUM_SCANCODES; ++code) {
        if ((g_Input.down[code] || g_Input.pressedSinceSample[code]) && t.toDik[code])
            g_PfKeyboard.sampled[t.toDik[code]] = 1;
        g_Input.pressedSinceSample[code] = false;
    }
}

void PfMouseRead() {
    DrainEvents();
    int32_t x = g_Input.mouseX, y = g_Input.mouseY;
    int w = 0, h = 0;
    if (SDL_Window* win = MouseWindow()) SDL_GetWindowSize(win, &w, &h);
    if (w <= 0 || h <= 0) {
        SDL_DisplayMode mode;
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            w = mode.w;
            h = mode.h;
        }
    }
    if (w > 0 && h > 0) {
        x = Clamp(x, 0, w - 1);
        y = Clamp(y, 0, h - 1);
    } else {
        x = x < 0 ? 0 : x;
        y = y < 0 ? 0 : y;
    }
    g_Input.sampledMouseX = x;
    g_Input.sampledMouseY = y;
    for (int b = 0; b < 8; ++b) {
        g_Input.sampledButtons[b] = g_Input.buttonDown[b] || g_Input.buttonPressedSinceSample[b];
        g_Input.buttonPressedSinceSample[b] = false;
    }
    g_Input.sampledWheel = g_Input.wheel;
    g_Input.wheel = 0;
}

void PfJoystickRead() {
    DrainEvents();
    g_Input.axisX = g_Input.axisY = 0;
    std::memset(g_Input.buttons, 0, sizeof g_Input.buttons);
    SDL_Joystick* j = g_Input.joystick;
    if (!j) return;
    SDL_JoystickUpdate();
    if (SDL_JoystickNumAxes(j) > 0) g_Input.axisX = AxisDirection(SDL_JoystickGetAxis(j, 0));
    if (SDL_JoystickNumAxes(j) > 1) g_Input.axisY = AxisDirection(SDL_JoystickGetAxis(j, 1));
    int count = SDL_JoystickNumButtons(j);
    if (count > 256) count = 256;
    for (int b = 0; b < count; ++b) g_Input.buttons[b] = SDL_JoystickGetButton(j, b) ? 1 : 0;
}

int32_t PfMouseX() { return g_Input.sampledMouseX; }
int32_t PfMouseY() { return g_Input.sampledMouseY; }
int32_t PfMouseButton(int32_t button) { return button >= 1 && button < 8 && g_Input.sampledButtons[button] ? 1 : 0; }
int32_t PfMouseWheel() { return g_Input.sampledWheel; }
int32_t PfJoyAxisX() { return g_Input.axisX; }
int32_t PfJoyAxisY() { return g_Input.axisY; }

int32_t PfJoyButton(int32_t button) {
    if (button < 1 || button > 256) return 0;
    return g_Input.buttons[button - 1];
}

int32_t PfQuitRequested() {
    DrainEvents();
    return g_Input.quitRequested ? 1 : 0;
}

void PfForgetQuitRequest() {
    DrainEvents();
    g_Input.quitRequested = false;
}
