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

// Moves the lines up when their time has come and draws them into the work page; once a frame.
void ShowMessage(Services& z);
// Posts `text` ("$1"/"$2" replaced by the names), then moves and draws; gives back the text as posted.
std::string ShowMessage(Services& z, std::string text, int16_t colour);
// Posts information message `number` of the language file the same way.
std::string ShowInfoMessage(Services& z, int16_t number, int16_t colour);

}  // namespace zulan
