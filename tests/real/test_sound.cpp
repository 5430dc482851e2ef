// Sound through the real mixer, played into SDL's disk audio driver: the output file
// holds the mixed samples, which the tests take apart again. The test sounds are ramps
// whose every frame has its own value, so each output frame tells which frame of the
// sound it came from.
#include "headless.h"
#include "pf_sound.h"
#include "test_support.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>

namespace {

constexpr int kRate = 44100;

// Frame i of a ramp holds 1 + step * i: never silent, and no two frames alike.
std::vector<int16_t> Ramp(int frames, int step) {
    std::vector<int16_t> v(frames);
    for (int i = 0; i < frames; ++i) v[i] = static_cast<int16_t>(1 + step * i);
    return v;
}

struct Frame {
    int16_t left, right;
};

class Sound : public testing::Test {
protected:
    void SetUp() override { output = tmp.path() + "mixed.raw"; }
    void TearDown() override { PfSoundShutdown(); }

    // Sound into the disk file, at the format the tests decode.
    void StartDisk() {
        UseDiskAudio(output);
        ASSERT_EQ(PfSoundStart(), 1) << SDL_GetError();
        int rate = 0, channels = 0;
        Uint16 format = 0;
        ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
        ASSERT_EQ(rate, kRate);
        ASSERT_EQ(format, AUDIO_S16SYS);
        ASSERT_EQ(channels, 2);
    }

    // Ends the sound service (which closes the file) and reads what was mixed.
    std::vector<Frame> Mixed() {
        PfSoundShutdown();
        std::string bytes = ReadWholeFile(output);
        std::vector<Frame> frames(bytes.size() / sizeof(Frame));
        std::memcpy(frames.data(), bytes.data(), frames.size() * sizeof(Frame));
        return frames;
    }

    SavedAudioDriver savedDriver;
    TempDir tmp;
    std::string output;
};

TEST_F(Sound, LoopedPlayGoesOnStopRewinds) {
    const int N = kRate / 10, step = 7;  // 100 ms
    std::string path = tmp.write("ramp.wav", WavBytes(Ramp(N, step)));
    StartDisk();
    int32_t s = PfSoundLoad(path);
    ASSERT_NE(s, 0);

    PfSoundPlay(s, 1);
    EXPECT_EQ(PfSoundPlaying(s), 1);
    SDL_Delay(150);
    PfSoundPlay(s, 1);  // already playing: goes on where it is
    SDL_Delay(150);
    PfSoundStop(s);
    EXPECT_EQ(PfSoundPlaying(s), 0);
    PfSoundPlay(s, 1);
    SDL_Delay(80);
    PfSoundStop(s);
    SDL_Delay(60);

    int starts = 0, wraps = 0, jumps = 0, sounding = 0;
    int previous = -1;  // position of the previous frame, -1 after silence
    for (const Frame& f : Mixed()) {
        if (f.left == 0 && f.right == 0) {
            previous = -1;
            continue;
        }
        ++sounding;
        ASSERT_EQ(f.left, f.right);
        ASSERT_EQ((f.left - 1) % step, 0) << "not a frame of the sound: " << f.left;
        int position = (f.left - 1) / step;
        ASSERT_LT(position, N);
        if (position == 0 && previous == N - 1) {
            ++wraps;
        } else if (position == 0) {
            ++starts;
        } else if (position != previous + 1) {
            ++jumps;
        }
        previous = position;
    }
    EXPECT_EQ(starts, 2) << "the first play and the play after the stop, both from frame 0";
    EXPECT_GE(wraps, 1) << "the loop ran on past the end of the sound";
    EXPECT_EQ(jumps, 0) << "playing again while playing must not restart or skip";
    EXPECT_GT(sounding, N * 2);
}

TEST_F(Sound, VolumeIsClampedToTheRange) {
    const int N = kRate / 20, step = 14;  // 50 ms
    std::string path = tmp.write("short.wav", WavBytes(Ramp(N, step)));
    StartDisk();
    int32_t s = PfSoundLoad(path);
    ASSERT_NE(s, 0);
    for (int volume : {150, 50, -20}) {
        PfSoundVolume(s, volume);
        PfSoundPlay(s, 0);
        EXPECT_EQ(PfSoundPlaying(s), 1) << volume;
        SDL_Delay(130);
        EXPECT_EQ(PfSoundPlaying(s), 0) << "played once and ended, volume " << volume;
    }
    // Split the output into bursts of sound and take the loudest frame of each.
    std::vector<int> peaks;
    bool inBurst = false;
    for (const Frame& f : Mixed()) {
        int a = std::abs(static_cast<int>(f.left));
        if (a == 0) {
            inBurst = false;
            continue;
        }
        if (!inBurst) peaks.push_back(0);
        inBurst = true;
        peaks.back() = std::max(peaks.back(), a);
    }
    const int full = 1 + step * (N - 1);
    ASSERT_EQ(peaks.size(), 2u) << "above 100 is full volume, half is half, below 0 is silent";
    EXPECT_EQ(peaks[0], full);
    EXPECT_NEAR(peaks[1], full / 2, 2);
}

TEST_F(Sound, OggAndWavLoadAndOtherFilesDoNot) {
    // The committed fixture, found from the source folder or from this file's own place.
    const char* source = std::getenv("TESSARA_SOURCE_DIR");
    std::filesystem::path data = source ? std::filesystem::path(source) / "tests/data"
                                        : std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
    std::filesystem::create_directories(tmp.path() + "Sounds");
    std::filesystem::copy_file(data / "tone440.ogg", tmp.path() + "Sounds/Tone.ogg");
    tmp.write("Sounds/text.ogg", "this is no sound\r\n");
    tmp.write("Sounds/broken.ogg", std::string("OggS") + std::string(200, '\x5a'));
    tmp.write("Sounds/empty.wav", "");
    tmp.write("Sounds/cut.wav", WavBytes(Ramp(1000, 3)).substr(0, 30));
    tmp.write("Sounds/short.wav", "tiny");                                 // shorter than any header
    ASSERT_EQ(mkfifo((tmp.path() + "Sounds/pipe.ogg").c_str(), 0600), 0);  // would block a reader
    StartDisk();

    // Found the way content names it: other case, other separators.
    int32_t ogg = PfSoundLoad(tmp.path() + "SOUNDS\\tone.OGG");
    ASSERT_NE(ogg, 0);
    EXPECT_EQ(PfSoundValid(ogg), 1);
    // Refused files are left closed, however often they are tried.
    const auto openFiles = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
    const auto filesBefore = openFiles();
    for (int round = 0; round < 10; ++round)
        for (const char* bad : {"Sounds/text.ogg", "Sounds/broken.ogg", "Sounds/empty.wav", "Sounds/cut.wav",
                                "Sounds/short.wav", "Sounds/pipe.ogg", "Sounds/missing.ogg", "Sounds", "Sounds/"})
            EXPECT_EQ(PfSoundLoad(tmp.path() + bad), 0) << bad;
    EXPECT_EQ(openFiles(), filesBefore);
    EXPECT_EQ(PfSoundLoad(""), 0);

    PfSoundPlay(ogg, 0);
    SDL_Delay(150);
    int loud = 0;
    for (const Frame& f : Mixed())
        if (std::abs(static_cast<int>(f.left)) > 3000) ++loud;
    EXPECT_GT(loud, 1000) << "the decoded tone reached the output";
}

TEST_F(Sound, HandlesShareSamplesButPlayOnTheirOwn) {
    std::string path = tmp.write("Loop.wav", WavBytes(Ramp(kRate / 10, 7)));
    StartDisk();
    std::vector<int32_t> handles;
    std::set<int32_t> distinct;
    for (int i = 0; i < 40; ++i) {
        int32_t h = PfSoundLoad(i % 2 ? path : tmp.path() + "LOOP.WAV");
        ASSERT_NE(h, 0);
        handles.push_back(h);
        distinct.insert(h);
    }
    EXPECT_EQ(distinct.size(), handles.size());
    // More voices than the mixer starts with: the channels grow.
    for (int32_t h : handles) PfSoundPlay(h, 1);
    for (int32_t h : handles) EXPECT_EQ(PfSoundPlaying(h), 1);
    std::set<Mix_Chunk*> chunks;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
        if (Mix_Playing(ch)) chunks.insert(Mix_GetChunk(ch));
    EXPECT_EQ(chunks.size(), 1u) << "one decoded copy for every handle of the file";

    PfSoundStop(handles[3]);
    PfSoundFree(handles[5]);
    EXPECT_EQ(PfSoundPlaying(handles[3]), 0);
    EXPECT_EQ(PfSoundValid(handles[5]), 0);
    EXPECT_EQ(PfSoundPlaying(handles[5]), 0);
    EXPECT_EQ(PfSoundPlaying(handles[4]), 1);
    EXPECT_EQ(PfSoundPlaying(handles[6]), 1);
    // The stopped voice's channel may be taken by another; that does not revive it.
    PfSoundStop(handles[7]);
    int32_t extra = PfSoundLoad(path);
    PfSoundPlay(extra, 1);
    EXPECT_EQ(PfSoundPlaying(handles[3]), 0);
    EXPECT_EQ(PfSoundPlaying(handles[7]), 0);
    EXPECT_EQ(PfSoundPlaying(extra), 1);

    // Freeing every handle but one keeps the samples for that one.
    for (int32_t h : handles) PfSoundFree(h);
    EXPECT_EQ(PfSoundPlaying(extra), 1);
    PfSoundFree(extra);
    EXPECT_EQ(Mix_Playing(-1), 0);

    // Handles that name nothing are ignored.
    for (int32_t bad : {0, -1, handles[0], 99999}) {
        PfSoundPlay(bad, 1);
        PfSoundVolume(bad, 50);
        PfSoundStop(bad);
        PfSoundFree(bad);
        EXPECT_EQ(PfSoundValid(bad), 0);
        EXPECT_EQ(PfSoundPlaying(bad), 0);
    }
}

TEST_F(Sound, WithoutADeviceFilesStillLoadAndPlayIsSilent) {
    std::string good = tmp.write("good.wav", WavBytes(Ramp(1000, 3)));
    std::string bad = tmp.write("bad.wav", "RIFF....WAVEnonsense");
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(PfSoundStart(), 0);
    int32_t s = PfSoundLoad(good);
    EXPECT_NE(s, 0);
    EXPECT_EQ(PfSoundLoad(bad), 0);
    PfSoundVolume(s, 40);
    PfSoundPlay(s, 1);
    PfSoundStop(s);
    PfSoundFree(s);
    EXPECT_EQ(PfSoundValid(s), 0);
    PfSoundShutdown();
    // The fallback does not stick: the next start finds the real device again.
    UseDiskAudio(output);
    EXPECT_EQ(PfSoundStart(), 1);
}

}  // namespace
