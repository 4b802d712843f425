#include "services/text_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gfx/font.h"
#include "shell/shell_files.h"
#include "support/test_machine.h"
#include "shell/zulan.h"

namespace zulan {
namespace {

constexpr uint64_t Ms = 1000000ull;
constexpr int KeyA = 30, KeyZ = 44, KeyM = 50, KeyX = 45, KeyFive = 6, KeyRing = 26;

// A field on a machine of its own, with the test font and the keyboard handler installed.
struct FieldBench {
    TestMachine machine;
    std::unique_ptr<Zulan> z = MakeZulan(machine);

    FieldBench() {
        InstallFont(z->gfx.font, shelltest::MakeFont(7));
        z->platform.keyboard.InstallKeyboard();
    }
    // One frame of a field of `length` at (20, 50) in colour 100, drawn on the sheet page.
    void Frame(std::string& text, int16_t& cursor, int16_t length = 8, const std::string& allowed = "",
               int16_t inactive = 0) {
        EditField(*z, z->SheetPage.data(), text, 20, 50, 100, length, allowed, cursor, inactive);
    }
    // Presses the key, runs one frame, lets go of it and runs another.
    // Each press comes after the repeat time, so that it is taken whatever key came before.
    void Type(int code, std::string& text, int16_t& cursor, int16_t length = 8, const std::string& allowed = "") {
        machine.AdvanceMs(250);
        machine.PressKey(code, machine.Now());
        Frame(text, cursor, length, allowed);
        machine.ReleaseKey(code, machine.Now());
        machine.AdvanceMs(14);
        Frame(text, cursor, length, allowed);
    }
};

class TextEntryTest : public ::testing::Test, protected FieldBench {};

TEST(TextEntryKeys, TypingAndEditingKeys) {
    struct Step {
        int key;
        int16_t cursor;  // after the key
    };
    struct Case {
        const char* what;
        std::string text;
        int16_t cursor, length;
        std::string allowed;
        std::vector<Step> steps;
        std::string typed;
    };
    const std::string digits = "0123456789 ";
    // clang-format off
    const Case cases[] = {
        {"typing into a full field replaces the last character", "ABCDEFGH", 8, 8, "", {{KeyX, 8}}, "ABCDEFGx"},
        {"typing moves the cursor and overwrites", "Bob", 1, 8, "", {{KeyZ, 2}, {KeyA, 3}}, "zab"},
        {"Home, then Backspace blanks the first character", "ABC", 3, 8, "", {{Key::Home, 1}, {Key::Backspace, 1}}, " BC"},
        {"the cursor keys stay inside the field; Backspace blanks under the cursor, then steps left", "AB", 2, 6, "",
         {{Key::End, 6}, {Key::Right, 6}, {Key::Left, 5}, {Key::Backspace, 4}}, "AB"},
        {"the allowed characters filter the keys", "", 1, 3, digits, {{KeyA, 1}, {KeyFive, 2}}, "5"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldBench field;
        std::string text = c.text;
        int16_t cursor = c.cursor;
        for (const Step& step : c.steps) {
            field.Type(step.key, text, cursor, c.length, c.allowed);
            EXPECT_EQ(cursor, step.cursor) << "after key " << step.key;
        }
        EXPECT_EQ(text, c.typed);
    }
}

TEST(TextEntryCapsTest, CapsLockCapitalisesLettersOnly) {
    TestMachine machine;
    machine.lockLights = 4;
    auto z = MakeZulan(machine);
    z->platform.keyboard.InstallKeyboard();
    std::string text;
    int16_t cursor = 1;
    for (int code : {KeyA, KeyRing, KeyFive}) {
        machine.PressKey(code, machine.Now());
        EditField(*z, z->SheetPage.data(), text, 0, 0, 100, 8, "", cursor, 0);
        machine.ReleaseKey(code, machine.Now());
        machine.AdvanceMs(250);
    }
    EXPECT_EQ(text, std::string("A\x86") + "5");
}

TEST_F(TextEntryTest, AHeldKeyRepeatsAboutEveryFifthOfASecond) {
    std::string text;
    int16_t cursor = 1;
    machine.PressKey(KeyA, machine.Now());
    // About one second of frames, 14 ms apart: the first press and four repeats (224 ms apart).
    for (int frame = 0; frame < 72; ++frame) {
        Frame(text, cursor, 20);
        machine.AdvanceMs(14);
    }
    EXPECT_EQ(text, "aaaaa");
}

TEST_F(TextEntryTest, ANewKeyIsTakenAtOnce) {
    std::string text;
    int16_t cursor = 1;
    machine.PressKey(KeyA, machine.Now());
    Frame(text, cursor);
    machine.AdvanceMs(14);
    machine.ReleaseKey(KeyA, machine.Now());
    machine.PressKey(KeyZ, machine.Now());
    Frame(text, cursor);
    EXPECT_EQ(text, "az");
}

TEST_F(TextEntryTest, TheCursorBlinksOnTheWorkPageBehindTheText) {
    std::string text = "AB";
    int16_t cursor = 3;
    Frame(text, cursor);
    // Shown from the first frame, after two characters of width 6: at x 20 + 12, one row down.
    EXPECT_EQ(z->WorkPage[51 * 320 + 32], 204);
    EXPECT_EQ(z->WorkPage[51 * 320 + 31], 0);
    // The text itself on the field's page, shaded: row r in colour 100 + 8 - 7 + r.
    EXPECT_EQ(z->SheetPage[50 * 320 + 20], 101);
    EXPECT_EQ(z->SheetPage[52 * 320 + 26], 103);
    z->WorkPage.fill(0);
    machine.AdvanceMs(100);
    Frame(text, cursor);
    EXPECT_EQ(z->WorkPage[51 * 320 + 32], 204) << "still on after 0.1 s";
    z->WorkPage.fill(0);
    machine.AdvanceMs(150);
    Frame(text, cursor);
    EXPECT_EQ(z->WorkPage[51 * 320 + 32], 0) << "off after 0.25 s";
}

TEST_F(TextEntryTest, AnInactiveFieldOnlyDraws) {
    std::string text = "AB";
    int16_t cursor = 2;
    machine.PressKey(KeyA, machine.Now());
    Frame(text, cursor, 8, "", 1);
    EXPECT_EQ(text, "AB");
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(z->SheetPage[50 * 320 + 20], 101);
    EXPECT_TRUE(std::all_of(z->WorkPage.begin(), z->WorkPage.end(), [](uint8_t b) { return b == 0; }));
}

class AssignKeyTest : public TextEntryTest {
protected:
    int16_t Assign(std::initializer_list<std::pair<int, uint64_t>> presses) {
        for (auto [code, at] : presses) machine.PressKey(code, at);
        return AssignKey(*z);
    }
};

TEST_F(AssignKeyTest, AcceptsTheKeysPlayersUse) {
    for (int code : {Key::Ctrl, Key::RightShift, Key::CapsLock, Key::Alt, Key::Space, Key::Enter, Key::Up, Key::Home,
                     78 /* keypad + */, 86 /* the key left of Z */, 2, 40, Key::LeftShift}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Assign({{code, machine.Now() + 5 * Ms}}), code);
        machine.ReleaseKey(code, machine.Now());
        machine.Pump();
        z->platform.keyboard.KeyEvent(code);
    }
}

// The keys down, each from its moment, and the key assigned (0: none, Esc ended it).
TEST(AssignKeyCases, EscAbortsAndLeftShiftGivesWay) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, uint64_t>> presses;
        int16_t assigned;
    };
    const Case cases[] = {
        {"Esc aborts", {{Key::Escape, 30 * Ms}}, 0},
        // Shift and Z together: the look-ahead takes Z's press, so neither is taken; Esc ends it.
        {"left Shift gives way to another new key", {{Key::LeftShift, 0}, {KeyZ, 0}, {Key::Escape, 50 * Ms}}, 0},
        {"the scan goes on past the key the look-ahead took", {{Key::LeftShift, 0}, {KeyZ, 0}, {KeyM, 0}}, KeyM},
        {"a key below left Shift wins over it", {{Key::LeftShift, 0}, {KeyA, 0}}, KeyA},
    };
    for (const Case& c : cases) {
        FieldBench bench;
        for (auto [code, at] : c.presses) bench.machine.PressKey(code, at);
        EXPECT_EQ(AssignKey(*bench.z), c.assigned) << c.what;
    }
}

TEST_F(AssignKeyTest, ThePromptIsDrawnOnTheDisplay) {
    Assign({{Key::Escape, 0}});
    const uint8_t* display = machine.DisplayPage();
    // Shaded and bold, colour 201: the top rows of the two lines are 202.
    EXPECT_TRUE(std::count(display + 180 * 320, display + 181 * 320, 202) > 0);
    EXPECT_TRUE(std::count(display + 189 * 320, display + 190 * 320, 202) > 0);
}

TEST_F(AssignKeyTest, AReservedKeyIsRefusedWithAMessageThatGoesAway) {
    TestMachine plain;
    auto reference = MakeZulan(plain);
    InstallFont(reference->gfx.font, shelltest::MakeFont(7));
    reference->platform.keyboard.InstallKeyboard();
    plain.PressKey(Key::Escape, 0);
    AssignKey(*reference);

    for (int code : {Key::F1, Key::F10, Key::LeftOfOne, Key::F11, Key::F12}) {
        SCOPED_TRACE(code);
        machine.sleeps.clear();
        uint64_t start = machine.Now();
        EXPECT_EQ(Assign({{code, start}, {Key::Escape, start + 1500 * Ms}}), 0);
        // About a second with the message on, then the screen as it was.
        EXPECT_GE(*std::max_element(machine.sleeps.begin(), machine.sleeps.end()), 990 * Ms);
        EXPECT_TRUE(std::equal(plain.DisplayPage(), plain.DisplayPage() + PictureBytes, machine.DisplayPage()));
        for (int k : {code, static_cast<int>(Key::Escape)}) machine.ReleaseKey(k, machine.Now());
        machine.Pump();
        for (int k : {code, static_cast<int>(Key::Escape)}) z->platform.keyboard.KeyEvent(k);
    }
}

}  // namespace
}  // namespace zulan
