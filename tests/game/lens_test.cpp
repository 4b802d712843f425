#include "game/lens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/effects.h"
#include "game/game_fixture.h"

namespace zulan::gametest {
namespace {

class LensTest : public GameTest {
protected:
    LensTest() {
        z.game.spin = SpinState{0, 100, 1, true};
        z.game.effectsTick.nextTick = TimeAfterNow(100000000);
    }
    // The lens table in slot 5: entry k from `entry`.
    void SetTable(const std::function<uint16_t(int)>& entry) {
        ScreenPage words{};
        for (int k = 0; k < 2500; ++k) WriteWord(words.data() + 2 * k, entry(k));
        z.platform.store.SaveSlot(Slot::LensTable, words.data());
    }
    void PutLens(int16_t x, int16_t y, int16_t stepX = 5, int16_t stepY = 2) {
        z.game.lens = LensState{x, y, stepX, stepY, TimeAfterNow(100000)};
    }
    static uint8_t Patterned(int x, int y) { return static_cast<uint8_t>(2 + (x + 3 * y) % 250); }
    void FillWithPattern() {
        for (int i = 0; i < PictureBytes; ++i) z.WorkPage[static_cast<size_t>(i)] = Patterned(i % 320, i / 320);
    }
};

TEST_F(LensTest, StartsAtARandomCornerInTheMiddleAndFirstMovesHalfAPixelRight) {
    int lowX = 1000, highX = 0, lowY = 1000, highY = 0;
    for (int i = 0; i < 2000; ++i) {
        RandomGenerator reference = z.platform.random;
        StartLens(z);
        const LensState lens = z.game.lens;
        EXPECT_EQ(lens.lensX, 500 + reference.Random(2000));
        EXPECT_EQ(lens.lensY, 500 + reference.Random(1000));
        lowX = std::min(lowX, lens.lensX / 10);
        highX = std::max(highX, lens.lensX / 10);
        lowY = std::min(lowY, lens.lensY / 10);
        highY = std::max(highY, lens.lensY / 10);
    }
    EXPECT_EQ(lowX, 50);
    EXPECT_EQ(highX, 249);
    EXPECT_EQ(lowY, 50);
    EXPECT_EQ(highY, 149);
    EXPECT_EQ(z.game.lens.lensUntil, TimeAfterNow(140010));
    const LensState before = z.game.lens;
    const uint32_t state = z.platform.random.State();
    MoveLens(z);
    EXPECT_EQ(z.game.lens.lensX, before.lensX + 5) << "half a pixel right";
    EXPECT_EQ(z.game.lens.lensY, before.lensY + 2) << "a fifth of a pixel down";
    EXPECT_EQ(z.platform.random.State(), state) << "no bounce, no draw";
}

// Past an edge the lens takes a new random speed back; both edges can be passed in one move,
// the horizontal one drawing first.
TEST_F(LensTest, BouncesOffTheEdgesWithRandomSpeedsInOrder) {
    struct Case {
        int16_t x, y, stepX, stepY;
        int xRange, xBase, xSign;  // 0: no draw for this direction
        int yRange, yBase, ySign;
    } const cases[] = {
        {3000, 800, 5, 2, 30, 1, -1, 0, 0, 0},   // 3005: 1 - Random(30)
        {2, 800, -5, 2, 30, 1, 1, 0, 0, 0},      // -3: 1 + Random(30)
        {1000, 1699, 5, 2, 0, 0, 0, 20, 1, -1},  // 1701: 1 - Random(20)
        {1000, 1, 5, -2, 0, 0, 0, 20, 1, 1},     // -1: 1 + Random(20)
        {2999, 1699, 5, 2, 30, 1, -1, 20, 1, -1},
        {0, 0, -1, -1, 30, 1, 1, 20, 1, 1},
        {3000, 1700, 0, 0, 0, 0, 0, 0, 0, 0},    // on the edge is not past it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        PutLens(c.x, c.y, c.stepX, c.stepY);
        RandomGenerator reference = z.platform.random;
        int16_t stepX = c.stepX, stepY = c.stepY;
        if (c.xRange)
            stepX = static_cast<int16_t>(c.xBase + c.xSign * reference.Random(static_cast<uint16_t>(c.xRange)));
        if (c.yRange)
            stepY = static_cast<int16_t>(c.yBase + c.ySign * reference.Random(static_cast<uint16_t>(c.yRange)));
        MoveLens(z);
        EXPECT_EQ(z.game.lens.lensX, c.x + c.stepX);
        EXPECT_EQ(z.game.lens.lensY, c.y + c.stepY);
        EXPECT_EQ(z.game.lens.lensStepX, stepX);
        EXPECT_EQ(z.game.lens.lensStepY, stepY);
        EXPECT_EQ(z.platform.random.State(), reference.State());
    }
}

// A new speed of +1 at 3005 takes the lens further right; the next move tests the edge again.
TEST_F(LensTest, ASpeedOfOneAtTheRightEdgeGoesOnUntilTheNextMove) {
    uint32_t seed = 1;
    for (;; ++seed) {
        RandomGenerator probe = z.platform.random;
        probe.Seed(seed);
        if (probe.Random(30) == 0) break;
    }
    z.platform.random.Seed(seed);
    PutLens(3000, 800);
    MoveLens(z);
    EXPECT_EQ(z.game.lens.lensX, 3005);
    EXPECT_EQ(z.game.lens.lensStepX, 1);
    RandomGenerator reference = z.platform.random;
    MoveLens(z);
    EXPECT_EQ(z.game.lens.lensX, 3006);
    EXPECT_EQ(z.game.lens.lensStepX, 1 - reference.Random(30));
}

TEST_F(LensTest, AnEndedLensNeitherMovesNorDraws) {
    FillWithPattern();
    const ScreenPage before = z.WorkPage;
    PutLens(1000, 1000);
    z.game.lens.lensUntil = Now();
    SetTable([](int) { return uint16_t{0}; });
    z.game.effectsTick.nextTick = 0;
    DrawEffects(z);
    EXPECT_EQ(z.game.lens.lensX, 1000);
    EXPECT_TRUE(z.WorkPage == before);
}

// The pass draws the lens where it is and moves it on its tick afterwards.
TEST_F(LensTest, ThePassDrawsTheLensThenMovesIt) {
    FillWithPattern();
    PutLens(995, 1198);
    // Every pixel of the lens shows the captured pixel 51 x 2 + 3: (102, 121).
    SetTable([](int) { return uint16_t{51 * 2 + 3}; });
    z.game.effectsTick.nextTick = 0;
    DrawEffects(z);
    EXPECT_EQ(z.game.lens.lensX, 1000);
    EXPECT_EQ(z.game.lens.lensY, 1200);
    const uint8_t seen = Patterned(102, 121);
    EXPECT_EQ(Pixel(z.WorkPage, 99, 119), seen);
    EXPECT_EQ(Pixel(z.WorkPage, 149, 167), seen);
    EXPECT_EQ(Pixel(z.WorkPage, 98, 119), Patterned(98, 119));
    EXPECT_EQ(Pixel(z.WorkPage, 150, 119), Patterned(150, 119));
    EXPECT_EQ(Pixel(z.WorkPage, 99, 118), Patterned(99, 118));
}

// The 2,500 entries fill the 51-pixel-wide block row by row; its last 101 pixels keep what the
// sheet page held there, and colour 1 lets the picture under the lens through.
TEST_F(LensTest, TheBentSquareIsFiftyOneWideWithItsLastPixelsLeftOver) {
    FillWithPattern();
    z.WorkPage[100 * 320 + 101] = 1;
    for (int i = 5504; i < 5605; ++i) z.SheetPage[static_cast<size_t>(i)] = 33;
    PutLens(1000, 1000);
    // Each pixel shows the captured one after it.
    SetTable([](int k) { return static_cast<uint16_t>(k + 1); });
    DrawLens(z);
    EXPECT_EQ(Pixel(z.WorkPage, 100, 100), Patterned(100, 100)) << "colour 1 is see-through";
    EXPECT_EQ(Pixel(z.WorkPage, 101, 100), Patterned(102, 100));
    EXPECT_EQ(Pixel(z.WorkPage, 150, 148), Patterned(100, 149)) << "entry 2498";
    EXPECT_EQ(Pixel(z.WorkPage, 100, 149), Patterned(101, 149)) << "entry 2499";
    EXPECT_EQ(Pixel(z.WorkPage, 101, 149), 33);
    EXPECT_EQ(Pixel(z.WorkPage, 150, 150), 33);
    EXPECT_EQ(Pixel(z.WorkPage, 151, 150), Patterned(151, 150));
}

// What the lens captures runs on through the page in memory order, but never outside the
// page's buffer: there it reads 0. Entries beyond the captured 51 x 51 pixels read 0 too.
TEST_F(LensTest, CapturesNothingOutsideThePageAndNoEntryBeyondTheSquare) {
    struct Case {
        int16_t x, y;     // lensX, lensY
        uint16_t entry;   // every entry of the table
        int fromOffset;   // the page byte the lens shows; -1: 0
        int atX, atY;     // a screen pixel inside the lens
    } const cases[] = {
        {1000, 1000, 51 * 3 + 4, 103 * 320 + 104, 120, 120},
        {3000, 1000, 51 * 0 + 30, 101 * 320 + 10, 305, 120},   // past the right edge: the next row
        {-35, -57, 0, -1, 0, 0},                                // before the page
        {-35, -57, 51 * 5 + 3, 0, 10, 10},
        {-35, -57, 51 * 4 + 50, -1, 10, 10},                   // still before the page
        {1000, 1720, 51 * 27 + 7, 199 * 320 + 107, 120, 190},   // row 199
        {1000, 1720, 51 * 28 + 0, -1, 120, 190},                // below it
        {3000, 1700, 51 * 29 + 20, 64000, 310, 190},            // the page's spare bytes
        {3000, 1700, 51 * 29 + 26, -1, 310, 190},               // past the buffer
        {3000, 1700, 51 * 50 + 50, -1, 310, 190},
        {1000, 1000, 2600, 150 * 320 + 150, 120, 120},         // the last pixel of the square
        {1000, 1000, 2601, -1, 120, 120},
        {1000, 1000, 65535, -1, 120, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ": " << c.entry);
        FillWithPattern();
        for (int i = PictureBytes; i < PageBytes; ++i) z.WorkPage[static_cast<size_t>(i)] = 99;
        PutLens(c.x, c.y);
        SetTable([&](int) { return c.entry; });
        DrawLens(z);
        const uint8_t want =
            c.fromOffset < 0 ? 0
                             : (c.fromOffset >= PictureBytes ? 99 : Patterned(c.fromOffset % 320, c.fromOffset / 320));
        EXPECT_EQ(Pixel(z.WorkPage, c.atX, c.atY), want);
    }
}

}  // namespace
}  // namespace zulan::gametest
