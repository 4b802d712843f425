/*
 * Checks how worms steer, step, grow and lose their tails on the wrapping arena grid. SteerWorms
 * turns a key press into a new direction, StepWorms moves the head once the worm's delay has
 * passed and leaves a body cell behind it, and FollowTail then either lets the body grow or moves
 * the tail on. The tests make these calls in that order and advance the clock by hand. Directions
 * are 0 down, 2 right, 4 up and 6 left.
 */
#include "game/movement.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/game_fixture.h"
#include "game/round.h"

namespace zulan::gametest {
namespace {

class MovementTest : public GameTest {
protected:
    MovementTest() { HoldWorm(1); }

    // One frame's worth of movement: keys, then a step once the worm's delay has passed.
    void Frame(int64_t units = 350) {
        // Steering comes before the step, so a key already down decides where this step goes. The
        // default 350 is the delay ResetWorms gives a worm, just enough for one step.
        SteerWorms(z);
        AdvanceUnits(units);
        StepWorms(z);
    }
    // The release matters: a key that stays down is not taken as a new press by a later
    // SteerWorms.
    void Turn(int key) {
        Press(key);
        SteerWorms(z);
        Release(key);
    }
    PlayerRecord& worm = z.game.players[0];
};

// One case has one more cell than keys, because the first step is made without a turn.
struct CellCase {
    const char* what;
    int16_t heading;
    std::vector<int> keys;  // one turn before each step after the first
    std::vector<uint16_t> cells;
};

// The low three bits hold the direction in which the worm left the cell, and the rest the shape.
// 74 is 9 * 8 + 2 (left to the right) and 76 is 9 * 8 + 4 (left upwards); both corners join the
// top and right sides, so they share the 9.
TEST_F(MovementTest, BodyCellsHoldDirectionAndCorner) {
    const CellCase cases[] = {
        {"straight, moving right", 2, {}, {18}},
        {"heading down, turned right", 0, {Key::Right}, {16, 74}},
        {"heading left, turned up", 6, {Key::Up}, {22, 76}},
        {"down, right, then up", 0, {Key::Right, Key::Up}, {16, 74, 28}},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the layer, as the cases start at the same cell and would otherwise see each
        // other's bodies.
        ResetWorms(z, 0);
        PlaceWorm(0, 30, 18, c.heading);
        // Holds the cell each step starts from, since a cell is filled when the head leaves it.
        std::vector<std::pair<int16_t, int16_t>> visited{{worm.x, worm.y}};
        Frame();
        for (int key : c.keys) {
            visited.push_back({worm.x, worm.y});
            Turn(key);
            Frame();
        }
        ASSERT_EQ(visited.size(), c.cells.size());
        for (size_t i = 0; i < visited.size(); ++i)
            EXPECT_EQ(z.game.arena.At(visited[i].first, visited[i].second, 0), c.cells[i]) << "cell " << i;
        EXPECT_EQ(z.game.arena.At(worm.x, worm.y, 0), 0) << "the head is not in the grid";
    }
}

// The grid is 64 cells wide and 37 high, so x wraps between 63 and 0 and y between 36 and 0.
TEST_F(MovementTest, ArenaWrapsAtItsEdges) {
    struct Case {
        int16_t x, y, direction, toX, toY;
    } const cases[] = {
        {63, 10, 2, 0, 10}, {0, 10, 6, 63, 10}, {20, 0, 4, 20, 36}, {20, 36, 0, 20, 0}, {30, 18, 2, 31, 18},
    };
    for (const Case& c : cases) {
        int16_t x = c.x, y = c.y;
        StepCell(z, x, y, c.direction);
        EXPECT_EQ(x, c.toX) << c.x << "," << c.y << " dir " << c.direction;
        EXPECT_EQ(y, c.toY) << c.x << "," << c.y << " dir " << c.direction;
    }
}

TEST_F(MovementTest, LeavingTheArenaEndsTheProgramWithTheOptionSet) {
    z.game.settings.options = Options::LeaveArenaEnds;
    int16_t x = 30, y = 18;
    StepCell(z, x, y, 4);
    EXPECT_EQ(y, 17) << "inside the arena nothing else happens";
    x = 63;
    EXPECT_THROW(StepCell(z, x, y, 2), QuitRequest) << "the program ends the normal way, through Shutdown";
}

TEST_F(MovementTest, OneTurnBetweenSteps) {
    PlaceWorm(0, 30, 18, 2);
    Turn(Key::Left);
    EXPECT_EQ(worm.direction, 2) << "the reverse is refused";
    EXPECT_EQ(worm.flags & WormFlags::Turned, 0);

    Turn(Key::Up);
    // Left is not the reverse of up, so here it is the turn already taken that refuses it.
    Turn(Key::Left);
    EXPECT_EQ(worm.direction, 4) << "the first accepted key wins";
    Frame();
    EXPECT_EQ(worm.flags & WormFlags::Turned, 0) << "the step clears the turn";

    PlaceWorm(0, 30, 18, 2);
    Turn(Key::Right);
    Turn(Key::Up);
    EXPECT_EQ(worm.direction, 2) << "its own direction counts as the turn";
}

TEST_F(MovementTest, APressWhileATurnIsPendingIsLost) {
    PlaceWorm(0, 30, 18, 2);
    Turn(Key::Up);
    Press(Key::Left);  // held down across the step
    SteerWorms(z);
    Frame();
    EXPECT_EQ(worm.direction, 4);
    SteerWorms(z);
    EXPECT_EQ(worm.direction, 4) << "the held key is not a new press after the step";
}

// With a delay of 350 the step falls at 400, and the next delay counts from there: 750 is reached
// in frame 8. Counting from 350 instead would make it due at 700, in frame 7.
TEST_F(MovementTest, StepsEveryFourthFrameAtHundredUnitFrames) {
    PlaceWorm(0, 10, 10, 2);
    worm.lastStep = Now();
    std::vector<int> steppedIn;
    for (int frame = 1; frame <= 16; ++frame) {
        AdvanceUnits(100);
        int16_t before = worm.x;
        StepWorms(z);
        if (worm.x != before) steppedIn.push_back(frame);
    }
    EXPECT_EQ(steppedIn, (std::vector<int>{4, 8, 12, 16}));
}

TEST_F(MovementTest, AHeldWormWaitsFromItsSetTimePlusItsDelay) {
    PlaceWorm(0, 10, 10, 2);
    worm.lastStep = TimeAfterNow(10000);
    // The step is due at 10000 + 350, and that very unit already counts: 10349 is one too early.
    AdvanceUnits(10349);
    StepWorms(z);
    EXPECT_EQ(worm.x, 10);
    AdvanceUnits(1);
    StepWorms(z);
    EXPECT_EQ(worm.x, 11);
}

// The tail waits at 10 for three steps, then moves with the head. After five steps cells 12 to 14
// are filled and the head is at 15, outside the count.
TEST_F(MovementTest, AFreshWormGrowsToThreeCellsThenKeepsItsLength) {
    PlaceWorm(0, 10, 10, 2);
    std::vector<int> cells;
    for (int i = 0; i < 5; ++i) {
        Frame();
        FollowTails(z);
        cells.push_back(CellsOf(0));
    }
    EXPECT_EQ(cells, (std::vector<int>{1, 2, 3, 3, 3}));
    EXPECT_EQ(worm.length, 3);
    EXPECT_EQ(worm.tailX, 12);
    EXPECT_EQ(worm.x, 15);
}

TEST_F(MovementTest, TailsWrapAtTheEdges) {
    PlaceWorm(0, 62, 10, 2);
    worm.targetLength = 1;
    for (int i = 0; i < 3; ++i) {
        Frame();
        FollowTail(z, 0);
    }
    EXPECT_EQ(worm.x, 1);
    EXPECT_EQ(worm.tailX, 0);
    EXPECT_EQ(CellsOf(0), 1);
}

TEST_F(MovementTest, WithoutAStepTheTailOnlyDrawsItsPiece) {
    PlaceWorm(0, 10, 10, 2);
    for (int i = 0; i < 4; ++i) {
        Frame();
        FollowTail(z, 0);
    }
    z.platform.store.LoadSlot(Slot::WormTiles, z.SheetPage.data(), 0);
    auto before = z.game.arena.cells;
    // A copy by value, because worm is a reference and would show the changed record.
    PlayerRecord copy = worm;
    z.WorkPage.fill(0);
    FollowTail(z, 0);
    EXPECT_EQ(z.game.arena.cells, before);
    EXPECT_EQ(worm.tailX, copy.tailX);
    EXPECT_EQ(worm.length, copy.length);
    EXPECT_EQ(CellColour(z.WorkPage.data(), worm.tailX, worm.tailY), TileColour(0, Tile::Tail));
}

TEST_F(MovementTest, TheTailPieceGoesWhereTheTailWasBeforeItMoved) {
    PlaceWorm(0, 10, 10, 2);
    worm.targetLength = 2;
    for (int i = 0; i < 3; ++i) {
        Frame();
        FollowTail(z, 0);
    }
    z.platform.store.LoadSlot(Slot::WormTiles, z.SheetPage.data(), 0);
    Frame();
    int16_t oldTail = worm.tailX;
    // Blanks the page so that the tail colour can only come from the next call.
    z.WorkPage.fill(0);
    FollowTail(z, 0);
    EXPECT_EQ(worm.tailX, oldTail + 1);
    EXPECT_EQ(CellColour(z.WorkPage.data(), oldTail, 10), TileColour(0, Tile::Tail));
}

TEST_F(MovementTest, ShorteningCutsCountPlusOneCells) {
    PlaceWorm(0, 10, 10, 2);
    worm.targetLength = 6;
    for (int i = 0; i < 6; ++i) {
        Frame();
        FollowTail(z, 0);
    }
    ASSERT_EQ(CellsOf(0), 6);
    // Six steps filled cells 10 to 15; the cut frees 10 and 11 and leaves the tail at 12.
    CutTail(z, 0, 2);
    EXPECT_EQ(CellsOf(0), 4);
    EXPECT_EQ(worm.tailX, 12);
    EXPECT_EQ(worm.length, 6) << "length is the caller's business";
}

TEST_F(MovementTest, AShorteningLongerThanTheBodyStopsTheTailAtTheHead) {
    PlaceWorm(0, 10, 10, 2);
    worm.targetLength = 7;
    Frame();
    FollowTail(z, 0);
    ASSERT_EQ(CellsOf(0), 1);
    CutTail(z, 0, 5);
    EXPECT_EQ(CellsOf(0), 0);
    EXPECT_EQ(worm.tailX, worm.x);
    EXPECT_EQ(worm.tailY, worm.y);
    // The worm grows again from its head, and its tail follows the new body.
    worm.length = 0;
    worm.targetLength = 2;
    // From 11 the head reaches 15. The tail waits two steps while the body grows to 2, then moves
    // twice, to 13.
    for (int i = 0; i < 4; ++i) {
        Frame();
        FollowTail(z, 0);
    }
    EXPECT_EQ(CellsOf(0), 2);
    EXPECT_EQ(worm.tailX, worm.x - 2);
}

TEST_F(MovementTest, ResetWormsPlacesOnlyTheWormsItNames) {
    z.platform.random.Seed(7);
    // Seeded alike, this generator replays the numbers ResetWorms draws.
    RandomGenerator reference{machine};
    reference.Seed(7);
    // A nonzero filling shows both a layer that was cleared and one that was left alone.
    z.game.arena.cells.fill(5);
    PlayerRecord& other = z.game.players[0];
    other.x = 3;
    other.lives = 4;
    z.game.players[1].lives = 6;
    z.game.players[1].kills = 2;
    ResetWorms(z, 1);
    EXPECT_EQ(other.x, 3);
    for (int i = 0; i < ArenaLayerCells; ++i) {
        ASSERT_EQ(z.game.arena.cells[i], 5) << "layer 0 untouched";
        ASSERT_EQ(z.game.arena.cells[ArenaLayerCells + i], 0) << "layer 1 cleared";
    }
    const PlayerRecord& w1 = z.game.players[1];
    // These three checks draw from the reference themselves, so they must stay in the order x, y,
    // direction. The results lie in 40 to 59, 0 to 34, and 0, 2, 4 or 6.
    EXPECT_EQ(w1.x, 40 + reference.Random(20));
    EXPECT_EQ(w1.y, reference.Random(35));
    EXPECT_EQ(w1.direction, 2 * reference.Random(4));
    EXPECT_EQ(w1.lastDirection, w1.direction);
    EXPECT_EQ(w1.tailX, w1.x);
    EXPECT_EQ(w1.tailY, w1.y);
    EXPECT_EQ(w1.stepDelay, 350);
    EXPECT_EQ(w1.targetLength, 3);
    EXPECT_EQ(w1.length, 0);
    EXPECT_EQ(w1.lastStep, 0);
    EXPECT_EQ(w1.lives, 6);
    EXPECT_EQ(w1.kills, 2);
    EXPECT_EQ(z.platform.random.State(), reference.State());

    // -1 places both worms, at three draws each.
    ResetWorms(z, -1);
    // The range does not affect how a draw changes the state, so Random(2) serves for each of the
    // six.
    for (int i = 0; i < 6; ++i) reference.Random(2);
    EXPECT_EQ(z.platform.random.State(), reference.State()) << "six numbers for both worms";
    EXPECT_LT(z.game.players[0].x, 20);
    EXPECT_GE(z.game.players[1].x, 40);
    EXPECT_EQ(other.lives, 4);
}

}  // namespace
}  // namespace zulan::gametest
