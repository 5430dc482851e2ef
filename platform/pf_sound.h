// Sound through SDL2_mixer: OGG Vorbis and WAV. Handles are int32, 0 = none.
// With no audio device every operation is a harmless no-op, and loading still
// returns a handle for a file that decodes and 0 for one that does not.
#pragma once
#include <cstdint>
#include <string>

int32_t PfSoundStart();
void PfSoundShutdown();
int32_t PfSoundLoad(const std::string& path);
int32_t PfSoundValid(int32_t sound);
void PfSoundFree(int32_t sound);
// Plays from the current position; a sound that is already playing goes on playing.
// loop nonzero repeats it until stopped.
void PfSoundPlay(int32_t sound, int32_t loop);
// Stops and rewinds to the start.
void PfSoundStop(int32_t sound);
// 0..100; above 100 counts as 100, below 0 as 0.
void PfSoundVolume(int32_t sound, int32_t volume);
int32_t PfSoundPlaying(int32_t sound);
