/*
 * Runs each palette effect on a TestMachine and judges it by what the machine recorded: the
 * colours left in its DAC, the log of entry writes and the sleeps. A test first installs a known
 * palette, which also empties the write log, then runs the effect and compares Live() with the
 * expected colours. Components are 6-bit, 0 to 63. The write count tells how many passes over the
 * palette an effect made, and the palettes captured at each sleep show a fade's intermediate
 * steps.
 */
#include "gfx/palette_effects.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace zulan {
namespace {

// GoogleTest builds a new fixture for each test, so the logs and the DAC carry nothing over from
// the test before.
class PaletteEffectTest : public ::testing::Test {
protected:
    void SetAll(uint8_t r, uint8_t g, uint8_t b) {
        for (int e = 0; e < 256; ++e) machine.SetPaletteEntry(static_cast<uint8_t>(e), r, g, b);
        // Drops the 256 writes made by the setup, which would otherwise count as one more sweep.
        machine.paletteWrites.clear();
    }
    // Covers both ends of the range: entry 0 is (0, 0, 63) and entry 63 is (63, 59, 0), so a full
    // fade needs 63 steps.
    void SetRamp() {
        for (int e = 0; e < 256; ++e)
            machine.SetPaletteEntry(static_cast<uint8_t>(e), static_cast<uint8_t>(e % 64),
                                    static_cast<uint8_t>((e * 5) % 64), static_cast<uint8_t>(63 - e % 64));
        machine.paletteWrites.clear();
    }
    // Returns a copy, so a palette taken before an effect stays valid for comparison after it.
    Palette Live() const {
        Palette p;
        std::copy(machine.Dac().begin(), machine.Dac().end(), p.begin());
        return p;
    }
    static Palette Uniform(uint8_t r, uint8_t g, uint8_t b) {
        Palette p;
        for (int e = 0; e < 256; ++e) {
            p[e * 3] = r;
            p[e * 3 + 1] = g;
            p[e * 3 + 2] = b;
        }
        return p;
    }

    TestMachine machine;
    Palette palette{};
};

// Sweeps of a fade: every sweep writes all 256 entries back.
size_t Sweeps(const TestMachine& machine) { return machine.paletteWrites.size() / 256; }

TEST_F(PaletteEffectTest, FadeOutOfBlackIsOneSweepAndOneDelay) {
    SetAll(0, 0, 0);
    FadeOut(machine, 15);
    EXPECT_EQ(Sweeps(machine), 1u);
    EXPECT_EQ(machine.paletteWrites.size(), 256u);
    ASSERT_EQ(machine.sleeps.size(), 1u);

    // Only the write log is emptied. The sleep of the first fade stays, so a count still at 1
    // shows that the second added none.
    machine.paletteWrites.clear();
    FadeOut(machine, 0);
    EXPECT_EQ(Sweeps(machine), 1u);
    EXPECT_EQ(machine.sleeps.size(), 1u);  // no delay with 0
}

TEST_F(PaletteEffectTest, FadeOutStepsEveryComponentDownWithADelayAfterEachSweep) {
    SetRamp();
    const Palette start = Live();
    FadeOut(machine, 15);
    // 63 sweeps bring the brightest component to 0, one more finds nothing to do.
    EXPECT_EQ(Sweeps(machine), 64u);
    ASSERT_EQ(machine.sleeps.size(), 64u);
    for (uint64_t nanos : machine.sleeps) EXPECT_NEAR(static_cast<double>(nanos), 15 * 997330.0, 1000.0);
    // Capture s follows sweep s + 1: a component of 10 is 9 at s = 0, reaches 0 at s = 9 and stays
    // there. The cast keeps the subtraction signed, so it can go below 0 before being clamped.
    for (size_t s = 0; s < machine.paletteAtSleep.size(); ++s)
        for (int i = 0; i < 768; ++i)
            ASSERT_EQ(machine.paletteAtSleep[s][i], std::max(0, start[i] - static_cast<int>(s) - 1)) << s << " " << i;
    EXPECT_EQ(Live(), Uniform(0, 0, 0));
}

TEST_F(PaletteEffectTest, FadeInTowardsTheLivePaletteIsOneSweep) {
    SetRamp();
    palette = Live();
    FadeIn(machine, 3, palette);
    EXPECT_EQ(Sweeps(machine), 1u);
    EXPECT_EQ(machine.sleeps.size(), 1u);
    EXPECT_EQ(Live(), palette);
}

TEST_F(PaletteEffectTest, FadeInLeavesComponentsAboveTheTarget) {
    SetAll(10, 40, 63);
    palette = Uniform(20, 30, 63);
    FadeIn(machine, 0, palette);
    EXPECT_EQ(Live(), Uniform(20, 40, 63));
    // Ten sweeps lift red from 10 to 20, and the eleventh finds nothing left to raise.
    EXPECT_EQ(Sweeps(machine), 11u);
}

TEST_F(PaletteEffectTest, FadeInFromBlackRisesOneStepPerSweep) {
    SetAll(0, 0, 0);
    palette = Uniform(5, 63, 1);
    FadeIn(machine, 10, palette);
    ASSERT_EQ(machine.paletteAtSleep.size(), 64u);
    EXPECT_EQ(machine.paletteAtSleep[0][0], 1);
    EXPECT_EQ(machine.paletteAtSleep[0][2], 1);
    // After ten sweeps red has stopped at its target of 5, while green is still climbing.
    EXPECT_EQ(machine.paletteAtSleep[9][0], 5);
    EXPECT_EQ(machine.paletteAtSleep[9][1], 10);
    EXPECT_EQ(Live(), palette);
}

TEST_F(PaletteEffectTest, RestoreIsAtOnceAndLeavesTheSavedPaletteAlone) {
    SetAll(1, 2, 3);
    palette = Uniform(40, 50, 60);
    RestorePalette(machine, palette);
    EXPECT_EQ(Live(), palette);
    EXPECT_EQ(machine.paletteWrites.size(), 256u);
    EXPECT_TRUE(machine.sleeps.empty());  // only fades wait
    EXPECT_EQ(palette, Uniform(40, 50, 60));
}

TEST_F(PaletteEffectTest, SaveNegativeRestoreLeavesThePaletteAsItWas) {
    SetRamp();
    const Palette start = Live();
    SavePalette(machine, palette);
    EXPECT_EQ(palette, start);
    NegativePalette(machine);
    Palette negative = Live();
    for (int i = 0; i < 768; ++i) ASSERT_EQ(negative[i], 63 - start[i]);
    RestorePalette(machine, palette);
    EXPECT_EQ(Live(), start);
}

TEST_F(PaletteEffectTest, BlackoutAtOnce) {
    SetRamp();
    BlackOutPalette(machine);
    EXPECT_EQ(Live(), Uniform(0, 0, 0));
    EXPECT_EQ(machine.paletteWrites.size(), 256u);
    EXPECT_TRUE(machine.sleeps.empty());
}

TEST(GreyShade, WeightsOfTheVgaBios) {
    struct Case {
        uint8_t r, g, b, grey;
    };
    // Shades round to nearest: full red gives 0.30 * 63 = 18.9, so 19, and (10, 20, 30) gives
    // 18.1, so 18.
    const Case cases[] = {
        {0, 0, 0, 0},   {63, 63, 63, 63}, {63, 0, 0, 19}, {0, 63, 0, 37}, {0, 0, 63, 7},
        {10, 20, 30, 18}, {1, 1, 1, 1},   {0, 1, 0, 1},   {1, 0, 0, 0},   {32, 32, 32, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GreyShade(c.r, c.g, c.b), c.grey) << int{c.r} << "," << int{c.g} << "," << int{c.b};
    // Never more than half a step from the exact weighted sum.
    for (int r = 0; r < 64; r += 3)
        for (int g = 0; g < 64; g += 5)
            for (int b = 0; b < 64; b += 7) {
                double exact = 0.30 * r + 0.59 * g + 0.11 * b;
                EXPECT_NEAR(GreyShade(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)),
                            exact, 0.6);
            }
}

TEST_F(PaletteEffectTest, BwTurnsEveryEntryGrey) {
    SetRamp();
    const Palette start = Live();
    TurnPaletteGrey(machine);
    Palette grey = Live();
    for (int e = 0; e < 256; ++e) {
        // Worked out from the colours before the change. The weights have their own test; this one
        // checks that all three components receive the shade.
        uint8_t expected = GreyShade(start[e * 3], start[e * 3 + 1], start[e * 3 + 2]);
        EXPECT_EQ(grey[e * 3], expected);
        EXPECT_EQ(grey[e * 3 + 1], expected);
        EXPECT_EQ(grey[e * 3 + 2], expected);
    }
}

}  // namespace
}  // namespace zulan
