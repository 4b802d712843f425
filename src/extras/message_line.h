#pragma once
// The message line under the status bar: short texts that rise and fade.
#include <cstdint>
#include <string>

namespace zulan {

struct Zulan;

// mode 0 only moves and draws; 1 posts `text`; 2 posts information message number `number`.
// In modes 1 and 2 `text` receives the text as posted ("$1"/"$2" replaced). Draws into the work page.
void ShowMessage(Zulan& z, std::string& text, int16_t colour, int16_t mode, int16_t number);

}  // namespace zulan
