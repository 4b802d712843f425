// The computer players in the real program, headless: a game of two people is the game it always
// was, frame for frame; a game of two computers is recorded and plays back exactly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/menu_path.h"
#include "support/program_run.h"
#include "support/program_test.h"

namespace zulan {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

const std::string Game = test::GameProgram();

uint64_t Fnv(const std::string& bytes) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (char c : bytes) {
        h ^= static_cast<uint8_t>(c);
        h *= 0x100000001B3ull;
    }
    return h;
}

// The shot with the two "Player:" rows blanked: everything the new-game screen showed before.
std::string WithoutPlayerRows(std::string shot) {
    constexpr size_t PixelsAt = 1078;
    for (int x1 : {20, 180})
        for (int y = 70; y <= 78; ++y)
            for (int x = x1; x <= x1 + (x1 == 20 ? 130 : 100); ++x)
                if (shot.size() >= PixelsAt + 64000) shot[PixelsAt + static_cast<size_t>(199 - y) * 320 + static_cast<size_t>(x)] = 0;
    return shot;
}

class ComputerEndToEnd : public test::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        run = base / "run";
        fs::create_directories(run);
    }

    // The program in `dir` with these words; its exit status, or -1 for a crash.
    int Start(const fs::path& dir, const std::vector<std::string>& words) {
        const std::string out = (base / "stdout.txt").string(), err = (base / "stderr.txt").string();
        std::vector<char*> argv{const_cast<char*>(Game.c_str())};
        for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        pid_t child = fork();
        if (child == 0) {
            if (chdir(dir.c_str()) != 0) _exit(120);
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            execv(Game.c_str(), argv.data());
            _exit(121);
        }
        int status = 0;
        waitpid(child, &status, 0);
        output = ReadBytes(out);
        errors = ReadBytes(err);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Script(const std::string& lines) {
        const std::string path = (base / "script.txt").string();
        WriteBytes(path, lines);
        return path;
    }

    fs::path run;
    std::string output, errors;
};

// Two people, a fixed seed and a fixed script: the same pictures and files as the game made before
// it had computer players (the digests were taken from that build, commit 603cb0b), but for the
// "Player:" rows of the new-game screen, which now say who plays. A change that alters these
// pictures on purpose (the data's pictures, the arena's drawing) takes the digests anew from a run
// of this script; one that does so by accident is what this test is for.
TEST_F(ComputerEndToEnd, TwoPeoplePlayAsBefore) {
    const std::string script = Script(menupath::ToNewGame() + R"(6800 shot setup.bmp
7000 tap Return
8000 shot ready.bmp
9500 tap Up
9700 tap W
10500 shot a.bmp
11000 tap Left
11500 tap A
12500 shot b.bmp
13000 tap Down
14000 tap D
15000 shot c.bmp
17000 tap Right
18000 tap S
20000 shot d.bmp
30000 shot e.bmp
31000 tap Escape
33000 shot scores.bmp
)");
    ASSERT_EQ(Start(run, {"--headless", "--seed", "4242", "--script", script, "--max-ms", "36000"}), 0) << errors;
    struct Expected {
        const char* file;
        uint64_t digest;
    } files[] = {
        {"ready.bmp", 0x7c53b3041a393393ull}, {"a.bmp", 0xf550b56acfb095d4ull},      {"b.bmp", 0x71f8473b2dbcc06dull},
        {"c.bmp", 0x36a72d9bc0ee3cddull},     {"d.bmp", 0x67139490643d6a17ull},      {"e.bmp", 0x0ddb408858f263fbull},
        {"scores.bmp", 0x320ac3202ce820bcull}, {"zulan.cfg", 0x64267e7ca1323ed9ull}, {"zulan.hi", 0xe7c433fa7d871a01ull},
    };
    for (const Expected& e : files)
        EXPECT_EQ(Fnv(ReadBytes((run / e.file).string())), e.digest) << e.file;
    EXPECT_EQ(fs::file_size(run / "zulan.cfg"), 69u);
    EXPECT_EQ(Fnv(WithoutPlayerRows(ReadBytes((run / "setup.bmp").string()))), 0xa8db399200cb083full);
}

// Hard against Hard, recorded headless from start-up through a minute of play: the playback meets
// every checkpoint, and the configuration is the game's 69 bytes as always.
TEST_F(ComputerEndToEnd, HardAgainstHardPlaysBack) {
    const std::string script = Script(menupath::ToNewGame() + "7000 tap Return\n70000 shot end.bmp\n");
    const std::string replay = (base / "hard.zrp").string();
    ASSERT_EQ(Start(run, {"--headless", "--seed", "77", "--computer", "1=hard", "--computer", "2=hard", "--script",
                          script, "--max-ms", "72000", "--record", replay}),
              0)
        << errors;
    EXPECT_EQ(fs::file_size(run / "zulan.cfg"), 69u);
    // The computers steered to the food: each worm has grown well past the three cells of a worm
    // nobody steers (which goes straight on and seldom meets any), as the arena of the last shot
    // shows in its shades.
    const std::string end = ReadBytes((run / "end.bmp").string());
    ASSERT_EQ(end.size(), 65078u);
    for (int worm = 0; worm < 2; ++worm) {
        int shaded = 0;
        for (size_t i = 1078; i < 1078 + 320 * 185; ++i) {
            const auto c = static_cast<uint8_t>(end[i]);
            shaded += c >= 150 + 9 * worm && c <= 157 + 9 * worm;
        }
        EXPECT_GE(shaded, 250) << "worm " << worm;
    }

    const fs::path again = base / "again";
    fs::create_directories(again);
    ASSERT_EQ(Start(again, {"--headless", "--replay", replay}), 0) << errors;
    // A checkpoint every two seconds of play, and at the end of each round and of the program.
    const size_t all = output.find("all ");
    ASSERT_NE(all, std::string::npos) << output;
    EXPECT_GE(std::stoi(output.substr(all + 4)), 30) << output;
    EXPECT_NE(output.find("checkpoints matched"), std::string::npos) << output;
}

}  // namespace
}  // namespace zulan
