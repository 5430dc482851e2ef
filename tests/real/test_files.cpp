// Text files and folders: line ends, end of file, appending, path case and separators,
// folder listings.
#include "pf_files.h"
#include "pf_paths.h"
#include "pf_testhooks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>

namespace {

std::vector<std::string> ReadAllLines(const std::string& path) {
    std::vector<std::string> lines;
    int32_t f = PfFileOpenRead(path);
    EXPECT_NE(f, 0) << path;
    for (int guard = 0; f && !PfFileEof(f) && guard < 100000; ++guard) lines.push_back(PfFileReadLine(f));
    PfFileClose(f);
    return lines;
}

// Runs a block with the working folder changed, and changes it back.
struct InFolder {
    explicit InFolder(const std::string& dir) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InFolder() { std::filesystem::current_path(previous); }
    std::filesystem::path previous;
};

// The file descriptors this process holds open.
size_t OpenDescriptors() {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}

TEST(Files, LineEndsAndEndOfFile) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"A\nB\n", {"A", "B"}},
        {"A\nB", {"A", "B"}},
        {"A\nB\n\n", {"A", "B", ""}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"A\rB\r", {"A", "B"}},
        {std::string("A\0B\0", 4), {"A", "B"}},
        // CR LF is one end; CR CR LF is an empty line in between.
        {"A\r\r\nB", {"A", "", "B"}},
        {"A\n\rB", {"A", "", "B"}},
        {std::string("x\r\0y", 4), {"x", "", "y"}},
        {"\r\n", {""}},
        {"", {}},
        // 8-bit clean: high bytes and tabs come back as they are.
        {"\xff\xe4\x80\t z\n", {"\xff\xe4\x80\t z"}},
    };
    TempDir tmp;
    int n = 0;
    for (const Case& c : cases) {
        std::string path = tmp.write("case" + std::to_string(n++) + ".txt", c.bytes);
        EXPECT_EQ(ReadAllLines(path), c.lines) << "bytes: " << testing::PrintToString(c.bytes);
    }
}

TEST(Files, VeryLongLineAndReadsPastTheEnd) {
    TempDir tmp;
    std::string longLine(100 * 1024, 'q');
    longLine[50000] = '\x01';
    std::string path = tmp.write("long.txt", longLine + "\r\nend");
    int32_t f = PfFileOpenRead(path);
    ASSERT_NE(f, 0);
    EXPECT_EQ(PfFileReadLine(f), longLine);
    EXPECT_EQ(PfFileEof(f), 0);
    EXPECT_EQ(PfFileReadLine(f), "end");
    EXPECT_NE(PfFileEof(f), 0);
    // Reading on at the end gives empty lines and stays at the end.
    EXPECT_EQ(PfFileReadLine(f), "");
    EXPECT_NE(PfFileEof(f), 0);
    PfFileClose(f);
}

TEST(Files, BadHandlesAndPathsFailQuietly) {
    TempDir tmp;
    EXPECT_EQ(PfFileOpenRead(tmp.path() + "missing.txt"), 0);
    EXPECT_EQ(PfFileOpenRead(""), 0);
    EXPECT_EQ(PfFileOpenAppend(""), 0);
    // A folder is no file, with or without the trailing separator (the log paths
    // start as the core folder itself).
    std::string folder = tmp.path().substr(0, tmp.path().size() - 1);
    EXPECT_EQ(PfFileOpenRead(folder), 0);
    EXPECT_EQ(PfFileOpenAppend(folder), 0);
    EXPECT_EQ(PfFileOpenAppend(tmp.path()), 0);
    EXPECT_EQ(PfFileOpenAppend(tmp.path() + "no/such/folder/log.txt"), 0);
    // A pipe would block the open until a writer came: refused at once.
    std::string pipe = tmp.path() + "pipe.txt";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const size_t open = OpenDescriptors();
    EXPECT_EQ(PfFileOpenRead(pipe), 0);
    EXPECT_EQ(PfFileOpenAppend(pipe), 0);
    EXPECT_EQ(PfFileOpenRead(folder), 0);
    EXPECT_EQ(OpenDescriptors(), open);  // what is refused is closed again
    // A closed or never-opened handle reads as an empty file that has ended.
    int32_t f = PfFileOpenRead(tmp.write("x.txt", "x\n"));
    PfFileClose(f);
    for (int32_t bad : {f, 0, -1, 987654}) {
        EXPECT_NE(PfFileEof(bad), 0);
        EXPECT_EQ(PfFileReadLine(bad), "");
        PfFileWriteLine(bad, "ignored");
        PfFileClose(bad);
    }
    EXPECT_EQ(ReadWholeFile(tmp.path() + "x.txt"), "x\n");

    // A handle is never given out again: the closed one does not reach the next file.
    const int32_t g = PfFileOpenAppend(tmp.write("y.txt", "y\n"));
    ASSERT_NE(g, 0);
    EXPECT_NE(g, f);
    PfFileWriteLine(f, "stale");
    PfFileClose(f);
    PfFileWriteLine(g, "fresh");
    PfFileClose(g);
    EXPECT_EQ(ReadWholeFile(tmp.path() + "y.txt"), "y\nfresh\r\n");
}

// When the numbers come round, a handle still open is passed over, not given out again.
TEST(Files, AHandleStillOpenIsNotGivenAgainWhenTheNumbersComeRound) {
    TempDir tmp;
    const std::string a = tmp.write("a.txt", "a\n"), b = tmp.write("b.txt", "b\n");
    const int32_t h = PfFileOpenRead(a);
    ASSERT_NE(h, 0);
    PfFilesSetNextHandleForTest(h);
    const int32_t second = PfFileOpenRead(b);
    EXPECT_NE(second, h);
    EXPECT_EQ(PfFileReadLine(h), "a");
    PfFilesSetNextHandleForTest(INT32_MAX);
    const int32_t last = PfFileOpenRead(b), wrapped = PfFileOpenRead(b);
    EXPECT_EQ(last, INT32_MAX);
    EXPECT_GT(wrapped, 0);
    EXPECT_NE(wrapped, h);
    EXPECT_NE(wrapped, second);
    for (const int32_t f : {h, second, last, wrapped}) PfFileClose(f);
}

// A file read to its end reads on once it has grown: its end is asked afresh each time.
TEST(Files, AFileReadToItsEndReadsOnWhenItGrows) {
    TempDir tmp;
    const std::string path = tmp.write("log.txt", "one\n");
    const int32_t f = PfFileOpenRead(path);
    EXPECT_EQ(PfFileReadLine(f), "one");
    EXPECT_EQ(PfFileEof(f), 1);
    WriteWholeFile(path, "one\ntwo\n");
    EXPECT_EQ(PfFileEof(f), 0);
    EXPECT_EQ(PfFileReadLine(f), "two");
    PfFileClose(f);
}

TEST(Files, AppendKeepsContentsAndEndsLinesWithCrLf) {
    TempDir tmp;
    std::string path = tmp.write("log.txt", "old one\nold two");
    int32_t f = PfFileOpenAppend(path);
    ASSERT_NE(f, 0);
    // Reading starts at the beginning; a write after a partial read still goes to the end.
    EXPECT_EQ(PfFileReadLine(f), "old one");
    PfFileWriteLine(f, "new");
    PfFileWriteLine(f, "");
    PfFileClose(f);
    EXPECT_EQ(ReadWholeFile(path), "old one\nold twonew\r\n\r\n");

    // Reading to the end and writing, as the logs do, and a second run appending again.
    std::string created = tmp.path() + "created.log";
    for (const char* text : {"first", "second"}) {
        int32_t g = PfFileOpenAppend(created);
        ASSERT_NE(g, 0);
        while (!PfFileEof(g)) PfFileReadLine(g);
        PfFileWriteLine(g, text);
        EXPECT_NE(PfFileEof(g), 0);
        PfFileClose(g);
    }
    EXPECT_EQ(ReadWholeFile(created), "first\r\nsecond\r\n");
    EXPECT_EQ(ReadAllLines(created), (std::vector<std::string>{"first", "second"}));
}

TEST(Files, PathsResolveWithoutRegardToCaseOrSeparator) {
    TempDir tmp;
    tmp.write("dir/Sub/File.TXT", "found\n");
    std::string root = tmp.path();

    EXPECT_EQ(ReadAllLines(root + "DIR\\sub\\file.txt"), std::vector<std::string>{"found"});
    EXPECT_EQ(PfResolvePath(root + "DIR\\sub\\file.txt"), root + "dir/Sub/File.TXT");
    {
        InFolder in(root);
        EXPECT_EQ(ReadAllLines("DIR\\SUB\\FILE.txt"), std::vector<std::string>{"found"});
        EXPECT_EQ(ReadAllLines(".\\dir/sub\\File.txt"), std::vector<std::string>{"found"});
        EXPECT_EQ(PfResolvePath("Dir\\sub\\"), "dir/Sub/");
        // A new file is created in the resolved folder under the name as written.
        int32_t f = PfFileOpenAppend("DIR\\SUB\\New.Log");
        ASSERT_NE(f, 0);
        PfFileWriteLine(f, "x");
        PfFileClose(f);
        EXPECT_EQ(ReadWholeFile(root + "dir/Sub/New.Log"), "x\r\n");
        // Nothing matches: the rest of the path stays as written.
        EXPECT_EQ(PfResolvePath("DIR\\nope\\File.TXT"), "dir/nope/File.TXT");
        EXPECT_EQ(PfFileOpenRead("DIR\\nope\\File.TXT"), 0);
    }

    // Two names differing only in case: the exact one wins, else the first in byte order.
    tmp.write("pick/a.txt", "lower\n");
    tmp.write("pick/A.TXT", "upper\n");
    EXPECT_EQ(ReadAllLines(root + "pick/a.txt"), std::vector<std::string>{"lower"});
    EXPECT_EQ(ReadAllLines(root + "pick/A.TXT"), std::vector<std::string>{"upper"});
    EXPECT_EQ(ReadAllLines(root + "PICK\\a.TXT"), std::vector<std::string>{"upper"});
}

TEST(Files, FolderListingMatchesWithoutCaseAndSorts) {
    TempDir tmp;
    for (const char* name : {"b.BMP", "a.bmp", "c.bmp.old", "d.png", "Zz.bmp", "bmp", "x.bm"})
        tmp.write(std::string("gfx/") + name, "");
    std::filesystem::create_directories(tmp.path() + "gfx/e.bmp");
    std::filesystem::create_directories(tmp.path() + "gfx/sub");
    ASSERT_EQ(mkfifo((tmp.path() + "gfx/pipe.bmp").c_str(), 0600), 0);

    using Names = std::vector<std::string>;
    const std::string gfx = tmp.path() + "GFX\\";
    EXPECT_EQ(PfListFolder(gfx, "*.bmp*"), (Names{"Zz.bmp", "a.bmp", "b.BMP", "c.bmp.old", "e.bmp"}));
    EXPECT_EQ(PfListFolder(gfx, "*.BMP"), (Names{"Zz.bmp", "a.bmp", "b.BMP", "e.bmp"}));
    EXPECT_EQ(PfListFolder(gfx, "*"),
              (Names{"Zz.bmp", "a.bmp", "b.BMP", "bmp", "c.bmp.old", "d.png", "e.bmp", "sub", "x.bm"}));
    EXPECT_EQ(PfListFolder(gfx, "b*p"), (Names{"b.BMP", "bmp"}));
    EXPECT_EQ(PfListFolder(gfx, "*b*m*p*o*"), (Names{"c.bmp.old"}));
    EXPECT_EQ(PfListFolder(gfx, "a.bmp"), (Names{"a.bmp"}));
    EXPECT_EQ(PfListFolder(gfx, ""), Names{});
    EXPECT_EQ(PfListFolder(tmp.path() + "missing\\", "*"), Names{});
    {
        InFolder in(tmp.path() + "gfx");
        EXPECT_EQ(PfListFolder("", "*.png"), (Names{"d.png"}));
    }
}

// Names compared without case, also as pieces cut from a longer path, as the watch
// compares a changed file's first folder: only the piece counts, not what follows it.
TEST(Files, NamesEqualWithoutCaseByTheirOwnLetters) {
    const std::string path = "screenshots/x.png", log = "CORE/warnings.LOG";
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"Screenshots", "screenshots", true},
        {std::string_view(path).substr(0, 11), "SCREENSHOTS", true},
        {std::string_view(log).substr(log.size() - 4), ".log", true},
        {"screenshot", "screenshots", false},
        {"screenshotz", "screenshots", false},
        {"\xC9", "\xE9", false},  // only A to Z have a case
        {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(PfEqualNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(Files, WorkingFolderEndsWithSeparator) {
    TempDir tmp;
    InFolder in(tmp.path());
    std::string wf = PfWorkingFolder();
    ASSERT_FALSE(wf.empty());
    EXPECT_EQ(wf.back(), '/');
    EXPECT_TRUE(std::filesystem::equivalent(wf, tmp.path()));
}

// A run started with its standard input closed gets descriptor 0 for the first file it
// opens or saves, which is a file like any other.
TEST(Files, AFileOnDescriptorZeroReadsAsAnyOther) {
    TempDir tmp;
    const std::string path = tmp.write("x.txt", "first\nsecond\n");
    const int saved = dup(0);
    ASSERT_GE(saved, 0);
    close(0);
    const int32_t f = PfFileOpenRead(path);
    const std::string line = PfFileReadLine(f);
    PfFileClose(f);
    const std::string saving = PfReplaceFile(path, "saved\n", "");
    const int reopened = fcntl(0, F_GETFD);
    dup2(saved, 0);
    close(saved);
    EXPECT_NE(f, 0);
    EXPECT_EQ(line, "first");
    EXPECT_EQ(saving, "");
    EXPECT_EQ(reopened, -1);  // what the save opened, descriptor 0 among it, it closed
    EXPECT_EQ(ReadWholeFile(path), "saved\n");
}

// A save that cannot be made says why, naming the file and the folder, and leaves nothing.
TEST(Files, ASaveThatCannotBeMadeSaysWhy) {
    TempDir tmp;
    const std::string folder = tmp.path().substr(0, tmp.path().size() - 1);
    const std::string longName = folder + "/" + std::string(250, 'n') + ".dll";
    tmp.write("folder.dll/inside", "x");
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {folder + "/missing/a.dll", "the folder " + folder + "/missing does not exist"},
        {longName, "cannot create a file in the folder " + folder + ": File name too long"},
        {folder + "/folder.dll", "it is no regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PfReplaceFile(c.path, "bytes", ""), "cannot save " + c.path + ": " + c.reason);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// A folder whose path is longer than the first buffer tried (4096 bytes) is still told in full.
TEST(Files, WorkingFolderLongerThanAPathBuffer) {
    TempDir tmp;
    InFolder in(tmp.path());
    const std::string base = PfWorkingFolder();
    const std::string name(200, 'd');
    std::string expected = base;
    int depth = 0;
    for (; depth < 24; ++depth) {
        if (mkdir(name.c_str(), 0700) != 0 || chdir(name.c_str()) != 0) break;
        expected += name + "/";
    }
    const std::string wf = PfWorkingFolder();
    for (int i = 0; i < depth; ++i) {
        if (chdir("..") != 0) break;
        rmdir(name.c_str());
    }
    ASSERT_EQ(depth, 24);
    EXPECT_GT(wf.size(), 4096u);
    EXPECT_EQ(wf, expected);
}

}  // namespace
