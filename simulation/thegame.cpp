// Defines nothing itself; the unit only pulls in its header.
#define FAULT_MODULE "thegame"
#include "thegame.h"
