// A small world folder made inside each test: type images with descriptors, sounds,
// animation frames and level files, on the recording double.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ENV.h"
#include "FWORLD.h"
#include "double/pf_double.h"
#include "test_support.h"

// A complete 24-bit BMP of w x h pixels in one colour (the double reads its header,
// the real backend decodes it).
inline std::string Bmp(int32_t w, int32_t h, uint8_t r = 200, uint8_t g = 50, uint8_t b = 50) {
    auto le32 = [](uint32_t v) {
        return std::string{char(v & 255), char((v >> 8) & 255), char((v >> 16) & 255), char(v >> 24)};
    };
    auto le16 = [](uint32_t v) { return std::string{char(v & 255), char((v >> 8) & 255)}; };
    const uint32_t rowBytes = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(h);
    std::string s = "BM" + le32(54 + pixelBytes) + le32(0) + le32(54);
    s += le32(40) + le32(static_cast<uint32_t>(w)) + le32(static_cast<uint32_t>(h)) + le16(1) + le16(24) + le32(0) +
         le32(pixelBytes) + le32(2835) + le32(2835) + le32(0) + le32(0);
    std::string row;
    for (int32_t x = 0; x < w; ++x) row += {char(b), char(g), char(r)};
    row.resize(rowBytes, '\0');
    for (int32_t y = 0; y < h; ++y) s += row;
    return s;
}

// Key and value lines of a descriptor file.
inline std::string Lines(const std::vector<std::string>& lines) { return CrLfLines(lines); }

// One level line group: marker, type, unused, x, y, width, height, layer.
inline std::vector<std::string> Group(const std::string& type, const std::string& x, const std::string& y,
                                      const std::string& w, const std::string& h, const std::string& layer) {
    return {"TILE", type, "-", x, y, w, h, layer};
}

struct ContentWorld : ::testing::Test {
    TempDir dir;

    void SetUp() override {
        PfDoubleReset();
        SetStartValues();
        // Content folders are written with "\" as authors do.
        GFX = dir.path() + "GFX\\";
        SOUNDPATH = dir.path() + "SOUND\\";
        SIMCORE = dir.path() + "LEVELS\\";
        ANIMSYSTEM = dir.path() + "ANIM\\";
        WARNINGS = dir.path() + "warnings.log";
        GFXCODEC = ".bmp";
        SOUNDCODEC = ".wav";
        SOURCEWIDTH = 640.0f;
        SOURCEHEIGHT = 480.0f;
        ScreenWidth = 640.0f;
        ScreenHeight = 480.0f;
        MAXOBJECTS = 20;
        MAXANIMFRAMES = 10;
        MATRIXSIZE = 16;
        AreaWidth = AreaHeight = 10.0f;
        SizeWorldArrays();
        dir.write("GFX/.keep", "");
        dir.write("SOUND/.keep", "");
    }

    void Type(const std::string& name, const std::vector<std::string>& descriptor, int32_t w = 8, int32_t h = 8) {
        dir.write("GFX/" + name + ".bmp", Bmp(w, h));
        dir.write("GFX/" + name + ".dll", Lines(descriptor));
    }
    void Sound(const std::string& name) { dir.write("SOUND/" + name + ".wav", "RIFF-not-decoded-by-the-double"); }
    void Level(int32_t n, const std::vector<std::vector<std::string>>& groups, bool endLine = true,
               const std::string& header = "0\r\n0\r\n") {
        std::string text = header;
        for (const auto& g : groups) text += CrLfLines(g);
        if (endLine) text += "ENGINETILEINFOEND\r\n";
        dir.write("LEVELS/LVL" + std::to_string(n) + ".dll", text);
    }
    void RawLevel(int32_t n, const std::string& bytes) { dir.write("LEVELS/LVL" + std::to_string(n) + ".dll", bytes); }
};
