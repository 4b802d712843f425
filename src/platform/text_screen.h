#pragma once
// The 80 x 25 text console of the start-up log and the exit lines: a buffer of character cells
// with colour attributes, as the text mode shows it. Every finished line is also echoed to a
// stream so the log stays readable once the window is gone.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace zulan {

struct TextCell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;  // low nibble foreground, high nibble background
};

class TextScreen {
public:
    static constexpr int Columns = 80;
    static constexpr int Rows = 25;

    explicit TextScreen(std::FILE* echo) : echo_(echo) { Clear(); }

    void Clear();
    void SetCursor(int row, int column);  // counted from 1, as the log routines do
    void SetColour(uint8_t foreground, uint8_t background);
    void Print(std::string_view text);
    void EndLine();

    const TextCell& Cell(int row, int column) const { return cells_[row][column]; }  // from 0
    int CursorRow() const { return row_; }       // from 0
    int CursorColumn() const { return column_; }  // from 0
    // Bumped on every change, so a renderer redraws only when something changed.
    uint32_t Version() const { return version_; }

private:
    void PutCharacter(uint8_t c);
    void NextRow();
    void FlushEcho(bool lineEnded = false);

    std::array<std::array<TextCell, Columns>, Rows> cells_{};
    int row_ = 0, column_ = 0;
    uint8_t attribute_ = 0x07;
    std::FILE* echo_;
    std::string pending_;
    uint32_t version_ = 0;
};

}  // namespace zulan
