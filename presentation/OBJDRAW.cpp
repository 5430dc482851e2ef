#define FAULT_MODULE "OBJDRAW"
#include "OBJDRAW.h"

int32_t SelectBlending(int32_t) { return 0; }
int32_t ParsePostEffect(const std::string&) { return 0; }
int32_t DrawObject(int32_t) { return 0; }
int32_t PresentObject(int32_t) { return 0; }
int32_t PlayObjectSound(int32_t) { return 0; }
int32_t DrawMirror(int32_t) { return 0; }
int32_t CountDownLifeTime(int32_t) { return 0; }
