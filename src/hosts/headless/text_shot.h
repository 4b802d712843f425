#pragma once
// A picture of the text screen in the screenshot's file layout (8-bit BMP, live palette), for
// the headless machine's shots while the display shows text. The text picture is larger than a
// page, so it does not go through the game's own screenshot routine.
#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace zulan {

// `pixels`: the 640 x 400 picture of DAC indices that RenderTextScreen draws.
bool SaveTextShot(const Screen& screen, const std::string& file, const uint8_t* pixels);

}  // namespace zulan
