#include "game/player_colours.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"
#include "shell/zulan.h"

namespace zulan {
namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

Rgb Entry(const Palette& p, int e) { return {p[3 * e], p[3 * e + 1], p[3 * e + 2]}; }

class PlayerColoursTest : public ::testing::Test {
protected:
    TestMachine machine;
    std::unique_ptr<Zulan> z = MakeZulan(machine);

    void SetUp() override {
        // A recognisable reference palette, so that untouched bytes show.
        for (int i = 0; i < 768; ++i) z->shared.ReferencePalette[i] = static_cast<uint8_t>(i % 61);
    }
    const Palette& Apply(int16_t first, int16_t second, int16_t mode = 0) {
        z->game.players[0].colour = first;
        z->game.players[1].colour = second;
        ApplyPlayerColours(*z, mode);
        return z->shared.ReferencePalette;
    }
};

TEST_F(PlayerColoursTest, ShadesOfTheFirstWorm) {
    struct Case {
        int16_t colour;
        int entry;
        Rgb expected;
    };
    const Case cases[] = {
        {1, 150, {63, 0, 0}},  {1, 151, {56, 0, 0}},  {1, 157, {14, 0, 0}},
        {4, 150, {0, 0, 56}},  {4, 157, {0, 0, 7}},   {7, 150, {63, 63, 56}},
        {11, 150, {63, 21, 28}},  // red s of step 8, green 63 / 3, blue 56 / 2 of step 7
        {11, 151, {56, 19, 24}},  // 56 / 3 = 18.67 rounds to 19; 49 / 2 = 24.5 rounds to even 24
        {11, 153, {42, 14, 18}},  // 35 / 2 = 17.5 rounds to even 18
        {8, 150, {16, 32, 56}},   {9, 150, {63, 32, 7}},  {10, 150, {32, 48, 28}},
        {12, 150, {24, 24, 28}},  {12, 157, {3, 3, 0}},
        {2, 154, {0, 35, 0}},     {0, 150, {0, 0, 0}},
        {13, 150, {63, 0, 56}},   // colours beyond the table take their bits: 13 = 1 + 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.colour << " entry " << c.entry);
        EXPECT_EQ(Entry(Apply(c.colour, 0), c.entry), c.expected);
    }
}

TEST_F(PlayerColoursTest, RampBordersAndTheSecondWorm) {
    const Palette before = z->shared.ReferencePalette;
    const Palette& p = Apply(4, 11);
    // Entry 149 only gets its blue byte: K4 of step 8 of the first worm.
    EXPECT_EQ(Entry(p, 149), (Rgb{before[447], before[448], 63}));
    // Entry 158: K1 and K2 of the first worm's step 0, the blue of the second worm's step 8.
    EXPECT_EQ(Entry(p, 158), (Rgb{0, 0, 32}));
    EXPECT_EQ(Entry(p, 159), (Rgb{63, 21, 28}));
    EXPECT_EQ(Entry(p, 166), (Rgb{14, 5, 4}));
    // Entry 167: the second worm's step 0 in red and green, its blue left alone.
    EXPECT_EQ(Entry(p, 167), (Rgb{7, 2, before[503]}));
    for (int i = 0; i < 768; ++i)
        if (i < 449 || i >= 503) {
            ASSERT_EQ(p[i], before[i]) << "byte " << i;
        }
}

TEST_F(PlayerColoursTest, BothWormsWithTheSameColourGetTheSameRamp) {
    const Palette& p = Apply(9, 9);
    for (int m = 0; m < 8; ++m) EXPECT_EQ(Entry(p, 150 + m), Entry(p, 159 + m)) << m;
}

TEST_F(PlayerColoursTest, ModesDecideWhatReachesTheScreen) {
    machine.SetPaletteEntry(150, 1, 2, 3);
    Apply(1, 2, 0);
    uint8_t r, g, b;
    machine.GetPaletteEntry(150, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{1, 2, 3})) << "mode 0 writes the reference palette only";

    Apply(1, 2, PlayerColourMode::RestoreReference);
    machine.GetPaletteEntry(150, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{63, 0, 0}));

    // Mode 3: the display palette as it stands becomes the reference, ramps included.
    machine.SetPaletteEntry(150, 9, 9, 9);
    const Palette& p = Apply(4, 11, PlayerColourMode::SaveReference | PlayerColourMode::RestoreReference);
    EXPECT_EQ(Entry(p, 150), (Rgb{9, 9, 9}));
    EXPECT_EQ(p, machine.Dac());
}

}  // namespace
}  // namespace zulan
