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

// Small ranges are what the world draws from nearly every time (a turn, a direction, a
// percentage): their rejection thresholds and remainder constants are worked out once,
// so a draw takes a few multiplications instead of two 64-bit divisions. The results are
// exactly those of the plain division.
constexpr uint64_t TabledRanges = 256;

#if defined(__SIZEOF_INT128__)
using Wide = unsigned __int128;

struct SmallRange {
    uint64_t threshold = 0;
    Wide inverse = 0;  // ceil(2^128 / range), for ranges of 2 and more
};

constexpr std::array<SmallRange, TabledRanges + 1> MakeSmallRanges() {
    std::array<SmallRange, TabledRanges + 1> table{};
    for (uint64_t range = 1; range <= TabledRanges; ++range) {
        SmallRange& entry = table[static_cast<size_t>(range)];
        entry.threshold = (0 - range) % range;
        if (range > 1) entry.inverse = ~Wide{0} / range + 1;
    }
    return table;
}

constinit std::array<SmallRange, TabledRanges + 1> g_SmallRanges = MakeSmallRanges();

// r % range through the fraction r / range held in 128 bits: its top 64 bits times range
// are the remainder.
uint64_t SmallRemainder(uint64_t r, uint64_t range, const SmallRange& s) {
    const Wide fraction = s.inverse * r;  // mod 2^128
    const Wide low = static_cast<Wide>(static_cast<uint64_t>(fraction)) * range;
    const Wide high = static_cast<Wide>(static_cast<uint64_t>(fraction >> 64)) * range;
    return static_cast<uint64_t>((high + (low >> 64)) >> 64);
}
#endif

// Uniform in 0..range-1 (range >= 1) by rejecting the short top slice of the
// 64-bit space, so no value is favoured.
uint64_t UniformBelow(uint64_t range) {
    uint64_t r;
#if defined(__SIZEOF_INT128__)
    if (range <= TabledRanges) {
        const SmallRange& s = g_SmallRanges[static_cast<size_t>(range)];
        do r = NextRandom();
        while (r < s.threshold);
        return range == 1 ? 0 : SmallRemainder(r, range, s);
    }
#endif
    const uint64_t threshold = (0 - range) % range;
    do r = NextRandom();
    while (r < threshold);
    return r % range;
}

}  // namespace

void PfRandomSeed(uint64_t seed) { g_RandomState = StateFromSeed(seed); }

int32_t PfRandom(int32_t max) {
    if (max >= 0) return static_cast<int32_t>(UniformBelow(static_cast<uint64_t>(max) + 1));
    // A negative max gives max..-1: as many values as |max|.
    int64_t count = -static_cast<int64_t>(max);
    return static_cast<int32_t>(max + static_cast<int64_t>(UniformBelow(static_cast<uint64_t>(count))));
}
