/*
 * Checks the translation from SDL's key positions to the bytes a PC keyboard sends, in both
 * directions. A list of known keys pins exact make, break and repeat bytes, then sweeps over SDL's
 * whole scancode range look for clashes and for names or codes that do not lead back to the same
 * key. The last test feeds translated bytes through a TestMachine into the game's Keyboard, so the
 * table and the decoder are checked against each other. SDL supplies only constants and names here
 * and is never initialised.
 */
#include <SDL_keyboard.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <vector>

#include "platform/key_translation.h"
#include "platform/keyboard.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

// Copies just the first count bytes out of the fixed array, so that gtest can compare and print
// them as a vector. A key that sends nothing gives an empty vector.
std::vector<uint8_t> Bytes(int scancode, KeyAction action) {
    ScanBytes b = TranslateKey(scancode, action);
    return std::vector<uint8_t>(b.bytes, b.bytes + b.count);
}

// The repeat has no field of its own, because the test expects a repeat to send the make bytes
// again.
struct KeyCase {
    SDL_Scancode scancode;
    std::vector<uint8_t> make;
    std::vector<uint8_t> brk;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of KeyCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << SDL_GetScancodeName(c.scancode) << " (" << c.scancode << ")"; }

// Carries only the parameter. The plain tests further down share its name but not the fixture, and
// the parameterised ones run under the prefix Keys/.
class KeyTranslation : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslation, MakeBreakAndRepeat) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(Bytes(c.scancode, KeyAction::Make), c.make);
    EXPECT_EQ(Bytes(c.scancode, KeyAction::Break), c.brk);
    EXPECT_EQ(Bytes(c.scancode, KeyAction::Repeat), c.make) << "a held key repeats its make";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    testing::Values(KeyCase{SDL_SCANCODE_ESCAPE, {0x01}, {0x81}}, KeyCase{SDL_SCANCODE_1, {0x02}, {0x82}},
                    KeyCase{SDL_SCANCODE_0, {0x0B}, {0x8B}}, KeyCase{SDL_SCANCODE_BACKSPACE, {0x0E}, {0x8E}},
                    KeyCase{SDL_SCANCODE_Q, {0x10}, {0x90}}, KeyCase{SDL_SCANCODE_A, {0x1E}, {0x9E}},
                    KeyCase{SDL_SCANCODE_Z, {0x2C}, {0xAC}}, KeyCase{SDL_SCANCODE_M, {0x32}, {0xB2}},
                    KeyCase{SDL_SCANCODE_RETURN, {0x1C}, {0x9C}}, KeyCase{SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}},
                    KeyCase{SDL_SCANCODE_GRAVE, {0x29}, {0xA9}}, KeyCase{SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}},
                    KeyCase{SDL_SCANCODE_RSHIFT, {0x36}, {0xB6}}, KeyCase{SDL_SCANCODE_LALT, {0x38}, {0xB8}},
                    KeyCase{SDL_SCANCODE_SPACE, {0x39}, {0xB9}}, KeyCase{SDL_SCANCODE_CAPSLOCK, {0x3A}, {0xBA}},
                    KeyCase{SDL_SCANCODE_F1, {0x3B}, {0xBB}}, KeyCase{SDL_SCANCODE_F10, {0x44}, {0xC4}},
                    KeyCase{SDL_SCANCODE_F11, {0x57}, {0xD7}}, KeyCase{SDL_SCANCODE_F12, {0x58}, {0xD8}},
                    KeyCase{SDL_SCANCODE_NUMLOCKCLEAR, {0x45}, {0xC5}},
                    KeyCase{SDL_SCANCODE_SCROLLLOCK, {0x46}, {0xC6}}, KeyCase{SDL_SCANCODE_KP_8, {0x48}, {0xC8}},
                    KeyCase{SDL_SCANCODE_KP_4, {0x4B}, {0xCB}}, KeyCase{SDL_SCANCODE_KP_MULTIPLY, {0x37}, {0xB7}},
                    KeyCase{SDL_SCANCODE_NONUSBACKSLASH, {0x56}, {0xD6}},
                    // The extended block: the twin's code with 0xE0 before it.
                    KeyCase{SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
                    KeyCase{SDL_SCANCODE_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
                    KeyCase{SDL_SCANCODE_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
                    KeyCase{SDL_SCANCODE_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
                    KeyCase{SDL_SCANCODE_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
                    KeyCase{SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
                    KeyCase{SDL_SCANCODE_HOME, {0xE0, 0x47}, {0xE0, 0xC7}},
                    KeyCase{SDL_SCANCODE_END, {0xE0, 0x4F}, {0xE0, 0xCF}},
                    KeyCase{SDL_SCANCODE_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}},
                    KeyCase{SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
                    KeyCase{SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
                    KeyCase{SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
                    KeyCase{SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
                    KeyCase{SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}}),
    [](const testing::TestParamInfo<KeyCase>& test) {
        // gtest accepts only letters, digits and underscores in a test name, and each name must be
        // unique. Dropping the other characters can make two keys alike: "Keypad /" and "Keypad *"
        // both shrink to "Keypad", so the scancode is added, giving Keypad_84 and Keypad_85.
        std::string name;
        // The cast below matters for names with bytes above 0x7F: isalnum is undefined for a
        // negative char.
        for (char c : std::string(SDL_GetScancodeName(test.param.scancode)))
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        return name + "_" + std::to_string(test.param.scancode);
    });
// clang-format on

TEST(KeyTranslation, PauseSendsItsSequenceOnceAndNothingOnRelease) {
    // The make already holds its own release, 0x9D and 0xC5 after 0x1D and 0x45, which is why
    // letting go and holding add nothing. KeyTranslates is still true, so an empty result for one
    // action does not mean that the key is unknown.
    EXPECT_EQ(Bytes(SDL_SCANCODE_PAUSE, KeyAction::Make), (std::vector<uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
    EXPECT_TRUE(Bytes(SDL_SCANCODE_PAUSE, KeyAction::Break).empty());
    EXPECT_TRUE(Bytes(SDL_SCANCODE_PAUSE, KeyAction::Repeat).empty());
    EXPECT_TRUE(KeyTranslates(SDL_SCANCODE_PAUSE));
}

TEST(KeyTranslation, KeysThePcKeyboardLacksSendNothing) {
    // The first four are valid scancodes without a PC key. -1 and 600 lie outside SDL's 512, so
    // the lookup has to check its range before it reads a table. The int{} wrappers give the list
    // a single element type, which the loop needs.
    for (int scancode : {0, int{SDL_SCANCODE_F13}, int{SDL_SCANCODE_MUTE}, int{SDL_SCANCODE_AC_BACK}, -1, 600}) {
        EXPECT_FALSE(KeyTranslates(scancode)) << scancode;
        EXPECT_TRUE(Bytes(scancode, KeyAction::Make).empty()) << scancode;
        EXPECT_TRUE(Bytes(scancode, KeyAction::Break).empty()) << scancode;
    }
}

// Every key of the table: its break is its make with the high bit, and no two keys send the same
// bytes, except the two names SDL has for the key beside Enter.
TEST(KeyTranslation, WholeTableIsConsistent) {
    // From make bytes to the first scancode that sends them. The prefix is part of the key of the
    // map, so the grey Up (0xE0 0x48) and keypad 8 (0x48) do not clash.
    std::map<std::vector<uint8_t>, int> seen;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        // Pause has no break and a make of six bytes, so the rules below cannot hold for it.
        if (!KeyTranslates(scancode) || scancode == SDL_SCANCODE_PAUSE) continue;
        std::vector<uint8_t> make = Bytes(scancode, KeyAction::Make), brk = Bytes(scancode, KeyAction::Break);
        // These two stop the test instead of going on, since back() on an empty vector is
        // undefined.
        ASSERT_FALSE(make.empty()) << scancode;
        ASSERT_EQ(make.size(), brk.size()) << scancode;
        // The high bit must be free in a make, as it is all that tells the break apart: 0x48
        // becomes 0xC8.
        EXPECT_LT(make.back(), 0x80) << scancode;
        EXPECT_EQ(brk.back(), make.back() | 0x80) << scancode;
        if (make.size() == 2) {
            EXPECT_EQ(make[0], 0xE0) << scancode;
        }
        // emplace leaves an existing entry alone, so on a clash the iterator points to the
        // scancode that came first.
        auto [it, fresh] = seen.emplace(make, scancode);
        if (!fresh) {
            std::set<int> pair{it->second, scancode};
            EXPECT_EQ(pair, (std::set<int>{SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH}))
                << "scancodes " << it->second << " and " << scancode << " send the same bytes";
        }
    }
    // Keeps the test from passing on nothing, as it would if KeyTranslates refused every scancode.
    EXPECT_GT(seen.size(), 100u);
}

// The table knows keys by position without SDL; the window hands it SDL's scancodes and the
// scripts use SDL's key names, so both must agree with SDL's own for every key the PC has.
TEST(KeyTranslation, PositionsAndNamesAgreeWithSdl) {
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        if (!KeyTranslates(scancode)) continue;
        const std::string name = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
        // A key for which SDL has no name cannot be looked up by one.
        if (name.empty()) continue;
        EXPECT_EQ(KeyPositionFromName(name), scancode) << name;
        // SDL's own lookup must return the same key too, which fails if two keys share a name.
        EXPECT_EQ(SDL_GetScancodeFromName(name.c_str()), scancode) << name;
    }
    EXPECT_EQ(KeyPositionCount, SDL_NUM_SCANCODES);
}

TEST(KeyTranslation, NamesAreSdlsInAnyCase) {
    EXPECT_EQ(KeyPositionFromName("Return"), SDL_SCANCODE_RETURN);
    EXPECT_EQ(KeyPositionFromName("escape"), SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(KeyPositionFromName("Left Shift"), SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(KeyPositionFromName("Keypad Enter"), SDL_SCANCODE_KP_ENTER);
    EXPECT_EQ(KeyPositionFromName("Pause"), SDL_SCANCODE_PAUSE);
    EXPECT_EQ(KeyPositionFromName("a"), SDL_SCANCODE_A);
    EXPECT_EQ(KeyPositionFromName("F12"), SDL_SCANCODE_F12);
    // An unknown name gives -1 rather than 0, which is SDL's own scancode for an unknown key.
    EXPECT_EQ(KeyPositionFromName("Retrun"), -1);
    EXPECT_EQ(KeyPositionFromName(""), -1);
}

// A game pad presses the players' keys by their key codes: the key that sends each code.
TEST(KeyTranslation, EveryKeyCodeBackToAKeyThatSendsIt) {
    int found = 0;
    // Codes are the seven low bits of the last byte sent, so 1 to 127 is the whole range. A prefix
    // does not count, and a grey key and its keypad twin share one code.
    for (int code = 1; code < 128; ++code) {
        int scancode = KeyPositionForCode(code);
        if (scancode < 0) continue;
        ++found;
        ScanBytes b = TranslateKey(scancode, KeyAction::Make);
        ASSERT_GT(b.count, 0) << code;
        EXPECT_EQ(b.bytes[b.count - 1], code) << "code " << code;
    }
    // Every code some key sends is found (the table holds 92 distinct codes).
    std::set<int> sent;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        // The last byte of Pause is 0xC5, a break byte. It would enter the set as a code the loop
        // above never asks for, and the counts would differ.
        if (s == SDL_SCANCODE_PAUSE) continue;
        ScanBytes b = TranslateKey(s, KeyAction::Make);
        if (b.count) sent.insert(b.bytes[b.count - 1]);
    }
    // Each code found was shown above to be sent by its key, so equal counts mean that no sent
    // code is left without a key.
    EXPECT_EQ(found, static_cast<int>(sent.size()));
    // The grey keys before their keypad twins, the main Enter before the keypad's.
    EXPECT_EQ(KeyPositionForCode(Key::Up), SDL_SCANCODE_UP);
    EXPECT_EQ(KeyPositionForCode(Key::Left), SDL_SCANCODE_LEFT);
    EXPECT_EQ(KeyPositionForCode(Key::Home), SDL_SCANCODE_HOME);
    EXPECT_EQ(KeyPositionForCode(Key::Enter), SDL_SCANCODE_RETURN);
    EXPECT_EQ(KeyPositionForCode(0x11), SDL_SCANCODE_W);
    // 0x54 is in range but has no key; the others fall outside 1 to 127.
    for (int none : {0, 0x54, 0x80, 0xFF, -1}) EXPECT_EQ(KeyPositionForCode(none), -1) << none;
}

// What the game's own decoder makes of the translated bytes.
TEST(KeyTranslation, TheKeyboardHandlerSeesTheGamesKeyCodes) {
    TestMachine machine;
    Keyboard keyboard(machine);
    keyboard.InstallKeyboard();
    auto press = [&](SDL_Scancode s, KeyAction a) {
        ScanBytes b = TranslateKey(s, a);
        // The bytes go in one at a time and in order, as they would arrive from a keyboard.
        for (int i = 0; i < b.count; ++i) machine.Feed({b.bytes[i]});
    };
    press(SDL_SCANCODE_UP, KeyAction::Make);
    EXPECT_EQ(keyboard.KeyEvent(Key::Up), KeyPressed) << "the grey arrow is the keypad arrow";
    press(SDL_SCANCODE_UP, KeyAction::Repeat);
    EXPECT_EQ(keyboard.KeyEvent(Key::Up), KeyHeld);
    press(SDL_SCANCODE_UP, KeyAction::Break);
    EXPECT_EQ(keyboard.KeyEvent(Key::Up), KeyReleased);

    // Right Ctrl stays down on purpose: the checks after Pause need a held Ctrl to see it let go.
    press(SDL_SCANCODE_RCTRL, KeyAction::Make);
    EXPECT_EQ(keyboard.KeyEvent(Key::Ctrl), KeyPressed);
    press(SDL_SCANCODE_PAUSE, KeyAction::Make);
    press(SDL_SCANCODE_PAUSE, KeyAction::Break);
    EXPECT_EQ(keyboard.KeyEvent(KeyPause), KeyPressed);
    // The first query used up the press, so a second one without new bytes finds the key up.
    EXPECT_EQ(keyboard.KeyEvent(KeyPause), KeyUp) << "Pause latches once";
    // Pause's bytes include 0x9D, which is also the break of Ctrl, and 0x45 with 0xC5, which are
    // the make and break of Num Lock.
    EXPECT_EQ(keyboard.state.pressed[Key::Ctrl], 0) << "Pause's prefix lets go of a held Ctrl";
    EXPECT_EQ(keyboard.state.pressed[Key::NumLock], 0);
    EXPECT_EQ(keyboard.state.lights, 0) << "Pause never toggles Num Lock";
}

}  // namespace
}  // namespace zulan
