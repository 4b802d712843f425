/*
 * Keeps a grid of cells and a cursor, and gathers printed text in pending_ until the line ends,
 * the cursor is set or the screen is cleared. Wrapping at the right edge does not flush, so 100
 * characters printed from column 0 fill two rows but are echoed as one line.
 */
#include "platform/text_screen.h"

namespace zulan {

void TextScreen::Clear() {
    FlushEcho();
    for (auto& row : cells_) row.fill(TextCell{' ', attribute_});
    row_ = column_ = 0;
    ++version_;
}

void TextScreen::SetCursor(int row, int column) {
    FlushEcho();
    row_ = row < 1 ? 0 : (row > Rows ? Rows - 1 : row - 1);
    column_ = column < 1 ? 0 : (column > Columns ? Columns - 1 : column - 1);
    ++version_;
}

void TextScreen::SetColour(uint8_t foreground, uint8_t background) {
    attribute_ = static_cast<uint8_t>((foreground & 0x0F) | ((background & 0x0F) << 4));
}

void TextScreen::Print(std::string_view text) {
    for (char c : text) PutCharacter(static_cast<uint8_t>(c));
    pending_.append(text);
    ++version_;
}

void TextScreen::EndLine() {
    FlushEcho(true);
    NextRow();
    ++version_;
}

void TextScreen::PutCharacter(uint8_t c) {
    cells_[row_][column_] = TextCell{c, attribute_};
    if (++column_ == Columns) NextRow();
}

void TextScreen::NextRow() {
    column_ = 0;
    if (row_ + 1 < Rows) {
        ++row_;
        return;
    }
    // The top row is lost and the cursor stays on the last row, which is blanked in the current
    // colours.
    for (int r = 1; r < Rows; ++r) cells_[r - 1] = cells_[r];
    cells_[Rows - 1].fill(TextCell{' ', attribute_});
}

void TextScreen::FlushEcho(bool lineEnded) {
    // Blank fill (the title bar's coloured row) is not worth a line of its own on the stream.
    size_t end = pending_.find_last_not_of(' ');
    bool blank = end == std::string::npos;
    // A finished blank line still echoes as an empty line.
    if (echo_ && (lineEnded || !blank)) {
        if (!blank) std::fwrite(pending_.data(), 1, end + 1, echo_);
        std::fputc('\n', echo_);
        std::fflush(echo_);
    }
    pending_.clear();
}

}  // namespace zulan
