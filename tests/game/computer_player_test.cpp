#include "game/computer_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "game/frame.h"
#include "game/game_fixture.h"
#include "game/movement.h"
#include "game/new_game.h"
#include "game/round.h"

namespace zulan {
namespace {

using gametest::GameTest;

constexpr PlayerKind AllKinds[] = {PlayerKind::Easy, PlayerKind::Normal, PlayerKind::Hard, PlayerKind::Baseline};

int Wrap(int v, int n) { return (v % n + n) % n; }

bool Taken(const GameState& g, int x, int y) {
    return g.arena.At(x, y, 0) != 0 || g.arena.At(x, y, 1) != 0;
}

// The cell a worm at (x, y) reaches going `direction`.
std::pair<int, int> Ahead(int x, int y, int direction) {
    return {Wrap(x + DirectionStep[direction].column, ArenaColumns), Wrap(y + DirectionStep[direction].row, ArenaRows)};
}

// An arena strewn with body pieces of both worms at random (each piece pointing some random way,
// as a worm's cells do), the heads on free cells, an item or two lying about.
GameState RandomArena(std::mt19937& random, int density) {
    GameState g;
    for (int i = 0; i < 9; ++i) g.ItemCellWidth[static_cast<size_t>(i)] = static_cast<int16_t>(i < 5 ? 2 : 3);
    for (int p = 0; p < 2; ++p)
        for (int y = 0; y < ArenaRows; ++y)
            for (int x = 0; x < ArenaColumns; ++x)
                if (static_cast<int>(random() % 100) < density / 2)
                    g.arena.At(x, y, p) = static_cast<uint16_t>(16 + 2 * (random() % 4));
    for (int p = 0; p < 2; ++p) {
        PlayerRecord& w = g.players[static_cast<size_t>(p)];
        do {
            w.x = static_cast<int16_t>(random() % ArenaColumns);
            w.y = static_cast<int16_t>(random() % ArenaRows);
        } while (Taken(g, w.x, w.y));
        w.direction = w.lastDirection = static_cast<int16_t>(2 * (random() % 4));
        w.tailX = static_cast<int16_t>(random() % ArenaColumns);
        w.tailY = static_cast<int16_t>(random() % ArenaRows);
        w.length = static_cast<int16_t>(random() % 140);
        w.targetLength = static_cast<int16_t>(w.length + random() % 5);
        w.stepDelay = static_cast<int16_t>(100 + random() % 500);
    }
    for (int i = 0; i < ItemSlotsInPlay; ++i) {
        ItemSlot& item = g.items[static_cast<size_t>(i)];
        item.kind = static_cast<int16_t>(static_cast<int>(random() % 10) - 1);
        item.x = static_cast<int16_t>(random() % 60);
        item.y = static_cast<int16_t>(random() % 36);
    }
    return g;
}

// Over many arenas, from nearly empty to nearly full: when one of the three ways ahead is free, no
// computer player takes a way onto a body cell, and none turns back on itself.
TEST(ComputerChoice, NeverIntoABodyWhenAWayIsFree) {
    std::mt19937 random(24);
    auto scratch = std::make_unique<ComputerScratch>();
    int cornered = 0;
    for (int n = 0; n < 1500; ++n) {
        const int density = 5 + n % 90;
        GameState g = RandomArena(random, density);
        const int p = n % 2;
        const PlayerRecord& w = g.players[static_cast<size_t>(p)];
        bool anyFree = false;
        for (int turn : {0, 2, 6}) {
            auto [x, y] = Ahead(w.x, w.y, (w.direction + turn) % 8);
            anyFree = anyFree || !Taken(g, x, y);
        }
        cornered += !anyFree;
        for (PlayerKind kind : AllKinds) {
            ComputerRandom own{static_cast<uint64_t>(n)};
            const int16_t d = ChooseDirection(g, p, kind, *scratch, own);
            SCOPED_TRACE(::testing::Message() << "arena " << n << ", density " << density << ", kind "
                                              << static_cast<int>(kind));
            ASSERT_NE(d, (w.direction + 4) % 8);
            ASSERT_EQ(d % 2, 0);
            auto [x, y] = Ahead(w.x, w.y, d);
            if (anyFree) {
                ASSERT_FALSE(Taken(g, x, y)) << "went to (" << x << ", " << y << ")";
            }
        }
    }
    // The arenas cover the case with no way out too.
    EXPECT_GT(cornered, 10);
}

// The same arena and the same generator give the same choice, whatever the scratch space held;
// and the choice leaves the game's records alone.
TEST(ComputerChoice, SameStateSameChoice) {
    std::mt19937 random(7);
    auto first = std::make_unique<ComputerScratch>();
    auto second = std::make_unique<ComputerScratch>();
    for (int n = 0; n < 300; ++n) {
        const GameState g = RandomArena(random, 20 + n % 50);
        const GameState before = g;
        second->freeFrom.fill(static_cast<int16_t>(n));
        second->mine.fill(5);
        for (PlayerKind kind : AllKinds) {
            ComputerRandom a{static_cast<uint64_t>(n) * 31}, b = a;
            const int16_t one = ChooseDirection(g, n % 2, kind, *first, a);
            const int16_t two = ChooseDirection(g, n % 2, kind, *second, b);
            ASSERT_EQ(one, two) << "arena " << n;
            ASSERT_EQ(a.state, b.state);
        }
        ASSERT_EQ(g.arena.cells, before.arena.cells);
    }
}

// An empty arena with one worm of the given body: `cells` from tail to head as directions.
class ComputerArena : public ::testing::Test {
protected:
    ComputerArena() {
        for (int i = 0; i < 9; ++i) g.ItemCellWidth[static_cast<size_t>(i)] = 2;
        for (ItemSlot& item : g.items) item.kind = ItemKind::None;
        for (PlayerRecord& w : g.players) w.stepDelay = 350;
        // The other worm far away, heading away.
        Place(1, 60, 30, 4);
    }
    // A worm of three body cells in a line behind its head.
    void Place(int p, int x, int y, int direction) {
        PlayerRecord& w = g.players[static_cast<size_t>(p)];
        auto& layer = g.arena.cells;
        for (size_t c = 0; c < ArenaLayerCells; ++c) layer[c + ArenaLayerCells * static_cast<size_t>(p)] = 0;
        w.x = static_cast<int16_t>(x);
        w.y = static_cast<int16_t>(y);
        w.direction = w.lastDirection = static_cast<int16_t>(direction);
        w.length = w.targetLength = 3;
        const Step back = DirectionStep[static_cast<size_t>((direction + 4) % 8)];
        for (int k = 1; k <= 3; ++k) {
            w.tailX = static_cast<int16_t>(Wrap(x + k * back.column, ArenaColumns));
            w.tailY = static_cast<int16_t>(Wrap(y + k * back.row, ArenaRows));
            g.arena.At(w.tailX, w.tailY, p) = static_cast<uint16_t>(16 + direction);
        }
    }
    void Wall(int layer, int x, int y) { g.arena.At(Wrap(x, ArenaColumns), Wrap(y, ArenaRows), layer) = 16; }
    int16_t Choice(PlayerKind kind, uint64_t seed = 1) {
        ComputerRandom own{seed};
        return ChooseDirection(g, 0, kind, *scratch, own);
    }

    GameState g;
    std::unique_ptr<ComputerScratch> scratch = std::make_unique<ComputerScratch>();
};

// Straight ahead lies a pocket of three cells behind an opening; the way up is open. Hard sees
// far enough to keep out of the pocket, and so does Normal but for its slips; the plain player
// walks in.
TEST_F(ComputerArena, KeepsOutOfAPocket) {
    Place(0, 10, 10, 2);  // heading right
    // A pocket to the right: cells (11..13, 10) open, walled all round except at (11, 10)'s left.
    for (int x = 11; x <= 14; ++x) {
        Wall(1, x, 9);
        Wall(1, x, 11);
    }
    Wall(1, 14, 10);
    Wall(1, 10, 11);  // below the head, so the choice is between the pocket and up
    int normalOut = 0;
    for (uint64_t seed = 1; seed <= 100; ++seed) {
        EXPECT_EQ(Choice(PlayerKind::Hard, seed), 4) << "seed " << seed;
        normalOut += Choice(PlayerKind::Normal, seed) == 4;
    }
    // Normal now and then takes a wrong turn, into an open cell.
    EXPECT_GE(normalOut, 90);
    EXPECT_LT(normalOut, 100);
    EXPECT_EQ(Choice(PlayerKind::Baseline), 2);
}

// In an open arena Hard goes for the food: across first when the food is beside it.
TEST_F(ComputerArena, HeadsForFood) {
    struct Case {
        const char* what;
        int foodX, foodY, direction;
    } cases[] = {
        {"food above", 20, 5, 4},
        {"food below", 20, 15, 0},
        {"food ahead", 30, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place(0, 20, 10, 2);
        g.items[0] = ItemSlot{ItemKind::Food, static_cast<int16_t>(c.foodX), static_cast<int16_t>(c.foodY), 0};
        EXPECT_EQ(Choice(PlayerKind::Hard), c.direction);
        EXPECT_EQ(Choice(PlayerKind::Baseline), c.direction);
    }
}

// The stop item straight ahead, nothing else about: Hard steps round it, not onto it.
TEST_F(ComputerArena, StepsRoundAHarmfulItem) {
    Place(0, 20, 10, 2);
    g.items[1] = ItemSlot{ItemKind::Stop, 21, 10, 0};
    EXPECT_NE(Choice(PlayerKind::Hard), 2);
    g.items[1] = ItemSlot{ItemKind::Slow, 21, 10, 0};
    g.items[0] = ItemSlot{ItemKind::Food, 30, 10, 0};
    EXPECT_EQ(Choice(PlayerKind::Hard), 2);
}

// The computer's fingers in a real frame: it presses its worm's own key while the worms are
// steered and lets go at once, draws nothing from the game's generator, and leaves a game of
// two people alone.
class ComputerKeys : public GameTest {
protected:
    // A game of these two players from the seed, at the start of its first round.
    void StartRound(uint32_t seed, PlayerKind first, PlayerKind second) {
        z.platform.random.Seed(seed);
        z.computers.kind = {first, second};
        StartGame(z, 3);
        ResetWorms(z, -1);
        BeginRound(z, round);
    }
    // Frames of the round, a display refresh apart, until it ends.
    void Play(int frames) {
        for (int frame = 0; frame < frames && !round.outcome.quit; ++frame) {
            PlayFrame(z, round);
            machine.Advance(14268000);
        }
    }

    RoundState round;
};

TEST_F(ComputerKeys, PressesItsOwnKeyOnlyWhileSteering) {
    PlaceWorm(0, 20, 10, 2);
    PlaceWorm(1, 50, 30, 4);
    z.game.arena.At(21, 10, 1) = 16;  // a body piece straight ahead of worm 0
    z.game.arena.At(20, 11, 1) = 16;  // and one below: up is the way
    z.computers.kind[0] = PlayerKind::Hard;
    BeginComputerRound(z);
    const uint32_t generator = z.platform.random.State();
    ComputerKeysDown(z);
    const int up = z.game.settings.keys[0];
    EXPECT_EQ(z.platform.keyboard.state.pressed[static_cast<size_t>(up)], 1);
    SteerWorms(z);
    ComputerKeysUp(z);
    EXPECT_EQ(z.game.players[0].direction, 4);
    EXPECT_EQ(z.game.players[1].direction, 4);
    EXPECT_EQ(z.platform.keyboard.AnyKeyDown(), 0);
    EXPECT_EQ(z.platform.random.State(), generator);
    // The worm has turned: nothing more is pressed until it has stepped.
    ComputerKeysDown(z);
    EXPECT_EQ(z.platform.keyboard.AnyKeyDown(), 0);
}

TEST_F(ComputerKeys, TwoPeopleOnlyTouchNothing) {
    PlaceWorm(0, 20, 10, 2);
    PlaceWorm(1, 50, 30, 4);
    z.game.arena.At(21, 10, 1) = 16;
    const KeyState keys = z.platform.keyboard.state;
    const uint32_t generator = z.platform.random.State();
    BeginComputerRound(z);
    ComputerKeysDown(z);
    ComputerKeysUp(z);
    EXPECT_EQ(z.platform.keyboard.state.pressed, keys.pressed);
    EXPECT_EQ(z.platform.keyboard.state.reported, keys.reported);
    EXPECT_EQ(z.platform.random.State(), generator);
}

// Two Hard players through whole frames of a round keep clear of everything for a good while and
// find food.
TEST_F(ComputerKeys, HardAgainstHardKeepsPlaying) {
    StartRound(99, PlayerKind::Hard, PlayerKind::Hard);
    Play(3000);
    EXPECT_FALSE(round.outcome.quit);
    EXPECT_GE(z.game.players[0].score, 20);
    EXPECT_GE(z.game.players[1].score, 20);
}

// Pause in a game of two computers: the pause screen waits for a person's key as in any game (no
// key of the computers' is down while it shows), and the worms play on afterwards.
TEST_F(ComputerKeys, PauseWaitsForAPersonsKey) {
    StartRound(5, PlayerKind::Hard, PlayerKind::Normal);
    Play(300);
    ASSERT_TRUE(round.running);
    ASSERT_FALSE(round.outcome.quit);
    const PlayerRecord before = z.game.players[0];
    // Pauses at several moments, whatever the computers were about to do.
    for (int pause = 0; pause < 8 && !round.outcome.quit; ++pause) {
        PressPause();
        const uint64_t paused = machine.Now();
        machine.PressKey(Key::Space, paused + 1000000000ull);
        PlayFrame(z, round);
        EXPECT_GE(machine.Now() - paused, 1000000000ull) << "pause " << pause;
        Play(3 + pause);
    }
    Play(100);
    const PlayerRecord& after = z.game.players[0];
    EXPECT_TRUE(after.x != before.x || after.y != before.y);
}

}  // namespace
// A player on another machine joins to steer worm 2: the computer that played it presses none of
// its keys while they are there, and takes the worm again when they go; the message line says each.
TEST_F(ComputerKeys, StandsAsideOnWormTwoWhileAPlayerOnAnotherMachineSteersIt) {
    StartRound(5, PlayerKind::Human, PlayerKind::Hard);
    Play(600);
    ASSERT_TRUE(round.running);
    auto tell = [&](RemotePlayerChange change) {
        HostEvent e{HostEvent::Kind::RemotePlayer};
        e.code = static_cast<int16_t>(change);
        machine.QueueEvent(e, machine.Now());
        Play(2);  // taken as a frame is shown, posted in the next
    };
    auto posted = [&] { return z.services.messages.slots[static_cast<size_t>(z.services.messages.lastSlot)].text; };
    // Frames until worm 2 turns, at most `frames`.
    auto framesToTurn = [&](int frames) {
        const int16_t direction = z.game.players[1].direction;
        for (int frame = 0; frame < frames && !round.outcome.quit; ++frame) {
            Play(1);
            if (z.game.players[1].direction != direction) return frame;
        }
        return frames;
    };
    ASSERT_LT(framesToTurn(3000), 3000) << "the computer steers worm 2";

    tell(RemotePlayerChange::Joined);
    EXPECT_EQ(posted(), "Player 2 has joined: computer off");
    EXPECT_EQ(framesToTurn(700), 700) << "no key of worm 2's is pressed but the player's";
    ASSERT_FALSE(round.outcome.quit);

    tell(RemotePlayerChange::Lost);
    EXPECT_EQ(posted(), "Player 2 is lost: computer on");
    EXPECT_LT(framesToTurn(3000), 3000) << "the computer steers worm 2 again";
}

}  // namespace zulan
