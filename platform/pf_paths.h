// Names compared the way content expects them, on every system: without regard to ASCII
// case, with "*" wildcards. Private to the platform layer.
#pragma once
#include <string>
#include <string_view>

bool PfEqualNoCase(std::string_view a, std::string_view b);
// "*" matches any run of bytes; every other byte matches itself regardless of ASCII case.
bool PfWildcardMatch(const std::string& name, const std::string& pattern);
