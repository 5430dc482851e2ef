// Keyboard, mouse and joystick through real SDL events (pushed into SDL's queue) and a
// virtual SDL joystick.
#include "headless.h"
#include "pf_input.h"
#include "pf_system.h"
#include "sdl/pf_sdl_internal.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

namespace {

// Drives the input layer end to end: a test queues SDL events or sets virtual joystick values,
// calls the matching read function to take a sample, and then checks what the query functions
// report. Queries answer from the last sample, so a push needs a read before its effect can be
// checked. The fixture starts keyboard and mouse for each test and shuts everything down
// afterwards, while the joystick is started only by its own test. The helpers assert inside void
// functions, so a failed push is recorded but ends only the helper, not the test.
class Input : public testing::Test {
protected:
    void SetUp() override {
        PfSystemStart();
        ASSERT_NE(PfKeyboardStart(), 0);
        ASSERT_NE(PfMouseStart(), 0);
    }
    // Runs even when an assertion in SetUp failed, and after the joystick test it is the second
    // PfInputShutdown call. The window has to go before the system that it belongs to is shut
    // down.
    void TearDown() override {
        PfInputShutdown();
        if (window) SDL_DestroyWindow(window);
        PfSystemShutdown();
    }

    void Key(SDL_Scancode code, bool down) { ASSERT_EQ(PushKeyEvent(code, down), 1) << SDL_GetError(); }
    void Window(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Asks for all 256 codes rather than just the expected ones, so comparing the result also
    // catches a key that is held by mistake.
    std::set<int32_t> HeldKeys() {
        std::set<int32_t> held;
        for (int32_t k = 0; k < 256; ++k)
            if (PfKeyHeld(k)) held.insert(k);
        return held;
    }

    SDL_Window* window = nullptr;
};

TEST_F(Input, KeysArriveUnderTheirDirectInputCodes) {
    struct Case {
        SDL_Scancode sdl;
        int32_t dik;
    };
    // The codes mix decimal and hex: 56 is 0x38, and right Alt is the same value with bit 0x80
    // set, 0xB8, which keeps the two Alt keys apart.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_LALT, 56},       {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},  {SDL_SCANCODE_UP, 0xC8},       {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_D, 0x20},      {SDL_SCANCODE_M, 0x32},        {SDL_SCANCODE_P, 0x19},
        {SDL_SCANCODE_SPACE, 0x39},  {SDL_SCANCODE_F10, 0x44},      {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_RALT, 0xB8},
    };
    for (const Case& c : cases) {
        Key(c.sdl, true);
        PfKeyboardRead();
        EXPECT_EQ(HeldKeys(), std::set<int32_t>{c.dik}) << SDL_GetScancodeName(c.sdl);
        Key(c.sdl, false);
        // Press and release need a sample each, because a tap that falls between two samples would
        // still count as held.
        PfKeyboardRead();
        EXPECT_EQ(HeldKeys(), std::set<int32_t>{}) << SDL_GetScancodeName(c.sdl);
    }
    // The quit combination: both held at once.
    Key(SDL_SCANCODE_ESCAPE, true);
    Key(SDL_SCANCODE_LALT, true);
    PfKeyboardRead();
    EXPECT_EQ(HeldKeys(), (std::set<int32_t>{1, 56}));
    // A key without a DirectInput code is ignored.
    Key(SDL_SCANCODE_AUDIOREWIND, true);
    PfKeyboardRead();
    EXPECT_EQ(HeldKeys(), (std::set<int32_t>{1, 56}));
}

TEST_F(Input, EveryKeyOfAStandardKeyboardHasItsOwnCode) {
    std::set<int32_t> codes;
    int keys = 0;
    // Checks the mapping in both directions, so a code that leads back to a different key fails
    // here, and collects the codes to find duplicates.
    auto add = [&](int sdl) {
        int32_t dik = PfScanCodeFromSdl(sdl);
        EXPECT_NE(dik, 0) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sdl));
        EXPECT_EQ(PfSdlFromScanCode(dik), sdl) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sdl));
        codes.insert(dik);
        ++keys;
    };
    for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_Z; ++s) add(s);
    // SDL puts 0 after 9, so this range covers all ten digits.
    for (int s = SDL_SCANCODE_1; s <= SDL_SCANCODE_0; ++s) add(s);
    for (int s = SDL_SCANCODE_RETURN; s <= SDL_SCANCODE_BACKSLASH; ++s) add(s);     // Return .. backslash
    for (int s = SDL_SCANCODE_SEMICOLON; s <= SDL_SCANCODE_KP_PERIOD; ++s) add(s);  // ; .. keypad .
    add(SDL_SCANCODE_NONUSBACKSLASH);
    add(SDL_SCANCODE_APPLICATION);
    for (int s = SDL_SCANCODE_LCTRL; s <= SDL_SCANCODE_RGUI; ++s) add(s);
    // 26 letters, 10 digits, 10 from Return to backslash, 49 from semicolon to the keypad point, 2
    // single keys and 8 modifiers make 105.
    EXPECT_EQ(keys, 105);
    EXPECT_EQ(codes.size(), 105u) << "two keys share a code";
    // 0 means "no code" in both directions; -1, SDL_NUM_SCANCODES and 256 lie just outside the
    // valid ranges.
    EXPECT_EQ(PfScanCodeFromSdl(-1), 0);
    EXPECT_EQ(PfScanCodeFromSdl(SDL_NUM_SCANCODES), 0);
    EXPECT_EQ(PfSdlFromScanCode(0), 0);
    EXPECT_EQ(PfSdlFromScanCode(256), 0);
}

// PfKeyReleased changes state: called while the key is down it returns 0 and marks the key, and
// the first call after a sample with the key up returns 1 and uses the mark up. The calls
// expecting 0 are therefore needed steps, not just checks.
TEST_F(Input, ReleaseNeedsAReleaseTestThatSawTheKeyDown) {
    const int32_t P = 0x19, S = 0x1F;
    // Seen down by a release test, then let go: released exactly once.
    Key(SDL_SCANCODE_P, true);
    PfKeyboardRead();
    EXPECT_EQ(PfKeyReleased(P), 0);
    Key(SDL_SCANCODE_P, false);
    PfKeyboardRead();
    EXPECT_EQ(PfKeyReleased(P), 1);
    EXPECT_EQ(PfKeyReleased(P), 0);
    PfKeyboardRead();
    EXPECT_EQ(PfKeyReleased(P), 0);

    // Tapped between two samples: counts as held in the next sample, so a release test
    // there sees it down and the release shows in the sample after.
    Key(SDL_SCANCODE_S, true);
    Key(SDL_SCANCODE_S, false);
    PfKeyboardRead();
    EXPECT_EQ(PfKeyHeld(S), 1);
    EXPECT_EQ(PfKeyReleased(S), 0);
    PfKeyboardRead();
    EXPECT_EQ(PfKeyHeld(S), 0);
    EXPECT_EQ(PfKeyReleased(S), 1);

    // Held through a sample that only a held test looked at: not released either.
    Key(SDL_SCANCODE_S, true);
    PfKeyboardRead();
    EXPECT_EQ(PfKeyHeld(S), 1);
    Key(SDL_SCANCODE_S, false);
    PfKeyboardRead();
    // The mark from the tap above was used up by its release, and PfKeyHeld sets none, so there is
    // nothing to report.
    EXPECT_EQ(PfKeyReleased(S), 0);

    // The release shows only after the sample, not as soon as the event is queued.
    Key(SDL_SCANCODE_P, true);
    PfKeyboardRead();
    EXPECT_EQ(PfKeyReleased(P), 0);
    Key(SDL_SCANCODE_P, false);
    // The last sample still has P down, so this returns 0 and the mark survives for the call after
    // the next read.
    EXPECT_EQ(PfKeyReleased(P), 0);
    PfKeyboardRead();
    EXPECT_EQ(PfKeyReleased(P), 1);
}

TEST_F(Input, LosingTheFocusLetsGoOfEveryKey) {
    const int32_t A = 0x1E;
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_LEFT, true);
    PfKeyboardRead();
    EXPECT_EQ(PfKeyReleased(A), 0);  // marks A
    EXPECT_EQ(HeldKeys(), (std::set<int32_t>{A, 0xCB}));

    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    PfKeyboardRead();
    EXPECT_EQ(HeldKeys(), std::set<int32_t>{});
    // A is marked and no longer held, which would otherwise read as a release.
    EXPECT_EQ(PfKeyReleased(A), 0) << "no key counts while the focus is away";
    // Keys pressed elsewhere do not count either.
    Key(SDL_SCANCODE_B, true);
    PfKeyboardRead();
    EXPECT_EQ(HeldKeys(), std::set<int32_t>{});

    // Back in focus: the keys whose up event went elsewhere are not stuck.
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    PfKeyboardRead();
    // No up event was ever pushed for A or Left, so a key remembered from before the focus loss
    // would show up here.
    EXPECT_EQ(PfKeyHeld(A), 0);
    EXPECT_EQ(PfKeyHeld(0xCB), 0);
    Key(SDL_SCANCODE_A, true);
    PfKeyboardRead();
    EXPECT_EQ(PfKeyHeld(A), 1);
}

TEST_F(Input, QuitRequestFromTheWindowSystem) {
    EXPECT_EQ(PfQuitRequested(), 0);
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // The quit request is picked up by the keyboard read, with no separate call for it.
    PfKeyboardRead();
    EXPECT_EQ(PfQuitRequested(), 1);
}

TEST_F(Input, MouseStaysInsideTheScreen) {
    window = SDL_CreateWindow("input test", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    auto move = [&](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window);
        e.motion.x = x;
        e.motion.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    struct Case {
        int x, y, wantX, wantY;
    };
    // Each axis is limited by itself to 0..319 and 0..199: (1000, -5) becomes (319, 0), and (-40,
    // 500) becomes (0, 199).
    const Case cases[] = {
        {50, 60, 50, 60}, {0, 0, 0, 0}, {319, 199, 319, 199}, {1000, -5, 319, 0}, {-40, 500, 0, 199},
    };
    for (const Case& c : cases) {
        move(c.x, c.y);
        PfKeyboardRead();  // draining the queue here must not lose the motion
        PfMouseRead();
        EXPECT_EQ(PfMouseX(), c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(PfMouseY(), c.wantY) << c.x << "," << c.y;
    }
}

TEST_F(Input, JoystickAxesReadBeyondHalfDeflectionAndButtonsFromOne) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is attached; it would be the one used";
    // Two axes, ten buttons and no hats. The device is attached before PfJoystickStart so that
    // there is one to find.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 10, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_EQ(PfJoystickStart(), 1);
    SDL_Joystick* stick = SDL_JoystickOpen(index);  // the same device, to move it
    ASSERT_NE(stick, nullptr);

    struct Case {
        Sint16 raw;
        int32_t want;
    };
    // Exactly half, 16384, still reads 0 and 16417 reads 1; the values between them are not pinned
    // down.
    const Case cases[] = {
        {0, 0}, {16383, 0}, {16384, 0}, {16417, 1}, {32767, 1}, {-16384, 0}, {-16417, -1}, {-32768, -1}, {-100, 0},
    };
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualAxis(stick, 0, c.raw);
        // Y gets the mirrored value, so one pass tests both signs. -32768 has no positive
        // counterpart in 16 bits, hence 32767.
        SDL_JoystickSetVirtualAxis(stick, 1, static_cast<Sint16>(c.raw == -32768 ? 32767 : -c.raw));
        PfJoystickRead();
        EXPECT_EQ(PfJoyAxisX(), c.want) << c.raw;
        EXPECT_EQ(PfJoyAxisY(), -c.want) << -c.raw;
    }

    // SDL counts buttons from 0 and PfJoyButton from 1, so index 8 is button 9; numbers outside
    // 1..10 read as not pressed.
    SDL_JoystickSetVirtualButton(stick, 8, SDL_PRESSED);  // the ninth button
    PfJoystickRead();
    EXPECT_EQ(PfJoyButton(9), 1);
    EXPECT_EQ(PfJoyButton(8), 0);
    EXPECT_EQ(PfJoyButton(10), 0);
    EXPECT_EQ(PfJoyButton(0), 0);
    EXPECT_EQ(PfJoyButton(-3), 0);
    EXPECT_EQ(PfJoyButton(1000), 0);
    SDL_JoystickSetVirtualButton(stick, 8, SDL_RELEASED);
    PfJoystickRead();
    EXPECT_EQ(PfJoyButton(9), 0);

    SDL_JoystickClose(stick);
    // Input lets go of the joystick while the device still exists; only then is it detached and
    // the subsystem closed.
    PfInputShutdown();
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace
