#pragma once
// What a checkpoint sees of the machine: the picture on the display as the player sees it.
#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace zulan::replay {

// The display page, the 256 palette entries and the video mode.
uint64_t PictureDigest(const Screen& screen);

// Seconds and hundredths of a recording's clock for messages, "1:02.35".
std::string ClockText(uint64_t units);

}  // namespace zulan::replay
