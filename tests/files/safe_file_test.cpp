#include "files/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/files.h"

namespace zulan {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

bool Save(const std::string& name, const std::string& bytes) {
    return WriteFileSafely(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

mode_t Mode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::map<std::string, std::string> Tree(const std::string& root) { return test::FileTree(root); }

// A save through a symbolic link writes the file the link leads to and leaves the link; the
// saved file keeps the old one's permissions.
TEST(WriteFileSafely, ThroughLinksAndWithTheOldPermissions) {
    struct Case {
        const char* label;
        std::function<void()> make;                      // in the scratch directory
        std::map<std::string, std::string> expected;     // the whole tree after the save
        std::map<std::string, mode_t> modes;
    };
    const std::string old = "old contents", now = "new contents";
    const std::vector<Case> cases = {
        {"a plain file", [&] { WriteBytes("zulan.cfg", old); }, {{"zulan.cfg", now}}, {}},
        {"a link beside it",
         [&] {
             WriteBytes("real.cfg", old);
             fs::create_symlink("real.cfg", "zulan.cfg");
         },
         {{"real.cfg", now}, {"zulan.cfg", "-> real.cfg"}},
         {}},
        {"a link into another directory",
         [&] {
             fs::create_directory("other");
             WriteBytes("other/kept.cfg", old);
             fs::create_symlink("other/kept.cfg", "zulan.cfg");
         },
         {{"other", "(directory)"}, {"other/kept.cfg", now}, {"zulan.cfg", "-> other/kept.cfg"}},
         {}},
        {"a chain of two links",
         [&] {
             fs::create_directory("d");
             WriteBytes("d/end.cfg", old);
             fs::create_symlink("end.cfg", "d/middle");
             fs::create_symlink("d/middle", "zulan.cfg");
         },
         {{"d", "(directory)"}, {"d/end.cfg", now}, {"d/middle", "-> end.cfg"}, {"zulan.cfg", "-> d/middle"}},
         {}},
        {"a link to a file not there yet", [&] { fs::create_symlink("made.cfg", "zulan.cfg"); },
         {{"made.cfg", now}, {"zulan.cfg", "-> made.cfg"}},
         {}},
        {"a private file",
         [&] {
             WriteBytes("zulan.cfg", old);
             ::chmod("zulan.cfg", 0600);
         },
         {{"zulan.cfg", now}},
         {{"zulan.cfg", 0600}}},
        {"a linked file readable by all",
         [&] {
             WriteBytes("real.cfg", old);
             ::chmod("real.cfg", 0644);
             fs::create_symlink("real.cfg", "zulan.cfg");
         },
         {{"real.cfg", now}, {"zulan.cfg", "-> real.cfg"}},
         {{"real.cfg", 0644}}},
        {"an odd mode",
         [&] {
             WriteBytes("zulan.cfg", old);
             ::chmod("zulan.cfg", 0604);
         },
         {{"zulan.cfg", now}},
         {{"zulan.cfg", 0604}}},
        {"a read-only file",
         [&] {
             WriteBytes("zulan.cfg", old);
             ::chmod("zulan.cfg", 0444);
         },
         {{"zulan.cfg", now}},
         {{"zulan.cfg", 0444}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::ScratchWorkingDir dir;
        c.make();
        ASSERT_TRUE(Save("zulan.cfg", now));
        EXPECT_EQ(Tree(dir.Path()), c.expected);
        for (const auto& [file, mode] : c.modes) EXPECT_EQ(Mode(file), mode) << file;
    }
}

// A new file takes the mask's permissions, but never so few that its owner could not read it
// back: the browser's file system reports a mask of 0777.
TEST(WriteFileSafely, ANewFileIsAlwaysOneItsOwnerCanReadAndWrite) {
    const struct {
        mode_t mask, mode;
    } cases[] = {{022, 0644}, {077, 0600}, {0777, 0600}, {0, 0666}};
    for (const auto& c : cases) {
        test::ScratchWorkingDir dir;
        const mode_t before = ::umask(c.mask);
        const bool saved = Save("zulan.cfg", "new");
        ::umask(before);
        ASSERT_TRUE(saved);
        EXPECT_EQ(Mode("zulan.cfg"), c.mode) << "mask " << std::oct << c.mask;
        EXPECT_EQ(ReadBytes("zulan.cfg"), "new");
    }
}

TEST(WriteFileSafely, ALoopOfLinksIsRefused) {
    test::ScratchWorkingDir dir;
    fs::create_symlink("b", "zulan.cfg");
    fs::create_symlink("zulan.cfg", "b");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Save("zulan.cfg", "x"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "zulan: could not save zulan.cfg (following its links: Too many levels of symbolic links)\n");
    EXPECT_EQ(Tree(dir.Path()), (std::map<std::string, std::string>{{"b", "-> zulan.cfg"}, {"zulan.cfg", "-> b"}}));
}

// The message says the old file is kept only when there was one, and nothing but the old file is
// left: a disk that fills half-way through the save (even the superuser meets that one).
TEST(WriteFileSafely, AFailedSaveSaysWhetherAnOldFileIsKeptAndLeavesNothingElse) {
    struct Case {
        bool oldFile;
        const char* said;
    } cases[] = {
        {false, "zulan: could not save zulan.cfg (writing: File too large)\n"},
        {true, "zulan: could not save zulan.cfg (writing: File too large); the old file is kept\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldFile);
        test::ScratchWorkingDir dir;
        if (c.oldFile) WriteBytes("zulan.cfg", "old");
        std::string said;
        EXPECT_EQ(test::RunInChild([] { return Save("zulan.cfg", "new contents") ? 0 : 1; }, said, 4), 1);
        EXPECT_EQ(said, c.said);
        std::map<std::string, std::string> left;
        if (c.oldFile) left["zulan.cfg"] = "old";
        EXPECT_EQ(Tree(dir.Path()), left);
    }
}

// A target that is no regular file is refused before anything is written, and stays what it was:
// a device does not become a file, a directory keeps what it holds.
TEST(WriteFileSafely, ATargetThatIsNoRegularFileIsRefused) {
    test::ScratchWorkingDir dir;
    fs::create_directories("a directory/inside");
    ASSERT_EQ(::mkfifo("a fifo", 0644), 0);
    fs::create_symlink("/dev/null", "a device");
    const auto before = Tree(dir.Path());
    const struct {
        const char* name;
        const char* why;
    } cases[] = {{"a directory", "it is a directory"}, {"a fifo", "it is not a regular file"},
                 {"a device", "it is not a regular file"}};
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Save(c.name, "new"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("zulan: could not save ") + c.name + " (" + c.why + ")\n");
        EXPECT_EQ(SaveTargetProblem(c.name), c.why);
    }
    EXPECT_EQ(Tree(dir.Path()), before);
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// The temporary file of a save killed half-way goes with the next save; a live process's one
// stays (another game saving at this moment), and names that are not a save's own are not touched:
// not the old single temporary name, not a link someone planted.
TEST(WriteFileSafely, ATemporaryFileOfASaveKilledHalfWayGoesWithTheNextSave) {
    test::ScratchWorkingDir dir;
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    WriteBytes("victim", "keep me");
    WriteBytes("zulan.cfg", "old");
    const std::string dead = "zulan.cfg.tmp." + std::to_string(gone) + ".12345";
    const std::string live = "zulan.cfg.tmp." + std::to_string(::getppid()) + ".12345";
    WriteBytes(dead, std::string(5000, 'x'));
    WriteBytes(live, "another game's save");
    fs::create_symlink("victim", "zulan.cfg.tmp");
    ASSERT_TRUE(Save("zulan.cfg", "new"));
    EXPECT_EQ(Tree(dir.Path()), (std::map<std::string, std::string>{{"victim", "keep me"},
                                                                    {"zulan.cfg", "new"},
                                                                    {"zulan.cfg.tmp", "-> victim"},
                                                                    {live, "another game's save"}}));
}

// A temporary file of a name of its own (a recording's FILE.part): one left by a run killed half-way
// is made anew, a link planted there is removed and never followed, and one another run is still
// writing is left to it, the second run refused with its one line.
TEST(SafeWriter, ATemporaryFileOfItsOwnNameIsMadeAnewButNeverTakenFromALiveRun) {
    test::ScratchWorkingDir dir;
    WriteBytes("victim", "keep me");
    const auto bytes = [](const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); };
    struct Case {
        const char* label;
        std::function<void()> plant;
    };
    const std::vector<Case> cases = {
        {"nothing there", [] {}},
        {"a part left by a killed run", [] { WriteBytes("game.zrp.part", "half a recording"); }},
        {"a planted link", [] { fs::create_symlink("victim", "game.zrp.part"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove("game.zrp");
        c.plant();
        SafeWriter writer;
        ASSERT_TRUE(writer.Open("game.zrp", ".part", true)) << writer.Error();
        ASSERT_TRUE(writer.Write(bytes("a whole recording"), 17));
        // Another run recording to the same file meanwhile is refused; the first one goes on.
        SafeWriter second;
        EXPECT_FALSE(second.Open("game.zrp", ".part", true));
        EXPECT_EQ(second.Error(), "could not save game.zrp (another run is writing its temporary file: "
                                  "Device or resource busy)");
        ASSERT_TRUE(writer.Commit()) << writer.Error();
        EXPECT_EQ(Tree(dir.Path()),
                  (std::map<std::string, std::string>{{"game.zrp", "a whole recording"}, {"victim", "keep me"}}));
    }
}

}  // namespace
}  // namespace zulan
