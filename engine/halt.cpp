#define FAULT_MODULE "Main Module"
#include "halt.h"

#include <cstdint>

#include "errors.h"
#include "pf_system.h"
#include "problem_list.h"
#include "state.h"

namespace {

// Everything below is written here only.
bool g_On = false;
int32_t g_StepDepth = 0;  // how many RunHalting calls are running
bool g_Halted = false;
std::vector<std::string> g_Text;  // paragraphs

// What SystemError throws while a step runs under RunHalting.
struct Halt {
    std::vector<std::string> text;  // paragraphs
};

void HaltInsteadOfEnding(int32_t code, const std::string& text) {
    // Outside a step, or with no screen to show it on, the error takes its usual path.
    if (g_StepDepth == 0 || Program.ScreenOpened == 0) return;
    const std::string error =
        text.empty() ? "ERROR " + std::to_string(code) + " (THE SYSTEM TEXTS GIVE NO TEXT FOR IT)" : text;
    // The error is often only where a mistake ends up (a line missing at the top of
    // CORE/ini.crc leaves every setting empty), so the first error the readers met comes
    // first: that is the line to fix.
    if (const ContentProblem* first = FirstWorldError()) throw Halt{{"FIRST PROBLEM: " + ProblemText(*first), error}};
    throw Halt{{error}};
}

}  // namespace

void StartHalting() {
    g_On = true;
    SystemErrorOverride = HaltInsteadOfEnding;
}

void StopHalting() {
    if (g_On) SystemErrorOverride = nullptr;
    g_On = false;
    g_Halted = false;
    g_Text.clear();
}

bool HaltingOn() { return g_On; }

bool RunHalting(const std::function<void()>& step) {
    FAULT_MARK();
    if (!g_On) {
        step();
        return true;
    }
    ++g_StepDepth;
    try {
        step();
    } catch (const Halt& halt) {
        --g_StepDepth;
        g_Halted = true;
        g_Text = halt.text;
        return false;
    }
    --g_StepDepth;
    g_Halted = false;
    g_Text.clear();
    return true;
}

bool Halted() { return g_Halted; }

const std::vector<std::string>& HaltText() { return g_Text; }
