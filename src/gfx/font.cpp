#include "gfx/font.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "files/archive.h"

namespace zulan {

namespace {

constexpr int FontWidthsAt = FontGlyphBytes;
constexpr int FontHeightAt = FontGlyphBytes + 256;
constexpr int MaxGlyphRows = 8;

// Drawing stops at the first byte 0, as the game's texts always ended.
std::string_view UpToNul(std::string_view text) {
    size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// A glyph row byte spread over its eight columns as eight page bytes, in page order: 0xFF under
// a set bit, 0 under a clear one.
constexpr std::array<uint64_t, 256> MakeColumnMasks() {
    std::array<uint64_t, 256> masks{};
    for (int bits = 0; bits < 256; ++bits) {
        uint64_t mask = 0;
        for (int k = 0; k < 8; ++k) {
            if (bits & (0x80 >> k)) {
                const int at = std::endian::native == std::endian::little ? k : 7 - k;
                mask |= uint64_t{0xFF} << (8 * at);
            }
        }
        masks[static_cast<size_t>(bits)] = mask;
    }
    return masks;
}
constexpr std::array<uint64_t, 256> ColumnMasks = MakeColumnMasks();

// A glyph row whose eight columns (nine with bold) all lie inside the clip, written as one
// eight-byte word. With opaque every column is written in turn, so a clear bit's 0 lands on the
// bold pixel of the column before it: only the ninth column keeps a bold pixel.
inline void DrawInsideRow(uint8_t* cell, uint8_t bits, uint8_t colour, bool opaque, bool bold) {
    const uint64_t fill = uint64_t{0x0101010101010101} * colour;
    uint64_t mask = ColumnMasks[bits];
    uint64_t word;
    if (opaque) {
        word = fill & mask;
    } else {
        if (bits == 0) return;
        if (bold) mask |= ColumnMasks[bits >> 1];
        std::memcpy(&word, cell, sizeof word);
        word = (word & ~mask) | (fill & mask);
    }
    std::memcpy(cell, &word, sizeof word);
    if (bold && (bits & 1)) cell[8] = colour;
}

int16_t FontFailure(Machine& machine, const std::string& name, int16_t result) {
    machine.PrintText("Error on loading font file " + name);
    machine.EndTextLine();
    return result;
}

}  // namespace

int16_t LoadFont(const Places& places, Machine& machine, InstalledFont& font, std::string& fontData,
                 const std::string& name) {
    ResourceFile file;
    int32_t size = 0;
    int32_t first = OpenResource(places, name, file, size);
    if (first < 0) return FontFailure(machine, name, static_cast<int16_t>(first));
    if (size < FontGlyphBytes) return FontFailure(machine, name, FontTooShort);

    std::string data(static_cast<size_t>(size), '\0');
    if (file.ReadAt(first, data.data(), data.size()) < data.size()) return FontFailure(machine, name, FontTooShort);
    if (data.size() > FontHeightAt && data[FontHeightAt] == 0) return FontFailure(machine, name, FontNoHeight);
    fontData = std::move(data);
    InstallFont(font, fontData);
    return 0;
}

void InstallFont(InstalledFont& font, const std::string& fontData) {
    if (fontData.size() < FontGlyphBytes) return;
    std::memcpy(font.glyphs.data(), fontData.data(), FontGlyphBytes);
    // A glyph-only file draws every character 8 wide and 8 high; a file cut short inside the
    // widths keeps 8 for the missing ones.
    font.widths.fill(8);
    size_t widths = std::min<size_t>(fontData.size() - FontWidthsAt, font.widths.size());
    std::memcpy(font.widths.data(), fontData.data() + FontWidthsAt, widths);
    font.height = MaxGlyphRows;
    if (fontData.size() > FontHeightAt) {
        // A glyph has eight rows; a taller height would read the next character's glyph.
        font.height = std::min<uint8_t>(static_cast<uint8_t>(fontData[FontHeightAt]), MaxGlyphRows);
    }
}

void DrawText(const ClipRect& clip, const InstalledFont& font, uint8_t* page, std::string_view text, int16_t x,
              int16_t y, uint8_t colour, uint8_t style) {
    text = UpToNul(text);
    const bool opaque = style & TextStyle::Opaque;
    const bool bold = style & TextStyle::Bold;
    const bool italic = style & TextStyle::Italic;
    const bool underline = style & TextStyle::Underline;
    const bool shaded = style & TextStyle::Shaded;
    const int height = font.height;
    if (height == 0) return;

    int pen = x;
    if (x == CentreText) {
        int total = 0;
        for (char c : text) total += font.widths[static_cast<uint8_t>(c)] + (bold ? 1 : 0);
        int room = (clip.xMax - clip.xMin + 1) - 2 - total;
        // Halved as an unsigned word: a text wider than the clip lands far off to the right.
        pen = static_cast<int16_t>(clip.xMin + static_cast<uint16_t>(room) / 2);
    }
    if (italic) pen += height / 4;

    for (char ch : text) {
        const uint8_t c = static_cast<uint8_t>(ch);
        const uint8_t* glyph = &font.glyphs[c * 8u];
        int rowStart = pen;
        for (int r = 0; r < height; ++r) {
            const int sy = y + r;
            if (sy > clip.yMax) break;
            const uint8_t rowColour = shaded ? static_cast<uint8_t>(colour + 8 - height + r) : colour;
            if (sy >= clip.yMin) {
                uint8_t* line = page + sy * ScreenWidth;
                const uint8_t bits = glyph[r];
                if (rowStart >= clip.xMin && rowStart + 7 + (bold ? 1 : 0) <= clip.xMax) {
                    DrawInsideRow(line + rowStart, bits, rowColour, opaque, bold);
                } else {
                    for (int k = 0; k < 8; ++k) {
                        const int px = rowStart + k;
                        if (bits & (0x80 >> k)) {
                            if (px >= clip.xMin && px <= clip.xMax) line[px] = rowColour;
                            if (bold && px + 1 >= clip.xMin && px + 1 <= clip.xMax) line[px + 1] = rowColour;
                        } else if (opaque && px >= clip.xMin && px <= clip.xMax) {
                            line[px] = 0;
                        }
                    }
                }
            }
            if (italic && (height - r) % 4 == 0) --rowStart;
        }
        const int underRow = y + height;
        if (underline && underRow >= clip.yMin && underRow <= clip.yMax) {
            // The colour of the glyph's last row.
            const uint8_t lineColour = shaded ? static_cast<uint8_t>(colour + 7) : colour;
            const int from = std::max<int>(pen, clip.xMin);
            const int to = std::min<int>(pen + font.widths[c] + 1, clip.xMax);
            if (from <= to) {
                std::memset(page + underRow * ScreenWidth + from, lineColour, static_cast<size_t>(to - from + 1));
            }
        }
        pen += font.widths[c] + (bold ? 1 : 0) + (italic ? 2 : 0);
    }
}

int16_t TextWidth(const InstalledFont& font, std::string_view text, uint8_t style) {
    text = UpToNul(text);
    if (text.empty()) return 0;
    int total = 0;
    for (char c : text) total += font.widths[static_cast<uint8_t>(c)] + ((style & TextStyle::Bold) ? 1 : 0);
    if (style & TextStyle::Italic) total += font.height / 4;
    return static_cast<int16_t>(total);
}

}  // namespace zulan
