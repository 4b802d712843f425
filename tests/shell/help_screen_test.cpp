/*
 * Checks the two wave tables and the help screen that ripples its picture with one of them. Known
 * entries and extremes pin the tables, and one rotation followed by 319 more pins how a table
 * turns. The fixture loads the same picture from the archive and rebuilds the rows a frame must
 * show, so the display can be compared with an independent result. HelpScreen runs its own frame
 * loop and returns only once it is left, so key presses and the frame callback have to be set up
 * before the call.
 */
#include "shell/help_screen.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "gfx/pcx.h"
#include "files/archive.h"
#include "shell/screens_fixture.h"
#include "shell/start_up.h"

namespace zulan {
namespace {

using screentest::Ms;

TEST(WaveTables, TheHelpWaveAndTheStartUpWave) {
    WaveTableEntries help{}, startUp{};
    ComputeHelpWave(help);
    ComputeStartUpWave(startUp);
    struct Case {
        int i;
        int16_t help, startUp;
    };
    // The help wave's examples at 0..9, 100, 200, 300 and 320; the start-up wave's at 0..9, 160
    // and 320 (and 35..44 below).
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 0, 2},     {4, 1, 2},      {5, 1, 3},
                          {6, 1, 4}, {7, 2, 4}, {8, 2, 5}, {9, 2, 6},     {100, -12, -13}, {160, -1, -1},
                          {200, -8, 17}, {300, -3, -13}, {320, 0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(help[c.i], c.help) << "help wave " << c.i;
        EXPECT_EQ(startUp[c.i], c.startUp) << "start-up wave " << c.i;
    }
    // The crest is flat: ten entries in a row hold the maximum of 17.
    for (int i = 35; i <= 44; ++i) EXPECT_EQ(startUp[i], 17) << i;
    EXPECT_EQ(*std::min_element(help.begin(), help.end()), -15);
    EXPECT_EQ(*std::max_element(help.begin(), help.end()), 13);
    EXPECT_EQ(*std::min_element(startUp.begin(), startUp.end()), -18);
    EXPECT_EQ(*std::max_element(startUp.begin(), startUp.end()), 17);
}

TEST(WaveTables, ThreeHundredTwentyTurnsBringTheFirstEntriesBack) {
    WaveTableEntries wave{};
    std::iota(wave.begin(), wave.end(), int16_t{1000});
    const WaveTableEntries start = wave;
    RotateWaveTable(wave);
    EXPECT_EQ(wave[0], 1001);
    EXPECT_EQ(wave[318], 1319);
    EXPECT_EQ(wave[319], 1000) << "the old first entry";
    EXPECT_EQ(wave[320], 1000) << "the old last entry is dropped";
    for (int turn = 1; turn < 320; ++turn) RotateWaveTable(wave);
    // Entry 320 is left out: its starting value, 1320, was dropped by the first turn and cannot
    // come back.
    for (int i = 0; i < 320; ++i) EXPECT_EQ(wave[i], start[i]) << i;
}

class HelpScreenTest : public screentest::ScreensTest {
protected:
    // The help page's picture and palette as the archive holds them.
    void LoadPicture() {
        const std::string name = std::string("help0.pcx") + ArchiveSuffix;
        ASSERT_EQ(LoadPcx(CurrentDirectory(), *machine, name, picture.data(), 0, palette, LoadFlags::Block | LoadFlags::ReturnPalette), 0);
    }
    // Row y of the page as a frame shows it with the row shifted by `shift`.
    std::vector<uint8_t> ShiftedRow(int y, int shift) const {
        // Columns the shifted row no longer covers stay 0. With shift 2, columns 0 and 1 are 0 and
        // column 2 shows picture column 0; with shift -3, column 0 shows picture column 3 and
        // columns 317 to 319 are 0.
        std::vector<uint8_t> row(ScreenWidth, 0);
        for (int x = 0; x < ScreenWidth; ++x) {
            const int from = x - shift;
            // The pixels start after the image header in the loaded block, hence the offset.
            if (from >= 0 && from < ScreenWidth) row[x] = picture[ImageHeaderBytes + y * ScreenWidth + from];
        }
        return row;
    }
    std::vector<uint8_t> ShownRow(int y) const {
        const uint8_t* d = machine->DisplayPage() + y * ScreenWidth;
        return {d, d + ScreenWidth};
    }

    ScreenPage picture{};
    Palette palette{};
};

TEST_F(HelpScreenTest, RowsRippleByTheHelpWaveWhichTurnsEveryFrame) {
    ASSERT_TRUE(Start());
    LoadPicture();
    WaveTableEntries help{};
    ComputeHelpWave(help);
    int frame = 0, bad = 0;
    bool helpPalette = true;
    machine->onFrame = [&](int) {
        // The first frame shown is the blanked display.
        if (++frame < 2 || frame > 4) return;
        helpPalette = helpPalette && DisplayPalette() == palette;
        for (int y = 0; y < 200; ++y) bad += ShownRow(y) != ShiftedRow(y, help[y]);
        // Turned only after the comparison, so the first picture frame is checked against the
        // unturned wave and the next two against one and two turns.
        RotateWaveTable(help);
    };
    // The press is scheduled on the test machine's clock, leaving time for the compared frames
    // before the screen closes.
    machine->PressKey(Key::Escape, machine->Now() + 100 * Ms);
    HelpScreen(*z);
    // Without this a run that ended early would pass with nothing compared, since bad starts at 0.
    EXPECT_GT(frame, 4);
    EXPECT_EQ(bad, 0) << "rows of frames 1..3 off the shifted picture";
    EXPECT_TRUE(helpPalette) << "the page is shown in its own palette";
}

TEST_F(HelpScreenTest, EscOrAClickLeavesWithTheStartUpWaveTheReferencePaletteAndAnEmptySheet) {
    for (bool click : {false, true}) {
        SCOPED_TRACE(click ? "a left click" : "Esc");
        ASSERT_TRUE(Start(click));
        WaveTableEntries startUp{};
        ComputeStartUpWave(startUp);
        const uint64_t opened = machine->Now();
        int frames = 0;
        machine->onFrame = [&](int) {
            ++frames;
            // The button is set from inside the frame callback because this call takes no time,
            // unlike PressKey, which can be scheduled ahead.
            if (click && machine->Now() > opened + 100 * Ms) machine->SetMouseButton(0, true);
        };
        if (!click) machine->PressKey(Key::Escape, opened + 100 * Ms);
        HelpScreen(*z);
        EXPECT_GE(machine->Now(), opened + 100 * Ms) << "not before the press";
        EXPECT_GT(frames, 5);
        EXPECT_EQ(z->game.WaveTable, startUp) << "the start-up wave, unturned";
        EXPECT_EQ(DisplayPalette(), z->shared.ReferencePalette);
        EXPECT_TRUE(std::all_of(z->SheetPage.begin(), z->SheetPage.end(), [](uint8_t p) { return p == 0; }));
    }
}

TEST_F(HelpScreenTest, EscHeldFromTheMenuDoesNotLeaveAtOnce) {
    ASSERT_TRUE(Start());
    PressNow(Key::Escape);
    // Taking the event here uses up the first press while the key stays down, so HelpScreen starts
    // with Esc held but already reported.
    ASSERT_EQ(z->platform.keyboard.KeyEvent(Key::Escape), KeyPressed);  // the menu has seen it
    const uint64_t opened = machine->Now();
    machine->ReleaseKey(Key::Escape, opened + 200 * Ms);
    machine->PressKey(Key::Escape, opened + 400 * Ms);
    HelpScreen(*z);
    EXPECT_GE(machine->Now(), opened + 400 * Ms) << "only the new press leaves";
}

TEST_F(HelpScreenTest, AMissingPictureLeavesABlackDisplayAndChangesNothingElse) {
    HideMember("HELP0.PCX");
    ASSERT_TRUE(Start());
    // A non-zero fill, so that the black display found afterwards must come from HelpScreen.
    std::fill(machine->DisplayPage(), machine->DisplayPage() + PictureBytes, uint8_t{77});
    // A marker far outside the range of either wave (-18 to 17), so recomputing the table would
    // overwrite it and be noticed.
    z->game.WaveTable[5] = 1234;
    const WaveTableEntries before = z->game.WaveTable;
    const size_t paletteWrites = machine->paletteWrites.size();
    const int framesBefore = machine->framesShown;
    // No key or click is prepared: with the picture hidden the call has to return by itself.
    HelpScreen(*z);
    EXPECT_EQ(machine->framesShown, framesBefore + 1) << "one black frame";
    const uint8_t* shown = machine->DisplayPage();
    EXPECT_TRUE(std::all_of(shown, shown + PictureBytes, [](uint8_t p) { return p == 0; }));
    EXPECT_EQ(z->game.WaveTable, before);
    EXPECT_EQ(machine->paletteWrites.size(), paletteWrites);
}

}  // namespace
}  // namespace zulan
