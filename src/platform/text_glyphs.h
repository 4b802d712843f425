#pragma once
// The text mode's picture: the 80 x 25 cells drawn with the game's own 8 x 16 character set, in
// the colours the DAC holds for the sixteen text attributes, so a palette fade darkens the log.
#include <array>
#include <cstdint>

#include "platform/machine.h"
#include "platform/text_screen.h"

namespace zulan {

constexpr int GlyphWidth = 8;
constexpr int GlyphHeight = 16;
constexpr int TextPixelWidth = TextScreen::Columns * GlyphWidth;   // 640
constexpr int TextPixelHeight = TextScreen::Rows * GlyphHeight;    // 400
constexpr int TextPixelBytes = TextPixelWidth * TextPixelHeight;

// The sixteen pixel rows of a character from the top, the leftmost pixel in bit 7. Characters
// without a drawing of their own show a hollow box.
const std::array<uint8_t, GlyphHeight>& Glyph(uint8_t character);
bool HasGlyph(uint8_t character);

// The DAC entry that text colour k (0..15) shows through: the attribute controller's start-up
// table sends 0..5 and 7 straight through, brown (6) to entry 20 and the bright colours to 56..63.
constexpr uint8_t TextColourDacIndex(int k) {
    k &= 15;
    if (k == 6) return 20;
    if (k >= 8) return static_cast<uint8_t>(56 + (k - 8));
    return static_cast<uint8_t>(k);
}

// The sixteen standard text colours (6-bit components), as a mode set to text loads them.
struct TextColour {
    uint8_t red, green, blue;
};
extern const std::array<TextColour, 16> StandardTextColours;
void LoadTextPalette(Machine& machine);

// The cursor blinks over 16 retraces and blinking characters over 32, as on the VGA.
constexpr bool CursorBlinkOn(uint64_t retrace) { return (retrace / 8) % 2 == 0; }
constexpr bool CharacterBlinkOn(uint64_t retrace) { return (retrace / 16) % 2 == 0; }

// Draws the text screen into a 640 x 400 picture of DAC indices at the given retrace count
// (which sets the blink phase), with the underline cursor on scan lines 13 and 14.
void RenderTextScreen(const TextScreen& screen, uint8_t* pixels, uint64_t retrace);

}  // namespace zulan
