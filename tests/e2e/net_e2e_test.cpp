// Network play of the real program over the loopback: a headless host, a joining player and a
// watcher, each its own process with its own script. The joining player's keys steer worm 2 in
// the host's game, chosen by the keys that steer player 1 in the joining machine's own zulan.cfg;
// all three end on the same checkpoint, the host's zulan.hi holds both players' rows, and the
// joining machine's own files are never written. The same scripts give the same game every run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/state.h"
#include "hosts/headless/headless_machine.h"
#include "services/high_scores.h"
#include "shell/configuration.h"
#include "shell/zulan.h"
#include "support/files.h"
#include "support/menu_path.h"

namespace zulan {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

const std::string Game = std::string(ZULAN_BINARY_DIR) + "/zulan";

// A process of the program, started in `dir`, its output in files there.
struct Process {
    pid_t pid = -1;
    fs::path dir;

    Process(const fs::path& where, const std::vector<std::string>& args) : dir(where) {
        pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(120);
            int o = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char*> argv{const_cast<char*>(Game.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(Game.c_str(), argv.data());
            _exit(121);
        }
    }
    ~Process() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Its exit status once it has ended (-1: a signal ended it).
    int Wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Out() const { return ReadBytes((dir / "stdout.txt").string()); }
    std::string Err() const { return ReadBytes((dir / "stderr.txt").string()); }
};

// The port the host took, from its line, once it has printed it; a minute at most.
uint16_t HostPort(const Process& host) {
    const std::regex line("hosting on UDP port ([0-9]+)");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        std::smatch m;
        const std::string out = host.Out();
        if (std::regex_search(out, m, line)) return static_cast<uint16_t>(std::stoi(m[1]));
        usleep(2000);  // a look at a file now and then, not a wait for a set time
    }
    return 0;
}

std::string FinalCheckpoint(const std::string& out) {
    std::smatch m;
    const std::regex line("ended at frame ([0-9]+), final checkpoint ([0-9a-f/]+)");
    return std::regex_search(out, m, line) ? m[1].str() + " " + m[2].str() : "";
}

// The host's players: "Anna" (worm 1, the host's keys) and "Bo" (worm 2, the joining player's),
// two lives each; timed from the moment the new-game screen is up.
const char* SetUpTwoPlayers = R"(0 down Left Shift
10 tap A
100 up Left Shift
200 type nna
600 tap Space
720 tap Space
840 tap Space
960 tap Space
1200 tap Down
1400 tap Right
1600 tap Down
1800 tap Down
2000 tap Down
2200 down Left Shift
2210 tap B
2300 up Left Shift
2400 type o
2520 tap Space
2640 tap Space
2760 tap Space
2880 tap Space
3000 tap Space
3120 tap Space
3400 tap Down
3600 tap Left
3800 tap Down
4000 tap Down
4200 tap Down
4400 tap Down
4600 type 2
5000 tap Return
)";

// The joining player turns its worm about once a step, so it runs into its own body: two lives
// spent in two rounds, which ends the game.
std::string Spiral(const char* const keys[4]) {
    std::ostringstream s;
    for (int round : {7000, 10000})
        for (int i = 0; i < 12; ++i) s << round + 86 * i << " tap " << keys[i % 4] << "\n";
    return menupath::Later(s.str(), menupath::SetupScreenMs);
}

// An old table whose every score is below 0, so that both results of the game enter it.
std::string LowTable() {
    HighScoreTable table;
    for (int i = 0; i < HighScoreRows; ++i) {
        table.rows[i].name = {'O', 'l', 'd', ' ', ' ', ' ', ' ', ' '};
        table.rows[i].score = -1 - i;
    }
    auto bytes = HighScoreFileImage(table);
    return std::string(bytes.begin(), bytes.end());
}

const char* const Arrows[4] = {"Right", "Down", "Left", "Up"};
const char* const Letters[4] = {"D", "S", "A", "W"};

class NetEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("zulan_net_e2e_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        ASSERT_TRUE(fs::exists(Game)) << Game;
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(base);
    }

    fs::path Dir(const std::string& name) {
        fs::path d = base / name;
        fs::create_directories(d);
        return d;
    }

    struct Run {
        std::string hostOut, joinOut, watchOut;
        std::string hostCheck, joinCheck, watchCheck;
        int hostStatus = -1, joinStatus = -1, watchStatus = -1;
        std::string highScores;
    };

    // One game: the host with its script, a joining player with `joinScript` (none: no player), a watcher.
    Run Play(const std::string& name, const std::string& joinScript, bool watcher, const std::string& joinConfig = "") {
        Run run;
        fs::path h = Dir(name + "/host"), j = Dir(name + "/join"), w = Dir(name + "/watch");
        const std::string hostScript =
            menupath::ToNewGame() +
            menupath::Later(std::string(SetUpTwoPlayers) + "13500 tap Space\n15500 close\n", menupath::SetupScreenMs);
        WriteBytes((h / "host.txt").string(), hostScript);
        WriteBytes((j / "join.txt").string(), joinScript);
        if (!joinConfig.empty()) WriteBytes((j / "zulan.cfg").string(), joinConfig);
        WriteBytes((h / "zulan.hi").string(), LowTable());
        Process host(h, {"--headless", "--seed", "7", "--host", "0", "--script", "host.txt"});
        const uint16_t port = HostPort(host);
        EXPECT_NE(port, 0) << host.Out() << host.Err();
        const std::string address = "127.0.0.1:" + std::to_string(port);
        std::unique_ptr<Process> join, watch;
        if (!joinScript.empty()) join = std::make_unique<Process>(j, std::vector<std::string>{"--headless", "--join", address, "--script", "join.txt"});
        if (watcher) watch = std::make_unique<Process>(w, std::vector<std::string>{"--headless", "--watch", address});
        run.hostStatus = host.Wait();
        run.hostOut = host.Out() + host.Err();
        run.hostCheck = FinalCheckpoint(run.hostOut);
        if (join) {
            run.joinStatus = join->Wait();
            run.joinOut = join->Out() + join->Err();
            run.joinCheck = FinalCheckpoint(run.joinOut);
        }
        if (watch) {
            run.watchStatus = watch->Wait();
            run.watchOut = watch->Out() + watch->Err();
            run.watchCheck = FinalCheckpoint(run.watchOut);
        }
        run.highScores = ReadBytes((h / "zulan.hi").string());
        return run;
    }

    fs::path base;
};

// The joining machine's own zulan.cfg with other keys for player 1: the letters instead of the arrows.
std::string LetterKeysConfig() {
    HeadlessOptions quiet;
    quiet.textEcho = nullptr;
    HeadlessMachine machine(std::move(quiet));
    auto z = MakeZulan(machine);
    SetDefaultConfiguration(*z);
    for (int c = 0; c < 6; ++c) z->game.settings.keys[c] = DefaultKeys[6 + c];
    auto bytes = ConfigurationBytes(*z);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(NetEndToEnd, TheJoiningPlayersKeysSteerWormTwoAndEverySideEndsOnTheSameCheckpoint) {
    const Run arrows = Play("arrows", Spiral(Arrows), true);
    ASSERT_EQ(arrows.hostStatus, 0) << arrows.hostOut;
    ASSERT_EQ(arrows.joinStatus, 0) << arrows.joinOut;
    ASSERT_EQ(arrows.watchStatus, 0) << arrows.watchOut;
    ASSERT_FALSE(arrows.hostCheck.empty()) << arrows.hostOut;
    EXPECT_EQ(arrows.joinCheck, arrows.hostCheck) << arrows.joinOut;
    EXPECT_EQ(arrows.watchCheck, arrows.hostCheck) << arrows.watchOut;
    EXPECT_NE(arrows.hostOut.find("a player has joined"), std::string::npos) << arrows.hostOut;
    EXPECT_NE(arrows.hostOut.find("a watcher has joined"), std::string::npos) << arrows.hostOut;

    // Worm 2 ran into itself twice, worm 1 never: the game ended and both rows entered the host's table.
    HighScoreTable table;
    ASSERT_TRUE(ParseHighScores(table, reinterpret_cast<const uint8_t*>(arrows.highScores.data()),
                                arrows.highScores.size()))
        << arrows.hostOut;
    bool anna = false, bo = false;
    for (int i = 0; i < HighScoreRows; ++i) {
        const std::string n(table.rows[i].name.begin(), table.rows[i].name.end());
        if (n == "Anna    " && table.rows[i].newMark == 1) anna = table.rows[i].deaths == 0;
        if (n == "Bo      " && table.rows[i].newMark == 2) bo = table.rows[i].deaths == 2;
    }
    EXPECT_TRUE(anna) << "Anna's row, no death";
    EXPECT_TRUE(bo) << "Bo's row, two deaths";
    // The joining machine and the watcher wrote none of their own files.
    for (const char* side : {"join", "watch"})
        for (const char* file : {"zulan.cfg", "zulan.hi"})
            EXPECT_FALSE(fs::exists(base / "arrows" / side / file)) << side << " " << file;

    // The same keys on the letters, which steer player 1 in that joining machine's own zulan.cfg:
    // the same game, to the checkpoint.
    const Run letters = Play("letters", Spiral(Letters), false, LetterKeysConfig());
    ASSERT_EQ(letters.joinStatus, 0) << letters.joinOut;
    EXPECT_EQ(letters.hostCheck, arrows.hostCheck) << letters.hostOut;
    EXPECT_EQ(letters.joinCheck, arrows.hostCheck) << letters.joinOut;

    // With no joining player the game goes its own way: worm 2 never turns.
    const Run alone = Play("alone", menupath::Later("0 tap Up\n", menupath::SetupScreenMs + 60000), false);
    ASSERT_EQ(alone.joinStatus, 0) << alone.joinOut;
    EXPECT_NE(alone.hostCheck, arrows.hostCheck);
}

}  // namespace
}  // namespace zulan
