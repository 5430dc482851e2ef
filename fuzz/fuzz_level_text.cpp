// The editor's hold on a level file: any bytes read into it come back the same, and the
// edits it makes (a field changed, a record added, one removed) give a file that reads
// back as the editor meant it, whatever the file held before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "level_text.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    LevelText level = ParseLevelText(bytes);
    Require(LevelTextBytes(level) == bytes);

    const size_t before = level.records.size();
    if (before > 0) SetFieldText(level, 0, FieldX, "12");
    const size_t added = AddLevelRecord(level, "NEWTYPE", 1.5f, -2.0f, 16.0f, 24.0f, 3);
    if (before > 1) RemoveLevelRecord(level, 0);
    const size_t at = before > 1 ? added - 1 : added;

    const std::string edited = LevelTextBytes(level);
    const LevelText again = ParseLevelText(edited);
    Require(LevelTextBytes(again) == edited);
    Require(again.records.size() == level.records.size());
    Require(at < again.records.size());
    const LevelRecord& r = again.records[at];
    Require(FieldText(r, FieldType) == "NEWTYPE");
    Require(FieldText(r, FieldX) == "1.5");
    Require(FieldText(r, FieldY) == "-2");
    Require(FieldText(r, FieldLayer) == "3");
    return 0;
}
