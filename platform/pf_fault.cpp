// Fault capture on POSIX. A hardware fault inside a guarded call is turned into a jump
// back to the guard, which then runs the installed handler in normal context: the
// handler writes a log through stdio, which a signal handler must never do.
#include "pf_system.h"

#include <pthread.h>
#include <unistd.h>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

volatile PfFaultMarkRecord g_PfFaultMark = {"Main Module", 0};

namespace {

const int kFaultSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGBUS};
constexpr int kSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];

PfFaultHandler g_Handler = nullptr;
bool g_Started = false;
struct sigaction g_Previous[kSignalCount];
stack_t g_PreviousAltStack;
bool g_AltStackSet = false;
// Large enough for the handler even when the fault was a stack overflow.
alignas(16) char g_AltStack[64 * 1024];

// The innermost active guard; nullptr outside every guard. Only the thread that runs
// the guard may jump back into it (a fault on the audio thread is not ours to catch).
sigjmp_buf* volatile g_GuardJump = nullptr;
pthread_t g_GuardThread;

// Filled inside the signal handler, so plain arrays and no allocation.
char g_Description[160];
const char* volatile g_FaultModule = "Main Module";
volatile int32_t g_FaultLine = 0;
volatile int g_FaultSignal = 0;

void Append(char* buf, size_t cap, size_t& len, const char* text) {
    while (*text && len + 1 < cap) buf[len++] = *text++;
    buf[len] = '\0';
}

void AppendHex(char* buf, size_t cap, size_t& len, uintptr_t value) {
    char digits[2 * sizeof(uintptr_t) + 1];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value);
    while (n < 8) digits[n++] = '0';
    char text[sizeof digits + 1];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    text[n] = '\0';
    Append(buf, cap, len, "0x");
    Append(buf, cap, len, text);
}

const char* KindOf(int sig, int code) {
    switch (sig) {
    case SIGSEGV: return "ACCESS VIOLATION (SIGSEGV)";
    case SIGBUS: return "BUS ERROR (SIGBUS)";
    case SIGILL: return "ILLEGAL INSTRUCTION (SIGILL)";
    case SIGFPE:
        if (code == FPE_INTDIV) return "DIVISION BY ZERO (SIGFPE, INTEGER)";
        if (code == FPE_FLTDIV) return "DIVISION BY ZERO (SIGFPE, FLOATING POINT)";
        if (code == FPE_INTOVF) return "INTEGER OVERFLOW (SIGFPE)";
        return "FLOATING POINT ERROR (SIGFPE)";
    default: return "FAULT";
    }
}

void TakeMark() {
    const char* module = g_PfFaultMark.module;
    g_FaultModule = module ? module : "Main Module";
    g_FaultLine = g_PfFaultMark.line;
}

void RaiseWithDefaultAction(int sig) {
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

void OnFaultSignal(int sig, siginfo_t* info, void*) {
    sigjmp_buf* guard = g_GuardJump;
    if (!guard || !pthread_equal(pthread_self(), g_GuardThread)) {
        // Outside every guard the system's own reaction applies: it takes effect when
        // the handler returns (re-raised, or the faulting instruction runs again).
        RaiseWithDefaultAction(sig);
        return;
    }
    size_t len = 0;
    g_Description[0] = '\0';
    Append(g_Description, sizeof g_Description, len, KindOf(sig, info ? info->si_code : 0));
    Append(g_Description, sizeof g_Description, len, " at address ");
    AppendHex(g_Description, sizeof g_Description, len, reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr));
    TakeMark();
    g_FaultSignal = sig;
    siglongjmp(*guard, 1);
}

[[noreturn]] void RunHandler(int sig) {
    if (g_Handler) g_Handler();
    // No handler, or one that came back: the fault stays fatal.
    if (sig) RaiseWithDefaultAction(sig);
    std::abort();
}

void RecordText(const char* prefix, const char* text) {
    size_t len = 0;
    g_Description[0] = '\0';
    Append(g_Description, sizeof g_Description, len, prefix);
    Append(g_Description, sizeof g_Description, len, text);
    TakeMark();
    g_FaultSignal = 0;
}

}  // namespace

void PfFaultInstall(PfFaultHandler handler) { g_Handler = handler; }

void PfFaultStart() {
    if (g_Started) return;
    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_sp = g_AltStack;
    ss.ss_size = sizeof g_AltStack;
    g_AltStackSet = sigaltstack(&ss, &g_PreviousAltStack) == 0;
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_sigaction = OnFaultSignal;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        sigaction(kFaultSignals[i], &sa, &g_Previous[i]);
    }
    g_Started = true;
}

void PfFaultShutdown() {
    if (!g_Started) return;
    for (int i = 0; i < kSignalCount; ++i) sigaction(kFaultSignals[i], &g_Previous[i], nullptr);
    if (g_AltStackSet) sigaltstack(&g_PreviousAltStack, nullptr);
    g_AltStackSet = false;
    g_Started = false;
}

std::string PfFaultDescription() { return g_Description; }
std::string PfFaultModule() { return g_FaultModule; }
int32_t PfFaultLine() { return g_FaultLine; }

void PfFaultGuard(void (*body)()) {
    if (!body) return;
    sigjmp_buf jump;
    sigjmp_buf* volatile outer = g_GuardJump;
    if (sigsetjmp(jump, 1) != 0) {
        g_GuardJump = outer;
        RunHandler(g_FaultSignal);
    }
    g_GuardThread = pthread_self();
    g_GuardJump = &jump;
    try {
        body();
    } catch (const std::exception& e) {
        g_GuardJump = outer;
        RecordText("UNHANDLED EXCEPTION: ", e.what());
        RunHandler(0);
    } catch (...) {
        g_GuardJump = outer;
        RecordText("UNKNOWN EXCEPTION", "");
        RunHandler(0);
    }
    g_GuardJump = outer;
}
