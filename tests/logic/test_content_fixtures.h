// A small world folder made inside each test: type images with descriptors, sounds,
// animation frames and level files, on the recording double.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "double/pf_double.h"
#include "state.h"
#include "test_support.h"
#include "world_frame.h"

// Key and value lines of a descriptor file.
inline std::string Lines(const std::vector<std::string>& lines) { return CrLfLines(lines); }

// One level line group: marker, type, unused, x, y, width, height, layer.
inline std::vector<std::string> Group(const std::string& type, const std::string& x, const std::string& y,
                                      const std::string& w, const std::string& h, const std::string& layer) {
    return {"TILE", type, "-", x, y, w, h, layer};
}

// Tests that run in a fresh folder of their own, as the engine runs in a world folder,
// with the recording double reset; the working folder is given back after.
struct InFreshFolder : ::testing::Test {
    TempDir dir;
    std::string oldCwd;
    void SetUp() override {
        oldCwd = CurrentFolder();
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        PfDoubleReset();
    }
    void TearDown() override { (void)chdir(oldCwd.c_str()); }
};

// The catalogue's index of the type named so, or -1.
inline int32_t TypeIndex(const std::string& name) {
    for (size_t t = 0; t < World.TypeNames.size(); ++t)
        if (World.TypeNames[t] == name) return static_cast<int32_t>(t);
    return -1;
}

// The picture of the type named so, or -1.
inline int32_t TypeImage(const std::string& name) {
    const int32_t t = TypeIndex(name);
    return t >= 0 && static_cast<size_t>(t) < World.TypeSprites.size() ? World.TypeSprites[static_cast<size_t>(t)] : -1;
}

struct ContentWorld : ::testing::Test {
    TempDir dir;

    void SetUp() override {
        PfDoubleReset();
        StartRun();
        StartWorld();
        // Content folders are written with "\" as authors do.
        World.GFX = dir.path() + "GFX\\";
        World.SOUNDPATH = dir.path() + "SOUND\\";
        World.SIMCORE = dir.path() + "LEVELS\\";
        World.ANIMSYSTEM = dir.path() + "ANIM\\";
        World.WARNINGS = dir.path() + "warnings.log";
        World.GFXCODEC = ".bmp";
        World.SOUNDCODEC = ".wav";
        World.SOURCEWIDTH = 640.0f;
        World.SOURCEHEIGHT = 480.0f;
        Program.ScreenWidth = 640.0f;
        Program.ScreenHeight = 480.0f;
        World.MAXOBJECTS = 20;
        World.MAXANIMFRAMES = 10;
        World.MATRIXSIZE = 16;
        World.AreaWidth = World.AreaHeight = 10.0f;
        SizeWorldArrays();
        dir.write("GFX/.keep", "");
        dir.write("SOUND/.keep", "");
    }

    void Type(const std::string& name, const std::vector<std::string>& descriptor, int32_t w = 8, int32_t h = 8) {
        dir.write("GFX/" + name + ".bmp", Bmp(w, h));
        dir.write("GFX/" + name + ".dll", Lines(descriptor));
    }
    void Sound(const std::string& name) { dir.write("SOUND/" + name + ".wav", "RIFF-not-decoded-by-the-double"); }
    void LevelFile(int32_t n, const std::vector<std::vector<std::string>>& groups, bool endLine = true,
                   const std::string& header = "0\r\n0\r\n") {
        std::string text = header;
        for (const auto& g : groups) text += CrLfLines(g);
        if (endLine) text += "ENGINETILEINFOEND\r\n";
        dir.write("LEVELS/LVL" + std::to_string(n) + ".dll", text);
    }
    void RawLevel(int32_t n, const std::string& bytes) { dir.write("LEVELS/LVL" + std::to_string(n) + ".dll", bytes); }
};
