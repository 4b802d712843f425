#pragma once
// The language files "zulnlng.NN" in the archive: every text the player sees in graphics mode,
// and the font that goes with them.
#include <array>
#include <cstdint>
#include <string>

namespace zulan {

struct Zulan;

constexpr int MaxItems = 31;        // items on one menu or key line
constexpr int MaxMenuLines = 10;

using ItemList = std::array<std::string, MaxItems>;

// Reads the language chosen by `language` into the text sections and the tables, and installs its
// font. Writes its log lines only while the display is in text mode (at start-up). Ends the
// program when the file, its font or one of its sections is missing.
void LoadLanguage(Zulan& z);
// Empties the text sections before a language is loaded again.
void ResetTextCounts(Zulan& z);
// Splits one line into items at blanks and commas; a part in double quotes may hold both.
// `last` is the index of the last item, -1 for none.
void SplitItems(const std::string& line, ItemList& items, int16_t& last);

std::string LanguageFileName(int16_t n);

}  // namespace zulan
