#pragma once
// State of the program shell: what start-up leaves behind for the screens (the reference palette,
// the star-field parameters, the mouse cursor, the lens table size), the language tables, the
// text-entry rhythm and how the program is going to end.
#include <array>
#include <cstdint>
#include <string>

#include "gfx/page.h"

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

struct ShellState {
    // Every screen puts this palette back; start-up lays it out once.
    Palette ReferencePalette{};

    // The star field that the screens with stars pass to DrawStars.
    int16_t StarCount = 0;
    int16_t StarCentreX = 0;
    int16_t StarCentreY = 0;
    int16_t StarInterval = 0;

    std::array<uint8_t, CursorImageBytes> CursorImage{};
    // The side of the lens table; the lens itself always uses 50 x 50 entries.
    int16_t LensSize = 50;

    // Language tables (the texts themselves live in the image store's text sections).
    std::array<int16_t, 5> MessageGroupEnd{};
    std::array<int16_t, 11> MenuLineEnd{};
    std::array<std::string, 2> MiscText{};
    int16_t LanguageCount = 0;
    // The language's font file as read, installed again when the graphics mode starts.
    std::string fontData;

    EditFieldState editField;

    // Set once the configuration has been read, so that Shutdown writes it back.
    bool configurationLoaded = false;
    // What the program ends with when Shutdown runs: 0, or 1 after a start-up failure.
    int exitStatus = 0;
    // Non-zero once the error trap has caught a failure: Shutdown then reports it and saves nothing.
    int16_t pendingError = 0;
    // Where the program's stack began, for the memory report of "-MORE".
    uintptr_t stackTop = 0;
};

}  // namespace zulan
