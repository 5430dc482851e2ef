// The platform's Windows files: files by wide-character paths (regular files only, the
// crash-safe replace and its reasons), the clock since the system started, fault capture
// and the folder watch. Built for Windows only, with the portable and Windows platform
// files and no SDL; run under Wine by the test command.
#define FAULT_MODULE "TESTMODULE"
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pf_files.h"
#include "pf_system.h"
#include "pf_testhooks.h"
#include "pf_uptime.h"
#include "pf_watch.h"

namespace {

using std::chrono::milliseconds;

// ---- Helpers that reach the files by another route than the code under test -----------

std::wstring Wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

std::string Narrow(const std::wstring& wide) {
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n, nullptr, nullptr);
    return s;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    HANDLE h =
        CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    ASSERT_EQ(written, bytes.size());
}

// The file's bytes, or "<none>" when it cannot be opened.
std::string ReadBytes(const std::string& path) {
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<none>";
    std::string bytes;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    CloseHandle(h);
    return bytes;
}

// Every entry of a folder, hidden ones too, sorted.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(Wide(folder + "\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = Narrow(data.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(h, &data));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveTree(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        for (const std::string& name : Entries(path)) RemoveTree(path + "\\" + name);
        RemoveDirectoryW(Wide(path).c_str());
    } else {
        SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(Wide(path).c_str());
    }
}

// A fresh folder whose path has spaces and letters beyond ASCII, as a world under
// C:\Users\Jörg\ has.
class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, base);
        static int count = 0;
        path_ = Narrow(std::wstring(base, n)) + "tessara J\xC3\xB6rg " + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++count);
        RemoveTree(path_);
        CreateDirectoryW(Wide(path_).c_str(), nullptr);
    }
    ~TempFolder() { RemoveTree(path_); }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// Runs `call` on a thread of its own and fails the test, ending the program, if it has not
// come back within seconds: a refused file must never be waited on.
template <typename F>
auto AtOnce(F call) {
    auto result = std::async(std::launch::async, call);
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the call blocked";
        std::fflush(stdout);
        std::_Exit(1);
    }
    return result.get();
}

const std::string kKafer =
    "K\xC3\x84"
    "FER.png";  // KÄFER.png
const std::string kKaferLower =
    "k\xC3\xA4"
    "fer.png";  // käfer.png

// ---- Files --------------------------------------------------------------------------------

TEST(WindowsFiles, OnlyRegularFilesOpenAndNothingElseIsWaitedOn) {
    TempFolder tmp;
    WriteBytes(tmp / kKafer, "png bytes");
    CreateDirectoryW(Wide(tmp / "folder").c_str(), nullptr);
    // A pipe with a server waiting: opening it would connect, reading it would wait.
    const std::string pipe = "\\\\.\\pipe\\tessara-test-" + std::to_string(GetCurrentProcessId());
    HANDLE server =
        CreateNamedPipeW(Wide(pipe).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 4, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    for (const std::string& path : {tmp / "folder", tmp.path(), std::string("NUL"), tmp / "NUL", pipe}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(AtOnce([&] { return PfOpenRegularFile(path); }), nullptr);
        EXPECT_EQ(AtOnce([&] { return PfFileOpenRead(path); }), 0);
        EXPECT_EQ(AtOnce([&] { return PfFileOpenAppend(path); }), 0);
        std::string bytes = "kept";
        EXPECT_FALSE(AtOnce([&] { return PfReadWholeFile(path, bytes); }));
        EXPECT_EQ(bytes, "kept");
    }
    CloseHandle(server);
    // The regular file beside them opens, by its name in UTF-8 and through "/".
    std::string bytes;
    EXPECT_TRUE(PfReadWholeFile(tmp.path() + "/" + kKafer, bytes));
    EXPECT_EQ(bytes, "png bytes");
    FILE* f = PfOpenRegularFile(tmp / kKafer);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST(WindowsFiles, NamesWithSpacesAndLettersBeyondAsciiWorkEverywhere) {
    TempFolder tmp;
    const std::string world = tmp / "Welt f\xC3\xBCr Tests";  // Welt für Tests
    ASSERT_TRUE(PfMakeFolder(world));
    EXPECT_TRUE(PfMakeFolder(world));  // already there
    EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"Welt f\xC3\xBCr Tests"});

    // Created, read, listed and found in any case of its letters.
    EXPECT_EQ(PfReplaceFile(world + "\\" + kKafer, "first line\r\nsecond", ""), "");
    EXPECT_EQ(ReadBytes(world + "\\" + kKafer), "first line\r\nsecond");
    WriteBytes(world + "\\notes.txt", "n");
    CreateDirectoryW(Wide(world + "\\Gfx").c_str(), nullptr);
    EXPECT_EQ(PfListFolder(world, "*.PNG"), std::vector<std::string>{kKafer});
    EXPECT_EQ(PfListFolder(world + "\\", "*"), (std::vector<std::string>{"Gfx", kKafer, "notes.txt"}));
    EXPECT_EQ(PfListFolder(world, "k*r.png"), std::vector<std::string>{kKafer});
    EXPECT_TRUE(PfListFolder(world + "\\missing", "*").empty());

    const std::string asWritten = tmp.path() + "/WELT F\xC3\x9CR TESTS/" + kKaferLower;  // WELT FÜR TESTS/käfer.png
    EXPECT_EQ(PfResolvePath(asWritten), world + "\\" + kKafer);
    // Where nothing matches, the rest stays as written, with the system's separators.
    EXPECT_EQ(PfResolvePath(tmp.path() + "/welt f\xC3\xBCr tests/gfx/New Thing.png"), world + "\\Gfx\\New Thing.png");

    const int32_t file = PfFileOpenRead(asWritten);
    ASSERT_NE(file, 0);
    EXPECT_EQ(PfFileReadLine(file), "first line");
    EXPECT_EQ(PfFileReadLine(file), "second");
    EXPECT_EQ(PfFileEof(file), 1);
    PfFileClose(file);

    // The working folder in that path: relative names reach the world's files.
    const std::string before = PfWorkingFolder();
    ASSERT_TRUE(PfSetWorkingFolder(world));
    EXPECT_EQ(PfWorkingFolder(), world + "\\");
    EXPECT_EQ(PfListFolder(".", "*.png"), std::vector<std::string>{kKafer});
    const int32_t log = PfFileOpenAppend("run.log");
    ASSERT_NE(log, 0);
    PfFileWriteLine(log, "started");
    PfFileClose(log);
    EXPECT_EQ(ReadBytes(world + "\\run.log"), "started\r\n");
    EXPECT_FALSE(PfSetWorkingFolder(world + "\\" + kKafer));
    ASSERT_TRUE(PfSetWorkingFolder(before));
}

TEST(WindowsFiles, PicturesFolderIsTheUsersOne) {
    const std::string pictures = PfPicturesFolder();
    ASSERT_FALSE(pictures.empty());
    EXPECT_NE(pictures.find("Pictures"), std::string::npos) << pictures;
}

// ---- The crash-safe replace ----------------------------------------------------------------

std::vector<std::string> g_EntriesAtHook;
std::string g_BytesAtHook;
std::string g_HookFolder;
std::string g_HookFile;

void LookBeforeRename() {
    g_EntriesAtHook = Entries(g_HookFolder);
    g_BytesAtHook = ReadBytes(g_HookFile);
}

TEST(WindowsFiles, ReplaceKeepsTheOldBytesAsBackupAndLeavesNothingBeside) {
    TempFolder tmp;
    const std::string level = tmp / "Level 1.dll";
    const std::string backup = tmp / "Level 1.dll.bak";
    WriteBytes(level, "old bytes");
    // A reader holding the file open (as the engine may) does not stop the save.
    const int32_t reader = PfFileOpenRead(level);
    ASSERT_NE(reader, 0);

    g_HookFolder = tmp.path();
    g_HookFile = level;
    PfSetReplaceHook(LookBeforeRename);
    EXPECT_EQ(PfReplaceFile(level, "new bytes, longer", backup), "");
    PfSetReplaceHook(nullptr);
    PfFileClose(reader);

    EXPECT_EQ(ReadBytes(level), "new bytes, longer");
    EXPECT_EQ(ReadBytes(backup), "old bytes");
    EXPECT_EQ(Entries(tmp.path()), (std::vector<std::string>{"Level 1.dll", "Level 1.dll.bak"}));
    // Just before the rename: the old file whole, the backup kept, the new bytes in a
    // hidden file beside it.
    EXPECT_EQ(g_BytesAtHook, "old bytes");
    ASSERT_EQ(g_EntriesAtHook.size(), 3u);
    const std::string temp = g_EntriesAtHook[0];
    EXPECT_EQ(temp.rfind(".Level 1.dll.", 0), 0u) << temp;
    EXPECT_EQ(temp.size(), std::string(".Level 1.dll.XXXXXX").size());
    // The file replaced is an ordinary visible file again.
    EXPECT_EQ(GetFileAttributesW(Wide(level).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(GetFileAttributesW(Wide(backup).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

    // Again: the backup is replaced in turn; a new file needs no backup.
    EXPECT_EQ(PfReplaceFile(level, "third", backup), "");
    EXPECT_EQ(ReadBytes(backup), "new bytes, longer");
    EXPECT_EQ(PfReplaceFile(tmp / kKafer, "fresh", tmp / "unused.bak"), "");
    EXPECT_EQ(Entries(tmp.path()), (std::vector<std::string>{kKafer, "Level 1.dll", "Level 1.dll.bak"}));
}

TEST(WindowsFiles, AFailedSaveSaysWhyAndChangesNothing) {
    TempFolder tmp;
    const std::string level = tmp / "LVL1.dll";
    const std::string readOnly = tmp / "locked.dll";
    WriteBytes(level, "old");
    WriteBytes(readOnly, "locked");
    SetFileAttributesW(Wide(readOnly).c_str(), FILE_ATTRIBUTE_READONLY);
    CreateDirectoryW(Wide(tmp / "folder").c_str(), nullptr);
    const std::string missing = tmp / "no such folder";
    struct Case {
        std::string path, backup, reason;
    };
    const Case cases[] = {
        {missing + "\\LVL1.dll", "",
         "cannot save " + missing + "\\LVL1.dll: the folder " + missing + " does not exist"},
        {tmp / "folder", "", "cannot save " + (tmp / "folder") + ": it is no regular file"},
        {"NUL", "", "cannot save NUL: it is no regular file"},
        {readOnly, "", "cannot save " + readOnly + ": it is read-only"},
        {level, missing + "\\LVL1.bak",
         "cannot save " + level + ": the old file cannot be kept as " + missing + "\\LVL1.bak: the folder " + missing +
             " does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PfReplaceFile(c.path, "new", c.backup), c.reason);
    }
    EXPECT_EQ(PfReplaceFile("", "new", ""), "cannot save a file without a name");
    EXPECT_EQ(ReadBytes(level), "old");
    EXPECT_EQ(ReadBytes(readOnly), "locked");
    EXPECT_EQ(Entries(tmp.path()), (std::vector<std::string>{"LVL1.dll", "folder", "locked.dll"}));
}

// ---- The clock -----------------------------------------------------------------------------

TEST(WindowsClock, CountsFromTheSystemStart) {
    uint64_t uptime = 0;
    const uint64_t before = GetTickCount64();
    ASSERT_TRUE(PfUptimeMilliseconds(uptime));
    const uint64_t after = GetTickCount64();
    EXPECT_GE(uptime + 50, before);
    EXPECT_LE(uptime, after + 50);
    // Where the engine's clock starts: the uptime itself below 2^30 ms, else folded into
    // 2^29 .. 2^30 - 1 with the same remainder.
    const uint32_t start = PfClockFromUptime(uptime);
    if (uptime < (uint64_t{1} << 30)) {
        EXPECT_EQ(start, uptime);
    } else {
        EXPECT_GE(start, uint32_t{1} << 29);
        EXPECT_LT(start, uint32_t{1} << 30);
        EXPECT_EQ(start % (uint32_t{1} << 29), uptime % (uint64_t{1} << 29));
    }
}

// ---- Fault capture -------------------------------------------------------------------------

volatile int g_Sink;
volatile int g_MarkedLine = -1;  // the line of the body's FAULT_MARK, as the child saw it
volatile bool g_Bottomless = true;

// Stands in for the engine's fault handler: report and end the program. The exit code
// says whether the reported line is the one the body marked.
void ReportingHandler() {
    std::fprintf(stderr, "HANDLED[%s|%s|%d]\n", PfFaultDescription().c_str(), PfFaultModule().c_str(), PfFaultLine());
    std::fflush(stderr);
    std::_Exit(PfFaultLine() == g_MarkedLine ? 0 : 2);
}

void WriteToNull() {
    g_MarkedLine = __LINE__ + 1;  // the line of the mark below
    FAULT_MARK();
    volatile uintptr_t address = 0;
    *reinterpret_cast<volatile int*>(address) = 1;
}

void DivideByZero() {
    g_MarkedLine = __LINE__ + 1;  // the line of the mark below
    FAULT_MARK();
    volatile int a = 7, b = 0;
    g_Sink = a / b;
}

__attribute__((noinline)) int Recurse(int depth) {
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

void ThrowRuntimeError() {
    g_MarkedLine = __LINE__ + 1;  // the line of the mark below
    FAULT_MARK();
    throw std::runtime_error("level table broken");
}

void Harmless() {
    FAULT_MARK();
    g_Sink = 1;
}

void Guarded(void (*body)()) {
    PfFaultInstall(ReportingHandler);
    PfFaultStart();
    PfFaultGuard(body);
    std::fprintf(stderr, "BODY RETURNED\n");
    std::_Exit(3);
}

class WindowsFault : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(WindowsFault, HardwareFaultsReachTheHandlerWithKindModuleAndLine) {
    EXPECT_EXIT(Guarded(WriteToNull), testing::ExitedWithCode(0),
                "HANDLED\\[ACCESS VIOLATION \\(EXCEPTION_ACCESS_VIOLATION\\) at address 0x0+\\|TESTMODULE\\|\\d+\\]");
    EXPECT_EXIT(
        Guarded(DivideByZero), testing::ExitedWithCode(0),
        "HANDLED\\[DIVISION BY ZERO \\(EXCEPTION_INT_DIVIDE_BY_ZERO\\) at address 0x\\w+\\|TESTMODULE\\|\\d+\\]");
    EXPECT_EXIT(Guarded(OverflowStack), testing::ExitedWithCode(0),
                "HANDLED\\[STACK OVERFLOW \\(EXCEPTION_STACK_OVERFLOW\\) at address 0x\\w+\\|TESTMODULE\\|\\d+\\]");
    EXPECT_EXIT(Guarded(ThrowRuntimeError), testing::ExitedWithCode(0),
                "HANDLED\\[UNHANDLED EXCEPTION: level table broken\\|TESTMODULE\\|\\d+\\]");
}

TEST_F(WindowsFault, QuietBodiesReturnAndFaultsOutsideAGuardStayTheSystems) {
    PfFaultInstall(ReportingHandler);
    PfFaultStart();
    PfFaultGuard([] { PfFaultGuard(Harmless); });
    EXPECT_EQ(g_Sink, 1);
    PfFaultShutdown();
    // After an inner guard has returned, a fault still comes back to the outer one.
    EXPECT_EXIT(Guarded([] {
                    PfFaultGuard(Harmless);
                    DivideByZero();
                }),
                testing::ExitedWithCode(0), "HANDLED\\[DIVISION BY ZERO");
    // Outside a guard, and with no handler, the system ends the program with the fault's
    // own code.
    auto outside = [] {
        PfFaultInstall(ReportingHandler);
        PfFaultStart();
        DivideByZero();
    };
    EXPECT_EXIT(outside(), testing::ExitedWithCode(static_cast<int>(EXCEPTION_INT_DIVIDE_BY_ZERO)), "");
    auto unhandled = [] {
        PfFaultInstall(nullptr);
        PfFaultStart();
        PfFaultGuard(WriteToNull);
    };
    EXPECT_EXIT(unhandled(), testing::ExitedWithCode(static_cast<int>(EXCEPTION_ACCESS_VIOLATION)), "");
}

// ---- The folder watch ----------------------------------------------------------------------

class WindowsWatch : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { _putenv_s("TESSARA_WATCH_POLL", GetParam() ? "1" : "0"); }
    void TearDown() override {
        PfWatchStop();
        _putenv_s("TESSARA_WATCH_POLL", "");
    }
    // Everything reported for a while, repeats kept, sorted.
    static std::vector<std::string> Collect(milliseconds span, int32_t quietMs) {
        std::vector<std::string> all;
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            for (std::string& r : PfWatchSettled(quietMs)) all.push_back(std::move(r));
            std::this_thread::sleep_for(milliseconds(10));
        }
        std::sort(all.begin(), all.end());
        return all;
    }
};

TEST_P(WindowsWatch, AFileWrittenIsReportedOnceAfterSettlingAndLogsAreNot) {
    TempFolder tmp;
    const std::string world = tmp / "Welt";
    CreateDirectoryW(Wide(world).c_str(), nullptr);
    CreateDirectoryW(Wide(world + "\\Gfx").c_str(), nullptr);
    CreateDirectoryW(Wide(world + "\\screenshots").c_str(), nullptr);
    WriteBytes(world + "\\Gfx\\" + kKafer, "old");
    WriteBytes(world + "\\LVL1.dll", "old");
    ASSERT_TRUE(PfWatchStart(world + "\\"));
    EXPECT_TRUE(PfWatchSettled(0).empty());

    // Written in pieces: held back while it is written, then reported once.
    for (int i = 0; i < 4; ++i) {
        WriteBytes(world + "\\Gfx\\" + kKafer, std::string(static_cast<size_t>(i + 1) * 100, 'x'));
        const std::vector<std::string> early = PfWatchSettled(1500);
        EXPECT_TRUE(early.empty()) << early.front();
        std::this_thread::sleep_for(milliseconds(50));
    }
    WriteBytes(world + "\\warnings.log", "the engine's own");
    WriteBytes(world + "\\screenshots\\shot0001.png", "the engine's own");
    WriteBytes(world + "\\Gfx\\new.png", "new");
    EXPECT_EQ(Collect(milliseconds(2500), 300), (std::vector<std::string>{"Gfx/" + kKafer, "Gfx/new.png"}));

    // Removed: reported; a file that came and went again before settling: not at all.
    DeleteFileW(Wide(world + "\\LVL1.dll").c_str());
    WriteBytes(world + "\\.LVL2.dll.tmp", "brief");
    DeleteFileW(Wide(world + "\\.LVL2.dll.tmp").c_str());
    EXPECT_EQ(Collect(milliseconds(2000), 300), std::vector<std::string>{"LVL1.dll"});
}

TEST_P(WindowsWatch, NoFolderNoWatch) {
    TempFolder tmp;
    WriteBytes(tmp / "file.txt", "f");
    EXPECT_FALSE(PfWatchStart(tmp / "missing"));
    EXPECT_FALSE(PfWatchStart(tmp / "file.txt"));
    EXPECT_TRUE(PfWatchSettled(0).empty());
}

INSTANTIATE_TEST_SUITE_P(NoticesAndScan, WindowsWatch, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Scan" : "Notices"; });

}  // namespace
