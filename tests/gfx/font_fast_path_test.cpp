// DrawText takes short cuts for glyph rows that lie wholly inside the clip. This test draws a
// great many texts through it and through a plain pixel-by-pixel rendering of the drawing rules
// kept here, on pages full of noise, and wants every byte of the two pages to agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/font.h"

namespace zulan {
namespace {

// One pixel at a time, every write tested against the clip, in the game's order.
void ReferenceDrawText(const ClipRect& clip, const InstalledFont& font, uint8_t* page, std::string_view text, int x,
                       int y, uint8_t colour, uint8_t style) {
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    const bool opaque = (style & 1) != 0;
    const bool bold = (style & 2) != 0;
    const bool italic = (style & 4) != 0;
    const bool underline = (style & 8) != 0;
    const bool shaded = (style & 32) != 0;
    const int height = font.height;
    if (height == 0) return;
    auto plot = [&](int px, int py, uint8_t value) {
        if (px >= clip.xMin && px <= clip.xMax && py >= clip.yMin && py <= clip.yMax) page[py * 320 + px] = value;
    };

    int pen = x;
    if (x == -32768) {
        int sum = 0;
        for (char c : text) sum += font.widths[static_cast<uint8_t>(c)] + (bold ? 1 : 0);
        const int room = (clip.xMax - clip.xMin + 1) - 2 - sum;
        pen = static_cast<int16_t>(clip.xMin + (room & 0xFFFF) / 2);
    }
    if (italic) pen += height / 4;

    for (char ch : text) {
        const uint8_t c = static_cast<uint8_t>(ch);
        int start = pen;
        for (int r = 0; r < height; ++r) {
            const int py = y + r;
            if (py > clip.yMax) break;
            const uint8_t rowColour = static_cast<uint8_t>(shaded ? colour + 8 - height + r : colour);
            if (py >= clip.yMin) {
                const uint8_t bits = font.glyphs[8 * c + r];
                for (int k = 0; k < 8; ++k) {
                    if ((bits >> (7 - k)) & 1) {
                        plot(start + k, py, rowColour);
                        if (bold) plot(start + k + 1, py, rowColour);
                    } else if (opaque) {
                        plot(start + k, py, 0);
                    }
                }
            }
            if (italic && (height - r) % 4 == 0) start -= 1;
        }
        if (underline) {
            const uint8_t lineColour = static_cast<uint8_t>(shaded ? colour + 8 - height + (height - 1) : colour);
            for (int k = 0; k < font.widths[c] + 2; ++k) plot(pen + k, y + height, lineColour);
        }
        pen += font.widths[c] + (bold ? 1 : 0) + (italic ? 2 : 0);
    }
}

struct Fixture {
    std::unique_ptr<ScreenPage> fast = std::make_unique<ScreenPage>();
    std::unique_ptr<ScreenPage> slow = std::make_unique<ScreenPage>();
};

InstalledFont RandomFont(std::mt19937& rng, int height) {
    InstalledFont font;
    for (auto& g : font.glyphs) g = static_cast<uint8_t>(rng());
    // A few glyphs fully set, empty and single-column, so the edges of every row byte come up.
    for (int r = 0; r < 8; ++r) {
        font.glyphs[8 * 'F' + r] = 0xFF;
        font.glyphs[8 * 'E' + r] = 0x00;
        font.glyphs[8 * 'L' + r] = 0x80;
        font.glyphs[8 * 'R' + r] = 0x01;
        font.glyphs[8 * 'S' + r] = 0x55;
    }
    for (auto& w : font.widths) w = static_cast<uint8_t>(rng() % 13);
    font.widths[200] = 255;
    font.height = static_cast<uint8_t>(height);
    return font;
}

std::string RandomText(std::mt19937& rng) {
    std::string text(rng() % 14, '\0');
    for (char& c : text) {
        // Mostly printable, now and then any byte, a 0 now and then to end the text early.
        const unsigned pick = static_cast<unsigned>(rng() % 40);
        c = static_cast<char>(pick == 0 ? 0 : pick < 8 ? rng() % 256 : 32 + rng() % 95);
    }
    return text;
}

std::string Describe(const ClipRect& clip, const InstalledFont& font, const std::string& text, int x, int y,
                     uint8_t colour, uint8_t style) {
    std::ostringstream out;
    out << "clip (" << clip.xMin << "," << clip.yMin << ")-(" << clip.xMax << "," << clip.yMax << ") height "
        << int(font.height) << " at (" << x << "," << y << ") colour " << int(colour) << " style " << int(style)
        << " text bytes";
    for (unsigned char c : text) out << ' ' << int(c);
    return out.str();
}

// Draws through both and stops the test at the first page byte that differs.
void Compare(Fixture& f, const ClipRect& clip, const InstalledFont& font, const std::string& text, int x, int y,
             uint8_t colour, uint8_t style) {
    DrawText(clip, font, f.fast->data(), text, static_cast<int16_t>(x), static_cast<int16_t>(y), colour, style);
    ReferenceDrawText(clip, font, f.slow->data(), text, x, y, colour, style);
    if (std::memcmp(f.fast->data(), f.slow->data(), PageBytes) == 0) return;
    for (int i = 0; i < PageBytes; ++i) {
        if ((*f.fast)[i] != (*f.slow)[i]) {
            FAIL() << Describe(clip, font, text, x, y, colour, style) << ": pixel (" << i % 320 << "," << i / 320
                   << ") is " << int((*f.fast)[i]) << ", the rules give " << int((*f.slow)[i]);
        }
    }
}

void FillNoise(Fixture& f, std::mt19937& rng) {
    for (auto& b : *f.fast) b = static_cast<uint8_t>(rng());
    *f.slow = *f.fast;
}

const std::vector<ClipRect> Clips() {
    return {
        {0, 319, 0, 199},    // the whole screen
        {10, 309, 5, 189},   // the play field's kind of inset
        {37, 41, 50, 53},    // narrower than one glyph
        {100, 180, 0, 7},    // one text line at the top
        {0, 60, 192, 199},   // the bottom-left corner
        {300, 319, 90, 130}, // the right-hand edge
        {150, 150, 100, 100}, // a single pixel
        {200, 199, 10, 20},  // empty
    };
}

const uint8_t GameStyles[] = {0, 1, 2, 4, 8, 32, 33, 34, 36, 40};
// And the mixtures no screen uses, opaque with bold above all, where write order shows.
const uint8_t MoreStyles[] = {3, 6, 7, 11, 15, 39, 47};

// Every character in every style the game uses and a few more, on every clip, at places inside, across and
// outside the clip edges.
TEST(DrawTextFastPathTest, EveryCharacterInTheGamesStylesMatchesTheRules) {
    std::mt19937 rng(1234);
    Fixture f;
    FillNoise(f, rng);
    for (int height : {8, 7, 5, 1}) {
        const InstalledFont font = RandomFont(rng, height);
        for (const ClipRect& clip : Clips()) {
            const int xs[] = {clip.xMin - 9, clip.xMin - 3, clip.xMin, clip.xMin + 1, (clip.xMin + clip.xMax) / 2,
                              clip.xMax - 8, clip.xMax - 7, clip.xMax - 2, clip.xMax + 1};
            const int ys[] = {clip.yMin - height, clip.yMin - 2, clip.yMin, (clip.yMin + clip.yMax) / 2,
                              clip.yMax - height, clip.yMax - 2, clip.yMax + 1};
            std::vector<uint8_t> styles(std::begin(GameStyles), std::end(GameStyles));
            styles.insert(styles.end(), std::begin(MoreStyles), std::end(MoreStyles));
            for (uint8_t style : styles) {
                for (int c = 0; c < 256; c += 3) {
                    // Three characters so that neighbours overlap and the pen moves on.
                    std::string text = {static_cast<char>(c), static_cast<char>((c + 1) % 256),
                                        static_cast<char>((c + 2) % 256)};
                    const int x = xs[(c / 3) % std::size(xs)];
                    const int y = ys[(c / 3 + style) % std::size(ys)];
                    Compare(f, clip, font, text, x, y, static_cast<uint8_t>(c * 7), style);
                    if (::testing::Test::HasFatalFailure()) return;
                }
            }
        }
    }
}

// Random texts, positions, colours (the shaded ramp wrapping past 255 too), style bits in
// any combination including the unused ones, and centring.
TEST(DrawTextFastPathTest, RandomTextsStylesAndPlacesMatchTheRules) {
    std::mt19937 rng(98765);
    Fixture f;
    for (int round = 0; round < 24; ++round) {
        FillNoise(f, rng);
        const InstalledFont font = RandomFont(rng, 1 + round % 8);
        for (int draw = 0; draw < 400; ++draw) {
            ClipRect clip;
            if (rng() % 3 != 0) {
                const int x1 = static_cast<int>(rng() % 320), x2 = static_cast<int>(rng() % 320);
                const int y1 = static_cast<int>(rng() % 200), y2 = static_cast<int>(rng() % 200);
                SetClip(clip, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                        static_cast<int16_t>(y2));
            }
            const uint8_t style = static_cast<uint8_t>(rng() % 4 == 0 ? rng() % 256 : GameStyles[rng() % 10]);
            const std::string text = RandomText(rng);
            // Centring now and then; otherwise anywhere from well left of the screen to past its right edge.
            const int x = rng() % 6 == 0 ? CentreText : static_cast<int>(rng() % 400) - 60;
            const int y = static_cast<int>(rng() % 220) - 10;
            Compare(f, clip, font, text, x, y, static_cast<uint8_t>(rng()), style);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// Whole lines of text as the screens draw them: centred, long, and across the clip edges.
TEST(DrawTextFastPathTest, LongAndCentredLinesMatchTheRules) {
    std::mt19937 rng(555);
    Fixture f;
    FillNoise(f, rng);
    const InstalledFont font = RandomFont(rng, 8);
    std::string all;
    for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
    for (const ClipRect& clip : Clips()) {
        for (uint8_t style : GameStyles) {
            for (size_t from = 0; from < all.size(); from += 17) {
                const std::string text = all.substr(from, 1 + (from * 7) % 40);
                const int y = clip.yMin - 3 + static_cast<int>(from % 11);
                Compare(f, clip, font, text, CentreText, y, 100, style);
                if (::testing::Test::HasFatalFailure()) return;
                Compare(f, clip, font, text, clip.xMin - 5 + static_cast<int>(from % 9), y, 40, style);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

}  // namespace
}  // namespace zulan
