#include "game/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "game/game_fixture.h"

namespace zulan::gametest {
namespace {

class EffectsTest : public GameTest {
protected:
    EffectsTest() {
        // The first pass of the run has set the spin going, and no tick is due.
        z.game.spin = SpinState{0, 100, 1, true};
        HoldTick();
        z.game.WaveTable.fill(0);
    }
    void HoldTick() { z.game.effectsTick.nextTick = TimeAfterNow(100000000); }
    EffectSlot& Start(int slot, int16_t kind, int32_t param = 0, int16_t mode = 0) {
        EffectSlot& e = z.game.effects[static_cast<size_t>(slot)];
        e = EffectSlot{kind, TimeAfterNow(1000000), param, mode};
        return e;
    }
    // Every pixel of the page its own colour, from 1 up, never 0.
    void FillWithPattern() {
        for (int i = 0; i < PictureBytes; ++i) z.WorkPage[static_cast<size_t>(i)] = Patterned(i % 320, i / 320);
    }
    static uint8_t Patterned(int x, int y) { return static_cast<uint8_t>(1 + (x + 7 * y) % 251); }
    int CountIn(int x1, int y1, int x2, int y2, int first, int last) const {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += Pixel(z.WorkPage, x, y) >= first && Pixel(z.WorkPage, x, y) <= last;
        return n;
    }
};

TEST_F(EffectsTest, EndedEffectsAreFreedAndTheLowestFreeSlotIsNext) {
    struct Case {
        int16_t kinds[4];
        int32_t untilFromNow[4];
        int16_t freeBefore;
        int16_t kindsAfter[4];
        int16_t freeAfter;
    } const cases[] = {
        {{1, 2, 3, 4}, {100, 100, 100, 100}, 2, {1, 2, 3, 4}, 2},  // all busy: the old value stays
        {{1, 2, 3, 4}, {100, -1, 100, -1}, 0, {1, 0, 3, 0}, 1},    // two end now
        {{0, 2, 0, 4}, {0, 100, 0, 100}, 3, {0, 2, 0, 4}, 0},
        {{4, 4, 4, 4}, {-1, -1, -1, -1}, 3, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        int32_t now = Now();
        for (int s = 0; s < 4; ++s) {
            z.game.effects[s].kind = c.kinds[s];
            z.game.effects[s].until = now + c.untilFromNow[s];
        }
        z.game.freeEffectSlot = c.freeBefore;
        DrawEffects(z);
        for (int s = 0; s < 4; ++s) EXPECT_EQ(z.game.effects[s].kind, c.kindsAfter[s]) << s;
        EXPECT_EQ(z.game.freeEffectSlot, c.freeAfter);
    }
}

TEST_F(EffectsTest, TheAnimationTicksWhenMoreThanTwoHundredUnitsHavePassed) {
    for (int k = 0; k < WaveTableSize; ++k) z.game.WaveTable[static_cast<size_t>(k)] = static_cast<int16_t>(k);
    z.game.effectsTick.nextTick = 0;
    DrawEffects(z);
    EXPECT_EQ(z.game.WaveTable[0], 1) << "the waves travel by one entry a tick";
    EXPECT_EQ(z.game.WaveTable[319], 0);
    int16_t phase = z.game.AnimationPhase;
    AdvanceUnits(200);
    DrawEffects(z);
    EXPECT_EQ(z.game.AnimationPhase, phase) << "not after exactly 200";
    AdvanceUnits(1);
    DrawEffects(z);
    EXPECT_EQ(z.game.AnimationPhase, (phase + 1) % 54);
    for (int i = 0; i < 60; ++i) {
        AdvanceUnits(201);
        DrawEffects(z);
    }
    EXPECT_EQ(z.game.AnimationPhase, (phase + 61) % 54) << "the phase runs 0..53";
    EXPECT_EQ(z.game.GridLinesOn, 0);
}

TEST_F(EffectsTest, TheSpinStartsBreathingFromNinetyOnce) {
    z.game.spin = SpinState{};
    DrawEffects(z);
    EXPECT_EQ(z.game.spin.zoom, 90);
    EXPECT_EQ(z.game.spin.zoomChange, 1);
    z.game.spin.zoom = 150;
    DrawEffects(z);
    EXPECT_EQ(z.game.spin.zoom, 150) << "only the first pass of the run sets it";
}

// Vertical lines every 53 columns from row 15 and horizontal ones every 46 rows from row 15, drawn
// over them; each striped through the colours from the phase on (18 colours down, 17 across), so
// that the stripes move on with every tick.
TEST_F(EffectsTest, GridLinesOnThePuzzlePiecesBordersStripedByThePhase) {
    struct Case {
        int x, y;
        int colour;  // less the phase
    } const cases[] = {
        {53, 16, 183}, {53, 15 + 16, 198}, {53, 15 + 17, 199}, {53, 15 + 18, 182}, {318, 20, 187},
        {0, 15, 185},  {3, 61, 188},       {16, 107, 201},     {17, 153, 185},     {100, 199, 185 + 100 % 17},
        {1, 14, -1},   {54, 16, -1},       {100, 198, -1},     {319, 100, -1},
    };
    for (const int16_t phase : {int16_t{0}, int16_t{5}, int16_t{6}, int16_t{53}}) {
        SCOPED_TRACE(phase);
        z.game.AnimationPhase = phase;
        z.WorkPage.fill(0);
        DrawGridLines(z);
        for (const Case& c : cases)
            EXPECT_EQ(Pixel(z.WorkPage, c.x, c.y), c.colour < 0 ? 0 : c.colour + phase) << c.x << ", " << c.y;
    }
}

// Whatever the effect, the first one drawn clears the page: the status bar's rows are empty
// until the frame puts the strip back, and the arena is seen only through the effect.
TEST_F(EffectsTest, TheFirstEffectClearsThePageAndTheArenaIsSeenOnlyThroughIt) {
    struct Case {
        int16_t kind, mode;
        int16_t zoom;
    } const cases[] = {
        {EffectKind::Wave, 0, 100},   {EffectKind::Wave, 3, 100}, {EffectKind::Spin, 0, 50},
        {EffectKind::Puzzle, 0, 100}, {EffectKind::Snow, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FillWithPattern();
        z.game.spin.zoom = c.zoom;
        Start(1, c.kind, c.kind == EffectKind::Spin ? TimeAfterNow(100000) : 0, c.mode);
        DrawEffects(z);
        EXPECT_EQ(CountIn(0, 0, 319, 14, 1, 255), 0) << "rows 0..14 cleared";
        if (c.kind == EffectKind::Spin) {
            // At half size the spun picture covers the middle only.
            EXPECT_EQ(Pixel(z.WorkPage, 0, 15), 0);
            EXPECT_EQ(Pixel(z.WorkPage, 319, 199), 0);
            EXPECT_NE(Pixel(z.WorkPage, 160, 107), 0);
        } else if (c.kind == EffectKind::Wave) {
            // Through a flat wave table the picture comes back where it was.
            EXPECT_EQ(Pixel(z.WorkPage, 100, 15), Patterned(100, 15));
            EXPECT_EQ(Pixel(z.WorkPage, 319, 199), Patterned(319, 199));
        }
        z.game.effects[1].kind = EffectKind::Free;
    }
}

TEST_F(EffectsTest, InTheFrameTheLastEffectEndsTheArenaIsDrawnAsItIs) {
    FillWithPattern();
    z.SheetPage.fill(9);
    const ScreenPage arena = z.WorkPage;
    Start(2, EffectKind::Spin).until = TimeAfterNow(-1);
    Start(0, EffectKind::Wave, 0, 3).until = TimeAfterNow(-1);
    DrawEffects(z);
    EXPECT_EQ(z.game.effects[2].kind, EffectKind::Free);
    EXPECT_EQ(z.game.effects[0].kind, EffectKind::Free);
    EXPECT_TRUE(z.WorkPage == arena) << "neither cleared nor drawn over";
    EXPECT_EQ(z.SheetPage[0], 9) << "nothing captured";
}

// A single pixel through two waves at once: the second wave moves what the first one left, and
// draws over it.
TEST_F(EffectsTest, TwoWavesAtOnceCompound) {
    auto& wave = z.game.WaveTable;
    wave[50] = 7;    // row 50 moves right by 7
    wave[100] = 3;   // column 100 moves down by 3
    wave[107] = -4;  // column 107 moves up by 4
    wave[53] = 2;    // row 53 moves right by 2
    struct Case {
        int16_t firstMode, secondMode;  // slot 3 is drawn before slot 2
        int firstX, firstY, thenX, thenY;
        int aloneX, aloneY;  // where the second wave alone would have put the pixel
    } const cases[] = {
        {0, 3, 107, 50, 107, 46, 100, 53},
        {3, 0, 100, 53, 102, 53, 107, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstMode);
        z.WorkPage.fill(0);
        z.WorkPage[50 * 320 + 100] = 77;
        Start(3, EffectKind::Wave, 0, c.firstMode);
        Start(2, EffectKind::Wave, 0, c.secondMode);
        DrawEffects(z);
        EXPECT_EQ(CountIn(0, 0, 319, 199, 77, 77), 2);
        EXPECT_EQ(Pixel(z.WorkPage, c.firstX, c.firstY), 77);
        EXPECT_EQ(Pixel(z.WorkPage, c.thenX, c.thenY), 77);
        EXPECT_EQ(Pixel(z.WorkPage, c.aloneX, c.aloneY), 0);
    }
}

// The snow's gap grows 0, 1, ..., 20, 70, 120, ...; speckles are drawn while it is below 32,000.
TEST_F(EffectsTest, TheSnowThinsOutFromItsStartAndStopsAtThirtyTwoThousand) {
    struct Case {
        int32_t start;
        std::vector<int32_t> firstGaps;
        int32_t lastSpeckled, finalGap;
    } const cases[] = {
        {7, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 70, 120}, 31970, 32020},
        {0, {1, 2, 3}, 31970, 32020},
        {19, {20, 70}, 31970, 32020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        EffectSlot& snow = Start(0, EffectKind::Snow, c.start);
        std::vector<int32_t> gaps;
        int32_t lastSpeckled = -1;
        for (int frame = 0; frame < 700; ++frame) {
            // An empty arena: all that the pass draws is speckles.
            z.WorkPage.fill(0);
            DrawEffects(z);
            gaps.push_back(snow.param);
            const int speckles = CountIn(0, 0, 319, 199, 1, 255);
            if (speckles > 0) {
                lastSpeckled = snow.param;
                EXPECT_EQ(CountIn(0, 0, 319, 199, 178, 193), speckles) << "colours 178..193";
                EXPECT_EQ(CountIn(0, 0, 3, 15, 1, 255) + CountIn(0, 0, 319, 14, 1, 255), 0) << "from (4, 15) on";
            }
        }
        ASSERT_GE(gaps.size(), c.firstGaps.size());
        EXPECT_TRUE(std::equal(c.firstGaps.begin(), c.firstGaps.end(), gaps.begin()));
        EXPECT_EQ(lastSpeckled, c.lastSpeckled);
        EXPECT_EQ(snow.param, c.finalGap) << "the gap stays where it stopped";
        EXPECT_EQ(snow.kind, EffectKind::Snow) << "the double wave goes on";
    }
}

// The spin turns and breathes a step every 300 units: up in ones to 100, in threes to above
// 210, down in threes to below 100, in ones to below 80, and up again.
TEST_F(EffectsTest, TheSpinBreathesBetweenEightyAndTwoHundredTen) {
    z.game.spin = SpinState{0, 90, 1, true};
    FillWithPattern();
    EffectSlot& spin = Start(0, EffectKind::Spin, TimeAfterNow(-1));
    struct Step {
        int step;
        int16_t zoom, change;
    } const table[] = {
        {1, 91, 1},    {9, 99, 1},    {10, 100, 1},  {11, 101, 3},  {12, 104, 3},   {47, 209, 3},
        {48, 212, -3}, {49, 209, -3}, {85, 101, -3}, {86, 98, -1},  {104, 80, -1},  {105, 79, 1},
        {106, 80, 1},  {126, 100, 1}, {127, 101, 3}, {128, 104, 3}, {164, 212, -3}, {221, 79, 1},
    };
    size_t next = 0;
    for (int step = 1; next < std::size(table); ++step) {
        DrawEffects(z);
        ASSERT_EQ(z.game.spin.angleCount, step);
        if (table[next].step == step) {
            EXPECT_EQ(z.game.spin.zoom, table[next].zoom) << step;
            EXPECT_EQ(z.game.spin.zoomChange, table[next].change) << step;
            ++next;
        }
        EXPECT_EQ(spin.param, TimeAfterNow(300));
        AdvanceUnits(300);
        DrawEffects(z);
        EXPECT_EQ(z.game.spin.angleCount, step) << "not after exactly 300 units";
        AdvanceUnits(1);
    }
}

TEST_F(EffectsTest, TheSpinTurnsThePictureAboutItsMiddle) {
    FillWithPattern();
    z.game.spin = SpinState{127, 99, 1, true};
    Start(0, EffectKind::Spin, TimeAfterNow(-1));
    DrawEffects(z);
    // A half turn at the natural size: the arena upside down.
    EXPECT_EQ(z.game.spin.angleCount, 128);
    EXPECT_EQ(z.game.spin.zoom, 100);
    EXPECT_EQ(Pixel(z.WorkPage, 10, 20), Patterned(320 - 10, 15 + 184 - 5));
    EXPECT_EQ(Pixel(z.WorkPage, 200, 150), Patterned(320 - 200, 15 + 184 - 135));
}

// Each piece shows the arena 4 pixels further right than its rectangle names; its first 4
// pixels come from the end of the row above, in piece 0's first row from the captured
// picture's header.
TEST_F(EffectsTest, PuzzlePiecesShowTheArenaFourPixelsRight) {
    auto& order = z.game.TileOrder;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c)
            order[static_cast<size_t>(c)][static_cast<size_t>(r)] = static_cast<int16_t>(6 * r + c);
    std::swap(order[0][0], order[1][1]);  // pieces 0 and 7 change places
    order[5][3] = 2;                      // piece 2 is named twice; piece 23 nowhere
    FillWithPattern();
    Start(0, EffectKind::Puzzle);
    DrawEffects(z);
    EXPECT_EQ(z.game.GridLinesOn, 1);
    struct Case {
        int x, y;          // on the screen
        int fromX, fromY;  // where the arena had this pixel; -1: the colour given
        uint8_t colour;
    } const cases[] = {
        // Tile (2, 0) shows piece 2 in place, shifted.
        {106 + 10, 15 + 5, 106 + 10 - 4, 15 + 5, 0},
        {106 + 2, 15 + 5, 106 - 2, 15 + 5, 0},
        // Tile (1, 1) shows piece 0: its first pixels from the row above, the very first from
        // the header (320 x 8 = 0x0A00, 185 = 0xB9; 0 is transparent and stays cleared).
        {53 + 10, 61 + 5, 10 - 4, 15 + 5, 0},
        {53 + 0, 61 + 5, 316, 15 + 4, 0},
        {53 + 3, 61 + 5, 319, 15 + 4, 0},
        {53 + 0, 61, -1, -1, 0},
        {53 + 1, 61, -1, -1, 10},
        {53 + 2, 61, -1, -1, 185},
        {53 + 3, 61, -1, -1, 0},
        {53 + 4, 61, 0, 15, 0},
        // Tile (0, 0) shows piece 7.
        {0, 15, 53 - 4, 61, 0},
        {0 + 52, 15 + 45, 53 + 48, 61 + 45, 0},
        // Tile (5, 3) names piece 2 after tile (2, 0) did: nothing comes there.
        {265 + 20, 153 + 20, -1, -1, 0},
        // Column 318 and row 199 lie beyond the last pieces.
        {318, 100, -1, -1, 0},
        {100, 199, -1, -1, 0},
    };
    for (const Case& c : cases) {
        const uint8_t want = c.fromX < 0 ? c.colour : Patterned(c.fromX, c.fromY);
        EXPECT_EQ(Pixel(z.WorkPage, c.x, c.y), want) << c.x << ", " << c.y;
    }
}

TEST_F(EffectsTest, GridLinesOnlyInFramesWithAPuzzle) {
    Start(0, EffectKind::Puzzle);
    DrawEffects(z);
    EXPECT_EQ(z.game.GridLinesOn, 1);
    z.game.effects[0].until = TimeAfterNow(-1);
    DrawEffects(z);
    EXPECT_EQ(z.game.GridLinesOn, 0);
}

}  // namespace
}  // namespace zulan::gametest
