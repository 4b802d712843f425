/*
 * Turns a text description of glyphs into a Font, converts a Font to and from its flat bytes, and
 * measures and draws text with it. Reading, drawing and the byte form share one layout: row r of
 * character c is byte c * 8 + r, with the leftmost pixel in the top bit. Source errors throw
 * through Fail or FailAt, so a Font is returned only once its whole source has been read. Drawing
 * goes straight into the caller's picture, a pixel at a time.
 */
#include "font.h"

namespace zpack {

namespace {

struct CharToken {
    int code;
    int width;  // -1: from the cell
};

CharToken ParseCharToken(const std::string& word, const fs::path& file, int line) {
    std::string name = word;
    int width = -1;
    // The last "=" splits off the width, and one at position 0 is no separator: "=" names the
    // equals sign itself, and "==6" names it with width 6.
    size_t eq = word.rfind('=');
    if (eq != std::string::npos && eq > 0) {
        name = word.substr(0, eq);
        width = ParseNumber(word.substr(eq + 1), file, line);
        if (width < 0 || width > 255) FailAt(file, line, "a width is 0..255");
    }
    if (name == "space") return {32, width};
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        int code = ParseNumber(name, file, line);
        if (code < 1 || code > 255) FailAt(file, line, "character codes are 1..255");
        return {code, width};
    }
    std::string cp = Utf8ToCp850(name, file, line);
    if (cp.size() != 1) FailAt(file, line, "\"" + name + "\" is not one character");
    // Going through uint8_t keeps codes above 127 positive where char is signed; the code later
    // indexes the glyph tables.
    return {static_cast<uint8_t>(cp[0]), width};
}

std::vector<std::string> SplitCells(const std::string& row) {
    // Starting with one empty cell makes n bars give n + 1 cells, so "##.|.#." yields two, and a
    // trailing bar yields an empty last cell that still counts.
    std::vector<std::string> cells(1);
    for (char c : row) {
        if (c == '|') cells.emplace_back();
        else cells.back() += c;
    }
    return cells;
}

}  // namespace

Font ReadFontSource(const fs::path& file) {
    Font font;
    std::vector<SourceLine> lines = SplitLines(ReadFileText(file));
    size_t i = 0;
    // Skips comments and blanks between pixel rows as well as between blocks. The returned pointer
    // stays valid because lines is not changed after this.
    auto nextLine = [&]() -> const SourceLine* {
        while (i < lines.size() && IsCommentOrBlank(lines[i].text)) ++i;
        return i < lines.size() ? &lines[i++] : nullptr;
    };
    while (const SourceLine* line = nextLine()) {
        std::vector<std::string> words = Words(line->text);
        if (words[0] == "height") {
            if (words.size() != 2) FailAt(file, line->number, "expected: height N");
            font.height = ParseNumber(words[1], file, line->number);
            // A glyph has 8 bytes of storage, so more rows would run into the next character.
            // Height 0 stands for "not given yet".
            if (font.height < 1 || font.height > 8) FailAt(file, line->number, "the height is 1..8");
            continue;
        }
        if (words[0] != "chars") FailAt(file, line->number, "expected \"height\" or \"chars\"");
        if (font.height == 0) FailAt(file, line->number, "the height must come first");
        std::vector<CharToken> chars;
        for (size_t w = 1; w < words.size(); ++w) chars.push_back(ParseCharToken(words[w], file, line->number));
        if (chars.empty()) FailAt(file, line->number, "no characters named");
        // -1 means that no row has been seen; the first row sets the width of its glyph and later
        // rows must match it.
        std::vector<int> cellWidths(chars.size(), -1);
        for (int row = 0; row < font.height; ++row) {
            const SourceLine* pixels = nextLine();
            if (!pixels) FailAt(file, line->number, "the block ends before its last row");
            std::vector<std::string> cells = SplitCells(Trim(pixels->text));
            if (cells.size() != chars.size())
                FailAt(file, pixels->number, "expected " + std::to_string(chars.size()) + " glyph cells");
            for (size_t g = 0; g < chars.size(); ++g) {
                const std::string& cell = cells[g];
                if (cell.size() > 8) FailAt(file, pixels->number, "a glyph is at most 8 pixels wide");
                if (cellWidths[g] >= 0 && static_cast<int>(cell.size()) != cellWidths[g])
                    FailAt(file, pixels->number, "the rows of a glyph differ in width");
                cellWidths[g] = static_cast<int>(cell.size());
                uint8_t bits = 0;
                for (size_t k = 0; k < cell.size(); ++k) {
                    // Column 0 goes to bit 7, so "#.#" becomes 0x80 + 0x20 = 0xA0. Columns past
                    // the cell's end stay clear.
                    if (cell[k] == '#') bits |= static_cast<uint8_t>(0x80 >> k);
                    else if (cell[k] != '.') FailAt(file, pixels->number, "pixels are \"#\" or \".\"");
                }
                font.glyphs[chars[g].code * 8 + row] = bits;
            }
        }
        for (size_t g = 0; g < chars.size(); ++g) {
            int code = chars[g].code;
            // Catches a repeat from an earlier block and also the same character named twice on
            // one line. The pixels are already overwritten by then, which does not matter because
            // the throw discards the font.
            if (font.defined[code]) FailAt(file, line->number, "a character is defined twice");
            font.defined[code] = true;
            // A cell 5 pixels wide advances by 6. An explicit width is taken as it is, even 0,
            // which is why the test is against -1 and not for truth.
            font.widths[code] = static_cast<uint8_t>(chars[g].width >= 0 ? chars[g].width : cellWidths[g] + 1);
        }
    }
    if (font.height == 0) Fail(file.string() + ": no glyphs");
    return font;
}

// 2,048 glyph bytes, 256 widths and the height last make 2,305; FontFromBytes relies on these
// offsets.
Bytes FontBytes(const Font& font) {
    Bytes out(font.glyphs.begin(), font.glyphs.end());
    out.insert(out.end(), font.widths.begin(), font.widths.end());
    out.push_back(static_cast<uint8_t>(font.height));
    return out;
}

Font FontFromBytes(const Bytes& bytes) {
    if (bytes.size() < 2048) Fail("a font file holds at least its 2,048 glyph bytes");
    Font font;
    std::copy(bytes.begin(), bytes.begin() + 2048, font.glyphs.begin());
    if (bytes.size() >= FontFileBytes) {
        std::copy(bytes.begin() + 2048, bytes.begin() + 2304, font.widths.begin());
        font.height = bytes[2304];
    } else {
        // Input too short for the full layout is taken as glyphs alone, 8 by 8; any bytes after
        // the glyphs are ignored.
        font.widths.fill(8);
        font.height = 8;
    }
    // The bytes hold no record of which characters were defined, so it is inferred from set
    // pixels. A blank glyph such as a space therefore comes back as undefined.
    for (int c = 0; c < 256; ++c)
        for (int r = 0; r < 8; ++r) font.defined[c] = font.defined[c] || font.glyphs[c * 8 + r] != 0;
    return font;
}

int TextWidth(const Font& font, std::string_view text, int style) {
    int width = 0;
    for (char ch : text) {
        if (ch == 0) break;
        width += font.widths[static_cast<uint8_t>(ch)] + ((style & Style::Bold) ? 1 : 0);
    }
    // The slant is counted once for the whole text: 2 pixels for a height of 8.
    if (!text.empty() && (style & Style::Italic)) width += font.height / 4;
    return width;
}

void DrawText(Picture& picture, const Font& font, std::string_view text, int x, int y, int colour, int style) {
    const int h = font.height;
    if (x == CentreText) {
        int sum = 0;
        for (char ch : text) sum += font.widths[static_cast<uint8_t>(ch)] + ((style & Style::Bold) ? 1 : 0);
        // With a picture 320 wide and a text of 100, x becomes (320 - 2 - 100) / 2 = 109.
        x = (picture.width - 2 - sum) / 2;
    }
    int pen = x + ((style & Style::Italic) ? h / 4 : 0);
    auto put = [&](int px, int py, int c) {
        if (picture.Inside(px, py)) picture.At(px, py) = static_cast<uint8_t>(c);
    };
    for (char ch : text) {
        if (ch == 0) break;
        auto c = static_cast<uint8_t>(ch);
        int start = pen;
        int rowColour = colour;
        for (int r = 0; r < h; ++r) {
            // Shading climbs one colour per row and ends at colour + 7 whatever the height: 8 rows
            // start at colour, 6 rows at colour + 2.
            rowColour = (style & Style::Shaded) ? colour + 8 - h + r : colour;
            uint8_t bits = font.glyphs[c * 8 + r];
            for (int k = 0; k < 8; ++k) {
                if (bits & (0x80 >> k)) {
                    put(start + k, y + r, rowColour);
                    if (style & Style::Bold) put(start + k + 1, y + r, rowColour);
                } else if (style & Style::Opaque) {
                    // Clears across all 8 columns, even beyond a narrow glyph's advance; the next
                    // glyph is drawn over that part.
                    put(start + k, y + r, 0);
                }
            }
            // Italic starts h / 4 to the right and slides back. With 8 rows, row 0 is shifted by
            // 2, rows 1 to 4 by 1 and rows 5 to 7 by 0.
            if ((style & Style::Italic) && (h - r) % 4 == 0) --start;
        }
        // The line lies just below the glyph rows and takes the last row's colour, which is why
        // rowColour outlives the loop.
        if (style & Style::Underline)
            for (int k = 0; k < font.widths[c] + 2; ++k) put(pen + k, y + h, rowColour);
        pen += font.widths[c] + ((style & Style::Bold) ? 1 : 0) + ((style & Style::Italic) ? 2 : 0);
    }
}

}  // namespace zpack
