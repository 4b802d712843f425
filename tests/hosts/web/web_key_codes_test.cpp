// The browser's key names (KeyboardEvent.code) through the one set-1 table: each PC key's name
// gives the bytes the PC keyboard sends for that key, whatever the layout prints on it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/key_translation.h"
#include "hosts/web/key_codes.h"

namespace zulan {
namespace {

// Goes from name to key position to bytes. Only the first b.count bytes belong to the key, so a
// name of no key, with a count of 0, comes out as an empty vector.
std::vector<uint8_t> MakeBytes(const char* code) {
    ScanBytes b = TranslateKey(KeyPositionFromCode(code), KeyAction::Make);
    return std::vector<uint8_t>(b.bytes, b.bytes + b.count);
}

struct CodeCase {
    const char* code;
    std::vector<uint8_t> make;
};

TEST(WebKeyCodes, NamesGiveThePcKeysBytes) {
    // Two names may give the same bytes: Backslash and IntlHash both send 0x2B, MetaLeft and
    // OSLeft both 0xE0 0x5B. Pause is the odd one, as its make already holds its release: 0x1D and
    // 0x45 come again as 0x9D and 0xC5, the same codes with 0x80 added.
    const CodeCase cases[] = {
        {"Escape", {0x01}}, {"Digit1", {0x02}}, {"Digit0", {0x0B}}, {"Minus", {0x0C}}, {"Backspace", {0x0E}},
        {"Tab", {0x0F}}, {"KeyQ", {0x10}}, {"KeyW", {0x11}}, {"KeyA", {0x1E}}, {"KeyS", {0x1F}},
        {"KeyD", {0x20}}, {"KeyZ", {0x2C}}, {"KeyM", {0x32}}, {"Enter", {0x1C}}, {"ControlLeft", {0x1D}},
        {"Backquote", {0x29}}, {"ShiftLeft", {0x2A}}, {"Backslash", {0x2B}}, {"IntlHash", {0x2B}},
        {"ShiftRight", {0x36}}, {"AltLeft", {0x38}}, {"Space", {0x39}}, {"CapsLock", {0x3A}}, {"F1", {0x3B}},
        {"F10", {0x44}}, {"F11", {0x57}}, {"F12", {0x58}}, {"NumLock", {0x45}}, {"ScrollLock", {0x46}},
        {"Numpad7", {0x47}}, {"Numpad8", {0x48}}, {"NumpadSubtract", {0x4A}}, {"Numpad0", {0x52}},
        {"NumpadDecimal", {0x53}}, {"NumpadMultiply", {0x37}}, {"IntlBackslash", {0x56}}, {"IntlRo", {0x73}},
        // The extended block: the twin's code with 0xE0 before it.
        {"ArrowUp", {0xE0, 0x48}}, {"ArrowLeft", {0xE0, 0x4B}}, {"ArrowRight", {0xE0, 0x4D}},
        {"ArrowDown", {0xE0, 0x50}}, {"Insert", {0xE0, 0x52}}, {"Delete", {0xE0, 0x53}}, {"Home", {0xE0, 0x47}},
        {"End", {0xE0, 0x4F}}, {"PageUp", {0xE0, 0x49}}, {"PageDown", {0xE0, 0x51}},
        {"ControlRight", {0xE0, 0x1D}}, {"AltRight", {0xE0, 0x38}}, {"NumpadEnter", {0xE0, 0x1C}},
        {"NumpadDivide", {0xE0, 0x35}}, {"PrintScreen", {0xE0, 0x37}}, {"MetaLeft", {0xE0, 0x5B}},
        {"OSLeft", {0xE0, 0x5B}}, {"ContextMenu", {0xE0, 0x5D}},
        {"Pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
    };
    for (const CodeCase& c : cases) EXPECT_EQ(MakeBytes(c.code), c.make) << c.code;
}

TEST(WebKeyCodes, NamesOfNoPcKeyGiveNothing) {
    // Near misses stand beside the plainly foreign names: "keya" shows that case counts, "Key"
    // that the prefix alone is no key, and "F13" that the function keys end at F12.
    for (const char* code : {"", "Unidentified", "F13", "AudioVolumeMute", "BrowserBack", "keya", "Key", "Fn"}) {
        EXPECT_FALSE(KeyTranslates(KeyPositionFromCode(code))) << '"' << code << '"';
        // The position of an unknown name goes straight into TranslateKey, which therefore has to
        // take it and answer with no bytes.
        EXPECT_TRUE(MakeBytes(code).empty()) << '"' << code << '"';
    }
}

// Every key of the PC keyboard in the shared table has a browser name, so none is out of reach
// in the page.
TEST(WebKeyCodes, EveryPcKeyHasABrowserName) {
    // Holds positions, not names, so two names for one position count once. A name the browser
    // table lacks leaves -1 here, which the last check looks for.
    std::set<int> named;
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The std::string is needed: a bare literal plus a char would move the pointer instead of
    // joining the letter on.
    for (const char* l = letters; *l; ++l) named.insert(KeyPositionFromCode(std::string("Key") + *l));
    for (int d = 0; d <= 9; ++d) {
        named.insert(KeyPositionFromCode("Digit" + std::to_string(d)));
        named.insert(KeyPositionFromCode("Numpad" + std::to_string(d)));
    }
    for (int f = 1; f <= 12; ++f) named.insert(KeyPositionFromCode("F" + std::to_string(f)));
    for (const char* code :
         {"Enter", "Escape", "Backspace", "Tab", "Space", "Minus", "Equal", "BracketLeft", "BracketRight",
          "Backslash", "IntlHash", "Semicolon", "Quote", "Backquote", "Comma", "Period", "Slash", "CapsLock",
          "PrintScreen", "ScrollLock", "Pause", "Insert", "Home", "PageUp", "Delete", "End", "PageDown",
          "ArrowRight", "ArrowLeft", "ArrowDown", "ArrowUp", "NumLock", "NumpadDivide", "NumpadMultiply",
          "NumpadSubtract", "NumpadAdd", "NumpadEnter", "NumpadDecimal", "IntlBackslash", "ContextMenu", "IntlRo",
          "KanaMode", "IntlYen", "Convert", "NonConvert", "ControlLeft", "ShiftLeft", "AltLeft", "MetaLeft",
          "ControlRight", "ShiftRight", "AltRight", "MetaRight"})
        named.insert(KeyPositionFromCode(code));
    // Positions that translate to nothing are passed over, since they need no name. EXPECT rather
    // than ASSERT lets one run list all the keys that lack one.
    for (int position = 0; position < KeyPositionCount; ++position) {
        if (KeyTranslates(position)) {
            EXPECT_TRUE(named.count(position)) << "key position " << position << " has no name";
        }
    }
    // Catches a misspelt name in the lists above, which the loop would miss if another name
    // reached the same position.
    EXPECT_FALSE(named.count(-1)) << "a name above is not in the browser table";
}

}  // namespace
}  // namespace zulan
