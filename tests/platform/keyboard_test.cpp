#include <gtest/gtest.h>

#include "platform/key_chars.h"
#include "platform/keyboard.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { keyboard.InstallKeyboard(); }
    TestMachine machine;
    Keyboard keyboard{machine};
};

TEST_F(KeyboardTest, HeldKeyReportsPressedHeldReleasedUp) {
    machine.Feed({0x1E});  // A down
    EXPECT_EQ(keyboard.KeyEvent(30), KeyPressed);
    EXPECT_EQ(keyboard.KeyEvent(30), KeyHeld);
    EXPECT_EQ(keyboard.KeyEvent(30), KeyHeld);
    machine.Feed({0x9E});
    EXPECT_EQ(keyboard.KeyEvent(30), KeyReleased);
    EXPECT_EQ(keyboard.KeyEvent(30), KeyUp);
}

TEST_F(KeyboardTest, EventTableEdges) {
    // Pressed and released between two queries: never seen.
    machine.Feed({0x1F, 0x9F});
    EXPECT_EQ(keyboard.KeyEvent(31), KeyUp);
    // Reported pressed, released before the next query: up, never released.
    machine.Feed({0x20});
    EXPECT_EQ(keyboard.KeyEvent(32), KeyPressed);
    machine.Feed({0xA0});
    EXPECT_EQ(keyboard.KeyEvent(32), KeyUp);
    // Pressed again while the last report was "pressed": held, not a new press.
    machine.Feed({0x21});
    EXPECT_EQ(keyboard.KeyEvent(33), KeyPressed);
    machine.Feed({0xA1, 0x21});
    EXPECT_EQ(keyboard.KeyEvent(33), KeyHeld);
}

TEST_F(KeyboardTest, PauseLatchesUntilQueried) {
    machine.Feed({0x1D});  // Ctrl held
    machine.Feed({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
    EXPECT_EQ(keyboard.AnyKeyDown(), 1);
    EXPECT_EQ(keyboard.state.pressed[29], 0) << "the Pause sequence releases a held Ctrl";
    EXPECT_EQ(keyboard.state.lights & 2, 0) << "Pause never toggles Num Lock";
    EXPECT_EQ(keyboard.KeyEvent(KeyPause), KeyPressed);
    EXPECT_EQ(keyboard.KeyEvent(KeyPause), KeyUp);
    EXPECT_EQ(keyboard.AnyKeyDown(), 0);
}

TEST_F(KeyboardTest, ExtendedKeysShareTheirTwinsCodes) {
    machine.Feed({0xE0, 0x48});  // grey up arrow
    EXPECT_EQ(keyboard.KeyEvent(72), KeyPressed);
    machine.Feed({0xE0, 0x2A, 0xE0, 0x47});  // grey Home wrapped in the keyboard's fake shift
    EXPECT_EQ(keyboard.state.pressed[42], 1);
    machine.Feed({0xE0, 0xC7, 0xE0, 0xAA});
    EXPECT_EQ(keyboard.state.pressed[42], 0);
}

TEST_F(KeyboardTest, LockKeysToggleOncePerPress) {
    machine.Feed({0x3A});  // Caps Lock make
    EXPECT_EQ(keyboard.LockLights(), 4);
    machine.Feed({0x3A, 0x3A});  // typematic repeat
    EXPECT_EQ(keyboard.LockLights(), 4);
    machine.Feed({0xBA});  // break only clears the latch
    EXPECT_EQ(keyboard.LockLights(), 4);
    machine.Feed({0x3A});
    EXPECT_EQ(keyboard.LockLights(), 0);
    machine.Feed({0xBA, 0x45, 0xC5, 0x46});  // Num Lock, then Scroll Lock
    EXPECT_EQ(keyboard.LockLights(), 3);
}

TEST(KeyboardInstall, LightsComeFromTheMachineAndRemovingClearsKeys) {
    TestMachine machine;
    machine.lockLights = 5;
    Keyboard keyboard{machine};
    machine.Feed({0x1E});
    EXPECT_EQ(keyboard.state.pressed[30], 0) << "nothing arrives before installation";
    keyboard.InstallKeyboard();
    EXPECT_EQ(keyboard.LockLights(), 5);
    machine.Feed({0x1E});
    EXPECT_EQ(keyboard.AnyKeyDown(), 1);
    keyboard.RemoveKeyboard();
    EXPECT_EQ(keyboard.AnyKeyDown(), 0);
    machine.Feed({0x1F});
    EXPECT_EQ(keyboard.AnyKeyDown(), 0);
}

TEST_F(KeyboardTest, ClearKeysMakesAHeldKeyPressAgain) {
    machine.Feed({0x1E});
    EXPECT_EQ(keyboard.KeyEvent(30), KeyPressed);
    EXPECT_EQ(keyboard.KeyEvent(30), KeyHeld);
    keyboard.ClearKeys();
    EXPECT_EQ(keyboard.KeyEvent(30), KeyUp);
    machine.Feed({0x1E});  // typematic repeat
    EXPECT_EQ(keyboard.KeyEvent(30), KeyPressed);
}

TEST_F(KeyboardTest, KeyCharLayersAndScanOrder) {
    struct Case {
        std::initializer_list<uint8_t> bytes;
        uint8_t expected;
    } cases[] = {
        {{0x1E}, 'a'},
        {{0x2A, 0x1E}, 'A'},
        {{0x36, 0x03}, 0x22},        // right Shift + 2: double quote
        {{0x38, 0x2A, 0x03}, 0x40},  // Alt wins over Shift: at sign
        {{0x2A}, 0},                 // a modifier alone types nothing
        {{0x38}, 0},
        {{0x1A}, 0x86},              // ring-a
        {{0x2A, 0x27}, 0x99},        // O with dots
        {{0x1D, 0x10}, 'q'},         // Ctrl (29) does not hide the q row...
        {{0x1D, 0x1E}, 0},           // ...but hides the a row
        {{0x01}, 0},                 // Esc has no character
        {{0x39}, ' '},
        {{0x56}, '<'},
        {{0x38, 0x56}, '|'},
    };
    for (const auto& c : cases) {
        keyboard.ClearKeys();
        machine.Feed(c.bytes);
        EXPECT_EQ(keyboard.KeyChar(), c.expected) << "first byte " << int(*c.bytes.begin());
    }
}

TEST(KeyCharTable, EveryCharacterOfTheLayout) {
    EXPECT_EQ(KeyCharTable[0][2], '1');
    EXPECT_EQ(KeyCharTable[1][2], '!');
    EXPECT_EQ(KeyCharTable[2][4], 0x9C);
    EXPECT_EQ(KeyCharTable[1][5], 0xCF);
    EXPECT_EQ(KeyCharTable[2][5], '$');
    EXPECT_EQ(KeyCharTable[2][12], 0x5C);
    EXPECT_EQ(KeyCharTable[0][13], 0xEF);
    EXPECT_EQ(KeyCharTable[1][13], 0x60);
    EXPECT_EQ(KeyCharTable[0][25], 'p');
    EXPECT_EQ(KeyCharTable[1][16], 'Q');
    EXPECT_EQ(KeyCharTable[1][26], 0x8F);
    EXPECT_EQ(KeyCharTable[1][27], 0);
    EXPECT_EQ(KeyCharTable[0][38], 'l');
    EXPECT_EQ(KeyCharTable[0][40], 0x84);
    EXPECT_EQ(KeyCharTable[1][40], 0x8E);
    EXPECT_EQ(KeyCharTable[0][41], 0x1B);
    EXPECT_EQ(KeyCharTable[1][41], 0xF5);
    EXPECT_EQ(KeyCharTable[0][43], 0x27);
    EXPECT_EQ(KeyCharTable[0][50], 'm');
    EXPECT_EQ(KeyCharTable[1][53], '_');
    EXPECT_EQ(KeyCharTable[0][55], '*');
    EXPECT_EQ(KeyCharTable[0][78], '+');
    EXPECT_EQ(KeyCharTable[1][86], '>');
    int characters = 0;
    for (const auto& layer : KeyCharTable)
        for (uint8_t c : layer) characters += c != 0;
    // Counted by hand from the layout: a hole or a stray entry in the table changes it.
    EXPECT_EQ(characters, 108);
}

}  // namespace
}  // namespace zulan
