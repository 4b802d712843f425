/*
 * Runs a page script from top to bottom, each line changing the picture or the palette at once, so
 * later lines paint over earlier ones. The picture holds palette indices throughout; a palette
 * line therefore recolours what is already drawn. Text goes through a scratch picture, and once a
 * contrast line has been met each text also records the indices it is drawn in and those around
 * it. These records are compared only after the last line, when the palette can no longer change.
 */
#include "page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "art.h"

namespace zpack {

namespace {

// One line of the script, split into words, with readers that turn a word into a value or fail
// with the file and line. Word 0 is the command, so arguments count from 1. The colours are held
// by reference and have to outlive the object.
struct Script {
    fs::path file;
    int line = 0;
    const PaletteSource& colours;
    std::vector<std::string> words;

    int Number(size_t i) const {
        if (i >= words.size()) FailAt(file, line, "too few arguments");
        return ParseNumber(words[i], file, line);
    }
    int Colour(size_t i) const {
        if (i >= words.size()) FailAt(file, line, "too few arguments");
        int index = ColourIndex(words[i], colours);
        if (index < 0) FailAt(file, line, "unknown colour \"" + words[i] + "\"");
        return index;
    }
    // Reads three words starting at i. The range is tested before the values are narrowed to
    // bytes, so 256 is refused instead of wrapping to 0.
    Rgb Components(size_t i) const {
        int c[3];
        for (int k = 0; k < 3; ++k) {
            c[k] = Number(i + k);
            if (c[k] < 0 || c[k] > 63) FailAt(file, line, "colour components are 0..63");
        }
        return {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])};
    }
};

// A text of the page and the colours it has to stand out from, checked once the palette is
// final.
struct TextCheck {
    int line = 0;
    // Palette indices, not colours, so a palette line further down the script still counts in the
    // check.
    std::set<int> drawn, behind;
};

// Drops pixels outside the picture, which lets rectangles, pictures and texts hang over the edge.
void Put(Picture& p, int x, int y, int c) {
    if (p.Inside(x, y)) p.At(x, y) = static_cast<uint8_t>(c);
}

// Draws the shadow first and the text over it, and fills `check` from the text alone.
void DrawScriptText(Page& page, const Script& s, const Font& font, TextCheck& check) {
    if (s.words.size() < 5) FailAt(s.file, s.line, "expected: text X Y COLOUR STYLE... \"text\"");
    const std::string text = Utf8ToCp850(s.words.back(), s.file, s.line);
    // The whole text is tested before a pixel is drawn. The cast matters for code page 850: where
    // char is signed, a byte above 127 would be a negative index.
    for (char ch : text)
        if (!font.defined[static_cast<uint8_t>(ch)])
            FailAt(s.file, s.line, "the font has no glyph for \"" + Cp850ToUtf8(std::string(1, ch)) + "\"");
    int colour = s.Colour(3);
    // -1 stands for no shadow, since 0 is a palette index a shadow may have.
    int style = 0, scale = 1, shadow = -1;
    // Stops before the last word, which is the text itself, so a text reading "bold" is not taken
    // for a style.
    for (size_t i = 4; i + 1 < s.words.size(); ++i) {
        const std::string& w = s.words[i];
        if (w == "shaded") style |= Style::Shaded;
        else if (w == "bold") style |= Style::Bold;
        else if (w == "italic") style |= Style::Italic;
        else if (w == "underline") style |= Style::Underline;
        else if (w == "opaque") style |= Style::Opaque;
        else if (w == "plain") {
        } else if (w.rfind("scale=", 0) == 0) scale = ParseNumber(w.substr(6), s.file, s.line);
        else if (w.rfind("shadow=", 0) == 0) {
            shadow = ColourIndex(w.substr(7), s.colours);
            if (shadow < 0) FailAt(s.file, s.line, "unknown colour \"" + w.substr(7) + "\"");
        } else FailAt(s.file, s.line, "unknown text style \"" + w + "\"");
    }
    if (scale < 1 || scale > 8) FailAt(s.file, s.line, "a text scale is 1..8");
    // Drawn at its own size into a scratch picture with a spare colour for "nothing", then
    // enlarged onto the page.
    const int width = TextWidth(font, text, style) + 4;
    const int height = font.height + 2;
    // `into` gathers the colours the text is drawn in and, from two pixels around each of its
    // pixels, the colours of what lies behind it (the shadow included).
    auto drawAt = [&](int x0, int y0, int c, int st, TextCheck* into) {
        Picture scratch(width, height, 0);
        // Drawn in colour 1 whatever the text's colour, so a pixel other than 0 marks a letter.
        // The scratch picture alone could not tell, as the text may be drawn in colour 0.
        Picture mask(width, height, 0);
        DrawText(scratch, font, text, 0, 0, c, st);
        DrawText(mask, font, text, 0, 0, 1, st & ~Style::Shaded);
        // An opaque text counts as set all over the scratch rectangle, so its background is copied
        // to the page and checked as well.
        auto set = [&](int x, int y) { return mask.At(x, y) != 0 || (st & Style::Opaque); };
        if (into) {
            // Has to run before the copying below, because it reads from the page what the text is
            // about to cover or stand beside.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    if (!set(x, y)) continue;
                    into->drawn.insert(scratch.At(x, y));
                    const int px = x0 + x * scale, py = y0 + y * scale;
                    // Covers the enlarged pixel and two page pixels on every side: 5 x 5 at scale
                    // 1, 7 x 7 at scale 3.
                    for (int by = py - 2; by < py + scale + 2; ++by)
                        for (int bx = px - 2; bx < px + scale + 2; ++bx) {
                            // Turns a page position back into a scratch position. Division rounds
                            // towards zero, so at scale 2 the pixel just left of x0 would give -1
                            // / 2 = 0, a column of the text; taking 1 off makes it -1 and keeps it
                            // outside.
                            const int gx = (bx - x0) / scale - (bx < x0), gy = (by - y0) / scale - (by < y0);
                            const bool own = gx >= 0 && gy >= 0 && gx < width && gy < height && set(gx, gy);
                            // Pixels the text itself will paint are left out, while the gaps
                            // inside and between letters count as background.
                            if (!own && page.picture.Inside(bx, by)) into->behind.insert(page.picture.At(bx, by));
                        }
                }
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (!set(x, y)) continue;
                // Each scratch pixel becomes a square of scale x scale page pixels.
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        Put(page.picture, x0 + x * scale + dx, y0 + y * scale + dy, scratch.At(x, y));
            }
    };
    int x = 0;
    // The enlarged width is what gets centred: 50 pixels at scale 2 on a page 320 wide start at
    // (320 - 100) / 2 = 110. A text wider than the page gets a negative start and loses both ends.
    if (s.words[1] == "centre") x = (page.picture.width - TextWidth(font, text, style) * scale) / 2;
    else x = s.Number(1);
    int y = s.Number(2);
    // Offset by one enlarged pixel. Shaded is removed to keep the shadow in one colour, and opaque
    // because it would paint a solid block. With no record passed, the shadow's colour is not held
    // to the contrast itself, but being on the page already it counts as background for the text.
    if (shadow >= 0) drawAt(x + scale, y + scale, shadow, style & ~(Style::Shaded | Style::Opaque), nullptr);
    check.line = s.line;
    drawAt(x, y, colour, style, &check);
}

}  // namespace

namespace {

double Luminance(Rgb c) {
    // As the window shows a 6-bit component: the two high bits repeated below it.
    auto channel = [](uint8_t v) {
        // Stretches 0..63 to the full 0..255: 63 gives 252 | 3 = 255, and 32 gives 128 | 2 = 130,
        // about 0.51.
        const double s = ((v << 2) | (v >> 4)) / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

}  // namespace

// The lighter colour goes on top, so the order of the arguments does not matter and the result is
// at least 1. Black against white gives 1.05 / 0.05 = 21.
double ContrastRatio(Rgb a, Rgb b) {
    double la = Luminance(a), lb = Luminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

namespace {

// Text for the contrast message, such as "5 (63, 0, 0)", with the components in the palette's own
// 0..63.
std::string Shown(int index, Rgb c) {
    return std::to_string(index) + " (" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " +
           std::to_string(c.b) + ")";
}

}  // namespace

Page ComposePage(const fs::path& file, const PaletteSource& colours, const Font& font) {
    Page page;
    double contrast = 0.0;
    std::vector<TextCheck> texts;
    // The game's palette is in place from the start, so a script need not ask for it.
    page.palette = GamePalette(colours);
    std::set<int> changed;
    const fs::path base = file.parent_path();
    for (const SourceLine& line : SplitLines(ReadFileText(file))) {
        if (IsCommentOrBlank(line.text)) continue;
        Script s{file, line.number, colours, Words(line.text)};
        const std::string& op = s.words[0];
        // A width of 0 means no size line has run yet. This holds for palette lines too, not just
        // for drawing.
        if (op != "size" && page.picture.width == 0) FailAt(file, line.number, "\"size\" must come first");
        Picture& p = page.picture;
        if (op == "size") {
            int w = s.Number(1), h = s.Number(2);
            if (w < 1 || h < 1 || w > 320 || h > 200) FailAt(file, line.number, "a page is at most 320 x 200");
            // Replaces the page's picture through the reference, so a second size line starts
            // again from an empty one in colour 0.
            p = Picture(w, h, 0);
        } else if (op == "palette") {
            if (s.words.size() != 2 || s.words[1] != "game") FailAt(file, line.number, "expected: palette game");
            page.palette = GamePalette(colours);
        } else if (op == "colour") {
            int i = s.Number(1);
            if (i < 0 || i > 255) FailAt(file, line.number, "entries are 0..255");
            page.palette[i] = s.Components(2);
            changed.insert(i);
        } else if (op == "ramp") {
            int i = s.Number(1), j = s.Number(2);
            // Together the three tests keep both ends within 0..255.
            if (i < 0 || j > 255 || j < i) FailAt(file, line.number, "expected: ramp FIRST LAST r g b r g b");
            Rgb a = s.Components(3), b = s.Components(6);
            for (int k = i; k <= j; ++k) {
                // A ramp of one entry takes the first colour, which also avoids 0 / 0. From 0 to
                // 63 over entries 10..14, entry 11 has t = 0.25 and gets 15.75, rounded to 16.
                double t = j == i ? 0.0 : double(k - i) / (j - i);
                auto mix = [&](uint8_t u, uint8_t v) { return uint8_t(std::lround(u + (v - u) * t)); };
                page.palette[k] = {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
                changed.insert(k);
            }
        } else if (op == "fill") {
            std::fill(p.pixels.begin(), p.pixels.end(), static_cast<uint8_t>(s.Colour(1)));
        } else if (op == "rect" || op == "box") {
            // Both corners are included, so 10 to 12 is three columns; if the second corner lies
            // before the first, nothing is drawn.
            int x1 = s.Number(1), y1 = s.Number(2), x2 = s.Number(3), y2 = s.Number(4), c = s.Colour(5);
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x)
                    if (op == "rect" || y == y1 || y == y2 || x == x1 || x == x2) Put(p, x, y, c);
        } else if (op == "vgradient") {
            int x1 = s.Number(1), y1 = s.Number(2), x2 = s.Number(3), y2 = s.Number(4);
            int c1 = s.Colour(5), c2 = s.Colour(6);
            for (int y = y1; y <= y2; ++y) {
                double t = y2 == y1 ? 0.0 : double(y - y1) / (y2 - y1);
                // Blends palette indices, not colours, so the entries between the two should form
                // a ramp themselves. From 32 to 40 over rows 0..16, row 4 gets 34.
                int c = static_cast<int>(std::lround(c1 + (c2 - c1) * t));
                for (int x = x1; x <= x2; ++x) Put(p, x, y, c);
            }
        } else if (op == "picture") {
            if (s.words.size() != 5) FailAt(file, line.number, "expected: picture X Y SCALE file.art:name");
            int x0 = s.Number(1), y0 = s.Number(2), scale = s.Number(3);
            Picture art = ArtPicture(base, s.words[4], colours);
            for (int y = 0; y < art.height; ++y)
                for (int x = 0; x < art.width; ++x) {
                    int c = art.At(x, y);
                    if (c == 0) continue;
                    // Art is drawn for the game's colours, and a redefined entry would show it in
                    // a wrong one. Colour 0 has been skipped by now, so a page may change entry 0
                    // and still use pictures.
                    if (changed.count(c))
                        FailAt(file, line.number, "the picture uses entry " + std::to_string(c) + ", which this page changes");
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) Put(p, x0 + x * scale + dx, y0 + y * scale + dy, c);
                }
        } else if (op == "contrast") {
            if (s.words.size() != 2) FailAt(file, line.number, "expected: contrast RATIO");
            // A word such as "high" reads as 0 and is refused by the range test.
            contrast = std::strtod(s.words[1].c_str(), nullptr);
            if (contrast < 1.0 || contrast > 21.0) FailAt(file, line.number, "a contrast ratio is 1..21");
        } else if (op == "text") {
            TextCheck check;
            DrawScriptText(page, s, font, check);
            // Still 0 before the first contrast line, so texts above it are drawn but not checked.
            if (contrast > 0.0) texts.push_back(std::move(check));
        } else {
            FailAt(file, line.number, "unknown command \"" + op + "\"");
        }
    }
    // Reached without a size only if the script holds nothing but blanks and comments, so there is
    // no line to name.
    if (page.picture.width == 0) Fail(file.string() + ": empty page");
    // Where lines of text touch, a letter stands beside another text, not on its background.
    std::set<int> textColours;
    for (const TextCheck& t : texts) textColours.insert(t.drawn.begin(), t.drawn.end());
    for (const TextCheck& t : texts)
        for (int a : t.drawn)
            for (int b : t.behind) {
                // The set covers all checked texts, so an index that one of them is drawn in is
                // passed over as background for every text.
                if (textColours.count(b)) continue;
                const double ratio = ContrastRatio(page.palette[a], page.palette[b]);
                if (ratio < contrast) {
                    char figure[32];
                    std::snprintf(figure, sizeof figure, "%.2f", ratio);
                    // The first pair that falls short ends the run. Both figures are shortened for
                    // the message only: to_string writes 4.5 as "4.500000", cut to "4.50", while
                    // the comparison used the full values.
                    FailAt(file, t.line, "the text's colour " + Shown(a, page.palette[a]) + " on " +
                                             Shown(b, page.palette[b]) + " has a contrast of " + figure +
                                             ":1, less than " + std::to_string(contrast).substr(0, 4) + ":1");
                }
            }
    return page;
}

}  // namespace zpack
