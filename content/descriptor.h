// Object descriptor files: one type's behaviour values, read once at start-up.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "state.h"

// Reads GFX + TypeNames[t] + ".dll" into Descriptors[t]; a missing file leaves it zeroed.
void ReadDescriptor(int32_t t);
// Descriptors[t] zeroed and read again, from a file the editor changed.
void RereadDescriptor(int32_t t);
// Stores one key/value pair into a descriptor; unknown keys (and "worldFTileAutoLoad")
// change nothing.
void ApplyDescriptorPair(ObjectDescriptor& d, const std::string& key, const std::string& value);
// Every key a descriptor file may hold, for a checker's closest-name advice.
const std::vector<std::string>& DescriptorKeys();
