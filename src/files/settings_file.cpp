/*
 * Reads "key = value" settings, answers questions about them and writes them back with the
 * player's own lines kept. Parsing stores each line, tied to a known key only when its value
 * passes the check. Lookups take the last tied line, then a value set by the program, then the
 * key's fallback. Saving writes the stored lines and appends the keys that none of them holds.
 */
#include "files/settings_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "files/archive.h"
#include "files/safe_file.h"

namespace zulan {

namespace {

// Strips spaces and tabs at both ends only: with two spaces, "a b" and a tab, first is 2 and the
// last kept index 4, so 3 characters remain. Blank text gives an empty view.
std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value as the file spells it for the key's kind, or nothing when the key cannot have it.
std::optional<std::string> Checked(const SettingKey& key, std::string_view value) {
    switch (key.kind) {
        case SettingKey::Kind::YesNo:
            if (value == "yes" || value == "no") return std::string(value);
            return std::nullopt;
        case SettingKey::Kind::Number: {
            int number = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
            // The number must use up the whole value, so "12x" is refused, as is one too large for
            // an int. Both bounds are allowed values.
            if (ec != std::errc() || end != value.data() + value.size() || number < key.low || number > key.high)
                return std::nullopt;
            // Written anew from the number, so "007" is held as "7" and compares equal to what
            // SetNumber passes.
            return std::to_string(number);
        }
        case SettingKey::Kind::Word:
            // An empty value passes as a word, and a line holding it counts as held.
            if (value.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
            return std::string(value);
    }
    return std::nullopt;
}

std::string WhatItTakes(const SettingKey& key) {
    switch (key.kind) {
        case SettingKey::Kind::YesNo: return "yes or no";
        case SettingKey::Kind::Number:
            return "a number from " + std::to_string(key.low) + " to " + std::to_string(key.high);
        case SettingKey::Kind::Word: return "one word";
    }
    return {};
}

}  // namespace

SettingsFile::Loaded SettingsFile::Load(const Places& places, const std::string& name) {
    lines_.clear();
    // One slot per key, in the order of keys_; an empty slot means the program has set nothing.
    // Clearing both stores first leaves the fallbacks in force if the load fails.
    unheld_.assign(keys_.size(), {});
    ResourceFile file;
    int error = 0;
    if (!file.Open(places, name, &error)) {
        // A missing file is reported to the caller without a message.
        if (error == ENOENT) return Loaded::Missing;
        std::fprintf(stderr, "zulan: cannot read %s: %s; the settings are the usual ones\n", name.c_str(),
                     FileErrorText(error).c_str());
        return Loaded::Unreadable;
    }
    std::string text(static_cast<size_t>(file.Length()), '\0');
    text.resize(file.ReadAt(1, text.data(), text.size()));
    if (file.ReadFailed()) {
        std::fprintf(stderr, "zulan: cannot read %s: %s; the settings are the usual ones\n", name.c_str(),
                     FileErrorText(EIO).c_str());
        return Loaded::Unreadable;
    }
    Parse(text, name);
    return Loaded::Read;
}

void SettingsFile::Parse(std::string_view text, const std::string& name) {
    lines_.clear();
    unheld_.assign(keys_.size(), {});
    int number = 0;
    while (!text.empty()) {
        ++number;
        size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // Takes the line feed along with the line: "a\nb" leaves "b". A last line without one uses
        // up the rest, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A line keeps its carriage return, as the player's editor wrote it.
        const bool carriageReturn = !raw.empty() && raw.back() == '\r';
        if (carriageReturn) raw.remove_suffix(1);
        // Starts with no key. Comments, blank lines, unknown names and refused values stay that
        // way, yet are stored and written back unchanged.
        Line line{std::string(raw), carriageReturn, nullptr, {}};
        const std::string_view content = Trimmed(raw);
        if (!content.empty() && content.front() != '#') {
            const size_t equals = content.find('=');
            // Both a missing equals sign and an empty name, as in "= 5", end up as an empty key.
            const std::string_view key = equals == std::string_view::npos ? "" : Trimmed(content.substr(0, equals));
            if (key.empty()) {
                std::fprintf(stderr, "zulan: %s line %d is not \"key = value\"; skipped\n", name.c_str(), number);
            } else {
                for (const SettingKey& known : keys_) {
                    if (known.name != key) continue;
                    if (std::optional<std::string> value = Checked(known, Trimmed(content.substr(equals + 1)))) {
                        // Points at the element in keys_, and later lookups compare addresses, so
                        // those elements must not move while lines refer to them.
                        line.key = &known;
                        line.value = *value;
                    } else {
                        std::fprintf(stderr, "zulan: %s line %d: %s takes %s; skipped\n", name.c_str(), number,
                                     std::string(known.name).c_str(), WhatItTakes(known).c_str());
                    }
                }
            }
        }
        lines_.push_back(std::move(line));
    }
}

std::string SettingsFile::Text(std::string_view heading) const {
    std::string text;
    // The heading goes only into a file built from no lines, so saving again doesn't repeat it.
    if (lines_.empty()) text = heading;
    // The last line gets a line end even if the file had none, which keeps an appended key from
    // running into it.
    for (const Line& line : lines_) text += line.text + (line.carriageReturn ? "\r\n" : "\n");
    for (const SettingKey& key : keys_) {
        // A key whose only line was refused is not held: that line stays and a usable one is
        // appended below it.
        if (Held(key)) continue;
        if (!key.comment.empty()) text += "\n# " + std::string(key.comment) + "\n";
        text += std::string(key.name) + " = " + Value(key.name) + "\n";
    }
    return text;
}

bool SettingsFile::Save(const Places& places, const std::string& name, std::string_view heading) const {
    const std::string text = Text(heading);
    return SaveFile(places, name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

const SettingKey& SettingsFile::Known(std::string_view key) const {
    for (const SettingKey& known : keys_)
        if (known.name == key) return known;
    // Only the program's own names are asked for: a name it does not know is a fault in it.
    throw std::logic_error("no setting " + std::string(key));
}

std::string SettingsFile::Value(std::string_view key) const {
    const SettingKey& known = Known(key);
    // The last line that gives the key decides, as when a player adds a line below the old one.
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line)
        if (line->key == &known) return line->value;
    // The key's distance from the start of keys_ is its slot number, which is why `known` must
    // refer to the element itself and not to a copy.
    const std::string& set = unheld_[static_cast<size_t>(&known - keys_.data())];
    return set.empty() ? std::string(known.fallback) : set;
}

bool SettingsFile::Held(const SettingKey& key) const {
    for (const Line& line : lines_)
        if (line.key == &key) return true;
    return false;
}

// Nothing is checked against the key's kind or range here; the caller must pass a value that
// Checked would accept.
void SettingsFile::Set(std::string_view key, std::string value) {
    const SettingKey& known = Known(key);
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        if (line->key != &known) continue;
        // An equal value leaves the player's spelling and spacing alone: setting "7" keeps a line
        // "size=7". Another value rewrites the line as "size = 8", with its carriage return kept.
        if (line->value != value) {
            line->text = std::string(known.name) + " = " + value;
            line->value = std::move(value);
        }
        return;
    }
    // No line holds the key, so the value waits here until Text appends it.
    unheld_[static_cast<size_t>(&known - keys_.data())] = std::move(value);
}

bool SettingsFile::YesNo(std::string_view key) const { return Value(key) == "yes"; }

int SettingsFile::Number(std::string_view key) const {
    const std::string value = Value(key);
    int number = 0;
    // Held values have already passed the range check; text without a leading number would leave
    // 0.
    std::from_chars(value.data(), value.data() + value.size(), number);
    return number;
}

std::string SettingsFile::Word(std::string_view key) const { return Value(key); }

void SettingsFile::SetYesNo(std::string_view key, bool value) { Set(key, value ? "yes" : "no"); }
void SettingsFile::SetNumber(std::string_view key, int value) { Set(key, std::to_string(value)); }
void SettingsFile::SetWord(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

}  // namespace zulan
