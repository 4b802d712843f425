// Replays of whole runs of the real program, headless: a scripted game recorded with --record and
// played back with --replay shows the same frames and leaves the same files, in a directory of its
// own, never the player's; a replay with a byte changed stops where the run went another way; a
// file that is no replay gets one line and status 1; --timedemo gives its figures.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <filesystem>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "replay/replay_file.h"
#include "shell/shell_files.h"
#include "support/files.h"
#include "support/menu_path.h"
#include "support/program_test.h"
#include "support/program_run.h"
#include "version.h"

namespace zulan {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

const std::string Game = test::GameProgram();

// Worm 0 turns clockwise about once a step (worm 1 with its own keys), so it runs into its own
// body within a few steps.
std::string Spiral(int fromMs, const char* const keys[4]) {
    std::ostringstream s;
    for (int i = 0; i < 12; ++i) s << fromMs + 86 * i << " tap " << keys[i % 4] << "\n";
    return s.str();
}

// Both worms steered about the arena for a while, so items come and go and some are eaten.
std::string Wander(int fromMs, int toMs) {
    static const char* const keys[] = {"Up", "W", "Left", "D", "Down", "S", "Right", "A", "Left", "W", "Up", "D"};
    std::ostringstream s;
    for (int t = fromMs, i = 0; t < toMs; t += 430, ++i) s << t << " tap " << keys[i % 12] << "\n";
    return s.str();
}

// The game below is timed from 3 s before the new-game screen is up; the way there through the
// intro and the menu comes first.
constexpr uint64_t GameFrom = menupath::SetupScreenMs - 3000;

// Shots of the recorded run, by name and time; the replay takes them again at the same moments.
const char* const GameShots = "12000 shot round1.bmp\n27000 shot round2.bmp\n38000 shot scores.bmp\n40000 shot menu.bmp\n";
const std::string Shots = menupath::Later(GameShots, GameFrom);

// The setup screen, three rounds (two ended by crashes, the third by Esc) with the hot keys, the
// pause, a screenshot and the mouse, the high-score table, and back to the menu.
std::string GameScript() {
    static const char* const arrows[] = {"Right", "Down", "Left", "Up"};
    static const char* const letters[] = {"D", "S", "A", "W"};
    std::string s = "3000 mouse 160 100\n3500 click left\n4000 tap Return\n";
    s += Wander(6000, 16000);
    s += Spiral(16500, arrows);
    s += Wander(20000, 30000);
    s += "22000 tap F1\n23000 tap F11\n24000 tap F12\n25000 tap Pause\n26000 tap Space\n";
    s += Spiral(30500, letters);
    s += "35000 tap Escape\n39000 tap Space\n41000 close\n";
    s += GameShots;
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) lines.emplace_back(std::stoi(line), line);
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string sorted;
    for (const auto& line : lines) sorted += line.second + "\n";
    return menupath::ToNewGame() + menupath::Later(sorted, GameFrom);
}

struct Outcome {
    int status = -1;  // -1: ended by a signal
    std::string out, err;
};

class ReplayEndToEnd : public test::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        recorded = base / "recorded";
        player = base / "player";
        replay = base / "game.zrp";
        for (const fs::path* d : {&recorded, &player}) fs::create_directories(*d);
    }

    // The program in `dir` with these arguments after its name, started; `asNobody` makes it the
    // user "nobody" first (the superuser only).
    pid_t Spawn(const fs::path& dir, const std::vector<std::string>& args, bool asNobody = false) {
        const std::string out = (base / "stdout.txt").string(), err = (base / "stderr.txt").string();
        pid_t child = fork();
        if (child == 0) {
            if (chdir(dir.c_str()) != 0) _exit(120);
            if (!temporary.empty()) setenv("TMPDIR", temporary.c_str(), 1);
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            if (asNobody && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(122);
            std::vector<char*> argv{const_cast<char*>(Game.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(Game.c_str(), argv.data());
            _exit(121);
        }
        return child;
    }
    Outcome Finish(pid_t child) {
        int status = 0;
        waitpid(child, &status, 0);
        Outcome run;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadBytes((base / "stdout.txt").string());
        run.err = ReadBytes((base / "stderr.txt").string());
        return run;
    }
    // The program in `dir` with these arguments after its name, to its end.
    Outcome Start(const fs::path& dir, const std::vector<std::string>& args, bool asNobody = false) {
        if (asNobody) return Finish(Spawn(dir, args, true));
        test::ProgramStart start;
        start.directory = dir.string();
        if (!temporary.empty()) start.environment.push_back({"TMPDIR", temporary});
        const test::ProgramRun played = test::RunProgram(Game, args, start);
        Outcome run;
        run.status = played.status;
        run.out = played.out;
        run.err = played.err;
        return run;
    }

    static std::map<std::string, std::string> Tree(const fs::path& root) { return test::FileTree(root.string()); }

    static constexpr uid_t Nobody = 65534;

    // The scripted game recorded in `recorded`, beside a high-score table of the players' own.
    void RecordGame() {
        WriteBytes((recorded / "zulan.hi").string(), OldTable());
        WriteBytes((base / "game.txt").string(), GameScript());
        Outcome run = Start(recorded, {"--headless", "--seed", "7", "--mouse", "--script", (base / "game.txt").string(),
                                   "--record", replay.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(fs::exists(replay));
        ASSERT_FALSE(fs::exists(replay.string() + ".part"));
    }

    Outcome Replay(const fs::path& file, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--headless", "--replay", file.string()};
        args.insert(args.end(), more.begin(), more.end());
        return Start(player, args);
    }

    replay::ReplayFile Parse(const fs::path& file) {
        replay::ReplayFile f;
        std::string error;
        EXPECT_TRUE(replay::LoadReplay(file.string(), f, error)) << error;
        return f;
    }

    // A table the results of the game beat, so that they enter it.
    static std::string OldTable() {
        std::string file = "zulnscore";
        for (int i = 0; i < 15; ++i) {
            file += "Old " + std::to_string(10 + i) + "  ";
            for (int b = 0; b < 4; ++b) file.push_back(static_cast<char>(0xFF));  // score -1
            file += std::string("\1\0\2\0\0\0", 6);
        }
        return file;
    }

    fs::path recorded, player, replay;
    std::string temporary;  // the program's TMPDIR, when set
};

TEST_F(ReplayEndToEnd, ARecordedGamePlaysBackWithTheSameFramesAndFilesAndLeavesThePlayersAlone) {
    ASSERT_NO_FATAL_FAILURE(RecordGame());
    const replay::ReplayFile file = Parse(replay);
    ASSERT_TRUE(file.complete);
    int roundEnds = 0;
    for (const auto& b : file.blocks) roundEnds += b.kind == replay::BlockEnd::RoundEnd;
    EXPECT_EQ(roundEnds, 3) << "two crashes and Esc";
    const std::string recordedTable = ReadBytes((recorded / "zulan.hi").string());
    ASSERT_NE(recordedTable, OldTable()) << "the game's results entered the table";

    // The player's own files where the replay is started; the replay's files go elsewhere.
    WriteBytes((player / "zulan.hi").string(), "the player's own table");
    WriteBytes((player / "zulan.cfg").string(), "the player's own settings");
    WriteBytes((base / "shots.txt").string(), Shots);
    const fs::path out = base / "out";
    Outcome run = Replay(replay, {"--replay-dir", out.string(), "--script", (base / "shots.txt").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.out, m, std::regex("all (\\d+) checkpoints matched"))) << run.out;
    EXPECT_EQ(std::stoul(m[1]), file.blocks.size());

    EXPECT_EQ(ReadBytes((out / "zulan.hi").string()), recordedTable) << "the same final high-score table";
    EXPECT_EQ(ReadBytes((out / "zulan.cfg").string()), ReadBytes((recorded / "zulan.cfg").string()));
    for (const char* name : {"round1.bmp", "round2.bmp", "scores.bmp", "menu.bmp", "Zulancap.bmp"}) {
        SCOPED_TRACE(name);
        const std::string shot = ReadBytes((recorded / name).string());
        EXPECT_EQ(shot.size(), 1078u + 64000u);
        EXPECT_TRUE(ReadBytes((out / name).string()) == shot) << "the same frame";
    }
    EXPECT_EQ(ReadBytes((player / "zulan.hi").string()), "the player's own table");
    EXPECT_EQ(ReadBytes((player / "zulan.cfg").string()), "the player's own settings");
    EXPECT_EQ(std::distance(fs::directory_iterator(player), fs::directory_iterator()), 2) << "nothing new there";

    // Without a directory of its own the replay's files go nowhere: its scratch directory is gone.
    temporary = (base / "tmp").string();
    fs::create_directories(temporary);
    run = Replay(replay);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_empty(temporary));
    EXPECT_EQ(std::distance(fs::directory_iterator(player), fs::directory_iterator()), 2);
    EXPECT_EQ(ReadBytes((player / "zulan.hi").string()), "the player's own table");
}

TEST_F(ReplayEndToEnd, AChangedByteStopsThePlaybackInTheBlockItChanged) {
    ASSERT_NO_FATAL_FAILURE(RecordGame());
    const replay::ReplayFile file = Parse(replay);
    // A few seconds of the second round, well inside the recording.
    size_t k = 0;
    for (size_t i = file.blocks.size() / 2; i < file.blocks.size(); ++i) {
        if (file.blocks[i].kind == replay::BlockEnd::Periodic && file.blocks[i].dataSize >= 32) {
            k = i;
            break;
        }
    }
    ASSERT_GT(k, 2u);
    const replay::BlockInfo& b = file.blocks[k];
    const std::string before = std::to_string(b.firstFrame), end = std::to_string(b.firstFrame + b.frames);

    struct Case {
        const char* what;
        size_t at;
        std::regex says;
    };
    const std::vector<Case> cases = {
        // A changed answer of the machine: the game takes another way somewhere in the block.
        {"in the coded answers", b.dataOffset + b.dataSize / 2,
         std::regex("differs from the recording (in|at|after) frame (\\d+) .*; the last checkpoint that matched "
                    "was at frame " + before + "\n$")},
        // A changed checkpoint: the run is the same, its end does not match.
        {"in the checkpoint", b.dataOffset + b.dataSize,
         std::regex("differs from the recording at frame " + end + " .*: the game's state differs; the last "
                    "checkpoint that matched was at frame " + before + "\n$")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes(file.bytes.begin(), file.bytes.end());
        bytes[c.at] = static_cast<char>(bytes[c.at] ^ 0x5A);
        const fs::path changed = base / "changed.zrp";
        WriteBytes(changed.string(), bytes);
        Outcome run = Replay(changed);
        EXPECT_EQ(run.status, 1);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(run.err, m, c.says)) << run.err;
        if (m.size() > 2 && m[2].matched) {
            uint64_t frame = std::stoull(m[2]);
            EXPECT_GT(frame, b.firstFrame);
            EXPECT_LE(frame, b.firstFrame + b.frames + 1);
        }
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(ReplayEndToEnd, AFileThatIsNoWholeReplayGetsOneLineAndStatusOne) {
    ASSERT_NO_FATAL_FAILURE(RecordGame());
    const replay::ReplayFile file = Parse(replay);
    const std::string good(file.bytes.begin(), file.bytes.end());
    const size_t headerSize = file.blocks.front().dataOffset - 3;  // kind, frames and size of a first block
    auto rewritten = [&](auto change) {
        replay::ReplayHeader h = file.header;
        change(h);
        std::vector<uint8_t> header = replay::HeaderBytes(h);
        return std::string(header.begin(), header.end()) + good.substr(replay::HeaderBytes(file.header).size());
    };
    std::mt19937 random(11);
    std::string noise(5000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string noisyBlocks = good.substr(0, headerSize) + noise;

    struct Case {
        const char* what;
        std::string bytes;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"empty", "", "not a Zulan replay"},
        {"another magic", "ZULNRPLZ" + good.substr(8), "not a Zulan replay"},
        {"garbage", noise, "not a Zulan replay"},
        {"another format", good.substr(0, 8) + '\x07' + good.substr(9), "a replay of format 7"},
        {"a format-1 file of an older Zulan", good.substr(0, 8) + '\x01' + good.substr(9),
         "a replay of format 1, recorded by an older Zulan; this Zulan plays only format 2"},
        {"another program", rewritten([](replay::ReplayHeader& h) { h.program = "0.1"; }),
         std::string("was recorded by Zulan v0.1; this is v") + VersionText},
        {"a version with a newline and an escape sequence",
         rewritten([](replay::ReplayHeader& h) { h.program = "0.1\n\x1b[2J"; }),
         std::string("was recorded by Zulan v0.1\\x0a\\x1b[2J; this is v") + VersionText},
        {"another archive", rewritten([](replay::ReplayHeader& h) { ++h.archiveDigest; }),
         "was recorded with another zulan.dat"},
        {"cut inside the header", good.substr(0, 30), "cut short inside its header"},
        {"garbage after the header", noisyBlocks, "damaged"},
        {"cut in the middle", good.substr(0, good.size() / 2), "cut short: the recording stops after frame "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path bad = base / "bad.zrp";
        WriteBytes(bad.string(), c.bytes);
        Outcome run = Replay(bad);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind("zulan: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    Outcome missing = Replay(base / "no such file.zrp");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot be read"), std::string::npos) << missing.err;
}

TEST_F(ReplayEndToEnd, TimedemoPlaysTheWholeRecordingAndGivesItsFigures) {
    ASSERT_NO_FATAL_FAILURE(RecordGame());
    const replay::ReplayFile file = Parse(replay);
    uint64_t frames = file.blocks.back().firstFrame + file.blocks.back().frames;
    Outcome run = Replay(replay, {"--timedemo"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.out, m,
                                  std::regex("timedemo: (\\d+) frames in [0-9.]+ s of wall time: \\d+ frames per "
                                             "second; the recording ran ([0-9.]+) s")))
        << run.out;
    EXPECT_EQ(std::stoull(m[1]), frames);
    EXPECT_NEAR(std::stod(m[2]), 41.0 + GameFrom / 1000.0, 1.0) << "the script closes the window at its end";
}

TEST_F(ReplayEndToEnd, ARecordingThatCannotBeWrittenStopsBeforeTheGame) {
    Outcome run = Start(recorded, {"--headless", "--record", (base / "no such directory" / "game.zrp").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zulan: cannot record: could not save " + (base / "no such directory" / "game.zrp").string() +
                           " (creating the temporary file: No such file or directory)\n");
    EXPECT_EQ(run.out, "") << "the game did not start";
}

// A link someone else planted at the name of a temporary file (a recording's FILE.part, a shot's
// FILE.tmp) leads nowhere: the file it points to stays as it was. Shown across users: the links are
// made by "nobody" in a folder open to everyone, and the superuser records there.
TEST_F(ReplayEndToEnd, ALinkPlantedAtATemporaryNameByAnotherUserLeadsNowhere) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the superuser, to have another user plant the links";
    const fs::path shared = base / "shared", victim = base / "victim";
    fs::create_directories(shared);
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);  // open to everyone, without the sticky bit
    WriteBytes(victim.string(), "the superuser's own file");
    const pid_t planter = fork();
    if (planter == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(1);
        for (const char* name : {"game.zrp.part", "shot.bmp.tmp"})
            if (symlink(victim.c_str(), (shared / name).c_str()) != 0) _exit(2);
        _exit(0);
    }
    int planted = 0;
    ASSERT_EQ(waitpid(planter, &planted, 0), planter);
    ASSERT_TRUE(WIFEXITED(planted) && WEXITSTATUS(planted) == 0) << planted;

    WriteBytes((base / "shot.txt").string(), "1000 shot shot.bmp\n2000 close\n");
    Outcome run = Start(shared, {"--headless", "--script", (base / "shot.txt").string(), "--record", "game.zrp"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(victim.string()), "the superuser's own file");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shared / "game.zrp")));
    Parse(shared / "game.zrp");
    EXPECT_FALSE(fs::exists(fs::symlink_status(shared / "game.zrp.part"))) << "the planted link went with the recording";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shared / "shot.bmp")));
    EXPECT_EQ(ReadBytes((shared / "shot.bmp").string()).substr(0, 2), "BM");
}

// A FILE for --record that is there and no regular file is refused with one line before the game
// starts, and stays what it was: a directory keeps what it holds (and no FILE.part is left beside
// it), a FIFO, a link to a device, and a device node itself (made by the superuser) stay devices.
TEST_F(ReplayEndToEnd, ARecordingTargetThatIsNoRegularFileIsRefusedBeforeTheGame) {
    const fs::path targets = base / "targets";
    fs::create_directories(targets / "a directory");
    WriteBytes((targets / "a directory" / "kept.txt").string(), "kept");
    ASSERT_EQ(mkfifo((targets / "a fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/null", targets / "a link to a device");
    struct Case {
        std::string name;
        const char* why;
    };
    std::vector<Case> cases = {{"a directory", "it is a directory"},
                               {"a fifo", "it is not a regular file"},
                               {"a link to a device", "it is not a regular file"}};
    if (geteuid() == 0) {
        ASSERT_EQ(mknod((targets / "a device").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);  // like /dev/full
        cases.push_back({"a device", "it is not a regular file"});
    }
    const auto before = Tree(targets);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = (targets / c.name).string();
        Outcome run = Start(recorded, {"--headless", "--record", target});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "zulan: cannot record to " + target + ": " + c.why + "\n");
        EXPECT_EQ(run.out, "") << "the game did not start";
        EXPECT_EQ(Tree(targets), before);
    }
    if (geteuid() == 0) {
        struct stat device {};
        ASSERT_EQ(stat((targets / "a device").c_str(), &device), 0);
        EXPECT_TRUE(S_ISCHR(device.st_mode));
    }
}

// A recording to a name that is a link writes the file the link points to, with that file's
// permissions, and the link stays, as every save does.
TEST_F(ReplayEndToEnd, ARecordingThroughALinkWritesWhereTheLinkPoints) {
    const fs::path elsewhere = base / "elsewhere";
    fs::create_directories(elsewhere);
    WriteBytes((elsewhere / "real.zrp").string(), "an old recording");
    ASSERT_EQ(chmod((elsewhere / "real.zrp").c_str(), 0640), 0);
    fs::create_symlink(elsewhere / "real.zrp", replay);
    WriteBytes((base / "close.txt").string(), "2000 close\n");
    Outcome run = Start(recorded, {"--headless", "--script", (base / "close.txt").string(), "--record", replay.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(replay));
    Parse(elsewhere / "real.zrp");
    struct stat info {};
    ASSERT_EQ(stat((elsewhere / "real.zrp").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Tree(elsewhere).size(), 1u) << "no temporary file is left";
}

// A disk that is full when the recording starts, or fills during the game: the line comes when it
// happens, the run ends with status 1, and no recording or part of one is left.
TEST_F(ReplayEndToEnd, ARecordingOnADiskThatFillsSaysSoWhenItHappensAndLeavesNothing) {
    // The scripted game without its shots, which the full disk would refuse too.
    std::string game;
    std::istringstream lines(GameScript());
    for (std::string line; std::getline(lines, line);)
        if (line.find(" shot ") == std::string::npos && line.find(" F12") == std::string::npos) game += line + "\n";
    WriteBytes((base / "game.txt").string(), game);
    const std::string script = (base / "game.txt").string(), target = replay.string();
    struct Case {
        const char* what;
        rlim_t bytes;
        std::string said;
    };
    const Case cases[] = {
        {"full from the start", 20,
         "zulan: cannot record: could not save " + target + " (writing: File too large)\n"},
        {"filling during the game", 2000,
         "zulan: the recording stops here: could not save " + target + " (writing: File too large)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string said;
        const int status = test::RunInChild(
            [&] {
                if (chdir(recorded.c_str()) != 0) return 120;
                dup2(open("/dev/null", O_WRONLY), 1);
                const char* argv[] = {Game.c_str(), "--headless", "--seed", "7",           "--script",
                                      script.c_str(), "--record", target.c_str(), nullptr};
                execv(Game.c_str(), const_cast<char**>(argv));
                return 121;
            },
            said, c.bytes);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(said, c.said);
        EXPECT_FALSE(fs::exists(replay));
        EXPECT_FALSE(fs::exists(target + ".part"));
    }
}

// Game words longer than a replay's header holds are refused before the game starts, rather than
// written into a recording that every replay then refuses as damaged.
TEST_F(ReplayEndToEnd, GameWordsOverTheReadersLimitAreRefusedBeforeTheGame) {
    const std::string words(5000, 'w');
    Outcome run = Start(recorded, {"--headless", "--record", replay.string(), words});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zulan: cannot record to " + replay.string() +
                           ": the game's words on the command line are 5000 bytes; a replay holds at most 4096\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(replay));
    EXPECT_FALSE(fs::exists(replay.string() + ".part"));
}

// Every signal that ends a replay from outside takes its scratch directory with it, and the program
// still ends by that signal. The replay is held (stopped) once its scratch directory is there, so
// the signal comes while it plays.
TEST_F(ReplayEndToEnd, ASignalThatEndsAReplayTakesItsScratchDirectoryWithIt) {
    ASSERT_NO_FATAL_FAILURE(RecordGame());
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        temporary = (base / ("tmp-" + std::to_string(signal))).string();
        fs::create_directories(temporary);
        const pid_t child = Spawn(player, {"--headless", "--replay", replay.string()});
        for (;;) {
            ASSERT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "the replay ended before its scratch directory was seen";
            bool ready = false;
            for (const auto& e : fs::directory_iterator(temporary)) ready = ready || fs::exists(e.path() / "zulan.hi");
            if (ready) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(kill(child, SIGSTOP), 0);
        ASSERT_EQ(kill(child, signal), 0);
        ASSERT_EQ(kill(child, SIGCONT), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(fs::is_empty(temporary)) << testing::PrintToString(Tree(temporary));
    }
}

// A TMPDIR that does not exist puts the scratch directory under /tmp, never into the player's
// folder: the folder is looked at all through the replay.
TEST_F(ReplayEndToEnd, AMissingTemporaryDirectoryNeverPutsTheScratchIntoThePlayersFolder) {
    ASSERT_NO_FATAL_FAILURE(RecordGame());
    temporary = (base / "no such directory").string();
    const pid_t child = Spawn(player, {"--headless", "--replay", replay.string()});
    std::set<std::string> seen;
    while (waitpid(child, nullptr, WNOHANG) == 0) {
        for (const auto& e : fs::directory_iterator(player)) seen.insert(e.path().filename().string());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(seen.empty()) << testing::PrintToString(seen);
    EXPECT_TRUE(fs::is_empty(player));
}

// A --replay-dir that cannot be made says why (here: no permission), not that it must be new or empty.
TEST_F(ReplayEndToEnd, AReplayDirectoryThatCannotBeMadeSaysWhy) {
    ASSERT_NO_FATAL_FAILURE(RecordGame());
    const fs::path locked = base / "locked";
    fs::create_directories(locked);
    const bool root = geteuid() == 0;
    ASSERT_EQ(chmod(locked.c_str(), root ? 0755 : 0555), 0);  // the superuser's, or read-only to its owner
    ASSERT_EQ(chmod(player.c_str(), 0777), 0);
    Outcome run = Start(player, {"--headless", "--replay", replay.string(), "--replay-dir", (locked / "out").string()},
                        root);
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zulan: --replay-dir " + (locked / "out").string() + ": Permission denied\n");
}

}  // namespace
}  // namespace zulan
