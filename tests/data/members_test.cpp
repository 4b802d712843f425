// Every member of the built zulan.dat, loaded the way the start-up and the help screen load it,
// and checked against the room the game keeps for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "data/data_files.h"
#include "gfx/font.h"
#include "gfx/page.h"
#include "gfx/pcx.h"
#include "platform/key_chars.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

using datatest::Resource;

struct BlockCase {
    const char* name;
    int maxBytes;      // the room the game keeps for the block, header included
    int height;        // 0: any
    std::set<int> widths;  // empty: any
};

class GameData : public ::testing::Test {
protected:
    TestMachine machine;
    ScreenPage page{};
    Palette palette{};

    int16_t LoadBlock(const std::string& name, uint16_t flags = LoadFlags::Block) {
        page.fill(0xEE);
        return LoadPcx(CurrentDirectory(), machine, Resource(name), page.data(), 0, palette, flags);
    }
    int BlockWidth() const { return ImageWidth(page.data()); }
    int BlockHeight() const { return ImageHeight(page.data()); }
    int BlockPixel(int x, int y) const { return page[ImageHeaderBytes + y * BlockWidth() + x]; }
};

TEST_F(GameData, ImageBlocksFitTheirSlots) {
    const std::set<int> itemWidths = {5, 10, 15, 20};
    std::vector<BlockCase> cases = {
        {"cursor.pcx", 302, 0, {}},
        {"ready.pcx", 4000, 0, {}},
    };
    static const char* items[] = {"stuf00.pcx", "stuf01.pcx", "stuf02.pcx", "stuf03.pcx", "stuf04.pcx",
                                  "stuf05.pcx", "stuf06.pcx", "stuf07.pcx", "stuf08.pcx"};
    for (const char* item : items) cases.push_back({item, 110, 5, itemWidths});
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LoadBlock(c.name), 0);
        const int bytes = ImageHeaderBytes + BlockWidth() * BlockHeight();
        EXPECT_LE(bytes, c.maxBytes);
        EXPECT_GT(BlockWidth() * BlockHeight(), 0);
        if (c.height) {
            EXPECT_EQ(BlockHeight(), c.height);
        }
        if (!c.widths.empty()) {
            EXPECT_TRUE(c.widths.count(BlockWidth())) << BlockWidth();
            // The start-up takes the cells an item covers from its first header word.
            EXPECT_EQ(ReadWord(page.data()) / 40, BlockWidth() / 5);
        }
        // Nothing beyond the block was written.
        EXPECT_EQ(page[bytes], 0xEE);
    }
}

TEST_F(GameData, ItemsAreDrawnOverTheArenaWithColourZeroClear) {
    for (int k = 0; k <= 8; ++k) {
        std::string name = "stuf0" + std::to_string(k) + ".pcx";
        SCOPED_TRACE(name);
        ASSERT_EQ(LoadBlock(name), 0);
        int clear = 0, drawn = 0;
        for (int y = 0; y < BlockHeight(); ++y)
            for (int x = 0; x < BlockWidth(); ++x) (BlockPixel(x, y) == 0 ? clear : drawn)++;
        // Enough of a picture to be seen, and some clear pixels so it does not look like a box.
        EXPECT_GE(drawn, 12);
        EXPECT_GE(clear, 1);
    }
}

TEST_F(GameData, CursorHasItsHotPointInsideAndItsClearColour) {
    ASSERT_EQ(LoadBlock("cursor.pcx"), 0);
    // The pointer is drawn 5 pixels left of and above the mouse position.
    ASSERT_GT(BlockWidth(), 5);
    ASSERT_GT(BlockHeight(), 5);
    int clear = 0;
    for (int y = 0; y < BlockHeight(); ++y)
        for (int x = 0; x < BlockWidth(); ++x) clear += BlockPixel(x, y) == 180;
    EXPECT_GT(clear, 0);
    EXPECT_LT(clear, BlockWidth() * BlockHeight());
}

TEST_F(GameData, WormTilesCarryTheShadesThatBecomeThePlayersRamps) {
    palette.fill(0);
    ASSERT_EQ(LoadBlock("wormz.pcx", LoadFlags::ReturnPalette), 0);
    for (int u = 0; u < 8; ++u) {
        SCOPED_TRACE(u);
        std::set<int> shades;
        int body = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 6 * u + 1; x <= 6 * u + 5; ++x) {
                int c = page[y * ScreenWidth + x];
                if (c >= 25 && c <= 32) {
                    ++body;
                    shades.insert(c);
                }
            }
        EXPECT_GE(body, 8);
        if (u >= 2) {
            EXPECT_GE(shades.size(), 3u);  // pieces of the body are shaded, not flat
        }
    }
    // The colours the start-up keeps from this palette: 15 becomes 182, the menu's and the
    // remarks' text colour, and 192 the greeting's; both must be bright.
    auto brightness = [&](int e) { return palette[3 * e] + palette[3 * e + 1] + palette[3 * e + 2]; };
    EXPECT_GE(brightness(15), 150);
    EXPECT_GE(brightness(192), 150);
    // 11..15 become 178..182, the first five colours of the snow: light ones.
    for (int e = 11; e <= 15; ++e) EXPECT_GE(brightness(e), 110) << e;
}

// The display palette after start-up, from the palette of "wormz.pcx": the start-up keeps
// its entries 127..192 and copies 1..15 to 168..182, and writes ramps everywhere else.
Palette StartUpPalette(const Palette& wormz) {
    Palette p = wormz;
    auto set = [&p](int e, int r, int g, int b) {
        p[3 * e] = static_cast<uint8_t>(r);
        p[3 * e + 1] = static_cast<uint8_t>(g);
        p[3 * e + 2] = static_cast<uint8_t>(b);
    };
    for (int i = 0; i <= 8; ++i) {
        int v = 7 * i + 7;
        set(191 - i, 7 * i, 7 * i, 7 * i);
        set(201 - i, v, 0, 0);
        set(210 - i, 0, v, 0);
        set(219 - i, 0, 0, v);
        set(228 - i, v, v, 0);
        set(237 - i, v, 0, v);
        set(246 - i, 2 * i, v, v);
        set(255 - i, v, 5 * i, 2 * i);
    }
    for (int i = 1; i <= 15; ++i) set(167 + i, wormz[3 * i], wormz[3 * i + 1], wormz[3 * i + 2]);
    for (int i = 0; i <= 63; ++i) {
        set(i, i / 3, i, i);
        set(63 + i, 63 - i, 63 - i, 63 - i);
    }
    return p;
}

TEST_F(GameData, StatusBarIsAFullWidthStripThatStaysDarkUnderTheTexts) {
    Palette wormz{};
    ASSERT_EQ(LoadPcx(CurrentDirectory(), machine, Resource("wormz.pcx"), page.data(), 0, wormz, LoadFlags::ReturnPalette), 0);
    const Palette shown = StartUpPalette(wormz);
    ASSERT_EQ(LoadBlock("zuln.pcx", 0), 0);
    // The lives, scores, names and clocks stand left of x = 125 and right of 195, in yellow,
    // grey and green shades down to a third of full brightness: what lies under them is darker.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            if (x >= 125 && x <= 195) continue;
            int c = page[y * ScreenWidth + x];
            int brightness = std::max({shown[3 * c], shown[3 * c + 1], shown[3 * c + 2]});
            ASSERT_LE(brightness, 16) << x << "," << y << ": colour " << c;
        }
    // The whole strip comes from the picture (row 14 is overwritten by the game's line).
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < ScreenWidth; ++x) ASSERT_NE(page[y * ScreenWidth + x], 0xEE) << x << "," << y;
}

TEST(GamePictures, AreStandardPcxFiles) {
    // Any paint program can open them: ZSoft version 5, run-length encoded, one plane of 8 bits,
    // an even number of bytes per scan line, and the palette behind its marker at the end.
    for (const char* name : {"cursor.pcx", "stuf00.pcx", "stuf04.pcx", "stuf08.pcx", "wormz.pcx", "ready.pcx",
                             "zuln.pcx", "help0.pcx"}) {
        SCOPED_TRACE(name);
        std::string pcx = datatest::MemberBytes(Resource(name));
        ASSERT_GT(pcx.size(), 128u + 769u);
        EXPECT_EQ(pcx[0], 10);
        EXPECT_EQ(pcx[1], 5);
        EXPECT_EQ(pcx[2], 1);
        EXPECT_EQ(pcx[3], 8);
        EXPECT_EQ(pcx[65], 1);
        const int width = datatest::Word(pcx, 8) - datatest::Word(pcx, 4) + 1;
        const int bytesPerLine = datatest::Word(pcx, 66);
        EXPECT_EQ(bytesPerLine % 2, 0);
        EXPECT_GE(bytesPerLine, width);
        EXPECT_LE(bytesPerLine, width + 1);
        EXPECT_EQ(static_cast<uint8_t>(pcx[pcx.size() - 769]), 0x0C);
    }
}

TEST_F(GameData, HelpPageFillsTheSheetPageAsOneBlockWithItsOwnPalette) {
    ASSERT_EQ(LoadBlock("help0.pcx", LoadFlags::Block | LoadFlags::SetPalette), 0);
    EXPECT_EQ(BlockWidth(), 320);
    EXPECT_EQ(BlockHeight(), 199);  // the loader stops at 199 rows
    ASSERT_EQ(machine.paletteWrites.size(), 256u);
    // The page is mostly drawn, not left clear: colour 0 lets the black behind the ripple show.
    int drawn = 0;
    for (int i = 0; i < 320 * 199; ++i) drawn += page[ImageHeaderBytes + i] != 0;
    EXPECT_GT(drawn, 320 * 150);
}

// WCAG's contrast ratio of two palette colours as the window shows them.
double Contrast(const Palette& p, int a, int b) {
    auto luminance = [&p](int e) {
        double sum = 0;
        const double weight[3] = {0.2126, 0.7152, 0.0722};
        for (int k = 0; k < 3; ++k) {
            const int v = p[3 * e + k];
            const double s = ((v << 2) | (v >> 4)) / 255.0;
            sum += weight[k] * (s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(GameData, HelpPageTextsStandOutFromTheBackdropWhileItWaves) {
    // The page's texts are drawn in its own shades, entries 41..79; the backdrop is 1..40, and
    // the wave shifts whole rows, so a letter can come to lie beside any part of the rows above
    // and below it, or beside the black that a shifted row leaves at the side.
    Palette help{};
    ASSERT_EQ(LoadPcx(CurrentDirectory(), machine, Resource("help0.pcx"), page.data(), 0, help, LoadFlags::ReturnPalette),
              0);
    constexpr int LastShownRow = 198;
    int letters = 0;
    for (int y = 0; y <= LastShownRow; ++y) {
        std::set<int> backdrop = {0};
        for (int by = std::max(0, y - 1); by <= std::min(LastShownRow, y + 1); ++by)
            for (int x = 0; x < ScreenWidth; ++x)
                if (page[by * ScreenWidth + x] <= 40) backdrop.insert(page[by * ScreenWidth + x]);
        std::set<int> text;
        for (int x = 0; x < ScreenWidth; ++x)
            if (int c = page[y * ScreenWidth + x]; c >= 41 && c <= 79) {
                ++letters;
                text.insert(c);
            }
        for (int c : text)
            for (int b : backdrop) {
                EXPECT_GE(Contrast(help, c, b), 4.5) << "row " << y << ": colour " << c << " on " << b;
            }
    }
    // Every line of the page: the title, the rules, both players' keys, nine items, the keys of
    // a round and the way back.
    EXPECT_GT(letters, 4000);
}

TEST(GameFont, LoadsWithEveryCharacterTheGameCanShow) {
    TestMachine machine;
    InstalledFont font;
    std::string data;
    ASSERT_EQ(LoadFont(CurrentDirectory(), machine, font, data, Resource("zulan.fnt")), 0);
    EXPECT_EQ(data.size(), static_cast<size_t>(FontFileBytes));
    EXPECT_TRUE(font.height == 7 || font.height == 8);

    auto drawn = [&](uint8_t c) {
        for (int r = 0; r < 8; ++r)
            if (font.glyphs[c * 8 + r]) return true;
        return false;
    };
    std::set<uint8_t> wanted;
    for (int c = 33; c <= 126; ++c) wanted.insert(static_cast<uint8_t>(c));
    // Text entry types what the keyboard table gives (control characters are refused).
    for (const auto& layer : KeyCharTable)
        for (uint8_t c : layer)
            if (c > 32) wanted.insert(c);
    // The Swedish texts.
    for (int c : {0x86, 0x84, 0x94, 0x8F, 0x8E, 0x99}) wanted.insert(static_cast<uint8_t>(c));
    for (uint8_t c : wanted) {
        EXPECT_TRUE(drawn(c)) << "no glyph for character " << int(c);
        EXPECT_GE(font.widths[c], 2) << int(c);
        EXPECT_LE(font.widths[c], 9) << int(c);
    }
    EXPECT_GE(font.widths[' '], 2);
    EXPECT_FALSE(drawn(' '));
    // Proportional: a narrow letter is narrower than a wide one.
    EXPECT_LT(font.widths['i'], font.widths['m']);
    EXPECT_LT(font.widths['l'], font.widths['W']);
    // Glyph rows below the height are never drawn; nothing may hide in them.
    for (int c = 0; c < 256; ++c)
        for (int r = font.height; r < 8; ++r) EXPECT_EQ(font.glyphs[c * 8 + r], 0) << c;
}

// The lens: an unused word, the side 50 and 2,500 offsets into the captured 51 x 51 block, laid
// out for an output block whose rows are 51 pixels wide.
class LensTable : public ::testing::Test {
protected:
    void SetUp() override { bytes = datatest::MemberBytes(Resource("lenz.dat")); }
    int Entry(int k) const {
        EXPECT_LT(k, 2500);
        return k < 2500 && bytes.size() >= 5004 ? datatest::Word(bytes, 4 + 2 * k) : -1;
    }
    // Where output pixel (x, y) takes its colour from.
    void Source(int x, int y, int& sx, int& sy) const {
        int offset = Entry(y * 51 + x);
        sx = offset % 51;
        sy = offset / 51;
    }
    std::string bytes;
};

TEST_F(LensTable, HoldsTheSizeAndOffsetsInsideTheCapturedBlock) {
    ASSERT_EQ(bytes.size(), 4u + 2u * 2500u);
    EXPECT_EQ(datatest::Word(bytes, 2), 50);
    for (int k = 0; k < 2500; ++k) ASSERT_LT(Entry(k), 51 * 51) << k;
}

TEST_F(LensTable, OutsideTheGlassEveryPixelStaysWhereItIs) {
    // The corners of the square lie outside the round glass: unchanged, so the lens has no
    // square edge. Output pixel 50 is the end of the first 51-pixel row, not the start of the
    // second.
    for (int k : {0, 1, 50, 51, 52, 101, 102, 2447, 2499}) EXPECT_EQ(Entry(k), k) << k;
}

TEST_F(LensTable, MagnifiesTheMiddleThreeTimesWithoutTearing) {
    // The middle of the glass is (25, 24): the table reaches only the first 49 rows of the
    // output fully. The glass proper ends 3 pixels inside the lens's radius of 24, where its rim
    // begins.
    const int cx = 25, cy = 24, glass = 21;
    int sx, sy;
    Source(cx, cy, sx, sy);
    EXPECT_EQ(sx, cx);
    EXPECT_EQ(sy, cy);
    // Along a ray from the middle the source moves outwards steadily, slower than the output
    // near the middle (enlarged) and never skipping more than a few pixels (no tear).
    int last = 0;
    for (int x = cx + 1; x < cx + glass; ++x) {
        Source(x, cy, sx, sy);
        EXPECT_EQ(sy, cy);
        EXPECT_GE(sx - cx, last) << x;
        EXPECT_LE(sx - cx - last, 3) << x;
        last = sx - cx;
    }
    // Three times: what lies 2 pixels from the middle fills 6 of the glass, so a star there
    // shows as a blot of 3 x 3.
    for (int d = 1; d <= 6; ++d) {
        Source(cx + d, cy, sx, sy);
        EXPECT_LE(sx - cx, (d + 1) / 3) << d;
        Source(cx, cy + d, sx, sy);
        EXPECT_LE(sy - cy, (d + 1) / 3) << d;
    }
    // Round and even: left and right, up and down pull alike.
    for (int d = 1; d <= 24; ++d) {
        int ax, ay, bx, by;
        Source(cx + d, cy, ax, ay);
        Source(cx - d, cy, bx, by);
        EXPECT_EQ(ax - cx, cx - bx) << d;
        Source(cx, cy + d, ax, ay);
        Source(cx, cy - d, bx, by);
        EXPECT_EQ(ay - cy, cy - by) << d;
    }
}

TEST_F(LensTable, TheRimShowsWhatLiesJustOutsideTheLens) {
    // The thick edge of a magnifier: the outermost pixels of the lens, in every direction, show
    // the picture from beyond its radius, so a worm or a star beside the lens shows twice.
    const double cx = 25, cy = 24, radius = 24;
    int outside = 0, rim = 0;
    for (int k = 0; k < 2500; ++k) {
        const double dx = k % 51 - cx, dy = k / 51 - cy;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < radius - 1 || d >= radius) continue;
        ++rim;
        int sx, sy;
        Source(k % 51, k / 51, sx, sy);
        if (std::hypot(sx - cx, sy - cy) > radius) ++outside;
    }
    ASSERT_GT(rim, 100);
    EXPECT_GE(outside, rim * 9 / 10) << outside << " of " << rim;
}

}  // namespace
}  // namespace zulan
