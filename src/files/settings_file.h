#pragma once
// A small text file of settings the player keeps: "key = value" lines, '#' starting a comment
// line. The keys the program knows are read and written through typed calls; every other line
// (keys of other versions, the player's own comments, a line the program cannot read) is written
// back as it stands, so a save changes only the values it sets.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/places.h"

namespace zulan {

// A key the program knows: its name, what its values are, the value it has when the file does not
// give it and the comment a new file writes above it.
struct SettingKey {
    enum class Kind { YesNo, Number, Word };
    std::string_view name;
    Kind kind = Kind::Word;
    std::string_view fallback;
    int low = 0, high = 0;  // a Number's range
    std::string_view comment;
};

class SettingsFile {
public:
    explicit SettingsFile(std::span<const SettingKey> keys) : keys_(keys), unheld_(keys.size()) {}

    // Reads the file `name` of the places. A line that is neither a comment nor "key = value", or
    // gives a known key a value it cannot have, is named on standard error with its line number and
    // skipped (the key keeps its fallback). A file that is there but cannot be read is named too,
    // and is never to be saved over.
    enum class Loaded { Read, Missing, Unreadable };
    Loaded Load(const Places& places, const std::string& name);
    // Reads the text of a file, as Load does; `name` is for the messages.
    void Parse(std::string_view text, const std::string& name);
    // The file's text: the lines read, with the values set since, and then the known keys it did
    // not hold, each under its comment. A file of no lines starts with `heading`.
    std::string Text(std::string_view heading) const;
    bool Save(const Places& places, const std::string& name, std::string_view heading) const;

    bool YesNo(std::string_view key) const;
    int Number(std::string_view key) const;
    std::string Word(std::string_view key) const;
    void SetYesNo(std::string_view key, bool value);
    void SetNumber(std::string_view key, int value);
    void SetWord(std::string_view key, std::string_view value);

private:
    struct Line {
        std::string text;        // as it stood in the file, without its line end
        bool carriageReturn;     // its line end was CR LF
        const SettingKey* key;   // the known key it sets, or null
        std::string value;       // that key's value
    };
    const SettingKey& Known(std::string_view key) const;
    std::string Value(std::string_view key) const;
    bool Held(const SettingKey& key) const;
    void Set(std::string_view key, std::string value);

    std::span<const SettingKey> keys_;
    std::vector<Line> lines_;
    // The values set for the keys no line holds, by the key's place in the table; empty: none.
    std::vector<std::string> unheld_;
};

}  // namespace zulan
