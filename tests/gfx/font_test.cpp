/*
 * Pins down with small hand-made fonts what DrawText paints, what TextWidth measures and what
 * InstallFont and LoadFont accept. The drawing tests share a fixture whose page is filled with a
 * marker value, so pixels that must stay untouched are checked as well as painted ones. Font bytes
 * from MakeFontData go through InstallFont before drawing, or into an archive or file for
 * LoadFont. The loading tests also check that a failure leaves the earlier font and data as they
 * were.
 */
#include "gfx/font.h"

#include <gtest/gtest.h>

#include <memory>

#include "gfx/gfx_files.h"
#include "files/archive.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

// Differs from the colours drawn here and from the 0 of an opaque background, so an untouched
// pixel can be recognised.
constexpr uint8_t Blank = 0xEE;

// A font whose glyph 'A' has the row byte 0x81 in every row, 'B' a full first row, 'C' a single
// left pixel in each row, 'W' is wider than its glyph; widths 6 unless said.
std::string MakeFontData(uint8_t height = 8) {
    // Layout: eight row bytes per character, top row first, then 256 widths, then one height byte.
    // 'D' is solid in all rows; characters not set here have empty glyphs.
    std::string data(FontFileBytes, '\0');
    for (int r = 0; r < 8; ++r) {
        data[8 * 'A' + r] = static_cast<char>(0x81);
        data[8 * 'C' + r] = static_cast<char>(0x80);
        data[8 * 'D' + r] = static_cast<char>(0xFF);
    }
    data[8 * 'B'] = static_cast<char>(0xFF);
    for (int c = 0; c < 256; ++c) data[FontGlyphBytes + c] = 6;
    data[FontGlyphBytes + 'W'] = 12;
    data[FontGlyphBytes + 256] = static_cast<char>(height);
    return data;
}

// The test framework builds a new fixture for each test, so a changed clip or font does not carry
// over. The clip starts as the whole screen.
class DrawTextTest : public ::testing::Test {
protected:
    DrawTextTest() : page(std::make_unique<ScreenPage>()) {
        page->fill(Blank);
        InstallFont(font, MakeFontData());
    }
    uint8_t At(int x, int y) const { return (*page)[y * 320 + x]; }
    void Draw(std::string_view text, int16_t x, int16_t y, uint8_t colour, uint8_t style) {
        DrawText(clip, font, page->data(), text, x, y, colour, style);
    }
    // The columns of row y from x0 to x1 (inclusive).
    std::vector<uint8_t> Row(int y, int x0, int x1) const {
        std::vector<uint8_t> out;
        for (int x = x0; x <= x1; ++x) out.push_back(At(x, y));
        return out;
    }

    ClipRect clip;
    InstalledFont font;
    std::unique_ptr<ScreenPage> page;
};

constexpr uint8_t B = Blank;

TEST_F(DrawTextTest, SetBitsDrawAndClearBitsAreLeftUnlessOpaque) {
    Draw("A", 10, 20, 7, 0);
    EXPECT_EQ(Row(20, 9, 18), (std::vector<uint8_t>{B, 7, B, B, B, B, B, B, 7, B}));
    // Opaque clears the whole 8-pixel cell, although the pen advances by only 6.
    Draw("A", 10, 40, 7, TextStyle::Opaque);
    EXPECT_EQ(Row(40, 9, 18), (std::vector<uint8_t>{B, 7, 0, 0, 0, 0, 0, 0, 7, B}));
    EXPECT_EQ(At(10, 47), 7);
    EXPECT_EQ(At(10, 48), B);
}

TEST_F(DrawTextTest, BoldDoublesEveryPixelAndAdvancesOneMore) {
    Draw("AC", 10, 20, 7, TextStyle::Bold);
    // 'A' at 10: pixels 10, 11 and 17, 18; 'C' at 10 + 6 + 1 = 17: pixels 17 and 18.
    EXPECT_EQ(Row(20, 9, 19), (std::vector<uint8_t>{B, 7, 7, B, B, B, B, B, 7, 7, B}));
    // In "AC" the 'A' already covers columns 17 and 18, so this second pair is what proves the
    // advance of 7.
    Draw("CC", 10, 40, 9, TextStyle::Bold);
    EXPECT_EQ(Row(40, 9, 19), (std::vector<uint8_t>{B, 9, 9, B, B, B, B, B, 9, 9, B}));
}

TEST_F(DrawTextTest, OpaqueBackgroundOfALaterColumnOverwritesABoldPixel) {
    // Columns are painted left to right: column 0 sets pixels 10 and 11, then the clear bit of
    // column 1 puts 0 over 11.
    Draw("C", 10, 20, 7, TextStyle::Bold | TextStyle::Opaque);
    EXPECT_EQ(Row(20, 9, 18), (std::vector<uint8_t>{B, 7, 0, 0, 0, 0, 0, 0, 0, B}));
    // The last column's bold pixel has nothing after it.
    Draw("D", 10, 40, 7, TextStyle::Bold | TextStyle::Opaque);
    EXPECT_EQ(Row(40, 9, 19), (std::vector<uint8_t>{B, 7, 7, 7, 7, 7, 7, 7, 7, 7, B}));
}

TEST_F(DrawTextTest, ShadedRowsRunUpFromColourPlusEightMinusHeight) {
    Draw("C", 10, 20, 200, TextStyle::Shaded);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(At(10, 20 + r), 200 + r) << r;
    // With height 5 the ramp starts at 200 + 8 - 5 = 203, so the last row is again colour + 7. The
    // glyph's remaining three rows are not drawn.
    InstallFont(font, MakeFontData(5));
    Draw("C", 30, 20, 200, TextStyle::Shaded);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(At(30, 20 + r), 203 + r) << r;
    EXPECT_EQ(At(30, 25), B);
}

TEST_F(DrawTextTest, ItalicSlantsRowsAndStartsFurtherRight) {
    // The start is height / 4 = 2 to the right and steps back one after each row whose distance to
    // the bottom, height - r, is a multiple of 4: here after rows 0 and 4.
    Draw("CC", 10, 20, 7, TextStyle::Italic);
    // Row 0 at pen + 2, rows 1..4 at pen + 1, rows 5..7 at pen; the second letter 6 + 2 further.
    const int starts[8] = {12, 11, 11, 11, 11, 10, 10, 10};
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(At(starts[r], 20 + r), 7) << r;
        EXPECT_EQ(At(starts[r] + 8, 20 + r), 7) << r;
        EXPECT_EQ(At(starts[r] - 1, 20 + r), B) << r;
        EXPECT_EQ(At(starts[r] + 1, 20 + r), B) << r;
    }
}

TEST_F(DrawTextTest, ItalicWithHeightSeven) {
    InstallFont(font, MakeFontData(7));
    Draw("C", 10, 20, 7, TextStyle::Italic);
    // 7 / 4 gives a lean of 1, taken back after row 3, where 7 - 3 = 4.
    const int starts[7] = {11, 11, 11, 11, 10, 10, 10};
    for (int r = 0; r < 7; ++r) EXPECT_EQ(At(starts[r], 20 + r), 7) << r;
}

TEST_F(DrawTextTest, UnderlineRunsTwoPastTheWidthInTheLastRowsColour) {
    // The pens are at 10 and 16, so the two lines cover 10..17 and 16..23 and overlap. The colour
    // is that of row 7, 200 + 7.
    Draw("AC", 10, 20, 200, TextStyle::Underline | TextStyle::Shaded);
    // Width 6 + 2 = 8 pixels per letter under row 27, from each letter's pen.
    for (int x = 10; x < 24; ++x) EXPECT_EQ(At(x, 28), 207) << x;
    EXPECT_EQ(At(24, 28), B);
    EXPECT_EQ(At(9, 28), B);
    Draw("A", 100, 20, 5, TextStyle::Underline);
    EXPECT_EQ(Row(28, 99, 108), (std::vector<uint8_t>{B, 5, 5, 5, 5, 5, 5, 5, 5, B}));
}

TEST_F(DrawTextTest, UnderlineOutsideTheClipRowsIsLeftOut) {
    // Row 27 is the last glyph row and still shows; the underline at y + height = 28 falls
    // outside.
    SetClip(clip, 0, 0, 319, 27);
    Draw("A", 10, 20, 5, TextStyle::Underline);
    EXPECT_EQ(At(10, 27), 5);
    EXPECT_EQ(At(12, 28), B);
}

TEST_F(DrawTextTest, CentresBetweenTheClipColumns) {
    // Start is (320 - 2 - 12) / 2 = 153. Bold makes the text 14 wide and gives 152; italic still
    // centres at 153, then adds its lean of 2 for row 0.
    Draw("AA", CentreText, 20, 7, 0);
    EXPECT_EQ(At(153, 20), 7);
    EXPECT_EQ(At(152, 20), B);
    Draw("AA", CentreText, 40, 7, TextStyle::Bold);
    EXPECT_EQ(At(152, 40), 7);
    EXPECT_EQ(At(151, 40), B);
    // Italic is not counted in the centring, only added after it.
    Draw("AA", CentreText, 60, 7, TextStyle::Italic);
    EXPECT_EQ(At(155, 60), 7);
    SetClip(clip, 100, 0, 199, 199);
    Draw("AA", CentreText, 80, 7, 0);
    EXPECT_EQ(At(100 + (100 - 2 - 12) / 2, 80), 7);
}

TEST_F(DrawTextTest, TooWideForTheClipLandsOutOfSight) {
    // The room is 10 - 2 - 12 = -4, which read as an unsigned 16-bit number is 65532; half of it,
    // 32766, puts the pen far beyond the right edge.
    SetClip(clip, 0, 0, 9, 199);
    Draw("AA", CentreText, 20, 7, 0);
    for (uint8_t b : *page) ASSERT_EQ(b, Blank);
}

TEST_F(DrawTextTest, ClipCutsRowsAndColumns) {
    // The solid cell spans 10..17 by 20..27 and sticks out of the clip on all four sides.
    SetClip(clip, 12, 22, 16, 24);
    Draw("D", 10, 20, 7, 0);
    for (int y = 18; y < 30; ++y)
        for (int x = 8; x < 20; ++x) {
            bool inside = x >= 12 && x <= 16 && y >= 22 && y <= 24;
            EXPECT_EQ(At(x, y), inside ? 7 : B) << x << "," << y;
        }
}

TEST_F(DrawTextTest, StopsAtTheFirstZeroByte) {
    // The explicit length keeps the bytes after the zero in the view; built from the literal
    // alone, it would already end there.
    Draw(std::string_view("C\0C", 3), 10, 20, 7, 0);
    EXPECT_EQ(At(10, 20), 7);
    EXPECT_EQ(At(16, 20), B);
    EXPECT_EQ(TextWidth(font, std::string_view("C\0C", 3), 0), 6);
}

TEST_F(DrawTextTest, WidthBeyondTheGlyphLeavesAGap) {
    // 'W' has an empty glyph and a width of 12, so 'C' starts at 22.
    Draw("WC", 10, 20, 7, 0);
    EXPECT_EQ(At(22, 20), 7);
}

TEST_F(DrawTextTest, NoFontInstalledDrawsNothing) {
    // Height 0 marks a font that was never installed. Drawing has to stop before the background
    // and the underline, which would otherwise mark the page.
    InstalledFont none;
    DrawText(clip, none, page->data(), "AAA", 10, 20, 7, TextStyle::Opaque | TextStyle::Underline);
    for (uint8_t b : *page) ASSERT_EQ(b, Blank);
}

TEST(TextWidth, SumsTheWidthsWithBoldAndItalic) {
    InstalledFont font;
    InstallFont(font, MakeFontData());
    EXPECT_EQ(TextWidth(font, "AB", 0), 12);
    EXPECT_EQ(TextWidth(font, "AB", TextStyle::Bold), 14);
    // Two italic letters add 2 here, while drawing moves the pen 2 further for each letter, so
    // this is not the pen's travel.
    EXPECT_EQ(TextWidth(font, "AB", TextStyle::Italic), 14);
    EXPECT_EQ(TextWidth(font, "AB", TextStyle::Bold | TextStyle::Italic), 16);
    EXPECT_EQ(TextWidth(font, "", TextStyle::Italic), 0);
    EXPECT_EQ(TextWidth(font, "W", TextStyle::Underline | TextStyle::Shaded), 12);
}

TEST(InstallFont, GlyphOnlyFontIsEightByEight) {
    InstalledFont font;
    std::string data = MakeFontData().substr(0, FontGlyphBytes);
    InstallFont(font, data);
    EXPECT_EQ(font.height, 8);
    for (uint8_t w : font.widths) EXPECT_EQ(w, 8);
    EXPECT_EQ(font.glyphs[8 * 'A'], 0x81);
}

TEST(InstallFont, FullFontTakesWidthsAndHeight) {
    InstalledFont font;
    InstallFont(font, MakeFontData(6) + "ignored past byte 2305");
    EXPECT_EQ(font.height, 6);
    EXPECT_EQ(font.widths['W'], 12);
    EXPECT_EQ(font.widths['A'], 6);
}

TEST(InstallFont, ShortOrOddFontsAreMended) {
    InstalledFont font;
    InstallFont(font, std::string(100, '\x55'));  // too short: nothing changes
    EXPECT_EQ(font.height, 0);
    EXPECT_EQ(font.glyphs[0], 0);
    // Only ten width bytes are present: characters 0 to 9 take theirs, the others fall back to 8,
    // and so does the missing height.
    InstallFont(font, MakeFontData().substr(0, FontGlyphBytes + 10));
    EXPECT_EQ(font.height, 8);
    EXPECT_EQ(font.widths[9], 6);
    EXPECT_EQ(font.widths[10], 8);
    // A glyph has eight rows, so a height of 200 is replaced by 8.
    InstallFont(font, MakeFontData(200));
    EXPECT_EQ(font.height, 8);
}

TEST(LoadFont, ReadsAndInstallsTheResource) {
    test::ScratchDir dir;
    TestMachine machine;
    InstalledFont font;
    std::string data;
    gfxtest::ArchivePlan plan;
    plan.members = {{"ZULN.FNT", MakeFontData(7)}};
    std::string archive = dir.Write("zulan.dat", gfxtest::BuildArchive(plan));
    // The name before the bar is looked up in the archive after it, and lower case finds the
    // upper-case member.
    ASSERT_EQ(LoadFont(CurrentDirectory(), machine, font, data, "zuln.fnt|" + archive), 0);
    EXPECT_EQ(data, MakeFontData(7));
    EXPECT_EQ(font.height, 7);
    EXPECT_TRUE(machine.PrintedLines().empty());
}

TEST(LoadFont, FailuresSayWhichFileAndKeepThePreviousFont) {
    test::ScratchDir dir;
    TestMachine machine;
    InstalledFont font;
    InstallFont(font, MakeFontData(5));
    std::string data = "before";
    std::string missing = dir.File("missing.fnt");
    EXPECT_EQ(LoadFont(CurrentDirectory(), machine, font, data, missing), ResourceMissing);
    // One byte short of the 2048 glyph bytes. The 0x7F filling would show in glyphs[0] if any of
    // it had been installed.
    std::string shortFont = dir.Write("short.fnt", std::string(2047, '\x7F'));
    EXPECT_EQ(LoadFont(CurrentDirectory(), machine, font, data, shortFont), FontTooShort);
    EXPECT_EQ(machine.PrintedLines(), (std::vector<std::string>{"Error on loading font file " + missing,
                                                                "Error on loading font file " + shortFont}));
    EXPECT_EQ(font.height, 5);
    EXPECT_EQ(font.glyphs[0], 0);
    EXPECT_EQ(data, "before");
}

}  // namespace
}  // namespace zulan
