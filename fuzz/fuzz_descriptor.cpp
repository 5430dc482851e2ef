// One type's descriptor file, GFX + name + ".dll", into its ObjectDescriptor.
#include "descriptor.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartRun();
    World.GFX = fuzz::Folder();
    World.TypeNames[0] = "TYPE";
    fuzz::WriteFile(World.GFX + "TYPE.dll", data, size);
    fuzz::Read([] { ReadDescriptor(0); });
    return 0;
}
