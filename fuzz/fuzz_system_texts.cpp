// The system-text file named by SYSTEMTEXT: key and text line pairs.
#include "configuration.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartRun();
    World.SYSTEMTEXT = fuzz::Folder() + "systext.crc";
    fuzz::WriteFile(World.SYSTEMTEXT, data, size);
    fuzz::Read(ReadSystemTexts);
    return 0;
}
