/*
 * Checks the drawing, scaling, rotating, smoothing and copying routines on pages of 320-pixel
 * rows, down to the single pixel. The shared fixture fills two pages with one marker colour, so a
 * pixel that a routine left alone can be told from one it wrote. Image blocks are a small size
 * header followed by packed rows, usually numbered so that a pixel's value tells where it came
 * from. Expected results come from one of three places: worked numbers, a slow model of the rule
 * written out in the test, or a second page drawn by a simpler call that must give the same
 * picture.
 */
#include "gfx/blits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace zulan {
namespace {

// The small numbered blocks stay below this value (a 10 by 8 block ends at 122), so there a Blank
// pixel means that nothing was drawn.
constexpr uint8_t Blank = 0xEE;

// A block of the given size whose pixels are made by `pixel`, in a buffer of its own.
std::vector<uint8_t> MakeBlock(int width, int height, uint8_t (*pixel)(int, int)) {
    // The buffer is exactly the header plus one byte per pixel, with no padding between rows. The
    // cast makes the product a size_t before the header size is added.
    std::vector<uint8_t> block(ImageHeaderBytes + static_cast<size_t>(width) * height);
    // The drawing calls get only a pointer to the block, so the size has to be in the header
    // before the block is used.
    SetImageSize(block.data(), static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) block[ImageHeaderBytes + y * width + x] = pixel(x, y);
    return block;
}

// Starts at 1 so that the first pixel is not colour 0, which most calls here treat as transparent.
// Values are unique only while x is below 16 and the sum stays below 256; larger blocks repeat and
// wrap, e.g. (15, 15) gives 256, stored as 0.
uint8_t Numbered(int x, int y) { return static_cast<uint8_t>(1 + x + 16 * y); }

// Holds a default clip, which covers the whole screen, and two pages refilled with Blank for each
// test. Most tests draw into `page`; `other` serves as the source, the capture target or the page
// to compare with.
class BlitTest : public ::testing::Test {
protected:
    BlitTest() : page(std::make_unique<ScreenPage>()), other(std::make_unique<ScreenPage>()) {
        page->fill(Blank);
        other->fill(Blank);
    }
    uint8_t At(int x, int y) const { return (*page)[y * 320 + x]; }
    // Returns a reference so that tests can plant single pixels. Like At, it does no range check
    // of x and y: an x of 320 lands at the start of the next row.
    uint8_t& Pixel(int x, int y) { return (*page)[y * 320 + x]; }

    ClipRect clip;
    std::unique_ptr<ScreenPage> page, other;
};

TEST(CosTable, NearestIntegerTo256TimesTheCosine) {
    // The 256 entries make one full turn, scaled by 256. For example entry 32, an eighth of a
    // turn, is 256 x 0.7071 = 181.02, rounded to 181.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(CosTable[i], std::lround(256.0 * std::cos(2.0 * std::numbers::pi * i / 256.0))) << i;
    EXPECT_EQ(CosTable[0], 256);
    EXPECT_EQ(CosTable[64], 0);
    EXPECT_EQ(CosTable[128], -256);
    EXPECT_EQ(CosTable[192], 0);
}

TEST_F(BlitTest, CaptureCutsRowsOneAfterAnother) {
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) Pixel(x, y) = static_cast<uint8_t>(x + 7 * y);
    // Both corners are included: columns 1 to 5 and rows 0 to 4 make 5 by 5 pixels. Writing at
    // offset 30 leaves marker bytes on both sides, so a write just before or after the block
    // shows.
    CaptureImage(page->data(), other->data() + 30, 1, 0, 5, 4);
    // The first header word holds eight times the width, 5 x 8 = 40, while the second holds the
    // plain number of rows.
    EXPECT_EQ(ReadWord(other->data() + 30), 40);
    EXPECT_EQ(ReadWord(other->data() + 32), 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ((*other)[34 + r * 5 + c], At(1 + c, r));
    EXPECT_EQ((*other)[34 + 25], Blank);
    EXPECT_EQ((*other)[29], Blank);
}

TEST_F(BlitTest, CaptureFromAnOffsetAddress) {
    for (int i = 0; i < 64000; ++i) (*page)[i] = static_cast<uint8_t>(i % 251);
    // The corners count from the address passed in, not from the start of the page. Row 1, column
    // 0 is byte 100 + 320 = 420, whose value is 420 % 251 = 169.
    CaptureImage(page->data() + 100, other->data(), 0, 1, 2, 1);
    EXPECT_EQ((*other)[4], (*page)[100 + 320]);
    EXPECT_EQ((*other)[6], (*page)[102 + 320]);
}

TEST_F(BlitTest, PutImageClipsColumnsAndStopsBelowTheClip) {
    auto block = MakeBlock(5, 5, Numbered);
    // Columns 0 and 1 fall left of the screen, so source column 2 lands at x 0 and the last one at
    // x 2. That leaves x 3 blank.
    PutImage(clip, page->data(), block.data(), -2, 10, 0);
    for (int r = 0; r < 5; ++r) {
        for (int c = 2; c < 5; ++c) EXPECT_EQ(At(c - 2, 10 + r), Numbered(c, r));
        EXPECT_EQ(At(3, 10 + r), Blank);
    }
    PutImage(clip, page->data(), block.data(), 100, 197, 0);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(At(100, 197 + r), Numbered(0, r));
    EXPECT_EQ((*page)[64000], Blank);  // nothing past the picture
    // The clip includes its last row, so only rows 12 and 13 may change. Clipped rows still use up
    // source rows: the image starts at 10, so row 12 shows source row 2.
    SetClip(clip, 0, 12, 319, 13);
    PutImage(clip, page->data(), block.data(), 200, 10, 0);
    EXPECT_EQ(At(200, 10), Blank);
    EXPECT_EQ(At(200, 11), Blank);
    EXPECT_EQ(At(200, 12), Numbered(0, 2));
    EXPECT_EQ(At(200, 13), Numbered(0, 3));
    EXPECT_EQ(At(200, 14), Blank);
}

TEST_F(BlitTest, PutImageSkipsTheTransparentColour) {
    auto block = MakeBlock(3, 1, [](int x, int) -> uint8_t { return x == 0 ? 0 : (x == 1 ? 180 : 5); });
    PutImage(clip, page->data(), block.data(), 10, 10, 0);
    EXPECT_EQ(At(10, 10), Blank);
    EXPECT_EQ(At(11, 10), 180);
    EXPECT_EQ(At(12, 10), 5);
    // With 180 as the transparent colour, 0 is an ordinary colour and is drawn.
    PutImage(clip, page->data(), block.data(), 10, 11, 180);
    EXPECT_EQ(At(10, 11), 0);
    EXPECT_EQ(At(11, 11), Blank);
    EXPECT_EQ(At(12, 11), 5);
}

TEST_F(BlitTest, PutImageCountsOnlyTheLowByteOfTheHeight) {
    // The buffer has room for all 257 rows, so the larger height in the header still describes
    // memory that exists. A height of 256 has a low byte of 0 and draws no rows; 257 has a low
    // byte of 1 and draws one.
    std::vector<uint8_t> block(4 + 2 * 257, 9);
    SetImageSize(block.data(), 2, 256);
    PutImage(clip, page->data(), block.data(), 0, 0, 0);
    // ASSERT ends the test at the first wrong byte instead of reporting tens of thousands of them.
    for (uint8_t b : *page) ASSERT_EQ(b, Blank);
    SetImageSize(block.data(), 2, 257);
    PutImage(clip, page->data(), block.data(), 0, 0, 0);
    EXPECT_EQ(At(0, 0), 9);
    EXPECT_EQ(At(0, 1), Blank);
}

TEST_F(BlitTest, PutImageScaledDoublesEveryColumn) {
    auto block = MakeBlock(10, 8, Numbered);
    // Ten columns spread over twenty, so destination column 13 shows source column 6. The height
    // stays 8, so rows map one to one.
    PutImageScaled(clip, page->data(), block.data(), 50, 20, 20, 8, 0);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 20; ++c) EXPECT_EQ(At(50 + c, 20 + r), Numbered(c / 2, r)) << c << "," << r;
    EXPECT_EQ(At(70, 20), Blank);
}

TEST_F(BlitTest, PutImageScaledShrinksAndClips) {
    auto block = MakeBlock(10, 8, Numbered);
    // Steps 256 and 256: every second column and row.
    PutImageScaled(clip, page->data(), block.data(), -1, 198, 5, 4, 0);
    // At x -1, destination column 1 is the first one on screen, and halving makes it source column
    // 2. Likewise x 3 is destination column 4, source column 8, and row 199 is destination row 1,
    // source row 2.
    EXPECT_EQ(At(0, 198), Numbered(2, 0));
    EXPECT_EQ(At(3, 199), Numbered(8, 2));
    EXPECT_EQ((*page)[64000], Blank);
    PutImageScaled(clip, page->data(), block.data(), 5, 5, 0, 4, 0);  // no size, nothing drawn
    EXPECT_EQ(At(5, 5), Blank);
}

TEST_F(BlitTest, RotatedAtAngleZeroIsPutImage) {
    // The zeros scattered through the picture make the comparison cover transparent pixels as well
    // as clipping at the left edge.
    auto block = MakeBlock(7, 6, [](int x, int y) -> uint8_t { return (x + y) % 3 == 0 ? 0 : Numbered(x, y); });
    PutImageRotated(clip, page->data(), block.data(), -2, 100, 0, 100, 0);
    PutImage(clip, other->data(), block.data(), -2, 100, 0);
    EXPECT_EQ(*page, *other);
}

TEST_F(BlitTest, RotatedHalfATurnMirrorsAboutTheCentre) {
    auto block = MakeBlock(6, 4, Numbered);
    PutImageRotated(clip, page->data(), block.data(), 20, 30, 128, 100, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) {
            // A half turn takes each point to twice the centre minus itself, and the centre is (3,
            // 2). Destination column 1 therefore shows source column 5, while column 0 asks for
            // column 6, which does not exist.
            int su = 2 * 3 - c, sv = 2 * 2 - r;
            uint8_t expected = su < 6 && sv < 4 ? Numbered(su, sv) : Blank;
            EXPECT_EQ(At(20 + c, 30 + r), expected) << c << "," << r;
        }
    // Even sizes: the first row and the first column map outside the picture and stay.
    EXPECT_EQ(At(20, 30), Blank);
    EXPECT_EQ(At(25, 30), Blank);
    EXPECT_EQ(At(20, 33), Blank);
}

TEST_F(BlitTest, RotatedWithoutZoomDrawsNothing) {
    auto block = MakeBlock(6, 4, Numbered);
    PutImageRotated(clip, page->data(), block.data(), 20, 30, 10, 0, 0);
    PutImageRotated(clip, page->data(), block.data(), 20, 30, 10, -100, 0);
    for (uint8_t b : *page) ASSERT_EQ(b, Blank);
}

TEST_F(BlitTest, RotatedQuarterTurnAndZoomFollowTheFixedPointSteps) {
    auto block = MakeBlock(8, 8, Numbered);
    PutImageRotated(clip, page->data(), block.data(), 0, 0, 64, 200, 0);
    // A = (cos 128 x 100) / 200 = -128, B = 0: u = 256*4 + 4*(-128) - 128*c'... worked out per pixel.
    const int64_t a = -128, b = 0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // Positions carry eight fraction bits and are measured from the centre, 4 x 256. With
            // these steps u = 512 + 128r and v = 1536 - 128c, so destination (0, 0) reads source
            // (2, 6), value 99. At zoom 200 each step is half a source pixel, so source pixels
            // repeat.
            int64_t u = 256 * 4 - 4 * b + 4 * a + c * b - r * a;
            int64_t v = 256 * 4 - 4 * b - 4 * a + c * a + r * b;
            // The shift rounds down, also for negative positions, so a point just left of or above
            // the picture becomes -1 and is rejected. Dividing by 256 would round it to 0 and draw
            // it.
            int64_t su = u >> 8, sv = v >> 8;
            uint8_t expected = su >= 0 && su < 8 && sv >= 0 && sv < 8 ? Numbered(int(su), int(sv)) : Blank;
            EXPECT_EQ(At(c, r), expected) << c << "," << r;
        }
}

TEST_F(BlitTest, RotatedKeepsRowsOutsideTheClipButAdvances) {
    auto block = MakeBlock(4, 4, Numbered);
    SetClip(clip, 0, 12, 319, 199);
    // Rows 10 and 11 are above the clip and not drawn, but the source position must still move on
    // past them. Otherwise row 12 would show source row 0 instead of row 2.
    PutImageRotated(clip, page->data(), block.data(), 0, 10, 0, 100, 0);
    EXPECT_EQ(At(0, 11), Blank);
    EXPECT_EQ(At(0, 12), Numbered(0, 2));
    EXPECT_EQ(At(3, 13), Numbered(3, 3));
}

// The fire rule worked the slow way, pixel by pixel from the top, neighbours outside the buffer 0.
void SlowFire(ScreenPage& page, int x1, int y1, int x2, int y2, int decay) {
    auto at = [&page](int o) { return o >= 0 && o < PageBytes ? int{page[o]} : 0; };
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            int o = y * 320 + x;
            // Offset 64000, the first byte after the picture, is still written. The next one ends
            // the whole pass, not just the row.
            if (o > 64000) return;
            // The samples all lie at higher offsets than the pixel being written, so going upwards
            // through the page in place reads only values this pass has not replaced yet. At x 0
            // the lower left sample is the last pixel of the same row.
            int v = (at(o + 640) + at(o + 319) + at(o + 320) + at(o + 321)) / 4 - decay;
            // Only the lower end is clamped. A negative decay can push the result above 255, and
            // then the low byte is kept: 200 + 255 = 455 is stored as 199.
            page[o] = static_cast<uint8_t>(std::max(v, 0));
        }
}

TEST_F(BlitTest, SmoothAreaFireRuleUsesTheRowsBelow) {
    struct Area {
        int16_t x1, y1, x2, y2, decay;
    };
    // The areas cover an inner block, full-width rows where samples cross the row ends, rows
    // running past the picture, a narrow area that heats, a decay of 300 that clears everything,
    // and a decay of -255 that overflows a byte.
    const Area areas[] = {{10, 100, 300, 150, 1}, {0, 100, 319, 198, 1}, {0, 190, 319, 200, 1},
                          {5, 50, 7, 60, -3},     {0, 0, 319, 20, 300},  {17, 120, 250, 130, -255}};
    for (const Area& a : areas) {
        for (int i = 0; i < PageBytes; ++i) (*page)[i] = static_cast<uint8_t>((i * 37 + i / 320) % 256);
        // The copy has to be taken before either routine runs, since both work in place.
        ScreenPage expected = *page;
        SlowFire(expected, a.x1, a.y1, a.x2, a.y2, a.decay);
        SmoothAreaFire(page->data(), a.x1, a.y1, a.x2, a.y2, 1, a.decay);
        EXPECT_EQ(*page, expected) << a.x1 << "," << a.y1 << " - " << a.x2 << "," << a.y2 << " decay " << a.decay;
    }
}

TEST_F(BlitTest, SmoothAreaFireRuleCoolsAndStopsAtZero) {
    page->fill(0);
    Pixel(50, 101) = 3;
    Pixel(51, 101) = 200;
    Pixel(52, 102) = 80;
    // Two passes give the same result as one here: only row 100 is written, and its samples come
    // from rows 101 and 102.
    SmoothAreaFire(page->data(), 40, 100, 60, 100, 2, 1);
    EXPECT_EQ(At(49, 100), 0);   // 3 / 4 - 1
    EXPECT_EQ(At(50, 100), 49);  // (3 + 200) / 4 - 1
    EXPECT_EQ(At(51, 100), 49);
    EXPECT_EQ(At(52, 100), 200 / 4 + 80 / 4 - 1);
    EXPECT_EQ(At(53, 100), 0);
    page->fill(0);
    Pixel(50, 102) = 3;
    SmoothAreaFire(page->data(), 50, 101, 50, 101, 1, 5);
    EXPECT_EQ(At(50, 101), 0);  // below zero becomes zero
    page->fill(0);
    Pixel(50, 102) = 3;
    // 3 / 4 is 0 in whole numbers, so the 3 that results comes from the decay alone.
    SmoothAreaFire(page->data(), 50, 101, 50, 101, 1, -3);  // a negative decay heats
    EXPECT_EQ(At(50, 101), 3);
}

TEST_F(BlitTest, SmoothAreaMeanRuleSeesPixelsAlreadyReplaced) {
    page->fill(0);
    Pixel(100, 50) = 64;
    // Each pixel becomes an eighth of the sum of its eight neighbours, without itself, in place
    // from the top left. Pixel (99, 49) is 64 / 8 = 8; (100, 49) already sees that 8, so it is (8
    // + 64) / 8 = 9. Pixel (100, 50) is (8 + 9 + 9 + 10) / 8 = 4, and its own 64 does not count.
    SmoothAreaMean(page->data(), 90, 40, 110, 60, 1);
    EXPECT_EQ(At(99, 49), 8);
    EXPECT_EQ(At(100, 49), 9);
    EXPECT_EQ(At(101, 49), 9);
    EXPECT_EQ(At(102, 49), 1);
    EXPECT_EQ(At(103, 49), 0);
    EXPECT_EQ(At(98, 49), 0);
    EXPECT_EQ(At(99, 50), 10);
    EXPECT_EQ(At(100, 50), 4);
    EXPECT_EQ(At(101, 50), 2);
    EXPECT_EQ(At(100, 48), 0);
}

TEST_F(BlitTest, SmoothAreaStopsThePassBeyondThePicture) {
    page->fill(0);
    for (int i = 64000; i < PageBytes; ++i) (*page)[i] = 100;
    // Rows 199 and 200: the pass writes up to offset 64,000 and then stops.
    for (int x = 0; x < 320; ++x) Pixel(x, 199) = 8;
    (*page)[64000] = 100;
    SmoothAreaMean(page->data(), 0, 199, 319, 200, 1);
    // The byte at 64000 must have changed, which shows the pass reaches it; the loop below shows
    // it goes no further.
    EXPECT_NE((*page)[64000], 100);
    for (int i = 64001; i < PageBytes; ++i) EXPECT_EQ((*page)[i], 100) << i;
}

TEST_F(BlitTest, SmoothAreaSamplesPastThePageReadZero) {
    // The fire's last row, 198, samples row 200: six spare bytes of the page, then nothing.
    page->fill(0);
    for (int i = 64000; i < PageBytes; ++i) (*page)[i] = 40;
    SmoothAreaFire(page->data(), 0, 198, 319, 198, 1, 1);
    // Two rows below (2, 198) is offset 63362 + 640 = 64002, a spare byte. For x 5 it is 64005,
    // the last byte of the page, and for x 6 it is 64006, which reads as zero.
    EXPECT_EQ(At(2, 198), 40 / 4 - 1);
    EXPECT_EQ(At(5, 198), 40 / 4 - 1);
    EXPECT_EQ(At(6, 198), 0);
    EXPECT_EQ(At(318, 198), 0);
    EXPECT_EQ(At(319, 198), 40 / 4 - 1);  // its lower right neighbour is the first spare byte
    // Row 199 samples nothing that exists below the spare bytes.
    page->fill(0);
    for (int i = 64000; i < PageBytes; ++i) (*page)[i] = 200;
    SmoothAreaMean(page->data(), 0, 199, 319, 199, 1);
    EXPECT_EQ(At(0, 199), 200 * 2 / 8);  // below and below-right are spare bytes
}

TEST_F(BlitTest, SmoothAreaMultiplePasses) {
    page->fill(0);
    Pixel(50, 120) = 200;
    ScreenPage twice = *page;
    SmoothAreaFire(twice.data(), 40, 100, 60, 119, 1, 1);
    SmoothAreaFire(twice.data(), 40, 100, 60, 119, 1, 1);
    // The source pixel at row 120 lies below the area, so it keeps feeding both passes. In the
    // first pass (50, 118) gets 200 / 4 - 1 = 49; in the second it also sees three pixels of 49 in
    // row 119 and gets 347 / 4 - 1 = 85.
    SmoothAreaFire(page->data(), 40, 100, 60, 119, 2, 1);
    EXPECT_EQ(*page, twice);
}

// Runs the comparison with PutImage once for each displacement mode; the parameter is the mode.
class DisplacedTest : public BlitTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(DisplacedTest, TableOfZerosIsPutImageWithColourZeroTransparent) {
    auto block = MakeBlock(9, 7, [](int x, int y) -> uint8_t { return (x * y) % 4 == 1 ? 0 : Numbered(x, y); });
    std::vector<int16_t> zeros(321, 0);
    PutImageDisplaced(clip, page->data(), block.data(), zeros.data(), 321, 3, 40, GetParam());
    PutImage(clip, other->data(), block.data(), 3, 40, 0);
    EXPECT_EQ(*page, *other);
}

// Mode 1 is left out because it adds fixed offsets, 10 to the column and 20 to the row, so it is
// not a plain PutImage even with a table of zeros.
INSTANTIATE_TEST_SUITE_P(Modes, DisplacedTest, ::testing::Values(0, 2, 3, 7));

TEST_F(BlitTest, DisplacedModesMoveEachPixelThroughTheTable) {
    auto block = MakeBlock(4, 3, Numbered);
    std::vector<int16_t> table(321);
    for (int i = 0; i < 321; ++i) table[i] = static_cast<int16_t>(i % 5 - 2);
    struct Case {
        int16_t mode;
        // Where a pixel at screen position (X, Y) should land. The row function also gets the
        // moved column, because mode 2 looks up its vertical shift there. For (10, 20) in mode 2:
        // table[20] = -2 gives column 8, and table[8] = 1 gives row 20 + 2 = 22.
        int (*px)(const std::vector<int16_t>&, int X, int Y);
        int (*py)(const std::vector<int16_t>&, int X, int Y, int px);
    };
    const int x = 10, y = 20;
    const Case cases[] = {
        {0, [](const auto& t, int X, int Y) { return X + t[Y]; }, [](const auto&, int, int Y, int) { return Y; }},
        {1, [](const auto& t, int X, int Y) { return t[X] + Y + 10; }, [](const auto&, int, int Y, int) { return Y + 20; }},
        {2, [](const auto& t, int X, int Y) { return X + t[Y]; },
         [](const auto& t, int, int Y, int px) { return Y + 2 * t[px]; }},
        {3, [](const auto&, int X, int) { return X; }, [](const auto& t, int X, int Y, int) { return Y + t[X]; }},
    };
    for (const Case& c : cases) {
        page->fill(Blank);
        PutImageDisplaced(clip, page->data(), block.data(), table.data(), 321, x, y, c.mode);
        ScreenPage expected;
        expected.fill(Blank);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 4; ++col) {
                int X = x + col, Y = y + r;
                int px = c.px(table, X, Y);
                expected[c.py(table, X, Y, px) * 320 + px] = Numbered(col, r);
            }
        EXPECT_EQ(*page, expected) << "mode " << c.mode;
    }
}

TEST_F(BlitTest, DisplacedModeTwoLooksUpOutsideTheTableAsZero) {
    auto block = MakeBlock(3, 1, Numbered);
    // Row 0 shifts by 100: px = 300..302, outside a table of 301 entries but for 300.
    std::vector<int16_t> table(301, 0);
    table[0] = 100;
    // Mode 2 doubles the vertical shift, so the pixel that lands in column 300 goes down 2 x 4 = 8
    // rows.
    table[300] = 4;
    PutImageDisplaced(clip, page->data(), block.data(), table.data(), 301, 200, 0, 2);
    EXPECT_EQ(At(300, 8), Numbered(0, 0));
    EXPECT_EQ(At(301, 0), Numbered(1, 0));
    EXPECT_EQ(At(302, 0), Numbered(2, 0));
}

TEST_F(BlitTest, DisplacedPixelsOutsideTheClipAreDropped) {
    auto block = MakeBlock(4, 4, Numbered);
    std::vector<int16_t> table(321, 0);
    // Row 0 moves two to the left, which drops its first two pixels and leaves the other two at x
    // 0 and 1. Row 1 moves 400 to the right and is lost entirely, while row 2 has no shift and is
    // drawn in place.
    table[0] = -2;
    table[1] = 400;
    PutImageDisplaced(clip, page->data(), block.data(), table.data(), 321, 0, 0, 0);
    EXPECT_EQ(At(0, 0), Numbered(2, 0));
    EXPECT_EQ(At(2, 0), Blank);
    for (int x = 0; x < 320; ++x) EXPECT_EQ(At(x, 1), Blank);
    EXPECT_EQ(At(0, 2), Numbered(0, 2));
    // Rows are judged before they move: a row above the clip is skipped even when it would move in.
    std::vector<int16_t> down(321, 0);
    // In mode 3 the table is indexed by column, so column 2 moves down five rows. Row 3, the only
    // one inside the clip before moving, puts its pixel at row 8.
    down[2] = 5;
    SetClip(clip, 0, 3, 319, 199);
    page->fill(Blank);
    PutImageDisplaced(clip, page->data(), block.data(), down.data(), 321, 0, 0, 3);
    EXPECT_EQ(At(2, 7), Blank);  // row 2 would have landed here
    EXPECT_EQ(At(2, 8), Numbered(2, 3));
    EXPECT_EQ(At(0, 3), Numbered(0, 3));
    for (int y = 0; y < 3; ++y) EXPECT_EQ(At(0, y), Blank);
}

// A clip reaching past the screen draws what the screen's clip draws: nothing lands in the
// page's spare bytes or wraps into the next row.
TEST_F(BlitTest, RotatedAndDisplacedDrawOnlyOnTheScreen) {
    auto block = MakeBlock(40, 30, Numbered);
    std::vector<int16_t> table(321);
    for (int i = 0; i < 321; ++i) table[i] = static_cast<int16_t>(i % 7 - 3);
    // The members are given as left, right, top, bottom, whereas SetClip takes left, top, right,
    // bottom.
    const ClipRect wide{-50, 400, -20, 300};
    // Each draw is placed across an edge or moved by the table, and is run once with the wide clip
    // and once with the default one.
    const std::function<void(const ClipRect&, uint8_t*)> draws[] = {
        [&](const ClipRect& c, uint8_t* p) { PutImageRotated(c, p, block.data(), 300, 185, 20, 90, 0); },
        [&](const ClipRect& c, uint8_t* p) { PutImageRotated(c, p, block.data(), -10, -5, 200, 150, 0); },
        [&](const ClipRect& c, uint8_t* p) { PutImageDisplaced(c, p, block.data(), table.data(), 321, 295, 180, 0); },
        [&](const ClipRect& c, uint8_t* p) { PutImageDisplaced(c, p, block.data(), table.data(), 321, 200, 90, 1); },
        [&](const ClipRect& c, uint8_t* p) { PutImageDisplaced(c, p, block.data(), table.data(), 321, 295, 180, 2); },
        [&](const ClipRect& c, uint8_t* p) { PutImageDisplaced(c, p, block.data(), table.data(), 321, -5, 180, 3); },
    };
    ScreenPage blank;
    blank.fill(Blank);
    for (size_t k = 0; k < std::size(draws); ++k) {
        *page = blank;
        *other = blank;
        draws[k](wide, page->data());
        draws[k](ClipRect{}, other->data());
        EXPECT_EQ(*page, *other) << "draw " << k;
        // Without this check two empty pages would also count as equal.
        EXPECT_NE(*page, blank) << "draw " << k << " drew nothing";
    }
}

TEST_F(BlitTest, RecolourChangesOnlyTheOneColour) {
    auto source = MakeBlock(3, 2, [](int x, int) -> uint8_t { return x == 1 ? 7 : 3; });
    auto target = MakeBlock(5, 5, [](int, int) -> uint8_t { return 99; });
    // The source comes first here. The target takes over the source's size, and only pixels
    // matching colour 7 are written; the others keep what the target held, 99.
    RecolourImage(source.data(), target.data(), 7, 141);
    EXPECT_EQ(ImageWidth(target.data()), 3);
    EXPECT_EQ(ImageHeight(target.data()), 2);
    EXPECT_EQ(std::vector<uint8_t>(target.begin() + 4, target.begin() + 10), (std::vector<uint8_t>{99, 141, 99, 99, 141, 99}));
    RecolourImage(source.data(), source.data(), 3, 3);
    EXPECT_EQ(std::vector<uint8_t>(source.begin() + 4, source.begin() + 10), (std::vector<uint8_t>{3, 7, 3, 3, 7, 3}));
    RecolourImage(source.data(), source.data(), 3, 12);  // in place
    EXPECT_EQ(std::vector<uint8_t>(source.begin() + 4, source.begin() + 10), (std::vector<uint8_t>{12, 7, 12, 12, 7, 12}));
}

TEST_F(BlitTest, RemapKeepsTheSourceHeaderAndPixelsPastNSquared) {
    auto source = MakeBlock(3, 3, Numbered);
    auto target = MakeBlock(4, 4, [](int, int) -> uint8_t { return 99; });
    const uint16_t offsets[] = {8, 0, 4, 2};
    // The target comes first here, unlike in RecolourImage. A side of 2 uses four offsets, each
    // counting source pixels row by row: 8 is (2, 2) and 4 is (1, 1) in a picture three wide.
    RemapImage(target.data(), source.data(), offsets, 2);
    EXPECT_EQ(ImageWidth(target.data()), 3);
    EXPECT_EQ(ImageHeight(target.data()), 3);
    EXPECT_EQ(std::vector<uint8_t>(target.begin() + 4, target.begin() + 10),
              (std::vector<uint8_t>{Numbered(2, 2), Numbered(0, 0), Numbered(1, 1), Numbered(2, 0), 99, 99}));
}

TEST_F(BlitTest, RemapOffsetOutsideTheSourceReadsZero) {
    auto source = MakeBlock(3, 3, Numbered);
    auto target = MakeBlock(3, 3, [](int, int) -> uint8_t { return 99; });
    // Nine pixels have offsets 0 to 8, so 9 is the first one outside and 65535 the largest the
    // type can hold.
    const uint16_t offsets[] = {9, 65535, 1, 8};
    RemapImage(target.data(), source.data(), offsets, 2);
    EXPECT_EQ(std::vector<uint8_t>(target.begin() + 4, target.begin() + 8),
              (std::vector<uint8_t>{0, 0, Numbered(1, 0), Numbered(2, 2)}));
}

TEST_F(BlitTest, CopyRectCopiesTheSizeBetweenTheCorners) {
    for (int i = 0; i < 64000; ++i) (*other)[i] = static_cast<uint8_t>(1 + i % 200);
    // The second corner is not included, unlike in CaptureImage: 63 - 10 = 53 columns and 66 - 20
    // = 46 rows. The source holds only values from 1 to 200, neither transparent nor Blank, so
    // each copied pixel can be counted.
    CopyRect(clip, other->data(), page->data(), 100, 80, 10, 20, 63, 66, 0);
    int copied = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (At(x, y) != Blank) {
                ++copied;
                ASSERT_EQ(At(x, y), (*other)[(20 + y - 80) * 320 + 10 + x - 100]) << x << "," << y;
            }
    EXPECT_EQ(copied, 53 * 46);
    EXPECT_EQ(At(100, 80), (*other)[20 * 320 + 10]);
    EXPECT_EQ(At(152, 125), (*other)[65 * 320 + 62]);
}

TEST_F(BlitTest, CopyRectSkipsTheTransparentColour) {
    other->fill(0);
    (*other)[5 * 320 + 5] = 9;
    CopyRect(clip, other->data(), page->data(), 0, 0, 4, 4, 8, 8, 0);
    EXPECT_EQ(At(1, 1), 9);
    EXPECT_EQ(At(0, 0), Blank);
}

TEST_F(BlitTest, CopyRectClampsOnlyTheSizeToTheClip) {
    for (int i = 0; i < 64000; ++i) (*other)[i] = static_cast<uint8_t>(1 + i % 250);
    SetClip(clip, 20, 30, 40, 50);
    // x1 10 is raised to 20 for the size only: 20 columns, copied from column 10 on.
    CopyRect(clip, other->data(), page->data(), 0, 0, 10, 40, 100, 45, 0);
    // The destination (0, 0) is outside the clip and is written all the same, because the clip
    // affects only the size.
    EXPECT_EQ(At(0, 0), (*other)[40 * 320 + 10]);
    EXPECT_EQ(At(19, 4), (*other)[44 * 320 + 29]);
    EXPECT_EQ(At(20, 0), Blank);
    EXPECT_EQ(At(0, 5), Blank);
    // Negative corners compare as large unsigned values: x1 is not raised, x2 is lowered.
    page->fill(Blank);
    // The right corner becomes 40, leaving 40 - 35 = 5 columns, and 42 - 40 = 2 rows.
    CopyRect(clip, other->data(), page->data(), 50, 50, 35, 40, -5, 42, 0);
    EXPECT_EQ(At(50, 50), (*other)[40 * 320 + 35]);
    EXPECT_EQ(At(54, 51), (*other)[41 * 320 + 39]);
    EXPECT_EQ(At(55, 50), Blank);
    // Nothing left after clamping: nothing copied.
    page->fill(Blank);
    CopyRect(clip, other->data(), page->data(), 0, 0, 45, 40, 60, 45, 0);
    for (uint8_t b : *page) ASSERT_EQ(b, Blank);
}

TEST_F(BlitTest, CopyRectNeverLeavesThePages) {
    for (int i = 0; i < PageBytes; ++i) (*other)[i] = 5;
    ClipRect wide;
    SetClip(wide, -1000, -1000, 2000, 2000);
    CopyRect(wide, other->data(), page->data(), 300, 190, 0, 0, 100, 100, 0);
    EXPECT_EQ(At(300, 190), 5);
    // The limit is the end of the page, not the right edge of the screen: row 199 starts at 63680,
    // and 300 + 25 columns on is 64005, the last spare byte.
    EXPECT_EQ((*page)[PageBytes - 1], 5);
    // The copy starts before the page, and those pixels are dropped one by one; source pixel (50,
    // 50) is the one that reaches (0, 0).
    CopyRect(wide, other->data(), page->data(), -50, -50, 0, 0, 100, 100, 0);
    EXPECT_EQ(At(0, 0), 5);
}

}  // namespace
}  // namespace zulan
