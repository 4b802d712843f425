/*
 * Checks what a worm loses and its rival gains when a head lies on body cells, along with the
 * bonuses for length and survival time, the remarks posted and the trimming of names. Most tests
 * set heads, cells and scores by hand, call one game function directly, then compare the worm
 * records, the round outcome and the posted message. The tests move time on by hand in clock
 * units, so exact clock values can be compared.
 */
#include "game/crashes.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/game_fixture.h"
#include "game/movement.h"

namespace zulan::gametest {
namespace {

class CrashTest : public GameTest {
protected:
    // The clocks start 1000 units in the past, so a clock that a crash starts again can be told
    // from one left running.
    CrashTest() {
        for (PlayerRecord& w : z.game.players) {
            w.lives = 5;
            w.score = 50;
            w.clockStart = TimeAfterNow(-1000);
        }
        PlaceWorm(0, 20, 10, 2);
        PlaceWorm(1, 40, 20, 6);
    }
    PlayerRecord& w0 = z.game.players[0];
    PlayerRecord& w1 = z.game.players[1];
};

// What one call for worm 0 should leave, given 5 lives, 50 points and no kills or deaths
// beforehand. A trailing 0 marks the crashing worm, a trailing 1 the other.
struct CrashCase {
    const char* what;
    bool ownBody, otherBody;
    int lives0, deaths0, score0, kills1, score1, roundKills;
    bool lens, quit;
};

// The two layers are tested separately, so a cell of both bodies costs two deaths in one call: 5 -
// 2 = 3 lives. Only the own-body crash costs points (50 - 5 = 45), and only the other one pays the
// rival (50 + 2 = 52) and counts as a round kill.
TEST_F(CrashTest, AHeadOnBodyCells) {
    const CrashCase cases[] = {
        {"empty cell", false, false, 5, 0, 50, 0, 50, 0, false, false},
        {"the other worm's body", false, true, 4, 1, 50, 1, 52, 1, false, true},
        {"its own body", true, false, 4, 1, 45, 0, 50, 0, true, true},
        {"a cell of both bodies", true, true, 3, 2, 45, 1, 52, 1, true, true},
    };
    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (PlayerRecord& w : z.game.players) {
            w.lives = 5;
            w.score = 50;
            w.kills = w.deaths = 0;
        }
        z.game.lens.lensUntil = 0;
        // This wipes the worms' own cells too, leaving the cell under worm 0's head as the only
        // one that can matter.
        z.game.arena.cells.fill(0);
        z.game.arena.At(w0.x, w0.y, 0) = c.ownBody ? 18 : 0;
        z.game.arena.At(w0.x, w0.y, 1) = c.otherBody ? 22 : 0;
        int32_t otherClock = w1.clockStart;
        RoundOutcome round;
        // Worm 0's clock is not reset between cases. Without this step a restart made in the case
        // before would still equal the present time and hide a missing one.
        AdvanceUnits(10);
        CrashTests(z, 0, round);
        EXPECT_EQ(w0.lives, c.lives0);
        EXPECT_EQ(w0.deaths, c.deaths0);
        EXPECT_EQ(w0.score, c.score0) << "a crash into the other worm costs no points";
        EXPECT_EQ(w0.kills, 0);
        EXPECT_EQ(w1.kills, c.kills1);
        EXPECT_EQ(w1.score, c.score1);
        EXPECT_EQ(w1.deaths, 0);
        EXPECT_EQ(w1.lives, 5);
        EXPECT_EQ(round.roundKills, c.roundKills);
        EXPECT_EQ(round.quit, c.quit);
        EXPECT_EQ(round.result, 0);
        EXPECT_EQ(z.game.lens.lensUntil != 0, c.lens);
        if (c.quit) {
            EXPECT_EQ(w0.clockStart, Now()) << "the clock starts again";
        }
        EXPECT_EQ(w1.clockStart, otherClock) << "the other worm's clock runs on";
    }
}

// The first crash already sets quit, yet the second call must still count in full.
TEST_F(CrashTest, BothWormsCrashingInOneFrameCountTwoKills) {
    z.game.arena.At(w0.x, w0.y, 1) = 18;
    z.game.arena.At(w1.x, w1.y, 0) = 18;
    RoundOutcome round;
    CrashTests(z, 0, round);
    CrashTests(z, 1, round);
    EXPECT_EQ(w0.lives, 4);
    EXPECT_EQ(w1.lives, 4);
    EXPECT_EQ(w0.kills, 1);
    EXPECT_EQ(w1.kills, 1);
    EXPECT_EQ(round.roundKills, 2);
    EXPECT_TRUE(round.quit);
}

TEST_F(CrashTest, OwnCrashStartsTheLensAndARemarkWithTheNames) {
    SetName(0, "Al");
    SetName(1, " Bo");
    w0.score = 3;
    z.game.arena.At(w0.x, w0.y, 0) = 18;
    RoundOutcome round;
    CrashTests(z, 0, round);
    // 3 - 5 = -2: the crash itself does not stop at zero.
    EXPECT_EQ(w0.score, -2) << "the frame sets it to 0 afterwards";
    EXPECT_EQ(z.game.lens.lensUntil, TimeAfterNow(140010));
    // The lens lands at a random spot, so only its bounds are checked.
    EXPECT_GE(z.game.lens.lensX, 500);
    EXPECT_LT(z.game.lens.lensX, 2500);
    EXPECT_GE(z.game.lens.lensY, 500);
    EXPECT_LT(z.game.lens.lensY, 1500);
    EXPECT_EQ(z.services.messages.MessageArg1, "Al");
    EXPECT_EQ(z.services.messages.MessageArg2, " Bo") << "only trailing blanks go";
    EXPECT_EQ(Message(0).text, "remark 0 Al  Bo");
    EXPECT_EQ(Message(0).colour, 182);
}

TEST_F(CrashTest, LengthBonusAtHundredAndFortyOne) {
    // A worm of 141 cells: along row 5, down one row and back.
    HoldWorm(1);
    PlaceWorm(0, 0, 5, 2);
    w0.targetLength = 141;
    // Sets the direction directly, without keys. The tail must follow after each step. The walks
    // below add up to 63 + 1 + 63 + 1 + 13 = 141 steps.
    auto walk = [&](int16_t direction, int steps) {
        w0.direction = direction;
        for (int i = 0; i < steps; ++i) {
            AdvanceUnits(350);
            StepWorms(z);
            FollowTail(z, 0);
        }
    };
    walk(2, 63);
    walk(0, 1);
    walk(6, 63);
    walk(0, 1);
    walk(2, 13);
    ASSERT_EQ(w0.length, 141);
    w0.lives = 2;
    w0.score = 7;
    LengthBonus(z, 0);
    int cells = 0;
    // Counts the first layer only, which is worm 0's, so worm 1's body does not disturb the sum.
    for (int i = 0; i < ArenaLayerCells; ++i) cells += z.game.arena.cells[i] != 0;
    EXPECT_EQ(cells, 4);
    EXPECT_EQ(w0.length, 4);
    EXPECT_EQ(w0.targetLength, 4);
    EXPECT_EQ(w0.lives, 3);
    EXPECT_EQ(w0.score, 207);
    EXPECT_EQ(Message(0).text.rfind("info 7", 0), 0u);
    EXPECT_EQ(Message(0).colour, 192);

    w0.length = 140;
    LengthBonus(z, 0);
    EXPECT_EQ(w0.length, 140) << "140 cells earn nothing";
}

// A second is 4660 units, so 60 s is 279600. The cases run in order and the score adds up: minute
// 1 pays 10, minute 2 pays 20, making 30.
TEST_F(CrashTest, SurvivalClockAndMinuteBonus) {
    struct Case {
        int64_t units;
        const char* text;
        int score;  // after the reading
    } const cases[] = {
        {279134, "00:59", 0},      // 59.9 s
        {279600, "01:00", 10},     // 60 s: the bonus
        {279600 + 100, "01:00", 10},  // paid once
        {120 * 4660, "02:00", 30},
        {125 * 4660, "02:05", 30},
        {3600 * 4660, "00:00", 30},  // an hour reads 00 again, and pays nothing
        {3660 * 4660, "01:00", 40},  // minute 1 again after minute 2 was the last paid
        {3661 * 4660, "01:01", 40},
    };
    w0.score = 0;
    w0.clockStart = Now();
    int32_t start = w0.clockStart;
    for (const Case& c : cases) {
        // Each reading is set from the clock's start, not from the previous case, so the offsets
        // do not accumulate.
        SetUnits(static_cast<int64_t>(start) - origin + c.units);
        EXPECT_EQ(SurvivalClock(z, 0), c.text) << c.units;
        EXPECT_EQ(w0.score, c.score) << c.units;
    }
}

TEST_F(CrashTest, TheMinuteBonusIsNotPaidTwiceForTheSameMinuteCount) {
    w0.score = 0;
    w0.clockStart = Now();
    AdvanceUnits(60 * 4660);
    SurvivalClock(z, 0);
    ASSERT_EQ(w0.score, 10);
    // The worm dies and lives another minute: minute 1 was the last one paid.
    w0.clockStart = Now();
    AdvanceUnits(60 * 4660);
    EXPECT_EQ(SurvivalClock(z, 0), "01:00");
    EXPECT_EQ(w0.score, 10);
}

// The divisor is 2 to the 24th, so these fractions fit a float exactly and can be compared for
// equality.
TEST(RandomFraction, FirstDrawsOfARun) {
    RemarkGenerator generator;
    EXPECT_EQ(RandomFraction(generator), 1547971.0f / 16777216.0f);
    EXPECT_EQ(RandomFraction(generator), 5541498.0f / 16777216.0f);
    EXPECT_EQ(RandomFraction(generator), 7297877.0f / 16777216.0f);
}

TEST_F(CrashTest, RemarksComeFromTheFirstDrawsOfTheRun) {
    // Groups end at 4, 9, 14: group 0 is 0..4, group 1 is 5..9, group 2 is 10..14.
    struct Case {
        std::vector<int16_t> groups;
        std::vector<int> remarks;
    } const cases[] = {
        {{0, 1, 2}, {0, 6, 12}},
        {{2, 2, 2}, {10, 11, 12}},
    };
    SetName(0, "Al");
    SetName(1, "Bo");
    // The names are filled in by hand because no crash comes before the remark here.
    z.services.messages.MessageArg1 = "Al";
    z.services.messages.MessageArg2 = "Bo";
    for (const Case& c : cases) {
        // Each case needs a new generator, or the second would go on from the fourth draw.
        z.game.remarks = RemarkGenerator{};
        for (size_t i = 0; i < c.groups.size(); ++i) {
            // Each remark posted after the one before has risen out of the way.
            AdvanceUnits(20000);
            for (int k = 0; k < 8; ++k) {
                AdvanceUnits(301);
                ShowMessage(z);
            }
            PlayRemark(z, c.groups[i]);
            EXPECT_EQ(Message(0).text, "remark " + std::to_string(c.remarks[i]) + " Al Bo") << i;
        }
    }
}

// Exactly eight bytes are copied, without a terminator, so "Longname" shows that a name with no
// blank to stop at comes back whole.
TEST(PlayerNames, TrimmedForMessages) {
    PlayerRecord p;
    std::memcpy(p.name.data(), " Ann B  ", 8);
    EXPECT_EQ(NameWithoutTrailingBlanks(p), " Ann B");
    EXPECT_EQ(TrimmedName(p), "Ann B");
    std::memcpy(p.name.data(), "        ", 8);
    EXPECT_EQ(TrimmedName(p), "");
    std::memcpy(p.name.data(), "Longname", 8);
    EXPECT_EQ(NameWithoutTrailingBlanks(p), "Longname");
}

}  // namespace
}  // namespace zulan::gametest
