// Reads of the headless screen for the tests: a read that fails fails the running test.
#pragma once
#include "pf_graphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// One pixel of the screen as 0xAARRGGBB; 0 when it cannot be read.
inline uint32_t PixelAt(int x, int y) {
    std::vector<uint32_t> px;
    EXPECT_TRUE(PfReadPixels(x, y, 1, 1, px));
    return px.empty() ? 0u : px[0];
}

// The top-left w x h of the screen, rows of w pixels as 0xAARRGGBB; always w x h long, so
// that a failed read shows as wrong pixels rather than reads beyond the end.
inline std::vector<uint32_t> ReadScreen(int w, int h) {
    std::vector<uint32_t> px;
    EXPECT_TRUE(PfReadPixels(0, 0, w, h, px));
    px.resize(size_t(w) * size_t(h));
    return px;
}
