#pragma once
// The message line under the status bar: short texts that rise and fade.
#include <array>
#include <cstdint>
#include <string>

namespace zulan {

struct Services;

struct MessageSlot {
    std::string text;
    int16_t colour = 0;
    int16_t y = 0;       // top row; 17 or 25 when posted, never above 9
    int32_t since = 0;   // time stamp of the post or of the last rise
    int32_t wait = 0;    // units before the next rise: 10000 after a post, 300 after a rise
};

struct MessageLine {
    std::array<MessageSlot, 2> slots;
    int16_t lastSlot = 0;
    // Names put in for "$1" and "$2": the player the message is about, and the other one.
    std::string MessageArg1;
    std::string MessageArg2;
};

// mode 0 only moves and draws; 1 posts `text`; 2 posts information message number `number`.
// In modes 1 and 2 `text` receives the text as posted ("$1"/"$2" replaced). Draws into the work page.
void ShowMessage(Services& z, std::string& text, int16_t colour, int16_t mode, int16_t number);

}  // namespace zulan
