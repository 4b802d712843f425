#pragma once
// The bitmap font: 256 glyphs of 8 rows (bit 7 the leftmost of 8 columns), an advance width per
// character and the number of rows drawn; 2,305 bytes as the game reads it.
#include <array>
#include <string>
#include <string_view>

#include "common.h"
#include "picture.h"

namespace zpack {

constexpr int FontFileBytes = 2305;

struct Font {
    std::array<uint8_t, 2048> glyphs{};
    std::array<uint8_t, 256> widths{};
    std::array<bool, 256> defined{};
    int height = 0;
};

// The source: "height N", then blocks of a "chars" line naming the characters (a character,
// "space", or 0xNN, each optionally followed by "=width") and `height` pixel rows in which the
// glyph cells stand side by side, separated by "|", "#" set and "." clear. A glyph's advance is
// its cell width plus one unless given.
Font ReadFontSource(const fs::path& file);
Bytes FontBytes(const Font& font);
Font FontFromBytes(const Bytes& bytes);

namespace Style {
constexpr int Opaque = 1, Bold = 2, Italic = 4, Underline = 8, Shaded = 32;
}
constexpr int CentreText = -32768;

// The game's own text drawing, for pictures with text in them and for previews. `text` is
// code page 850; the clip is the whole picture.
void DrawText(Picture& picture, const Font& font, std::string_view text, int x, int y, int colour, int style);
int TextWidth(const Font& font, std::string_view text, int style);

}  // namespace zpack
