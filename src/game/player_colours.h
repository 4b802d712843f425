#pragma once
// The two worms' colour ramps in the palette.
#include <cstdint>

namespace zulan {

struct Game;

namespace PlayerColourMode {
constexpr int16_t SaveReference = 1;     // the display palette becomes the reference palette
constexpr int16_t RestoreReference = 2;  // then the display is set from the reference palette
}  // namespace PlayerColourMode

void ApplyPlayerColours(Game& z, int16_t mode);

}  // namespace zulan
