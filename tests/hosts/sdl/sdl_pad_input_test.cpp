#include <gtest/gtest.h>

#include "platform/pad_input.h"

namespace zulan {
namespace {

TEST(PadInput, TheStickHoldsOneDirectionAndLetsGoOnlyWellInside) {
    struct Case {
        int x, y, before, expected;
    };
    const Case cases[] = {
        {0, 0, -1, -1},
        {16384, 0, -1, PadRight},    {16383, 0, -1, -1},        {-20000, 0, -1, PadLeft},
        {0, -32768, -1, PadUp},      {0, 32767, -1, PadDown},
        // A diagonal: the stronger axis alone.
        {20000, 25000, -1, PadDown}, {-25000, 20000, -1, PadLeft}, {-20000, -20000, -1, PadLeft},
        // Held: kept down to a third of the way, let go under it.
        {12000, 0, PadRight, PadRight}, {10923, 0, PadRight, PadRight}, {10922, 0, PadRight, -1},
        {-12000, 0, PadRight, -1},
        // Held, the other axis stronger: it takes over only from half way out.
        {12000, 15000, PadRight, PadRight}, {12000, 17000, PadRight, PadDown}, {30000, 29000, PadRight, PadRight},
        {0, -11000, PadUp, PadUp}, {0, 11000, PadUp, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StickDirection(c.x, c.y, c.before), c.expected) << c.x << "," << c.y << " held " << c.before;
}

TEST(PadInput, DpadStickAndButtonsBecomeKeys) {
    PadReading r;
    PadWants none;
    EXPECT_EQ(InterpretPad(r, none), none);
    r.dpad[PadUp] = r.dpad[PadRight] = true;  // the D-pad's diagonal presses both, as two keys would
    PadWants w = InterpretPad(r, none);
    EXPECT_TRUE(w.direction[PadUp] && w.direction[PadRight] && !w.direction[PadLeft] && !w.direction[PadDown]);
    r = PadReading{};
    r.stickX = -30000;
    w = InterpretPad(r, none);
    EXPECT_TRUE(w.direction[PadLeft]);
    EXPECT_EQ(w.stick, PadLeft);
    r.stickX = -12000;  // still held
    EXPECT_TRUE(InterpretPad(r, w).direction[PadLeft]);
    EXPECT_FALSE(InterpretPad(r, none).direction[PadLeft]) << "not reached from rest";
    struct Button {
        bool PadReading::*button;
        bool enter, escape;
    };
    for (const Button& b : {Button{&PadReading::a, true, false}, Button{&PadReading::start, true, false},
                            Button{&PadReading::b, false, true}, Button{&PadReading::back, false, true}}) {
        PadReading press;
        press.*b.button = true;
        PadWants got = InterpretPad(press, none);
        EXPECT_EQ(got.enter, b.enter);
        EXPECT_EQ(got.escape, b.escape);
    }
}

}  // namespace
}  // namespace zulan
