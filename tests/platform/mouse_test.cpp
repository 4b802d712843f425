#include <gtest/gtest.h>

#include "platform/mouse.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

// A mouse and its driver, with the driver's state set by the buttons as a hand would.
struct MouseRig {
    MouseRig() { mouse.MousePresent = -1; }
    // The driver's state for one poll: `presses` presses of the button since the last poll, the
    // button down or up at the poll.
    void Hold(int button, int presses, bool down) {
        if (presses == 0 && down) {
            machine.SetMouseButton(button, true);
            machine.MousePresses(static_cast<int16_t>(button));  // pressed before the last poll
        }
        for (int i = 0; i < presses; ++i) {
            machine.SetMouseButton(button, true);
            if (i + 1 < presses || !down) machine.SetMouseButton(button, false);
        }
    }
    TestMachine machine{"", true};
    Mouse mouse{machine};
};

class MouseTest : public ::testing::Test, public MouseRig {};

TEST_F(MouseTest, DriverUnitsToScreenPixels) {
    struct Case {
        int16_t column, row, x, y;
    } cases[] = {{639, 199, 324, 204}, {0, 0, 5, 5}, {321, 50, 165, 55}};
    for (const auto& c : cases) {
        machine.MoveMouse(c.column, c.row);
        mouse.PollMouse();
        EXPECT_EQ(mouse.MouseX, c.x);
        EXPECT_EQ(mouse.MouseY, c.y);
    }
}

TEST(MouseClicks, ClickRules) {
    struct Case {
        const char* what;
        int16_t buttons, leftPresses, rightPresses, leftClick, rightClick;
    } cases[] = {
        {"left pressed once and down", 1, 1, 0, 1, 0},
        {"left held, no new press", 1, 0, 0, 0, 0},
        {"two presses between polls", 1, 2, 0, 0, 0},
        {"pressed and released between polls", 0, 1, 0, 0, 0},
        {"right pressed once and down", 2, 0, 1, 0, 1},
        {"right pressed twice", 2, 0, 2, 0, 0},
        {"right pressed but up", 0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        MouseRig t;
        t.Hold(0, c.leftPresses, c.buttons & 1);
        t.Hold(1, c.rightPresses, c.buttons & 2);
        t.mouse.PollMouse();
        EXPECT_EQ(t.mouse.MouseButtons, c.buttons) << c.what;
        EXPECT_EQ(t.mouse.MouseLeftClick, c.leftClick) << c.what;
        EXPECT_EQ(t.mouse.MouseRightClick, c.rightClick) << c.what;
    }
}

TEST_F(MouseTest, ReleaseQueryIsForTheButtonNumberedByTheLeftPresses) {
    // Left down again after a release, its presses already counted: the query asks for the left
    // button's releases.
    Hold(0, 2, true);
    machine.MousePresses(0);
    mouse.PollMouse();
    EXPECT_EQ(mouse.MouseRelease, 1);
    // A new left press makes the query ask for the right button's releases: the left one's
    // release goes unseen.
    machine.SetMouseButton(0, false);
    machine.SetMouseButton(0, true);
    mouse.PollMouse();
    EXPECT_EQ(mouse.MouseLeftClick, 1);
    EXPECT_EQ(mouse.MouseRelease, 0);
    // ...and a right click in between is taken for the release.
    machine.SetMouseButton(1, true);
    machine.SetMouseButton(1, false);
    machine.SetMouseButton(0, false);
    machine.SetMouseButton(0, true);
    mouse.PollMouse();
    EXPECT_EQ(mouse.MouseRelease, 1);
}

TEST_F(MouseTest, PointerInBoundsAndBits) {
    mouse.MouseX = 80;
    mouse.MouseY = 199;
    // The right and bottom edges belong to the area. Inside with nothing pressed gives 0, so
    // callers must test for -1 to detect outside.
    EXPECT_EQ(mouse.PointerIn(10, 190, 80, 199), 0);
    mouse.MouseX = 81;
    EXPECT_EQ(mouse.PointerIn(10, 190, 80, 199), -1);
    mouse.MouseX = 40;
    mouse.MouseButtons = 1;
    mouse.MouseLeftClick = 1;
    mouse.MouseRelease = 1;
    // The button bits, 8 for a left click and 16 for a release add up to 25.
    EXPECT_EQ(mouse.PointerIn(10, 190, 80, 199), 1 | 8 | 16);
}

TEST_F(MouseTest, WithoutAMouseNothingChanges) {
    mouse.MousePresent = 0;
    mouse.MouseX = 17;
    machine.MoveMouse(100, 50);
    machine.SetMouseButton(0, true);
    mouse.PollMouse();
    EXPECT_EQ(mouse.MouseX, 17);
    EXPECT_EQ(mouse.MouseLeftClick, 0);
    // The driver was not asked: its press count still waits for the next poll that asks.
    mouse.MousePresent = -1;
    mouse.PollMouse();
    EXPECT_EQ(mouse.MouseX, 55);
    EXPECT_EQ(mouse.MouseLeftClick, 1);
}

}  // namespace
}  // namespace zulan
