// The platform's warnings: the platform cannot write the engine's logs itself, so the
// engine hands it the writer when it starts.
#include <cstdio>

#include "pf_system.h"

namespace {
void (*g_WarningSink)(const std::string&) = nullptr;
}

void PfSetWarningSink(void (*sink)(const std::string& message)) { g_WarningSink = sink; }

void PfWarn(const std::string& message) {
    if (g_WarningSink) {
        g_WarningSink(message);
        return;
    }
    std::fprintf(stderr, "tessara: warning: %s\n", message.c_str());
}
