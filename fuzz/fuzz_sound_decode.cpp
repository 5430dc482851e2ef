// Sound files through the real platform loader and the mixer's decoders, on SDL's dummy
// audio driver so that nothing is played.
#include <cstring>

#include "fuzz_files.h"
#include "pf_sound.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    PfSoundStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool ogg = size >= 4 && std::memcmp(data, "OggS", 4) == 0;
    const std::string path = fuzz::Folder() + (ogg ? "in.ogg" : "in.wav");
    fuzz::WriteFile(path, data, size);
    const int32_t sound = PfSoundLoad(path);
    if (sound != 0) PfSoundFree(sound);
    return 0;
}
