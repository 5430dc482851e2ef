// The codecs file: records of four lines, key and value in the first and third.
#include "configuration.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartRun();
    const std::string path = fuzz::Folder() + "codecs.crc";
    fuzz::WriteFile(path, data, size);
    fuzz::Read([&] { ReadCodecs(path); });
    return 0;
}
