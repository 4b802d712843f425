/*
 * Draws into the work page and reads pixels back to pin where tiles, status texts and the frame
 * rate land. The base fixture makes each worm tile a solid block of its own colour, so the box a
 * colour covers shows which tile was drawn and where. One test swaps those blocks for random tiles
 * with holes and compares DrawTile with PutImage pixel for pixel.
 */
#include "game/drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "gfx/blits.h"

#include "game/game_fixture.h"

namespace zulan::gametest {
namespace {

// Corner cells contain the bit of value 8, which straight ones lack, and cell / 16 - 1 is their
// code. So 44 gives 2 - 1 = 1, tile 5; 74 and 76 differ only in the low bits and share tile 7.
TEST(TileForCell, StraightPiecesByDirectionCornersByCode) {
    struct Case {
        uint16_t cell;
        int tile;
    } const cases[] = {
        {16, 2}, {20, 2},              // down, up
        {18, 3}, {22, 3},              // right, left
        {28, 4}, {44, 5}, {60, 6}, {74, 7}, {76, 7},  // corner codes 0..3
    };
    for (const Case& c : cases) EXPECT_EQ(TileForCell(c.cell), c.tile) << c.cell;
    // Tiles lie 30 bytes apart, worm 1's after the eight of worm 0: 240 + 3 * 30 = 330 and 7 * 30
    // = 210.
    EXPECT_EQ(TileOffset(1, TileForCell(18)), 330);
    EXPECT_EQ(TileOffset(0, TileForCell(74)), 210);
}

class DrawingTest : public GameTest {
protected:
    // MakePictures leaves the sheet page cleared, so the tiles have to be loaded back from the
    // store before they can be drawn.
    DrawingTest() { z.platform.store.LoadSlot(Slot::WormTiles, z.SheetPage.data(), 0); }
    // The box of pixels that `colour` covers in the work page, or an empty box.
    struct Box {
        // Starts inside out, so the first matching pixel sets all four edges.
        int x1 = 999, y1 = 999, x2 = -1, y2 = -1;
    };
    Box Covered(uint8_t colour) const {
        Box b;
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x)
                if (Pixel(z.WorkPage, x, y) == colour) {
                    b.x1 = std::min(b.x1, x);
                    b.y1 = std::min(b.y1, y);
                    b.x2 = std::max(b.x2, x);
                    b.y2 = std::max(b.y2, y);
                }
        return b;
    }
};

TEST_F(DrawingTest, CellsSitOnAFivePixelGridBelowTheStatusBar) {
    struct Case {
        int worm, tile, x, y;
    } const cases[] = {{1, 3, 0, 0}, {0, 7, 10, 4}, {0, 0, 63, 36}};
    for (const Case& c : cases) {
        z.WorkPage.fill(0);
        DrawTile(z, c.worm, c.tile, c.x, c.y);
        Box b = Covered(TileColour(c.worm, c.tile));
        EXPECT_EQ(b.x1, 5 * c.x);
        EXPECT_EQ(b.y1, 5 * c.y + 15);
        EXPECT_EQ(b.x2, 5 * c.x + 4);
        EXPECT_EQ(b.y2, 5 * c.y + 19);
    }
    EXPECT_EQ(Pixel(z.WorkPage, 319, 199), TileColour(0, 0)) << "cell (63, 36) ends at the last pixel";
}

TEST_F(DrawingTest, TilesDrawExactlyAsTheBlitDoes) {
    // Tiles with holes over a busy background, everywhere in the arena and with clips that cut
    // some of them: the page must end up as the plain transparent blit leaves it.
    std::mt19937 random(11);
    for (int p = 0; p < 2; ++p)
        for (int t = 0; t < 8; ++t) {
            uint8_t* block = z.SheetPage.data() + TileOffset(p, t);
            // Only the 25 pixels change; the header keeps the tile's size. Zeroes are the holes.
            for (int i = 0; i < 25; ++i) block[ImageHeaderBytes + i] = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random() % 256);
        }
    // The last clip cuts into tiles: at x = 60 only column 300 of 300..304 is left, and at y = 0
    // rows 15..19 vanish.
    const ClipRect clips[] = {ClipRect{}, ClipRect{0, 319, 15, 199}, ClipRect{3, 300, 20, 190}};
    for (const ClipRect& clip : clips) {
        z.gfx.clip = clip;
        for (int n = 0; n < 400; ++n) {
            int worm = n & 1, tile = n % 8, x = static_cast<int>(random() % 64), y = static_cast<int>(random() % 37);
            if (n % 50 == 0) x = 63;
            for (size_t i = 0; i < PictureBytes; ++i) z.WorkPage[i] = static_cast<uint8_t>(random());
            // Copied before either draw, so that both start from the same background.
            ScreenPage expected = z.WorkPage;
            PutImage(clip, expected.data(), z.SheetPage.data() + TileOffset(worm, tile), static_cast<int16_t>(5 * x),
                     static_cast<int16_t>(5 * y + 15), 0);
            DrawTile(z, worm, tile, x, y);
            ASSERT_TRUE(z.WorkPage == expected) << "tile " << tile << " at " << x << "," << y;
        }
    }
}

TEST_F(DrawingTest, StatusTextsStandWhereTheyBelong) {
    PlayerRecord& w0 = z.game.players[0];
    PlayerRecord& w1 = z.game.players[1];
    w0.lives = 10;
    w0.score = 0;
    w1.lives = 3;
    w1.score = 1234;
    SetName(0, "Al");
    SetName(1, "Berthold");
    z.WorkPage.fill(0);
    DrawStatusTexts(z);
    // The test font: a glyph is a block 4 pixels wide, 5 apart; shaded rows darken from the
    // top row's colour; italic moves the first rows 2 pixels right.
    auto litInRow = [&](int y, int x1, int x2) {
        int n = 0;
        for (int x = x1; x <= x2; ++x) n += Pixel(z.WorkPage, x, y) != 0;
        return n;
    };
    EXPECT_EQ(litInRow(0, 37, 69), 8) << "lives 10: two digits, no blanks before them";
    EXPECT_EQ(Pixel(z.WorkPage, 39, 0), 219 + 8 - 8);
    EXPECT_EQ(litInRow(14, 37, 69), 4) << "score 0: one digit (its last glyph row)";
    EXPECT_EQ(Pixel(z.WorkPage, 70, 0), 182) << "a short name starts where a full one does";
    // Two letters of 4 lit pixels each; the blanks that pad the name have empty glyphs and add
    // nothing.
    EXPECT_EQ(litInRow(0, 70, 199), 8);
    EXPECT_EQ(Pixel(z.WorkPage, 200, 0), 182);
    EXPECT_EQ(litInRow(0, 200, 249), 8 * 4);
    EXPECT_EQ(litInRow(14, 286, 319), 4 * 4);
}

TEST_F(DrawingTest, FrameRateBottomLeft) {
    z.WorkPage.fill(0);
    DrawFrameRate(z, 57);
    // The first digit's top row; the colour rises by one a row, to 217 in row 199, read here from
    // the second digit, 5 columns on.
    EXPECT_EQ(Pixel(z.WorkPage, 8, 192), 210);
    EXPECT_EQ(Pixel(z.WorkPage, 13, 199), 217);
}

}  // namespace
}  // namespace zulan::gametest
