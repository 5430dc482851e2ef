// The configuration file CORE/ini.crc, read as at start-up; the codecs file it names
// is read too, wherever that leads.
#include "configuration.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartRun();
    Program.CorePath = fuzz::Folder() + "CORE/";
    fuzz::WriteFile(Program.CorePath + "ini.crc", data, size);
    fuzz::Read(ReadConfiguration);
    return 0;
}
