/*
 * Checks the text screen's look: the glyph bitmaps, the route from attribute colours to DAC
 * entries, the palette after mode changes, and the rendered pixels. RenderTextScreen turns a
 * TextScreen into one DAC index per pixel, and its last argument, a retrace count, decides whether
 * the cursor and blinking characters are visible.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/text_glyphs.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

TEST(TextGlyphs, EveryPrintableCharacterHasItsOwnDrawing) {
    std::map<std::array<uint8_t, GlyphHeight>, char> seen;
    for (int c = 0x21; c <= 0x7E; ++c) {
        SCOPED_TRACE(static_cast<char>(c));
        ASSERT_TRUE(HasGlyph(static_cast<uint8_t>(c)));
        const auto& g = Glyph(static_cast<uint8_t>(c));
        int lit = 0;
        for (uint8_t row : g) lit += __builtin_popcount(row);
        EXPECT_GT(lit, 0);
        // The underscore may use the eighth column, so that neighbouring ones can join into a
        // line.
        if (c != '_') {
            for (uint8_t row : g) EXPECT_EQ(row & 1, 0) << "the eighth column keeps characters apart";
        }
        // The bitmap itself is the key, so a second character with the same drawing fails to
        // insert and the trace names both.
        auto [it, fresh] = seen.emplace(g, static_cast<char>(c));
        EXPECT_TRUE(fresh) << "looks the same as " << it->second;
    }
    for (uint8_t row : Glyph(' ')) EXPECT_EQ(row, 0);
    for (int c : {0x84, 0x86, 0x8E, 0x8F, 0x94, 0x99}) EXPECT_TRUE(HasGlyph(static_cast<uint8_t>(c))) << c;
    EXPECT_FALSE(HasGlyph(0x01));
    EXPECT_EQ(Glyph(0x01), Glyph(0x02)) << "characters without a drawing share the hollow box";
    EXPECT_NE(Glyph(0x01), Glyph(' '));
}

TEST(TextGlyphs, AttributeColoursGoThroughTheVgaDacEntries) {
    // The colour number isn't the DAC index: brown, 6, goes to entry 20, and the bright colours 8
    // to 15 go to 56 to 63.
    const uint8_t expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(TextColourDacIndex(k), expected[k]) << k;
}

TEST(TextGlyphs, TheMachineStartsAndReturnsToTextWithTheTextColours) {
    TestMachine m;
    uint8_t r, g, b;
    m.GetPaletteEntry(20, r, g, b);
    EXPECT_EQ((std::array<uint8_t, 3>{r, g, b}), (std::array<uint8_t, 3>{42, 21, 0})) << "brown";
    m.GetPaletteEntry(7, r, g, b);
    EXPECT_EQ((std::array<uint8_t, 3>{r, g, b}), (std::array<uint8_t, 3>{42, 42, 42}));
    m.SetVideoMode(GraphicsMode);
    // Entry 7 is used by text mode and entry 100 is not; the return to text must reload the first
    // and leave the second.
    m.SetPaletteEntry(7, 1, 2, 3);
    m.SetPaletteEntry(100, 9, 9, 9);
    m.SetVideoMode(TextMode);
    m.GetPaletteEntry(7, r, g, b);
    EXPECT_EQ((std::array<uint8_t, 3>{r, g, b}), (std::array<uint8_t, 3>{42, 42, 42}))
        << "the exit lines are readable whatever the game left in the DAC";
    m.GetPaletteEntry(100, r, g, b);
    EXPECT_EQ(r, 9) << "entries the text mode does not use stay";
}

class TextRender : public testing::Test {
protected:
    TextRender() : screen(nullptr), pixels(TextPixelBytes) {}
    // Pixels lie row after row without padding, so x must stay below TextPixelWidth.
    uint8_t At(int x, int y) const { return pixels[y * TextPixelWidth + x]; }
    TextScreen screen;
    std::vector<uint8_t> pixels;
};

TEST_F(TextRender, CellsInTheirColoursAndTheBlinkingCursor) {
    screen.SetColour(14, 4);
    // Rows and columns count from 1, so row 2, column 3 starts at pixel (16, 16) in cells of 8 by
    // 16.
    screen.SetCursor(2, 3);
    screen.Print("T");
    // The cursor now sits in row 2, column 4, on a cell never written: light grey on black.
    RenderTextScreen(screen, pixels.data(), 0);
    const int cellX = 2 * 8, cellY = 16;
    const auto& t = Glyph('T');
    // Bit 7 is the leftmost pixel. Lit bits take colour 14, DAC entry 62, and the others
    // background 4.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(At(cellX + x, cellY + y), (t[y] & (0x80 >> x)) ? 62 : 4) << x << "," << y;
    EXPECT_EQ(At(0, 0), 0) << "untouched cells: light grey on black blanks";
    const int cursorX = 3 * 8;
    EXPECT_EQ(At(cursorX, cellY + 12), 0);
    EXPECT_EQ(At(cursorX, cellY + 13), 7) << "cursor on scan lines 13 and 14, in the cell's colour";
    EXPECT_EQ(At(cursorX + 7, cellY + 14), 7);
    EXPECT_EQ(At(cursorX, cellY + 15), 0);
    RenderTextScreen(screen, pixels.data(), 8);
    EXPECT_EQ(At(cursorX, cellY + 13), 0) << "the cursor is off for the next eight retraces";
    RenderTextScreen(screen, pixels.data(), 16);
    EXPECT_EQ(At(cursorX, cellY + 13), 7);
}

TEST_F(TextRender, BlinkingCharactersDisappearEverySixteenRetraces) {
    // The value 9 is 8 + 1: blink, on background colour 1.
    screen.SetColour(15, 0x9);  // background bit 3 is the blink bit
    screen.Print("H");
    screen.SetCursor(10, 10);
    RenderTextScreen(screen, pixels.data(), 0);
    EXPECT_EQ(At(0, 5), 63);
    EXPECT_EQ(At(2, 5), 1) << "the background keeps three bits";
    // Blinking characters show for retraces 0 to 15 and vanish from 16 to 31; only the foreground
    // goes, so the pixel takes background 1.
    RenderTextScreen(screen, pixels.data(), 16);
    EXPECT_EQ(At(0, 5), 1);
    RenderTextScreen(screen, pixels.data(), 32);
    EXPECT_EQ(At(0, 5), 63);
}

}  // namespace
}  // namespace zulan
