// The reading every text file goes through: lines in records, and content paths
// written with "\" and in any case, resolved against a small tree of files.
#include <vector>

#include "configuration.h"
#include "fuzz_support.h"
#include "pf_files.h"

namespace {

// Names in mixed case, two of them differing only in case, as content from a
// case-insensitive system ends up on disk.
const std::string& Tree() {
    static const std::string tree = [] {
        const std::string root = fuzz::Folder() + "Tree/";
        for (const char* name : {"Core/SysText.crc", "core/ini.CRC", "GFX/HERO.png", "GFX/hero.DLL", "Levels/LVL1.dll",
                                 "ANIM/Hero/LEFT/1.png"})
            fuzz::WriteFile(root + name, reinterpret_cast<const uint8_t*>("x"), 1);
        return root;
    }();
    return tree;
}

// A broken promise of the reader is a finding, like a sanitizer's report.
void Expect(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartRun();
    const std::string path = fuzz::Folder() + "lines.txt";
    fuzz::WriteFile(path, data, size);
    // The callers read pairs and groups of four; any size from 1 to 8 follows the same rule.
    const int32_t recordSize = size > 0 ? 1 + data[0] % 8 : 2;

    std::vector<std::vector<std::string>> records;
    Expect(ReadLineRecords(path, recordSize, records));
    Expect(records.empty() == (size == 0));
    size_t lineBytes = 0;
    for (const auto& record : records) {
        Expect(record.size() == static_cast<size_t>(recordSize));
        for (const std::string& line : record) {
            Expect(line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
            lineBytes += line.size();
        }
    }
    Expect(lineBytes <= size);

    // The first lines as paths and patterns. Resolving swaps separators and the case of
    // names, never the length.
    size_t used = 0;
    for (const auto& record : records) {
        for (const std::string& line : record) {
            if (used++ == 8) return 0;
            const std::string written = Tree() + line;
            const std::string resolved = PfResolvePath(written);
            Expect(resolved.size() == written.size() && resolved.find('\\') == std::string::npos);
            PfListFolder(written, "*");
            PfListFolder(Tree(), line);
        }
    }
    return 0;
}
