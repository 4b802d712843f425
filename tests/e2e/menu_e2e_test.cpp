// The screens around the game in the real program, headless, with a fixed seed: start-up, the
// intro, the menu, the high scores and the help page from it, the intro switched off, a new up key
// for the first player, the language switched to Svenska, a game steered with the new key, and
// the quit item. The shots are checked at chosen pixels and text regions; the configuration the
// program leaves must hold the three changes.
//
// The same script then runs in process up to chosen moments (the window is closed there), to see
// which way the first worm heads after each key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "data/data_files.h"
#include "gfx/font.h"
#include "gfx/pcx.h"
#include "files/archive.h"
#include "support/headless_machine.h"
#include "shell/configuration.h"
#include "shell/main_menu.h"
#include "shell/shell_files.h"
#include "support/menu_path.h"
#include "support/program_run.h"
#include "support/screen_shot.h"
#include "support/test_machine.h"
#include "shell/zulan.h"

namespace zulan {
namespace {

using test::ScreenShot;

constexpr uint32_t Seed = 5;

// The player's way, in milliseconds of virtual time. Each key is a tap of 50 ms; the menu shows a
// frame every 14 ms, so every tap is one press for it.
const std::string Way = menupath::Later(R"(# the intro: a word condensing, then a key, and the squeeze
0 shot intro_word.bmp
400 down Left Shift
700 up Left Shift
2000 shot intro_squeeze.bmp
# the main menu, once the wipe is gone: Play, Settings, High scores, Help, Quit
3500 shot menu.bmp
3600 tap Right
3800 tap Right
4000 tap Return
5000 shot scores.bmp
5200 tap Space
5600 tap Right
5800 tap Return
6500 shot help.bmp
6700 tap Escape
# Settings > General > Intro: off
7000 tap Left
7200 tap Left
7400 tap Return
7600 tap Right
7800 tap Right
8000 tap Return
8200 tap Right
8400 tap Return
8600 shot options.bmp
# back to Settings, then Controls > Player 1 keys > Up: U
8800 tap Escape
9000 tap Return
9200 tap Return
9400 tap Return
9600 tap U
9800 shot keys.bmp
# back to Settings, then General > Language: Svenska
10000 tap Escape
10200 tap Escape
10400 tap Right
10600 tap Right
10800 tap Return
11000 tap Return
11200 shot svenska.bmp
# to the main menu ("Huvudmeny") and a game
11400 tap Escape
11600 tap Escape
11800 shot huvudmeny.bmp
12000 tap Return
13000 tap Return
# the round runs from about 14.9 s: across the arena, the old up key, the new one
15500 tap Right
15900 tap Up
16300 tap U
16500 shot round.bmp
17000 tap Escape
18500 shot results.bmp
19000 tap Space
# back in the menu: the fifth item quits
20000 tap Right
20200 tap Right
20400 tap Right
20600 tap Right
20700 shot quit.bmp
20800 tap Return
)",
                                        menupath::IntroKeyMs - 400);
constexpr uint64_t At(uint64_t ms) { return ms + menupath::IntroKeyMs - 400; }

class MenuEndToEnd : public ::testing::Test {
protected:
    MenuEndToEnd() { std::filesystem::copy_file(datatest::ArchivePath(), dir.File("zulan.dat")); }

    // The script in process from the start up to `closeAt`, where the window is closed.
    std::unique_ptr<Zulan> PlayUntil(uint64_t closeAt) {
        std::filesystem::remove(dir.File("zulan.cfg"));
        std::filesystem::remove(dir.File("zulan.hi"));
        HeadlessPcOptions options;
        std::string cut;
        std::istringstream in(Way);
        for (std::string line; std::getline(in, line);) {
            const bool event = !line.empty() && line[0] != '#';
            if (event && std::stoull(line) < closeAt && line.find(" shot ") == std::string::npos) cut += line + "\n";
        }
        cut += std::to_string(closeAt) + " close\n";
        std::string error;
        EXPECT_TRUE(ParseScript(cut, options.script, error)) << error;
        options.textEcho = nullptr;
        machine = std::make_unique<HeadlessMachine>(std::move(options));
        auto z = MakeZulan(*machine);
        z->platform.random.Seed(Seed);
        try {
            Main(*z);
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.status, ExitNormal);
        }
        return z;
    }

    // Of the pixels of `text` drawn as the game draws it, those the shot does not show.
    int Missing(const ScreenShot& shot, std::string_view text, int16_t x, int16_t y, uint8_t colour, uint8_t style) {
        ScreenPage page{};
        DrawText(ClipRect{}, font, page.data(), text, x, y, colour, style);
        int lit = 0, bad = 0;
        for (int p = 0; p < PictureBytes; ++p)
            if (page[p] != 0) {
                ++lit;
                bad += shot.At(p % 320, p / 320) != page[p];
            }
        EXPECT_GT(lit, 0) << text;
        return bad;
    }

    test::ScratchWorkingDir dir;
    std::unique_ptr<HeadlessMachine> machine;
    TestMachine files;  // for reading the archive's members as the game does
    InstalledFont font;
};

TEST_F(MenuEndToEnd, EveryScreenAroundTheGameAndTheConfigurationLeftBehind) {
    // The program itself, in a directory of its own.
    const std::string run = dir.File("run");
    std::filesystem::create_directory(run);
    test::WriteBytes(dir.File("way.script"), Way);
    test::ProgramStart start;
    start.directory = run;
    const test::ProgramRun played = test::RunProgram(
        test::GameProgram(), {"--headless", "--seed", std::to_string(Seed), "--script", "../way.script"}, start);
    ASSERT_EQ(played.status, 0) << played.Log();
    auto shot = [&](const char* name) {
        ScreenShot s(run + "/" + name + ".bmp");
        EXPECT_TRUE(s.Valid()) << name;
        return s;
    };
    // The font the texts are drawn in (both languages name the same one).
    std::string fontData;
    ASSERT_EQ(LoadFont(CurrentDirectory(), files, font, fontData, std::string("zulan.fnt") + ArchiveSuffix), 0);
    const uint8_t plain = TextStyle::Shaded, bold = TextStyle::Shaded | TextStyle::Bold;

    // The intro: the first word glows in the band alone, in the white of its palette's top; then
    // the band is squeezed while the wipe's lines (182 and 183) spread over the whole screen.
    const ScreenShot word = shot("intro_word");
    EXPECT_GT(word.Lit(80, 159), 1000);
    EXPECT_EQ(word.Lit(0, 79) + word.Lit(160, 199), 0);
    EXPECT_EQ(word.Rgb(240), (std::array<int, 3>{252, 252, 252}));
    const ScreenShot squeeze = shot("intro_squeeze");
    EXPECT_GT(squeeze.Count(0, 0, 319, 79, 182, 183), 2000);
    EXPECT_GT(squeeze.Count(0, 120, 319, 199, 182, 183), 2000);

    // The menu: its title, the fan with "Play" highlighted, the stars and the credit line.
    const ScreenShot menu = shot("menu");
    EXPECT_EQ(Missing(menu, "Main menu", CentreText, 30, 201, plain), 0);
    EXPECT_EQ(Missing(menu, "P", 82, FanRow, 219, plain), 0);
    EXPECT_EQ(Missing(menu, "S", 114, FanRow, 182, plain), 0);
    EXPECT_EQ(Missing(menu, "Q", 210, FanRow, 182, plain), 0);
    EXPECT_EQ(Missing(menu, std::string(MenuCreditLine) + "0.42", 220, 192, 238, plain), 0);
    EXPECT_GT(menu.Count(0, 0, 319, 140, 184, 191), 40) << "stars";
    EXPECT_EQ(menu.Count(0, 0, 319, 199, 182, 183) - menu.Count(60, 100, 260, 199, 182, 183), 0)
        << "no wipe left, only the fan's letters";

    const ScreenShot scores = shot("scores");
    EXPECT_EQ(Missing(scores, "High Scores", CentreText, 10, 210, bold), 0);
    EXPECT_GT(scores.Count(0, 150, 319, 199, 1, 177), 5000) << "the fire";

    // The help page, in its own palette.
    const ScreenShot help = shot("help");
    Palette helpPalette{};
    ScreenPage scratch{};
    ASSERT_EQ(LoadPcx(CurrentDirectory(), files, std::string("help0.pcx") + ArchiveSuffix, scratch.data(), 0, helpPalette,
                      LoadFlags::Block | LoadFlags::ReturnPalette),
              0);
    for (int e : {1, 20, 40, 182, 219}) {
        const int r = helpPalette[3 * e], g = helpPalette[3 * e + 1], b = helpPalette[3 * e + 2];
        EXPECT_EQ(help.Rgb(e), (std::array<int, 3>{4 * r, 4 * g, 4 * b})) << e;  // shots keep the 6-bit values, times 4
    }

    const ScreenShot options = shot("options");
    EXPECT_EQ(Missing(options, "General", CentreText, 30, 201, plain), 0);
    EXPECT_EQ(Missing(options, "English", 20, 164, 238, plain), 0);
    EXPECT_EQ(Missing(options, "Off", 20, 178, 238, plain), 0) << "the intro is off";
    const ScreenShot keys = shot("keys");
    EXPECT_EQ(Missing(keys, "Player 1 keys", CentreText, 30, 201, plain), 0);
    EXPECT_EQ(Missing(keys, "U", 14, 164, 238, bold), 0) << "the new up key in the first box";
    EXPECT_EQ(Missing(keys, "Left", 14, 178, 238, bold), 0);
    const ScreenShot svenska = shot("svenska");
    EXPECT_EQ(Missing(svenska, "Allm\x84nt", CentreText, 30, 201, plain), 0);
    EXPECT_EQ(Missing(svenska, "Svenska", 20, 164, 238, plain), 0);
    EXPECT_EQ(Missing(svenska, "Av", 20, 178, 238, plain), 0);
    const ScreenShot huvudmeny = shot("huvudmeny");
    EXPECT_EQ(Missing(huvudmeny, "Huvudmeny", CentreText, 30, 201, plain), 0);
    EXPECT_EQ(Missing(huvudmeny, "S", 82, FanRow, 219, plain), 0) << "\"Spela\" highlighted";
    const ScreenShot quit = shot("quit");
    EXPECT_EQ(Missing(quit, "A", 210, FanRow, 219, plain), 0) << "\"Avsluta\" highlighted";

    // What the program leaves: the intro off, Svenska, U as the first player's up key.
    const std::string cfg = test::ReadBytes(run + "/" + ConfigFileName);
    ASSERT_EQ(cfg.size(), 69u);
    auto word16 = [&](size_t at) { return static_cast<uint8_t>(cfg[at]) | (static_cast<uint8_t>(cfg[at + 1]) << 8); };
    EXPECT_EQ(word16(21), 2) << "options: the ripple kept, the intro off";
    EXPECT_EQ(word16(23), 1) << "language";
    EXPECT_EQ(word16(25), 22) << "the first player's up key";
    EXPECT_EQ(word16(27), 75) << "the other keys as they were";
    EXPECT_EQ(test::ReadBytes(run + "/zulan.hi").size(), 279u);

    // A closed window ends the program through its shutdown from every screen, the configuration
    // saved (PlayUntil expects the normal exit status).
    const std::pair<uint64_t, const char*> screens[] = {
        {At(300), "the intro's words"}, {At(1500), "the intro's ending"}, {At(3600), "the menu"},
        {At(4500), "the high scores"},  {At(6300), "the help page"},       {At(9500), "a key menu waiting for a key"},
        {At(12500), "the new-game screen"}};
    for (const auto& [closeAt, where] : screens) {
        PlayUntil(closeAt);
        EXPECT_EQ(test::ReadBytes(dir.File(ConfigFileName)).size(), 69u) << where;
    }

    // The round: Right makes the first worm run across; the old up key is no longer its own, the
    // new one turns it up.
    const auto across = PlayUntil(At(15800));
    const int16_t heading = across->game.players[0].direction;
    EXPECT_TRUE(heading == 2 || heading == 6) << heading;
    EXPECT_EQ(across->game.settings.keys[0], 22);
    EXPECT_EQ(PlayUntil(At(16200))->game.players[0].direction, heading) << "the arrow key does nothing now";
    EXPECT_EQ(PlayUntil(At(16450))->game.players[0].direction, 4) << "U turns the worm up";
}

}  // namespace
}  // namespace zulan
