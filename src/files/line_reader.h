#pragma once
// Text resources (the language files) read line by line, as the game's own line routine read
// them: in pieces of 128 bytes, a line end being a carriage return and a line feed.
#include <cstdint>
#include <string>

#include "files/archive.h"

namespace zulan {

// State of a text resource read line by line.
struct LineReader {
    ResourceFile file;
    int16_t fileNumber = 0;   // 0 while nothing is open
    int32_t position = 0;     // next byte to read, from 1
    int32_t endPosition = 0;  // just past the resource's last byte
};

// What ReadNextLine returns.
constexpr int16_t LineRead = 0;     // a line and its line end
constexpr int16_t LastLine = 2;     // the end of the resource; the text is still its last line
constexpr int16_t LineTooLong = -3; // no line end in the first 512 bytes of the line

// Opens the resource `name` (a plain name or "member|archive") to be read from its first line;
// false when it cannot be opened.
bool OpenLines(const Places& places, const std::string& name, LineReader& reader);
// The next line without its line end. A line without a line end in its first 512 bytes gives
// LineTooLong: `text` holds its first 510 characters and the rest of that line is skipped. With
// nothing open, an empty LastLine.
int16_t ReadNextLine(std::string& text, LineReader& reader);
void CloseLines(LineReader& reader);

}  // namespace zulan
