// Hands control to TessaraMain, which runs start-up, passes and shut-down.
#define FAULT_MODULE "Main Module"
#include "main_loop.h"

int main() { return TessaraMain(); }
