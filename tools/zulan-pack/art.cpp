/*
 * Parses pixel art text into pictures whose pixels are palette indices. ReadArt goes through the
 * lines with a small state machine: `block` says which kind of block is open, rows collect in
 * `rows`, and finishPicture turns them into a Picture at a blank line or at the end of the text.
 * The legend lives for the whole file and must define a character before a row uses it. ArtPicture
 * parses the complete file for a single reference, so a mistake in any picture of that file fails
 * the request.
 */
#include "art.h"

namespace zpack {

ArtBook ReadArt(const fs::path& file, const PaletteSource& colours) {
    ArtBook book;
    std::map<char, uint8_t> legend;
    enum class Block { None, Legend, Picture } block = Block::None;
    std::string name;
    std::vector<std::string> rows;
    int pictureLine = 0;
    // Does nothing unless a picture is open, so repeated blank lines and the call after the loop
    // do no harm. It leaves `block` alone; the blank-line branch resets it.
    auto finishPicture = [&]() {
        if (block != Block::Picture) return;
        if (rows.empty()) FailAt(file, pictureLine, "picture " + name + " has no rows");
        // The first row gives the width, since every later row was compared with it. Each
        // character was also looked up when its row was read, and the legend cannot change while a
        // picture is open, so `legend.at` finds them all.
        Picture picture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) picture.At(x, y) = legend.at(rows[y][x]);
        book[name] = std::move(picture);
        rows.clear();
    };
    for (const SourceLine& line : SplitLines(ReadFileText(file))) {
        std::string text = Trim(line.text);
        // This test comes before the block is considered, so a pixel row cannot begin with ";"
        // either.
        if (!text.empty() && text[0] == ';') continue;
        if (text.empty()) {
            finishPicture();
            block = Block::None;
            continue;
        }
        std::vector<std::string> words = Words(text);
        // Keywords count only outside a picture, where a row such as "legend" is plain pixels. A
        // picture therefore needs a blank line after it, while a picture may follow a legend
        // directly.
        if (block != Block::Picture && words[0] == "legend") {
            block = Block::Legend;
            continue;
        }
        if (block != Block::Picture && words[0] == "picture") {
            if (words.size() != 2) FailAt(file, line.number, "expected: picture NAME");
            name = words[1];
            // The book holds finished pictures only, which is enough here: the previous one had to
            // be closed before this line could be taken as a keyword.
            if (book.count(name)) FailAt(file, line.number, "picture " + name + " is drawn twice");
            block = Block::Picture;
            pictureLine = line.number;
            continue;
        }
        if (block == Block::Legend) {
            if (words.size() != 2 || words[0].size() != 1)
                FailAt(file, line.number, "a legend line is a character and a colour");
            int index = ColourIndex(words[1], colours);
            if (index < 0) FailAt(file, line.number, "unknown colour \"" + words[1] + "\"");
            legend[words[0][0]] = static_cast<uint8_t>(index);
        } else if (block == Block::Picture) {
            if (!rows.empty() && text.size() != rows[0].size())
                FailAt(file, line.number, "the rows of picture " + name + " differ in length");
            for (char c : text)
                if (!legend.count(c)) FailAt(file, line.number, std::string("\"") + c + "\" is not in the legend");
            rows.push_back(text);
        } else {
            FailAt(file, line.number, "expected \"legend\" or \"picture NAME\"");
        }
    }
    finishPicture();
    return book;
}

Picture ArtPicture(const fs::path& base, const std::string& reference, const PaletteSource& colours) {
    // Splits at the last colon, so earlier ones stay in the path: "pictures/items.art:food" gives
    // the file "pictures/items.art" and the name "food".
    size_t colon = reference.rfind(':');
    if (colon == std::string::npos) Fail("a picture is named as file.art:name, not \"" + reference + "\"");
    fs::path file = base / reference.substr(0, colon);
    std::string name = reference.substr(colon + 1);
    ArtBook book = ReadArt(file, colours);
    auto found = book.find(name);
    if (found == book.end()) Fail(file.string() + " has no picture " + name);
    return found->second;
}

}  // namespace zpack
