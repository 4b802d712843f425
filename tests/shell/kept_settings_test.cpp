#include "shell/kept_settings.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zulan
