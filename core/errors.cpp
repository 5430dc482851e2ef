#define FAULT_MODULE "systemcore"
// The error path, the warning and fault logs, and the end of the program.
#include "errors.h"

#include <cstdio>
#include <cstdlib>

#include "content_report.h"
#include "pf_draw2d.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "state.h"

#if defined(__SANITIZE_ADDRESS__)
#define TESSARA_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARA_LEAK_CHECK 1
#endif
#endif
#ifdef TESSARA_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

void (*EndProgramOverride)() = nullptr;
void (*SystemErrorOverride)(int32_t code, const std::string& text) = nullptr;

void SystemError(int32_t code) {
    FAULT_MARK();
    std::string text;
    if (code >= 0 && code < static_cast<int32_t>(World.ErrorTexts.size()))
        text = World.ErrorTexts[static_cast<size_t>(code)];
    if (SystemErrorOverride) SystemErrorOverride(code, text);
    // A checker reads the world without ending in boxes; it has reported the cause.
    if (ContentCollectorInstalled()) EndProgram(ExitAfterError);
    PfMessageBox("TESSARA_CORE ERROR:", text);
    PfMessageBox("TESSARA_CORE INFO", "Sorry,Dear User: TESSARA has to quit, because of the error");
    // A run that ended on an error is no success, whatever scripts that start it may ask.
    EndProgram(ExitAfterError);
}

void StartFileMissing(int32_t code, const std::string& path) {
    FAULT_MARK();
    if (code >= 0 && code < static_cast<int32_t>(World.ErrorTexts.size()) &&
        World.ErrorTexts[static_cast<size_t>(code)].empty()) {
        // An empty name is no file that could not be found but a setting that was never
        // given, which is what the author has to be pointed at.
        World.ErrorTexts[static_cast<size_t>(code)] =
            path.empty() ? "NO FILE IS NAMED WHERE ONE IS NEEDED (LOOKED IN " + PfWorkingFolder() +
                               "). CHECK THAT CORE/ini.crc GIVES EACH KEY ON ONE LINE AND ITS VALUE ON THE NEXT, "
                               "SYSTEMTEXT AMONG THEM."
                         : "COULD NOT OPEN " + path + " (LOOKED IN " + PfWorkingFolder() +
                               "). START TESSARA IN THE WORLD FOLDER, THE ONE THAT HOLDS CORE/ini.crc, AND CHECK THE "
                               "PATHS THAT CORE/ini.crc NAMES.";
    }
    SystemError(code);
}

std::string DateText() {
    PfDateTime t = PfLocalTime();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d,%02d,%02d  TIME:%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buffer;
}

static const char WarningFrame[] = "####### WARNING ######### WARNING ######## WARNING ########";
static const char FaultFrame[] =
    "####### SORRY ######### SORRY ######## SORRY ######## SORRY ######## SORRY ###### SORRY ######";

void WriteWarning(const std::string& message) {
    FAULT_MARK();
    std::string date = DateText();
    int32_t file = PfFileOpenAppend(World.WARNINGS);
    if (file == 0) return;
    PfFileWriteLine(file, WarningFrame);
    PfFileWriteLine(file, "");
    PfFileWriteLine(file, "TESSARA WARNING:DATE:" + date);
    PfFileWriteLine(file, message);
    PfFileWriteLine(file, "");
    PfFileWriteLine(file, WarningFrame);
    PfFileWriteLine(file, "");
    PfFileClose(file);
}

void FaultHandler() {
    std::string description = PfFaultDescription();
    std::string module = PfFaultModule();
    int32_t line = PfFaultLine();
    std::string date = DateText();
    int32_t file = PfFileOpenAppend(World.ERRORPATH);
    if (file != 0) {
        PfFileWriteLine(file, FaultFrame);
        PfFileWriteLine(file, "");
        PfFileWriteLine(file, "TESSARA ERROR HANDLER: ERROR DATE:" + date);
        PfFileWriteLine(file, description);
        PfFileWriteLine(file, "Module:" + module + " AT LINE:" + std::to_string(line));
        PfFileWriteLine(file, "FATAL ERROR,CAN NOT CONTINUE TESSARA_CORE, PLEASE CONTACT DEVELOPER");
        PfFileWriteLine(file, "");
        PfFileWriteLine(file, FaultFrame);
        PfFileWriteLine(file, "");
        PfFileClose(file);
    }
    EndProgram(ExitAfterError);
}

void ShutDownPlatform() {
    // Windows, 3D sprites, sound, fault capture, mouse, sprites, keyboard, joystick,
    // files, desktop, memory.
    PfCloseScreen();
    PfSprites3DShutdown();
    PfSoundShutdown();
    PfFaultShutdown();
    PfMouseShutdown();
    PfSpritesShutdown();
    PfKeyboardShutdown();
    PfJoystickShutdown();
    PfFilesShutdown();
    PfSystemShutdown();
}

void EndProgram(int32_t exitCode) {
    if (EndProgramOverride) {
        EndProgramOverride();
    }
    ShutDownPlatform();
    std::fflush(nullptr);
#ifdef TESSARA_LEAK_CHECK
    // _Exit skips the exit-time leak check; in sanitizer builds every run of the engine
    // is checked here instead (a leak ends the run with the checker's exit code).
    __lsan_do_leak_check();
#endif
    std::_Exit(exitCode);
}
