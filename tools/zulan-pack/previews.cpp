/*
 * Writes BMP pictures of an archive's contents and of imitated game screens. WritePreviews decodes
 * members into a Sheet, and the screen functions compose 320 x 200 pages of palette indices from
 * it; colours come in when Save encodes a page with a palette. The Sheet therefore has to be
 * filled before a screen is drawn. Without a language member there is no font to draw with, and
 * the work ends after the plain pictures and the worm tiles. The members looked up by fixed name
 * have to exist, so the archive should have passed CheckArchive before.
 */
#include "version.h"
#include "previews.h"

#include <algorithm>
#include <cstdio>

#include "checks.h"
#include "font.h"
#include "language.h"
#include "palette.h"
#include "picture.h"

namespace zpack {

namespace {

// What the screen functions share. The font belongs to one language, so the menu pages work on a
// copy of the sheet with the font replaced.
struct Sheet {
    Palette game{};
    Font font;
    std::vector<Language> languages;
    // First index the player, second the tile. DrawWorm uses 0 for the head, 1 for the tail, 2 and
    // 3 for straight pieces down and across, and 4 to 7 for corners.
    Picture tiles[2][8];
    Picture items[9];
    Picture ready, bar, cursor;
    Bytes lens;
};

void Save(const fs::path& folder, const std::string& name, const Picture& p, const Palette& palette, int scale) {
    WriteFileBytes(folder / name, EncodeBmp(p, palette, scale));
}

// Aims at about 240 pixels for the longer side, within 2 to 8: a side of 320 gives 0 and is raised
// to 2, 51 gives 4, and 16 gives 15 and is cut to 8.
int ScaleFor(const Picture& p) { return std::clamp(240 / std::max(p.width, p.height), 2, 8); }

// Pixels of the transparent index leave the page as it was. Indices are 0..255, so -1 copies the
// whole image.
void Blit(Picture& page, const Picture& image, int x0, int y0, int transparent) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            int c = image.At(x, y);
            if (c != transparent && page.Inside(x0 + x, y0 + y)) page.At(x0 + x, y0 + y) = static_cast<uint8_t>(c);
        }
}

// Parts that lie outside the source come out as index 0, so the result has the full size asked
// for.
Picture Crop(const Picture& p, int x0, int y0, int w, int h) {
    Picture out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.At(x, y) = p.Inside(x0 + x, y0 + y) ? p.At(x0 + x, y0 + y) : 0;
    return out;
}

// The seed is fixed by the caller, so the same sky appears on each run. The unsigned arithmetic
// wraps on purpose. Rows 15..199 keep the stars below the status bar, and the colours are the
// greys 184..191.
void Stars(Picture& page, int count, unsigned seed) {
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        int x = (seed >> 8) % 320;
        seed = seed * 1103515245u + 12345u;
        int y = 15 + (seed >> 8) % 185;
        page.At(x, y) = static_cast<uint8_t>(184 + (seed >> 4) % 8);
    }
}

void Line(Picture& page, int x1, int y1, int x2, int y2, int colour, int colourEnd) {
    // The game's pen: with colourEnd it cycles colour .. colourEnd + 1.
    int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1), n = std::max(dx, dy) + 1;
    int pen = colour;
    for (int i = 0; i < n; ++i) {
        // Steps along the longer side, one pixel at a time. From (0, 0) to (10, 5) there are 11
        // points, and point 4 lies at row 5 * 4 / 10 = 2. A line of one point would divide by zero
        // without the test.
        int x = x1 + (n > 1 ? (x2 - x1) * i / (n - 1) : 0), y = y1 + (n > 1 ? (y2 - y1) * i / (n - 1) : 0);
        if (page.Inside(x, y)) page.At(x, y) = static_cast<uint8_t>(pen);
        // The pen is compared before it moves on, so it passes colourEnd by one: 10 to 12 gives
        // 10, 11, 12, 13, 10. With both ends equal it alternates between colour and colour + 1.
        if (colourEnd != 0) pen = (colourEnd < pen) ? colour : pen + 1;
    }
}

// A worm laid out by a list of directions (0 down, 2 right, 4 up, 6 left) from its tail cell.
void DrawWorm(Picture& page, const Picture (&tiles)[8], int x, int y, const std::vector<int>& steps) {
    // Row is the direction a cell was entered by, column the one it is left by, both halved. Right
    // then down reads row 1, column 0, which is 1 and so tile 5. The 5s stand for pairs that are
    // no quarter turn; they would lead to tile 9, past the end, so a step list must not reverse on
    // itself.
    static const int cornerTable[4][4] = {{5, 3, 5, 0}, {1, 5, 0, 5}, {5, 2, 5, 1}, {2, 5, 3, 5}};
    static const int stepX[8] = {0, 1, 1, 1, 0, -1, -1, -1}, stepY[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    int tailX = x, tailY = y;
    // The list must not be empty. Starting with its own first direction makes the first cell a
    // straight piece.
    int last = steps.front();
    for (size_t i = 0; i < steps.size(); ++i) {
        int d = steps[i];
        // A cell's piece depends on the step into it and the step out of it, so it is drawn before
        // the position moves on.
        int tile = last != d ? 4 + cornerTable[last / 2][d / 2] : 2 + ((d >> 1) & 1);
        Blit(page, tiles[tile], 5 * x, 5 * y + 15, 0);
        x += stepX[d];
        y += stepY[d];
        last = d;
    }
    // The loop has put a straight piece into the first cell, and the tail goes over it. By now x
    // and y are one step past the last body piece, where the head belongs.
    Blit(page, tiles[1], 5 * tailX, 5 * tailY + 15, 0);
    Blit(page, tiles[0], 5 * x, 5 * y + 15, 0);
}

Picture StatusBar(const Sheet& s) {
    Picture page(320, 200, 0);
    Blit(page, Crop(s.bar, 0, 0, 320, 15), 0, 0, -1);
    // Row 14 fades from the middle to both ends: the brightest aqua, 238, lies on either side of
    // column 160, and 245 at the outer edges.
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 20; ++k) {
            page.At(160 + 20 * i + k, 14) = static_cast<uint8_t>(238 + i);
            page.At(20 * i + k, 14) = static_cast<uint8_t>(245 - i);
        }
    DrawText(page, s.font, "Lives:", 0, 0, 220, 36);
    DrawText(page, s.font, "Score:", 0, 7, 220, 36);
    DrawText(page, s.font, "Lives:", 250, 0, 220, 36);
    DrawText(page, s.font, "Score:", 250, 7, 220, 36);
    return page;
}

Picture RoundScreen(const Sheet& s) {
    Picture page = StatusBar(s);
    // Comes after the bar and starts at row 15, so the bar stays clear of stars.
    Stars(page, 160, 7);
    DrawText(page, s.font, "5", 37, 0, 219, 36);
    DrawText(page, s.font, "1230", 37, 7, 219, 36);
    DrawText(page, s.font, "Player 1", 70, 0, 182, 32);
    DrawText(page, s.font, "3", 286, 0, 219, 36);
    DrawText(page, s.font, "32765", 286, 7, 219, 36);
    DrawText(page, s.font, "Player 2", 200, 0, 182, 32);
    DrawText(page, s.font, "02:05", 70, 7, 202, 36);
    DrawText(page, s.font, "00:41", 200, 7, 202, 36);
    DrawWorm(page, s.tiles[0], 4, 8, {2, 2, 2, 2, 2, 2, 0, 0, 0, 2, 2, 2, 2, 4, 4, 4, 4, 4, 2, 2, 2, 0, 0});
    DrawWorm(page, s.tiles[1], 40, 30, {4, 4, 4, 6, 6, 6, 6, 4, 4, 4, 2, 2, 2, 2, 2, 2, 2, 0, 0, 6, 6, 6});
    DrawWorm(page, s.tiles[1], 40, 3, {2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 6, 6, 6, 6, 6, 4, 4});
    // Cells of 5 x 5 pixels below the 15 rows of the bar, as for the worms: cell (10, 28) is pixel
    // (50, 155).
    const int places[9][2] = {{10, 28}, {20, 30}, {30, 32}, {52, 20}, {56, 26}, {8, 34}, {58, 8}, {24, 4}, {48, 12}};
    for (int k = 0; k < 9; ++k) Blit(page, s.items[k], 5 * places[k][0], 5 * places[k][1] + 15, 0);
    if (!s.languages.empty() && !s.languages[0].remarks[1].empty()) {
        std::string remark = s.languages[0].remarks[1][0];
        auto replace = [&](const std::string& from, const std::string& to) {
            // The search goes on behind the inserted text, so a replacement that contained the
            // mark itself could not loop forever.
            for (size_t at = remark.find(from); at != std::string::npos; at = remark.find(from, at + to.size()))
                remark.replace(at, from.size(), to);
        };
        replace("$1", "Player 1");
        replace("$2", "Player 2");
        // Drawn on a page of its own first, so that whatever reaches above row 15 can be left out
        // and the status bar stays whole.
        Picture lineClip(320, 200, 0);
        DrawText(lineClip, s.font, remark, 1, 17, 182, 36);
        for (int y = 15; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (lineClip.At(x, y)) page.At(x, y) = lineClip.At(x, y);
    }
    const int bar = 60;
    for (int i = 0; i <= bar; i += 5) {
        // The index falls by one for each 4 pixels, from 215 at the left to 200 at the right.
        // Neighbouring segments share an end pixel, which the later one repaints.
        int c = 215 - i / 4;
        Line(page, 110 + i, 120, 115 + i, 120, c, c);
        Line(page, 110 + i, 121, 115 + i, 121, c, c);
    }
    Blit(page, s.ready, 110, 90, 0);
    return page;
}

// The page is taken by value, so the caller's picture stays without the lens.
Picture WithLens(const Sheet& s, Picture page, int lx, int ly) {
    Picture captured = Crop(page, lx, ly, 51, 51);
    Picture out = captured;  // what the game leaves in the last 101 pixels is not the table's
    for (int k = 0; k < 2500; ++k) {
        // The table starts behind two words, so entry k sits at byte 4 + 2k. The offset has to
        // stay below 51 * 51 = 2601; LensTable clamps to that for its default block width.
        int offset = GetWord(&s.lens[4 + 2 * k]);
        out.pixels[k] = captured.pixels[offset];
    }
    // Index 1 is the clear one here. Index 0 has to be copied, or old pixels would show through
    // where the glass holds black.
    Blit(page, out, lx, ly, 1);
    return page;
}

Picture MenuScreen(const Sheet& s, const Language& lang, int menu) {
    Picture page(320, 200, 0);
    Stars(page, 120, 11);
    DrawText(page, s.font, std::string("Zulan v") + zulan::VersionText, 220, 192, 238, 32);
    const auto& items = lang.menus[menu];
    // The first four characters of the title are not drawn. The limit to the text's length keeps
    // substr from throwing on a shorter one.
    DrawText(page, s.font, items[0].substr(std::min<size_t>(4, items[0].size())), CentreText, 30, 201, 32);
    if (menu > 2) {
        const int keys[6] = {72, 75, 80, 77, 54, 29};
        for (int i = 0; i < 6; ++i) {
            // Three columns of two boxes: box 3 starts at (110, 174).
            int x1 = 10 + 100 * (i / 2), y1 = 160 + 14 * (i % 2);
            // The first box has the brightest red. The others take the middle step of the ramps
            // that follow, 9 entries apart: 206 in green, 215 in blue and so on to 242 in aqua.
            int c = i == 0 ? 193 + 9 * i : 197 + 9 * i;
            Line(page, x1, y1, x1 + 90, y1, c, c);
            Line(page, x1, y1 + 14, x1 + 90, y1 + 14, c, c);
            Line(page, x1, y1, x1, y1 + 14, c, c);
            Line(page, x1 + 90, y1, x1 + 90, y1 + 14, c, c);
            // Key numbers count from 1 and the names from 0, so key 72 is keys[71]. Menus 5 and 6
            // leave the boxes free for the texts below, which use the first two.
            if (menu <= 4) DrawText(page, s.font, lang.keys[keys[i] - 1], x1 + 4, y1 + 4, 238, 34);
        }
        if (menu == 5) {
            DrawText(page, s.font, lang.misc[0], 20, 164, 238, 32);
            DrawText(page, s.font, lang.misc[1], 20, 178, 238, 32);
        }
        if (menu == 6) {
            DrawText(page, s.font, lang.name, 20, 164, 238, 32);
            DrawText(page, s.font, lang.misc[1], 20, 178, 238, 32);
        }
    }
    const int n = static_cast<int>(items.size()) - 1;
    int dx = 6;
    for (int k = 1; k <= n; ++k) {
        std::string text = items[k];
        // A leading "^j" and the two characters behind it are left out of the drawn text.
        if (text.rfind("^j", 0) == 0) text = text.substr(std::min<size_t>(4, text.size()));
        int x = 32 * k + 100 - 10 * n, y = 150;
        // Each item climbs 8 pixels per letter, and its slant falls by 2 from item to item: 4, 2,
        // 0, -2. The items spread like a fan, which is why the letters are drawn one at a time.
        dx -= 2;
        int colour = k == 1 ? 219 : 182;
        for (char ch : text) {
            DrawText(page, s.font, std::string(1, ch), x, y, colour, 32);
            x += dx;
            y -= 8;
        }
    }
    // The cursor's clear colour is 180, so its pixels of index 0 do cover the page.
    Blit(page, s.cursor, 250 - 5, 100 - 5, 180);
    return page;
}

Picture FontSheet(const Sheet& s) {
    Picture page(320, 200, 0);
    int x = 4, y = 4;
    for (int c = 32; c < 256; ++c) {
        // The space is let through even when the font does not define it, and leaves its gap at
        // the start of the sheet.
        if (!s.font.defined[c] && c != 32) continue;
        if (x + 10 > 316) {
            x = 4;
            y += 10;
        }
        DrawText(page, s.font, std::string(1, static_cast<char>(c)), x, y, 182, 0);
        x += 10;
    }
    y += 14;
    const std::string sample = "The quick brown fox jumps over the lazy dog.";
    // Accented letters are code page 850 bytes, the form the font is indexed by. The character
    // after each escape must not be a hex digit, or it would be read as part of the escape.
    const std::string sample2 = "R\x84ksm\x94rg\x86s: \x8E\x99\x8F \x84\x94\x86 0123456789 !?\"#$%&/()=+-*<>@";
    const struct {
        int colour, style;
    } looks[] = {{182, 32}, {219, 32}, {201, 32}, {238, 34}, {192, 36}, {220, 36}, {202, 36}, {182, 0}};
    for (const auto& look : looks) {
        DrawText(page, s.font, sample, 4, y, look.colour, look.style);
        y += 9;
        DrawText(page, s.font, sample2, 4, y, look.colour, look.style);
        y += 11;
    }
    return page;
}

Picture PaletteChart(const Palette&) {
    Picture chart(16 * 12, 16 * 12);
    // Square i stands in column i mod 16, row i div 16. It fills 11 of its 12 pixels, and the rest
    // stays index 0 as a dividing line.
    for (int i = 0; i < 256; ++i)
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x) chart.At((i % 16) * 12 + x, (i / 16) * 12 + y) = static_cast<uint8_t>(i);
    return chart;
}

}  // namespace

void WritePreviews(const Archive& archive, const fs::path& folder) {
    fs::create_directories(folder);
    Sheet s;
    Palette wormzPalette{};
    // Decoded first, because the palette this member carries is the base for the game's palette,
    // and its pixels hold the worm tiles. The two calls below follow the order in GamePalette.
    Picture wormz = DecodePcx(FindMember(archive, "wormz.pcx")->data, &wormzPalette);
    s.game = StartUpPalette(wormzPalette);
    ApplyPlayerColours(s.game, 4, 11);

    for (const ArchiveMember& member : archive.members) {
        std::string name = ToLower(member.name);
        // The length test comes first, as size() - 4 would wrap around for a shorter name.
        if (name.size() < 4 || name.substr(name.size() - 4) != ".pcx") continue;
        Palette own{};
        Picture p = DecodePcx(member.data, &own);
        // The help pages bring their own palette; the worm picture is shown in the one it
        // carries, whose shades 25..32 hold the first player's ramp.
        bool ownPalette = name.rfind("help", 0) == 0 || name == "wormz.pcx";
        Save(folder, name.substr(0, name.size() - 4) + ".bmp", p, ownPalette ? own : s.game, ScaleFor(p));
    }

    // Worm tiles as the start-up makes them: shades 25..32 become 150..157 and 159..166.
    for (int u = 0; u < 8; ++u) {
        // Tiles of 5 x 5 lie 6 apart behind a first column, so tile 7 starts at column 43.
        Picture tile = Crop(wormz, 6 * u + 1, 0, 5, 5);
        for (int p = 0; p < 2; ++p) {
            s.tiles[p][u] = tile;
            for (uint8_t& c : s.tiles[p][u].pixels)
                if (c >= 25 && c <= 32) c = static_cast<uint8_t>(c + (p == 0 ? 125 : 134));
        }
    }
    // One row per player with a pixel between tiles: 8 * 7 + 1 columns, and two rows of 5 with
    // three dividing lines make 13. Blitting with -1 keeps pixels of index 0 as part of the tile.
    Picture tileSheet(8 * 7 + 1, 13, 0);
    for (int p = 0; p < 2; ++p)
        for (int u = 0; u < 8; ++u) Blit(tileSheet, s.tiles[p][u], 1 + 7 * u, 1 + 6 * p, -1);
    Save(folder, "wormz-tiles.bmp", tileSheet, s.game, 8);

    for (int k = 0; k < 9; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "stuf%02d.pcx", k);
        s.items[k] = DecodePcx(FindMember(archive, name)->data, nullptr);
    }
    s.ready = DecodePcx(FindMember(archive, "ready.pcx")->data, nullptr);
    s.bar = DecodePcx(FindMember(archive, "zuln.pcx")->data, nullptr);
    s.cursor = DecodePcx(FindMember(archive, "cursor.pcx")->data, nullptr);
    s.lens = FindMember(archive, "lenz.dat")->data;

    // Languages are numbered from 00 without gaps; the first number that is missing ends the list,
    // and later ones are not looked for.
    for (int n = 0;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "zulnlng.%02d", n);
        const ArchiveMember* member = FindMember(archive, name);
        if (!member) break;
        s.languages.push_back(ReadLanguage(member->data, name));
    }
    if (s.languages.empty()) return;
    // The sample sheets and the round screen use the first language's font.
    s.font = FontFromBytes(FindMember(archive, s.languages[0].font)->data);

    Save(folder, "palette.bmp", PaletteChart(s.game), s.game, 2);
    Save(folder, "font.bmp", FontSheet(s), s.game, 3);
    Picture round = RoundScreen(s);
    Save(folder, "screen-round.bmp", round, s.game, 2);
    Save(folder, "screen-lens.bmp", WithLens(s, round, 12, 45), s.game, 2);
    for (size_t n = 0; n < s.languages.size(); ++n) {
        const Language& lang = s.languages[n];
        // A copy, so that each language's menus get the font it names while s keeps the first one.
        Sheet local = s;
        local.font = FontFromBytes(FindMember(archive, lang.font)->data);
        for (size_t m = 0; m < lang.menus.size(); ++m) {
            char name[64];
            std::snprintf(name, sizeof name, "screen-menu%02zu-%zu.bmp", n % 100, m % 100);
            Save(folder, name, MenuScreen(local, lang, static_cast<int>(m)), s.game, 2);
        }
    }
}

}  // namespace zpack
