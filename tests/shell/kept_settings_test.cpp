#include "shell/kept_settings.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace zulan {
namespace {

// The file's text, and the settings of a run with these words on its command line.
WindowSettings RunWith(const std::string& text, const std::vector<std::string>& words) {
    SettingsFile file(KeptSettingKeys());
    file.Parse(text, SettingsFileName);
    CommandLineOptions options;
    std::string error;
    EXPECT_TRUE(ParseCommandLine(words, options, error)) << error;
    return WindowSettingsForRun(WindowSettingsOf(file), options);
}

TEST(KeptSettings, TheCommandLineChangesTheKeptSettingsForItsRun) {
    const std::string kept =
        "scale = 2\ninteger-scale = yes\nfullscreen = yes\nfocus-pause = no\npad-player = 2\nrenderer = software\n";
    struct Case {
        std::string text;
        std::vector<std::string> words;
        int scale;
        bool integerScale, fullscreen, focusPause;
        int padPlayer;
        std::string renderer;
    };
    const Case cases[] = {
        {"", {}, 3, false, false, true, 1, "auto"},
        {kept, {}, 2, true, true, false, 2, "software"},
        {kept, {"--scale", "5", "--pad-player", "1", "--renderer", "opengl"}, 5, true, true, false, 1, "opengl"},
        {"", {"--fullscreen", "--integer-scale", "--no-focus-pause"}, 3, true, true, false, 1, "auto"},
        {"scale = 4\n", {"--pad-player", "2"}, 4, false, false, true, 2, "auto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.words.empty() ? "" : c.words[0]));
        const WindowSettings run = RunWith(c.text, c.words);
        EXPECT_EQ(run.scale, c.scale);
        EXPECT_EQ(run.integerScale, c.integerScale);
        EXPECT_EQ(run.fullscreen, c.fullscreen);
        EXPECT_EQ(run.focusPause, c.focusPause);
        EXPECT_EQ(run.padPlayer, c.padPlayer);
        EXPECT_EQ(run.renderer, c.renderer);
    }
}

// A new file holds every key under its comment, as the program would read it back.
TEST(KeptSettings, ANewFileReadsBackAsTheSettingsItWasWrittenWith) {
    SettingsFile file(KeptSettingKeys());
    WindowSettings chosen;
    chosen.scale = 4;
    chosen.fullscreen = true;
    chosen.focusPause = false;
    chosen.padPlayer = 2;
    chosen.renderer = "opengl";
    KeepWindowSettings(file, chosen);
    const std::string text = file.Text(KeptSettingsHeading());
    EXPECT_EQ(text.rfind(std::string(KeptSettingsHeading()), 0), 0u);
    EXPECT_NE(text.find("\n# The window is 320 x 240 pixels times this (1 to 16).\nscale = 4\n"), std::string::npos);

    SettingsFile back(KeptSettingKeys());
    testing::internal::CaptureStderr();
    back.Parse(text, SettingsFileName);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "every line of a new file reads";
    const WindowSettings read = WindowSettingsOf(back);
    EXPECT_EQ(read.scale, 4);
    EXPECT_FALSE(read.integerScale);
    EXPECT_TRUE(read.fullscreen);
    EXPECT_FALSE(read.focusPause);
    EXPECT_EQ(read.padPlayer, 2);
    EXPECT_EQ(read.renderer, "opengl");
}

// Who plays each worm: the file's words, a word it does not know read as a person; keeping a
// choice changes only that worm's line and reads back as it was kept.
TEST(KeptSettings, WhoPlaysEachWorm) {
    struct Case {
        const char* text;
        int8_t first, second;
    } cases[] = {
        {"", 0, 0},
        {"player1 = hard\nplayer2 = easy\n", 3, 1},
        {"player2 = normal\n", 0, 2},
        {"player1 = expert\nplayer2 = Hard\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SettingsFile file(KeptSettingKeys());
        file.Parse(c.text, SettingsFileName);
        const std::array<int8_t, 2> players = KeptPlayers(file);
        EXPECT_EQ(players[0], c.first);
        EXPECT_EQ(players[1], c.second);
    }
    SettingsFile file(KeptSettingKeys());
    file.Parse("# mine\nplayer1 = easy\nscale = 2\n", SettingsFileName);
    KeepPlayers(file, {-1, 3});
    const std::string text = file.Text(KeptSettingsHeading());
    EXPECT_EQ(text.rfind("# mine\nplayer1 = easy\nscale = 2\n", 0), 0u) << text;
    SettingsFile again(KeptSettingKeys());
    again.Parse(text, SettingsFileName);
    EXPECT_EQ(KeptPlayers(again), (std::array<int8_t, 2>{1, 3}));
}

// The command line's worm is for its run: the file keeps it only once the new-game screen's row
// changed it, and a change is kept once.
TEST(KeptSettings, ThePlayersTheRowChangedAreKeptNotTheCommandLines) {
    SettingsFile file(KeptSettingKeys());
    file.Parse("player1 = hard\n", SettingsFileName);
    PlayerChoices players(file, {-1, 1});
    EXPECT_EQ(players.AtStart(), (std::array<int8_t, 2>{3, 1}));
    EXPECT_FALSE(players.Keep(file, {3, 1}));
    EXPECT_EQ(KeptPlayers(file), (std::array<int8_t, 2>{3, 0}));
    EXPECT_TRUE(players.Keep(file, {0, 1}));
    EXPECT_EQ(KeptPlayers(file), (std::array<int8_t, 2>{0, 0}));
    EXPECT_FALSE(players.Keep(file, {0, 1}));
    EXPECT_TRUE(players.Keep(file, {0, 2}));
    EXPECT_EQ(KeptPlayers(file), (std::array<int8_t, 2>{0, 2}));
}

}  // namespace
}  // namespace zulan
