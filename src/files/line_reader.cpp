#include "files/line_reader.h"

#include <algorithm>
#include <cstring>

namespace zulan {

namespace {

// A line reader takes the resource in pieces of 128 bytes, four at most per line: a line holds up
// to 510 characters before its carriage return and line feed.
constexpr int32_t LineChunkBytes = 128;
constexpr int LineChunks = 4;
constexpr size_t LongestLine = 510;

}  // namespace

bool OpenLines(const Places& places, const std::string& name, LineReader& reader) {
    CloseLines(reader);
    int32_t size = 0;
    int32_t first = OpenResource(places, name, reader.file, size);
    if (first < 0) return false;
    reader.fileNumber = 1;
    reader.position = first;
    reader.endPosition = first + size;
    return true;
}

void CloseLines(LineReader& reader) {
    reader.file.Close();
    reader.fileNumber = 0;
}

int16_t ReadNextLine(std::string& text, LineReader& reader) {
    // Up to four pieces, until one holds a line feed or the resource ends.
    const int32_t start = reader.position;
    text.clear();
    size_t lastPiece = 0;
    int32_t lastCount = 0;
    bool atEnd = false;
    for (int piece = 0; piece < LineChunks; ++piece) {
        int32_t count = std::clamp(reader.endPosition - reader.position, int32_t{0}, LineChunkBytes);
        char buffer[LineChunkBytes];
        size_t got = reader.file.ReadAt(reader.position, buffer, static_cast<size_t>(count));
        lastPiece = text.size();
        lastCount = count;
        // What lies past the line feed is read again by the next line.
        const void* feed = std::memchr(buffer, '\n', got);
        text.append(buffer, feed ? static_cast<size_t>(static_cast<const char*>(feed) - buffer) + 1 : got);
        reader.position += static_cast<int32_t>(got);
        atEnd = got < static_cast<size_t>(count) || reader.position >= reader.endPosition;
        if (feed || atEnd) break;
    }

    size_t feed = text.find('\n', lastPiece);
    if (feed != std::string::npos) {
        // Drop the line feed, the carriage return before it and everything read past it.
        reader.position = start + static_cast<int32_t>(feed) + 1;
        text.resize(feed == 0 ? 0 : feed - 1);
        return LineRead;
    }
    if (lastCount == 0 || atEnd) return LastLine;

    // No line end within 512 bytes: keep the first 510 characters and skip to the line's end, so
    // the next call reads the next line.
    text.resize(LongestLine);
    while (reader.position < reader.endPosition) {
        int32_t count = std::min(reader.endPosition - reader.position, LineChunkBytes);
        char buffer[LineChunkBytes];
        size_t got = reader.file.ReadAt(reader.position, buffer, static_cast<size_t>(count));
        if (got == 0) {
            reader.position = reader.endPosition;
            break;
        }
        const void* lf = std::memchr(buffer, '\n', got);
        if (lf) {
            reader.position += static_cast<int32_t>(static_cast<const char*>(lf) - buffer) + 1;
            break;
        }
        reader.position += static_cast<int32_t>(got);
    }
    return LineTooLong;
}


}  // namespace zulan
