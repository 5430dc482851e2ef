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

#include "pf_fault_internal.h"

namespace {

const int kFaultSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGBUS};
constexpr int kSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];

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

volatile int g_FaultSignal = 0;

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
    PfFaultRecordAt(KindOf(sig, info ? info->si_code : 0), reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr));
    g_FaultSignal = sig;
    siglongjmp(*guard, 1);
}

[[noreturn]] void RunHandler(int sig) {
    if (g_PfFaultHandler) g_PfFaultHandler();
    // No handler, or one that came back: the fault stays fatal.
    if (sig) RaiseWithDefaultAction(sig);
    std::abort();
}

}  // namespace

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
    const bool threw = PfFaultRunBody(body);
    g_GuardJump = outer;
    if (threw) RunHandler(0);
}
