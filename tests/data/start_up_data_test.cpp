// The game's own start-up on the archive the build made: every picture, the lens table, the
// languages and the font load, and what lands in the image store is what the pictures meant.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "data/data_files.h"
#include "gfx/page.h"
#include "shell/shell_files.h"
#include "shell/main_flow.h"
#include "support/test_machine.h"
#include "shell/zulan.h"

namespace zulan {
namespace {

class StartUpWithBuiltData : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(datatest::ArchivePath(), dir.File("zulan.dat"));
        machine = std::make_unique<TestMachine>("zulan", true);
        z = MakeZulan(*machine);
        try {
            StartUp(*z);
        } catch (const ProgramExit& e) {
            FAIL() << "the start-up ended the program with status " << e.status;
        }
    }
    test::ScratchWorkingDir dir;
    std::unique_ptr<TestMachine> machine;
    std::unique_ptr<Zulan> z;
};

TEST_F(StartUpWithBuiltData, LogsEveryStepAndSwitchesToTheGameMode) {
    const auto& lines = machine->PrintedLines();
    ASSERT_GE(lines.size(), 14u);
    const std::vector<std::string> tail(lines.end() - 11, lines.end());
    // clang-format off
    const std::vector<std::string> expected = {
        "Allocated 768 kb of XMS",        "Lenz table...",            "Init language file:",
        "     Using language: English",   "     Using font: zulan.fnt", "     Info msgs: 9 total.",
        "     Game msgs: 20 total.",      "     Menu text: 35 total.", "Loading GFX:",
        "     Stuff...Wormz...",          "Switching to mode 13h...",
    };
    // clang-format on
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(machine->VideoMode(), GraphicsMode);
    EXPECT_EQ(z->shared.LanguageCount, 2);
    EXPECT_EQ(z->shared.LensSize, 50);
}

TEST_F(StartUpWithBuiltData, ItemsCoverTheCellsTheirPicturesShow) {
    // food, shrink, slow, fast, stop, wave, spin, puzzle, snow
    const std::array<int16_t, 10> cells = {1, 2, 2, 2, 1, 2, 1, 2, 1, 0};
    EXPECT_EQ(z->game.ItemCellWidth, cells);
    ScreenPage page{};
    z->platform.store.LoadSlot(Slot::ItemPictures, page.data());
    for (int k = 0; k < 9; ++k) EXPECT_EQ(ImageHeight(&page[110 * k]), 5) << k;
}

TEST_F(StartUpWithBuiltData, WormTilesTakeEachPlayersRamp) {
    ScreenPage page{};
    z->platform.store.LoadSlot(Slot::WormTiles, page.data());
    for (int u = 0; u < 8; ++u) {
        SCOPED_TRACE(u);
        const uint8_t* first = &page[30 * u];
        const uint8_t* second = &page[30 * u + 240];
        ASSERT_EQ(ImageWidth(first), 5);
        ASSERT_EQ(ImageHeight(first), 5);
        int ramp = 0;
        for (int i = 0; i < 25; ++i) {
            int a = first[4 + i], b = second[4 + i];
            EXPECT_FALSE(a >= 25 && a <= 32) << "a shade left unrecoloured";
            if (a >= 150 && a <= 157) {
                EXPECT_EQ(b, a + 9);
                ++ramp;
            } else {
                EXPECT_EQ(b, a) << "a colour shared by both worms";
            }
        }
        EXPECT_GE(ramp, 8);
    }
}

TEST_F(StartUpWithBuiltData, TheMenuAndRemarkColoursAreLight) {
    // 182 draws the menu items and the remarks (their rows shaded 183..189), 192 the greeting;
    // 178..182 are the first colours of the snow.
    for (int e : {178, 179, 180, 181, 182, 192}) {
        uint8_t r, g, b;
        machine->GetPaletteEntry(static_cast<uint8_t>(e), r, g, b);
        EXPECT_GE(r + g + b, 110) << e;
    }
    // The status strip in slot 3: the picture under the game's line and labels.
    ScreenPage page{};
    z->platform.store.LoadSlot(Slot::StatusBar, page.data());
    std::set<int> colours(&page[0], &page[320 * 14]);
    EXPECT_GT(colours.size(), 5u);
    EXPECT_EQ(page[14 * 320 + 160], 238);
}

TEST_F(StartUpWithBuiltData, PicturesCarryThePaletteTheGameShowsThemIn) {
    // The packer follows the start-up's palette steps, so the palette written into the pictures
    // the game loads without one is the palette on the screen, and a paint program shows them
    // as the game does.
    for (const char* name : {"stuf00.pcx", "cursor.pcx", "ready.pcx", "zuln.pcx"}) {
        std::string pcx = datatest::MemberBytes(datatest::Resource(name));
        ASSERT_GT(pcx.size(), 768u);
        const size_t at = pcx.size() - 768;
        for (int e = 0; e < 256; ++e) {
            uint8_t r, g, b;
            machine->GetPaletteEntry(static_cast<uint8_t>(e), r, g, b);
            ASSERT_EQ(static_cast<uint8_t>(pcx[at + 3 * e]) / 4, r) << name << " entry " << e;
            ASSERT_EQ(static_cast<uint8_t>(pcx[at + 3 * e + 1]) / 4, g) << name << " entry " << e;
            ASSERT_EQ(static_cast<uint8_t>(pcx[at + 3 * e + 2]) / 4, b) << name << " entry " << e;
        }
    }
}

TEST_F(StartUpWithBuiltData, TheCursorIsLoaded) {
    const uint8_t* cursor = z->shared.CursorImage.data();
    EXPECT_GT(ImageWidth(cursor), 5);
    EXPECT_GT(ImageHeight(cursor), 5);
}

}  // namespace
}  // namespace zulan
