// Loading screen hooks that draw nothing and hand back 0.
#define FAULT_MODULE "ENGINE_INTERNALS"
#include "ENGINE_INTERNALS.h"

int32_t PrepareLoadingScreen() { return 0; }
int32_t DrawLoadingFrame() { return 0; }
