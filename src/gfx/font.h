#pragma once
// The proportional bitmap font that every graphics-mode text is drawn with.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/places.h"
#include "gfx/page.h"
#include "platform/machine.h"

namespace zulan {

constexpr int FontGlyphBytes = 2048;
constexpr int FontFileBytes = 2305;

struct InstalledFont {
    InstalledFont() { widths.fill(8); }
    std::array<uint8_t, FontGlyphBytes> glyphs{};
    std::array<uint8_t, 256> widths{};
    uint8_t height = 0;
};

namespace TextStyle {
constexpr uint8_t Opaque = 1;
constexpr uint8_t Bold = 2;
constexpr uint8_t Italic = 4;
constexpr uint8_t Underline = 8;
constexpr uint8_t Shaded = 32;
}  // namespace TextStyle

// x = CentreText centres the text between the clip columns.
constexpr int16_t CentreText = -32768;

// Reads the whole font resource into `fontData` and installs it. 0, or the OpenResource error
// with "Error on loading font file " and the name on the text console; a file shorter than the
// 2,048 glyph bytes gives FontTooShort, with the same line, and installs nothing (the previous
// font stays). A font whose height byte is 0 would draw no text at all: it is as damaged as one
// cut short and gives FontNoHeight, with the same line, installing nothing.
constexpr int16_t FontTooShort = -6;
constexpr int16_t FontNoHeight = -7;
int16_t LoadFont(const Places& places, Machine& machine, InstalledFont& font, std::string& fontData,
                 const std::string& name);
// Glyphs, widths and height from font data; data shorter than 2,048 bytes change nothing. A
// 2,048-byte font (or one cut short before its height byte) draws with height 8 and, where the
// widths are missing, width 8. A height above 8 is taken as 8, the rows a glyph has.
void InstallFont(InstalledFont& font, const std::string& fontData);

// Clipped by `clip`; a font of height 0 (none installed) draws nothing.
void DrawText(const ClipRect& clip, const InstalledFont& font, uint8_t* page, std::string_view text, int16_t x,
              int16_t y, uint8_t colour, uint8_t style);
int16_t TextWidth(const InstalledFont& font, std::string_view text, uint8_t style);

}  // namespace zulan
