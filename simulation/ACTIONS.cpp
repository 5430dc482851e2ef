// Sets the fault module name and includes its header, nothing more.
#define FAULT_MODULE "ACTIONS"
#include "ACTIONS.h"
