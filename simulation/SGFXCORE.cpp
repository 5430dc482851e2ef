#define FAULT_MODULE "SGFXCORE"
#include "SGFXCORE.h"

void UpdateObject(int32_t) {}
