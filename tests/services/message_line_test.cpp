/*
 * Checks how posted texts share two message slots, how a line stands, rises and stops, and how
 * names are filled into a text. Post stores a text and draws at once, while Frame advances the
 * clock and redraws through the form of ShowMessage that takes no text. Line ages therefore add up
 * over successive AdvanceUnits and Frame calls. A new text goes to slot 1 while the line in slot 0
 * is still on its way up, and back to slot 0 once that line has reached row 9.
 */
#include "services/message_line.h"

#include <gtest/gtest.h>

#include "game/game_fixture.h"

namespace zulan::gametest {
namespace {

class MessageLineTest : public GameTest {
protected:
    MessageLineTest() { AdvanceUnits(50000); }
    std::string Post(std::string text, int16_t colour = 192) {
        return ShowMessage(z, std::move(text), colour);
    }
    // The clock moves first so that the draw sees the new time, and the page is cleared so that
    // RowLit finds only what this draw put there.
    void Frame(int64_t units) {
        AdvanceUnits(units);
        z.WorkPage.fill(0);
        ShowMessage(z);
    }
    bool RowLit(int y) const {
        for (int x = 0; x < ScreenWidth; ++x)
            if (Pixel(z.WorkPage, x, y) != 0) return true;
        return false;
    }
    MessageLine& line = z.services.messages;
};

TEST_F(MessageLineTest, TwoSlotsWhileTheFirstLineIsStillUp) {
    Post("first");
    EXPECT_EQ(line.lastSlot, 0);
    EXPECT_EQ(Message(0).y, 17);
    AdvanceUnits(5000);
    z.WorkPage.fill(0);
    Post("second", 201);
    EXPECT_EQ(line.lastSlot, 1);
    EXPECT_EQ(Message(1).y, 25);
    EXPECT_EQ(Message(1).colour, 201);
    EXPECT_TRUE(RowLit(17)) << "both lines are drawn";
    EXPECT_TRUE(RowLit(25));
    EXPECT_EQ(Pixel(z.WorkPage, 3, 17), 192) << "in its own colour, shaded";

    // Slot 0 is now 5000 + 6000 = 11000 units old, slot 1 only 6000.
    Frame(6000);  // slot 0 starts to rise; slot 1 waits for its own 10000 units
    EXPECT_EQ(Message(0).y, 16);
    EXPECT_EQ(Message(1).y, 25);
    Post("third");
    EXPECT_EQ(Message(1).text, "third") << "slot 0 still rising: slot 1 is replaced";
    EXPECT_EQ(Message(1).y, 25);
    EXPECT_EQ(Message(0).text, "first");
}

TEST_F(MessageLineTest, ALineStandsThenRisesOnePixelPerThreeHundredUnits) {
    Post("up");
    Frame(10000);
    EXPECT_EQ(Message(0).y, 17) << "still for more than 10000 units";
    Frame(1);
    EXPECT_EQ(Message(0).y, 16);
    Frame(300);
    EXPECT_EQ(Message(0).y, 16) << "no faster than one pixel per 300 units";
    Frame(1);
    EXPECT_EQ(Message(0).y, 15);
    // 5000 units would cover sixteen steps of 300, yet y drops only from 15 to 14.
    Frame(5000);
    EXPECT_EQ(Message(0).y, 14) << "one pixel per call, however long the wait";
    // Five of these calls take y from 14 to 9; the other fifteen must leave it there.
    for (int i = 0; i < 20; ++i) Frame(301);
    EXPECT_EQ(Message(0).y, 9) << "it stops at row 9";
    EXPECT_FALSE(RowLit(14)) << "hidden behind the status bar";
    EXPECT_TRUE(RowLit(15)) << "still drawn below it";
    EXPECT_EQ(z.gfx.clip.yMin, 0) << "the clip is given back";
}

TEST_F(MessageLineTest, SlotZeroAgainOnceItsLineIsUp) {
    Post("first");
    AdvanceUnits(9000);
    Post("second");
    // 9000 + 1001 units is just past the 10000 wait, so slot 0 moves to 16, and seven more frames
    // bring it to 9. Slot 1 is then only 3108 units old.
    Frame(1001);
    for (int i = 0; i < 7; ++i) Frame(301);
    ASSERT_EQ(Message(0).y, 9);
    ASSERT_EQ(Message(1).y, 25) << "slot 1 still standing";
    Post("third");
    EXPECT_EQ(line.lastSlot, 0);
    EXPECT_EQ(Message(0).text, "third");
    EXPECT_EQ(Message(0).y, 17);
    Frame(1);
    EXPECT_TRUE(RowLit(17));
    EXPECT_FALSE(RowLit(26)) << "slot 1 is no longer drawn";
    EXPECT_EQ(Message(1).text, "second") << "but keeps its text";
}

TEST_F(MessageLineTest, PlaceholdersAreReplacedByTheNames) {
    struct Case {
        const char* arg1;
        const char* arg2;
        const char* text;
        const char* shown;
    } const cases[] = {
        {"Ann", "Bob", "$1 hits $2", "Ann hits Bob"},
        {"Ann", "Bob", "$1 and $1 again", "Ann and Ann again"},
        {"$1", "Bob", "one $1 only", "one $1 only"},
        {"$2", "Bob", "$1!", "Bob!"},  // the second pass runs over the first one's result
        {"", "", "$1$2", ""},
    };
    // The names must be set before posting. In the third case "$1" stands for itself, so inserted
    // text is not searched again for the same placeholder.
    for (const Case& c : cases) {
        line.MessageArg1 = c.arg1;
        line.MessageArg2 = c.arg2;
        EXPECT_EQ(Post(c.text), c.shown) << "the caller's text receives it";
        EXPECT_EQ(Message(line.lastSlot).text, c.shown);
    }
}

TEST_F(MessageLineTest, InformationMessagesByNumber) {
    line.MessageArg1 = "Ann";
    EXPECT_EQ(ShowInfoMessage(z, 3, 182), "info 3 Ann");
    EXPECT_EQ(Message(0).text, "info 3 Ann");
    EXPECT_EQ(Message(0).colour, 182);
}

TEST_F(MessageLineTest, MovingAndDrawingChangesNoText) {
    Post("kept", 201);
    // With no text given, no slot is taken, so lastSlot stays 0.
    ShowMessage(z);
    EXPECT_EQ(line.lastSlot, 0);
    EXPECT_EQ(Message(0).text, "kept");
    EXPECT_EQ(Message(0).colour, 201);
}

}  // namespace
}  // namespace zulan::gametest
