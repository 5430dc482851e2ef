#define FAULT_MODULE "Main Module"
#include "TESSARA.h"

int main() { return TessaraMain(); }
