// Whole games in the real program, headless, from start-up: the players set up the game, play
// it to its end, see the high scores, and the files they leave behind hold what they did.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "shell/shell_files.h"
#include "support/menu_path.h"
#include "support/program_test.h"
#include "support/program_run.h"
#include "support/screen_shot.h"

namespace zulan {
namespace {

namespace fs = std::filesystem;
using shelltest::AppendLong;
using shelltest::AppendWord;
using test::ReadBytes;
using test::ScreenShot;
using test::WriteBytes;

const std::string Game = test::GameProgram();

struct Row {
    std::string name;
    int32_t score;
    int16_t kills, deaths;
    uint16_t mark;
};

std::vector<Row> TableRows(const std::string& file) {
    std::vector<Row> rows;
    for (int i = 0; i < 15; ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(file.data()) + 9 + 18 * i;
        Row r;
        r.name.assign(reinterpret_cast<const char*>(p), 8);
        r.score = static_cast<int32_t>(p[8] | (p[9] << 8) | (p[10] << 16) | (static_cast<uint32_t>(p[11]) << 24));
        r.kills = static_cast<int16_t>(p[12] | (p[13] << 8));
        r.deaths = static_cast<int16_t>(p[14] | (p[15] << 8));
        r.mark = static_cast<uint16_t>(p[16] | (p[17] << 8));
        rows.push_back(r);
    }
    return rows;
}

// An old table whose every score is below 0, so that any result of a game enters it.
std::string LowTable() {
    std::string file = "zulnscore";
    for (int i = 0; i < 15; ++i) {
        file += "Old " + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + "  ";
        AppendLong(file, static_cast<uint32_t>(-1 - i));
        AppendWord(file, 1);
        AppendWord(file, 2);
        AppendWord(file, 0);
    }
    return file;
}

class GameEndToEnd : public test::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        run = base / "run";
        fs::create_directories(run);
    }

    // The program in its own directory with the script; its exit status, or -1 for a crash.
    int Play(const std::string& script) {
        WriteBytes((base / "script.txt").string(), script);
        test::ProgramStart start;
        start.directory = run.string();
        const test::ProgramRun played =
            test::RunProgram(Game, {"--headless", "--seed", "5", "--script", (base / "script.txt").string()}, start);
        errors = played.err;
        return played.status;
    }
    ScreenShot ShotOf(const char* name) { return ScreenShot((run / name).string()); }

    // "NEW ->" stands at x = 15 in the shades from colour 183 on, row i's text at y = 10i + 38. The
    // stars share those colours, but only a few of them fall into one row's box.
    int NewMarkPixels(const ScreenShot& s, int row) { return s.Count(15, 10 * row + 38, 55, 10 * row + 45, 183, 191); }

    fs::path run;
    std::string errors;
};

// Both tests' players are menupath::SetUpTwoPlayers. The scripts below are timed from the moment
// the new-game screen is up and go after the way from start-up through the intro and the menu.
std::string FromSetupScreen(const std::string& script) {
    return menupath::ToNewGame() + menupath::Later(script, menupath::SetupScreenMs);
}

// Worm 0 turns clockwise about once a step, so it runs into its own body within a few steps.
std::string Spiral(int fromMs, int taps) {
    static const char* keys[] = {"Right", "Down", "Left", "Up"};
    std::ostringstream s;
    for (int i = 0; i < taps; ++i) s << fromMs + 86 * i << " tap " << keys[i % 4] << "\n";
    return s.str();
}

TEST_F(GameEndToEnd, TwoLivesPlayedOutThenTheHighScores) {
    WriteBytes((run / "zulan.hi").string(), LowTable());
    std::string script = menupath::SetUpTwoPlayers;
    script += "# round 1 runs from about 6.8 s; round 2 from about 9.5 s\n";
    script += Spiral(7000, 12);
    // The last turns end before the high scores open, so no key leaves them early.
    script += Spiral(10000, 7);
    script += "13500 shot scores.bmp\n14000 tap Space\n15000 shot again.bmp\n15500 close\n";
    ASSERT_EQ(Play(FromSetupScreen(script)), 0) << errors;

    // The setup screen as it was left: worm 0 in colour 5 (magenta), worm 1 in colour 10; the
    // brightest shade's blue is one step darker than its red and green.
    const ScreenShot setup = ShotOf("setup.bmp");
    ASSERT_TRUE(setup.Valid());
    EXPECT_EQ(setup.Rgb(150), (std::array<int, 3>{252, 0, 224}));
    EXPECT_EQ(setup.Rgb(159), (std::array<int, 3>{128, 192, 112}));
    EXPECT_EQ(setup.At(10, 30), 150);

    // The table after the game: the two new rows at the top with their marks, the fire below.
    const ScreenShot scores = ShotOf("scores.bmp");
    ASSERT_TRUE(scores.Valid());
    EXPECT_GT(NewMarkPixels(scores, 0), 40);
    EXPECT_GT(NewMarkPixels(scores, 1), 40);
    EXPECT_LT(NewMarkPixels(scores, 2), 15);
    EXPECT_EQ(scores.Rgb(177), (std::array<int, 3>{252, 252, 100}));
    EXPECT_GT(scores.Count(0, 150, 319, 199, 1, 177), 5000) << "the fire burns in the lower half";
    // Left with a key: back in the main menu, its title in the red and green ramps, in the
    // reference palette with the colours the players chose.
    const ScreenShot again = ShotOf("again.bmp");
    ASSERT_TRUE(again.Valid());
    EXPECT_GT(again.Count(120, 30, 200, 37, 201, 208), 40);
    EXPECT_EQ(again.Count(0, 30, 319, 37, 150, 150), 0) << "no setup panel";
    EXPECT_EQ(again.Rgb(150), (std::array<int, 3>{252, 0, 224}));

    const std::string hi = ReadBytes((run / "zulan.hi").string());
    ASSERT_EQ(hi.size(), 279u);
    EXPECT_EQ(hi.substr(0, 9), "zulnscore");
    const auto rows = TableRows(hi);
    EXPECT_EQ(rows[0].name, "Anna    ");
    EXPECT_EQ(rows[0].score, 0);
    EXPECT_EQ(rows[0].deaths, 2);
    EXPECT_EQ(rows[0].mark, 1);
    EXPECT_EQ(rows[1].name, "Bo      ");
    EXPECT_EQ(rows[1].score, 0);
    EXPECT_EQ(rows[1].deaths, 0);
    EXPECT_EQ(rows[1].mark, 2);
    for (int i = 2; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].score, 1 - i) << "the old rows moved down by two";
        EXPECT_EQ(rows[i].mark, 0);
    }

    // The names and colours chosen on the setup screen are in the configuration.
    const std::string cfg = ReadBytes((run / "zulan.cfg").string());
    ASSERT_EQ(cfg.size(), 69u);
    EXPECT_EQ(cfg.substr(49, 8), "Anna    ");
    EXPECT_EQ(cfg[57], 5);
    EXPECT_EQ(cfg.substr(59, 8), "Bo      ");
    EXPECT_EQ(cfg[67], 10);
}

TEST_F(GameEndToEnd, EscInARoundEndsTheGameWithItsResults) {
    WriteBytes((run / "zulan.hi").string(), LowTable());
    const std::string script =
        "0 tap Return\n"
        "# the round runs from about 1.8 s\n"
        "4000 tap Escape\n"
        "6500 shot scores.bmp\n"
        "7000 tap Space\n"
        "7500 close\n";
    ASSERT_EQ(Play(FromSetupScreen(script)), 0) << errors;
    const ScreenShot scores = ShotOf("scores.bmp");
    ASSERT_TRUE(scores.Valid());
    EXPECT_GT(NewMarkPixels(scores, 0), 40);
    EXPECT_GT(NewMarkPixels(scores, 1), 40);
    EXPECT_LT(NewMarkPixels(scores, 2), 15);
    const auto rows = TableRows(ReadBytes((run / "zulan.hi").string()));
    EXPECT_EQ(rows[0].name, "Player 1");
    EXPECT_EQ(rows[0].mark, 1);
    EXPECT_EQ(rows[0].deaths, 0);
    EXPECT_EQ(rows[1].name, "Player 2");
    EXPECT_EQ(rows[1].mark, 2);
    EXPECT_EQ(rows[2].name, "Old 01  ");
}

TEST_F(GameEndToEnd, FirstGameWithoutAFileEntersTheDefaultTable) {
    // No table yet: the game makes the default one; results of 0 do not beat its last row, so
    // only the default rows are saved, and nothing is marked.
    const std::string script = "0 tap Return\n4000 tap Escape\n6500 shot scores.bmp\n7000 tap Space\n7500 close\n";
    ASSERT_EQ(Play(FromSetupScreen(script)), 0) << errors;
    const std::string hi = ReadBytes((run / "zulan.hi").string());
    ASSERT_EQ(hi.size(), 279u);
    const auto rows = TableRows(hi);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].name, "No Name ");
        EXPECT_EQ(rows[i].score, 1400 - 100 * i);
        EXPECT_EQ(rows[i].kills, 70 - 5 * i);
        EXPECT_EQ(rows[i].deaths, 28 - 2 * i);
        EXPECT_EQ(rows[i].mark, 0);
    }
    EXPECT_LT(NewMarkPixels(ShotOf("scores.bmp"), 0), 15);
}

}  // namespace
}  // namespace zulan
