#include "gfx/snow.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "support/test_machine.h"

namespace zulan {
namespace {

// A page with room past its end for the last pair, and a generator from state 0.
class ScatterSpecklesOnAPage : public ::testing::Test {
protected:
    ScatterSpecklesOnAPage() { random.Seed(0); }
    TestMachine machine;
    RandomGenerator random{machine};
    std::array<uint8_t, 64006> page{};
};

TEST_F(ScatterSpecklesOnAPage, WritesPairsOfBaseColours) {
    ScatterSpeckles(random, page.data(), 4804, 64000, 40, 178);
    int written = 0;
    for (size_t i = 0; i < page.size(); ++i) {
        if (page[i] == 0) continue;
        ++written;
        EXPECT_GE(page[i], 178);
        EXPECT_LE(page[i], 193);
        EXPECT_GE(i, 4804u);
        EXPECT_LE(i, 64001u);
    }
    EXPECT_GT(written, 1000);
}

TEST_F(ScatterSpecklesOnAPage, StartPastEndWritesNothing) {
    ScatterSpeckles(random, page.data(), 100, 50, 5, 178);
    for (uint8_t b : page) ASSERT_EQ(b, 0);
}

TEST_F(ScatterSpecklesOnAPage, StartAtEndWritesOnePairWhenTheGapIsZero) {
    // From state 0 the first gap drawn is 13849 mod 2 = 1, landing exactly on the end.
    ScatterSpeckles(random, page.data(), 63999, 64000, 1, 178);
    EXPECT_GE(page[64000], 178);
    EXPECT_GE(page[64001], 178);
    EXPECT_EQ(page[63999], 0);
    EXPECT_EQ(page[64002], 0);
}

// The speckles draw their numbers without going through Random; they must draw the same ones, in
// the same order, as a plain loop of Random calls, and leave the generator where it leaves it.
void PlainSpeckles(RandomGenerator& random, uint8_t* page, uint16_t start, uint16_t end, uint16_t maxGap,
                   uint8_t baseColour) {
    uint32_t p = start;
    for (;;) {
        p += random.Random(maxGap);
        if (p > end) return;
        const uint16_t v = random.Random(0xFFFA);
        const auto pair = static_cast<uint16_t>((v & 0x0F0F) + baseColour * 257u);
        page[p] = static_cast<uint8_t>(pair & 0xFF);
        page[p + 1] = static_cast<uint8_t>(pair >> 8);
        p += 2;
    }
}

TEST(ScatterSpeckles, DrawsWhatAPlainLoopOfRandomCallsDraws) {
    TestMachine machine;
    std::mt19937 rng(5);
    auto fast = std::make_unique<std::array<uint8_t, 64006>>();
    auto slow = std::make_unique<std::array<uint8_t, 64006>>();
    // The snow's own gaps first (0..20, then 70, 120, ... up to 31,970), then any.
    std::vector<uint16_t> gaps;
    for (int g = 0; g <= 20; ++g) gaps.push_back(static_cast<uint16_t>(g));
    for (int g = 70; g < 32000; g += 50 * 37) gaps.push_back(static_cast<uint16_t>(g));
    for (int g : {31970, 32768, 65534, 65535}) gaps.push_back(static_cast<uint16_t>(g));
    for (int i = 0; i < 40; ++i) gaps.push_back(static_cast<uint16_t>(rng()));
    for (uint16_t gap : gaps) {
        const uint32_t seed = static_cast<uint32_t>(rng());
        const bool snow = rng() % 2 == 0;
        const auto start = static_cast<uint16_t>(snow ? 4804 : rng() % 64000);
        const auto end = static_cast<uint16_t>(snow ? 64000 : rng() % 64000);
        const auto colour = static_cast<uint8_t>(snow ? 178 : rng());
        for (auto& b : *fast) b = static_cast<uint8_t>(rng());
        *slow = *fast;
        RandomGenerator a{machine}, b{machine};
        a.Seed(seed);
        b.Seed(seed);
        ScatterSpeckles(a, fast->data(), start, end, gap, colour);
        PlainSpeckles(b, slow->data(), start, end, gap, colour);
        ASSERT_EQ(a.State(), b.State()) << "gap " << gap << " seed " << seed << " from " << start << " to " << end;
        ASSERT_TRUE(*fast == *slow) << "gap " << gap << " seed " << seed << " from " << start << " to " << end;
    }
}

// Each way of reducing the gap (none for the thickest snow, a mask for powers of two, the
// reciprocal for the rest) from and to the page's edges, where a run holds one speckle or none.
TEST(ScatterSpeckles, RunsAtThePageEdgesDrawWhatAPlainLoopDraws) {
    TestMachine machine;
    std::mt19937 rng(11);
    auto fast = std::make_unique<std::array<uint8_t, 64006>>();
    auto slow = std::make_unique<std::array<uint8_t, 64006>>();
    const uint16_t runs[][2] = {{0, 0},         {0, 1},         {0, 2},         {0, 64000},
                                {4804, 64000},  {63997, 64000}, {63998, 64000}, {63999, 64000},
                                {64000, 64000}, {64000, 0},     {1, 0},         {100, 103}};
    const uint16_t gaps[] = {0, 1, 2, 3, 4, 7, 8, 64, 255, 256, 4096, 32767, 32768, 65535};
    for (const auto& run : runs)
        for (uint16_t gap : gaps)
            for (int seed = 0; seed < 4; ++seed) {
                const auto state = static_cast<uint32_t>(rng());
                for (auto& b : *fast) b = static_cast<uint8_t>(rng());
                *slow = *fast;
                RandomGenerator a{machine}, b{machine};
                a.Seed(state);
                b.Seed(state);
                ScatterSpeckles(a, fast->data(), run[0], run[1], gap, 178);
                PlainSpeckles(b, slow->data(), run[0], run[1], gap, 178);
                ASSERT_EQ(a.State(), b.State()) << "gap " << gap << " from " << run[0] << " to " << run[1];
                ASSERT_TRUE(*fast == *slow) << "gap " << gap << " from " << run[0] << " to " << run[1];
            }
}

TEST(ScatterSpeckles, AnUnseededGeneratorSeedsFromTheTimeOfDayFirst) {
    TestMachine machine;
    auto fast = std::make_unique<std::array<uint8_t, 64006>>();
    auto slow = std::make_unique<std::array<uint8_t, 64006>>();
    RandomGenerator a{machine}, b{machine};
    ScatterSpeckles(a, fast->data(), 4804, 64000, 7, 178);
    PlainSpeckles(b, slow->data(), 4804, 64000, 7, 178);
    EXPECT_TRUE(a.Seeded());
    EXPECT_EQ(a.State(), b.State());
    EXPECT_TRUE(*fast == *slow);
}

}  // namespace
}  // namespace zulan
