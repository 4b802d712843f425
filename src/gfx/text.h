#pragma once
// Small text and number routines shared by the screens and the language-file reader.
#include <cstdint>
#include <string>

#include "files/line_reader.h"
#include "platform/keyboard.h"

namespace zulan {

// mode 1 finds a section line (e.g. "[info]"), mode 2 a "key=" line, mode 0 the next entry of the
// current section. 1 when found, 0 otherwise.
int16_t ReadSetting(const std::string& key, std::string& value, LineReader& reader, int16_t mode);

void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement);
std::string NumberText(int16_t n);
std::string PadNumber(int16_t n, int16_t width);
std::string HexText(int32_t value, int16_t digits);
std::string SplitPath(const std::string& path, std::string& directory);
std::string KeyText(Keyboard& keyboard);
int32_t UnsignedWord(int16_t n);

}  // namespace zulan
