#pragma once
// Keys of the host keyboard turned into the bytes a PC keyboard sends for them (scan-code set 1),
// so the game's own keyboard handler sees exactly what it saw under DOS. Keys are known by their
// place on the keyboard: the USB usage number that every host layer reports one way or another
// (SDL's scancodes are these numbers; a browser's key codes name the same places). One table
// serves the window, the headless script and any other machine alike.
#include <cstdint>
#include <string_view>

namespace zulan {

// Key positions run from 0 to KeyPositionCount - 1.
constexpr int KeyPositionCount = 512;

enum class KeyAction { Make, Break, Repeat };

struct ScanBytes {
    uint8_t bytes[6] = {};
    int count = 0;
};

// The bytes for one key action: make, or break (make + 0x80), with 0xE0 before the keys of the
// extended block. Pause sends its six-byte sequence on the make and nothing on its release, and
// does not repeat. A key the PC keyboard does not have gives no bytes.
ScanBytes TranslateKey(int position, KeyAction action);

// Whether the key has a place on the PC keyboard at all.
bool KeyTranslates(int position);

// The position of the key that sends `code` (a set-1 make code, as the game keeps its keys): the
// first in the order of positions, so the grey arrows and navigation keys come before their keypad
// twins and the main Enter before the keypad's. -1 for a code no key sends.
int KeyPositionForCode(int code);

// The position of a key by the name scripts use for it ("Return", "Left Shift", "F12"; any letter
// case), or -1. The names are SDL's key names, so a script reads like the window's events.
int KeyPositionFromName(std::string_view name);

}  // namespace zulan
