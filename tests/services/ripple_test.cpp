#include "services/ripple.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfx/page.h"
#include "support/test_machine.h"
#include "services/services.h"

namespace zulan {
namespace {

constexpr int At(int x, int y) { return y * ScreenWidth + x; }

std::vector<int> NonZero(const ScreenPage& page) {
    std::vector<int> found;
    for (int p = 0; p < PictureBytes; ++p)
        if (page[p] != 0) found.push_back(p);
    return found;
}

void OpenStore(Services& z) {
    ImageStore& store = z.platform.store;
    store.Open();
    store.LayOutSlots();
    store.LayOutSections();
}

// A menu frame's share of the water: the work page cleared first, as the menu does.
void Frame(Services& z, int16_t x, int16_t y) {
    z.platform.mouse.MouseX = x;
    z.platform.mouse.MouseY = y;
    FillBytes(z.WorkPage.data(), 0, 0);
    RippleEffect(z, 1);
}

class RippleTest : public ::testing::Test {
protected:
    RippleTest() { OpenStore(*z); }
    void Frame(int16_t x, int16_t y) { zulan::Frame(*z, x, y); }

    TestMachine machine;
    std::unique_ptr<Services> z = std::make_unique<Services>(machine);
    ScreenPage a{}, b{};
};

TEST_F(RippleTest, AFieldOfTwoHundredsMakesOneHundredFortyFourBetweenTheEdgeRows) {
    a.fill(200);
    std::fill(b.begin(), b.end(), 0);
    // Rows 0 and 199 are never written.
    std::fill(b.begin(), b.begin() + ScreenWidth, 7);
    std::fill(b.begin() + At(0, 199), b.begin() + PictureBytes, 7);
    WaterStep(a.data(), b.data());
    for (int p = 0; p < PictureBytes; ++p) ASSERT_EQ(b[p], p < At(0, 1) || p >= At(0, 199) ? 7 : 144) << p;
}

TEST_F(RippleTest, HalfTheNeighboursLessTheOldHeightCutAtZeroAndWrapped) {
    struct Case {
        uint8_t up, left, right, down, old;
        uint8_t expected;
    };
    const Case cases[] = {
        {10, 20, 30, 40, 0, 50},     // (100 div 2) - 0
        {10, 20, 30, 41, 0, 50},     // the half is taken downwards
        {10, 20, 30, 40, 30, 20},    // less the pixel's old height
        {10, 20, 30, 40, 60, 0},     // below 0 the water is cut
        {255, 255, 255, 255, 0, 254},  // 510 keeps its low byte
        {128, 128, 128, 128, 0, 0},    // 256 wraps to 0
        {200, 200, 200, 200, 100, 44},  // 400 - 100 = 300
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.up) << " " << int(c.left) << " " << int(c.right) << " "
                                        << int(c.down) << " old " << int(c.old));
        a.fill(0);
        b.fill(0);
        // Both pixels of a pair, so that each half of the 16-bit store is checked.
        for (int x : {100, 101}) {
            b[At(x, 50)] = c.old;
            b[At(x + 4, 60)] = c.old;
        }
        for (int x : {100, 105}) {
            const int y = x == 100 ? 50 : 60;
            a[At(x, y - 1)] = c.up;
            a[At(x - 1, y)] = c.left;
            a[At(x + 1, y)] = c.right;
            a[At(x, y + 1)] = c.down;
        }
        WaterStep(a.data(), b.data());
        EXPECT_EQ(b[At(100, 50)], c.expected) << "first of a pair";
        EXPECT_EQ(b[At(105, 60)], c.expected) << "second of a pair";
    }
}

TEST_F(RippleTest, EveryPixelOfRandomFieldsFollowsTheRule) {
    // Random heights, and fields of only high and only low ones, against the rule as it reads.
    uint32_t x = 12345;
    auto next = [&x] {
        x = x * 1103515245u + 12345u;
        return static_cast<uint8_t>(x >> 24);
    };
    for (int field = 0; field < 3; ++field) {
        SCOPED_TRACE(field);
        for (int p = 0; p < PageBytes; ++p) {
            const uint8_t r = next();
            a[p] = field == 0 ? r : (field == 1 ? static_cast<uint8_t>(r | 0xF0) : static_cast<uint8_t>(r & 0x0F));
            b[p] = next();
        }
        ScreenPage expected = b;
        for (int p = At(0, 1); p < At(0, 199); ++p) {
            const int v = (a[p - 320] + a[p - 1] + a[p + 1] + a[p + 320]) / 2 - b[p];
            expected[p] = static_cast<uint8_t>((v < 0 ? 0 : v) % 256);
        }
        WaterStep(a.data(), b.data());
        for (int p = 0; p < PageBytes; ++p) ASSERT_EQ(b[p], expected[p]) << p;
    }
}

TEST_F(RippleTest, RowEndsTakeTheirNeighboursFromTheRowsAboveAndBelow) {
    a[At(319, 4)] = 100;  // left of (0, 5), above (319, 5)
    a[At(0, 7)] = 60;     // right of (319, 6), below (0, 6)
    WaterStep(a.data(), b.data());
    EXPECT_EQ(b[At(0, 5)], 50);
    EXPECT_EQ(b[At(319, 5)], 50);
    EXPECT_EQ(b[At(319, 6)], 30);
    EXPECT_EQ(b[At(0, 6)], 30);
    // And the ordinary neighbours: (318, 4) and (319, 3) of the one, (1, 7) and (0, 8) of the other.
    EXPECT_EQ(b[At(318, 4)], 50);
    EXPECT_EQ(b[At(319, 3)], 50);
    EXPECT_EQ(b[At(1, 7)], 30);
    EXPECT_EQ(b[At(0, 8)], 30);
    EXPECT_EQ(NonZero(b).size(), 8u);
}

TEST_F(RippleTest, ThePointerStirsTwoPixelsAndTheNextStepSpreadsThem) {
    Frame(100, 50);
    EXPECT_EQ(NonZero(z->WorkPage), (std::vector<int>{At(100, 50), At(101, 50)}));
    EXPECT_EQ(z->WorkPage[At(100, 50)], 255);
    EXPECT_EQ(z->WorkPage[At(101, 50)], 255);
    EXPECT_TRUE(NonZero(z->SheetPage).empty());

    // Out of the picture: the next frame's first step sets eight pixels of the sheet page to 255 div 2.
    Frame(200, 198);
    EXPECT_EQ(NonZero(z->SheetPage), (std::vector<int>{At(100, 49), At(101, 49), At(99, 50), At(100, 50), At(101, 50),
                                                       At(102, 50), At(100, 51), At(101, 51)}));
    for (int p : NonZero(z->SheetPage)) EXPECT_EQ(z->SheetPage[p], 127) << p;
}

TEST_F(RippleTest, NothingIsStirredFromTheLastTwoRowsOn) {
    for (int16_t y : {int16_t{198}, int16_t{199}, int16_t{250}}) {
        Frame(100, y);
        EXPECT_TRUE(NonZero(z->WorkPage).empty()) << y;
    }
}

TEST_F(RippleTest, WhatIsDrawnOverTheWaterDoesNotDisturbIt) {
    // The same frames in two games, one with a menu's worth of drawing over every frame.
    auto other = std::make_unique<Services>(machine);
    OpenStore(*other);
    for (int f = 0; f < 6; ++f) {
        const auto x = static_cast<int16_t>(100 + 10 * f);
        Frame(x, 60);
        zulan::Frame(*other, x, 60);
        ASSERT_TRUE(z->WorkPage == other->WorkPage) << f;
        std::fill(other->WorkPage.begin() + At(0, 40), other->WorkPage.begin() + At(0, 80), 99);
    }
    EXPECT_GT(NonZero(z->WorkPage).size(), 20u) << "the waves spread";
}

TEST_F(RippleTest, TheFirstCallStartsFlatAndLaterOnesGoOn) {
    z->SheetPage.fill(33);
    z->platform.store.SaveSlot(Slot::MenuBackground, std::vector<uint8_t>(PageBytes, 44).data());
    EXPECT_EQ(z->services.ripple.RippleMode, 0);
    Frame(10, 10);
    EXPECT_EQ(z->services.ripple.RippleMode, 1);
    EXPECT_EQ(NonZero(z->SheetPage).size(), 0u) << "the sheet page was cleared, the old slot replaced";
    EXPECT_EQ(NonZero(z->WorkPage).size(), 2u);
    // Later calls keep the sheet page's field (row 0 is never stepped).
    z->SheetPage[At(200, 0)] = 1;
    Frame(10, 10);
    EXPECT_EQ(z->SheetPage[At(200, 0)], 1);
}

}  // namespace
}  // namespace zulan
