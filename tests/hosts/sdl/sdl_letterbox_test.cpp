/*
 * Checks the arithmetic that places the picture in the window and the clock that places frames on
 * the screen's retraces. All of it is computed from plain numbers, with no window and no real
 * clock.
 */
#include <gtest/gtest.h>

#include "platform/retrace_timeline.h"
#include "hosts/sdl/letterbox.h"

namespace zulan {
namespace {

struct FitCase {
    int w, h;
    OutputRect r;
};

// The spare space is halved: at 1280x1024 the picture is 960 high, 64 rows are left over and y is
// 32. An odd spare pixel goes to the far side, as at 321x240.
TEST(Letterbox, FourByThreeAsLargeAsFitsAndCentred) {
    const FitCase cases[] = {
        {960, 720, {0, 0, 960, 720}},     {1920, 1080, {240, 0, 1440, 1080}}, {800, 1000, {0, 200, 800, 600}},
        {321, 240, {0, 0, 320, 240}},     {0, 0, {0, 0, 0, 0}},               {1280, 1024, {0, 32, 1280, 960}},
    };
    for (const FitCase& c : cases) {
        OutputRect r = FitFourByThree(c.w, c.h);
        EXPECT_EQ(r.x, c.r.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.r.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.r.h) << c.w << "x" << c.h;
    }
}

TEST(Letterbox, PointerMapsBackToTheScreenPixel) {
    struct Case {
        int px, py, sx, sy;
    };
    // A screen pixel is 4.5 wide and 5.4 high here, so 244 gives 4 / 4.5 = 0 and 245 gives 5 / 4.5
    // = 1. Points on the bars or outside are held to the nearest edge.
    const OutputRect r = FitFourByThree(1920, 1080);  // bars of 240 on both sides
    const Case cases[] = {
        {240, 0, 0, 0},      {1679, 1079, 319, 199}, {960, 540, 160, 100}, {244, 5, 0, 0},
        {245, 6, 1, 1},      {0, 500, 0, 92},        {1919, 500, 319, 92}, {-10, -10, 0, 0},
    };
    for (const Case& c : cases) {
        int sx = -1, sy = -1;
        OutputToScreen(r, c.px, c.py, sx, sy);
        EXPECT_EQ(sx, c.sx) << c.px << "," << c.py;
        EXPECT_EQ(sy, c.sy) << c.px << "," << c.py;
    }
}

TEST(RetraceTimeline, TicksFromTheirNumberWithoutDrift) {
    RetraceTimeline t(1000);
    EXPECT_EQ(t.TickAt(0), 0u);
    EXPECT_EQ(t.TickAt(1000), 0u);
    EXPECT_EQ(t.TimeOf(0), 1000u);
    EXPECT_EQ(t.TimeOf(1), 1000u + 14268185u);  // 1 / 70.086 s, rounded up
    EXPECT_EQ(t.TimeOf(70086), 1000u + 1000000000000ull) << "70,086 ticks in exactly 1,000 s";
    // Times are rounded up so that TickAt(TimeOf(k)) gives k and not k - 1. The largest k, 1,000
    // hours in, would overflow a plain 64-bit product of nanoseconds and 70,086.
    for (uint64_t k : {1ull, 2ull, 69ull, 70ull, 123456ull, 70086ull * 3600}) {
        EXPECT_EQ(t.TickAt(t.TimeOf(k)), k);
        EXPECT_EQ(t.TickAt(t.TimeOf(k) - 1), k - 1);
        EXPECT_EQ(t.NextTickAfter(t.TimeOf(k) - 1), t.TimeOf(k));
        EXPECT_EQ(t.NextTickAfter(t.TimeOf(k)), t.TimeOf(k + 1)) << "a wait at a retrace waits for the next";
    }
    // The frame slots of the window's and the browser's rhythm fall on the retraces, and each
    // slot's time gives back its number.
    for (uint64_t per : {1ull, 2ull, 8ull}) {
        const RetraceTimeline from0(0);
        for (uint64_t s : {0ull, 1ull, 7ull, 8ull, 70086ull * 8 * 3600}) {
            EXPECT_EQ(FrameSlotAt(FrameSlotTime(s, per), per), s) << per << " " << s;
            // Slot 0 starts at time 0, and one less would wrap round in unsigned arithmetic.
            if (s) {
                EXPECT_EQ(FrameSlotAt(FrameSlotTime(s, per) - 1, per), s - 1) << per << " " << s;
            }
        }
        EXPECT_EQ(FrameSlotTime(per * 70, per), from0.TimeOf(70)) << "slot 0 of a retrace is the retrace";
    }
}

}  // namespace
}  // namespace zulan
