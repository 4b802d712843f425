#include "shell/line_wipe.h"

#include <cmath>

namespace zulan {

int16_t RoundHalfEven(double v) {
    // nearbyint rounds in the current mode, which nothing in the game changes from to-nearest-even.
    return static_cast<int16_t>(std::nearbyint(v));
}

void DrawLineWipe(const ClipRect& clip, uint8_t* page, int16_t size) {
    constexpr uint8_t LineColour = 182;
    for (int i = 1; i <= size; i += 4) {
        const int16_t v = RoundHalfEven(i / 1.6);
        DrawLine(clip, page, 0, v, 319, static_cast<int16_t>(200 - v), LineColour, 0);
        DrawLine(clip, page, static_cast<int16_t>(319 - i), 0, static_cast<int16_t>(i), 199, LineColour, LineColour);
    }
}

}  // namespace zulan
