/*
 * Runs the intro on a simulated machine and checks its timing, picture, palette and use of random
 * numbers frame by frame. Run records a snapshot at each shown frame, and the tests then read the
 * list by position: three words of 39 steps fill indices 0 to 116, and 35 squeeze frames follow. A
 * key that is down cuts the words to a single step but leaves the ending whole, which moves the
 * squeeze to index 1. Palette writes and the generator's state are noted before the run, because
 * start-up may have changed both.
 */
#include "shell/intro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/time_stamps.h"
#include "shell/screens_fixture.h"

namespace zulan {
namespace {

using screentest::Ms;

class IntroTest : public screentest::ScreensTest {
protected:
    // Rows y1..y2 of the display hold only colour 0.
    bool Black(int y1, int y2) const {
        const uint8_t* d = machine->DisplayPage();
        // The last row is included, hence y2 + 1 for the end pointer: rows 80 to 159 cover 80
        // rows.
        return std::all_of(d + y1 * ScreenWidth, d + (y2 + 1) * ScreenWidth, [](uint8_t p) { return p == 0; });
    }
    // The generator's state after `draws` more draws from `state`.
    uint32_t After(uint32_t state, int draws) {
        // The draws are made on a separate generator, so working out the expected state does not
        // advance the one under test.
        RandomGenerator copy(*machine);
        copy.Seed(state);
        for (int i = 0; i < draws; ++i) copy.Random(5);
        return copy.State();
    }

    struct Frame {
        uint64_t at;
        int32_t units;  // the fine clock
        bool outsideBandBlack;
        bool bandLit;
        int16_t wipe;
    };
    // Runs the intro, noting every frame it shows.
    std::vector<Frame> Run() {
        std::vector<Frame> frames;
        machine->onFrame = [&](int) {
            frames.push_back({machine->Now(), z->platform.ReadTimeStamp(), Black(0, 79) && Black(160, 199),
                              !Black(80, 159), z->shell.LineWipe});
        };
        Intro(*z);
        // The callback refers to the local list, so it must be removed before this function
        // returns.
        machine->onFrame = nullptr;
        return frames;
    }
};

TEST_F(IntroTest, SwitchedOffItDrawsNothing) {
    ASSERT_TRUE(Start());
    // The cast is needed because the masking is done in int; the other option bits stay as they
    // were.
    z->game.settings.options = static_cast<uint16_t>(z->game.settings.options & ~Options::PlayIntro);
    // A colour other than black shows that the display is left alone rather than cleared.
    std::fill(machine->DisplayPage(), machine->DisplayPage() + PictureBytes, uint8_t{5});
    const size_t writes = machine->paletteWrites.size();
    const uint32_t random = z->platform.random.State();
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(z->shell.LineWipe, 0) << "the menu starts without the wipe";
    EXPECT_EQ(machine->paletteWrites.size(), writes);
    EXPECT_EQ(z->platform.random.State(), random);
    const uint8_t* shown = machine->DisplayPage();
    EXPECT_TRUE(std::all_of(shown, shown + PictureBytes, [](uint8_t p) { return p == 5; }));
}

TEST_F(IntroTest, ThreeWordsOfThirtyNineStepsInTheBandThenTheSqueezeAndTheWipe) {
    ASSERT_TRUE(Start());
    const uint32_t random = z->platform.random.State();
    const size_t writesBefore = machine->paletteWrites.size();
    const auto frames = Run();
    ASSERT_EQ(frames.size(), 3u * 39 + 35);
    for (size_t f = 0; f < 117; ++f) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(frames[f].outsideBandBlack) << "only rows 80..159 change while the words condense";
        EXPECT_TRUE(frames[f].bandLit);
        EXPECT_EQ(frames[f].wipe, 0);
        // A step with s passes lasts just over 300 + 4 (40 - s) units: 64 ms at 40, 97 ms at 2.
        if (f + 1 < 117) {
            // The count starts over with each word: f = 0 gives 40 passes, f = 38 gives 2, and f =
            // 39 gives 40 again.
            const auto passes = static_cast<int16_t>(40 - f % 39);
            const int32_t took = TimeSince(frames[f + 1].units, frames[f].units);
            EXPECT_GT(took, IntroStepUnits(passes));
            // 300 units last about 64 ms, so 5 units are a little over one millisecond.
            EXPECT_LE(took, IntroStepUnits(passes) + 5) << "the wait ends within a millisecond";
        }
    }
    EXPECT_EQ(IntroStepUnits(40), 300);
    EXPECT_EQ(IntroStepUnits(2), 452);
    // Frame 116 is the last step of the third word and frame 117 the first of the squeeze.
    EXPECT_GE(frames[117].at - frames[116].at, 1000 * Ms) << "the pause before the squeeze";
    // The maker's name and "Presents:" shake with two draws a step, the product name does not.
    EXPECT_EQ(z->platform.random.State(), After(random, 2 * 2 * 39));
    // The wipe grows by 9 a frame, from 9 at the first squeeze frame to 9 * 35 = 315 at the last,
    // where it stays for the menu.
    for (int i = 0; i < 35; ++i) EXPECT_EQ(frames[117 + i].wipe, 9 * (i + 1)) << i;
    EXPECT_EQ(z->shell.LineWipe, 315);
    EXPECT_EQ(DisplayPalette(), z->shared.ReferencePalette) << "the palette is the reference one again";

    // The glow palette the words were drawn in: written first, before any frame.
    std::array<std::array<int, 3>, 256> glow{};
    std::vector<bool> written(256, false);
    // Later writes bring the reference palette back, so no more than the first 256 are taken.
    for (size_t w = writesBefore; w < machine->paletteWrites.size() && w < writesBefore + 256; ++w) {
        const auto& e = machine->paletteWrites[w];
        glow[e.index] = {e.red, e.green, e.blue};
        written[e.index] = true;
    }
    // With 256 writes looked at, a full count also means that no entry was written twice.
    EXPECT_EQ(std::count(written.begin(), written.end(), true), 256);
    const std::pair<int, std::array<int, 3>> entries[] = {
        {0, {0, 0, 0}},     {10, {0, 10, 3}},    {63, {0, 63, 21}},   {64, {0, 63, 21}},  {100, {0, 63, 33}},
        {127, {0, 63, 42}}, {128, {31, 63, 63}}, {150, {42, 63, 63}}, {191, {62, 63, 63}}, {192, {63, 63, 63}},
        {255, {63, 63, 63}}};
    for (const auto& [entry, rgb] : entries) EXPECT_EQ(glow[entry], rgb) << entry;
}

TEST_F(IntroTest, AKeyHeldFromStartUpEndsTheFirstWordAfterOneStep) {
    machine = std::make_unique<TestMachine>("zulan", false);
    z = MakeZulan(*machine);
    z->platform.random.Seed(99);
    // The key goes down at time 0, before start-up runs, and is not released, so the intro finds
    // it held from its first step.
    machine->PressKey(Key::LeftShift, 0);
    StartUp(*z);
    const uint32_t random = z->platform.random.State();
    const auto frames = Run();
    ASSERT_EQ(frames.size(), 1u + 35) << "one step of the first word, then the whole ending";
    EXPECT_TRUE(frames[0].bandLit);
    EXPECT_GE(frames[1].at - frames[0].at, 1000 * Ms);
    // One step of the shaking first word costs two draws; the ending takes none.
    EXPECT_EQ(z->platform.random.State(), After(random, 2));
    EXPECT_EQ(z->shell.LineWipe, 315);
    EXPECT_EQ(DisplayPalette(), z->shared.ReferencePalette);
}

TEST_F(IntroTest, TheSqueezeShrinksTheBandTowardsALine) {
    ASSERT_TRUE(Start());
    // The held key leaves one word step, so frame 1 is the word and frames 2 to 36 are the 35
    // squeeze frames gathered below.
    machine->PressKey(Key::LeftShift, machine->Now());
    // Rows of the display with the band's bright colours, at the first and the last squeeze frame.
    std::vector<int> lit;
    int frame = 0;
    machine->onFrame = [&](int) {
        if (++frame < 2) return;
        int rows = 0;
        for (int y = 0; y < 200; ++y) {
            bool bright = false;
            // The band keeps the glow's colours; the wipe draws 182 and 183 only.
            for (int x = 100; x < 220 && !bright; ++x) {
                const uint8_t c = Shown(x, y);
                // Colours 128 to 191 are left out because the wipe's 182 and 183 fall among them;
                // counting those would make wiped rows look like part of the band.
                bright = c >= 192 || (c > 0 && c < 128);
            }
            rows += bright;
        }
        lit.push_back(rows);
    };
    Intro(*z);
    ASSERT_EQ(lit.size(), 35u);
    EXPECT_GT(lit.front(), 15) << "the whole word at first";
    EXPECT_LE(lit.back(), 2) << "a line at the end";
    // Frame i puts the band 35 - i rows high.
    for (int i = 0; i < 35; ++i) EXPECT_LE(lit[i], 35 - i) << i;
}

}  // namespace
}  // namespace zulan
