#pragma once
// Small text and number routines shared by the screens and the language-file reader.
#include <cstdint>
#include <string>

#include "files/line_reader.h"
#include "platform/keyboard.h"

namespace zulan {

// Walking a text resource from where `reader` stands, skipping empty lines and ";" comments: a
// section line (e.g. "[info]", compared as a whole line in any letter case), a "key=" line (its
// value without leading spaces), or the next entry of the current section (none at the next "["
// line). False when the resource ends first; `value` is then left as it was.
bool ReadSection(const std::string& section, LineReader& reader);
bool ReadSettingValue(const std::string& key, std::string& value, LineReader& reader);
bool ReadSectionEntry(std::string& value, LineReader& reader);

void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement);
std::string NumberText(int16_t n);
std::string PadNumber(int16_t n, int16_t width);
std::string HexText(int32_t value, int16_t digits);
std::string SplitPath(const std::string& path, std::string& directory);
std::string KeyText(Keyboard& keyboard);
int32_t UnsignedWord(int16_t n);

}  // namespace zulan
