#pragma once
// The star field that flies out of a centre point behind most screens.
#include <array>
#include <cstdint>

#include "gfx/page.h"
#include "platform/timer.h"

namespace zulan {

struct StarField {
    static constexpr int MaxStars = 189;
    // Index 1..189; entry 0 is unused so star numbers read as in the game.
    std::array<int16_t, MaxStars + 1> starX{}, starY{}, starZ{};
    int32_t lastStep = 0;
};

// Where a screen's star field flies from, how many stars it has and how long a star waits
// between steps (fine time-stamp units); start-up sets the settings the screens share.
struct StarSettings {
    int16_t count = 180;
    int16_t centreX = 160;
    int16_t centreY = 100;
    uint16_t interval = 250;
};

namespace StarFlags {
constexpr int16_t Start = 1;  // begin a new field; nothing is drawn
}

// `page` is drawn at offset 0. n is taken as at most 189, the stars the tables hold.
void DrawStars(StarField& stars, const ClipRect& clip, Clock& clock, RandomGenerator& random, uint8_t* page,
               int16_t cx, int16_t cy, int16_t n, uint16_t delay, int16_t extra, uint8_t colourBase, int16_t flags);

}  // namespace zulan
