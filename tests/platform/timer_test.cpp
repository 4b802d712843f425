/*
 * Checks the random numbers, the time stamp and the delay against a TestMachine whose time the
 * test sets itself, so results can be worked out beforehand. Generator, clock and delay all take
 * the machine they work on.
 */
#include <gtest/gtest.h>

#include "platform/timer.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

TEST(Random, SequenceFromStateZero) {
    TestMachine machine;
    RandomGenerator random{machine};
    random.Seed(0);
    EXPECT_EQ(random.Random(65535), 13849);
    EXPECT_EQ(random.State(), 0x62E93619u);
    EXPECT_EQ(random.Random(65535), 3485);
    EXPECT_EQ(random.State(), 0xA5820D9Du);
    EXPECT_EQ(random.Random(65535), 40098);
}

// Random(0) can only give 0 but still takes a step, so the next call draws on 3485, which is odd
// and gives 1.
TEST(Random, SmallRangesStillAdvance) {
    TestMachine machine;
    RandomGenerator random{machine};
    random.Seed(0);
    EXPECT_EQ(random.Random(0), 0);            // m = 1
    EXPECT_EQ(random.Random(1), 3485 % 2);     // m = 2
    EXPECT_EQ(random.Random(10), 40098 % 10);
}

TEST(Random, SeedsFromTheTimeOfDayOnFirstUse) {
    TestMachine machine;
    machine.startTime = {12, 34, 56, 78};
    RandomGenerator random{machine};
    random.Random(2);
    RandomGenerator fixed{machine};
    // Each part of the time fills one byte, making 0x0C22384E; comparing states is stricter than
    // comparing small results.
    fixed.Seed((12u << 24) | (34u << 16) | (56u << 8) | 78u);
    fixed.Random(2);
    EXPECT_EQ(random.State(), fixed.State());
}

TEST(ReadTimeStamp, CountsTicksSinceMidnightTimes256) {
    TestMachine machine;
    machine.startTime = {1, 0, 0, 0};
    machine.Advance(5'000'000'000ull);  // the fine clock need not start at zero
    Clock clock{machine};
    int32_t start = clock.ReadTimeStamp();
    // At 1:00:05, 3605 s of 4660.87 units each since midnight.
    EXPECT_NEAR(start, 3605.0 * 1193182.0 / 256.0, 1.0);
    machine.Advance(1'000'000'000ull);
    EXPECT_EQ(clock.ReadTimeStamp() - start, 4660);  // 4660.87 units in one second
    machine.Advance(2'000'000'000ull);
    // Three seconds make 13982.6 units, more than 3 * 4660 = 13980: fractions are not lost at each
    // reading.
    EXPECT_EQ(clock.ReadTimeStamp() - start, 13982);
}


TEST(DelayMs, WaitsWholePeriodsAndNothingForZero) {
    TestMachine machine;
    DelayMs(machine, 0);
    DelayMs(machine, -3);
    EXPECT_EQ(machine.SleptNanos(), 0u);
    DelayMs(machine, 1000);
    EXPECT_NEAR(static_cast<double>(machine.SleptNanos()), 997.33e6, 0.01e6);
}

}  // namespace
}  // namespace zulan
