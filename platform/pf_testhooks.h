// Hooks that let tests reach states a normal run only reaches after a long time.
#pragma once
#include <cstdint>

// Adds a fixed offset to every later PfClock reading (wrapping like the clock itself),
// so a test can run the clock across its wrap from INT32_MAX to INT32_MIN.
void PfClockSetOffsetForTest(int32_t offset);

// Makes the clock stand still at `start` and move only by PfClockAdvanceManual; PfSleep
// then returns at once. Used by the headless capture tool so runs repeat exactly.
void PfClockSetManual(int32_t start);
// The same, starting where the real clock would on a machine up `uptimeMs` milliseconds.
void PfClockSetManualUptime(uint64_t uptimeMs);
void PfClockAdvanceManual(int32_t milliseconds);
// Back to the machine's clock.
void PfClockSetReal();

// Called by every flip once the frame is complete, just before it is shown: the place
// to read a frame drawn straight into the window (see PfSetPictureKept). nullptr: none.
void PfSetPresentHook(void (*hook)());

// Called by PfReplaceFile once the new bytes are on disk in the temporary file, just
// before it is renamed over the file: a test can end the program there. nullptr: none.
void PfSetReplaceHook(void (*hook)());
// Sets the number the next opened file is given, so that a test can bring the numbers
// round without opening two thousand million files.
void PfFilesSetNextHandleForTest(int32_t next);
