// The world-folder watcher, through inotify and through the forced scan of modification
// times: what is reported, when, how often, and what never is.
#include "pf_watch.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

void Pause(milliseconds ms) { std::this_thread::sleep_for(ms); }

// Whether this process holds an inotify instance, to tell which way the watcher went.
bool HoldsInotify() {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code ignored;
        if (fs::read_symlink(fd.path(), ignored).string() == "anon_inode:inotify") return true;
    }
    return false;
}

class Watch : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        setenv("TESSARA_WATCH_POLL", Polling() ? "1" : "0", 1);
        world = tmp.path() + "world/";
        outside = tmp.path() + "outside/";
        // A small world with a log already in it, a symlink loop and a symlink out of the
        // world, neither of which may be followed.
        tmp.write("world/a.txt", "a");
        tmp.write("world/b.txt", "b");
        tmp.write("world/c.txt", "c");
        tmp.write("world/old/o.txt", "o");
        tmp.write("world/old/deep/d.txt", "d");
        tmp.write("world/sub/a.txt", "sa");
        tmp.write("world/sub/b.txt", "sb");
        tmp.write("world/CORE/config.txt", "c");
        tmp.write("world/CORE/warnings.log", "w");
        tmp.write("outside/in/x.txt", "x");
        fs::create_directory_symlink(".", world + "loop");
        fs::create_directory_symlink(outside, world + "out");
    }
    void TearDown() override {
        PfWatchStop();
        unsetenv("TESSARA_WATCH_POLL");
    }
    bool Polling() const { return GetParam(); }

    // Everything reported until `expected` has all been seen (or a few seconds passed),
    // and for a while longer, so that a late, stray or repeated report shows too.
    // Sorted, repeats kept.
    std::vector<std::string> Collect(std::vector<std::string> expected, int32_t quietMs) const {
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> all;
        auto take = [&] {
            std::vector<std::string> settled = PfWatchSettled(quietMs);
            EXPECT_TRUE(std::is_sorted(settled.begin(), settled.end()));
            for (std::string& r : settled) all.push_back(std::move(r));
            std::sort(all.begin(), all.end());
        };
        const Clock::time_point start = Clock::now();
        for (const auto deadline = start + std::chrono::seconds(4); Clock::now() < deadline; Pause(milliseconds(5))) {
            take();
            if (std::includes(all.begin(), all.end(), expected.begin(), expected.end())) break;
        }
        // A scan runs every 250 ms: a change made just before the call shows within one scan
        // and settles by the next; a repeat would come with the next scan.
        const milliseconds stray = Polling() ? milliseconds(600) : milliseconds(quietMs + 150);
        const milliseconds repeat = Polling() ? milliseconds(300) : milliseconds(quietMs + 50);
        for (const auto end = std::max(start + stray, Clock::now() + repeat); Clock::now() < end;
             Pause(milliseconds(5)))
            take();
        return all;
    }

    // Whatever is reported for one more scan or quiet time, with nothing changed meanwhile.
    std::vector<std::string> Repeats(int32_t quietMs) const {
        std::vector<std::string> all;
        const milliseconds window = Polling() ? milliseconds(300) : milliseconds(quietMs + 50);
        for (const auto end = Clock::now() + window; Clock::now() < end; Pause(milliseconds(5)))
            for (std::string& r : PfWatchSettled(quietMs)) all.push_back(std::move(r));
        return all;
    }

    TempDir tmp;
    std::string world;
    std::string outside;
};

INSTANTIATE_TEST_SUITE_P(BothWays, Watch, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Polling" : "Inotify"; });

TEST_P(Watch, StartRefusesWhatIsNoFolderAndAStartReplacesTheWatch) {
    const size_t open = OpenDescriptors();
    EXPECT_FALSE(PfWatchStart(tmp.path() + "missing"));
    EXPECT_FALSE(PfWatchStart(world + "a.txt"));
    EXPECT_EQ(PfWatchSettled(0), std::vector<std::string>());

    ASSERT_TRUE(PfWatchStart(outside));
    ASSERT_TRUE(PfWatchStart(world));  // without the trailing '/' the names are the same
    const int probe = inotify_init1(IN_CLOEXEC);
    if (probe >= 0) {
        close(probe);
        EXPECT_EQ(HoldsInotify(), !Polling());
    }
    WriteWholeFile(outside + "in/x.txt", "changed");
    WriteWholeFile(world + "b.txt", "changed");
    EXPECT_EQ(Collect({"b.txt"}, 100), std::vector<std::string>({"b.txt"}));
    PfWatchStop();
    EXPECT_EQ(OpenDescriptors(), open);  // every folder it listed it closed again
}

// A run started with its standard input closed gets descriptor 0 for its watch, which
// watches like any other and is closed again by the stop.
TEST_P(Watch, AWatchOnDescriptorZeroWorksAsAnyOther) {
    const int probe = inotify_init1(IN_CLOEXEC);
    if (probe >= 0) close(probe);
    const int saved = dup(0);
    ASSERT_GE(saved, 0);
    close(0);
    const bool started = PfWatchStart(world);
    std::error_code ec;
    const std::string onZero = fs::read_symlink("/proc/self/fd/0", ec).string();
    WriteWholeFile(world + "b.txt", "changed");
    const std::vector<std::string> reported = Collect({"b.txt"}, 100);
    PfWatchStop();
    const int zeroAfterStop = fcntl(0, F_GETFD);
    dup2(saved, 0);
    close(saved);
    EXPECT_TRUE(started);
    if (probe >= 0 && !Polling()) {
        EXPECT_EQ(onZero, "anon_inode:inotify");
    }
    EXPECT_EQ(reported, std::vector<std::string>({"b.txt"}));
    EXPECT_EQ(zeroAfterStop, -1);
}

// Kinds of change, all made at once, each reported once under the name the caller knows.
TEST_P(Watch, EachKindOfChangeIsReportedOnceByName) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> reported;
    };
    const Case cases[] = {
        {"rewritten (echo >)", [&] { WriteWholeFile(world + "a.txt", "new"); }, {"a.txt"}},
        {"copied over (cp)",
         [&] { fs::copy_file(world + "CORE/config.txt", world + "b.txt", fs::copy_options::overwrite_existing); },
         {"b.txt"}},
        {"written to a temporary file, renamed over the original",
         [&] {
             WriteWholeFile(world + "CORE/.config.txt.swp", "saved");
             fs::rename(world + "CORE/.config.txt.swp", world + "CORE/config.txt");
         },
         {"CORE/config.txt"}},
        {"new file in new nested folders",
         [&] {
             fs::create_directories(world + "new/deeper");
             WriteWholeFile(world + "new/deeper/n.txt", "n");
         },
         {"new/deeper/n.txt"}},
        {"created, renamed",
         [&] {
             WriteWholeFile(world + "r1.txt", "r");
             fs::rename(world + "r1.txt", world + "r2.txt");
         },
         {"r2.txt"}},
        {"created and deleted again",
         [&] {
             WriteWholeFile(world + "gone.txt", "g");
             fs::remove(world + "gone.txt");
         },
         {}},
        {"folder deleted", [&] { fs::remove_all(world + "sub"); }, {"sub/a.txt", "sub/b.txt"}},
        {"folder moved in", [&] { fs::rename(outside + "in", world + "in"); }, {"in/x.txt"}},
        {"file renamed", [&] { fs::rename(world + "c.txt", world + "renamed.txt"); }, {"c.txt", "renamed.txt"}},
        {"a name shorter than \".log\"", [&] { WriteWholeFile(world + "log", "l"); }, {"log"}},
        {"names that sort just before \".\" and \"..\"",
         [&] {
             WriteWholeFile(world + "-a.txt", "-");
             WriteWholeFile(world + ".-b.txt", "-");
         },
         {"-a.txt", ".-b.txt"}},
        // Neither the folder moved away nor the world's symlink out is watched.
        {"folder moved out, then written to",
         [&] {
             fs::rename(world + "old", outside + "old");
             WriteWholeFile(outside + "old/o2.txt", "after");
             WriteWholeFile(outside + "old/deep/d2.txt", "after");
             WriteWholeFile(outside + "elsewhere.txt", "after");
         },
         {"old/deep/d.txt", "old/o.txt"}},
    };
    ASSERT_TRUE(PfWatchStart(world));
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        c.change();
        expected.insert(expected.end(), c.reported.begin(), c.reported.end());
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Collect(expected, 100), expected);
}

// A name longer than the system's record of a change holds by itself, told first.
TEST_P(Watch, ALongNameIsReported) {
    ASSERT_TRUE(PfWatchStart(world));
    const std::string name = "a-file-named-at-some-length-" + std::string(40, 'n') + ".txt";
    WriteWholeFile(world + name, "x");
    EXPECT_EQ(Collect({name}, 100), std::vector<std::string>{name});
}

TEST_P(Watch, TheEnginesOwnOutputsAndReadsReportNothing) {
    ASSERT_TRUE(PfWatchStart(world));
    // A folder's own times are no change to any file in it.
    fs::last_write_time(world + "CORE", fs::last_write_time(world + "CORE") - std::chrono::hours(1));
    WriteWholeFile(world + "CORE/warnings.log", "w2");
    WriteWholeFile(world + "fault.LOG", "f");
    WriteWholeFile(world + ".log", "l");
    fs::create_directories(world + "screenshots/2024");
    WriteWholeFile(world + "screenshots/x.png", "png");
    WriteWholeFile(world + "screenshots/2024/y.png", "png");
    EXPECT_EQ(ReadWholeFile(world + "a.txt"), "a");
    EXPECT_EQ(Collect({}, 100), std::vector<std::string>());
}

// A file is held back while it is being written and reported once, a quiet time after its
// last piece. One piece is a plain rewrite.
TEST_P(Watch, AFileIsReportedOnceAfterItsLastPieceSettles) {
    constexpr int32_t kQuietMs = 200;
    struct Case {
        int pieces;
        milliseconds gap;
    };
    const Case cases[] = {{1, milliseconds(0)}, {5, milliseconds(60)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pieces << " pieces");
        ASSERT_TRUE(PfWatchStart(world));
        std::ofstream out(world + "a.txt", std::ios::binary | std::ios::trunc);
        // Taken before each write, so that it is never later than the change it stands for.
        Clock::time_point lastPiece = Clock::now();
        for (int i = 0; i < c.pieces; ++i) {
            for (const auto next = lastPiece + c.gap; Clock::now() < next; Pause(milliseconds(5))) {
                const std::vector<std::string> early = PfWatchSettled(kQuietMs);
                // Only a machine that stretched the pause past the quiet time may see it early.
                if (!early.empty() && Clock::now() - lastPiece < milliseconds(kQuietMs))
                    ADD_FAILURE() << "reported while still being written: " << early[0];
            }
            lastPiece = Clock::now();
            out << "piece " << i << "\n" << std::flush;
        }
        out.close();
        std::vector<std::string> got;
        for (const auto deadline = lastPiece + std::chrono::seconds(4); got.empty() && Clock::now() < deadline;
             Pause(milliseconds(5)))
            got = PfWatchSettled(kQuietMs);
        EXPECT_GE(Clock::now() - lastPiece, milliseconds(kQuietMs));
        EXPECT_EQ(got, std::vector<std::string>({"a.txt"}));
        EXPECT_EQ(Repeats(kQuietMs), std::vector<std::string>());
    }
}

// Many new files in new folders at once: none lost between a folder's creation and its
// watch, and none lost to the size of the burst.
TEST_P(Watch, ABurstOfNewFilesIsReportedInFull) {
    ASSERT_TRUE(PfWatchStart(world));
    std::vector<std::string> expected;
    for (int folder = 0; folder < 20; ++folder) {
        const std::string name = "burst" + std::to_string(folder);
        fs::create_directory(world + name);
        for (int file = 0; file < 100; ++file) {
            expected.push_back(name + "/f" + std::to_string(file) + ".txt");
            WriteWholeFile(world + expected.back(), "x");
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Collect(expected, 100), expected);
}

// A file that came and went again before it settled is no change, even when the
// notifier or a scan saw it in between.
TEST_P(Watch, AFileThatCameAndWentBeforeItSettledIsNoChange) {
    constexpr int32_t kQuietMs = 700;
    ASSERT_TRUE(PfWatchStart(world));
    WriteWholeFile(world + "brief.txt", "b");
    std::vector<std::string> all;
    auto takeUntil = [&](Clock::time_point end) {
        for (; Clock::now() < end; Pause(milliseconds(5)))
            for (std::string& r : PfWatchSettled(kQuietMs)) all.push_back(std::move(r));
    };
    takeUntil(Clock::now() + milliseconds(400));  // more than a scan, less than the quiet time
    fs::remove(world + "brief.txt");
    takeUntil(Clock::now() + milliseconds(kQuietMs + 600));
    EXPECT_EQ(all, std::vector<std::string>());
}

// Folders are watched 64 deep below the world; deeper ones only a loop could make.
TEST_P(Watch, FoldersAreWatchedToADepthOf64) {
    std::string deepest = world;
    for (int depth = 1; depth <= 66; ++depth) deepest += "d/";
    fs::create_directories(deepest);
    ASSERT_TRUE(PfWatchStart(world));
    std::string at64, at65;
    for (int depth = 1; depth <= 65; ++depth) (depth <= 64 ? at64 : at65) += "d/";
    at65 = at64 + at65;
    WriteWholeFile(world + at64 + "in.txt", "x");
    WriteWholeFile(world + at65 + "in.txt", "x");
    EXPECT_EQ(Collect({at64 + "in.txt"}, 100), std::vector<std::string>{at64 + "in.txt"});
}

// When the system drops events because too many came at once, every file counts as
// changed: none that changed is lost, and the rest are told once too.
TEST_P(Watch, EventsTheSystemDroppedAreMadeUpForByTellingEveryFile) {
    if (Polling()) GTEST_SKIP() << "only the notifier drops events";
    std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
    size_t limit = 0;
    if (!(limitFile >> limit) || limit > 100000) GTEST_SKIP() << "the system's event queue is of no known size";
    ASSERT_TRUE(PfWatchStart(world));
    const size_t open = OpenDescriptors();
    // Each new file is at least three events (created, modified, closed after writing), in
    // a folder watched from the start.
    std::vector<std::string> expected;
    for (size_t i = 0; i < limit / 2 + 100; ++i) {
        expected.push_back("f" + std::to_string(i) + ".txt");
        WriteWholeFile(world + expected.back(), "x");
    }
    for (const char* untouched : {"a.txt", "CORE/config.txt", "sub/b.txt"}) expected.push_back(untouched);
    std::sort(expected.begin(), expected.end());
    const std::vector<std::string> all = Collect(expected, 100);
    std::vector<std::string> missing;
    std::set_difference(expected.begin(), expected.end(), all.begin(), all.end(), std::back_inserter(missing));
    EXPECT_TRUE(missing.empty()) << missing.size() << " never told, the first " << missing[0];
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());  // each once
    EXPECT_EQ(Repeats(100), std::vector<std::string>());
    EXPECT_EQ(OpenDescriptors(), open);  // the notifier started again in place of the old one
}

}  // namespace
