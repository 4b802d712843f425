/*
 * Runs the game's start-up against a simulated machine and checks what it leaves behind: the log,
 * the palette, the image store, the configuration file and the exit status. A test edits the
 * in-memory archive members or prepares the machine, then the fixture writes the archive to disk
 * and calls StartUp or Main, turning the ProgramExit exception into a status. The game object runs
 * on the machine object, so the game has to be destroyed first. Later tests damage the data, close
 * the window or make saving fail, and check how the program ends. The last test uses the archive
 * made by the build and is skipped where there is none.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <regex>

#include "gfx/page.h"
#include "gfx/pcx.h"
#include "files/archive.h"
#include "shell/configuration.h"
#include "shell/main_flow.h"
#include "shell/shutdown.h"
#include "shell/shell_files.h"
#include "shell/start_up.h"
#include "support/test_machine.h"
#include "version.h"
#include "shell/zulan.h"

namespace zulan {
namespace {

using shelltest::GameData;
using test::ReadBytes;

// One palette entry as three levels from 0 to 63, comparable as a whole so that a single EXPECT_EQ
// covers a colour.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Lets a failed comparison print the colour. It has to stand in the namespace of Rgb, where
// GoogleTest's printer looks it up by argument.
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// The machine's clock and its recorded sleeps count nanoseconds, so this is one millisecond.
constexpr uint64_t Ms = 1000000ull;

// GoogleTest builds a new fixture for each test, so changes to data or the machine do not carry
// over from one test to the next.
class StartUpTest : public ::testing::Test {
protected:
    test::ScratchWorkingDir dir;
    GameData data;
    // Declared before z because members are destroyed in reverse order: the game then goes first,
    // even without the explicit Reset.
    std::unique_ptr<TestMachine> machine;
    std::unique_ptr<Zulan> z;

    void Make(const std::string& commandLine = "zulan", bool mouse = false) {
        // Assigning a new machine while an old game still exists would pull the machine from under
        // it, so both are dropped in the right order first.
        Reset();
        machine = std::make_unique<TestMachine>(commandLine, mouse);
        z = MakeZulan(*machine);
    }
    // Start-up, or the program's end when it fails: the exit status, or -1 when it went through.
    int Run(const std::string& commandLine = "zulan", bool mouse = false) {
        // The arguments count only when there is no machine yet. A test can thus call Make, press
        // a key or ask for a quit, and then Run on that same machine; to run again with another
        // command line it must call Reset first.
        if (!machine) Make(commandLine, mouse);
        // Packed at the moment of the run, so edits to data.members made before this call take
        // effect.
        data.WriteArchive("zulan.dat");
        try {
            StartUp(*z);
        } catch (const ProgramExit& e) {
            return e.status;
        }
        return -1;
    }
    // Like Run, but through Main, so what follows start-up and the handling of errors around it
    // are included. Here -1 means that Main returned without throwing ProgramExit.
    int RunMain() {
        if (!machine) Make();
        data.WriteArchive("zulan.dat");
        try {
            Main(*z);
        } catch (const ProgramExit& e) {
            return e.status;
        }
        return -1;
    }
    // The game goes before the machine it runs on.
    void Reset() {
        z.reset();
        machine.reset();
    }
    void TearDown() override { Reset(); }
    Rgb Display(int e) {
        // Filled by reference through the call below; e is cut to a byte, so it must lie in
        // 0..255.
        uint8_t r, g, b;
        machine->GetPaletteEntry(static_cast<uint8_t>(e), r, g, b);
        return {r, g, b};
    }
    // The colour the worm picture gives entry e, brought from 8 bits to the display's 6 by
    // dividing by 4. Entry 192 is (192, 63, 64) in the picture and so (48, 15, 16) here.
    Rgb Worm(int e) {
        return {data.wormPalette8[3 * e] / 4, data.wormPalette8[3 * e + 1] / 4, data.wormPalette8[3 * e + 2] / 4};
    }
    // Drops the first three printed lines, which belong to the title. The min keeps the start
    // inside the list when a run ended with fewer lines than that.
    std::vector<std::string> LogAfterTitle() const {
        const auto& lines = machine->PrintedLines();
        return {lines.begin() + std::min<size_t>(3, lines.size()), lines.end()};
    }
};

TEST_F(StartUpTest, TheLogLineByLine) {
    ASSERT_EQ(Run(), -1);
    std::string bar(80, ' ');
    // The title goes in at column 34 and the credit is then placed at column 56 of the result. A
    // version text of another length therefore changes only the number of blanks, and the line
    // below trims those at the end.
    bar.replace(34, 11, std::string("ZULAN v") + VersionText);
    bar.replace(56, std::string(CreditLine).size(), CreditLine);
    bar.erase(bar.find_last_not_of(' ') + 1);
    EXPECT_EQ(machine->TextRow(0), bar);
    // White on blue across the full 80 columns, blanks included: TextRow compares characters alone
    // and would not notice a bar that stops early.
    for (int c = 0; c < 80; ++c) ASSERT_EQ(machine->Text().Cell(0, c).attribute, 0x1F) << "column " << c;
    EXPECT_EQ(machine->TextRow(1), "");
    EXPECT_EQ(machine->Text().Cell(2, 0).attribute, 0x07);

    auto log = LogAfterTitle();
    // Three lines checked one by one and eleven in the list. The totals expected there stand one
    // above what MakeLanguage writes: 3 information messages are logged as 4, 2 + 1 + 0 + 3 game
    // messages as 7, and 3 + 2 menu words as 6.
    ASSERT_EQ(log.size(), 14u);
    EXPECT_EQ(log[0], "Keyboard handler...");
    EXPECT_EQ(log[1], "Mouse init... No mouse found!  Who needs mouse anyway :)?");
    // The amount of free memory is left open; only the form of the line is fixed.
    EXPECT_TRUE(std::regex_match(log[2], std::regex(R"(XMS\.\.\. [0-9]+ kb available\.)"))) << log[2];
    // clang-format off
    const std::vector<std::string> rest = {
        "Allocated 768 kb of XMS",   "Lenz table...",         "Init language file:",
        "     Using language: English", "     Using font: test.fnt", "     Info msgs: 4 total.",
        "     Game msgs: 7 total.",  "     Menu text: 6 total.", "Loading GFX:",
        "     Stuff...Wormz...",     "Switching to mode 13h...",
    };
    // clang-format on
    EXPECT_EQ(std::vector<std::string>(log.begin() + 3, log.end()), rest);
    EXPECT_EQ(machine->VideoMode(), GraphicsMode);
}

TEST_F(StartUpTest, ThePaletteAfterStartUp) {
    ASSERT_EQ(Run(), -1);
    // The checked entries up to 63 fit (e / 3, e, e) in whole numbers: 63 gives 21 and 62 gives
    // 20. Entries 100 and 126 fit a grey of 126 - e, which reaches black at 126, and 127 belongs
    // to the worm picture again.
    EXPECT_EQ(Display(63), (Rgb{21, 63, 63}));
    EXPECT_EQ(Display(192), Worm(192)) << "192 keeps the worm picture's colour";
    EXPECT_EQ(Display(0), (Rgb{0, 0, 0}));
    EXPECT_EQ(Display(62), (Rgb{20, 62, 62}));
    EXPECT_EQ(Display(100), (Rgb{26, 26, 26}));
    EXPECT_EQ(Display(126), (Rgb{0, 0, 0}));
    EXPECT_EQ(Display(127), Worm(127));
    // Colours 1..15 of the worm picture are repeated at 168..182.
    for (int i = 1; i <= 15; ++i) EXPECT_EQ(Display(167 + i), Worm(i)) << i;
    // The greys at 183 and 191 fit a fall of 7 a step: 56 - 8 * 7 = 0.
    EXPECT_EQ(Display(191), (Rgb{0, 0, 0}));
    EXPECT_EQ(Display(183), (Rgb{56, 56, 56}));
    // From 193 on the checked entries fit ramps of nine that fall by 8 a step: red starts at 63 in
    // 193 and ends at 63 - 8 * 8 + 8 = 7 in 201. Parts that would fall below 0 stay at 0, as with
    // (16, 63, 63) at 238, which ends as (0, 7, 7) at 246.
    EXPECT_EQ(Display(201), (Rgb{7, 0, 0}));
    EXPECT_EQ(Display(193), (Rgb{63, 0, 0}));
    EXPECT_EQ(Display(202), (Rgb{0, 63, 0}));
    EXPECT_EQ(Display(219), (Rgb{0, 0, 7}));
    EXPECT_EQ(Display(220), (Rgb{63, 63, 0}));
    EXPECT_EQ(Display(229), (Rgb{63, 0, 63}));
    EXPECT_EQ(Display(238), (Rgb{16, 63, 63}));
    EXPECT_EQ(Display(246), (Rgb{0, 7, 7}));
    EXPECT_EQ(Display(247), (Rgb{63, 40, 16}));
    EXPECT_EQ(Display(255), (Rgb{7, 0, 0}));
    // The worms' ramps reach the screen only with the new-game setup: start-up's call of the
    // player colours takes the display palette as it stands.
    EXPECT_EQ(Display(149), Worm(149));
    EXPECT_EQ(Display(150), Worm(150));
    EXPECT_EQ(Display(166), Worm(166));
    // The stored reference must equal the display palette in full, not just in the entries sampled
    // above.
    EXPECT_EQ(z->shared.ReferencePalette, machine->Dac());
}

TEST_F(StartUpTest, TheTablesAndTheImageStore) {
    ASSERT_EQ(Run(), -1);
    // The values fit a wave of height 18 and period 160, rounded down: entry 2 is about 1.41 and
    // gives 1. Rounding down also explains why the crest reads 17 while the trough reads -18, and
    // why the ends of whole periods at 160 and 320 read -1: they lie a hair below 0.
    const auto& w = z->game.WaveTable;
    const std::vector<int16_t> firstWaves = {0, 0, 1, 2, 2, 3, 4, 4, 5, 6};
    EXPECT_EQ(std::vector<int16_t>(w.begin(), w.begin() + 10), firstWaves);
    for (int i = 35; i <= 44; ++i) EXPECT_EQ(w[i], 17) << i;
    EXPECT_EQ(w[160], -1);
    EXPECT_EQ(w[320], -1);
    EXPECT_EQ(*std::min_element(w.begin(), w.end()), -18);

    // Pictures 10, 12 and 15 pixels wide cover 2, 2 and 3 cells.
    const std::array<int16_t, 10> cells = {2, 2, 2, 2, 3, 2, 2, 2, 2, 0};
    EXPECT_EQ(z->game.ItemCellWidth, cells);
    EXPECT_EQ(z->shared.Stars.count, 180);
    EXPECT_EQ(z->shared.Stars.centreX, 160);
    EXPECT_EQ(z->shared.Stars.centreY, 100);
    EXPECT_EQ(z->shared.Stars.interval, 250);
    EXPECT_EQ(z->shared.LensSize, 50);

    // A scratch page that the slots are loaded into one after another.
    ScreenPage page{};
    ImageStore& store = z->platform.store;
    store.LoadSlot(Slot::LensTable, page.data());
    EXPECT_EQ(ReadWord(&page[0]), 0);
    // Entry k of the test's table is k + k / 50, so 51 gives 52 and 2499 gives 2548. This also
    // shows that the four header bytes are not stored: with them in front, word 51 would be entry
    // 49, whose value is 49.
    EXPECT_EQ(ReadWord(&page[2 * 51]), 52);
    EXPECT_EQ(ReadWord(&page[2 * 2499]), 2499 + 49);

    // The worm tiles: colours 25..32 became 150..157 for the first worm and 159..166 for the second.
    page.fill(0);
    store.LoadSlot(Slot::WormTiles, page.data());
    for (int u = 0; u < 8; ++u) {
        SCOPED_TRACE(u);
        // A tile takes 4 bytes of width and height and 25 pixels, set at steps of 30. Eight tiles
        // fill 240 bytes, after which the second worm's set begins.
        const uint8_t* first = &page[30 * u];
        const uint8_t* second = &page[30 * u + 240];
        EXPECT_EQ(ImageWidth(first), 5);
        EXPECT_EQ(ImageHeight(first), 5);
        EXPECT_EQ(ImageWidth(second), 5);
        // The sheet alternates colour 7 with 25 + u, so pixel 0 shows that a colour outside 25..32
        // is left alone and pixel 1 shows the shift.
        EXPECT_EQ(first[4 + 0], 7);
        EXPECT_EQ(first[4 + 1], 150 + u);
        EXPECT_EQ(second[4 + 0], 7);
        EXPECT_EQ(second[4 + 1], 159 + u);
    }

    // The item pictures at 110-byte steps, and the ready picture.
    page.fill(0);
    store.LoadSlot(Slot::ItemPictures, page.data());
    // Item 4 is the widest, 15 x 6, and was filled with colour 104. The largest item in bytes is
    // number 3, with 4 + 12 * 8 = 100, so the test's pictures fit the step of 110.
    EXPECT_EQ(ImageWidth(&page[110 * 4]), 15);
    EXPECT_EQ(page[110 * 4 + 4], 104);
    page.fill(0);
    store.LoadSlot(Slot::ReadyPicture, page.data());
    EXPECT_EQ(ImageWidth(&page[0]), 60);
    EXPECT_EQ(page[4], 220);

    // The status bar: the picture, the line under it and the labels.
    page.fill(0);
    store.LoadSlot(Slot::StatusBar, page.data());
    // Column 150 of row 3 lies inside the stretch the fixture painted with 150. The line sits in
    // row 14, the last of the bar's 15 rows, and is mirrored about the middle: 238 in the two
    // centre columns, 245 at both ends.
    EXPECT_EQ(page[3 * 320 + 150], 150);
    EXPECT_EQ(page[14 * 320 + 0], 245);
    EXPECT_EQ(page[14 * 320 + 159], 238);
    EXPECT_EQ(page[14 * 320 + 160], 238);
    EXPECT_EQ(page[14 * 320 + 319], 245);
    // The fixture's bar holds only colours 0 and 150, so a pixel of 221 in the top seven rows must
    // come from the labels.
    EXPECT_GT(std::count(&page[0], &page[320 * 7], 221), 0) << "the labels' top rows";
}

TEST_F(StartUpTest, TheGreetingIsPosted) {
    ASSERT_EQ(Run(), -1);
    // The greeting has to be the latest message when start-up returns; a message posted after it
    // would move lastSlot and fail this test.
    const MessageSlot& slot = z->services.messages.slots[z->services.messages.lastSlot];
    EXPECT_EQ(slot.text, std::string("Welcome to Zulan v.") + VersionText);
    EXPECT_EQ(slot.colour, 192);
    EXPECT_EQ(z->services.scores.HighScoreHeader, "zulnscore");
}

TEST_F(StartUpTest, TheFirstRunWritesTheDefaultConfiguration) {
    ASSERT_EQ(Run(), -1);
    std::string file = ReadBytes(ConfigFileName);
    // 7 bytes of header and 21 words make 49, where the first name starts. Two names of 8 bytes,
    // each followed by a word, bring the total to 49 + 10 + 10 = 69.
    ASSERT_EQ(file.size(), 69u);
    EXPECT_EQ(file.substr(0, 7), "zulncfg");
    EXPECT_EQ(file.substr(49, 8), "Player 1");
}

TEST_F(StartUpTest, WithAMouse) {
    ASSERT_EQ(Run("zulan", true), -1);
    EXPECT_EQ(LogAfterTitle()[1], "Mouse init... Found mouse with 2 buttons.");
    EXPECT_EQ(z->platform.mouse.MousePresent, -1);
    EXPECT_EQ(ImageWidth(z->shared.CursorImage.data()), 8);
    EXPECT_EQ(ImageHeight(z->shared.CursorImage.data()), 8);
    // Pixels follow the four bytes of width and height. The fixture gave the cursor's first pixel
    // 15 and the others 180, so these two checks fix where the pixels begin.
    EXPECT_EQ(z->shared.CursorImage[4], 15);
    EXPECT_EQ(z->shared.CursorImage[5], 180);
}

TEST_F(StartUpTest, WithoutAMouseTheCursorStaysEmpty) {
    ASSERT_EQ(Run(), -1);
    EXPECT_EQ(z->platform.mouse.MousePresent, 0);
    EXPECT_EQ(ReadWord(z->shared.CursorImage.data()), 0);
}

TEST_F(StartUpTest, TheMemoryReportInAnyCase) {
    // The switch is found in either case, after other arguments and even inside a longer word. The
    // text has to be unbroken, though: "-mor e" at the end does not count.
    for (const char* line : {"zulan -MORE", "zulan --scale 2 -mOrE", "zulan x-morex"}) {
        SCOPED_TRACE(line);
        // Without this Run would keep the machine of the previous round, along with its command
        // line and log.
        Reset();
        ASSERT_EQ(Run(line), -1);
        auto log = LogAfterTitle();
        // The usual 14 lines and three more, which come between the loading of the pictures and
        // the change of mode.
        ASSERT_EQ(log.size(), 17u);
        EXPECT_EQ(log[12], "     Stuff...Wormz...");
        EXPECT_TRUE(std::regex_match(log[13], std::regex(R"(Free far memory  : [0-9]+ bytes)"))) << log[13];
        EXPECT_TRUE(std::regex_match(log[14], std::regex(R"(Far heap size    : [0-9]+ bytes)"))) << log[14];
        EXPECT_TRUE(std::regex_match(log[15], std::regex(R"(Free stack memory: [0-9]+ bytes)"))) << log[15];
        EXPECT_EQ(log[16], "Switching to mode 13h...");
    }
    EXPECT_FALSE(MoreSwitch("zulan -mor e"));
}

// The rests of about a millisecond (DelayMs(1)) that the wait for the reader takes.
int LogWaitSteps(const TestMachine& m) {
    // Sleeps are recorded in nanoseconds; the window from 0.9 to 1.1 ms takes in these rests and
    // leaves out those of other lengths.
    return static_cast<int>(
        std::count_if(m.sleeps.begin(), m.sleeps.end(), [](uint64_t n) { return n > 900000 && n < 1100000; }));
}

TEST_F(StartUpTest, TheLogStaysAboutTwoSecondsUnlessAKeyIsDown) {
    ASSERT_EQ(Run(), -1);
    // 9000 units are 1.93 seconds of 1-ms rests.
    EXPECT_NEAR(LogWaitSteps(*machine), 1933, 15);

    // A fresh machine with the key down from time 0 and not released. Run finds it already made
    // and uses it as it stands, so the wait has to end before its first rest.
    Make();
    machine->PressKey(57, 0);
    ASSERT_EQ(Run(), -1);
    EXPECT_EQ(LogWaitSteps(*machine), 0);
}

TEST_F(StartUpTest, AMissingItemPictureNamesItAndKeepsTheConfiguration) {
    data.members.erase("STUF05.PCX");
    EXPECT_EQ(Run(), ExitFailure);
    auto log = LogAfterTitle();
    ASSERT_GE(log.size(), 2u);
    // The message continues the log line that was open when the load failed, so both share one
    // line.
    EXPECT_EQ(log[log.size() - 2], "     Stuff...Cannot load stuf05.pcx|zulan.dat");
    EXPECT_EQ(log.back(), "zulan.dat: STUF05.PCX: no such member");
    // Items are loaded in order: number 4 already has its width of 3 cells when number 5 fails.
    EXPECT_EQ(z->game.ItemCellWidth[4], 3);
    EXPECT_EQ(machine->VideoMode(), TextMode);
    // The configuration, loaded before, is written back as it was.
    EXPECT_EQ(ReadBytes(ConfigFileName).size(), 69u);
}

TEST_F(StartUpTest, AMissingLensTableLeavesTheConfigurationAlone) {
    data.members.erase("LENZ.DAT");
    EXPECT_EQ(Run(), ExitFailure);
    auto log = LogAfterTitle();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "No lens data file!");
    EXPECT_EQ(log.back(), "zulan.dat: LENZ.DAT: no such member");
    // This failure comes before the configuration is loaded, unlike that of a missing item
    // picture, so the way out must not create a file.
    EXPECT_FALSE(std::filesystem::exists(ConfigFileName));
}

TEST_F(StartUpTest, ADamagedLensTableIsRefused) {
    std::string lens;
    shelltest::AppendWord(lens, 0);
    // The data that follow are also too short for this side. The expected message names the side,
    // so that limit has to be tested before the length.
    shelltest::AppendWord(lens, 200);  // 200 x 200 words would not fit the page
    lens.append(5000, '\0');
    data.members["LENZ.DAT"] = lens;
    EXPECT_EQ(Run(), ExitFailure);
    EXPECT_EQ(LogAfterTitle().back(), "zulan.dat: LENZ.DAT: a table side of 200, more than a page holds");
}

TEST_F(StartUpTest, NoArchiveAnywhereSaysWhereItLooked) {
    // Make instead of Run, because Run would write the archive. Removing a file that does not
    // exist is no error for std::filesystem.
    Make();
    std::filesystem::remove("zulan.dat");
    try {
        StartUp(*z);
        FAIL();
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, ExitFailure);
    }
    auto log = LogAfterTitle();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "No lens data file!");
    EXPECT_EQ(log.back(), "Cannot find zulan.dat in the current directory.");
}

// A damaged archive ends the start-up with the game's own log line, where it has one, and one
// line that names the archive, the member and what is wrong, on the screen and on standard error.
TEST_F(StartUpTest, DamagedDataEndsWithALineThatNamesIt) {
    struct Case {
        const char* label;
        // Works on the members before they are packed, while damage works on the finished archive,
        // where the header and the member chain can be reached.
        std::function<void(GameData&)> change;
        std::function<void(std::string&)> damage;  // of the archive's bytes
        // The expected end of the log. Its last entry must also be the one line on standard error.
        std::vector<std::string> lastLines;
    };
    // Builds a change that overwrites one byte of a member. It captures by value because the
    // returned function is called long after this one has ended; the member name is a string
    // literal and stays valid.
    auto pcxByte = [](const char* member, size_t at, char value) {
        return [=](GameData& d) { d.members[member][at] = value; };
    };
    auto nothing = [](GameData&) {};
    auto whole = [](std::string&) {};
    // Members are packed in name order, so a cut at STUF05.PCX leaves LENZ.DAT readable and loses
    // ZULNLNG.00. The lens table needs 4 + 2 * 50 * 50 = 5004 bytes. A font is 2048 bytes of
    // glyphs and 256 widths, which puts its height at byte 2304. The ready picture of 400 x 199
    // has 79600 pixels, more than the 64000 of a 320 x 200 page.
    const std::vector<Case> cases = {
        {"not an archive", nothing, [](std::string& a) { a[3] = '!'; },
         {"No lens data file!", "zulan.dat: LENZ.DAT: not a resource archive"}},
        {"an old archive", nothing, [](std::string& a) { a[4] = 30; },
         {"No lens data file!", "zulan.dat: LENZ.DAT: archive version below 31"}},
        {"chain cut before the language", nothing, [](std::string& a) { a.resize(a.find("STUF05.PCX") + 30); },
         {"     Using language: ", "zulan.dat: ZULNLNG.00: damaged member chain"}},
        {"lens table cut short", [](GameData& d) { d.members["LENZ.DAT"].resize(1000); }, whole,
         {"Lenz table...", "zulan.dat: LENZ.DAT: cut short: a side of 50 needs 5004 bytes, it holds 1000"}},
        {"font cut short", [](GameData& d) { d.members["TEST.FNT"].resize(1000); }, whole,
         {"Error on loading font file test.fnt|zulan.dat", "zulan.dat: TEST.FNT: a font of fewer than 2048 bytes"}},
        {"a font 0 rows high", [](GameData& d) { d.members["TEST.FNT"].at(2304) = 0; }, whole,
         {"Error on loading font file test.fnt|zulan.dat", "zulan.dat: TEST.FNT: a font whose glyphs are 0 rows high"}},
        {"language without its menu",
         [](GameData& d) {
             d.members["ZULNLNG.00"] = shelltest::Lines(
                 {"language=X", "font=test.fnt", "[info]", "[msg0]", "[keys]", "[misc]"});
         },
         whole, {"     Menu text:", "zulan.dat: ZULNLNG.00: no [menu] section"}},
        {"item picture of another version", pcxByte("STUF03.PCX", 1, 3), whole,
         {"     Stuff...This version of PCX is not supported", "Cannot load stuf03.pcx|zulan.dat",
          "zulan.dat: STUF03.PCX: a PCX version other than 5"}},
        {"worm picture that is no PCX", pcxByte("WORMZ.PCX", 0, 11), whole,
         {"     Stuff...Wormz...", "Not a PCX.", "zulan.dat: WORMZ.PCX: not a PCX picture"}},
        {"ready picture larger than a page",
         [](GameData& d) { d.members["READY.PCX"] = shelltest::EncodePcx(shelltest::MakePicture(400, 199, 1)); },
         whole, {"     Stuff...Wormz...", "zulan.dat: READY.PCX: a picture too large for the page it goes to"}},
        {"status bar of another PCX version", pcxByte("ZULN.PCX", 1, 3), whole,
         {"Switching to mode 13h...", "This version of PCX is not supported",
          "zulan.dat: ZULN.PCX: a PCX version other than 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // New data for each case, so that one case's damage does not reach the next.
        GameData damaged;
        c.change(damaged);
        std::vector<std::pair<std::string, std::string>> list(damaged.members.begin(), damaged.members.end());
        std::string archive = shelltest::BuildArchive(list);
        c.damage(archive);
        Make();
        // Written directly, since Run would pack the undamaged members of the fixture.
        shelltest::WriteBytes("zulan.dat", archive);
        testing::internal::CaptureStderr();
        int status = -1;
        try {
            StartUp(*z);
        } catch (const ProgramExit& e) {
            status = e.status;
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, ExitFailure);
        auto log = LogAfterTitle();
        ASSERT_GE(log.size(), c.lastLines.size());
        // The check above makes sure the log is long enough to step back this far from its end.
        EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<long>(c.lastLines.size()), log.end()), c.lastLines);
        // Compared in full, so a second line on standard error would fail the case too.
        EXPECT_EQ(said, "zulan: " + c.lastLines.back() + "\n");
    }
}

// Pixel data that end early are no failure: the rows that are there are loaded and the start-up
// goes on.
TEST_F(StartUpTest, APictureCutShortLoadsWhatItHolds) {
    // The ready picture's pixels are runs of two bytes: 100 bytes of data hold 50 pixels.
    data.members["READY.PCX"].resize(128 + 100);
    // The cut took the palette at the end of the file as well, and start-up still has to go
    // through.
    ASSERT_EQ(Run(), -1);
    EXPECT_EQ(LogAfterTitle().back(), "Switching to mode 13h...");
    ScreenPage ready{};
    z->platform.store.LoadSlot(7, ready.data());
    EXPECT_EQ(ImageWidth(ready.data()), 60);
    EXPECT_EQ(ImageHeight(ready.data()), 20);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(ready[4 + i], 220) << i;
    // The first row is 60 pixels wide and the data stop after 50, so the next pixel must not carry
    // the picture's colour: the loader may not stretch the last run.
    EXPECT_NE(ready[4 + 50], 220);
}

TEST_F(StartUpTest, ClosingTheWindowDuringTheIntroSavesTheConfiguration) {
    Reset();
    machine = std::make_unique<TestMachine>();
    // Six seconds on the simulated clock, well past the log's wait of about two seconds, so
    // start-up is over when the request falls due.
    machine->RequestQuit(6000 * Ms);  // the window is closed during the intro
    z = MakeZulan(*machine);
    EXPECT_EQ(RunMain(), ExitNormal);
    EXPECT_GT(machine->Now(), 6000 * Ms);
    EXPECT_EQ(machine->VideoMode(), TextMode);
    EXPECT_EQ(z->platform.keyboard.state.installed, 0);
    EXPECT_EQ(machine->PrintedLines().back(), "Switching to mode 13h...") << "a normal end prints no Error line";
    EXPECT_EQ(ReadBytes(ConfigFileName).size(), 69u);
}

TEST_F(StartUpTest, ClosingTheWindowEndsThroughShutdown) {
    Make();
    // The request is made before Main begins, so the program has to end properly however early it
    // notices it.
    machine->RequestQuit();
    EXPECT_EQ(RunMain(), ExitNormal);
    EXPECT_EQ(machine->VideoMode(), TextMode);
    EXPECT_EQ(z->platform.keyboard.state.installed, 0);
}

// The configuration or the high-score table could not be saved: the end is a failure, not a
// success, said on standard error and told to the player (a window shows it before it closes).
TEST_F(StartUpTest, ResultsOrSettingsThatCannotBeSavedEndWithStatusOneAndAreTold) {
    ASSERT_EQ(Run(), -1);
    // Kept because the cases below move the whole process to another folder.
    const auto home = std::filesystem::current_path();
    struct Case {
        const char* label;
        const char* folder;          // where the run ends
        // Given to the game as an already failed save, since the test does not make the table's
        // own save fail.
        const char* highScoreSave;   // what a failed save of the table said, or nothing
        const char* said;            // the start of what the end says on standard error
        std::vector<std::string> told;
    };
    const Case cases[] = {
        // Nothing can be created in /proc, not even by root.
        {"the configuration", "/proc", nullptr, "zulan: could not save zulan.cfg (creating the temporary file: ",
         {"could not save zulan.cfg (creating the temporary file: "}},
        {"the high scores alone", ".", "could not save zulan.hi (writing: No space left on device)", "",
         {"could not save zulan.hi (writing: No space left on device)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        machine->toldPlayer.clear();
        // Not emptied for a case without such a text, which is why that case stands first.
        if (c.highScoreSave) z->services.savesFailed = {c.highScoreSave};
        std::filesystem::current_path(c.folder);
        testing::internal::CaptureStderr();
        int status = -1;
        try {
            // The same started game is shut down once per case; the ProgramExit it throws is
            // caught, so the loop can go on.
            Shutdown(*z);
        } catch (const ProgramExit& e) {
            status = e.status;
        }
        const std::string said = testing::internal::GetCapturedStderr();
        // Restored before the checks: a failed ASSERT leaves the test at once and would otherwise
        // leave the process in the wrong folder.
        std::filesystem::current_path(home);
        EXPECT_EQ(status, ExitFailure);
        // A test for the beginning only, because the reason that follows comes from the system.
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        // An empty expected text matches anything in the check above, so it is this count of 0
        // lines that catches unwanted output.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), *c.said ? 1 : 0) << said;
        ASSERT_EQ(machine->toldPlayer.size(), 1u);
        EXPECT_EQ(machine->toldPlayer[0].rfind("Zulan could not save what this run changed:\n" + c.told[0], 0), 0u)
            << machine->toldPlayer[0];
    }
}

TEST_F(StartUpTest, TheErrorTrapReportsAndDoesNotSave) {
    // A valid configuration that a save would replace (a new file, so a new inode).
    Make();
    SetDefaultConfiguration(*z);
    SaveConfiguration(*z);
    // The inode is compared because the contents would not tell: writing the same defaults again
    // would give identical bytes.
    struct stat before {};
    ASSERT_EQ(stat(ConfigFileName, &before), 0);
    // Eleven menu lines: an index beyond the table of menu lines.
    std::vector<std::string> lines = {"language=X", "font=test.fnt", "[info]", "[msg0]", "[menu]"};
    // One line more than the ten the reader accepts.
    for (int i = 0; i < 11; ++i) lines.push_back("m");
    lines.insert(lines.end(), {"[keys]", "[misc]"});
    data.members["ZULNLNG.00"] = shelltest::Lines(lines);
    EXPECT_EQ(RunMain(), ExitFailure);
    // The log line the failure cut short ends, one line says what is wrong, and the trap's own
    // line follows.
    const auto& log = machine->PrintedLines();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "     Menu text:");
    EXPECT_EQ(log[log.size() - 2], "zulan.dat: ZULNLNG.00: more than 10 [menu] lines");
    EXPECT_EQ(log.back(), "Abort! We have an error 9 ");
    struct stat after {};
    ASSERT_EQ(stat(ConfigFileName, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the configuration was written";
}

}  // namespace
}  // namespace zulan

namespace zulan {
namespace {

// The archive the build makes from assets/: start-up takes every member of it.
TEST(StartUpWithTheGameDataTest, PaletteAndLog) {
    const std::string archive = std::string(ZULAN_BINARY_DIR) + "/zulan.dat";
    // A tree without the built archive is skipped, not failed.
    if (!std::filesystem::exists(archive)) GTEST_SKIP() << "no zulan.dat built";
    test::ScratchWorkingDir dir;
    // A copy in the scratch folder, so that files written by start-up stay out of the build
    // folder.
    std::filesystem::copy_file(archive, "zulan.dat");
    TestMachine machine;
    // Declared after the machine and therefore destroyed before it, the same order that the
    // fixture keeps.
    auto z = MakeZulan(machine);
    try {
        StartUp(*z);
    } catch (const ProgramExit& e) {
        for (const auto& line : machine.PrintedLines()) ADD_FAILURE() << line;
        FAIL() << "start-up ended with status " << e.status;
    }
    Palette worms{};
    ScreenPage scratch{};
    // The expected worm colours are read from the picture itself, so the test holds when the
    // artwork changes. A result of 0 means it was loaded.
    ASSERT_EQ(LoadPcx(CurrentDirectory(), machine, std::string("wormz.pcx") + ArchiveSuffix, scratch.data(), 0, worms,
                      LoadFlags::ReturnPalette),
              0);
    uint8_t r, g, b;
    machine.GetPaletteEntry(63, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{21, 63, 63}));
    machine.GetPaletteEntry(192, r, g, b);
    // Entry 192 starts at 3 * 192 = 576. The loader returns levels on the display's scale, so
    // there is no division by 4 as in the fixture.
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{worms[576], worms[577], worms[578]}));
    EXPECT_EQ(machine.PrintedLines().back(), "Switching to mode 13h...");
    // The exact widths depend on the artwork; the test asks only that each of the nine items got
    // one.
    for (int i = 0; i <= 8; ++i) EXPECT_GT(z->game.ItemCellWidth[i], 0) << i;
}

}  // namespace
}  // namespace zulan
