// The line reader and the setting reader on any text: every line read moves on, no line is
// longer than the reader allows, and reading always comes to the end. Lines written with their
// carriage return and line feed come back as they were written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "files/line_reader.h"
#include "gfx/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zulan;
    fuzz::SetFile("lines", data, size);

    LineReader reader;
    std::string text;
    fuzz::Check(OpenLines(fuzz::InMemory(), "lines", reader), "cannot open the memory file");
    for (size_t calls = 0;; ++calls) {
        fuzz::Check(calls <= size + 1, "reading does not come to an end");
        int32_t before = reader.position;
        int16_t result = ReadNextLine(text, reader);
        fuzz::Check(text.size() <= 512, "line longer than four pieces");
        if (result == LastLine) break;
        fuzz::Check(result == LineRead || result == LineTooLong, "unexpected result");
        fuzz::Check(reader.position > before, "a line did not move the position");
        fuzz::Check(reader.position <= reader.endPosition, "position past the end");
    }
    CloseLines(reader);

    // The language reader's order: a key, a section, its entries, another key.
    OpenLines(fuzz::InMemory(), "lines", reader);
    std::string value;
    ReadSettingValue("language", value, reader);
    ReadSection("[info]", reader);
    for (size_t entries = 0; ReadSectionEntry(value, reader); ++entries)
        fuzz::Check(entries <= size, "entries do not come to an end");
    ReadSettingValue("font", value, reader);
    CloseLines(reader);

    // Round trip: the input's lines (cut at line feeds, without carriage returns, at most 510
    // characters) written with CR LF read back one by one, the last with result 2.
    // The buffers live from run to run, so a run allocates nothing once they have grown.
    static std::string expected, written;
    static std::vector<size_t> ends;  // where each line ends in `expected`
    expected.clear();
    written.clear();
    ends.clear();
    size_t lineStart = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            if (expected.size() - lineStart > 510) expected.resize(lineStart + 510);
            written.append(expected, lineStart, std::string::npos);
            written += "\r\n";
            ends.push_back(expected.size());
            lineStart = expected.size();
        } else if (data[i] != '\r') {
            expected.push_back(static_cast<char>(data[i]));
        }
    }
    fuzz::SetFile("written", written);
    fuzz::Check(OpenLines(fuzz::InMemory(), "written", reader), "cannot open the written lines");
    size_t from = 0;
    for (const size_t end : ends) {
        fuzz::Check(ReadNextLine(text, reader) == LineRead, "a written line did not end with its line end");
        fuzz::Check(std::string_view(text) == std::string_view(expected).substr(from, end - from),
                    "a written line reads back changed");
        from = end;
    }
    fuzz::Check(ReadNextLine(text, reader) == LastLine && text.empty(), "the end after the last line is not empty");
    CloseLines(reader);
    return 0;
}
