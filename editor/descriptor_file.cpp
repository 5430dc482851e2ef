// Maps a type name to its .dll path under World.GFX and reads or replaces that file, rereading the
// type after a successful replacement.
#define FAULT_MODULE "EDITOR"
#include "descriptor_file.h"

#include "descriptor.h"
#include "pf_files.h"
#include "state.h"

namespace {

std::string PathOf(const std::string& type) { return PfResolvePath(World.GFX + type + ".dll"); }

}  // namespace

std::string DescriptorBytes(const std::string& type) {
    std::string bytes;
    return PfReadWholeFile(PathOf(type), bytes) ? bytes : std::string();
}

std::string WriteDescriptor(const std::string& type, const std::string& bytes) {
    const std::string path = PathOf(type);
    if (std::string why = PfReplaceFile(path, bytes, path + ".bak"); !why.empty()) return why;
    // Goes on after a match, so every catalogue entry of this name is reread.
    for (int32_t t = 0; t <= World.LastTypeIndex && static_cast<size_t>(t) < World.TypeNames.size(); ++t)
        if (World.TypeNames[static_cast<size_t>(t)] == type) RereadDescriptor(t);
    return "";
}
