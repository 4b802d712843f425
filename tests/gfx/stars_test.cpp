/*
 * Checks DrawStars, which projects a field of stars onto a 320 by 200 page, moves them nearer as
 * time passes and replaces those that reach depth 0 or leave the clip rectangle. The fixture holds
 * a test machine with a clock and a seeded random generator, so time passes only when a test says
 * so. Tests place stars by hand, draw, and then look at pixels, depths and the state of the
 * generator. A second generator with the same seed replays the expected draws, which makes the
 * order of the random calls part of what is checked.
 */
#include "gfx/stars.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/test_machine.h"

namespace zulan {
namespace {

// Lies outside the star colours 184 to 191, so a drawn star always differs from the background.
constexpr uint8_t Blank = 0xEE;

class StarsTest : public ::testing::Test {
protected:
    StarsTest() : clock(machine), random(machine), page(std::make_unique<ScreenPage>()) {
        random.Seed(0x1234);
        page->fill(Blank);
    }
    // Base colour 184 and no flags, so this draws a running field and does not start a new one.
    void Draw(int16_t n, uint16_t delay, int16_t extra, int16_t cx = 160, int16_t cy = 100) {
        DrawStars(stars, clip, clock, random, page->data(), cx, cy, n, delay, extra, 184, 0);
    }
    void Place(int i, int16_t x, int16_t y, int16_t z) {
        stars.starX[i] = x;
        stars.starY[i] = y;
        stars.starZ[i] = z;
    }
    // Counts pixels, not stars: two stars on the same spot count once.
    int Drawn() const {
        int n = 0;
        for (uint8_t b : *page) n += b != Blank;
        return n;
    }
    // Makes the next call move: the last step lies 1,000 fine units back.
    void LetTimePass() {
        // 500 ms are about 2,330 fine units, more than the 1,000 taken off below.
        machine.AdvanceMs(500);
        stars.lastStep = clock.ReadTimeStamp() - 1000;
    }

    // Must stay declared before the clock and the generator, which are constructed from it;
    // members are initialised in the order of declaration.
    TestMachine machine;
    Clock clock;
    RandomGenerator random;
    StarField stars;
    ClipRect clip;
    std::unique_ptr<ScreenPage> page;
};

TEST_F(StarsTest, StartingFillsFromTheLastStarDownAndDrawsNothing) {
    // Replays the draws: from star 180 down to 1, in the order x, y, depth. Another order in
    // DrawStars would give other stars from the same seed.
    RandomGenerator same(machine);
    same.Seed(0x1234);
    DrawStars(stars, clip, clock, random, page->data(), 160, 100, 180, 250, 0, 184, StarFlags::Start);
    for (int i = 180; i >= 1; --i) {
        EXPECT_EQ(stars.starX[i], same.Random(320) - 160) << i;
        EXPECT_EQ(stars.starY[i], same.Random(200) - 100) << i;
        EXPECT_EQ(stars.starZ[i], same.Random(255)) << i;
    }
    EXPECT_EQ(stars.starZ[181], 0);
    // Equal states mean that starting took exactly these three draws for each star and no more.
    EXPECT_EQ(random.State(), same.State());
    EXPECT_EQ(Drawn(), 0);
    EXPECT_EQ(stars.lastStep, 0);
}

TEST_F(StarsTest, NoStarsDrawNothingAndChangeNothing) {
    Place(1, 10, 10, 100);
    uint32_t state = random.State();
    LetTimePass();
    Draw(0, 0, 3);
    EXPECT_EQ(Drawn(), 0);
    EXPECT_EQ(random.State(), state);
    EXPECT_EQ(stars.starZ[1], 100);
}

TEST_F(StarsTest, ProjectsAroundTheCentreAndColoursByTheNewDepth) {
    // 40 * 128 / 64 = 80, -20 * 128 / 64 = -40; after the move the depth is 63: colour 184 + 1.
    Place(1, 40, -20, 64);
    // -7 * 128 / 200 truncates towards zero to -4.
    Place(2, -7, 7, 200);
    LetTimePass();
    Draw(2, 250, 0);
    EXPECT_EQ((*page)[(100 - 40) * 320 + 160 + 80], 185);
    EXPECT_EQ(stars.starZ[1], 63);
    // 7 * 128 / 200 is 4, so the row is 104; 199 / 32 is 6, so the colour is 190.
    EXPECT_EQ((*page)[(100 + 4) * 320 + 160 - 4], 184 + 199 / 32);
    EXPECT_EQ(Drawn(), 2);
}

TEST_F(StarsTest, NearestStarsGetTheBaseColour) {
    Place(1, 0, 0, 1);
    LetTimePass();
    Draw(1, 250, 0);
    EXPECT_EQ((*page)[100 * 320 + 160], 184);
    // The star stays at depth 0 until the next visit, where it is replaced before any division by
    // its depth.
    EXPECT_EQ(stars.starZ[1], 0);
}

TEST_F(StarsTest, StarAtDepthZeroIsBornAgainWithoutBeingDrawn) {
    Place(1, 5, 5, 0);
    RandomGenerator same(machine);
    same.Seed(random.State());
    Draw(1, 250, 0);
    EXPECT_EQ(Drawn(), 0);
    EXPECT_EQ(stars.starX[1], same.Random(320) - 160);
    // A reborn star takes its height from -85 up, while a starting field uses -100. Its depth is
    // fixed at 255 and uses no random number.
    EXPECT_EQ(stars.starY[1], same.Random(200) - 85);
    EXPECT_EQ(stars.starZ[1], 255);
    EXPECT_EQ(random.State(), same.State());
}

TEST_F(StarsTest, StarLeavingTheClipIsBornAgainFarAway) {
    Place(1, 159, 0, 60);  // 159 * 128 / 60 + 160 = 499
    Place(2, 0, -50, 100);           // row 100 - 64 = 36
    SetClip(clip, 0, 15, 319, 199);
    Place(3, 0, -99, 60);            // row 100 - 211 = -111: above the status bar
    RandomGenerator same(machine);
    same.Seed(random.State());
    // A move is due, yet the reborn stars end at 255 and not 254: they skip the move in the pass
    // that replaces them.
    LetTimePass();
    Draw(3, 250, 0);
    EXPECT_EQ(Drawn(), 1);
    // Star 3 is visited first, then 2, then 1.
    EXPECT_EQ(stars.starX[3], same.Random(320) - 160);
    EXPECT_EQ(stars.starY[3], same.Random(200) - 85);
    EXPECT_EQ(stars.starX[1], same.Random(320) - 160);
    EXPECT_EQ(stars.starY[1], same.Random(200) - 85);
    EXPECT_EQ(stars.starZ[1], 255);
    EXPECT_EQ(stars.starZ[3], 255);
    EXPECT_EQ(stars.starZ[2], 99);
}

TEST_F(StarsTest, DueTestKeepsTheSpeedToTheClock) {
    Place(1, 10, 10, 100);
    LetTimePass();
    Draw(1, 250, 0);
    EXPECT_EQ(stars.starZ[1], 99);
    // One fine unit is 65536 / 1193182 / 256 seconds, about 0.215 ms. The factor of 1,000,000,000
    // below turns that into nanoseconds, so 100 units are about 21.5 ms.
    int32_t stepped = stars.lastStep;
    // 100 fine units later: not due with delay 250, so it only draws.
    machine.Advance(100ull * 65536 * 1000000000 / 1193182 / 256);
    page->fill(Blank);
    Draw(1, 250, 0);
    EXPECT_EQ(stars.starZ[1], 99);
    EXPECT_EQ(stars.lastStep, stepped);
    EXPECT_EQ(Drawn(), 1);
    // Past 250 units it moves again.
    machine.Advance(200ull * 65536 * 1000000000 / 1193182 / 256);
    // 100 and 200 units add up to 300 since the last step, which is past the delay of 250.
    Draw(1, 250, 0);
    EXPECT_EQ(stars.starZ[1], 98);
    EXPECT_NE(stars.lastStep, stepped);
}

TEST_F(StarsTest, ExtraPassesLeaveAStreak) {
    Place(1, 20, 0, 20);
    LetTimePass();
    Draw(1, 0, 3);
    // One pass and 3 extra ones make four moves, from 20 to 16.
    EXPECT_EQ(stars.starZ[1], 16);
    // Projected from depths 20, 19, 18 and 17 before each move, coloured by the depth after it.
    EXPECT_EQ(Drawn(), 4);
    // The columns are 288, 294, 302 and 310, all on the page. The depths after the moves are below
    // 32, so the base colour stays.
    for (int z : {20, 19, 18, 17}) EXPECT_EQ((*page)[100 * 320 + 160 + 20 * 128 / z], 184) << z;
}

TEST_F(StarsTest, WithoutAMoveEveryPassDrawsTheSamePixel) {
    Place(1, 100, 0, 200);
    LetTimePass();
    Draw(1, 0, 0);
    page->fill(Blank);
    // With a delay of 60,000 no move is due, so all six passes project from depth 199 onto column
    // 160 + 64 = 224.
    Draw(1, 60000, 5);
    EXPECT_EQ(Drawn(), 1);
    EXPECT_EQ(stars.starZ[1], 199);
}

TEST_F(StarsTest, AFieldOf180KeepsFlying) {
    DrawStars(stars, clip, clock, random, page->data(), 160, 100, 180, 250, 0, 184, StarFlags::Start);
    for (int frame = 0; frame < 400; ++frame) {
        // 14 ms are about 65 fine units, so with a delay of 250 a single frame is too short for a
        // move and some frames only draw.
        machine.AdvanceMs(14);
        page->fill(Blank);
        Draw(180, 250, 0);
        for (int i = 1; i <= 180; ++i) ASSERT_TRUE(stars.starZ[i] >= 0 && stars.starZ[i] <= 255);
        for (int o = 0; o < 64000; ++o)
            if ((*page)[o] != Blank) {
                // Depths up to 255 divided by 32 give 0 to 7, hence the colours 184 to 191.
                ASSERT_TRUE((*page)[o] >= 184 && (*page)[o] <= 191);
            }
    }
    EXPECT_GT(Drawn(), 100);
}

}  // namespace
}  // namespace zulan
