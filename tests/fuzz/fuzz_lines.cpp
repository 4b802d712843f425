// The line reader and the setting reader on any text: every line read moves on, no line is
// longer than the reader allows, and reading always comes to the end.
#include <cstddef>
#include <cstdint>

#include "fuzz_file.h"
#include "gfx/resource.h"
#include "gfx/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zulan;
    const std::string& path = fuzz::WriteScratch("lines", data, size);

    LineReader reader;
    std::string text = path;
    if (ReadLine(text, reader, 0) != 0) fuzz::Violated("cannot open the scratch file");
    for (size_t calls = 0;; ++calls) {
        if (calls > size + 1) fuzz::Violated("reading does not come to an end");
        int32_t before = reader.position;
        int16_t result = ReadLine(text, reader, 0);
        if (text.size() > 512) fuzz::Violated("line longer than four pieces");
        if (result == 2) break;
        if (result != 0 && result != LineTooLong) fuzz::Violated("unexpected result");
        if (reader.position <= before) fuzz::Violated("a line did not move the position");
        if (reader.position > reader.endPosition) fuzz::Violated("position past the end");
    }
    ReadLine(text, reader, -1);

    // The language reader's order: a key, a section, its entries, another key.
    text = path;
    ReadLine(text, reader, 0);
    std::string value;
    ReadSetting("language", value, reader, 2);
    ReadSetting("[info]", value, reader, 1);
    for (size_t entries = 0; ReadSetting("", value, reader, 0) == 1; ++entries)
        if (entries > size) fuzz::Violated("entries do not come to an end");
    ReadSetting("font", value, reader, 2);
    ReadLine(text, reader, -1);
    return 0;
}
