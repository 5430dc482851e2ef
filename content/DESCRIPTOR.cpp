// Descriptor hooks with empty bodies; calling either one changes no state.
#define FAULT_MODULE "DESCRIPTOR"
#include "DESCRIPTOR.h"

void ReadDescriptor(int32_t) {}
void ApplyDescriptorPair(ObjectDescriptor&, const std::string&, const std::string&) {}
