#pragma once
// What start-up leaves behind for every screen, the game's among them: the reference palette, the
// star field, the mouse cursor, the lens table's size, the language tables, and the text-entry
// rhythm every field shares.
#include <array>
#include <cstdint>
#include <string>

#include "gfx/page.h"
#include "gfx/stars.h"

namespace zulan {

// The one-line text field's rhythm, shared by every field so that switching fields keeps the blink.
struct EditFieldState {
    int32_t lastKeyTime = 0;
    int16_t lastKey = -1;  // the character of the last input step; -1 before the first one
    int32_t blinkTime = 0;
    int16_t blinkOn = 0;
};

// The mouse cursor picture: an image block of up to 151 words.
constexpr int CursorImageBytes = 302;

// Language tables of section 1 and the remarks; the texts themselves live in the image store's
// text sections.
constexpr int MessageGroups = 5;
constexpr int MenuCount = 11;

struct SharedState {
    // Every screen puts this palette back; start-up lays it out once.
    Palette ReferencePalette{};
    // The star field that the screens with stars draw.
    StarSettings Stars;
    std::array<uint8_t, CursorImageBytes> CursorImage{};
    // The side of the lens table; the lens itself always uses 50 x 50 entries.
    int16_t LensSize = 50;

    std::array<int16_t, MessageGroups> MessageGroupEnd{};
    std::array<int16_t, MenuCount> MenuLineEnd{};
    std::array<std::string, 2> MiscText{};
    int16_t LanguageCount = 0;

    EditFieldState EditRhythm;
};

}  // namespace zulan
