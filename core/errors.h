// The error path, the warning and fault logs, and the end of the program.
#pragma once
#include <cstdint>
#include <string>

[[noreturn]] void SystemError(int32_t code);
// SystemError for a start-up file that cannot be opened. Before the system texts are read
// the error box would be empty, so it then names the file and the folder looked in.
[[noreturn]] void StartFileMissing(int32_t code, const std::string& path);
void WriteWarning(const std::string& message);
[[noreturn]] void FaultHandler();
// Ends the process with this code: ExitNormal after the user ended the program,
// ExitAfterError after an error or a fault ended it.
[[noreturn]] void EndProgram(int32_t exitCode);
constexpr int32_t ExitNormal = 0;
constexpr int32_t ExitAfterError = 1;
// What EndProgram does before the process exits: the platform services ended in order.
void ShutDownPlatform();
// "2024,03,05  TIME:07:08:09" for the current local time.
std::string DateText();
// Test hook: when set, EndProgram calls this instead of ending the process (it must not
// return, e.g. it throws or longjmps).
extern void (*EndProgramOverride)();
// When set, SystemError hands it the error's code and text first. It either does not
// return (live reload throws to a caller that shows the text on screen and goes on) or
// returns, and the error takes its usual path: the boxes, then the end.
extern void (*SystemErrorOverride)(int32_t code, const std::string& text);

constexpr int32_t ErrorCodeInitInit = 5;
constexpr int32_t ErrorCodeOpenWorldScreen = 7;
// Not a system-text code: the engine fills its text itself for a configuration it refuses.
constexpr int32_t ErrorCodeBadConfiguration = 8;
