// The record of the last fault, which every system's fault capture fills and the engine's
// fault log reads.
#include "pf_fault_internal.h"

#include <exception>

// Text is built piece by piece in a fixed buffer, and the mark's module and line are copied with
// it, so moving the mark later leaves the record alone. Faults with an address enter through
// PfFaultRecordAt, escaped exceptions through PfFaultRunBody; each new one overwrites the last.
volatile PfFaultMarkRecord g_PfFaultMark = {"Main Module", 0};
PfFaultHandler g_PfFaultHandler = nullptr;

namespace {

char g_Description[160];
const char* volatile g_FaultModule = "Main Module";
volatile int32_t g_FaultLine = 0;

// Text that does not fit is cut: one byte stays free for the terminator. len carries the end from
// call to call.
void Append(char* buf, size_t cap, size_t& len, const char* text) {
    while (*text && len + 1 < cap) buf[len++] = *text++;
    buf[len] = '\0';
}

// Digits come out lowest first, are padded to at least eight and then reversed: 0x1A2B gives
// "0x00001A2B", and 0 gives eight zeros.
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

void TakeMark() {
    const char* module = g_PfFaultMark.module;
    // Only the pointer is kept, so the module text must outlive the record; null would break the
    // std::string built in PfFaultModule.
    g_FaultModule = module ? module : "Main Module";
    g_FaultLine = g_PfFaultMark.line;
}

void RecordText(const char* prefix, const char* text) {
    size_t len = 0;
    g_Description[0] = '\0';
    Append(g_Description, sizeof g_Description, len, prefix);
    Append(g_Description, sizeof g_Description, len, text);
    TakeMark();
}

}  // namespace

void PfFaultRecordAt(const char* kind, uintptr_t address) {
    size_t len = 0;
    g_Description[0] = '\0';
    Append(g_Description, sizeof g_Description, len, kind);
    Append(g_Description, sizeof g_Description, len, " at address ");
    AppendHex(g_Description, sizeof g_Description, len, address);
    TakeMark();
}

bool PfFaultRunBody(void (*body)()) {
    try {
        body();
        return false;
    } catch (const std::exception& e) {
        // Copied while the exception lives: it ends with this block.
        RecordText("UNHANDLED EXCEPTION: ", e.what());
    } catch (...) {
        RecordText("UNKNOWN EXCEPTION", "");
    }
    // Reached only after a catch block has filled the record.
    return true;
}

void PfFaultInstall(PfFaultHandler handler) { g_PfFaultHandler = handler; }
std::string PfFaultDescription() { return g_Description; }
std::string PfFaultModule() { return g_FaultModule; }
int32_t PfFaultLine() { return g_FaultLine; }
