// Network play of the real program over the loopback: a headless host, a joining player and a
// watcher, each its own process with its own script. The joining player's keys steer worm 2 in
// the host's game, chosen by the keys that steer player 1 in the joining machine's own zulan.cfg;
// all three end on the same checkpoint, the host's zulan.hi holds both players' rows, the joining
// machine's own files are never written and its --record plays back. The same scripts give the
// same game every run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/state.h"
#include "net/host_session.h"
#include "replay/replay_file.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "services/high_scores.h"
#include "shell/configuration.h"
#include "shell/zulan.h"
#include "support/files.h"
#include "support/menu_path.h"
#include "support/program_test.h"
#include "support/program_run.h"
#include "support/screen_shot.h"

namespace zulan {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

const std::string Game = test::GameProgram();
const std::string LinkScript = std::string(ZULAN_SOURCE_DIR) + "/tests/net/link.sh";

// A process of the program, started in `dir`, its output in files there.
struct Process {
    pid_t pid = -1;
    fs::path dir;
    int signal = 0;  // the signal that ended it, once it has ended by one

    // `prefix`: the command that runs the program (in a network namespace of the test's own);
    // `environment`: variables set for it alone.
    Process(const fs::path& where, const std::vector<std::string>& args, const std::vector<std::string>& prefix = {},
            const std::vector<std::pair<std::string, std::string>>& environment = {})
        : dir(where) {
        pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(120);
            for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
            int o = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char*> argv;
            for (const std::string& a : prefix) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(const_cast<char*>(Game.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(121);
        }
    }
    ~Process() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Whether it has ended, with its status then; at once.
    bool Ended(int& status) {
        int raw = 0;
        if (pid <= 0 || waitpid(pid, &raw, WNOHANG) != pid) return false;
        pid = -1;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
        return true;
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

// The first match of `pattern` in what the process has printed, once it has; a minute at most.
std::string WaitForLine(const Process& p, const std::string& pattern) {
    const std::regex line(pattern);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        std::smatch m;
        const std::string out = p.Out();
        if (std::regex_search(out, m, line)) return m.size() > 1 ? m[1].str() : m[0].str();
        usleep(2000);  // a look at a file now and then, not a wait for a set time
    }
    return "";
}

// The port the host took, from its line.
uint16_t HostPort(const Process& host) {
    const std::string port = WaitForLine(host, "hosting on UDP port ([0-9]+)");
    return port.empty() ? 0 : static_cast<uint16_t>(std::stoi(port));
}

std::string FinalCheckpoint(const std::string& out) {
    std::smatch m;
    const std::regex line("ended at frame ([0-9]+), final checkpoint ([0-9a-f/]+)");
    return std::regex_search(out, m, line) ? m[1].str() + " " + m[2].str() : "";
}

// The host's players, "Anna" (worm 1, the host's keys) and "Bo" (worm 2, the joining player's),
// are those of menupath::SetUpTwoPlayers.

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

class NetEndToEnd : public test::ProgramTest {
protected:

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

    // Over a link of the test's own (tests/net/link.sh), with what to do to it once the player has joined.
    struct Link {
        fs::path dir;
        std::function<void()> whilePlaying;
    };

    // One game: the host with its script, a joining player with `joinScript` (none: no player), a watcher.
    Run Play(const std::string& name, const std::string& joinScript, bool watcher, const std::string& joinConfig = "",
             const Link* link = nullptr, bool inputDelay = false, const std::vector<std::string>& hostExtra = {}) {
        Run run;
        fs::path h = Dir(name + "/host"), j = Dir(name + "/join"), w = Dir(name + "/watch");
        const std::string hostScript =
            menupath::ToNewGame() +
            menupath::Later(std::string(menupath::SetUpTwoPlayers) + "13500 tap Space\n15500 close\n", menupath::SetupScreenMs);
        WriteBytes((h / "host.txt").string(), hostScript);
        WriteBytes((j / "join.txt").string(), joinScript);
        if (!joinConfig.empty()) WriteBytes((j / "zulan.cfg").string(), joinConfig);
        WriteBytes((h / "zulan.hi").string(), LowTable());
        auto side = [&](const char* which) {
            return link ? std::vector<std::string>{LinkScript, "exec", link->dir.string(), which}
                        : std::vector<std::string>{};
        };
        std::vector<std::string> hostArgs = {"--headless", "--seed", "7", "--host", "0", "--script", "host.txt"};
        if (inputDelay) hostArgs.insert(hostArgs.end(), {"--input-delay", "330"});
        hostArgs.insert(hostArgs.end(), hostExtra.begin(), hostExtra.end());
        Process host(h, hostArgs, side("host"));
        const uint16_t port = HostPort(host);
        EXPECT_NE(port, 0) << host.Out() << host.Err();
        const std::string address = (link ? "10.231.0.1:" : "127.0.0.1:") + std::to_string(port);
        std::unique_ptr<Process> join, watch;
        // The joining machine records what it played, as --record does anywhere.
        if (!joinScript.empty())
            join = std::make_unique<Process>(
                j, std::vector<std::string>{"--headless", "--join", address, "--script", "join.txt", "--record", "join.zrp"},
                side("join"));
        // The watcher comes once the game is on, so that it plays blocks while more of them come.
        if (watcher && join) {
            EXPECT_FALSE(WaitForLine(*join, "joined the game hosted").empty()) << join->Err();
        }
        if (watcher)
            watch = std::make_unique<Process>(w, std::vector<std::string>{"--headless", "--watch", address}, side("join"));
        if (link && link->whilePlaying && join) {
            EXPECT_FALSE(WaitForLine(*join, "joined the game hosted").empty()) << join->Out() << join->Err();
            link->whilePlaying();
        }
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

    // A headless game of two players into their first round and out with Esc, recorded from a
    // high-score table the stream's header carries: its bytes in `recorded`, read into `file`.
    void RecordGame(std::string& recorded, replay::ReplayFile& file) {
        fs::path h = Dir("recorded");
        WriteBytes((h / "host.txt").string(),
                   menupath::ToNewGame() +
                       menupath::Later(std::string(menupath::SetUpTwoPlayers) + "9000 tap Escape\n11000 close\n",
                                       menupath::SetupScreenMs));
        WriteBytes((h / "zulan.hi").string(), LowTable());
        Process record(h, {"--headless", "--seed", "7", "--record", "game.zrp", "--script", "host.txt"});
        ASSERT_EQ(record.Wait(), 0) << record.Out() << record.Err();
        recorded = ReadBytes((h / "game.zrp").string());
        std::string error;
        ASSERT_TRUE(replay::ParseReplay({recorded.begin(), recorded.end()}, file, error)) << error;
    }

    // A host in the test's own process on the loopback, of the version and zulan.dat the game was
    // recorded with, which sends what the test gives it.
    static void StartHost(net::HostSession& host, const replay::ReplayHeader& header) {
        net::HostOptions options;
        options.port = 0;
        options.bindAddress = "127.0.0.1";
        options.identity.program = header.program;
        options.identity.archiveSize = header.archiveSize;
        options.identity.archiveDigest = header.archiveDigest;
        std::string error;
        ASSERT_TRUE(host.Start(options, error)) << error;
    }
};

// The joining machine's own zulan.cfg with other keys for player 1: the letters instead of the arrows.
std::string LetterKeysConfig() {
    HeadlessHost quiet(HeadlessOptions{});
    MachineOptions pc;
    pc.textEcho = nullptr;
    Machine machine(quiet, pc);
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
    // Its recording plays back as any replay, to the same end.
    Process replay(base / "arrows" / "join", {"--headless", "--replay", "join.zrp"});
    EXPECT_EQ(replay.Wait(), 0) << replay.Err();
    EXPECT_NE(replay.Out().find("the replay played to its end"), std::string::npos) << replay.Out() << replay.Err();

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

// A row of the table by its name and the mark of a new result: its score and deaths, or -1 -1.
std::pair<int, int> Row(const std::string& bytes, const std::string& name, int mark) {
    HighScoreTable table;
    if (!ParseHighScores(table, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return {-1, -1};
    for (int i = 0; i < HighScoreRows; ++i) {
        const std::string n(table.rows[i].name.begin(), table.rows[i].name.end());
        if (n == name && table.rows[i].newMark == mark) return {table.rows[i].score, table.rows[i].deaths};
    }
    return {-1, -1};
}

// A computer on worm 2 and a player who joins: the computer stands aside, so worm 2 plays exactly
// the player's game, to the score, as in a game of two people.
TEST_F(NetEndToEnd, AComputerOnWormTwoStandsAsideForTheJoiningPlayer) {
    const Run people = Play("people", Spiral(Arrows), false);
    const Run computer = Play("computer", Spiral(Arrows), true, "", nullptr, false, {"--computer", "2=hard"});
    ASSERT_EQ(computer.hostStatus, 0) << computer.hostOut;
    ASSERT_EQ(computer.joinStatus, 0) << computer.joinOut;
    EXPECT_EQ(computer.joinCheck, computer.hostCheck) << computer.joinOut;
    EXPECT_EQ(computer.watchCheck, computer.hostCheck) << computer.watchOut;
    const auto bo = Row(people.highScores, "Bo      ", 2);
    EXPECT_EQ(bo.second, 2) << "two deaths of worm 2 in the game of two people";
    EXPECT_EQ(Row(computer.highScores, "Bo      ", 2), bo) << "worm 2's game, with the computer on it";
    EXPECT_EQ(Row(computer.highScores, "Anna    ", 1), Row(people.highScores, "Anna    ", 1));
}

// The joining player leaves in the middle of a round and joins again (a new process): the host's
// game waits for the player to come back, the message line of every side says each coming and
// going at the same frame, and the host, the watcher and the player who came back end on the
// same checkpoint; the recordings of the host and of both players play back to their ends.
TEST_F(NetEndToEnd, APlayerWhoLeavesAndJoinsAgainIsToldOnEverySideAtTheSameFrame) {
    fs::path h = Dir("again/host"), j1 = Dir("again/first"), j2 = Dir("again/second"), w = Dir("again/watch");
    // Moments of the first round, from the new-game screen's: the player leaves at 9000; at 9700
    // the message line holds its leaving and its coming back; at 8600 the first join's line has gone.
    const std::string shots = "8600 shot before.bmp\n9700 shot after.bmp\n";
    WriteBytes((h / "host.txt").string(),
               menupath::ToNewGame() + menupath::Later(std::string(menupath::SetUpTwoPlayers) + shots +
                                                           "13500 tap Space\n15500 close\n",
                                                       menupath::SetupScreenMs));
    WriteBytes((j1 / "join.txt").string(), menupath::Later("9000 close\n", menupath::SetupScreenMs));
    Process host(h, {"--headless", "--seed", "7", "--host", "0", "--script", "host.txt", "--record", "host.zrp",
                     "--computer", "2=normal"});
    const uint16_t port = HostPort(host);
    ASSERT_NE(port, 0) << host.Out() << host.Err();
    const std::string address = "127.0.0.1:" + std::to_string(port);
    Process first(j1, {"--headless", "--join", address, "--script", "join.txt", "--record", "first.zrp"});
    ASSERT_FALSE(WaitForLine(first, "joined the game hosted").empty()) << first.Err();
    Process watch(w, {"--headless", "--watch", address});
    ASSERT_EQ(first.Wait(), 0) << first.Out() << first.Err();
    Process second(j2, {"--headless", "--join", address, "--record", "again.zrp"});

    const int hostStatus = host.Wait();
    const std::string hostOut = host.Out() + host.Err();
    ASSERT_EQ(hostStatus, 0) << hostOut;
    EXPECT_EQ(second.Wait(), 0) << second.Out() << second.Err();
    EXPECT_EQ(watch.Wait(), 0) << watch.Out() << watch.Err();
    const std::string check = FinalCheckpoint(hostOut);
    ASSERT_FALSE(check.empty()) << hostOut;
    EXPECT_EQ(FinalCheckpoint(watch.Out()), check) << watch.Out() << watch.Err();
    EXPECT_EQ(FinalCheckpoint(second.Out()), check) << second.Out() << second.Err();
    EXPECT_TRUE(std::regex_search(hostOut, std::regex("a player has joined[^]*has left[^]*a player has joined")))
        << hostOut;
    EXPECT_EQ(hostOut.find("no player has come back"), std::string::npos) << "the game waited for the player";

    // The message line on the host's screen holds the leaving and the coming back, in the rows a
    // posted line stands in (the shaded text's colours), where before it held nothing; the
    // watcher's picture matched the host's at every frame (a block of the stream each).
    const test::ScreenShot before((h / "before.bmp").string()), after((h / "after.bmp").string());
    ASSERT_TRUE(before.Valid() && after.Valid());
    EXPECT_EQ(before.Count(0, 17, 319, 32, 220, 226), 0);
    EXPECT_GT(after.Count(0, 17, 319, 24, 220, 226), 40) << "Player 2 has left";
    EXPECT_GT(after.Count(0, 25, 319, 32, 220, 226), 40) << "Player 2 has joined";
    EXPECT_TRUE(std::regex_search(watch.Out(), std::regex("all [0-9]+ checkpoints matched"))) << watch.Out();

    // (The first player's recording ends where that player left.)
    for (const fs::path& recorded : {h / "host.zrp", j1 / "first.zrp", j2 / "again.zrp"}) {
        Process replay(Dir("again/replay " + recorded.parent_path().filename().string()),
                       {"--headless", "--replay", recorded.string()});
        EXPECT_EQ(replay.Wait(), 0) << recorded << replay.Err();
        EXPECT_NE(replay.Out().find("the replay played to its end"), std::string::npos) << replay.Out() << replay.Err();
    }
}

// A watcher is handed a recorded game piece by piece while it plays, as a host sends its game: the
// whole game plays to its end with every checkpoint matched; the same game with its checkpoint in
// the middle changed, as from a host whose game went another way, stops there with the replay's
// line and status 1.
TEST_F(NetEndToEnd, AWatcherPlaysTheGameAsItComesAndStopsWhereItGoesAnotherWay) {
    std::string recorded;
    replay::ReplayFile file;
    ASSERT_NO_FATAL_FAILURE(RecordGame(recorded, file));
    size_t k = file.blocks.size() / 2;
    while (k < file.blocks.size() && file.blocks[k].kind != replay::BlockEnd::Periodic) ++k;
    ASSERT_LT(k, file.blocks.size());
    const replay::BlockInfo& b = file.blocks[k];
    std::string changed = recorded;
    changed[b.dataOffset + b.dataSize] = static_cast<char>(changed[b.dataOffset + b.dataSize] ^ 0x5A);

    struct Case {
        const char* what;
        const std::string& stream;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"the game", recorded, 0, "all " + std::to_string(file.blocks.size()) + " checkpoints matched"},
        {"a game that goes another way", changed, 1,
         "the replay differs from the recording at frame " + std::to_string(b.firstFrame + b.frames) +
             " (.*): the game's state differs; the last checkpoint that matched was at frame " +
             std::to_string(b.firstFrame)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        net::HostSession host([&](const std::string& l) { lines.push_back(l); });
        ASSERT_NO_FATAL_FAILURE(StartHost(host, file.header));
        Process watcher(Dir(std::string("watch ") + c.what), {"--headless", "--watch", "127.0.0.1:" + std::to_string(host.Port())});
        // The first part at once, the rest a little at each look at the network.
        size_t sent = c.stream.size() / 3;
        host.AppendStream(reinterpret_cast<const uint8_t*>(c.stream.data()), sent);
        int status = -2;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!watcher.Ended(status) && std::chrono::steady_clock::now() < until) {
            host.Poll(0, 1);
            if (host.Watchers() > 0 && sent < c.stream.size()) {
                const size_t n = std::min<size_t>(97, c.stream.size() - sent);
                host.AppendStream(reinterpret_cast<const uint8_t*>(c.stream.data()) + sent, n);
                sent += n;
                if (sent == c.stream.size()) host.Close();
            }
            host.Flush();
        }
        EXPECT_EQ(status, c.status) << watcher.Out() << watcher.Err();
        EXPECT_TRUE(std::regex_search(watcher.Out() + watcher.Err(), std::regex(c.says))) << watcher.Out() << watcher.Err();
    }
}

// A signal that ends a joining player's or a watcher's game from outside (Ctrl+C, kill, a terminal
// that closes, Ctrl+\) takes the directory of the host's start-up files with it, tells the host
// it leaves, and still ends the program by that signal. The host has sent the start of a game: the
// signal comes to the joining player once it has played it and waits for more, to the watcher as
// soon as its directory is there.
TEST_F(NetEndToEnd, ASignalThatEndsAJoinedOrWatchedGameTakesItsScratchDirectoryWithIt) {
    std::string recorded;
    replay::ReplayFile file;
    ASSERT_NO_FATAL_FAILURE(RecordGame(recorded, file));
    // The blocks of the first 200 frames or so: a player sends the host a message a frame, and a
    // burst of them far past that would be a flood.
    size_t k = 1;
    while (k + 1 < file.blocks.size() && file.blocks[k].firstFrame < 200) ++k;
    const std::string start = recorded.substr(0, file.blocks[k].dataOffset);
    const uint64_t hostFrame = file.blocks[k].firstFrame;

    for (const char* role : {"--join", "--watch"}) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            const std::string name = std::string(role + 2) + " " + strsignal(signal);
            SCOPED_TRACE(name);
            const fs::path temporary = Dir(name + " tmp");
            std::vector<std::string> lines;
            net::HostSession host([&](const std::string& l) { lines.push_back(l); });
            ASSERT_NO_FATAL_FAILURE(StartHost(host, file.header));
            host.AppendStream(reinterpret_cast<const uint8_t*>(start.data()), start.size());
            Process peer(Dir(name), {"--headless", role, "127.0.0.1:" + std::to_string(host.Port())}, {},
                         {{"TMPDIR", temporary.string()}});
            int status = -2;
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            auto service = [&] {
                host.Poll(hostFrame, 1);
                host.Flush();
            };
            while (fs::is_empty(temporary) && !peer.Ended(status) && std::chrono::steady_clock::now() < until)
                service();
            ASSERT_FALSE(fs::is_empty(temporary)) << "no scratch directory (status " << status << ") " << peer.Out()
                                                  << peer.Err();
            // A player says when it has played every frame it was sent: it waits for more then.
            uint64_t played = 0;
            while (role == std::string("--join") && !(host.PlayerFrame(played) && played > hostFrame) &&
                   !peer.Ended(status) && std::chrono::steady_clock::now() < until)
                service();
            ASSERT_EQ(status, -2) << "the program ended before the signal: " << peer.Out() << peer.Err();
            ASSERT_EQ(kill(peer.pid, signal), 0);
            while (!peer.Ended(status) && std::chrono::steady_clock::now() < until) service();
            ASSERT_EQ(status, -1) << "the program did not end by the signal: " << peer.Out() << peer.Err();
            EXPECT_EQ(peer.signal, signal) << peer.Out() << peer.Err();
            std::vector<std::string> left;
            for (const auto& e : fs::recursive_directory_iterator(temporary)) left.push_back(e.path().string());
            EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
            // Its goodbye, which comes before the program ends.
            for (int i = 0; i < 100 && host.Watchers() + host.PlayerJoined() > 0; ++i) service();
            bool goodbye = false;
            for (const std::string& l : lines) goodbye = goodbye || l.find(" has left") != std::string::npos;
            EXPECT_TRUE(goodbye) << testing::PrintToString(lines);
        }
    }
}

// Runs tests/net/link.sh with these words; its status.
int LinkCommand(const std::string& words) { return std::system((LinkScript + " " + words).c_str()); }

// The game over a link with 60 +- 15 ms each way, 3 % of the packets lost, and cut for a moment
// while the game is on: the same game as over the loopback. A cut longer than the host waits
// for a lost link: the host plays on and says so, the joining player's machine says so and ends
// normally.
TEST_F(NetEndToEnd, OverADelayedLossyLinkCutForAWhileTheGameIsTheSameOrThePeerIsLost) {
    if (::geteuid() != 0) GTEST_SKIP() << "making network namespaces needs root";
    if (std::system("command -v vde_switch wirefilter nft ip ping > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "the link needs iproute2, vde2, nftables and ping (scripts/deps.sh test installs them)";
    // Over a slow link the host holds its own keys back a third of a second, and the joining
    // player's are for frames that far on, so that the host, which waits for them, goes on meanwhile.
    const Run loopback = Play("loopback", Spiral(Arrows), false, "", nullptr, true);
    ASSERT_FALSE(loopback.hostCheck.empty()) << loopback.hostOut;

    Link link{base / "link", nullptr};
    ASSERT_EQ(LinkCommand("up " + link.dir.string() + " 60 15"), 0);
    struct Down {
        fs::path dir;
        ~Down() { LinkCommand("down " + dir.string()); }
    } down{link.dir};
    ASSERT_EQ(LinkCommand("loss " + link.dir.string() + " 3"), 0);
    // The cut is what the test does to the link: its length is the point, not a wait for a result.
    link.whilePlaying = [&] {
        LinkCommand("cut " + link.dir.string());
        usleep(1500 * 1000);
        LinkCommand("mend " + link.dir.string());
    };
    const Run slow = Play("slow", Spiral(Arrows), false, "", &link, true);
    ASSERT_EQ(slow.hostStatus, 0) << slow.hostOut;
    ASSERT_EQ(slow.joinStatus, 0) << slow.joinOut;
    EXPECT_EQ(slow.joinCheck, slow.hostCheck) << slow.joinOut;
    EXPECT_EQ(slow.hostCheck.substr(slow.hostCheck.find(' ')), loopback.hostCheck.substr(loopback.hostCheck.find(' ')))
        << "the same game as over the loopback";

    link.whilePlaying = [&] {
        LinkCommand("cut " + link.dir.string());
        usleep(7000 * 1000);
        LinkCommand("mend " + link.dir.string());
    };
    const Run cut = Play("cut", Spiral(Arrows), false, "", &link, true);
    EXPECT_EQ(cut.hostStatus, 0) << cut.hostOut;
    EXPECT_NE(cut.hostOut.find("was lost"), std::string::npos) << cut.hostOut;
    EXPECT_FALSE(cut.hostCheck.empty()) << "the host's game went on to its end: " << cut.hostOut;
    EXPECT_EQ(cut.joinStatus, 0) << cut.joinOut;
    EXPECT_NE(cut.joinOut.find("was lost"), std::string::npos) << cut.joinOut;
}

}  // namespace
}  // namespace zulan
