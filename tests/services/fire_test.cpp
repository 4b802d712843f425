#include "services/fire.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfx/blits.h"
#include "shell/zulan.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

class FireTest : public ::testing::Test {
protected:
    void SetUp() override { z->platform.random.Seed(0x1234ABCD); }

    uint8_t Sheet(int x, int y) const { return z->SheetPage[y * 320 + x]; }
    uint8_t Work(int x, int y) const { return z->WorkPage[y * 320 + x]; }

    // The sparks one step lays, drawn from a generator in the same state: gap, then colour.
    std::vector<std::pair<int, int>> ExpectedSparks(uint32_t state) {
        RandomGenerator random(machine);
        random.Seed(state);
        std::vector<std::pair<int, int>> sparks;
        int x = 0;
        do {
            x += random.Random(10);
            if (x > 319) x = 319;
            sparks.emplace_back(x, random.Random(210) + 20);
        } while (x != 319);
        return sparks;
    }

    TestMachine machine;
    std::unique_ptr<Zulan> z = MakeZulan(machine);
};

TEST_F(FireTest, SetUpWritesTheFirePalette) {
    machine.SetPaletteEntry(178, 1, 2, 3);
    StartFire(*z);
    const auto& dac = machine.Dac();
    struct Case {
        int entry;
        uint8_t r, g, b;
    } cases[] = {{0, 0, 0, 0},     {1, 1, 0, 0},      {63, 63, 21, 0},   {64, 63, 21, 0}, {127, 63, 42, 0},
                 {128, 63, 63, 8}, {170, 63, 63, 22}, {177, 63, 63, 25}, {178, 1, 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(dac[3 * c.entry], c.r);
        EXPECT_EQ(dac[3 * c.entry + 1], c.g);
        EXPECT_EQ(dac[3 * c.entry + 2], c.b);
    }
}

TEST_F(FireTest, StepLeavesThePaletteAlone) {
    machine.SetPaletteEntry(63, 5, 6, 7);
    FireEffect(*z);
    EXPECT_EQ(machine.Dac()[3 * 63], 5);
}

TEST_F(FireTest, FirstStepOnABlackSheet) {
    // Whatever the screen drew on its lower rows is replaced by the fire; row 102 is not.
    for (int i = 0; i < 64000; ++i) z->WorkPage[i] = 99;
    const auto sparks = ExpectedSparks(z->platform.random.State());
    StartFire(*z);

    ASSERT_FALSE(sparks.empty());
    EXPECT_EQ(sparks.back().first, 319);
    std::vector<int> row199(320, 0);
    for (auto [x, c] : sparks) row199[x] = c;  // a later spark at the same column wins
    for (int x = 0; x < 320; ++x) {
        SCOPED_TRACE(x);
        ASSERT_EQ(Sheet(x, 199), row199[x]);
        // The heat reaches only the row above the sparks' own row below.
        const int expected197 = row199[x] / 4 - 1 > 0 ? row199[x] / 4 - 1 : 0;
        ASSERT_EQ(Sheet(x, 197), expected197);
    }
    for (int y = 100; y <= 196; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Sheet(x, y), 0) << x << "," << y;
    // Row 198 from the sparks beside and below (and the black spare bytes behind the picture).
    for (int x = 1; x < 319; ++x) {
        const int v = (row199[x - 1] + row199[x] + row199[x + 1]) / 4 - 1;
        ASSERT_EQ(Sheet(x, 198), v > 0 ? v : 0) << x;
    }
    // Nothing shows on the first frame: work rows 103..199 are the black fire rows 100..196.
    for (int y = 103; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Work(x, y), 0) << x << "," << y;
    for (int x = 0; x < 320; ++x) ASSERT_EQ(Work(x, 102), 99);
    // The sheet's rows above the fire are not touched.
    for (int i = 0; i < 100 * 320; ++i) ASSERT_EQ(z->SheetPage[i], 0);
}

TEST_F(FireTest, TheFireClimbsAndIsShownThreeRowsLower) {
    StartFire(*z);
    for (int i = 0; i < 150; ++i) FireEffect(*z);
    int hot = 0;
    for (int x = 0; x < 320; ++x) hot += Sheet(x, 150) > 0;
    EXPECT_GT(hot, 0);
    for (int y = 100; y <= 196; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Work(x, y + 3), Sheet(x, y)) << x << "," << y;
    // The fire rule only ever cools: no pixel above the sparks beats the hottest spark.
    for (int y = 100; y < 199; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_LE(Sheet(x, y), 229) << x << "," << y;
}

TEST_F(FireTest, EveryStepEndsWithASparkInTheLastColumn) {
    for (int i = 0; i < 20; ++i) {
        const auto sparks = ExpectedSparks(z->platform.random.State());
        FireEffect(*z);
        EXPECT_EQ(Sheet(319, 199), sparks.back().second);
    }
}

TEST(FireArea, SamplesBelowThePictureReadTheSpareBytes) {
    // The fire's rectangle on a page of its own: the samples two rows below row 198 lie behind
    // the picture. The six spare bytes of the page are read; beyond them nothing is (the
    // sanitizer build would catch it), and those samples count as black.
    std::vector<uint8_t> page(PageBytes, 0);
    for (int x = 0; x < 320; ++x) page[199 * 320 + x] = 200;
    for (int k = 0; k < 6; ++k) page[64000 + k] = 40;
    SmoothAreaFire(page.data(), 0, 100, 319, 198, 1, 1);
    EXPECT_EQ(page[198 * 320 + 3], (40 + 600) / 4 - 1);
    EXPECT_EQ(page[198 * 320 + 5], (40 + 600) / 4 - 1);
    EXPECT_EQ(page[198 * 320 + 6], 600 / 4 - 1);
    EXPECT_EQ(page[198 * 320 + 100], 600 / 4 - 1);
    // The last column's right neighbour on row 199 is the first spare byte.
    EXPECT_EQ(page[198 * 320 + 319], (200 + 200 + 40) / 4 - 1);
    EXPECT_EQ(page[197 * 320 + 100], 200 / 4 - 1);
}

}  // namespace
}  // namespace zulan
