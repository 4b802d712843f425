/*
 * Checks how PollMouse turns driver answers into the public mouse fields, and how PointerIn reads
 * those fields. The answers are scripted through mouseAnswers, so a test can pair button states
 * and press counts freely. The machine also notes the last release query and the number of calls,
 * which shows what was asked as well as what came back.
 */
#include <gtest/gtest.h>

#include "platform/mouse.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

class MouseTest : public ::testing::Test {
protected:
    // MousePresent is set by hand because no test here runs a driver reset. With 0 in it PollMouse
    // leaves everything as it was.
    void SetUp() override {
        machine.mouseAnswers = TestMachine::MouseAnswers{};
        mouse.MousePresent = -1;
    }
    TestMachine machine;
    Mouse mouse{machine};
};

TEST_F(MouseTest, DriverUnitsToScreenPixels) {
    // x is column / 2 + 5 and y is row + 5. Integer division drops the half: 321 / 2 = 160, which
    // gives 165.
    struct Case {
        int16_t column, row, x, y;
    } cases[] = {{639, 199, 324, 204}, {0, 0, 5, 5}, {321, 50, 165, 55}};
    for (const auto& c : cases) {
        machine.mouseAnswers->column = c.column;
        machine.mouseAnswers->row = c.row;
        mouse.PollMouse();
        EXPECT_EQ(mouse.MouseX, c.x);
        EXPECT_EQ(mouse.MouseY, c.y);
    }
}

// A click needs exactly one press since the last poll and the button still down. Two presses give
// no click even with the button held.
TEST_F(MouseTest, ClickRules) {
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
        machine.mouseAnswers->buttons = c.buttons;
        machine.mouseAnswers->leftPresses = c.leftPresses;
        machine.mouseAnswers->rightPresses = c.rightPresses;
        mouse.PollMouse();
        EXPECT_EQ(mouse.MouseLeftClick, c.leftClick) << c.what;
        EXPECT_EQ(mouse.MouseRightClick, c.rightClick) << c.what;
    }
}

// The left press count is passed on as the button number. With 0 presses button 0 is asked and
// leftReleases comes back; with 1 press button 1 is asked and rightReleases comes back.
TEST_F(MouseTest, ReleaseQueryIsForTheButtonNumberedByTheLeftPresses) {
    machine.mouseAnswers->buttons = 1;
    machine.mouseAnswers->leftPresses = 0;
    machine.mouseAnswers->leftReleases = 1;
    mouse.PollMouse();
    EXPECT_EQ(machine.lastReleaseQuery, 0);
    EXPECT_EQ(mouse.MouseRelease, 1);
    machine.mouseAnswers->leftPresses = 1;
    machine.mouseAnswers->rightReleases = 0;
    mouse.PollMouse();
    EXPECT_EQ(machine.lastReleaseQuery, 1);
    EXPECT_EQ(mouse.MouseRelease, 0);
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
    machine.mouseAnswers->column = 100;
    mouse.PollMouse();
    EXPECT_EQ(mouse.MouseX, 17);
    // PollMouse gives up before its first driver call.
    EXPECT_EQ(machine.mouseCalls, 0);
}

}  // namespace
}  // namespace zulan
