// Sound through SDL2_mixer. Every handle is its own voice with its own volume and play
// state, while the decoded samples are shared by all handles of the same file: a level
// may give the same sound to thousands of objects.
#include "pf_files.h"
#include "pf_sound.h"
#include "sdl/pf_sdl_internal.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

enum class AudioMode {
    Off,      // not started: loads only check the file
    Device,   // a real output device
    Silent,   // SDL's dummy driver: files decode, plays make no sound
    NoAudio,  // not even the dummy driver: loads only check the file
};

struct SharedChunk {
    Mix_Chunk* chunk;
    int32_t users;
};

struct SoundRecord {
    std::string file;  // key into g_Chunks; empty without decoded samples
    Mix_Chunk* chunk;  // nullptr when nothing can play
    int32_t channel;   // channel last started on, -1 = none
    int32_t volume;    // 0..100
};

constexpr int kMaxChannels = 512;

AudioMode g_Mode = AudioMode::Off;
bool g_OwnAudioSubsystem = false;
bool g_MixerInitialised = false;
std::map<std::string, SharedChunk> g_Chunks;
std::unordered_map<int32_t, SoundRecord> g_Sounds;
std::vector<int32_t> g_ChannelOwner;  // the handle that last started each channel
int32_t g_NextSoundHandle = 1;

bool OpenMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    g_OwnAudioSubsystem = true;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_OwnAudioSubsystem = false;
    return false;
}

SoundRecord* FindSound(int32_t sound) {
    auto it = g_Sounds.find(sound);
    return it == g_Sounds.end() ? nullptr : &it->second;
}

bool OnItsChannel(int32_t sound, const SoundRecord& r) {
    return r.channel >= 0 && static_cast<size_t>(r.channel) < g_ChannelOwner.size() &&
           g_ChannelOwner[r.channel] == sound && Mix_Playing(r.channel);
}

int MixVolume(int32_t volume) { return (volume * MIX_MAX_VOLUME + 50) / 100; }

int FreeChannel() {
    int count = Mix_AllocateChannels(-1);
    if (g_ChannelOwner.size() < static_cast<size_t>(count)) g_ChannelOwner.resize(count, 0);
    for (int ch = 0; ch < count; ++ch)
        if (!Mix_Playing(ch)) return ch;
    if (count >= kMaxChannels) return -1;
    int grown = count < 8 ? 16 : count * 2;
    if (grown > kMaxChannels) grown = kMaxChannels;
    grown = Mix_AllocateChannels(grown);
    if (grown <= count) return -1;
    if (g_ChannelOwner.size() < static_cast<size_t>(grown)) g_ChannelOwner.resize(grown, 0);
    return count;
}

// Without a mixer nothing can be decoded; a file that exists and starts like an Ogg or
// a WAV file is taken on trust.
bool LooksLikeSound(FILE* f) {
    unsigned char head[12] = {0};
    size_t n = std::fread(head, 1, sizeof head, f);
    if (n >= 4 && std::memcmp(head, "OggS", 4) == 0) return true;
    return n >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

int32_t NewHandle() {
    int32_t handle = g_NextSoundHandle;
    while (handle <= 0 || g_Sounds.count(handle)) handle = (handle <= 0) ? 1 : handle + 1;
    g_NextSoundHandle = (handle == INT32_MAX) ? 1 : handle + 1;
    return handle;
}

void ReleaseChunk(const std::string& file) {
    auto it = g_Chunks.find(file);
    if (it == g_Chunks.end()) return;
    if (--it->second.users > 0) return;
    Mix_FreeChunk(it->second.chunk);
    g_Chunks.erase(it);
}

}  // namespace

int32_t PfSoundStart() {
    if (g_Mode != AudioMode::Off) return g_Mode == AudioMode::Device ? 1 : 0;
    g_MixerInitialised = true;
    Mix_Init(MIX_INIT_OGG);
    if (OpenMixer()) {
        g_Mode = AudioMode::Device;
    } else {
        // No usable device: the dummy driver still lets files decode, so loading tells
        // good files from bad ones exactly as with sound.
        for (int i = 0; i < 16 && SDL_WasInit(SDL_INIT_AUDIO); ++i) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        g_Mode = OpenMixer() ? AudioMode::Silent : AudioMode::NoAudio;
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (g_Mode != AudioMode::NoAudio) g_ChannelOwner.assign(Mix_AllocateChannels(-1), 0);
    return g_Mode == AudioMode::Device ? 1 : 0;
}

void PfSoundShutdown() {
    bool mixing = g_Mode == AudioMode::Device || g_Mode == AudioMode::Silent;
    if (mixing) Mix_HaltChannel(-1);
    for (auto& entry : g_Chunks) Mix_FreeChunk(entry.second.chunk);
    g_Chunks.clear();
    g_Sounds.clear();
    g_ChannelOwner.clear();
    if (mixing) Mix_CloseAudio();
    if (g_OwnAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_OwnAudioSubsystem = false;
    if (g_MixerInitialised) Mix_Quit();
    g_MixerInitialised = false;
    g_Mode = AudioMode::Off;
}

int32_t PfSoundLoad(const std::string& path) {
    if (path.empty()) return 0;
    std::string file = PfResolvePath(path);
    FILE* f = PfOpenRegularFile(file);
    if (!f) return 0;

    SoundRecord record{std::string(), nullptr, -1, 100};
    if (g_Mode == AudioMode::Device || g_Mode == AudioMode::Silent) {
        auto it = g_Chunks.find(file);
        if (it == g_Chunks.end()) {
            SDL_RWops* rw = PfSdlStreamFromFile(f);
            if (!rw) {
                std::fclose(f);
                return 0;
            }
            // Closed here: the mixer leaves the file open when it fails early on a short one.
            Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
            SDL_RWclose(rw);
            if (!chunk) return 0;
            it = g_Chunks.emplace(file, SharedChunk{chunk, 0}).first;
        } else {
            std::fclose(f);
        }
        ++it->second.users;
        record.file = file;
        record.chunk = it->second.chunk;
    } else {
        const bool sound = LooksLikeSound(f);
        std::fclose(f);
        if (!sound) return 0;
    }
    int32_t handle = NewHandle();
    g_Sounds.emplace(handle, std::move(record));
    return handle;
}

int32_t PfSdlLiveSounds() { return static_cast<int32_t>(g_Sounds.size()); }

int32_t PfSoundValid(int32_t sound) { return FindSound(sound) ? 1 : 0; }

void PfSoundFree(int32_t sound) {
    auto it = g_Sounds.find(sound);
    if (it == g_Sounds.end()) return;
    PfSoundStop(sound);
    std::string file = it->second.file;
    g_Sounds.erase(it);
    if (!file.empty()) ReleaseChunk(file);
}

void PfSoundPlay(int32_t sound, int32_t loop) {
    SoundRecord* r = FindSound(sound);
    if (!r || !r->chunk || OnItsChannel(sound, *r)) return;
    int ch = FreeChannel();
    if (ch < 0) return;
    Mix_Volume(ch, MixVolume(r->volume));
    if (Mix_PlayChannel(ch, r->chunk, loop ? -1 : 0) < 0) return;
    r->channel = ch;
    g_ChannelOwner[ch] = sound;
}

void PfSoundStop(int32_t sound) {
    SoundRecord* r = FindSound(sound);
    if (!r) return;
    // Halting drops the play position: the next play starts from the beginning.
    if (OnItsChannel(sound, *r)) {
        Mix_HaltChannel(r->channel);
        g_ChannelOwner[r->channel] = 0;
    }
    r->channel = -1;
}

void PfSoundVolume(int32_t sound, int32_t volume) {
    SoundRecord* r = FindSound(sound);
    if (!r) return;
    r->volume = volume < 0 ? 0 : (volume > 100 ? 100 : volume);
    if (OnItsChannel(sound, *r)) Mix_Volume(r->channel, MixVolume(r->volume));
}

int32_t PfSoundPlaying(int32_t sound) {
    SoundRecord* r = FindSound(sound);
    return (r && r->chunk && OnItsChannel(sound, *r)) ? 1 : 0;
}
