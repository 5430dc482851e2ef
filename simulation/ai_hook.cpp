#define FAULT_MODULE "AI"
#include "ai_hook.h"

#include "pf_system.h"

void AiDecide(int32_t target, int32_t follower, int32_t mode) {
    FAULT_MARK();
    // Following is the only decision handed over so far; other modes are reserved.
    if (mode == 15) AiFollow(target, follower);
}

void AiFollow(int32_t, int32_t) {
    FAULT_MARK();
    // The follow rule of the AI types leaves the follower's direction as it is: an AI
    // follower keeps its heading.
}
