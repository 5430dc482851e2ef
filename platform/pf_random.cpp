// Uniform random integers from a small fixed generator (xoshiro256**, seeded through
// splitmix64), so a seed gives the same sequence on every machine and compiler.
#include "pf_system.h"

#include <array>

namespace {

constexpr uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::array<uint64_t, 4> StateFromSeed(uint64_t seed) {
    std::array<uint64_t, 4> state{};
    for (uint64_t& word : state) word = SplitMix64(seed);
    return state;
}

// A fixed start so that runs that never seed (the tools, the tests) repeat themselves.
constinit std::array<uint64_t, 4> g_RandomState = StateFromSeed(0x5445535341524131ull);

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t NextRandom() {
    uint64_t* s = g_RandomState.data();
    uint64_t result = Rotl(s[1] * 5, 7) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

// Uniform in 0..range-1 (range >= 1) by rejecting the short top slice of the
// 64-bit space, so no value is favoured.
uint64_t UniformBelow(uint64_t range) {
    uint64_t threshold = (0 - range) % range;
    uint64_t r;
    do r = NextRandom();
    while (r < threshold);
    return r % range;
}

}  // namespace

void PfRandomSeed(uint64_t seed) {
    g_RandomState = StateFromSeed(seed);
}

int32_t PfRandom(int32_t max) {
    if (max >= 0) return static_cast<int32_t>(UniformBelow(static_cast<uint64_t>(max) + 1));
    // A negative max gives max..-1: as many values as |max|.
    int64_t count = -static_cast<int64_t>(max);
    return static_cast<int32_t>(max + static_cast<int64_t>(UniformBelow(static_cast<uint64_t>(count))));
}
