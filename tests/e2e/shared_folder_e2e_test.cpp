// Copies of the real program sharing one folder, headless: games that end at the same time each
// keep their rows in zulan.hi, whichever saves first, and none of their saves (the table, the
// settings, screenshots of one name) fails or leaves a file behind; a table that cannot be saved
// ends the run with status 1.
//
// Each game is held on its high-score table (stopped there by the test once its shot of the table
// is on the disk) until the test lets it leave, so the games overlap exactly as the test says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/safe_file.h"
#include "services/high_scores.h"
#include "support/files.h"
#include "support/menu_path.h"
#include "support/program_run.h"

namespace zulan {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

const std::string Game = test::GameProgram();

// A table whose rows every result beats (scores of -1), so that both players' rows enter.
std::string BeatenTable() {
    std::string file = "zulnscore";
    for (int i = 0; i < HighScoreRows; ++i) {
        file += "Old " + std::to_string(10 + i) + "  ";
        file += std::string(4, static_cast<char>(0xFF));
        file += std::string("\1\0\2\0\0\0", 6);
    }
    return file;
}

// Rows of the file whose name starts with `name`.
int RowsNamed(const std::string& file, const std::string& name) {
    int rows = 0;
    for (int i = 0; i < HighScoreRows; ++i) {
        const size_t at = HighScoreHeaderBytes + static_cast<size_t>(i) * HighScoreEntryBytes;
        if (at + HighScoreEntryBytes <= file.size() && file.compare(at, name.size(), name) == 0) ++rows;
    }
    return rows;
}

// Into a game, Esc at once, and onto the high-score table; the shot `tableShot` is taken there,
// then the game stays on the table for half an hour of its own time (far longer than the test
// needs to stop it) and leaves it with Space, taking `extraShots` shots of "same.bmp" as it goes.
std::string TableScript(const std::string& tableShot, int extraShots = 0) {
    std::string s = menupath::ToNewGame();
    std::string later = "4000 tap Return\n8000 tap Escape\n12000 shot " + tableShot + "\n";
    constexpr uint64_t LeaveMs = 12000 + 30 * 60 * 1000;
    later += std::to_string(LeaveMs) + " tap Space\n";
    for (int i = 0; i < extraShots; ++i) later += std::to_string(LeaveMs - 400 + 20 * i) + " shot same.bmp\n";
    later += std::to_string(LeaveMs + 3000) + " close\n";
    return s + menupath::InTimeOrder(menupath::Later(later, menupath::SetupScreenMs - 3000));
}

class SharedFolderEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fs::exists(Game)) << Game; }
    void TearDown() override {
        for (Run& r : runs)
            if (r.pid > 0) {
                ::kill(r.pid, SIGKILL);
                ::waitpid(r.pid, nullptr, 0);
            }
    }

    struct Run {
        pid_t pid = -1;
        std::string err;  // the file its standard error goes to
        int status = -2;
    };

    // Starts a game in `folder` with `script`; its number in `runs`.
    size_t Start(const std::string& folder, const std::string& script) {
        const size_t n = runs.size();
        const std::string scriptFile = scratch.File("script" + std::to_string(n) + ".txt");
        WriteBytes(scriptFile, script);
        Run r;
        r.err = scratch.File("stderr" + std::to_string(n) + ".txt");
        r.pid = ::fork();
        if (r.pid == 0) {
            // A process group of its own, whose parent (the test) is outside it: a game held
            // stopped in an orphaned group (the test's own, when it runs from a job that has
            // ended) is sent a hang-up by the system as processes of that group end.
            ::setpgid(0, 0);
            if (::chdir(folder.c_str()) != 0) ::_exit(120);
            ::dup2(::open("/dev/null", O_WRONLY), 1);
            ::dup2(::open(r.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            const char* argv[] = {Game.c_str(),        "--headless", "--max-ms", "4000000", "--script",
                                  scriptFile.c_str(), nullptr};
            ::execv(Game.c_str(), const_cast<char**>(argv));
            ::_exit(121);
        }
        runs.push_back(r);
        return n;
    }

    // Waits until game `n` has its table on the screen (its shot of it is there), and stops it.
    void HoldOnTheTable(size_t n, const std::string& shot) {
        while (!fs::exists(shot)) {
            int status = 0;
            ASSERT_EQ(::waitpid(runs[n].pid, &status, WNOHANG), 0) << "game " << n << " ended before its table";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(::kill(runs[n].pid, SIGSTOP), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(runs[n].pid, &status, WUNTRACED), runs[n].pid);
        ASSERT_TRUE(WIFSTOPPED(status)) << "game " << n << " left its table before it was held there";
    }
    void LetGo(size_t n) { ASSERT_EQ(::kill(runs[n].pid, SIGCONT), 0); }
    void WaitForEnd(size_t n) {
        int status = 0;
        ASSERT_EQ(::waitpid(runs[n].pid, &status, 0), runs[n].pid);
        runs[n].pid = -1;
        runs[n].status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        EXPECT_EQ(runs[n].status, 0) << "game " << n << (WIFSIGNALED(status) ? " ended by signal " + std::to_string(WTERMSIG(status)) : "")
                                     << ": " << ReadBytes(runs[n].err);
        EXPECT_EQ(ReadBytes(runs[n].err), "") << "game " << n;
    }

    test::ScratchDir scratch;
    std::vector<Run> runs;
};

// Two games in one folder, both on their tables at once; whichever leaves first, the file ends
// with the rows of both (two players each), and nothing but the game's files is left.
TEST_F(SharedFolderEndToEnd, TwoGamesOnTheirTablesAtOnceBothKeepTheirRowsInEitherOrder) {
    for (const bool firstLeavesFirst : {true, false}) {
        SCOPED_TRACE(firstLeavesFirst ? "the first game to reach its table leaves it first"
                                      : "the second game leaves first");
        const std::string folder = scratch.File(firstLeavesFirst ? "first first" : "second first");
        fs::create_directory(folder);
        WriteBytes(folder + "/zulan.hi", BeatenTable());
        const size_t a = Start(folder, TableScript("table-a.bmp"));
        ASSERT_NO_FATAL_FAILURE(HoldOnTheTable(a, folder + "/table-a.bmp"));
        const size_t b = Start(folder, TableScript("table-b.bmp"));
        ASSERT_NO_FATAL_FAILURE(HoldOnTheTable(b, folder + "/table-b.bmp"));
        const size_t leaves = firstLeavesFirst ? a : b, stays = firstLeavesFirst ? b : a;
        LetGo(leaves);
        ASSERT_NO_FATAL_FAILURE(WaitForEnd(leaves));
        LetGo(stays);
        ASSERT_NO_FATAL_FAILURE(WaitForEnd(stays));
        const std::string table = ReadBytes(folder + "/zulan.hi");
        ASSERT_EQ(table.size(), static_cast<size_t>(HighScoreFileBytes));
        EXPECT_EQ(RowsNamed(table, "Player 1"), 2) << "each game's first player";
        EXPECT_EQ(RowsNamed(table, "Player 2"), 2) << "each game's second player";
        EXPECT_EQ(RowsNamed(table, "Old "), HighScoreRows - 4);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"table-a.bmp", "table-b.bmp", "zulan.cfg", "zulan.hi"}));
    }
}

// Four games on their tables at once, let go together, each taking screenshots of one name as it
// leaves: every save of each (the table, the settings, the shots) comes through, all eight rows
// reach the file, and no temporary file is left.
TEST_F(SharedFolderEndToEnd, FourGamesLeavingTheirTablesTogetherLoseNothing) {
    const std::string folder = scratch.File("four");
    fs::create_directory(folder);
    WriteBytes(folder + "/zulan.hi", BeatenTable());
    constexpr int Games = 4;
    for (int g = 0; g < Games; ++g) {
        const std::string shot = "table-" + std::to_string(g) + ".bmp";
        Start(folder, TableScript(shot, 20));
        ASSERT_NO_FATAL_FAILURE(HoldOnTheTable(static_cast<size_t>(g), folder + "/" + shot));
    }
    for (size_t g = 0; g < Games; ++g) LetGo(g);
    for (size_t g = 0; g < Games; ++g) ASSERT_NO_FATAL_FAILURE(WaitForEnd(g));
    const std::string table = ReadBytes(folder + "/zulan.hi");
    EXPECT_EQ(RowsNamed(table, "Player 1"), Games);
    EXPECT_EQ(RowsNamed(table, "Player 2"), Games);
    EXPECT_EQ(ReadBytes(folder + "/same.bmp").size(), 65078u);
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
}

// A high-score table that cannot be saved (the disk is full) loses the game's results: the run
// says so and ends with status 1, the old table kept.
TEST_F(SharedFolderEndToEnd, ATableThatCannotBeSavedEndsTheRunWithStatusOne) {
    const std::string folder = scratch.File("full");
    fs::create_directory(folder);
    WriteBytes(folder + "/zulan.hi", BeatenTable());
    std::string script = menupath::ToNewGame() +
                         menupath::Later("4000 tap Return\n8000 tap Escape\n12000 tap Space\n15000 close\n",
                                         menupath::SetupScreenMs - 3000);
    WriteBytes(scratch.File("full.txt"), script);
    const std::string scriptFile = scratch.File("full.txt");
    std::string said;
    // Room for the settings (69 bytes), not for the table (279).
    const int status = test::RunInChild(
        [&] {
            if (::chdir(folder.c_str()) != 0) return 120;
            ::dup2(::open("/dev/null", O_WRONLY), 1);
            const char* argv[] = {Game.c_str(), "--headless", "--script", scriptFile.c_str(), nullptr};
            ::execv(Game.c_str(), const_cast<char**>(argv));
            return 121;
        },
        said, 200);
    EXPECT_EQ(status, 1) << said;
    EXPECT_EQ(said, "zulan: could not save zulan.hi (writing: File too large); the old file is kept\n");
    EXPECT_EQ(ReadBytes(folder + "/zulan.hi"), BeatenTable());
}

}  // namespace
}  // namespace zulan
