#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/fire.h"
#include "services/high_scores.h"
#include "game/new_game.h"
#include "gfx/font.h"
#include "shell/zulan.h"
#include "support/files.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t Second = 1000000000ull;

using test::ReadByteVector;

void SetName(PlayerRecord& p, const char* name) {
    p.name.fill(' ');
    std::memcpy(p.name.data(), name, std::strlen(name));
}

// The screen works on "zulan.hi" in the current directory: each test runs in a directory of its own.
class HighScoreScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        z->platform.keyboard.InstallKeyboard();
        z->platform.random.Seed(7);
        z->shared.Stars.count = 180;
        z->shared.Stars.centreX = 160;
        z->shared.Stars.centreY = 100;
        for (int i = 0; i < 768; ++i) z->shared.ReferencePalette[i] = static_cast<uint8_t>(i % 64);
        auto& players = z->game.players;
        SetName(players[0], "Anna");
        players[0].score = 1250;
        players[0].kills = 3;
        players[0].deaths = 4;
        SetName(players[1], "Bo");
        players[1].score = 1250;
        players[1].kills = 5;
        players[1].deaths = 6;
    }
    // Shows the screen until a key goes down `after` seconds in.
    int16_t Show(int16_t flags, uint64_t after = 2 * Second) {
        machine.PressKey(Key::Space, machine.Now() + after);
        return ShowHighScores(*z, flags, ResultsOf(*z));
    }
    uint8_t Shown(int x, int y) { return machine.DisplayPage()[y * 320 + x]; }
    std::string NameAt(const std::vector<uint8_t>& file, int row) {
        return std::string(file.begin() + 9 + 18 * row, file.begin() + 9 + 18 * row + 8);
    }
    uint16_t MarkAt(const std::vector<uint8_t>& file, int row) {
        const size_t o = 9 + 18 * row + 16;
        return static_cast<uint16_t>(file[o] | (file[o + 1] << 8));
    }

    test::ScratchWorkingDir dir;
    TestMachine machine;
    std::unique_ptr<Zulan> z = MakeZulan(machine);
};

TEST_F(HighScoreScreenTest, AfterAGameTheResultsAreEnteredAndSaved) {
    const int16_t flags = Show(HighScoreFlags::Save | HighScoreFlags::EnterResults);
    EXPECT_EQ(flags, 3);
    const auto file = ReadByteVector("zulan.hi");
    ASSERT_EQ(file.size(), 279u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 9), "zulnscore");
    // 1400, 1300, then the two equal results, the first player's above.
    EXPECT_EQ(NameAt(file, 2), "Anna    ");
    EXPECT_EQ(MarkAt(file, 2), 1);
    EXPECT_EQ(NameAt(file, 3), "Bo      ");
    EXPECT_EQ(MarkAt(file, 3), 2);
    EXPECT_EQ(NameAt(file, 4), "No Name ");
    EXPECT_EQ(MarkAt(file, 4), 0);
    // The spare row holds the row the second entry pushed out (100); the one before it is gone.
    EXPECT_EQ(z->services.scores.rows[14].score, 200);
    EXPECT_EQ(z->services.scores.rows[15].score, 100);
}

TEST_F(HighScoreScreenTest, MarksAreClearedWhenTheTableIsOpenedAgain) {
    Show(HighScoreFlags::Save | HighScoreFlags::EnterResults);
    const auto before = ReadByteVector("zulan.hi");
    int16_t flags = Show(0);
    EXPECT_EQ(flags, 0);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(z->services.scores.rows[i].newMark, 0) << i;
    // Only shown: the file keeps its marks.
    EXPECT_EQ(ReadByteVector("zulan.hi"), before);
}

TEST_F(HighScoreScreenTest, MenuVisitWithoutAFileMakesTheDefaultTable) {
    const int16_t flags = Show(0);
    EXPECT_EQ(flags, HighScoreFlags::Save);
    const auto file = ReadByteVector("zulan.hi");
    ASSERT_EQ(file.size(), 279u);
    EXPECT_EQ(NameAt(file, 0), "No Name ");
    // The underline below the title: 76 pixels of colour 216 from x = 120 on row 17.
    for (int x = 120; x < 196; ++x) EXPECT_EQ(Shown(x, 17), 216) << x;
    EXPECT_NE(Shown(196, 17), 216);
    EXPECT_NE(Shown(119, 17), 216);
}

TEST_F(HighScoreScreenTest, NoUnderlineForAnExistingTable) {
    Show(0);
    Show(0);
    int underline = 0;
    for (int x = 120; x < 196; ++x) underline += Shown(x, 17) == 216;
    EXPECT_LT(underline, 76);
}

TEST_F(HighScoreScreenTest, ForeignFileIsReplacedOnSave) {
    {
        std::ofstream out("zulan.hi", std::ios::binary);
        out << "something else entirely";
    }
    const int16_t flags = Show(HighScoreFlags::EnterResults);
    EXPECT_EQ(flags, HighScoreFlags::EnterResults | HighScoreFlags::Save);
    const auto file = ReadByteVector("zulan.hi");
    ASSERT_EQ(file.size(), 279u);
    EXPECT_EQ(NameAt(file, 2), "Anna    ");
}

TEST_F(HighScoreScreenTest, TheFireBurnsAndThePaletteComesBack) {
    Show(0, 3 * Second);
    // The fire's colours were on the screen while it burnt...
    bool sawFire = false;
    for (const auto& w : machine.paletteWrites)
        if (w.index == 177 && w.red == 63 && w.green == 63 && w.blue == 25) sawFire = true;
    EXPECT_TRUE(sawFire);
    // ... and the last frame shows it in the lower rows.
    int lit = 0;
    for (int y = 103; y < 200; ++y)
        for (int x = 0; x < 320; ++x) lit += Shown(x, y) != 0;
    EXPECT_GT(lit, 1000);
    // Leaving puts the reference palette back at once and clears the sheet page.
    const auto& dac = machine.Dac();
    for (int i = 0; i < 768; ++i) ASSERT_EQ(dac[i], z->shared.ReferencePalette[i]) << i;
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(z->SheetPage[i], 0) << i;
}

TEST_F(HighScoreScreenTest, RowsSlideIntoPlace) {
    // A font of solid glyphs makes every text a block whose top-left pixel is its position.
    std::string font(FontFileBytes, '\xFF');
    for (int c = 0; c < 256; ++c) font[FontGlyphBytes + c] = 6;
    font[FontFileBytes - 1] = 8;
    InstallFont(z->gfx.font, font);

    // Left after the first frame: the slide counter stands at 99.
    Show(HighScoreFlags::EnterResults, 1);
    EXPECT_EQ(machine.framesShown, 1);
    EXPECT_EQ(Shown(60, 38), 219);            // row 0's place number does not move
    EXPECT_EQ(Shown(60, 48 + 99), 219);       // row 1's rises from 99 pixels below
    EXPECT_EQ(Shown(80 + 2 * 99, 58), 192);   // row 2's name (a new row) comes from the right
    EXPECT_EQ(Shown(15, 58), 183);            // "NEW ->" stands still beside it
    EXPECT_EQ(Shown(200 - 99, 48), 201);      // kills come from the left

    // From the hundredth frame on the table stands still.
    Show(0, 2 * Second);
    EXPECT_EQ(Shown(60, 48), 219);
    EXPECT_EQ(Shown(80, 58), 201);  // the marks are gone on the menu's visit
    EXPECT_EQ(Shown(200, 48), 201);
    EXPECT_EQ(Shown(240, 48), 201);
}

TEST_F(HighScoreScreenTest, LeftByAKey) {
    const uint64_t start = machine.Now();
    Show(0, 2 * Second);
    EXPECT_GE(machine.Now() - start, 2 * Second);
    EXPECT_LT(machine.Now() - start, 2 * Second + Second / 10);
}

TEST(HighScoreScreenMouse, LeftClickLeavesRightClickDoesNot) {
    test::ScratchWorkingDir dir;
    struct Case {
        int button;
        bool leavesAtOnce;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        TestMachine machine("", true);
        auto z = MakeZulan(machine);
        z->platform.keyboard.InstallKeyboard();
        z->platform.mouse.MousePresent = -1;
        machine.SetMouseButton(c.button, true);  // pressed before the first poll: a click there
        machine.PressKey(Key::Space, 2 * Second);
        ShowHighScores(*z, 0);
        if (c.leavesAtOnce) {
            EXPECT_EQ(machine.framesShown, 1);
        } else {
            EXPECT_GE(machine.Now(), 2 * Second);
        }
    }
}

// The window closed while the table shows a finished game's new rows: they are saved before the
// close goes on to end the program.
TEST_F(HighScoreScreenTest, ClosingTheWindowOnTheTableKeepsTheNewRows) {
    machine.RequestQuit(Second);
    EXPECT_THROW(ShowHighScores(*z, HighScoreFlags::Save | HighScoreFlags::EnterResults, ResultsOf(*z)),
                 QuitRequest);
    EXPECT_GT(machine.framesShown, 30) << "the table was on the screen";
    const auto file = ReadByteVector("zulan.hi");
    ASSERT_EQ(file.size(), 279u);
    EXPECT_EQ(NameAt(file, 2), "Anna    ");
    EXPECT_EQ(MarkAt(file, 2), 1);
    EXPECT_EQ(NameAt(file, 3), "Bo      ");

    // The menu's visit to an existing table saves nothing, closed or not.
    const auto before = fs::last_write_time("zulan.hi");
    machine.RequestQuit(machine.Now() + Second);
    EXPECT_THROW(ShowHighScores(*z, 0, ResultsOf(*z)), QuitRequest);
    EXPECT_EQ(ReadByteVector("zulan.hi"), file);
    EXPECT_EQ(fs::last_write_time("zulan.hi"), before);
}

// A "zulan.hi" that is there but cannot be read is left as it is, even after a game: the table is
// shown from the defaults and one line on standard error says why.
TEST_F(HighScoreScreenTest, AFileThatCannotBeReadIsLeftAlone) {
    struct Case {
        const char* label;
        std::function<void()> make;
        std::function<bool()> unchanged;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a directory", [] { fs::create_directories("zulan.hi/inside"); },
         [] { return fs::is_directory("zulan.hi") && fs::exists("zulan.hi/inside"); }, "not a regular file"},
        {"an I/O error",
         [] { fs::create_symlink("/proc/self/mem", "zulan.hi"); },
         [] { return fs::is_symlink("zulan.hi") && fs::read_symlink("zulan.hi") == "/proc/self/mem"; },
         "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all("zulan.hi");
        c.make();
        ::testing::internal::CaptureStderr();
        int16_t flags = Show(HighScoreFlags::Save | HighScoreFlags::EnterResults);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(flags, 3);
        EXPECT_EQ(said, std::string("zulan: cannot read zulan.hi (") + c.reason +
                            "); the default table is shown and the file is left as it is\n");
        EXPECT_TRUE(c.unchanged());
        // The defaults with this game's results, on the screen only.
        EXPECT_EQ(z->services.scores.rows[0].score, 1400);
        EXPECT_EQ(z->services.scores.rows[2].score, 1250);
        EXPECT_FALSE(fs::exists("zulan.hi.tmp"));
    }
}

// Without permission to read "zulan.hi" the same: the defaults on the screen, the file kept.
TEST_F(HighScoreScreenTest, AFileWithoutReadPermissionIsLeftAlone) {
    const std::string kept = "zulnscore and rows that must survive";
    test::WriteBytes("zulan.hi", kept);
    ASSERT_EQ(::chmod("zulan.hi", 0200), 0);
    const int status = test::RunBoundByPermissions(
        [&] {
            const int16_t flags = Show(HighScoreFlags::Save | HighScoreFlags::EnterResults);
            const auto& rows = z->services.scores.rows;
            return flags == 3 && rows[0].score == 1400 && rows[2].score == 1250 ? 0 : 3;
        },
        "said.txt");
    EXPECT_EQ(status, 0);
    ASSERT_EQ(::chmod("zulan.hi", 0600), 0);
    EXPECT_EQ(test::ReadBytes("zulan.hi"), kept);
    EXPECT_EQ(test::ReadBytes("said.txt"),
              "zulan: cannot read zulan.hi (Permission denied); the default table is shown and the file is left as it "
              "is\n");
    EXPECT_FALSE(fs::exists("zulan.hi.tmp"));
}

// A FIFO is no file to read: opening it must not wait for a writer that never comes. Run in a
// child with an alarm, so a wait would end the child rather than the test run.
TEST_F(HighScoreScreenTest, AFifoIsLeftAloneWithoutWaitingOnIt) {
    ASSERT_EQ(::mkfifo("zulan.hi", 0644), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(60);
        if (!std::freopen("said.txt", "w", stderr)) ::_exit(2);
        machine.PressKey(Key::Space, machine.Now() + Second);
        ShowHighScores(*z, HighScoreFlags::Save | HighScoreFlags::EnterResults, ResultsOf(*z));
        std::fflush(stderr);
        ::_exit(z->services.scores.rows[2].score == 1250 ? 0 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was stopped by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::is_fifo("zulan.hi"));
    const auto said = ReadByteVector("said.txt");
    EXPECT_EQ(std::string(said.begin(), said.end()),
              "zulan: cannot read zulan.hi (not a regular file); the default table is shown and the file is left as "
              "it is\n");
}

TEST_F(HighScoreScreenTest, UnwritableDirectoryStillShowsTheTable) {
    // Nothing can be created in /proc, not even by root.
    fs::current_path("/proc");
    ::testing::internal::CaptureStderr();
    const int16_t flags = Show(HighScoreFlags::Save | HighScoreFlags::EnterResults);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(flags, 3);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("zulan.hi"), std::string::npos) << said;
    EXPECT_EQ(z->services.scores.rows[2].score, 1250);
    EXPECT_GT(machine.framesShown, 100);
}

}  // namespace
}  // namespace zulan
