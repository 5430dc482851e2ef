// System services: the wrapping clock, sleeping, random numbers, message boxes without
// a display, and fault capture (in child processes, since a fault ends the program).
#define FAULT_MODULE "TESTMODULE"
#include "pf_system.h"
#include "pf_testhooks.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(SystemClock, WrapHelpers) {
    struct Case {
        int32_t a, b;
        bool later;
    };
    const Case cases[] = {
        {1, 0, true},
        {0, 1, false},
        {5, 5, false},
        {0, -1, true},
        {INT32_MIN, INT32_MAX, true},
        {INT32_MAX, INT32_MIN, false},
        {INT32_MIN + 99, INT32_MAX - 100, true},  // 200 ms across the wrap
        {INT32_MAX - 100, INT32_MIN + 99, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ClockLater(c.a, c.b), c.later) << c.a << " vs " << c.b;
    EXPECT_EQ(ClockAdd(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(ClockAdd(INT32_MAX - 10, 1000), INT32_MIN + 989);
    EXPECT_EQ(ClockAdd(INT32_MIN, -1), INT32_MAX);
    EXPECT_EQ(ClockAdd(100, -30), 70);
}

TEST(SystemClock, RunsAcrossTheWrapAndSleeps) {
    PfSystemStart();
    PfClockSetOffsetForTest(0);
    int32_t base = PfClock();
    // Put the clock 40 ms before its largest value.
    PfClockSetOffsetForTest(ClockAdd(INT32_MAX - 40, -base));
    int32_t before = PfClock();
    EXPECT_GT(before, INT32_MAX - 60);
    PfSleep(100);
    int32_t after = PfClock();
    EXPECT_LT(after, 0) << "the clock wrapped to negative values";
    EXPECT_TRUE(ClockLater(after, before));
    EXPECT_TRUE(ClockLater(after, ClockAdd(before, 99)));
    EXPECT_FALSE(ClockLater(after, ClockAdd(before, 1000)));

    // Zero and negative sleeps return at once.
    PfClockSetOffsetForTest(0);
    int32_t t0 = PfClock();
    PfSleep(0);
    PfSleep(-1000);
    PfSleep(INT32_MIN);
    EXPECT_FALSE(ClockLater(PfClock(), ClockAdd(t0, 50)));
    PfSystemShutdown();
}

// Where a run's clock starts: the uptime itself until 2^30 ms (12.4 days); beyond, the
// same remainder in 2^29 .. 2^30 - 1, so that 0 lies in the past and stays there for at
// least 12 days of running, whatever the uptime.
TEST(SystemClock, StartsInThePositiveHalfOnEveryUptime) {
    constexpr uint64_t day = 86400000;
    const struct {
        uint64_t uptime;
        uint32_t start;
    } cases[] = {
        {0, 0},
        {2400000, 2400000},                // 40 minutes
        {(1u << 30) - 1, (1u << 30) - 1},  // the last uptime taken as it is
        {1u << 30, 1u << 29},              // the first one folded
        {(1u << 30) + 5, (1u << 29) + 5},
        {2496960000, (1u << 29) + 2496960000 % (1u << 29)},  // 28.9 days
        {40 * day, (1u << 29) + 40 * day % (1u << 29)},
        {uint64_t{1} << 32, 1u << 29},  // a whole wrap of the 32-bit count
        {3 * 365 * day + 17, (1u << 29) + (3 * 365 * day + 17) % (1u << 29)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PfClockFromUptime(c.uptime), c.start) << c.uptime;
        // Twelve days of running later the clock is still positive.
        EXPECT_GT(ClockAdd(static_cast<int32_t>(PfClockFromUptime(c.uptime)), static_cast<int32_t>(12 * day)), 0);
    }
}

// The clock counts from the machine's start, not the program's: it agrees with the
// kernel's uptime (which /proc/uptime gives in hundredths), as PfClockFromUptime places it.
TEST(SystemClock, CountsFromTheMachinesStart) {
    PfSystemStart();
    PfClockSetOffsetForTest(0);
    auto uptimeSeconds = [] {
        double seconds = -1;
        if (FILE* f = std::fopen("/proc/uptime", "r")) {
            if (std::fscanf(f, "%lf", &seconds) != 1) seconds = -1;
            std::fclose(f);
        }
        return seconds;
    };
    const double before = uptimeSeconds();
    if (before < 0) GTEST_SKIP() << "no /proc/uptime on this system";
    const int32_t clock = PfClock();
    const double after = uptimeSeconds();
    const auto cut = [](double seconds) {
        return static_cast<int32_t>(PfClockFromUptime(static_cast<uint64_t>(seconds * 1000.0)));
    };
    // Uptime is given to 10 ms; allow for that and the time between the readings.
    EXPECT_FALSE(ClockLater(ClockAdd(cut(before), -20), clock)) << clock << " vs uptime " << before;
    EXPECT_FALSE(ClockLater(clock, ClockAdd(cut(after), 20))) << clock << " vs uptime " << after;
    PfSystemShutdown();
}

TEST(SystemRandom, SameSeedSameSequence) {
    auto draw = [](uint64_t seed) {
        PfRandomSeed(seed);
        std::vector<int32_t> v;
        for (int i = 0; i < 1000; ++i) v.push_back(PfRandom(i % 7 == 0 ? 1000000 : 100));
        return v;
    };
    std::vector<int32_t> a = draw(12345), b = draw(12345), c = draw(12346);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Starting the system picks a fresh seed; seeding afterwards still repeats.
    PfSystemStart();
    EXPECT_EQ(draw(12345), a);
    PfSystemShutdown();
}

TEST(SystemRandom, BoundsAreInclusiveAndNegativeMaxStaysBelowZero) {
    PfRandomSeed(7);
    struct Case {
        int32_t max, lo, hi;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {5, 0, 5}, {128, 0, 128}, {-1, -1, -1}, {-3, -3, -1}};
    for (const Case& c : cases) {
        std::set<int32_t> seen;
        for (int i = 0; i < 20000; ++i) {
            int32_t r = PfRandom(c.max);
            ASSERT_GE(r, c.lo) << "max " << c.max;
            ASSERT_LE(r, c.hi) << "max " << c.max;
            seen.insert(r);
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo + 1)) << "every value drawn, max " << c.max;
    }
    for (int i = 0; i < 1000; ++i) {
        EXPECT_GE(PfRandom(INT32_MAX), 0);
        int32_t r = PfRandom(INT32_MIN);
        EXPECT_TRUE(r < 0) << r;
    }
    // Roughly even: each of three values within 3% of a third over 60000 draws.
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 60000; ++i) ++counts[PfRandom(2)];
    for (int k : counts) EXPECT_NEAR(k, 20000, 600);
}

// The draws are pinned to one generator and one reduction, written out plainly here: a
// seed must give the same world on every machine and after every speed-up of the draw.
struct PlainGenerator {
    uint64_t s[4];
    explicit PlainGenerator(uint64_t seed) {
        for (uint64_t& word : s) {
            uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t Next() {
        const uint64_t result = Rotl(s[1] * 5, 7) * 9, t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
    uint64_t Below(uint64_t range) {
        uint64_t r;
        do r = Next();
        while (r < (0 - range) % range);
        return r % range;
    }
    int32_t Draw(int32_t max) {
        if (max >= 0) return static_cast<int32_t>(Below(static_cast<uint64_t>(max) + 1));
        return static_cast<int32_t>(max +
                                    static_cast<int64_t>(Below(static_cast<uint64_t>(-static_cast<int64_t>(max)))));
    }
};

TEST(SystemRandom, DrawsMatchThePlainGeneratorForEveryKindOfRange) {
    // Small ranges (worked out ahead), their edges, powers of two, ranges whose rejected
    // slice is large, and the extremes.
    const int32_t maxima[] = {0,
                              1,
                              2,
                              3,
                              4,
                              5,
                              6,
                              9,
                              10,
                              63,
                              99,
                              100,
                              127,
                              254,
                              255,
                              256,
                              257,
                              1000,
                              999999,
                              65535,
                              1 << 30,
                              (1 << 30) + 1,
                              1431655765,
                              INT32_MAX - 1,
                              INT32_MAX,
                              -1,
                              -2,
                              -3,
                              -7,
                              -255,
                              -256,
                              -257,
                              INT32_MIN + 1,
                              INT32_MIN};
    for (uint64_t seed : {1ull, 0x5445535341524131ull, 987654321ull}) {
        PfRandomSeed(seed);
        PlainGenerator plain(seed);
        for (int round = 0; round < 2000; ++round) {
            for (int32_t max : maxima) {
                ASSERT_EQ(PfRandom(max), plain.Draw(max)) << "seed " << seed << ", round " << round << ", max " << max;
            }
        }
    }
}

TEST(SystemMessageBox, GoesToStandardErrorWithoutADisplay) {
    // The tests run with the offscreen video driver: no box, no wait.
    PfSystemStart();
    testing::internal::CaptureStderr();
    PfMessageBox("TESSARA_CORE ERROR:", "broken \xe4 text");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "TESSARA_CORE ERROR:: broken \xe4 text\n");
    PfSystemShutdown();
}

// ---- Fault capture --------------------------------------------------------------------

volatile int g_Sink;
volatile bool g_Bottomless = true;
volatile int g_MarkedLine = -1;  // the line of the body's FAULT_MARK, as the child saw it

// Stands in for the engine's fault handler: report and end the program. The exit code
// says whether the reported line is the one the body marked.
void ReportingHandler() {
    std::fprintf(stderr, "HANDLED[%s|%s|%d]\n", PfFaultDescription().c_str(), PfFaultModule().c_str(), PfFaultLine());
    std::fflush(stderr);
    std::_Exit(PfFaultLine() == g_MarkedLine ? 0 : 2);
}

// The faults below are real: no sanitizer may catch them first.
__attribute__((no_sanitize("address", "undefined"))) void WriteToNull() {
    g_MarkedLine = __LINE__ + 1;  // the line of the mark below
    FAULT_MARK();
    volatile uintptr_t address = 0;
    *reinterpret_cast<volatile int*>(address) = 1;
}

__attribute__((no_sanitize("address", "undefined"))) void DivideByZero() {
    g_MarkedLine = __LINE__ + 1;  // the line of the mark below
    FAULT_MARK();
    volatile int a = 7, b = 0;
    g_Sink = a / b;
}

__attribute__((no_sanitize("address", "undefined"))) void DivideByZeroUnmarked() {
    g_MarkedLine = 0;
    volatile int a = 7, b = 0;
    g_Sink = a / b;
}

void ThrowRuntimeError() {
    g_MarkedLine = __LINE__ + 1;  // the line of the mark below
    FAULT_MARK();
    throw std::runtime_error("level table broken");
}

void ThrowInt() {
    g_MarkedLine = __LINE__ + 1;  // the line of the mark below
    FAULT_MARK();
    throw 42;
}

__attribute__((no_sanitize("address", "undefined"), noinline)) int Recurse(int depth) {
    volatile char pad[1024];
    pad[depth % 1024] = static_cast<char>(depth);
    if (!g_Bottomless) return pad[0];
    return Recurse(depth + 1) + pad[0];
}

void OverflowStack() {
    g_MarkedLine = __LINE__ + 1;  // the line of the mark below
    FAULT_MARK();
    g_Sink = Recurse(0);
}

void Harmless() {
    FAULT_MARK();
    g_Sink = 1;
}

// Runs body under a fresh fault capture in the death-test child.
void Guarded(void (*body)()) {
    PfFaultInstall(ReportingHandler);
    PfFaultStart();
    PfFaultGuard(body);
    std::fprintf(stderr, "BODY RETURNED\n");
    std::_Exit(3);
}

class FaultCapture : public testing::Test {
protected:
    // A child started afresh, so no earlier test's mark or SDL thread is inherited.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FaultCapture, HardwareFaultsReachTheHandlerWithKindModuleAndLine) {
    EXPECT_EXIT(Guarded(WriteToNull), testing::ExitedWithCode(0),
                "HANDLED\\[ACCESS VIOLATION \\(SIGSEGV\\) at address 0x0+\\|TESTMODULE\\|[0-9]+\\]");
    EXPECT_EXIT(Guarded(DivideByZero), testing::ExitedWithCode(0),
                "HANDLED\\[DIVISION BY ZERO \\(SIGFPE[^|]*\\|TESTMODULE\\|[0-9]+\\]");
    EXPECT_EXIT(Guarded(OverflowStack), testing::ExitedWithCode(0),
                "HANDLED\\[ACCESS VIOLATION \\(SIGSEGV\\)[^|]*\\|TESTMODULE\\|[0-9]+\\]");
}

TEST_F(FaultCapture, WithoutAMarkTheFaultIsInTheMainModule) {
    EXPECT_EXIT(Guarded(DivideByZeroUnmarked), testing::ExitedWithCode(0),
                "HANDLED\\[DIVISION BY ZERO \\(SIGFPE[^|]*\\|Main Module\\|0\\]");
}

TEST_F(FaultCapture, EscapingExceptionsReachTheHandler) {
    EXPECT_EXIT(Guarded(ThrowRuntimeError), testing::ExitedWithCode(0),
                "HANDLED\\[UNHANDLED EXCEPTION: level table broken\\|TESTMODULE\\|[0-9]+\\]");
    EXPECT_EXIT(Guarded(ThrowInt), testing::ExitedWithCode(0), "HANDLED\\[UNKNOWN EXCEPTION\\|TESTMODULE\\|[0-9]+\\]");
}

TEST_F(FaultCapture, WithoutAHandlerTheFaultKeepsItsUsualEffect) {
    auto unhandled = [] {
        PfFaultInstall(nullptr);
        PfFaultStart();
        PfFaultGuard(WriteToNull);
    };
    EXPECT_EXIT(unhandled(), testing::KilledBySignal(SIGSEGV), "");
    // Outside a guard the handlers stay out of the way.
    auto outside = [] {
        PfFaultInstall(ReportingHandler);
        PfFaultStart();
        DivideByZero();
    };
    EXPECT_EXIT(outside(), testing::KilledBySignal(SIGFPE), "");
}

TEST_F(FaultCapture, QuietBodiesReturnAndNestedGuardsUnwind) {
    PfFaultInstall(ReportingHandler);
    PfFaultStart();
    for (int i = 0; i < 3; ++i) PfFaultGuard(Harmless);
    PfFaultGuard([] { PfFaultGuard(Harmless); });
    EXPECT_EQ(g_Sink, 1);
    EXPECT_EQ(PfFaultModule(), "Main Module");
    PfFaultShutdown();
    // After an inner guard has returned, a fault still comes back to the outer one.
    EXPECT_EXIT(Guarded([] {
                    PfFaultGuard(Harmless);
                    DivideByZero();
                }),
                testing::ExitedWithCode(0), "HANDLED\\[DIVISION BY ZERO");
}

}  // namespace
