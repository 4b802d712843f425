#pragma once
// The language files "zulnlng.NN" in the archive: every text the player sees in graphics mode,
// and the font that goes with them.
#include <cstdint>
#include <string>

#include "platform/text_items.h"

namespace zulan {

struct Zulan;

constexpr int MaxMenuLines = 10;

// Reads the language chosen by `language` into the text sections and the tables, and installs its
// font. Writes its log lines only while the display is in text mode (at start-up). Ends the
// program when the file, its font or one of its sections is missing.
void LoadLanguage(Zulan& z);
// Empties the text sections before a language is loaded again.
void ResetTextCounts(Zulan& z);

std::string LanguageFileName(int16_t n);

}  // namespace zulan
