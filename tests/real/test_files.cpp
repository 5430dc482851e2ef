// Text files and folders: line ends, end of file, appending, path case and separators,
// folder listings.
#include "pf_files.h"
#include "pf_paths.h"
#include "pf_testhooks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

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
// Runs `run` in a child process, so that what it changes of the process (its user, its
// limits) goes with it, and gives back the text it returned; nothing when the child could
// not be set up for it (it ended with 2).
std::optional<std::string> InChild(const std::function<std::string()>& run) {
    int ends[2];
    if (pipe(ends) != 0) return "no pipe";
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t child = fork();
    if (child < 0) return "no child";
    if (child == 0) {
        close(ends[0]);
        const std::string text = run();
        _exit(write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(ends[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(ends[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return "the child did not end";
    if (WEXITSTATUS(status) == 2) return std::nullopt;
    return WEXITSTATUS(status) == 0 ? text : "the child failed";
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
    EXPECT_EQ(second, h + 1);  // passed over to the next number
    EXPECT_EQ(PfFileReadLine(h), "a");
    PfFilesSetNextHandleForTest(INT32_MAX);
    const int32_t last = PfFileOpenRead(b), wrapped = PfFileOpenRead(b);
    EXPECT_EQ(last, INT32_MAX);
    EXPECT_GT(wrapped, 0);
    EXPECT_NE(wrapped, h);
    EXPECT_NE(wrapped, second);
    for (const int32_t f : {h, second, last, wrapped}) PfFileClose(f);

    // 0 stands for a file that could not be opened: a count at 0 or below starts at 1,
    // and passes over a 1 still open.
    PfFilesSetNextHandleForTest(0);
    const int32_t first = PfFileOpenRead(b);
    PfFilesSetNextHandleForTest(-5);
    const int32_t afterFirst = PfFileOpenRead(b);
    EXPECT_GT(first, 0);
    EXPECT_GT(afterFirst, first);
    EXPECT_EQ(PfFileReadLine(first), "b");
    EXPECT_EQ(PfFileReadLine(afterFirst), "b");
    PfFileClose(first);
    PfFileClose(afterFirst);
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
    EXPECT_EQ(ReadWholeFile(path), "old one\nold twonew\r\n");  // on disk before the file is closed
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
    // However the folder lists them; and the exact name wins at every level, not only
    // for the whole path.
    for (const char* name : {"ABC", "ABc", "AbC", "Abc", "aBc", "abC", "abc"})
        tmp.write(std::string("many/") + name, "");
    tmp.write("case/Dir/other.txt", "");
    tmp.write("case/dir/x.txt", "");
    const size_t open = OpenDescriptors();
    EXPECT_EQ(PfResolvePath(root + "many/aBC"), root + "many/ABC");
    EXPECT_EQ(PfResolvePath(root + "case/dir/X.TXT"), root + "case/dir/x.txt");
    EXPECT_EQ(OpenDescriptors(), open);  // every folder listed is closed again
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
    // Links count as what they lead to; the folder may be named without its separator.
    std::filesystem::create_symlink("a.bmp", tmp.path() + "gfx/link.bmp");
    std::filesystem::create_symlink("pipe.bmp", tmp.path() + "gfx/pipe-link.bmp");
    std::filesystem::create_symlink("nothing.bmp", tmp.path() + "gfx/dead.bmp");
    const size_t open = OpenDescriptors();
    EXPECT_EQ(PfListFolder(tmp.path() + "gfx", "*.bmp"), (Names{"Zz.bmp", "a.bmp", "b.BMP", "e.bmp", "link.bmp"}));
    EXPECT_EQ(OpenDescriptors(), open);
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
        {"AZ", "az", true},  // both ends of the letters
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

// A whole file is read to its last byte, however its size falls against the reads, and
// closed again; what is no file reads as nothing and leaves the bytes given as they were.
TEST(Files, WholeFileReadsEveryByteAndClosesTheFile) {
    TempDir tmp;
    const size_t open = OpenDescriptors();
    for (const size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{131073}}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
        std::string read = "left over";
        EXPECT_TRUE(PfReadWholeFile(tmp.write("f" + std::to_string(size), bytes), read)) << size;
        EXPECT_EQ(read, bytes) << size;
    }
    std::string untouched = "kept";
    EXPECT_FALSE(PfReadWholeFile(tmp.path() + "missing", untouched));
    EXPECT_FALSE(PfReadWholeFile(tmp.path(), untouched));
    EXPECT_EQ(untouched, "kept");
    EXPECT_EQ(OpenDescriptors(), open);
}

// Paths as messages show them: inside the working folder without it, and without "./".
TEST(Files, PathsAreToldFromTheWorkingFolder) {
    TempDir tmp;
    tmp.write("w/a/b.txt", "");
    tmp.write("w/.hidden/c.txt", "");
    InFolder in(tmp.path() + "w");
    const std::string here = PfWorkingFolder();
    const std::string root = here.substr(0, here.size() - 2);  // as the system names it
    struct Case {
        std::string path, told;
    };
    const Case cases[] = {
        {root + "w/a/b.txt", "a/b.txt"},
        {root + "W\\A\\B.TXT", "a/b.txt"},
        {"./a/b.txt", "a/b.txt"},
        {".\\.\\a\\b.txt", "a/b.txt"},
        {"./", ""},
        {".", "."},
        {".hidden/c.txt", ".hidden/c.txt"},
        {"a/b.txt", "a/b.txt"},
        // Folders beside the working folder whose names differ from it by one letter.
        {root + "v/x.txt", root + "v/x.txt"},
        {root + "x/x.txt", root + "x/x.txt"},
        {root + "w", root + "w"},
    };
    for (const Case& c : cases) EXPECT_EQ(PfPathInWorkingFolder(c.path), c.told) << c.path;
}

// A save in the root folder names that folder as "/" when it fails. Root writes in any
// folder, so as root the save is tried by a child that is the user nobody.
TEST(Files, ASaveInTheRootFolderThatCannotBeMadeNamesIt) {
    const std::string path = "/tessara-test-cannot-be-saved.dll";
    ASSERT_FALSE(std::filesystem::exists(path));
    const std::optional<std::string> reason = InChild([&] {
        const uid_t nobody = 65534;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(2);
        if (access("/", W_OK) == 0) _exit(2);
        return PfReplaceFile(path, "bytes", "");
    });
    if (!reason) GTEST_SKIP() << "no user to save as who cannot write in /";
    EXPECT_EQ(*reason, "cannot save " + path + ": the folder / is read-only");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A link stays a link: the file it leads to is replaced, and its old bytes are kept.
TEST(Files, ASaveThroughALinkReplacesTheFileItLeadsTo) {
    TempDir tmp;
    const std::string file = tmp.write("real/level.dll", "old");
    std::filesystem::create_directories(tmp.path() + "world");
    const std::string link = tmp.path() + "world/level.dll";
    std::filesystem::create_symlink("../real/level.dll", link);
    EXPECT_EQ(PfReplaceFile(link, "new", link + ".bak"), "");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(file), "new");
    EXPECT_EQ(ReadWholeFile(link + ".bak"), "old");
}

// A write the system stops part way (here at a file size limit) fails the save with the
// system's reason, and leaves the old file and no temporary one. A file within the limit,
// even of one byte, is saved.
TEST(Files, ASaveWhoseWriteFailsPartWayLeavesTheOldFile) {
    TempDir tmp;
    const std::string folder = tmp.path() + "levels";
    const std::string path = tmp.write("levels/level.dll", "old");
    const std::string small = folder + "/small.dll";
    const std::optional<std::string> reasons = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
        const rlimit limit{10, 10};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        return PfReplaceFile(small, "x", "") + "|" + PfReplaceFile(path, std::string(100, 'n'), "");
    });
    ASSERT_TRUE(reasons.has_value());
    EXPECT_EQ(*reasons, "|cannot save " + path + ": cannot write in the folder " + folder + ": File too large");
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_EQ(ReadWholeFile(small), "x");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
}

TEST(Files, MakeFolderMakesOneLevelOrFindsIt) {
    TempDir tmp;
    tmp.write("Shots/inside", "");
    tmp.write("file", "");
    struct Case {
        std::string folder;
        bool made;
    };
    const Case cases[] = {
        {tmp.path() + "new", true},   {tmp.path() + "new", true},  // already there
        {tmp.path() + "SHOTS", true},                              // there under another case
        {tmp.path() + "file", false}, {tmp.path() + "missing/new", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PfMakeFolder(c.folder), c.made) << c.folder;
    EXPECT_TRUE(std::filesystem::is_directory(tmp.path() + "new"));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() + "SHOTS"));
}

TEST(Files, PicturesFolderComesFromTheEnvironment) {
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    const char* home = std::getenv("HOME");
    const std::string keptPictures = pictures ? pictures : "", keptHome = home ? home : "";
    struct Case {
        const char *pictures, *home, *folder;
    };
    const Case cases[] = {
        {"/p/Bilder", "/home/u", "/p/Bilder"},
        {"", "/home/u", "/home/u/Pictures"},
        {nullptr, "/home/u", "/home/u/Pictures"},
        {nullptr, "", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        c.pictures ? setenv("XDG_PICTURES_DIR", c.pictures, 1) : unsetenv("XDG_PICTURES_DIR");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(PfPicturesFolder(), c.folder)
            << (c.pictures ? c.pictures : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    pictures ? setenv("XDG_PICTURES_DIR", keptPictures.c_str(), 1) : unsetenv("XDG_PICTURES_DIR");
    home ? setenv("HOME", keptHome.c_str(), 1) : unsetenv("HOME");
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
