/*
 * Checks what a pause does to the game's timers and what the pause screen shows. SetTimers gives
 * the timers known values around the current time, Read takes a snapshot, a hold or a whole
 * PauseGame lets the machine's clock run on, and a second snapshot is compared with the first. A
 * timer that the hold shifts keeps its distance from now, while one that it leaves alone keeps its
 * stored value.
 */
#include "game/pause.h"

#include <gtest/gtest.h>

#include <climits>

#include "game/game_fixture.h"

namespace zulan::gametest {
namespace {

class PauseTest : public GameTest {
protected:
    // Every timer relative to now, so that a shift that keeps them all is seen as no change.
    struct Timers {
        int32_t clockStart[2], lastStep[2], until[4], due[3];
        // Read stores these four as they are, not relative to now, so equal snapshots mean the
        // hold did not touch them.
        int32_t lensUntil, unshiftedItem, messageSince, effectParam;
    };
    Timers Read() {
        Timers t{};
        int32_t now = Now();
        // Subtracting as unsigned lets the difference wrap; a clockStart near INT32_MAX could
        // overflow a signed subtraction, which is undefined.
        auto rel = [&](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) - static_cast<uint32_t>(now)); };
        for (int p = 0; p < 2; ++p) {
            t.clockStart[p] = rel(z.game.players[p].clockStart);
            t.lastStep[p] = rel(z.game.players[p].lastStep);
        }
        for (int s = 0; s < 4; ++s) t.until[s] = rel(z.game.effects[s].until);
        for (int i = 0; i < 3; ++i) t.due[i] = rel(z.game.items[i].due);
        t.lensUntil = z.game.lens.lensUntil;
        t.unshiftedItem = z.game.items[3].due;
        t.messageSince = z.services.messages.slots[0].since;
        t.effectParam = z.game.effects[2].param;
        return t;
    }
    void SetTimers() {
        int32_t now = Now();
        z.game.players[0].lastStep = now - 250;  // 100 units before its next step
        z.game.players[1].lastStep = now + 10000;
        z.game.players[0].clockStart = now - 5 * 4660;
        z.game.players[1].clockStart = INT32_MAX - 5;  // wraps when shifted
        z.game.effects[0].until = now + 3000;
        // Only slot 1 is given a kind here, yet all four slots are compared, so the shift must not
        // depend on it.
        z.game.effects[1].kind = 1;
        z.game.effects[1].until = now + 20000;
        // Looks like a deadline but must stay put: of an effect's fields here, only until is
        // shifted.
        z.game.effects[2].param = now + 300;
        z.game.items[0].due = now + 3 * 4600;
        z.game.items[1].due = now - 1;
        // Zero is shifted like any other value: after a hold of 100 units the test wants 100 here.
        z.game.items[2].due = 0;
        z.game.items[3].due = 1234;
        z.game.lens.lensUntil = now + 500;
        z.services.messages.slots[0].since = now;
    }
};

TEST_F(PauseTest, HeldTimeIsTakenOutOfEveryGameTimer) {
    const int64_t lengths[] = {0, 1, 100, 10 * 4660, 3600 * 4660, 1500000000};
    for (int64_t held : lengths) {
        SCOPED_TRACE(held);
        SetTimers();
        Timers before = Read();
        BeginHold(z);
        AdvanceUnits(held);
        EndHold(z);
        Timers after = Read();
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(after.clockStart[p], before.clockStart[p]);
            EXPECT_EQ(after.lastStep[p], before.lastStep[p]) << "still 100 units from its step";
        }
        for (int s = 0; s < 4; ++s) EXPECT_EQ(after.until[s], before.until[s]) << "free slots too";
        for (int i = 0; i < 3; ++i) EXPECT_EQ(after.due[i], before.due[i]);
        EXPECT_EQ(after.lensUntil, before.lensUntil) << "the lens runs out meanwhile";
        EXPECT_EQ(after.unshiftedItem, before.unshiftedItem) << "only slots 0..2 are in play";
        EXPECT_EQ(after.messageSince, before.messageSince);
        EXPECT_EQ(after.effectParam, before.effectParam);
    }
}

TEST_F(PauseTest, EndingAHoldTwiceShiftsTwiceFromTheSameStart) {
    SetTimers();
    int32_t clock = z.game.players[0].clockStart;
    BeginHold(z);
    AdvanceUnits(1000);
    EndHold(z);
    AdvanceUnits(500);
    // Measures from the one BeginHold again, 1000 + 500 = 1500, on top of the 1000 already added:
    // 2500 in all.
    EndHold(z);
    EXPECT_EQ(z.game.players[0].clockStart, clock + 1000 + 1500) << "the start of the hold does not move";
}

TEST_F(PauseTest, ThePauseScreenLastsUntilAKeyAndSwallowsIt) {
    SetTimers();
    Timers before = Read();
    int shownBefore = machine.framesShown;
    // Queued beforehand with a later time, because PauseGame returns only once a key arrives.
    machine.PressKey(Key::Escape, machine.Now() + 1000000000ull);  // a second later
    PauseGame(z);
    int frames = machine.framesShown - shownBefore;
    // One second at about 50 ms a frame gives 20 frames, with one either way allowed.
    EXPECT_GE(frames, 19);
    EXPECT_LE(frames, 21);
    for (uint64_t sleep : machine.sleeps) EXPECT_NEAR(static_cast<double>(sleep), 50e6, 0.3e6);
    EXPECT_EQ(z.platform.keyboard.KeyEvent(Key::Escape), KeyUp) << "the key does not act in the game";
    Timers after = Read();
    EXPECT_EQ(after.clockStart[0], before.clockStart[0]);
    EXPECT_EQ(after.due[0], before.due[0]) << "an item with 3 s left still has them";
    EXPECT_LT(after.lensUntil, before.lensUntil + 1) << "the lens is not shifted";
    bool text = false;
    for (int x = 0; x < ScreenWidth; ++x) text |= Shown(x, 100) == 192;
    EXPECT_TRUE(text) << "\"Game Paused\" in the middle";
}

TEST_F(PauseTest, TheStarCentreGoesOnWhereTheLastPauseLeftIt) {
    machine.PressKey(Key::Space, machine.Now());
    PauseGame(z);
    EXPECT_EQ(z.game.held.angle, 0.01f) << "one frame: the centre at (161, 200)";
    machine.PressKey(Key::Space, machine.Now() + 120000000ull);
    PauseGame(z);
    // Three more frames for 120 ms at 50 ms each. The steps are added one by one because the
    // comparison is exact and a single 0.04f could round differently.
    EXPECT_EQ(z.game.held.angle, 0.01f + 0.01f + 0.01f + 0.01f);
}

}  // namespace
}  // namespace zulan::gametest
