#include "game/effects.h"

#include <gtest/gtest.h>

#include "game/game_fixture.h"

namespace zulan::gametest {
namespace {

class EffectsTest : public GameTest {};

TEST_F(EffectsTest, EndedEffectsAreFreedAndTheLowestFreeSlotIsNext) {
    struct Case {
        int16_t kinds[4];
        int32_t untilFromNow[4];
        int16_t freeBefore;
        int16_t kindsAfter[4];
        int16_t freeAfter;
    } const cases[] = {
        {{1, 2, 3, 4}, {100, 100, 100, 100}, 2, {1, 2, 3, 4}, 2},   // all busy: the old value stays
        {{1, 2, 3, 4}, {100, -1, 100, -1}, 0, {1, 0, 3, 0}, 1},     // two end now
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
    DrawEffects(z);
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
    DrawEffects(z);
    EXPECT_EQ(z.game.spin.zoom, 90);
    EXPECT_EQ(z.game.spin.zoomChange, 1);
    z.game.spin.zoom = 150;
    DrawEffects(z);
    EXPECT_EQ(z.game.spin.zoom, 150) << "only the first pass of the run sets it";
}

TEST_F(EffectsTest, GridLinesOnThePuzzlePiecesBorders) {
    z.game.AnimationPhase = 5;
    z.WorkPage.fill(0);
    DrawGridLines(z);
    // Vertical lines every 53 columns from row 15, striped from colour 187 on; horizontal ones
    // every 46 rows from row 15, from colour 190, drawn over them.
    EXPECT_EQ(Pixel(z.WorkPage, 53, 16), 188);
    EXPECT_EQ(Pixel(z.WorkPage, 318, 20), 192);
    EXPECT_EQ(Pixel(z.WorkPage, 0, 15), 190);
    EXPECT_EQ(Pixel(z.WorkPage, 3, 61), 193);
    EXPECT_EQ(Pixel(z.WorkPage, 1, 14), 0) << "nothing above the arena";
    EXPECT_EQ(Pixel(z.WorkPage, 54, 16), 0);
    EXPECT_EQ(Pixel(z.WorkPage, 100, 198), 0);
    EXPECT_NE(Pixel(z.WorkPage, 100, 199), 0) << "the last border is row 199";
}

}  // namespace
}  // namespace zulan::gametest
