#include "gfx/text.h"

#include <optional>
#include <string_view>

namespace zulan {

namespace {

// Keys and section names match in any letter case (only A..Z have a lower case): `text` starts
// with `key` when its letters, lowered, are the key's.
bool StartsWithKey(std::string_view text, std::string_view key) {
    if (text.size() < key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != key[i]) return false;
    }
    return true;
}

std::string_view WithoutLeadingSpaces(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// Reads lines until `match` takes one (true) or says the search is over (false), or the resource
// ends. The line returned with the end of the resource still counts.
template <typename Match>
bool ReadSettingLines(LineReader& reader, Match match) {
    // With nothing open a line read would take the key for a resource name.
    if (reader.fileNumber == 0) return false;
    // One buffer for every line of the search: a language file is searched from its start for
    // each section.
    std::string read;
    for (;;) {
        int16_t result = ReadNextLine(read, reader);
        if (result != LineRead && result != LastLine && result != LineTooLong) return false;
        const std::string_view line = WithoutLeadingSpaces(read);
        if (!line.empty() && line[0] != ';') {
            if (std::optional<bool> found = match(line)) return *found;
        }
        if (result == LastLine) return false;
    }
}

}  // namespace

bool ReadSection(const std::string& section, LineReader& reader) {
    return ReadSettingLines(reader, [&](std::string_view line) -> std::optional<bool> {
        if (line.size() == section.size() && StartsWithKey(line, section)) return true;
        return std::nullopt;
    });
}

bool ReadSettingValue(const std::string& key, std::string& value, LineReader& reader) {
    return ReadSettingLines(reader, [&](std::string_view line) -> std::optional<bool> {
        if (line.size() > key.size() && StartsWithKey(line, key) && line[key.size()] == '=') {
            value = WithoutLeadingSpaces(line.substr(key.size() + 1));
            return true;
        }
        return std::nullopt;
    });
}

bool ReadSectionEntry(std::string& value, LineReader& reader) {
    return ReadSettingLines(reader, [&](std::string_view line) -> std::optional<bool> {
        if (line[0] == '[') return false;
        value = line;
        return true;
    });
}

void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement) {
    if (find.empty()) return;
    size_t at = 0;
    while ((at = text.find(find, at)) != std::string::npos) {
        text.replace(at, find.size(), replacement);
        at += replacement.size();
    }
}

std::string NumberText(int16_t n) { return std::to_string(n); }

std::string PadNumber(int16_t n, int16_t width) {
    std::string digits = NumberText(n);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return digits;
}

std::string HexText(int32_t value, int16_t digits) {
    if (digits <= 0) return {};
    std::string text(static_cast<size_t>(digits), ' ');
    // Eight digits are all a 32-bit value has; a longer request stays blank.
    if (digits > 8) return text;
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = digits - 1; i >= 0; --i) {
        text[static_cast<size_t>(i)] = "0123456789ABCDEF"[v & 0xF];
        v >>= 4;
    }
    return text;
}

std::string SplitPath(const std::string& path, std::string& directory) {
    size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) {
        directory.clear();
        return path;
    }
    directory = path.substr(0, slash + 1);
    return path.substr(slash + 1);
}

std::string KeyText(Keyboard& keyboard) { return std::string(1, static_cast<char>(keyboard.KeyChar())); }

int32_t UnsignedWord(int16_t n) { return n < 0 ? int32_t{n} + 65536 : int32_t{n}; }

}  // namespace zulan
