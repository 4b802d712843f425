#pragma once
// Keys of the host keyboard turned into the bytes a PC keyboard sends for them (scan-code set 1),
// so the game's own keyboard handler sees exactly what it saw under DOS. One table serves the
// window's key events and the headless script alike. No SDL type shows here: scancodes are plain
// ints holding SDL scancode numbers.
#include <cstdint>
#include <string_view>

namespace zulan {

enum class KeyAction { Make, Break, Repeat };

struct ScanBytes {
    uint8_t bytes[6] = {};
    int count = 0;
};

// The bytes for one key action: make, or break (make + 0x80), with 0xE0 before the keys of the
// extended block. Pause sends its six-byte sequence on the make and nothing on its release, and
// does not repeat. A key the PC keyboard does not have gives no bytes.
ScanBytes TranslateKey(int scancode, KeyAction action);

// Whether the key has a place on the PC keyboard at all.
bool KeyTranslates(int scancode);

// The scancode of one of SDL's key names ("Return", "Left Shift", "F12"; any letter case), or -1.
int ScancodeFromName(std::string_view name);

}  // namespace zulan
