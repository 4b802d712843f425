/*
 * Checks how items are placed, timed, drawn and taken, and what each kind does to the worm that
 * takes it. The fixture parks both worms and leaves the slots empty with due times far ahead. A
 * test then lays an item, moves a head onto it and calls UpdateItems once, or calls PlaceItem
 * directly. Due times are compared with Now() after the call, so the clock must stand still in
 * between. Where the order of random draws matters, a second generator with the same seed repeats
 * them, and the two states must end equal.
 */
#include "game/items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "game/game_fixture.h"
#include "game/movement.h"

namespace zulan::gametest {
namespace {

class ItemsTest : public GameTest {
protected:
    ItemsTest() {
        // Both worms far from anything, held still.
        PlaceWorm(0, 60, 30, 2);
        PlaceWorm(1, 62, 33, 2);
        HoldWorm(0);
        HoldWorm(1);
        // A due time far ahead keeps UpdateItems from filling a slot by itself, which would use up
        // random numbers and could put an item under a head.
        for (int i = 0; i < ItemSlotsInPlay; ++i) {
            z.game.items[i].kind = ItemKind::None;
            z.game.items[i].due = TimeAfterNow(1000000);
        }
    }
    // Overwrites the whole slot, so a test can lay an item again after a take. With due so far
    // ahead, a change in the slot comes from a take and not from time running out.
    void Lay(int slot, int16_t kind, int16_t x, int16_t y) {
        ItemSlot& item = z.game.items[slot];
        item.kind = kind;
        item.x = x;
        item.y = y;
        item.due = TimeAfterNow(1000000);
    }
    // Moves the head only; the body cells, tail and length stay as they were.
    void HeadAt(int p, int16_t x, int16_t y) {
        z.game.players[p].x = x;
        z.game.players[p].y = y;
    }
    // A worm of `cells` body cells along row 10 with its head at (4 + cells, 10).
    void GrowWorm(int p, int cells) {
        // The tail pieces are drawn from the tiles, as in a frame.
        z.platform.store.LoadSlot(Slot::WormTiles, z.SheetPage.data(), 0);
        PlaceWorm(p, 4, 10, 2);
        // Must follow PlaceWorm, which sets the target length to 3.
        z.game.players[p].targetLength = static_cast<int16_t>(cells);
        for (int i = 0; i < cells; ++i) {
            // 350 is the step delay PlaceWorm gives, so each round is due one step. The other worm
            // stays put only because the fixture holds it.
            AdvanceUnits(350);
            StepWorms(z);
            FollowTail(z, p);
        }
        HoldWorm(p);
    }
    PlayerRecord& w0 = z.game.players[0];
    PlayerRecord& w1 = z.game.players[1];
};

TEST_F(ItemsTest, PlacedNeverInTheLastRowNorOnABody) {
    // Everything is body except row 36 and a few gaps; only gaps of three cells (one more than
    // the item) in rows 0..35 will do.
    for (int y = 0; y < ArenaRows - 1; ++y)
        for (int x = 0; x < ArenaColumns; ++x) z.game.arena.At(x, y, 0) = 18;
    // Clears n cells to the right of (x, y) in one worm's layer. Row 36 is wholly free, so a
    // placement that allowed the last row would soon land there and fail.
    auto gap = [&](int x, int y, int n, int layer) {
        for (int i = 0; i < n; ++i) z.game.arena.At(x + i, y, layer) = 0;
    };
    gap(10, 3, 3, 0);   // fits
    gap(40, 35, 3, 0);  // fits, in the row above the last
    // Slot 0 items are two cells wide and need a free cell after them: 61, 62 and 63 are the last
    // three columns, so 61 is the largest x possible.
    gap(61, 20, 3, 0);  // fits at the right edge
    gap(20, 8, 2, 0);   // too short
    gap(30, 12, 3, 0);  // blocked by the other layer
    z.game.arena.At(31, 12, 1) = 18;
    const std::set<std::pair<int, int>> fits = {{10, 3}, {40, 35}, {61, 20}};
    std::set<std::pair<int, int>> seen;
    // Sixty rounds for three places: if each is equally likely, missing one has a chance of about
    // 3 x (2/3)^60, which is negligible.
    for (int i = 0; i < 60; ++i) {
        PlaceItem(z, 0);
        const ItemSlot& item = z.game.items[0];
        ASSERT_TRUE(fits.count({item.x, item.y})) << item.x << "," << item.y;
        seen.insert({item.x, item.y});
    }
    EXPECT_EQ(seen, fits) << "every free place can be chosen";
}

TEST_F(ItemsTest, EachSlotHasItsKindsAndLifetimes) {
    struct Case {
        int slot;
        int16_t lowKind, highKind;
        // Both ends are inclusive. Slot 0, for example, lasts 7 + Random(30) seconds, which is 7
        // to 36.
        int minSeconds, maxSeconds;
    } const cases[] = {{0, 0, 1, 7, 36}, {1, 2, 4, 4, 18}, {2, 5, 8, 2, 11}};
    for (const Case& c : cases) {
        std::set<int16_t> kinds;
        for (int i = 0; i < 300; ++i) {
            PlaceItem(z, c.slot);
            const ItemSlot& item = z.game.items[c.slot];
            kinds.insert(item.kind);
            int32_t ahead = item.due - Now();
            ASSERT_EQ(ahead % ItemSecond, 0);
            ASSERT_GE(ahead / ItemSecond, c.minSeconds);
            ASSERT_LE(ahead / ItemSecond, c.maxSeconds);
            // A two-cell item may start at 61 at most, a three-cell one at 60.
            ASSERT_LE(item.x + z.game.ItemCellWidth[item.kind], 63) << "one free cell to its right";
            ASSERT_LT(item.y, 36);
        }
        // The set is sorted, so its first and last elements bound every kind drawn.
        EXPECT_EQ(*kinds.begin(), c.lowKind);
        EXPECT_EQ(*kinds.rbegin(), c.highKind);
    }
}

TEST_F(ItemsTest, PlacingDrawsKindThenLifetimeThenPlace) {
    // The arena holds no bodies here, so the first place drawn fits and the number of draws is
    // fixed.
    RandomGenerator reference{machine};
    reference.Seed(99);
    z.platform.random.Seed(99);
    PlaceItem(z, 0);
    // One value in six gives kind 1, the other five give kind 0.
    int16_t kind = reference.Random(6) == 4 ? 1 : 0;
    int32_t due = Now() + (7 + reference.Random(30)) * 4600;
    int16_t x = static_cast<int16_t>(reference.Random(static_cast<uint16_t>(64 - ItemWidths[kind])));
    int16_t y = static_cast<int16_t>(reference.Random(36));
    const ItemSlot& item = z.game.items[0];
    EXPECT_EQ(item.kind, kind);
    EXPECT_EQ(item.due, due);
    EXPECT_EQ(item.x, x);
    EXPECT_EQ(item.y, y);
    // Equal states show that PlaceItem drew nothing beyond these four numbers.
    EXPECT_EQ(z.platform.random.State(), reference.State());
}

TEST_F(ItemsTest, TakenOnAnyOfItsCellsAndNoneBeside) {
    struct Case {
        int16_t x, y;
        bool taken;
    } const cases[] = {{9, 5, false}, {10, 5, true}, {11, 5, true}, {12, 5, false}, {10, 6, false}};
    for (const Case& c : cases) {
        Lay(0, ItemKind::Food, 10, 5);
        w0.score = 0;
        HeadAt(0, c.x, c.y);
        UpdateItems(z);
        EXPECT_EQ(w0.score == 10, c.taken) << c.x << "," << c.y;
        // The new place could by chance be the old one, but the due time still tells: a slot 0
        // item lasts 36 seconds at most, far less than the 1000000 units Lay gives.
        EXPECT_EQ(z.game.items[0].x != 10 || z.game.items[0].y != 5 || z.game.items[0].due != TimeAfterNow(1000000),
                  c.taken)
            << "a taken item is replaced at once";
    }
}

TEST_F(ItemsTest, FoodGrowsTheWormAndDrawsItsNumbersInOrder) {
    Lay(0, ItemKind::Food, 10, 5);
    HeadAt(0, 11, 5);
    SetName(0, "  Ann   ");
    RandomGenerator reference{machine};
    reference.Seed(5);
    z.platform.random.Seed(5);
    UpdateItems(z);
    // The worm starts at target length 3 and food adds 3 or 4, giving 6 or 7. This draw comes
    // before those of the replacement.
    EXPECT_EQ(w0.targetLength, 3 + 3 + reference.Random(2));
    EXPECT_EQ(w0.score, 10);
    EXPECT_EQ(z.services.messages.MessageArg1, "Ann") << "trimmed at both ends";
    // The replacement: kind, lifetime, place.
    reference.Random(6);
    // Only the bounds matter here, as the results are dropped. 62 is 64 less the width of 2 that
    // both slot 0 kinds share.
    reference.Random(30);
    reference.Random(62);
    reference.Random(36);
    EXPECT_EQ(z.platform.random.State(), reference.State());
}

TEST_F(ItemsTest, TheFirstFrameOfAGame) {
    for (int i = 0; i < ItemSlotsInPlay; ++i) {
        // Slots 1 and 2 are still marked this way when UpdateItems runs; it should empty them and
        // give each a wait of 2 to 21 seconds.
        z.game.items[i].kind = ItemKind::NotYetPlaced;
        z.game.items[i].due = 0;
    }
    PlaceItem(z, 0);
    z.WorkPage.fill(0);
    UpdateItems(z);
    const ItemSlot& food = z.game.items[0];
    EXPECT_EQ(CellColour(z.WorkPage.data(), food.x, food.y), ItemColour(food.kind));
    int drawn = 0;
    for (int i = 0; i < PictureBytes; ++i) drawn += z.WorkPage[i] != 0;
    // A cell is 5 x 5 pixels, so a two-cell item covers 50. Item colours start at 60, so no item
    // pixel is missed as zero.
    EXPECT_EQ(drawn, 25 * ItemWidths[food.kind]) << "only slot 0 shows an item";
    for (int i = 1; i < ItemSlotsInPlay; ++i) {
        const ItemSlot& item = z.game.items[i];
        EXPECT_EQ(item.kind, ItemKind::None);
        int32_t ahead = item.due - Now();
        EXPECT_EQ(ahead % ItemSecond, 0);
        EXPECT_GE(ahead / ItemSecond, 2);
        EXPECT_LE(ahead / ItemSecond, 21);
    }
}

TEST_F(ItemsTest, ItemsVanishAndAppearWhenTheirTimeIsUp) {
    Lay(0, ItemKind::Food, 10, 5);
    Lay(1, ItemKind::Slow, 20, 5);
    Lay(2, ItemKind::None, 0, 0);
    // An empty slot that is due, beside two filled ones that are due: the three outcomes are
    // checked after a single update.
    z.game.items[2].due = TimeAfterNow(-1);
    z.game.items[0].due = TimeAfterNow(-1);
    z.game.items[1].due = TimeAfterNow(-1);
    UpdateItems(z);
    EXPECT_GE(z.game.items[0].kind, 0) << "slot 0 is never empty";
    EXPECT_GT(z.game.items[0].due, Now());
    EXPECT_EQ(z.game.items[1].kind, ItemKind::None);
    EXPECT_GE(z.game.items[1].due, Now() + 2 * ItemSecond);
    EXPECT_LE(z.game.items[1].due, Now() + 21 * ItemSecond);
    EXPECT_GE(z.game.items[2].kind, ItemKind::Wave) << "an empty slot whose time is up gets an item";
}

// At target length 5 nothing is cut and the score gains 20; at 7 the worm is cut to 5 and loses 5
// points.
TEST_F(ItemsTest, ShrinkAtTargetLengthFiveAndSeven) {
    GrowWorm(0, 5);
    ASSERT_EQ(CellsOf(0), 5);
    Lay(0, ItemKind::Shrink, w0.x, w0.y);
    w0.score = 30;
    UpdateItems(z);
    EXPECT_EQ(w0.score, 50);
    EXPECT_EQ(w0.length, 5);
    EXPECT_EQ(w0.targetLength, 5);
    EXPECT_EQ(CellsOf(0), 5);
    EXPECT_EQ(Message(0).text, "info 1 Player 1");

    // PlaceWorm resets the length but not the arena, so the first worm's cells would otherwise be
    // counted with the second's.
    z.game.arena.cells.fill(0);
    GrowWorm(0, 7);
    ASSERT_EQ(CellsOf(0), 7);
    Lay(0, ItemKind::Shrink, w0.x, w0.y);
    w0.score = 30;
    UpdateItems(z);
    EXPECT_EQ(w0.score, 25);
    EXPECT_EQ(w0.length, 5);
    EXPECT_EQ(w0.targetLength, 5);
    EXPECT_EQ(CellsOf(0), 5);
    EXPECT_EQ(z.services.messages.slots[z.services.messages.lastSlot].text, "info 0 Player 1");
}

TEST_F(ItemsTest, SpeedItems) {
    struct Case {
        int16_t kind, delay;
        int low, high;
    } const cases[] = {{ItemKind::Slow, 350, 420, 479}, {ItemKind::Fast, 350, 221, 280}, {ItemKind::Fast, 120, -9, 50}};
    for (const Case& c : cases) {
        for (int i = 0; i < 40; ++i) {
            Lay(1, c.kind, 10, 5);
            HeadAt(0, 10, 5);
            w0.stepDelay = c.delay;
            w0.score = 0;
            UpdateItems(z);
            ASSERT_GE(w0.stepDelay, c.low);
            ASSERT_LE(w0.stepDelay, c.high);
            ASSERT_EQ(w0.score, 1);
            const ItemSlot& slot = z.game.items[1];
            ASSERT_EQ(slot.kind, ItemKind::None) << "slot 1 stays empty after a take";
            int32_t ahead = slot.due - Now();
            ASSERT_GE(ahead / ItemSecond, 2);
            ASSERT_LE(ahead / ItemSecond, 16);
        }
    }
}

TEST_F(ItemsTest, TheStopItemHoldsTheWorm) {
    z.game.freeEffectSlot = 1;
    Lay(1, ItemKind::Stop, 10, 5);
    HeadAt(0, 10, 5);
    int32_t now = Now();
    UpdateItems(z);
    // The worm is held by setting its last step 4 to 13 whole seconds into the future.
    int32_t held = w0.lastStep - now;
    EXPECT_EQ(held % ItemSecond, 0);
    EXPECT_GE(held / ItemSecond, 4);
    EXPECT_LE(held / ItemSecond, 13);
    EXPECT_EQ(z.game.effects[1].kind, 0) << "a free slot only gets an end time";
    EXPECT_GE(z.game.effects[1].until, now + 10000);
    EXPECT_EQ(Message(0).text, "info 2 Player 1");
}

TEST_F(ItemsTest, EffectItemsFillTheFreeEffectSlot) {
    struct Case {
        int16_t item, effect;
        int message;
        uint8_t colour;
    } const cases[] = {{ItemKind::Wave, 1, 3, 182}, {ItemKind::Spin, 2, 4, 192}, {ItemKind::Puzzle, 3, 5, 192},
                       {ItemKind::Snow, 4, 6, 192}};
    for (const Case& c : cases) {
        z.game.effects = {};
        z.game.freeEffectSlot = 2;
        // Zeroed so that the Puzzle check can tell a shuffle took place: in a permutation two
        // tiles cannot both hold piece 0.
        z.game.TileOrder = {};
        Lay(2, c.item, 10, 5);
        HeadAt(1, 11, 5);
        // Four rounds add up to 80000 units, well short of the due times of slots 0 and 1, which
        // therefore stay empty.
        AdvanceUnits(20000);
        int32_t now = Now();
        UpdateItems(z);
        const EffectSlot& e = z.game.effects[2];
        EXPECT_EQ(e.kind, c.effect);
        // An effect lasts 10000 units plus 0 to 19 steps of 4667, so 98673 at the longest.
        int32_t lasts = e.until - now - 10000;
        EXPECT_EQ(lasts % 4667, 0);
        EXPECT_GE(lasts, 0);
        EXPECT_LE(lasts / 4667, 19);
        EXPECT_EQ(z.services.messages.slots[z.services.messages.lastSlot].text,
                  "info " + std::to_string(c.message) + " Player 2");
        EXPECT_EQ(z.services.messages.slots[z.services.messages.lastSlot].colour, c.colour);
        EXPECT_GE(z.game.items[2].kind, ItemKind::Wave) << "slot 2 gets its next item at once";
        if (c.item == ItemKind::Wave) {
            EXPECT_TRUE(e.mode == 0 || e.mode == 3);
        }
        if (c.item == ItemKind::Snow) {
            EXPECT_LT(e.param, 8);
        }
        if (c.item == ItemKind::Puzzle) {
            EXPECT_NE(z.game.TileOrder[0][0] + z.game.TileOrder[1][0], 0);
        }
        for (int s : {0, 1, 3}) EXPECT_EQ(z.game.effects[s].kind, 0);
    }
}

// Taking an item does not move freeEffectSlot on; DrawEffects does that. Both effects therefore go
// to slot 0 and the Spin overwrites the Wave.
TEST_F(ItemsTest, ASecondEffectBeforeTheNextEffectsPassReplacesTheFirst) {
    z.game.freeEffectSlot = 0;
    Lay(2, ItemKind::Wave, 10, 5);
    HeadAt(0, 10, 5);
    UpdateItems(z);
    Lay(2, ItemKind::Spin, 10, 5);
    UpdateItems(z);
    EXPECT_EQ(z.game.effects[0].kind, 2);
    EXPECT_EQ(z.game.effects[1].kind, 0);
}

TEST_F(ItemsTest, WormZeroTakesAnItemBothHeadsAreOn) {
    Lay(1, ItemKind::Slow, 10, 5);
    HeadAt(0, 10, 5);
    // Column 11 is the item's second cell, so both heads touch it. Worm 0 is served first and its
    // take empties the slot.
    HeadAt(1, 11, 5);
    w0.stepDelay = w1.stepDelay = 350;
    UpdateItems(z);
    EXPECT_GT(w0.stepDelay, 350);
    EXPECT_EQ(w1.stepDelay, 350) << "worm 1 finds the slot empty";
}

TEST_F(ItemsTest, ShuffledTileOrderIsAPermutationDrawnInReadingOrder) {
    RandomGenerator reference{machine};
    reference.Seed(3);
    z.platform.random.Seed(3);
    ShuffleTileOrder(z);
    int expected[6][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) expected[c][r] = 6 * r + c;
    for (int pass = 0; pass < 3; ++pass)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c) {
                // The column is drawn before the row, for each of the 24 tiles in three passes. A
                // tile may be swapped with itself.
                int a = reference.Random(6);
                int b = reference.Random(4);
                std::swap(expected[c][r], expected[a][b]);
            }
    std::set<int> pieces;
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(z.game.TileOrder[c][r], expected[c][r]);
            pieces.insert(z.game.TileOrder[c][r]);
        }
    // Swaps only move pieces about, so all 24 must still be there, each once.
    EXPECT_EQ(pieces.size(), 24u);
    EXPECT_EQ(*pieces.rbegin(), 23);
}

}  // namespace
}  // namespace zulan::gametest
