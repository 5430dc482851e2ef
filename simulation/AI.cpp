// Only names the fault module and pulls in its header.
#define FAULT_MODULE "AI"
#include "AI.h"
