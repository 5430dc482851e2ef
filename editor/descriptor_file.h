// A type's descriptor file on disk, for the editor: read, and written crash-safe with the
// old file kept beside it, the type then read again.
#pragma once
#include <string>

// The bytes of the type's descriptor file; "" when it has none.
std::string DescriptorBytes(const std::string& type);
// Writes the type's descriptor file (a temporary file renamed over it, the old one kept as
// .dll.bak) and reads the type again, so that the objects made next take its values; ""
// or why not.
std::string WriteDescriptor(const std::string& type, const std::string& bytes);
