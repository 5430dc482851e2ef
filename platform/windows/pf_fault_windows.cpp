// Fault capture on Windows. A hardware fault inside a guarded call that nothing else
// handles reaches the unhandled-exception filter; a stack overflow is taken earlier, by a
// vectored handler, while there is still stack for it. Either way the faulting thread is
// sent on, on a stack of its own, to a jump back to the guard, which then runs the
// installed handler in normal context, as on every system.
#include <windows.h>

#include <malloc.h>
#include <cstdlib>

#include "pf_fault_internal.h"
#include "pf_system.h"

namespace {

bool g_Started = false;
LPTOP_LEVEL_EXCEPTION_FILTER g_PreviousFilter = nullptr;
PVOID g_OverflowHandler = nullptr;

// The innermost active guard's jump buffer (five words, as __builtin_setjmp wants);
// nullptr outside every guard. Only the thread that runs the guard may jump back into it
// (a fault on the audio thread is not ours to catch).
using JumpBuffer = void* [5];
JumpBuffer* volatile g_GuardJump = nullptr;
volatile DWORD g_GuardThread = 0;
volatile DWORD g_FaultCode = 0;

// Where the faulting thread goes on: after a stack overflow its own stack has no room.
alignas(16) char g_ResumeStack[64 * 1024];

const char* KindOf(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "ACCESS VIOLATION (EXCEPTION_ACCESS_VIOLATION)";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "ACCESS VIOLATION (EXCEPTION_ARRAY_BOUNDS_EXCEEDED)";
    case EXCEPTION_IN_PAGE_ERROR: return "BUS ERROR (EXCEPTION_IN_PAGE_ERROR)";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "BUS ERROR (EXCEPTION_DATATYPE_MISALIGNMENT)";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "ILLEGAL INSTRUCTION (EXCEPTION_ILLEGAL_INSTRUCTION)";
    case EXCEPTION_PRIV_INSTRUCTION: return "ILLEGAL INSTRUCTION (EXCEPTION_PRIV_INSTRUCTION)";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "DIVISION BY ZERO (EXCEPTION_INT_DIVIDE_BY_ZERO)";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "DIVISION BY ZERO (EXCEPTION_FLT_DIVIDE_BY_ZERO)";
    case EXCEPTION_INT_OVERFLOW: return "INTEGER OVERFLOW (EXCEPTION_INT_OVERFLOW)";
    case EXCEPTION_FLT_OVERFLOW: return "FLOATING POINT ERROR (EXCEPTION_FLT_OVERFLOW)";
    case EXCEPTION_FLT_UNDERFLOW: return "FLOATING POINT ERROR (EXCEPTION_FLT_UNDERFLOW)";
    case EXCEPTION_FLT_INVALID_OPERATION: return "FLOATING POINT ERROR (EXCEPTION_FLT_INVALID_OPERATION)";
    case EXCEPTION_FLT_INEXACT_RESULT: return "FLOATING POINT ERROR (EXCEPTION_FLT_INEXACT_RESULT)";
    case EXCEPTION_FLT_DENORMAL_OPERAND: return "FLOATING POINT ERROR (EXCEPTION_FLT_DENORMAL_OPERAND)";
    case EXCEPTION_FLT_STACK_CHECK: return "FLOATING POINT ERROR (EXCEPTION_FLT_STACK_CHECK)";
    case EXCEPTION_STACK_OVERFLOW: return "STACK OVERFLOW (EXCEPTION_STACK_OVERFLOW)";
    default: return nullptr;  // not a fault of the program's own (a C++ throw, a breakpoint)
    }
}

// The address the fault names: the memory touched for an access violation, as the Linux
// handler gives it, else the instruction.
uintptr_t AddressOf(const EXCEPTION_RECORD& record) {
    if ((record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION || record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
        record.NumberParameters >= 2)
        return static_cast<uintptr_t>(record.ExceptionInformation[1]);
    return reinterpret_cast<uintptr_t>(record.ExceptionAddress);
}

[[noreturn]] void ResumeInGuard() { __builtin_longjmp(*g_GuardJump, 1); }

// Takes the fault when it belongs to the running guard: records it and sends the thread
// on to ResumeInGuard.
bool TakeFault(EXCEPTION_POINTERS* info) {
    if (!info || !info->ExceptionRecord || !info->ContextRecord) return false;
    if (!g_GuardJump || GetCurrentThreadId() != g_GuardThread) return false;
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    const char* kind = KindOf(record.ExceptionCode);
    if (!kind) return false;
    PfFaultRecordAt(kind, AddressOf(record));
    g_FaultCode = record.ExceptionCode;
    // As if ResumeInGuard had been called from the top of its own stack.
    const uintptr_t top = (reinterpret_cast<uintptr_t>(g_ResumeStack) + sizeof g_ResumeStack) & ~uintptr_t{15};
    CONTEXT& context = *info->ContextRecord;
#if defined(__x86_64__)
    context.Rsp = static_cast<DWORD64>(top - 8);
    context.Rip = reinterpret_cast<DWORD64>(&ResumeInGuard);
#elif defined(__i386__)
    context.Esp = static_cast<DWORD>(top - 4);
    context.Eip = reinterpret_cast<DWORD>(&ResumeInGuard);
#else
#error "fault capture knows the registers of x86 and x86-64 only"
#endif
    return true;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
    if (TakeFault(info)) return EXCEPTION_CONTINUE_EXECUTION;
    // Outside every guard the system's own reaction applies.
    return g_PreviousFilter ? g_PreviousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

// Nothing can handle a stack overflow usefully, and the search for a handler up the
// stack might not find room enough to reach the filter.
LONG WINAPI OnStackOverflow(EXCEPTION_POINTERS* info) {
    if (info && info->ExceptionRecord && info->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW &&
        TakeFault(info))
        return EXCEPTION_CONTINUE_EXECUTION;
    return EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void RunHandler(DWORD code) {
    if (g_PfFaultHandler) g_PfFaultHandler();
    // No handler, or one that came back: the fault stays fatal, as the system ends it.
    if (code) {
        PfFaultShutdown();
        RaiseException(code, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    }
    std::abort();
}

}  // namespace

void PfFaultStart() {
    if (g_Started) return;
    // Room for the vectored handler once a stack overflow has used the guard page.
    ULONG guarantee = 32 * 1024;
    SetThreadStackGuarantee(&guarantee);
    g_PreviousFilter = SetUnhandledExceptionFilter(OnUnhandledException);
    g_OverflowHandler = AddVectoredExceptionHandler(1, OnStackOverflow);
    g_Started = true;
}

void PfFaultShutdown() {
    if (!g_Started) return;
    SetUnhandledExceptionFilter(g_PreviousFilter);
    if (g_OverflowHandler) RemoveVectoredExceptionHandler(g_OverflowHandler);
    g_OverflowHandler = nullptr;
    g_PreviousFilter = nullptr;
    g_Started = false;
}

void PfFaultGuard(void (*body)()) {
    if (!body) return;
    JumpBuffer jump;
    JumpBuffer* volatile outer = g_GuardJump;
    if (__builtin_setjmp(jump) != 0) {
        g_GuardJump = outer;
        // The page that catches the next overflow was used up by this one.
        if (g_FaultCode == EXCEPTION_STACK_OVERFLOW) _resetstkoflw();
        RunHandler(g_FaultCode);
    }
    g_GuardThread = GetCurrentThreadId();
    g_GuardJump = &jump;
    const bool threw = PfFaultRunBody(body);
    g_GuardJump = outer;
    if (threw) RunHandler(0);
}
