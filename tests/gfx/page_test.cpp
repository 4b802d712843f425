/*
 * Checks the drawing primitives by running them on zeroed pages and reading the bytes back, with
 * pixel (x, y) at offset y * 320 + x. The line tests start from short point lists worked out by
 * hand, then compare DrawLine with PlainLine, a slow model in this file, over thousands of random
 * straight lines. The remaining tests cover boxes, clipping, fills and copies, and use
 * TestMachine's counters for retrace waits and frame display.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "gfx/page.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

using Points = std::vector<std::pair<int, int>>;

// The pixels a line set on an empty page, in the order of the pen colours written.
Points LinePoints(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    ScreenPage page{};
    ClipRect clip;
    // The pen doubles as a sequence number, so sorting by it recovers the drawing order. This
    // holds for up to 255 points; after that the pen reaches 0, which the scan below takes for an
    // empty pixel.
    DrawLine(clip, page.data(), x1, y1, x2, y2, 1, 255);  // pen counts 1, 2, 3, ...
    std::vector<std::pair<int, std::pair<int, int>>> found;
    for (int i = 0; i < PictureBytes; ++i)
        if (page[i]) found.push_back({page[i], {i % 320, i / 320}});
    std::sort(found.begin(), found.end());
    Points points;
    for (auto& f : found) points.push_back(f.second);
    return points;
}

TEST(DrawLine, BresenhamPointLists) {
    // Ties fall differently by direction. This steep line starts with an error of 2*1 - 2 - 1 = -1
    // and goes straight down first, while the shallow line below starts at 2*1 - 2 = 0 and steps
    // diagonally at once.
    EXPECT_EQ(LinePoints(0, 0, 1, 2), (Points{{0, 0}, {0, 1}, {1, 2}}));
    EXPECT_EQ(LinePoints(0, 0, 2, 1), (Points{{0, 0}, {1, 1}, {2, 1}}));
    EXPECT_EQ(LinePoints(3, 3, 0, 3), (Points{{3, 3}, {2, 3}, {1, 3}, {0, 3}}));
    EXPECT_EQ(LinePoints(2, 4, 0, 0), (Points{{2, 4}, {2, 3}, {1, 2}, {1, 1}, {0, 0}}));
}

TEST(DrawLine, ClipDropsPointsOutside) {
    ScreenPage page{};
    ClipRect clip;
    DrawLine(clip, page.data(), 0, 15, 0, 200, 9, 0);
    for (int y = 0; y < 200; ++y) EXPECT_EQ(page[y * 320], y >= 15 ? 9 : 0) << y;
    // Offset 64000 still lies within the page array, so a point drawn at y = 200 would show up
    // here.
    EXPECT_EQ(page[200 * 320], 0) << "row 200 lies outside the picture and the clip";
}

TEST(DrawLine, ColourCycling) {
    // The pen is compared with colourEnd before it is raised, so colourEnd + 1 is still drawn: 10
    // to 12 gives 10, 11, 12, 13, then 10 again. A colourEnd of 0 keeps the colour fixed.
    struct Case {
        uint8_t colour, colourEnd;
        std::vector<uint8_t> pens;
    } cases[] = {
        {182, 0, {182, 182, 182, 182, 182}},
        {182, 182, {182, 183, 182, 183, 182}},
        {10, 12, {10, 11, 12, 13, 10, 11}},
    };
    for (const auto& c : cases) {
        ScreenPage page{};
        ClipRect clip;
        auto n = static_cast<int16_t>(c.pens.size());
        DrawLine(clip, page.data(), 0, 0, static_cast<int16_t>(n - 1), 0, c.colour, c.colourEnd);
        EXPECT_EQ(std::vector<uint8_t>(page.begin(), page.begin() + n), c.pens) << int(c.colour);
    }
}

// The general rule, point by point, as the straight lines' shortcut must draw it.
void PlainLine(const ClipRect& clip, uint8_t* page, int x1, int y1, int x2, int y2, uint8_t colour, uint8_t colourEnd) {
    const int dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    const int stepX = x1 > x2 ? -1 : 1, stepY = y1 > y2 ? -1 : 1;
    const bool shallow = dx >= dy;
    // The extra -1 for steep lines sends a tie straight on instead of across. When the shorter
    // distance is 0 and the longer is not, the error starts negative and 0 is added each step, so
    // the line stays straight.
    int e = shallow ? 2 * dy - dx : 2 * dx - dy - 1;
    int x = x1, y = y1;
    uint8_t pen = colour;
    for (int i = 0; i < (shallow ? dx : dy) + 1; ++i) {
        // Only the write depends on the clip. Position, error and pen advance for hidden points
        // too, so the visible part keeps the colours it would have had unclipped.
        if (clip.Inside(x, y)) page[y * ScreenWidth + x] = pen;
        int& along = shallow ? x : y;
        int& across = shallow ? y : x;
        if (e < 0) {
            e += 2 * (shallow ? dy : dx);
        } else {
            e += 2 * (shallow ? dy - dx : dx - dy);
            across += shallow ? stepY : stepX;
        }
        along += shallow ? stepX : stepY;
        // With colourEnd 255 the test cannot succeed, and the pen wraps from 255 to 0.
        if (colourEnd != 0) pen = colourEnd < pen ? colour : static_cast<uint8_t>(pen + 1);
    }
}

TEST(DrawLine, StraightLinesAsTheGeneralRuleDrawsThem) {
    std::mt19937 random(13);
    auto any = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const uint8_t colours[] = {0, 1, 182, 198, 254, 255};
    for (int i = 0; i < 4000; ++i) {
        ClipRect clip;
        if (i % 3 != 0)
            SetClip(clip, static_cast<int16_t>(any(0, 319)), static_cast<int16_t>(any(0, 199)),
                    static_cast<int16_t>(any(0, 319)), static_cast<int16_t>(any(0, 199)));
        // Across or down, either way, reaching past the screen's edges; a single point now and then.
        const int a = any(-400, 700), b = any(-400, 700), at = i % 2 ? any(-50, 250) : any(-50, 370);
        // Odd rounds draw across and even rounds down. An even round divisible by 7 reuses a for
        // both ends, which gives the single point.
        const int x1 = i % 2 ? a : at, x2 = i % 2 ? b : at, y1 = i % 2 ? at : a, y2 = i % 2 ? at : (i % 7 ? b : a);
        const uint8_t colour = i % 5 ? static_cast<uint8_t>(any(0, 255)) : colours[i % 6];
        // Dividing by 4 first reaches all six listed colours; i % 6 on multiples of 4 would pick
        // only indices 0, 2 and 4.
        const uint8_t colourEnd = i % 4 ? static_cast<uint8_t>(any(0, 255)) : colours[(i / 4) % 6];
        ScreenPage want{}, got{};
        PlainLine(clip, want.data(), x1, y1, x2, y2, colour, colourEnd);
        DrawLine(clip, got.data(), static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                 static_cast<int16_t>(y2), colour, colourEnd);
        ASSERT_TRUE(got == want) << "(" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2 << "), colours "
                                 << int(colour) << ".." << int(colourEnd) << ", clip " << clip.xMin << ".." << clip.xMax
                                 << " x " << clip.yMin << ".." << clip.yMax;
    }
}

TEST(DrawBox, FourLinesEachRestartingTheCycle) {
    ScreenPage page{};
    ClipRect clip;
    // Equal start and end colours make the pen alternate between 50 and 51 along a side.
    DrawBox(clip, page.data(), 1, 1, 4, 3, 50, 50);
    EXPECT_EQ(page[1 * 320 + 1], 50);
    EXPECT_EQ(page[1 * 320 + 2], 51);
    EXPECT_EQ(page[3 * 320 + 1], 50);  // bottom restarts
    EXPECT_EQ(page[2 * 320 + 4], 51);  // right side: second pixel
    EXPECT_EQ(page[2 * 320 + 2], 0);   // inside untouched
}

TEST(Primitives, ClipAndPixels) {
    ClipRect a, b;
    // Both calls name the same rectangle by opposite corners, so SetClip has to put each pair of
    // limits in order.
    SetClip(a, 319, 199, 0, 15);
    SetClip(b, 0, 15, 319, 199);
    EXPECT_EQ(a.xMin, b.xMin);
    EXPECT_EQ(a.xMax, b.xMax);
    EXPECT_EQ(a.yMin, b.yMin);
    EXPECT_EQ(a.yMax, b.yMax);
    ScreenPage page{};
    ClipRect full;
    // Offset 320 is also pixel (0, 1), and (-1, 5) would land on (319, 4). A missing column check
    // would therefore write inside the page, which is why the whole page is searched.
    PutPixel(full, page.data(), 320, 0, 7);
    PutPixel(full, page.data(), -1, 5, 7);
    EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](uint8_t v) { return v == 0; }));
    PutPixel(full, page.data(), 319, 199, 7);
    EXPECT_EQ(page[63999], 7);
}

TEST(Primitives, FillAndCopyCounts) {
    ScreenPage page{};
    // A count of 0 stands for 64000 bytes, the whole picture.
    FillBytes(page.data(), 3, 0);
    EXPECT_EQ(std::count(page.begin(), page.end(), 3), 64000);
    ScreenPage other{};
    FillBytes(other.data(), 4, 4736);
    EXPECT_EQ(std::count(other.begin(), other.end(), 4), 4736);
    EXPECT_EQ(other[4736], 0);
    // The source comes first. The 4737 bytes are 4736 fours and one 0, so the 0 replaces a 3 at
    // offset 4736 and the 3 after it survives.
    CopyBytes(other.data(), page.data(), 4737);
    EXPECT_EQ(page[4735], 4);
    EXPECT_EQ(page[4736], 0);
    EXPECT_EQ(page[4737], 3);
}

// The length is rounded down to a multiple of four: 7 fills 4 pixels and 3 fills none.
TEST(Primitives, FillSpanWholeGroupsOnly) {
    struct Case {
        int16_t x, y, length;
        int filled;
    } cases[] = {{0, 14, 20, 20}, {0, 14, 3, 0}, {0, 14, 7, 4}};
    for (const auto& c : cases) {
        ScreenPage page{};
        ClipRect clip;
        FillSpan(clip, page.data(), c.x, c.y, c.length, 9);
        EXPECT_EQ(std::count(page.begin(), page.end(), 9), c.filled) << c.length;
    }
    ScreenPage page{};
    ClipRect clip;
    SetClip(clip, 0, 15, 319, 199);
    FillSpan(clip, page.data(), 0, 14, 20, 9);
    EXPECT_EQ(std::count(page.begin(), page.end(), 9), 0) << "a row outside the clip draws nothing";
    // Unclamped, this span would cover columns -8 to -1 and miss column 0, so the 9 found there
    // shows that its start was moved.
    FillSpan(clip, page.data(), -8, 20, 8, 9);
    EXPECT_EQ(page[20 * 320], 9) << "x is clamped into the clip columns";
}

TEST(Primitives, WaitRetraceCountsAndPresentShowsTheFrame) {
    TestMachine machine;
    WaitRetrace(machine, 0);
    WaitRetrace(machine, -1);
    EXPECT_EQ(machine.retraces, 0);
    WaitRetrace(machine, 2);
    EXPECT_EQ(machine.retraces, 2);
    ScreenPage work{};
    work[12345] = 77;
    PresentFrame(machine, work.data());
    EXPECT_EQ(machine.DisplayPage()[12345], 77);
    EXPECT_EQ(machine.framesShown, 1);
}

}  // namespace
}  // namespace zulan
